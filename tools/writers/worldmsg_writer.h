#pragma once
// Writer of the game server's world messages: the own character's data and the object-update
// bundle with its sub-messages (what the test server sends and the protocol tests feed).

#include "tools/writers/itemlist_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace worldmsg {

using Bytes = std::vector<uint8_t>;

// A whole payload: the 8-byte header (size, code, id) and the body.
Bytes Payload(int16_t code, uint32_t id, const Bytes& body);

struct CharacterData {
    int x = 0, y = 0;
    uint16_t hp = 0, mp = 0;
    uint32_t exp = 0, gold = 0;
    uint8_t stats[6] = {};
    int16_t bonus = 0;
    uint16_t dodge = 0, defence = 0, hit = 0;
    uint16_t damage[4][2] = {};  // max, min
    uint8_t resist[4] = {};
    std::string guild;
    bool withItems = false;
    itemlist::List items;
};
Bytes BuildCharacterData(uint32_t id, const CharacterData& d);

// Sub-messages of TSMSG_OBJECT_UPDATE (the 7-byte header first: length, type, id).
Bytes OwnAppear(uint32_t id, int x, int y, uint32_t status, uint8_t arrival);
struct PlayerLook {
    std::string name;
    uint8_t cls = 0, kind = 0;
    uint32_t status = 0;
    std::vector<std::pair<uint16_t, uint8_t>> items;  // code, slot
};
Bytes UserAppear(uint32_t id, int x, int y, const PlayerLook& look);
// A packed path from (sx, sy) along direction codes (at most 21); 16 bytes, 20 from 11 steps on.
Bytes PlayerMove(uint32_t id, int sx, int sy, const std::vector<int>& dirs, bool run);
Bytes MonsterMove(uint32_t id, int sx, int sy, const std::vector<int>& dirs);
Bytes NpcAppear(uint32_t id, int x, int y, uint8_t tableIndex);
Bytes MonsterAppear(uint32_t id, int x, int y, uint8_t kind, uint8_t level);
Bytes MonsterDisappear(uint32_t id, uint8_t variant);
Bytes MonsterHit(uint32_t monster, uint8_t motion, uint16_t damage, uint32_t target);
Bytes Damage(uint32_t target, uint16_t damage, uint8_t hits);
Bytes ItemDrop(uint16_t itemId, uint8_t index, uint8_t count, int x, int y);
Bytes MoneyDrop(uint16_t itemId, uint32_t amount, int x, int y);
Bytes ItemDestroyWord(uint16_t itemId);
// ODT_CHAT: the speaker's words (code page 949), at most 255 bytes.
Bytes Chat(uint32_t id, const std::string& text);
Bytes UserLogout(uint32_t id);
// A room's sign board over its owner (sub-messages 46 and 53) and its closing (47 and 54).
Bytes ChatRoomSign(uint32_t owner, bool bPrivate, const std::string& title);
Bytes TradeRoomSign(uint32_t owner, const std::string& title);
Bytes RoomClose(bool bTrade, uint32_t owner);
Bytes End();
// Any sub-message from its body bytes (those after the 4-byte id).
Bytes RawSub(uint8_t type, uint32_t id, const Bytes& body);
// The bundle payload of the sub-messages, counted.
Bytes Bundle(const std::vector<Bytes>& subs);

}  // namespace worldmsg
