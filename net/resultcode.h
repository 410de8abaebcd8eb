#pragma once
// Texts of TSMSG_RESULT_CODE.

#include "platform/wintypes.h"

#include <string>

// The chat text (code page 949) of a result code with the code filled in; empty for codes that show nothing
// (code 1 is the message-table line 325, shown by the handler).
std::string FormatResultCode(WORD wCode);
