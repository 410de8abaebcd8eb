/*
 * Shows an NPC's job, name and greeting with a column of menu buttons, and runs what the player
 * picks. Opening copies the NPC's table entry into the dialog and titles the buttons; a click goes
 * through RunMenu, which looks up the button's menu code in g_apfnNpcMenuActions. Stat correction
 * is handled here too: it asks in the shared question dialog, whose callbacks send the request or
 * just close it.
 */
#include "ui/UINpcDlg.h"

#include "net/characterdata.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "ui/FormatNumber.h"
#include "ui/HeldItem.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UIGuildDlgs.h"
#include "ui/UINameTables.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/Npc.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD DLG_BUTTON_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
constexpr int CLOSE_TITLE_LINE = 843;
constexpr int MENU_BUTTON_SHAPE = 18;
constexpr int CLOSE_BUTTON_SHAPE = 0;

// Stat correction texts (code page 949).
constexpr const char* TEXT_STAT_CORRECTION = "\xB4\xC9\xB7\xC2\xC4\xA1 \xBA\xB8\xC1\xA4";  // 능력치 보정
// 능력치 보정은 레벨 %d 이상만 가능합니다.
constexpr const char* TEXT_LEVEL_TOO_LOW =
    "\xB4\xC9\xB7\xC2\xC4\xA1 \xBA\xB8\xC1\xA4\xC0\xBA \xB7\xB9\xBA\xA7 %d \xC0\xCC\xBB\xF3\xB8\xB8 "
    "\xB0\xA1\xB4\xC9\xC7\xD5\xB4\xCF\xB4\xD9.";
// %s 골드가 소모됩니다. 능력치 보정을 하시겠습니까?
constexpr const char* TEXT_ASK_PRICE =
    "%s \xB0\xF1\xB5\xE5\xB0\xA1 \xBC\xD2\xB8\xF0\xB5\xCB\xB4\xCF\xB4\xD9. \xB4\xC9\xB7\xC2\xC4\xA1 "
    "\xBA\xB8\xC1\xA4\xC0\xBB \xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?";
// %s 골드가 필요합니다.
constexpr const char* TEXT_NEED_GOLD = "%s \xB0\xF1\xB5\xE5\xB0\xA1 \xC7\xCA\xBF\xE4\xC7\xD5\xB4\xCF\xB4\xD9.";

// Codes without a title give an empty string. The name array must cover every code below
// NPC_MENU_CODE_COUNT.
const char* MenuTitle(int nCode)
{
    return nCode >= 0 && nCode < NPC_MENU_CODE_COUNT ? g_aszNpcMenuName[nCode] : "";
}

void CreateButton(CUIButton& button, CUIWnd& owner, const char* pszTitle, int nShape, int x, int y, int w, int h)
{
    // Width and height go into the right and bottom fields, as CreateFromShape is given them for
    // the minimap's buttons.
    const RECT rc = {x, y, w, h};
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    button.CreateFromShape(pszTitle, pShapes, nShape, DLG_BUTTON_STYLE, &rc, &owner);
}

void ShowQuestion(const std::string& text, UIDialogCallback pfnOk, UIDialogCallback pfnCancel)
{
    if (!g_pUIWndMng) return;
    CUICommDlg& dlg = g_pUIWndMng->m_CommDlg;
    dlg.Ask(TEXT_STAT_CORRECTION, text.c_str(), pfnOk, pfnCancel);
    dlg.Center();
    // A null cancel callback means a plain notice with one button. The callback given as OK must
    // then restore the buttons, as StatCorrectionCloseCallback does, because the dialog is shared.
    if (!pfnCancel) dlg.ShowSingleButton();
    g_pUIWndMng->BringToFront(&dlg);
    g_pUIWndMng->SetModal(&dlg);
}

// The format must hold exactly one "%s"; a longer result is cut to the buffer.
std::string Format(const char* pszFormat, const std::string& value)
{
    char sz[UI_TEXT_SIZE];
    std::snprintf(sz, sizeof sz, pszFormat, value.c_str());
    return sz;
}

void HideRootDialog()
{
    if (!g_pUIWndMng) return;
    g_pUIWndMng->m_CommDlg.Show(false);
    g_pUIWndMng->ResetPointers();
}

}  // namespace

// Indexed by menu code: 0, 6, 7, 14 and 15 have actions. A null entry makes the button do nothing.
NpcMenuAction g_apfnNpcMenuActions[NPC_MENU_CODE_COUNT] = {
    OpenNpcShop, nullptr, nullptr, nullptr, nullptr, nullptr, OfferStatCorrection, StartGuildFoundation,
    nullptr,     nullptr, nullptr, nullptr, nullptr, nullptr, DissolveGuildAtNpc,  OpenGuildRankUpAtNpc,
};

int64_t GetStatCorrectionPrice(int nLevel)
{
    // (level - 21)^2 x 2362.5 + 420000, truncated: the half is exact in integers.
    const int64_t n = nLevel - STAT_CORRECTION_MIN_LEVEL;
    // Multiplying before halving keeps the fraction until the end: one level above the minimum
    // costs 4725 / 2 = 2362 plus 420000, so 422362.
    return n * n * 4725 / 2 + 420000;
}

// --- the dialog -------------------------------------------------------------------------------

void CUINpcDlg::OnCreate()
{
    CUIGameWnd::OnCreate();
    CreateButton(m_CloseButton, *this, MessageLine(CLOSE_TITLE_LINE), CLOSE_BUTTON_SHAPE, 63, 332, 108, 35);
    // The buttons are 36 high and 36 apart, so they stack without gaps. Their titles come later,
    // from SetNpcEntry.
    for (int i = 0; i < NPC_MENU_BUTTON_COUNT; ++i)
        CreateButton(m_aMenuButtons[i], *this, "", MENU_BUTTON_SHAPE, 44, 169 + 36 * i, 144, 36);
}

const NpcTableEntry* CUINpcDlg::GetEntry() const
{
    return g_pObjectManager ? g_pObjectManager->GetNpcTableEntry(m_nTableIndex) : nullptr;
}

void CUINpcDlg::Open(DWORD dwNpcId, const CNpc* pNpc)
{
    Show(true);
    if (g_pUIWndMng) g_pUIWndMng->BringToFront(this);
    SetNpc(dwNpcId, pNpc);
}

void CUINpcDlg::SetNpc(DWORD dwNpcId, const CNpc* pNpc)
{
    // Without an NPC the index is -1; a null entry then leaves the texts and menu empty.
    const int nIndex = pNpc ? pNpc->m_bTableIndex : -1;
    SetNpcEntry(dwNpcId, nIndex, g_pObjectManager ? g_pObjectManager->GetNpcTableEntry(nIndex) : nullptr);
}

void CUINpcDlg::SetNpcEntry(DWORD dwNpcId, int nTableIndex, const NpcTableEntry* pEntry)
{
    m_dwNpcId = dwNpcId;
    m_nTableIndex = nTableIndex;
    // Cleared first so that a missing entry cannot leave the previous NPC's texts or menu behind.
    m_szJob[0] = m_szName[0] = m_szText[0] = 0;
    m_MenuCodes.clear();
    m_byMenuCount = 0;
    if (pEntry) {
        const int nJob = pEntry->bDialogImage;
        std::snprintf(m_szJob, sizeof m_szJob, "%s", nJob < NPC_JOB_NAME_COUNT ? g_aszNpcJobName[nJob] : "");
        std::snprintf(m_szName, sizeof m_szName, "%s", pEntry->szName);
        std::snprintf(m_szText, sizeof m_szText, "%s", pEntry->szGreeting);
        // The codes are copied, so RunMenu works from the dialog's own list.
        m_MenuCodes = pEntry->MenuCodes;
        // Capped because the count is one byte: 256 codes would otherwise wrap to 0.
        m_byMenuCount = uint8_t(std::min<size_t>(m_MenuCodes.size(), 255));
    }
    // Every button first loses its title, so none keeps an earlier NPC's; a button acts by its
    // own code, so it shows that code's title unless the special trade takes the last one.
    const int nShown = std::min<int>(m_byMenuCount, NPC_MENU_BUTTON_COUNT);
    for (int i = 0; i < NPC_MENU_BUTTON_COUNT; ++i) m_aMenuButtons[i].SetTitle(i < nShown ? MenuTitle(m_MenuCodes[size_t(i)]) : "");
    // A menu longer than the button column keeps its own titles, since its last code has no
    // button.
    if (pEntry && pEntry->bValue2 && m_byMenuCount > 0 && m_byMenuCount <= NPC_MENU_BUTTON_COUNT)
        m_aMenuButtons[m_byMenuCount - 1].SetTitle(MenuTitle(NPC_MENU_SPECIAL_TRADE));
}

void CUINpcDlg::Render()
{
    CUIGameWnd::Render();
    if (!g_pGraphics) return;
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    SIZE size{};
    GetTextExtentPoint32A(dc.Get(), m_szJob, int(std::strlen(m_szJob)), &size);
    // One line's height spaces the whole text: at 12 pixels the job starts at 61, the name at 73
    // and the wrapped greeting at 97.
    const int h = size.cy;
    RECT rc = {m_rcAbsolute.left + 38, m_rcAbsolute.top + 61, m_rcAbsolute.left + 196, m_rcAbsolute.top + 154 + h};
    RECT line = rc;
    DrawTextA(dc.Get(), m_szJob, -1, &line, DT_LEFT | DT_TOP | DT_SINGLELINE);
    line = rc;
    line.top += h;
    DrawTextA(dc.Get(), m_szName, -1, &line, DT_RIGHT | DT_TOP | DT_SINGLELINE);
    line = rc;
    line.top += 3 * h;
    DrawTextA(dc.Get(), m_szText, -1, &line, DT_LEFT | DT_TOP | DT_WORDBREAK);
}

void CUINpcDlg::OnLButtonDown(CUIWnd* /*pSender*/, int /*x*/, int /*y*/)
{
    // A press on the dialog puts an item held on the cursor back into the inventory.
    if (g_HeldItem.m_bHolding && g_pUIWndMng) g_pUIWndMng->m_Inventory.ReturnHeldItem();
}

void CUINpcDlg::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    // Clicks are ignored while the shop is open, so neither the close button nor another menu
    // entry acts beneath it.
    if (!pSender || pSender->m_nPressed != 1 || !g_pUIWndMng || g_pUIWndMng->m_NpcShop.IsVisible()) return;
    if (pSender == &m_CloseButton) {
        g_pUIWndMng->m_pFocused = nullptr;
        Show(false);
        SetMouseUIPress(0);
        PlayUISound(UI_SOUND_OPEN);
        return;
    }
    for (int i = 0; i < NPC_MENU_BUTTON_COUNT; ++i)
        if (pSender == &m_aMenuButtons[i]) RunMenu(i);
}

void CUINpcDlg::RunMenu(int nButton)
{
    // Buttons past the menu's end still exist with empty titles, so a click on one must stop here
    // before the code list is indexed.
    if (nButton < 0 || nButton >= NPC_MENU_BUTTON_COUNT || nButton >= m_byMenuCount) return;
    const int nCode = m_MenuCodes[size_t(nButton)];
    if (nCode >= NPC_MENU_CODE_COUNT || !g_apfnNpcMenuActions[nCode]) return;
    g_apfnNpcMenuActions[nCode](*this);
}

// --- stat correction --------------------------------------------------------------------------

void OfferStatCorrection(CUINpcDlg& /*dlg*/)
{
    const OwnCharacterValues* pValues = OwnValues();
    if (!pValues) return;
    const int nLevel = pValues->byLevel;
    // The level is checked before the price, so a low-level player sees the level notice whatever
    // gold they have.
    if (nLevel < STAT_CORRECTION_MIN_LEVEL) {
        char sz[UI_TEXT_SIZE];
        std::snprintf(sz, sizeof sz, TEXT_LEVEL_TOO_LOW, STAT_CORRECTION_MIN_LEVEL);
        ShowQuestion(sz, StatCorrectionCloseCallback, nullptr);
        return;
    }
    const int64_t nPrice = GetStatCorrectionPrice(nLevel);
    const std::string price = FormatNumber(unsigned(nPrice));
    // Gold is widened to 64 bits so both sides compare as signed values of one type. Exactly the
    // price is enough.
    if (int64_t(pValues->dwGold) >= nPrice)
        ShowQuestion(Format(TEXT_ASK_PRICE, price), StatCorrectionAcceptCallback, StatCorrectionCloseCallback);
    else
        ShowQuestion(Format(TEXT_NEED_GOLD, price), StatCorrectionCloseCallback, nullptr);
}

void StatCorrectionAcceptCallback()
{
    if (const OwnCharacterValues* pValues = OwnValues()) {
        // Level and gold are read again because they may have changed while the question was open.
        // If the gold no longer suffices, the dialog closes without sending.
        const int64_t nPrice = GetStatCorrectionPrice(pValues->byLevel);
        // The message carries the gold left over, not the price: 500000 gold at a price of 422362
        // sends 77638.
        if (int64_t(pValues->dwGold) >= nPrice) SendStatReallocationMsg(DWORD(int64_t(pValues->dwGold) - nPrice));
    }
    HideRootDialog();
}

void StatCorrectionCloseCallback()
{
    if (!g_pUIWndMng) return;
    // Needed after a one-button notice, so the next user of the shared dialog gets both buttons.
    // The accept path omits it because its question never hid one.
    g_pUIWndMng->m_CommDlg.RestoreButtons();
    HideRootDialog();
}
