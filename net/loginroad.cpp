/*
 * Takes the client from the login server to the world server and the game server, and back when
 * told to. After a connect, the greeting handled in Receive_TS_PermitConnect decides which message
 * is sent first. Handlers store what the servers hand out (login id, ticket, join values, game
 * server address) in g_pAccountInfo, and the senders read it from there, so those answers must
 * arrive before the requests that carry them. Moves between servers are asked for with
 * SendMigrationRequestMsg and mostly carried out in Receive_TS_MigrationPermit, which closes one
 * connection before opening the next.
 */
#include "net/loginroad.h"

#include "net/gameclient.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "net/payloadreader.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/winmsg.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"

#include <cstring>
#include <string>

namespace {

constexpr int SCENE_CHARACTER_SELECT = 1;
constexpr int SCENE_WORLD = 2;
constexpr BYTE BOX_OK = 1;
constexpr BYTE BOX_YES_NO = 2;
constexpr DWORD HELLO_ANSWER_DELAY_MS = 1000;

// The host must be set before anything here runs: callers use the pointer without a null test.
INetHost* Host() { return GetNetHost(); }

// The account state and the configuration exist for the whole run; a handler that finds either
// missing (start-up or shutdown) does nothing.
bool HaveState() { return g_pAccountInfo && g_pConfig; }

// bWipe is handed on to PostPacket for a frame that holds a password. A non-zero result proves
// that g_pNetClient is set, which SendMigrationRequestMsg relies on.
int Queue(const CMsgBuilder& msg, BOOL bWipe = 0)
{
    return g_pNetClient && msg.Ok() ? g_pNetClient->PostPacket(msg.Data(), msg.Size(), bWipe) : 0;
}

// For messages that must not wait in the queue, such as the disconnect sent just before the
// connection is closed.
int SendNow(const CMsgBuilder& msg)
{
    return g_pNetClient && msg.Ok() ? g_pNetClient->SendPacketNow(msg.Data(), msg.Size()) : 0;
}

void ShowLines(BYTE byType, int nTitleLine, int nTextLine, BYTE byId1, BYTE byId2 = 0)
{
    Host()->ShowMessageBox(byType, MessageLine(nTitleLine), MessageLine(nTextLine), byId1, byId2);
}

void LogShort(const char* pszMessage) { WriteLog(nullptr, 1, "%s: message too short, ignored\n", pszMessage); }

// A refused connect is logged and returned as 0. A null address is passed on as it is and replaced
// by an empty string only for the log.
int ConnectTo(const char* pszAddress, int nPort)
{
    if (!g_pNetClient) return 0;
    if (g_pNetClient->Connect(pszAddress, nPort)) return 1;
    WriteLog(nullptr, 1, "connect to %s:%d refused\n", pszAddress ? pszAddress : "", nPort);
    return 0;
}

void CloseForMigration()
{
    if (g_pNetClient) g_pNetClient->Disconnect();
}

// Slot numbers start at 1: number 1 gives m_aSlots[0]. Zero, a number past ACCOUNT_SLOT_COUNT and
// a missing account all give null.
const CharacterSlot* SelectedSlot()
{
    const int nSelected = g_pAccountInfo ? g_pAccountInfo->m_bySelectedSlot : 0;
    return nSelected >= 1 && nSelected <= ACCOUNT_SLOT_COUNT ? &g_pAccountInfo->m_aSlots[nSelected - 1] : nullptr;
}

// Flattens group and server into one index of the server table. With 10 servers per group, say,
// group 2 and server 3 give 23. g_pConfig must be set.
int WorldServerEntry() { return g_pConfig->m_bySelectedGroup * CONFIG_SERVERS_PER_GROUP + g_pConfig->m_bySelectedServer; }

}  // namespace

// Frame time at which the last migration join was sent from the greeting handler; 0 until the
// first one.
DWORD g_dwRejoinTime = 0;

// The sender id depends on how far the login has come: the own player's id once that exists,
// before that the character of the selected slot, and 0 with neither.
DWORD GetRequestId()
{
    INetHost* pHost = Host();
    if (pHost->OwnPlayerExists()) return pHost->GetOwnPlayerId();
    const CharacterSlot* pSlot = SelectedSlot();
    return pSlot ? pSlot->dwCharacterId : 0;
}

// --- Senders ------------------------------------------------------------------------------------

int SendLoginMsg()
{
    if (!g_pAccountInfo) return 0;
    const CAccountInfo& account = *g_pAccountInfo;
    // Both fields must be filled in, or nothing is sent. The sender id below is the one
    // Receive_TS_VersionResult stores, so the version has to be accepted first.
    if (!account.m_szAccount[0] || !account.m_szPassword[0]) return 0;
    CMsgBuilder msg(TSMSG_LOGIN, account.m_dwLoginId);
    msg.Name(account.m_szAccount, NAME_FIELD_SIZE).Name(account.m_szPassword, NAME_FIELD_SIZE);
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
    if (!HaveState()) return 0;
    // The zero is written back to the account, so in develop mode later readers of m_nServerIndex
    // see it too.
    if (g_pConfig->m_bDevelop) g_pAccountInfo->m_nServerIndex = 0;
    CMsgBuilder msg(TSMSG_FORCE_LOGIN, g_pAccountInfo->m_dwLoginId);
    msg.U32(g_pAccountInfo->m_dwLoginTicket).U8(static_cast<BYTE>(g_pAccountInfo->m_nServerIndex));
    return Queue(msg);
}

int SendGameServerLoginMsg(DWORD dwTicket)
{
    CMsgBuilder msg(TSMSG_GAME_SERVER_LOGIN, GetRequestId());
    msg.U32(dwTicket);
    return Queue(msg);
}

// The ticket and both join values must already be stored, by Receive_TS_LoginOk and
// Receive_TS_JoinInfo.
int SendGameServerEnterMsg()
{
    if (!g_pAccountInfo) return 0;
    CMsgBuilder msg(TSMSG_GAME_SERVER_ENTER, GetRequestId());
    msg.U32(g_pAccountInfo->m_dwLoginTicket).U32(g_pAccountInfo->m_dwJoinValue1).U32(g_pAccountInfo->m_dwJoinValue2);
    return Queue(msg);
}

// Packs the stage into bits 0 and 1 and the flags into bits 2 to 5: stage 1 with bA and bB gives 1
// + 4 + 8 = 13. A stage above 3 loses its higher bits. Receive_TS_MigrationPermit splits the low
// three bits of its own byte in the same way.
int SendMigrationRequestMsg(DWORD dwTicket, int nStage, int bA, int bB, int bC, int bD)
{
    const BYTE byStage = static_cast<BYTE>((nStage & 3) | (bA ? 0x04 : 0) | (bB ? 0x08 : 0) | (bC ? 0x10 : 0) |
                                           (bD ? 0x20 : 0));
    CMsgBuilder msg(TSMSG_MIGRATION_REQUEST, GetRequestId());
    msg.U32(dwTicket).U8(byStage);
    if (!Queue(msg)) return 0;
    // Pushes the request out at once. The pointer needs no test, because Queue returns 0 without a
    // client.
    g_pNetClient->FlushSend();
    return 1;
}

// Sent directly because the migration handler closes the connection right after it, and a queued
// message could be lost with the connection.
int SendDisconnectMsg(WORD wValue)
{
    CMsgBuilder msg(TSMSG_DISCONNECT, GetRequestId());
    msg.U16(wValue);
    return SendNow(msg);
}

// With no slot selected, region and map go out as 0; the message is still sent.
int SendSelectCharacterMsg()
{
    const CharacterSlot* pSlot = SelectedSlot();
    CMsgBuilder msg(TSMSG_SELECT_CHARACTER, GetRequestId());
    msg.U8(pSlot ? pSlot->byRegion : 0).U8(pSlot ? pSlot->byMap : 0);
    return Queue(msg);
}

int JoinGame()
{
    if (!g_pAccountInfo) return 0;
    const CharacterSlot* pSlot = SelectedSlot();
    CMsgBuilder msg(TSMSG_JOIN_GAME, GetRequestId());
    // The account name takes 80 bytes here, while the other senders pass NAME_FIELD_SIZE. The
    // place of each field after it depends on that width.
    msg.U32(pSlot ? pSlot->dwCharacterId : 0).Name(g_pAccountInfo->m_szAccount, 80);
    msg.U8(pSlot ? pSlot->byRegion : 0).U8(pSlot ? pSlot->byMap : 0);
    msg.U32(g_pAccountInfo->m_dwJoinValue1).U32(g_pAccountInfo->m_dwJoinValue2);
    return SendNow(msg);
}

// Takes the character id from the host's own player and region and map from the account, where
// JoinGame takes all three from the selected slot.
int SendMigrationJoinGameMsg()
{
    if (!g_pAccountInfo) return 0;
    CMsgBuilder msg(TSMSG_MIGRATION_JOIN_GAME, GetRequestId());
    msg.U32(Host()->GetOwnPlayerId()).Name(g_pAccountInfo->m_szAccount, NAME_FIELD_SIZE);
    msg.U8(g_pAccountInfo->m_byRegion).U8(g_pAccountInfo->m_byMap);
    return SendNow(msg);
}

// On the main thread (the map builder, the object update): the state as it is now.
int SendAliveMsg() { return g_pNetClient ? g_pNetClient->SendAlive(DT_CGameClient::ReadState()) : 0; }

int SendCharacterAliveMsg()
{
    return g_pNetClient ? g_pNetClient->SendCharacterAlive(DT_CGameClient::ReadState()) : 0;
}

// --- Connections --------------------------------------------------------------------------------

int ConnectToLoginServer()
{
    if (!g_pConfig) return 0;
    INetHost* pHost = Host();
    // Develop mode replaces the port as well as the address, so both choices must follow the same
    // flag.
    const char* pszAddress = g_pConfig->m_bDevelop ? pHost->GetDevLoginAddress() : g_pConfig->m_szLoginServerAddress;
    return ConnectTo(pszAddress, g_pConfig->m_bDevelop ? DEV_SERVER_PORT : pHost->GetLoginServerPort());
}

int ConnectToWorldServer()
{
    if (!g_pConfig) return 0;
    INetHost* pHost = Host();
    if (g_pConfig->m_bDevelop) return ConnectTo(pHost->GetDevWorldAddress(), DEV_SERVER_PORT);
    const int nEntry = WorldServerEntry();
    const ServerEntry* pServer = g_pConfig->GetServerEntry(nEntry);
    if (!pServer || !pServer->szAddress[0]) {
        // A server outside the table fails like a connect that found no server.
        WriteLog(nullptr, 1, "world server %d is not in the server table\n", nEntry);
        pHost->PostWindowMessage(WM_RECONNECT, 0, 0);
        return 0;
    }
    return ConnectTo(pServer->szAddress, pHost->GetWorldServerPort());
}

// The address and port must have been stored by Receive_TS_GameServerAddress or
// Receive_TS_MigrationPrepare.
int ConnectToGameServer()
{
    if (!g_pAccountInfo) return 0;
    return ConnectTo(g_pAccountInfo->m_szGameServerAddress, g_pAccountInfo->m_wGameServerPort);
}

// --- Handlers -----------------------------------------------------------------------------------

void Receive_TS_PermitConnect(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const DWORD dwHelloId = reader.Id();
    const BYTE byStep = reader.U8At(8);
    // One test after the reads covers them both; the values must not be used before it.
    if (!reader.Ok()) return LogShort("TSMSG_PERMIT_CONNECT");
    if (!HaveState()) return;
    CAccountInfo& account = *g_pAccountInfo;
    switch (byStep) {
    case 0:
        // Tells the first greeting from later ones: the first is answered with the version, later
        // ones with the ticket.
        if (!account.m_bHelloSeen) {
            SendVersionMsg(g_pConfig->m_byVersionMajor, g_pConfig->m_byVersionMinor);
        } else {
            SendGameServerLoginMsg(account.m_dwLoginTicket);
            if (g_pConfig->m_bDevelop) {
                SendGameServerEnterMsg();
            } else {
                // Blocks the calling thread for a second between the login message and the
                // request. That request carries stage 0 with bB and bC, so its byte is 8 + 16 =
                // 24.
                Sleep(HELLO_ANSWER_DELAY_MS);
                SendMigrationRequestMsg(account.m_dwLoginTicket, 0, 0, 1, 1, 0);
            }
        }
        // Set only after the branch above, so that the first greeting still takes the version
        // path.
        account.m_bHelloSeen = 1;
        break;
    case 1: {
        const int nServer = g_pConfig->m_bDevelop ? 0 : WorldServerEntry();
        // The answer carries the id received in the greeting, not the one from GetRequestId.
        CMsgBuilder msg(TSMSG_JOIN_SERVER, dwHelloId);
        msg.U32(account.m_dwLoginTicket).U8(static_cast<BYTE>(nServer));
        msg.U32(account.m_dwJoinValue1).U32(account.m_dwJoinValue2);
        Queue(msg);
        break;
    }
    case 2:
        // In phase 1 the join goes out at once and its time is kept. Otherwise nothing is sent:
        // outside the world scene the account is marked ready, and inside it the greeting has no
        // effect.
        if (account.m_byWorldEntryPhase == 1) {
            SendMigrationJoinGameMsg();
            g_dwRejoinTime = g_dwFrameTime;
        } else if (Host()->GetCurrentSceneType() != SCENE_WORLD) {
            account.m_bReady = 1;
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
    if (!HaveState()) return;
    // Only the value 1 accepts. The login id is stored in that case alone, so a refusal leaves the
    // previous one in place.
    if (byAccepted == 1) {
        g_pAccountInfo->m_dwLoginId = dwLoginId;
        g_pConfig->m_bVersionAccepted = 1;
    } else {
        g_pConfig->m_bVersionAccepted = 0;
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
    // Each row gives the reason, the title and text lines, and the result id of the box. A reason
    // without a row, such as 4 or 10, shows nothing.
    static const LoginErrorBox s_aBoxes[] = {
        {1, 303, 304, 0}, {2, 305, 306, 3}, {3, 307, 308, 0}, {5, 309, 310, 8},
        {6, 311, 312, 4}, {7, 313, 314, 3}, {8, 315, 316, 11}, {9, 317, 318, 2},
    };
    CPayloadReader reader(pPayload, nLength);
    const WORD wReason = reader.U16At(8);
    if (!reader.Ok()) return LogShort("TSMSG_LOGIN_ERROR");
    // Reason 0 raises no box and only clears the stored login result.
    if (wReason == 0) {
        if (g_pAccountInfo) g_pAccountInfo->m_byLoginResult = 0;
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
    if (!HaveState()) return;
    // The state list is taken as far as the payload holds it.
    size_t nStates = byCount;
    if (!reader.Covers(15, nStates)) {
        // Byte 14 was read above, so the size is at least 15 and the subtraction cannot wrap. A
        // count of 10 in a payload of 20 bytes gives 5 states.
        nStates = reader.Size() - 15;
        WriteLog(nullptr, 1, "TSMSG_LOGIN_OK: %u server-group states announced, %u present\n", unsigned(byCount),
                 unsigned(nStates));
    }
    CAccountInfo& account = *g_pAccountInfo;
    // Stored whichever way the login goes on, because Receive_TS_LoginProceed and the later
    // senders read the ticket from the account.
    account.m_dwLoginTicket = dwTicket;
    account.m_nServerIndex = byServerIndex;
    account.m_dwLoginId = dwLoginId;
    account.SetServerGroupStates(nStates ? pPayload + 15 : nullptr, nStates);
    // The value 1 asks for the move at once, with 13 as the stage byte. Another value puts a
    // yes/no question with result ids 9 and 10 and sends nothing yet.
    if (byAlone == 1)
        SendMigrationRequestMsg(dwTicket, 1, 1, 1, 0, 0);
    else
        ShowLines(BOX_YES_NO, 323, 324, 9, 10);
}

// Sends the same request as a login whose byAlone is 1, with the ticket kept from
// Receive_TS_LoginOk.
void Receive_TS_LoginProceed(const BYTE*, int)
{
    if (g_pAccountInfo) SendMigrationRequestMsg(g_pAccountInfo->m_dwLoginTicket, 1, 1, 1, 0, 0);
}

void Receive_TS_ServerLoad(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const DWORD dwLimit = reader.U32At(8);
    if (!reader.Ok()) return LogShort("TSMSG_SERVER_LOAD");
    if (!g_pConfig) return;
    g_pConfig->m_nUserLimit = static_cast<int>(dwLimit);
    // One load per configured server, as far as both the table and the message go.
    const size_t nServers = g_pConfig->m_servers.size();
    // The counts start at 16 and take four bytes each, so a payload of 28 bytes holds three, at
    // 16, 20 and 24. Servers beyond them keep their old counts.
    for (size_t i = 0; i < nServers && reader.Covers(16 + 4 * i, 4); ++i)
        g_pConfig->m_servers[i].nUserCount = reader.I32At(16 + 4 * i);
}

void Receive_TS_JoinInfo(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const DWORD dwValue1 = reader.U32At(8);
    const DWORD dwValue2 = reader.U32At(12);
    if (!reader.Ok()) return LogShort("TSMSG_JOIN_INFO");
    if (!g_pAccountInfo) return;
    // Kept for the messages that join a server or the game, which send both values back.
    g_pAccountInfo->m_dwJoinValue1 = dwValue1;
    g_pAccountInfo->m_dwJoinValue2 = dwValue2;
}

void Receive_TS_MigrationPermit(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const BYTE byValue = reader.U8At(8);
    if (!reader.Ok()) return LogShort("TSMSG_MIGRATION_PERMIT");
    if (!HaveState()) return;
    // The low two bits choose the action and bit 2 modifies it: 5 is action 1 with the modifier.
    // The mask leaves 0 to 3, so the default branch is action 3.
    const int nAction = byValue & 3;
    const bool bModifier = (byValue & 4) != 0;
    INetHost* pHost = Host();
    CAccountInfo& account = *g_pAccountInfo;
    switch (nAction) {
    case 0:
        // Without the modifier, action 0 asks the main window to go away instead of moving to a
        // server.
        if (!bModifier) {
            pHost->PostWindowMessage(WM_DESTROY, 0, 0);
            return;
        }
        pHost->SetConnectStage(0, 1);
        // Develop mode stops at the server list and sends no request from here.
        if (g_pConfig->m_bDevelop) {
            pHost->ShowServerList(1);
            return;
        }
        // Only state 1 counts as open; with another state the box is shown and the selection stays
        // as it was.
        if (account.GetServerGroupState(0) != 1) {
            pHost->ShowMessageBox(BOX_OK, Cp949("접속 에러").c_str(),
                                  Cp949("서버군이 오픈되지 않았습니다.\rf\n잠시후 다시 시도해 주십시요.").c_str(), 3, 0);
            return;
        }
        // Selects the first server of the first group, so that a later ConnectToWorldServer
        // resolves to entry 0. The request then carries stage 2 with bA and bB: 2 + 4 + 8 = 14.
        account.m_nServerIndex = 0;
        g_pConfig->m_bySelectedGroup = 0;
        g_pConfig->m_bySelectedServer = 0;
        g_pConfig->SetNotice(MessageLine(319));
        SendMigrationRequestMsg(account.m_dwLoginTicket, 2, 1, 1, 0, 0);
        pHost->SetConnectStage(1, 0);
        return;
    case 1:
        if (!bModifier) return;
        pHost->SetConnectStage(1, 0);
        // The order matters: the disconnect message needs the old connection, and that one must be
        // closed before the same client connects again.
        SendDisconnectMsg(0);
        CloseForMigration();
        ConnectToWorldServer();
        return;
    case 2:
        SendDisconnectMsg(0);
        CloseForMigration();
        // The modifier gives the direction: on to the game server, or back to the login server.
        if (bModifier) {
            pHost->SetConnectStage(2, 1);
            ConnectToGameServer();
        } else {
            pHost->SetConnectStage(0, 1);
            ConnectToLoginServer();
        }
        return;
    default:
        // Action 3 ignores the modifier and closes without a disconnect message. It returns to
        // character selection and clears m_bReady, which step 2 of the new greeting can set again.
        CloseForMigration();
        pHost->ChangeScene(SCENE_CHARACTER_SELECT);
        g_pConfig->SetNotice(MessageLine(320));
        account.m_bReady = 0;
        pHost->SetConnectStage(1, 2);
        ConnectToWorldServer();
        return;
    }
}

// The port ends at byte 30, so a shorter payload fails. The outputs may be used only when the
// result is true.
static bool ReadServerAddress(CPayloadReader& reader, char (&szAddress)[ADDRESS_FIELD_SIZE], WORD& wPort)
{
    // The address is used only up to its 20 bytes, and always terminated.
    reader.NameAt(8, szAddress, ADDRESS_FIELD_SIZE);
    wPort = reader.U16At(28);
    return reader.Ok();
}

void Receive_TS_GameServerAddress(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    char szAddress[ADDRESS_FIELD_SIZE] = {};
    WORD wPort = 0;
    if (!ReadServerAddress(reader, szAddress, wPort)) return LogShort("TSMSG_GAME_SERVER_ADDRESS");
    if (!g_pAccountInfo) return;
    // Copied only after the whole message was read, so a short one leaves the stored address and
    // port alone.
    std::memcpy(g_pAccountInfo->m_szGameServerAddress, szAddress, sizeof(szAddress));
    g_pAccountInfo->m_wGameServerPort = wPort;
    // Does not connect yet. It asks with stage byte 3 + 4 + 8 = 15, and the stored address is used
    // when ConnectToGameServer runs.
    SendMigrationRequestMsg(g_pAccountInfo->m_dwLoginTicket, 3, 1, 1, 0, 0);
}

void Receive_TS_MigrationPrepare(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    char szAddress[ADDRESS_FIELD_SIZE] = {};
    WORD wPort = 0;
    if (!ReadServerAddress(reader, szAddress, wPort)) return LogShort("TSMSG_MIGRATION_PREPARE");
    if (!g_pAccountInfo) return;
    // Moves at once, with neither a request nor a disconnect message. The payload was checked
    // before this point, so a short message does not cost the current connection.
    CloseForMigration();
    std::memcpy(g_pAccountInfo->m_szGameServerAddress, szAddress, sizeof(szAddress));
    g_pAccountInfo->m_wGameServerPort = wPort;
    Host()->SetConnectStage(2, 2);
    ConnectToGameServer();
}
