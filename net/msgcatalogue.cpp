/*
 * Expands the catalogue into a sorted table for lookups and a switch for dispatch. Both come from
 * the same rows, so an entry's pfnHandler and the function the switch calls agree. Dispatch reads
 * the code from the header and hands the whole payload on, header included.
 */
#include "net/msgcatalogue.h"

#include "net/payloadreader.h"

#include <algorithm>
#include <iterator>

#define QM_ENTRY_CS(code, name, builders, size, variable) \
    {code, #name, MSGDIR_CLIENT_TO_SERVER, builders, size, variable, nullptr},
#define QM_ENTRY_SC(code, name, handler) {code, #name, MSGDIR_SERVER_TO_CLIENT, #handler, 0, 0, &handler},
// One row becomes two neighbouring entries, the request first.
#define QM_ENTRY_BOTH(code, name, builders, size, variable, handler) \
    QM_ENTRY_CS(code, name, builders, size, variable) QM_ENTRY_SC(code, name, handler)
#define QM_ENTRY_IGN(code) {code, nullptr, MSGDIR_SERVER_TO_CLIENT, nullptr, 0, 0, &IgnoredServerMessage},

const MsgCatalogueEntry g_aMsgCatalogue[] = {
    QUELMAR_MESSAGE_CATALOGUE(QM_ENTRY_CS, QM_ENTRY_SC, QM_ENTRY_BOTH, QM_ENTRY_IGN)
};
const int g_nMsgCatalogueCount = static_cast<int>(std::size(g_aMsgCatalogue));

void IgnoredServerMessage(const BYTE*, int) {}

static const MsgCatalogueEntry* FindEntry(int16_t nCode, MsgDirection eDirection)
{
    // The table is in code order; requests and server messages of one code sit side by side.
    auto it = std::lower_bound(std::begin(g_aMsgCatalogue), std::end(g_aMsgCatalogue), nCode,
                               [](const MsgCatalogueEntry& e, int16_t c) { return e.nCode < c; });
    // The search lands on the first entry of the code; the walk then picks the direction. For 1106
    // it passes TSMSG_JOIN_GAME to reach TSMSG_CHARACTER_CREATED.
    for (; it != std::end(g_aMsgCatalogue) && it->nCode == nCode; ++it)
        if (it->eDirection == eDirection) return &*it;
    return nullptr;
}

const MsgCatalogueEntry* FindClientRequest(int16_t nCode) { return FindEntry(nCode, MSGDIR_CLIENT_TO_SERVER); }
const MsgCatalogueEntry* FindServerMessage(int16_t nCode) { return FindEntry(nCode, MSGDIR_SERVER_TO_CLIENT); }

PFN_MSGHANDLER DispatchServerMessage(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const int16_t nCode = reader.Code();
    if (!reader.Ok()) return nullptr;

// Request rows make no case label; otherwise 1106 and 2105, used in both directions, would each
// appear twice and not compile.
#define QM_CASE_CS(code, name, builders, size, variable)
#define QM_CASE_SC(code, name, handler) \
    case code: handler(pPayload, nLength); return &handler;
#define QM_CASE_BOTH(code, name, builders, size, variable, handler) QM_CASE_SC(code, name, handler)
#define QM_CASE_IGN(code) \
    case code: return &IgnoredServerMessage;
    switch (nCode) {
        QUELMAR_MESSAGE_CATALOGUE(QM_CASE_CS, QM_CASE_SC, QM_CASE_BOTH, QM_CASE_IGN)
    default:
        return nullptr;  // unknown codes are never answered
    }
#undef QM_CASE_CS
#undef QM_CASE_SC
#undef QM_CASE_BOTH
#undef QM_CASE_IGN
}
