#include "ui/UIWndMng.h"

CUIWndMng* g_pUIWndMng = nullptr;
