#pragma once
// The skill and magic book of the own character: four pages chosen by tabs, each with its own
// skin. Page 0 lists the class's basic (mastery) skills, page 1 the skills of one group (a weapon
// or a school of magic) eight rows at a time with a scroll bar, page 2 is the skin alone and page
// 3 an overview of every icon with its level. A learned skill is dragged from page 1 onto the
// quick-slot bar. The colour icon sheet is lent to the quick-slot bar and the world HUD.

#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"
#include "ui/UIScrollBar.h"

#include <string>
#include <vector>

struct IDirectDrawSurface7;
struct SkillData;

constexpr int SKILLBOOK_PAGES = 4;
constexpr int SKILLBOOK_GROUP_BUTTONS = 11;
constexpr int SKILLBOOK_MAX_GROUPS = 13;
constexpr int SKILLBOOK_ROWS = 8;
constexpr int SKILLBOOK_ICON_SIZE = 50;
constexpr int SKILLBOOK_DRAG_SIZE = 28;
constexpr int SKILLBOOK_WEAPON_TEXTS = 14;  // lines 1411-1424, by basic skill
constexpr int SKILLBOOK_GROUP_TITLES = 18;  // lines 1425-1442, by title index

// One skill group of a class: its title index and its skills (ending at -1).
struct SkillBookGroup {
    int nTitle;
    int anSkills[11];
};

// A class's book: the basic skills (ending at -1) and the groups (ending at a title of -1).
struct SkillBookClass {
    int anBasic[8];
    SkillBookGroup aGroups[SKILLBOOK_MAX_GROUPS];
};

// The book of a class 0-2; null for any other.
const SkillBookClass* GetSkillBook(int nClass);
int SkillBookGroupCount(const SkillBookClass& book);
// The skills of a list that ends at -1.
std::vector<int> SkillBookList(const int* pnList, int nCapacity);

// The 50 x 50 cell of skill s in an icon sheet: ((s mod 20) x 50, (s / 20) x 50).
RECT SkillIconCell(int nSkill);
// The dragged icon's screen square (28 x 28 centred on the mouse, clamped to the screen) and the
// source cut in proportion; 0 when nothing of it is on screen.
int SkillDragRects(int nSkill, int x, int y, RECT* pDst, RECT* pSrc);

// Line 1443 with a level's physical range, then ", %d ~ %d(F)", "(I)", "(L)" for each element
// whose maximum is non-zero.
std::string SkillDamageText(const SkillData& data, int nLevel);

class CUISkillMagic : public CUIGameWnd {
public:
    CUISkillMagic();
    ~CUISkillMagic() override;

    void OnCreate() override;
    void Render() override;
    void PostRender() override;
    void OnMoved(CUIWnd* pSender, int x, int y) override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnMouseWheel(CUIWnd* pSender, int nDelta) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    // Ends a drag of a skill toward the quick-slot bar.
    void CancelDrag()
    {
        m_bDragging = 0;
        m_nDragSkill = -1;
    }
    // The colour icon sheet (null until loaded), lent to the quick-slot bar and the HUD.
    IDirectDrawSurface7* GetColorIcons() const { return m_pColorIcons; }

    // Page 1 with the group selected as its button does.
    void SelectGroup(int nGroup);
    void SelectPage(int nPage);
    // The own class's book (the warrior's when the class is outside the table).
    const SkillBookClass& Book() const;
    // The skills of the selected group.
    std::vector<int> GroupSkills(int nGroup) const;
    void ReleaseImages();

    int m_nPage = 0;
    int m_bDragging = 0;
    int m_nDragSkill = -1;
    int m_nGroup = 0;
    int m_nScroll = 0;  // always the scroll bar's first visible line
    int m_nLines = 0;
    CUIButton m_CloseButton;
    CUIButton m_aTabs[SKILLBOOK_PAGES];
    CUIButton m_aGroupButtons[SKILLBOOK_GROUP_BUTTONS];
    CUIScrollBar m_ScrollBar;
    IDirectDrawSurface7* m_pColorIcons = nullptr;
    IDirectDrawSurface7* m_pGreyIcons = nullptr;
    IDirectDrawSurface7* m_pExpImage = nullptr;
    int m_nExpWidth = 0;
    int m_nExpHeight = 0;
    const char* m_apszWeaponTexts[SKILLBOOK_WEAPON_TEXTS] = {};
    const char* m_apszGroupTitles[SKILLBOOK_GROUP_TITLES] = {};

private:
    void RenderBasicPage();
    void RenderGroupPage();
    void RenderOverviewPage();
    // Copies the skill's icon cell (colour when learned, else grey) scaled into the screen rectangle.
    void DrawIcon(int nSkill, int bLearned, const RECT& rcDst) const;
    void FillRelative(int l, int t, int r, int b, COLORREF crColor) const;
    void SyncScroll() { m_nScroll = m_ScrollBar.m_nFirst; }
    void ShowLines(int nCount);
};
