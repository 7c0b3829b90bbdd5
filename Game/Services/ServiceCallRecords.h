#pragma once
// Whether the game keeps its records of what it asked its services (the advert calls, the prompt
// calls, every analytics event, the Game Center batches and the ad front's native calls). Only
// tests read them, so they are off unless a test program turns them on: a player that idles on the
// hub for hours keeps nothing of them. Main thread.

bool AreServiceCallsRecorded();
void SetServiceCallsRecorded(bool recorded);
