#pragma once
// Map weather; spores and rain come with the weather's own work.

class CWeather {
public:
    CWeather() = default;

    void Update() {}
};

extern CWeather* g_pWeather;
