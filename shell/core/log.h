#pragma once
// The program's log "Quelmar.RPT": dated lines, appended one at a time.

#include "platform/wintypes.h"

class CGraphics;

constexpr const char* LOG_FILE_NAME = "Quelmar.RPT";
constexpr int LOG_LINE_MAX = 255;

// Formats "MM/DD/YY HH:MM:SS -> text" (local time; the text and the whole line cut to 255 bytes)
// and, when bWrite is non-zero, appends it to the log with every LF written as CR-LF. Callers end
// their texts with "\n". The graphics device is not used. A log that cannot be opened is skipped.
void WriteLog(CGraphics* pGraphics, int bWrite, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));
