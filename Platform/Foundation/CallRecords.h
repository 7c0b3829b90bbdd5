#pragma once
// The one switch for the records of calls that only tests read: the game's service and run call
// logs, the platform kits' call lists (analytics, social network, Game Center), the addresses the
// application was asked to open. Off in the player, so nothing grows for as long as it runs; a test
// program turns it on before its tests start. Main thread writes; any thread reads.

namespace Foundation
{
bool AreCallRecordsKept();
void SetCallRecordsKept(bool kept);
} // namespace Foundation
