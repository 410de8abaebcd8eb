
#include "net/moverequests.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/payloadreader.h"
#include "shell/core/log.h"
#include "ui/UIWndMng.h"

#include <cstring>

// ---- the permits ---------------------------------------------------------------------------

namespace {

constexpr size_t PERMIT_SIZE = 9;

// The permitted inventory position of a 1322 or 1338; -1 (and a log line) for a short message or
// no inventory to complete it.
int PermittedIndex(const BYTE* pPayload, int nLength, const char* pszName)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, PERMIT_SIZE) || !g_pUIWndMng) {
        WriteLog(nullptr, 1, "%s: message too short or no inventory, ignored\n", pszName);
        return -1;
    }
    return r.U8At(MSG_HEADER_SIZE);
}

}  // namespace

void Receive_TS_PermitConsumeItemUse(const BYTE* pPayload, int nLength)
{
    const int nIndex = PermittedIndex(pPayload, nLength, "TSMSG_PERMIT_CONSUME_ITEM_USE");
    if (nIndex >= 0) g_pUIWndMng->m_Inventory.UseConsumablePermit(nIndex);
}

void Receive_TS_PermitSpecialItemUse(const BYTE* pPayload, int nLength)
{
    const int nIndex = PermittedIndex(pPayload, nLength, "TSMSG_PERMIT_SPECIAL_ITEM_USE");
    if (nIndex >= 0) g_pUIWndMng->m_Inventory.UseSpecialPermit(nIndex);
}
