#pragma once
// Drives a rich edit control as the chat log does: text goes in at the end, and the characters
// just added take their colour.

#include "platform/richedit.h"

#include <cstdint>
#include <cstring>
#include <string>

// Appends cp949 text at the end; with a colour (not negative) the new characters take it.
inline void AppendToLog(CRichEditControl& log, const std::string& text, int64_t colour = -1)
{
    CHARRANGE end{0, -1};
    log.Send(EM_EXSETSEL, 0, LPARAM(&end));
    log.Send(EM_EXGETSEL, 0, LPARAM(&end));
    const LONG start = end.cpMax;
    log.Send(EM_SETSEL, WPARAM(start), start);
    log.Send(EM_REPLACESEL, 0, LPARAM(text.c_str()));
    if (colour < 0) return;
    CHARRANGE added{start, -1};
    log.Send(EM_EXSETSEL, 0, LPARAM(&added));
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = COLORREF(colour);
    log.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
}

// Makes white text in the given cp949 face, yHeight twips high, the log's default format.
inline void SetLogDefaultFont(CRichEditControl& log, const std::string& face, LONG yHeight)
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | CFM_FACE | CFM_SIZE;
    cf.crTextColor = RGB(255, 255, 255);
    cf.yHeight = yHeight;
    std::strncpy(cf.szFaceName, face.c_str(), sizeof cf.szFaceName - 1);
    log.Send(EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&cf));
}
