// Lays out a small consistent data directory the client starts from: the configuration files,
// the item database, the sounds and the scene models, each written by its own data writer.
//
//   quelmar_make_sample_data <directory>

#include "tools/writers/chat_writer.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/damage_images.h"
#include "tools/writers/dat_writer.h"
#include "tools/writers/efx_writer.h"
#include "tools/writers/hud_images.h"
#include "tools/writers/statusbar_images.h"
#include "tools/writers/ico_writer.h"
#include "tools/writers/item_writers.h"
#include "tools/writers/loading_pictures.h"
#include "tools/writers/login_pictures.h"
#include "tools/writers/map_sample.h"
#include "tools/writers/model_writers.h"
#include "tools/writers/nfc_writer.h"
#include "tools/writers/npc_sample.h"
#include "tools/writers/objectmanager_images.h"
#include "tools/writers/scn_writer.h"
#include "tools/writers/room_skins.h"
#include "tools/writers/skin_writer.h"
#include "tools/writers/smc_writer.h"
#include "tools/writers/sound_tbl.h"
#include "tools/writers/book_map_images.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The window icon: a dark blue field with a gold diamond, at the two sizes the window takes.
ICOWRITERIMAGE MakeIconImage(int nSize)
{
    // The pixel list starts empty and takes one colour per pixel, row by row from y = 0, so it
    // ends with nSize * nSize entries: 1024 for the large icon, 256 for the small one.
    ICOWRITERIMAGE image{nSize, nSize, 32, {}};
    const int nHalf = nSize / 2;
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x) {
            // The sum of the horizontal and vertical distances from the centre makes a diamond. At
            // size 32 the centre is 16 and the sum must stay below 15, so the middle row is gold
            // from x = 2 to x = 30 and a margin of the field colour remains around it.
            const bool bDiamond = std::abs(x - nHalf) + std::abs(y - nHalf) < nHalf - 1;
            image.pixels.push_back(bDiamond ? 0xFFE0B030u : 0xFF102040u);
        }
    return image;
}

bool WriteSampleIcon(const std::string& dir)
{
    return WriteIcoFile(dir + "/Quelmar.ico", {MakeIconImage(32), MakeIconImage(16)});
}

// One row of the table below. The writer is a plain function pointer, so a lambda fits only when
// it captures nothing, as the skill table's does.
struct SAMPLEPART {
    // Goes into the sentence "cannot write the ... into ...", so it has to read as a noun phrase.
    const char* pszName;
    bool (*pfnWrite)(const std::string& dir);
};

// Rows run from top to bottom, and a new writer joins the run by a row here.
constexpr SAMPLEPART kParts[] = {
    {"configuration", WriteConfigSample},
    {"item database", itemfiles::WriteSampleItemData},
    {"window icon", WriteSampleIcon},
    {"splash and cursor pictures", WriteInterfaceSample},
    {"message-box and button pictures", WriteHudSample},
    {"status bar pictures", WriteStatusBarImages},
    {"sounds", WriteSampleSounds},
    {"scene models", scnfile::WriteSampleSceneModels},
    {"log-in screen pictures", WriteLoginScreenSample},
    {"sample map", mapfiles::WriteSampleMap},
    {"damage-number pictures", WriteDamageImages},
    {"character, NPC and monster models", modelfiles::WriteSampleModels},
    {"weather effect meshes and pictures", WriteWeatherEffectSample},
    {"NPC tables", WriteSampleNpcTables},
    {"shadow and guild mark pictures", WriteObjectManagerImages},
    {"loading screen pictures", WriteLoadingScreenSample},
    {"window skins", skinfile::WriteSampleSkins},
    {"upgrade progress picture", npcsample::WriteUpgradeProgress},
    {"word list and help tips", chatfile::WriteSampleChatFiles},
    {"skill book and minimap pictures", WriteBookAndMapImages},
    {"sample field's minimap picture", WriteSampleFieldAreaImage},
    {"skill table", [](const std::string& dir) { return smcfile::WriteSmc(dir + "/SkillData_TS.smc", smcfile::SampleSkillBook()); }},
    {"room skins, sign board and icons", skinfile::WriteRoomSkins},
};

}  // namespace

int main(int argc, char** argv)
{
    // An option such as --help is not taken for a directory to fill.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        // Wrong usage ends with 2, a failure to make or fill the directory with 1, so a calling
        // script can tell them apart.
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    // Missing parent directories are made too, and a directory that already exists is no error.
    // The error_code form reports a failure through ec instead of throwing.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // The first failing writer ends the run; what earlier rows wrote stays on disk.
    for (const SAMPLEPART& part : kParts) {
        if (!part.pfnWrite(dir)) {
            std::fprintf(stderr, "cannot write the %s into %s\n", part.pszName, dir.c_str());
            return 1;
        }
    }
    return 0;
}
