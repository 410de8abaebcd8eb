#pragma once
// The world scene: once per frame it advances the whole world (lighting, the own player, map
// objects, every server object, the effect lists, lights, ground items, weather), draws it through
// the render list, then the HUD, the windows and the message box; it sets the cursor from what the
// mouse hovers and repeats held-button actions. Its keys, the wheel and the mouse's click actions
// (walk, attack, pick up, talk, bank) are handled here.

#include "platform/d3dtypes.h"
#include "shell/hud/StatusBar.h"
#include "shell/hud/WidgetManager.h"
#include "shell/scenes/Scene.h"

#include <cstdint>

struct IDirectDrawSurface7;

constexpr DWORD CURSOR_UPDATE_MS = 50;
constexpr DWORD HELD_REPEAT_MS = 250;
constexpr DWORD PICKUP_REPEAT_MS = 2000;
constexpr float ZOOM_STEP = 30.0f;
constexpr float ZOOM_MIN = -150.0f;
constexpr float ZOOM_MAX = 90.0f;
constexpr float ZOOM_BASE_HEIGHT = 660.0f;
constexpr int PROJECTILE_WEAPON_KIND = 10;
constexpr int PROJECTILE_RANGE = 6;

// Cursor rows.
enum CursorShape : int {
    CURSOR_NORMAL = 0,
    CURSOR_GROUND_ITEM = 1,
    CURSOR_BLOCKED = 2,
    CURSOR_ATTACK = 3,
    CURSOR_NPC = 4,
    CURSOR_MAP_OBJECT = 5,
    CURSOR_PICK_TARGET = 6,
};

// Bit of the scene's state words: set by a return to town (first word) and by the own
// character's death (second word).
constexpr DWORD SCENE_STATE_DEATH_BIT = 4;

// The attack click's decision (kinds 4 and 9, and players in PK mode) from what the scene found.
struct AttackClick {
    bool bCombatAllowed = true;
    bool bExists = true;
    bool bTargetable = true;
    bool bPathFound = true;
    int nStepsLeft = 0;              // after the last step (two for a large monster) is removed
    bool bLastStepIsPathEnd = false; // the path's last step equals the remembered path end
    int nWeaponKind = 0;
    int nCellDistance = 0;
    bool bShift = false;
};
enum class AttackDecision { Nothing, TownRefusal, ClearLocks, Attack, TakeFirstStep, TakePath, TooFar };
AttackDecision DecideAttack(const AttackClick& click);

// The pick-up de-duplication: a press on the same ground item within 2000 ms of its request
// sends no second one.
bool ShouldRequestPickUp(DWORD dwLastId, DWORD dwLastTime, DWORD dwId, DWORD dwNow);

// The cursor shape from the hovered kind (Part of the world frame).
struct CursorInput {
    int nHoverKind = 0;
    bool bUIPress = false;
    bool bPkMode = false;
    int nActionMode = 0;
    bool bMonsterForm = false;
    bool bShift = false;
};
int ChooseCursorShape(const CursorInput& in);

// The view-distance step of an eye height.
int ViewDistanceStep(float fEyeHeight);

class CGameScene : public CScene {
public:
    CGameScene();
    ~CGameScene() override;

    // Builds the UI root and the HUD for the own character (the character data handler calls it).
    void EnterWorld();
    int Update() override;
    void Render() override;
    void RenderObjects();
    void DrawHoverLabel();
    void RenderHud();
    void DrawHelpOverlay();

    void OnMouseMove(HWND hWnd, int nX, int nY, WPARAM wKeys) override;
    void OnLButtonDown(HWND hWnd, int nDblClk, int nX, int nY, WPARAM wKeys) override;
    void OnLButtonUp(HWND hWnd, int nX, int nY, WPARAM wKeys) override;
    void OnLButtonDblClk(HWND hWnd, int nDblClk, int nX, int nY, WPARAM wKeys) override;
    void OnRButtonDown(HWND hWnd, int nDblClk, int nX, int nY, WPARAM wKeys) override;
    void OnRButtonUp(HWND hWnd, int nX, int nY, WPARAM wKeys) override;
    void OnKeyDown(HWND hWnd, WPARAM wVirtKey, int nDown, int nRepeat, UINT nFlags) override;
    LRESULT OnMouseWheel(HWND hWnd, UINT nWheel) override;

    void DoLeftAction();
    void DoRightAction();
    void OnMapObjectClick(uint8_t byPickFlag, uint8_t byModel1, uint8_t byModel2, uint8_t byPickMode);

    // Zoom by one step (negative in, positive out) within -150..90, then the zoom step.
    void Zoom(int nDirection);
    void ApplyZoomStep();

    CStatusBar m_StatusBar;
    CWidgetManager m_Widgets;  // the revival and tension buttons
    IDirectDrawSurface7* m_pHelpPicture = nullptr;
    D3DLIGHT7 m_SceneLight{};
    DWORD m_dwStateWord = 0;   // bit 4: returned to town
    DWORD m_dwStateWord2 = 0;  // bit 4: the own character died
    int m_bShowHelp = 0;       // the system menu's help flag until the menu exists
    // The remembered path ends of the own player and of its monster form (-1 none).
    int m_nPathEndX = -1, m_nPathEndY = -1;
    int m_nFormPathEndX = -1, m_nFormPathEndY = -1;

private:
    void AdvanceWorld();
    void UpdateCursor();
    void RepeatHeldActions();
    void StopFreeWalk();
    void PressHeldObject();
    void AttackClickOn(DWORD dwTarget, int nKind);
    // The monster form's attack click: the left one, or the right one with its skill motion.
    void FormAttackClick(DWORD dwTarget, int nKind, bool bSkill);
    void RememberPathEnd();
};

struct LandItemLabel;
// A ground-item label's rectangle on the screen, as the label draws it (the mouse hovers it).
RECT LandLabelRect(const LandItemLabel& label);
bool PointInRect(const RECT& rc, int nX, int nY);

// The combat-allowed byte of the current map's record (0: a town).
bool IsCombatAllowedHere();
// A notice on both channels (chat log and system messages).
void ChatNoticeBoth(const char* pszText, COLORREF crColor);
