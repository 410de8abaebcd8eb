#pragma once
// Texts floating above characters; they come with the overhead texts' own work.

class COverheadTextList {
public:
    COverheadTextList() = default;
};

extern COverheadTextList* g_pOverheadTextList;
