/*
 * Passes each HUD request on to the player, window manager, lighting or log, testing the global
 * objects for null first, so the HUD can run before they exist.
 */
#include "shell/hud/HudServices.h"

#include "net/characterdata.h"
#include "shell/core/log.h"
#include "shell/gfx/SceneLighting.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

namespace {
CProgramHudServices s_ProgramServices;
}

IHudServices* g_pHudServices = &s_ProgramServices;

int CProgramHudServices::GetTension()
{
    // -1 keeps a missing player distinct from an empty gauge, which is 0.
    return g_pMyPlayer ? int(g_pMyPlayer->m_wTension) : -1;
}

void CProgramHudServices::FireTension(int nLevel)
{
    if (g_pMyPlayer) g_pMyPlayer->StartTension(nLevel);
}

bool CProgramHudServices::InMonsterForm()
{
    return g_pMyPlayer && g_pMyPlayer->IsTransformed();
}

void CProgramHudServices::ClearOwnMana()
{
    if (g_pMyPlayer) g_pMyPlayer->m_Values.wMp = 0;
}

void CProgramHudServices::SendRevival()
{
    SendRevivalMsg();
}

void CProgramHudServices::OpenResurrection()
{
    if (g_pUIWndMng) g_pUIWndMng->m_Resurrect.Open();
}

void CProgramHudServices::FadeToGrey(unsigned int nMs)
{
    if (g_pSceneLighting) g_pSceneLighting->StartScreenFade(nMs, 0);
}

void CProgramHudServices::DebugLine(const char* pszText)
{
    // Passed as an argument, not as the format, so percent signs in the text are printed as they
    // are.
    WriteLog(nullptr, 1, "%s", pszText);
}
