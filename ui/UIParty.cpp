#include "ui/UIParty.h"

int g_nRequestedPartyTab = -1;
