/*
 * Keeps one replaceable sink pointer and passes trace steps to it.
 */
#include "shell/app/Trace.h"

namespace {
TraceSinkFn s_pfnSink = nullptr;
}

void SetTraceSink(TraceSinkFn pfnSink)
{
    s_pfnSink = pfnSink;
}

void DevTrace(const char* pszStep)
{
    if (s_pfnSink) s_pfnSink(pszStep);
}
