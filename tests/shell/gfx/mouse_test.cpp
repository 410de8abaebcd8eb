// The cursor on a real device with the sample cursor picture: animation timing, edge clipping and
// the save-under, drawing on the front, the back-cursor mode, lost surfaces, the pick ray.

#include "shell/gfx/Mouse.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Math3D.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tools/writers/dat_writer.h"

#include <cmath>

namespace {

// Not zero, so a copied background can be told from untouched pixels of the cursor picture's save
// cell, which read 0.
constexpr WORD kBackground = 0x0841;

// Gives each test its own directory with the sample files, an open device and a clock that only
// moves when told to. The files have to be written before NewMouse, because CMouse loads its
// picture while being constructed.
class MouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteInterfaceSample(m_dir.Path()));
        ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5));
        SetTestClock(100000);
        // Animation is driven by this global as well as the clock, so both start from the same
        // moment; Tick keeps them together.
        g_dwFrameTime = GetTickCount();
    }
    void TearDown() override
    {
        m_gfx.Close();
        // m_config dies with the fixture, so the global must not go on pointing at it.
        if (g_pConfig == &m_config) g_pConfig = nullptr;
        ClearTestClock();
        g_dwFrameTime = 0;
    }
    // Returns a cursor that is ready to draw: shown, since a hidden one draws nothing, and limited
    // to the 1024 x 768 screen that the clipping tests count on. It overwrites g_pMouse without
    // deleting an earlier cursor, so a test that calls it repeatedly has to delete the old one
    // first.
    CMouse* NewMouse()
    {
        g_pMouse = new CMouse();
        g_pMouse->SetLimits(1024, 768);
        g_pMouse->m_bShow = 1;
        return g_pMouse;
    }
    // Moves the clock and then copies it into the frame time, as a new frame would; without the
    // second step the two would drift apart.
    void Tick(DWORD ms)
    {
        AdvanceTestClock(ms);
        g_dwFrameTime = GetTickCount();
    }
    // Reads a pixel from a tightly packed, row-by-row copy; w must be the width of the surface the
    // copy came from.
    static WORD At(const std::vector<WORD>& px, int w, int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }

    // Declared first, so it is created before the device and config members and destroyed after
    // them.
    CTempDir m_dir{true};
    GraphicsFixture m_gfx;
    CConfig m_config;
};

TEST_F(MouseTest, ShapeTwoPlaysOnceThenShapeZero)
{
    CMouse* m = NewMouse();
    ASSERT_NE(m->m_pSurface, nullptr);  // "Interface\Mouse.dat" found as "Interface/Mouse.dat"
    m->SetShape(2);
    // Each 21 ms tick is just over the 20 ms step, so each draw advances one frame, from 1 up to
    // 14.
    for (int i = 1; i <= 14; ++i) {
        Tick(21);
        m->Draw(0);
        ASSERT_EQ(m->m_byShape, 2) << i;
        ASSERT_EQ(m->m_byFrame, i);
    }
    Tick(20);  // not more than 20 ms: no step
    m->Draw(0);
    EXPECT_EQ(m->m_byFrame, 14);
    // The unused 20 ms still count: this makes 21 ms since the last step, which ends shape 2 and
    // falls back to shape 0, frame 0.
    Tick(1);
    m->Draw(0);
    EXPECT_EQ(m->m_byShape, 0);
    EXPECT_EQ(m->m_byFrame, 0);
    // Other shapes loop.
    m->SetShape(1);
    for (int i = 0; i < 10; ++i) {
        Tick(81);
        m->Draw(0);
    }
    EXPECT_EQ(m->m_byShape, 1);
    EXPECT_EQ(m->m_byFrame, 0);
}

TEST_F(MouseTest, SetShapeKeepsTheFrameWithinTheShape)
{
    CMouse* m = NewMouse();
    m->SetShape(2);
    // Frame 12 is valid for shape 2 but not for shape 1, so changing the shape must wrap it, here
    // to 2, or the frame rectangle would fall outside the shape's row.
    m->m_byFrame = 12;
    m->SetShape(1);
    EXPECT_EQ(m->m_byFrame, 2);
    m->SetShape(9);  // no such row: ignored
    EXPECT_EQ(m->m_byShape, 1);
    // Cells are 40 pixels apart, frames across and shapes down: frame 2 of shape 1 starts at (80,
    // 40). The rectangle itself is 41 pixels on each side, hence 121 and 81.
    const RECT r = m->GetFrameRect();
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 121);
    EXPECT_EQ(r.bottom, 81);
}

TEST_F(MouseTest, NearTheCornerOnlyTheInsidePartIsSavedAndDrawn)
{
    CMouse* m = NewMouse();
    m_gfx.ClearBack(kBackground);
    m->SetPosition(1000, 750);
    EXPECT_EQ(m->Draw(0), 1);
    // The clip edge is the last pixel, not the size: 1023 - 1000 = 23 columns and 767 - 750 = 17
    // rows. That is why column 1023 and row 767 must still show the background below.
    EXPECT_EQ(m->m_nSavedWidth, 23);
    EXPECT_EQ(m->m_nSavedHeight, 17);
    const std::vector<WORD> back = GraphicsFixture::Pixels(m_gfx.Back());
    EXPECT_NE(At(back, 1024, 1001, 752), kBackground);  // inside the arrow
    for (int y = 740; y < 768; ++y) EXPECT_EQ(At(back, 1024, 1023, y), kBackground) << y;
    for (int x = 990; x < 1024; ++x) EXPECT_EQ(At(back, 1024, x, 767), kBackground) << x;
    // The background went into the save cell at (599, 0), 23 x 17, and no further.
    const std::vector<WORD> pic = GraphicsFixture::Pixels(m->m_pSurface);
    const int w = int(m->m_pSurface->Width());
    EXPECT_EQ(At(pic, w, 599, 0), kBackground);
    // The last saved pixel: 599 + 23 - 1 = 621 and 17 - 1 = 16. One step further right or down
    // must still be 0.
    EXPECT_EQ(At(pic, w, 621, 16), kBackground);
    EXPECT_EQ(At(pic, w, 622, 0), 0);
    EXPECT_EQ(At(pic, w, 599, 17), 0);
}

TEST_F(MouseTest, DrawFrontMovesTheCursorOverTheSavedBackground)
{
    CMouse* m = NewMouse();
    m_gfx.ClearBack(kBackground);
    // Brings the plain background to the front first, so that pixels differing from it afterwards
    // can only come from the cursor.
    ASSERT_EQ(m_gfx.m_pGraphics->Present(), 1);
    m->SetPosition(100, 100);
    // Draws straight onto the front and saves what was under (100, 100); DrawFront needs that
    // saved piece to clean up the old spot.
    EXPECT_EQ(m->Draw(1), 1);
    std::vector<WORD> front = GraphicsFixture::Pixels(m_gfx.m_pGraphics->GetPrimary());
    EXPECT_NE(At(front, 1024, 101, 102), kBackground);
    m->SetPosition(300, 200);
    EXPECT_EQ(m->DrawFront(), 1);
    front = GraphicsFixture::Pixels(m_gfx.m_pGraphics->GetPrimary());
    // The whole 40 x 40 cell at the old position must be background again, not just the pixels the
    // arrow covered.
    for (int y = 100; y < 140; ++y)
        for (int x = 100; x < 140; ++x) ASSERT_EQ(At(front, 1024, x, y), kBackground) << x << "," << y;
    EXPECT_NE(At(front, 1024, 301, 202), kBackground);
    // Hidden, or without a picture, nothing moves.
    m->m_bShow = 0;
    EXPECT_EQ(m->DrawFront(), 0);
    EXPECT_EQ(m->Draw(0), 0);
}

TEST_F(MouseTest, BackCursorDrawsOnlyIntoTheBackBuffer)
{
    m_config.m_byBackCursor = 1;
    // Set before the cursor is created; TearDown clears the global again.
    g_pConfig = &m_config;
    CMouse* m = NewMouse();
    m_gfx.ClearBack(kBackground);
    ASSERT_EQ(m_gfx.m_pGraphics->Present(), 1);
    m->SetPosition(50, 60);
    // Draw(1) asks for the front, but in this mode the cursor lands in the back buffer and the
    // primary stays as it was.
    EXPECT_EQ(m->Draw(1), 1);
    EXPECT_NE(At(GraphicsFixture::Pixels(m_gfx.Back()), 1024, 51, 62), kBackground);
    EXPECT_EQ(At(GraphicsFixture::Pixels(m_gfx.m_pGraphics->GetPrimary()), 1024, 51, 62), kBackground);
    EXPECT_EQ(m->m_nSavedWidth, 0);  // nothing saved
    EXPECT_EQ(m->DrawFront(), 0);
}

TEST_F(MouseTest, MissingPictureDrawsNothing)
{
    std::filesystem::remove(m_dir / "Interface/Mouse.dat");
    // Path lookups are cached, so the removed file could otherwise still be taken as present.
    FlushPathCache();
    CMouse* m = NewMouse();
    EXPECT_EQ(m->m_pSurface, nullptr);
    m->SetPosition(10, 10);
    EXPECT_EQ(m->Draw(0), 0);
    EXPECT_EQ(m->DrawFront(), 0);
    // Returns nothing to check; the test passes if the call copes with having no picture.
    m->DrawWaitAnimation();
}

TEST_F(MouseTest, BusyAnimationIsCentredOnTheFront)
{
    CMouse* m = NewMouse();
    m_gfx.ClearBack(kBackground);
    ASSERT_EQ(m_gfx.m_pGraphics->Present(), 1);
    Tick(61);
    m->DrawWaitAnimation();
    // 61 ms is enough for one step of the busy animation. Seven more steps below bring it from 1
    // back to 0, so it has eight frames.
    EXPECT_EQ(m->m_byBusyFrame, 1);
    const std::vector<WORD> front = GraphicsFixture::Pixels(m_gfx.m_pGraphics->GetPrimary());
    // At ((1023 - 160) / 2, (767 - 40) / 2) = (431, 363): the bar's frame at +4, +14.
    EXPECT_NE(At(front, 1024, 431 + 5, 363 + 15), kBackground);
    EXPECT_EQ(At(front, 1024, 431 + 1, 363 + 1), kBackground);  // key pixels
    for (int i = 0; i < 7; ++i) {
        Tick(61);
        m->DrawWaitAnimation();
    }
    EXPECT_EQ(m->m_byBusyFrame, 0);
}

TEST_F(MouseTest, LostSurfacesReloadThePicture)
{
    CMouse* m = NewMouse();
    m_gfx.m_pGraphics->m_pDirectDraw->LoseAllSurfaces();
    m_gfx.m_pGraphics->RestoreSurfaces();
    ASSERT_NE(m->m_pSurface, nullptr);
    EXPECT_EQ(m->m_pSurface->IsLost(), DD_OK);
    // The reloaded picture is a new surface, so the colour key has to be set on it again; without
    // it the cursor's background would be drawn as a solid block.
    DDCOLORKEY key{};
    ASSERT_EQ(m->m_pSurface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
    m->SetPosition(10, 10);
    EXPECT_EQ(m->Draw(0), 1);
}

// A front copy that meets a lost surface restores, which reloads the cursor picture, and copies
// again: the picture it was handed must stay alive for that second copy, and the copy must land.
TEST_F(MouseTest, FrontDrawsAfterALostSurfaceCopyFromALivePicture)
{
    enum { DRAW_FRONT, DRAW_ONE, WAIT_ANIMATION };
    // Each way of drawing on the front is tried with only the primary lost and with all surfaces
    // lost. The pixel is one the copy must change: (1, 2) inside the arrow at its final position,
    // or (431 + 5, 363 + 15) on the busy bar.
    struct CASE {
        bool bAllLost;
        int nCall;
        int nX, nY;  // a pixel the copy draws
    } const cases[] = {
        {false, DRAW_FRONT, 301, 202}, {false, DRAW_ONE, 101, 102}, {false, WAIT_ANIMATION, 436, 378},
        {true, DRAW_FRONT, 301, 202},  {true, DRAW_ONE, 101, 102},  {true, WAIT_ANIMATION, 436, 378},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bAllLost ? "all lost, call " : "primary lost, call ") << c.nCall);
        CMouse* m = NewMouse();
        m_gfx.ClearBack(kBackground);
        ASSERT_EQ(m_gfx.m_pGraphics->Present(), 1);
        m->SetPosition(100, 100);
        if (c.nCall == DRAW_FRONT) {
            ASSERT_EQ(m->Draw(1), 1);  // the background under (100, 100) saved
            m->SetPosition(300, 200);
        }
        // Kept only to compare addresses after the reload; the surface may be gone by then, so it
        // must not be dereferenced.
        const IDirectDrawSurface7* pBefore = m->m_pSurface;
        if (c.bAllLost)
            m_gfx.m_pGraphics->m_pDirectDraw->LoseAllSurfaces();
        else
            m_gfx.m_pGraphics->GetPrimary()->ForceLost();
        switch (c.nCall) {
        case DRAW_FRONT: EXPECT_EQ(m->DrawFront(), 1); break;
        case DRAW_ONE: EXPECT_EQ(m->Draw(1), 1); break;
        default: Tick(61); m->DrawWaitAnimation(); break;
        }
        EXPECT_NE(m->m_pSurface, pBefore);  // the restore reloaded the picture
        ASSERT_NE(m->m_pSurface, nullptr);
        EXPECT_EQ(m_gfx.m_pGraphics->GetPrimary()->IsLost(), DD_OK);
        const std::vector<WORD> front = GraphicsFixture::Pixels(m_gfx.m_pGraphics->GetPrimary());
        EXPECT_NE(At(front, 1024, c.nX, c.nY), kBackground);
        if (c.nCall == DRAW_FRONT) {
            // The old spot got its saved background back.
            EXPECT_EQ(At(front, 1024, 101, 102), kBackground);
        }
        // Each case needs a cursor with a freshly loaded picture and nothing saved, so the old one
        // is removed before NewMouse runs again.
        delete g_pMouse;
        g_pMouse = nullptr;
    }
}

TEST(PickRay, ThroughTheScreenCentreAlongTheView)
{
    D3DMATRIX view, proj;
    const D3DVECTOR eye{970, 1460, -2390}, target{970, 0, -1000}, up{0, 1, 0};
    ASSERT_EQ(MatrixLookAt(&view, &eye, &target, &up), S_OK);
    ASSERT_EQ(MatrixPerspective(&proj, 3.14159265f / 4, 0.75f, 10.0f, 3000.0f), S_OK);
    D3DVECTOR dir{}, origin{};
    ASSERT_EQ(ComputePickRay(512, 384, proj, view, &dir, &origin), 1);
    EXPECT_NEAR(origin.x, eye.x, 0.05f);
    EXPECT_NEAR(origin.y, eye.y, 0.05f);
    EXPECT_NEAR(origin.z, eye.z, 0.05f);
    D3DVECTOR want, got;
    Vec3Subtract(&want, &target, &eye);
    Vec3Normalize(&want, &want);
    // The ray direction is not assumed to have unit length, so both vectors are normalised before
    // they are compared.
    Vec3Normalize(&got, &dir);
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
    // A corner's ray projects back onto that corner.
    D3DMATRIX vp;
    // View comes first and projection second, as row vectors require.
    MatrixMultiply(&vp, &view, &proj);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1024, 768}, std::pair{256, 600}}) {
        ASSERT_EQ(ComputePickRay(x, y, proj, view, &dir, &origin), 1);
        // A point 500 direction lengths along the ray must project onto the pixel it was picked
        // from, like the ray's other points in front of the eye. Projected x and y run from -1 to
        // 1 with y upwards, so (-1, 1) becomes pixel (0, 0) and (1, -1) becomes (1024, 768).
        D3DVECTOR p{origin.x + dir.x * 500, origin.y + dir.y * 500, origin.z + dir.z * 500}, s;
        ASSERT_EQ(Vec3TransformPoint(&s, &p, &vp), S_OK);
        EXPECT_NEAR((s.x + 1) * 512, float(x), 0.05f);
        EXPECT_NEAR((1 - s.y) * 384, float(y), 0.05f);
    }
    D3DMATRIX projective = view;
    projective._14 = 1;  // not affine: no ray
    EXPECT_EQ(ComputePickRay(0, 0, proj, projective, &dir, &origin), 0);
}

}  // namespace
