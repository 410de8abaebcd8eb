#pragma once
// The forbidden-word filter of typed chat: a word list of "word<TAB>replacement" lines, matched
// against the text with its separators (TAB, space, '_', '-', '.', ':', '^') stripped, so spacing a
// word out does not hide it. A filtered text keeps the stripped form.

#include <string>
#include <vector>

constexpr int CURSE_BUFFER_SIZE = 32768;  // the list's lines with their "\n" fit in size - 1 bytes
constexpr int CURSE_LINE_MAX = 127;       // longer lines are skipped whole
constexpr const char* CURSE_LIST_PATH = ".\\UI\\Curse.txt";

struct CurseEntry {
    std::string strWord;
    std::string strReplacement;  // empty: a text holding the word is emptied
};

// Reads the list from its start (every call replaces the previous list); lines starting with '$',
// ';' or a line end are skipped, as are over-long lines and lines with an empty word. A line
// without a TAB is a word with an empty replacement. Problems go to the standard error stream.
void LoadCurseList(const char* pszPath);
const std::vector<CurseEntry>& GetCurseList();
// The list's bytes as the buffer holds them (each line with its "\n").
int GetCurseListBytes();

// The text without its separators (a separator that forms a double-byte pair with the byte before
// it stays).
std::string StripSeparators(const char* pszText);
// 1 when the stripped text holds a listed word.
int HasCurse(const char* pszText);
// Replaces the listed words in place (the text holds nSize bytes); the text itself, or null for a
// null text. A size of 0 or of 32768 or more, or a text without listed words, is left unchanged.
char* FilterCurse(char* pszText, int nSize);
