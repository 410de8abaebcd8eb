#pragma once
// The player-opened chat and trade rooms; they come with the rooms' own work.

class CUIRoomMng {
public:
    CUIRoomMng() = default;
};

extern CUIRoomMng* g_pUIRoomMng;
