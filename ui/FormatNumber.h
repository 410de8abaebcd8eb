#pragma once
// Numbers with a comma between every group of three digits, for gold, prices and number boxes.
// The text comes back by value, so two numbers of one formatted line stay apart.

#include <string>

// "%u" of the value with the separators.
std::string FormatNumber(unsigned int nValue);
// The same for a text of digits (anything that is not a digit is dropped first); at most the
// first 127 digits are kept.
std::string FormatDigitString(const char* pszDigits);

// Separators placed before digit index nPos (0-based) of a text of nDigits digits: how many of
// them stand left of that position.
int CountDigitSeparatorsBefore(int nDigits, int nPos);
