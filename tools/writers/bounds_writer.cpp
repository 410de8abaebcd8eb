/*
 * Packs every model's six bounds values as 24 bytes in list order, so a record's position
 * identifies its model.
 */
#include "tools/writers/bounds_writer.h"

#include "tools/writers/binwriter.h"

namespace mapfiles {

std::vector<uint8_t> BuildBounds(const std::vector<ModelBounds>& bounds)
{
    CBinWriter w;
    for (const ModelBounds& b : bounds)
        for (int32_t v : {b.halfDepth, b.width, b.halfHeight, b.centreZ, b.minX, b.centreY}) w.I32(v);
    return w.Take();
}

}  // namespace mapfiles
