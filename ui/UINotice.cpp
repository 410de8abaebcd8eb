/*
 * Formats the text once and passes it to the chat, dropping it when there is no window manager.
 */
#include "ui/UINotice.h"

#include "ui/UIWndMng.h"

#include <cstdarg>

void UINotice(COLORREF crColor, const char* pszFormat, ...)
{
    char szText[UI_TEXT_SIZE];
    va_list args;
    va_start(args, pszFormat);
    FormatUIText(szText, pszFormat, args);
    va_end(args);
    if (!g_pUIWndMng) return;
    g_pUIWndMng->m_SysChat.AddBoth(szText, crColor);
}
