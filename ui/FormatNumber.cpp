#include "ui/FormatNumber.h"

#include <cstdio>

namespace {

constexpr int DIGITS_MAX = 127;
// Room for the digits and a separator per three of them.
constexpr int FORMATTED_SIZE = DIGITS_MAX + DIGITS_MAX / 3 + 1;

void Group(const char* pszDigits, char* pszOut)
{
    int n = 0;
    char digits[DIGITS_MAX + 1];
    for (const char* p = pszDigits; *p && n < DIGITS_MAX; ++p)
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) pszOut[k++] = ',';
        pszOut[k++] = digits[i];
    }
    pszOut[k] = 0;
}

}  // namespace

const char* FormatNumber(unsigned int nValue)
{
    static char s_szNumber[FORMATTED_SIZE];
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", nValue);
    Group(digits, s_szNumber);
    return s_szNumber;
}

const char* FormatDigitString(const char* pszDigits)
{
    static char s_szDigits[FORMATTED_SIZE];
    Group(pszDigits ? pszDigits : "", s_szDigits);
    return s_szDigits;
}

int CountDigitSeparatorsBefore(int nDigits, int nPos)
{
    int n = 0;
    for (int i = 1; i < nDigits && i < nPos; ++i)
        if ((nDigits - i) % 3 == 0) ++n;
    return n;
}
