#pragma once
// The guild's small dialogs: foundation, rank change, experience and gold donations, rank-up.
// Their fields and requests come with the guild's own work.

#include "ui/UIGameWnd.h"

class CUIGuildCreate : public CUIGameWnd {};
class CUIGuildRole : public CUIGameWnd {};
class CUIGuildExp : public CUIGameWnd {};
class CUIGuildGold : public CUIGameWnd {};
class CUIGuildRankUp : public CUIGameWnd {};
