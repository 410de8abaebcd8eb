#pragma once
// Numbers with a comma between every group of three digits, for gold, prices and number boxes.
// Each result lives in its own static buffer, overwritten by the next call of that formatter.

// "%u" of the value with the separators.
const char* FormatNumber(unsigned int nValue);
// The same for a text of digits (anything that is not a digit is dropped first); at most the
// first 127 digits are kept.
const char* FormatDigitString(const char* pszDigits);

// Separators placed before digit index nPos (0-based) of a text of nDigits digits: how many of
// them stand left of that position.
int CountDigitSeparatorsBefore(int nDigits, int nPos);
