#pragma once
// Writer of the model bounds files ".obb" (static models) and ".abb" (animated models): six i32
// per model definition, no count.

#include <cstdint>
#include <vector>

namespace mapfiles {

struct ModelBounds {
    int32_t halfDepth = 0, width = 0, halfHeight = 0, centreZ = 0, minX = 0, centreY = 0;
};

std::vector<uint8_t> BuildBounds(const std::vector<ModelBounds>& bounds);

}  // namespace mapfiles
