#pragma once
// The requests and permits of the NPC shop, the bank, the upgrade window and the experience
// window. The senders take raw positions: inventory index, bank index (0-119, 120 the hand
// buffer), 255 for "no covered item".

#include "platform/wintypes.h"

#include <cstdint>

constexpr uint8_t ITEM_NO_COVERED = 255;
// One material entry of the armour and soul-stone upgrade requests: position, item index.
constexpr int UPGRADE_MATERIAL_ENTRIES = 4;

int SendCommonItemBuyMsg(DWORD dwNpcId, int nPage, int nItem, int nInventoryIndex);
int SendItemSellMsg(DWORD dwNpcId, int nInventoryIndex);
int SendBankOpenMsg();
int SendBankToBankMsg(int nSource, int nDestination, int nCovered);
int SendInvenToBankMsg(int nSource, int nDestination, int nCovered);
int SendBankWithdrawMsg(uint32_t dwAmount);
int SendBankCloseMsg();
int SendWeaponUpgradeMsg(int nPosition, uint16_t wItemIndex, int nMaterialPosition);
int SendWeaponUpgradeStoneMsg(int nPosition, uint16_t wItemIndex, int nMaterialPosition, uint16_t wMaterialIndex);
int SendArmorUpgradeMsg(int nPosition, uint16_t wItemIndex, int nMaterialPosition, uint16_t wMaterialIndex);
int SendExpToItemMsg(int nPosition, uint16_t wItemIndex);
