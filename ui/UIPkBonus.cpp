/*
 * Shows five player-kill bonus figures in a small window, drawn as bitmap digits, and swaps them
 * for their text labels while the mouse is over it. Four figures are stored as they arrive, and
 * the fifth is worked out from the own character whenever the window draws its numbers. The digit
 * sheets are loaded on creation and held until the window is destroyed or created again.
 */
#include "ui/UIPkBonus.h"

#include "platform/ddraw.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "ui/ExpLoss.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include <cstdio>

namespace {

constexpr int GAIN_LINE = 581;
constexpr int FIRST_LABEL_LINE = 582;
constexpr COLORREF GAIN_COLOR = 0x0101FF;
// Offsets from the window's top, shared by labels and digits so that both views line up.
constexpr int ROW_Y[PK_BONUS_VALUE_COUNT] = {10, 30, 50, 70, 90};
// Must stay the index at which GetShownValues puts the gold, since Render picks the digit sheet by
// it.
constexpr int GOLD_ROW = 1;
constexpr int LABEL_FONT = 1;
constexpr const char* GOLD_DIGITS_FILE = ".\\UI\\stb2_gold.dat";
constexpr const char* OTHER_DIGITS_FILE = ".\\UI\\stb2_level.dat";

// A failed load leaves the pointer null, even if a surface had been set, so Render need only test
// for null.
void LoadSheet(const char* pszFile, IDirectDrawSurface7** ppSheet)
{
    int w = 0, h = 0;
    if (!g_pGraphics->LoadImage(pszFile, ppSheet, &w, &h, 1, 1) && *ppSheet) {
        (*ppSheet)->Release();
        *ppSheet = nullptr;
    }
}

}  // namespace

CUIPkBonus::~CUIPkBonus() { ReleaseSheets(); }

// Nulling each pointer makes a repeated call harmless, as when the destructor follows OnCreate.
void CUIPkBonus::ReleaseSheets()
{
    for (IDirectDrawSurface7** pp : {&m_pGoldDigits, &m_pOtherDigits}) {
        if (*pp) (*pp)->Release();
        *pp = nullptr;
    }
}

void CUIPkBonus::OnCreate()
{
    CUIGameWnd::OnCreate();
    // Without this, a second OnCreate would overwrite the pointers and leak the sheets.
    ReleaseSheets();
    if (!g_pGraphics) return;
    LoadSheet(GOLD_DIGITS_FILE, &m_pGoldDigits);
    LoadSheet(OTHER_DIGITS_FILE, &m_pOtherDigits);
}

void CUIPkBonus::SetValues(uint32_t dwKillCount, uint32_t dwBonusGold, uint32_t dwBonusExp, uint32_t dwPenalty)
{
    // Has to run before the members are overwritten: the chat line reports the gain over the held
    // totals, so 500 experience after 300 shows 200. A zero experience total announces nothing,
    // even if gold changed.
    if (dwBonusExp != 0 && g_pUIWndMng) {
        char szLine[UI_TEXT_SIZE];
        FormatUITextF(szLine, MessageLine(GAIN_LINE), int(dwBonusExp - m_dwBonusExp), int(dwBonusGold - m_dwBonusGold));
        g_pUIWndMng->m_SysChat.AddLine(szLine, GAIN_COLOR);
        g_pUIWndMng->m_SysChat.AddSystemMessage(szLine, GAIN_COLOR);
    }
    m_dwKillCount = dwKillCount;
    m_dwBonusGold = dwBonusGold;
    m_dwBonusExp = dwBonusExp;
    m_dwPenalty = dwPenalty;
}

void CUIPkBonus::GetShownValues(uint32_t (&adwValues)[PK_BONUS_VALUE_COUNT]) const
{
    const OwnCharacterValues* pOwn = g_pMyPlayer ? &g_pMyPlayer->m_Values : nullptr;
    adwValues[0] = m_dwKillCount;
    adwValues[1] = m_dwBonusGold;
    adwValues[2] = m_dwBonusExp;
    adwValues[3] = m_dwPenalty;
    adwValues[4] = pOwn ? LogoutExpLoss(pOwn->byLevel, pOwn->dwExp) : 0;
}

// Digits run left to right, then down: digit PK_BONUS_DIGITS_PER_ROW starts the second row at x 0.
// For any other character the cell stays unset.
bool CUIPkBonus::DigitCell(char c, RECT* pCell)
{
    if (c < '0' || c > '9') return false;
    const int d = c - '0';
    const int x = PK_BONUS_DIGIT_CELL * (d % PK_BONUS_DIGITS_PER_ROW);
    const int y = PK_BONUS_DIGIT_CELL * (d / PK_BONUS_DIGITS_PER_ROW);
    *pCell = {x, y, x + PK_BONUS_DIGIT_CELL, y + PK_BONUS_DIGIT_CELL};
    return true;
}

void CUIPkBonus::Render()
{
    CUIGameWnd::Render();
    if (!g_pGraphics) return;
    const int x = m_rcAbsolute.left, y = m_rcAbsolute.top;
    const bool bHovered = g_pUIWndMng && g_pUIWndMng->m_nMouseX >= m_rcAbsolute.left &&
                          g_pUIWndMng->m_nMouseX < m_rcAbsolute.right && g_pUIWndMng->m_nMouseY >= m_rcAbsolute.top &&
                          g_pUIWndMng->m_nMouseY < m_rcAbsolute.bottom;
    if (bHovered) {
        g_pGraphics->RestartScene();
        CUITextDC dc(LABEL_FONT);
        if (!dc.Ok()) return;
        for (int i = 0; i < PK_BONUS_VALUE_COUNT; ++i)
            TextOutF(dc.Get(), x + PK_BONUS_TEXT_X, y + ROW_Y[i], "%s", MessageLine(FIRST_LABEL_LINE + i));
        return;
    }
    uint32_t adwValues[PK_BONUS_VALUE_COUNT];
    GetShownValues(adwValues);
    for (int i = 0; i < PK_BONUS_VALUE_COUNT; ++i) {
        IDirectDrawSurface7* pSheet = i == GOLD_ROW ? m_pGoldDigits : m_pOtherDigits;
        // A missing sheet blanks only its own rows.
        if (!pSheet) continue;
        // Unsigned: no sign and no digit outside the sheet, whatever the server sent.
        char szNumber[16];
        // The largest value, 4294967295, needs 10 digits and the terminator, so 16 bytes suffice.
        std::snprintf(szNumber, sizeof szNumber, "%u", adwValues[i]);
        for (int n = 0; szNumber[n]; ++n) {
            RECT rcCell;
            if (!DigitCell(szNumber[n], &rcCell)) continue;
            g_pGraphics->BltFast(x + PK_BONUS_TEXT_X + PK_BONUS_DIGIT_PITCH * n, y + ROW_Y[i], pSheet, &rcCell, 1);
        }
    }
}
