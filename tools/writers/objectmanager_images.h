#pragma once
// The object manager's pictures: "Interface/Shadow.dat" (a soft grey disc on the key colour; the
// shadow pass darkens what lies under it by its brightness) and the guild mark sheets
// "Interface/GuildOut.dat" (32 columns x 8 rows of 39-pixel cells: a coloured ring per cell) and
// "Interface/GuildIn.dat" (8 columns x 32 rows: a small emblem per cell), keyed around the marks.

#include "tools/writers/dat_writer.h"

#include <string>

constexpr int SHADOW_PICTURE_SIDE = 64;
constexpr int GUILD_SHEET_CELL = 39;
constexpr uint16_t OBJECT_PICTURE_KEY = 0x7C1F;
// Off-screen images are cleared to black before their runs are drawn: black is their key.
constexpr uint16_t GUILD_SHEET_KEY = 0;

DatPicture MakeShadowPicture();
// Outer sheet (bInner false) or inner sheet.
DatPicture MakeGuildSheet(bool bInner);

// The three pictures under dir/Interface (the folder is made).
bool WriteObjectManagerImages(const std::string& dir);
