#pragma once
// The party requests and the server's party messages: the roster lives in the party window, which
// these handlers fill. (The invitation by name and party chat are sent by the chat commands' senders.)

#include <cstdint>

int SendPartyInviteAcceptMsg(uint32_t dwInviterId);
// nAnswer: 0 refused by the player, 1 already in a party, 3 busy.
int SendPartyInviteRefuseMsg(uint32_t dwInviterId, uint8_t byAnswer);
int SendMemberHpRequestMsg(uint32_t dwMemberId);
int SendPartyKickMsg(uint32_t dwMemberId);
int SendPartyLeaveMsg(uint32_t dwFirstMemberId, uint32_t dwOwnId);
int SendPartyDisbandMsg();

// A party member came into view: its hit points are asked once per player object.
void RequestMemberHpOnce(uint32_t dwPlayerId);
