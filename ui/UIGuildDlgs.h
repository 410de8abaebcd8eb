#pragma once
// The guild's small dialogs: foundation, rank change, experience and gold donations, rank-up;
// and the confirm-box callbacks of leaving, kicking and invitations.

#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIGameWnd.h"

#include <cstdint>
#include <string>

class CUIGuildMemberTab;

constexpr int GUILD_EMBLEM_VALUES = 7;
enum GuildEmblemValue { EMBLEM_A, EMBLEM_B, EMBLEM_OUTER, EMBLEM_INNER, EMBLEM_COLOR1, EMBLEM_COLOR2, EMBLEM_TOWN };

// Emblem byte A from the outer emblem and colour 1, byte B from colour 2 and the inner emblem.
uint8_t GuildEmblemA(int nOuter, int nColor1);
uint8_t GuildEmblemB(int nInner, int nColor2);

// The checks of a foundation request, in order; the refusal's message-box title and text, or
// empty texts when the name passes.
struct GuildNameCheck {
    std::string title, text;
};
GuildNameCheck CheckGuildName(const char* pszName);
// Party, level and gold of the founder; the refusal text, or empty.
std::string CheckGuildFounder(int nPartyMembers, bool bLeader, int nLevel, uint32_t dwGold);

class CUIGuildCreate : public CUIGameWnd {
public:
    void OnCreate() override;
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // The NPC dialog's foundation: focused, centred, in front, both boxes emptied, values 0.
    void OpenEmpty();
    // The value stepped by an arrow (bUp) within 0..its maximum; the emblem bytes follow.
    void StepValue(int nValue, bool bUp);
    // The request as the apply button runs it; 1 when it was sent.
    int Apply();
    void SetStatus(const char* pszText);

    CUIEdit m_NameEdit;
    CUIMultiEdit m_GreetingEdit;
    CUIButton m_aArrows[10];
    CUIButton m_ApplyButton, m_CloseButton;
    int32_t m_anValues[GUILD_EMBLEM_VALUES] = {};
    char m_szStatus[260] = {};
};

class CUIGuildRole : public CUIGameWnd {
public:
    void OnCreate() override;
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // From the member tab: centred on it, in front, modal.
    void OpenFor(CUIGuildMemberTab& tab);
    // The change button: the refusal text (or empty when the request went out or nothing was
    // selected).
    std::string Change();

    CUIButton m_ChangeButton, m_CancelButton;
    int32_t m_nSelectedRow = 0;
    int32_t m_nSelectedRole = -1;
};

class CUIGuildExp : public CUIGameWnd {
public:
    void OnCreate() override;
    void Render() override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // One point more while the own experience covers it; one less down to 0.
    void StepPoints(bool bUp);

    CUIButton m_Down, m_Up, m_ApproveButton, m_CancelButton;
    uint32_t m_dwPoints = 0;
};

class CUIGuildGold : public CUIGameWnd {
public:
    void OnCreate() override;
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // The typed amount as the approve button reads it: 64-bit, capped at 4294967295; -1 for
    // nothing (empty, zero or not a number).
    static int64_t ParseAmount(const char* pszText);
    // The approve button; 1 when the donation went out.
    int Approve();
    // The checks of an amount as parsed, then the request and the dialog closed.
    int Donate(int64_t nAmount);

    CUIEdit m_AmountEdit;
    CUIButton m_ApproveButton, m_CancelButton;
};

class CUIGuildRankUp : public CUIGameWnd {
public:
    void OnCreate() override;
    void Render() override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // The NPC dialog's rank-up: progress 0, the guild's values asked for, focused, centred, in front.
    void OpenEmpty();
    // The rank-up button shows for the master at rank 0, or below rank 4 with both requirements.
    bool MayRankUp() const;

    CUIButton m_RankUpButton, m_ExpButton, m_GoldButton, m_CancelButton;
    uint32_t m_dwPoints = 0;
    uint32_t m_dwGold = 0;
};

void GuildLeaveCallback();
void GuildBoxCloseCallback();
void GuildKickCallback();
void GuildInviteAcceptCallback();
void GuildInviteCancelCallback();
void GuildJoinAcceptCallback();
void GuildJoinRefuseCallback();

// The NPC dialog's guild codes 7 (foundation), 14 (dissolution) and 15 (rank-up).
class CUINpcDlg;
void StartGuildFoundation(CUINpcDlg& dlg);
void DissolveGuildAtNpc(CUINpcDlg& dlg);
void OpenGuildRankUpAtNpc(CUINpcDlg& dlg);

// The world's pick of a player to invite: the question, the target kept for its answer.
void AskGuildInvitation(uint32_t dwTargetId, const char* pszName);
