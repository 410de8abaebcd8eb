#pragma once
// The three-tab social window: party, friends and companion share one place on screen and the
// layout section "PARTY". Rosters, lists and requests come with the windows' own work.

#include "ui/UIGameWnd.h"

// The tab a tab button asks for (0 party, 1 friends, 2 companion); -1 when none. The root switches
// on the button's release.
extern int g_nRequestedPartyTab;

constexpr int PARTY_TAB_COUNT = 3;

class CUIParty : public CUIGameWnd {
public:
    CUIParty() : CUIGameWnd("PARTY") {}

    // Leaves the party and empties the roster.
    void Leave() { ++m_nLeaves; }

    int m_nLeaves = 0;
};

class CUICompanion : public CUIGameWnd {
public:
    CUICompanion() : CUIGameWnd("PARTY") {}
};

class CUIFriend : public CUIGameWnd {
public:
    CUIFriend() : CUIGameWnd("PARTY") {}

    // The server's answer to the online check of the pending name (1 online).
    void ShowOnlineState(int bOnline) { m_nLastOnlineState = bOnline; }

    int m_nLastOnlineState = -1;
};
