#pragma once
// The guild information the main panel asks for (it goes where the chat requests go), and the
// handlers of the use permits.

#include "platform/wintypes.h"

#include <cstdint>
// The guild name is cut to its 21-byte field; nKind 0 information tab, 1 member tab.
int SendGuildInfoRequestMsg(const char* pszGuildName, int nKind);
