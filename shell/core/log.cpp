/*
 * Formats one dated line in a fixed buffer and appends it to the log file, adding a CR before each
 * LF on the way.
 */
#include "shell/core/log.h"

#include "platform/clock.h"
#include "platform/files.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

int FormatLogLineV(char* pszOut, int nOutSize, const char* pszFormat, va_list args)
{
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char szDate[16];
    char szTime[16];
    // The remainders hold every field to two digits, so the year 1999 is written as 99 and the
    // text fits its buffer.
    snprintf(szDate, sizeof(szDate), "%02d/%02d/%02d", st.wMonth % 100, st.wDay % 100, st.wYear % 100);
    snprintf(szTime, sizeof(szTime), "%02d:%02d:%02d", st.wHour % 100, st.wMinute % 100, st.wSecond % 100);

    char szText[LOG_LINE_MAX + 1];
    vsnprintf(szText, sizeof(szText), pszFormat, args);
    int n = snprintf(pszOut, size_t(nOutSize), "%s %s -> %s", szDate, szTime, szText);
    if (n < 0) {
        pszOut[0] = 0;
        return 0;
    }
    // snprintf returns the length the uncut line would have had. A 255-byte text after the 21-byte
    // prefix gives 276, which becomes the 255 bytes really stored.
    return n < nOutSize ? n : nOutSize - 1;
}

}  // namespace

void WriteLog(CGraphics*, int bWrite, const char* pszFormat, ...)
{
    char szLine[LOG_LINE_MAX + 1];
    va_list args;
    va_start(args, pszFormat);
    int n = FormatLogLineV(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    if (!bWrite) return;

    // The log is a text file of the program's own platform: its lines end in CR-LF.
    std::string out;
    out.reserve(size_t(n) + 8);
    for (int i = 0; i < n; ++i) {
        if (szLine[i] == '\n') out += '\r';
        out += szLine[i];
    }
    AppendToFile(LOG_FILE_NAME, out.data(), out.size());
}
