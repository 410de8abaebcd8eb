#pragma once
// A buffer whose last byte is followed by a page that cannot be touched, so a reader that goes
// past its input (or a writer past its target) faults in any build, not only under
// AddressSanitizer.

#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

class CGuardedBuffer {
public:
    explicit CGuardedBuffer(size_t nCapacity)
    {
        m_nPage = size_t(sysconf(_SC_PAGESIZE));
        m_nSpan = (nCapacity + m_nPage - 1) / m_nPage * m_nPage + m_nPage;
        m_pBase = static_cast<uint8_t*>(mmap(nullptr, m_nSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(m_pBase + m_nSpan - m_nPage, m_nPage, PROT_NONE);
    }
    ~CGuardedBuffer() { munmap(m_pBase, m_nSpan); }
    CGuardedBuffer(const CGuardedBuffer&) = delete;
    CGuardedBuffer& operator=(const CGuardedBuffer&) = delete;
    size_t Capacity() const { return m_nSpan - m_nPage; }
    // Copies the bytes so that they end right at the guard page (at most Capacity bytes).
    uint8_t* Place(const std::vector<uint8_t>& b)
    {
        uint8_t* p = m_pBase + m_nSpan - m_nPage - b.size();
        if (!b.empty()) std::memcpy(p, b.data(), b.size());
        return p;
    }

private:
    size_t m_nPage = 0, m_nSpan = 0;
    uint8_t* m_pBase = nullptr;
};
