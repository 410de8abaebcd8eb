#pragma once
// Packet buffers and their pools. Every frame on the wire is '#', a u32 frame length (payload + 5)
// and the payload; a frame is built in, or cut into, one fixed buffer of a preallocated pool.

#include "platform/sync.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class DT_CSocket;

constexpr BYTE PACKET_MARKER = '#';
constexpr int PACKET_HEADER_SIZE = 5;
constexpr int PACKET_DATA_SIZE = 30000;
constexpr int PACKET_MAX_FRAME = 29999;
constexpr int PACKET_MAX_PAYLOAD = PACKET_MAX_FRAME - PACKET_HEADER_SIZE;

// Results of DT_CPacket::Parse.
enum : int {
    PARSE_COMPLETE = 101,
    PARSE_NO_MARKER = 103,
    PARSE_PARTIAL = 104,
    PARSE_BAD_LENGTH = 105,
    PARSE_HEADER_CUT = 106,
};

class DT_CPacket {
public:
    DT_CPacket() { Reset(); }
    virtual ~DT_CPacket() = default;

    void Reset();
    int Append(const void* pBytes, int n);
    int Build(int nSocket1, int nSocket2, const void* pPayload, int n, int nPoolIndex);
    // Cuts the next frame, or the rest of the current one, out of the client's received bytes.
    int Parse(DT_CSocket& client);
    int GetPayloadLength() const;
    const BYTE* GetPayload(int* pnLength) const;

    BYTE m_byMarker;
    int m_anSocket[2];
    DWORD m_dwFilled;
    DWORD m_dwFrameLength;
    BYTE m_abyData[PACKET_DATA_SIZE];
    int m_nPoolIndex;
    // Set for a frame that carries the password: Reset wipes what it held.
    BOOL m_bWipeOnReset = 0;
};

// A fixed first-in first-out ring of buffer indexes; never allocates after construction.
class CIndexRing {
public:
    void Init(int nCapacity);
    void Clear() { m_nHead = m_nCount = 0; }
    bool Push(int nValue);
    int Pop();  // -1 when empty
    int Count() const { return m_nCount; }

private:
    std::vector<int> m_anSlots;
    int m_nHead = 0;
    int m_nCount = 0;
};

class DT_CPacketPool {
public:
    DT_CPacketPool() = default;
    ~DT_CPacketPool();
    DT_CPacketPool(const DT_CPacketPool&) = delete;
    DT_CPacketPool& operator=(const DT_CPacketPool&) = delete;

    int Create(int n);
    DT_CPacket* Get(int nIndex);
    int TakeFree();
    int Release(int nIndex);
    int Queue(int nIndex);
    DT_CPacket* PopQueued();
    // Resets a buffer of this pool and gives its index back (the index comes from its place in the
    // pool, never from its contents).
    int Recycle(DT_CPacket* pPacket);
    // Resets every buffer of the pool (the pool must be idle).
    void ResetAll();

    int GetCount() const { return m_nCount; }
    int GetFreeCount();
    int GetQueuedCount();

private:
    int m_nCount = 0;
    std::unique_ptr<DT_CPacket[]> m_pBuffers;
    CIndexRing m_Queue;
    CCriticalSection m_csQueue;
    CIndexRing m_FreeList;
    std::vector<uint8_t> m_abFree;  // guards the free list against a second release of one index
    CCriticalSection m_csFreeList;
};
