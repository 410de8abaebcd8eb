#pragma once
// Writer of the map's light templates "MapData\<map>.lcm": a u32 count, then 20-byte records
// (f32 radius, u32 colour-cycling flag, two RGB byte triples, u8 cycle steps, one unused byte,
// u32 cycle period in ms). The layout is written here on its own, so the reader's round trip tests
// it against the format.

#include <cstdint>
#include <string>
#include <vector>

namespace lcmfile {

struct Template {
    float radius = 100.0f;
    uint32_t cycling = 0;
    uint8_t color1[3] = {255, 255, 255};
    uint8_t color2[3] = {255, 255, 255};
    uint8_t steps = 8;
    uint32_t period = 1000;
};

// count is written as given, so a test can promise more records than follow.
std::vector<uint8_t> BuildLcm(const std::vector<Template>& templates, uint32_t count);
std::vector<uint8_t> BuildLcm(const std::vector<Template>& templates);
bool WriteLcm(const std::string& path, const std::vector<Template>& templates);

// A warm steady torch light, a cycling blue-white light and a reddish glow.
std::vector<Template> SampleTemplates();

}  // namespace lcmfile
