/*
 * Runs the window in which a dead player picks a way back. Open looks for a potion and sets up the
 * fourth button, Render lists the choices with their costs, and OnLButtonUp passes a completed
 * click to Choose. Choose changes the own player's values locally through PayAndRefill, closes the
 * window and does the rest through g_pResurrectServices, which must therefore never be null. The
 * program's services forward to global objects and mostly do nothing when one is missing.
 */
#include "ui/UIResurrect.h"

#include "net/characterdata.h"
#include "net/moverequests.h"
#include "platform/clock.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/SceneLighting.h"
#include "shell/hud/WidgetManager.h"
#include "ui/ExpLoss.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/items/ItemTable.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>

namespace {

// Choice k uses shape 73 + k, so the potion, choice 3, gets 76, the same as
// RESURRECT_POTION_SHAPE.
constexpr int FIRST_CHOICE_SHAPE = 73;
constexpr int FIRST_CHOICE_LINE = 1391;
// Buttons 34 high leave a gap of 2 between rows.
constexpr int CHOICE_PITCH = 36;
constexpr COLORREF NO_POTION_COLOR = RGB(128, 128, 128);
constexpr UINT TEXT_FORMAT = DT_SINGLELINE | DT_VCENTER;
constexpr int INVENTORY_GRID_CELLS = 96;
constexpr BYTE REVIVAL_ENTRY_PHASE = 2;

// Left, top, width and height: choice 2 starts at 24 + 72 = 96. Render repeats these numbers for
// its text rows, so both must change together.
RECT ChoiceRect(int k) { return {6, 24 + CHOICE_PITCH * k, 34, 34}; }

CProgramResurrectServices s_ProgramServices;

}  // namespace

// Set to a static object's address, so it is valid before any code runs.
IResurrectServices* g_pResurrectServices = &s_ProgramServices;

// --- program services ------------------------------------------------------------------------

void CProgramResurrectServices::SendRevival() { SendRevivalMsg(); }
void CProgramResurrectServices::SendRevivalInTown() { SendRevivalInTownMsg(); }
void CProgramResurrectServices::SendRevivePlayer(DWORD dwPlayerId, int nPotionPosition)
{
    SendRevivePlayerMsg(dwPlayerId, nPotionPosition);
}
void CProgramResurrectServices::ReturnScreenFade(DWORD dwMs)
{
    if (g_pSceneLighting) g_pSceneLighting->StartScreenFade(dwMs, 1);
}
void CProgramResurrectServices::RestoreRevivalButton()
{
    if (g_pWidgetManager) g_pWidgetManager->m_RevivalBtn.Show(0);
}
void CProgramResurrectServices::ClearWalkEnabled()
{
    if (g_pMouse) g_pMouse->m_bWalkEnabled = 0;
}
void CProgramResurrectServices::StopAllSounds()
{
    if (g_pSoundManager) g_pSoundManager->StopAll();
}
int CProgramResurrectServices::ChangeMap(int nWorld, int nArea)
{
    // No terrain gives 0, which Choose treats like a refused map.
    return g_pTerrain ? g_pTerrain->ChangeMap(nWorld, nArea) : 0;
}
void CProgramResurrectServices::ChangeMiniMap(int nWorld, int nArea)
{
    if (g_pUIWndMng) g_pUIWndMng->m_MiniMap.ChangeMap(nWorld, nArea);
}
// Blocks the calling thread for the whole time.
void CProgramResurrectServices::Wait(DWORD dwMs) { Sleep(dwMs); }

// The town lies in the same world, as area 0 unless the exception below applies.
void GetRevivalTown(int nWorld, int nArea, int* pnTownWorld, int* pnTownArea)
{
    *pnTownWorld = nWorld;
    *pnTownArea = 0;
    // World 0, area 5 leads to area 7, while world 1, area 5 leads to area 0.
    if (nWorld == 0 && (nArea == 2 || nArea == 5 || nArea == 6)) *pnTownArea = 7;
}

// --- window ---------------------------------------------------------------------------------

void CUIResurrect::OnCreate()
{
    CUIGameWnd::OnCreate();
    // The buttons take their shapes from the window manager's shared mesh, not from this window's
    // own.
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    for (int k = 0; k < RESURRECT_CHOICE_COUNT; ++k) {
        const RECT rc = ChoiceRect(k);
        m_aChoices[k].CreateFromShape("", pShapes, FIRST_CHOICE_SHAPE + k, UIS_VISIBLE, &rc, this);
    }
}

// The position is a snapshot: Open stores it, and Choose later sends that same number without
// searching again.
int CUIResurrect::FindPotion()
{
    if (!g_pMyPlayer) return -1;
    // Only a consumable of that index: every category has an index 9.
    for (int i = 0; i < INVENTORY_GRID_CELLS; ++i) {
        const uint16_t wCode = g_pMyPlayer->m_aInventory[i].m_ItemData.m_wCode;
        // The first test keeps empty cells away from the category and index lookups.
        if (wCode < ITEM_CODE_NONE && GetItemCategory(wCode) == ITEM_CAT_CONSUMABLE &&
            GetItemIndex(wCode) == RESURRECT_POTION_INDEX)
            return i;
    }
    return -1;
}

void CUIResurrect::Open()
{
    Show(true);
    if (g_pUIWndMng) {
        g_pUIWndMng->m_pFocused = this;
        g_pUIWndMng->BringToFront(this);
    }
    // Searched at each opening, since the inventory may have changed since the last one.
    m_nPotionPosition = FindPotion();
    CUIButton& potion = m_aChoices[RESURRECT_POTION];
    const RECT rc = ChoiceRect(RESURRECT_POTION);
    const bool bPotion = m_nPotionPosition >= 0;
    potion.ReplaceShape(g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr,
                        bPotion ? RESURRECT_POTION_SHAPE : RESURRECT_NO_POTION_SHAPE, &rc);
    if (bPotion)
        potion.m_dwStyle &= ~DWORD(UIS_PRESS_OFFSET);
    else
        potion.m_dwStyle |= UIS_PRESS_OFFSET;
    if (g_pAccountInfo) g_pAccountInfo->m_byWorldEntryPhase = REVIVAL_ENTRY_PHASE;
    // Waiting leaves this at 0; the three choices that revive set it to 1.
    m_bChoiceMade = 0;
}

void CUIResurrect::Render()
{
    CUIGameWnd::Render();
    if (!g_pGraphics) return;
    const OwnCharacterValues* pOwn = g_pMyPlayer ? &g_pMyPlayer->m_Values : nullptr;
    // Without a player both values are 0, and each row shows a cost of 0.
    const uint32_t dwExp = pOwn ? pOwn->dwExp : 0;
    const uint32_t dwLoss = pOwn ? RevivalExpLoss(pOwn->byLevel) : 0;
    // Start point and town cost the full loss, waiting nothing, the potion half. Each is capped at
    // the experience owned: with a loss of 500 and 300 owned, the rows show 300, 300, 0 and 250.
    // Choose charges the potion by PotionExpLoss, so that function and this half have to agree.
    const uint32_t adwLoss[RESURRECT_CHOICE_COUNT] = {std::min(dwLoss, dwExp), std::min(dwLoss, dwExp), 0,
                                                      std::min(dwLoss / 2, dwExp)};
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    const int x = m_rcAbsolute.left, y = m_rcAbsolute.top;
    for (int k = 0; k < RESURRECT_CHOICE_COUNT; ++k) {
        // Row k spans 24 to 58 plus 36 * k, exactly the height of its button.
        const int nTop = y + 24 + CHOICE_PITCH * k, nBottom = y + 58 + CHOICE_PITCH * k;
        // Only the label turns grey; the cost beside it is drawn white again.
        const bool bGrey = k == RESURRECT_POTION && m_nPotionPosition < 0;
        SetTextColor(dc.Get(), bGrey ? NO_POTION_COLOR : UI_TEXT_WHITE);
        RECT rcText = {x + 45, nTop, x + 250, nBottom};
        DrawTextA(dc.Get(), MessageLine(FIRST_CHOICE_LINE + k), -1, &rcText, TEXT_FORMAT);
        SetTextColor(dc.Get(), UI_TEXT_WHITE);
        char szLoss[UI_TEXT_SIZE];
        FormatUITextF(szLoss, "-EXP %u", adwLoss[k]);
        RECT rcLoss = {x + 252, nTop, x + 432, nBottom};
        DrawTextA(dc.Get(), szLoss, -1, &rcLoss, TEXT_FORMAT);
    }
}

// Changes the local values at once, before any request is sent.
void CUIResurrect::PayAndRefill(uint32_t dwLoss)
{
    if (!g_pMyPlayer) return;
    OwnCharacterValues& v = g_pMyPlayer->m_Values;
    // The cap keeps the unsigned value from wrapping: a loss of 500 with 300 owned leaves 0.
    v.dwExp -= std::min(dwLoss, v.dwExp);
    v.sHp = v.sHpMax;
    v.wMp = v.wMpMax;
}

void CUIResurrect::Close()
{
    if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
    Show(false);
}

// A release counts only on a button that is still marked pressed, so letting go over a choice
// without having pressed it does nothing.
void CUIResurrect::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    for (int k = 0; k < RESURRECT_CHOICE_COUNT; ++k)
        if (pSender == &m_aChoices[k] && m_aChoices[k].m_nPressed == 1) Choose(k);
}

void CUIResurrect::Choose(int nChoice)
{
    IResurrectServices& s = *g_pResurrectServices;
    // Without a player the level is 0; PayAndRefill then does nothing, but the requests are still
    // sent.
    const int nLevel = g_pMyPlayer ? g_pMyPlayer->m_Values.byLevel : 0;
    switch (nChoice) {
    case RESURRECT_START_POINT:
        PayAndRefill(RevivalExpLoss(nLevel));
        Close();
        m_bChoiceMade = 1;
        s.SendRevival();
        s.ReturnScreenFade(RESURRECT_FADE_MS);
        break;
    case RESURRECT_TOWN: {
        PayAndRefill(RevivalExpLoss(nLevel));
        Close();
        m_bChoiceMade = 1;
        int nWorld = 0, nArea = 0;
        // Without account info the destination stays world 0, area 0.
        if (g_pAccountInfo) {
            GetRevivalTown(g_pAccountInfo->m_byRegion, g_pAccountInfo->m_byMap, &nWorld, &nArea);
            g_pAccountInfo->m_byRegion = BYTE(nWorld);
            g_pAccountInfo->m_byMap = BYTE(nArea);
        }
        s.SendRevivalInTown();
        // Walking is switched off and the sounds are stopped before the map is replaced.
        s.ClearWalkEnabled();
        s.CreateLoadingScreen();
        s.StopAllSounds();
        s.StartLoadingScreen();
        const int bChanged = s.ChangeMap(nWorld, nArea);
        // A refused map ends the loading screen all the same; the player stays where it was.
        s.FinishLoadingScreen();
        // The minimap follows only a successful change, so it keeps matching the loaded terrain.
        if (bChanged) s.ChangeMiniMap(nWorld, nArea);
        s.ReturnScreenFade(RESURRECT_FADE_MS);
        // The fade has already been started when this wait holds the loading screen.
        s.Wait(LOADING_WAIT_MS);
        s.DeleteLoadingScreen();
        break;
    }
    // Costs nothing and sends nothing: the player stays dead, and the HUD's revival button comes
    // back.
    case RESURRECT_WAIT:
        s.RestoreRevivalButton();
        Close();
        s.ReturnScreenFade(RESURRECT_WAIT_FADE_MS);
        break;
    case RESURRECT_POTION:
        if (m_nPotionPosition < 0) return;  // the grey choice does nothing
        PayAndRefill(PotionExpLoss(nLevel));
        Close();
        // The target is the own player's object id, with the inventory position found by Open.
        s.SendRevivePlayer(g_pMyPlayer ? g_pMyPlayer->m_dwObjectId : 0, m_nPotionPosition);
        m_bChoiceMade = 1;
        s.ReturnScreenFade(RESURRECT_FADE_MS);
        break;
    default: break;
    }
}
