#pragma once
// Floating damage numbers: each hit leaves a value rising from the struck point, drawn as textured
// glyph quads that swell, shrink and fade over 80 steps of 12 ms, with a burst behind big hits and
// glyph rows of their own for misses and special results. The world render calls BeginRender,
// Render and EndRender once per frame after the render list.

#include <cstdint>
#include <vector>

#include "platform/d3ddevice.h"
#include "shell/gfx/Math3D.h"

constexpr int DAMAGE_COLOR_COUNT = 5;
constexpr int DAMAGE_STEP_MS = 12;
constexpr int DAMAGE_LAST_STEP = 79;
constexpr int DAMAGE_BIG_SOUND = 512;
constexpr int DAMAGE_FLAG_BIG = 0x02;
constexpr int DAMAGE_FLAG_MISS = 0x40;
constexpr int DAMAGE_FLAG_SPECIAL = 0x80;
constexpr int DAMAGE_COLOR_MASK = 0x7F;
constexpr int DAMAGE_GLYPH_COLUMNS = 4;
constexpr int DAMAGE_GLYPH_COUNT = 12;  // 4 columns x 3 rows per texture
constexpr float DAMAGE_GLYPH_ROW_V = 0.33203125f;

constexpr const char* DAMAGE_DIGIT_TEXTURE = "./UI/dmg_num.dat";
constexpr const char* DAMAGE_GLYPH_TEXTURE = "./UI/dmg_miss.dat";
constexpr const char* DAMAGE_BURST_TEXTURES[2] = {"./UI/dmg_effect.dat", "./UI/dmg_effect2.dat"};

class CDamage {
public:
    // At the matrix's translation raised by fHeightOffset, shown dwDelay ms from now. A big hit
    // that is not special sounds at its cell, heard from the own player.
    CDamage(const D3DMATRIX& matWorld, float fHeightOffset, int nValue, int nFlags, DWORD dwDelay);

    bool IsMiss() const { return (m_nFlags & DAMAGE_FLAG_MISS) != 0; }
    bool IsSpecial() const { return (m_nFlags & DAMAGE_FLAG_SPECIAL) != 0; }
    bool IsBig() const { return (m_nFlags & DAMAGE_FLAG_BIG) != 0 && !IsSpecial(); }

    int32_t m_nValue;
    int32_t m_nFlags;
    float m_fX, m_fY, m_fZ;
    uint8_t m_bStep;
    DWORD m_dwStart;
};

// Scale and texture-factor alpha of a number at an age in steps.
struct DamageLook {
    float fScale;
    int nAlpha;
};
DamageLook DamageLookAt(int nStep);

class CDamageManager {
public:
    static const uint32_t s_Colors[DAMAGE_COLOR_COUNT];  // 0xRRGGBB

    // Loads the four keyed textures through g_pGraphics (each left null when it cannot be read).
    CDamageManager();
    ~CDamageManager();
    CDamageManager(const CDamageManager&) = delete;
    CDamageManager& operator=(const CDamageManager&) = delete;

    void Add(const D3DMATRIX& matWorld, float fHeightOffset, int nValue, int nFlags, DWORD dwDelay);
    void BeginRender();
    void Render();
    void EndRender();
    void Release();

    void DrawGlyph(int nGlyph, int nX, int nY, float fScale, int nColor, int nAlpha, int nWidth, int nHeight,
                   int bSecondTexture);
    void DrawBurst(int nX, int nY, float fT, int nAlpha, int nTexture);

    const std::vector<CDamage>& GetDamages() const { return m_Damages; }
    IDirectDrawSurface7* GetTexture(int i) const { return i >= 0 && i < 4 ? m_apTextures[i] : nullptr; }

private:
    struct QuadVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    // 1 to keep the entry, 0 when it is done or off screen.
    int RenderOne(CDamage& damage, DWORD dwNow);
    void DrawQuad(float fLeft, float fTop, float fWidth, float fHeight, float u0, float v0, float u1, float v1,
                  IDirectDrawSurface7* pTexture, uint32_t dwColor, DWORD dwDestBlend, int nAlpha);

    struct DrawState {
        IDirectDrawSurface7* pTexture;
        uint32_t dwColor;
        DWORD dwDestBlend;
        DWORD dwFactor;
    };

    std::vector<CDamage> m_Damages;
    QuadVertex m_Quad[4];
    static const WORD s_QuadIndices[6];
    IDirectDrawSurface7* m_apTextures[4];  // digits, glyphs, burst 0, burst 1
    D3DLIGHT7 m_Light;
    D3DMATRIX m_matViewProjection;
    DrawState m_LastState{};  // what the device was last given between BeginRender and EndRender
    bool m_bStateValid = false;
};

extern CDamageManager* g_pDamageManager;
