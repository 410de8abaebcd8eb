#pragma once
// What the item database needs from the rest of the program: textures of the graphics device,
// effect sounds of the sound manager, fonts of the text layer, lines of the message table, the
// configuration's font entries and the program log. Start-up installs the real services; without
// any, looks load without textures or fonts and nothing plays.

#include <cstdint>
#include <string>

class IItemServices {
public:
    using Texture = void*;  // a texture of the graphics device, opaque to the item code
    using Font = void*;     // a font of the text layer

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
    // Normal weight, Hangul character set, non-antialiased.
    virtual Font CreateFont(int height, int width, const std::string& face) = 0;
    virtual void DeleteFont(Font font) = 0;

    // Message-table line (code page 949); empty when there is no such line.
    virtual std::string GetMessageLine(int line) = 0;
    virtual void WriteLog(const char* text) = 0;
};

// The program's services: the message table, the configuration's fonts and the log. Textures,
// effect sounds and fonts answer nothing until the graphics device, the sound manager and the
// text layer provide them.
class CProgramItemServices : public IItemServices {
public:
    Texture LoadBmpTexture(const std::string& gamePath) override;
    Texture CreateTextureFromRle(const uint16_t* pWords, uint32_t wordCount, uint32_t width,
                                 uint32_t height) override;
    void ReleaseTexture(Texture texture) override;
    void PlayEffect(int soundIndex) override;
    bool GetConfigFont(int index, int* pHeight, int* pWidth, std::string* pFace) override;
    Font CreateFont(int height, int width, const std::string& face) override;
    void DeleteFont(Font font) override;
    std::string GetMessageLine(int line) override;
    void WriteLog(const char* text) override;
};

// The program's services by default; tests install recording fakes.
extern IItemServices* g_pItemServices;
