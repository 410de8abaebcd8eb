#include "shell/gfx/RenderList.h"

#include "shell/core/log.h"
#include "world/objects/WorldObject.h"

#include <cmath>
#include <cstring>

CRenderList* g_pRenderList = nullptr;

namespace {

// "Sorting Count를 넘어섰다.\n" in code page 949.
const char kOverflowText[] =
    "Sorting Count\xB8\xA6 \xB3\xD1\xBE\xEE\xBC\xB9\xB4\xD9.\n";

// An object at (z, x) goes before b in the list: b is nearer (smaller z), or level with it and
// not left of it. With a NaN on either side this is false.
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
    m_bWalk = false;
}

int CRenderList::WalkFind(float z, float x, int* pTail) const
{
    int cur = m_nHead;
    *pTail = -1;
    for (int i = 0; i < m_nCount && cur >= 0; ++i) {
        if (GoesBefore(z, x, m_Nodes[cur].m_pObject)) return cur;
        *pTail = cur;
        cur = m_Nodes[cur].m_sNext;
    }
    return -1;
}

int CRenderList::SearchFind(float z, float x, int* pTail, int* pPos) const
{
    int lo = 0, hi = m_nCount;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (GoesBefore(z, x, m_Nodes[m_Order[mid]].m_pObject))
            hi = mid;
        else
            lo = mid + 1;
    }
    *pTail = m_Order[m_nCount - 1];
    *pPos = lo;
    return lo < m_nCount ? m_Order[lo] : -1;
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

    const float z = pObject->m_matWorld._43, x = pObject->m_matWorld._41;
    if (std::isnan(z) || std::isnan(x)) m_bWalk = true;
    int pos = 0;
    if (m_nCount > 0) {
        int tail;
        const int cur = m_bWalk ? WalkFind(z, x, &tail) : SearchFind(z, x, &tail, &pos);
        if (cur < 0) {
            // Nearest of all: after the tail.
            m_Nodes[tail].m_sNext = int16_t(n);
            node.m_sPrev = int16_t(tail);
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
    if (!m_bWalk) {
        std::memmove(&m_Order[size_t(pos) + 1], &m_Order[size_t(pos)], size_t(m_nCount - pos) * sizeof(m_Order[0]));
        m_Order[size_t(pos)] = int16_t(n);
    }
    ++m_nCount;
    ++m_nNodeCount;
    return 1;
}
