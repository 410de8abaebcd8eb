#pragma once
// Synthetic input for tests and scripted runs: SDL-level events queued for the message loop,
// which translates them exactly like the desktop's own (key filter, focus routing, double clicks).
// Text and composition events are dropped while text input is off, as the desktop does.

#include "platform/wintypes.h"

#include <SDL.h>

// An event of the type with every other field zeroed, to fill in before injecting or translating.
SDL_Event BlankEvent(Uint32 type);

void InjectEvent(const SDL_Event& ev);
void InjectMouseMove(int x, int y);
void InjectMouseButton(int sdlButton, bool down, int x, int y);  // SDL_BUTTON_LEFT, ...
void InjectWheel(int notches);                                    // positive: away from the user
void InjectScancode(SDL_Scancode scancode, bool down, bool repeat = false);
void InjectKey(int vk, bool down, bool repeat = false);           // by virtual key (left key of a pair)
void InjectText(const char* utf8);                                // committed text
void InjectTextEditing(const char* utf8, int cursor = 0);         // composition; "" ends it
void InjectWindowEvent(Uint8 windowEvent, int data1 = 0, int data2 = 0);  // SDL_WINDOWEVENT_*
