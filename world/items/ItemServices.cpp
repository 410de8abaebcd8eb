/*
 * Passes the item database's requests on to the graphics device, the sound manager, GDI, the
 * configuration, the message table and the log. The graphics, sound and configuration globals are
 * checked at each call, so a request made before they exist gives null, false or no sound.
 * Textures and fonts handed out have to be given back through ReleaseTexture and DeleteFont.
 */
#include "world/items/ItemServices.h"

#include "shell/core/log.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Image.h"

namespace {
CProgramItemServices s_ProgramServices;
}

IItemServices* g_pItemServices = &s_ProgramServices;

IItemServices::Texture CProgramItemServices::LoadBmpTexture(const std::string& gamePath)
{
    IDirectDrawSurface7* pTexture = nullptr;
    // Resetting the pointer on failure keeps null the sign of a failed load, whatever the call
    // left in it.
    if (g_pGraphics && !g_pGraphics->LoadBmpTexture(gamePath.c_str(), &pTexture)) pTexture = nullptr;
    return pTexture;
}

IItemServices::Texture CProgramItemServices::CreateTextureFromRle(const uint16_t* pWords, uint32_t wordCount,
                                                                  uint32_t width, uint32_t height)
{
    // Sizes come from the files: nothing larger than any picture of the program is made.
    if (!g_pGraphics || width == 0 || height == 0 || width > uint32_t(DAT_MAX_SIDE) || height > uint32_t(DAT_MAX_SIDE))
        return nullptr;
    IDirectDrawSurface7* pTexture = nullptr;
    if (!g_pGraphics->CreateTextureFromPixels(pWords, wordCount, int(width), int(height), &pTexture, 1, 1))
        pTexture = nullptr;
    return pTexture;
}

void CProgramItemServices::ReleaseTexture(Texture texture)
{
    if (texture) texture->Release();
}

void CProgramItemServices::PlayEffect(int soundIndex)
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(soundIndex);
}

bool CProgramItemServices::GetConfigFont(int index, int* pHeight, int* pWidth, std::string* pFace)
{
    // On false the outputs are left untouched, so a caller must bring its own defaults.
    if (!g_pConfig || index < 0 || index >= g_pConfig->m_nFontCount) return false;
    const FontEntry& f = g_pConfig->m_aFonts[index];
    *pHeight = f.nHeight;
    *pWidth = f.nWidth;
    *pFace = f.szFace;
    return true;
}

IItemServices::Font CProgramItemServices::CreateFont(const LOGFONTA& font)
{
    return CreateFontIndirectA(&font);
}

void CProgramItemServices::DeleteFont(Font font)
{
    if (font) DeleteObject(font);
}

std::string CProgramItemServices::GetMessageLine(int line)
{
    return MessageLine(line);
}

void CProgramItemServices::WriteLog(const char* text)
{
    ::WriteLog(nullptr, 1, "%s\n", text);
}
