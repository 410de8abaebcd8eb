/*
 * Keeps the account's three character slots and their preview players in step with the world
 * server, and queues the requests that create or delete a character. The list and creation
 * handlers check each record with ReadSlotRecord before TakeSlot stores it, builds its preview and
 * recounts the filled slots. Slots are indexed from 0 in m_aSlots, while the selected slot and the
 * preview object ids are slot + 1, so that 0 can mean no selection. The deletion answer names no
 * slot: its handler works on m_nDeletionSlot, which must be set before the answer arrives.
 */
#include "net/characterlist.h"

#include "net/gameclient.h"
#include "net/loginroad.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "net/payloadreader.h"
#include "platform/cp949.h"
#include "platform/files.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "ui/UILayoutFile.h"
#include "world/items/Item.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/Player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr BYTE BOX_OK = 1;

INetHost* Host() { return GetNetHost(); }

// Gives 0 without queueing when there is no network client or the builder reports a failure;
// otherwise the result of PostPacket.
int Queue(const CMsgBuilder& msg)
{
    return g_pNetClient && msg.Ok() ? g_pNetClient->PostPacket(msg.Data(), msg.Size(), 0) : 0;
}

// One slot record from the message: its slot byte must name one of the three slots, and an item
// count above the eight the record has room for is cut to eight. false (with a log line) when the
// record is short or names no slot.
bool ReadSlotRecord(CPayloadReader& reader, size_t nOffset, CharacterSlot& slot, const char* pszMessage)
{
    if (!reader.Covers(nOffset, sizeof(CharacterSlot)) || !reader.Seek(nOffset)) {
        WriteLog(nullptr, 1, "%s: slot record cut short, ignored\n", pszMessage);
        return false;
    }
    // The announced item count is read straight from the message, because the record filled below
    // holds the cut count and could not tell the log that there were more.
    const BYTE byItems = reader.U8At(nOffset + offsetof(CharacterSlot, byItemCount));
    reader.Seek(nOffset);
    ReadCharacterSlot(reader, slot);
    // TakeSlot uses bySlot as an array index without testing it, so this refusal has to come
    // before any record is stored.
    if (slot.bySlot >= ACCOUNT_SLOT_COUNT) {
        WriteLog(nullptr, 1, "%s: slot %u is not one of the three slots, record ignored\n", pszMessage,
                 unsigned(slot.bySlot));
        return false;
    }
    if (byItems > CHARACTER_SLOT_ITEMS)
        WriteLog(nullptr, 1, "%s: %u items announced for slot %u, the first %d shown\n", pszMessage, unsigned(byItems),
                 unsigned(slot.bySlot), CHARACTER_SLOT_ITEMS);
    return true;
}

// Preview ids are slot + 1, so ids 1 to 3 are removed, whether or not the slot was filled.
void RemovePreviewPlayers()
{
    if (!g_pObjectManager) return;
    for (int nSlot = 0; nSlot < ACCOUNT_SLOT_COUNT; ++nSlot) g_pObjectManager->RemovePlayer(nSlot + 1);
}

// A filled slot record into its slot, with its preview; the slot becomes the selected one.
void TakeSlot(const CharacterSlot& record)
{
    // Needs g_pAccountInfo to exist and record.bySlot to be below three; both are checked by the
    // callers, which also set the selected slot themselves.
    CAccountInfo& account = *g_pAccountInfo;
    account.m_aSlots[record.bySlot] = record;
    CreatePreviewPlayer(record);
    // Counted afresh instead of raised by one, so a record that replaces a filled slot does not
    // count twice.
    account.m_byCharacterCount = BYTE(CountFilledSlots());
}

}  // namespace

// A slot counts as filled when its character id is not zero, which is why clearing a slot with
// zero bytes is enough to empty it.
int CountFilledSlots()
{
    if (!g_pAccountInfo) return 0;
    return int(std::count_if(std::begin(g_pAccountInfo->m_aSlots), std::end(g_pAccountInfo->m_aSlots),
                             [](const CharacterSlot& s) { return s.dwCharacterId != 0; }));
}

void CreatePreviewPlayer(const CharacterSlot& slot)
{
    if (!g_pObjectManager || slot.bySlot >= ACCOUNT_SLOT_COUNT) return;
    // Players of the object manager are always players.
    CPlayer* pPreview = static_cast<CPlayer*>(g_pObjectManager->CreatePlayer(slot.bySlot + 1, 0, 0, 0, ""));
    if (!pPreview) return;
    // The model kind is class x 3 + the kind within the class; a kind past the byte has no model.
    const int nModelKind = slot.byClass * 3 + slot.byKind;
    pPreview->m_bClass = slot.byClass;
    pPreview->m_nKindGroup = slot.byKind;
    // Class 2 with kind 1 gives 7. Class 5 with kind 250 gives 265, which would wrap to 9 in a
    // byte and pass for another model; held at 255 it cannot.
    pPreview->m_bKind = uint8_t(std::min(nModelKind, 255));
    pPreview->m_SkinCache.Free();
    // Both limits are needed: the count says how many entries are filled, the constant how many
    // the array has. The CItem lives for one pass of the loop only, so EquipItem must not keep its
    // address.
    for (int i = 0; i < slot.byItemCount && i < CHARACTER_SLOT_ITEMS; ++i) {
        const CharacterSlotItem& worn = slot.aItems[i];
        ItemData data{};
        data.m_wCode = worn.wCode;
        data.m_dwCount = 1;
        data.m_dwFlags = worn.dwFlags;
        CItem item(data);
        pPreview->EquipItem(&item, worn.bySlot, 1);
    }
}

// ---- senders ----------------------------------------------------------------------------------

int SendCreateCharacterMsg(int nGender, int nClass, int /*nUnused*/, int nValue, int nSlot, const char* pszName,
                           DWORD dwTicket)
{
    // Zeroed first so that the bytes after a short name go out as zeros; a null name sends an
    // empty field.
    char szName[NAME_FIELD_SIZE] = {};
    if (pszName) CopyCp949Text(szName, sizeof(szName), pszName);
    // Each choice is masked to its own bits so that a value out of range cannot spill into its
    // neighbour. Slot 2, gender 1, value 0 and class 3 give 0x002 | 0x004 | 0x300 = 0x306.
    const WORD wChoices =
        WORD((nSlot & 3) | (nGender ? 0x04 : 0) | ((nValue & 0x1F) << 3) | ((nClass & 0x0F) << 8));
    CMsgBuilder msg(TSMSG_CREATE_CHARACTER, GetRequestId());
    msg.U32(dwTicket).Name(szName, NAME_FIELD_SIZE).U16(wChoices);
    return Queue(msg);
}

int SendDeleteCharacterMsg(DWORD dwCharacterId)
{
    CMsgBuilder msg(TSMSG_DELETE_CHARACTER, GetRequestId());
    msg.U32(dwCharacterId);
    return Queue(msg);
}

// ---- layout file ------------------------------------------------------------------------------

bool IsPlainFileName(const char* pszName)
{
    // Null and empty names are refused, and so is ".." anywhere in the name, as in "a..b". The
    // bytes are compared unsigned because the bytes of Korean characters lie above 0x7F; as signed
    // chars they would be negative and fail the control byte test.
    if (!pszName || !pszName[0]) return false;
    if (std::strstr(pszName, "..")) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszName); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == '\\' || *p == '/' || *p == ':') return false;
    return true;
}

// ---- handlers ---------------------------------------------------------------------------------

void Receive_TS_CharacterList(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    // The checks on the reader come after both reads and before the account is touched, so a
    // message that is too short leaves the old list as it was.
    const int16_t nStartLimit = reader.I16At(12);
    const BYTE byCount = reader.U8At(14);
    if (!reader.Ok()) {
        WriteLog(nullptr, 1, "TSMSG_CHARACTER_LIST: message too short, ignored\n");
        return;
    }
    if (!g_pAccountInfo) return;
    // The records the message holds, at most the three slots.
    size_t nRecords = std::min<size_t>(byCount, ACCOUNT_SLOT_COUNT);
    // Byte 14 has been read, so the message holds at least the 15 header bytes and the subtraction
    // cannot wrap. With 5 records announced and room for 2, the count is first cut to 3, then to
    // 2.
    const size_t nRoom = (reader.Size() - CHARACTER_LIST_HEADER_SIZE) / sizeof(CharacterSlot);
    if (nRecords > nRoom || byCount > ACCOUNT_SLOT_COUNT) {
        WriteLog(nullptr, 1, "TSMSG_CHARACTER_LIST: %u records announced, %u present, at most %d taken\n",
                 unsigned(byCount), unsigned(nRoom), ACCOUNT_SLOT_COUNT);
        nRecords = std::min(nRecords, nRoom);
    }

    // The old list goes completely before the first new record is taken: slots the message does
    // not mention must end up empty, and removing the previews later would take the new ones too.
    CAccountInfo& account = *g_pAccountInfo;
    INetHost* pHost = Host();
    account.m_byLoginResult = 1;
    account.m_wStartLimit = WORD(nStartLimit);
    std::memset(account.m_aSlots, 0, sizeof(account.m_aSlots));
    account.m_byCharacterCount = 0;
    account.m_bySelectedSlot = 0;
    RemovePreviewPlayers();
    pHost->OnCharacterSlotsCleared();

    // A bad record is skipped and the ones after it are still taken. The first one taken becomes
    // the selection, and the host is told the selected slot each time, not the one just filled:
    // records for slots 1 and 0 report 2 twice.
    for (size_t i = 0; i < nRecords; ++i) {
        CharacterSlot record;
        if (!ReadSlotRecord(reader, CHARACTER_LIST_HEADER_SIZE + i * sizeof(CharacterSlot), record,
                            "TSMSG_CHARACTER_LIST"))
            continue;
        TakeSlot(record);
        if (!account.m_bySelectedSlot) account.m_bySelectedSlot = BYTE(record.bySlot + 1);
        pHost->OnCharacterArranged(account.m_bySelectedSlot);
    }
    if (g_pConfig) g_pConfig->ClearNotice();
}

void Receive_TS_CharacterCreated(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    CharacterSlot record;
    if (!ReadSlotRecord(reader, MSG_HEADER_SIZE, record, "TSMSG_CHARACTER_CREATED")) return;
    // A record without a character id changes nothing, so the list and the selection stay.
    if (!g_pAccountInfo || !record.dwCharacterId) return;
    CAccountInfo& account = *g_pAccountInfo;
    INetHost* pHost = Host();
    // Has to run while m_bySelectedSlot still names the previous character; the new selection is
    // written further down.
    if (account.m_bySelectedSlot) pHost->SetPreviewMotion(account.m_bySelectedSlot, PREVIEW_MOTION_DESELECTED);
    record.byCreated = 0;
    TakeSlot(record);
    account.m_bySelectedSlot = BYTE(record.bySlot + 1);
    pHost->OnCharacterArranged(account.m_bySelectedSlot);
}

void Receive_TS_DeleteCharacterResult(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const BYTE byResult = reader.U8At(8);
    if (!reader.Ok()) {
        WriteLog(nullptr, 1, "TSMSG_DELETE_CHARACTER_RESULT: message too short, ignored\n");
        return;
    }
    if (!g_pAccountInfo) return;
    INetHost* pHost = Host();
    switch (byResult) {
    case DELETE_RESULT_DONE: {
        CAccountInfo& account = *g_pAccountInfo;
        const int nSlot = account.m_nDeletionSlot;
        // The deletion slot is local state and may be unset or already empty by now, so it is
        // checked before it serves as an index.
        if (nSlot < 0 || nSlot >= ACCOUNT_SLOT_COUNT || !account.m_aSlots[nSlot].dwCharacterId) {
            WriteLog(nullptr, 1, "TSMSG_DELETE_CHARACTER_RESULT: no character in deletion slot %d\n", nSlot);
            return;
        }
        // Points into the slot itself, so the layout file has to be dealt with before the slot is
        // cleared below.
        const char* pszName = account.m_aSlots[nSlot].szName;
        // The layout file goes only when the name makes a plain file of the working folder.
        if (IsPlainFileName(pszName)) {
            char szFile[UI_LAYOUT_PATH_SIZE];
            MakeLayoutFileName(szFile, pszName, GetSelectedServerName());
            DeleteGameFile(szFile);
        } else {
            WriteLog(nullptr, 1, "deleted character's name makes no plain file name; its layout file stays\n");
        }
        if (g_pObjectManager) g_pObjectManager->RemovePlayer(nSlot + 1);
        std::memset(&account.m_aSlots[nSlot], 0, sizeof(CharacterSlot));
        account.m_byCharacterCount = BYTE(CountFilledSlots());
        pHost->RemoveSelectionMarker();
        break;
    }
    case DELETE_RESULT_FAILED:
        pHost->ShowMessageBox(BOX_OK, MessageLine(301), MessageLine(302), 0, 0);
        break;
    case DELETE_RESULT_GUILD_MASTER:
        // The converted text is a temporary that lives until this statement ends, so the host must
        // copy it if it needs it longer.
        pHost->ShowMessageBox(BOX_OK, MessageLine(301), Cp949("길드마스터캐릭터는 삭제할 수 없습니다.").c_str(), 0, 0);
        break;
    // Other result codes leave the slots alone and show nothing.
    default:
        break;
    }
}
