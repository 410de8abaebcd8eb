/*
 * Builds the settings text section by section with CR-LF line ends. Optional sections and keys are
 * left out when their values are empty or zero.
 */
#include "tools/writers/general_cfg.h"

#include "tools/writers/textfile.h"

#include <cstdio>

std::string DecimalAddress(const std::string& dotted)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Text with fewer than four numbers gives "0".
    if (sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return "0";
    return std::to_string((uint64_t(a & 0xFF) << 24) | ((b & 0xFF) << 16) | ((c & 0xFF) << 8) | (d & 0xFF));
}

std::string BuildGeneralCfg(const GeneralCfgData& data)
{
    std::string out = "// fonts: face=height,width\r\n[FONT_INFO]\r\n";
    for (const auto& f : data.fonts) out += f.face + "=" + std::to_string(f.height) + "," + std::to_string(f.width) + "\r\n";
    out += "\r\n[SERVER_INFO]\r\n";
    // A negative serverCount means the list's own size; another value is written as given, even if
    // it differs from the list.
    int count = data.serverCount < 0 ? int(data.servers.size()) : data.serverCount;
    out += "COUNT=" + std::to_string(count) + "\r\n";
    for (const auto& s : data.servers) out += s.name + "=" + s.address + "\r\n";
    // One header serves three optional keys, so any one of them brings it in.
    if (!data.loginServer.empty() || data.loginPort || data.worldPort) out += "\r\n[LOGIN_SERVER]\r\n";
    if (!data.loginServer.empty()) out += "ADDRESS=" + data.loginServer + "\r\n";
    if (data.loginPort) out += "PORT=" + std::to_string(data.loginPort) + "\r\n";
    if (data.worldPort) out += "WORLD_PORT=" + std::to_string(data.worldPort) + "\r\n";
    if (!data.signUpPage.empty()) out += "\r\n[SIGNUP_PAGE]\r\nADDRESS=" + data.signUpPage + "\r\n";
    return out;
}

bool WriteGeneralCfg(const std::string& path, const GeneralCfgData& data)
{
    return WriteTextFile(path, BuildGeneralCfg(data));
}
