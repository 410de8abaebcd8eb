#pragma once
// Every game file access goes through here: game paths use '\' and any case ("EffectData\Heal.dat");
// each component is resolved case-insensitively against the working directory.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The real path of a game path: '\' becomes '/', a leading ".\" or "./" is dropped, and every
// existing component is matched without regard to case (cached per directory, refreshed on a
// miss). Components that do not exist are kept as given, so the result can name a new file.
std::string ResolvePath(const std::string& gamePath);
bool FileExists(const std::string& gamePath);
// fopen on the resolved path; modes as fopen ("rb", "wb", "ab"); text mode never rewrites line ends.
FILE* OpenGameFile(const std::string& gamePath, const char* mode);
bool ReadWholeFile(const std::string& gamePath, std::vector<uint8_t>& out);
// The lines of a text file's bytes: each ends at its LF, a CR before the LF is dropped, and a last
// line without one counts too.
std::vector<std::string> SplitFileLines(const std::vector<uint8_t>& data);
bool WriteWholeFile(const std::string& gamePath, const void* data, size_t size);
bool AppendToFile(const std::string& gamePath, const void* data, size_t size);
// Removes one plain file (never a directory or what a link points at); true when it was removed.
bool DeleteGameFile(const std::string& gamePath);
// Creates one directory (parents must exist); true when it exists afterwards.
bool CreateGameDirectory(const std::string& gamePath);
// Drops the cached directory listings (after files are made by other means).
void FlushPathCache();
