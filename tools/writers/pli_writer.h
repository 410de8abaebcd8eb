#pragma once
// Writer of a map's light map ".pli": the base light of every vertex, then per sector its point
// lights and, per static and per animated object, the references to the lights near it.

#include <cstdint>
#include <vector>

namespace mapfiles {

struct PliLight {
    uint8_t templateIndex = 0;
    float x = 0, height = 0, z = 0;
};
struct PliRef {
    int16_t sector = 0, light = 0;
    float dx = 0, dy = -1, dz = 0;
};
// An object's entry: the stored count n (normally refs + 1) and the records written after it.
struct PliObject {
    uint8_t n = 1;
    std::vector<PliRef> refs;
    static PliObject Of(std::vector<PliRef> refs) { return PliObject{uint8_t(refs.size() + 1), std::move(refs)}; }
};
struct PliSector {
    std::vector<PliLight> lights;
    std::vector<PliObject> statics;   // one per static placement of the sector
    std::vector<PliObject> animated;  // one per animated placement
};
struct PliFile {
    std::vector<float> baseLight;  // (W+1)(H+1)
    std::vector<PliSector> sectors;
};

std::vector<uint8_t> BuildPli(const PliFile& pli);

}  // namespace mapfiles
