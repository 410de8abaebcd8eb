/*
 * Formats the four option values as INI text with CRLF line ends and saves it; values are written
 * as given, so the caller keeps them in range.
 */
#include "tools/writers/option_cfg.h"

#include "tools/writers/textfile.h"

std::string BuildOptionCfg(const OptionCfgData& data)
{
    return "[OPTION_VOLUME]\r\nBGM=" + std::to_string(data.bgm) + "\r\nEFF=" + std::to_string(data.eff) +
           "\r\n\r\n[OPTION_HANDLE]\r\nGAMMA=" + std::to_string(data.gamma) + "\r\nBACKCURSOR=" +
           std::to_string(data.backCursor) + "\r\n";
}

bool WriteOptionCfg(const std::string& path, const OptionCfgData& data)
{
    return WriteTextFile(path, BuildOptionCfg(data));
}
