#pragma once
// The internal calls of the scripts' Game Center platform: GameCenterPlatform's 18 (static, over
// GameCenterBridge::Get) and GcLeaderboard's 4 (its first field holds the GameCenterRequest).

// Adds the 22 calls above to the internal-call table.
void RegisterGameCenterInternalCalls();
