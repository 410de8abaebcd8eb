#pragma once
// What the HUD's buttons do to the rest of the program: the own player's tension and monster form,
// its mana, the revival request, the resurrection window and the screen fade. The program's
// services reach the real objects when they exist (and do nothing while they don't); tests
// install a recorder.

class IHudServices {
public:
    virtual ~IHudServices() = default;
    // The own player's tension gauge (0-1200); -1 without an own player.
    virtual int GetTension() = 0;
    virtual void FireTension(int nLevel) = 0;
    virtual bool InMonsterForm() = 0;
    virtual void ClearOwnMana() = 0;
    virtual void SendRevival() = 0;
    virtual void OpenResurrection() = 0;
    virtual void FadeToGrey(unsigned int nMs) = 0;
    virtual void DebugLine(const char* pszText) = 0;
};

class CProgramHudServices : public IHudServices {
public:
    int GetTension() override;
    void FireTension(int nLevel) override;
    bool InMonsterForm() override;
    void ClearOwnMana() override;
    void SendRevival() override;
    void OpenResurrection() override;
    void FadeToGrey(unsigned int nMs) override;
    void DebugLine(const char* pszText) override;
};

extern IHudServices* g_pHudServices;
