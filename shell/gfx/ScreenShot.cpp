/*
 * Copies the front surface, turns it into a 24-bit BMP, writes that to disk and hands a line about
 * it to a registered function. SaveScreenShot drives the steps in a fixed order: Capture makes the
 * copy and sets the size, Convert fills m_pixels from that copy, and BuildBmpFile puts the header
 * in front of them. Convert needs the surface a successful Capture left behind. The marker choice,
 * the last name and the report function are globals, shared by all CScreenShot objects.
 */
#include "shell/gfx/ScreenShot.h"

#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

char g_szScreenShotName[64] = "";

namespace {

constexpr const char* kFolder = "ScreenShot";
constexpr int kHeaderSize = 54;
constexpr int kMarkLength = 9;
// Two fixed marker sequences of the 5-6-5 conversion; one is chosen at random every nine pixels.
constexpr BYTE kMarks[2][kMarkLength] = {{1, 0, 1, 1, 0, 0, 1, 1, 1}, {0, 1, 0, 0, 1, 1, 0, 0, 0}};

ScreenShotReportFn g_pfnReport = nullptr;

// BMP rows end on a 4-byte boundary: 5 pixels need 15 bytes and take 16. Convert and BuildBmpFile
// both size rows with this and must agree.
int RowBytes(int nWidth) { return (nWidth * 3 + 3) & ~3; }

// The marker sequence in use; chosen again at the start of each run of nine pixels.
int g_nMarkSet = 0;

void PutU16(std::vector<BYTE>& v, size_t at, uint32_t x)
{
    v[at] = BYTE(x);
    v[at + 1] = BYTE(x >> 8);
}
void PutU32(std::vector<BYTE>& v, size_t at, uint32_t x)
{
    PutU16(v, at, x);
    PutU16(v, at + 2, x >> 16);
}

}  // namespace

void SetScreenShotReport(ScreenShotReportFn fn) { g_pfnReport = fn; }

void ConvertScreenShotRow(const WORD* pRow, int nWidth, bool b565, long nPixelIndex, BYTE* pOut)
{
    for (int x = 0; x < nWidth; ++x, ++nPixelIndex) {
        const WORD p = pRow[x];
        BYTE b, g, r, bit;
        if (b565) {
            b = BYTE((p & 0x1F) << 3);
            g = BYTE(((p >> 5) & 0x3F) << 2);
            r = BYTE((p >> 11) << 3);
            // The index runs on across rows, so a run of nine can begin in one row and end in the
            // next; the choice therefore has to outlive the call.
            if (nPixelIndex % kMarkLength == 0) g_nMarkSet = Rand() & 1;
            // The flip on odd indices also inverts a repeated sequence, because nine is odd: with
            // sequence 0, pixel 0 gives 1 and pixel 9 gives 0.
            bit = BYTE(kMarks[g_nMarkSet][nPixelIndex % kMarkLength] ^ (nPixelIndex & 1));
        } else {
            b = BYTE((p & 0x1F) << 3);
            g = BYTE(((p >> 5) & 0x1F) << 3);
            r = BYTE(((p >> 10) & 0x1F) << 3);
            // Alternates from pixel to pixel and holds its value over every tenth pixel.
            bit = BYTE((nPixelIndex - nPixelIndex / 10) & 1);
        }
        // The shifts above left at least the two lowest bits zero, so the marker overwrites no
        // picture detail.
        pOut[x * 3] = BYTE((b & 0xFE) | bit);
        pOut[x * 3 + 1] = BYTE((g & 0xFE) | bit);
        pOut[x * 3 + 2] = BYTE((r & 0xFE) | bit);
    }
}

std::vector<BYTE> BuildBmpFile(int nWidth, int nHeight, const std::vector<BYTE>& pixels)
{
    const uint32_t dwImage = uint32_t(RowBytes(nWidth)) * uint32_t(nHeight);
    std::vector<BYTE> file(kHeaderSize + size_t(dwImage), 0);
    PutU16(file, 0, 19778);
    PutU32(file, 2, kHeaderSize + dwImage);
    PutU32(file, 10, kHeaderSize);
    PutU32(file, 14, 40);
    PutU32(file, 18, uint32_t(nWidth));
    // A positive height means the bottom row comes first, which is the order Convert writes.
    PutU32(file, 22, uint32_t(nHeight));
    PutU16(file, 26, 1);
    PutU16(file, 28, 24);
    PutU32(file, 34, dwImage);
    PutU32(file, 38, 3780);
    PutU32(file, 42, 3780);
    // A short pixel block leaves the rest of the picture black, and a long one is cut at the image
    // size.
    const size_t nCopy = std::min<size_t>(pixels.size(), dwImage);
    if (nCopy) std::memcpy(file.data() + kHeaderSize, pixels.data(), nCopy);
    return file;
}

std::string NextScreenShotPath()
{
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char szPath[64];
    // The lowest gap wins: with 001 and 003 on disk the result is 002.
    for (int n = 1; n <= SCREENSHOT_MAX_NUMBER; ++n) {
        std::snprintf(szPath, sizeof szPath, "./%s/%d%02d%02d_%03d.bmp", kFolder, st.wYear, st.wMonth, st.wDay, n);
        if (!FileExists(szPath)) return szPath;
    }
    return std::string();
}

CScreenShot::CScreenShot() : m_pCapture(nullptr), m_nWidth(0), m_nHeight(0) { CreateGameDirectory(kFolder); }

CScreenShot::~CScreenShot()
{
    if (m_pCapture) m_pCapture->Release();
}

HRESULT CScreenShot::Capture()
{
    IDirectDrawSurface7* pPrimary = g_pGraphics ? g_pGraphics->GetPrimary() : nullptr;
    if (!pPrimary) return E_FAIL;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    HRESULT hr = pPrimary->GetSurfaceDesc(&desc);
    if (FAILED(hr)) return hr;
    m_nWidth = int(desc.dwWidth);
    m_nHeight = int(desc.dwHeight);
    if (m_pCapture) m_pCapture->Release();
    // The old surface is already released, so the member must take the result even when it is
    // null; otherwise the destructor would release it twice.
    m_pCapture = g_pGraphics->CreateSurface(m_nWidth, m_nHeight, 1);
    if (!m_pCapture) return E_FAIL;
    RECT rc{0, 0, m_nWidth, m_nHeight};
    return m_pCapture->BltFast(0, 0, pPrimary, &rc, DDBLTFAST_WAIT);
}

HRESULT CScreenShot::Convert()
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    HRESULT hr = m_pCapture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
    if (FAILED(hr)) {
        m_pixels.clear();
        return hr;
    }
    // The green mask tells the formats apart: 0x07E0 (2016) in 5-6-5, 0x03E0 (992) in 5-5-5.
    const bool b565 = desc.ddpfPixelFormat.dwGBitMask >= 1024;
    const int nRow = RowBytes(m_nWidth);
    m_pixels.assign(size_t(nRow) * size_t(m_nHeight), 0);
    long nIndex = 0;
    // The index follows the output order, so the marker starts at the bottom left pixel. At 1024 x
    // 768, row 767 goes to output row 0 with index 0, and row 766 to output row 1 with index 1024.
    for (int y = m_nHeight - 1, out = 0; y >= 0; --y, ++out, nIndex += m_nWidth) {
        const WORD* pRow = reinterpret_cast<const WORD*>(static_cast<const BYTE*>(desc.lpSurface) + long(y) * desc.lPitch);
        ConvertScreenShotRow(pRow, m_nWidth, b565, nIndex, &m_pixels[size_t(out) * size_t(nRow)]);
    }
    m_pCapture->Unlock(nullptr);
    return S_OK;
}

HRESULT CScreenShot::SaveScreenShot(const char* pszFileName)
{
    HRESULT hr = Capture();
    if (FAILED(hr)) return hr;
    hr = Convert();
    if (FAILED(hr)) return hr;

    std::string strPath;
    // A name from the caller is used as the whole path, without the folder or a check for an
    // existing file.
    if (pszFileName) {
        strPath = pszFileName;
        std::snprintf(g_szScreenShotName, sizeof g_szScreenShotName, "%s", pszFileName);
    } else {
        strPath = NextScreenShotPath();
        if (strPath.empty()) {
            g_szScreenShotName[0] = 0;
            m_pixels.clear();
            return E_FAIL;
        }
        // Skips the 13 characters of "./ScreenShot/", leaving a name such as 20240105_001.bmp.
        const size_t nPrefix = std::strlen("./") + std::strlen(kFolder) + 1;
        std::snprintf(g_szScreenShotName, sizeof g_szScreenShotName, "%s", strPath.c_str() + nPrefix);
    }

    const std::vector<BYTE> file = BuildBmpFile(m_nWidth, m_nHeight, m_pixels);
    m_pixels.clear();
    if (!WriteWholeFile(strPath, file.data(), file.size())) {
        // Nothing was saved, so nothing is told.
        g_szScreenShotName[0] = 0;
        return E_FAIL;
    }
    FlushPathCache();
    if (g_szScreenShotName[0] && g_pfnReport) {
        char szLine[256];
        std::snprintf(szLine, sizeof szLine, MessageLine(SCREENSHOT_MESSAGE_LINE), g_szScreenShotName);
        g_pfnReport(szLine, SCREENSHOT_MESSAGE_COLOR);
    }
    return S_OK;
}
