#pragma once
// Item use without a device: the UI root with its skins' folder, a small item database whose
// consumables 0-15 and specials 0-162 carry the kinds the uses read, the sample skill table, an
// own player with room in both gauges, the mouse and account state, the real message table, a
// recording sound backend and a tap that keeps every request's bytes.

#include "net/chatmessages.h"
#include "net/itemmessages.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Mouse.h"
#include "tests/shell/audio/recordingsoundbackend.h"
#include "tests/ui/ui_fixture.h"
#include "tools/writers/item_writers.h"
#include "tools/writers/smc_writer.h"
#include "tools/writers/sound_tbl.h"
#include "ui/HeldItem.h"
#include "ui/UIItemUse.h"
#include "world/items/ItemTable.h"
#include "world/map/SkillTable.h"
#include "world/objects/MyPlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace itemusefix {

using Bytes = std::vector<uint8_t>;

// Consumable index -> (kind, amount, destination).
struct ConsumableRow {
    int nKind, nValue, nDestination;
};
inline constexpr ConsumableRow CONSUMABLES[16] = {
    {0, 50, 0},  {0, 100, 0}, {0, 200, 0}, {1, 30, 0}, {1, 60, 0}, {1, 90, 0}, {3, 0, 0},  {5, 0, 0},
    {5, 0, 12},  {2, 0, 0},   {2, 0, 0},   {0, 10, 0}, {0, 40, 0}, {1, 40, 0}, {0, 70, 0}, {1, 70, 0},
};
inline constexpr int SPECIAL_COUNT = 163;
// Specials: 0 a bounty, 1 a book of skill 0 (learnable), 2 a book of skill 17 (mage only), the rest
// plain items naming skill 2.
inline constexpr int BOOK_SKILL = 0, MAGE_SKILL = 17, PLAIN_SKILL = 2;

inline uint16_t Consumable(int nIndex) { return MakeItemCode(ITEM_CAT_CONSUMABLE, nIndex); }
inline uint16_t Special(int nIndex) { return MakeItemCode(ITEM_CAT_SPECIAL, nIndex); }

inline void Put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// The own character's id in every request header.
inline constexpr uint32_t OWN_ID = 77;

}  // namespace itemusefix

class CItemUseSkillHost : public CSkillHost {
public:
    int GetUser(SkillUser* pUser) override
    {
        pUser->nClass = 0;
        pUser->nLevel = 20;
        return 1;
    }
    void Notify(const char* pszText, COLORREF) override { m_notices.push_back(pszText ? pszText : ""); }
    std::vector<std::string> m_notices;
};

class ItemUseFixture : public UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        m_bOwnTable = !g_pMessageTable;
        if (m_bOwnTable) {
            ASSERT_TRUE(InitMessageTable());
        }
        LoadItems();
        ASSERT_TRUE(m_Skills.LoadFromBytes(smcfile::BuildSmc(smcfile::SampleSkills())));
        g_pSkillTable = &m_Skills;
        SetSkillHost(&m_SkillHost);
        LoadSounds();
        g_pAccountInfo = &m_Account;
        g_pMouse = &m_Mouse;
        ResetState();
        s_Sent.clear();
        SetChatRequestSink([](const BYTE* p, int n) { s_Sent.emplace_back(p, p + n); });
        SetItemRequestRecorder([](const BYTE* p, int n) { s_Sent.emplace_back(p, p + n); });
    }
    void TearDown() override
    {
        SetChatRequestSink(nullptr);
        SetItemRequestRecorder(nullptr);
        ResetHeldItem();
        g_pMouse = nullptr;
        g_pAccountInfo = nullptr;
        g_pMyPlayer = nullptr;
        g_pSoundManager = nullptr;
        SetSkillHost(nullptr);
        g_pSkillTable = nullptr;
        g_pItemTable = nullptr;
        m_pItems.reset();
        if (m_bOwnTable) ReleaseMessageTable();
        UIFixture::TearDown();
    }

    // The root's windows from the sample skins, as the world entry builds them.
    void InitRoot()
    {
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        FlushPathCache();
        m_Root.Init();
    }

    // A fresh own player on field (0, 5) with room in both gauges, nothing open, held or pending.
    void ResetState()
    {
        m_pMe = std::make_unique<CMyPlayer>(itemusefix::OWN_ID, 2, 2, 0, "Me");
        OwnCharacterValues& v = m_pMe->m_Values;
        v.byLevel = 20;
        v.sHp = 100;
        v.sHpMax = 500;
        v.wMp = 10;
        v.wMpMax = 300;
        v.dwGold = 1000;
        g_pMyPlayer = m_pMe.get();
        m_Account.m_byRegion = 0;
        m_Account.m_byMap = 5;
        m_Account.m_byPendingTeleport = 0;
        m_Account.m_nPendingTeleportDest = -1;
        m_Account.m_nPendingTeleportItem = 0;
        m_Mouse.m_bTeleporting = 0;
        m_Mouse.m_nActionMode = 0;
        for (CUIWnd* pWnd : {static_cast<CUIWnd*>(&m_Root.m_Trade), static_cast<CUIWnd*>(&m_Root.m_ChatRoom),
                             static_cast<CUIWnd*>(&m_Root.m_ShopRoom), static_cast<CUIWnd*>(&m_Root.m_CreateRoom),
                             static_cast<CUIWnd*>(&m_Root.m_NpcShop), static_cast<CUIWnd*>(&m_Root.m_Upgrade),
                             static_cast<CUIWnd*>(&m_Root.m_ExpToItem), static_cast<CUIWnd*>(&m_Root.m_Bank)})
            pWnd->Show(false);
        m_Root.m_Guild.m_bOpen = 0;
        m_Root.m_bMistForm = 0;
        m_Root.m_SysChat.m_log.clear();
        m_Root.m_SysChat.m_ShownMessages.clear();
        m_SkillHost.m_notices.clear();
        s_Sent.clear();
        ResetHeldItem();
    }

    void LoadItems()
    {
        using namespace itemfiles;
        using namespace itemusefix;
        Database db = SampleDatabase(7);
        const Bytes consumable = db.raw[4][0], special = db.raw[5][0];
        db.raw[4].clear();
        for (const ConsumableRow& row : CONSUMABLES) {
            Bytes r = consumable;
            r[CONSUMABLE_KIND_OFFSET] = uint8_t(row.nKind);
            Put16(r, CONSUMABLE_VALUE_OFFSET, uint16_t(row.nKind == CONSUMABLE_TELEPORT ? row.nDestination : row.nValue));
            db.raw[4].push_back(r);
        }
        db.raw[5].clear();
        for (int i = 0; i < SPECIAL_COUNT; ++i) {
            Bytes r = special;
            r[SPECIAL_KIND_OFFSET] = uint8_t(i == 0 ? SPECIAL_BOUNTY : i <= 2 ? SPECIAL_SKILL_BOOK : 0);
            Put16(r, SPECIAL_SKILL_OFFSET, uint16_t(i == 1 ? BOOK_SKILL : i == 2 ? MAGE_SKILL : PLAIN_SKILL));
            db.raw[5].push_back(r);
        }
        ASSERT_TRUE(WriteDatabase(m_Dir.Path(), db));
        FlushPathCache();
        m_pItems = std::make_unique<CItemTable>();
        g_pItemTable = m_pItems.get();
        ASSERT_EQ(m_pItems->Load(), 1);
        ASSERT_EQ(m_pItems->GetRecordCount(ITEM_CAT_CONSUMABLE), 16);
        ASSERT_EQ(m_pItems->GetRecordCount(ITEM_CAT_SPECIAL), SPECIAL_COUNT);
    }
    void LoadSounds()
    {
        SoundTblData table;
        for (int i = 0; i < 30; ++i) table.effects.push_back("fx" + std::to_string(i));
        for (const std::string& name : table.effects) m_Backend.m_files["Sounds\\" + name + ".mp3"] = {0xFF, 0xFB, 0x90, 0};
        m_Sound.Startup();
        m_Sound.AllocateChannels();
        ASSERT_EQ(m_Sound.LoadSoundTable(BuildSoundTbl(table)), 1);
        g_pSoundManager = &m_Sound;
    }

    // Puts an item at an inventory position.
    CItem& Give(int nPosition, uint16_t wCode, uint32_t dwCount = 1)
    {
        CItem& item = m_pMe->m_aInventory[nPosition];
        item.m_ItemData.Reset();
        item.m_ItemData.m_wCode = wCode;
        item.m_ItemData.m_dwCount = dwCount;
        return item;
    }
    // The effect sounds played since the last look, by table index.
    std::vector<int> TakeSounds()
    {
        std::vector<int> sounds;
        for (const auto& p : m_Backend.m_plays) {
            const size_t at = p.name.find("fx");
            if (at != std::string::npos) sounds.push_back(std::stoi(p.name.substr(at + 2)));
        }
        m_Backend.m_plays.clear();
        for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) m_Backend.Finish(c);
        return sounds;
    }
    std::vector<itemusefix::Bytes> TakeSent()
    {
        std::vector<itemusefix::Bytes> sent;
        sent.swap(s_Sent);
        return sent;
    }
    // The texts the chat log received since the last look; the newest is also the newest system
    // message, in the same colour.
    std::vector<std::string> TakeLines()
    {
        std::vector<std::string> lines;
        CUISysChat& chat = m_Root.m_SysChat;
        for (const UIChatLine& l : chat.m_log) lines.push_back(l.text);
        if (!chat.m_log.empty()) {
            EXPECT_FALSE(chat.m_ShownMessages.empty());
            if (!chat.m_ShownMessages.empty()) {
                EXPECT_EQ(chat.m_ShownMessages.back()->szText, chat.m_log.back().text);
                EXPECT_EQ(chat.m_ShownMessages.back()->crColor, chat.m_log.back().dwColor);
            }
        }
        chat.m_log.clear();
        chat.m_ShownMessages.clear();
        return lines;
    }
    DWORD LastColor() const { return m_Root.m_SysChat.m_log.empty() ? 0 : m_Root.m_SysChat.m_log.back().dwColor; }

    // A request as the server reads it: header (size, code, own id) and the payload bytes.
    static itemusefix::Bytes Request(int16_t nCode, const itemusefix::Bytes& payload,
                                     uint32_t dwId = itemusefix::OWN_ID)
    {
        itemusefix::Bytes b;
        const size_t n = 8 + payload.size();
        for (uint32_t v : {uint32_t(n), uint32_t(uint16_t(nCode))}) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        }
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(dwId >> (8 * i)));
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    }

    bool m_bOwnTable = false;
    std::unique_ptr<CItemTable> m_pItems;
    CSkillTable m_Skills;
    CItemUseSkillHost m_SkillHost;
    CRecordingSoundBackend m_Backend;
    CSoundManager m_Sound{nullptr, &m_Backend};
    std::unique_ptr<CMyPlayer> m_pMe;
    CAccountInfo m_Account;
    CMouse m_Mouse;
    static inline std::vector<itemusefix::Bytes> s_Sent;
};
