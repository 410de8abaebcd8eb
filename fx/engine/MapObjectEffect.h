#pragma once
// An ambient effect at a fixed world point, owned by an effect map object or by the pre-game
// scenes. It builds no elements or emitters yet (the effect engine fills the types in), so it
// draws nothing; callers use it as they will once it does.

class CMapObjectEffect {
public:
    CMapObjectEffect() = default;
    CMapObjectEffect(const CMapObjectEffect&) = delete;
    CMapObjectEffect& operator=(const CMapObjectEffect&) = delete;

    // Frees what a previous Init built, then stores the type and the point.
    void Init(unsigned int nType, float fX, float fHeight, float fZ);
    // The type's per-frame step; visible parts queue themselves in the render list. Never ends.
    void Update();
    void Release();

    unsigned int m_nType = 0;
    float m_fX = 0, m_fHeight = 0, m_fZ = 0;
    unsigned int m_dwStartTime = 0;
    unsigned int m_dwLastUpdate = 0;
    int m_nElementCount = 0;
    int m_nEmitterCount = 0;
};
