#pragma once
// Start-up and shutdown of every global object, each in its fixed order, and the command line.

#include "platform/wintypes.h"

constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr int SCREEN_BITS = 16;
constexpr int COMMAND_TOKEN_SIZE = 30;  // at most 29 characters and the terminator
constexpr const char* DISPLAY_TOKEN_WINDOWED = "_QUELMAR_WINDOWS";
constexpr const char* DISPLAY_TOKEN_FULLSCREEN = "_QUELMAR_LAUNCHER";
constexpr const char* DEVELOP_TOKEN = "_QUELMAR_DEVELOP";
constexpr BYTE DEVELOP_VERSION_MAJOR = 1;
constexpr BYTE DEVELOP_VERSION_MINOR = 31;

// The two command-line tokens: each runs to the first ',', '=' or line feed (the separator is
// consumed) or to the end; white space before the second is skipped, blanks inside a token belong
// to it. A longer token keeps its first 29 characters, so it matches no known token.
void SplitCommandLine(const char* pszCommandLine, char (&szFirst)[COMMAND_TOKEN_SIZE],
                      char (&szSecond)[COMMAND_TOKEN_SIZE]);

// 1 when every service is up and the first connection is under way; 0 ends the program without a
// message (the caller then runs ShutdownApplication).
int InitApplication(HWND hWnd, const char* pszCommandLine, int nCmdShow);
// Deletes every global object in order (each only when it exists), shows the cursor and posts
// WM_QUIT. Safe after a failed start-up and when run more than once.
void ShutdownApplication(HWND hWnd);

// ChangeScene(4): shutdown at once, or at the end of the current step when a frame is running,
// so the rest of the frame never reaches a deleted object.
void RequestShutdown();
// The frame brackets its steps with these; EndFrameStep runs a shutdown requested during the
// step and then answers true (the frame must stop).
void BeginFrame();
bool EndFrameStep();
void EndFrame();

// Between a successful InitApplication and ShutdownApplication.
bool IsApplicationRunning();

extern HWND g_hWnd;
extern void* g_hInstance;
