#pragma once
// The character list, creation, deletion and selection messages of the world server: they fill
// the account's three character slots and make a preview player (object id slot + 1) for each.

#include "platform/wintypes.h"

#include <cstddef>

struct CharacterSlot;

constexpr int PREVIEW_MOTION_SELECTED = 3;
constexpr int PREVIEW_MOTION_DESELECTED = 5;
constexpr size_t CHARACTER_LIST_HEADER_SIZE = 15;
constexpr size_t CHARACTER_CREATED_SIZE = 140;
constexpr BYTE DELETE_RESULT_DONE = 1;
constexpr BYTE DELETE_RESULT_FAILED = 0;
constexpr BYTE DELETE_RESULT_GUILD_MASTER = 3;

// Creation choices: gender in bit 2, class in bits 8-11, slot in bits 0-1; bits 3-7 as given (0).
// nUnused is not sent.
int SendCreateCharacterMsg(int nGender, int nClass, int nUnused, int nValue, int nSlot, const char* pszName,
                           DWORD dwTicket);
int SendDeleteCharacterMsg(DWORD dwCharacterId);

// A name that makes a plain file name in the working folder: not empty, no separators, no drive
// colon, no "..", no control bytes.
bool IsPlainFileName(const char* pszName);

// Makes (or refreshes) the preview player of a filled slot; null without the object manager.
void CreatePreviewPlayer(const CharacterSlot& slot);
// The number of slots that hold a character.
int CountFilledSlots();
