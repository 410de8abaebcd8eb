#include "shell/gfx/Frustum.h"

#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "tests/platform/d3d_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

constexpr float kPi = 3.14159265f;

// Box corners: 0-3 at the bottom, 4-7 at the top; within each, (x0,z0) (x1,z0) (x0,z1) (x1,z1).
struct Box {
    D3DVECTOR c[8];
};

Box MakeBox(float x0, float x1, float y0, float y1, float z0, float z1)
{
    Box b;
    for (int i = 0; i < 8; ++i)
        b.c[i] = {(i & 1) ? x1 : x0, (i & 4) ? y1 : y0, (i & 2) ? z1 : z0};
    return b;
}

// For the left plane the right-hand corners, for the right plane the left-hand ones, and so on:
// the corners that face into the view.
const int kLeftRight[8] = {1, 3, 5, 7, 0, 2, 4, 6};
const int kTopBottom[8] = {4, 5, 6, 7, 0, 1, 2, 3};

CFrustum MakeFrustum(const D3DVECTOR& eye, const D3DVECTOR& target)
{
    D3DMATRIX proj, view;
    EXPECT_EQ(MatrixPerspective(&proj, kPi / 2, 1.0f, 10.0f, 3000.0f), S_OK);
    D3DVECTOR up{0, 1, 0};
    EXPECT_EQ(MatrixLookAt(&view, &eye, &target, &up), S_OK);
    CFrustum f;
    f.Init(proj, view, eye);
    return f;
}

}  // namespace

TEST(Frustum, PlanesOfA90DegreeView)
{
    CFrustum f = MakeFrustum({0, 0, 0}, {0, 0, 100});
    const float h = std::sqrt(0.5f);
    const D3DVECTOR normals[4] = {{h, 0, h}, {-h, 0, h}, {0, -h, h}, {0, h, h}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(f.GetPlane(i).n.x, normals[i].x, 1e-5f);
        EXPECT_NEAR(f.GetPlane(i).n.y, normals[i].y, 1e-5f);
        EXPECT_NEAR(f.GetPlane(i).n.z, normals[i].z, 1e-5f);
        EXPECT_NEAR(f.GetPlane(i).d, 0.0f, 1e-3f);
    }
    EXPECT_NEAR(f.GetFarCorner(CFrustum::CORNER_TOP_LEFT).x, -3000.0f, 0.1f);
    EXPECT_NEAR(f.GetFarCorner(CFrustum::CORNER_TOP_LEFT).y, 3000.0f, 0.1f);
    EXPECT_NEAR(f.GetFarCorner(CFrustum::CORNER_TOP_LEFT).z, 3000.0f, 0.1f);
}

TEST(Frustum, BoxCases)
{
    struct Case {
        const char* name;
        Box box;
        int visible;
    };
    const Case cases[] = {
        {"straight ahead", MakeBox(-50, 50, -50, 50, 400, 500), 1},
        {"entirely left", MakeBox(-2000, -1900, -10, 10, 100, 200), 0},
        {"entirely right", MakeBox(1900, 2000, -10, 10, 100, 200), 0},
        {"straddles the left plane", MakeBox(-300, -150, -10, 10, 190, 210), 1},
        {"above the top", MakeBox(-10, 10, 900, 1000, 100, 200), 0},
        {"below the bottom", MakeBox(-10, 10, -1000, -900, 100, 200), 0},
        {"far beyond 3000", MakeBox(-50, 50, -50, 50, 100000, 100100), 1},
        {"behind the eye", MakeBox(-10, 10, -10, 10, -300, -200), 0},
        {"around the eye", MakeBox(-10, 10, -10, 10, -10, 10), 1},
    };
    CFrustum f = MakeFrustum({0, 0, 0}, {0, 0, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.IsBoxVisible(c.box.c, kLeftRight, kTopBottom), c.visible);
    }
    // Only the chosen corners count: the straddling box fails when the caller names its outer side.
    const int outerFirst[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    Box straddle = MakeBox(-300, -150, -10, 10, 190, 210);
    EXPECT_EQ(f.IsBoxVisible(straddle.c, outerFirst, kTopBottom), 0);
}

TEST(Frustum, MovesWithTheEyeAndTurnsOnlyWithTheView)
{
    CFrustum f = MakeFrustum({0, 0, 0}, {0, 0, 100});
    Box ahead = MakeBox(-50, 50, -50, 50, 400, 500);
    Box atRight = MakeBox(400, 500, -50, 50, -50, 50);

    // Moving the eye 2000 to the right without turning: the box ahead of the old eye is now left.
    f.Update({2000, 0, 0});
    EXPECT_EQ(f.IsBoxVisible(ahead.c, kLeftRight, kTopBottom), 0);
    f.Update({0, 0, 0});
    EXPECT_EQ(f.IsBoxVisible(ahead.c, kLeftRight, kTopBottom), 1);
    EXPECT_EQ(f.IsBoxVisible(atRight.c, kLeftRight, kTopBottom), 0);

    // Turning to look along +x.
    D3DMATRIX view;
    D3DVECTOR eye{0, 0, 0}, target{100, 0, 0}, up{0, 1, 0};
    ASSERT_EQ(MatrixLookAt(&view, &eye, &target, &up), S_OK);
    f.UpdateFromView(view);
    f.Update(eye);
    EXPECT_EQ(f.IsBoxVisible(atRight.c, kLeftRight, kTopBottom), 1);

    // A degenerate view keeps the previous turn.
    D3DMATRIX bad = view;
    bad._14 = 1.0f;
    f.UpdateFromView(bad);
    f.Update(eye);
    EXPECT_EQ(f.IsBoxVisible(atRight.c, kLeftRight, kTopBottom), 1);
}

// The frustum reads the device's transforms as the camera left them.
class FrustumD3DTest : public D3DTest {
protected:
    // The start-up projection and view sent to the device.
    void SendStartView()
    {
        ASSERT_EQ(MatrixPerspective(&proj, 45.0f * 3.1415927f / 180.0f, 0.75f, 10.0f, 3000.0f), S_OK);
        ASSERT_EQ(MatrixLookAt(&view, &eye, &target, &up), S_OK);
        m_pDev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
        m_pDev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    }
    // g_pGraphics as a stand-in holding the test's device, for as long as it lives.
    struct InstalledGraphics {
        explicit InstalledGraphics(IDirect3DDevice7* pDevice) : graphics(kW, kH, 16, GF_WINDOWED)
        {
            graphics.m_pDevice = pDevice;
            g_pGraphics = &graphics;
        }
        ~InstalledGraphics()
        {
            g_pGraphics = previous;
            graphics.m_pDevice = nullptr;
        }
        CGraphics* previous = g_pGraphics;
        CGraphics graphics;
    };

    D3DMATRIX proj{}, view{};
    D3DVECTOR eye{970, 1460, -2390}, target{970, 0, -1000}, up{0, 1, 0};
};

TEST_F(FrustumD3DTest, ReadsTheDeviceTransforms)
{
    SendStartView();
    CFrustum fromDevice, fromMatrices;
    fromDevice.Init(m_pDev, eye);
    fromMatrices.Init(proj, view, eye);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(fromDevice.GetPlane(i).n.y, fromMatrices.GetPlane(i).n.y);
        EXPECT_FLOAT_EQ(fromDevice.GetPlane(i).d, fromMatrices.GetPlane(i).d);
    }
    EXPECT_NEAR(fromDevice.GetEye().z, -2390.0f, 0.05f);
    // Turning the device's view turns the frustum.
    D3DVECTOR side{3000, 1460, -2390};
    ASSERT_EQ(MatrixLookAt(&view, &eye, &side, &up), S_OK);
    m_pDev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    fromDevice.UpdateFromView(m_pDev);
    fromDevice.Update(eye);
    EXPECT_GT(fromDevice.GetFarCorner(CFrustum::CORNER_TOP_LEFT).x, 2000.0f);

    // Made while the graphics device exists, the frustum starts from the device's view.
    std::optional<InstalledGraphics> installed(std::in_place, m_pDev);
    CFrustum made;
    installed.reset();
    EXPECT_NEAR(made.GetEye().x, 970.0f, 0.05f);
    EXPECT_NEAR(made.GetEye().z, -2390.0f, 0.05f);
    EXPECT_GT(made.GetFarCorner(CFrustum::CORNER_TOP_LEFT).x, 2000.0f);
}

// The frame's calls without arguments: the device's view and the camera's eye.
TEST_F(FrustumD3DTest, FollowsTheDeviceViewAndTheCameraEye)
{
    SendStartView();
    InstalledGraphics installed(m_pDev);
    CCamera* previousCamera = g_pCamera;
    CCamera camera;
    camera.m_vEye = eye;
    g_pCamera = &camera;

    CFrustum f;
    const D3DVECTOR far0 = f.GetFarCorner(CFrustum::CORNER_BOTTOM_RIGHT);
    // The camera moves 500 along x: the frustum follows without turning.
    camera.m_vEye.x += 500;
    f.Update();
    EXPECT_NEAR(f.GetFarCorner(CFrustum::CORNER_BOTTOM_RIGHT).x, far0.x + 500, 0.05f);
    EXPECT_NEAR(f.GetFarCorner(CFrustum::CORNER_BOTTOM_RIGHT).z, far0.z, 0.05f);
    // A turn reaches it only through the device's view.
    D3DVECTOR side{3000, 1460, -2390};
    ASSERT_EQ(MatrixLookAt(&view, &camera.m_vEye, &side, &up), S_OK);
    m_pDev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    f.Update();
    EXPECT_NEAR(f.GetFarCorner(CFrustum::CORNER_BOTTOM_RIGHT).z, far0.z, 0.05f);
    f.UpdateFromView();
    f.Update();
    EXPECT_LT(f.GetFarCorner(CFrustum::CORNER_BOTTOM_RIGHT).z, far0.z - 1000);

    g_pCamera = previousCamera;
}
