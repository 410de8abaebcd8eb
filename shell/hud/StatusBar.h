#pragma once
// The status panel in the top-left corner of the world scene: portrait, hit-point, mana and
// experience bars, stamina pips, level and gold, the three-stage tension gauge with its lamp, the
// blinking tenths digit, floating "+N" values, and the announcement band across the top. It asks
// for the blessing bonus at every experience tenth from level 10 on.

#include "platform/wintypes.h"

#include <cstdint>
#include <list>

struct IDirectDrawSurface7;

enum StatusBarPicture : int {
    SBP_NOTICE_LEFT,
    SBP_NOTICE_RIGHT,
    SBP_FRAME,
    SBP_PORTRAIT,
    SBP_HP,
    SBP_MP,
    SBP_STAMINA,
    SBP_EXP,
    SBP_FINE_EXP,
    SBP_TENSION1,
    SBP_TENSION2,
    SBP_TENSION3,
    SBP_LAMP,
    SBP_GOLD,
    SBP_CHARGE,
    SBP_LEVEL,
    SBP_COUNT
};
// File names under "UI", in picture order.
extern const char* const g_apszStatusBarImages[SBP_COUNT];

constexpr int STATUSBAR_NOTICE_SIZE = 260;
constexpr int STATUSBAR_NOTICE_FRAMES = 300;
constexpr int STATUSBAR_PORTRAIT_CELL = 59;
constexpr int STATUSBAR_DIGIT_CELL = 15;
constexpr int STATUSBAR_TENTHS_CELL_WIDTH = 62, STATUSBAR_TENTHS_WIDTH = 60, STATUSBAR_TENTHS_HEIGHT = 30;
constexpr int STATUSBAR_COMMA_CELL = 10, STATUSBAR_PLUS_CELL = 11, STATUSBAR_WRAP_TENTH = 10;
constexpr int TENSION_STAGE_SIZE = 400;  // each of the three stages of the 1200 gauge
constexpr DWORD EXP_FULL_BAR_MS = 30000;        // a whole bar grows in 30 s
constexpr DWORD FLOATING_VALUE_MS = 1000;       // younger than 1001 ms is shown
constexpr int LEVEL_TEN_MESSAGE_LINE = 571;

// The own character's values the panel shows.
struct StatusBarValues {
    int nHp = 0, nHpMax = 0;
    int nMp = 0, nMpMax = 0;
    uint32_t dwExp = 0;
    int nLevel = 0;
    uint32_t dwGold = 0;
    int nStamina = 0;  // 0-255
    int nTension = 0;  // 0-1200
    int nKind = 0;
    bool bDeadWithoutForm = false;  // dead and not in monster form: nothing is drawn
};

// Bar arithmetic, shared by the full and the compact panel.
// Width of a bar picture nWidth wide for value of max, at most the whole; 0 for a maximum of 0.
int BarWidth(int nWidth, int64_t nValue, int64_t nMax);
// Experience over the level's row, at most 1; 0 where the row is 0 (level 0, the last level and
// levels past the table).
float ExpRatio(uint32_t dwExp, int nLevel);
// The fine bar: progress within the current tenth.
int FineBarWidth(int nWidth, float fRatio);
int StaminaPips(int nStamina);
// Fill 0-1 of tension stage 0-2; false when the stage is not drawn at all.
bool TensionStageFill(int nTension, int nStage, float* pfFill);
// The fan's edge angle in radians: 12 degrees empty to 167 degrees full.
float TensionAngle(float fFill);
// The columns [*pnBegin, *pnEnd) of one row of a fan revealed up to angle fTheta. nRow counts from
// the middle: 0, 1, ... downward for the lower half, -1, -2, ... upward for the upper half.
void FanRowSpan(float fTheta, int nWidth, int nRow, int* pnBegin, int* pnEnd);
// The mana bar's blink (under a fifth) and the tenths digit's blink after a change.
bool ManaBarShown(float fRatio, DWORD dwCyclePhase);
bool TenthsDigitShown(DWORD dwSinceChange);

// The experience display every status bar shares: it grows toward the real experience and
// notices each tenth it passes.
struct ExpDisplayState {
    float fRatio = -1.0f;  // -1: not yet set
    DWORD dwLastStep = DWORD(-1);
    int nLevel = -1;
    DWORD dwLastTenthChange = 0;
    int nTenth = -1;
    int bWrap = 0;
};
const ExpDisplayState& GetExpDisplayState();

struct FloatingValue {
    int32_t nValue;
    DWORD dwTime;
};

class CStatusBar {
public:
    CStatusBar();
    ~CStatusBar();
    CStatusBar(const CStatusBar&) = delete;
    CStatusBar& operator=(const CStatusBar&) = delete;

    // Loads the pictures; the portrait cell follows the own character's kind.
    int Load();
    int Load(int nKind);
    void Render();
    void Render(const StatusBarValues& v, bool bFullHud);
    void RenderCompact();
    void RenderCompact(const StatusBarValues& v);
    // The experience logic alone (bDraw false) or with its bars and tenths digit.
    void UpdateExperience(const StatusBarValues& v, bool bDraw);
    void AddFloatingValue(int32_t nValue);
    // The announcement handler's text: 300 frames; decorations for texts that came with the
    // leading grave accent.
    void SetNotice(const char* pszText, bool bDecorated);
    void Release();

    // What the values are read from while there is an own player.
    static StatusBarValues OwnValues();

    RECT m_rcPortrait{};
    SIZE m_aSizes[SBP_COUNT]{};
    IDirectDrawSurface7* m_apPictures[SBP_COUNT]{};
    int m_nNoticeFrames = 0;
    int m_nNoticeDecoration = -1;
    char m_szNotice[STATUSBAR_NOTICE_SIZE] = {};
    std::list<FloatingValue> m_FloatingValues;  // newest first
    // The blessing-bonus request; tests record it instead.
    int (*m_pfnSendBless)() = nullptr;

private:
    void Blit(int nPicture, int nX, int nY, const RECT& rcSource) const;
    void BlitCell(int nPicture, int nCell, int nCellWidth, int nCellHeight, int nX, int nY) const;
    void RenderGauges(const StatusBarValues& v, int nHpX, int nHpY, int nMpX, int nMpY) const;
    void RenderNumbers(const StatusBarValues& v) const;
    void RenderStamina(const StatusBarValues& v) const;
    void RenderTension(const StatusBarValues& v) const;
    void RenderFloatingValues();
    void RenderNotice();
};
