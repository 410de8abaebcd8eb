#include "shell/gfx/DeviceState.h"

#include "tests/platform/gfx_fixture.h"

#include <gtest/gtest.h>

namespace {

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
    IDirectDrawGammaControl* gc = nullptr;
    ASSERT_EQ(m_pPrimary->QueryGammaControl(&gc), DD_OK);
    DDGAMMARAMP ramp;
    ASSERT_EQ(gc->GetGammaRamp(0, &ramp), DD_OK);
    gc->Release();
    EXPECT_EQ(ramp.red[255], 32767);
    EXPECT_EQ(ramp.blue[2], 257);
    // A second application scales the ramp as it now stands.
    ASSERT_EQ(ApplyGamma(m_pPrimary, 2.0f), 1);
    ASSERT_EQ(m_pPrimary->QueryGammaControl(&gc), DD_OK);
    ASSERT_EQ(gc->GetGammaRamp(0, &ramp), DD_OK);
    gc->Release();
    EXPECT_EQ(ramp.red[255], 65534);
}
