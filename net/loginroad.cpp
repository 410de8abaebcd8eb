#include "net/loginroad.h"

#include "net/gameclient.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "net/payloadreader.h"
#include "platform/clock.h"
#include "platform/winmsg.h"

#include <string>

namespace {

constexpr int SCENE_CHARACTER_SELECT = 1;
constexpr int SCENE_WORLD = 2;
constexpr BYTE BOX_OK = 1;
constexpr BYTE BOX_YES_NO = 2;
constexpr DWORD HELLO_ANSWER_DELAY_MS = 1000;

INetHost* Host() { return GetNetHost(); }

// Queues a request, or sends it at once; 0 without a client.
int Queue(const CMsgBuilder& msg, BOOL bWipe = 0)
{
    return g_pNetClient && msg.Ok() ? g_pNetClient->PostPacket(msg.Data(), msg.Size(), bWipe) : 0;
}

int SendNow(const CMsgBuilder& msg)
{
    return g_pNetClient && msg.Ok() ? g_pNetClient->SendPacketNow(msg.Data(), msg.Size()) : 0;
}

void ShowLines(BYTE byType, int nTitleLine, int nTextLine, BYTE byId1, BYTE byId2 = 0)
{
    INetHost* pHost = Host();
    const std::string title = pHost->GetMessageLine(nTitleLine);
    pHost->ShowMessageBox(byType, title.c_str(), pHost->GetMessageLine(nTextLine), byId1, byId2);
}

void LogShort(const char* pszMessage)
{
    const std::string line = std::string("short message ignored: ") + pszMessage;
    Host()->WriteLog(line.c_str());
}

int ConnectTo(const char* pszAddress, int nPort)
{
    if (!g_pNetClient) return 0;
    if (g_pNetClient->Connect(pszAddress, nPort)) return 1;
    Host()->WriteLog((std::string("connect refused: ") + (pszAddress ? pszAddress : "")).c_str());
    return 0;
}

void CloseForMigration()
{
    if (g_pNetClient) g_pNetClient->Disconnect();
}

}  // namespace

DWORD GetRequestId()
{
    INetHost* pHost = Host();
    if (pHost->OwnPlayerExists()) return pHost->GetOwnPlayerId();
    const int nSelected = pHost->GetSelectedSlot();
    return nSelected >= 1 && nSelected <= 3 ? pHost->GetSlot(nSelected - 1).dwCharacterId : 0;
}

// --- Senders ------------------------------------------------------------------------------------

int SendLoginMsg()
{
    INetHost* pHost = Host();
    const char* pszName = pHost->GetAccountName();
    const char* pszPassword = pHost->GetPassword();
    if (!pszName || !pszPassword || !*pszName || !*pszPassword) return 0;
    CMsgBuilder msg(TSMSG_LOGIN, pHost->GetLoginId());
    msg.Name(pszName, NAME_FIELD_SIZE).Name(pszPassword, NAME_FIELD_SIZE);
    return Queue(msg, 1);  // the frame buffer is wiped once sent; the builder wipes itself
}

int SendVersionMsg(BYTE byMajor, BYTE byMinor)
{
    CMsgBuilder msg(TSMSG_VERSION, GetRequestId());
    msg.U8(1).U8(byMajor).U8(byMinor);
    return Queue(msg);
}

int SendForceLoginMsg()
{
    INetHost* pHost = Host();
    if (pHost->IsDevelopment()) pHost->SetServerIndex(0);
    CMsgBuilder msg(TSMSG_FORCE_LOGIN, pHost->GetLoginId());
    msg.U32(pHost->GetLoginTicket()).U8(static_cast<BYTE>(pHost->GetServerIndex()));
    return Queue(msg);
}

int SendGameServerLoginMsg(DWORD dwTicket)
{
    CMsgBuilder msg(TSMSG_GAME_SERVER_LOGIN, GetRequestId());
    msg.U32(dwTicket);
    return Queue(msg);
}

int SendGameServerEnterMsg()
{
    INetHost* pHost = Host();
    CMsgBuilder msg(TSMSG_GAME_SERVER_ENTER, GetRequestId());
    msg.U32(pHost->GetLoginTicket()).U32(pHost->GetJoinValue(1)).U32(pHost->GetJoinValue(2));
    return Queue(msg);
}

int SendMigrationRequestMsg(DWORD dwTicket, int nStage, int bA, int bB, int bC, int bD)
{
    const BYTE byStage = static_cast<BYTE>((nStage & 3) | (bA ? 0x04 : 0) | (bB ? 0x08 : 0) | (bC ? 0x10 : 0) |
                                           (bD ? 0x20 : 0));
    CMsgBuilder msg(TSMSG_MIGRATION_REQUEST, GetRequestId());
    msg.U32(dwTicket).U8(byStage);
    if (!Queue(msg)) return 0;
    g_pNetClient->FlushSend();
    return 1;
}

int SendDisconnectMsg(WORD wValue)
{
    CMsgBuilder msg(TSMSG_DISCONNECT, GetRequestId());
    msg.U16(wValue);
    return SendNow(msg);
}

int SendSelectCharacterMsg()
{
    INetHost* pHost = Host();
    const int nSelected = pHost->GetSelectedSlot();
    const NetCharacterSlot slot = nSelected >= 1 && nSelected <= 3 ? pHost->GetSlot(nSelected - 1) : NetCharacterSlot{};
    CMsgBuilder msg(TSMSG_SELECT_CHARACTER, GetRequestId());
    msg.U8(slot.byRegion).U8(slot.byMap);
    return Queue(msg);
}

int JoinGame()
{
    INetHost* pHost = Host();
    const int nSelected = pHost->GetSelectedSlot();
    const NetCharacterSlot slot = nSelected >= 1 && nSelected <= 3 ? pHost->GetSlot(nSelected - 1) : NetCharacterSlot{};
    CMsgBuilder msg(TSMSG_JOIN_GAME, GetRequestId());
    msg.U32(slot.dwCharacterId).Name(pHost->GetAccountName(), 80).U8(slot.byRegion).U8(slot.byMap);
    msg.U32(pHost->GetJoinValue(1)).U32(pHost->GetJoinValue(2));
    return SendNow(msg);
}

int SendMigrationJoinGameMsg()
{
    INetHost* pHost = Host();
    CMsgBuilder msg(TSMSG_MIGRATION_JOIN_GAME, GetRequestId());
    msg.U32(pHost->GetOwnPlayerId()).Name(pHost->GetAccountName(), NAME_FIELD_SIZE);
    msg.U8(pHost->GetRegion()).U8(pHost->GetMap());
    return SendNow(msg);
}

int SendAliveMsg()
{
    CMsgBuilder msg(TSMSG_ALIVE, GetRequestId());
    return SendNow(msg);
}

int SendCharacterAliveMsg()
{
    INetHost* pHost = Host();
    if (!pHost->OwnPlayerExists() || pHost->IsTeleportPending()) return 0;
    CMsgBuilder msg(TSMSG_CHARACTER_ALIVE, GetRequestId());
    msg.U32(pHost->GetOwnPlayerId());
    return SendNow(msg);
}

// --- Connections --------------------------------------------------------------------------------

int ConnectToLoginServer() { return ConnectTo(Host()->GetLoginServerAddress(), Host()->GetLoginServerPort()); }

int ConnectToWorldServer()
{
    INetHost* pHost = Host();
    if (pHost->IsDevelopment()) return ConnectTo(pHost->GetDevWorldAddress(), DEV_SERVER_PORT);
    const int nEntry = pHost->GetSelectedGroup() * 6 + pHost->GetSelectedServer();
    const char* pszAddress = pHost->GetServerAddress(nEntry);
    if (!pszAddress) {
        // A server outside the table fails like a connect that found no server.
        pHost->WriteLog(("world server " + std::to_string(nEntry) + " is not in the server table").c_str());
        pHost->PostWindowMessage(WM_RECONNECT, 0, 0);
        return 0;
    }
    return ConnectTo(pszAddress, pHost->GetWorldServerPort());
}

int ConnectToGameServer() { return ConnectTo(Host()->GetGameServerAddress(), Host()->GetGameServerPort()); }

// --- Handlers -----------------------------------------------------------------------------------

void Receive_TS_PermitConnect(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const DWORD dwHelloId = reader.Id();
    const BYTE byStep = reader.U8At(8);
    if (!reader.Ok()) return LogShort("TSMSG_PERMIT_CONNECT");
    INetHost* pHost = Host();
    switch (byStep) {
    case 0:
        if (!pHost->GetHelloSeen()) {
            SendVersionMsg(pHost->GetVersionMajor(), pHost->GetVersionMinor());
        } else {
            SendGameServerLoginMsg(pHost->GetLoginTicket());
            if (pHost->IsDevelopment()) {
                SendGameServerEnterMsg();
            } else {
                Sleep(HELLO_ANSWER_DELAY_MS);
                SendMigrationRequestMsg(pHost->GetLoginTicket(), 0, 0, 1, 1, 0);
            }
        }
        pHost->SetHelloSeen(1);
        break;
    case 1: {
        const int nServer =
            pHost->IsDevelopment() ? 0 : pHost->GetSelectedGroup() * 6 + pHost->GetSelectedServer();
        CMsgBuilder msg(TSMSG_JOIN_SERVER, dwHelloId);
        msg.U32(pHost->GetLoginTicket()).U8(static_cast<BYTE>(nServer));
        msg.U32(pHost->GetJoinValue(1)).U32(pHost->GetJoinValue(2));
        Queue(msg);
        break;
    }
    case 2:
        if (pHost->GetWorldEntryPhase() == 1) {
            SendMigrationJoinGameMsg();
            pHost->SetRejoinTime(pHost->GetFrameTime());
        } else if (pHost->GetCurrentSceneType() != SCENE_WORLD) {
            pHost->SetReady(1);
        }
        break;
    default:
        break;
    }
}

void Receive_TS_VersionResult(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const DWORD dwLoginId = reader.Id();
    const BYTE byAccepted = reader.U8At(8);
    if (!reader.Ok()) return LogShort("TSMSG_VERSION_RESULT");
    INetHost* pHost = Host();
    if (byAccepted == 1) {
        pHost->SetLoginId(dwLoginId);
        pHost->SetVersionAccepted(1);
    } else {
        pHost->SetVersionAccepted(0);
        ShowLines(BOX_OK, 321, 322, 5);
    }
}

void Receive_TS_LoginError(const BYTE* pPayload, int nLength)
{
    struct LoginErrorBox {
        WORD wReason;
        int nTitleLine;
        int nTextLine;
        BYTE byResultId;
    };
    static const LoginErrorBox s_aBoxes[] = {
        {1, 303, 304, 0}, {2, 305, 306, 3}, {3, 307, 308, 0}, {5, 309, 310, 8},
        {6, 311, 312, 4}, {7, 313, 314, 3}, {8, 315, 316, 11}, {9, 317, 318, 2},
    };
    CPayloadReader reader(pPayload, nLength);
    const WORD wReason = reader.U16At(8);
    if (!reader.Ok()) return LogShort("TSMSG_LOGIN_ERROR");
    if (wReason == 0) {
        Host()->SetLoginResult(0);
        return;
    }
    for (const LoginErrorBox& box : s_aBoxes)
        if (box.wReason == wReason) return ShowLines(BOX_OK, box.nTitleLine, box.nTextLine, box.byResultId);
}

void Receive_TS_LoginOk(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const DWORD dwLoginId = reader.Id();
    const DWORD dwTicket = reader.U32At(8);
    const BYTE byServerIndex = reader.U8At(12);
    const BYTE byAlone = reader.U8At(13);
    const BYTE byCount = reader.U8At(14);
    if (!reader.Ok()) return LogShort("TSMSG_LOGIN_OK");
    INetHost* pHost = Host();
    // The state list is taken as far as the payload holds it.
    size_t nStates = byCount;
    if (!reader.Covers(15, nStates)) {
        nStates = reader.Size() > 15 ? reader.Size() - 15 : 0;
        pHost->WriteLog("TSMSG_LOGIN_OK: server-group states cut by the end of the message");
    }
    pHost->SetLoginTicket(dwTicket);
    pHost->SetServerIndex(byServerIndex);
    pHost->SetLoginId(dwLoginId);
    pHost->SetServerGroupStates(nStates ? pPayload + 15 : nullptr, nStates);
    if (byAlone == 1)
        SendMigrationRequestMsg(dwTicket, 1, 1, 1, 0, 0);
    else
        ShowLines(BOX_YES_NO, 323, 324, 9, 10);
}

void Receive_TS_LoginProceed(const BYTE*, int)
{
    SendMigrationRequestMsg(Host()->GetLoginTicket(), 1, 1, 1, 0, 0);
}

void Receive_TS_ServerLoad(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const DWORD dwLimit = reader.U32At(8);
    if (!reader.Ok()) return LogShort("TSMSG_SERVER_LOAD");
    INetHost* pHost = Host();
    pHost->SetUserLimit(static_cast<int>(dwLimit));
    const int nServers = pHost->GetServerCount();
    for (int i = 0; i < nServers && reader.Covers(16 + 4 * static_cast<size_t>(i), 4); ++i)
        pHost->SetServerLoad(i, reader.I32At(16 + 4 * static_cast<size_t>(i)));
}

void Receive_TS_JoinInfo(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const DWORD dwValue1 = reader.U32At(8);
    const DWORD dwValue2 = reader.U32At(12);
    if (!reader.Ok()) return LogShort("TSMSG_JOIN_INFO");
    Host()->SetJoinValues(dwValue1, dwValue2);
}

void Receive_TS_MigrationPermit(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const BYTE byValue = reader.U8At(8);
    if (!reader.Ok()) return LogShort("TSMSG_MIGRATION_PERMIT");
    const int nAction = byValue & 3;
    const bool bModifier = (byValue & 4) != 0;
    INetHost* pHost = Host();
    switch (nAction) {
    case 0:
        if (!bModifier) {
            pHost->PostWindowMessage(WM_DESTROY, 0, 0);
            return;
        }
        pHost->SetConnectStage(0, 1);
        if (pHost->IsDevelopment()) {
            pHost->ShowServerList(1);
            return;
        }
        if (pHost->GetServerGroupState(0) != 1) {
            pHost->ShowMessageBox(BOX_OK, "접속 에러", "서버군이 오픈되지 않았습니다.\rf\n잠시후 다시 시도해 주십시요.", 3, 0);
            return;
        }
        pHost->SetServerIndex(0);
        pHost->SetSelectedServer(0, 0);
        pHost->SetNotice(pHost->GetMessageLine(319));
        SendMigrationRequestMsg(pHost->GetLoginTicket(), 2, 1, 1, 0, 0);
        pHost->SetConnectStage(1, 0);
        return;
    case 1:
        if (!bModifier) return;
        pHost->SetConnectStage(1, 0);
        SendDisconnectMsg(0);
        CloseForMigration();
        ConnectToWorldServer();
        return;
    case 2:
        SendDisconnectMsg(0);
        CloseForMigration();
        if (bModifier) {
            pHost->SetConnectStage(2, 1);
            ConnectToGameServer();
        } else {
            pHost->SetConnectStage(0, 1);
            ConnectToLoginServer();
        }
        return;
    default:
        CloseForMigration();
        pHost->ChangeScene(SCENE_CHARACTER_SELECT);
        pHost->SetNotice(pHost->GetMessageLine(320));
        pHost->SetReady(0);
        pHost->SetConnectStage(1, 2);
        ConnectToWorldServer();
        return;
    }
}

void Receive_TS_GameServerAddress(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    char szAddress[ADDRESS_FIELD_SIZE + 1] = {};
    reader.NameAt(8, szAddress, ADDRESS_FIELD_SIZE);
    const WORD wPort = reader.U16At(28);
    if (!reader.Ok()) return LogShort("TSMSG_GAME_SERVER_ADDRESS");
    INetHost* pHost = Host();
    pHost->SetGameServer(szAddress, wPort);
    SendMigrationRequestMsg(pHost->GetLoginTicket(), 3, 1, 1, 0, 0);
}

void Receive_TS_MigrationPrepare(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    char szAddress[ADDRESS_FIELD_SIZE + 1] = {};
    reader.NameAt(8, szAddress, ADDRESS_FIELD_SIZE);
    const WORD wPort = reader.U16At(28);
    if (!reader.Ok()) return LogShort("TSMSG_MIGRATION_PREPARE");
    INetHost* pHost = Host();
    CloseForMigration();
    pHost->SetGameServer(szAddress, wPort);
    pHost->SetConnectStage(2, 2);
    ConnectToGameServer();
}
