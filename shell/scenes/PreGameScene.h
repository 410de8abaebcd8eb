#pragma once
// What the log-in and character-select scenes share: the message box and notice tests, sounds,
// the main window, their edit fields, the textured quads of their backdrops and step clocks.

#include "platform/d3ddevice.h"
#include "platform/d3dtypes.h"
#include "platform/ddraw.h"
#include "platform/wintypes.h"

#include <cstddef>

struct LOGINQUAD;

// The interface sounds of both scenes: the mouse coming onto a button, and a press.
constexpr int PREGAME_SOUND_HOVER = 6;
constexpr int PREGAME_SOUND_PRESS = 7;

bool PreGameBoxOpen();
bool PreGameNoticeShown();
void PreGameClearNotice();
void PreGameSetNoticeLine(int nLine);
void PreGamePlaySound(int nIndex);
IDirect3DDevice7* PreGameDevice();
void PreGamePostDestroy();
void PreGameFocusMainWindow();
HWND PreGameEditWindow(int nId);
// Reads an edit box's whole text, terminated and cut to fit (never inside a double-byte
// character), into a buffer of nSize.
void PreGameReadField(int nId, char* pszOut, int nSize);
// An image button of ".\Interface\<name>_Normal.dat", "_Up.dat", "_Down.dat" and, with
// bDisabledPicture, "_noActive.dat".
void PreGameAddButton(const char* pszName, int nId, int nX, int nY, int nWidth, int nHeight, int bDisabledPicture,
                      int bShow);
void PreGameReleaseSurface(IDirectDrawSurface7*& pSurface);
// A quad from its left, right, top and bottom at depth fZ, facing the camera.
LOGINQUAD PreGameMakeQuad(float fLeft, float fRight, float fTop, float fBottom, float fZ);
// Quads nFirst to nEnd - 1, each taken modulo nCount, as strips with their textures.
void PreGameDrawQuads(const LOGINQUAD* pQuads, int nCount, int nFirst, int nEnd, const WORD* pwStripIndices);
// The clouds' drift: every step all quads move left; a quad that has scrolled a whole width out
// moves behind the last one.
struct PREGAMECLOUDS {
    LOGINQUAD* pQuads;  // four
    float fWidth;
    float* pfScroll;
    int* pnFirst;
    int* pnEnd;
};
void PreGameScrollClouds(const PREGAMECLOUDS& clouds, float fStep);
// Whether a step of more than dwStepMs has passed since *pdwLast; the step then starts now.
bool PreGameStepDue(DWORD* pdwLast, DWORD dwStepMs);
// The flicker of a scene's torch light: one step of the value between 0.6 and 0.9 onto light nLight.
void PreGameFlicker(int nLight, float* pfValue, float* pfChange);

// The mouse moved: the cursor follows at once; the open box takes the move; else a button newly
// under the mouse sounds (*pnLastHovered keeps the last one).
void PreGameMouseMove(int nX, int nY, int* pnLastHovered);
// A left press: the notice takes it (false); the open box takes it (false); else a press on a
// button sounds and the scene goes on with the press (true).
bool PreGameLButtonDown(int nX, int nY);
// Unlatches the presses of the scene's buttons 0 to nButtonCount - 1.
void PreGameClearClicks(int nButtonCount);
// The top of every frame: the controls, the message box and the two frame pictures.
void PreGameDrawOverlay(IDirectDrawSurface7* pTopFrame, IDirectDrawSurface7* pBottomFrame);

// One picture of a scene: the member it loads into and its file.
template <class TScene> struct PREGAMEPICTURE {
    IDirectDrawSurface7* TScene::*pMember;
    const char* pszFile;
};
// Loads a picture; a file that cannot be opened is logged.
void PreGameLoadPicture(const char* pszFile, IDirectDrawSurface7** ppSurface);
template <class TScene, size_t N> void PreGameLoadPictures(TScene& scene, const PREGAMEPICTURE<TScene> (&pictures)[N])
{
    for (const PREGAMEPICTURE<TScene>& picture : pictures) PreGameLoadPicture(picture.pszFile, &(scene.*picture.pMember));
}
template <class TScene, size_t N>
void PreGameReleasePictures(TScene& scene, const PREGAMEPICTURE<TScene> (&pictures)[N])
{
    for (const PREGAMEPICTURE<TScene>& picture : pictures) PreGameReleaseSurface(scene.*picture.pMember);
}
// The four cloud pictures, one onto each of the four quads.
void PreGameLoadCloudTextures(LOGINQUAD* pQuads);
// Material 0 of the item table, which the backdrops and quads are drawn with.
void PreGameSetBaseMaterial(IDirect3DDevice7* pDevice);
// Draws what the render list holds this frame and empties it.
void PreGameDrawRenderList();
// An effect the scene owns: released, deleted and forgotten.
template <class TEffect> void PreGameDeleteEffect(TEffect*& pEffect)
{
    if (!pEffect) return;
    pEffect->Release();
    delete pEffect;
    pEffect = nullptr;
}
