#include "net/msgcatalogue.h"
#include "net/loginroad.h"
#include "net/requestqueue.h"

#include <cstring>

// The online check of a friend's name (20-byte field).
int SendFriendOnlineCheckMsg(const char* pszName)
{
    CMsgBuilder msg(TSMSG_FRIEND_ONLINE_CHECK, GetRequestId());
    char szName[20] = {};
    if (pszName) std::memcpy(szName, pszName, strnlen(pszName, sizeof szName - 1));
    msg.Name(szName, 20);
    return QueueRequest(msg);
}
