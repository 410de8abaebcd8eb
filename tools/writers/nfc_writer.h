#pragma once
// Writer of a map's NPC table "MapData\<base>_TS.nfc".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct NfcShopItem {
    uint8_t category = 0;
    uint16_t index = 0;
    uint8_t count = 1;
};

struct NfcNpc {
    uint16_t kind = 0;
    uint8_t dialogImage = 0, value1 = 0, value2 = 0;
    std::array<int8_t, 3> pageValues{};
    std::vector<uint8_t> menuCodes;
    std::string name;      // 21 bytes (code page 949)
    std::string greeting;  // 200 bytes
    std::array<std::vector<NfcShopItem>, 3> pages;
};

std::vector<uint8_t> BuildNfc(const std::vector<NfcNpc>& npcs);

// The NPC tables of the sample town and field ("Fsf1", "Fsf2"): the NPC sample's roster (NPC kinds
// 0 and 1).
bool WriteSampleNpcTables(const std::string& dir);
