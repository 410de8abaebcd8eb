// The ".dat" image format, its decoder, and the graphics device's image loaders.

#include "shell/gfx/Image.h"

#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"

#include "platform/bytereader.h"
#include "platform/d3ddevice.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>

int ParseDatImage(const uint8_t* pData, size_t nSize, DatImage* pOut)
{
    // The header is three 32-bit fields, so a 4 x 2 image with 6 run words needs 12 + 12 + 2 = 26
    // bytes. Bytes after the key are not looked at.
    CByteReader reader(pData, nSize);
    const int32_t nWidth = reader.I32(), nHeight = reader.I32(), nWords = reader.I32();
    // nWords is signed in the file; a negative count has to be refused before the casts to size_t
    // below turn it into a huge one.
    if (!reader.Ok() || nWidth <= 0 || nHeight <= 0 || nWidth > DAT_MAX_SIDE || nHeight > DAT_MAX_SIDE || nWords < 0)
        return 0;
    // The run words and the key must be in the file.
    if (!reader.Has(size_t(nWords) * 2 + 2) || !RunsCanHoldRows(size_t(nWords), nHeight)) return 0;
    // pOut is first written here, after the checks, so a refused header leaves the caller's image
    // as it was.
    pOut->nWidth = nWidth;
    pOut->nHeight = nHeight;
    // The size check above ties nWords to bytes that are present, so a false count cannot cause a
    // large allocation.
    pOut->runs.resize(size_t(nWords));
    reader.Bytes(pOut->runs.data(), size_t(nWords) * 2);
    pOut->wKey = reader.U16();
    return reader.Ok() ? 1 : 0;
}

// Counts a texture against the budget only when it is granted; a refusal leaves m_nUsed alone, so
// a smaller texture may still fit afterwards. One 4096 x 4096 texture uses the whole budget, and
// an 8192 x 8192 one passes the side check but never fits.
const char* CTextureBudget::Take(int64_t nWidth, int64_t nHeight, size_t nWords)
{
    if (nWidth <= 0 || nHeight <= 0 || nWidth > DAT_MAX_SIDE || nHeight > DAT_MAX_SIDE) return "size out of range";
    if (!RunsCanHoldRows(nWords, nHeight)) return "run data shorter than its rows";
    const uint64_t nPixels = uint64_t(nWidth) * uint64_t(nHeight);
    // m_nUsed never exceeds the limit, so this subtraction cannot wrap. A texture that exactly
    // fills what is left is accepted.
    if (nPixels > FILE_TEXTURE_PIXELS - m_nUsed) return "the file's texture budget is spent";
    m_nUsed += nPixels;
    return nullptr;
}

// Reads the header fields at their fixed offsets, checks them together, then converts row by row
// into a top-first array. pOut is not touched until both checks have passed; on failure *ppszFault
// gets a phrase that LoadBmpTexture puts after the file name in its log line.
int ParseBmpPicture(const uint8_t* pData, size_t nSize, BmpPicture* pOut, const char** ppszFault)
{
    CByteReader reader(pData, nSize);
    const uint16_t wType = reader.U16();
    // In the BMP header the start of the pixels is at byte 10 and the width at 18, followed by the
    // height, two bytes of plane count, the bit depth and the compression.
    reader.Seek(10);
    const uint32_t dwOffset = reader.U32();
    reader.Seek(18);
    const int32_t nWidth = reader.I32();
    const int32_t nRawHeight = reader.I32();
    reader.Skip(2);
    const uint16_t wBits = reader.U16();
    const uint32_t dwCompression = reader.U32();
    // Only uncompressed 24-bit pictures are read; rows are padded to 4 bytes, and a negative
    // height stores the top row first. The height is bounded before it is turned, for the most
    // negative one has no positive counterpart.
    const bool bHeightInRange = nRawHeight != 0 && nRawHeight >= -DAT_MAX_SIDE && nRawHeight <= DAT_MAX_SIDE;
    const int32_t nHeight = !bHeightInRange ? 0 : nRawHeight < 0 ? -nRawHeight : nRawHeight;
    if (!reader.Ok() || wType != 19778 || wBits != 24 || dwCompression != 0 || nWidth <= 0 || !bHeightInRange ||
        nWidth > DAT_MAX_SIDE) {
        *ppszFault = "is not a 24-bit picture";
        return 0;
    }
    // Rounds the row up to a multiple of 4 bytes: a width of 5 gives 15 bytes of pixels and a row
    // of (15 + 3) & ~3 = 16.
    const size_t nRow = (size_t(nWidth) * 3 + 3) & ~size_t(3);
    // The offset is compared first, because nSize - dwOffset would wrap if the pixels were said to
    // start past the end.
    if (dwOffset > nSize || nRow * size_t(nHeight) > nSize - dwOffset) {
        *ppszFault = "is shorter than its size";
        return 0;
    }
    pOut->nWidth = nWidth;
    pOut->nHeight = nHeight;
    pOut->pixels.assign(size_t(nWidth) * size_t(nHeight), 0);
    for (int r = 0; r < nHeight; ++r) {
        // With a positive height the bottom row comes first in the file: for 3 rows, output row 0
        // is read from file row 2.
        const int nFileRow = nRawHeight < 0 ? r : nHeight - 1 - r;
        const uint8_t* p = pData + dwOffset + size_t(nFileRow) * nRow;
        for (int x = 0; x < nWidth; ++x, p += 3) {
            // The darkest non-black channels are lifted to 8 so only true black becomes 0.
            auto lift = [](uint8_t c) { return c != 0 && c < 8 ? 8 : int(c); };
            // The file stores each pixel as blue, green, red.
            const int b = lift(p[0]), g = lift(p[1]), red = lift(p[2]);
            // Each channel keeps its top 5 bits. Red 200, green 100, blue 5 become 25, 12 and 1
            // (blue is lifted to 8 first), which pack to 0x6581, and 0xE581 with bit 15.
            WORD w = WORD(((red >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            // The test comes before bit 15 is set, so black stays exactly 0, the value
            // LoadBmpTexture has made the colour key.
            if (w) w |= 0x8000;
            pOut->pixels[size_t(r) * size_t(nWidth) + size_t(x)] = w;
        }
    }
    return 1;
}

int ReadDatImage(const char* pszFile, DatImage* pOut)
{
    std::vector<uint8_t> bytes;
    // The loaders below pass their file name on unchecked, so a null name is caught here.
    if (!pszFile || !ReadWholeFile(pszFile, bytes)) return 0;
    if (!ParseDatImage(bytes.data(), bytes.size(), pOut)) {
        WriteLog(nullptr, 1, "Damaged image %s (%zu bytes)\n", pszFile, bytes.size());
        return 0;
    }
    return 1;
}

// Walks pos once through the words, row by row, with x as the column in the image. For a width of
// 4, the row 6, 0x00C0, 2, 0x00C1, 2, p, q skips two pixels and writes p and q at columns 2 and 3;
// its 6 counts the words after it, the run headers included.
int DecodeRle(const WORD* pRuns, size_t nWords, int nWidth, int nHeight, const PixelTarget& target,
              const PixelRule& rule)
{
    const int nCols = std::min(nWidth, target.nWidth);
    // Rows below the target's bottom edge are not read at all, so the result speaks just for the
    // rows that were visited.
    const int nRows = std::min(nHeight, target.nHeight);
    size_t pos = 0;
    bool bWhole = true;
    for (int y = 0; y < nRows; ++y) {
        if (pos >= nWords) return 0;
        // The pitch is in bytes, so it is applied to the byte pointer before the cast to 16-bit
        // pixels.
        WORD* pRow = reinterpret_cast<WORD*>(target.pBits + long(y) * target.nPitch);
        const unsigned nRowWords = pRuns[pos++];
        unsigned nUsed = 0;
        int x = 0;
        while (nUsed < nRowWords) {
            if (pos >= nWords) return 0;
            const WORD wRun = pRuns[pos++];
            // A stray word is not added to nUsed; the loop still ends, because pos moves on and is
            // checked against nWords.
            if (wRun != RLE_SKIP && wRun != RLE_LITERAL) continue;  // a stray word is passed over
            if (pos >= nWords) return 0;
            const int k = pRuns[pos++];
            nUsed += 2;
            if (wRun == RLE_SKIP) {
                // Without bWriteSkip the target keeps its own pixels here, which lets LoadImage
                // draw over an existing picture.
                if (rule.bWriteSkip)
                    for (int i = x; i < std::min(x + k, nCols); ++i) pRow[i] = rule.wSkip;
                // x cannot overflow: a row's count is at most 65535 and each run uses at least 2
                // of it, so there are at most 32768 runs of up to 65535 pixels, 2147450880 in all.
                x += k;
                continue;
            }
            nUsed += unsigned(k);
            // pos is at most nWords here, so the subtraction cannot wrap; the whole run must be
            // present before any of it is read.
            if (size_t(k) > nWords - pos) return 0;
            // x goes on counting past the clip edge, so the width check after the row sees the
            // run's true length.
            for (int i = 0; i < k; ++i, ++x)
                if (x < nCols) pRow[x] = rule.Literal(pRuns[pos + size_t(i)]);
            pos += size_t(k);
        }
        // Compared with the image's width and not the clipped one, so a narrow target does not
        // count as damage.
        if (x != nWidth) bWhole = false;
    }
    return bWhole ? 1 : 0;
}

// Takes no word count, so the caller must have nWidth * nHeight words ready;
// CreateTextureFromPixels checks this for raw data.
void CopyRawPixels(const WORD* pPixels, int nWidth, int nHeight, const PixelTarget& target, const PixelRule& rule)
{
    const int nCols = std::min(nWidth, target.nWidth);
    const int nRows = std::min(nHeight, target.nHeight);
    for (int y = 0; y < nRows; ++y) {
        WORD* pRow = reinterpret_cast<WORD*>(target.pBits + long(y) * target.nPitch);
        // Source rows are nWidth words apart even when the target cuts them shorter.
        const WORD* pSrc = pPixels + size_t(y) * size_t(nWidth);
        for (int x = 0; x < nCols; ++x) pRow[x] = rule.Literal(pSrc[x]);
    }
}

namespace {

// The surface locked whole for writing; unlocked when it goes.
class CSurfaceLock {
public:
    // Tries up to 64 times while the surface is busy or still being drawn to; success or another
    // error ends the loop at once. The holder must test the object before using Target().
    explicit CSurfaceLock(IDirectDrawSurface7* pSurface) : m_pSurface(pSurface)
    {
        // DirectDraw requires the structure's size to be filled in before the call.
        m_desc.dwSize = sizeof m_desc;
        for (int i = 0; i < 64 && !m_bLocked; ++i) {
            HRESULT hr = pSurface->Lock(nullptr, &m_desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
            m_bLocked = SUCCEEDED(hr);
            if (hr != DDERR_WASSTILLDRAWING && hr != DDERR_SURFACEBUSY) break;
        }
    }
    // No reference is taken on the surface, so it must outlive a lock that succeeded.
    ~CSurfaceLock()
    {
        if (m_bLocked) m_pSurface->Unlock(nullptr);
    }
    // A copy would unlock the same surface a second time.
    CSurfaceLock(const CSurfaceLock&) = delete;
    CSurfaceLock& operator=(const CSurfaceLock&) = delete;
    explicit operator bool() const { return m_bLocked; }
    // Describes the memory Lock returned, so the result may be used only while this object lives.
    // The pitch can be larger than the width times 2.
    PixelTarget Target() const
    {
        return PixelTarget{static_cast<BYTE*>(m_desc.lpSurface), long(m_desc.lPitch), int(m_desc.dwWidth),
                           int(m_desc.dwHeight)};
    }

private:
    IDirectDrawSurface7* m_pSurface;
    DDSURFACEDESC2 m_desc{};
    bool m_bLocked = false;
};

void LogShortRuns(const char* pszFile)
{
    WriteLog(nullptr, 1, "Image %s: run data does not match its size\n", pszFile);
}

}  // namespace

// With bCreate it makes a new surface and replaces the one in *ppSurface; without, it draws into
// the surface the caller supplies, which must not be null. Either way the surface's colour key is
// set from the image.
int CGraphics::LoadImage(const char* pszFile, IDirectDrawSurface7** ppSurface, int* pnWidth, int* pnHeight,
                         int bCreate, int bSystemMemory)
{
    if (!ppSurface) return 0;
    DatImage image;
    if (!ReadDatImage(pszFile, &image)) return 0;
    // The old surface is released only after the file has been read, so a missing or damaged file
    // leaves it in place.
    if (bCreate) {
        if (*ppSurface) {
            (*ppSurface)->Release();
            *ppSurface = nullptr;
        }
        *ppSurface = CreateSurface(image.nWidth, image.nHeight, bSystemMemory);
        if (!*ppSurface) return 0;
        // Skipped runs are not written by the rule used below, so the new surface needs a known
        // value beneath them.
        FillRect(*ppSurface, nullptr, 0);
    } else if (!*ppSurface) {
        return 0;
    }
    {
        // The inner block ends the lock before the colour key is set.
        CSurfaceLock lock(*ppSurface);
        if (!lock) {
            // A surface made here and not filled is let go again: 0 means nothing was made.
            if (bCreate) {
                (*ppSurface)->Release();
                *ppSurface = nullptr;
            }
            return 0;
        }
        PixelRule rule;
        rule.bConvert565 = Is565();
        // Runs that don't match the size are logged but not treated as failure; what was decoded
        // stays on the surface.
        if (!DecodeRle(image.runs.data(), image.runs.size(), image.nWidth, image.nHeight, lock.Target(), rule))
            LogShortRuns(pszFile);
    }
    // The key must go through the same conversion as the pixels or it would no longer match them:
    // 0x7C1F becomes 0xF81F.
    SetRawColorKey(*ppSurface, Is565() ? ConvertTo565(image.wKey) : image.wKey);
    if (pnWidth) *pnWidth = image.nWidth;
    if (pnHeight) *pnHeight = image.nHeight;
    return 1;
}

// ---- textures ----

namespace {

// Carries the answer from the enumeration callback back to NewTexture, which starts it zeroed so
// that bFound stays false if no format is accepted.
struct TextureFormatSearch {
    DDPIXELFORMAT pf;
    bool bFound;
};

// Called once per format on offer; returning D3DENUMRET_CANCEL stops at the first acceptable one,
// so the device's order decides between 5-5-5 and 5-6-5.
HRESULT PickTextureFormat(DDPIXELFORMAT* pf, void* pContext)
{
    constexpr DWORD dwRefused = DDPF_ALPHAPIXELS | DDPF_PALETTEINDEXED8 | DDPF_FOURCC | DDPF_LUMINANCE |
                                DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV;
    if (pf->dwRGBBitCount != 16 || (pf->dwFlags & dwRefused) || pf->dwRGBAlphaBitMask == 0xF000)
        return D3DENUMRET_OK;
    TextureFormatSearch& s = *static_cast<TextureFormatSearch*>(pContext);
    s.pf = *pf;
    s.bFound = true;
    return D3DENUMRET_CANCEL;
}

// Writes run data or raw pixels into a texture that is zeroed first (a new texture holds nothing
// else). 0 when it cannot be locked.
int WriteTexture(IDirectDrawSurface7* pTexture, const WORD* pData, size_t nWords, int nWidth, int nHeight, bool bRle,
                 const PixelRule& rule, const char* pszWhat)
{
    CSurfaceLock lock(pTexture);
    if (!lock) return 0;
    const PixelTarget t = lock.Target();
    // Cleared row by row, as the pitch may leave bytes between rows. Where the texture is larger
    // than the image, the margin stays 0.
    for (int y = 0; y < t.nHeight; ++y) std::memset(t.pBits + long(y) * t.nPitch, 0, size_t(t.nWidth) * 2);
    if (bRle) {
        if (!DecodeRle(pData, nWords, nWidth, nHeight, t, rule)) LogShortRuns(pszWhat);
    } else {
        CopyRawPixels(pData, nWidth, nHeight, t, rule);
    }
    return 1;
}

void ReleaseTexture(IDirectDrawSurface7** ppTexture)
{
    if (*ppTexture) {
        (*ppTexture)->Release();
        *ppTexture = nullptr;
    }
}

}  // namespace

// Returns a texture the caller must release, or null. With m_bySmallTexture it asks for the exact
// size in an enumerated 16-bit format without alpha; otherwise D3DX makes an A1R5G5B5 one and may
// change the size through the two pointers. bManaged matters just on the first path.
IDirectDrawSurface7* CGraphics::NewTexture(DWORD* pdwWidth, DWORD* pdwHeight, bool bManaged, bool* pb565)
{
    if (!m_pDirectDraw || !m_pDevice || *pdwWidth == 0 || *pdwHeight == 0) return nullptr;
    IDirectDrawSurface7* pTexture = nullptr;
    if (m_bySmallTexture) {
        TextureFormatSearch search{};
        m_pDevice->EnumTextureFormats(PickTextureFormat, &search);
        if (!search.bFound) return nullptr;
        *pb565 = search.pf.dwRBitMask != 0x7C00;
        // The descriptor is a member, so it is reset to keep values from earlier use out of this
        // request.
        m_ddsd = DDSURFACEDESC2{};
        m_ddsd.dwSize = sizeof m_ddsd;
        m_ddsd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
        m_ddsd.dwWidth = *pdwWidth;
        m_ddsd.dwHeight = *pdwHeight;
        m_ddsd.ddpfPixelFormat = search.pf;
        // A managed texture leaves its placement to Direct3D, so the system memory flag is given
        // just to unmanaged ones.
        m_ddsd.ddsCaps.dwCaps = DDSCAPS_TEXTURE | (bManaged ? 0 : DDSCAPS_SYSTEMMEMORY);
        m_ddsd.ddsCaps.dwCaps2 = bManaged ? DDSCAPS2_TEXTUREMANAGE : 0;
        if (FAILED(m_pDirectDraw->CreateSurface(&m_ddsd, &pTexture, nullptr))) return nullptr;
        return pTexture;
    }
    *pb565 = false;
    D3DX_SURFACEFORMAT format = D3DX_SF_A1R5G5B5;
    DWORD dwMipMaps = 0;
    if (FAILED(D3DXCreateTexture(m_pDevice, nullptr, pdwWidth, pdwHeight, &format, nullptr, &pTexture, &dwMipMaps)))
        return nullptr;
    return pTexture;
}

int CGraphics::LoadTexture(const char* pszFile, IDirectDrawSurface7** ppTexture, int* pnWidth, int* pnHeight)
{
    // From here on the caller's pointer is null unless a finished texture is returned.
    if (!ppTexture) return 0;
    *ppTexture = nullptr;
    DatImage image;
    if (!ReadDatImage(pszFile, &image)) return 0;
    DWORD dwWidth = DWORD(image.nWidth), dwHeight = DWORD(image.nHeight);
    bool b565 = false;
    *ppTexture = NewTexture(&dwWidth, &dwHeight, false, &b565);
    if (!*ppTexture) return 0;
    // Transparent pixels hold the key (alpha 0 on the A1R5G5B5 path when the key's bit 15 is
    // clear); opaque ones get the alpha bit.
    const WORD wKey = b565 ? ConvertTo565(image.wKey) : image.wKey;
    PixelRule rule;
    rule.bConvert565 = b565;
    // In 5-6-5 the top bit belongs to red, so ORing it in would change the colour.
    rule.wOr = b565 ? 0 : 0x8000;
    rule.bWriteSkip = true;
    rule.wSkip = wKey;
    if (!WriteTexture(*ppTexture, image.runs.data(), image.runs.size(), image.nWidth, image.nHeight, true, rule, pszFile)) {
        ReleaseTexture(ppTexture);
        return 0;
    }
    SetRawColorKey(*ppTexture, wKey);
    // Reports the image's own size on the m_bySmallTexture path; on the other, the size D3DX
    // settled on.
    if (m_bySmallTexture) dwWidth = DWORD(image.nWidth), dwHeight = DWORD(image.nHeight);
    if (pnWidth) *pnWidth = int(dwWidth);
    if (pnHeight) *pnHeight = int(dwHeight);
    return 1;
}

int CGraphics::CreateTextureFromPixels(const WORD* pPixels, size_t nWords, int nWidth, int nHeight,
                                       IDirectDrawSurface7** ppTexture, int bRunLength, int bKey)
{
    if (!ppTexture) return 0;
    *ppTexture = nullptr;
    if (!pPixels || nWidth <= 0 || nHeight <= 0) return 0;
    // Raw copying has no bounds check of its own, so the count is verified here; run data is
    // checked word by word in DecodeRle.
    if (!bRunLength && nWords < size_t(nWidth) * size_t(nHeight)) {
        WriteLog(nullptr, 1, "Texture pixels: %zu words for %d x %d\n", nWords, nWidth, nHeight);
        return 0;
    }
    DWORD dwWidth = DWORD(nWidth), dwHeight = DWORD(nHeight);
    bool b565 = false;
    *ppTexture = NewTexture(&dwWidth, &dwHeight, true, &b565);
    if (!*ppTexture) return 0;
    // Skipped pixels stay 0 (transparent black). On the A1R5G5B5 path run-length literals get
    // the alpha bit, while raw words already carry theirs.
    PixelRule rule;
    rule.bConvert565 = b565;
    rule.wOr = (!m_bySmallTexture && bRunLength) ? 0x8000 : 0;
    if (!WriteTexture(*ppTexture, pPixels, nWords, nWidth, nHeight, bRunLength != 0, rule, "(embedded)")) {
        ReleaseTexture(ppTexture);
        return 0;
    }
    // Keys on 0, the value that cleared and skipped pixels hold.
    if (bKey) SetColorKey(*ppTexture, 0);
    return 1;
}

// Unlike CreateTextureFromPixels it writes the key into skipped pixels. *pwKey is both input and
// output: afterwards it is in the texture's format, so a caller making several textures from one
// key must pass a fresh copy each time.
int CGraphics::CreateTextureFromRle(const WORD* pRuns, size_t nWords, int nWidth, int nHeight,
                                    IDirectDrawSurface7** ppTexture, WORD* pwKey)
{
    if (!ppTexture) return 0;
    *ppTexture = nullptr;
    if (!pRuns || !pwKey || nWidth <= 0 || nHeight <= 0) return 0;
    DWORD dwWidth = DWORD(nWidth), dwHeight = DWORD(nHeight);
    bool b565 = false;
    *ppTexture = NewTexture(&dwWidth, &dwHeight, true, &b565);
    if (!*ppTexture) return 0;
    if (b565) *pwKey = ConvertTo565(*pwKey);  // the caller's key, converted in place
    PixelRule rule;
    rule.bConvert565 = b565;
    rule.wOr = b565 ? 0 : 0x8000;
    rule.bWriteSkip = true;
    rule.wSkip = *pwKey;
    if (!WriteTexture(*ppTexture, pRuns, nWords, nWidth, nHeight, true, rule, "(embedded)")) {
        ReleaseTexture(ppTexture);
        return 0;
    }
    SetRawColorKey(*ppTexture, *pwKey);
    return 1;
}

int CGraphics::LoadKeyedTexture(const char* pszFile, IDirectDrawSurface7** ppTexture)
{
    if (!ppTexture) return 0;
    *ppTexture = nullptr;
    DatImage image;
    if (!ReadDatImage(pszFile, &image)) return 0;
    // A copy is passed because the key may be converted in place.
    WORD wKey = image.wKey;
    // A texture that could not be made is a failure, not a success with nothing in it.
    return CreateTextureFromRle(image.runs.data(), image.runs.size(), image.nWidth, image.nHeight, ppTexture, &wKey);
}

int CGraphics::LoadBmpTexture(const char* pszFile, IDirectDrawSurface7** ppTexture)
{
    if (!ppTexture) return 0;
    *ppTexture = nullptr;
    std::vector<uint8_t> bytes;
    if (!pszFile || !ReadWholeFile(pszFile, bytes)) return 0;
    BmpPicture picture;
    const char* pszFault = nullptr;
    if (!ParseBmpPicture(bytes.data(), bytes.size(), &picture, &pszFault)) {
        WriteLog(nullptr, 1, "Texture %s %s\n", pszFile, pszFault);
        return 0;
    }
    // Passed as raw pixels (0) with a colour key (1).
    return CreateTextureFromPixels(picture.pixels.data(), picture.pixels.size(), picture.nWidth, picture.nHeight,
                                   ppTexture, 0, 1);
}
