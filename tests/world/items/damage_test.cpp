// Damage numbers against a recording 3-D device: the age table (scale, alpha), where each glyph
// quad lands, which glyph cell, colour and alpha it takes, the bursts of big hits, misses and
// special rows, delays, expiry and the screen margin. A camera with identity view and projection
// makes world x, y the projected point, so screen positions can be worked out by hand.

#include "shell/audio/SoundManager.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "tests/shell/audio/recordingsoundbackend.h"
#include "tests/support/tempdir.h"
#include "tools/writers/sound_tbl.h"
#include "world/items/Damage.h"
#include "world/objects/MyPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Glyph {
    float left, top, width, height;  // screen pixels
    float u0, v0, u1, v1;
    D3DCOLORVALUE color;
    DWORD alpha, destBlend;
};

class CDamageRecordingDevice : public IDirect3DDevice7 {
public:
    HRESULT SetMaterial(const D3DMATERIAL7* m) override
    {
        m_material = *m;
        return IDirect3DDevice7::SetMaterial(m);
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* v, DWORD vertexCount, const WORD* idx,
                                 DWORD indexCount, DWORD) override
    {
        EXPECT_EQ(type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(fvf, D3DFVF_VERTEX);
        EXPECT_EQ(vertexCount, 4u);
        EXPECT_EQ(indexCount, 6u);
        EXPECT_EQ(std::vector<WORD>(idx, idx + 6), (std::vector<WORD>{0, 2, 1, 1, 2, 3}));
        const float* f = static_cast<const float*>(v);  // 8 floats a vertex: TL, BL, TR, BR
        Glyph g{};
        g.left = f[0] + 513.0f;
        g.top = 384.0f - f[1];
        g.width = f[16] - f[0];
        g.height = f[1] - f[9];
        g.u0 = f[6];
        g.v0 = f[7];
        g.u1 = f[22];
        g.v1 = f[15];
        g.color = m_material.dcvDiffuse;
        DWORD factor = 0;
        GetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, &factor);
        g.alpha = factor >> 24;
        GetRenderState(D3DRENDERSTATE_DESTBLEND, &g.destBlend);
        m_glyphs.push_back(g);
        return D3D_OK;
    }
    D3DMATERIAL7 m_material{};
    std::vector<Glyph> m_glyphs;
};

class DamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pGraphics = new CGraphics(1024, 768, 16, GF_WINDOWED);
        m_pDevice = new CDamageRecordingDevice();
        m_pGraphics->m_pDevice = m_pDevice;  // released with the graphics
        g_pGraphics = m_pGraphics;
        m_Camera.m_vEye = {0, 0, 0};
        m_Camera.m_vTarget = {0, 0, 1};
        MatrixIdentity(&m_Camera.m_matProjection);
        g_pCamera = &m_Camera;
        g_dwFrameTime = 100000;
        m_pManager = new CDamageManager();
    }
    void TearDown() override
    {
        delete m_pManager;
        g_pCamera = nullptr;
        g_pGraphics = nullptr;
        delete m_pGraphics;
    }
    // A damage whose point projects to screen (sx, sy + 15) before it rises, i.e. whose number
    // stands at (sx, sy) at step 0.
    void AddAt(int sx, int sy, int value, int flags, DWORD delay = 0)
    {
        D3DMATRIX m;
        MatrixIdentity(&m);
        m._41 = float(sx) / 512.0f - 1.0f;
        m._42 = (384.0f + 15.0f - float(sy)) / 384.0f - 0.25f;
        m._43 = 0.5f;
        m_pManager->Add(m, 0.25f, value, flags, delay);
    }
    // One frame at the given age of the entries (ms after they were added).
    const std::vector<Glyph>& Frame(DWORD age)
    {
        m_pDevice->m_glyphs.clear();
        g_dwFrameTime = 100000 + age;
        m_pManager->BeginRender();
        m_pManager->Render();
        m_pManager->EndRender();
        return m_pDevice->m_glyphs;
    }

    CTempDir m_dir{true};
    CGraphics* m_pGraphics = nullptr;
    CDamageRecordingDevice* m_pDevice = nullptr;
    CCamera m_Camera;
    CDamageManager* m_pManager = nullptr;
};

void ExpectCell(const Glyph& g, int cell, const char* what)
{
    EXPECT_FLOAT_EQ(g.u0, float(cell % 4) * 0.25f) << what;
    EXPECT_FLOAT_EQ(g.u1, float(cell % 4) * 0.25f + 0.25f) << what;
    EXPECT_FLOAT_EQ(g.v0, float(cell / 4) * 0.33203125f) << what;
    EXPECT_FLOAT_EQ(g.v1, float(cell / 4 + 1) * 0.33203125f) << what;
}

void ExpectColor(const Glyph& g, uint32_t rgb, const char* what)
{
    EXPECT_NEAR(g.color.r, float(rgb >> 16) / 255.0f, 1e-6) << what;
    EXPECT_NEAR(g.color.g, float((rgb >> 8) & 0xFF) / 255.0f, 1e-6) << what;
    EXPECT_NEAR(g.color.b, float(rgb & 0xFF) / 255.0f, 1e-6) << what;
}

}  // namespace

// Scale sin(0.0236 step + 1.2566)^5 until it falls below 0.55, then 0.6 with a fade that ends at
// step 80; full size near step 13 (about 160 ms).
TEST(DamageLook, ScaleAndAlphaByStep)
{
    const struct {
        int step;
        float scale;
        int alpha;
    } cases[] = {{0, 0.77809f, 255}, {13, 0.99985f, 255}, {20, 0.93994f, 255}, {33, 0.57281f, 255},
                 {34, 0.6f, 255},    {35, 0.6f, 255},     {36, 0.6f, 250},     {50, 0.6f, 170},
                 {79, 0.6f, 6},      {80, 0.6f, 0}};
    for (const auto& c : cases) {
        const DamageLook look = DamageLookAt(c.step);
        EXPECT_NEAR(look.fScale, c.scale, 2e-4) << c.step;
        EXPECT_EQ(look.nAlpha, c.alpha) << c.step;
    }
}

// 1234 at step 0 (scale 0.7781): shift 4, row start 512 - 42, glyphs 20 pixels apart; each later
// 12 ms the row stands 1.2 pixels higher.
TEST_F(DamageTest, FourDigitsCentredOnThePointRising)
{
    AddAt(512, 399, 1234, 0);
    const std::vector<Glyph> g0 = Frame(0);
    ASSERT_EQ(g0.size(), 4u);
    const float lefts[] = {466, 486, 506, 526};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(g0[i].left, lefts[i]) << i;
        EXPECT_FLOAT_EQ(g0[i].top, 399.0f) << i;
        EXPECT_NEAR(g0[i].width, 30 * 0.77809f, 1e-3) << i;
        EXPECT_NEAR(g0[i].height, 50 * 0.77809f, 1e-3) << i;
        ExpectCell(g0[i], i + 1, "digit");
        ExpectColor(g0[i], 0xFF0000, "red");
        EXPECT_EQ(g0[i].alpha, 255u);
        EXPECT_EQ(g0[i].destBlend, DWORD(D3DBLEND_INVSRCALPHA));
    }
    const int tops[][2] = {{120, 387}, {240, 375}, {600, 339}};
    for (const auto& t : tops) {
        const std::vector<Glyph> g = Frame(DWORD(t[0]));
        ASSERT_EQ(g.size(), 4u) << t[0];
        EXPECT_FLOAT_EQ(g[0].top, float(t[1])) << t[0];
    }
    EXPECT_EQ(Frame(600)[0].alpha, 170u);  // step 50
}

TEST_F(DamageTest, ColoursByFlagsAndOutOfTableIndices)
{
    const struct {
        int flags;
        uint32_t rgb;
        float height;
    } cases[] = {{0, 0xFF0000, 50}, {1, 0xFF6600, 50}, {2, 0xFF0000, 90}, {3, 0xFF6600, 90},
                 {4, 0xFFFF00, 50}, {5, 0xFF0000, 50}, {0x3F, 0xFF0000, 90}};
    for (const auto& c : cases) {
        m_pManager->Release();
        g_dwFrameTime = 100000;
        AddAt(512, 300, 7, c.flags);
        const std::vector<Glyph> g = Frame(13 * 12);  // full size: quad height as the style says
        ASSERT_GE(g.size(), 1u) << c.flags;
        ExpectColor(g[0], c.rgb, "colour");
        EXPECT_NEAR(g[0].height, c.height, 0.02f) << c.flags;
    }
}

// A miss: "6789:" cells at double scale, colour 1, alpha squared, the third glyph 4 pixels left,
// jittering within 5 pixels about 50 above the point and not rising.
TEST_F(DamageTest, MissJittersAtDoubleScaleWithoutRising)
{
    AddAt(512, 399, 0, DAMAGE_FLAG_MISS);
    for (DWORD age : {0u, 240u, 600u}) {
        const std::vector<Glyph> g = Frame(age);
        ASSERT_EQ(g.size(), 5u) << age;
        const DamageLook look = DamageLookAt(int(age) / 12);
        const float s = look.fScale;
        const int shift = int(30 * (s - 0.6f));
        const int row = 512 + int(s * 30 * 5 + float(shift)) / -2;
        for (int i = 0; i < 5; ++i) {
            ExpectCell(g[i], 6 + i, "miss glyph");
            ExpectColor(g[i], 0xFF6600, "miss colour");
            EXPECT_NEAR(g[i].width, 60 * s, 1e-3);
            EXPECT_NEAR(g[i].height, 80 * s, 1e-3);
            EXPECT_FLOAT_EQ(g[i].left, float(row + int(float(i) * 30 * s) - shift - (i == 2 ? 4 : 0))) << i;
            // The point projects to y 15 below the row's start; the miss stands 50 above it.
            EXPECT_GE(g[i].top, 399.0f - 15 - 50) << age;
            EXPECT_LE(g[i].top, 399.0f - 15 - 50 + 4) << age;
            EXPECT_EQ(g[i].alpha, DWORD(look.nAlpha * look.nAlpha / 255)) << age;
        }
    }
}

// A special result: flags become 0x80, cells "012344" in yellow, the second glyph 3 pixels right,
// and a jump running along the row from step 26 on (index (step - 26) / 10).
TEST_F(DamageTest, SpecialRowWithARunningJump)
{
    AddAt(512, 399, 999, DAMAGE_FLAG_SPECIAL | DAMAGE_FLAG_BIG | 1);
    const struct {
        DWORD age;
        int raised;
    } cases[] = {{0, -1}, {17 * 12, 0}, {36 * 12, 1}, {46 * 12, 2}, {76 * 12, 5}};
    for (const auto& c : cases) {
        const std::vector<Glyph> g = Frame(c.age);
        ASSERT_EQ(g.size(), 6u) << c.age;  // no bursts: a special is never big
        const int step = int(c.age) / 12;
        const float s = DamageLookAt(step).fScale;
        const int shift = int(11 * (s - 0.6f));
        const int row = 512 + int(s * 11 * 6 + float(shift)) / -2;
        const float top = float(int(399.0f - 1.2f * float(step)));
        const int cells[] = {0, 1, 2, 3, 4, 4};
        for (int i = 0; i < 6; ++i) {
            ExpectCell(g[i], cells[i], "special glyph");
            ExpectColor(g[i], 0xFFFF00, "special colour");
            EXPECT_FLOAT_EQ(g[i].left, float(row + int(float(i) * 11 * s) - shift + (i == 1 ? 3 : 0))) << i;
            EXPECT_FLOAT_EQ(g[i].top, top - (i == c.raised ? 8.0f : 0.0f)) << c.age << " glyph " << i;
        }
    }
    EXPECT_EQ(m_pManager->GetDamages()[0].m_nFlags, DAMAGE_FLAG_SPECIAL);
}

// A big hit draws 60 x 90 glyphs 50 apart and, in its first 15 steps, two additive bursts
// growing from their centres: texture 1 over 7 steps, texture 0 over 15.
TEST_F(DamageTest, BigHitBurstsDuringItsFirstFifteenSteps)
{
    AddAt(512, 399, 77, DAMAGE_FLAG_BIG);
    const std::vector<Glyph> g0 = Frame(7 * 12);
    ASSERT_EQ(g0.size(), 4u);
    const Glyph& b1 = g0[2];
    const Glyph& b0 = g0[3];
    EXPECT_EQ(b1.destBlend, DWORD(D3DBLEND_ONE));
    EXPECT_EQ(b1.alpha, 170u);
    ExpectColor(b1, 0xFFFFFF, "burst");
    EXPECT_FLOAT_EQ(b1.width, 192.0f);  // t = 7 / 7
    EXPECT_FLOAT_EQ(b1.left, 512 - 100.0f);
    EXPECT_FLOAT_EQ(b1.top, float(int(399.0f - 1.2f * 7) - 75));
    EXPECT_FLOAT_EQ(b1.u1, 1.0f);
    EXPECT_FLOAT_EQ(b1.v1, 1.0f);
    EXPECT_NEAR(b0.width, 192.0f * 7 / 15, 1e-3);
    EXPECT_NEAR(b0.left, 512 - 96 + (1 - 7.0f / 15) * 96, 1e-3);
    EXPECT_NEAR(b0.top, float(int(399.0f - 1.2f * 7) - 70) + (1 - 7.0f / 15) * 96, 1e-3);
    EXPECT_EQ(Frame(14 * 12).size(), 4u);
    EXPECT_EQ(Frame(15 * 12).size(), 2u);
}

TEST_F(DamageTest, DelaysExpiryAndTheScreenMargin)
{
    AddAt(512, 399, 5, 0, 500);     // waits 500 ms
    AddAt(-80, 399, 6, 0);          // 80 pixels left of the screen: gone at once
    AddAt(-70, 399, 7, 0);          // on the margin: kept
    AddAt(512, 399, -5, 0);         // the sign has no glyph cell
    EXPECT_EQ(Frame(0).size(), 2u);
    EXPECT_EQ(m_pManager->GetDamages().size(), 3u);
    EXPECT_EQ(Frame(499).size(), 2u);
    EXPECT_EQ(Frame(500).size(), 3u);
    EXPECT_EQ(Frame(959).size(), 3u);  // step 79 of the first two, 38 of the delayed
    EXPECT_EQ(Frame(960).size(), 1u);  // step 80: only the delayed one is left
    EXPECT_EQ(m_pManager->GetDamages().size(), 1u);
    EXPECT_EQ(m_pManager->GetDamages()[0].m_nValue, 5);
    EXPECT_EQ(Frame(1459).size(), 1u);
    EXPECT_EQ(Frame(1460).size(), 0u);
    EXPECT_TRUE(m_pManager->GetDamages().empty());
}

// The render leaves the device as the world draws: depth test back on, mirror addressing,
// alpha blending off.
TEST_F(DamageTest, EndRenderRestoresTheDeviceState)
{
    AddAt(512, 399, 1, 0);
    Frame(0);
    DWORD v = 0;
    m_pDevice->GetRenderState(D3DRENDERSTATE_ZENABLE, &v);
    EXPECT_EQ(v, DWORD(D3DZB_TRUE));
    m_pDevice->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, DWORD(FALSE));
    m_pDevice->GetTextureStageState(0, D3DTSS_ADDRESSU, &v);
    EXPECT_EQ(v, DWORD(D3DTADDRESS_MIRROR));
    m_pDevice->GetTextureStageState(0, D3DTSS_ADDRESSV, &v);
    EXPECT_EQ(v, DWORD(D3DTADDRESS_MIRROR));
}

// Sound 512 for a big hit that is not special, at its cell (x / 120, z / -120) heard from the own
// player's cell.
TEST_F(DamageTest, BigHitSoundsAtItsCell)
{
    CRecordingSoundBackend backend;
    SoundTblData table;
    for (int i = 0; i <= DAMAGE_BIG_SOUND; ++i) table.effects.push_back("fx" + std::to_string(i));
    for (const std::string& name : table.effects) backend.m_files["Sounds\\" + name + ".mp3"] = {0xFF, 0xFB, 0x90, 0};
    CSoundManager sound(nullptr, &backend);
    sound.Startup();
    sound.AllocateChannels();
    ASSERT_EQ(sound.LoadSoundTable(BuildSoundTbl(table)), 1);
    CMyPlayer me;
    me.m_nTileX = 10;
    me.m_nTileY = 20;
    g_pSoundManager = &sound;
    g_pMyPlayer = &me;
    D3DMATRIX m;
    MatrixIdentity(&m);
    m._41 = 10 * 120 + 60;
    m._43 = -(20 * 120) - 60;
    m_pManager->Add(m, 0, 100, DAMAGE_FLAG_BIG, 0);
    m_pManager->Add(m, 0, 100, 0, 0);
    m_pManager->Add(m, 0, 100, DAMAGE_FLAG_BIG | DAMAGE_FLAG_SPECIAL, 0);
    m._41 += 3 * 120;
    m_pManager->Add(m, 0, 100, DAMAGE_FLAG_BIG | 1, 0);
    g_pSoundManager = nullptr;
    g_pMyPlayer = nullptr;
    ASSERT_EQ(backend.m_plays.size(), 2u);
    EXPECT_NE(backend.m_plays[0].name.find("fx512"), std::string::npos);
    EXPECT_EQ(backend.m_plays[0].nPan, 64);  // the listener's own cell
    EXPECT_GT(backend.m_plays[1].nPan, 64);  // three cells to the right
}
