#pragma once
// Writer of "MapInfoFile_TS.mif": per region the maps with their warps.

#include <cstdint>
#include <string>
#include <vector>

struct MifWarp {
    uint8_t region = 0;
    uint8_t map = 0;
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    uint8_t enabled = 1;
};

struct MifMap {
    std::string baseName;     // 10 bytes
    std::string displayName;  // 30 bytes, code page 949
    uint16_t music = 0;
    uint8_t lighting = 0;
    uint8_t weather = 0;
    uint8_t combatAllowed = 1;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    std::vector<MifWarp> warps;
};

struct MifData {
    std::vector<std::vector<MifMap>> sets;  // one per region
};

std::vector<uint8_t> BuildMapInfoMif(const MifData& data);
bool WriteMapInfoMif(const std::string& path, const MifData& data);
