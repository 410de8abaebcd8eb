#pragma once
// A notice of the windows and their messages: one line of the chat log and the same text as a
// floating system message, in one colour (COLORREF). Formats come from the program's own message
// table; the text is cut to 259 bytes.

#include "platform/wintypes.h"

void UINotice(COLORREF crColor, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
