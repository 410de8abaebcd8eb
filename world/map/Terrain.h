#pragma once
// The current map's terrain. Start-up makes it empty and shutdown deletes it; maps, cells and
// map change come with the terrain's own work.

class CTerrain {
public:
    CTerrain() = default;
};

extern CTerrain* g_pTerrain;
