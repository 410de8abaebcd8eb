#pragma once
// The protocol layer reaches the shell's globals (account state, configuration, scenes, message
// box, log, main window) through this host; start-up installs it.

void InstallShellNetHost();
// The world the object updates and the own character's messages change.
void InstallShellWorldHost();
