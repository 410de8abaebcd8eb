#include "tests/platform/d3d_fixture.h"

#include <atomic>
#include <thread>

// The loading screen: a second thread draws and presents while the main thread makes and fills
// textures on the shared context; afterwards the main thread draws with what it made.
TEST_F(D3DTest, LoadingThreadDrawsWhileMainThreadCreatesTextures)
{
    IDirectDrawSurface7* splash = MakeTexture(1, 1, EPixelFormat::R5G6B5, {0x07E0});
    SetPresentBound(false);
    BeginThreadedDrawing(m_pDirectDraw);
    std::atomic<int> frames{0};
    std::atomic<bool> loading{true};
    std::atomic<int> failures{0};
    std::thread loader([&] {
        while (loading || frames < 5) {
            if (m_pDev->BeginScene() != D3D_OK)
                ++failures;
            m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            m_pDev->SetTexture(0, splash);
            m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
            TLVertex v[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {64, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                             {64, 48, 0.5f, 1, 0xFFFFFFFF, 1, 1}, {0, 48, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
            if (m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, kFvfTL, v, 4, 0) != D3D_OK)
                ++failures;
            m_pDev->EndScene();
            if (m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr) != DD_OK)
                ++failures;
            ++frames;
        }
        m_pDev->SetTexture(0, nullptr);
        ReleaseThreadContext(m_pDirectDraw);
    });
    std::vector<IDirectDrawSurface7*> made;
    for (int i = 0; i < 40; ++i) {
        DWORD w = 16, h = 16;
        D3DX_SURFACEFORMAT fmt = D3DX_SF_A1R5G5B5;
        IDirectDrawSurface7* t = nullptr;
        ASSERT_EQ(D3DXCreateTexture(m_pDev, nullptr, &w, &h, &fmt, nullptr, &t, nullptr), S_OK);
        Paint(t, [i](int, int) { return WORD(0x8000 | (i & 31) << 10); });
        made.push_back(t);
        if (i % 8 == 7) {
            made.front()->Release();  // released while the other thread draws
            made.erase(made.begin());
        }
    }
    loading = false;
    loader.join();
    EndThreadedDrawing(m_pDirectDraw);
    EXPECT_EQ(failures, 0);
    EXPECT_GE(frames, 5);
    std::vector<BYTE> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPresentedFrame(m_pDirectDraw, rgb, &w, &h));
    EXPECT_EQ(rgb[(10 * size_t(w) + 10) * 3 + 1], 255) << "the loading screen was presented";
    // The main thread draws with the last texture it made: red channel 31 (i = 39 -> 7 << 10).
    IDirectDrawSurface7* last = made.back();
    m_pDev->SetTexture(0, last);
    m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    ClearAll(0);
    DrawTLRect(0, 0, 20, 20, 0xFFFFFFFFu);
    m_pDev->SetTexture(0, nullptr);
    EXPECT_NEAR(Px(10, 10).r, (7 << 3) | (7 >> 2), 1);
    for (IDirectDrawSurface7* t : made)
        t->Release();
    SetPresentBound(true);
}

// A drawing thread that ends without giving the context back still lets the main thread take it.
TEST_F(D3DTest, ThreadEndingWithoutReleaseHandsTheContextBack)
{
    SetPresentBound(false);
    BeginThreadedDrawing(m_pDirectDraw);
    HRESULT drawn = E_FAIL;
    std::thread t([&] {
        drawn = m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
        m_pPrimary->Blt(nullptr, m_pBack, nullptr, DDBLT_WAIT, nullptr);
    });
    t.join();
    EndThreadedDrawing(m_pDirectDraw);
    EXPECT_EQ(drawn, D3D_OK);
    ExpectNear(Px(1, 1), 1, 0, 0, 1, "drawn by the thread");
    ClearAll(0xFF00FF00u);
    ExpectNear(Px(1, 1), 0, 1, 0, 1, "main thread draws again");
    SetPresentBound(true);
}

// Textures bound to the device and uploaded survive the device and the display going away;
// releasing them afterwards is clean, and their pixels stay readable.
TEST_F(D3DTest, TexturesReleasedAfterTheDeviceIsGone)
{
    IDirectDrawSurface7* tex = MakeTexture(4, 4, EPixelFormat::A1R5G5B5, std::vector<WORD>(16, 0xFC00));
    DDCOLORKEY key{0, 0};
    tex->SetColorKey(DDCKEY_SRCBLT, &key);
    m_pDev->SetTexture(0, tex);
    m_pDev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    DrawTLRect(0, 0, 8, 8, 0xFFFFFFFFu);  // uploads texture and key mask
    ExpectNear(Px(4, 4), 1, 0, 0, 2, "drawn");
    m_pDirectDraw->Release();  // the device still holds the display
    m_pDirectDraw = nullptr;
    m_pBack->Release();
    m_pBack = nullptr;
    m_pPrimary->Release();
    m_pPrimary = nullptr;
    m_pZ->Release();
    m_pZ = nullptr;
    m_pD3D->Release();
    m_pD3D = nullptr;
    m_pDev->Release();  // the last holder: the GL context goes now
    m_pDev = nullptr;
    EXPECT_EQ(At(tex, 2, 2), 0xFC00);
    // TearDown releases tex with no display left.
}
