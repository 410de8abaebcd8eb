#pragma once
// The one modal message box. It keeps what it was last asked to show (type, texts, result ids)
// and draws nothing yet; drawing, buttons and input come with the box's own work.

#include "platform/wintypes.h"

#include <string>

class CMessageBox {
public:
    CMessageBox() = default;

    void Show(int nType, const char* pszTitle, const char* pszText, BYTE byId1 = 0, BYTE byId2 = 0)
    {
        m_nType = nType;
        m_strTitle = pszTitle ? pszTitle : "";
        m_strText = pszText ? pszText : "";
        m_abyResultId[0] = byId1;
        m_abyResultId[1] = byId2;
        m_bOpen = 1;
    }
    void Close() { m_bOpen = 0; }

    int m_bOpen = 0;
    int m_nType = 0;
    std::string m_strTitle;
    std::string m_strText;
    BYTE m_abyResultId[2] = {};
};

extern CMessageBox* g_pMessageBox;
