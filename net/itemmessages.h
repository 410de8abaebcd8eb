#pragma once
// The item requests (move, merge, swap, equip, drop, pick up, use, bank, shop, upgrade, sort) and
// the handlers of the server's item permits and refusals (the shop, bank and upgrade windows' own
// requests are in net/shopmessages.h). Every request is queued for the frame's
// send pump; a recorder installed by the tests receives the bytes instead.

#include "net/shopmessages.h"  // the shop, bank and upgrade requests
#include "platform/wintypes.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Item position bytes: bit 0 set for an inventory index, clear for an equipment slot.
inline uint8_t EquipPosition(int nSlot) { return uint8_t(nSlot * 2); }
inline uint8_t InvenPosition(int nIndex) { return uint8_t(nIndex * 2 + 1); }

// Receives every item request instead of the network client while set (null restores it).
using ItemRequestRecorder = std::function<void(const BYTE* pData, int nSize)>;
void SetItemRequestRecorder(ItemRequestRecorder recorder);

int SendBufferMoveMsg(int nIndex);
// 1305 with the 32-bit id when nFlag is 1, else 1285 with the id's low 16 bits; the code is the
// ground item's (0xFFC0 when it is not on the ground).
int SendItemFromFieldToInvenMsg(uint32_t dwGroundId, int nIndex, int nFlag);
int SendStackItemFromFieldToInvenMsg(uint32_t dwGroundId, int nIndex);
int SendItemToFieldMsg(int nIndex);
int SendEquipToInvenMsg(int nSlot, int nIndex, int nCovered);
int SendInvenToEquipMsg(int nIndex, int nSlot, int nCovered);
int SendItemExchangeMsg(int nSlot, int nIndex);
int SendMergeItemMsg(int nSource, int nCovered);
int SendConsumeItemUseMsg(int nIndex);
int SendSpecialItemUseMsg(int nIndex);
int SendBankToInvenMsg(int nSource, int nDest, int nCovered);
int SendBankDepositMsg(uint32_t dwAmount);
int SendInvenToInvenMsg(int nSource, int nDest, int nCovered);
// TSMSG_INVENTORY_SORT: the item count, then (old, new) per moved item; queued and sent at once.
int SendInventorySortMsg(int nItemCount, const std::vector<std::pair<int, int>>& moves);

// Colours of the item notices.
constexpr DWORD ITEM_GAIN_COLOR = 0xFCFA79;
constexpr DWORD ITEM_NOTICE_COLOR = 0x00BAFF;
constexpr DWORD ITEM_ERROR_COLOR = 0x0101FF;
