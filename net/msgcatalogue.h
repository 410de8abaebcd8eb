/*
 * Gives the protocol one table from which the preprocessor makes code, by handing
 * QUELMAR_MESSAGE_CATALOGUE one macro for each kind of row. Here the table is expanded twice, into
 * int16_t constants and then into handler prototypes; the source file expands it again into
 * g_aMsgCatalogue and the dispatch switch, so a new row reaches all of them at once. Rows have to
 * stay in ascending code order because the lookup is a binary search. A received payload goes
 * through DispatchServerMessage to its handler, while FindClientRequest and FindServerMessage only
 * return the description of a code.
 */
#pragma once
// The message catalogue: every code of the protocol with its name, direction, the operation that
// builds or handles it and, for client requests, the size the layout gives. This one table makes
// the code constants, the handler declarations, the dispatcher's switch and the test server's
// frame checks.

#include "platform/wintypes.h"

#include <cstdint>

// CS(code, name, builders, size, variable): a client request. size is the exact message size, or
//     the least size when variable is 1 (a counted list or text follows).
// SC(code, name, handler): a server message.
// BOTH(code, name, builders, size, variable, handler): one name in both directions; the direction
//     decides the layout.
// IGN(code): a server code that is known and ignored.
#define QUELMAR_MESSAGE_CATALOGUE(CS, SC, BOTH, IGN) \
    CS(87, TSMSG_FRIEND_ONLINE_CHECK, "SendFriendOnlineCheckMsg", 28, 0) \
    SC(88, TSMSG_FRIEND_ONLINE_RESULT, Receive_TS_FriendOnlineResult) \
    CS(89, TSMSG_REQUEST_BUFFER_MOVE, "SendBufferMoveMsg", 9, 0) \
    CS(1041, TSMSG_MOVE, "SendMovePathMsg, SendMoveStepMsg", 17, 0) \
    SC(1099, TSMSG_PERMIT_CONNECT, Receive_TS_PermitConnect) \
    CS(1100, TSMSG_LOGIN, "SendLoginMsg", 48, 0) \
    SC(1101, TSMSG_LOGIN_ERROR, Receive_TS_LoginError) \
    CS(1102, TSMSG_SELECT_CHARACTER, "SendSelectCharacterMsg", 10, 0) \
    SC(1103, TSMSG_GAME_SERVER_ADDRESS, Receive_TS_GameServerAddress) \
    SC(1104, TSMSG_CHARACTER_LIST, Receive_TS_CharacterList) \
    CS(1105, TSMSG_CREATE_CHARACTER, "SendCreateCharacterMsg", 34, 0) \
    CS(1106, TSMSG_JOIN_GAME, "JoinGame", 102, 0) \
    SC(1106, TSMSG_CHARACTER_CREATED, Receive_TS_CharacterCreated) \
    CS(1107, TSMSG_DELETE_CHARACTER, "SendDeleteCharacterMsg", 12, 0) \
    SC(1108, TSMSG_DELETE_CHARACTER_RESULT, Receive_TS_DeleteCharacterResult) \
    CS(1109, TSMSG_VERSION, "SendVersionMsg", 11, 0) \
    SC(1110, TSMSG_VERSION_RESULT, Receive_TS_VersionResult) \
    CS(1200, TSMSG_JOIN_SERVER, "Receive_TS_PermitConnect", 21, 0) \
    SC(1201, TSMSG_LOGIN_OK, Receive_TS_LoginOk) \
    CS(1280, TSMSG_ACTION, "SendActionMsg", 15, 0) \
    CS(1282, TSMSG_CHAT, "SendChatBytesMsg, SendChatMsg", 9, 1) \
    CS(1283, TSMSG_FIELD_MOVE, "SendFieldMoveMsg", 9, 0) \
    CS(1285, TSMSG_ITEM_REQUEST_FROM_FIELD_TO_INVEN, "SendItemFromFieldToInvenMsg", 13, 0) \
    SC(1286, TSMSG_ITEM_PERMIT_FROM_FIELD_TO_INVEN, Receive_TS_ItemPermitFromFieldToInven) \
    CS(1287, TSMSG_REQUEST_ITEM_TO_FIELD, "SendItemToFieldMsg", 10, 0) \
    SC(1288, TSMSG_PERMIT_ITEM_TO_FIELD, Receive_TS_PermitItemToField) \
    CS(1289, TSMSG_REQUEST_ITEM_CHANGE, "SendEquipToInvenMsg, SendInvenToEquipMsg", 11, 0) \
    CS(1290, TSMSG_ATTACK_MODE, "SendAttackModeMsg", 9, 0) \
    CS(1291, TSMSG_INVENTORY_SORT, "CUIInventory::SortItems", 11, 1) \
    CS(1293, TSMSG_MIGRATION_JOIN_GAME, "SendMigrationJoinGameMsg", 34, 0) \
    BOTH(1294, TSMSG_WHISPER, "SendWhisperMsg", 30, 1, Receive_TS_Whisper) \
    SC(1295, TSMSG_NOTICE, Receive_TS_Notice) \
    CS(1296, TSMSG_ALIVE, "SendAliveMsg", 8, 0) \
    IGN(1297) \
    CS(1299, TSMSG_REQUEST_MONEY_TO_FIELD, "SendMoneyToFieldMsg", 14, 0) \
    CS(1300, TSMSG_REQUEST_COMMON_ITEM_BUY, "SendCommonItemBuyMsg", 15, 0) \
    SC(1301, TSMSG_PERMIT_COMMON_ITEM_BUY_MSG, Receive_TS_PermitCommonItemBuyMsg) \
    CS(1302, TSMSG_REQUEST_ITEM_SELL, "SendItemSellMsg", 13, 0) \
    SC(1303, TSMSG_PERMIT_ITEM_SELL_MSG, Receive_TS_PermitItemSellMsg) \
    CS(1304, TSMSG_REQUEST_ITEM_EXCHANGE, "SendItemExchangeMsg", 10, 0) \
    CS(1305, TSMSG_LIFE_ITEM_REQUEST_FROM_FIELD_TO_INVEN, "SendItemFromFieldToInvenMsg", 15, 0) \
    SC(1306, TSMSG_LIFE_ITEM_PERMIT_FROM_FIELD_TO_INVEN, Receive_TS_LifeItemPermitFromFieldToInven) \
    SC(1308, TSMSG_DAMAGE_RANGE_1, Receive_TS_DamageRange1) \
    SC(1309, TSMSG_DAMAGE_RANGE_2, Receive_TS_DamageRange2) \
    SC(1310, TSMSG_DAMAGE_RANGE_3, Receive_TS_DamageRange3) \
    SC(1311, TSMSG_DAMAGE_RANGE_4, Receive_TS_DamageRange4) \
    SC(1312, TSMSG_DEFENCE_RATING, Receive_TS_DefenceRating) \
    SC(1313, TSMSG_EVASION_RATING, Receive_TS_EvasionRating) \
    SC(1314, TSMSG_RESISTANCE_1, Receive_TS_Resistance1) \
    SC(1315, TSMSG_RESISTANCE_2, Receive_TS_Resistance2) \
    SC(1316, TSMSG_RESISTANCE_3, Receive_TS_Resistance3) \
    SC(1317, TSMSG_CHARACTER_DEATH, Receive_TS_CharacterDeath) \
    CS(1319, TSMSG_REQUEST_MERGE_ITEM_FROM_INVEN, "SendMergeItemMsg", 10, 0) \
    CS(1321, TSMSG_REQUEST_CONSUME_ITEM_USE, "SendConsumeItemUseMsg", 9, 0) \
    SC(1322, TSMSG_PERMIT_CONSUME_ITEM_USE, Receive_TS_PermitConsumeItemUse) \
    SC(1325, TSMSG_EXP_GAIN, Receive_TS_ExpGain) \
    CS(1326, TSMSG_REQUEST_STAT_RAISE, "SendStatRaiseMsg", 10, 0) \
    SC(1327, TSMSG_LEVEL_UP, Receive_TS_LevelUp) \
    CS(1328, TSMSG_REQUEST_REVIVAL, "SendRevivalMsg", 8, 0) \
    SC(1329, TSMSG_PERMIT_LOGOUT, Receive_TS_PermitLogout) \
    SC(1330, TSMSG_DAMAGE_TO_SELF, Receive_TS_DamageToSelf) \
    SC(1331, TSMSG_MISS_TO_SELF, Receive_TS_MissToSelf) \
    SC(1332, TSMSG_PERMIT_ITEM_CHANGE, Receive_TS_PermitItemChange) \
    SC(1333, TSMSG_SYSTEM_MESSAGE, Receive_TS_SystemMessage) \
    SC(1334, TSMSG_LAND_ITEM_TARGET, Receive_TS_LandItemTarget) \
    CS(1335, TSMSG_REQUEST_SPECIAL_ITEM_USE, "SendSpecialItemUseMsg", 9, 0) \
    SC(1336, TSMSG_CLEAR_EQUIP_SLOT, Receive_TS_ClearEquipSlot) \
    SC(1338, TSMSG_PERMIT_SPECIAL_ITEM_USE, Receive_TS_PermitSpecialItemUse) \
    CS(1341, TSMSG_REQUEST_PARTY_INVITE, "SendPartyInviteMsg", 28, 0) \
    CS(1342, TSMSG_PARTY_INVITE_ACCEPT, "SendPartyInviteAcceptMsg", 12, 0) \
    CS(1343, TSMSG_PARTY_INVITE_REFUSE, "SendPartyInviteRefuseMsg", 13, 0) \
    CS(1344, TSMSG_REQUEST_TRADE, "SendTradeRequestMsg", 12, 0) \
    SC(1345, TSMSG_TRADE_REQUEST, Receive_TS_TradeRequest) \
    BOTH(1346, TSMSG_TRADE_ACCEPT, "SendTradeAcceptMsg", 12, 0, Receive_TS_TradeAccept) \
    BOTH(1347, TSMSG_TRADE_REFUSE, "SendTradeRefuseMsg", 13, 0, Receive_TS_TradeRefuse) \
    CS(1348, TSMSG_TRADE_ITEM_REGISTER, "SendTradeItemRegisterMsg", 10, 0) \
    SC(1349, TSMSG_PERMIT_TRADE_ITEM_REGISTER, Receive_TS_PermitTradeItemRegister) \
    SC(1350, TSMSG_TRADE_ITEM_REGISTERED, Receive_TS_TradeItemRegistered) \
    BOTH(1351, TSMSG_TRADE_CONFIRM, "SendTradeConfirmMsg", 9, 0, Receive_TS_TradeConfirm) \
    SC(1352, TSMSG_TRADE_ITEM_CANCELED, Receive_TS_TradeItemCanceled) \
    SC(1353, TSMSG_PERMIT_TRADE_ITEM_CANCLE_REGISTER, Receive_TS_PermitTradeItemCancleRegister) \
    SC(1360, TSMSG_TRADE_COMPLETE, Receive_TS_TradeComplete) \
    BOTH(1361, TSMSG_TRADE_GOLD_REGISTER, "SendTradeGoldRegisterMsg", 12, 0, Receive_TS_TradeGoldRegister) \
    SC(1362, TSMSG_PERMIT_TRADE_GOLD_REGISTER, Receive_TS_PermitTradeGoldRegister) \
    SC(1363, TSMSG_CHARACTER_GAUGES, Receive_TS_CharacterGauges) \
    BOTH(1364, TSMSG_TRADE_CANCEL, "SendTradeCancelMsg", 8, 0, Receive_TS_TradeCancel) \
    CS(1369, TSMSG_REQUEST_MEMBER_HP, "SendMemberHpRequestMsg", 12, 0) \
    SC(1370, TSMSG_MEMBER_HP, Receive_TS_MemberHp) \
    BOTH(1371, TSMSG_PARTY_KICK, "SendPartyKickMsg", 12, 0, Receive_TS_PartyKick) \
    SC(1373, TSMSG_CHARACTER_HP, Receive_TS_CharacterHp) \
    SC(1375, TSMSG_SKILL_EXP, Receive_TS_SkillExp) \
    SC(1376, TSMSG_SKILL_LEVEL_UP, Receive_TS_SkillLevelUp) \
    SC(1377, TSMSG_STATUS_FLAGS, Receive_TS_StatusFlags) \
    CS(1378, TSMSG_BANK_OPEN, "SendBankOpenMsg", 8, 0) \
    SC(1379, TSMSG_ITEM_DENY_FROM_FIELD_TO_INVEN, Receive_TS_ItemDenyFromFieldToInven) \
    CS(1380, TSMSG_REQUEST_MOVE_FROM_BANK_TO_BANK, "SendBankToBankMsg", 11, 0) \
    SC(1381, TSMSG_PERMIT_MOVE_FROM_BANK_TO_BANK, Receive_TS_PermitMoveFromBankToBank) \
    CS(1382, TSMSG_REQUEST_MOVE_FROM_INVEN_TO_BANK, "SendInvenToBankMsg", 11, 0) \
    SC(1383, TSMSG_PERMIT_MOVE_FROM_INVEN_TO_BANK, Receive_TS_PermitMoveFromInvenToBank) \
    CS(1384, TSMSG_REQUEST_MOVE_FROM_BANK_TO_INVEN, "SendBankToInvenMsg", 11, 0) \
    SC(1385, TSMSG_PERMIT_MOVE_FROM_BANK_TO_INVEN, Receive_TS_PermitMoveFromBankToInven) \
    SC(1386, TSMSG_TRADE_ITEMS_ARRIVE, Receive_TS_TradeItemsArrive) \
    CS(1387, TSMSG_TRADE_ITEM_PLACEMENT, "SendTradePlacementMsg, SendTradePlacementListMsg", 13, 1) \
    CS(1388, TSMSG_ACTION_TARGETS, "SendActionTargetsMsg", 16, 1) \
    CS(1389, TSMSG_BANK_MONEY, "SendBankDepositMsg, SendBankWithdrawMsg", 16, 0) \
    CS(1390, TSMSG_BANK_CLOSE, "SendBankCloseMsg", 8, 0) \
    SC(1391, TSMSG_REFUSE_ITEM_GAIN, Receive_TS_RefuseItemGain) \
    SC(1434, TSMSG_PERMIT_BUFFER_MOVE, Receive_TS_PermitBufferMove) \
    SC(1435, TSMSG_TRADE_FAIL_INVEN_FULL, Receive_TS_TradeFailInvenFull) \
    SC(1436, TSMSG_STATUS_NOTICE, Receive_TS_StatusNotice) \
    SC(1437, TSMSG_INVALID_OBJECT_MSG, Receive_TS_InvalidObjectMsg) \
    CS(1438, TSMSG_REQUEST_WEAPON_UPGRADE, "SendWeaponUpgradeMsg", 12, 0) \
    SC(1439, TSMSG_WEAPON_UPGRADE_RESULT, Receive_TS_WeaponUpgradeResult) \
    SC(1536, TSMSG_TRADE_ITEM_REGISTERED_EX, Receive_TS_TradeItemRegisteredEx) \
    CS(1537, TSMSG_REQUEST_EXP_TO_ITEM, "SendExpToItemMsg", 11, 0) \
    SC(1538, TSMSG_PERMIT_EXP_TO_ITEM, Receive_TS_PermitExpToItem) \
    SC(1539, TSMSG_PERMIT_MERGE_ITEM_FROM_INVEN_MSG, Receive_TS_PermitMergeItemFromInvenMsg) \
    CS(1540, TSMSG_REQUEST_ARMOR_UPGRADE, "SendArmorUpgradeMsg", 23, 0) \
    SC(1541, TSMSG_ARMOR_UPGRADE_RESULT, Receive_TS_ArmorUpgradeResult) \
    CS(1542, TSMSG_REQUEST_BLESS_BONUS, "SendBlessBonusMsg", 8, 0) \
    SC(1543, TSMSG_BLESS_BONUS, Receive_TS_BlessBonus) \
    SC(1544, TSMSG_BLESS_BONUS_FROM_PARTY_MEMBER, Receive_TS_BlessBonusFromPartyMember) \
    CS(1545, TSMSG_TENSION, "SendTensionMsg", 9, 0) \
    CS(1546, TSMSG_REQUEST_WEAPON_UPGRADE_STONE, "SendWeaponUpgradeStoneMsg", 23, 0) \
    SC(1547, TSMSG_WEAPON_UPGRADE_STONE_RESULT, Receive_TS_ArmorUpgradeResult) \
    CS(1548, TSMSG_STACK_ITEM_REQUEST_FROM_FIELD_TO_INVEN, "SendStackItemFromFieldToInvenMsg", 15, 0) \
    SC(1549, TSMSG_STACK_ITEM_PERMIT_FROM_FIELD_TO_INVEN, Receive_TS_StackItemPermitFromFieldToInven) \
    CS(1550, TSMSG_REQUEST_MOVE_ITEM_TO_INVEN_FROM_INVEN, "SendInvenToInvenMsg", 11, 0) \
    SC(1551, TSMSG_PERMIT_MOVE_ITEM_TO_INVEN_FROM_INVEN, Receive_TS_PermitMoveItemToInvenFromInven) \
    CS(1552, TSMSG_REQUEST_CREATE_CHAT_ROOM, "SendCreateChatRoomMsg", 15, 1) \
    SC(1553, TSMSG_PERMIT_CREATE_CHAT_ROOM, Receive_TS_PermitCreateChatRoom) \
    CS(1554, TSMSG_REQUEST_JOIN_CHAT_ROOM, "SendJoinChatRoomMsg", 17, 0) \
    SC(1555, TSMSG_PERMIT_JOIN_CHAT_ROOM, Receive_TS_PermitJoinChatRoom) \
    BOTH(1556, TSMSG_CHAT_ROOM_SAY, "SendChatRoomSayMsg", 13, 1, Receive_TS_ChatRoomSay) \
    CS(1557, TSMSG_LEAVE_CHAT_ROOM, "SendLeaveChatRoomMsg", 12, 0) \
    SC(1558, TSMSG_CHAT_ROOM_MEMBER_LEAVE, Receive_TS_ChatRoomMemberLeave) \
    SC(1559, TSMSG_CHAT_ROOM_MEMBER_ENTER, Receive_TS_ChatRoomMemberEnter) \
    SC(1560, TSMSG_USER_SELF_INFECTION_MSG, Receive_TS_UserSelfInfectionMsg) \
    SC(1561, TSMSG_COMBAT_STATS, Receive_TS_CombatStats) \
    SC(1568, TSMSG_USER_SELF_RECOVERY_INFECTION_MSG, Receive_TS_UserSelfRecoveryInfectionMsg) \
    BOTH(1570, TSMSG_PROVOCATION, "SendProvocationMsg", 13, 1, Receive_TS_Provocation) \
    SC(1571, TSMSG_USER_MOB_CREATED, Receive_TS_UserMobCreated) \
    SC(1572, TSMSG_USER_MOB_BOUNTY_RAISED, Receive_TS_UserMobBountyRaised) \
    SC(1573, TSMSG_USER_MOB_KILLED, Receive_TS_UserMobKilled) \
    SC(1574, TSMSG_USER_MOB_RELEASED, Receive_TS_UserMobReleased) \
    SC(1575, TSMSG_USER_MOB_KILL_COUNT, Receive_TS_UserMobKillCount) \
    SC(1576, TSMSG_USER_MOB_JOURNAL_ENTRY, Receive_TS_UserMobJournalEntry) \
    SC(1577, TSMSG_USER_KILL_BONUS, Receive_TS_UserKillBonus) \
    CS(1584, TSMSG_USER_MOB_TIMER, "SendUserMobTimerMsg", 10, 0) \
    SC(1585, TSMSG_USER_MOB_EFFECT, Receive_TS_UserMobEffect) \
    SC(1587, TSMSG_HIT_RATING, Receive_TS_HitRating) \
    IGN(1588) \
    CS(1589, TSMSG_REQUEST_REVIVE_PLAYER, "SendRevivePlayerMsg", 13, 0) \
    CS(1590, TSMSG_REQUEST_REVIVAL_IN_TOWN, "SendRevivalInTownMsg", 8, 0) \
    CS(1591, TSMSG_REQUEST_CREATE_TRADE_ROOM, "SendCreateTradeRoomMsg", 11, 1) \
    CS(1592, TSMSG_REQUEST_JOIN_TRADE_ROOM, "SendJoinTradeRoomMsg", 12, 0) \
    CS(1593, TSMSG_LEAVE_TRADE_ROOM, "SendLeaveTradeRoomMsg", 12, 0) \
    SC(1594, TSMSG_TRADE_ROOM_MEMBER_LEAVE, Receive_TS_TradeRoomMemberLeave) \
    SC(1595, TSMSG_PERMIT_CREATE_TRADE_ROOM, Receive_TS_PermitCreateTradeRoom) \
    SC(1596, TSMSG_PERMIT_JOIN_TRADE_ROOM, Receive_TS_PermitJoinTradeRoom) \
    SC(1597, TSMSG_TRADE_ROOM_MEMBER_ENTER, Receive_TS_TradeRoomMemberEnter) \
    BOTH(1598, TSMSG_TRADE_ROOM_SAY, "SendTradeRoomSayMsg", 13, 1, Receive_TS_TradeRoomSay) \
    BOTH(1599, TSMSG_TRADE_ROOM_ADD_ITEM, "SendTradeRoomAddItemMsg", 23, 1, Receive_TS_TradeRoomAddItem) \
    BOTH(1600, TSMSG_TRADE_ROOM_ADD_UPGRADED_ITEM, "SendTradeRoomAddUpgradedItemMsg", 26, 1, Receive_TS_TradeRoomAddUpgradedItem) \
    CS(1601, TSMSG_TRADE_ROOM_BUY, "SendTradeRoomBuyMsg", 14, 0) \
    SC(1602, TSMSG_TRADE_ROOM_ITEM_SOLD, Receive_TS_TradeRoomItemSold) \
    BOTH(1603, TSMSG_TRADE_ROOM_EDIT_MODE, "SendTradeRoomEditModeMsg", 13, 0, Receive_TS_TradeRoomEditMode) \
    BOTH(1604, TSMSG_TRADE_ROOM_PRICE, "SendTradeRoomPriceMsg", 19, 1, Receive_TS_TradeRoomPrice) \
    BOTH(1605, TSMSG_TRADE_ROOM_DELETE_ITEM, "SendTradeRoomDeleteItemMsg", 13, 0, Receive_TS_TradeRoomDeleteItem) \
    BOTH(1606, TSMSG_TRADE_ROOM_AWAY, "SendTradeRoomAwayMsg", 13, 0, Receive_TS_TradeRoomAway) \
    SC(1792, TSMSG_ITEM_ERROR, Receive_TS_ItemError) \
    SC(2103, TSMSG_LOGIN_PROCEED, Receive_TS_LoginProceed) \
    CS(2104, TSMSG_FORCE_LOGIN, "SendForceLoginMsg", 13, 0) \
    CS(2105, TSMSG_GAME_SERVER_LOGIN, "SendGameServerLoginMsg", 12, 0) \
    SC(2105, TSMSG_RESULT_CODE, Receive_TS_ResultCode) \
    CS(2106, TSMSG_MIGRATION_REQUEST, "SendMigrationRequestMsg", 13, 0) \
    SC(2107, TSMSG_MIGRATION_PERMIT, Receive_TS_MigrationPermit) \
    CS(2110, TSMSG_DISCONNECT, "SendDisconnectMsg", 10, 0) \
    CS(2200, TSMSG_GAME_SERVER_ENTER, "SendGameServerEnterMsg", 20, 0) \
    SC(2201, TSMSG_SERVER_LOAD, Receive_TS_ServerLoad) \
    SC(2202, TSMSG_JOIN_INFO, Receive_TS_JoinInfo) \
    SC(10003, TSMSG_CHARACTER_DATA, Receive_TS_CharacterData) \
    SC(10005, TSMSG_MIGRATION_PREPARE, Receive_TS_MigrationPrepare) \
    SC(10012, TSMSG_WORLD_TIME, Receive_TS_WorldTime) \
    SC(10014, TSMSG_PARTY_JOIN, Receive_TS_PartyJoin) \
    SC(10015, TSMSG_PARTY_INVITE_FAIL, Receive_TS_PartyInviteFail) \
    SC(10016, TSMSG_PARTY_INVITE, Receive_TS_PartyInvite) \
    SC(10017, TSMSG_PARTY_INFO, Receive_TS_PartyInfo) \
    CS(10018, TSMSG_PARTY_LEAVE, "SendPartyLeaveMsg", 16, 0) \
    SC(10023, TSMSG_PARTY_LEAVERS, Receive_TS_PartyLeavers) \
    BOTH(10024, TSMSG_PARTY_DISBAND, "SendPartyDisbandMsg", 8, 0, Receive_TS_PartyDisband) \
    BOTH(10025, TSMSG_PARTY_CHAT, "SendPartyChatMsg", 9, 1, Receive_TS_PartyChat) \
    SC(10027, TSMSG_BANK_ITEM_LIST, Receive_TS_BankItemList) \
    CS(10029, TSMSG_CHARACTER_ALIVE, "SendCharacterAliveMsg", 12, 0) \
    SC(10100, TSMSG_OBJECT_UPDATE, Receive_TS_ObjectUpdate) \
    BOTH(13039, TSMSG_STAT_REALLOCATION, "SendStatReallocationMsg", 16, 0, Receive_TS_StatReallocation) \
    CS(13040, TSMSG_GUILD_CREATE, "SendGuildCreateMsg", 154, 0) \
    BOTH(13041, TSMSG_GUILD_DISSOLVE, "SendGuildDissolveMsg", 30, 0, Receive_TS_GuildDissolve) \
    SC(13042, TSMSG_TEMP_GUILD_CREATED, Receive_TS_TempGuildCreated) \
    BOTH(13044, TSMSG_GUILD_JOIN_REQUEST, "SendGuildJoinRequestMsg", 58, 0, Receive_TS_GuildJoinRequest) \
    CS(13045, TSMSG_GUILD_APPLY, "SendGuildApplyMsg", 58, 0) \
    BOTH(13046, TSMSG_GUILD_JOIN_ANSWER, "SendGuildJoinAnswerMsg", 34, 0, Receive_TS_GuildJoinAnswer) \
    BOTH(13047, TSMSG_GUILD_LEAVE, "SendGuildLeaveMsg", 54, 0, Receive_TS_GuildLeave) \
    SC(13048, TSMSG_GUILD_MEMBER_EVENT, Receive_TS_GuildMemberEvent) \
    BOTH(13049, TSMSG_GUILD_KICK, "SendGuildKickMsg", 58, 0, Receive_TS_GuildKick) \
    BOTH(13050, TSMSG_GUILD_CHAT, "SendGuildChatMsg", 30, 1, Receive_TS_GuildChat) \
    CS(13051, TSMSG_REQUEST_GUILD_INFO, "SendGuildInfoRequestMsg", 30, 0) \
    SC(13052, TSMSG_GUILD_STATUS, Receive_TS_GuildStatus) \
    SC(13053, TSMSG_GUILD_MEMBER_LIST, Receive_TS_GuildMemberList) \
    SC(13054, TSMSG_OWN_GUILD_INFO, Receive_TS_OwnGuildInfo) \
    BOTH(13055, TSMSG_GUILD_NOTICE, "SendGuildNoticeMsg", 131, 0, Receive_TS_GuildNotice) \
    BOTH(13056, TSMSG_GUILD_SLOGAN, "SendGuildSloganMsg", 90, 0, Receive_TS_GuildSlogan) \
    SC(13057, TSMSG_GUILD_NOTICE_ARRIVED, Receive_TS_GuildNoticeArrived) \
    SC(13058, TSMSG_GUILD_GREETING, Receive_TS_GuildGreeting) \
    BOTH(13059, TSMSG_GUILD_DONATION, "SendGuildExpDonationMsg, SendGuildGoldDonationMsg", 34, 0, Receive_TS_GuildDonation) \
    CS(13060, TSMSG_GUILD_CHANGE_RANK, "SendGuildChangeRankMsg", 54, 0) \
    CS(13061, TSMSG_GUILD_RANK_UP, "SendGuildRankUpMsg", 61, 0) \
    SC(13062, TSMSG_GUILD_FUNDS, Receive_TS_GuildFunds) \
    SC(13063, TSMSG_GUILD_SUPPORT_MONEY, Receive_TS_GuildSupportMoney)

// A request row leaves just its name and number here; builders, size and variable are dropped. The
// type is int16_t because CMsgBuilderOf takes its code in that type, and the highest code, 13063,
// stays below the limit of 32767. The inline keyword lets each source file that includes this
// header share one constant without a duplicate definition.
#define QM_CONST_CS(code, name, builders, size, variable) inline constexpr int16_t name = code;
// Server rows put their names in the same scope as request rows, so two rows may share a number
// but not a name: 1106 is TSMSG_JOIN_GAME as a request and TSMSG_CHARACTER_CREATED as a server
// message. One name in both a CS and an SC row would define the constant twice and stop the build.
#define QM_CONST_SC(code, name, handler) inline constexpr int16_t name = code;
// One constant serves both directions, which a CS and an SC row of the same name could not do.
// TSMSG_WHISPER is defined once as 1294, and code that uses it has to know the direction from its
// context.
#define QM_CONST_BOTH(code, name, builders, size, variable, handler) inline constexpr int16_t name = code;
// An IGN row has only a number, so there is no name to define and no handler of its own to
// declare. Both expansions in this header use this empty macro, so it has to stay defined until
// the second one is done.
#define QM_NOTHING(code)
// Each macro supplies its own semicolon, so neither the rows nor this line need one. The first row
// becomes the constant TSMSG_FRIEND_ONLINE_CHECK with the value 87. The names must not also be
// macros: QM_ENTRY_BOTH passes its name on to another macro before it is turned into text, and a
// macro name would be replaced by its value on the way.
QUELMAR_MESSAGE_CATALOGUE(QM_CONST_CS, QM_CONST_SC, QM_CONST_BOTH, QM_NOTHING)
#undef QM_CONST_CS
#undef QM_CONST_SC
#undef QM_CONST_BOTH

// Every server-message handler takes the payload and its length; it reads through CPayloadReader,
// so it never reads past the frame it was given.
typedef void (*PFN_MSGHANDLER)(const BYTE* pPayload, int nLength);

// Request rows declare nothing, since their builders are only text: one string may list two
// functions, name a member such as CUIInventory::SortItems, or name a handler, as row 1200 does
// with Receive_TS_PermitConnect. Builders also differ in their parameters, so they need prototypes
// of their own, such as those in net/loginroad.h.
#define QM_DECL_CS(code, name, builders, size, variable)
// The handler is a bare identifier and becomes a prototype that matches PFN_MSGHANDLER, so its
// address fits the table and the dispatcher's return value. Rows may share a handler: 1541 and
// 1547 both declare Receive_TS_ArmorUpgradeResult, and repeating the same prototype is legal. A
// shared handler is not told which code arrived, but the payload it gets still starts with the
// header.
#define QM_DECL_SC(code, name, handler) void handler(const BYTE* pPayload, int nLength);
// The receiving half of a two-way row; the builders are skipped as in a request row. Row 1294
// declares Receive_TS_Whisper here, while SendWhisperMsg is only a string in the row and needs its
// prototype elsewhere.
#define QM_DECL_BOTH(code, name, builders, size, variable, handler) void handler(const BYTE* pPayload, int nLength);
// Makes the handlers known before the source file takes their addresses. A row whose handler has
// no definition still compiles and then fails at link time, because the table refers to the
// function. The prototypes stand at global scope, so a definition inside a namespace would not
// satisfy them.
QUELMAR_MESSAGE_CATALOGUE(QM_DECL_CS, QM_DECL_SC, QM_DECL_BOTH, QM_NOTHING)
#undef QM_DECL_CS
#undef QM_DECL_SC
#undef QM_DECL_BOTH
#undef QM_NOTHING

// The handler of codes 1297 and 1588: accepted, nothing done.
void IgnoredServerMessage(const BYTE* pPayload, int nLength);

// Forms the lookup key together with the code, since a number alone can stand for two layouts:
// 2105 is the 12-byte TSMSG_GAME_SERVER_LOGIN one way and TSMSG_RESULT_CODE the other. No value
// means both; a two-way row becomes one entry for each direction.
enum MsgDirection : uint8_t { MSGDIR_CLIENT_TO_SERVER, MSGDIR_SERVER_TO_CLIENT };

// Describes one direction of one code. The row macros fill it by position, so reordering the
// fields means changing QM_ENTRY_CS, QM_ENTRY_SC and QM_ENTRY_IGN as well. A field added at the
// end would be zero in entries whose macro does not set it. The strings are literals that last for
// the whole run, so nothing here is owned or freed.
struct MsgCatalogueEntry {
    // The sort key of the table. Entries with equal codes stand next to each other and should
    // differ in direction, because the lookup returns the first one whose direction fits.
    int16_t nCode;
    // Made from the row's identifier by the # operator, so 1041 has the text TSMSG_MOVE. Check for
    // null before printing it, since FindServerMessage does return the entries of 1297 and 1588.
    const char* pszName;      // null for the ignored codes
    // Tells which later fields carry meaning: nSize and bVariable for a request, pfnHandler for a
    // server message.
    MsgDirection eDirection;
    // Text only; no call goes through it. It is null for the ignored codes as well. Several
    // builders share one string with a comma and a space between them, as in the row of
    // TSMSG_MOVE.
    const char* pszOperation; // builders of a request, handler name of a server message
    // Counts the whole message with its 8-byte header, so a request without fields, such as
    // TSMSG_ALIVE, has 8. TSMSG_ACTION has 15: the header, 1 byte for action and flag, 1 for the
    // skill, 4 for the target and 1 for the hit count. The number is written in the row and not
    // taken from the builder, so a changed layout needs both edited.
    int nSize;                // requests: exact or least size; 0 for server messages
    // The value 1 turns nSize from an exact size into a lower bound. TSMSG_ACTION_TARGETS has 16
    // and 1: without records it is 16 bytes long, with three records of 5 bytes it is 31.
    // TSMSG_MOVE has 17 and 0, because its steps are packed into a field of fixed width however
    // many there are.
    int bVariable;
    // Null in request entries, so an entry from FindClientRequest gives nothing to call. For the
    // ignored codes it points to IgnoredServerMessage and is not null. DispatchServerMessage does
    // not read this field, since its switch names the handlers directly.
    PFN_MSGHANDLER pfnHandler; // server messages only
};

// The extern is needed because a const object at namespace scope would otherwise be local to the
// source file that defines it. The bound is left open, as the number of entries is known only
// where the table is expanded; sizeof and std::size therefore do not work on this declaration, and
// a loop has to use g_nMsgCatalogueCount.
extern const MsgCatalogueEntry g_aMsgCatalogue[];
// Counts entries and not rows, so a BOTH row adds two. Valid indexes run from 0 to one less than
// this value.
extern const int g_nMsgCatalogueCount;

// Returns null when the code has no request entry, even if the server uses the number: 1099 gives
// null, while 1106 gives TSMSG_JOIN_GAME with its 102 bytes. The pointer leads into the constant
// table, so it stays valid for the whole run and must not be freed.
const MsgCatalogueEntry* FindClientRequest(int16_t nCode);
// The same search in the other direction: 1106 gives TSMSG_CHARACTER_CREATED and 1041 gives null.
// A found entry does not mean that the message has an effect, since the ignored codes have entries
// too; comparing pfnHandler with IgnoredServerMessage tells them apart.
const MsgCatalogueEntry* FindServerMessage(int16_t nCode);

// Reads the code of the payload's header and calls that code's handler. Returns the handler called
// (IgnoredServerMessage for 1297 and 1588), or null for a payload without a code or an unknown code.
PFN_MSGHANDLER DispatchServerMessage(const BYTE* pPayload, int nLength);
