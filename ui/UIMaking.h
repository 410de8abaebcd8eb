#pragma once
// The weapon browser: ten weapon-type buttons choose a category, whose craftable weapons are listed
// as series that expand into their weapons, eleven lines at a time with a scroll bar. It sends no
// request.

#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"

#include <cstdint>
#include <vector>

constexpr int MAKING_CATEGORY_COUNT = 10;  // weapon types 0-9
constexpr int MAKING_SERIES_COLUMNS = 20;
constexpr int MAKING_SERIES_NAME_SIZE = 20;
constexpr int MAKING_NAMED_SERIES = 4;  // the message table names series 0-3 of each type
constexpr int MAKING_VISIBLE_LINES = 11;
constexpr uint16_t MAKING_NOT_CRAFTED = 0xFFFF;
constexpr int MAKING_THUMB_TOP = 121;
constexpr int MAKING_THUMB_TRACK = 114;

struct MakingWeapon {
    const uint8_t* pRecord;  // the weapon record's body in the item table
    RECT rc;                 // (0, 0, name length x 10, 10)
};

struct MakingSeries {
    int nKey = 0;
    int bExpanded = 0;
    std::vector<MakingWeapon> weapons;
};

struct MakingCategory {
    uint8_t byIndex = 0;
    std::vector<MakingSeries> series;
    int nLines = 0;     // shown lines: every series and the weapons of the expanded ones
    int nPosition = 0;  // the first line shown
};

// Series names by weapon type and series key; an empty text for a key outside the table.
const char* MakingSeriesName(int nType, int nKey);
// The weapon name of a record (its fixed field, read no further than its size).
int MakingWeaponName(const uint8_t* pRecord, char (&szName)[33]);

class CUIMaking : public CUIGameWnd {
public:
    CUIMaking();

    void OnCreate() override;
    void Render() override;
    void OnMoved(CUIWnd* pSender, int x, int y) override;
    void OnMouseWheel(CUIWnd* pSender, int nDelta) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;

    // The trees from weapon record bodies in table order: craftable weapons of types 0-9 under
    // their series, series in order of first appearance.
    void BuildTrees(const std::vector<const uint8_t*>& records);
    void ScrollUp();
    void ScrollDown();
    void SelectCategory(int nCategory);
    // The thumb at the place of the current category's position.
    void PlaceThumb();
    MakingCategory& Current() { return m_aCategories[m_nCategory]; }

    CUIButton m_aTabs[2];
    CUIButton m_aCategoryButtons[MAKING_CATEGORY_COUNT];
    CUIButton m_UpArrow;
    CUIButton m_DownArrow;
    CUIButton m_Thumb;
    MakingCategory m_aCategories[MAKING_CATEGORY_COUNT];
    int m_nCategory = 0;
    MakingSeries* m_pHoveredSeries = nullptr;
    MakingWeapon* m_pHoveredWeapon = nullptr;

private:
    void ToggleSeries(MakingSeries& series);
};
