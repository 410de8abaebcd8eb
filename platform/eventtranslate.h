#pragma once
// SDL events to window messages. The translator is pure: it keeps its own input state (keys,
// buttons, cursor, double-click and composition state) and turns one SDL event at a given tick
// into the messages a Win32 window would receive, so it can be tested with a table.

#include "platform/ime.h"
#include "platform/winmsg.h"

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

// Where a translated message goes: the main window (mouse, activation) or the window that has
// the keyboard focus (keys, characters, composition), resolved when the message is retrieved.
enum class EMsgTarget { Main, Focus };

struct TRANSLATEDMSG {
    EMsgTarget target;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// One physical key: its virtual key, the left/right virtual key of a modifier (0 otherwise),
// its set-1 scan code and extended flag (both go into lParam of key messages).
struct KEYMAPENTRY {
    SDL_Scancode scancode;
    BYTE vk;
    BYTE sideVk;
    BYTE scan;
    bool extended;
};

const KEYMAPENTRY* FindKeyByScancode(SDL_Scancode sc);
const KEYMAPENTRY* FindKeyByVirtualKey(int vk);  // the first (left) key for a shared code

// Input-method composition flags in lParam of WM_IME_COMPOSITION (the GCS_ ones: platform/ime.h).
constexpr LPARAM CS_INSERTCHAR = 0x2000;
constexpr LPARAM CS_NOMOVECARET = 0x4000;

// Double clicks: the second press of the same button within this time and distance.
constexpr DWORD DOUBLE_CLICK_MS = 500;
constexpr int DOUBLE_CLICK_CX = 4;  // the size of the rectangle centred on the first press
constexpr int DOUBLE_CLICK_CY = 4;

class CEventTranslator {
public:
    // Window geometry (for WM_SIZE on restore and wheel screen coordinates) and whether the
    // main window's class asks for double clicks.
    void SetWindow(int x, int y, int width, int height, bool dblClks);

    void Translate(const SDL_Event& ev, DWORD now, std::vector<TRANSLATEDMSG>& out);

    bool IsDown(int vk) const { return vk >= 0 && vk < 256 && (m_keys[vk] & 0x80); }
    bool IsToggled(int vk) const { return vk >= 0 && vk < 256 && (m_keys[vk] & 0x01); }
    POINT GetCursor() const { return m_ptCursor; }
    const std::string& GetComposition() const { return m_strComposition; }  // code page 949
    bool IsComposing() const { return m_bComposing; }
    // Drops the open composition; the end message follows as Windows sends it.
    void CancelComposition(std::vector<TRANSLATEDMSG>& out);
    void ReleaseAll();  // every key and button up (the window lost the focus)
    // Caps, Num and Scroll Lock toggles from the desktop's modifier state (SDL's KMOD_ bits): the
    // desktop knows them before the first key press and whatever was pressed in other windows.
    void SetLockToggles(Uint16 sdlMod);

private:
    void OnKey(const SDL_KeyboardEvent& key, std::vector<TRANSLATEDMSG>& out);
    void OnButton(const SDL_MouseButtonEvent& button, DWORD now, std::vector<TRANSLATEDMSG>& out);
    void OnWindow(const SDL_WindowEvent& win, std::vector<TRANSLATEDMSG>& out);
    void OnTextEditing(const char* utf8, std::vector<TRANSLATEDMSG>& out);
    void OnTextInput(const char* utf8, std::vector<TRANSLATEDMSG>& out);
    // Keys the input method takes arrive from the desktop as its changes only; as on Windows, the
    // focused window still sees a key press, of the virtual key VK_PROCESSKEY, before each change.
    void ProcessKey(std::vector<TRANSLATEDMSG>& out);
    void SetKey(int vk, bool down);
    WPARAM MouseKeyFlags() const;
    LPARAM CursorLParam() const;

    std::array<BYTE, 256> m_keys{};  // 0x80 down, 0x01 toggled by each press
    POINT m_ptCursor{0, 0};
    int m_x = 0, m_y = 0, m_nWidth = 1024, m_nHeight = 768;
    bool m_bDblClks = true;
    // The last press that can still become a double click (button 0: none).
    int m_nClickButton = 0;
    DWORD m_dwClickTime = 0;
    POINT m_ptClick{0, 0};
    bool m_bComposing = false;
    bool m_bCommitted = false;  // the last event committed a composition
    std::string m_strComposition;
};
