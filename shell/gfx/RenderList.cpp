#include "shell/gfx/RenderList.h"

#include "shell/core/log.h"
#include "world/objects/WorldObject.h"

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

template <class T> void CRenderList::InsertAt(std::array<T, NODE_COUNT>& order, int pos, T value) const
{
    std::memmove(&order[size_t(pos) + 1], &order[size_t(pos)], size_t(m_nCount - pos) * sizeof(T));
    order[size_t(pos)] = value;
}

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

int CRenderList::FindPlace(float z, float x) const
{
    // The walk from the head, reading each object's depth as it is now: an object may have moved
    // since it was inserted, so no earlier answer can be reused. Walking the contiguous order
    // array keeps the reads independent of each other, unlike the next links.
    const CWorldObject* const* pObjects = m_OrderObjects.data();
    int pos = 0;
    while (pos < m_nCount && !GoesBefore(z, x, pObjects[pos])) ++pos;
    return pos;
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

    const int pos = m_nCount > 0 ? FindPlace(pObject->m_matWorld._43, pObject->m_matWorld._41) : 0;
    if (m_nCount == 0) {
        m_nHead = n;
    } else if (pos == m_nCount) {
        // Nearest of all: after the tail.
        const int tail = m_OrderNodes[size_t(m_nCount - 1)];
        m_Nodes[tail].m_sNext = int16_t(n);
        node.m_sPrev = int16_t(tail);
    } else {
        const int cur = m_OrderNodes[size_t(pos)];
        const int prev = m_Nodes[cur].m_sPrev;
        node.m_sPrev = int16_t(prev);
        node.m_sNext = int16_t(cur);
        m_Nodes[cur].m_sPrev = int16_t(n);
        if (cur == m_nHead)
            m_nHead = n;
        else
            m_Nodes[prev].m_sNext = int16_t(n);
    }
    InsertAt(m_OrderNodes, pos, int16_t(n));
    InsertAt(m_OrderObjects, pos, pObject);
    ++m_nCount;
    ++m_nNodeCount;
    return 1;
}
