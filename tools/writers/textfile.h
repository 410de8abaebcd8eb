#pragma once
// Whole-file output shared by the data writers (the directories must exist).

#include <cstdint>
#include <string>
#include <vector>

bool WriteTextFile(const std::string& path, const std::string& text);
bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& data);
