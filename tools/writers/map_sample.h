#pragma once
// The sample maps: the town "Fsf1" (region 0 map 0) and the field "Fsf2" (region 0 map 1, where
// monsters show), each 16 x 16 tiles of hills around a pond, a few static and animated models, one
// ambient effect, point lights, water frames and the map-name banner; the field has dry ground
// and no house. Every file comes from its own writer; tests and benchmarks take the bytes, the
// sample-data maker writes them under <dir>/MapData.

#include "tools/writers/bmf_writer.h"
#include "tools/writers/bounds_writer.h"
#include "tools/writers/mappack_writer.h"
#include "tools/writers/pli_writer.h"
#include "tools/writers/watertex_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace mapfiles {

constexpr const char* SAMPLE_MAP_NAME = "Fsf1";
constexpr const char* SAMPLE_PACK_NAME = "Fsf1Res.dat";
constexpr const char* SAMPLE_FIELD_NAME = "Fsf2";
constexpr const char* SAMPLE_FIELD_PACK_NAME = "Fsf2Res.dat";

enum SampleMapKind { SAMPLE_TOWN, SAMPLE_FIELD };

struct SampleMap {
    BmfMap bmf;
    MapPack pack;
    std::vector<ModelBounds> staticBounds, animatedBounds;
    PliFile pli;
    std::vector<WaterFrame> water;
};

SampleMap MakeSampleMap(SampleMapKind eKind = SAMPLE_TOWN);
// Every file of a sample map with its name inside "MapData" (the banner images included).
std::vector<std::pair<std::string, Bytes>> BuildSampleMapFiles(SampleMapKind eKind = SAMPLE_TOWN);
// Both sample maps.
bool WriteSampleMap(const std::string& dir);

}  // namespace mapfiles
