/*
 * Builds the byte images of world messages by writing fields one by one into a CBinWriter. The
 * builders of single object messages fill a body and hand it to Sub, which puts length, type and
 * id in front. Bundle joins such pieces behind a byte total and a count, and Payload adds the
 * outer 8-byte header. BuildCharacterData skips the bundle and goes straight to Payload. Nothing
 * is shared between calls, and the order of the writes is the wire layout, so moving or dropping
 * one shifts what follows it.
 */
#include "tools/writers/worldmsg_writer.h"

#include "tools/writers/binwriter.h"

#include <algorithm>

namespace worldmsg {

namespace {

constexpr int16_t CODE_CHARACTER_DATA = 10003;
constexpr int16_t CODE_OBJECT_UPDATE = 10100;

// A sub-message: its length in the first two bytes, then type and id (idBytes wide).
Bytes Sub(uint8_t type, uint32_t id, const CBinWriter& body, int idBytes = 4)
{
    CBinWriter w;
    // The length covers the whole sub-message, its own two bytes included: 2 for the length, 1 for
    // the type, then id and body. A one-byte body with a 4-byte id gives 3 + 4 + 1 = 8.
    w.U16(uint32_t(3 + idBytes + body.Data().size()));
    w.U8(type);
    // The narrow id is for the item messages, whose callers pass 2; the length above already
    // counts the chosen width.
    if (idBytes == 2) w.U16(id);
    else w.U32(id);
    w.Bytes(body.Data().data(), body.Data().size());
    return w.Data();
}

Bytes Path(uint8_t type, uint32_t id, int sx, int sy, const std::vector<int>& dirs, bool run)
{
    // Steps past the 21st are dropped without an error, and the count byte below is made from the
    // cut number.
    const int n = std::min<int>(int(dirs.size()), 21);
    uint32_t w1 = 0, w2 = 0;
    for (int i = 0; i < n; ++i) {
        // Three bits per direction: the mask keeps a code within 0-7, so 8 becomes 0 and cannot
        // spill into its neighbour.
        const uint32_t d = uint32_t(dirs[size_t(i)] & 7);
        if (i <= 10) w1 |= d << (3 * i);
        else w2 |= d << (3 * (i % 10));
    }
    CBinWriter b;
    // Step count in the upper seven bits, the run flag in bit 0: 5 steps running give 5 * 2 + 1 =
    // 11.
    b.U8(uint32_t(n << 1 | (run ? 1 : 0)));
    b.U16(uint32_t(sx));
    b.U16(uint32_t(sy));
    b.U32(w1);
    if (n >= 11) b.U32(w2);
    return Sub(type, id, b);
}

}  // namespace

Bytes Payload(int16_t code, uint32_t id, const Bytes& body)
{
    CBinWriter w;
    // The size includes the 8 header bytes, so an empty body is announced as 8.
    w.U16(uint32_t(8 + body.size()));
    w.U16(uint16_t(code));
    w.U32(id);
    w.Bytes(body.data(), body.size());
    return w.Data();
}

// The fields go out in wire order, which differs from their order in CharacterData. The constant
// zeros hold the places of fields this writer does not fill and must stay, or the later fields
// move. For example, dodge lands at offset 13: 8 header bytes, then 1 and 4 zero bytes.
Bytes BuildCharacterData(uint32_t id, const CharacterData& d)
{
    CBinWriter b;  // from offset 8
    b.U8(0);
    b.U32(0);
    b.U16(d.dodge);
    b.U16(d.defence);
    b.U16(d.hit);
    for (const auto& r : d.damage) {
        b.U16(r[0]);
        b.U16(r[1]);
    }
    for (uint8_t r : d.resist) b.U8(r);
    b.U16(uint32_t(d.x));
    b.U16(uint32_t(d.y));
    b.U32(d.exp);
    b.U16(0);
    b.U16(0);
    b.U16(d.hp);
    b.U16(0);
    b.U16(d.mp);
    for (uint8_t s : d.stats) b.U8(s);
    b.U8(0);
    b.U16(uint32_t(d.bonus));
    b.U8(0);
    b.U8(0);
    b.U8(0);
    b.U32(d.gold);
    b.U8(0);
    b.U16(0);
    b.Name(d.guild, 21);
    for (int i = 0; i < 6; ++i) b.U8(0);
    // The item list is the tail of the message, so leaving it out moves no other field.
    if (d.withItems) {
        const std::vector<uint8_t> list = itemlist::Build(d.items);
        b.Bytes(list.data(), list.size());
    }
    return Payload(CODE_CHARACTER_DATA, id, b.Data());
}

Bytes OwnAppear(uint32_t id, int x, int y, uint32_t status, uint8_t arrival)
{
    CBinWriter b;
    b.U16(uint32_t(x));
    b.U16(uint32_t(y));
    b.U32(status);
    b.U8(arrival);
    return Sub(10, id, b);
}

Bytes UserAppear(uint32_t id, int x, int y, const PlayerLook& look)
{
    CBinWriter b;
    b.Name(look.name, 20);
    b.U8(look.cls);
    b.U8(look.kind);
    b.U16(uint32_t(x));
    b.U16(uint32_t(y));
    b.U32(look.status);
    b.U16(0);
    b.U8(0);
    for (int i = 0; i < 27; ++i) b.U8(0);  // no guild
    b.U8(0);
    b.U8(0);  // no sign
    // The count stands ahead of the code and slot pairs, which take three bytes each.
    b.U8(uint32_t(look.items.size()));
    b.U8(0);
    for (const auto& [code, slot] : look.items) {
        b.U16(code);
        b.U8(slot);
    }
    return Sub(11, id, b);
}

Bytes PlayerMove(uint32_t id, int sx, int sy, const std::vector<int>& dirs, bool run) { return Path(12, id, sx, sy, dirs, run); }
Bytes MonsterMove(uint32_t id, int sx, int sy, const std::vector<int>& dirs) { return Path(18, id, sx, sy, dirs, false); }

Bytes NpcAppear(uint32_t id, int x, int y, uint8_t tableIndex)
{
    CBinWriter b;
    b.U8(tableIndex);
    b.U8(0);
    b.U16(uint32_t(x));
    b.U16(uint32_t(y));
    return Sub(16, id, b);
}

Bytes MonsterAppear(uint32_t id, int x, int y, uint8_t kind, uint8_t level)
{
    CBinWriter b;
    b.U8(kind);
    b.U8(0);
    b.U16(0);
    b.U16(uint32_t(x));
    b.U16(uint32_t(y));
    // The level sits in the upper six bits with the low two left zero: level 10 is written as 40.
    b.U8(uint32_t(level << 2));
    b.U8(0);
    b.U32(0);
    return Sub(17, id, b);
}

Bytes MonsterDisappear(uint32_t id, uint8_t variant)
{
    CBinWriter b;
    b.U8(variant);
    return Sub(20, id, b);
}

// The header id is the attacking monster and the target follows in the body; Damage puts the
// target in the header instead.
Bytes MonsterHit(uint32_t monster, uint8_t motion, uint16_t damage, uint32_t target)
{
    CBinWriter b;
    b.U8(motion);
    b.U16(damage);
    b.U32(target);
    return Sub(32, monster, b);
}

Bytes Damage(uint32_t target, uint16_t damage, uint8_t hits)
{
    CBinWriter b;
    b.U16(damage);
    b.U8(hits);
    return Sub(31, target, b);
}

// Uses the 2-byte id, so the header is 5 bytes and the whole message 5 + 6 = 11.
Bytes ItemDrop(uint16_t itemId, uint8_t index, uint8_t count, int x, int y)
{
    CBinWriter b;
    b.U8(index);
    b.U8(count);
    b.U16(uint32_t(x));
    b.U16(uint32_t(y));
    return Sub(35, itemId, b, 2);
}

Bytes MoneyDrop(uint16_t itemId, uint32_t amount, int x, int y)
{
    CBinWriter b;
    b.U32(amount);
    b.U16(uint32_t(x));
    b.U16(uint32_t(y));
    return Sub(29, itemId, b, 2);
}

Bytes ItemDestroyWord(uint16_t itemId) { return Sub(26, itemId, CBinWriter{}, 2); }
Bytes Chat(uint32_t id, const std::string& text)
{
    CBinWriter b;
    // The count is a single byte, so the text is cut first and the count always matches the bytes
    // that follow.
    const size_t n = std::min<size_t>(text.size(), 255);
    b.U8(uint32_t(n));
    b.Bytes(text.data(), n);
    return Sub(13, id, b);
}

Bytes UserLogout(uint32_t id) { return Sub(22, id, CBinWriter{}); }

Bytes ChatRoomSign(uint32_t owner, bool bPrivate, const std::string& title)
{
    CBinWriter b;
    b.U8(uint32_t(title.size()));
    b.U8(bPrivate ? 1 : 0);
    b.Bytes(title.data(), title.size());
    return Sub(46, owner, b);
}

Bytes TradeRoomSign(uint32_t owner, const std::string& title)
{
    CBinWriter b;
    b.U8(uint32_t(title.size()));
    b.Bytes(title.data(), title.size());
    return Sub(53, owner, b);
}

// One builder for both kinds of room, which differ in the type alone. The owner is written twice,
// as the header id and as the body.
Bytes RoomClose(bool bTrade, uint32_t owner)
{
    CBinWriter b;
    b.U32(owner);
    return Sub(bTrade ? 54 : 47, owner, b);
}
Bytes End() { return Sub(19, 0, CBinWriter{}); }

Bytes RawSub(uint8_t type, uint32_t id, const Bytes& body)
{
    CBinWriter b;
    b.Bytes(body.data(), body.size());
    return Sub(type, id, b);
}

// The first number is the byte total of the sub-messages, without the two counters themselves. A
// bundle of End alone has total 7 and count 1, and its payload is 8 + 4 + 7 = 19 bytes.
Bytes Bundle(const std::vector<Bytes>& subs)
{
    CBinWriter b;
    size_t n = 0;
    for (const Bytes& s : subs) n += s.size();
    b.U16(uint32_t(n));
    b.U16(uint32_t(subs.size()));
    for (const Bytes& s : subs) b.Bytes(s.data(), s.size());
    return Payload(CODE_OBJECT_UPDATE, 0, b.Data());
}

}  // namespace worldmsg
