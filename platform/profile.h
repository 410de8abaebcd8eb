#pragma once
// Profile (.ini) files with Windows semantics: section and key names case-insensitive, lines CR-LF,
// values replaced in place, file, section and key created on demand.

#include "platform/wintypes.h"

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                              DWORD size, const char* fileName);
// Signed decimal ("-1" reads back as -1); the default when the key is missing or not a number.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
// Writes cached profile changes out (all files when fileName is null).
BOOL FlushPrivateProfile(const char* fileName);
