#include "platform/windowinternal.h"

bool SetWindowIconFromFile(SDL_Window*, const char*)
{
    return false;
}
