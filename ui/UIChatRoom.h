#pragma once
// The windows of a joined chat room and shop room; logs and grids come with the rooms' own work.

#include "ui/UICreateRoom.h"
#include "ui/UIGameWnd.h"

class CUIChatRoom : public CUIGameWnd {};
class CUIShopRoom : public CUIGameWnd, public CUISaleList {};
