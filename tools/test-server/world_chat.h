#pragma once
// The test server's chat: every chat, whisper, taunt, party and guild chat frame is checked
// against its layout and logged; a whisper to "Echo" comes back from Echo; the join brings two
// notices (with and without the grave accent), a system line, a user-mob event and a journal
// entry; a player in view speaks every minute; lines typed on the server's standard input
// ("notice <text>", "system <text>", "whisper <from> <text>") go to the client.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CTestChatWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;

    explicit CTestChatWorld(std::function<void(const std::string&)> log) : m_log(std::move(log)) {}

    void OnJoin(uint32_t dwOwnId, const SendFn& send);
    // Logs and checks every chat request; true when it was answered here (party chat and whispers
    // to others go on to the other parts of the world).
    bool OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);
    void Tick(uint64_t qwNowMs, const SendFn& send);

    // A console line for the next tick (any thread).
    static void PushConsoleLine(const std::string& line);

    static constexpr uint32_t SPEAKER_ID = 9101;
    static constexpr uint32_t USERMOB_ID = 9501;
    static constexpr uint64_t SPEECH_MS = 60000;

private:
    std::function<void(const std::string&)> m_log;
    uint64_t m_qwNextSpeech = 0;
    int m_nSpeech = 0;
    static std::mutex s_Mutex;
    static std::vector<std::string> s_ConsoleLines;
};
