#pragma once
// Code page 949 (Korean) text, the encoding of every game text.

#include <cstddef>
#include <string>

bool IsDBCSLeadByte(unsigned char c);  // 0x81..0xFE
// Copies as much of pszText as fits nSize - 1 bytes without splitting a double-byte character
// into a fixed-size field (always terminated; nothing for a null text). Result: the length.
size_t CopyCp949Text(char* pOut, size_t nSize, const char* pszText);
// ASCII letters lowered; the trail byte of a double-byte character is left alone (trail bytes can
// look like ASCII letters). For case-insensitive names: file names, profile sections and keys.
std::string FoldAsciiCase(const std::string& text);
// Conversions through iconv; invalid input returns false (out holds what converted before it).
bool Cp949ToUtf8(const std::string& in, std::string& out);
bool Utf8ToCp949(const std::string& in, std::string& out);
bool Cp949ToUtf16(const std::string& in, std::u16string& out);
bool Utf16ToCp949(const std::u16string& in, std::string& out);
// Forms for text shown or typed: a character that does not convert is left out, the rest kept.
std::string Cp949(const std::string& utf8);
std::string Utf8(const std::string& cp949);
