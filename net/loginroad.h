#pragma once
// The log-in road: version check, account log-in, server selection and the migrations between the
// log-in, world and game servers; plus the keep-alive requests.

#include "platform/wintypes.h"

// The protocol's ports of the log-in server and of the world servers of the server table; the
// configuration may move them.
constexpr int LOGIN_SERVER_PORT = 6114;
constexpr int WORLD_SERVER_PORT = 2000;
constexpr int DEV_SERVER_PORT = 6114;
constexpr int NAME_FIELD_SIZE = 20;
constexpr int ADDRESS_FIELD_SIZE = 20;

// When the last rejoin after a map change was asked for (g_dwFrameTime).
extern DWORD g_dwRejoinTime;

// The header id of a request: the own player's id; before it exists the selected slot's character
// id; 0 without a slot.
DWORD GetRequestId();

int SendLoginMsg();
int SendVersionMsg(BYTE byMajor, BYTE byMinor);
int SendForceLoginMsg();
int SendGameServerLoginMsg(DWORD dwTicket);
int SendGameServerEnterMsg();
int SendMigrationRequestMsg(DWORD dwTicket, int nStage, int bA, int bB, int bC, int bD);
int SendDisconnectMsg(WORD wValue);
int SendSelectCharacterMsg();
int JoinGame();
int SendMigrationJoinGameMsg();
int SendAliveMsg();
int SendCharacterAliveMsg();

// Opens the connection of a hop (the outcome comes back as the connect notice).
int ConnectToLoginServer();
int ConnectToWorldServer();
int ConnectToGameServer();
