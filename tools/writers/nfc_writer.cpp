/*
 * Serialises a list of NPCs into a table led by a one-byte count, so at most 255 fit.
 * WriteSampleNpcTables builds the sample roster once and stores identical bytes for both maps,
 * stopping at the first failed write.
 */
#include "tools/writers/nfc_writer.h"

#include "platform/cp949.h"
#include "tools/writers/binwriter.h"
#include "tools/writers/npc_sample.h"
#include "tools/writers/textfile.h"

#include <filesystem>
#include <system_error>

std::vector<uint8_t> BuildNfc(const std::vector<NfcNpc>& npcs)
{
    CBinWriter w;
    w.U8(uint32_t(npcs.size()));
    for (const NfcNpc& n : npcs) {
        w.U16(n.kind);
        w.U8(n.dialogImage);
        w.U8(n.value1);
        w.U8(n.value2);
        // The cast keeps the bits, so -1 is stored as 255.
        for (int8_t v : n.pageValues) w.U8(uint8_t(v));
        w.U8(uint32_t(n.menuCodes.size()));
        for (uint8_t c : n.menuCodes) w.U8(c);
        w.Name(n.name, 21);
        w.Name(n.greeting, 200);
        // There are always three pages and no page count; an empty page still writes its zero item
        // count, which keeps the next record aligned.
        for (const auto& page : n.pages) {
            w.U8(uint32_t(page.size()));
            for (const NfcShopItem& i : page) {
                w.U8(i.category);
                w.U16(i.index);
                w.U8(i.count);
            }
        }
    }
    return w.Take();
}

bool WriteSampleNpcTables(const std::string& dir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(dir) / "MapData", ec);
    if (ec) return false;
    const std::vector<uint8_t> table = BuildNfc(npcsample::SampleNpcs());
    for (const char* pszMap : {"Fsf1_TS.nfc", "Fsf2_TS.nfc"})
        if (!WriteBinaryFile((fs::path(dir) / "MapData" / pszMap).string(), table)) return false;
    return true;
}
