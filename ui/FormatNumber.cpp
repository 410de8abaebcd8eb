/*
 * Groups decimal digits in threes; both formatters end in Group, and CountDigitSeparatorsBefore
 * applies the same comma rule to positions.
 */
#include "ui/FormatNumber.h"

#include <cstdio>

namespace {

constexpr size_t DIGITS_MAX = 127;

std::string Group(const char* pszDigits)
{
    std::string digits;
    for (const char* p = pszDigits; *p && digits.size() < DIGITS_MAX; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1
        // and i = 4. Testing i > 0 keeps 123456 from starting with one.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string FormatNumber(unsigned int nValue)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", nValue);
    return Group(digits);
}

std::string FormatDigitString(const char* pszDigits) { return Group(pszDigits ? pszDigits : ""); }

int CountDigitSeparatorsBefore(int nDigits, int nPos)
{
    int n = 0;
    // For 7 digits and position 5, i = 1 and i = 4 count, giving 2.
    for (int i = 1; i < nDigits && i < nPos; ++i)
        if ((nDigits - i) % 3 == 0) ++n;
    return n;
}
