#pragma once
// The skill and magic book; its pages come with the window's own work.

#include "ui/UIGameWnd.h"

class CUISkillMagic : public CUIGameWnd {
public:
    CUISkillMagic() : CUIGameWnd("SKILLMAGIC") {}
    // Ends a skill drag toward the quick bar (other windows' presses drop it).
    void CancelDrag() {}
};
