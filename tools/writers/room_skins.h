#pragma once
// The room windows' skins, the sign board and the room icons of the sample data.

#include "tools/writers/skin_writer.h"

#include <string>

namespace skinfile {

constexpr int CHAT_ROOM_SKIN_WIDTH = 400, CHAT_ROOM_SKIN_HEIGHT = 270;
constexpr int SHOP_ROOM_SKIN_WIDTH = 400, SHOP_ROOM_SKIN_HEIGHT = 476;
// The three 16 x 15 icon frames: public chat room, private chat room, trade room.
uint16_t RoomIconColour(int nFrame);

// "createchatroom.inf", "createshoproom.inf", "chatroom.inf", "shoproom.inf", "titlebg.inf" and
// "rm_icon.dat" into dir/UI.
bool WriteRoomSkins(const std::string& dir);

}  // namespace skinfile
