/*
 * Keeps steps in a buffer sized by Create, without which Push stores nothing; the count marks the
 * live steps and a separate cursor the reading place.
 */
#include "world/map/StepList.h"

void CStepList::Create(uint16_t wCapacity)
{
    m_Steps.assign(wCapacity, PathStep{});
    m_wCapacity = wCapacity;
    Clear();
}

void CStepList::Destroy()
{
    // Swapping with an empty vector frees the memory, which clear() may keep.
    std::vector<PathStep>().swap(m_Steps);
    m_wCapacity = m_wCount = m_wCursor = 0;
}

void CStepList::Clear()
{
    for (PathStep& s : m_Steps) s = PathStep{};
    m_wCount = 0;
    m_wCursor = 0;
}

int CStepList::Push(int nX, int nY, uint8_t bDirection)
{
    if (m_wCount >= m_wCapacity) return 0;
    m_Steps[m_wCount++] = PathStep{int16_t(nX), int16_t(nY), bDirection};
    return 1;
}

void CStepList::Pop()
{
    if (m_wCount) {
        m_Steps[--m_wCount] = PathStep{};
    } else if (m_wCapacity) {
        m_Steps[0] = PathStep{};
    }
}

PathStep* CStepList::Begin()
{
    if (!m_wCapacity) return nullptr;
    // The caller gets step 0 here, so Next goes on with step 1.
    m_wCursor = 1;
    return &m_Steps[0];
}

PathStep* CStepList::Next()
{
    if (m_wCursor >= m_wCount || m_wCursor >= m_wCapacity) return nullptr;
    return &m_Steps[m_wCursor++];
}

PathStep* CStepList::GetAt(int i)
{
    if (i < 0 || i >= m_wCapacity || !m_wCount) return nullptr;
    // With 3 steps in a list of 40, indexes 2 and 10 both give step 2.
    return i < m_wCount ? &m_Steps[size_t(i)] : &m_Steps[m_wCount - 1u];
}

PathStep* CStepList::Last()
{
    return m_wCount ? &m_Steps[m_wCount - 1u] : nullptr;
}

void CStepList::CopyFrom(const CStepList& other)
{
    m_Steps = other.m_Steps;
    m_wCapacity = other.m_wCapacity;
    m_wCount = other.m_wCount;
    m_wCursor = other.m_wCursor;
}
