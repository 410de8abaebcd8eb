#pragma once
// A stand-alone effect at a world position. It builds no elements or emitters yet (the point
// effects fill the types in), so it draws nothing and stays alive; the pre-game scenes own one
// each.

#include <cstdint>

class CPointEffect {
public:
    CPointEffect() = default;
    CPointEffect(const CPointEffect&) = delete;
    CPointEffect& operator=(const CPointEffect&) = delete;

    void Init(int nType, float fX, float fHeight, float fZ, int nP1, int nP2, uint32_t dwId1, uint32_t dwId2);
    // 1 while alive, 0 when finished.
    int Update();
    void Release();

    int m_nType = 0;
    float m_fX = 0, m_fHeight = 0, m_fZ = 0;
    int m_nP1 = 0, m_nP2 = 0;
    uint32_t m_dwId1 = 0, m_dwId2 = 0;
    uint32_t m_dwStartTime = 0;
    uint32_t m_dwLastUpdate = 0;
    int m_nElementCount = 0;
    int m_nEmitterCount = 0;
};
