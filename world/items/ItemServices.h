#pragma once
// What the item database needs from the rest of the program: textures of the graphics device,
// effect sounds of the sound manager, fonts of the text layer, lines of the message table, the
// configuration's font entries and the program log. The program's services reach the real
// objects when they exist (and answer nothing while they don't); tests install recording fakes.

#include "platform/ddraw.h"
#include "platform/gdi.h"

#include <cstdint>
#include <string>

class IItemServices {
public:
    using Texture = IDirectDrawSurface7*;
    using Font = HFONT;

    virtual ~IItemServices() = default;

    // A 24-bit BMP made into a texture whose black is transparent; null on failure.
    virtual Texture LoadBmpTexture(const std::string& gamePath) = 0;
    // Run-length coded 15-bit pixels (wordCount words) of a width x height picture made into a
    // texture with colour key 0; null on failure.
    virtual Texture CreateTextureFromRle(const uint16_t* pWords, uint32_t wordCount, uint32_t width,
                                         uint32_t height) = 0;
    virtual void ReleaseTexture(Texture texture) = 0;

    virtual void PlayEffect(int soundIndex) = 0;

    // The configuration's FONT_INFO entry i; false when there is none.
    virtual bool GetConfigFont(int index, int* pHeight, int* pWidth, std::string* pFace) = 0;
    virtual Font CreateFont(const LOGFONTA& font) = 0;
    virtual void DeleteFont(Font font) = 0;

    // Message-table line (code page 949); empty when there is no such line.
    virtual std::string GetMessageLine(int line) = 0;
    virtual void WriteLog(const char* text) = 0;
};

// The program's services: g_pGraphics for textures, g_pSoundManager for sounds, the text layer's
// fonts, g_pConfig, g_pMessageTable and the program log.
class CProgramItemServices : public IItemServices {
public:
    Texture LoadBmpTexture(const std::string& gamePath) override;
    Texture CreateTextureFromRle(const uint16_t* pWords, uint32_t wordCount, uint32_t width,
                                 uint32_t height) override;
    void ReleaseTexture(Texture texture) override;
    void PlayEffect(int soundIndex) override;
    bool GetConfigFont(int index, int* pHeight, int* pWidth, std::string* pFace) override;
    Font CreateFont(const LOGFONTA& font) override;
    void DeleteFont(Font font) override;
    std::string GetMessageLine(int line) override;
    void WriteLog(const char* text) override;
};

// The program's services by default; tests install recording fakes.
extern IItemServices* g_pItemServices;
