#pragma once
// The trade requests and the server's trade messages, mirrored in the trade window. (The trade
// request itself is sent by the chat commands' senders.)

#include <cstdint>
#include <utility>
#include <vector>

int SendTradeAcceptMsg(uint32_t dwRequesterId);
// byReason: 0 refused, 1 busy.
int SendTradeRefuseMsg(uint32_t dwRequesterId, uint8_t byReason);
// The inventory position goes in byte 8, the own grid's cell in byte 9.
int SendTradeItemRegisterMsg(int nCell, int nInventoryIndex);
int SendTradeConfirmMsg(int bOn);
int SendTradeGoldRegisterMsg(uint32_t dwGold);
int SendTradeCancelMsg();
// No room for the partner's items: 0 and no pairs.
int SendTradePlacementMsg();
// Placed: 1 and the (partner cell, inventory cell) pairs.
int SendTradePlacementListMsg(const std::vector<std::pair<int, int>>& pairs);
