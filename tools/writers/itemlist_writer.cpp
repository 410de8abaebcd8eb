/*
 * Serialises four lists of items and skills into one byte message. Build writes the counts and a
 * zero length, appends the records in list order, and patches the length once the total is known.
 */
#include "tools/writers/itemlist_writer.h"

#include "tools/writers/binwriter.h"

namespace itemlist {

int List1RecordSize(uint16_t code)
{
    switch (code & 7) {
    case 0: case 1: case 2: return 3;
    case 3: case 4: return 4;
    case 5: return 11;
    default: return 2;
    }
}

std::vector<uint8_t> Build(const List& list)
{
    CBinWriter w;
    w.U8(uint32_t(list.list1.size()));
    w.U8(uint32_t(list.list2.size()));
    w.U8(uint32_t(list.list3.size()));
    w.U16(uint32_t(list.list4.size()));
    w.U16(0);  // length, patched below
    for (const Item& item : list.list1) {
        w.U16(item.code);
        if (List1RecordSize(item.code) == 2) continue;
        w.U8(item.position);
        const int kind = item.code & 7;
        if (kind == 3 || kind == 4) w.U8(uint32_t(item.count & 31) << 1);
        if (kind == 5) {
            w.U32(item.flags);
            w.U16(item.value1);
            w.U16(item.value2);
        }
    }
    for (const Item& item : list.list2) {
        w.U16(item.code);
        if ((item.code & 7) > 2) continue;
        w.U8(item.position);
        w.U32(0);
        w.U32(item.flags);
    }
    for (const Skill& s : list.list3) {
        // Level takes bits 0-3 and index bits 4-12, so level 3 with index 5 packs to 83. List 4
        // adds the value from bit 13 up, which leaves it 19 bits.
        w.U16(uint32_t(s.level & 15) | (uint32_t(s.index & 511) << 4));
        w.U32(s.value);
    }
    for (const Skill& s : list.list4) w.U32(uint32_t(s.level & 15) | (uint32_t(s.index & 511) << 4) | (s.value << 13));
    std::vector<uint8_t> out = w.Data();
    // Low byte first: a 300-byte message stores 44, then 1.
    out[5] = uint8_t(out.size());
    out[6] = uint8_t(out.size() >> 8);
    return out;
}

}  // namespace itemlist
