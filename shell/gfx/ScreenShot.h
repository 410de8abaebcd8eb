#pragma once
// Screenshots: what is on the front surface (the game's last presented frame, with the cursor)
// saved as a 24-bit BMP in "ScreenShot" under a dated, numbered name, then told to the player.

#include "platform/d3dtypes.h"
#include "platform/ddraw.h"

#include <string>
#include <vector>

constexpr int SCREENSHOT_MAX_NUMBER = 999;
constexpr int SCREENSHOT_MESSAGE_LINE = 261;
constexpr COLORREF SCREENSHOT_MESSAGE_COLOR = 0x00FF06;

class CScreenShot {
public:
    CScreenShot();
    ~CScreenShot();
    CScreenShot(const CScreenShot&) = delete;
    CScreenShot& operator=(const CScreenShot&) = delete;

    // Capture, convert, name, write, report. S_OK or the failing step's code.
    HRESULT SaveScreenShot(const char* pszFileName = nullptr);

    IDirectDrawSurface7* m_pCapture;
    int m_nWidth;
    int m_nHeight;
    std::vector<BYTE> m_pixels;  // rows of blue, green, red, bottom row first, padded to 4 bytes

private:
    HRESULT Capture();
    HRESULT Convert();
};

// The last screenshot's file name without its folder; empty when none.
extern char g_szScreenShotName[64];

// Where the saved-file line goes: the chat log and the system messages, set by the window system.
using ScreenShotReportFn = void (*)(const char* pszLine, COLORREF crColor);
void SetScreenShotReport(ScreenShotReportFn fn);

// The first free dated name "./ScreenShot/YYYYMMDD_NNN.bmp" for numbers 001-999; empty when all
// are taken.
std::string NextScreenShotPath();
// The BMP file of a bottom-up, padded 24-bit pixel block.
std::vector<BYTE> BuildBmpFile(int nWidth, int nHeight, const std::vector<BYTE>& pixels);
// One row of 16-bit pixels as blue, green, red bytes with the marker in each byte's low bit.
// nPixelIndex counts pixels from the start of the picture (the marker's phase).
void ConvertScreenShotRow(const WORD* pRow, int nWidth, bool b565, long nPixelIndex, BYTE* pOut);
