#pragma once
// A top-level game window of the UI root: OnCreate restores its layout section and the destructor
// writes it back. Windows without a section keep their creation place.

#include "ui/UIWnd.h"

class CUIGameWnd : public CUIWnd {
public:
    // pszSection null: no layout; bSaves false: read only (a window sharing another's section).
    explicit CUIGameWnd(const char* pszSection = nullptr, bool bSaves = true)
        : m_pszLayoutSection(pszSection), m_bSavesLayout(bSaves)
    {
    }
    ~CUIGameWnd() override
    {
        if (m_pszLayoutSection && m_bSavesLayout) SaveLayout(m_pszLayoutSection);
    }
    void OnCreate() override
    {
        if (m_pszLayoutSection) LoadLayout(m_pszLayoutSection);
    }

    const char* m_pszLayoutSection;
    bool m_bSavesLayout;
};
