#pragma once
// The kill-bonus panel of the own player in monster form: players killed, the bonus gold and
// experience they earned and the experience reviving or leaving would cost, drawn with the HUD's
// digit sheets; while the mouse rests on it, what the five numbers mean.

#include "ui/UIGameWnd.h"

#include <cstdint>

struct IDirectDrawSurface7;

constexpr int PK_BONUS_VALUE_COUNT = 5;
constexpr int PK_BONUS_DIGIT_CELL = 15;
constexpr int PK_BONUS_DIGITS_PER_ROW = 4;
constexpr int PK_BONUS_DIGIT_PITCH = 10;
constexpr int PK_BONUS_TEXT_X = 30;

class CUIPkBonus : public CUIGameWnd {
public:
    CUIPkBonus() = default;
    ~CUIPkBonus() override;

    // The kill-bonus message: the gain is announced when the new bonus experience is not 0.
    void SetValues(uint32_t dwKillCount, uint32_t dwBonusGold, uint32_t dwBonusExp, uint32_t dwPenalty);
    // The five numbers in their order on the panel; the last is the logout penalty of the own
    // player as it stands.
    void GetShownValues(uint32_t (&adwValues)[PK_BONUS_VALUE_COUNT]) const;
    // The source cell of digit character c ('0'-'9') in a digit sheet; false for any other.
    static bool DigitCell(char c, RECT* pCell);

    void OnCreate() override;
    void Render() override;

    uint32_t m_dwKillCount = 0;
    uint32_t m_dwBonusGold = 0;
    uint32_t m_dwBonusExp = 0;
    uint32_t m_dwPenalty = 0;
    IDirectDrawSurface7* m_pGoldDigits = nullptr;   // the HUD's gold digits
    IDirectDrawSurface7* m_pOtherDigits = nullptr;  // the HUD's level digits

private:
    void ReleaseSheets();
};
