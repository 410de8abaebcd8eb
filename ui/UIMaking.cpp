/*
 * Shows the item table's weapon records as a scrolled, expandable list for each weapon type.
 * OnCreate makes the buttons, gathers the records and hands them to BuildTrees, which sorts them
 * into categories and series. Render flattens the current category into lines and notes which one
 * lies under the mouse; OnLButtonDown acts on that note, so a click on the list relies on the last
 * frame drawn. A change to nLines or nPosition has to be followed by PlaceThumb, or the thumb no
 * longer matches the list.
 */
#include "ui/UIMaking.h"

#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "ui/UINameTables.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/items/ItemTable.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int FIRST_SERIES_LINE = 1112;
constexpr int HOVER_LINE = 1152;
constexpr int HOVER_TEXT_BYTES = 16;
constexpr int LINE_PITCH = 15;
// Pixels allowed for each byte of text. The mouse areas use this instead of a measured width, so a
// name of 12 bytes reacts over 120 pixels.
constexpr int CHARACTER_WIDTH = 10;
constexpr COLORREF LIST_COLOR = RGB(208, 208, 208);
constexpr DWORD TAB_STYLE = UIS_VISIBLE;
constexpr DWORD CATEGORY_STYLE = UIS_TOOLTIP | UIS_KEEP_PRESSED | UIS_VISIBLE;              // 0x502
constexpr DWORD ARROW_STYLE = UIS_PRESS_OFFSET | UIS_VISIBLE;                               // 0x42
constexpr DWORD THUMB_STYLE = UIS_PRESS_OFFSET | UIS_DRAG_VERTICAL | UIS_DRAGGABLE | UIS_VISIBLE;  // 0x4E

// One table shared by all instances. Static storage starts zeroed, so columns 4 to 19, which the
// constructor does not fill, read as empty texts.
char s_aszSeriesNames[MAKING_CATEGORY_COUNT][MAKING_SERIES_COLUMNS][MAKING_SERIES_NAME_SIZE];

// One shown line of a category: a series, or a weapon of an expanded series.
struct ShownLine {
    MakingSeries* pSeries;
    MakingWeapon* pWeapon;  // null on a series line
};

// Two series of 2 and 3 weapons with only the second expanded give 5 lines: both series lines,
// then the 3 weapons. The length has to agree with nLines, which the scrolling uses. The pointers
// refer into the category's vectors and last until BuildTrees runs again.
std::vector<ShownLine> ShownLines(MakingCategory& c)
{
    std::vector<ShownLine> lines;
    for (MakingSeries& s : c.series) {
        lines.push_back({&s, nullptr});
        if (!s.bExpanded) continue;
        for (MakingWeapon& w : s.weapons) lines.push_back({&s, &w});
    }
    return lines;
}

// The right and bottom edges are outside: x0 = 30 with width 50 covers 30 to 79, and an empty text
// covers nothing.
bool Inside(int x0, int y0, int nWidth, int nHeight, int x, int y)
{
    return x >= x0 && x < x0 + nWidth && y >= y0 && y < y0 + nHeight;
}

}  // namespace

const char* MakingSeriesName(int nType, int nKey)
{
    if (nType < 0 || nType >= MAKING_CATEGORY_COUNT || nKey < 0 || nKey >= MAKING_SERIES_COLUMNS) return "";
    return s_aszSeriesNames[nType][nKey];
}

// Returns the length without the terminator; a null record gives an empty name and 0. The field
// may fill its whole size without a zero byte, hence the bounded length. NAME_SIZE must not exceed
// 32, or the terminator would fall outside szName.
int MakingWeaponName(const uint8_t* pRecord, char (&szName)[33])
{
    const size_t nLength = pRecord ? strnlen(reinterpret_cast<const char*>(pRecord + AttackBody::NAME),
                                             AttackBody::NAME_SIZE)
                                   : 0;
    if (nLength) std::memcpy(szName, pRecord + AttackBody::NAME, nLength);
    szName[nLength] = 0;
    return int(nLength);
}

CUIMaking::CUIMaking() : CUIGameWnd("MAKING")
{
    for (int r = 0; r < MAKING_CATEGORY_COUNT; ++r) {
        m_aCategories[r].byIndex = uint8_t(r);
        for (int k = 0; k < MAKING_NAMED_SERIES; ++k)
            std::snprintf(s_aszSeriesNames[r][k], MAKING_SERIES_NAME_SIZE, "%s",
                          MessageLine(FIRST_SERIES_LINE + MAKING_NAMED_SERIES * r + k));
    }
}

void CUIMaking::OnCreate()
{
    CUIGameWnd::OnCreate();
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    for (int i = 0; i < 2; ++i) {
        const RECT rc = {12 + 40 * i, 28, 40, 39};
        m_aTabs[i].CreateFromShape("", pShapes, 39 + i, TAB_STYLE, &rc, this);
    }
    for (int t = 0; t < MAKING_CATEGORY_COUNT; ++t) {
        const RECT rc = {15 + 21 * t, 70, 20, 27};
        m_aCategoryButtons[t].CreateFromShape(g_aszWeaponTypeName[t], pShapes, 50 + t, CATEGORY_STYLE, &rc, this);
    }
    const RECT rcUp = {209, 107, 9, 11}, rcDown = {209, 272, 9, 11}, rcThumb = {210, 235, 9, 33};
    m_UpArrow.CreateFromShape("", pShapes, 29, ARROW_STYLE, &rcUp, this);
    m_DownArrow.CreateFromShape("", pShapes, 28, ARROW_STYLE, &rcDown, this);
    m_Thumb.CreateFromShape("", pShapes, 27, THUMB_STYLE, &rcThumb, this);

    // Empty record slots are skipped here because BuildTrees reads through each pointer unchecked.
    // Without an item table the list stays empty.
    std::vector<const uint8_t*> records;
    const int nCount = g_pItemTable ? g_pItemTable->GetRecordCount(ITEM_CAT_WEAPON) : 0;
    for (int i = 0; i < nCount; ++i)
        if (const uint8_t* p = g_pItemTable->GetRecord(ITEM_CAT_WEAPON, i)) records.push_back(p);
    BuildTrees(records);
    PlaceThumb();
}

void CUIMaking::BuildTrees(const std::vector<const uint8_t*>& records)
{
    for (MakingCategory& c : m_aCategories) {
        c.series.clear();
        c.nLines = c.nPosition = 0;
    }
    // The hover pointers refer to elements just destroyed by the clearing above.
    m_pHoveredSeries = nullptr;
    m_pHoveredWeapon = nullptr;
    for (const uint8_t* p : records) {
        const uint16_t wCraft = ReadLE16(p + AttackBody::CRAFT_VALUE);
        const int nType = p[AttackBody::WEAPON_TYPE];
        // The type becomes an array index below, so values from 10 up have to be dropped first.
        if (wCraft == MAKING_NOT_CRAFTED || nType >= MAKING_CATEGORY_COUNT) continue;
        MakingCategory& c = m_aCategories[nType];
        const int nKey = p[AttackBody::SERIES];
        auto it = std::find_if(c.series.begin(), c.series.end(), [&](const MakingSeries& s) { return s.nKey == nKey; });
        if (it == c.series.end()) {
            c.series.push_back({nKey, 0, {}});
            // The insertion may move the vector's storage, so the iterator is taken anew.
            it = c.series.end() - 1;
            ++c.nLines;  // the series line; its weapons show once it is expanded
        }
        char szName[33];
        const int nLength = MakingWeaponName(p, szName);
        it->weapons.push_back({p, {0, 0, nLength * CHARACTER_WIDTH, 10}});
    }
}

// A list that fits in the window puts the thumb at the bottom of its track, offset 121 + 114 =
// 235. With 15 lines there are 4 steps, so position 2 gives 121 + 57 = 178.
void CUIMaking::PlaceThumb()
{
    const MakingCategory& c = Current();
    const float r = c.nLines > MAKING_VISIBLE_LINES
                        ? float(c.nPosition) / float(c.nLines - MAKING_VISIBLE_LINES)
                        : 1.0f;
    m_Thumb.MoveTo(m_Thumb.m_rcAbsolute.left, m_rcAbsolute.top + MAKING_THUMB_TOP + int(r * MAKING_THUMB_TRACK), 0);
}

void CUIMaking::ScrollUp()
{
    MakingCategory& c = Current();
    if (c.nPosition > 0) --c.nPosition;
    PlaceThumb();
}

void CUIMaking::ScrollDown()
{
    MakingCategory& c = Current();
    if (c.nPosition < c.nLines - MAKING_VISIBLE_LINES) ++c.nPosition;
    PlaceThumb();
}

// Releases every category button before pressing one, so a single category shows as chosen. Each
// category keeps its own scroll position and expanded series while another is shown.
void CUIMaking::SelectCategory(int nCategory)
{
    if (nCategory < 0 || nCategory >= MAKING_CATEGORY_COUNT) return;
    for (CUIButton& b : m_aCategoryButtons) b.m_nPressed = 0;
    m_aCategoryButtons[nCategory].m_nPressed = 1;
    m_nCategory = nCategory;
    m_pHoveredSeries = nullptr;
    m_pHoveredWeapon = nullptr;
    PlaceThumb();
}

void CUIMaking::ToggleSeries(MakingSeries& series)
{
    MakingCategory& c = Current();
    series.bExpanded = !series.bExpanded;
    const int nWeapons = int(series.weapons.size());
    c.nLines += series.bExpanded ? nWeapons : -nWeapons;
    // Collapsing can leave the position past the new end. At position 4 of 15 lines, hiding 3
    // weapons leaves 12 lines and pulls the position back to 1.
    c.nPosition = std::min(c.nPosition, std::max(c.nLines - MAKING_VISIBLE_LINES, 0));
    PlaceThumb();
}

void CUIMaking::Render()
{
    CUIGameWnd::Render();
    // Found afresh in each frame, since scrolling, expanding or moving the mouse changes which
    // line lies under it.
    m_pHoveredSeries = nullptr;
    m_pHoveredWeapon = nullptr;
    const int x = m_rcAbsolute.left, y = m_rcAbsolute.top;
    const int nMouseX = g_pUIWndMng ? g_pUIWndMng->m_nMouseX : -1;
    const int nMouseY = g_pUIWndMng ? g_pUIWndMng->m_nMouseY : -1;
    MakingCategory& c = Current();
    const std::vector<ShownLine> lines = ShownLines(c);
    if (g_pGraphics) g_pGraphics->RestartScene();
    CUITextDC dc;
    if (dc.Ok()) SetTextColor(dc.Get(), LIST_COLOR);
    for (int n = 0; n < MAKING_VISIBLE_LINES; ++n) {
        const size_t i = size_t(c.nPosition + n);
        if (c.nPosition + n < 0 || i >= lines.size()) break;
        const ShownLine& line = lines[i];
        const int nLineY = y + 115 + LINE_PITCH * n;
        char szText[33];
        int nLineX;
        if (line.pWeapon) {
            MakingWeaponName(line.pWeapon->pRecord, szText);
            nLineX = x + 50;
        } else {
            std::snprintf(szText, sizeof szText, "%s", MakingSeriesName(c.byIndex, line.pSeries->nKey));
            nLineX = x + 30;
        }
        if (dc.Ok()) TextOutA(dc.Get(), nLineX, nLineY, szText, int(std::strlen(szText)));
        // The hover test does not depend on the device context, so lines stay clickable when no
        // text could be drawn.
        if (!Inside(nLineX, nLineY, int(std::strlen(szText)) * CHARACTER_WIDTH, 10, nMouseX, nMouseY)) continue;
        if (line.pWeapon)
            m_pHoveredWeapon = line.pWeapon;
        else
            m_pHoveredSeries = line.pSeries;
    }
    if (m_pHoveredWeapon && dc.Ok()) {
        const char* pszHover = MessageLine(HOVER_LINE);
        TextOutA(dc.Get(), x + 300, y + 100, pszHover, int(strnlen(pszHover, HOVER_TEXT_BYTES)));
    }
}

void CUIMaking::OnMoved(CUIWnd* pSender, int /*x*/, int y)
{
    if (pSender != &m_Thumb) return;
    MakingCategory& c = Current();
    // Takes y as a screen coordinate and reverses PlaceThumb. With 15 lines, an offset of 178 is
    // half the track and gives position 2. A short list makes the line difference negative, which
    // the lower bound of 0 absorbs. PlaceThumb then snaps the thumb to the chosen line's place.
    const int nRelative = std::clamp(y - m_rcAbsolute.top, MAKING_THUMB_TOP, MAKING_THUMB_TOP + MAKING_THUMB_TRACK);
    const float r = float(nRelative - MAKING_THUMB_TOP) / float(MAKING_THUMB_TRACK);
    c.nPosition = std::max(int(r * float(c.nLines - MAKING_VISIBLE_LINES)), 0);
    PlaceThumb();
}

void CUIMaking::OnMouseWheel(CUIWnd* /*pSender*/, int nDelta)
{
    // One line for each call, whatever the size of the delta.
    if (nDelta < 0)
        ScrollDown();
    else
        ScrollUp();
}

void CUIMaking::OnLButtonDown(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    // A hovered series line takes the click before the sender is looked at.
    if (m_pHoveredSeries) {
        ToggleSeries(*m_pHoveredSeries);
        return;
    }
    if (!pSender || pSender->m_nPressed != 1) return;
    if (pSender == &m_UpArrow) {
        ScrollUp();
        return;
    }
    if (pSender == &m_DownArrow) {
        ScrollDown();
        return;
    }
    for (int t = 0; t < MAKING_CATEGORY_COUNT; ++t)
        if (pSender == &m_aCategoryButtons[t]) SelectCategory(t);
}
