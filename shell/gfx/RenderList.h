#pragma once
// The frame's draw order: every object that wants drawing inserts itself during the update, and
// the list keeps them sorted far to near so blended effects and overlaps come out right and the
// hit test leaves the nearest object picked. One fixed block, no allocation.
//
// Insertion finds its place by binary search over the node indices kept in list order beside the
// links: the walk's stopping rule is monotone along a list of ordinary depths, so the first node
// it would stop at is found in log n steps. Once a NaN depth or x enters the list the rule is no
// longer monotone, and the rest of the frame walks the list from the head.

#include <array>
#include <cstdint>

class CWorldObject;

class CRenderList {
public:
    static constexpr int MAX_ENTRIES = 4999;
    static constexpr int NODE_COUNT = 5000;

    CRenderList();

    void Reset();
    // 1 inserted; 0 for a null object or a full list (the overflow is logged once per frame).
    int Insert(CWorldObject* pObject);

    int GetCount() const { return m_nCount; }
    int GetHead() const { return m_nHead; }
    int GetNext(int node) const { return m_Nodes[node].m_sNext; }
    CWorldObject* GetObject(int node) const { return m_Nodes[node].m_pObject; }

    // Calls f(object) from far to near over the entries of this frame.
    template <class F> void ForEach(F&& f) const
    {
        int node = m_nHead;
        for (int i = 0; i < m_nCount && node >= 0; ++i) {
            f(m_Nodes[node].m_pObject);
            node = m_Nodes[node].m_sNext;
        }
    }

private:
    // The node before which the walk from the head stops for (z, x), or -1 past the tail; *pTail
    // gets the last node it visited.
    int WalkFind(float z, float x, int* pTail) const;
    // The same answer by binary search over m_Order; *pPos gets the list position found.
    int SearchFind(float z, float x, int* pTail, int* pPos) const;

    struct Node {
        int16_t m_sPrev;
        int16_t m_sNext;
        CWorldObject* m_pObject;
    };

    int32_t m_nNodeCount;
    int32_t m_nHead;
    int32_t m_nCount;
    bool m_bOverflowLogged;
    bool m_bWalk;  // a NaN depth or x is in the list: m_Order is not kept
    std::array<Node, NODE_COUNT> m_Nodes;
    std::array<int16_t, NODE_COUNT> m_Order;  // node indices far to near, while !m_bWalk
};

extern CRenderList* g_pRenderList;
