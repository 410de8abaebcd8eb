#include "world/items/Item.h"

#include <cstdio>
#include <cstring>

#include "world/objects/MyPlayer.h"

namespace {

// "%s(%d개)" in code page 949.
const char kCountFormat[] = "%s(%d\xB0\xB3)";

}  // namespace

CItem::CItem() : CWorldObject(OT_ITEM, 0, 0), m_nSlot(-1)
{
    m_ItemData.Reset();
}

CItem::CItem(const ItemData& data) : CWorldObject(OT_ITEM, 0, 0), m_nSlot(-1), m_ItemData(data) {}

const uint8_t* CItem::GetRecord() const
{
    return g_pItemTable ? g_pItemTable->GetRecordOfCode(m_ItemData.m_wCode) : nullptr;
}

const ItemGraphic* CItem::GetItemObject() const
{
    return g_pItemTable ? g_pItemTable->GetGraphicOfCode(m_ItemData.m_wCode) : nullptr;
}

int CItem::GetPrice() const
{
    const uint8_t* record = GetRecord();
    if (!record) return 0;
    return int32_t(ReadLE32(record + g_ItemRecordLayouts[GetItemCategory(m_ItemData.m_wCode)].m_wPrice));
}

void CItem::GetName(char* pBuffer, size_t size, BOOL bBare) const
{
    if (!pBuffer || !size) return;
    pBuffer[0] = 0;
    const uint8_t* record = GetRecord();
    if (!record) return;
    const int category = GetItemCategory(m_ItemData.m_wCode);
    const ItemRecordLayout& layout = g_ItemRecordLayouts[category];

    // The name field need not be terminated within its size.
    char name[40] = {};
    const char* field = reinterpret_cast<const char*>(record + layout.m_wName);
    std::memcpy(name, field, strnlen(field, layout.m_wNameSize));

    const int count = int32_t(m_ItemData.m_dwCount);
    bool bWithCount = false;
    if (category == ITEM_CAT_GENERAL) {
        if (GetItemIndex(m_ItemData.m_wCode) == 0) {
            std::snprintf(pBuffer, size, "%d %s", count, name);  // gold
            return;
        }
        bWithCount = !bBare && record[layout.m_sStackable] != 0;
    } else if (category == ITEM_CAT_CONSUMABLE) {
        bWithCount = !bBare && count > 0;
    }
    if (bWithCount)
        std::snprintf(pBuffer, size, kCountFormat, name, count);
    else
        std::snprintf(pBuffer, size, "%s", name);
}

void CItem::AppendUpgradeLevel(char* pBuffer, size_t size, int extra) const
{
    if (!pBuffer || !size || !GetRecord()) return;
    const int category = GetItemCategory(m_ItemData.m_wCode);
    if (category != ITEM_CAT_WEAPON && category != ITEM_CAT_ARMOUR) return;
    int level = GetUpgradeLevel() + extra;
    if (level <= 0) return;
    size_t len = strnlen(pBuffer, size);
    if (len + 1 >= size) return;
    std::snprintf(pBuffer + len, size - len, " + %d", level);
}

int CItem::GetDelay() const
{
    const uint8_t* record = GetRecord();
    if (!record || GetItemCategory(m_ItemData.m_wCode) != ITEM_CAT_WEAPON) return 0;
    return int32_t(ReadLE32(record + AttackBody::SPEED));
}

int CItem::GetMagic() const
{
    const uint8_t* record = GetRecord();
    if (!record || GetItemCategory(m_ItemData.m_wCode) != ITEM_CAT_WEAPON) return -1;
    return ReadLE16(record + AttackBody::MAGIC);
}

int CItem::GetSound(uint16_t offset) const
{
    const uint8_t* record = GetRecord();
    return record ? int16_t(ReadLE16(record + offset)) : -1;
}

void CItem::PlayInvenSound() const
{
    if (!GetRecord()) return;
    int sound = GetSound(g_ItemRecordLayouts[GetItemCategory(m_ItemData.m_wCode)].m_wInvenSound);
    if (sound != -1 && g_pItemServices) g_pItemServices->PlayEffect(sound);
}

int CItem::GetDropSound() const
{
    if (!GetRecord()) return -1;
    return GetSound(g_ItemRecordLayouts[GetItemCategory(m_ItemData.m_wCode)].m_wDropSound);
}

void CItem::PlayDropSound(int nCellX, int nCellY) const
{
    PlaySoundAtCell(GetDropSound(), nCellX, nCellY);
}
