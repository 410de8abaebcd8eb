#pragma once
// Where a built request goes: the network client's send queue, or the recorder a test installs.

#include "net/msgbuilder.h"

using RequestSink = void (*)(const BYTE* pData, int nSize);

// Null restores the network client; a request handed to a sink counts as queued.
void SetRequestSink(RequestSink pfnSink);
// 1 when the request was queued; 0 when it overflowed its buffer or could not be queued.
int QueueRequest(const CMsgBuilder& msg);
// A request whose body is one 32-bit id (or amount), with the own request id in the header.
int QueueIdRequest(int16_t nCode, uint32_t dwId);
