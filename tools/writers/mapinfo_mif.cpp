/*
 * Flattens the nested region, map and warp lists into one byte buffer, each list led by its count;
 * WriteMapInfoMif saves that buffer and returns the result of WriteBinaryFile.
 */
#include "tools/writers/mapinfo_mif.h"

#include "tools/writers/binwriter.h"
#include "tools/writers/textfile.h"

std::vector<uint8_t> BuildMapInfoMif(const MifData& data)
{
    CBinWriter w;
    w.U32(uint32_t(data.sets.size()));
    for (const auto& set : data.sets) {
        w.U32(uint32_t(set.size()));
        for (const auto& m : set) {
            w.Name(m.baseName, 10);
            w.Name(m.displayName, 30);
            w.U16(m.music);
            w.U8(m.lighting);
            w.U8(m.weather);
            w.U8(m.combatAllowed);
            w.U32(m.value1);
            w.U32(m.value2);
            // The warp count takes one byte while the region and map counts take four, so a map
            // can describe at most 255 warps.
            w.U8(uint32_t(m.warps.size()));
            for (const auto& warp : m.warps) {
                w.U8(warp.region);
                w.U8(warp.map);
                w.U16(warp.cellX);
                w.U16(warp.cellY);
                w.U8(warp.enabled);
            }
        }
    }
    return w.Take();
}

bool WriteMapInfoMif(const std::string& path, const MifData& data)
{
    return WriteBinaryFile(path, BuildMapInfoMif(data));
}
