#pragma once
// The death variant a dying monster or monster form plays.

#include <cstdint>

class CGameObject;
class MonsterModel;

// The server's 1-based variant: the variant's model loads and a burst shows; a variant the kind
// lacks keeps the regular clip and is logged.
void StartDeathVariant(const CGameObject& object, MonsterModel* pModel, int8_t* pcVariant, int nVariant);
