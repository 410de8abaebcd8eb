#pragma once
// Writer of "General.cfg": fonts, the server table and the log-in server address.

#include <string>
#include <vector>

struct GeneralCfgFont {
    std::string face;  // code page 949
    int height = 0;
    int width = 0;
};

struct GeneralCfgServer {
    std::string name;     // code page 949
    std::string address;  // written as given: one decimal number or dotted
};

struct GeneralCfgData {
    std::vector<GeneralCfgFont> fonts;
    std::vector<GeneralCfgServer> servers;
    int serverCount = -1;      // the COUNT line; -1 writes the number of servers
    std::string loginServer;   // [LOGIN_SERVER] ADDRESS; empty writes no such section
};

// The decimal form of a dotted IPv4 address, first octet in the high byte.
std::string DecimalAddress(const std::string& dotted);
std::string BuildGeneralCfg(const GeneralCfgData& data);
bool WriteGeneralCfg(const std::string& path, const GeneralCfgData& data);
