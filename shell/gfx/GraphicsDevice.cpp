// The graphics device's 3-D side (device table, device, z-buffer, texture-size probe, blending,
// start state) and its text.

#include "shell/gfx/Graphics.h"

#include "shell/config/config.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/DeviceState.h"
#include "shell/gfx/Math3D.h"
#include "world/items/ItemTable.h"

#include "platform/d3ddevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// An entry's GUID pointers refer to fields inside that same entry. Copying one elsewhere leaves
// the copy pointing back into this table.
DeviceInfo s_aDevices[DEVICE_INFO_MAX];
// Stands in when no device was retained, so GetDeviceInfo(-1) never returns null and its callers
// can dereference the result unchecked.
DeviceInfo s_emptyDevice;
int s_nDeviceCount = 0;
int s_nChosenDevice = 0;

// The driver being enumerated.
struct DriverScan {
    // Passed as context through both enumerations of one driver: CountMode fills the modes, then
    // AddDevice copies them into each device record. pDriverGUID is null for the primary driver
    // and otherwise points at driverGUID in this same struct.
    IDirectDraw7* pDD;
    GUID* pDriverGUID;
    GUID driverGUID;
    char szDescription[40];
    DisplayModeInfo aModes[DEVICE_MODE_MAX];
    BYTE byModeCount;
};

// Keeps the three standard sizes above 8 bits: 800x600 at 16 is stored, 800x600 at 8 is not.
// Cancelling as soon as the count reaches DEVICE_MODE_MAX is what keeps the next write inside
// aModes.
HRESULT CountMode(DDSURFACEDESC2* pDesc, void* pContext)
{
    DriverScan& scan = *static_cast<DriverScan*>(pContext);
    const DWORD w = pDesc->dwWidth, h = pDesc->dwHeight, bits = pDesc->ddpfPixelFormat.dwRGBBitCount;
    const bool bStandard = (w == 640 && h == 480) || (w == 800 && h == 600) || (w == 1024 && h == 768);
    if (bStandard && bits > 8) scan.aModes[scan.byModeCount++] = DisplayModeInfo{w, h, bits};
    return scan.byModeCount >= DEVICE_MODE_MAX ? 0 : 1;  // cancelled at the table's end
}

// Fills the next free slot first and decides afterwards whether to keep it. A rejected device
// leaves the count alone, so the following one overwrites it. Once the table is full, further
// devices are passed over.
HRESULT AddDevice(char* pszDescription, char* pszName, D3DDEVICEDESC7* pDesc, void* pContext)
{
    const DriverScan& scan = *static_cast<const DriverScan*>(pContext);
    if (s_nDeviceCount >= DEVICE_INFO_MAX) return D3DENUMRET_OK;
    DeviceInfo& info = s_aDevices[s_nDeviceCount];
    info = DeviceInfo{};
    info.ddDesc = *pDesc;
    info.deviceGUID = pDesc->deviceGUID;
    info.pDeviceGUID = &info.deviceGUID;
    info.byHardware = (pDesc->dwDevCaps & D3DDEVCAPS_HWRASTERIZATION) ? 1 : 0;
    const char* pszText = pszName ? pszName : pszDescription;
    if (scan.pDriverGUID) {
        info.driverGUID = scan.driverGUID;
        info.pDriverGUID = &info.driverGUID;
        // Devices of a non-primary driver are listed under the driver's description, while those
        // of the primary use their own name. Text beyond 39 characters is cut.
        pszText = scan.szDescription;
    }
    std::snprintf(info.szDescription, sizeof info.szDescription, "%s", pszText ? pszText : "");
    std::memcpy(info.aModes, scan.aModes, sizeof info.aModes);
    info.byModeCount = scan.byModeCount;
    // The primary driver keeps its software devices as well; other drivers contribute only
    // hardware rasterizers. A driver without a usable mode contributes none.
    if (scan.byModeCount != 0 && (!scan.pDriverGUID || info.byHardware)) ++s_nDeviceCount;
    return D3DENUMRET_OK;
}

// Returns TRUE even when Direct3D is unavailable on this driver, so that the enumeration goes on
// to the next one.
BOOL ScanDriver(GUID* pGUID, char* pszDescription, char*, void* pContext, void*)
{
    DriverScan scan{};
    scan.pDD = static_cast<IDirectDraw7*>(pContext);
    if (pGUID) {
        scan.driverGUID = *pGUID;
        scan.pDriverGUID = &scan.driverGUID;
    }
    std::snprintf(scan.szDescription, sizeof scan.szDescription, "%s", pszDescription ? pszDescription : "");
    IDirect3D7* pD3D = nullptr;
    if (FAILED(scan.pDD->QueryDirect3D(&pD3D))) return TRUE;
    DDCAPS driverCaps{}, emulationCaps{};
    driverCaps.dwSize = emulationCaps.dwSize = sizeof(DDCAPS);
    scan.pDD->GetCaps(&driverCaps, &emulationCaps);
    // Modes must be gathered before devices, because AddDevice copies the list and drops every
    // device while the mode count is zero.
    scan.pDD->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, &scan, CountMode);
    pD3D->EnumDevices(AddDevice, &scan);
    pD3D->Release();
    return TRUE;
}

}  // namespace

const DeviceInfo* GetDeviceInfo(int nIndex)
{
    if (nIndex == -1) return s_nDeviceCount ? &s_aDevices[s_nChosenDevice] : &s_emptyDevice;
    if (nIndex < 0 || nIndex >= s_nDeviceCount) return nullptr;
    return &s_aDevices[nIndex];
}

// Rebuilds the table from nothing, which invalidates what earlier GetDeviceInfo pointers
// described. The first hardware (HAL) device in the table is chosen; without one the choice stays
// at index 0.
void CGraphics::EnumerateDevices()
{
    s_nDeviceCount = 0;
    s_nChosenDevice = 0;
    s_emptyDevice = DeviceInfo{};
    // The layer's drivers are reached through the display made on the window.
    DirectDrawEnumerateExA(ScanDriver, m_pDirectDraw, 7);
    for (int i = 0; i < s_nDeviceCount; ++i) {
        if (s_aDevices[i].deviceGUID == IID_IDirect3DHALDevice) {
            s_nChosenDevice = i;
            break;
        }
    }
}

// Needs the back buffer, since the device is created on it. On failure the objects already made
// stay in their members for Release() to free.
int CGraphics::CreateDevice()
{
    if (FAILED(m_pDirectDraw->QueryDirect3D(&m_pD3D))) {
        m_pD3D = nullptr;
        return 0;
    }
    const DeviceInfo* pInfo = GetDeviceInfo(-1);
    // If the chosen device cannot be created, the software RGB rasterizer is tried before giving
    // up.
    if (FAILED(m_pD3D->CreateDevice(pInfo->deviceGUID, m_pBackBuffer, &m_pDevice)) &&
        FAILED(m_pD3D->CreateDevice(IID_IDirect3DRGBDevice, m_pBackBuffer, &m_pDevice))) {
        m_pDevice = nullptr;
        return 0;
    }
    // The viewport covers the configured size, which in a window may be less than the whole back
    // buffer.
    D3DVIEWPORT7 vp{0, 0, m_wWidth, m_wHeight, 0.0f, 1.0f};
    m_pDevice->SetViewport(&vp);
    // With GF_ZBUFFER set the depth buffer is mandatory: failing to get one fails the whole device
    // creation.
    if ((m_byFlags & GF_ZBUFFER) && !CreateZBuffer()) return 0;

    DWORD dwWidth = 512, dwHeight = 512, dwMipMaps = 0;
    D3DX_SURFACEFORMAT format = D3DX_SF_A1R5G5B5;
    IDirectDrawSurface7* pProbe = nullptr;
    // D3DX writes the size it really used back into the two variables. A device limited to 256
    // returns 256, which is below 512, and so selects the small-texture path. If the probe itself
    // fails the flag is left as it was.
    if (SUCCEEDED(D3DXCreateTexture(m_pDevice, nullptr, &dwWidth, &dwHeight, &format, nullptr, &pProbe, &dwMipMaps))) {
        m_bySmallTexture = (dwWidth < 512 || dwHeight < 512) ? 1 : 0;
        pProbe->Release();
    }
    return 1;
}

namespace {

struct ZBufferSearch {
    DWORD dwDepth;
    DDPIXELFORMAT pf;
    bool bFound;
};

// Takes the first depth format whose bit depth equals the wanted one and stops there. bFound stays
// false when none matches, and pf is then not meaningful.
HRESULT FindZBufferFormat(DDPIXELFORMAT* pf, void* pContext)
{
    ZBufferSearch& s = *static_cast<ZBufferSearch*>(pContext);
    if ((pf->dwFlags & DDPF_ZBUFFER) && pf->dwZBufferBitDepth == s.dwDepth) {
        s.pf = *pf;
        s.bFound = true;
        return D3DENUMRET_CANCEL;
    }
    return D3DENUMRET_OK;
}

}  // namespace

// Looks for a depth format as deep as the back buffer's colour, then for a 16-bit one: a 32-bit
// screen tries 32 and falls back to 16. Runs after the device exists, because it reads the
// device's capabilities.
int CGraphics::CreateZBuffer()
{
    const DeviceInfo* pInfo = GetDeviceInfo(-1);
    D3DDEVICEDESC7 caps{};
    m_pDevice->GetCaps(&caps);
    if (caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR) return 0;
    DDSURFACEDESC2 back{};
    back.dwSize = sizeof back;
    m_pBackBuffer->GetSurfaceDesc(&back);
    ZBufferSearch search{back.ddpfPixelFormat.dwRGBBitCount, {}, false};
    m_pD3D->EnumZBufferFormats(pInfo->deviceGUID, FindZBufferFormat, &search);
    if (!search.bFound) {
        search.dwDepth = 16;
        m_pD3D->EnumZBufferFormats(pInfo->deviceGUID, FindZBufferFormat, &search);
    }
    if (!search.bFound) return 0;
    m_ddsd = DDSURFACEDESC2{};
    m_ddsd.dwSize = sizeof m_ddsd;
    m_ddsd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    // The size is copied from the back buffer rather than the configured screen, since the two can
    // differ in a window and a depth buffer has to fit its render target.
    m_ddsd.dwWidth = back.dwWidth;
    m_ddsd.dwHeight = back.dwHeight;
    m_ddsd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
    m_ddsd.ddpfPixelFormat = search.pf;
    if (FAILED(m_pDirectDraw->CreateSurface(&m_ddsd, &m_pZBuffer, nullptr))) {
        m_pZBuffer = nullptr;
        return 0;
    }
    if (FAILED(m_pBackBuffer->AddAttachedSurface(m_pZBuffer))) return 0;
    // The device was created before the depth buffer was attached, so the target is set again to
    // make it pick the attachment up.
    m_pDevice->SetRenderTarget(m_pBackBuffer, 0);
    return 1;
}

// The device goes before the Direct3D object that created it. Both pointers are cleared, so
// repeated calls are harmless.
void CGraphics::ReleaseDevice()
{
    if (m_pDevice) {
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    if (m_pD3D) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
}

// The font is bold in every case; nStyle 1 adds italic, 2 underline and 3 strikeout. The old font
// is deleted even when the new one could not be made, and PrintText then draws with the device
// context's default font.
void CGraphics::SetFont(const char* pszFace, int nHeight, int nWidth, int nStyle)
{
    HFONT hFont = CreateFontA(nHeight, nWidth, 0, 0, FW_BOLD, nStyle == 1, nStyle == 2, nStyle == 3, ANSI_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, 0, pszFace ? pszFace : "");
    ReleaseFont();
    m_hFont = hFont;
}

void CGraphics::ReleaseFont()
{
    if (m_hFont) {
        DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
}

// Returns the text's size in pixels, or 0 by 0 when nothing could be drawn. A lost surface is
// turned away at the start and is not restored here. Formatted text is cut at 1023 characters.
SIZE CGraphics::PrintText(IDirectDrawSurface7* pSurface, int nX, int nY, COLORREF crText, COLORREF crBack,
                          const char* pszFormat, ...)
{
    SIZE size{0, 0};
    if (!pSurface || !pszFormat || pSurface->IsLost() == DDERR_SURFACELOST) return size;
    char szText[1024];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    va_end(args);
    // Measured from the buffer because vsnprintf returns the length the full text would have had,
    // which can exceed what was stored.
    const int nLength = int(std::strlen(szText));

    HDC hDC = nullptr;
    for (int i = 0; i < 64 && !hDC; ++i)
        if (FAILED(pSurface->GetDC(&hDC))) hDC = nullptr;
    if (!hDC) return size;
    // This one colour value acts as a switch, so it cannot be used as an opaque background.
    if (crBack == PRINTTEXT_TRANSPARENT) {
        SetBkMode(hDC, TRANSPARENT);
    } else {
        SetBkMode(hDC, OPAQUE);
        SetBkColor(hDC, crBack);
    }
    if (m_hFont) SelectObject(hDC, m_hFont);
    SetTextColor(hDC, crText);
    TextOutA(hDC, nX, nY, szText, nLength);
    // The extent has to be taken while the font is still selected and before the context is
    // released.
    GetTextExtentPoint32A(hDC, szText, nLength, &size);
    pSurface->ReleaseDC(hDC);
    return size;
}

// Multiplies the stage's first alpha argument by the alpha in dwFactor, so a factor with alpha
// 0x80 roughly halves the opacity. The first argument is not set here and keeps its current value.
// Does nothing without a device.
void CGraphics::BeginAlphaBlend(DWORD dwSrcBlend, DWORD dwDestBlend, DWORD dwFactor)
{
    if (!m_pDevice) return;
    m_pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, dwSrcBlend);
    m_pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, dwDestBlend);
    m_pDevice->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, dwFactor);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    m_pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
}

// Blending goes off and stage 0 passes its first alpha argument through unchanged. The blend
// factors and texture factor keep their values, as each BeginAlphaBlend sets them anew. Pairs do
// not nest: the first end switches blending off.
void CGraphics::EndAlphaBlend()
{
    if (!m_pDevice) return;
    m_pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

// Must be called inside an open scene, and leaves a new one open that the caller still has to end.
void CGraphics::RestartScene()
{
    if (!m_pDevice) return;
    m_pDevice->EndScene();
    m_pDevice->BeginScene();
}

// The view is read only if the projection succeeded, so after a 0 neither matrix should be used.
int CGraphics::GetViewProjection(D3DMATRIX* pProj, D3DMATRIX* pView) const
{
    if (!m_pDevice) return 0;
    return SUCCEEDED(m_pDevice->GetTransform(D3DTRANSFORMSTATE_PROJECTION, pProj)) &&
           SUCCEEDED(m_pDevice->GetTransform(D3DTRANSFORMSTATE_VIEW, pView));
}

// Runs once the device exists, and does nothing without one. The camera, item table and
// configuration are each optional: the transforms are skipped, the material is passed as null and
// the gamma is 1.0 respectively.
void InitDirect3DState()
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!pDevice) return;
    // The camera's first projection and view; the camera sends them.
    if (g_pCamera) {
        g_pCamera->SetProjection(pDevice, 45.0f, 10.0f, 3000.0f);
        g_pCamera->SetView(pDevice, {970.0f, 1460.0f, -2390.0f}, {970.0f, 0.0f, -1000.0f});
    }
    const D3DMATERIAL7* pMaterial = g_pItemTable ? g_pItemTable->GetMaterial(0) : nullptr;
    InitDeviceState(pDevice, GetDeviceInfo(-1)->ddDesc.dwVertexProcessingCaps, pMaterial);
    ApplyGamma(g_pGraphics->GetPrimary(), g_pConfig ? g_pConfig->m_fGamma : 1.0f);
}
