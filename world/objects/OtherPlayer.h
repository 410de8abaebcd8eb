#pragma once
// Every player but the own one, driven only by server messages: it walks the paths the server
// sends, is dropped when it leaves the view range and is drawn only within view distance.

#include "world/objects/Player.h"

class COtherPlayer : public CPlayer {
public:
    COtherPlayer(uint32_t dwObjectId, int32_t nTileX, int32_t nTileY, uint8_t bKind, const char* pszName);
    ~COtherPlayer() override;

    void Update() override;
    void UpdateLighting() override;
    void StartTension(int nLevel) override;
};
