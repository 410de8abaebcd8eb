/*
 * Serialises water frames behind a one-byte count, so at most 255 fit; each frame's length field
 * counts 16-bit words, not bytes.
 */
#include "tools/writers/watertex_writer.h"

#include "tools/writers/binwriter.h"

namespace mapfiles {

std::vector<uint8_t> BuildWaterTexture(const std::vector<WaterFrame>& frames)
{
    CBinWriter w;
    w.U8(uint32_t(frames.size()));
    for (const WaterFrame& f : frames) {
        w.I32(f.width);
        w.I32(f.height);
        w.I32(int32_t(f.runs.size()));
        for (uint16_t r : f.runs) w.U16(r);
    }
    return w.Take();
}

}  // namespace mapfiles
