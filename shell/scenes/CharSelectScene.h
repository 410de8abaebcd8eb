#pragma once
// The character-select scene: the account's characters (at most three) stand in a 3-D backdrop as
// preview players (object ids 1-3); the player picks one, starts the game with it, deletes it,
// creates a new one (gender, class, name) or goes back to the server list. When the game server
// accepts the join, the scene hands over to the world through the loading screen.

#include "platform/d3dtypes.h"
#include "platform/ddraw.h"
#include "shell/scenes/LoginScene.h"
#include "shell/scenes/Scene.h"

#include <memory>
#include <string>

class CPlayer;
class COtherPlayer;

enum CHARSELECTBUTTON : int {
    CHARSEL_BUTTON_START = 0,
    CHARSEL_BUTTON_DELETE = 1,
    CHARSEL_BUTTON_NEW = 2,
    CHARSEL_BUTTON_RETURN = 3,
    CHARSEL_BUTTON_MAN = 4,
    CHARSEL_BUTTON_WOMAN = 5,
    CHARSEL_BUTTON_CLASS_W = 6,
    CHARSEL_BUTTON_CLASS_R = 7,
    CHARSEL_BUTTON_CLASS_M = 8,
    CHARSEL_BUTTON_CONFIRM = 9,
    CHARSEL_BUTTON_CANCEL = 10,
    CHARSEL_BUTTON_COUNT = 11,
};
constexpr int CHARSEL_EDIT_NAME = 3;
constexpr DWORD CHARSEL_WAIT_MS = 15000;
constexpr BYTE CHARSEL_RESULT_DELETE = 7;

// Preview motions: 0 standing, 1 hovered (then 2), 3 selected (then 4), 5 deselected (then 0).
enum PREVIEWMOTION : int {
    PREVIEW_STAND = 0,
    PREVIEW_HOVER = 1,
    PREVIEW_HOVERED = 2,
    PREVIEW_SELECT = 3,
    PREVIEW_SELECTED = 4,
    PREVIEW_DESELECT = 5,
};

// What CheckName decides about a name: 0 accepted, else the title and text lines of its box.
struct NAMECHECK {
    int nTitleLine;
    int nTextLine;
};
// The rules of a new character's name (code page 949): not empty; no blank; no square brackets;
// none of the bytes that make unsafe file names (\ / : * ? " < > | and control bytes), since the
// name becomes part of the character's file names; every character a Hangul syllable or below
// 0x80.
NAMECHECK CheckNameText(const char* pszName);
// The motion an animation settles into when it ends.
int SettledMotion(int nMotion);

class CCharSelectScene : public CScene {
public:
    CCharSelectScene();
    ~CCharSelectScene() override;

    int Update() override;
    void Render() override;
    void OnMouseMove(HWND hWnd, int nX, int nY, WPARAM wKeys) override;
    void OnLButtonDown(HWND hWnd, int nDblClk, int nX, int nY, WPARAM wKeys) override;
    void OnLButtonUp(HWND hWnd, int nX, int nY, WPARAM wKeys) override;
    void OnKeyDown(HWND hWnd, WPARAM wVirtKey, int nDown, int nRepeat, UINT nFlags) override;

    // The character-list messages: the slots were cleared; a slot was filled and selected.
    void ClearSelection();
    void ArrangeCharacters();
    void SetMotion(CPlayer* pPreview, int nMotion);
    void RemoveSelectionMarker();
    // The preview player of a selected or hovered slot value (1-3); null for none.
    static CPlayer* GetPreview(int nSlotValue);

    int CheckName();
    void SettleMotion(CPlayer* pPreview);
    void AnimatePreview(CPlayer* pPreview);
    void UpdatePreviews();
    void DrawPreviews();
    void DrawClouds();
    void FlickerLight();
    void BuildCreatePreview();
    void DrawCreatePreview();

    // The buttons by character count (normal mode).
    void EnableButtons();
    void StartGame(int nRefusalTitle, int nRefusalText, int nNoticeLine);

    CSceneModel* m_pSceneModel = nullptr;
    int m_nSelectedSlot = 0;  // 1-3, 0 none
    int m_nHoveredSlot = 0;
    int m_bWaiting = 0;
    DWORD m_dwWaitStart = 0;
    D3DLIGHT7 m_SceneLight{};
    DWORD m_dwCreateClock = 0;
    BYTE m_byCreateFrame = 0;
    std::unique_ptr<COtherPlayer> m_pCreatePreview;
    IDirectDrawSurface7* m_pSelectPlane = nullptr;
    IDirectDrawSurface7* m_pCharacterPlane = nullptr;
    IDirectDrawSurface7* m_pKindImage = nullptr;
    IDirectDrawSurface7* m_pTopFrame = nullptr;
    IDirectDrawSurface7* m_pBottomFrame = nullptr;
    WORD m_awStripIndices[4] = {0, 1, 2, 3};
    LOGINQUAD m_aCloudQuads[4] = {};
    float m_fCloudWidth = 4700.0f;
    float m_fCloudScroll = 0;
    int m_nFirstCloud = 0;
    int m_nEndCloud = 4;
    CMapObjectEffect* m_pMapObjectEffect = nullptr;
    CPointEffect* m_pMarker = nullptr;
    int m_nLastHoveredButton = 255;
    DWORD m_dwLastCloudStep = 0;
    DWORD m_dwLastFlickerStep = 0;
    float m_fFlickerValue = 0.6f;
    float m_fFlickerChange = 0.05f;

private:
    void ShowBox(int nType, int nTitleLine, const char* pszText, BYTE byId1, BYTE byId2 = 0);
    void SetCreateMode(int bOn);
    void SelectPreview(int nSlotValue);
    void PlaceMarker();
    void ActOnBoxResult(BYTE byResult, int bByEnter);
};

// Scene-wide choices, also read by the create preview.
extern BYTE g_byCreateMode;
extern int g_nCreateGender;  // 0 man, 1 woman
extern int g_nCreateClass;   // 0, 1, 2
