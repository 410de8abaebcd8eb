#include "ui/UIRoomMng.h"

CUIRoomMng* g_pUIRoomMng = nullptr;
