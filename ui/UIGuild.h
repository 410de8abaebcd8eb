#pragma once
// The guild window: four tab windows (information, members, quest, notices), each a top-level
// window of its own at one shared place; the guild data and the tabs' controls come with the
// guild's own work.

#include "ui/UIGameWnd.h"

constexpr int GUILD_TAB_COUNT = 4;

class CUIGuild : public CUIWnd {
public:
    // Creates the four tab windows, centred and hidden.
    void OnCreate() override;

    int IsOpen() const { return m_bOpen; }
    // Shows the current tab alone and sets the open flag.
    void Open();
    // Hides every tab and clears the open flag.
    void Close();
    CUIWnd& CurrentTab() { return m_aTabs[m_nTab & (GUILD_TAB_COUNT - 1)]; }

    int m_bOpen = 0;
    int m_nTab = 0;
    CUIGameWnd m_aTabs[GUILD_TAB_COUNT];
};
