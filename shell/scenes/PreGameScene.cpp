/*
 * Helper functions that keep no state of their own. They reach the engine through its global
 * managers and work on counters, clocks and quads that the calling scene passes in by pointer.
 * Mouse input runs through a fixed order in which the notice or the message box can take an event
 * before the buttons see it. The cloud helpers treat four quads as a ring: scrolling advances a
 * first and an end index, and drawing maps such running indices back onto the array by modulo.
 * PreGameDrawOverlay needs g_pGraphics to exist.
 */
#include "shell/scenes/PreGameScene.h"

#include "platform/random.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/app/Startup.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/hud/ControlManager.h"
#include "shell/hud/MessageBox.h"
#include "shell/scenes/LoginScene.h"
#include "world/items/ItemTable.h"
#include "world/objects/WorldObject.h"

#include <cstring>
#include <string>

bool PreGameBoxOpen() { return g_pMessageBox && g_pMessageBox->m_bVisible; }
bool PreGameNoticeShown() { return g_pConfig && g_pConfig->HasNotice(); }

void PreGameClearNotice()
{
    if (g_pConfig) g_pConfig->ClearNotice();
}

void PreGameSetNoticeLine(int nLine)
{
    if (g_pConfig) g_pConfig->SetNotice(MessageLine(nLine));
}

void PreGamePlaySound(int nIndex)
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(nIndex);
}

IDirect3DDevice7* PreGameDevice() { return g_pGraphics ? g_pGraphics->GetDevice() : nullptr; }

void PreGamePostDestroy()
{
    // PostMessage only queues the message, so the calling handler finishes before the window
    // procedure sees it.
    if (g_hWnd) PostMessage(g_hWnd, WM_DESTROY, 0, 0);
}

void PreGameFocusMainWindow()
{
    if (g_hWnd) SetFocus(g_hWnd);
}

// Null stands for three cases alike: no control manager, no box with this id, or a box without a
// window.
HWND PreGameEditWindow(int nId)
{
    CEditBox* pBox = g_pControlManager ? g_pControlManager->FindEdit(nId) : nullptr;
    return pBox ? pBox->m_hEdit : nullptr;
}

void PreGameReadField(int nId, char* pszOut, int nSize)
{
    // Cleared first so that a missing box or edit window leaves an empty string. nSize must not be
    // negative, since the cast would turn it into a huge length.
    std::memset(pszOut, 0, size_t(nSize));
    CEditBox* pBox = g_pControlManager ? g_pControlManager->FindEdit(nId) : nullptr;
    if (!pBox || !pBox->m_hEdit) return;
    // The whole text the box accepted: a count of the limit - 2 would drop its last characters.
    pBox->GetText(pszOut, nSize);
}

void PreGameAddButton(const char* pszName, int nId, int nX, int nY, int nWidth, int nHeight, int bDisabledPicture,
                      int bShow)
{
    if (!g_pControlManager) return;
    const std::string base = std::string(".\\Interface\\") + pszName;
    // These strings own the text that apszNames points into, so they must stay alive until
    // AddButton returns. Without a disabled picture the fourth name is empty, but four names are
    // still passed.
    const std::string names[4] = {base + "_Normal.dat", base + "_Up.dat", base + "_Down.dat",
                                  bDisabledPicture ? base + "_noActive.dat" : std::string()};
    const char* apszNames[4] = {names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str()};
    g_pControlManager->AddButton(apszNames, 4, nId, nX, nY, nWidth, nHeight, bShow);
}

void PreGameReleaseSurface(IDirectDrawSurface7*& pSurface)
{
    if (pSurface) pSurface->Release();
    // Cleared through the reference, so a second call on the same member does nothing.
    pSurface = nullptr;
}

LOGINQUAD PreGameMakeQuad(float fLeft, float fRight, float fTop, float fBottom, float fZ)
{
    LOGINQUAD q{};
    // Corner order is top left, top right, bottom left, bottom right. Bit 0 of i gives the
    // texture's u and bit 1 its v: corner 2 gets u 0 and v 1. Index lists for the quad depend on
    // this order.
    const float afX[4] = {fLeft, fRight, fLeft, fRight};
    const float afY[4] = {fTop, fTop, fBottom, fBottom};
    for (int i = 0; i < 4; ++i) q.v[i] = LOGINVERTEX{afX[i], afY[i], fZ, 0, 0, -1, float(i & 1), float(i >> 1)};
    return q;
}

void PreGameDrawQuads(const LOGINQUAD* pQuads, int nCount, int nFirst, int nEnd, const WORD* pwStripIndices)
{
    IDirect3DDevice7* pDevice = PreGameDevice();
    if (!pDevice) return;
    for (int i = nFirst; i < nEnd; ++i) {
        // The indices may run on past nCount: with nCount 4, nFirst 5 and nEnd 9 the quads drawn
        // are 1, 2, 3 and 0. nCount must not be 0 and nFirst not negative.
        const LOGINQUAD& quad = pQuads[i % nCount];
        pDevice->SetTexture(0, quad.pTexture);
        // Four indices make a strip of two triangles. The casts are needed because the Direct3D 7
        // call takes pointers to non-const data.
        pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, const_cast<LOGINVERTEX*>(quad.v), 4,
                                      const_cast<WORD*>(pwStripIndices), 4, 0);
    }
}

void PreGameScrollClouds(const PREGAMECLOUDS& clouds, float fStep)
{
    // Expects the quads to stand one fWidth apart. With a width of 100 and left edges at 0, 100,
    // 200 and 300, a scroll of 100 puts them at -100, 0, 100 and 200; the first then jumps by 400
    // to 300, right behind the last.
    for (int k = 0; k < 4; ++k)
        for (LOGINVERTEX& v : clouds.pQuads[k].v) v.x -= fStep;
    *clouds.pfScroll += fStep;
    if (*clouds.pfScroll < clouds.fWidth) return;
    *clouds.pfScroll = 0;
    // Must use *pnFirst before it is raised below, as it still names the leftmost quad here.
    for (LOGINVERTEX& v : clouds.pQuads[*clouds.pnFirst % 4].v) v.x += 4 * clouds.fWidth;
    // Both ends advance together, so the number of quads between them stays the same.
    ++*clouds.pnFirst;
    ++*clouds.pnEnd;
}

bool PreGameStepDue(DWORD* pdwLast, DWORD dwStepMs)
{
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
    // 0x10 is 32. An elapsed time equal to dwStepMs is not yet due. The clock restarts at the
    // current frame, so a late frame yields one step and missed ones are not made up.
    if (g_dwFrameTime - *pdwLast <= dwStepMs) return false;
    *pdwLast = g_dwFrameTime;
    return true;
}

void PreGameFlicker(int nLight, float* pfValue, float* pfChange)
{
    IDirect3DDevice7* pDevice = PreGameDevice();
    D3DLIGHT7 light{};
    // Reads the whole light back first, so that its position, range and other settings survive
    // SetLight; only the diffuse red, green and blue change.
    if (pDevice) pDevice->GetLight(DWORD(nLight), &light);
    *pfValue += *pfChange;
    // The new speed is 0.025, 0.05 or 0.075, but it is used only when a bound is passed. Between
    // the bounds the old speed goes on.
    const float fChange = float(Rand() % 3 + 1) * 0.025f;
    // Passing a bound clamps the value and turns the direction: 0.88 with a change of 0.05 gives
    // 0.93, is set to 0.9 and falls from the next step on.
    if (*pfValue > 0.9f) {
        *pfValue = 0.9f;
        *pfChange = -fChange;
    } else if (*pfValue < 0.6f) {
        *pfValue = 0.6f;
        *pfChange = fChange;
    }
    light.dcvDiffuse.r = *pfValue;
    light.dcvDiffuse.g = *pfValue;
    // Less blue than red and green gives a yellowish light: at 0.9 blue is 0.63.
    light.dcvDiffuse.b = 0.7f * *pfValue;
    if (pDevice) pDevice->SetLight(DWORD(nLight), &light);
}

void PreGameMouseMove(int nX, int nY, int* pnLastHovered)
{
    if (g_pMouse) {
        // A busy mouse drops the whole move: neither the box nor the hover sound hears of it.
        if (g_pMouse->m_bBusy) return;
        // The cursor follows on the front at once, not only with the next frame.
        g_pMouse->SetPosition(nX, nY);
        g_pMouse->DrawFront();
    }
    // Returns before the hover test, so *pnLastHovered keeps its value from before the box opened.
    if (PreGameBoxOpen()) {
        g_pMessageBox->OnMouseMove(nX, nY);
        return;
    }
    const int nHovered = g_pControlManager ? g_pControlManager->GetHoveredButton() : -1;
    // Leaving a button stores -1, which is why coming back onto the same button sounds again.
    if (nHovered == *pnLastHovered) return;
    *pnLastHovered = nHovered;
    if (nHovered != -1) PreGamePlaySound(PREGAME_SOUND_HOVER);
}

bool PreGameLButtonDown(int nX, int nY)
{
    // The notice is only tested here, not cleared; false tells the scene to leave the press alone.
    if (PreGameNoticeShown()) return false;
    if (PreGameBoxOpen()) {
        g_pMessageBox->OnLButtonDown(nX, nY);
        return false;
    }
    // A button's draw latches the press only in the next frame, so the button under the mouse is
    // the one going down now.
    if (g_pControlManager &&
        (g_pControlManager->GetClickedButton() != -1 || g_pControlManager->GetHoveredButton() != -1))
        PreGamePlaySound(PREGAME_SOUND_PRESS);
    return true;
}

void PreGameClearClicks(int nButtonCount)
{
    // Relies on the scene numbering its buttons from 0 without gaps.
    if (g_pControlManager)
        for (int nId = 0; nId < nButtonCount; ++nId) g_pControlManager->SetButtonClicked(nId, 0);
}

void PreGameDrawOverlay(IDirectDrawSurface7* pTopFrame, IDirectDrawSurface7* pBottomFrame)
{
    // The order sets what covers what: the box goes over the controls, and the frame bars over
    // both.
    if (g_pControlManager) g_pControlManager->Render();
    if (g_pMessageBox) g_pMessageBox->Render();
    // One source rectangle serves both bars. The lower one starts at 685 and ends at 685 + 83 =
    // 768, the bottom of a 1024 by 768 screen.
    RECT rcFrame = {0, 0, 1024, 83};
    g_pGraphics->BltFast(0, 0, pTopFrame, &rcFrame, 0);
    g_pGraphics->BltFast(0, 685, pBottomFrame, &rcFrame, 0);
}

void PreGameLoadPicture(const char* pszFile, IDirectDrawSurface7** ppSurface)
{
    // A failed load is logged and nothing more, so the scene goes on without that picture. Without
    // g_pGraphics nothing is loaded or logged.
    if (g_pGraphics && !g_pGraphics->LoadImage(pszFile, ppSurface, nullptr, nullptr, 1, 1))
        WriteLog(nullptr, 1, "%s cannot be opened.\n", pszFile);
}

void PreGameLoadCloudTextures(LOGINQUAD* pQuads)
{
    static constexpr const char* kCloudTextures[4] = {".\\Interface\\c1.dat", ".\\Interface\\c2.dat",
                                                       ".\\Interface\\c3.dat", ".\\Interface\\c4.dat"};
    if (!g_pGraphics) return;
    for (int k = 0; k < 4; ++k) g_pGraphics->LoadKeyedTexture(kCloudTextures[k], &pQuads[k].pTexture);
}

void PreGameSetBaseMaterial(IDirect3DDevice7* pDevice)
{
    // Without a table or a material 0, the device keeps the material it had.
    if (g_pItemTable)
        if (const D3DMATERIAL7* pMaterial = g_pItemTable->GetMaterial(0)) pDevice->SetMaterial(pMaterial);
}

void PreGameDrawRenderList()
{
    if (!g_pRenderList) return;
    g_pRenderList->ForEach([](CWorldObject* pObject) { pObject->Render(); });
    // Must follow the drawing. Objects have to be entered again for the next frame.
    g_pRenderList->Reset();
}
