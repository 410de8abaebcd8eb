#pragma once
// The frame's draw order: every object that wants drawing inserts itself during the update, and
// the list keeps them sorted far to near so blended effects and overlaps come out right and the
// hit test leaves the nearest object picked. One fixed block, no allocation.
//
// Insertion walks the list from the far end and stops at the first object nearer than the new
// one, reading every depth afresh: objects insert themselves and then move in the same update, so
// the list need not be sorted by the depths of the moment.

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
    // The list position (0 = head, m_nCount = past the tail) where the walk stops for (z, x).
    int FindPlace(float z, float x) const;
    // Opens place pos of an order array (its first m_nCount entries are used) for value.
    template <class T> void InsertAt(std::array<T, NODE_COUNT>& order, int pos, T value) const;

    struct Node {
        int16_t m_sPrev;
        int16_t m_sNext;
        CWorldObject* m_pObject;
    };

    int32_t m_nNodeCount;
    int32_t m_nHead;
    int32_t m_nCount;
    bool m_bOverflowLogged;
    std::array<Node, NODE_COUNT> m_Nodes;
    // The list order far to near, as node indices and as the nodes' objects.
    std::array<int16_t, NODE_COUNT> m_OrderNodes;
    std::array<CWorldObject*, NODE_COUNT> m_OrderObjects;
};

extern CRenderList* g_pRenderList;
