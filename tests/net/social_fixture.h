#pragma once
// The social messages' surroundings: a bare UI root with its windows (party, friends, trade), the
// program's message table, an own player and an object manager of other players, and a recorder
// of every request the senders queue.

#include "net/msgcatalogue.h"
#include "net/requestqueue.h"
#include "shell/config/messagetable.h"
#include "tests/net/netbytes.h"
#include "tests/ui/ui_fixture.h"
#include "tests/ui/ui_messages.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <cstdio>
#include <string>
#include <vector>

inline std::vector<Bytes> g_socialSent;

class SocialFixture : public UIFixture {
protected:
    static constexpr uint32_t OWN_ID = 100;

    void SetUp() override
    {
        UIFixture::SetUp();
        g_socialSent.clear();
        SetRequestSink([](const BYTE* p, int n) { g_socialSent.emplace_back(p, p + n); });
        g_pObjectManager = &m_Objects;
        g_pMyPlayer = new CMyPlayer(OWN_ID, 50, 50, 0, "Own");
        g_pMyPlayer->m_Values.byLevel = 30;
    }
    void TearDown() override
    {
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        g_pObjectManager = nullptr;
        SetRequestSink(nullptr);
        UIFixture::TearDown();
    }
    static void Receive(const Bytes& payload) { DispatchServerMessage(payload.data(), int(payload.size())); }
    // Every request queued since the last call, by code, and taken.
    static std::vector<Bytes> TakeSent()
    {
        std::vector<Bytes> sent;
        sent.swap(g_socialSent);
        return sent;
    }
    static int16_t CodeOf(const Bytes& b) { return b.size() >= 4 ? int16_t(b[2] | b[3] << 8) : 0; }
    // Line n of the table formatted with one text.
    static std::string Line(int n, const char* pszArg = "")
    {
        char sz[300];
        std::snprintf(sz, sizeof sz, MessageLine(n), pszArg);
        return sz;
    }
    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> out;
        for (const UIChatLine& line : m_Root.m_SysChat.m_log) out.push_back(line.text);
        return out;
    }
    // Another player in view at (x, y).
    CPlayer* AddPlayer(uint32_t id, const char* pszName, int x = 52, int y = 52)
    {
        return static_cast<CPlayer*>(m_Objects.CreatePlayer(int32_t(id), x, y, 0, pszName));
    }

    CScopedMessageTable m_Messages;
    CObjectManager m_Objects;
};

// A 28-byte party member record.
inline Bytes PartyRecord(const std::string& name, uint32_t id, int level, int cls, int sex, int leader)
{
    return Body().Text(name, 20).U32(id).U32(uint32_t(level) | uint32_t(cls) << 12 | uint32_t(sex) << 16 |
                                            uint32_t(leader) << 17);
}
