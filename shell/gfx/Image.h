#pragma once
// The ".dat" run-length image: width, height, a count of 16-bit run words, the runs, the colour
// key. Each row is a word count m followed by runs: 0x00C0 k (k transparent pixels) or
// 0x00C1 k and k X1R5G5B5 pixels. The same run data is embedded in model, skin and terrain files.

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr WORD RLE_SKIP = 0x00C0;
constexpr WORD RLE_LITERAL = 0x00C1;
// Larger pictures than this are refused as damaged.
constexpr int DAT_MAX_SIDE = 8192;
// What the textures made from one file may hold in all (16 M pixels, a 4096 x 4096 picture):
// a file far smaller than the pictures it claims could otherwise make gigabytes of textures.
constexpr uint64_t FILE_TEXTURE_PIXELS = uint64_t(16) << 20;

// Run data holds at least one word, the row's word count, for each of its rows.
inline bool RunsCanHoldRows(size_t nWords, int64_t nHeight) { return nHeight <= 0 || nWords >= uint64_t(nHeight); }

// The pixels of the textures one file makes, against FILE_TEXTURE_PIXELS.
class CTextureBudget {
public:
    // Null when a texture of nWidth x nHeight from nWords of run data may be made (its pixels are
    // then counted), else why not: a size out of range, run data short of its rows, or a file
    // that has made its share already.
    const char* Take(int64_t nWidth, int64_t nHeight, size_t nWords);

private:
    uint64_t m_nUsed = 0;
};

struct DatImage {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<WORD> runs;
    WORD wKey = 0;
};

// Parses the bytes of a ".dat" file; 0 when the header is out of range, the file is shorter than
// its word count says or the run data is too short to hold the rows (a large picture of nothing).
int ParseDatImage(const uint8_t* pData, size_t nSize, DatImage* pOut);
// Reads a ".dat" file through the game's path resolver; 0 (logged) when it can't be opened or is
// damaged.
int ReadDatImage(const char* pszFile, DatImage* pOut);

// A 24-bit BMP made X1R5G5B5: black stays 0 (transparent), every other colour gets bit 15 and
// keeps at least one step of each channel it has. Only uncompressed 24-bit pictures are read;
// 0 with the reason in *ppszFault otherwise, or when the file is shorter than its pixels.
struct BmpPicture {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<WORD> pixels;  // top row first
};
int ParseBmpPicture(const uint8_t* pData, size_t nSize, BmpPicture* pOut, const char** ppszFault);

// X1R5G5B5 to R5G6B5: red and green up one bit, the new low green bit 0, bit 15 dropped.
inline WORD ConvertTo565(WORD p) { return WORD(((p >> 5) << 6) | (p & 0x1F)); }

// How a decoder writes: literal pixels optionally converted to 5-6-5 and ORed with a mask (the
// alpha bit of textures); skipped pixels left as they are or written with a fixed value.
struct PixelRule {
    bool bConvert565 = false;
    WORD wOr = 0;
    bool bWriteSkip = false;
    WORD wSkip = 0;
    WORD Literal(WORD p) const { return WORD((bConvert565 ? ConvertTo565(p) : p) | wOr); }
};

// A 16-bit target: pixels, pitch in bytes, size. Writes stay inside it.
struct PixelTarget {
    BYTE* pBits;
    long nPitch;
    int nWidth;
    int nHeight;
};

// Decodes nHeight rows of run data of an nWidth-wide image into the target, each row at the start
// of the next target row. Rows and runs are cut at the image's and the target's edges and at the
// end of the data. 1 when the data held every row in full, 0 when it was short or a row's runs
// did not cover its width (what was there is still drawn).
int DecodeRle(const WORD* pRuns, size_t nWords, int nWidth, int nHeight, const PixelTarget& target,
              const PixelRule& rule);
// Raw X1R5G5B5 words, nWidth x nHeight, through the rule's literal conversion.
void CopyRawPixels(const WORD* pPixels, int nWidth, int nHeight, const PixelTarget& target, const PixelRule& rule);
