#pragma once
// What the protocol layer needs of the rest of the client: the account state, the configuration,
// the connect stage, the message box and message table, scenes, the chat channels, the log and the
// main window's queue. The shell installs its implementation with SetNetHost; until then (and in
// tests that install none) a host that does nothing answers.

#include "platform/wintypes.h"

#include <cstddef>

struct NetCharacterSlot {
    DWORD dwCharacterId;
    BYTE byRegion;
    BYTE byMap;
};

class INetHost {
public:
    virtual ~INetHost() = default;

    // --- Any thread (the keep-alive threads ask these).
    virtual int GetCurrentSceneType() { return -1; }  // -1 without a current scene
    virtual BOOL OwnPlayerExists() { return 0; }
    virtual DWORD GetOwnPlayerId() { return 0; }
    virtual BOOL IsTeleportPending() { return 0; }
    // The main window's queue (connect notices, reconnect, WM_DESTROY).
    virtual void PostWindowMessage(UINT /*nMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}

    // --- Main thread: the account state.
    virtual DWORD GetLoginId() { return 0; }
    virtual void SetLoginId(DWORD) {}
    virtual DWORD GetLoginTicket() { return 0; }
    virtual void SetLoginTicket(DWORD) {}
    virtual int GetServerIndex() { return 0; }
    virtual void SetServerIndex(int) {}
    virtual const char* GetAccountName() { return ""; }  // as typed, at most 19 bytes
    virtual const char* GetPassword() { return ""; }
    virtual void SetLoginResult(BYTE) {}
    virtual BOOL GetHelloSeen() { return 0; }
    virtual void SetHelloSeen(BOOL) {}
    virtual void SetReady(BOOL) {}
    virtual BYTE GetWorldEntryPhase() { return 255; }
    virtual void SetRejoinTime(DWORD) {}
    virtual const char* GetGameServerAddress() { return ""; }
    virtual WORD GetGameServerPort() { return 0; }
    virtual void SetGameServer(const char* /*pszAddress*/, WORD /*wPort*/) {}
    virtual DWORD GetJoinValue(int /*nIndex*/) { return 0; }
    virtual void SetJoinValues(DWORD, DWORD) {}
    virtual void SetServerGroupStates(const BYTE* /*pStates*/, size_t /*n*/) {}
    virtual int GetServerGroupState(size_t /*nIndex*/) { return 0; }  // 0 outside the list
    virtual int GetSelectedSlot() { return 1; }  // 1-3 = slot + 1, 0 none
    virtual NetCharacterSlot GetSlot(int /*nSlot*/) { return {}; }
    virtual BYTE GetRegion() { return 0; }
    virtual BYTE GetMap() { return 0; }

    // --- Main thread: the configuration.
    virtual BOOL IsDevelopment() { return 0; }
    virtual BYTE GetVersionMajor() { return 1; }
    virtual BYTE GetVersionMinor() { return 193; }
    virtual void SetVersionAccepted(BOOL) {}
    virtual const char* GetLoginServerAddress() { return "127.0.0.1"; }
    virtual const char* GetDevWorldAddress() { return "127.0.0.1"; }
    // The protocol's ports; a test host moves them to free ones.
    virtual int GetLoginServerPort() { return 6114; }
    virtual int GetWorldServerPort() { return 2000; }
    virtual int GetServerCount() { return 0; }
    virtual const char* GetServerAddress(int /*nEntry*/) { return nullptr; }  // null outside the table
    virtual void SetServerLoad(int /*nEntry*/, int /*nLoad*/) {}
    virtual void SetUserLimit(int) {}
    virtual int GetSelectedGroup() { return 0; }
    virtual int GetSelectedServer() { return 0; }
    virtual void SetSelectedServer(int /*nGroup*/, int /*nServer*/) {}
    virtual void SetNotice(const char*) {}
    virtual void ClearNotice() {}
    virtual void SetConnectStage(int /*nStage*/, int /*nStep*/) {}

    // --- Main thread: screens and channels.
    virtual void ShowMessageBox(int /*nType*/, const char* /*pszTitle*/, const char* /*pszText*/, BYTE /*byId1*/,
                                BYTE /*byId2*/) {}
    virtual const char* GetMessageLine(int /*nLine*/) { return ""; }
    virtual void ChangeScene(int /*nType*/) {}
    virtual void ShowServerList(int /*bSend*/) {}  // CLoginScene::ShowServerList on the log-in scene
    // A refusal or notice given as a chat-log line and a system message in one colour.
    virtual void AddChatNotice(const char* /*pszText*/, COLORREF /*crColor*/) {}
    virtual void SetGuildFoundationResult(const char* /*pszText*/) {}
    virtual void WriteLog(const char* /*pszText*/) {}
    virtual DWORD GetFrameTime() { return 0; }
};

INetHost* GetNetHost();
// Installs a host (null restores the one that does nothing); the caller keeps ownership.
void SetNetHost(INetHost* pHost);
