/*
 * Checks the client's chat frames against their byte layout, logs them and sends lines of its own.
 * OnRequest takes names and texts apart with NameField and CountedText and returns true for what
 * stops here, while notices, system lines and whispers go out through TextMessage. Text is CP949
 * on the wire and is turned into UTF-8 for the log. Console lines may come from another thread, so
 * PushConsoleLine only queues them under the mutex, and the next Tick sends them.
 */
#include "tools/test-server/world_chat.h"

#include "net/msgcatalogue.h"
#include "platform/cp949.h"
#include "tools/writers/worldmsg_writer.h"

#include <algorithm>
#include <cstring>

std::mutex CTestChatWorld::s_Mutex;
std::vector<std::string> CTestChatWorld::s_ConsoleLines;

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first: 5000 in four bytes becomes 88 13 00 00.
void Put(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

void PutText(Bytes& b, const std::string& text, size_t width)
{
    // Longer text is cut at width and then has no closing NUL; shorter text is filled up with
    // zeros.
    for (size_t i = 0; i < width; ++i) b.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

// The counted text at nAt: its length byte, then exactly that many bytes to the frame's end, the
// last a NUL when bNul. Empty with the reason in why when the layout is broken.
bool CountedText(const Bytes& b, size_t nAt, bool bNul, std::string& text, std::string& why)
{
    if (b.size() <= nAt) {
        why = "no length byte";
        return false;
    }
    const size_t n = b[nAt];
    // The text must end the frame exactly: "Hi" with its NUL counts 3, so with nAt 8 the frame has
    // 12 bytes.
    if (b.size() != nAt + 1 + n) {
        why = "length " + std::to_string(n) + " in a frame of " + std::to_string(b.size());
        return false;
    }
    // An n of 0 must be refused first, as back() would then be the length byte itself and the
    // range below would run backwards.
    if (bNul && (n == 0 || b.back() != 0)) {
        why = "no NUL at the end";
        return false;
    }
    text.assign(b.begin() + long(nAt) + 1, b.begin() + long(nAt + 1 + n - (bNul ? 1 : 0)));
    if (text.find('\0') != std::string::npos) {
        why = "a NUL inside the text";
        return false;
    }
    return true;
}

bool NameField(const Bytes& b, size_t nAt, size_t nWidth, std::string& name)
{
    if (b.size() < nAt + nWidth) return false;
    const char* p = reinterpret_cast<const char*>(b.data()) + nAt;
    const size_t n = strnlen(p, nWidth);
    // A name needs a NUL within its field, so 20 bytes hold at most 19 of name; the bytes after it
    // must be zero too.
    if (n == nWidth) return false;
    name.assign(p, n);
    return std::all_of(b.begin() + long(nAt + n), b.begin() + long(nAt + nWidth), [](uint8_t c) { return c == 0; });
}

Bytes TextMessage(int16_t nCode, const std::string& cp949, size_t nTextAt)
{
    // nTextAt counts from the frame's start, whose first 8 bytes are not part of the body. With 29
    // the filler is 21 bytes, and the last of them, at 28, takes the length, here without the NUL
    // that requests count in.
    Bytes body(nTextAt - 8, 0);
    if (!body.empty()) body.back() = uint8_t(std::min<size_t>(cp949.size(), 255));
    body.insert(body.end(), cp949.begin(), cp949.end());
    body.push_back(0);
    return worldmsg::Payload(nCode, 0, body);
}

Bytes Notice(const std::string& cp949) { return TextMessage(TSMSG_NOTICE, cp949, 9); }
Bytes SystemLine(const std::string& cp949) { return TextMessage(TSMSG_SYSTEM_MESSAGE, cp949, 9); }
Bytes WhisperFrom(const std::string& from, const std::string& cp949)
{
    return TextMessage(TSMSG_WHISPER, "[" + from + "] " + cp949, 29);
}

}  // namespace

void CTestChatWorld::PushConsoleLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_ConsoleLines.push_back(line);
}

void CTestChatWorld::OnJoin(uint32_t /*dwOwnId*/, const SendFn& send)
{
    send(Notice(Cp949("`테스트 서버에 오신 것을 환영합니다")));
    send(Notice(Cp949("서버 점검은 없습니다")));
    send(SystemLine(Cp949("시스템: 채팅 서버가 준비되었습니다")));
    Bytes created;
    PutText(created, "A1", 4);
    Put(created, 5000, 4);  // bounty
    Put(created, 0, 2);     // monster kind
    Put(created, 0, 1);
    Put(created, 0, 1);
    send(worldmsg::Payload(TSMSG_USER_MOB_CREATED, 0, created));
    Bytes entry;
    PutText(entry, "A1", 4);
    Put(entry, USERMOB_ID, 4);
    Put(entry, 5000, 4);
    Put(entry, 3, 2);  // kills
    Put(entry, 0, 2);  // kind
    Put(entry, 0, 1);
    Put(entry, 0, 1);
    Put(entry, 1, 1);  // grade
    Put(entry, 0, 2);
    Put(entry, 0, 2);
    send(worldmsg::Payload(TSMSG_USER_MOB_JOURNAL_ENTRY, 0, entry));
    m_log("CHAT joined: two notices, a system line, a user-mob and its entry");
}

bool CTestChatWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send)
{
    std::string text, name, why;
    bool bOk = true;
    const char* pszWhat = nullptr;
    switch (nCode) {
    case TSMSG_CHAT:
        pszWhat = "chat";
        bOk = CountedText(payload, 8, true, text, why);
        break;
    case TSMSG_PARTY_CHAT:
        pszWhat = "party";
        bOk = CountedText(payload, 8, true, text, why);
        break;
    case TSMSG_WHISPER:
        pszWhat = "whisper";
        // The && leaves why empty when the name is at fault, and the log line then says "name
        // field".
        bOk = NameField(payload, 8, 20, name) && CountedText(payload, 28, true, text, why);
        break;
    case TSMSG_GUILD_CHAT:
        pszWhat = "guild";
        bOk = NameField(payload, 8, 21, name) && CountedText(payload, 29, true, text, why);
        break;
    case TSMSG_PROVOCATION:
        pszWhat = "taunt";
        bOk = CountedText(payload, 12, false, text, why);
        break;
    default: return false;
    }
    // A broken frame counts as answered, so no later part gets to read it.
    if (!bOk) {
        m_log(std::string("CHAT BAD ") + pszWhat + " " + (why.empty() ? "name field" : why));
        return true;
    }
    m_log(std::string("CHAT ") + pszWhat + (name.empty() ? "" : " to " + Utf8(name)) + " '" + Utf8(text) + "'");
    if (nCode == TSMSG_WHISPER && name == "Echo") {
        // "[sender] words": Echo says the words back.
        const size_t nClose = text.find("] ");
        send(WhisperFrom("Echo", nClose == std::string::npos ? text : text.substr(nClose + 2)));
        return true;
    }
    // Party chat and whispers to the social peers are answered there.
    return nCode != TSMSG_PARTY_CHAT && nCode != TSMSG_WHISPER;
}

void CTestChatWorld::Tick(uint64_t qwNowMs, const SendFn& send)
{
    // The first tick only sets the time, so the speaker waits a full minute before its first line.
    if (m_qwNextSpeech == 0) m_qwNextSpeech = qwNowMs + SPEECH_MS;
    if (qwNowMs >= m_qwNextSpeech) {
        m_qwNextSpeech = qwNowMs + SPEECH_MS;
        static const char* const lines[] = {"안녕하세요, 여행자님!", "몬스터를 조심하세요.", "좋은 하루 되세요."};
        send(worldmsg::Bundle({worldmsg::Chat(SPEAKER_ID, Cp949(lines[m_nSpeech++ % 3]))}));
    }
    std::vector<std::string> console;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        // Takes the whole queue at once, so the lock is not held during the sends and a thread
        // adding lines need not wait for them.
        console.swap(s_ConsoleLines);
    }
    for (const std::string& line : console) {
        const size_t nSpace = line.find(' ');
        const std::string word = line.substr(0, nSpace);
        // Without the test, npos + 1 would wrap to 0 and a lone word would be repeated as its own
        // text.
        const std::string rest = nSpace == std::string::npos ? "" : line.substr(nSpace + 1);
        if (word == "notice") {
            send(Notice(Cp949(rest)));
        } else if (word == "system") {
            send(SystemLine(Cp949(rest)));
        } else if (word == "whisper") {
            const size_t nName = rest.find(' ');
            send(WhisperFrom(Cp949(rest.substr(0, nName)), nName == std::string::npos ? "" : Cp949(rest.substr(nName + 1))));
        } else {
            m_log("CHAT console: notice <text> | system <text> | whisper <from> <text>");
            continue;
        }
        m_log("CHAT console " + word);
    }
}
