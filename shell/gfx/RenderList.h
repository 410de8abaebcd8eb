#pragma once
// The frame's draw order: every object that wants drawing inserts itself during the update, and
// the list keeps them sorted far to near so blended effects and overlaps come out right and the
// hit test leaves the nearest object picked. One fixed block, no allocation.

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
};

extern CRenderList* g_pRenderList;
