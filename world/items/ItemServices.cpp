#include "world/items/ItemServices.h"

#include "shell/app/log.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"

namespace {
CProgramItemServices s_ProgramServices;
}

IItemServices* g_pItemServices = &s_ProgramServices;

// Waiting for the graphics device's LoadBmpTexture and CreateTextureFromPixels (run data, key 0).
IItemServices::Texture CProgramItemServices::LoadBmpTexture(const std::string&)
{
    return nullptr;
}

IItemServices::Texture CProgramItemServices::CreateTextureFromRle(const uint16_t*, uint32_t, uint32_t, uint32_t)
{
    return nullptr;
}

void CProgramItemServices::ReleaseTexture(Texture) {}

// Waiting for the sound manager's PlayEffect.
void CProgramItemServices::PlayEffect(int) {}

bool CProgramItemServices::GetConfigFont(int index, int* pHeight, int* pWidth, std::string* pFace)
{
    if (!g_pConfig || index < 0 || index >= g_pConfig->m_nFontCount) return false;
    const FontEntry& f = g_pConfig->m_aFonts[index];
    *pHeight = f.nHeight;
    *pWidth = f.nWidth;
    *pFace = f.szFace;
    return true;
}

// Waiting for the text layer's fonts.
IItemServices::Font CProgramItemServices::CreateFont(int, int, const std::string&)
{
    return nullptr;
}

void CProgramItemServices::DeleteFont(Font) {}

std::string CProgramItemServices::GetMessageLine(int line)
{
    return MessageLine(line);
}

void CProgramItemServices::WriteLog(const char* text)
{
    ::WriteLog(nullptr, 1, "%s\n", text);
}
