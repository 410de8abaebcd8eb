#include "ui/UIGuild.h"

namespace {

struct GuildTab {
    const char* pszSkin;
    const char* pszTitle;
};

const GuildTab s_tabs[GUILD_TAB_COUNT] = {
    {"guild_info.inf", "\xB1\xE6\xB5\xE5\xC1\xA4\xBA\xB8"},    // 길드정보
    {"guild_member.inf", "\xB1\xE6\xB5\xE5\xBF\xF8"},          // 길드원
    {"guild_quest.inf", "\xC4\xF9\xBD\xBA\xC6\xAE"},           // 퀘스트
    {"guild_notice.inf", "\xB1\xE6\xB5\xE5\xB0\xF8\xC1\xF6"},  // 길드공지
};

}  // namespace

void CUIGuild::OnCreate()
{
    const RECT rc = {0, 0, 0, 0};
    for (int i = 0; i < GUILD_TAB_COUNT; ++i) {
        m_aTabs[i].Create(s_tabs[i].pszTitle, s_tabs[i].pszSkin, UIS_TITLE | UIS_DRAGGABLE, &rc, nullptr);
        m_aTabs[i].Center();
    }
}

void CUIGuild::Open()
{
    for (int i = 0; i < GUILD_TAB_COUNT; ++i) m_aTabs[i].Show(i == m_nTab);
    m_bOpen = 1;
}

void CUIGuild::Close()
{
    for (CUIGameWnd& tab : m_aTabs) tab.Show(false);
    m_bOpen = 0;
}
