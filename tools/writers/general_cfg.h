#pragma once
// Writer of "General.cfg": fonts, the server table, the log-in server address and ports and the
// sign-up page.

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
    int loginPort = 0;         // [LOGIN_SERVER] PORT and WORLD_PORT; 0 writes no line
    int worldPort = 0;
    std::string signUpPage;    // [SIGNUP_PAGE] ADDRESS; empty writes no such section
};

// The decimal form of a dotted IPv4 address, first octet in the high byte.
std::string DecimalAddress(const std::string& dotted);
std::string BuildGeneralCfg(const GeneralCfgData& data);
bool WriteGeneralCfg(const std::string& path, const GeneralCfgData& data);
