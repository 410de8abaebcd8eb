#pragma once
// A small consistent set of the client's start-up files: "General.cfg", "Option.cfg",
// "Extra_TS.mcn" and "MapInfoFile_TS.mif" (two regions; the maps' base names are the map files
// the sample maps use).

#include "tools/writers/extra_mcn.h"
#include "tools/writers/general_cfg.h"
#include "tools/writers/mapinfo_mif.h"
#include "tools/writers/option_cfg.h"

#include <string>

GeneralCfgData SampleGeneralCfg();
OptionCfgData SampleOptionCfg();
McnData SampleExtraMcn();
MifData SampleMapInfoMif();
// The written sample: the same with areas 2-7 of the first world, so every revival town has a map.
MifData SampleMapInfoMifWithTowns();

// Writes the four files into dir (which must exist). false when a file cannot be written.
bool WriteConfigSample(const std::string& dir);
