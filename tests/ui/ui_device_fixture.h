#pragma once
// Windows on the real device: a 1024 x 768 5-6-5 display with a 3-D device set up as the world
// scene's UI pass draws (depth test off, the framing camera view, full-white ambient light and a
// white material), skins in a temporary "UI" folder and a bare UI root.

#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "tests/support/uipass.h"
#include "tests/ui/ui_fixture.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

class UIDeviceFixture : public UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        ASSERT_TRUE(m_Gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
        m_pDevice = g_pGraphics->GetDevice();
        ASSERT_NE(m_pDevice, nullptr);
        SetUpUIPass(m_pDevice, m_Camera);
    }
    void TearDown() override
    {
        m_Gfx.Close();
        UIFixture::TearDown();
    }

    // One frame on a background of the given 5-6-5 colour; the back buffer's pixels afterwards.
    std::vector<WORD> Frame(const std::function<void()>& draw, D3DCOLOR background = 0, const char* pszShot = nullptr)
    {
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        m_pDevice->BeginScene();
        draw();
        m_pDevice->EndScene();
        if (pszShot) SaveSurfaceArtifact(m_Gfx.Back(), (std::string(pszShot) + ".ppm").c_str());
        return GraphicsFixture::Pixels(m_Gfx.Back());
    }

    static WORD At(const std::vector<WORD>& px, int x, int y) { return px[size_t(y) * 1024 + size_t(x)]; }

    // The 5-6-5 pixel against a 5-5-5 colour scaled by f (channels within 2 steps of 32).
    static bool Matches(WORD px, uint16_t c555, float f = 1.0f, uint16_t bg555 = 0, float fBg = 0.0f)
    {
        const int r = px >> 11, g = (px >> 6) & 31, b = px & 31;
        auto ch = [&](int shift) {
            return float((c555 >> shift) & 31) * f + float((bg555 >> shift) & 31) * fBg;
        };
        return std::abs(float(r) - ch(10)) <= 2.0f && std::abs(float(g) - ch(5)) <= 2.0f &&
               std::abs(float(b) - ch(0)) <= 2.0f;
    }

    GraphicsFixture m_Gfx;
    IDirect3DDevice7* m_pDevice = nullptr;
    CCamera m_Camera;
};
