#pragma once
// Writers of the chat window's text files: the word list "UI\Curse.txt" (word, TAB, replacement
// per line) and the help tips "UI\hlp_tip.dat" (sections <BEGINNER> and <EXPERT>), both in code
// page 949 with CR-LF line ends as the game's data has them.

#include <string>
#include <vector>

namespace chatfile {

// The lines (UTF-8 in, code page 949 out) joined with CR-LF, the last one ended too.
std::string JoinCrLf(const std::vector<std::string>& utf8Lines);
bool WriteCp949Lines(const std::string& path, const std::vector<std::string>& utf8Lines);

// The sample word list: Korean and Latin words with replacements, one empty replacement, a '$'
// line and a ';' line.
std::vector<std::string> SampleCurseLines();
// The sample tips: both sections with lines outside them.
std::vector<std::string> SampleHelpTipLines();

// Writes "Curse.txt" and "hlp_tip.dat" into dir/UI (made when missing).
bool WriteSampleChatFiles(const std::string& dir);

}  // namespace chatfile
