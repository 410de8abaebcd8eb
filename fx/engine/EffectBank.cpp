#include "fx/engine/EffectBank.h"

CEffectBank* g_pEffectBank = nullptr;
