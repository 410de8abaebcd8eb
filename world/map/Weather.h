#pragma once
// Map weather; spores and rain come with the weather's own work.

class CWeather {
public:
    CWeather() = default;

    void Update() {}
    // 0 none, 1 spores, 2 rain.
    void SetType(int nType) { m_nType = nType; }

    int m_nType = 0;
};

extern CWeather* g_pWeather;
