#pragma once
// What the protocol layer needs of parts of the client that are not its own and not built yet:
// the scenes, the message box, the own player, the chat channels, the connect stage globals and the
// main window's queue. The shell installs its implementation with SetNetHost; until then (and in
// tests that install none) a host that does nothing answers. Every call is made on the main thread.

#include "net/loginroad.h"
#include "platform/wintypes.h"

class INetHost {
public:
    virtual ~INetHost() = default;

    virtual int GetCurrentSceneType() { return -1; }  // -1 without a current scene
    virtual void ChangeScene(int /*nType*/) {}
    virtual void ShowServerList(int /*bSend*/) {}  // CLoginScene::ShowServerList on the log-in scene
    virtual void ShowMessageBox(int /*nType*/, const char* /*pszTitle*/, const char* /*pszText*/, BYTE /*byId1*/,
                                BYTE /*byId2*/) {}
    virtual BOOL OwnPlayerExists() { return 0; }
    virtual DWORD GetOwnPlayerId() { return 0; }
    // A refusal or notice given as a chat-log line and a system message in one colour.
    virtual void AddChatNotice(const char* /*pszText*/, COLORREF /*crColor*/) {}
    virtual void SetGuildFoundationResult(const char* /*pszText*/) {}
    // The world scene's announcement band shows the text for a while, with its decorations or not.
    virtual void ShowNotice(const char* /*pszText*/, int /*bDecorated*/) {}
    // g_nConnectStage and g_nConnectStep.
    virtual void SetConnectStage(int /*nStage*/, int /*nStep*/) {}
    // The main window's queue (reconnect, WM_DESTROY; the sockets post their connect notices to the
    // client's window themselves). By default the message goes to the window the network client
    // was started with.
    virtual void PostWindowMessage(UINT nMsg, WPARAM wParam, LPARAM lParam);

    // The character-select scene, when it is current: the slots were cleared (no slot selected);
    // slot nSelected (slot + 1) is now the selected one, so the previews are placed again, the
    // selected one plays its selected motion and the selection marker moves to it; a preview
    // (object id slot + 1) plays a motion; the selection marker goes.
    virtual void OnCharacterSlotsCleared() {}
    virtual void OnCharacterArranged(int /*nSelected*/) {}
    virtual void SetPreviewMotion(int /*nPreview*/, int /*nMotion*/) {}
    virtual void RemoveSelectionMarker() {}

    // Deployment settings of the development setup, and the protocol's ports (a test host moves
    // them to free ones).
    virtual const char* GetDevLoginAddress() { return "127.0.0.1"; }
    virtual const char* GetDevWorldAddress() { return "127.0.0.1"; }
    virtual int GetLoginServerPort() { return LOGIN_SERVER_PORT; }
    virtual int GetWorldServerPort() { return WORLD_SERVER_PORT; }
};

INetHost* GetNetHost();
// Installs a host (null restores the one that does nothing); the caller keeps ownership.
void SetNetHost(INetHost* pHost);
