#pragma once
// The realtime GI manager's place in the player: the start-up load and every level load notify
// its clients, and the clean-up of all objects resets them. Each call does nothing while the GI
// module is down. Main thread only.

// Fills the level-integration, level-loading and clean-up hooks.
void InstallGIHooks();
