#pragma once
// The developer trace: start-up, shutdown and the frame name each step they take. It does nothing
// unless a sink is installed (tests record the order with one).

using TraceSinkFn = void (*)(const char* pszStep);

void SetTraceSink(TraceSinkFn pfnSink);
void DevTrace(const char* pszStep);
