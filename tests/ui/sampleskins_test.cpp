// The sample skins as the sample-data maker writes them: every one loads, the windows come out at
// the sizes their users expect, and a few of them drawn where the root places them.

#include "tests/ui/ui_device_fixture.h"
#include "ui/UIButton.h"

#include <memory>

namespace {

class SampleSkins : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        FlushPathCache();
    }
};

TEST_F(SampleSkins, EveryWindowComesUpAtItsSize)
{
    struct Case {
        const char* skin;
        int x, y, w, h, hitHeight;
    };
    const Case cases[] = {
        {"panel.inf", 700, 0, 324, 34, 34},   {"quick.inf", 392, 0, 308, 34, 34},
        {"chat.inf", 0, 494, 540, 274, 20},   {"inventory.inf", 583, 372, 440, 400, 20},
        {"status.inf", 0, 105, 320, 380, 20}, {"skillmagic1.inf", 761, 33, 350, 645, 20},
        {"map.inf", 833, 33, 192, 240, 24},   {"btn.inf", 0, 0, 144, 39, 35},
    };
    std::vector<std::unique_ptr<CUIWnd>> windows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        auto w = std::make_unique<CUIWnd>();
        RECT rc{c.x, c.y, 0, 0};
        EXPECT_EQ(w->Create(c.skin, c.skin, UIS_VISIBLE, &rc, nullptr), 1);
        EXPECT_EQ(w->m_rcAbsolute, (RECT{c.x, c.y, c.x + c.w, c.y + c.h}));
        EXPECT_EQ(w->m_rcHit.bottom - w->m_rcHit.top, c.hitHeight);
        EXPECT_GT(w->m_Mesh.GetTextureCount(), 0);
        for (IDirectDrawSurface7* p : w->m_Mesh.m_Textures) EXPECT_NE(p, nullptr);
        windows.push_back(std::move(w));
    }
    EXPECT_EQ(windows.back()->m_Mesh.GetShapeCount(), skinfile::SAMPLE_BUTTON_SHAPES);
    // The panel's buttons from its own shapes 1-9; the third pressed, the fifth hovered.
    std::vector<std::unique_ptr<CUIButton>> buttons;
    CUIWnd& panel = *windows[0];
    for (int i = 0; i < 9; ++i) {
        auto b = std::make_unique<CUIButton>();
        RECT rc{18 + 34 * i, 0, 34, 34};
        b->CreateFromShape("", &panel.m_Mesh, i + 1, 0x482, &rc, &panel);
        buttons.push_back(std::move(b));
    }
    buttons[2]->m_nPressed = 1;
    m_Root.m_pHovered = buttons[4].get();
    const std::vector<WORD> px = Frame([&] {
        for (size_t i = 0; i + 1 < windows.size(); ++i) windows[i]->Render();
        for (auto& b : buttons) b->Render();
    }, 0, "sample_skins");
    // Drawn where placed: each window's middle is lit.
    for (size_t i = 0; i + 1 < windows.size(); ++i) {
        const RECT& r = windows[i]->m_rcAbsolute;
        const int cx = std::min<int>((r.left + r.right) / 2, 1020), cy = std::min<int>((r.top + r.bottom) / 2, 765);
        EXPECT_NE(At(px, cx, cy), 0) << cases[i].skin;
    }
    EXPECT_TRUE(Matches(At(px, 700 + 18 + 34 * 2 + 17, 17), skinfile::SampleButtonColour(2, 2)));
    EXPECT_TRUE(Matches(At(px, 700 + 18 + 34 * 4 + 17, 17), skinfile::SampleButtonColour(4, 1)));
    EXPECT_TRUE(Matches(At(px, 700 + 18 + 17, 17), skinfile::SampleButtonColour(0, 0)));
    m_Root.m_pHovered = nullptr;
    m_Root.m_TopLevel.clear();
}

}  // namespace
