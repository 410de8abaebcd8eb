#include "shell/gfx/Camera.h"

#include "platform/clock.h"
#include "platform/random.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Math3D.h"
#include "tests/platform/d3d_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr D3DVECTOR kUp{0, 1, 0};

void ExpectVec(const D3DVECTOR& v, const D3DVECTOR& e, float tol = 1e-4f)
{
    EXPECT_NEAR(v.x, e.x, tol);
    EXPECT_NEAR(v.y, e.y, tol);
    EXPECT_NEAR(v.z, e.z, tol);
}

void ExpectMatrix(const D3DMATRIX& m, const D3DMATRIX& e)
{
    const float* a = &m._11;
    const float* b = &e._11;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "element " << i;
}

D3DMATRIX LookAt(const D3DVECTOR& eye, const D3DVECTOR& target)
{
    D3DMATRIX m;
    EXPECT_EQ(MatrixLookAt(&m, &eye, &target, &kUp), S_OK);
    return m;
}

D3DVECTOR Add(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The camera against the real device of a 128 x 96 back buffer (aspect 0.75), with the frame
// time driven by the test clock.
class CameraTest : public D3DTest {
protected:
    void SetUp() override
    {
        D3DTest::SetUp();
        SetTestClock(5000);
        g_dwFrameTime = GetTickCount();
    }
    void TearDown() override
    {
        ClearTestClock();
        g_dwFrameTime = 0;
        D3DTest::TearDown();
    }
    void NextFrame(DWORD ms = 16)
    {
        AdvanceTestClock(ms);
        g_dwFrameTime = GetTickCount();
    }
    D3DMATRIX DeviceTransform(D3DTRANSFORMSTATETYPE type)
    {
        D3DMATRIX m{};
        EXPECT_EQ(m_pDev->GetTransform(type, &m), D3D_OK);
        return m;
    }
    // Puts a marker matrix on the device so a test sees whether the camera sent one.
    void MarkDevice(D3DTRANSFORMSTATETYPE type)
    {
        D3DMATRIX m;
        MatrixTranslation(&m, 7, 7, 7);
        m_pDev->SetTransform(type, &m);
    }
    CCamera m_camera;
};

}  // namespace

TEST_F(CameraTest, StartsWithTheFixedViewsAndTakesTheProjectionWithoutSendingIt)
{
    ExpectVec(m_camera.m_vEye, {0, 0, -1000});
    ExpectVec(m_camera.m_vTarget, {0, 0, 0});
    ExpectVec(m_camera.m_vUp, kUp);
    ExpectVec(m_camera.m_avPresetEye[0], {0, 0, -928});
    ExpectVec(m_camera.m_avPresetEye[1], {0, 0, -590});
    EXPECT_EQ(m_camera.m_bShaking, 0);
    D3DMATRIX identity;
    MatrixIdentity(&identity);
    ExpectMatrix(m_camera.m_matView, identity);
    ExpectMatrix(m_camera.m_matSpare, identity);

    MarkDevice(D3DTRANSFORMSTATE_PROJECTION);
    const D3DMATRIX before = DeviceTransform(D3DTRANSFORMSTATE_PROJECTION);
    m_camera.SetProjection(m_pDev, 45.0f, 10.0f, 3000.0f);
    EXPECT_NEAR(m_camera.m_fFov, 0.785398f, 1e-6f);
    EXPECT_FLOAT_EQ(m_camera.m_fAspect, 0.75f);
    EXPECT_FLOAT_EQ(m_camera.m_fNear, 10.0f);
    EXPECT_FLOAT_EQ(m_camera.m_fFar, 3000.0f);
    ExpectMatrix(DeviceTransform(D3DTRANSFORMSTATE_PROJECTION), before);

    // SetView builds the projection and sends it with the view.
    const D3DVECTOR eye{970, 1460, -2390}, target{970, 0, -1000};
    m_camera.SetView(m_pDev, eye, target);
    D3DMATRIX proj;
    ASSERT_EQ(MatrixPerspective(&proj, m_camera.m_fFov, 0.75f, 10.0f, 3000.0f), S_OK);
    ExpectMatrix(DeviceTransform(D3DTRANSFORMSTATE_PROJECTION), proj);
    ExpectMatrix(DeviceTransform(D3DTRANSFORMSTATE_VIEW), LookAt(eye, target));
    ExpectMatrix(m_camera.m_matView, LookAt(eye, target));
}

TEST_F(CameraTest, PresetsFrameTheirOwnViewsAndLeaveTheMainOne)
{
    const D3DVECTOR eye{970, 1460, -2390}, target{970, 0, -1000};
    m_camera.SetProjection(m_pDev, 45.0f, 10.0f, 3000.0f);
    m_camera.SetView(m_pDev, eye, target);
    struct Case {
        int preset;
        D3DVECTOR eye, target;
    };
    // Each case follows the one before: a number outside 0-2 re-sends the view last built.
    const Case cases[] = {
        {1, {0, 0, -928}, {0, 0, 0}}, {2, {0, 0, -590}, {0, 0, 0}}, {3, {0, 0, -590}, {0, 0, 0}},
        {0, eye, target},             {1, {0, 0, -928}, {0, 0, 0}}, {-1, {0, 0, -928}, {0, 0, 0}},
        {0, eye, target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        MarkDevice(D3DTRANSFORMSTATE_VIEW);
        m_camera.ApplyPreset(m_pDev, c.preset);
        ExpectMatrix(DeviceTransform(D3DTRANSFORMSTATE_VIEW), LookAt(c.eye, c.target));
        ExpectMatrix(m_camera.m_matView, LookAt(c.eye, c.target));
        ExpectVec(m_camera.m_vEye, eye);
        ExpectVec(m_camera.m_vTarget, target);
    }
}

TEST_F(CameraTest, MoveCarriesEyeAndTargetAndADegenerateViewKeepsTheLastMatrix)
{
    m_camera.SetProjection(m_pDev, 45.0f, 10.0f, 3000.0f);
    m_camera.SetView(m_pDev, {100, 660, -690}, {100, 0, -100});
    m_camera.Move(m_pDev, 60, 0, -60);
    ExpectVec(m_camera.m_vEye, {160, 660, -750});
    ExpectVec(m_camera.m_vTarget, {160, 0, -160});
    const D3DMATRIX moved = LookAt({160, 660, -750}, {160, 0, -160});
    ExpectMatrix(DeviceTransform(D3DTRANSFORMSTATE_VIEW), moved);

    MarkDevice(D3DTRANSFORMSTATE_VIEW);
    m_camera.SetView(m_pDev, {5, 5, 5}, {5, 5, 5});
    ExpectMatrix(m_camera.m_matView, moved);
    ExpectMatrix(DeviceTransform(D3DTRANSFORMSTATE_VIEW), moved);  // still sent

    // Apply sends the stored projection and the main view.
    m_camera.m_vEye = {0, 0, -1000};
    m_camera.m_vTarget = {0, 0, 0};
    MarkDevice(D3DTRANSFORMSTATE_PROJECTION);
    m_camera.Apply(m_pDev);
    ExpectMatrix(DeviceTransform(D3DTRANSFORMSTATE_PROJECTION), m_camera.m_matProjection);
    ExpectMatrix(DeviceTransform(D3DTRANSFORMSTATE_VIEW), LookAt({0, 0, -1000}, {0, 0, 0}));
}

TEST_F(CameraTest, WorldToScreenProjectsOntoTheScreenPixels)
{
    m_camera.SetProjection(m_pDev, 45.0f, 10.0f, 3000.0f);
    const double cot = 1.0 / std::tan(double(m_camera.m_fFov) / 2.0);
    struct Case {
        D3DVECTOR eye, target, point;
        double viewX, viewY, viewZ;  // the point in view space
    };
    const Case cases[] = {
        {{0, 0, -1000}, {0, 0, 0}, {0, 0, 0}, 0, 0, 1000},
        {{0, 0, -1000}, {0, 0, 0}, {100, 0, 0}, 100, 0, 1000},
        {{0, 0, -1000}, {0, 0, 0}, {0, 100, 0}, 0, 100, 1000},
        {{0, 0, -1000}, {0, 0, 0}, {-200, -50, 500}, -200, -50, 1500},
        {{0, 0, -1000}, {0, 0, 0}, {300, 0, -990}, 300, 0, 10},  // at the near plane: far off screen
        {{0, 0, -1000}, {0, 0, 0}, {100, 0, -1500}, 100, 0, -500},  // behind the eye: mirrored
        {{970, 1460, -2390}, {970, 0, -1000}, {970, 0, -1000}, 0, 0, 0},  // the world scene's target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        m_camera.SetView(m_pDev, c.eye, c.target);
        float x = c.point.x, y = c.point.y;
        ASSERT_EQ(m_camera.WorldToScreen(&x, &y, c.point.z), S_OK);
        if (c.viewZ == 0) {  // the target itself
            EXPECT_NEAR(x, 512.0f, 1e-2f);
            EXPECT_NEAR(y, 384.0f, 1e-2f);
            continue;
        }
        const double ex = (c.viewX * 0.75 * cot / c.viewZ + 1.0) * 512.0;
        const double ey = 384.0 - c.viewY * cot / c.viewZ * 384.0;
        EXPECT_NEAR(x, ex, 1e-2 * std::max(1.0, std::fabs(ex) / 512.0));
        EXPECT_NEAR(y, ey, 1e-2 * std::max(1.0, std::fabs(ey) / 384.0));
    }
    // A point in the eye plane has no screen position: refused, the coordinates left alone.
    m_camera.SetView(m_pDev, {0, 0, -1000}, {0, 0, 0});
    float x = 40, y = 50;
    EXPECT_EQ(m_camera.WorldToScreen(&x, &y, -1000), E_INVALIDARG);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
}

TEST_F(CameraTest, ShakeOffsetsFollowTheGeneratorUntilTheEndTimePasses)
{
    m_camera.SetProjection(m_pDev, 45.0f, 10.0f, 3000.0f);
    const D3DVECTOR eye{970, 1460, -2390}, target{970, 0, -1000};
    m_camera.SetView(m_pDev, eye, target);

    // The numbers the camera draws: x, y, z per step, each from -10 to 9.
    SRand(1234);
    std::vector<D3DVECTOR> expected;
    for (int i = 0; i < 4; ++i) {
        D3DVECTOR o;
        o.x = float(Rand() % 20) - 10.0f;
        o.y = float(Rand() % 20) - 10.0f;
        o.z = float(Rand() % 20) - 10.0f;
        expected.push_back(o);
    }
    SRand(1234);
    EXPECT_EQ(m_camera.Shake(100, 20), 0);
    const DWORD dwStart = g_dwFrameTime;
    EXPECT_EQ(m_camera.m_dwShakeEnd, dwStart + 100);

    // Frame times after the start, the last exactly at the end (not yet past it).
    const DWORD frames[] = {16, 32, 48, 100};
    D3DVECTOR previous{0, 0, 0};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(frames[k]);
        NextFrame(dwStart + frames[k] - g_dwFrameTime);
        m_camera.SetView(m_pDev, eye, target);
        const D3DVECTOR offset = m_camera.m_vShakeOffset;
        ExpectVec(offset, expected[k], 0.0f);
        for (float v : {offset.x, offset.y, offset.z}) {
            EXPECT_GE(v, -10.0f);
            EXPECT_LE(v, 9.0f);
        }
        // The caller's fresh eye, less the previous offset, plus the new one.
        ExpectVec(m_camera.m_vEye, Add(Sub(eye, previous), offset));
        ExpectVec(m_camera.m_vTarget, Add(Sub(target, previous), offset));
        ExpectMatrix(DeviceTransform(D3DTRANSFORMSTATE_VIEW), LookAt(m_camera.m_vEye, m_camera.m_vTarget));
        EXPECT_EQ(m_camera.m_dwLastShakeStep, g_dwFrameTime);
        previous = offset;
    }

    // Within one frame time a step changes nothing.
    const D3DVECTOR held = m_camera.m_vEye;
    EXPECT_EQ(m_camera.UpdateShake(m_pDev), S_OK);
    ExpectVec(m_camera.m_vEye, held);

    // Past the end: the step that ends it leaves the caller's eye minus the last offset.
    NextFrame(1);
    m_camera.SetView(m_pDev, eye, target);
    EXPECT_EQ(m_camera.m_bShaking, 0);
    ExpectVec(m_camera.m_vEye, Sub(eye, previous));
    EXPECT_EQ(m_camera.UpdateShake(m_pDev), E_FAIL);
    m_camera.SetView(m_pDev, eye, target);
    ExpectVec(m_camera.m_vEye, eye);
}

TEST_F(CameraTest, ShakeStopsRestartsAndSurvivesEdgeValues)
{
    struct Case {
        const char* what;
        DWORD start, amplitude;
    };
    const Case cases[] = {
        {"amplitude 3", 5000, 3},
        {"amplitude 0: no offset", 5000, 0},
        {"end time past the wrap of the clock", 0xFFFFFFC0u, 20},
    };
    const D3DVECTOR eye{0, 0, -1000}, target{0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTestClock(c.start);
        g_dwFrameTime = GetTickCount();
        CCamera camera;
        EXPECT_EQ(camera.UpdateShake(m_pDev), E_FAIL);
        EXPECT_EQ(camera.Shake(0, 0), 0);  // stopping when none runs
        EXPECT_EQ(camera.Shake(100, c.amplitude), 0);
        for (int i = 0; i < 5; ++i) {  // 5 frames of 16 ms: within the 100 ms
            NextFrame(16);
            ASSERT_EQ(camera.UpdateShake(m_pDev), S_OK);
            ASSERT_EQ(camera.m_bShaking, 1);
            for (float v : {camera.m_vShakeOffset.x, camera.m_vShakeOffset.y, camera.m_vShakeOffset.z}) {
                EXPECT_GE(v, -float(c.amplitude) / 2);
                EXPECT_LT(v, c.amplitude ? float(c.amplitude) / 2 : 0.5f);
                if (!c.amplitude) {
                    EXPECT_EQ(v, 0.0f);
                }
            }
            ExpectVec(camera.m_vEye, Add(eye, camera.m_vShakeOffset));
        }
        // A new shake while one runs takes the running one's offset away first.
        EXPECT_EQ(camera.Shake(100, c.amplitude), 1);
        ExpectVec(camera.m_vEye, eye);
        ExpectVec(camera.m_vTarget, target);
        NextFrame(16);
        camera.ApplyPreset(m_pDev, 0);  // the main view steps it too
        EXPECT_EQ(camera.m_dwLastShakeStep, g_dwFrameTime);
        // Stopping removes the offset and reports that one ran.
        EXPECT_EQ(camera.Shake(0, 0), 1);
        EXPECT_EQ(camera.m_bShaking, 0);
        ExpectVec(camera.m_vEye, eye);
        ExpectVec(camera.m_vTarget, target);
        // Presets 1 and 2 never step it.
        camera.Shake(100, c.amplitude);
        NextFrame(16);
        camera.ApplyPreset(m_pDev, 1);
        EXPECT_EQ(camera.m_dwLastShakeStep, 0u);
    }
}
