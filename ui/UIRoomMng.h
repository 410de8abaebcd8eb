#pragma once
// The player-opened chat and trade rooms; they come with the rooms' own work.

class CUIRoomMng {
public:
    CUIRoomMng() = default;

    // A double click in the world joins the room whose sign board is under the point.
    void OnLButtonDblClk(int /*x*/, int /*y*/) {}
    // Every room sign board goes; they stand over players, so the players' clearing calls it.
    void DeleteAll() {}
};

extern CUIRoomMng* g_pUIRoomMng;
