#include "platform/ddraw.h"
HRESULT IDirectDraw7::QueryDirect3D(IDirect3D7**) { return DDERR_GENERIC; }
