#pragma once
// The image button of every window: frames 0 (normal), 1 (hovered) and 2 (pressed) side by side in
// its texture, or stacked one frame height apart with style 0x800; with style 0x40 it shows a
// press by drawing shifted by the press offset instead. A short sound plays once per hover or
// press and is armed again when the button is released or left.

#include "ui/UIWnd.h"

// The sound of buttons (effect table index).
constexpr int UI_BUTTON_SOUND = 6;

class CUIButton : public CUIWnd {
public:
    CUIButton() = default;

    void Render() override;

    int m_bSoundArmed = 1;

private:
    void RenderButtonFrame(int nFrame);
    // Plays the sound once while armed (on the reserved channel unless bEffect).
    void PlayOnce(bool bEffect);
};
