#pragma once
// Puts the fixed-width stand-in text metrics in place for the life of the object, so control
// tests measure in whole bytes whatever fonts are installed.

#include "platform/textmetrics.h"

class CUseFixedMetrics {
public:
    CUseFixedMetrics() : m_pPrevious(SetTextMetrics(&m_fixed)) {}
    ~CUseFixedMetrics() { SetTextMetrics(m_pPrevious); }
    CUseFixedMetrics(const CUseFixedMetrics&) = delete;
    CUseFixedMetrics& operator=(const CUseFixedMetrics&) = delete;

private:
    CFixedTextMetrics m_fixed;
    ITextMetrics* m_pPrevious;
};
