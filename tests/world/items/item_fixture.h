/*
 * Puts a recorder behind g_pItemServices, so that a test sees each picture, font, sound and log
 * line the item table asks for without a device. A test changes m_Db or the files written from it
 * and then loads. The table reads those files, calls back into m_Services, and the test compares
 * its contents with what was recorded. The recorder has to be installed before a table is
 * constructed, because the constructor already makes fonts, and has to stay until that table is
 * gone.
 */
#pragma once
// Shared fixture of the item database tests: a temporary working directory, a recording stand-in
// for the program's services and a database written by the item file writers.

#include "platform/cp949.h"
#include "platform/files.h"
#include "tests/support/tempdir.h"
#include "tools/writers/item_writers.h"
#include "world/items/ItemTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CRecordingItemServices : public IItemServices {
public:
    struct RleTexture {
        uint32_t words, width, height;
    };
    std::vector<std::string> m_BmpPaths;
    std::vector<RleTexture> m_RleTextures;
    int m_nCreated = 0;
    int m_nReleased = 0;
    std::vector<int> m_Sounds;
    std::vector<std::string> m_Log;
    std::vector<LOGFONTA> m_Fonts;
    int m_nFontsDeleted = 0;
    std::map<int, std::string> m_Lines;
    bool m_bHasFont = true;
    std::string m_FontFace = "Gulim";

    Texture LoadBmpTexture(const std::string& path) override
    {
        m_BmpPaths.push_back(path);
        return NewHandle();
    }
    Texture CreateTextureFromRle(const uint16_t*, uint32_t words, uint32_t width, uint32_t height) override
    {
        m_RleTextures.push_back({words, width, height});
        return NewHandle();
    }
    void ReleaseTexture(Texture) override { ++m_nReleased; }
    void PlayEffect(int index) override { m_Sounds.push_back(index); }
    bool GetConfigFont(int index, int* h, int* w, std::string* face) override
    {
        // Entry 1 is the only one that exists here. On refusal the outputs stay untouched, so a
        // caller cannot pick up m_FontFace by accident.
        if (!m_bHasFont || index != 1) return false;
        *h = 14;
        *w = 6;
        *face = m_FontFace;
        return true;
    }
    Font CreateFont(const LOGFONTA& font) override
    {
        m_Fonts.push_back(font);
        return reinterpret_cast<Font>(NewHandle());
    }
    void DeleteFont(Font) override { ++m_nFontsDeleted; }
    std::string GetMessageLine(int line) override
    {
        auto it = m_Lines.find(line);
        return it == m_Lines.end() ? std::string() : it->second;
    }
    void WriteLog(const char* text) override { m_Log.emplace_back(text); }

private:
    // Counts before multiplying, so the first handle is 16, the next 32: never null and never
    // repeated. Textures and fonts draw on the same counter, so m_nCreated is the sum of both.
    Texture NewHandle() { return reinterpret_cast<Texture>(uintptr_t(++m_nCreated) * 16); }
};

class ItemTableTest : public testing::Test {
public:
    void SetUp() override
    {
        FlushPathCache();
        m_pPreviousServices = g_pItemServices;
        g_pItemServices = &m_Services;
        m_Services.m_Lines[231] = Cp949("스트롱 글라디에이터");
        m_Services.m_Lines[233] = Cp949("워리어 2단 방어구");
        m_Db = itemfiles::SampleDatabase();
    }
    void TearDown() override
    {
        g_pItemTable = nullptr;
        // The table goes while the recorder is still installed, so that what it gives back reaches
        // the services that made it.
        m_Table.reset();
        g_pItemServices = m_pPreviousServices;
        FlushPathCache();
    }

    // Writes m_Db, then loads a fresh table (installed as g_pItemTable).
    int WriteAndLoad()
    {
        EXPECT_TRUE(itemfiles::WriteDatabase(m_Dir.Path(), m_Db));
        return Load();
    }
    int Load()
    {
        // Files may have been rewritten or removed since the last load, so remembered paths are
        // dropped first.
        FlushPathCache();
        g_pItemTable = nullptr;
        // The old table is destroyed before the new one is constructed, which keeps its releases
        // ahead of the new table's requests.
        m_Table.reset();
        m_Table = std::make_unique<CItemTable>();
        g_pItemTable = m_Table.get();
        return m_Table->Load();
    }
    std::string ItemPath(const std::string& name) const { return m_Dir / ("Item/" + name); }
    std::vector<uint8_t> ReadItemFile(const std::string& name) const
    {
        std::vector<uint8_t> data;
        ReadWholeFile(ItemPath(name), data);
        return data;
    }
    void WriteItemFile(const std::string& name, const std::vector<uint8_t>& data) const
    {
        // A failed assertion leaves this helper only; the calling test runs on and is marked as
        // failed.
        ASSERT_TRUE(WriteWholeFile(ItemPath(name), data.data(), data.size()));
    }
    bool Logged(const std::string& part) const
    {
        for (const std::string& l : m_Services.m_Log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    IItemServices* m_pPreviousServices = nullptr;
    CTempDir m_Dir{true};
    CRecordingItemServices m_Services;
    itemfiles::Database m_Db;
    std::unique_ptr<CItemTable> m_Table;
};
