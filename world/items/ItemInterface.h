#pragma once
// A cursor over the packed item list of the own character's data and of the bank's item list: a
// 7-byte header, the item records of two lists (sizes differ by category), then the fixed-size
// records of two further lists. The list's own length is held against the bytes of the message it
// came in, and every record against that length, so a damaged list ends early instead of reading
// past the message.

#include <cstdint>
#include <vector>

#include "net/payloadreader.h"
#include "platform/wintypes.h"

constexpr int ITEMLIST_HEADER_SIZE = 7;
constexpr int ITEMLIST_LIST1 = 0;  // the list value GetNextItem reports
constexpr int ITEMLIST_LIST2 = 1;
constexpr int ITEMLIST_RECORD_LIST3 = 2;  // the list types GetNextRecord takes
constexpr int ITEMLIST_RECORD_LIST4 = 3;
constexpr int ITEMLIST_LIST3_RECORD_SIZE = 6;
constexpr int ITEMLIST_LIST4_RECORD_SIZE = 4;
constexpr int ITEMLIST_KIND_UNSIZED = 6;  // a list-2 kind whose record size nobody knows
constexpr uint8_t ITEMLIST_POSITION_LIMIT = 0xC0;

// One item record's fields, whichever list and kind it came from (absent fields 0).
struct ItemListRecord {
    uint16_t m_wCode;
    uint8_t m_bPosition;  // bit 0: where the item goes; bits 1-7: index or slot
    uint8_t m_bCount;     // general and consumable items of list 1
    uint32_t m_dwFlags;   // special items of list 1 and every list-2 item
    uint16_t m_wValue1;
    uint16_t m_wValue2;

    int Index() const { return m_bPosition >> 1; }
    bool IsInventory() const { return (m_bPosition & 1) != 0; }
    // The character data drops positions above 0xC0 (bit 0 aside).
    bool IsIgnoredPosition() const { return (m_bPosition & ~1) > ITEMLIST_POSITION_LIMIT; }
};

// A skill record of list 3 or 4.
struct ItemListSkill {
    int m_nLevel;  // 0-15
    int m_nIndex;  // 0-511
    uint32_t m_dwValue;
};

class CItemInterface {
public:
    // pPayload: where the list starts; nLength: the message bytes from there on. With bCopy the
    // reader keeps its own copy (owned, freed by Release).
    CItemInterface(const BYTE* pPayload, int nLength, BOOL bCopy = FALSE);
    ~CItemInterface();
    CItemInterface(const CItemInterface&) = delete;
    CItemInterface& operator=(const CItemInterface&) = delete;

    // Counts and limit from the header, cursor at the first record. 0 when there is no payload or
    // it is shorter than the header; a length beyond the message is cut to the message (logged).
    int ReadHeader();
    // The next record of list 1, then list 2; null when both are done or at a kind the list does
    // not carry (the reader then keeps its place). A record the limit cannot hold ends every list.
    const BYTE* GetNextItem(int* pKind, int* pList);
    // The next record of list 3 (type 2) or 4 (type 3), nSize bytes; null when that list is done,
    // for another type; a record past the limit ends every list.
    const BYTE* GetNextRecord(int nSize, int nListType);
    void FreeBuffer();
    void Release();

    // The size of an item record of that kind in that list; 0 for a kind the list does not carry.
    static int RecordSize(int nKind, int nList);
    // The fields of a record GetNextItem gave for that kind and list.
    static ItemListRecord ReadItem(const BYTE* pRecord, int nKind, int nList);
    static ItemListSkill ReadSkill(const BYTE* pRecord, int nListType);

    int GetLimit() const { return m_nLimit; }
    uint16_t GetCursor() const { return m_wCursor; }
    uint16_t GetLength() const { return m_wLength; }
    int GetCount1() const { return m_bCount1; }
    int GetCount2() const { return m_bCount2; }
    int GetCount3() const { return m_bCount3; }
    int GetCount4() const { return m_sCount4; }

private:
    // Whether [cursor, cursor + n) lies inside both the limit and the message.
    bool Holds(int n) const;
    // A record passes the end: logged, and no list gives anything more.
    void EndCutList(int nSize);

    int32_t m_nLimit;
    const BYTE* m_pPayload;
    uint16_t m_wCursor;
    uint16_t m_wLength;
    int32_t m_bOwned;
    uint8_t m_bCount1;
    uint8_t m_bCount2;
    uint8_t m_bCount3;
    int16_t m_sCount4;
    int m_nMessageLength;
    std::vector<BYTE> m_Copy;
};
