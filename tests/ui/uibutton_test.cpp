// Sprite frames, tooltips and image buttons: texture coordinates of RenderFrame and
// SetFrameIndex, tooltip boxes near the screen corners, the buttons' frames and press offset on
// the device, and their sound against the recording backend.

#include "shell/audio/SoundManager.h"
#include "shell/gfx/UIFont.h"
#include "tests/shell/audio/recordingsoundbackend.h"
#include "tests/ui/ui_device_fixture.h"
#include "tools/writers/sound_tbl.h"
#include "ui/UIButton.h"

namespace {

using skinfile::Quad;
using skinfile::Skin;

// A 4 x 2 sheet of 10 x 10 frames (a 40 x 20 texture), shape 0 showing frame 0.
Skin SheetSkin()
{
    Skin s;
    skinfile::Texture t;
    t.picture = skinfile::FlatPicture(40, 20, Rgb555(20, 20, 20));
    s.textures = {t};
    // In a 40 x 20 texture a 10 x 10 frame spans 0.25 by 0.5 of the coordinates. The second shape
    // has no texture and serves the case where there is no sheet to step through.
    s.shapes = {Quad(0, 0, 10, 10, 0, 0, 0, 0.25f, 0.5f), Quad(0, 10, 10, 10, 0xFF)};
    return s;
}

// These tests need no picture: they read the texture coordinates from the window's mesh before and
// after a call. The windows are created unlinked, so they need no removal from the root's list at
// the end.
class UIFrameTest : public UIFixture {
protected:
    void Make(CUIWnd& w, int frameW, int frameH)
    {
        WriteSkin("sheet.inf", SheetSkin());
        // The last two members are width and height, not a right and bottom edge. This size is
        // what the window takes as its frame size, so the cases choose the grid through it.
        RECT rc{0, 0, frameW, frameH};
        w.Create("sheet", "sheet.inf", UIS_UNLINKED, &rc, nullptr);
    }
    // The pairs come in vertex order: 0 is the frame's top left corner and 2 the opposite one. The
    // shape index is not checked here, so a caller must pass one that exists.
    static std::vector<std::pair<float, float>> UV(const CUIWnd& w, int shape = 0)
    {
        std::vector<std::pair<float, float>> uv;
        for (const UIVertex& v : w.m_Mesh.m_Shapes[size_t(shape)].m_Vertices) uv.emplace_back(v.u, v.v);
        return uv;
    }
};

TEST_F(UIFrameTest, SetFrameIndexWalksTheSheetFromThePristineCorners)
{
    CUIWnd w;
    Make(w, 10, 10);
    struct Case {
        int frame;
        float du, dv;
    };
    // Four frames fit in a row, so frame 5 is column 1, row 1, an offset of 0.25 and 0.5. All
    // cases run on one window in this order: were an offset added to the previous frame's
    // coordinates, frame 4 after frame 3 would keep u at 0.75 instead of returning to 0.
    for (const Case& c : {Case{0, 0, 0}, Case{3, 0.75f, 0}, Case{4, 0, 0.5f}, Case{5, 0.25f, 0.5f}, Case{1, 0.25f, 0}}) {
        SCOPED_TRACE(c.frame);
        w.SetFrameIndex(0, c.frame);
        const auto uv = UV(w);
        EXPECT_FLOAT_EQ(uv[0].first, c.du);
        EXPECT_FLOAT_EQ(uv[0].second, c.dv);
        EXPECT_FLOAT_EQ(uv[2].first, 0.25f + c.du);
        EXPECT_FLOAT_EQ(uv[2].second, 0.5f + c.dv);
    }
}

TEST_F(UIFrameTest, FramesWithoutAGridChangeNothing)
{
    struct Case {
        const char* name;
        int frameW, frameH, shape;
    };
    // A zero size gives nothing to divide by, and a 50 wide frame in a 40 wide texture gives 40 /
    // 50 = 0 columns. In each case both calls have to leave the coordinates alone.
    for (const Case& c : {Case{"zero frame width", 0, 10, 0}, Case{"zero frame height", 10, 0, 0},
                          Case{"texture narrower than a frame", 50, 10, 0}, Case{"shape without texture", 10, 10, 1},
                          Case{"shape out of range", 10, 10, 7}}) {
        SCOPED_TRACE(c.name);
        CUIWnd w;
        Make(w, c.frameW, c.frameH);
        // Shape 7 does not exist, so shape 0 is watched instead, which also shows that the call
        // did not touch a neighbour.
        const auto before = UV(w, c.shape < 2 ? c.shape : 0);
        w.SetFrameIndex(c.shape, 5);
        w.RenderFrame(c.shape, 2, 1);
        EXPECT_EQ(UV(w, c.shape < 2 ? c.shape : 0), before);
    }
}

TEST_F(UIFrameTest, RenderFrameRestoresTheCoordinates)
{
    CUIWnd w;
    Make(w, 10, 10);
    // Frame 1 is selected first so that drawing another frame has to return to the selected
    // coordinates, not merely to those of frame 0.
    w.SetFrameIndex(0, 1);
    const auto before = UV(w);
    w.RenderFrame(0, 2, 1);
    EXPECT_EQ(UV(w), before);
}

// ---- sound -------------------------------------------------------------------------------

class UIButtonSound : public UIFixture {
protected:
    // Sets up a sound manager over the recording backend and a source mesh for the buttons. The
    // manager is published in g_pSoundManager only after its table has loaded, since that global
    // is how the buttons reach it.
    void SetUp() override
    {
        UIFixture::SetUp();
        SoundTblData table;
        for (int i = 0; i < 8; ++i) table.effects.push_back("ui" + std::to_string(i));
        for (const std::string& name : table.effects) m_Backend.m_files["Sounds\\" + name + ".mp3"] = {0xFF, 0xFB, 0x90, 0};
        m_Sound.Startup();
        m_Sound.AllocateChannels();
        ASSERT_EQ(m_Sound.LoadSoundTable(BuildSoundTbl(table)), 1);
        g_pSoundManager = &m_Sound;
        m_Source = std::make_unique<CUIMesh>();
        const std::vector<uint8_t> bytes = skinfile::BuildInf(skinfile::SampleButtonSkin());
        ASSERT_EQ(m_Source->LoadFromMemory(bytes.data(), bytes.size(), "btn.inf"), 1);
    }
    void TearDown() override
    {
        // The manager is a member of the fixture, so the global must let go of it before it is
        // destroyed.
        g_pSoundManager = nullptr;
        UIFixture::TearDown();
    }
    // The plays of sound 6 since the last look, and on which channel.
    std::vector<int> TakePlays()
    {
        // Sounds other than number 6 are left out of the result but forgotten too. Finishing every
        // channel afterwards means that a sound of an earlier step cannot influence the channel of
        // the next one.
        std::vector<int> channels;
        for (const auto& p : m_Backend.m_plays)
            if (p.name.find("ui6") != std::string::npos) channels.push_back(p.nChannel);
        m_Backend.m_plays.clear();
        for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) m_Backend.Finish(c);
        return channels;
    }
    // Declared before the manager, which receives its address: members are destroyed in reverse
    // order, so the backend outlives its user.
    CRecordingSoundBackend m_Backend;
    CSoundManager m_Sound{nullptr, &m_Backend};
    std::unique_ptr<CUIMesh> m_Source;
};

TEST_F(UIButtonSound, HoverPlaysOnceOnTheReservedChannelUntilLeft)
{
    CUIButton b;
    RECT rc{10, 10, 41, 36};
    b.CreateFromShape("b", m_Source.get(), 5, UIS_VISIBLE | UIS_TOOLTIP, &rc, nullptr);
    for (int i = 0; i < 3; ++i) b.Render();
    EXPECT_TRUE(TakePlays().empty()) << "not hovered";
    // The hover is set directly in the root. The button learns of it only when it is drawn, which
    // is why each change of state below is followed by Render.
    m_Root.m_pHovered = &b;
    for (int i = 0; i < 20; ++i) b.Render();
    EXPECT_EQ(TakePlays(), std::vector<int>{SOUND_RESERVED_CHANNEL});
    // Pressed while hovered: still the same hover, no second sound.
    b.m_nPressed = 1;
    b.Render();
    EXPECT_TRUE(TakePlays().empty());
    // Left while pressed re-arms; the next hover plays again.
    m_Root.m_pHovered = nullptr;
    // This draw is what lets the button see that the mouse has gone. Without it the two hovers
    // would look like one and the second sound would not come.
    b.Render();
    b.m_nPressed = 0;
    m_Root.m_pHovered = &b;
    b.Render();
    b.Render();
    EXPECT_EQ(TakePlays(), std::vector<int>{SOUND_RESERVED_CHANNEL});
    // The button is a local variable, so the root's list is emptied while it still exists.
    m_Root.m_TopLevel.clear();
}

TEST_F(UIButtonSound, OffsetButtonsPlayOncePerPressOnAnEffectChannel)
{
    CUIButton b;
    RECT rc{10, 10, 9, 11};
    b.CreateFromShape("b", m_Source.get(), 29, UIS_VISIBLE | UIS_PRESS_OFFSET, &rc, nullptr);
    m_Root.m_pHovered = &b;
    b.Render();
    EXPECT_TRUE(TakePlays().empty()) << "hovering an offset button is silent";
    b.m_nPressed = 1;
    for (int i = 0; i < 5; ++i) b.Render();
    std::vector<int> plays = TakePlays();
    ASSERT_EQ(plays.size(), 1u);
    // A press sound takes one of the channels below the reserved one, which the hover sound uses.
    EXPECT_LT(plays[0], SOUND_RESERVED_CHANNEL);
    b.m_nPressed = 0;
    // One draw in the released state separates the presses; five draws of a held button count as a
    // single press.
    b.Render();
    b.m_nPressed = 1;
    b.Render();
    EXPECT_EQ(TakePlays().size(), 1u) << "released and pressed again";
    m_Root.m_TopLevel.clear();
}

// ---- on the device -------------------------------------------------------------------------

class UIButtonRender : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        const std::vector<uint8_t> bytes = skinfile::BuildInf(skinfile::SampleButtonSkin());
        ASSERT_EQ(m_Source.LoadFromMemory(bytes.data(), bytes.size(), "btn.inf"), 1);
    }
    // The colour at the button's middle, as frame f of shape s.
    void ExpectFrame(const std::vector<WORD>& px, int x, int y, int shape, int frame)
    {
        EXPECT_TRUE(Matches(At(px, x, y), skinfile::SampleButtonColour(shape, frame)))
            << "frame " << frame << " at " << x << ", " << y << ": " << std::hex << At(px, x, y);
    }
    CUIMesh m_Source;
};

TEST_F(UIButtonRender, FramesSideBySideOrStackedAndThePressOffset)
{
    CUIButton side, stacked, offset;
    // Each rectangle is position and size, so the points sampled below are the middles: 100 + 41 /
    // 2 = 120 across and 100 + 36 / 2 = 118 down for the first button.
    RECT rcSide{100, 100, 41, 36}, rcStacked{200, 100, 108, 35}, rcOffset{400, 100, 20, 15};
    side.CreateFromShape("", &m_Source, 5, UIS_VISIBLE, &rcSide, nullptr);
    stacked.CreateFromShape("", &m_Source, 0, UIS_VISIBLE | UIS_FRAMES_STACKED, &rcStacked, nullptr);
    offset.CreateFromShape("", &m_Source, 44, UIS_VISIBLE | UIS_PRESS_OFFSET, &rcOffset, nullptr);
    offset.m_nPressOffsetX = 3;
    offset.m_nPressOffsetY = 2;
    struct Case {
        int pressed;
        bool hovered;
        int frame;
    };
    // Pressed state 1 shows frame 2 whether or not the mouse is over the button; hovering matters
    // only in state 0. State 2 draws like the idle one.
    for (const Case& c : {Case{0, false, 0}, Case{0, true, 1}, Case{1, true, 2}, Case{1, false, 2}, Case{2, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.pressed) + (c.hovered ? " hovered" : ""));
        for (CUIButton* b : {&side, &stacked}) b->m_nPressed = c.pressed;
        std::vector<WORD> px = Frame([&] {
            // The root knows one hovered window at a time, so it is switched between the two draws
            // within the frame.
            m_Root.m_pHovered = c.hovered ? &side : nullptr;
            side.Render();
            m_Root.m_pHovered = c.hovered ? &stacked : nullptr;
            stacked.Render();
        }, 0, c.frame == 2 ? "uibutton_pressed" : nullptr);
        ExpectFrame(px, 120, 118, 5, c.frame);
        ExpectFrame(px, 254, 117, 0, c.frame);
    }
    // Offset press: the picture moves by the offset and keeps its frame 0.
    for (int pressed : {0, 1}) {
        offset.m_nPressed = pressed;
        const std::vector<WORD> px = Frame([&] { offset.Render(); });
        // The 20 x 15 picture starts at 400, 100 and, when pressed, at 403, 102.
        const int dx = pressed ? 3 : 0, dy = pressed ? 2 : 0;
        // Two pixels in from the frame's rim, the mapping standing within a pixel.
        ExpectFrame(px, 403 + dx, 103 + dy, 44, 0);
        ExpectFrame(px, 416 + dx, 111 + dy, 44, 0);
        // When pressed this is column 400, the old left edge, and the next check is row 100, the
        // old top. Both must be black, so the picture has moved and was not drawn a second time.
        EXPECT_EQ(At(px, 400 + dx - 3, 105 + dy), 0) << pressed;
        EXPECT_EQ(At(px, 410, 100 + dy - 2), 0) << pressed;
    }
    m_Root.m_TopLevel.clear();
}

TEST_F(UIButtonRender, TooltipsNearEveryCornerStayOnScreen)
{
    CreateUIFont(0, UI_FONT_DESCRIPTIONS[0]);
    CUIWnd parent, tip;
    RECT rc{0, 0, 0, 0};
    parent.Create("", "none.inf", UIS_VISIBLE, &rc, nullptr);
    tip.Create("tooltip", "none.inf", UIS_VISIBLE | UIS_TOOLTIP, &rc, &parent);
    struct Case {
        const char* name;
        int mx, my;
        bool left, top, right, bottom;  // which screen edges the box must touch
    };
    // The box stands above the mouse and starts at its column. At 2, 3 it is therefore pushed down
    // to the top edge but not to the left one, while at 0, 767 it touches left and bottom without
    // being moved.
    const Case cases[] = {
        {"top-left", 2, 3, false, true, false, false},
        {"top-right", 1020, 5, false, true, true, false},
        {"bottom-left", 0, 767, true, false, false, true},
        {"bottom-right", 1023, 767, false, false, true, true},
        {"middle", 500, 400, false, false, false, false},
    };
    // The box darkens what lies behind it, so it can only be found on a background that is not
    // black.
    const D3DCOLOR grey = 0x808080;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.m_nLastMouseX = c.mx;
        parent.m_nLastMouseY = c.my;
        const std::vector<WORD> px = Frame([&] { tip.RenderTooltip(); }, grey, c.mx == 1020 ? "uiwnd_tooltip" : nullptr);
        // The darkened box: every pixel below the background's grey.
        const WORD bg = At(px, 300, 300) == At(px, 301, 300) ? At(px, 300, 300) : 0;
        // The bounds start inside out, so a frame without dark pixels ends with r below l and the
        // assertion catches it. A pixel counts as dark when red and blue are both under half the
        // background plus 2; a five bit value of 16 gives a limit of 10.
        int l = 1024, t = 768, r = -1, b = -1;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if ((At(px, x, y) >> 11) < (bg >> 11) / 2 + 2 && (At(px, x, y) & 31) < (bg & 31) / 2 + 2) {
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
                }
        ASSERT_GE(r, l) << "a box was drawn";
        EXPECT_GT(r - l, 20) << "the whole title fits";
        EXPECT_GT(b - t, 8);
        if (c.top) {
            EXPECT_EQ(t, 0);
        }
        if (c.right) {
            EXPECT_GE(r, 1021);
        }
        if (c.bottom) {
            EXPECT_GE(b, 765);
        }
        if (c.left) {
            EXPECT_LE(l, 1);
        }
        // Only the middle case gets here: with the mouse at 500, 400 the last row of the box is
        // 399 and its first column 500.
        if (!c.top && !c.bottom) {
            EXPECT_EQ(b, c.my - 1) << "the box stands on the mouse";
            EXPECT_EQ(l, c.mx);
        }
    }
    DeleteUIFonts();
    m_Root.m_TopLevel.clear();
}

}  // namespace
