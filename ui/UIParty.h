#pragma once
// The three-tab social window: party, friends and companion share one place on screen and the
// layout section "PARTY". The party tab also keeps the client's party roster and draws the members'
// faces down the left edge of the world screen; the friends tab keeps the per-character friends
// list file.

#include "platform/d3ddevice.h"
#include "platform/ddraw.h"
#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"

#include <cstdint>
#include <string>
#include <vector>

// The tab a tab button asks for (0 party, 1 friends, 2 companion); -1 when none. The root switches
// on the button's release.
extern int g_nRequestedPartyTab;

constexpr int PARTY_TAB_COUNT = 3;
constexpr int SOCIAL_TAB_BUTTONS = 4;
constexpr int PARTY_MAX_MEMBERS = 5;
constexpr int PARTY_RECORD_SIZE = 28;
constexpr int PARTY_RECORD_NAME_SIZE = 20;
constexpr int PARTY_ACTION_BUTTONS = 8;
constexpr int PARTY_NAME_SIZE = 260;
constexpr int PARTY_FACE_SIZE = 32;
constexpr int PARTY_FACES_TOP = 165;  // the first face row of the world screen
constexpr int PARTY_FACES_STEP = 44;
constexpr int PARTY_GAUGE_CELLS = 9;  // a gauge fills only for a member this close in x and y
constexpr COLORREF PARTY_LINE_COLOR = 0xFF06;

// Pick modes of the mouse the social windows set.
enum SocialPickMode {
    PICK_TRADE = 1,
    PICK_PARTY_INVITE = 3,
    PICK_ADD_FRIEND = 4,
};

// Base of the three tabs: the close button, four tab buttons, the shared place.
class CUISocialTab : public CUIGameWnd {
public:
    CUISocialTab() : CUIGameWnd("PARTY") {}

    // Moving one tab moves the other two, so they stay on top of each other.
    void OnMoved(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    CUIButton m_CloseButton;
    CUIButton m_aTabButtons[SOCIAL_TAB_BUTTONS];

protected:
    // The layout section, the tab buttons from the root's shapes nFirstTabShape.. and the close
    // button titled by the line.
    void CreateFrame(int nFirstTabShape, int nCloseLine, DWORD dwCloseStyle);
    // A text button of the root's shape 0 (style 0x822, 108 x 35) at (x, y) of the window.
    void CreateTextButton(CUIButton& button, int nLine, int x, int y);
    // Close and tab presses; true when the sender was one of them. Tabs 0-2 request their tab, the
    // fourth requests nothing.
    bool OnFrameButtonUp(CUIWnd* pSender);
    void Close();

    int m_nCloseSound = 54;
};

// One slot of the roster.
struct PartyMember {
    int32_t m_nSlot = -1;   // 0-4; -1 free
    int32_t m_nSpare = -1;
    int32_t m_bLeader = 0;
    int32_t m_bOwn = 0;
    char m_szName[PARTY_NAME_SIZE] = {};
    uint32_t m_dwId = 0;
    uint8_t m_bySpareKind = 0;
    uint8_t m_byClass = 0;  // 0 warrior, 1 ranger, 2 mage
    uint8_t m_bySex = 0;    // 0 male, 1 female
    uint8_t m_byLevel = 0;
    uint16_t m_wHp = 0;
};

// The colour of a member's name: white for the own character, else by the level difference.
COLORREF PartyNameColor(int nOwnLevel, int nMemberLevel, int bOwn);
// The filled width of a face gauge of nWidth pixels: 0 (the empty frame) for a maximum of 0 or less,
// else the HP held to 0..maximum, scaled and held to 1..nWidth.
int PartyGaugeWidth(int nHp, int nMaxHp, int nWidth);

class CUIParty : public CUISocialTab {
public:
    CUIParty();
    ~CUIParty() override;

    void OnCreate() override;
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // Roster.
    void AddSelf(int bLeader);
    // One 28-byte member record (name[20], u32 id at 20, packed word at 24).
    void AddMember(const uint8_t* pRecord);
    void RemoveMember(uint32_t dwId);
    const char* FindMember(uint32_t dwId) const;
    int IsMember(uint32_t dwId) const;
    int GetMemberCount() const { return int(m_Members.size()); }
    // Selection, list and flags; the pending inviter id stays.
    void Clear();
    void ShowInvitation(const char* pszName);
    // Disbands as leader, else leaves; nothing outside a party.
    void Leave();
    // The id of the member whose face box holds the point; 0 with fewer than two members.
    uint32_t MemberAtPoint(int x, int y) const;
    void RenderFaces();

    CUIButton m_aActionButtons[PARTY_ACTION_BUTTONS];
    IDirectDrawSurface7* m_pFaceTexture = nullptr;
    int m_nFaceWidth = 0, m_nFaceHeight = 0;
    IDirectDrawSurface7* m_pBoxTexture = nullptr;
    int m_nBoxWidth = 0, m_nBoxHeight = 0;
    IDirectDrawSurface7* m_pGauge = nullptr;
    RECT m_rcGauge = {};
    int32_t m_nPendingInviterId = 0;
    int32_t m_nSelectedRow = -1;
    int32_t m_nSelectedSlot = -1;
    int32_t m_bInParty = 0;
    int32_t m_bLeader = 0;
    PartyMember m_aSlots[PARTY_MAX_MEMBERS];
    std::vector<PartyMember*> m_Members;

private:
    PartyMember* FindFreeSlot();
    void FreeSlot(PartyMember& member);
    void DrawFace(const PartyMember& member, int x, int y);
    void DrawBox(int x, int y, bool bLeader);
    void DrawGauge(const PartyMember& member, int y);
    void RenderRows();
    // Whisper and party chat: the chat input opened with the text, the caret at its end.
    void OpenChatInput(const char* pszText);
};

extern CUIParty* g_pUIParty;

// The chat window's input line active and focused with this text, the caret at its end.
void OpenChatInputWith(const char* pszText);

void PartyInviteAcceptCallback();
void PartyInviteRefuseCallback();

class CUICompanion : public CUISocialTab {
public:
    void OnCreate() override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    static constexpr int ACTION_BUTTONS = 6;
    CUIButton m_aActionButtons[ACTION_BUTTONS];
    std::vector<std::string> m_Companions;  // never filled
};

// Friends-list file and list.
constexpr int FRIEND_NAME_SIZE = 20;
constexpr int FRIEND_MAX_HELD = 60;  // one more is still taken; the next is refused
constexpr int FRIENDS_PER_PAGE = 15;
constexpr DWORD FRIEND_CHECK_INTERVAL = 5000;
// Every byte of a line's text is XOR-ed with this; below 0x20 and neither LF nor CR, so a masked
// name byte (0x20-0xFE) never becomes a newline, CR or NUL.
constexpr uint8_t FRIEND_FILE_MASK = 0x1B;

struct FriendEntry {
    char m_szName[FRIEND_NAME_SIZE] = {};
    int32_t m_bOnline = 0;
};

// "FriendsList_<own>(<server>).txt" with \ / : * ? " < > | made 'X' in the whole name.
std::string MakeFriendsFileName(const char* pszOwnName, const char* pszServerName);

class CUIFriend;

class FriendList {
public:
    // Empties the list and reads the file of the own character and server into pOwner's list.
    void Load(CUIFriend* pOwner, const char* pszOwnName, const char* pszServerName);
    // Writes the file of the names taken at Load; the entries are kept (the destructor frees them).
    void Save() const;

    std::vector<FriendEntry> m_Entries;
    std::string m_strOwnName;
    std::string m_strServerName;
};

class CUIFriend : public CUISocialTab {
public:
    CUIFriend();
    ~CUIFriend() override;

    void OnCreate() override;
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // -1 when more than 60 names are held, -2 for a name already there, else the new count.
    int AddFriend(const char* pszName);
    const char* FindFriend(const char* pszName) const;
    // The answer to the pending online check; nothing without one.
    void ShowOnlineState(int bOnline);
    void SetSelection(int nIndex) { m_nSelected = nIndex; }

    CUIButton m_AddButton, m_WhisperButton, m_DeleteButton, m_CheckButton;
    int32_t m_nPage = 0;
    int32_t m_nSelected = -1;
    FriendList m_List;
    DWORD m_dwLastAnswer = 0;
    char m_szPending[FRIEND_NAME_SIZE] = {};
    bool m_bLoaded = false;

private:
    void Delete();
    void CheckOnline();
    void Whisper();
};

extern CUIFriend* g_pUIFriend;

// The world's player pick in a social mode (1 trade, 3 party invitation, 4 add friend): done, not a
// social pick, or to be taken as an attack click (an invitation while the UI is busy).
enum SocialPickResult { SOCIAL_PICK_NONE = 0, SOCIAL_PICK_DONE = 1, SOCIAL_PICK_ATTACK = 2 };
int SocialPickAction(int nMode, uint32_t dwTarget, const char* pszTargetName);
