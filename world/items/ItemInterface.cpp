/*
 * Walks a packed item list inside a message and hands out pointers to its records, which ReadItem
 * and ReadSkill decode separately. ReadHeader has to come first, since it sets the four counts and
 * the limit that the later calls check. The four lists lie back to back behind one shared cursor,
 * so a caller must finish lists 1 and 2 with GetNextItem before it takes list 3 and then list 4
 * with GetNextRecord.
 */
#include "world/items/ItemInterface.h"

#include "shell/core/log.h"

#include <algorithm>

namespace {

// "CItemInterface에서 NULL 포인터가 들어왔습니다." in code page 949.
const char kNullPayloadText[] =
    "CItemInterface\xBF\xA1\xBC\xAD NULL \xC6\xF7\xC0\xCE\xC5\xCD\xB0\xA1 \xB5\xE9\xBE\xEE\xBF\xD4\xBD\xC0\xB4\xCF"
    "\xB4\xD9.";

// List 1 by kind: weapon, armour, accessory, general, consumable, special.
constexpr int kList1Sizes[] = {3, 3, 3, 4, 4, 11};
constexpr int kList2Size = 11;  // kinds 0-2
constexpr int kList2FlagsOffset = 7;

}  // namespace

// Without bCopy the payload is only borrowed: it must outlive the reader's use of it and the
// record pointers given out. Cursor and limit both start at 7 and the counts at 0, so no record
// can be had before ReadHeader succeeds.
CItemInterface::CItemInterface(const BYTE* pPayload, int nLength, BOOL bCopy)
    : m_nLimit(ITEMLIST_HEADER_SIZE),
      m_pPayload(pPayload),
      m_wCursor(ITEMLIST_HEADER_SIZE),
      m_wLength(ITEMLIST_HEADER_SIZE),
      m_bOwned(0),
      m_bCount1(0),
      m_bCount2(0),
      m_bCount3(0),
      m_sCount4(0),
      m_nMessageLength(pPayload && nLength > 0 ? nLength : 0)
{
    if (!pPayload) {
        WriteLog(nullptr, 1, "%s\n", kNullPayloadText);
        return;
    }
    if (bCopy) {
        m_Copy.assign(pPayload, pPayload + m_nMessageLength);
        m_pPayload = m_Copy.data();
        m_bOwned = 1;
    }
}

CItemInterface::~CItemInterface()
{
    Release();
}

int CItemInterface::ReadHeader()
{
    if (!m_pPayload) return 0;
    CPayloadReader reader(m_pPayload, m_nMessageLength);
    if (!reader.Covers(0, ITEMLIST_HEADER_SIZE)) {
        WriteLog(nullptr, 1, "Item list of %d bytes has no header\n", m_nMessageLength);
        return 0;
    }
    // The fields fill the header exactly: 1 + 1 + 1 + 2 + 2 = 7 bytes.
    m_bCount1 = reader.U8();
    m_bCount2 = reader.U8();
    m_bCount3 = reader.U8();
    m_sCount4 = reader.I16();
    m_wLength = reader.U16();
    // The length counts from the start of the header, as the cursor does. If it claims 500 bytes
    // in a message of 120, the limit becomes 120 while GetLength still reports 500.
    m_nLimit = m_wLength;
    if (m_nLimit > m_nMessageLength) {
        WriteLog(nullptr, 1, "Item list claims %d bytes, its message holds %d\n", m_nLimit, m_nMessageLength);
        m_nLimit = m_nMessageLength;
    }
    m_wCursor = ITEMLIST_HEADER_SIZE;
    return 1;
}

bool CItemInterface::Holds(int n) const
{
    // The end is exclusive: with the cursor at 7 and a limit of 10, a 3-byte record fits and a
    // 4-byte one does not.
    return m_pPayload && n > 0 && int(m_wCursor) + n <= std::min(m_nLimit, m_nMessageLength);
}

void CItemInterface::EndCutList(int nSize)
{
    // Whatever follows a cut record lies at no known offset: every list ends here.
    WriteLog(nullptr, 1, "Item list: a %d-byte record at byte %u passes its end %d\n", nSize, unsigned(m_wCursor),
             m_nLimit);
    m_bCount1 = 0;
    m_bCount2 = 0;
    m_bCount3 = 0;
    m_sCount4 = 0;
}

int CItemInterface::RecordSize(int nKind, int nList)
{
    if (nList == ITEMLIST_LIST1) return nKind >= 0 && nKind < int(std::size(kList1Sizes)) ? kList1Sizes[nKind] : 0;
    if (nList == ITEMLIST_LIST2) return nKind >= 0 && nKind <= 2 ? kList2Size : 0;
    return 0;
}

const BYTE* CItemInterface::GetNextItem(int* pKind, int* pList)
{
    if ((m_bCount1 == 0 && m_bCount2 == 0) || !Holds(1)) return nullptr;
    const BYTE* pRecord = m_pPayload + m_wCursor;
    // The low three bits of the first byte give the kind, 0 to 7; ReadItem reads the same byte
    // again as part of the code.
    const int nKind = pRecord[0] & 7;
    const int nList = m_bCount1 > 0 ? ITEMLIST_LIST1 : ITEMLIST_LIST2;
    if (nList == ITEMLIST_LIST2 && nKind == ITEMLIST_KIND_UNSIZED) {
        // Nothing tells how far such a record reaches, so nothing after it can be found: the
        // item lists end here and the skill lists are not read.
        WriteLog(nullptr, 1, "Item list: a kind-6 record ends the list at byte %u\n", unsigned(m_wCursor));
        m_bCount2 = 0;
        m_bCount3 = 0;
        m_sCount4 = 0;
        return nullptr;
    }
    const int nSize = RecordSize(nKind, nList);
    // Neither cursor nor count has moved, so another call meets the same record: a caller must
    // stop at null instead of looping until the counts reach 0.
    if (nSize == 0) return nullptr;
    if (!Holds(nSize)) {
        EndCutList(nSize);
        return nullptr;
    }
    // Holds kept the sum within a limit that came from a 16-bit length, so the cast loses nothing.
    m_wCursor = uint16_t(m_wCursor + nSize);
    if (nList == ITEMLIST_LIST1)
        --m_bCount1;
    else
        --m_bCount2;
    if (pKind) *pKind = nKind;
    if (pList) *pList = nList;
    return pRecord;
}

const BYTE* CItemInterface::GetNextRecord(int nSize, int nListType)
{
    // Each list is held to its own count: a list-3 call once list 3 is done gives none, even
    // while list 4 still has records.
    if (nListType == ITEMLIST_RECORD_LIST3) {
        if (m_bCount3 == 0) return nullptr;
    } else if (nListType == ITEMLIST_RECORD_LIST4) {
        if (m_sCount4 <= 0) return nullptr;
    } else {
        return nullptr;
    }
    if (nSize <= 0) return nullptr;
    if (!Holds(nSize)) {
        EndCutList(nSize);
        return nullptr;
    }
    const BYTE* pRecord = m_pPayload + m_wCursor;
    m_wCursor = uint16_t(m_wCursor + nSize);
    if (nListType == ITEMLIST_RECORD_LIST3)
        --m_bCount3;
    else
        --m_sCount4;
    return pRecord;
}

ItemListRecord CItemInterface::ReadItem(const BYTE* pRecord, int nKind, int nList)
{
    ItemListRecord item{};
    const int nSize = RecordSize(nKind, nList);
    if (!pRecord || nSize == 0) return item;
    CPayloadReader reader(pRecord, nSize);
    item.m_wCode = reader.U16();
    item.m_bPosition = reader.U8();
    if (nList == ITEMLIST_LIST2) {
        item.m_dwFlags = reader.U32At(kList2FlagsOffset);
    } else if (nKind == 3 || nKind == 4) {
        // The count sits in bits 1 to 5: a byte of 0x0B gives 5.
        item.m_bCount = uint8_t((reader.U8() >> 1) & 31);
    } else if (nKind == 5) {
        item.m_dwFlags = reader.U32();
        item.m_wValue1 = reader.U16();
        item.m_wValue2 = reader.U16();
    }
    return item;
}

ItemListSkill CItemInterface::ReadSkill(const BYTE* pRecord, int nListType)
{
    ItemListSkill skill{};
    if (!pRecord) return skill;
    if (nListType == ITEMLIST_RECORD_LIST3) {
        CPayloadReader reader(pRecord, ITEMLIST_LIST3_RECORD_SIZE);
        const uint16_t w = reader.U16();
        skill = {w & 15, (w >> 4) & 511, reader.U32()};
    } else if (nListType == ITEMLIST_RECORD_LIST4) {
        CPayloadReader reader(pRecord, ITEMLIST_LIST4_RECORD_SIZE);
        // Four bits of level, nine of index and 19 of value share the word: 0x6123 gives level 3,
        // index 18 and value 3.
        const uint32_t dw = reader.U32();
        skill = {int(dw & 15), int((dw >> 4) & 511), dw >> 13};
    }
    return skill;
}

void CItemInterface::FreeBuffer()
{
    m_Copy.clear();
    m_Copy.shrink_to_fit();
    m_pPayload = nullptr;
    m_nMessageLength = 0;
}

// A borrowed payload is only forgotten, while an owned copy is freed. Counts and cursor keep their
// values, but Holds fails without a payload, so no more records come.
void CItemInterface::Release()
{
    if (m_bOwned) FreeBuffer();
    m_bOwned = 0;
    m_pPayload = nullptr;
    m_nMessageLength = 0;
}
