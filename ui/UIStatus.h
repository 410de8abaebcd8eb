#pragma once
// The character's status window: name, class, level, experience, gauges, the four stats with the
// unspent points, ratings with the weapon's percentages, attack speed, damage ranges, resistances
// and up to ten status icons with their names on hover. While points remain, four small buttons
// raise a stat at once and tell the server.

#include "platform/wintypes.h"
#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"

#include <cstdint>
#include <vector>

struct OwnCharacterValues;

constexpr int STATUS_BIT_COUNT = 25;
constexpr int STATUS_ICON_LIMIT = 10;
constexpr int STATUS_STAT_BUTTONS = 4;
constexpr int STATUS_WEAPON_KINDS = 14;
constexpr COLORREF STATUS_MESSAGE_COLOR = RGB(255, 186, 0);
constexpr int STATUS_RAISE_SOUND = 9;

// The stat buttons in creation order and the stat each raises.
enum StatusButton { STATUS_BUTTON_STRENGTH, STATUS_BUTTON_DEXTERITY, STATUS_BUTTON_HEALTH, STATUS_BUTTON_WISDOM };

// One text of the window: its cell relative to the window, its DrawText format and the text.
struct StatusTextCell {
    int x, y, nWidth, nHeight;
    UINT uFormat;
    char szText[64];
};

// What the window reads of the own character.
struct StatusSubject {
    const OwnCharacterValues* pValues = nullptr;
    const char* pszName = "";
    size_t nNameSize = 0;  // the name is read only this far
    int nClass = 0;
    int nAttackSpeed = 0;
    uint32_t dwStatus = 0;
    int bMonsterForm = 0;
};

// The tension level (0-3) of the status bits: the first of 4, 8, 16 that is set.
int StatusTensionLevel(uint32_t dwStatus);
// The hit (bEvasion 0) or evasion rating percentage of a class with a weapon kind; 0 outside the
// table.
int StatusRatingPercent(int nClass, int nWeaponKind, int bEvasion);
// The status names by bit (code page 949); "" outside 0-24.
const char* StatusName(int nBit);

class CUIStatus : public CUIGameWnd {
public:
    CUIStatus() : CUIGameWnd("STATUS") {}

    void OnCreate() override;
    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    // The stat buttons become visible while the own player has unspent points.
    void ShowStatButtons();
    // The own weapon kind that indexes the rating percentages (0 none, 1-13 the weapon types).
    void SetWeaponKind(int nKind) { m_byWeaponKind = uint8_t(nKind); }

    // The texts of the window for the subject, in drawing order.
    std::vector<StatusTextCell> BuildTextCells(const StatusSubject& subject) const;
    // The status bits drawn as icons, in order (at most ten).
    static std::vector<int> ShownStatusBits(uint32_t dwStatus);
    // The icon's place: (left + 199 + (n mod 5) x 19, top + 91 + (n / 5) x 17).
    POINT StatusIconPos(int n) const;
    // Spends a point on the stat of the button as a click does; 1 when the stat rose.
    int RaiseStat(int nButton);

    CUIButton m_CloseButton;
    CUIButton m_aStatButtons[STATUS_STAT_BUTTONS];
    CUIWnd m_StatIcons;    // frames 0-7 beside the damage and resistance rows
    CUIWnd m_StatusIcons;  // frame b is the icon of status bit b
    uint8_t m_byWeaponKind = 0;
    int m_nHoveredStatus = -1;  // the status bit under the mouse at the last render
    // The request sender (the protocol's; tests record).
    int (*m_pfnSendStatRaise)(int nStat) = nullptr;

private:
    StatusSubject Subject() const;
    void Notify(const char* pszText) const;
};
