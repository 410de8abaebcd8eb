#pragma once
// The four ways back for the dead own character: the start point of the field, the section's town
// (a map change behind a loading screen), waiting where it lies, or a resurrection potion from the
// inventory. Each choice shows the experience it costs.

#include "platform/wintypes.h"
#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"

#include <cstdint>

constexpr int RESURRECT_CHOICE_COUNT = 4;
constexpr int RESURRECT_POTION_INDEX = 9;  // consumable index of the resurrection potion
constexpr int RESURRECT_POTION_SHAPE = 76;
constexpr int RESURRECT_NO_POTION_SHAPE = 77;
constexpr DWORD RESURRECT_FADE_MS = 700;
constexpr DWORD RESURRECT_WAIT_FADE_MS = 1000;
constexpr DWORD LOADING_WAIT_MS = 1000;  // the town's loading screen stays this long after the load

enum ResurrectChoice : int {
    RESURRECT_START_POINT = 0,
    RESURRECT_TOWN = 1,
    RESURRECT_WAIT = 2,
    RESURRECT_POTION = 3,
};

// What the choices do outside the window; the program's services reach the real objects, tests
// install a recorder.
class IResurrectServices {
public:
    virtual ~IResurrectServices() = default;
    virtual void SendRevival() = 0;
    virtual void SendRevivalInTown() = 0;
    virtual void SendRevivePlayer(DWORD dwPlayerId, int nPotionPosition) = 0;
    // The screen fade back from grey over the time.
    virtual void ReturnScreenFade(DWORD dwMs) = 0;
    // The HUD's revival button shown again.
    virtual void RestoreRevivalButton() = 0;
    virtual void ClearWalkEnabled() = 0;
    // The town's map change: a loading screen made and started, every sound stopped, the terrain
    // changed (0 when refused), the screen marked done, the minimap changed, the wait, the delete.
    virtual void CreateLoadingScreen() = 0;
    virtual void StopAllSounds() = 0;
    virtual void StartLoadingScreen() = 0;
    virtual int ChangeMap(int nWorld, int nArea) = 0;
    virtual void FinishLoadingScreen() = 0;
    virtual void ChangeMiniMap(int nWorld, int nArea) = 0;
    virtual void Wait(DWORD dwMs) = 0;
    virtual void DeleteLoadingScreen() = 0;
};

// The services of the window layer; the loading screen's steps are the shell's (it installs its
// own services over these).
class CProgramResurrectServices : public IResurrectServices {
public:
    void SendRevival() override;
    void SendRevivalInTown() override;
    void SendRevivePlayer(DWORD dwPlayerId, int nPotionPosition) override;
    void ReturnScreenFade(DWORD dwMs) override;
    void RestoreRevivalButton() override;
    void ClearWalkEnabled() override;
    void CreateLoadingScreen() override {}
    void StopAllSounds() override;
    void StartLoadingScreen() override {}
    int ChangeMap(int nWorld, int nArea) override;
    void FinishLoadingScreen() override {}
    void ChangeMiniMap(int nWorld, int nArea) override;
    void Wait(DWORD dwMs) override;
    void DeleteLoadingScreen() override {}
};

extern IResurrectServices* g_pResurrectServices;

// The town a revival in town goes to from a world and area.
void GetRevivalTown(int nWorld, int nArea, int* pnTownWorld, int* pnTownArea);

class CUIResurrect : public CUIGameWnd {
public:
    CUIResurrect() = default;

    // Shown, focused and in front; finds the first potion of the inventory and shows the fourth
    // choice by it; the account's world entry phase becomes 2.
    void Open();
    // The first inventory position 0-95 holding a resurrection potion, -1 when none.
    static int FindPotion();

    void OnCreate() override;
    void Render() override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    CUIButton m_aChoices[RESURRECT_CHOICE_COUNT];
    int m_nPotionPosition = -1;
    int m_bChoiceMade = 0;

private:
    void Choose(int nChoice);
    // Experience lost (never below 0), hit points and mana refilled.
    void PayAndRefill(uint32_t dwLoss);
    void Close();
};
