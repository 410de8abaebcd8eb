#pragma once
// The program's own message table as g_pMessageTable for the scope, so windows show their texts.

#include "platform/resources.h"
#include "shell/config/messagetable.h"

class CScopedMessageTable {
public:
    CScopedMessageTable() : m_pSaved(g_pMessageTable)
    {
        const ResourceData res = FindResourceData("TEXT", 101);
        if (res.pData) m_Table.Load(res.pData, res.nSize);
        g_pMessageTable = &m_Table;
    }
    ~CScopedMessageTable() { g_pMessageTable = m_pSaved; }
    CScopedMessageTable(const CScopedMessageTable&) = delete;
    CScopedMessageTable& operator=(const CScopedMessageTable&) = delete;

private:
    CMessageTable m_Table;
    CMessageTable* m_pSaved;
};
