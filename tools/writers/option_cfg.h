#pragma once
// Writer of "Option.cfg": volumes (0-10), gamma (x 0.1) and the back-cursor mode.

#include <string>

struct OptionCfgData {
    int bgm = 10;
    int eff = 10;
    int gamma = 10;
    int backCursor = 0;
};

std::string BuildOptionCfg(const OptionCfgData& data);
bool WriteOptionCfg(const std::string& path, const OptionCfgData& data);
