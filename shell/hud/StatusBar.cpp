/*
 * Draws the status panel from a StatusBarValues snapshot, by default the one OwnValues takes from
 * the own player. Free functions turn values into widths, angles and visibility; the CStatusBar
 * methods turn those into source rectangles, and Blit copies them. Load has to run before anything
 * shows, because Blit skips pictures that are absent. The experience display and the mana blink
 * live in file statics, so several bars share one state, timed by g_dwFrameTime. Render moves both
 * on, while RenderCompact moves only the blink and shows the real experience at once.
 */
#include "shell/hud/StatusBar.h"

#include "net/moverequests.h"
#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/UIFont.h"
#include "ui/FormatNumber.h"
#include "ui/UIWndMng.h"
#include "world/objects/ExpTable.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Load stores picture i in slot i of m_apPictures and m_aSizes, so this order must match
// StatusBarPicture; a swapped name would draw the wrong picture with the wrong size.
const char* const g_apszStatusBarImages[SBP_COUNT] = {
    "ntc_ldeco.dat", "ntc_rdeco.dat", "stb2_frm.dat",  "stb2_chr.dat",  "stb2_hp.dat",     "stb2_mp.dat",
    "stb2_stm.dat",  "stb2_exp.dat",  "stb2_exp2.dat", "stb2_ten2.dat", "stb2_ten.dat",    "stb2_ten3.dat",
    "stb2_lamp.dat", "stb2_gold.dat", "stb2_charge.dat", "stb2_level.dat",
};

namespace {

constexpr float PI_F = 3.14159265f;
constexpr float RIGHT_ANGLE = PI_F / 2.0f;
constexpr float EMPTY_ANGLE = 0.20943947f;  // 12 degrees
constexpr float ANGLE_SPAN = 2.7052598f;    // to 167 degrees
// One whole bar divided by EXP_FULL_BAR_MS (1 / 30000); change the two together.
constexpr float EXP_PER_MS = 0.000033333334f;
constexpr float LOW_MANA = 0.2f;
// Of each 800 ms cycle the bar is visible for the first 640 ms and hidden for the last 160.
constexpr DWORD MANA_BLINK_CYCLE = 800, MANA_BLINK_HIDDEN = 640;
constexpr DWORD TENTHS_BLINK_MS = 1000;
// COLORREF keeps red in the low byte, so the band is red and its text yellow.
constexpr COLORREF NOTICE_BACK = 0x0000FF, NOTICE_TEXT = 0x00FFFF, LEVEL_TEN_COLOR = 0xFFFFFF;
constexpr int NOTICE_FONT = 3;
constexpr RECT NOTICE_BAND{0, 40, 1023, 70};
constexpr int DECORATION_SIDE = 63;
constexpr int DIGITS_PER_ROW = 4;

ExpDisplayState s_Exp;

// The tenth a ratio stands in; a ratio set to a whole tenth (0.7 as 0.69999999) counts as that tenth.
int TenthOf(float fRatio) { return int(std::floor(10.0f * fRatio + 1e-5f)); }
DWORD s_dwManaBlinkStart = 0;

// Must run before RenderGauges in each frame: a phase left to grow past 640 would keep a low mana
// bar hidden. The unsigned subtraction stays right when the tick count wraps. The new cycle starts
// at the current frame, not at an exact multiple of 800.
void AdvanceManaBlink(DWORD dwNow)
{
    if (dwNow - s_dwManaBlinkStart >= MANA_BLINK_CYCLE) s_dwManaBlinkStart = dwNow;
}

}  // namespace

const ExpDisplayState& GetExpDisplayState() { return s_Exp; }

// Multiplies before dividing, in 64 bits, so large values neither overflow nor lose the fraction
// early. The result rounds down: 50 of 120 on a 200 pixel bar gives 10000 / 120 = 83.
int BarWidth(int nWidth, int64_t nValue, int64_t nMax)
{
    if (nMax <= 0 || nValue <= 0 || nWidth <= 0) return 0;
    return int(int64_t(nWidth) * std::min(nValue, nMax) / nMax);
}

float ExpRatio(uint32_t dwExp, int nLevel)
{
    const uint32_t dwNeed = ExpToNextLevel(nLevel);
    if (dwNeed == 0) return 0.0f;
    return std::min(1.0f, float(double(dwExp) / double(dwNeed)));
}

// The remainder within a tenth is stretched over the whole width: ratio 0.37 leaves about 0.07,
// which fills about 70% of the bar. The clamp catches float error and a negative width.
int FineBarWidth(int nWidth, float fRatio)
{
    const float fWithin = std::fmod(std::max(0.0f, fRatio), 0.1f);
    return std::clamp(int(float(nWidth) * 10.0f * fWithin), 0, std::max(0, nWidth));
}

// The factor is 10 / 255 and the result is cut down, so 25 gives 0 pips, 26 gives 1 and 255 gives
// all 10.
int StaminaPips(int nStamina) { return std::clamp(int(float(nStamina) * 0.039215688f), 0, 10); }

// With a tension of 600, stage 0 is full, stage 1 has 200 of 400 and so fills 0.5, and stage 2
// returns false, leaving *pfFill untouched. A stage just reached, such as stage 1 at 400, returns
// true with fill 0.
bool TensionStageFill(int nTension, int nStage, float* pfFill)
{
    // Whole stages count in units, so a tension on a stage boundary shows that stage full.
    const int nInto = std::clamp(nTension, 0, int(TENSION_MAX)) - TENSION_STAGE_SIZE * nStage;
    if (nInto < 0) return false;
    *pfFill = nInto >= TENSION_STAGE_SIZE ? 1.0f : float(nInto) / float(TENSION_STAGE_SIZE);
    return true;
}

float TensionAngle(float fFill) { return EMPTY_ANGLE + ANGLE_SPAN * fFill; }

// The fan turns about the right end of the middle row, its angle measured from straight down:
// first through the lower half to the left, then up. For a width of 50 at 45 degrees, row 10
// starts at 50 - 10 = 40 and shows columns 40 to 49. At 135 degrees row -10 ends at 40 and shows
// columns 0 to 39.
void FanRowSpan(float fTheta, int nWidth, int nRow, int* pnBegin, int* pnEnd)
{
    *pnBegin = *pnEnd = 0;
    if (nWidth <= 0) return;
    if (nRow >= 0) {
        *pnEnd = nWidth;
        // From the right angle on, the lower half is fully open; the tangent changes sign there,
        // so the formula below no longer applies.
        if (fTheta >= RIGHT_ANGLE) return;
        const float fBegin = float(nWidth) - float(nRow) * std::tan(fTheta);
        *pnBegin = fBegin <= 0.0f ? 0 : std::min(nWidth, int(fBegin));
        return;
    }
    // The upper half opens only past the horizontal; exactly there nothing of it shows.
    const float fPhi = fTheta - RIGHT_ANGLE;
    if (fPhi <= 0.0f) return;
    // Just past the horizontal the tangent is tiny and this falls far below zero. The next line
    // therefore tests the float before converting it, as it could lie outside the range of int.
    const float fEnd = float(nWidth) - float(-nRow) / std::tan(fPhi);
    *pnEnd = fEnd <= 0.0f ? 0 : std::min(nWidth, int(fEnd));
}

bool ManaBarShown(float fRatio, DWORD dwCyclePhase) { return fRatio >= LOW_MANA || dwCyclePhase < MANA_BLINK_HIDDEN; }

// After a change the digit shows for 250 ms, hides through 500, shows again until 750, hides until
// 1000 and then stays on.
bool TenthsDigitShown(DWORD dwSinceChange)
{
    if (dwSinceChange >= TENTHS_BLINK_MS) return true;
    return !((dwSinceChange >= 250 && dwSinceChange <= 500) || dwSinceChange >= 750);
}

// Resets the experience state shared by all bars, so the next UpdateExperience takes over the real
// value at once instead of growing toward it.
CStatusBar::CStatusBar() : m_pfnSendBless(&SendBlessBonusMsg) { s_Exp = ExpDisplayState(); }

CStatusBar::~CStatusBar() { Release(); }

// Clearing each pointer lets this run again, from Load or the destructor, without releasing a
// surface twice. Pending floating values are dropped as well.
void CStatusBar::Release()
{
    for (IDirectDrawSurface7*& p : m_apPictures)
        if (p) {
            p->Release();
            p = nullptr;
        }
    m_FloatingValues.clear();
}

int CStatusBar::Load() { return Load(g_pMyPlayer ? g_pMyPlayer->m_bKind : 0); }

// Returns 1 only if every picture loaded. After a partial failure the loaded ones stay in use and
// Blit passes over the rest. Without g_pGraphics nothing loads and the result is 0.
int CStatusBar::Load(int nKind)
{
    Release();
    int nLoaded = 0;
    for (int i = 0; i < SBP_COUNT && g_pGraphics; ++i) {
        char szPath[64];
        std::snprintf(szPath, sizeof szPath, ".\\%s\\%s", "UI", g_apszStatusBarImages[i]);
        int w = 0, h = 0;
        if (g_pGraphics->LoadImage(szPath, &m_apPictures[i], &w, &h, 1, 1)) {
            m_aSizes[i] = {w, h};
            ++nLoaded;
        } else if (m_apPictures[i]) {
            // A failed load may still have left a surface in the slot; it is dropped so that a
            // non-null pointer means a picture with a valid size.
            m_apPictures[i]->Release();
            m_apPictures[i] = nullptr;
        }
    }
    // Kinds run down the portrait sheet, three to a column: kind 4 is column 1, row 1, giving the
    // rectangle 59, 59 to 118, 118.
    const int nColumn = nKind / 3, nRow = nKind % 3;
    m_rcPortrait = {nColumn * STATUSBAR_PORTRAIT_CELL, nRow * STATUSBAR_PORTRAIT_CELL,
                    (nColumn + 1) * STATUSBAR_PORTRAIT_CELL, (nRow + 1) * STATUSBAR_PORTRAIT_CELL};
    return nLoaded == SBP_COUNT ? 1 : 0;
}

// Without an own player the defaults stay, so the bars come out empty and level and gold read 0.
StatusBarValues CStatusBar::OwnValues()
{
    StatusBarValues v;
    if (!g_pMyPlayer) return v;
    const OwnCharacterValues& own = g_pMyPlayer->m_Values;
    v.nHp = own.sHp;
    v.nHpMax = own.sHpMax;
    v.nMp = own.wMp;
    v.nMpMax = own.wMpMax;
    v.dwExp = own.dwExp;
    v.nLevel = own.byLevel;
    v.dwGold = own.dwGold;
    v.nStamina = g_pMyPlayer->m_bStamina;
    v.nTension = g_pMyPlayer->m_wTension;
    v.nKind = g_pMyPlayer->m_bKind;
    v.bDeadWithoutForm = g_pMyPlayer->IsDead() && !g_pMyPlayer->IsTransformed();
    return v;
}

// An empty source rectangle is a normal case here, as bars at zero arrive with no width. The
// rectangle is copied because BltFast is given a pointer to a modifiable one.
void CStatusBar::Blit(int nPicture, int nX, int nY, const RECT& rcSource) const
{
    if (!g_pGraphics || !m_apPictures[nPicture]) return;
    if (rcSource.right <= rcSource.left || rcSource.bottom <= rcSource.top) return;
    RECT rc = rcSource;
    g_pGraphics->BltFast(nX, nY, m_apPictures[nPicture], &rc, 1);
}

// Cells are numbered row by row, four to a row: cell 10 of 15 pixel cells is column 2, row 2, so
// its corner is 30, 30.
void CStatusBar::BlitCell(int nPicture, int nCell, int nCellWidth, int nCellHeight, int nX, int nY) const
{
    const int nLeft = nCellWidth * (nCell % DIGITS_PER_ROW), nTop = nCellHeight * (nCell / DIGITS_PER_ROW);
    Blit(nPicture, nX, nY, RECT{nLeft, nTop, nLeft + nCellWidth, nTop + nCellHeight});
}

void CStatusBar::RenderGauges(const StatusBarValues& v, int nHpX, int nHpY, int nMpX, int nMpY) const
{
    // A maximum of 0 counts as low mana, but BarWidth is 0 then too, so there is nothing to blink.
    const float fMana = v.nMpMax > 0 ? float(v.nMp) / float(v.nMpMax) : 0.0f;
    if (ManaBarShown(fMana, g_dwFrameTime - s_dwManaBlinkStart))
        Blit(SBP_MP, nMpX, nMpY, RECT{0, 0, BarWidth(m_aSizes[SBP_MP].cx, v.nMp, v.nMpMax), m_aSizes[SBP_MP].cy});
    Blit(SBP_HP, nHpX, nHpY, RECT{0, 0, BarWidth(m_aSizes[SBP_HP].cx, v.nHp, v.nHpMax), m_aSizes[SBP_HP].cy});
}

void CStatusBar::RenderNumbers(const StatusBarValues& v) const
{
    char szLevel[16];
    std::snprintf(szLevel, sizeof szLevel, "%d", v.nLevel);
    for (int i = 0; szLevel[i]; ++i)
        if (szLevel[i] >= '0' && szLevel[i] <= '9')
            BlitCell(SBP_LEVEL, szLevel[i] - '0', STATUSBAR_DIGIT_CELL, STATUSBAR_DIGIT_CELL, 150 + 10 * i, 15);
    // x moves before each glyph is drawn, so the first digit lands at 149. The text "1,280" puts
    // its glyphs at 149, 155, 164, 173 and 184, the last one pushed 2 pixels on by the 8.
    int x = 140;
    const std::string gold = FormatNumber(v.dwGold);
    for (const char* p = gold.c_str(); *p; ++p) {
        if (*p == ',') {
            x += 6;
            BlitCell(SBP_GOLD, STATUSBAR_COMMA_CELL, STATUSBAR_DIGIT_CELL, STATUSBAR_DIGIT_CELL, x, 32);
            continue;
        }
        x += 9;
        BlitCell(SBP_GOLD, *p - '0', STATUSBAR_DIGIT_CELL, STATUSBAR_DIGIT_CELL, x, 32);
        if (*p == '8') x += 2;  // the widest digit
    }
}

void CStatusBar::RenderStamina(const StatusBarValues& v) const
{
    const RECT rc{0, 0, m_aSizes[SBP_STAMINA].cx, m_aSizes[SBP_STAMINA].cy};
    for (int i = 0; i < StaminaPips(v.nStamina); ++i) Blit(SBP_STAMINA, 107 + 16 * i, 95, rc);
}

void CStatusBar::RenderTension(const StatusBarValues& v) const
{
    constexpr int X = 25, Y = 28;
    for (int nStage = 0; nStage < 3; ++nStage) {
        float fFill = 0.0f;
        // Stages fill in order, so the first one not reached ends the loop. Reached stages are
        // drawn at the same corner, later ones over earlier ones.
        if (!TensionStageFill(v.nTension, nStage, &fFill)) break;
        const int nPicture = SBP_TENSION1 + nStage;
        const int w = m_aSizes[nPicture].cx, h = m_aSizes[nPicture].cy, nMiddle = h / 2;
        const float fTheta = TensionAngle(fFill);
        // Each row of the fan is its own keyed copy: key pixels stay out as in the whole picture.
        for (int y = 0; y < h; ++y) {
            int nBegin = 0, nEnd = 0;
            FanRowSpan(fTheta, w, y - nMiddle, &nBegin, &nEnd);
            if (nEnd > nBegin) Blit(nPicture, X + nBegin, Y + y, RECT{nBegin, y, nEnd, y + 1});
        }
    }
    if (v.nTension == int(TENSION_MAX))
        Blit(SBP_LAMP, 62, 20, RECT{0, 0, m_aSizes[SBP_LAMP].cx, m_aSizes[SBP_LAMP].cy});
}

// Runs in a fixed order: grow the shown ratio toward the real one, draw the bars, then compare
// tenths, which may request the bonus and snap the state. The digit comes last because its blink
// depends on that comparison. Call it even when nothing is drawn, or the growth and the bonus
// requests stop.
void CStatusBar::UpdateExperience(const StatusBarValues& v, bool bDraw)
{
    const DWORD dwNow = g_dwFrameTime;
    const float r = ExpRatio(v.dwExp, v.nLevel);
    ExpDisplayState& e = s_Exp;
    // The first call after a reset adopts the real values, so the experience already held causes
    // no growth and no bonus request.
    if (e.fRatio < 0.0f) {
        e.fRatio = r;
        e.nLevel = v.nLevel;
        e.dwLastStep = dwNow;
        e.nTenth = TenthOf(r);
    }
    if (e.fRatio < r || e.nLevel < v.nLevel) {
        // After a long pause (a map load) the growth starts afresh instead of jumping.
        const DWORD dwElapsed = dwNow - e.dwLastStep;
        if (dwElapsed <= EXP_FULL_BAR_MS) {
            e.fRatio += float(dwElapsed) * EXP_PER_MS;
            // On the same level the growth stops at the real ratio. While the shown level is
            // behind, it may run on to 1 and wrap, keeping the excess: 1.002 becomes 0.002 of the
            // next level.
            if (e.nLevel >= v.nLevel) {
                e.fRatio = std::min(e.fRatio, r);
            } else if (e.fRatio >= 1.0f) {
                // A level-up in progress: the bar wraps into the next level.
                if (e.nLevel++ == 9 && g_pUIWndMng)
                    g_pUIWndMng->m_SysChat.AddLine(MessageLine(LEVEL_TEN_MESSAGE_LINE), LEVEL_TEN_COLOR);
                e.fRatio -= 1.0f;
            }
        }
    } else {
        // Experience that was lost, or already reached, is shown directly; only gains are
        // animated.
        e.fRatio = r;
    }
    // Updated even when no growth took place, so the next elapsed time covers only the gap since
    // this call.
    e.dwLastStep = dwNow;

    if (bDraw) {
        Blit(SBP_EXP, 111, 83, RECT{0, 0, int(float(m_aSizes[SBP_EXP].cx) * std::clamp(e.fRatio, 0.0f, 1.0f)),
                                    m_aSizes[SBP_EXP].cy});
        Blit(SBP_FINE_EXP, 39, 124, RECT{0, 0, FineBarWidth(m_aSizes[SBP_FINE_EXP].cx, e.fRatio),
                                         m_aSizes[SBP_FINE_EXP].cy});
    }

    const int t = TenthOf(e.fRatio);
    if (t != e.nTenth) {
        // Going from tenth 9 to 0 is a completed level rather than a loss. The flag makes it count
        // as progress below and shows the wrap cell in place of 0.
        if (e.nTenth == 9 && t == 0) e.bWrap = 1;
        if (e.nLevel > 9 && (e.bWrap || t > e.nTenth) && m_pfnSendBless) m_pfnSendBless();
        // The shown state jumps to the start of the real tenth, so one request covers all tenths
        // in between. Growing from 0.29 toward 0.55, it passes 0.3, asks once, and goes on from
        // 0.5. The digit in this frame still uses t, here 3.
        e.nTenth = TenthOf(r);
        e.fRatio = float(e.nTenth) * 0.1f;
        e.nLevel = v.nLevel;
        e.dwLastTenthChange = dwNow;
    }

    const DWORD dwSinceChange = dwNow - e.dwLastTenthChange;
    if (dwSinceChange >= TENTHS_BLINK_MS) e.bWrap = 0;
    if (bDraw && TenthsDigitShown(dwSinceChange)) {
        const int nDigit = e.bWrap ? STATUSBAR_WRAP_TENTH : std::clamp(t, 0, STATUSBAR_WRAP_TENTH);
        const int nLeft = STATUSBAR_TENTHS_CELL_WIDTH * (nDigit % DIGITS_PER_ROW);
        const int nTop = STATUSBAR_TENTHS_HEIGHT * (nDigit / DIGITS_PER_ROW);
        Blit(SBP_CHARGE, 230, 115, RECT{nLeft, nTop, nLeft + STATUSBAR_TENTHS_WIDTH, nTop + STATUSBAR_TENTHS_HEIGHT});
    }
}

// Adding at the front keeps the list newest first; RenderFloatingValues does the removing, so
// entries wait in the list while the panel is not drawn.
void CStatusBar::AddFloatingValue(int32_t nValue) { m_FloatingValues.push_front({nValue, g_dwFrameTime}); }

void CStatusBar::RenderFloatingValues()
{
    for (auto it = m_FloatingValues.begin(); it != m_FloatingValues.end();) {
        const DWORD dwElapsed = g_dwFrameTime - it->dwTime;
        if (dwElapsed > FLOATING_VALUE_MS) {
            it = m_FloatingValues.erase(it);
            continue;
        }
        char szText[16];
        std::snprintf(szText, sizeof szText, "%+d", it->nValue);
        // The text rises 30 pixels in its second of life: y is 120 at first, 105 after 500 ms and
        // 90 at the end.
        const int y = 120 - int(dwElapsed * 30 / 1000);
        for (int i = 0; szText[i]; ++i) {
            // The digit sheet has a plus sign only; a minus leaves its place empty.
            const int nCell = szText[i] == '+' ? STATUSBAR_PLUS_CELL : szText[i] - '0';
            if (nCell >= 0 && nCell <= STATUSBAR_PLUS_CELL)
                BlitCell(SBP_LEVEL, nCell, STATUSBAR_DIGIT_CELL, STATUSBAR_DIGIT_CELL, 148 + 10 * i, y);
        }
        ++it;
    }
}

void CStatusBar::SetNotice(const char* pszText, bool bDecorated)
{
    std::snprintf(m_szNotice, sizeof m_szNotice, "%s", pszText ? pszText : "");
    m_nNoticeFrames = STATUSBAR_NOTICE_FRAMES;
    m_nNoticeDecoration = bDecorated ? 1 : -1;
}

// The notice's life is counted in calls, not in time, and a frame that got no device context still
// uses one up.
void CStatusBar::RenderNotice()
{
    if (m_nNoticeFrames <= 0 || !g_pGraphics) return;
    g_pGraphics->RestartScene();
    HDC hDC = nullptr;
    SIZE size{};
    if (g_pGraphics->GetBackBufferDC(&hDC) && hDC) {
        SelectUIFont(hDC, NOTICE_FONT);
        SetBkMode(hDC, OPAQUE);
        SetBkColor(hDC, NOTICE_BACK);
        SetTextColor(hDC, NOTICE_TEXT);
        const int nLength = int(strnlen(m_szNotice, STATUSBAR_NOTICE_SIZE - 1));
        RECT rc = NOTICE_BAND;
        DrawTextExA(hDC, m_szNotice, nLength, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER, nullptr);
        GetTextExtentPoint32A(hDC, m_szNotice, nLength, &size);
        // The device context has to go back before the decorations are copied, since DirectDraw
        // keeps the surface locked while one is held.
        g_pGraphics->ReleaseBackBufferDC(&hDC);
    }
    --m_nNoticeFrames;
    if (m_nNoticeDecoration != -1) {
        const RECT rc{0, 0, DECORATION_SIDE, DECORATION_SIDE};
        // The pictures flank the text around x 512: for a text 200 wide they start at 348 and 612.
        // If the text was not measured, size is 0 and they stand side by side in the middle.
        Blit(SBP_NOTICE_LEFT, 448 - size.cx / 2, 25, rc);
        Blit(SBP_NOTICE_RIGHT, 512 + size.cx / 2, 25, rc);
        if (m_nNoticeFrames == 0) m_nNoticeDecoration = 0;
    }
}

void CStatusBar::Render()
{
    Render(OwnValues(), !g_pUIWndMng || g_pUIWndMng->m_bMainPanelShown);
}

// The frame goes first, as the other pieces lie on top of it, and the portrait last. The notice
// and the system messages appear even with the panel hidden or the character dead.
void CStatusBar::Render(const StatusBarValues& v, bool bFullHud)
{
    AdvanceManaBlink(g_dwFrameTime);
    if (bFullHud) {
        if (v.bDeadWithoutForm) {
            // Keeps the experience growth and the bonus requests going while the panel is not
            // drawn.
            UpdateExperience(v, false);
        } else {
            Blit(SBP_FRAME, 0, 0, RECT{0, 0, m_aSizes[SBP_FRAME].cx, m_aSizes[SBP_FRAME].cy});
            RenderGauges(v, 112, 53, 112, 67);
            RenderNumbers(v);
            UpdateExperience(v, true);
            RenderStamina(v);
            RenderTension(v);
            RenderFloatingValues();
            Blit(SBP_PORTRAIT, 40, 40, m_rcPortrait);
        }
    }
    RenderNotice();
    if (g_pUIWndMng) g_pUIWndMng->m_SysChat.RenderSystemMessages();
}

void CStatusBar::RenderCompact() { RenderCompact(OwnValues()); }

void CStatusBar::RenderCompact(const StatusBarValues& v)
{
    AdvanceManaBlink(g_dwFrameTime);
    // Cuts the bar area out of the full frame from 108, 50 on. The hit-point bar, at y 53 in the
    // full panel, thus moves to 3, and the mana bar from 67 to 17.
    Blit(SBP_FRAME, 0, 0, RECT{108, 50, m_aSizes[SBP_FRAME].cx, 90});
    RenderGauges(v, 3, 3, 3, 17);
    const float fExp = ExpRatio(v.dwExp, v.nLevel);
    Blit(SBP_EXP, 3, 34, RECT{0, 0, int(float(m_aSizes[SBP_EXP].cx) * fExp), m_aSizes[SBP_EXP].cy});
}
