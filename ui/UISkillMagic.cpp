/*
 * Draws the skill book and handles its mouse input from a fixed table of which skills each class
 * shows and where. Names, levels and experience are not kept here: ViewOf reads them from the
 * global skill table whenever a page is drawn. SelectPage and SelectGroup set m_nPage, m_nGroup
 * and the scroll range, and the page renderers read those fields. The mouse handlers pass their
 * event to the scroll bar first and then copy its first line into m_nScroll, so drawing and hit
 * testing agree. A press on a learned skill sets the drag fields, from which PostRender paints the
 * floating icon.
 */
#include "ui/UISkillMagic.h"

#include "platform/ddraw.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/UIFont.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/map/SkillTable.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int CLOSE_TITLE_LINE = 762;
constexpr int WEAPON_TEXT_LINE = 1411;
constexpr int GROUP_TITLE_LINE = 1425;
// This line and the next are used as printf formats, so their texts must hold two integer
// conversions here and one in the mana line.
constexpr int DAMAGE_LINE = 1443;
constexpr int MANA_LINE = 1444;
constexpr int TAB_SHAPES[SKILLBOOK_PAGES] = {19, 22, 23, 24};
// Shape of title index 0; a group's button uses this number plus its title, so the shapes must
// follow the order of the titles.
constexpr int GROUP_SHAPE = 78;
// The rectangles given to child windows hold x, y, width and height, while those used for drawing
// hold four edges.
constexpr RECT CLOSE_RECT = {125, 600, 108, 35};
constexpr RECT SCROLL_TRACK = {290, 107, 9, 430};
constexpr COLORREF BAR_RED = RGB(255, 0, 0);
constexpr COLORREF NAME_GREY = RGB(122, 122, 122);
constexpr COLORREF LABEL_BOX = RGB(200, 200, 200);
constexpr COLORREF WHITE = RGB(255, 255, 255);

// Ends every list below. The unfilled rest of an array is zero, which is a valid skill and a valid
// title, so a list without this mark would run on into false entries.
#define END -1
// clang-format off
const SkillBookClass BOOKS[3] = {
    {{1, 0, 3, 5, 4, 6, 9, END},
     {{0, {23, 24, 25, 26, END}},
      {1, {19, 20, 21, 22, END}},
      {2, {33, 34, 31, 32, 55, 56, 57, 58, END}},
      {3, {35, 36, 37, 38, END}},
      {4, {63, 64, 65, 66, END}},
      {5, {67, 68, 69, 70, END}},
      {6, {39, 40, 41, 42, 139, 140, 141, 142, END}},
      {7, {51, 52, 53, 54, END}},
      {8, {71, 72, END}},
      {END, {END}}}},
    {{1, 0, 2, 3, 5, 8, 9, END},
     {{0, {23, 24, 25, 26, END}},
      {1, {19, 20, 21, 22, 59, 60, 61, 62, END}},
      {9, {27, 28, 29, 30, 131, 132, 133, 134, END}},
      {2, {33, 34, 31, 32, END}},
      {3, {35, 36, 37, 38, END}},
      {10, {49, 50, 48, 47, 143, 144, 145, 146, END}},
      {7, {51, 52, 53, 54, END}},
      {11, {76, END}},
      {END, {END}}}},
    {{1, 7, 13, 10, 11, 12, END},
     {{0, {23, 24, 25, 26, END}},
      {12, {43, 45, 44, 46, END}},
      {13, {117, 116, 118, 119, 120, 121, 122, 123, 124, 125, END}},
      {14, {86, 87, 88, 89, 90, 91, 92, 93, 94, 95, END}},
      {15, {96, 97, 98, 99, 100, 101, 102, 103, 104, 105, END}},
      {16, {106, 107, 108, 109, 110, 111, 112, 113, 114, 115, END}},
      {17, {END}},
      {END, {END}}}},
};
// clang-format on
#undef END

// What the book reads of one skill.
struct SkillView {
    // Null when the table is absent or has no such skill. The other fields then stay zero and
    // empty, and the pages draw the skill as not learned.
    const SkillData* pData = nullptr;
    int nLevel = 0;
    DWORD dwProgress = 0;
    // Experience limit of the present level. The pages test it for zero before dividing by it.
    DWORD dwNeeded = 0;
    char szName[SKILL_NAME_SIZE + 1] = {};
};

// The level is read first because the experience limit depends on it.
SkillView ViewOf(int nSkill)
{
    SkillView v;
    v.pData = g_pSkillTable ? g_pSkillTable->GetSkill(nSkill) : nullptr;
    if (!v.pData) return v;
    v.nLevel = v.pData->GetLevel();
    v.dwProgress = v.pData->GetExperience();
    v.dwNeeded = v.pData->GetExperienceLimit(v.nLevel);
    v.pData->GetName(v.szName);
    return v;
}

// Returns null and zero sizes when there is no graphics object. The caller owns the surface and
// gives it back through ReleaseImages.
IDirectDrawSurface7* LoadSheet(const char* pszFile, int* pnWidth, int* pnHeight)
{
    IDirectDrawSurface7* pSurface = nullptr;
    int w = 0, h = 0;
    if (g_pGraphics) g_pGraphics->LoadImage(pszFile, &pSurface, &w, &h, 1, 1);
    if (pnWidth) *pnWidth = w;
    if (pnHeight) *pnHeight = h;
    return pSurface;
}

}  // namespace

// Builds the text in one buffer that is reused, so each piece is copied into the string before the
// next is formatted.
std::string SkillDamageText(const SkillData& data, int nLevel)
{
    char sz[UI_TEXT_SIZE];
    std::snprintf(sz, sizeof sz, MessageLine(DAMAGE_LINE), int(data.GetDamage(nLevel, SKILL_PHYSICAL, 0)),
                  int(data.GetDamage(nLevel, SKILL_PHYSICAL, 1)));
    std::string text = sz;
    // Indexed by the element constant itself, so fire to lightning must stay within 1 to 3; the
    // empty entry fills place 0.
    const char* const suffix[] = {"", ", %d ~ %d(F)", ", %d ~ %d(I)", ", %d ~ %d(L)"};
    for (int e = SKILL_FIRE; e <= SKILL_LIGHTNING; ++e) {
        if (!data.GetDamage(nLevel, e, 1)) continue;
        std::snprintf(sz, sizeof sz, suffix[e], int(data.GetDamage(nLevel, e, 0)), int(data.GetDamage(nLevel, e, 1)));
        text += sz;
    }
    return text;
}

const SkillBookClass* GetSkillBook(int nClass)
{
    return nClass >= 0 && nClass < 3 ? &BOOKS[nClass] : nullptr;
}

// Stops at the first negative entry or at the capacity, so a completely filled array needs no end
// mark.
std::vector<int> SkillBookList(const int* pnList, int nCapacity)
{
    std::vector<int> list;
    for (int i = 0; i < nCapacity && pnList[i] >= 0; ++i) list.push_back(pnList[i]);
    return list;
}

// The end mark is a negative title, not an empty skill list: a group may have a title and no
// skills, as title 17 does.
int SkillBookGroupCount(const SkillBookClass& book)
{
    int n = 0;
    while (n < SKILLBOOK_MAX_GROUPS && book.aGroups[n].nTitle >= 0) ++n;
    return n;
}

// The sheet holds 20 icons to a row. Skill 43 is column 3 of row 2, which gives {150, 100, 200,
// 150}.
RECT SkillIconCell(int nSkill)
{
    const int x = (nSkill % 20) * SKILLBOOK_ICON_SIZE, y = (nSkill / 20) * SKILLBOOK_ICON_SIZE;
    return {x, y, x + SKILLBOOK_ICON_SIZE, y + SKILLBOOK_ICON_SIZE};
}

// Compares the full square with its clamped copy and trims the source by the same share on each
// side, so the icon is cut at the screen edge instead of being squeezed.
int SkillDragRects(int nSkill, int x, int y, RECT* pDst, RECT* pSrc)
{
    const RECT square = {x - SKILLBOOK_DRAG_SIZE / 2, y - SKILLBOOK_DRAG_SIZE / 2, x + SKILLBOOK_DRAG_SIZE / 2,
                         y + SKILLBOOK_DRAG_SIZE / 2};
    RECT dst = square;
    if (!g_pGraphics || !g_pGraphics->ClampRectToScreen(&dst)) return 0;
    RECT src = SkillIconCell(nSkill);
    // Every clipped screen pixel drops 50 / 28 source pixels, truncated.
    auto cut = [](LONG nPixels) { return LONG(nPixels * SKILLBOOK_ICON_SIZE / SKILLBOOK_DRAG_SIZE); };
    // With the mouse at x = 4 the square starts at -10. Clamped to 0 it loses 10 pixels, and 10 *
    // 50 / 28 = 17 source pixels go from the left.
    src.left += cut(dst.left - square.left);
    src.top += cut(dst.top - square.top);
    src.right -= cut(square.right - dst.right);
    src.bottom -= cut(square.bottom - dst.bottom);
    // Leaves before the outputs are written, so on a result of 0 the caller's rectangles are
    // unchanged.
    if (src.right <= src.left || src.bottom <= src.top) return 0;
    *pDst = dst;
    *pSrc = src;
    return 1;
}

CUISkillMagic::CUISkillMagic() : CUIGameWnd("SKILLMAGIC")
{
    // Pointers are stored, not copies, so the message texts must stay in place for as long as the
    // book draws.
    for (int i = 0; i < SKILLBOOK_WEAPON_TEXTS; ++i) m_apszWeaponTexts[i] = MessageLine(WEAPON_TEXT_LINE + i);
    for (int i = 0; i < SKILLBOOK_GROUP_TITLES; ++i) m_apszGroupTitles[i] = MessageLine(GROUP_TITLE_LINE + i);
}

CUISkillMagic::~CUISkillMagic()
{
    ReleaseImages();
}

// Goes through the addresses of the members so that each is nulled after its release, which makes
// a second call harmless. A borrower of the colour sheet must fetch the pointer again after this.
void CUISkillMagic::ReleaseImages()
{
    for (IDirectDrawSurface7** pp : {&m_pColorIcons, &m_pGreyIcons, &m_pExpImage}) {
        if (*pp) (*pp)->Release();
        *pp = nullptr;
    }
}

void CUISkillMagic::OnCreate()
{
    CUIGameWnd::OnCreate();
    // A window restored partly off the screen comes back centred.
    if (m_rcAbsolute.right > UI_SCREEN_WIDTH || m_rcAbsolute.bottom > UI_SCREEN_HEIGHT || m_rcAbsolute.left < 0 ||
        m_rcAbsolute.top < 0)
        Center();
    // The message table may have come after the construction.
    for (int i = 0; i < SKILLBOOK_WEAPON_TEXTS; ++i) m_apszWeaponTexts[i] = MessageLine(WEAPON_TEXT_LINE + i);
    for (int i = 0; i < SKILLBOOK_GROUP_TITLES; ++i) m_apszGroupTitles[i] = MessageLine(GROUP_TITLE_LINE + i);
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    m_CloseButton.CreateFromShape(MessageLine(CLOSE_TITLE_LINE), pShapes, 0, 0x822, &CLOSE_RECT, this);
    for (int i = 0; i < SKILLBOOK_PAGES; ++i) {
        const RECT rc = {12 + 40 * i, 28, 40, 39};
        m_aTabs[i].CreateFromShape("", pShapes, TAB_SHAPES[i], UIS_VISIBLE, &rc, this);
    }
    for (int j = 0; j < SKILLBOOK_GROUP_BUTTONS; ++j) {
        const RECT rc = {306, 97 + 41 * j, 39, 39};
        // Created without UIS_VISIBLE. SelectPage later shows as many as the class has groups and
        // gives them their real shapes.
        m_aGroupButtons[j].CreateFromShape("", pShapes, GROUP_SHAPE, 0, &rc, this);
    }
    m_ScrollBar.Create(&SCROLL_TRACK, this);
    m_ScrollBar.SetTotal(0, 0);
    // Layout is requested in this last call, once both the total and the visible count are set.
    m_ScrollBar.SetVisible(SKILLBOOK_ROWS, 1);
    // The arrows are windows of their own, so they are hidden along with the thumb. The starting
    // page 0 has nothing to scroll.
    for (CUIWnd* p : {static_cast<CUIWnd*>(&m_ScrollBar), static_cast<CUIWnd*>(&m_ScrollBar.m_UpArrow),
                      static_cast<CUIWnd*>(&m_ScrollBar.m_DownArrow)})
        p->Show(false);
    // Lets go of sheets from an earlier creation before their pointers are overwritten.
    ReleaseImages();
    m_pColorIcons = LoadSheet(".\\UI\\icos_cl.dat", nullptr, nullptr);
    m_pGreyIcons = LoadSheet(".\\UI\\icos_bw.dat", nullptr, nullptr);
    m_pExpImage = LoadSheet(".\\UI\\sm_exp.dat", &m_nExpWidth, &m_nExpHeight);
}

// Looks the class up at each call, so the book follows the player object. Without a player it is
// the book of class 0.
const SkillBookClass& CUISkillMagic::Book() const
{
    const SkillBookClass* pBook = GetSkillBook(g_pMyPlayer ? g_pMyPlayer->m_bClass : 0);
    return pBook ? *pBook : BOOKS[0];
}

// The argument is a position in the class's book, not a title index. A position outside the book
// gives an empty list.
std::vector<int> CUISkillMagic::GroupSkills(int nGroup) const
{
    const SkillBookClass& book = Book();
    if (nGroup < 0 || nGroup >= SkillBookGroupCount(book)) return {};
    return SkillBookList(book.aGroups[nGroup].anSkills, 11);
}

// ---- drawing -------------------------------------------------------------------------------

void CUISkillMagic::FillRelative(int l, int t, int r, int b, COLORREF crColor) const
{
    if (!g_pGraphics) return;
    const RECT rc = {m_rcAbsolute.left + l, m_rcAbsolute.top + t, m_rcAbsolute.left + r, m_rcAbsolute.top + b};
    g_pGraphics->FillRect(g_pGraphics->GetBackBuffer(), &rc, crColor);
}

// Blt stretches the 50 x 50 cell to whatever size the page asks for, such as 28 x 28 in the
// overview. It takes non-const rectangles, hence the local copies.
void CUISkillMagic::DrawIcon(int nSkill, int bLearned, const RECT& rcDst) const
{
    IDirectDrawSurface7* pSheet = bLearned ? m_pColorIcons : m_pGreyIcons;
    IDirectDrawSurface7* pBack = g_pGraphics ? g_pGraphics->GetBackBuffer() : nullptr;
    if (!pSheet || !pBack || nSkill < 0) return;
    RECT src = SkillIconCell(nSkill);
    RECT dst = rcDst;
    pBack->Blt(&dst, pSheet, &src, DDBLT_WAIT, nullptr);
}

void CUISkillMagic::Render()
{
    CUIWnd::Render();
    if (g_pGraphics) g_pGraphics->RestartScene();  // the frame lies under the copies and texts
    // Black strip behind the tab row, painted before the page so that it cannot cover the page's
    // own drawing.
    FillRelative(10, 29, 341, 67, 0);
    switch (m_nPage) {
    case 0: RenderBasicPage(); break;
    case 1: RenderGroupPage(); break;
    case 3: RenderOverviewPage(); break;
    default: break;
    }
}

// Each row draws its icon and bar before its texts. The list is short enough to need no scrolling.
void CUISkillMagic::RenderBasicPage()
{
    const std::vector<int> basic = SkillBookList(Book().anBasic, 8);
    const int L = m_rcAbsolute.left, T = m_rcAbsolute.top;
    for (size_t r = 0; r < basic.size(); ++r) {
        const int nSkill = basic[r];
        const SkillView v = ViewOf(nSkill);
        // These are screen coordinates, as DrawIcon and the text calls expect; rows are 57 pixels
        // apart.
        const int rowLeft = L + 17, rowTop = T + 82 + 57 * int(r);
        const bool bLearned = v.nLevel > 0;
        DrawIcon(nSkill, bLearned, {rowLeft + 3, rowTop + 3, rowLeft + 54, rowTop + 54});
        // No bar and no percentage while nothing is needed (the last level, or an empty record).
        const bool bProgress = bLearned && v.dwNeeded;
        // The bar fills its share of 104 pixels: 500 of 2000 gives 26. The product is taken in 64
        // bits because 32 would overflow above about 41 million. FillRelative adds the window's
        // corner itself, so T is taken off again.
        if (bProgress)
            FillRelative(223, rowTop - T + 13, 223 + int(uint64_t(v.dwProgress) * 104 / v.dwNeeded), rowTop - T + 16,
                         BAR_RED);
        // Opened after the row's icon and bar and closed at the end of the pass, so no text DC is
        // held while the next row is drawn.
        CUITextDC text(0);
        if (!text.Ok()) continue;
        TextOutF(text.Get(), rowLeft + 58, rowTop + 11, "%s", v.szName);
        if (bLearned) TextOutF(text.Get(), rowLeft + 181, rowTop + 11, "Lv.%d", v.nLevel);
        text.SelectFont(2);
        // The skill number itself is the index, so a basic skill numbered 14 or more gets no text
        // here.
        if (nSkill < SKILLBOOK_WEAPON_TEXTS) TextOutF(text.Get(), rowLeft + 68, rowTop + 33, "%s", m_apszWeaponTexts[nSkill]);
        if (bProgress)
            TextOutF(text.Get(), rowLeft + 250, rowTop + 8, "%d%%", int(uint64_t(v.dwProgress) * 100 / v.dwNeeded));
    }
}

// Draws the window of eight list entries that starts at m_nScroll, then the title of the group.
// OnLButtonDown repeats the row geometry for its hit test, so the two must be changed together.
void CUISkillMagic::RenderGroupPage()
{
    const SkillBookClass& book = Book();
    const std::vector<int> list = GroupSkills(m_nGroup);
    const int L = m_rcAbsolute.left, T = m_rcAbsolute.top;
    for (int r = 0; r < SKILLBOOK_ROWS; ++r) {
        const size_t nEntry = size_t(m_nScroll + r);
        // The rows end with the list: with 10 skills and a scroll of 3, row 7 would be entry 10
        // and stops the loop. The sign is tested on the int, since the size_t would wrap.
        if (m_nScroll + r < 0 || nEntry >= list.size()) break;
        const int nSkill = list[nEntry];
        const SkillView v = ViewOf(nSkill);
        const bool bLearned = v.nLevel > 0;
        const int rowLeft = L + 17, rowTop = T + 98 + 57 * r;
        DrawIcon(nSkill, bLearned, {rowLeft + 3, rowTop + 2, rowLeft + 54, rowTop + 54});
        const bool bProgress = bLearned && v.dwNeeded;
        // Same share as on the basic page, but of 59 pixels: 500 of 2000 gives 14.
        if (bProgress)
            FillRelative(222, 111 + 57 * r, 222 + int(uint64_t(v.dwProgress) * 59 / v.dwNeeded), 113 + 57 * r, BAR_RED);
        CUITextDC text(0);
        if (!text.Ok()) continue;
        const int x = L + 23, y = T + 98 + 57 * r;
        // Grey marks a skill not yet learned. White is set again below for the figures.
        text.SetColor(bLearned ? WHITE : NAME_GREY);
        TextOutF(text.Get(), x + 58, y + 8, "%s", v.szName);
        text.SetColor(WHITE);
        // An unlearned skill shows its name alone, since there is no level to look damage and mana
        // up by.
        if (!bLearned || !v.pData) continue;
        TextOutF(text.Get(), x + 165, y + 8, "Lv.%d", v.nLevel);
        text.SelectFont(2);
        if (bProgress) TextOutF(text.Get(), x + 225, y + 7, "%d%%", int(uint64_t(v.dwProgress) * 100 / v.dwNeeded));
        // The temporary string lives until the end of this statement, long enough for its c_str to
        // be printed.
        TextOutF(text.Get(), x + 63, y + 24, "%s", SkillDamageText(*v.pData, v.nLevel).c_str());
        TextOutF(text.Get(), x + 63, y + 39, MessageLine(MANA_LINE), int(v.pData->GetManaCost(v.nLevel)));
    }
    if (SkillBookGroupCount(book) == 0) return;
    // The group's position and its title differ: the third group of class 1 has title 9. Both are
    // checked, since SelectGroup stores its argument unchecked.
    const int nTitle = m_nGroup >= 0 && m_nGroup < SkillBookGroupCount(book) ? book.aGroups[m_nGroup].nTitle : -1;
    if (nTitle < 0 || nTitle >= SKILLBOOK_GROUP_TITLES) return;
    CUITextDC text(0);
    if (!text.Ok()) return;
    RECT rc = {L + 23, T + 62, L + 296, T + 107};
    DrawTextRect(text.Get(), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE, "%s", m_apszGroupTitles[nTitle]);
}

// Collects all cells first, draws every icon, and then writes the levels under a single text DC,
// so that copies and text do not alternate.
void CUISkillMagic::RenderOverviewPage()
{
    const SkillBookClass& book = Book();
    const int L = m_rcAbsolute.left, T = m_rcAbsolute.top;
    // One column of a skill list: icons down from y, each learned one's level beside it.
    struct Cell {
        int nSkill, x, y, nLevelX, nLevelY;
    };
    std::vector<Cell> cells;
    const std::vector<int> basic = SkillBookList(book.anBasic, 8);
    for (size_t i = 0; i < basic.size(); ++i) {
        const int n = int(i);
        // A light box under each basic skill's icon, in the same 37-pixel columns as the groups
        // below.
        FillRelative(13 + 37 * n, 111, 47 + 37 * n, 122, LABEL_BOX);
        cells.push_back({basic[i], 16 + 37 * n, 77, 40 + 37 * n, 97});
    }
    for (int g = 0; g < SkillBookGroupCount(book); ++g) {
        const std::vector<int> list = SkillBookList(book.aGroups[g].anSkills, 11);
        // The fourth skill of the third group (g = 2, k = 3) has its icon at 90, 239 and its level
        // at 114, 259.
        for (size_t k = 0; k < list.size(); ++k)
            cells.push_back({list[k], 16 + 37 * g, 128 + 37 * int(k), 40 + 37 * g, 148 + 37 * int(k)});
    }
    for (const Cell& c : cells) {
        const int nLevel = ViewOf(c.nSkill).nLevel;
        DrawIcon(c.nSkill, nLevel > 0, {L + c.x, T + c.y, L + c.x + SKILLBOOK_DRAG_SIZE, T + c.y + SKILLBOOK_DRAG_SIZE});
    }
    CUITextDC text(2);
    if (!text.Ok()) return;
    // The level stands on the lower right corner of its icon, so it gets a solid black background
    // to stay readable.
    SetBkMode(text.Get(), OPAQUE);
    SetBkColor(text.Get(), 0);
    for (const Cell& c : cells) {
        const int nLevel = ViewOf(c.nSkill).nLevel;
        if (nLevel > 0) TextOutF(text.Get(), L + c.nLevelX, T + c.nLevelY, "%d", nLevel);
    }
}

// Reads the mouse position afresh at each call, so the icon follows the pointer without help from
// OnMouseMove. The colour sheet is enough, as only learned skills can be dragged.
void CUISkillMagic::PostRender()
{
    if (!m_bDragging || m_nDragSkill < 0 || !m_pColorIcons || !g_pGraphics || !g_pUIWndMng) return;
    RECT dst{}, src{};
    if (!SkillDragRects(m_nDragSkill, g_pUIWndMng->m_nMouseX, g_pUIWndMng->m_nMouseY, &dst, &src)) return;
    if (IDirectDrawSurface7* pBack = g_pGraphics->GetBackBuffer()) pBack->Blt(&dst, m_pColorIcons, &src, DDBLT_WAIT, nullptr);
}

// ---- input ---------------------------------------------------------------------------------

static bool IsScrollPart(const CUIScrollBar& bar, const CUIWnd* p)
{
    return p == &bar || p == &bar.m_UpArrow || p == &bar.m_DownArrow;
}

void CUISkillMagic::ShowLines(int nCount)
{
    m_nLines = nCount;
    m_nScroll = 0;
    m_ScrollBar.SetTotal(nCount, 0);
    m_ScrollBar.SetRange(0, std::min(nCount, SKILLBOOK_ROWS), 1);
}

// Does not change the page. An unknown group gives an empty list and a total of 0.
void CUISkillMagic::SelectGroup(int nGroup)
{
    m_nGroup = nGroup;
    ShowLines(int(GroupSkills(nGroup).size()));
}

void CUISkillMagic::SelectPage(int nPage)
{
    // Choosing the open page again does nothing, which keeps its group and scroll position.
    if (nPage == m_nPage || nPage < 0 || nPage >= SKILLBOOK_PAGES) return;
    m_nPage = nPage;
    char szSkin[64];
    // Skins are numbered from 1, so page 0 loads skillmagic1.inf.
    std::snprintf(szSkin, sizeof szSkin, "./ui/skillmagic%d.inf", nPage + 1);
    m_Mesh.Load(szSkin);
    // All are hidden first, since the loop below shows just those that have a group and the other
    // pages show none.
    for (CUIButton& button : m_aGroupButtons) button.Show(false);
    for (CUIWnd* p : {static_cast<CUIWnd*>(&m_ScrollBar), static_cast<CUIWnd*>(&m_ScrollBar.m_UpArrow),
                      static_cast<CUIWnd*>(&m_ScrollBar.m_DownArrow)})
        p->Show(nPage == 1);
    if (nPage == 1) {
        const SkillBookClass& book = Book();
        const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
        // The table allows 13 groups but there are 11 buttons, so the smaller number bounds the
        // loop.
        const int nGroups = std::min(SkillBookGroupCount(book), SKILLBOOK_GROUP_BUTTONS);
        for (int j = 0; j < nGroups; ++j) {
            const RECT rc = {306, 97 + 41 * j, 39, 39};
            // Done on each entry to the page because the shapes depend on the class. Title 9 gives
            // shape 87.
            m_aGroupButtons[j].ReplaceShape(pShapes, GROUP_SHAPE + book.aGroups[j].nTitle, &rc);
            m_aGroupButtons[j].Show(true);
        }
        SelectGroup(0);
    } else if (nPage == 3) {
        m_nGroup = 0;
    }
}

void CUISkillMagic::OnMoved(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    // A dragged thumb reports here, and the list must take over the bar's new first line.
    if (IsScrollPart(m_ScrollBar, pSender)) SyncScroll();
}

void CUISkillMagic::OnMouseMove(CUIWnd* pSender, int x, int y)
{
    m_ScrollBar.OnMouseMove(pSender, x, y);
    SyncScroll();
}

void CUISkillMagic::OnMouseWheel(CUIWnd* pSender, int nDelta)
{
    m_ScrollBar.OnMouseWheel(pSender, nDelta);
    SyncScroll();
}

void CUISkillMagic::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    // The bar sees the press on every page and before any early return, so its own state stays in
    // step.
    m_ScrollBar.OnLButtonDown(pSender, x, y);
    SyncScroll();
    // Old drags end before the hit test; done after it, this would cancel the drag just begun.
    if (g_pUIWndMng) g_pUIWndMng->ReturnHeldAndCancelDrag();
    CancelDrag();
    if (m_nPage != 1 || IsScrollPart(m_ScrollBar, pSender)) return;
    const std::vector<int> list = GroupSkills(m_nGroup);
    for (int r = 0; r < SKILLBOOK_ROWS; ++r) {
        const int rowLeft = m_rcAbsolute.left + 17, rowTop = m_rcAbsolute.top + 98 + 57 * r;
        // The same square in which RenderGroupPage draws the icon, right and bottom excluded. With
        // the window at 0, row 1 answers to y from 157 to 208.
        if (x < rowLeft + 3 || x >= rowLeft + 54 || y < rowTop + 2 || y >= rowTop + 54) continue;
        const int nEntry = m_nScroll + r;
        if (nEntry < 0 || size_t(nEntry) >= list.size()) return;
        const int nSkill = list[size_t(nEntry)];
        const SkillView v = ViewOf(nSkill);
        // Unlearned or unusable skills cannot be picked up.
        if (v.pData && v.nLevel > 0 && v.pData->IsUsable()) {
            m_bDragging = 1;
            m_nDragSkill = nSkill;
        }
        // Rows do not overlap, so no later one can match.
        return;
    }
}

void CUISkillMagic::OnLButtonUp(CUIWnd* pSender, int x, int y)
{
    // The release goes to the bar before the checks below, so a drag of the thumb ends whatever
    // window was hit. A skill drag is left running here.
    m_ScrollBar.OnLButtonUp(pSender, x, y);
    SyncScroll();
    // A release counts as a click when its sender's pressed state is 1.
    if (!pSender || pSender->m_nPressed != 1) return;
    if (pSender == &m_CloseButton) {
        if (g_pUIWndMng) g_pUIWndMng->HideWindow(*this, PANEL_SKILLMAGIC);
        return;
    }
    // Group buttons answer on page 1 alone, while the tabs below work on every page.
    if (m_nPage == 1)
        for (int i = 0; i < SKILLBOOK_GROUP_BUTTONS; ++i)
            if (pSender == &m_aGroupButtons[i]) {
                SelectGroup(i);
                return;
            }
    for (int i = 0; i < SKILLBOOK_PAGES; ++i)
        if (pSender == &m_aTabs[i]) SelectPage(i);
}
