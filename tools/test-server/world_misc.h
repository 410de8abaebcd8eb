#pragma once
// The test server's deaths, revivals and the Mist: a whispered "die" kills the own character (its
// revival requests are answered at the start cell, in the town or in place, the potion taken from
// the server's copy); "mist" turns a peer into a user-mob whose journal events and entries follow
// for 30 s; "infect" turns the own character into its monster form, with a kill bonus every 5 s.

#include "tools/test-server/world_npc.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CTestMiscWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;

    explicit CTestMiscWorld(std::function<void(const std::string&)> log) : m_log(std::move(log)) {}

    // The own character at its start cell; a resurrection potion goes into its items.
    void OnJoin(uint32_t dwOwnId, int x, int y, worldmsg::CharacterData& d,
                std::map<int, CTestNpcWorld::Slot>& inventory);
    // True when the request was this world's.
    bool OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);
    void Tick(uint64_t qwNowMs, const SendFn& send);

    static constexpr int POTION_POSITION = 70;
    static constexpr uint32_t MIST_PEER = 9101;

private:
    bool Whisper(const std::vector<uint8_t>& payload, const SendFn& send);
    void Revive(int x, int y, const SendFn& send);

    std::function<void(const std::string&)> m_log;
    std::map<int, CTestNpcWorld::Slot>* m_pInventory = nullptr;
    uint32_t m_dwOwnId = 0;
    int m_nStartX = 0, m_nStartY = 0;
    uint64_t m_qwNow = 0;
    // The mist: its start time (0 while none runs) and the steps sent so far.
    uint64_t m_qwMistStart = 0;
    int m_nMistStep = 0;
    bool m_bFreedByKiller = true;  // the ending alternates
    // The own monster form's kill bonus.
    uint64_t m_qwNextBonus = 0;
    uint32_t m_dwKills = 0;
};
