// Handlers of server messages whose handling is not written yet: each is reached by the dispatcher and
// does nothing. Remove a name here when its handler is written.

#include "net/msgcatalogue.h"

#define QM_PENDING_HANDLERS(X) \
    X(Receive_TS_PermitConsumeItemUse) \
    X(Receive_TS_PermitSpecialItemUse)

#define QM_DEFINE_PENDING(handler) \
    void handler(const BYTE*, int) {}
QM_PENDING_HANDLERS(QM_DEFINE_PENDING)
