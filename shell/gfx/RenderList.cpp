#include "shell/gfx/RenderList.h"

#include "shell/app/log.h"
#include "world/objects/WorldObject.h"

CRenderList* g_pRenderList = nullptr;

namespace {

// "Sorting Count를 넘어섰다.\n" in code page 949.
const char kOverflowText[] =
    "Sorting Count\xB8\xA6 \xB3\xD1\xBE\xEE\xBC\xB9\xB4\xD9.\n";

// a lies in front of (nearer than, or level with and not right of) the object at (z, x).
bool GoesBefore(float z, float x, const CWorldObject* b)
{
    float bz = b->m_matWorld._43;
    return z > bz || (z == bz && x <= b->m_matWorld._41);
}

}  // namespace

CRenderList::CRenderList()
{
    Reset();
}

void CRenderList::Reset()
{
    m_nNodeCount = 0;
    m_nHead = 0;
    m_nCount = 0;
    m_bOverflowLogged = false;
}

int CRenderList::Insert(CWorldObject* pObject)
{
    if (!pObject) return 0;
    if (m_nCount >= MAX_ENTRIES) {
        // One line per frame: thousands of identical lines a frame would swamp the log.
        if (!m_bOverflowLogged) WriteLog(nullptr, 1, "%s", kOverflowText);
        m_bOverflowLogged = true;
        return 0;
    }

    const int n = m_nNodeCount;
    Node& node = m_Nodes[n];
    node.m_sPrev = -1;
    node.m_sNext = -1;
    node.m_pObject = pObject;

    if (m_nCount > 0) {
        const float z = pObject->m_matWorld._43, x = pObject->m_matWorld._41;
        int cur = m_nHead, last = -1;
        bool found = false;
        for (int i = 0; i < m_nCount && cur >= 0; ++i) {
            if (GoesBefore(z, x, m_Nodes[cur].m_pObject)) {
                found = true;
                break;
            }
            last = cur;
            cur = m_Nodes[cur].m_sNext;
        }
        if (!found) {
            // Nearest of all: after the tail.
            m_Nodes[last].m_sNext = int16_t(n);
            node.m_sPrev = int16_t(last);
        } else if (cur == m_nHead) {
            node.m_sNext = int16_t(cur);
            m_Nodes[cur].m_sPrev = int16_t(n);
            m_nHead = n;
        } else {
            int prev = m_Nodes[cur].m_sPrev;
            node.m_sPrev = int16_t(prev);
            node.m_sNext = int16_t(cur);
            m_Nodes[prev].m_sNext = int16_t(n);
            m_Nodes[cur].m_sPrev = int16_t(n);
        }
    } else {
        m_nHead = n;
    }
    ++m_nCount;
    ++m_nNodeCount;
    return 1;
}
