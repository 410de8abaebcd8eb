#pragma once
// The log-in scene, the first screen: a 3-D backdrop with drifting clouds, a pulsing logo and a
// flickering light, the account-name and password fields with six buttons, and after a log-in the
// server list of the selected group. It sends the log-in and server-choice requests, watches
// their time-outs and acts on the results of the boxes shown while it is current.

#include "platform/d3dtypes.h"
#include "platform/ddraw.h"
#include "shell/scenes/Scene.h"

class CSceneModel;
class CMapObjectEffect;
class CPointEffect;

// Controls of the scene (ids of the control manager).
enum LOGINBUTTON : int {
    LOGIN_BUTTON_OPTION = 0,
    LOGIN_BUTTON_ACCOUNT = 1,
    LOGIN_BUTTON_LOGIN = 2,
    LOGIN_BUTTON_EXIT = 3,
    LOGIN_BUTTON_CONNECT = 4,
    LOGIN_BUTTON_SRETURN = 5,
    LOGIN_BUTTON_COUNT = 6,
};
enum LOGINEDIT : int {
    LOGIN_EDIT_ACCOUNT = 1,   // plain text
    LOGIN_EDIT_PASSWORD = 2,  // masked
};

constexpr DWORD LOGIN_REQUEST_TIMEOUT_MS = 20000;
constexpr DWORD LOGIN_RESEND_MS = 5000;
constexpr DWORD LOGIN_HELLO_TIMEOUT_MS = 20000;
// Rows per group: group g lists entries 6 g + 1 to 6 g + 6 (its servers 1-6); entry 6 g is
// server 6 of the group before, so entry 0 is never listed.
constexpr int LOGIN_SERVER_ROWS = 6;
constexpr int LOGIN_ROW_TEXT_X = 443;
constexpr int LOGIN_ROW_TEXT_Y = 297;
constexpr int LOGIN_ROW_HEIGHT = 28;
constexpr RECT LOGIN_ROW_HIT = {415, 293, 604, 311};  // row 0; each further row 28 lower

// Row colours of the server list (COLORREF).
constexpr COLORREF SERVER_ROW_CLOSED = 0x9B9B9B;
constexpr COLORREF SERVER_ROW_FULL = 0x0000FF;
constexpr COLORREF SERVER_ROW_SELECTED = 0x00FF00;
constexpr COLORREF SERVER_ROW_OPEN = 0xFFFFFF;

// One untransformed vertex with normal and one texture coordinate (32 bytes).
struct LOGINVERTEX {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(LOGINVERTEX) == 32);

// A textured quad: top-left, top-right, bottom-left, bottom-right, drawn as one strip.
struct LOGINQUAD {
    LOGINVERTEX v[4];
    IDirectDrawSurface7* pTexture;
};

class CLoginScene : public CScene {
public:
    CLoginScene();
    ~CLoginScene() override;

    int Update() override;
    void Render() override;
    void OnMouseMove(HWND hWnd, int nX, int nY, WPARAM wKeys) override;
    void OnLButtonDown(HWND hWnd, int nDblClk, int nX, int nY, WPARAM wKeys) override;
    void OnLButtonUp(HWND hWnd, int nX, int nY, WPARAM wKeys) override;
    void OnLButtonDblClk(HWND hWnd, int nDblClk, int nX, int nY, WPARAM wKeys) override;
    void OnKeyDown(HWND hWnd, WPARAM wVirtKey, int nDown, int nRepeat, UINT nFlags) override;

    // Switches to the server list of the group the log-in answer named; with the send flag it
    // also asks for the game-server entry and marks every server's load unknown.
    void ShowServerList(int bSend);

    void DrawRenderList();
    void DrawClouds();
    void DrawLogo();
    void FlickerLight();

    // The colour of server-table entry nIndex in the list (closed for an entry outside the table).
    COLORREF GetServerRowColor(int nIndex) const;
    // The server-table entry of row nRow of the selected group; -1 when the row shows nothing.
    int GetRowEntry(int nRow) const;
    // 1 when the selected server is in the table, open and below the user limit.
    int IsSelectedServerOpen() const;

    CSceneModel* m_pSceneModel;
    int m_nLogoAlpha;
    short m_nLogoAlphaStep;
    BYTE m_byServerListMode;
    int m_bWaiting;
    DWORD m_dwRequestStart;
    DWORD m_dwLastSend;
    int m_bResendAllowed;
    IDirectDrawSurface7* m_pAccountPanel;
    IDirectDrawSurface7* m_pServerBoard;
    IDirectDrawSurface7* m_pTopFrame;
    IDirectDrawSurface7* m_pBottomFrame;
    WORD m_awStripIndices[4];
    LOGINQUAD m_aCloudQuads[4];
    float m_fCloudWidth;
    float m_fCloudScroll;
    int m_nFirstCloud;
    int m_nEndCloud;
    LOGINQUAD m_aLogoQuads[2];
    LOGINQUAD m_aLogoCoverQuads[2];
    CMapObjectEffect* m_pMapObjectEffect;
    CPointEffect* m_pPointEffect;
    int m_nLastHoveredButton;  // 255 before the first hover
    // Step clocks of the three animations.
    DWORD m_dwLastCloudStep;
    DWORD m_dwLastLogoStep;
    DWORD m_dwLastFlickerStep;
    float m_fFlickerValue;
    float m_fFlickerChange;

private:
    void AddEdits(int nBufferSize, int nMaximum);
    void SetLoginFormControls(int bShown);
    // The LogIn action: reads both fields and sends the request, or shows the empty-field box.
    void TryLogIn(int nAccountTitle, int nAccountText, int nPasswordTitle, int nPasswordText, int nNoticeLine);
    // The Connect action on the selected server (the caller has checked it is open).
    void ConnectSelectedServer(int nNoticeLine);
    void ActOnBoxResult(BYTE byResult, int bByEnter);
    void ShowBox(int nTitleLine, int nTextLine, BYTE byResult);
    // The row under (x, y) of the selected group's list; -1 for none.
    int HitServerRow(int nX, int nY) const;
    void SelectServer(int nServer);
    // The scene's 3-D state, the pictures and the quads (constructor and destructor steps).
    void SetUpLights();
    void LoadPictures();
    void ReleasePictures();
    // Quads nFirst to nEnd - 1, each taken modulo nCount, as strips with their textures.
    void DrawQuads(LOGINQUAD* pQuads, int nCount, int nFirst, int nEnd);
};

// The button pictures ".\Interface\<name>_Normal.dat" and its three siblings; an empty fourth name
// for buttons without a disabled picture.
struct LOGINBUTTONDEF {
    int nId;
    const char* pszName;
    int nX, nY, nWidth, nHeight;
    int bDisabledPicture;
};
extern const LOGINBUTTONDEF g_aLoginButtons[LOGIN_BUTTON_COUNT];
