/*
 * Carries the protocol layer's requests to the shell's scenes, windows and configuration. Methods
 * that need a global object look it up on each call; if it is absent they do nothing or return a
 * fallback, so a server message may arrive in the wrong scene or during shutdown. InitApplication
 * installs the one host object before it creates the network client, so the host is in place when
 * the first message comes.
 */
#include "shell/app/NetHost.h"

#include "net/nethost.h"
#include "platform/window.h"
#include "shell/app/Startup.h"
#include "shell/core/frameglobals.h"
#include "shell/config/config.h"
#include "shell/hud/MessageBox.h"
#include "shell/scenes/CharSelectScene.h"
#include "shell/scenes/GameScene.h"
#include "shell/scenes/LoginScene.h"
#include "shell/scenes/Scene.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

namespace {

class CShellNetHost : public INetHost {
public:
    // -1 reports that there is no current scene.
    int GetCurrentSceneType() override { return g_pCurrentScene ? g_pCurrentScene->m_nSceneType : -1; }
    // The leading :: selects the free function; without it the method would call itself without
    // end. SetConnectStage below needs it for the same reason.
    void ChangeScene(int nType) override { ::ChangeScene(nType); }
    void ShowServerList(int bSend) override
    {
        if (g_pLoginScene) g_pLoginScene->ShowServerList(bSend);
    }
    void ShowMessageBox(int nType, const char* pszTitle, const char* pszText, BYTE byId1, BYTE byId2) override
    {
        if (g_pMessageBox) g_pMessageBox->Show(nType, pszTitle, pszText, byId1, byId2);
    }
    void OnCharacterSlotsCleared() override
    {
        if (g_pCharSelectScene) g_pCharSelectScene->ClearSelection();
    }
    void OnCharacterArranged(int nSelected) override
    {
        if (!g_pCharSelectScene) return;
        // The slot is stored first, so the arrangement runs with the new selection in place.
        g_pCharSelectScene->m_nSelectedSlot = nSelected;
        g_pCharSelectScene->ArrangeCharacters();
    }
    void SetPreviewMotion(int nPreview, int nMotion) override
    {
        if (g_pCharSelectScene) g_pCharSelectScene->SetMotion(CCharSelectScene::GetPreview(nPreview), nMotion);
    }
    void RemoveSelectionMarker() override
    {
        if (g_pCharSelectScene) g_pCharSelectScene->RemoveSelectionMarker();
    }
    BOOL OwnPlayerExists() override { return g_pMyPlayer ? 1 : 0; }
    DWORD GetOwnPlayerId() override { return g_pMyPlayer ? g_pMyPlayer->m_dwObjectId : 0; }
    void AddChatNotice(const char* pszText, COLORREF crColor) override
    {
        if (g_pUIWndMng) g_pUIWndMng->m_SysChat.AddBoth(pszText, crColor);
    }
    void SetGuildFoundationResult(const char* pszText) override
    {
        if (g_pUIWndMng) g_pUIWndMng->m_GuildCreate.SetStatus(pszText);
    }
    void ShowNotice(const char* pszText, int bDecorated) override
    {
        // The type test is what makes the unchecked static_cast valid. In another scene the notice
        // is dropped, not kept for later.
        if (g_pCurrentScene && g_pCurrentScene->m_nSceneType == SCENE_GAME)
            static_cast<CGameScene*>(g_pCurrentScene)->m_StatusBar.SetNotice(pszText, bDecorated != 0);
    }
    void SetConnectStage(int nStage, int nStep) override { ::SetConnectStage(nStage, nStep); }
    void PostWindowMessage(UINT nMsg, WPARAM wParam, LPARAM lParam) override
    {
        // Posting only queues the message, so whatever lParam refers to must still be valid when
        // the message loop delivers it.
        if (HWND hWnd = g_hWnd) PostMessage(hWnd, nMsg, wParam, lParam);
    }
    // The development servers run where the configured log-in server runs.
    const char* GetDevLoginAddress() override { return LoginAddress(); }
    const char* GetDevWorldAddress() override { return LoginAddress(); }
    int GetLoginServerPort() override { return g_pConfig ? g_pConfig->m_nLoginServerPort : LOGIN_SERVER_PORT; }
    int GetWorldServerPort() override { return g_pConfig ? g_pConfig->m_nWorldServerPort : WORLD_SERVER_PORT; }

private:
    static const char* LoginAddress()
    {
        // An empty configured address counts as unset and yields the default. Otherwise the
        // pointer belongs to the configuration and must not be used after g_pConfig is deleted.
        return g_pConfig && g_pConfig->m_szLoginServerAddress[0] ? g_pConfig->m_szLoginServerAddress
                                                                 : DEFAULT_LOGIN_SERVER_ADDRESS;
    }
};

// SetNetHost is given this object's address, so it needs static lifetime.
CShellNetHost s_Host;

}  // namespace

void InstallShellNetHost()
{
    SetNetHost(&s_Host);
}
