#include "world/map/Weather.h"

CWeather* g_pWeather = nullptr;
