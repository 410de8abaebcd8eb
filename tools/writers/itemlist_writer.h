#pragma once
// Writer of the packed item list the character data and bank messages carry: the 7-byte header,
// list-1 and list-2 item records (sized by category), then the skill records of lists 3 and 4.

#include <cstdint>
#include <vector>

namespace itemlist {

// One item record; the category (code & 7) and the list pick which fields are written.
struct Item {
    uint16_t code;
    uint8_t position;  // (index << 1) | inventory bit
    uint8_t count = 0;  // general and consumable records of list 1
    uint32_t flags = 0;  // special records of list 1, every list-2 record
    uint16_t value1 = 0, value2 = 0;
};
struct Skill {
    int level;  // 0-15
    int index;  // 0-511
    uint32_t value;
};

struct List {
    std::vector<Item> list1, list2;
    std::vector<Skill> list3, list4;
};

// The whole list with its length field the byte count written. A list-2 record of category 6
// is written as its two code bytes alone (its size is unknown).
std::vector<uint8_t> Build(const List& list);

// The records' sizes as the reader steps over them.
int List1RecordSize(uint16_t code);
constexpr int LIST2_RECORD_SIZE = 11;

}  // namespace itemlist
