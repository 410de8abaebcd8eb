/*
 * Frames outgoing payloads, cuts incoming frames out of a socket's received bytes, and lends out
 * the buffers that hold them. Build writes a frame whole, while Parse may be called on the same
 * buffer again and again until its frame is complete. Buffers travel by index: TakeFree lends one,
 * Queue and PopQueued pass it on in order, and Recycle resets and frees it. Free list and queue
 * have separate locks, never held together.
 */
#include "net/packet.h"

#include "net/socketclient.h"

#include <algorithm>
#include <cstring>

void DT_CPacket::Reset()
{
    if (m_bWipeOnReset) {
        // The volatile pointer keeps the compiler from dropping these writes as dead stores. The
        // wipe must precede the zeroing of m_dwFilled, which bounds it.
        volatile BYTE* p = m_abyData;
        for (DWORD i = 0; i < m_dwFilled && i < sizeof(m_abyData); ++i) p[i] = 0;
        m_bWipeOnReset = 0;
    }
    m_nPoolIndex = -1;
    m_byMarker = 0;
    m_dwFilled = 0;
    m_dwFrameLength = 0;
    m_anSocket[0] = m_anSocket[1] = 0;
}

int DT_CPacket::Append(const void* pBytes, int n)
{
    // A negative n is refused before the cast could turn it into a huge unsigned count.
    if (n < 0 || m_dwFilled + static_cast<DWORD>(n) > static_cast<DWORD>(PACKET_MAX_FRAME)) return 0;
    if (n) std::memcpy(m_abyData + m_dwFilled, pBytes, static_cast<size_t>(n));
    m_dwFilled += static_cast<DWORD>(n);
    return 1;
}

int DT_CPacket::Build(int nSocket1, int nSocket2, const void* pPayload, int n, int nPoolIndex)
{
    m_dwFilled = 0;
    m_anSocket[0] = nSocket1;
    m_anSocket[1] = nSocket2;
    m_byMarker = PACKET_MARKER;
    if (n < 0 || n + PACKET_HEADER_SIZE >= PACKET_DATA_SIZE) return 0;
    m_dwFrameLength = static_cast<DWORD>(n + PACKET_HEADER_SIZE);
    m_nPoolIndex = nPoolIndex;
    // The length counts the header and goes low byte first: n = 300 gives 305, stored as hex 31 01
    // 00 00.
    const BYTE abyLength[4] = {BYTE(m_dwFrameLength), BYTE(m_dwFrameLength >> 8), BYTE(m_dwFrameLength >> 16),
                               BYTE(m_dwFrameLength >> 24)};
    return Append(&m_byMarker, 1) && Append(abyLength, 4) && Append(pPayload, n);
}

int DT_CPacket::Parse(DT_CSocket& client)
{
    // Zero means the header is still to be read. A marker found earlier stays in m_byMarker, so
    // after PARSE_HEADER_CUT the next call goes straight to the length.
    if (m_dwFrameLength == 0) {
        while (m_byMarker != PACKET_MARKER) {
            if (client.GetUnread() == 0) return PARSE_NO_MARKER;
            m_byMarker = *client.ReadReceived(1);
        }
        // The header is whole only when the four length bytes follow the marker.
        if (client.GetUnread() < 4) return PARSE_HEADER_CUT;
        const BYTE* p = client.ReadReceived(4);
        const DWORD dwLength = DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
        if (dwLength < static_cast<DWORD>(PACKET_HEADER_SIZE) || dwLength > static_cast<DWORD>(PACKET_MAX_FRAME))
            return PARSE_BAD_LENGTH;
        m_dwFilled = 0;
        Append(&m_byMarker, 1);
        Append(p, 4);
        m_dwFrameLength = dwLength;
    }
    // A 20-byte frame with 9 bytes unread after its header takes those 9 and returns
    // PARSE_PARTIAL; the next call wants the last 6. A completed buffer needs a Reset before it
    // can take another frame.
    const DWORD dwMissing = m_dwFrameLength - m_dwFilled;
    const DWORD dwTake = std::min<DWORD>(dwMissing, client.GetUnread());
    if (dwTake) Append(client.ReadReceived(static_cast<int>(dwTake)), static_cast<int>(dwTake));
    return m_dwFilled == m_dwFrameLength ? PARSE_COMPLETE : PARSE_PARTIAL;
}

int DT_CPacket::GetPayloadLength() const
{
    // A bare five-byte header counts as no payload, so GetPayload gives null for it. The length is
    // the declared one, even while the frame is still partial.
    if (m_dwFrameLength >= 6 && m_dwFrameLength <= static_cast<DWORD>(PACKET_MAX_FRAME))
        return static_cast<int>(m_dwFrameLength) - PACKET_HEADER_SIZE;
    return 0;
}

const BYTE* DT_CPacket::GetPayload(int* pnLength) const
{
    const int n = GetPayloadLength();
    if (pnLength) *pnLength = n;
    return n ? m_abyData + PACKET_HEADER_SIZE : nullptr;
}

void CIndexRing::Init(int nCapacity)
{
    m_anSlots.assign(static_cast<size_t>(std::max(nCapacity, 0)), -1);
    Clear();
}

bool CIndexRing::Push(int nValue)
{
    const int nCapacity = static_cast<int>(m_anSlots.size());
    if (m_nCount >= nCapacity) return false;
    // With capacity 4, head 3 and count 2 the value wraps to slot 1. The full test above also
    // keeps a ring of capacity 0 from reaching the modulo.
    m_anSlots[static_cast<size_t>((m_nHead + m_nCount) % nCapacity)] = nValue;
    ++m_nCount;
    return true;
}

int CIndexRing::Pop()
{
    if (!m_nCount) return -1;
    const int nValue = m_anSlots[static_cast<size_t>(m_nHead)];
    m_nHead = (m_nHead + 1) % static_cast<int>(m_anSlots.size());
    --m_nCount;
    return nValue;
}

DT_CPacketPool::~DT_CPacketPool()
{
    CAutoLock lock(m_csQueue);
    m_Queue.Clear();
}

int DT_CPacketPool::Create(int n)
{
    if (n <= 0) return 0;
    m_pBuffers = std::make_unique<DT_CPacket[]>(static_cast<size_t>(n));
    m_nCount = n;
    {
        CAutoLock lock(m_csFreeList);
        m_FreeList.Init(n);
        m_abFree.assign(static_cast<size_t>(n), 1);
        for (int i = 0; i < n; ++i) m_FreeList.Push(i);
    }
    CAutoLock lock(m_csQueue);
    m_Queue.Init(n);
    return 1;
}

DT_CPacket* DT_CPacketPool::Get(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    return &m_pBuffers[static_cast<size_t>(nIndex)];
}

int DT_CPacketPool::TakeFree()
{
    CAutoLock lock(m_csFreeList);
    const int nIndex = m_FreeList.Pop();
    // The flag changes under the same lock as the list, so Release sees the two in step.
    if (nIndex >= 0) m_abFree[static_cast<size_t>(nIndex)] = 0;
    return nIndex;
}

int DT_CPacketPool::Release(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nCount) return 0;
    CAutoLock lock(m_csFreeList);
    if (m_abFree[static_cast<size_t>(nIndex)]) return 0;  // already free: never listed twice
    m_abFree[static_cast<size_t>(nIndex)] = 1;
    return m_FreeList.Push(nIndex) ? 1 : 0;
}

int DT_CPacketPool::Queue(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nCount) return 0;
    CAutoLock lock(m_csQueue);
    return m_Queue.Push(nIndex) ? 1 : 0;
}

DT_CPacket* DT_CPacketPool::PopQueued()
{
    int nIndex;
    {
        CAutoLock lock(m_csQueue);
        nIndex = m_Queue.Pop();
    }
    return nIndex < 0 ? nullptr : &m_pBuffers[static_cast<size_t>(nIndex)];
}

int DT_CPacketPool::Recycle(DT_CPacket* pPacket)
{
    if (!pPacket || !m_pBuffers) return 0;
    const DT_CPacket* pFirst = m_pBuffers.get();
    if (pPacket < pFirst || pPacket >= pFirst + m_nCount) return 0;
    // Reset must come before Release: once the index is free, another thread may take the buffer
    // and fill it.
    pPacket->Reset();
    return Release(static_cast<int>(pPacket - pFirst));
}

void DT_CPacketPool::ResetAll()
{
    // Only the buffers' contents are cleared; the free list and the queue keep their entries.
    for (int i = 0; i < m_nCount; ++i) m_pBuffers[static_cast<size_t>(i)].Reset();
}

int DT_CPacketPool::GetFreeCount()
{
    CAutoLock lock(m_csFreeList);
    return m_FreeList.Count();
}

int DT_CPacketPool::GetQueuedCount()
{
    CAutoLock lock(m_csQueue);
    return m_Queue.Count();
}
