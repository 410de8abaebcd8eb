#include "ui/UIMainPanel.h"

#include "shell/config/messagetable.h"

constexpr int FIRST_PANEL_TIP_LINE = 602;
constexpr DWORD PANEL_BUTTON_STYLE = UIS_TOOLTIP | UIS_TOGGLE | UIS_VISIBLE;

void CUIMainPanel::OnCreate()
{
    CUIGameWnd::OnCreate();
    m_dwStyle = UIS_VISIBLE | UIS_DRAGGABLE;
    for (int i = 0; i < MAIN_PANEL_BUTTON_COUNT; ++i) {
        const RECT rc = {18 + 34 * i, 0, 34, 34};
        m_aButtons[i].CreateFromShape(MessageLine(FIRST_PANEL_TIP_LINE + i), &m_Mesh, i + 1, PANEL_BUTTON_STYLE, &rc,
                                      this);
    }
}
