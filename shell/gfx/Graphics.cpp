#include "shell/gfx/Graphics.h"

#include "platform/sdlwindow.h"
#include "platform/window.h"

#include <SDL.h>
#include <SDL_opengl.h>

CGraphics* g_pGraphics = nullptr;

CGraphics::CGraphics(int nWidth, int nHeight, int nBitsPerPixel, BYTE byFlags)
    : m_byFlags(byFlags),
      m_wBitsPerPixel(WORD(nBitsPerPixel)),
      m_wWidth(WORD(nWidth)),
      m_wHeight(WORD(nHeight)),
      m_rcWindow{},
      m_hWnd(nullptr),
      m_pGLContext(nullptr)
{
}

CGraphics::~CGraphics()
{
    if (m_pGLContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_pGLContext));
}

int CGraphics::CreateDirectDraw()
{
    if (!GetSdlWindow(m_hWnd)) return 0;
    if (m_byFlags & GF_FULLSCREEN) return SetFullScreen(m_hWnd, TRUE) ? 1 : 0;
    return 1;
}

int CGraphics::CreateSurfaces()
{
    SDL_Window* pWindow = GetSdlWindow(m_hWnd);
    if (!pWindow) return 0;
    if (!m_pGLContext) m_pGLContext = SDL_GL_CreateContext(pWindow);
    if (!m_pGLContext) {
        SDL_Log("graphics: no GL context: %s", SDL_GetError());
        return 0;
    }
    SDL_GL_MakeCurrent(pWindow, static_cast<SDL_GLContext>(m_pGLContext));
    return 1;
}

void CGraphics::SetFont(const char*, int, int, int) {}

void CGraphics::UpdateWindowRect()
{
    if (m_byFlags & GF_WINDOWED) GetClientRect(m_hWnd, &m_rcWindow);
}

void CGraphics::FillRect(const RECT*, COLORREF crColor)
{
    if (!m_pGLContext) return;
    glClearColor(GetRValue(crColor) / 255.f, GetGValue(crColor) / 255.f, GetBValue(crColor) / 255.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

SIZE CGraphics::PrintText(int, int, COLORREF, COLORREF, const char*, ...)
{
    return SIZE{0, 0};
}

void CGraphics::Present()
{
    if (SDL_Window* pWindow = m_pGLContext ? GetSdlWindow(m_hWnd) : nullptr) SDL_GL_SwapWindow(pWindow);
}
