/*
 * Checks the gamma and start-up state helpers at three levels. ScaleGammaRamp is tried on a ramp
 * in memory, ApplyGamma on real surfaces with the ramp read back through the gamma control, and
 * InitDeviceState on a device whose transforms, lights, states and material are read back
 * afterwards. The device tests share one device across their cases, so values left by one case
 * must be overwritten before the next.
 */
#include "shell/gfx/DeviceState.h"

#include "shell/gfx/Math3D.h"
#include "tests/platform/d3d_fixture.h"

#include <gtest/gtest.h>

namespace {

// Multiplying by 257 spreads 0-255 over the full 16-bit range: entry 128 is 32896 and entry 255 is
// exactly 65535.
DDGAMMARAMP Identity()
{
    DDGAMMARAMP r;
    for (int i = 0; i < 256; ++i) r.red[i] = r.green[i] = r.blue[i] = WORD(i * 257);
    return r;
}

}  // namespace

TEST(DeviceState, GammaRampScaling)
{
    struct Case {
        float gamma;
        int index;
        WORD expected;
    };
    // Results are cut, not rounded: entry 255 at 0.5 is 32767.5 and becomes 32767, entry 1 is
    // 128.5 and becomes 128. Entry 128 at 2.0 would be 65792, past the WORD range, so it stops at
    // 0xFFFF instead of wrapping.
    const Case cases[] = {
        {1.0f, 0, 0},        {1.0f, 128, 128 * 257}, {1.0f, 255, 0xFFFF},
        {0.5f, 255, 32767},  {0.5f, 128, 16448},     {0.5f, 1, 128},
        {2.0f, 100, 51400},  {2.0f, 128, 0xFFFF},    {2.0f, 255, 0xFFFF},  // capped
        {1.2f, 200, 61680},  {0.0f, 255, 0},         {-1.0f, 255, 0},       // never below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << " entry " << c.index);
        DDGAMMARAMP r = Identity();
        ScaleGammaRamp(&r, c.gamma);
        EXPECT_EQ(r.red[c.index], c.expected);
        EXPECT_EQ(r.green[c.index], c.expected);
        EXPECT_EQ(r.blue[c.index], c.expected);
    }
}

class DeviceStateGfxTest : public GfxTest {};

TEST_F(DeviceStateGfxTest, GammaGoesToThePrimaryOnly)
{
    EXPECT_EQ(ApplyGamma(m_pBack, 0.5f), 0);  // no gamma control: left alone
    EXPECT_EQ(ApplyGamma(nullptr, 0.5f), 0);
    ASSERT_EQ(ApplyGamma(m_pPrimary, 0.5f), 1);
    // The query hands out a reference that the test must release; the ramp is a copy and stays
    // readable afterwards.
    IDirectDrawGammaControl* gc = nullptr;
    ASSERT_EQ(m_pPrimary->QueryGammaControl(&gc), DD_OK);
    DDGAMMARAMP ramp;
    ASSERT_EQ(gc->GetGammaRamp(0, &ramp), DD_OK);
    gc->Release();
    EXPECT_EQ(ramp.red[255], 32767);
    // Entry 2 starts at 514, so half of it is 257.
    EXPECT_EQ(ramp.blue[2], 257);
    // A second application scales the ramp as it now stands.
    ASSERT_EQ(ApplyGamma(m_pPrimary, 2.0f), 1);
    ASSERT_EQ(m_pPrimary->QueryGammaControl(&gc), DD_OK);
    ASSERT_EQ(gc->GetGammaRamp(0, &ramp), DD_OK);
    gc->Release();
    // 32767 doubled is 65534, not 65535: the half cut off by the first call is gone, so applying
    // 0.5 and then 2.0 doesn't fully restore the ramp.
    EXPECT_EQ(ramp.red[255], 65534);
}

class DeviceStateD3DTest : public D3DTest {};

TEST_F(DeviceStateD3DTest, StartStateByDeviceCaps)
{
    struct Case {
        const char* name;
        DWORD caps;
        bool point, directional;
    };
    // The caps are passed in as an argument, which lets one device stand for all three kinds of
    // hardware.
    const Case cases[] = {
        {"both kinds of light", D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_DIRECTIONALLIGHTS, true, true},
        {"directional only", D3DVTXPCAPS_DIRECTIONALLIGHTS, false, true},
        {"no lights", 0, false, false},
    };
    // Zeroed first, so the colours and power not set below are 0 when the material is handed over.
    D3DMATERIAL7 material{};
    material.dcvDiffuse = {0.25f, 0.5f, 0.75f, 1.0f};
    material.dvPower = 3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spoils the state that the call should set. The translation puts 5 in _41, so reading 0
        // there later shows that the world matrix was replaced.
        D3DMATRIX junk;
        MatrixTranslation(&junk, 5, 6, 7);
        m_pDev->SetTransform(D3DTRANSFORMSTATE_WORLD, &junk);
        m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
        m_pDev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
        // The first case turns light 0 on; without this it would still be on in the cases that
        // expect it off.
        m_pDev->LightEnable(0, FALSE);

        InitDeviceState(m_pDev, c.caps, &material);

        D3DMATRIX world;
        ASSERT_EQ(m_pDev->GetTransform(D3DTRANSFORMSTATE_WORLD, &world), D3D_OK);
        EXPECT_EQ(world._41, 0.0f);
        EXPECT_EQ(world._22, 1.0f);
        DWORD v = 0;
        m_pDev->GetRenderState(D3DRENDERSTATE_LIGHTING, &v);
        EXPECT_EQ(v, DWORD(c.point || c.directional));  // untouched (FALSE) without lights
        m_pDev->GetRenderState(D3DRENDERSTATE_AMBIENT, &v);
        // Ambient grey, 0x50 per channel, stands in whenever there is no point light, even with no
        // lights at all. With a point light the 0 set above is still there.
        EXPECT_EQ(v, c.point ? 0u : 0x00505050u);
        BOOL on = FALSE;
        m_pDev->GetLightEnable(0, &on);
        EXPECT_EQ(on, BOOL(c.point));
        // Slot 0 holds the point light and is read only where the caps allow one.
        if (c.point) {
            D3DLIGHT7 l;
            ASSERT_EQ(m_pDev->GetLight(0, &l), D3D_OK);
            EXPECT_EQ(l.dltType, D3DLIGHT_POINT);
            EXPECT_FLOAT_EQ(l.dvPosition.x, 1137.0f);
            EXPECT_FLOAT_EQ(l.dvPosition.z, -1170.0f);
            EXPECT_FLOAT_EQ(l.dvDirection.y, 1.0f);
            EXPECT_FLOAT_EQ(l.dvRange, 7000.0f);
            EXPECT_FLOAT_EQ(l.dvAttenuation0, 0.2f);
            EXPECT_FLOAT_EQ(l.dcvDiffuse.r, 0.9f);
            EXPECT_FLOAT_EQ(l.dcvDiffuse.g, 0.5f);
        }
        // Slot 1 is filled whenever directional lights are supported, next to the point light in
        // the first case. Since it stays disabled, the directional-only case has lighting on but
        // no light enabled, leaving the ambient grey.
        if (c.directional) {
            D3DLIGHT7 l;
            ASSERT_EQ(m_pDev->GetLight(1, &l), D3D_OK);
            EXPECT_EQ(l.dltType, D3DLIGHT_DIRECTIONAL);
            EXPECT_FLOAT_EQ(l.dcvAmbient.g, 0.3f);
            EXPECT_FLOAT_EQ(l.dcvDiffuse.b, 1.0f);
            EXPECT_FLOAT_EQ(l.dvDirection.z, 1.0f);
            m_pDev->GetLightEnable(1, &on);
            EXPECT_FALSE(on);  // left off
        }

        // Expected in every case, whatever the caps: colour is texture times diffuse, while alpha
        // comes from the texture alone.
        const std::pair<DWORD, DWORD> stage[] = {
            {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
            {D3DTSS_MAGFILTER, D3DTFG_POINT},  {D3DTSS_MINFILTER, D3DTFN_POINT},  {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
            {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
        };
        for (auto [state, value] : stage) {
            m_pDev->GetTextureStageState(0, state, &v);
            EXPECT_EQ(v, value) << "stage state " << state;
        }
        const std::pair<DWORD, DWORD> render[] = {
            {D3DRENDERSTATE_DITHERENABLE, TRUE},        {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
            {D3DRENDERSTATE_ZENABLE, D3DZB_TRUE},       {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
            {D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE}, {D3DRENDERSTATE_COLORKEYENABLE, TRUE},
        };
        for (auto [state, value] : render) {
            m_pDev->GetRenderState(state, &v);
            EXPECT_EQ(v, value) << "render state " << state;
        }
        // Blue and power differ from the other values in the material, so they show that the
        // caller's own material reached the device.
        D3DMATERIAL7 m{};
        ASSERT_EQ(m_pDev->GetMaterial(&m), D3D_OK);
        EXPECT_FLOAT_EQ(m.dcvDiffuse.b, 0.75f);
        EXPECT_FLOAT_EQ(m.dvPower, 3.0f);
    }
}
