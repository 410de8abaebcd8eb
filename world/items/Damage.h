#pragma once
// Floating damage numbers; they come with the damage manager's own work.

class CDamageManager {
public:
    CDamageManager() = default;
};

extern CDamageManager* g_pDamageManager;
