#pragma once
// The cells a character walks, in walking order: a small fixed-capacity list of steps with a read
// cursor. Every character carries one; the path finder and the move messages fill it.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t PLAYER_STEP_CAPACITY = 40;
constexpr uint8_t STEP_NO_DIRECTION = 0xFF;

struct PathStep {
    int16_t m_sX;
    int16_t m_sY;
    uint8_t m_bDirection;  // direction code 0-7
};

class CStepList {
public:
    void Create(uint16_t wCapacity);
    void Destroy();
    void Clear();
    // 1, or 0 when the list is full (nothing stored).
    int Push(int nX, int nY, uint8_t bDirection);
    // Removes the last step; on an empty list step 0 is zeroed.
    void Pop();
    // The first step (reading begins: cursor 1); null without capacity.
    PathStep* Begin();
    // The step at the cursor, then the cursor moves on; null at the count or the capacity.
    PathStep* Next();
    // Null for i at or past the capacity or on an empty list; the last step for i past the count.
    PathStep* GetAt(int i);
    PathStep* Last();
    // Reading starts again from the first step.
    void Rewind() { m_wCursor = 0; }
    int HasSteps() const { return m_wCount != 0; }
    void CopyFrom(const CStepList& other);

    uint16_t GetCapacity() const { return m_wCapacity; }
    uint16_t GetCount() const { return m_wCount; }
    uint16_t GetCursor() const { return m_wCursor; }

private:
    std::vector<PathStep> m_Steps;
    uint16_t m_wCapacity = 0;
    uint16_t m_wCount = 0;
    uint16_t m_wCursor = 0;
};
