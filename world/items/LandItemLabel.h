#pragma once
// Name labels of the items lying on the ground, shown above their cells while Alt is held. The
// list is sorted by cell x, then cell y, items of one cell in drop order; on a cell the newest
// label is lowest (stack position 0) and older ones stand one step higher each.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi.h"

class CItem;

// " %s " of a 31-byte name with " + 15" needs 39 bytes with its terminator.
constexpr size_t LAND_LABEL_TEXT_SIZE = 40;
constexpr int LAND_LABEL_CHAR_WIDTH = 15;
constexpr int LAND_LABEL_STACK_STEP = 19;
constexpr uint32_t LAND_LABEL_HOVER_COLOR = 0xAA4444;  // COLORREF
constexpr int32_t LAND_LABEL_NO_HOVER = -1;

// Room for the hover name of a ground item: any name with its count or suffix.
constexpr size_t LAND_ITEM_NAME_TEXT_SIZE = 128;

enum LandTextBox { LAND_TEXT_NO_BOX, LAND_TEXT_DARKENED, LAND_TEXT_FILLED };

// White text centred in the rectangle (x - w / 2, y - h - 12) to (x - w / 2 + w, y - 6) above the
// projected world point, raised nRaise pixels; the box behind it darkened (clamped to the
// screen), filled with the hover colour, or none. Nothing without a camera or back buffer.
void DrawTextAboveGround(const char* pszText, float fX, float fY, float fZ, HFONT hFont, int nRaise,
                         LandTextBox box);

// The label text of an item: " %s " of its name (with the count where it has one) and its
// upgrade suffix, cut to the buffer on a character boundary. Empty for no item.
void BuildLandItemLabelText(const CItem& item, char* pBuffer, size_t size);

struct LandItemLabel {
    int32_t m_nItemId;
    int32_t m_nStack;
    float m_fX, m_fY, m_fZ;  // the item's position when it was dropped
    char m_szText[LAND_LABEL_TEXT_SIZE];
    int32_t m_nCellX;
    int32_t m_nCellY;
    int32_t m_nWidth;  // text length x 15

    // Copies the text (cut on a character boundary); width = length x 15.
    void SetText(const char* pszText);
    // The label box above the projected point, raised by its stack position; the hovered one
    // filled, the others darkened, the text white and centred.
    void Render(int32_t nHoveredId) const;
};

class CLandItemLabels {
public:
    // A label at stack position 0 after the labels of its cell; those rise one step each.
    void Add(int32_t nItemId, const char* pszText, float fX, float fY, float fZ, int32_t nCellX, int32_t nCellY);
    // The item was picked up or destroyed: the older labels of its cell (higher up) move down one
    // step. 0 when no label has that id.
    int Remove(int32_t nItemId);
    // The item expired or left the view: its label goes, the others keep their places.
    int Drop(int32_t nItemId);
    void Clear();
    void Render() const;

    const LandItemLabel* Find(int32_t nItemId) const;
    size_t GetCount() const { return m_Labels.size(); }
    const LandItemLabel& Get(size_t i) const { return m_Labels[i]; }

    int32_t m_nHoveredId = LAND_LABEL_NO_HOVER;  // the label under the mouse while Alt is held

private:
    std::vector<LandItemLabel> m_Labels;
};
