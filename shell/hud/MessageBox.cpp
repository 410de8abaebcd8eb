#include "shell/hud/MessageBox.h"

CMessageBox* g_pMessageBox = nullptr;
