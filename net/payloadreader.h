#pragma once
// The one reader every message handler uses: fixed offsets of the message layouts, bounded by the
// payload it was given. A read outside the payload yields 0, and Ok() reports it so the handler can
// drop the message instead of acting on a short one.

#include "platform/bytereader.h"
#include "platform/wintypes.h"

#include <string>

constexpr int MSG_HEADER_SIZE = 8;

class CPayloadReader : public CByteReader {
public:
    CPayloadReader(const BYTE* pPayload, int nLength)
        : CByteReader(pPayload, nLength > 0 && pPayload ? static_cast<size_t>(nLength) : 0) {}

    // MsgHeader: u16 size, i16 code, u32 id.
    uint16_t HeaderSize() { return U16At(0); }
    int16_t Code() { return Seek(2) ? I16() : 0; }
    uint32_t Id() { return U32At(4); }

    uint8_t U8At(size_t nOffset) { return Seek(nOffset) ? U8() : 0; }
    uint16_t U16At(size_t nOffset) { return Seek(nOffset) ? U16() : 0; }
    int16_t I16At(size_t nOffset) { return Seek(nOffset) ? I16() : 0; }
    uint32_t U32At(size_t nOffset) { return Seek(nOffset) ? U32() : 0; }
    int32_t I32At(size_t nOffset) { return Seek(nOffset) ? I32() : 0; }
    // A fixed-width name or address field: used only up to its width, always terminated.
    bool NameAt(size_t nOffset, char* pOut, size_t nWidth)
    {
        if (!Seek(nOffset)) {
            if (nWidth) pOut[0] = 0;
            return false;
        }
        return FixedString(pOut, nWidth);
    }
    // Whether the payload holds [nOffset, nOffset + n).
    bool Covers(size_t nOffset, size_t n) const { return Ok() && nOffset <= Size() && n <= Size() - nOffset; }
};
