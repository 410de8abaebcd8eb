/*
 * Passes text or bytes with their exact size to WriteWholeFile and returns its result.
 */
#include "tools/writers/textfile.h"

#include "platform/files.h"

bool WriteTextFile(const std::string& path, const std::string& text)
{
    return WriteWholeFile(path, text.data(), text.size());
}

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& data)
{
    return WriteWholeFile(path, data.data(), data.size());
}
