#include "platform/gdi.h"

#include "platform/ddraw.h"

HDC GdiCreateSurfaceDC(IDirectDrawSurface7*) { return nullptr; }
void GdiDestroySurfaceDC(HDC) {}
