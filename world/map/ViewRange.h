#pragma once
// The view range and the deferred removal of far objects. The frame drains the removal queue;
// the queue itself comes with the view range's own work.

class CViewRange {
public:
    CViewRange() = default;

    void ProcessRemovals() {}
};

extern CViewRange* g_pViewRange;
