// Handlers of server messages whose handling is not written yet: each is reached by the dispatcher and
// does nothing. Remove a name here when its handler is written.

#include "net/msgcatalogue.h"

#define QM_PENDING_HANDLERS(X) \
    X(Receive_TS_PermitConsumeItemUse) \
    X(Receive_TS_PermitSpecialItemUse) \
    X(Receive_TS_PermitCreateChatRoom) \
    X(Receive_TS_PermitJoinChatRoom) \
    X(Receive_TS_ChatRoomSay) \
    X(Receive_TS_ChatRoomMemberLeave) \
    X(Receive_TS_ChatRoomMemberEnter) \
    X(Receive_TS_TradeRoomMemberLeave) \
    X(Receive_TS_PermitCreateTradeRoom) \
    X(Receive_TS_PermitJoinTradeRoom) \
    X(Receive_TS_TradeRoomMemberEnter) \
    X(Receive_TS_TradeRoomSay) \
    X(Receive_TS_TradeRoomAddItem) \
    X(Receive_TS_TradeRoomAddUpgradedItem) \
    X(Receive_TS_TradeRoomItemSold) \
    X(Receive_TS_TradeRoomEditMode) \
    X(Receive_TS_TradeRoomPrice) \
    X(Receive_TS_TradeRoomDeleteItem) \
    X(Receive_TS_TradeRoomAway)

#define QM_DEFINE_PENDING(handler) \
    void handler(const BYTE*, int) {}
QM_PENDING_HANDLERS(QM_DEFINE_PENDING)
