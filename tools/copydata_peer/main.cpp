// quelmar_copydata_peer <window title> <output file> [seconds]
// Opens a window with the title (bytes as given, so code page 949 titles work), waits for one
// WM_COPYDATA, writes "dwData cbData\n" and the bytes to the output file, answers 4321 and exits.
// Gives up after the given seconds (default 20) with exit status 1.

#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* g_pszOutput = nullptr;
bool g_bReceived = false;

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (FILE* f = std::fopen(g_pszOutput, "wb")) {
            std::fprintf(f, "%llu %u\n", static_cast<unsigned long long>(cds->dwData), unsigned(cds->cbData));
            if (cds->cbData) std::fwrite(cds->lpData, 1, cds->cbData, f);
            std::fclose(f);
        }
        g_bReceived = true;
        PostQuitMessage(0);
        return 4321;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void GiveUp(HWND, UINT, uintptr_t, DWORD)
{
    PostQuitMessage(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: quelmar_copydata_peer <title> <output file> [seconds]\n");
        return 2;
    }
    g_pszOutput = argv[2];
    int seconds = argc > 3 ? std::atoi(argv[3]) : 20;
    WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, PeerProc, "QuelmarCopyDataPeer", nullptr};
    RegisterClassEx(&wc);
    HWND hwnd = CreateWindowEx(0, "QuelmarCopyDataPeer", argv[1], WS_POPUP, 0, 0, 64, 64, nullptr, 0, nullptr);
    if (!hwnd) return 3;
    SetTimer(hwnd, 1, UINT(seconds > 0 ? seconds : 20) * 1000u, GiveUp);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    DestroyWindow(hwnd);
    return g_bReceived ? 0 : 1;
}
