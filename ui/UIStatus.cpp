/*
 * Draws the character's status window and spends bonus points on the four stats. Render takes a
 * fresh StatusSubject, draws the icons, then the text cells built from it, and last the label of
 * the status icon under the mouse. RaiseStat works on the live values of the own-character world:
 * it changes them at once and sends a request as well. The stat buttons appear through
 * ShowStatButtons while points remain and are hidden by RaiseStat when the last is spent. OnCreate
 * must run first, since it sets the sending function and the weapon kind.
 */
#include "ui/UIStatus.h"

#include "net/characterdata.h"
#include "platform/winmsg.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/objects/ExpTable.h"
#include "world/objects/MyPlayer.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int CLOSE_TITLE_LINE = 642;
constexpr int STAT_BUTTON_FIRST_LINE = 643;  // strength, dexterity, health, wisdom
constexpr int CLASS_NAME_LINE = 411;
constexpr int CLASS_COUNT = 3;
constexpr int ATTACK_SPEED_LINE = 416;
constexpr int ATTACK_SPEED_COUNT = 16;
constexpr int MIST_REFUSAL_LINE = 666;
// In the order of the buttons, so the button number can be added directly.
constexpr int STAT_FULL_FIRST_LINE = 667;  // strength, dexterity, health, wisdom
constexpr int STAT_MAX = 255;

constexpr RECT CLOSE_RECT = {106, 336, 108, 35};
constexpr RECT STAT_BUTTON_RECTS[STATUS_STAT_BUTTONS] = {
    {80, 202, 15, 14}, {80, 219, 15, 14}, {163, 202, 15, 14}, {163, 219, 15, 14}};
// Per button: the stat it raises (storage index) and the index the request carries.
constexpr int BUTTON_STAT[STATUS_STAT_BUTTONS] = {STAT_STRENGTH, STAT_AGILITY, STAT_HEALTH, STAT_WISDOM};
// The request numbers the stats in its own way: the strength button sends 3, dexterity 2, health 0
// and wisdom 1. The storage index must not be sent in its place.
constexpr int BUTTON_REQUEST_INDEX[STATUS_STAT_BUTTONS] = {3, 2, 0, 1};
// Four icons beside the damage rows and four beside the resistance rows; the values match the y
// positions in BuildTextCells.
constexpr int STAT_ICON_Y[8] = {142, 159, 176, 193, 227, 244, 261, 278};

// Rows are classes and columns weapon kinds. The type is explicitly signed because plain char may
// be unsigned and would lose the negative values.
constexpr signed char HIT_PERCENT[CLASS_COUNT][STATUS_WEAPON_KINDS] = {
    {20, 0, 10, 0, -5, -10, 5, -10, 0, 0, -10, 0, 0, 0},
    {0, 0, 10, 20, -5, -20, 0, -20, 0, 0, 20, 0, 0, 0},
    {0, 0, 10, 0, -5, -10, 0, -10, 0, 10, -10, 0, 0, 0},
};
constexpr signed char EVASION_PERCENT[CLASS_COUNT][STATUS_WEAPON_KINDS] = {
    {10, 0, 10, 0, 5, -20, -5, -20, -5, 0, 0, 0, -10, -10},
    {0, 20, 10, 0, 0, -40, -5, -40, -5, 0, 0, 0, -10, -10},
    {0, 0, 10, 0, 0, -20, -5, -20, -5, 10, 0, 0, -10, -10},
};

// Multipliers by tension level 0-3 (doubles, so that 20 x 1.05 stays 21 when truncated).
struct TensionRow {
    double adLevel[4];
};
// The column is the result of StatusTensionLevel. A defence of 40 at level 2 is shown as 80.
constexpr TensionRow DEFENCE_FACTOR = {{1.0, 1.5, 2.0, 5.0}};
constexpr TensionRow HIT_FACTOR = {{1.0, 1.1, 1.5, 2.0}};
constexpr TensionRow EVASION_FACTOR = {{1.0, 1.05, 1.1, 1.1}};
constexpr TensionRow DAMAGE_FACTOR = {{1.0, 1.25, 1.5, 2.0}};

// The place in the array is the bit number, so the order is fixed. Places 2 to 4 are the tension
// levels that StatusTensionLevel tests as 4, 8 and 16.
const char* const STATUS_NAMES[STATUS_BIT_COUNT] = {
    "\xC1\xD7\xC0\xBD",                                  // 죽음
    "\xC1\xDF\xB5\xB6",                                  // 중독
    "\xC5\xD9\xBC\xC7 1\xB4\xDC\xB0\xE8",                // 텐션 1단계
    "\xC5\xD9\xBC\xC7 2\xB4\xDC\xB0\xE8",                // 텐션 2단계
    "\xC5\xD9\xBC\xC7 3\xB4\xDC\xB0\xE8",                // 텐션 3단계
    "\xBA\xED\xB7\xB9\xBD\xBA",                          // 블레스
    "\xC0\xA7\xC5\xAB",                                  // 위큰
    "\xBD\xBA\xC6\xBC\xC7\xC1",                          // 스티프
    "\xBE\xDE\xB1\xD7\xB8\xAE",                          // 앵그리
    "\xC7\xC1\xB7\xB9\xC0\xD3 \xBD\xAF\xB5\xE5",         // 프레임 쉴드
    "\xC7\xC1\xB7\xCE\xC1\xF0 \xBD\xAF\xB5\xE5",         // 프로즌 쉴드
    "\xC0\xCF\xB7\xBA\xC6\xAE\xB6\xF3 \xBD\xAF\xB5\xE5", // 일렉트라 쉴드
    "\xBD\xBA\xC5\xE6 \xBD\xBA\xC5\xB2",                 // 스톤 스킨
    "\xB9\xF6\xB3\xCA\xB7\xAF\xBA\xED",                  // 버너러블
    "\xB9\xF6\xBC\xAD\xC5\xA9",                          // 버서크
    "\xBD\xBD\xB7\xCE\xBF\xEC",                          // 슬로우
    "\xC7\xEC\xC0\xCC\xBD\xBA\xC6\xAE",                  // 헤이스트
    "\xB9\xF8",                                          // 번
    "\xC7\xC1\xB7\xCE\xC1\xF0",                          // 프로즌
    "\xC0\xCF\xB7\xBA\xC6\xAE\xB8\xAF \xBC\xEE\xC5\xA9", // 일렉트릭 쇼크
    "\xB5\xA5\xB9\xCC\xC1\xF6 \xB8\xAE\xC7\xC3\xB7\xBA\xBC\xC7", // 데미지 리플렉션
    "\xBD\xBA\xC6\xC4\xC5\xA9 \xBE\xC6\xB8\xD3",         // 스파크 아머
    "\xC4\xC1\xBC\xBE\xC6\xAE\xB7\xB9\xC0\xCC\xBC\xC7",  // 컨센트레이션
    "\xBD\xC7\xC7\xC1 \xBD\xAF\xB5\xE5",                 // 실프 쉴드
    "\xBD\xA6\xC0\xCC\xB5\xE5",                          // 쉐이드
};

// Drops the fraction: 21 at a factor of 1.5 gives 31. The level is not checked and must be 0 to 3.
int Scaled(int nValue, const TensionRow& row, int nLevel)
{
    return int(double(nValue) * row.adLevel[nLevel]);
}

// An index outside the block gives an empty text instead of an unrelated message line.
const char* LineOr(int nLine, int nFirst, int nCount)
{
    return nLine >= 0 && nLine < nCount ? MessageLine(nFirst + nLine) : "";
}

}  // namespace

// The lowest tension bit wins when several are set: 24 holds bits 8 and 16 and gives level 2.
int StatusTensionLevel(uint32_t dwStatus)
{
    if (dwStatus & 4) return 1;
    if (dwStatus & 8) return 2;
    if (dwStatus & 16) return 3;
    return 0;
}

// A class or weapon kind outside the tables gives 0, which the window shows as 0%.
int StatusRatingPercent(int nClass, int nWeaponKind, int bEvasion)
{
    if (nClass < 0 || nClass >= CLASS_COUNT || nWeaponKind < 0 || nWeaponKind >= STATUS_WEAPON_KINDS) return 0;
    return bEvasion ? EVASION_PERCENT[nClass][nWeaponKind] : HIT_PERCENT[nClass][nWeaponKind];
}

const char* StatusName(int nBit)
{
    return nBit >= 0 && nBit < STATUS_BIT_COUNT ? STATUS_NAMES[nBit] : "";
}

void CUIStatus::OnCreate()
{
    CUIGameWnd::OnCreate();
    m_pfnSendStatRaise = SendStatRaiseMsg;
    // The equipment came with the character data, before the windows.
    if (g_pMyPlayer) m_byWeaponKind = g_pMyPlayer->m_bWeaponKind;
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    m_CloseButton.CreateFromShape(MessageLine(CLOSE_TITLE_LINE), pShapes, 0, 0x822, &CLOSE_RECT, this);
    // Created without UIS_VISIBLE, so they wait for ShowStatButtons.
    for (int i = 0; i < STATUS_STAT_BUTTONS; ++i)
        m_aStatButtons[i].CreateFromShape(MessageLine(STAT_BUTTON_FIRST_LINE + i), pShapes, 1, UIS_PRESS_OFFSET,
                                          &STAT_BUTTON_RECTS[i], this);
    // The position is a placeholder: one window serves for all icons of its sheet, and Render
    // moves it and changes its frame before each draw.
    const RECT rcIcon = {0, 0, 15, 14};
    m_StatIcons.Create("", "statusico.inf", 0, &rcIcon, this);
    m_StatusIcons.Create("", "stateico.inf", 0, &rcIcon, this);
}

// Shows the buttons but never hides them; with no points or no values it leaves them as they are.
void CUIStatus::ShowStatButtons()
{
    IOwnCharacterWorld* pWorld = GetOwnCharacterWorld();
    const OwnCharacterValues* pValues = pWorld ? pWorld->Values() : nullptr;
    if (!pValues || pValues->sBonus <= 0) return;
    for (CUIButton& button : m_aStatButtons) button.Show(true);
}

// Holds pointers to the live values and name, not copies, so it is built anew for each use and not
// kept. What is missing keeps its default.
StatusSubject CUIStatus::Subject() const
{
    StatusSubject s;
    IOwnCharacterWorld* pWorld = GetOwnCharacterWorld();
    s.pValues = pWorld ? pWorld->Values() : nullptr;
    if (g_pMyPlayer) {
        s.pszName = g_pMyPlayer->m_szName;
        // The size goes along so that the name can be read without relying on a terminator.
        s.nNameSize = sizeof g_pMyPlayer->m_szName;
        s.nClass = g_pMyPlayer->m_bClass;
        s.nAttackSpeed = g_pMyPlayer->m_bAttackSpeed;
        s.dwStatus = g_pMyPlayer->m_dwStatus;
    }
    s.bMonsterForm = pWorld && pWorld->InMonsterForm();
    return s;
}

// Lists set bits from the lowest up and stops at the icon limit, so the higher bits are the ones
// left out. A status of 0x22 gives 1 and 5.
std::vector<int> CUIStatus::ShownStatusBits(uint32_t dwStatus)
{
    std::vector<int> bits;
    for (int b = 0; b < STATUS_BIT_COUNT && int(bits.size()) < STATUS_ICON_LIMIT; ++b)
        if (dwStatus & (1u << b)) bits.push_back(b);
    return bits;
}

POINT CUIStatus::StatusIconPos(int n) const
{
    // Five icons to a row: the eighth (n = 7) is in column 2 of row 1, at 237, 108 from the
    // window's corner.
    return {m_rcAbsolute.left + 199 + (n % 5) * 19, m_rcAbsolute.top + 91 + (n / 5) * 17};
}

// Produces positions and finished texts without drawing, so the layout is separate from the text
// DC. Name and class come first because they do not need the character values.
std::vector<StatusTextCell> CUIStatus::BuildTextCells(const StatusSubject& s) const
{
    std::vector<StatusTextCell> cells;
    // DT_VCENTER works only together with DT_SINGLELINE.
    constexpr UINT LINE = DT_SINGLELINE | DT_VCENTER;
    auto add = [&](int x, int y, int w, int h, UINT uAlign, const char* pszFormat, auto... args) {
        StatusTextCell cell{x, y, w, h, uAlign | LINE, {}};
        std::snprintf(cell.szText, sizeof cell.szText, pszFormat, args...);
        cells.push_back(cell);
    };
    // The message is passed as an argument, not as the format, so a percent sign in it is printed
    // as it stands.
    auto label = [&](int x, int y, int w, int h, UINT uAlign, int nLine) { add(x, y, w, h, uAlign, "%s", MessageLine(nLine)); };

    char szName[32] = {};
    // Copies at most 31 bytes into a zeroed buffer, so the name is always terminated.
    if (s.pszName) std::memcpy(szName, s.pszName, strnlen(s.pszName, std::min(s.nNameSize, sizeof szName - 1)));
    add(80, 33, 163, 28, DT_CENTER, "%s", szName);
    label(17, 74, 83, 17, DT_LEFT, 647);
    label(17, 91, 83, 17, DT_LEFT, 648);
    add(100, 91, 83, 17, DT_RIGHT, "%s", LineOr(s.nClass, CLASS_NAME_LINE, CLASS_COUNT));
    if (!s.pValues) return cells;
    const OwnCharacterValues& v = *s.pValues;
    // The level scales defence, hit rating, evasion and damage for display; the stored values are
    // not changed.
    const int nTension = StatusTensionLevel(s.dwStatus);

    label(17, 108, 83, 17, DT_LEFT, 649);
    add(100, 108, 83, 17, DT_RIGHT, "%d", int(v.byLevel));
    label(17, 125, 83, 17, DT_LEFT, 650);
    add(100, 125, 83, 17, DT_RIGHT, "%u", unsigned(v.dwExp));
    label(17, 142, 83, 17, DT_CENTER, 651);
    add(100, 142, 83, 17, DT_RIGHT, "%u", unsigned(ExpToNextLevel(v.byLevel)));
    label(17, 159, 83, 17, DT_LEFT, 652);
    add(100, 159, 83, 17, DT_RIGHT, "%d / %d", int(v.sHp), int(v.sHpMax));
    label(17, 176, 83, 17, DT_LEFT, 653);
    add(100, 176, 83, 17, DT_RIGHT, "%d / %d", int(v.wMp), int(v.wMpMax));
    // Strength, health, dexterity, wisdom in their two columns.
    const int aStat[4] = {STAT_STRENGTH, STAT_HEALTH, STAT_AGILITY, STAT_WISDOM};
    for (int i = 0; i < 4; ++i) {
        // Fills row by row: strength at 21, 202, health at 104, 202, then dexterity and wisdom on
        // the line below. The button arrays use another order.
        const int x = i % 2 ? 104 : 21, y = i < 2 ? 202 : 219;
        label(x, y, 28, 17, DT_LEFT, 654 + i);
        add(x + 28, y, 28, 17, DT_RIGHT, "%d", int(v.abyStats[aStat[i]]));
    }
    label(104, 236, 83, 17, DT_LEFT, 658);
    add(100, 236, 83, 17, DT_RIGHT, "%d", int(v.sBonus));
    label(17, 257, 83, 17, DT_LEFT, 659);
    add(100, 257, 83, 17, DT_RIGHT, "%d", Scaled(v.wDefence, DEFENCE_FACTOR, nTension));
    label(17, 274, 83, 17, DT_LEFT, 660);
    // The percentage stands beside the scaled rating and is not worked into it.
    add(100, 274, 83, 17, DT_RIGHT, "%d (%d%%)", Scaled(v.wHitRating, HIT_FACTOR, nTension),
        StatusRatingPercent(s.nClass, m_byWeaponKind, 0));
    label(17, 291, 83, 17, DT_LEFT, 661);
    add(100, 291, 83, 17, DT_RIGHT, "%d (%d%%)", Scaled(v.wDodge, EVASION_FACTOR, nTension),
        StatusRatingPercent(s.nClass, m_byWeaponKind, 1));
    label(17, 308, 73, 17, DT_LEFT, 662);
    add(90, 308, 93, 17, DT_RIGHT, "%s", LineOr(s.nAttackSpeed, ATTACK_SPEED_LINE, ATTACK_SPEED_COUNT));
    label(189, 74, 113, 17, DT_LEFT, 663);
    label(189, 125, 113, 17, DT_LEFT, 664);
    for (int i = 0; i < 4; ++i)
        add(189, 142 + 17 * i, 113, 17, DT_CENTER, "%d~%d", Scaled(v.aDamage[i].wMin, DAMAGE_FACTOR, nTension),
            Scaled(v.aDamage[i].wMax, DAMAGE_FACTOR, nTension));
    label(189, 210, 113, 17, DT_LEFT, 665);
    // The resistances are shown as stored entries 1, 2, 3 and then 0, so the first stored one
    // comes last.
    for (int i = 0; i < 4; ++i) add(189, 227 + 17 * i, 113, 17, DT_CENTER, "%d", int(v.abyResist[(i + 1) % 4]));
    return cells;
}

void CUIStatus::Render()
{
    CUIWnd::Render();
    const StatusSubject subject = Subject();
    const int mx = g_pUIWndMng ? g_pUIWndMng->m_nMouseX : 0, my = g_pUIWndMng ? g_pUIWndMng->m_nMouseY : 0;

    // Cleared at each draw, so the label goes away once the mouse leaves the icon or the status
    // ends.
    m_nHoveredStatus = -1;
    const std::vector<int> bits = ShownStatusBits(subject.dwStatus);
    for (size_t n = 0; n < bits.size(); ++n) {
        const POINT pt = StatusIconPos(int(n));
        // The bit number is also the frame number in the icon sheet.
        m_StatusIcons.SetFrameIndex(0, bits[n]);
        m_StatusIcons.MoveTo(pt.x, pt.y, 0);
        m_StatusIcons.Render();
        if (mx >= pt.x && mx < pt.x + 15 && my >= pt.y && my < pt.y + 15) m_nHoveredStatus = bits[n];
    }
    for (int i = 0; i < 8; ++i) {
        m_StatIcons.SetFrameIndex(0, i);
        m_StatIcons.MoveTo(m_rcAbsolute.left + 199, m_rcAbsolute.top + STAT_ICON_Y[i], 0);
        m_StatIcons.Render();
    }

    if (g_pGraphics) g_pGraphics->RestartScene();  // the icons lie under the texts
    {
        // The inner block closes the text DC before the hover label is drawn.
        CUITextDC text;
        if (!text.Ok()) return;
        for (const StatusTextCell& cell : BuildTextCells(subject))
            DrawTextXY(text.Get(), cell.x, cell.y, cell.nWidth, cell.nHeight, cell.uFormat, "%s", cell.szText);
    }
    // Comes last so that the label lies over icons and texts.
    if (m_nHoveredStatus >= 0) DrawHoverLabel(StatusName(m_nHoveredStatus), mx, my);
}

void CUIStatus::Notify(const char* pszText) const
{
    if (!g_pUIWndMng) return;
    g_pUIWndMng->m_SysChat.AddBoth(pszText, STATUS_MESSAGE_COLOR);
}

// Makes all refusals before changing anything, so a result of 0 means that no value was touched
// and no request sent.
int CUIStatus::RaiseStat(int nButton)
{
    if (nButton < 0 || nButton >= STATUS_STAT_BUTTONS) return 0;
    const StatusSubject s = Subject();
    if (s.bMonsterForm) {
        Notify(MessageLine(MIST_REFUSAL_LINE));
        return 0;
    }
    IOwnCharacterWorld* pWorld = GetOwnCharacterWorld();
    OwnCharacterValues* v = pWorld ? pWorld->Values() : nullptr;
    if (!v) return 0;
    uint8_t& byStat = v->abyStats[BUTTON_STAT[nButton]];
    // Tested before the increment, because one more would wrap the byte from 255 to 0. It also
    // precedes the check for points, so a full stat is reported even when none are left.
    if (byStat >= STAT_MAX) {
        Notify(MessageLine(STAT_FULL_FIRST_LINE + nButton));
        return 0;
    }
    // A click that finds no point left (a second click before the buttons hid) spends nothing.
    if (v->sBonus <= 0) return 0;
    // The window shows the new value at once, without waiting for an answer to the request.
    ++byStat;
    if (m_pfnSendStatRaise) m_pfnSendStatRaise(BUTTON_REQUEST_INDEX[nButton]);
    if (g_pSoundManager) g_pSoundManager->PlayEffect(STATUS_RAISE_SOUND);
    --v->sBonus;
    // Follows the increment, so the maxima are computed from the raised stat.
    ComputeGaugeMaxima(s.nClass, *v);
    if (v->sBonus <= 0)
        for (CUIButton& button : m_aStatButtons) button.Show(false);
    return 1;
}

void CUIStatus::OnLButtonDown(CUIWnd* /*pSender*/, int /*x*/, int /*y*/)
{
    if (g_pUIWndMng) g_pUIWndMng->ReturnHeldAndCancelDrag();
}

void CUIStatus::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    // A release counts as a click when its sender's pressed state is 1.
    if (!pSender || pSender->m_nPressed != 1) return;
    if (pSender == &m_CloseButton) {
        if (g_pUIWndMng) g_pUIWndMng->HideWindow(*this, PANEL_STATUS);
        return;
    }
    for (int i = 0; i < STATUS_STAT_BUTTONS; ++i)
        if (pSender == &m_aStatButtons[i]) RaiseStat(i);
}

void CUIStatus::OnKeyDown(CUIWnd* /*pSender*/, int nVirtualKey)
{
    // Escape does the same as the close button; other keys are ignored.
    if (nVirtualKey == VK_ESCAPE && g_pUIWndMng) g_pUIWndMng->HideWindow(*this, PANEL_STATUS);
}
