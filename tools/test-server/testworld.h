#pragma once
// The test server's small world on the game server: it places the own character, lets two other
// players walk their paths, keeps two monsters that walk, strike the own character and die after a
// few hits (dropping gold), two NPCs and a ground item; it answers actions and pick-ups.

#include "tools/test-server/world_chat.h"
#include "tools/test-server/world_itemuse.h"
#include "tools/test-server/world_inventory.h"
#include "tools/test-server/world_misc.h"
#include "tools/test-server/world_npc.h"
#include "tools/test-server/world_guild.h"
#include "tools/test-server/world_rooms.h"
#include "tools/test-server/world_social.h"
#include "tools/test-server/world_status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTestWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;

    explicit CTestWorld(std::function<void(const std::string&)> log) : m_log(std::move(log)) {}

    // The client joined with this character: its data, the world time and the first bundle.
    void OnJoin(uint32_t dwCharacterId, const SendFn& send);
    // The joined character's name (the guild's founder and speaker).
    void SetOwnName(const std::string& name) { m_OwnName = name; }
    // A request of the joined client (actions and pick-ups are answered).
    void OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);
    // Called about every 200 ms: walks, strikes and respawns as their times come.
    void Tick(uint64_t qwNowMs, const SendFn& send);
    bool IsJoined() const { return m_dwOwnId != 0; }

    static constexpr int MONSTER_HP = 100;
    static constexpr int HIT_DAMAGE = 40;

private:
    struct Walker {
        uint32_t dwId;
        int x, y;
        std::vector<int> out, back;  // direction codes there and back
        bool bOut = true;
    };
    struct Monster {
        uint32_t dwId;
        int x, y;
        uint8_t byKind;
        int nHp = MONSTER_HP;
        uint64_t qwRespawn = 0;  // when dead: the time it comes back
    };

    std::function<void(const std::string&)> m_log;
    CTestOwnItems m_OwnItems;
    CTestNpcWorld m_NpcWorld{m_log, m_OwnItems};
    CTestMiscWorld m_MiscWorld{m_log};
    CTestSocialWorld m_SocialWorld{m_log};
    CTestGuildWorld m_GuildWorld{m_log, m_SocialWorld};
    std::string m_OwnName;
    CTestChatWorld m_ChatWorld{m_log};
    CTestRoomWorld m_RoomWorld{m_log, m_OwnItems};
    CTestInventoryWorld m_InventoryWorld{m_log, m_OwnItems};
    CTestItemUseWorld m_ItemUseWorld{m_log};
    CTestStatusWorld m_StatusWorld{m_log};
    uint32_t m_dwOwnId = 0;
    std::vector<Walker> m_Players;
    std::vector<Monster> m_Monsters;
    uint16_t m_wNextItem = 700;
    std::vector<uint16_t> m_Items;
    uint64_t m_qwNextWalk = 0, m_qwNextStrike = 0;
    int m_nTurn = 0;
};
