/*
 * Serialises a light map in one pass: base light, then each sector's lights and object references.
 * Only the lights carry a plain count; vertex, sector and object numbers are not stored, so a
 * reader must know them from the map.
 */
#include "tools/writers/pli_writer.h"

#include "tools/writers/binwriter.h"

namespace mapfiles {

std::vector<uint8_t> BuildPli(const PliFile& pli)
{
    CBinWriter w;
    for (float f : pli.baseLight) w.F32(f);
    for (const PliSector& s : pli.sectors) {
        w.I32(int32_t(s.lights.size()));
        for (const PliLight& l : s.lights) {
            w.U8(l.templateIndex);
            // Pads the index to four bytes.
            for (int k = 0; k < 3; ++k) w.U8(0);
            for (float f : {l.x, l.height, l.z}) w.F32(f);
        }
        for (const auto* objects : {&s.statics, &s.animated})
            for (const PliObject& o : *objects) {
                // Written as stored, not derived from refs: Of() gives 3 for two references.
                w.U8(o.n);
                for (const PliRef& r : o.refs) {
                    w.U16(uint16_t(r.sector));
                    w.U16(uint16_t(r.light));
                    for (float f : {r.dx, r.dy, r.dz}) w.F32(f);
                }
            }
    }
    return w.Take();
}

}  // namespace mapfiles
