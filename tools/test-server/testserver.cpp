/*
 * Plays three servers from one poll loop on one thread: an accepted connection becomes a session
 * with a role, its bytes pile up in a buffer, complete frames are cut out, checked and logged, and
 * a frame that passes goes to the handler for its code. Replies are built with Out and framed by
 * Send. The sessions share the account of the latest successful log-in, which decides whose
 * characters the world and game connections see, and one game world made by the join. Start has to
 * succeed before Run, while Stop ends Run through a pipe.
 */
#include "tools/test-server/testserver.h"

#include "net/msgcatalogue.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by role number, so the order must match the Role enum and the listener arrays.
constexpr const char* ROLE_NAMES[] = {"login", "world", "game"};
// Upper bound for a whole frame, its five leading bytes included.
constexpr size_t MAX_FRAME = 29999;

// Reads n bytes, at most four, lowest byte first: 10 27 gives 0x2710. Bytes past the end count as
// zero, so a field that a short payload lacks reads as 0 instead of running out of bounds.
uint32_t LE(const std::vector<uint8_t>& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n && at + size_t(i) < b.size(); ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

// A field of fixed width, used only up to its width.
std::string Field(const std::vector<uint8_t>& b, size_t at, size_t width)
{
    std::string s;
    for (size_t i = at; i < at + width && i < b.size() && b[i]; ++i) s += char(b[i]);
    return s;
}

// Builds one message payload by chained appends. The size field at the front is renewed after
// every append, so b can be sent at any point of the chain.
struct Out {
    std::vector<uint8_t> b;
    Out(int16_t code, uint32_t id)
    {
        // The eight-byte header: a placeholder for the size, then the code, then the id. Body
        // offsets therefore start at 8.
        U16(0).U16(uint16_t(code)).U32(id);
    }
    Out& U8(uint32_t v) { b.push_back(uint8_t(v)); return Fix(); }
    Out& U16(uint32_t v) { U8(v); return U8(v >> 8); }
    Out& U32(uint32_t v) { U16(v); return U16(v >> 16); }
    Out& Text(const std::string& s, size_t width)
    {
        // The last byte of the field stays zero, so a text of width or more characters is cut to
        // width - 1. "Alpha" in a field of 20 becomes five letters and fifteen zeros.
        for (size_t i = 0; i < width; ++i) b.push_back(i < s.size() && i + 1 < width ? uint8_t(s[i]) : 0);
        return Fix();
    }
    Out& Fix()
    {
        // The constructor's first byte arrives before there is room for both halves of the size.
        // The size counts itself, so a message without a body says 8.
        if (b.size() >= 2) {
            b[0] = uint8_t(b.size());
            b[1] = uint8_t(b.size() >> 8);
        }
        return *this;
    }
};

// Bytes from maskFrom up to but not including maskTo print as **, whatever they hold, so the
// length of a masked text does not show either. The defaults mask nothing.
std::string Hex(const std::vector<uint8_t>& b, size_t maskFrom = 0, size_t maskTo = 0)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i >= maskFrom && i < maskTo) {
            s += "**";
            continue;
        }
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

int Listen(int nPort, int* pnBound)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    // Lets a restarted server bind its port again while connections of the previous run still
    // linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(nPort));
    // Bound to loopback, so other machines cannot connect.
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    socklen_t len = sizeof(sa);
    // Port 0 makes the system choose, and the chosen number can be learned only after the bind.
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    *pnBound = ntohs(sa.sin_port);
    return fd;
}

}  // namespace

// One client connection. The session owns its descriptor, which is closed by the sweep at the end
// of a Run pass or by the server's destructor.
struct CTestServer::Session {
    int fd = -1;
    int nRole = ROLE_LOGIN;
    // Sent in every hello of this connection and expected back in TSMSG_JOIN_SERVER.
    uint32_t dwHelloId = 0;
    std::vector<uint8_t> in;
    // Only a mark: handlers and Send set it while references to the session are still in use, and
    // Run removes the session afterwards.
    bool bClosing = false;
    bool bServerLogin = false;  // TSMSG_GAME_SERVER_LOGIN came: a client back from a world server
};

CTestServer::CTestServer(TestServerOptions options, std::function<void(const std::string&)> log)
    : m_options(std::move(options)), m_log(std::move(log))
{
    if (m_options.accounts.empty()) m_options.accounts.push_back({"demo", "demo", false});
}

CTestServer::~CTestServer()
{
    for (auto& s : m_sessions) close(s->fd);
    for (int fd : m_anListen)
        if (fd >= 0) close(fd);
    for (int fd : m_anWake)
        if (fd >= 0) close(fd);
}

bool CTestServer::Start()
{
    const int anWanted[3] = {m_options.nLoginPort, m_options.nWorldPort, m_options.nGamePort};
    for (int i = 0; i < 3; ++i) {
        m_anListen[i] = Listen(anWanted[i], &m_anPort[i]);
        // Listeners opened before the failing one stay open until the destructor closes them.
        if (m_anListen[i] < 0) {
            Log(std::string("ERROR cannot listen for the ") + ROLE_NAMES[i] + " server on port " +
                std::to_string(anWanted[i]));
            return false;
        }
        Log(std::string("LISTEN ") + ROLE_NAMES[i] + " " + std::to_string(m_anPort[i]));
    }
    // Non-blocking, so that Stop cannot hang inside a signal handler when the pipe is full.
    return pipe2(m_anWake, O_CLOEXEC | O_NONBLOCK) == 0;
}

void CTestServer::Stop()
{
    const char c = 1;
    // write may be called from a signal handler. A failure needs no action, since a full pipe
    // already holds a wake-up. The byte is not read back, so a Stop before Run is not lost, and a
    // later Run also ends at its first poll.
    if (m_anWake[1] >= 0 && write(m_anWake[1], &c, 1) < 0) {}
}

void CTestServer::Run(int nMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs < 0 ? 0 : nMs);
    for (;;) {
        // Rebuilt every round, as sessions come and go. Index 0 is the wake pipe, 1 to 3 are the
        // listeners in role order, and sessions start at 4.
        std::vector<pollfd> fds;
        fds.push_back({m_anWake[0], POLLIN, 0});
        for (int fd : m_anListen) fds.push_back({fd, POLLIN, 0});
        for (auto& s : m_sessions) fds.push_back({s->fd, POLLIN, 0});
        int nTimeout = -1;
        if (nMs >= 0) {
            // What is left of the time limit: with nMs = 500 and 300 ms gone, poll may wait 200.
            // The steady clock keeps this right when the system time is changed.
            nTimeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                               .count());
            if (nTimeout <= 0) return;
        }
        // The world's walks and strikes need a beat of their own.
        if (m_pWorld && (nTimeout < 0 || nTimeout > WORLD_TICK_MS)) nTimeout = WORLD_TICK_MS;
        // A signal interrupts poll with an error; the next round then finds the byte that Stop
        // wrote.
        if (poll(fds.data(), fds.size(), nTimeout) < 0) continue;
        TickWorld();
        if (fds[0].revents) return;
        for (int i = 0; i < 3; ++i)
            if (fds[size_t(1 + i)].revents) Accept(i);
        // Counts the sessions that were polled, not those present now. Accept may just have
        // appended some, and these have no poll entry until the next round. Six entries mean two
        // sessions.
        const size_t nSessions = fds.size() - 4;
        for (size_t i = 0; i < nSessions && i < m_sessions.size(); ++i)
            if (fds[4 + i].revents) OnReadable(*m_sessions[i]);
        // Removal waits until all handlers have run, because erasing earlier would shift the
        // sessions against their poll entries.
        m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                        [](const std::unique_ptr<Session>& s) {
                                            if (s->bClosing) close(s->fd);
                                            return s->bClosing;
                                        }),
                         m_sessions.end());
    }
}

void CTestServer::TickWorld()
{
    if (!m_pWorld) return;
    for (auto& s : m_sessions) {
        // The world is driven through the first open game session alone; the loop returns after
        // serving it. Traffic also wakes the poll, so ticks can come closer together than
        // WORLD_TICK_MS, and the world is given the time in milliseconds.
        if (s->nRole != ROLE_GAME || s->bClosing) continue;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        m_pWorld->Tick(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()),
                       [&](const std::vector<uint8_t>& b) { Send(*s, b); });
        return;
    }
}

void CTestServer::Accept(int nRole)
{
    const int fd = accept4(m_anListen[nRole], nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    auto s = std::make_unique<Session>();
    s->fd = fd;
    s->nRole = nRole;
    s->dwHelloId = m_dwNextHelloId++;
    Log(std::string("ACCEPT ") + ROLE_NAMES[nRole]);
    // The object lives on the heap, so this reference outlasts the move into the vector and the
    // vector's growth.
    Session& session = *s;
    m_sessions.push_back(std::move(s));
    // The server speaks first: hello step 0 goes out before the client has sent anything.
    Hello(session, 0);
}

void CTestServer::OnReadable(Session& s)
{
    uint8_t buf[65536];
    const ssize_t n = read(s.fd, buf, sizeof(buf));
    // Zero means that the peer closed the connection, a negative value that the read failed.
    if (n <= 0) {
        Log(std::string("CLOSED ") + ROLE_NAMES[s.nRole]);
        s.bClosing = true;
        return;
    }
    s.in.insert(s.in.end(), buf, buf + n);
    while (!s.in.empty()) {
        // Finds the next frame start after stray bytes by dropping them one at a time.
        if (s.in[0] != '#') {
            Log(std::string("RECV ") + ROLE_NAMES[s.nRole] + " - BAD byte before the marker");
            s.in.erase(s.in.begin());
            continue;
        }
        if (s.in.size() < 5) return;
        const uint32_t dwLength = LE(s.in, 1, 4);
        // The length counts the marker and itself, so 5 is an empty payload. For a bad length only
        // the marker is dropped, and the search goes on in the bytes behind it.
        if (dwLength < 5 || dwLength > MAX_FRAME) {
            Log(std::string("RECV ") + ROLE_NAMES[s.nRole] + " - BAD frame length " + std::to_string(dwLength));
            s.in.erase(s.in.begin());
            continue;
        }
        // The rest comes with a later read. An 11-byte payload makes a frame of 16, so with 10
        // bytes buffered the loop stops here and keeps them.
        if (s.in.size() < dwLength) return;
        const std::vector<uint8_t> payload(s.in.begin() + 5, s.in.begin() + dwLength);
        s.in.erase(s.in.begin(), s.in.begin() + dwLength);
        OnFrame(s, payload);
    }
}

namespace {

// Field rules of the log-in road's requests, beyond their sizes: names NUL-terminated inside their
// fields with the rest zero, constant bytes, and the only stage-and-flag values a migration request
// is sent with.
enum FieldRuleKind { RULE_NAME, RULE_BYTE_IN, RULE_U16_IS };
struct FieldRule {
    int16_t nCode;
    FieldRuleKind eKind;
    // Counted from the start of the payload, header included.
    size_t nOffset;
    size_t nWidth;                      // names
    std::vector<uint32_t> allowed;      // byte values, or the one u16 value
    const char* pszField;
};

const std::vector<FieldRule>& FieldRules()
{
    static const std::vector<FieldRule> rules = {
        {TSMSG_VERSION, RULE_BYTE_IN, 8, 0, {1}, "version marker"},
        {TSMSG_LOGIN, RULE_NAME, 8, 20, {}, "account name"},
        {TSMSG_LOGIN, RULE_NAME, 28, 20, {}, "password"},
        {TSMSG_JOIN_GAME, RULE_NAME, 12, 80, {}, "account name"},
        {TSMSG_MIGRATION_JOIN_GAME, RULE_NAME, 12, 20, {}, "account name"},
        {TSMSG_MIGRATION_REQUEST, RULE_BYTE_IN, 12, 0, {0x0D, 0x0E, 0x0F, 0x18, 0x09, 0x2A}, "stage and flags"},
        {TSMSG_DISCONNECT, RULE_U16_IS, 8, 0, {0}, "value"},
        {TSMSG_CREATE_CHARACTER, RULE_NAME, 12, 20, {}, "character name"},
    };
    return rules;
}

// Indexes the payload without a bounds test, so it relies on Check comparing the size before it
// applies field rules. "demo" and sixteen zeros pass in a field of 20; a stray byte after the
// first NUL fails.
bool NameFieldOk(const std::vector<uint8_t>& b, size_t at, size_t width)
{
    size_t n = 0;
    while (n < width && b[at + n]) ++n;
    if (n == width) return false;  // no NUL inside the field
    return std::all_of(b.begin() + long(at + n), b.begin() + long(at + width), [](uint8_t c) { return c == 0; });
}

}  // namespace

// Tests go from the outside in: header, size field, catalogue layout, then field rules. The first
// one broken fills why and ends the check.
bool CTestServer::Check(Session& s, const std::vector<uint8_t>& payload, std::string& why)
{
    if (payload.size() < 8) {
        why = "shorter than the message header";
        return false;
    }
    // The add-item request carries one zero byte past its size field.
    const bool bAddItem = payload.size() >= 4 && int16_t(LE(payload, 2, 2)) == TSMSG_TRADE_ROOM_ADD_ITEM;
    // A size field of 20 in a payload of 21 bytes ends up here. The copy without the last byte has
    // matching sizes, so the call goes just one level deep.
    if (bAddItem && LE(payload, 0, 2) + 1 == payload.size() && payload.back() == 0) {
        std::vector<uint8_t> cut(payload.begin(), payload.end() - 1);
        return Check(s, cut, why);
    }
    if (LE(payload, 0, 2) != payload.size()) {
        why = "size field " + std::to_string(LE(payload, 0, 2)) + " in a payload of " + std::to_string(payload.size());
        return false;
    }
    const int16_t nCode = int16_t(LE(payload, 2, 2));
    const MsgCatalogueEntry* e = FindClientRequest(nCode);
    if (!e) {
        why = "not a client request";
        return false;
    }
    const int nSize = int(payload.size());
    // For a variable layout the catalogue size is a minimum, otherwise it must match exactly.
    if (e->bVariable ? nSize < e->nSize : nSize != e->nSize) {
        why = "size " + std::to_string(nSize) + ", the layout says " + (e->bVariable ? "at least " : "") +
              std::to_string(e->nSize);
        return false;
    }
    for (const FieldRule& rule : FieldRules()) {
        // A code may have several rules, as the log-in has for name and password, and all must
        // hold. A code without rules passes on its size alone.
        if (rule.nCode != nCode) continue;
        bool bOk = true;
        switch (rule.eKind) {
        case RULE_NAME:
            bOk = NameFieldOk(payload, rule.nOffset, rule.nWidth);
            break;
        case RULE_BYTE_IN:
            bOk = std::find(rule.allowed.begin(), rule.allowed.end(), LE(payload, rule.nOffset, 1)) != rule.allowed.end();
            break;
        case RULE_U16_IS:
            bOk = LE(payload, rule.nOffset, 2) == rule.allowed[0];
            break;
        }
        if (!bOk) {
            why = std::string(rule.pszField) + " at offset " + std::to_string(rule.nOffset) + " breaks the layout";
            return false;
        }
    }
    return true;
}

void CTestServer::OnFrame(Session& s, const std::vector<uint8_t>& payload)
{
    const int16_t nCode = int16_t(LE(payload, 2, 2));
    const MsgCatalogueEntry* e = FindClientRequest(nCode);
    const std::string name = e ? e->pszName : std::to_string(nCode);
    std::string why;
    const bool bOk = Check(s, payload, why);
    // The password field of the log-in request never reaches the log.
    const bool bLogin = nCode == TSMSG_LOGIN;
    // The range 28 to 48 is the password's offset and its width of 20, as in the field rules, and
    // must change with them.
    Log(std::string("RECV ") + ROLE_NAMES[s.nRole] + " " + name + " " + (bOk ? "ok" : "BAD " + why) + " " +
        Hex(payload, bLogin ? 28 : 0, bLogin ? 48 : 0));
    // A refused frame gets a log line but no answer, and the connection stays open.
    if (!bOk) return;

    // Read for every code, though only the cases that call expectTicket use it as a ticket. A
    // mismatch is logged and the reply still goes out, so a test finds it in the log.
    const uint32_t dwTicket = LE(payload, 8, 4);
    auto expectTicket = [&] {
        if (dwTicket != LOGIN_TICKET) Log("BAD ticket " + std::to_string(dwTicket) + " in " + name);
    };
    switch (nCode) {
    case TSMSG_VERSION: {
        const bool bMatch = LE(payload, 8, 1) == 1 && int(LE(payload, 9, 1)) == m_options.nVersionMajor &&
                            int(LE(payload, 10, 1)) == m_options.nVersionMinor;
        Send(s, Out(TSMSG_VERSION_RESULT, LOGIN_ID).U8(bMatch ? 1 : 0).b);
        break;
    }
    case TSMSG_LOGIN:
        HandleLogin(s, payload);
        break;
    case TSMSG_FORCE_LOGIN:
        if (LE(payload, 4, 4) != LOGIN_ID) Log("BAD login id in TSMSG_FORCE_LOGIN");
        expectTicket();
        Send(s, Out(TSMSG_LOGIN_PROCEED, LOGIN_ID).b);
        break;
    case TSMSG_MIGRATION_REQUEST:
        expectTicket();
        HandleMigration(s, uint8_t(LE(payload, 12, 1)));
        break;
    case TSMSG_GAME_SERVER_LOGIN:
        expectTicket();
        // Remembered for this connection, because it changes how HandleMigration answers stage 0.
        s.bServerLogin = true;
        break;
    case TSMSG_SELECT_CHARACTER:
        // Uses the port actually bound, as the configured one may be 0.
        Send(s, Out(TSMSG_GAME_SERVER_ADDRESS, 0).Text("127.0.0.1", 20).U16(uint32_t(m_anPort[ROLE_GAME])).b);
        break;
    case TSMSG_JOIN_SERVER:
        if (LE(payload, 4, 4) != s.dwHelloId) Log("BAD hello id in TSMSG_JOIN_SERVER");
        expectTicket();
        // The same two values the world server handed out in TSMSG_JOIN_INFO.
        if (LE(payload, 13, 4) != JOIN_VALUE_1 || LE(payload, 17, 4) != JOIN_VALUE_2)
            Log("BAD join values in TSMSG_JOIN_SERVER");
        Hello(s, 2);
        break;
    case TSMSG_JOIN_GAME: {
        const uint32_t dwId = LE(payload, 8, 4);
        const std::vector<TestServerCharacter>& chars = Characters();
        const bool bKnown = std::any_of(chars.begin(), chars.end(),
                                        [dwId](const TestServerCharacter& c) { return c.dwId == dwId; });
        const bool bJoin = LE(payload, 94, 4) == JOIN_VALUE_1 && LE(payload, 98, 4) == JOIN_VALUE_2;
        if (!bKnown || !bJoin || Field(payload, 12, 80) != m_loggedInAccount)
            Log("BAD character, account or join values in TSMSG_JOIN_GAME");
        else
            Log("JOINED " + m_loggedInAccount + " " + std::to_string(dwId));
        // Every join starts a fresh world in place of the previous one, even when the values above
        // were logged as bad. The own name is set before OnJoin runs.
        m_pWorld = std::make_unique<CTestWorld>(m_log);
        for (const TestServerCharacter& c : chars)
            if (c.dwId == dwId) m_pWorld->SetOwnName(c.name);
        m_pWorld->OnJoin(dwId, [&](const std::vector<uint8_t>& b) { Send(s, b); });
        break;
    }
    case TSMSG_DISCONNECT:
        s.bClosing = true;
        break;
    case TSMSG_CREATE_CHARACTER:
        HandleCreate(s, payload);
        break;
    case TSMSG_DELETE_CHARACTER:
        HandleDelete(s, payload);
        break;
    default:
        // Other valid requests reach the world only from a game connection after a join; elsewhere
        // they are just logged.
        if (m_pWorld && s.nRole == ROLE_GAME) m_pWorld->OnRequest(nCode, payload, [&](const std::vector<uint8_t>& b) { Send(s, b); });
        break;
    }
}

const TestServerAccount* CTestServer::FindAccount(const std::string& name) const
{
    // Names are compared exactly and the first match wins. The pointer leads into the options'
    // account list, which stays unchanged after construction.
    for (const TestServerAccount& a : m_options.accounts)
        if (a.name == name) return &a;
    return nullptr;
}

void CTestServer::HandleLogin(Session& s, const std::vector<uint8_t>& payload)
{
    if (LE(payload, 4, 4) != LOGIN_ID) Log("BAD login id in TSMSG_LOGIN");
    const std::string name = Field(payload, 8, 20);
    const TestServerAccount* pAccount = FindAccount(name);
    // An unknown name and a wrong password get the same answer.
    if (!pAccount || pAccount->password != Field(payload, 28, 20)) {
        Log("REFUSED " + name);
        Send(s, Out(TSMSG_LOGIN_ERROR, LOGIN_ID).U16(0).b);
        return;
    }
    m_loggedInAccount = name;
    Out ok(TSMSG_LOGIN_OK, LOGIN_ID);
    // The second byte is 0 for an account in use, then come the server count and one open flag per
    // server. With one server the message has 8 + 4 + 1 + 1 + 1 + 1 = 16 bytes.
    ok.U32(LOGIN_TICKET).U8(0).U8(pAccount->bInUse ? 0 : 1).U8(uint32_t(m_options.nServerCount));
    for (int i = 0; i < m_options.nServerCount; ++i) ok.U8(m_options.bGroupClosed ? 0 : 1);
    Send(s, ok.b);
}

void CTestServer::HandleMigration(Session& s, uint8_t byValue)
{
    // The low two bits are the stage: 0x0D gives 1, 0x0E gives 2, 0x0F gives 3 and 0x18 gives 0.
    // The same stage means different things to different roles.
    const int nStage = byValue & 3;
    switch (s.nRole) {
    case ROLE_LOGIN:
        // Stage 1 after the log-in, or stage 0 from a client back from a world server: the loads,
        // then the first permit. A stage 0 without the server log-in is the log-in form's return,
        // which needs no answer.
        if (byValue == 0x0D || (nStage == 0 && s.bServerLogin)) {
            Out load(TSMSG_SERVER_LOAD, 0);
            load.U32(1000).U32(0);
            // Loads rise by server, so three servers report 10, 20 and 30.
            for (int i = 0; i < m_options.nServerCount; ++i) load.U32(uint32_t(10 * (i + 1)));
            Send(s, load.b);
            Send(s, Out(TSMSG_MIGRATION_PERMIT, 0).U8(4).b);
        } else if (nStage == 2) {
            Send(s, Out(TSMSG_MIGRATION_PERMIT, 0).U8(3).b);
        }
        break;
    case ROLE_WORLD:
        if (nStage == 0) {
            SendCharacterList(s);
            Send(s, Out(TSMSG_JOIN_INFO, 0).U32(JOIN_VALUE_1).U32(JOIN_VALUE_2).b);
        } else if (nStage == 3) {
            Send(s, Out(TSMSG_MIGRATION_PERMIT, 0).U8(6).b);
        } else if (nStage == 1) {
            Send(s, Out(TSMSG_MIGRATION_PERMIT, 0).U8(2).b);  // back to the log-in server
        }
        break;
    default:
        if (nStage == 0) Hello(s, 1);
        if (nStage == 2) Send(s, Out(TSMSG_MIGRATION_PERMIT, 0).U8(2).b);  // the system menu: to the log-in server
        break;
    }
}

std::vector<TestServerCharacter>& CTestServer::Characters()
{
    auto it = m_characters.find(m_loggedInAccount);
    // An entry that exists is used even when it is empty, so deleted start characters do not
    // return on the next log-in.
    if (it != m_characters.end()) return it->second;
    std::vector<TestServerCharacter>& chars = m_characters[m_loggedInAccount];
    const TestServerCharacter start[] = {
        // Alpha stands on the sample field (monsters show there), Beta in the sample town.
        {FIRST_CHARACTER_ID, "Alpha", 0, 1, 0, 0, 0, 10, {}},
        // Past the stat correction's level and a guild founder's.
        {FIRST_CHARACTER_ID + 1, "Beta", 0, 0, 1, 2, 1, 50, {}},
    };
    // Zero start characters leave the list empty, and more than two still give two.
    for (int i = 0; i < m_options.nStartCharacters && i < 2; ++i) chars.push_back(start[i]);
    return chars;
}

namespace {

// One 132-byte slot record.
void PutSlot(Out& out, const TestServerCharacter& c)
{
    // The first 28 bytes; the next line adds 8, and eight item records of 12 bytes make up the
    // remaining 96.
    out.U32(c.dwId).Text(c.name, 20).U8(c.region).U8(c.map).U8(c.slot).U8(c.cls);
    out.U8(0).U8(c.kind).U8(0).U8(c.level).U8(0).U8(uint32_t(std::min<size_t>(c.items.size(), 8))).U16(0);
    for (size_t i = 0; i < 8; ++i) {
        // All eight records are written, zeroed where there is no item, to keep the width fixed.
        // Items past the eighth are left out.
        const bool bItem = i < c.items.size();
        out.U16(bItem ? c.items[i].first : 0).U8(0).U8(0).U8(0).U8(0).U8(0).U32(0).U8(bItem ? c.items[i].second : 0);
    }
}

}  // namespace

void CTestServer::SendCharacterList(Session& s)
{
    const std::vector<TestServerCharacter>& chars = Characters();
    Out list(TSMSG_CHARACTER_LIST, 0);
    list.U32(0).U16(100).U8(uint32_t(chars.size()));
    for (const TestServerCharacter& c : chars) PutSlot(list, c);
    Send(s, list.b);
}

void CTestServer::HandleCreate(Session& s, const std::vector<uint8_t>& payload)
{
    const std::string name = Field(payload, 12, 20);
    // Packed choices: bits 0 and 1 are the slot, bit 2 the kind, bits 8 to 11 the class. 0x0305
    // means slot 1, kind 1, class 3.
    const uint32_t wChoices = LE(payload, 32, 2);
    const uint8_t bySlot = uint8_t(wChoices & 3);
    std::vector<TestServerCharacter>& chars = Characters();
    bool bNameTaken = false;
    // A name must be free among all accounts listed so far in this run, a slot only within the own
    // account. Calling Characters first puts the own start characters into this search.
    for (const auto& [account, list] : m_characters)
        for (const TestServerCharacter& c : list) bNameTaken |= c.name == name;
    const bool bSlotTaken = std::any_of(chars.begin(), chars.end(),
                                        [bySlot](const TestServerCharacter& c) { return c.slot == bySlot; });
    // Two bits can also say 3, but the slots end at 2.
    if (name.empty() || bNameTaken || bySlot > 2 || bSlotTaken) {
        Log("REFUSED creation of " + name + (bNameTaken ? " (name taken)" : " (slot " + std::to_string(bySlot) + ")"));
        Send(s, Out(TSMSG_LOGIN_ERROR, 0).U16(bNameTaken ? 3 : 1).b);
        return;
    }
    TestServerCharacter c;
    // Taken after the refusals, so a refused creation uses up no id.
    c.dwId = m_dwNextCharacterId++;
    c.name = name;
    c.slot = bySlot;
    c.cls = uint8_t((wChoices >> 8) & 0x0F);
    c.kind = uint8_t((wChoices >> 2) & 1);
    chars.push_back(c);
    Log("CREATED " + name + " " + std::to_string(c.dwId) + " in slot " + std::to_string(bySlot));
    Out created(TSMSG_CHARACTER_CREATED, 0);
    PutSlot(created, c);
    Send(s, created.b);
}

void CTestServer::HandleDelete(Session& s, const std::vector<uint8_t>& payload)
{
    const uint32_t dwId = LE(payload, 8, 4);
    std::vector<TestServerCharacter>& chars = Characters();
    // Searches only the logged-in account's list, so an id found nowhere in it is refused.
    const auto it = std::find_if(chars.begin(), chars.end(), [dwId](const TestServerCharacter& c) { return c.dwId == dwId; });
    if (it == chars.end()) {
        Log("REFUSED deletion of " + std::to_string(dwId));
        Send(s, Out(TSMSG_DELETE_CHARACTER_RESULT, 0).U8(0).b);
        return;
    }
    // Logged before the erase, which invalidates the iterator.
    Log("DELETED " + it->name + " " + std::to_string(dwId));
    chars.erase(it);
    Send(s, Out(TSMSG_DELETE_CHARACTER_RESULT, 0).U8(1).b);
}

void CTestServer::Hello(Session& s, uint8_t byStep)
{
    // Step 0 greets a new connection, 1 answers stage 0 on the game server and 2 answers
    // TSMSG_JOIN_SERVER.
    Send(s, Out(TSMSG_PERMIT_CONNECT, s.dwHelloId).U8(byStep).b);
}

void CTestServer::Send(Session& s, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> frame{'#'};
    // The length covers the marker and its own four bytes: a hello of 9 payload bytes is sent with
    // length 14.
    const uint32_t dwLength = uint32_t(payload.size() + 5);
    for (int i = 0; i < 4; ++i) frame.push_back(uint8_t(dwLength >> (8 * i)));
    frame.insert(frame.end(), payload.begin(), payload.end());
    size_t nSent = 0;
    while (nSent < frame.size()) {
        // send may take only part of the frame, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = send(s.fd, frame.data() + nSent, frame.size() - nSent, MSG_NOSIGNAL);
        if (n <= 0) {
            s.bClosing = true;
            return;
        }
        nSent += size_t(n);
    }
    const MsgCatalogueEntry* e = FindServerMessage(int16_t(LE(payload, 2, 2)));
    Log(std::string("SEND ") + ROLE_NAMES[s.nRole] + " " + (e && e->pszName ? e->pszName : "?") + " " + Hex(payload));
}
