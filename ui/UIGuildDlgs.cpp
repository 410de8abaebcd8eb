/*
 * Runs the smaller guild windows (foundation form, role change, experience and gold donation,
 * rank-up), the NPC menu entries for guilds and the answers of the guild confirm box. A window
 * builds its controls in OnCreate and starts hidden; an opener resets its fields and shows it, and
 * button releases then test local values before a request goes to the message senders. The data
 * they test lies elsewhere: the own guild block, the own character values, the party and the
 * selection of the guild window's member tab. The confirm callbacks take no arguments, so an
 * invitation's target travels through the guild target globals, which have to be filled before the
 * player answers.
 */
#include "ui/UIGuildDlgs.h"

#include "net/guildmessages.h"
#include "net/socialrequests.h"
#include "platform/cp949.h"
#include "platform/winmsg.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/hud/MessageBox.h"
#include "ui/FormatNumber.h"
#include "ui/GuildInfo.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UIGuild.h"
#include "ui/UINpcDlg.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OwnCharacterValues.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD COMMAND_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
// Arrows carry no title; the shapes below tell up from down.
constexpr DWORD ARROW_STYLE = UIS_VISIBLE | UIS_PRESS_OFFSET;
constexpr int ARROW_DOWN_SHAPE = 48, ARROW_UP_SHAPE = 49, BUTTON_SHAPE = 0, RANK_UP_SHAPE = 100, DONATE_SHAPE = 30;
constexpr const char* TEXT_APPROVE = "\xBD\xC2\xC0\xCE";  // 승인
constexpr const char* TEXT_CANCEL = "\xC3\xEB\xBC\xD2";  // 취소
constexpr const char* TEXT_CREATE_ERROR = "\xB1\xE6\xB5\xE5\xBB\xFD\xBC\xBA \xBF\xA1\xB7\xAF";  // 길드생성 에러
constexpr const char* TEXT_SPECIAL = "\xC0\xCC\xB8\xA7\xC1\xDF\xBF\xA1 \xC6\xAF\xBC\xF6\xB9\xAE\xC0\xDA\xB0\xA1 \xC1\xB8\xC0\xE7\xC7\xD5\xB4\xCF\xB4\xD9.";  // 이름중에 특수문자가 존재합니다.
constexpr int NAME_CHARACTER_LINE = 58;
// The largest 32-bit unsigned amount, since the donation message carries its gold as uint32_t.
constexpr uint32_t GOLD_CAP = 4294967295u;

// The arrows' values (outer, inner, colour 1, colour 2, home town) and their maxima.
constexpr int ARROW_VALUES[5] = {EMBLEM_OUTER, EMBLEM_INNER, EMBLEM_COLOR1, EMBLEM_COLOR2, EMBLEM_TOWN};
// In the order of ARROW_VALUES, not of the EMBLEM_ indices. The first four keep both emblem bytes
// in range: 7 * 32 + 31 and 31 * 8 + 7 both give 255, so a higher maximum would spill out of the
// byte.
constexpr int VALUE_MAXIMA[5] = {7, 31, 31, 7, GUILD_TOWN_COUNT - 1};
// Only the four emblem rows; the home town's row is placed separately at y 202.
constexpr int ARROW_ROWS_Y[4] = {106, 129, 152, 176};

// A grouped number of its own (the formatter's buffer is shared by every call).
std::string Num(uint32_t dwValue) { return FormatNumber(dwValue); }

// Points into the window manager's own guild window, so the tab is shared with it and not a copy.
// Null while there is no manager; the callers test for that.
CUIGuildMemberTab* MemberTab() { return g_pUIWndMng ? &g_pUIWndMng->m_Guild.m_MemberTab : nullptr; }
// Empty, not null, outside a guild, so it can go straight into a message or a format. The same
// holds for OwnName without an own character.
const char* OwnGuildName() { return IsInGuild() ? OwnGuild()->szName : ""; }
const char* OwnName() { return g_pMyPlayer ? g_pMyPlayer->m_szName : ""; }
// The rank of the guild itself, not the role of a member, which is GuildMember::m_byRank. -1
// outside a guild.
int OwnRank() { return IsInGuild() ? OwnGuild()->byRank : -1; }

// The confirm callbacks below end with this, after their message has been sent, so the shared
// dialog is closed whichever answer was given.
void HideConfirm()
{
    if (!g_pUIWndMng) return;
    g_pUIWndMng->m_CommDlg.Show(false);
    g_pUIWndMng->ResetPointers();
}

void ShowBox(const char* pszTitle, const char* pszText)
{
    if (g_pMessageBox) g_pMessageBox->Show(1, pszTitle, pszText, 1, 0);
}

// Shown focused, centred on another window (or the screen), in front; modal when asked.
void Present(CUIWnd& wnd, const CUIWnd* pOn, bool bModal)
{
    if (!g_pUIWndMng) return;
    g_pUIWndMng->m_pFocused = &wnd;
    // The donation and role windows pass the window they were opened from; the foundation and
    // rank-up windows pass null and stand in the middle of the screen.
    if (pOn) wnd.CenterOn(pOn);
    else wnd.Center();
    wnd.Show(true);
    g_pUIWndMng->BringToFront(&wnd);
    if (bModal) g_pUIWndMng->SetModal(&wnd);
}

// Both boxes drawn and answering, the pressed one focused.
void ActivatePair(CUIEdit& focused, CUIEdit& other)
{
    focused.m_bDraw = other.m_bDraw = 1;
    focused.Activate();
}

}  // namespace

// Packs the outer shape into the upper three bits and colour 1 into the lower five: outer 2 with
// colour 5 gives 2 * 32 + 5 = 69.
uint8_t GuildEmblemA(int nOuter, int nColor1) { return uint8_t(nOuter * 32 + nColor1); }
// Here the shape takes the upper five bits and the colour the lower three: inner 4 with colour 6
// gives 6 + 4 * 8 = 38.
uint8_t GuildEmblemB(int nInner, int nColor2) { return uint8_t(nColor2 + nInner * 8); }

// Returns the title and text of the first rule the name breaks, or two empty strings when it
// passes; callers test the text. The tests run from empty over spaces and brackets to the byte
// pairs, and the conversion to UTF-16 comes last. A null name counts as empty.
GuildNameCheck CheckGuildName(const char* pszName)
{
    const std::string name = pszName ? pszName : "";
    if (name.empty()) return {TEXT_CREATE_ERROR, "\xB1\xE6\xB5\xE5 \xC0\xCC\xB8\xA7\xC0\xBB \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4."};  // 길드 이름을 입력하세요.
    if (name.find(' ') != std::string::npos) return {TEXT_CREATE_ERROR, "\xC0\xCC\xB8\xA7\xC1\xDF\xBF\xA1 \xB0\xF8\xB9\xE9\xB9\xAE\xC0\xDA\xB0\xA1 \xC1\xB8\xC0\xE7\xC7\xD5\xB4\xCF\xB4\xD9."};  // 이름중에 공백문자가 존재합니다.
    if (name.find_first_of("[]") != std::string::npos) return {TEXT_CREATE_ERROR, TEXT_SPECIAL};
    // Every double-byte character a syllable of the KS X 1001 Hangul block: lead 0xB0-0xC8 and
    // trail 0xA1-0xFE (the position formula alone would let lower trail bytes through).
    for (size_t i = 0; i < name.size(); ++i) {
        const uint8_t a = uint8_t(name[i]);
        if (a < 0x80) continue;
        // A lead byte at the very end has no partner; the 0 put in its place fails the trail test
        // below.
        const uint8_t b = i + 1 < name.size() ? uint8_t(name[i + 1]) : 0;
        // Index of the pair in the block of 94 trail bytes per lead: 0xB0 0xA1 gives 176 * 94 +
        // 161 - 16705 = 0 and 0xC8 0xFE gives 2349, the last one. A pair before the block goes
        // negative and wraps to a large 16-bit value, so the single upper comparison refuses it
        // too.
        const uint16_t wPosition = uint16_t(a * 94 + b - 16705);
        // The trail range needs its own test: 0xC9 0x41 would come out as 2254 and pass by
        // position alone.
        if (wPosition > 2349 || b < 0xA1 || b > 0xFE) return {"\xC4\xB3\xB8\xAF\xC5\xCD \xBB\xFD\xBC\xBA \xBF\xA1\xB7\xAF", TEXT_SPECIAL};  // 캐릭터 생성 에러
        // Steps over the trail byte, which would otherwise be taken for the next lead.
        ++i;
    }
    std::u16string wide;
    bool bPlain = Cp949ToUtf16(name, wide);
    // After conversion only ASCII and the precomposed Hangul syllables U+AC00 to U+D7A3 may
    // remain; one other character, or a failed conversion, refuses the whole name.
    for (char16_t c : wide) bPlain = bPlain && (c < 128 || (c >= 0xAC00 && c <= 0xD7A3));
    if (!bPlain) return {TEXT_CREATE_ERROR, MessageLine(NAME_CHARACTER_LINE)};
    return {};
}

// Returns the refusal to show, or an empty string when the foundation may go ahead. Party, level
// and gold are tested in that order, so a player who lacks several of them reads only the first
// reason. The member count must match exactly; a larger party is refused as well.
std::string CheckGuildFounder(int nPartyMembers, bool bLeader, int nLevel, uint32_t dwGold)
{
    if (nPartyMembers != GUILD_FOUNDATION_MEMBERS || !bLeader)
        return "\xB1\xE6\xB5\xE5 \xC3\xA2\xBC\xB3 \xBD\xC5\xC3\xBB\xC0\xBA \xC6\xC4\xC6\xBC\xBF\xF8\xC0\xCC 5\xB8\xED\xC0\xCF \xB6\xA7 \xC6\xC4\xC6\xBC\xC0\xC7 \xB8\xAE\xB4\xF5\xB8\xB8\xC0\xCC \xB0\xA1\xB4\xC9\xC7\xD5\xB4\xCF\xB4\xD9.";  // 길드 창설 신청은 파티원이 5명일 때 파티의 리더만이 가능합니다.
    if (nLevel < GUILD_FOUNDATION_LEVEL) return "\xC7\xD1 \xB1\xE6\xB5\xE5\xC0\xC7 \xB8\xAE\xB4\xF5\xB0\xA1 \xB5\xC7\xB1\xE2 \xC0\xA7\xC7\xD8\xBC\xAD\xB4\xC2 \xB7\xB9\xBA\xA7 45 \xC0\xCC\xBB\xF3\xC0\xCC\xBE\xEE\xBE\xDF \xC7\xD5\xB4\xCF\xB4\xD9.";  // 한 길드의 리더가 되기 위해서는 레벨 45 이상이어야 합니다.
    if (dwGold < GUILD_FOUNDATION_GOLD) return "\xB1\xE6\xB5\xE5 \xC3\xA2\xBC\xB3\xC0\xBB \xC0\xA7\xC7\xD8\xBC\xAD\xB4\xC2 10,000,000\xB0\xF1\xB5\xE5\xB0\xA1 \xC7\xCA\xBF\xE4\xC7\xD5\xB4\xCF\xB4\xD9.";  // 길드 창설을 위해서는 10,000,000골드가 필요합니다.
    return "";
}

// ---- foundation ----------------------------------------------------------------------------------

void CUIGuildCreate::OnCreate()
{
    MakeGuildEdit(m_NameEdit, *this, 57, 56, 210, 19, ES_AUTOHSCROLL, GUILD_NAME_LIMIT);
    MakeGuildEdit(m_GreetingEdit, *this, 15, 238, 210, 65, ES_MULTILINE, GUILD_NOTICE_LIMIT);
    // Pair i holds the down arrow at 2 * i and the up arrow at 2 * i + 1. OnLButtonUp derives
    // value and direction from that index, so this order has to match ARROW_VALUES.
    for (int i = 0; i < 4; ++i) {
        MakeGuildButton(m_aArrows[2 * i], *this, "", ARROW_DOWN_SHAPE, ARROW_STYLE, 166, ARROW_ROWS_Y[i], 12, 12);
        MakeGuildButton(m_aArrows[2 * i + 1], *this, "", ARROW_UP_SHAPE, ARROW_STYLE, 211, ARROW_ROWS_Y[i], 12, 12);
    }
    // The fifth pair changes the home town. Its arrows stand at both edges of the window because
    // Render writes the town's name between them.
    MakeGuildButton(m_aArrows[8], *this, "", ARROW_DOWN_SHAPE, ARROW_STYLE, 14, 202, 12, 12);
    MakeGuildButton(m_aArrows[9], *this, "", ARROW_UP_SHAPE, ARROW_STYLE, 211, 202, 12, 12);
    MakeGuildButton(m_ApplyButton, *this, "\xBD\xC5\xC3\xBB", BUTTON_SHAPE, COMMAND_STYLE, 11, 363, 108, 35);  // 신청
    MakeGuildButton(m_CloseButton, *this, "\xB4\xDD\xB1\xE2", BUTTON_SHAPE, COMMAND_STYLE, 120, 363, 108, 35);  // 닫기
    Show(false);
}

// Starts a fresh form: both texts, the status line and the emblem choice of an earlier attempt are
// dropped, and the name box takes the input.
void CUIGuildCreate::OpenEmpty()
{
    Present(*this, nullptr, false);
    m_NameEdit.SetText("");
    m_GreetingEdit.SetText("");
    ActivatePair(m_NameEdit, m_GreetingEdit);
    // Zero in all parts also packs to zero in both emblem bytes, so parts and bytes agree without
    // a call to the packing functions. The town falls back to the first entry of the table.
    for (int32_t& n : m_anValues) n = 0;
    m_szStatus[0] = 0;
    // Set back to 0 when the close button is released.
    SetMouseUIPress(1);
    if (g_pMouse) g_pMouse->SetShape(0);
}

// Moves one value by a single step and stops at 0 and at its maximum instead of wrapping: an outer
// shape of 7 stays 7 on another step up. nValue is an index into m_anValues; the loop finds its
// place in ARROW_VALUES, because the maxima are stored in that order. An index without arrows
// changes nothing.
void CUIGuildCreate::StepValue(int nValue, bool bUp)
{
    for (int i = 0; i < 5; ++i) {
        if (ARROW_VALUES[i] != nValue) continue;
        int32_t& n = m_anValues[nValue];
        if (bUp && n < VALUE_MAXIMA[i]) ++n;
        if (!bUp && n > 0) --n;
    }
}

// Null clears the line, and a text longer than the buffer is cut off.
void CUIGuildCreate::SetStatus(const char* pszText) { std::snprintf(m_szStatus, sizeof m_szStatus, "%s", pszText ? pszText : ""); }

// Checks the form and sends the foundation request. Returns 0 when a local check refuses,
// otherwise the result of the send. It does not close the window itself, so the player can correct
// the input and apply again.
int CUIGuildCreate::Apply()
{
    char szName[UI_TEXT_SIZE] = {}, szGreeting[UI_TEXT_SIZE] = {};
    m_NameEdit.GetText(szName, sizeof szName);
    m_GreetingEdit.GetText(szGreeting, sizeof szGreeting);
    const GuildNameCheck check = CheckGuildName(szName);
    // A bad name is reported in a message box, while a founder refusal goes through GuildRefusal
    // and also into the window's status line.
    if (!check.text.empty()) {
        ShowBox(check.title.c_str(), check.text.c_str());
        return 0;
    }
    const CUIParty* pParty = g_pUIWndMng ? &g_pUIWndMng->m_Party : nullptr;
    const OwnCharacterValues* pValues = OwnValues();
    // Repeats the test made when the window was opened, since party and gold can change while it
    // stands open. Without a party the leader flag is false, which is refused, so pParty is not
    // null in the loop further down.
    const std::string refusal = CheckGuildFounder(pParty ? pParty->GetMemberCount() : 0, pParty && pParty->m_bLeader,
                                                  pValues ? pValues->byLevel : 0, pValues ? pValues->dwGold : 0);
    if (!refusal.empty()) {
        GuildRefusal(refusal.c_str());
        SetStatus(refusal.c_str());
        return 0;
    }
    // The own id first, then the other members in roster order.
    DWORD adwOthers[GUILD_OTHER_FOUNDERS] = {};
    int n = 0;
    const DWORD dwOwn = g_pMyPlayer ? g_pMyPlayer->m_dwObjectId : 0;
    // The own character is left out by flag and by id, because it already goes out as dwOwn. The
    // bound on n protects the array; places left unfilled keep the id 0.
    for (const PartyMember* pMember : pParty->m_Members)
        if (pMember && !pMember->m_bOwn && pMember->m_dwId != dwOwn && n < GUILD_OTHER_FOUNDERS) adwOthers[n++] = pMember->m_dwId;
    // The clamp keeps the table access in range whatever the stored value is.
    const GuildTown& town = g_aGuildTowns[std::clamp(int(m_anValues[EMBLEM_TOWN]), 0, GUILD_TOWN_COUNT - 1)];
    return SendGuildCreateMsg(szName, town.nValue1, town.nValue2, uint8_t(m_anValues[EMBLEM_A]),
                              uint8_t(m_anValues[EMBLEM_B]), dwOwn, adwOthers, szGreeting);
}

// Draws in a fixed order that the other windows here share: the base window first, then an emblem
// if there is one, then RestartScene, and only after that the text through a device context.
void CUIGuildCreate::Render()
{
    CUIGameWnd::Render();
    // The mark takes byte B before byte A, the reverse of the order in which SendGuildCreateMsg
    // gets them.
    if (g_pObjectManager)
        g_pObjectManager->DrawGuildMarkLarge(m_rcAbsolute.left + 14, m_rcAbsolute.top + 106, uint8_t(m_anValues[EMBLEM_B]),
                                             uint8_t(m_anValues[EMBLEM_A]));
    if (!g_pGraphics) return;
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    const UINT left = DT_LEFT | DT_SINGLELINE;
    DrawTextXY(dc.Get(), 15, 34, 240, 15, left, "%s", "\xC3\xA2\xBC\xB3\xC7\xD2 \xB1\xE6\xB5\xE5\xC0\xC7 \xC0\xCC\xB8\xA7\xC0\xBB \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4.");  // 창설할 길드의 이름을 입력하세요.
    DrawTextXY(dc.Get(), 15, 82, 240, 15, left, "%s", "\xB0\xC5\xC1\xA1 \xB8\xB6\xC0\xBB\xC0\xBB \xBC\xB1\xC5\xC3\xC7\xCF\xBC\xBC\xBF\xE4.");  // 거점 마을을 선택하세요.
    DrawTextXY(dc.Get(), 15, 218, 240, 15, left, "%s", "\xC0\xCE\xBB\xE7\xB8\xBB\xC0\xBB \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4. (\xC7\xD1\xB1\xDB\xB7\xCE 50\xB1\xDB\xC0\xDA)");  // 인사말을 입력하세요. (한글로 50글자)
    const char* const apszLabels[4] = {"\xBF\xDC\xB0\xFB\xB9\xAE\xC0\xE5", "\xB3\xBB\xBA\xCE\xB9\xAE\xC0\xE5", "\xBB\xF6 1", "\xBB\xF6 2"};  // 외곽문장 / 내부문장 / 색 1 / 색 2
    // Each value stands between its two arrows.
    for (int i = 0; i < 4; ++i) {
        DrawTextXY(dc.Get(), 104, ARROW_ROWS_Y[i] + 1, 60, 15, left, "%s", apszLabels[i]);
        DrawTextXY(dc.Get(), 178, ARROW_ROWS_Y[i] - 1, 33, 15, DT_CENTER | DT_SINGLELINE, "%d", m_anValues[ARROW_VALUES[i]]);
    }
    const int nTown = std::clamp(int(m_anValues[EMBLEM_TOWN]), 0, GUILD_TOWN_COUNT - 1);
    DrawTextXY(dc.Get(), 15, 203, 210, 14, DT_CENTER | DT_SINGLELINE, "%s", g_aGuildTowns[nTown].pszName);
    // DrawTextA needs absolute coordinates, unlike the DrawTextXY calls above, which are given
    // positions within the window. The box is 207 by 43 and wraps longer refusals at word breaks.
    RECT rcStatus = {m_rcAbsolute.left + 17, m_rcAbsolute.top + 311, m_rcAbsolute.left + 224, m_rcAbsolute.top + 354};
    DrawTextA(dc.Get(), m_szStatus, -1, &rcStatus, DT_LEFT | DT_WORDBREAK);
}

// A press on either box activates that one and keeps the other drawn.
void CUIGuildCreate::OnLButtonDown(CUIWnd* pSender, int, int)
{
    if (pSender == &m_NameEdit) ActivatePair(m_NameEdit, m_GreetingEdit);
    else if (pSender == &m_GreetingEdit) ActivatePair(m_GreetingEdit, m_NameEdit);
}

void CUIGuildCreate::OnLButtonUp(CUIWnd* pSender, int, int)
{
    for (int i = 0; i < 10; ++i)
        if (IsButtonRelease(pSender, m_aArrows[i])) StepValue(ARROW_VALUES[i / 2], (i & 1) != 0);
    // The bytes are packed again on each release, whichever control it came from. Render and Apply
    // read only the bytes, so a change to a part without this would be neither shown nor sent.
    m_anValues[EMBLEM_A] = GuildEmblemA(m_anValues[EMBLEM_OUTER], m_anValues[EMBLEM_COLOR1]);
    m_anValues[EMBLEM_B] = GuildEmblemB(m_anValues[EMBLEM_INNER], m_anValues[EMBLEM_COLOR2]);
    if (IsButtonRelease(pSender, m_CloseButton)) {
        CloseGuildWindow(*this);
        SetMouseUIPress(0);
    } else if (IsButtonRelease(pSender, m_ApplyButton)) {
        Apply();
    }
}

// ---- rank change ---------------------------------------------------------------------------------

void CUIGuildRole::OnCreate()
{
    MakeGuildButton(m_ChangeButton, *this, "\xBA\xAF\xB0\xE6", BUTTON_SHAPE, COMMAND_STYLE, 15, 164, 108, 35);  // 변경
    MakeGuildButton(m_CancelButton, *this, TEXT_CANCEL, BUTTON_SHAPE, COMMAND_STYLE, 131, 164, 108, 35);
    Show(false);
}

// Starts with the member's present role marked, so pressing the change button without a choice
// ends in the refusal for an equal role. Without a selected member the role is -1 and no role is
// marked.
void CUIGuildRole::OpenFor(CUIGuildMemberTab& tab)
{
    const GuildMember* p = tab.SelectedMember();
    m_nSelectedRole = p ? p->m_byRank : -1;
    m_nSelectedRow = 0;
    Present(*this, &tab, true);
}

// Shows the role list twice: the left column frames the role the member has, the right one the
// role chosen in this window. The member is looked up in the member tab on each draw, so nothing
// is drawn beyond the base window once the selection is gone.
void CUIGuildRole::Render()
{
    CUIGameWnd::Render();
    CUIGuildMemberTab* pTab = MemberTab();
    const GuildMember* pMember = pTab ? pTab->SelectedMember() : nullptr;
    if (!g_pGraphics || !pMember) return;
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    DrawTextXY(dc.Get(), 48, 17, 153, 19, DT_CENTER | DT_VCENTER | DT_SINGLELINE, "%s", pMember->m_szName);
    const int nRank = OwnRank();
    int nRow = 0;
    for (int nRole = 0; nRole < GUILD_ROLE_COUNT; ++nRole) {
        const char* pszRole = GetGuildRoleName(nRank, nRole);
        // A role without a name at the guild's present rank gets no row. Rows are therefore
        // counted apart from roles, and OnLButtonDown has to skip in the same way.
        if (!*pszRole) continue;
        const int y = 67 + 17 * nRow++;
        for (int x : {10, 139}) DrawTextXY(dc.Get(), x, y, 102, 17, DT_CENTER | DT_VCENTER | DT_SINGLELINE, "%s", pszRole);
        // DrawGuildFrame takes absolute coordinates, so the window's corner is added to the
        // position used for the text.
        const auto frame = [&](int x) {
            DrawGuildFrame(dc.Get(), RECT{m_rcAbsolute.left + x, m_rcAbsolute.top + y, m_rcAbsolute.left + x + 102,
                                         m_rcAbsolute.top + y + 17});
        };
        if (nRole == pMember->m_byRank) frame(10);
        if (nRole == m_nSelectedRole) frame(139);
    }
}

// Only the right column reacts, from x 139 up to but not including 241 and from y 67 down.
void CUIGuildRole::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    if (pSender != this || x < m_rcAbsolute.left + 139 || x >= m_rcAbsolute.left + 241 || y < m_rcAbsolute.top + 67) return;
    // Rows are 17 high: a press at y 95 within the window gives (95 - 67) / 17 = 1, the second
    // row.
    const int nRow = (y - m_rcAbsolute.top - 67) / 17;
    const int nRank = OwnRank();
    int nSeen = 0;
    for (int nRole = 0; nRole < GUILD_ROLE_COUNT; ++nRole) {
        if (!*GetGuildRoleName(nRank, nRole)) continue;
        // Counts named roles until the pressed row is reached. If role 1 had no name, row 1 would
        // select role 2. A press below the last row matches nothing and leaves the choice as it
        // was.
        if (nSeen++ == nRow) {
            m_nSelectedRow = nRow;
            m_nSelectedRole = nRole;
        }
    }
}

// Returns the refusal to show. An empty string means that the request was sent, or that there was
// no member or no valid role to send; the caller closes the window in both cases. The master's
// role can be neither taken away nor given here.
std::string CUIGuildRole::Change()
{
    CUIGuildMemberTab* pTab = MemberTab();
    const GuildMember* pMember = pTab ? pTab->SelectedMember() : nullptr;
    if (!pMember) return "";
    if (pMember->m_byRank == GUILD_ROLE_MASTER) return "\xB1\xE6\xB5\xE5\xB8\xB6\xBD\xBA\xC5\xCD\xC0\xCF \xB0\xE6\xBF\xEC \xB0\xE8\xB1\xDE\xC0\xBB \xBA\xAF\xB0\xE6\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";  // 길드마스터일 경우 계급을 변경할 수 없습니다.
    if (m_nSelectedRole == GUILD_ROLE_MASTER) return "\xB1\xE6\xB5\xE5\xB8\xB6\xBD\xBA\xC5\xCD\xB7\xCE \xB0\xE8\xB1\xDE\xC0\xBB \xBA\xAF\xB0\xE6\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";  // 길드마스터로 계급을 변경할 수 없습니다.
    if (m_nSelectedRole == pMember->m_byRank) return "\xB0\xB0\xC0\xBA \xB0\xE8\xB1\xDE\xC0\xB8\xB7\xCE \xBA\xAF\xB0\xE6\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";  // 같은 계급으로 변경할 수 없습니다.
    // Reached with -1 when the window was opened without a selected member.
    if (m_nSelectedRole < 0 || m_nSelectedRole >= GUILD_ROLE_COUNT) return "";
    SendGuildChangeRankMsg(OwnGuildName(), pMember->m_szName, m_nSelectedRole);
    return "";
}

void CUIGuildRole::OnLButtonUp(CUIWnd* pSender, int, int)
{
    if (IsButtonRelease(pSender, m_ChangeButton)) {
        const std::string refusal = Change();
        // A refusal leaves the window open for another choice.
        if (refusal.empty()) CloseGuildWindow(*this);
        else GuildRefusal(refusal.c_str());
    } else if (IsButtonRelease(pSender, m_CancelButton)) {
        CloseGuildWindow(*this);
    }
}

// ---- experience donation ---------------------------------------------------------------------------

void CUIGuildExp::OnCreate()
{
    MakeGuildButton(m_Down, *this, "", ARROW_DOWN_SHAPE, ARROW_STYLE, 137, 131, 12, 12);
    MakeGuildButton(m_Up, *this, "", ARROW_UP_SHAPE, ARROW_STYLE, 201, 131, 12, 12);
    MakeGuildButton(m_ApproveButton, *this, TEXT_APPROVE, BUTTON_SHAPE, COMMAND_STYLE, 15, 164, 108, 35);
    MakeGuildButton(m_CancelButton, *this, TEXT_CANCEL, BUTTON_SHAPE, COMMAND_STYLE, 131, 164, 108, 35);
    Show(false);
}

// Sets how many guild points the player wants to pay for with experience. Stepping down stops at
// 0, and stepping up is allowed only while the experience covers one point more than is set now.
void CUIGuildExp::StepPoints(bool bUp)
{
    const OwnCharacterValues* pValues = OwnValues();
    if (!bUp) {
        if (m_dwPoints > 0) --m_dwPoints;
    } else if (pValues && uint64_t(pValues->dwExp) >= (uint64_t(m_dwPoints) + 1) * GUILD_EXP_PER_POINT) {
        ++m_dwPoints;
    }
}

void CUIGuildExp::Render()
{
    CUIGameWnd::Render();
    const OwnCharacterValues* pValues = OwnValues();
    if (!g_pGraphics || !pValues) return;
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    const UINT left = DT_LEFT | DT_SINGLELINE;
    DrawTextXY(dc.Get(), 20, 32, 200, 15, left, "%s", "\xC7\xF6\xC0\xE7\xB0\xE6\xC7\xE8\xC4\xA1");  // 현재경험치
    DrawTextXY(dc.Get(), 20, 52, 200, 15, left, "%s EXP", Num(pValues->dwExp).c_str());
    DrawTextXY(dc.Get(), 20, 73, 200, 15, left, "%s", "\xB3\xB2\xC0\xBA\xB0\xE6\xC7\xE8\xC4\xA1");  // 남은경험치
    // The remainder is only a preview; the character's own experience value is not changed here.
    DrawTextXY(dc.Get(), 20, 93, 200, 15, left, "%s EXP",
               Num(ExpAfterGuildDonation(pValues->dwExp, m_dwPoints)).c_str());
    DrawTextXY(dc.Get(), 30, 129, 100, 15, left, "%s", "\xBB\xF3\xB3\xB3\xC6\xF7\xC0\xCE\xC6\xAE");  // 상납포인트
    DrawTextXY(dc.Get(), 138, 132, 77, 13, DT_CENTER | DT_SINGLELINE, "%s", Num(m_dwPoints).c_str());
}

void CUIGuildExp::OnLButtonUp(CUIWnd* pSender, int, int)
{
    if (IsButtonRelease(pSender, m_Down)) StepPoints(false);
    else if (IsButtonRelease(pSender, m_Up)) StepPoints(true);
    else if (IsButtonRelease(pSender, m_ApproveButton) && m_dwPoints > 0) {
        SendGuildExpDonationMsg(OwnGuildName(), m_dwPoints);
        CloseGuildWindow(*this);
    } else if (IsButtonRelease(pSender, m_CancelButton)) {
        CloseGuildWindow(*this);
    }
}

// ---- gold donation ---------------------------------------------------------------------------------

void CUIGuildGold::OnCreate()
{
    // Twelve digits can exceed 32 bits, which ParseAmount takes care of.
    MakeGuildEdit(m_AmountEdit, *this, 18, 41, 210, 17, ES_NUMBER | ES_AUTOHSCROLL, 12);
    MakeGuildButton(m_ApproveButton, *this, TEXT_APPROVE, BUTTON_SHAPE, COMMAND_STYLE, 15, 164, 108, 35);
    MakeGuildButton(m_CancelButton, *this, TEXT_CANCEL, BUTTON_SHAPE, COMMAND_STYLE, 131, 164, 108, 35);
    Show(false);
}

// Turns the typed text into an amount from 1 to GOLD_CAP. Null, empty, zero or a character that is
// not a digit gives -1, while leading zeros do no harm: "007" is 7.
int64_t CUIGuildGold::ParseAmount(const char* pszText)
{
    if (!pszText || !*pszText) return -1;
    int64_t n = 0;
    for (const char* p = pszText; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
        // Holding the value at one above the cap in each step keeps the 64-bit number from
        // overflowing however long the text is. "9999999999" stands at 4294967296 after its last
        // digit and is returned as 4294967295.
        n = std::min<int64_t>(n * 10 + (*p - '0'), int64_t(GOLD_CAP) + 1);
    }
    if (n <= 0) return -1;
    return std::min<int64_t>(n, GOLD_CAP);
}

int CUIGuildGold::Approve()
{
    char szText[UI_TEXT_SIZE] = {};
    m_AmountEdit.GetText(szText, sizeof szText);
    return Donate(ParseAmount(szText));
}

// Returns 1 once the donation has been sent and the window closed, 0 otherwise. The amount is
// measured first against the gold figure of the guild's current rank, then against the player's
// own gold.
int CUIGuildGold::Donate(int64_t nAmount)
{
    const OwnCharacterValues* pValues = OwnValues();
    const GuildRank* pRank = GetGuildRank(OwnRank());
    if (nAmount <= 0 || !pValues) return 0;
    // A rank without a record has no limit to compare with and is refused like an amount above it.
    if (!pRank || nAmount > int64_t(pRank->dwGold)) {
        GuildRefusal("\xB4\xD9\xC0\xBD \xB7\xA9\xC5\xA9 \xB1\xE6\xB5\xE5\xB1\xE2\xBA\xCE\xB1\xDD \xC7\xD1\xB5\xB5\xB8\xA6 \xC3\xCA\xB0\xFA\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.");  // 다음 랭크 길드기부금 한도를 초과하였습니다.
        return 0;
    }
    // No message here: Render already shows the out-of-range text while the typed amount is above
    // the player's gold.
    if (nAmount > int64_t(pValues->dwGold)) return 0;
    SendGuildGoldDonationMsg(OwnGuildName(), uint32_t(nAmount));
    CloseGuildWindow(*this);
    return 1;
}

void CUIGuildGold::Render()
{
    CUIGameWnd::Render();
    const OwnCharacterValues* pValues = OwnValues();
    if (!g_pGraphics || !pValues) return;
    char szText[UI_TEXT_SIZE] = {};
    m_AmountEdit.GetText(szText, sizeof szText);
    // Text that is no valid amount counts as 0, so the full gold is shown as remaining.
    const int64_t nAmount = std::max<int64_t>(ParseAmount(szText), 0);
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    const UINT left = DT_LEFT | DT_SINGLELINE;
    DrawTextXY(dc.Get(), 20, 76, 200, 15, left, "%s", "\xC7\xF6\xC0\xE7\xB1\xDD\xBE\xD7");  // 현재금액
    DrawTextXY(dc.Get(), 20, 96, 200, 15, left, "%s Gold", Num(pValues->dwGold).c_str());
    DrawTextXY(dc.Get(), 20, 117, 200, 15, left, "%s", "\xB3\xB2\xC0\xBA\xB1\xDD\xBE\xD7");  // 남은금액
    // The comparison comes before the subtraction, because a negative remainder would turn into a
    // huge number in the cast to uint32_t. With 1000 gold and 300 typed, 700 is shown.
    if (nAmount > int64_t(pValues->dwGold))
        DrawTextXY(dc.Get(), 20, 137, 200, 15, left, "%s", "\xB9\xFC\xC0\xA7\xB8\xA6 \xC3\xCA\xB0\xFA\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.");  // 범위를 초과하였습니다.
    else
        DrawTextXY(dc.Get(), 20, 137, 200, 15, left, "%s Gold", Num(uint32_t(pValues->dwGold - nAmount)).c_str());
}

void CUIGuildGold::OnLButtonDown(CUIWnd* pSender, int, int)
{
    if (pSender == &m_AmountEdit) m_AmountEdit.Activate();
}

void CUIGuildGold::OnLButtonUp(CUIWnd* pSender, int, int)
{
    if (IsButtonRelease(pSender, m_ApproveButton)) Approve();
    else if (IsButtonRelease(pSender, m_CancelButton)) CloseGuildWindow(*this);
}

// ---- rank-up ---------------------------------------------------------------------------------------

void CUIGuildRankUp::OnCreate()
{
    MakeGuildButton(m_RankUpButton, *this, "\xB7\xA9\xC5\xA9\xBE\xF7", RANK_UP_SHAPE, UIS_VISIBLE, 35, 146, 34, 14);  // 랭크업
    MakeGuildButton(m_ExpButton, *this, "\xB0\xE6\xC7\xE8\xC4\xA1 \xBB\xF3\xB3\xB3", DONATE_SHAPE, COMMAND_STYLE, 8, 175, 96, 34);  // 경험치 상납
    MakeGuildButton(m_GoldButton, *this, "\xB5\xB7 \xBB\xF3\xB3\xB3", DONATE_SHAPE, COMMAND_STYLE, 109, 175, 96, 34);  // 돈 상납
    MakeGuildButton(m_CancelButton, *this, TEXT_CANCEL, DONATE_SHAPE, COMMAND_STYLE, 212, 175, 96, 34);
    Show(false);
}

// Decides both whether the rank-up button is shown and whether its release sends anything. Only
// the master passes. A temporary guild needs no totals, a dominion guild cannot rise, and the
// ranks between need points and gold to reach the figures of the current rank's record; one of the
// two is not enough.
bool CUIGuildRankUp::MayRankUp() const
{
    if (!IsGuildMaster()) return false;
    const int nRank = OwnRank();
    const GuildRank* pRank = GetGuildRank(nRank);
    if (nRank == GUILD_RANK_TEMPORARY) return true;
    return pRank && nRank != GUILD_RANK_DOMINION && m_dwPoints >= pRank->dwPoints && m_dwGold >= pRank->dwGold;
}

void CUIGuildRankUp::OpenEmpty()
{
    // Cleared before the new totals are asked for, so figures from an earlier opening cannot
    // satisfy MayRankUp in the meantime.
    m_dwPoints = m_dwGold = 0;
    SendGuildInfoRequestMsg(OwnGuildName(), GUILD_INFO_DONATION);
    Present(*this, nullptr, false);
}

void CUIGuildRankUp::Render()
{
    // Decided anew on each draw, before the base window is drawn, so the button follows the totals
    // and the rank without an event of its own.
    m_RankUpButton.Show(MayRankUp());
    CUIGameWnd::Render();
    const GuildBlock* pOwn = OwnGuild();
    if (!pOwn || !g_pGraphics) return;
    if (g_pObjectManager)
        g_pObjectManager->DrawGuildMarkLarge(m_rcAbsolute.left + 13, m_rcAbsolute.top + 34, pOwn->byEmblemB, pOwn->byEmblemA);
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    const GuildRank* pRank = GetGuildRank(pOwn->byRank);
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    DrawTextXY(dc.Get(), 18, 124, 96, 19, centred, "[ %s ]", GetGuildRankName(pOwn->byRank));
    DrawTextXY(dc.Get(), 114, 40, 40, 15, DT_LEFT | DT_SINGLELINE, "%s", "GP");
    // Two numbers in one call work because Num returns separate strings, which live until the call
    // has ended.
    DrawTextXY(dc.Get(), 106, 32, 200, 62, centred, "%s / %s G.P", Num(m_dwPoints).c_str(),
               Num(pRank ? pRank->dwPoints : 0).c_str());
    DrawTextXY(dc.Get(), 114, 106, 40, 15, DT_LEFT | DT_SINGLELINE, "%s", "GOLD");
    DrawTextXY(dc.Get(), 106, 99, 200, 62, centred, "%s / %s G", Num(m_dwGold).c_str(),
               Num(pRank ? pRank->dwGold : 0).c_str());
}

void CUIGuildRankUp::OnLButtonUp(CUIWnd* pSender, int, int)
{
    const int nRank = OwnRank();
    // Temporary and dominion guilds take no donations of either kind.
    const bool bEdgeRank = nRank == GUILD_RANK_TEMPORARY || nRank == GUILD_RANK_DOMINION;
    // The conditions are tested again on release. If they fail, the order of the branches picks
    // the reason: not the master, then the highest rank, then totals not reached.
    if (IsButtonRelease(pSender, m_RankUpButton)) {
        if (!IsGuildMaster()) GuildRefusal("\xB1\xE6\xB5\xE5\xB8\xB6\xBD\xBA\xC5\xCD\xB8\xB8\xC0\xCC \xB1\xE6\xB5\xE5\xB8\xA6 \xB7\xA9\xC5\xA9\xBE\xF7\xC7\xD2 \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.");  // 길드마스터만이 길드를 랭크업할 수 있습니다.
        else if (MayRankUp()) SendGuildRankUpMsg(OwnGuildName(), OwnName());
        else if (nRank == GUILD_RANK_DOMINION) GuildRefusal("\xB5\xB5\xB9\xCC\xB4\xCF\xBE\xF0\xB1\xE6\xB5\xE5\xB4\xC2 \xB7\xA9\xC5\xA9\xBE\xF7\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.");  // 도미니언길드는 랭크업할 수 없습니다.
        else GuildRefusal("\xB7\xA9\xC5\xA9\xBE\xF7 \xC1\xB6\xB0\xC7\xBF\xA1 \xB5\xB5\xB4\xDE\xC7\xCF\xC1\xF6 \xB8\xF8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.");  // 랭크업 조건에 도달하지 못했습니다.
    } else if (IsButtonRelease(pSender, m_ExpButton) && g_pUIWndMng) {
        if (bEdgeRank) {
            GuildRefusal("\xC0\xD3\xBD\xC3 \xB6\xC7\xB4\xC2 \xB5\xB5\xB9\xCC\xB4\xCF\xBE\xF0\xB1\xE6\xB5\xE5\xB4\xC2 \xB0\xE6\xC7\xE8\xC4\xA1\xB8\xA6 \xBB\xF3\xB3\xB3\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.");  // 임시 또는 도미니언길드는 경험치를 상납할 수 없습니다.
            return;
        }
        // Each opening starts at 0 points, so an amount from a cancelled donation is not carried
        // over.
        g_pUIWndMng->m_GuildExp.m_dwPoints = 0;
        Present(g_pUIWndMng->m_GuildExp, this, true);
    } else if (IsButtonRelease(pSender, m_GoldButton) && g_pUIWndMng) {
        if (bEdgeRank) {
            GuildRefusal("\xC0\xD3\xBD\xC3 \xB6\xC7\xB4\xC2 \xB5\xB5\xB9\xCC\xB4\xCF\xBE\xF0\xB1\xE6\xB5\xE5\xB4\xC2 \xB5\xB7\xC0\xBB \xBB\xF3\xB3\xB3\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.");  // 임시 또는 도미니언길드는 돈을 상납할 수 없습니다.
            return;
        }
        // The amount box is emptied and activated as well, as its text would otherwise remain from
        // the last donation.
        CUIGuildGold& gold = g_pUIWndMng->m_GuildGold;
        gold.m_AmountEdit.m_bDraw = 1;
        gold.m_AmountEdit.SetText("");
        gold.m_AmountEdit.Activate();
        Present(gold, this, true);
    } else if (IsButtonRelease(pSender, m_CancelButton)) {
        CloseGuildWindow(*this);
    }
}

// ---- confirm-box callbacks ---------------------------------------------------------------------------

void GuildLeaveCallback()
{
    SendGuildLeaveMsg(OwnGuildName(), OwnName());
    HideConfirm();
}

void GuildBoxCloseCallback() { HideConfirm(); }

// The member is taken from the list's selection when the answer is given, not when the question
// was asked. Without a selected member nothing is sent, but the box still closes.
void GuildKickCallback()
{
    CUIGuildMemberTab* pTab = MemberTab();
    if (const GuildMember* p = pTab ? pTab->SelectedMember() : nullptr)
        SendGuildKickMsg(g_pMyPlayer ? g_pMyPlayer->m_dwObjectId : 0, OwnGuildName(), p->m_szName);
    HideConfirm();
}

// Uses the id and name that AskGuildInvitation stored. The cast to DWORD restores the unsigned id
// from the signed global.
void GuildInviteAcceptCallback()
{
    SendGuildJoinRequestMsg(DWORD(g_nGuildTargetId), g_szGuildTargetName, OwnGuildName());
    HideConfirm();
}

// Declining the own question only drops the stored target; no message goes out.
void GuildInviteCancelCallback()
{
    ClearGuildTarget();
    HideConfirm();
}

// The other direction: the player agrees to join the guild named in g_szGuildTargetGuild, so the
// own name goes out with that guild's name and the stored id.
void GuildJoinAcceptCallback()
{
    SendGuildApplyMsg(DWORD(g_nGuildTargetId), g_szGuildTargetGuild, OwnName());
    HideConfirm();
}

// Unlike the cancelled invitation, this refusal is sent as a message to the stored id.
void GuildJoinRefuseCallback()
{
    SendGuildJoinAnswerMsg(DWORD(g_nGuildTargetId), 1, OwnName());
    HideConfirm();
}

// ---- the NPC dialog's guild menu ----------------------------------------------------------------------

void StartGuildFoundation(CUINpcDlg&)
{
    const CUIParty* pParty = g_pUIWndMng ? &g_pUIWndMng->m_Party : nullptr;
    const OwnCharacterValues* pValues = OwnValues();
    // pParty is null exactly when the manager is, so this test also covers its use below.
    if (!pValues || !g_pUIWndMng) return;
    if (IsInGuild()) {
        GuildRefusal("\xC0\xCC\xB9\xCC \xB1\xE6\xB5\xE5\xBF\xA1 \xB0\xA1\xC0\xD4\xB5\xC7\xBE\xEE\xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.");  // 이미 길드에 가입되어있습니다.
        return;
    }
    const std::string refusal =
        CheckGuildFounder(pParty->GetMemberCount(), pParty->m_bLeader != 0, pValues->byLevel, pValues->dwGold);
    if (!refusal.empty()) {
        GuildRefusal(refusal.c_str());
        return;
    }
    g_pUIWndMng->m_GuildCreate.OpenEmpty();
}

// The request goes out at once, without a question in this function. The temporary rank is tested
// after the master's role, so an ordinary member of a temporary guild reads the refusal about the
// master.
void DissolveGuildAtNpc(CUINpcDlg&)
{
    if (!IsGuildMaster()) GuildRefusal("\xB1\xE6\xB5\xE5\xB8\xB6\xBD\xBA\xC5\xCD\xB8\xB8\xC0\xCC \xB1\xE6\xB5\xE5\xB8\xA6 \xC7\xD8\xC3\xBC\xC7\xD2 \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.");  // 길드마스터만이 길드를 해체할 수 있습니다.
    else if (OwnRank() == GUILD_RANK_TEMPORARY) GuildRefusal("\xC0\xD3\xBD\xC3\xB1\xE6\xB5\xE5\xB4\xC2 7\xC0\xCF\xC0\xCC\xB3\xBB\xBF\xA1 \xBB\xE8\xC1\xA6\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.");  // 임시길드는 7일이내에 삭제할 수 없습니다.
    else SendGuildDissolveMsg(OwnGuildName());
}

// Open to all members and not just the master, because the window also leads to the donations;
// MayRankUp keeps the rank-up itself to the master.
void OpenGuildRankUpAtNpc(CUINpcDlg&)
{
    if (!IsInGuild()) GuildRefusal("\xB1\xE6\xB5\xE5\xBF\xF8\xB8\xB8\xC0\xCC \xB1\xE6\xB5\xE5\xB8\xA6 \xB7\xA9\xC5\xA9\xBE\xF7\xC7\xD2 \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.");  // 길드원만이 길드를 랭크업할 수 있습니다.
    else if (OwnRank() == GUILD_RANK_DOMINION) GuildRefusal("\xB5\xB5\xB9\xCC\xB4\xCF\xBE\xF0\xB1\xE6\xB5\xE5\xB4\xC2 \xB7\xA9\xC5\xA9\xBE\xF7\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.");  // 도미니언길드는 랭크업할 수 없습니다.
    else if (g_pUIWndMng) g_pUIWndMng->m_GuildRankUp.OpenEmpty();
}

// Opens the yes/no question for inviting a player and keeps the target for its callbacks. A null
// name is treated as empty, and a long one is cut to the buffers.
void AskGuildInvitation(uint32_t dwTargetId, const char* pszName)
{
    char szText[UI_TEXT_SIZE];
    std::snprintf(szText, sizeof szText, "%s\xB4\xD4\xC0\xBB \xB1\xE6\xB5\xE5\xBF\xA1 \xB0\xA1\xC0\xD4\xBD\xC3\xC5\xB0\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?", pszName ? pszName : "");  // %s님을 길드에 가입시키겠습니까?
    AskGuildQuestion("\xB1\xE6\xB5\xE5\xB0\xA1\xC0\xD4", szText, GuildInviteAcceptCallback, GuildInviteCancelCallback);  // 길드가입
    // The callbacks get no arguments and read the target from these globals. A later invitation
    // overwrites them, so only one target can be pending at a time.
    g_nGuildTargetId = int32_t(dwTargetId);
    std::snprintf(g_szGuildTargetName, sizeof g_szGuildTargetName, "%s", pszName ? pszName : "");
}
