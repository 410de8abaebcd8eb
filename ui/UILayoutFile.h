#pragma once
// The per-character window layout file ".\UI_<character>(<server>).ini". The UI root reads and
// writes it; deleting a character deletes it, so both build the name here.

#include <cstddef>

constexpr int UI_LAYOUT_PATH_SIZE = 260;

// ".\UI_%s(%s).ini", bounded to the buffer; from the third byte on every \ / : * ? " < > | becomes
// 'X' (the leading ".\" stays). The test is byte-wise, so trail bytes of double-byte characters
// are replaced too: the file names written by earlier versions stay the same.
void MakeLayoutFileName(char (&szOut)[UI_LAYOUT_PATH_SIZE], const char* pszCharacter, const char* pszServer);

// The name of the selected server (entry group x 6 + server of the configuration's table); an
// empty text without a configuration or for an entry outside the table.
const char* GetSelectedServerName();
