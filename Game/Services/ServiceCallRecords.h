#pragma once
// Whether the game keeps its records of what it asked its services and its run's scripts (the
// advert calls, the prompt calls, every analytics event, the Game Center batches, the ad front's
// native calls, the run's call log, the game, Facebook and store-profile managers' calls). Only
// tests read them, so they are off unless a test program turns them on: a player that plays or
// idles for hours keeps nothing of them. The platform kits' records follow the same switch
// (Platform/Foundation/CallRecords.h). Main thread.

bool AreServiceCallsRecorded();
void SetServiceCallsRecorded(bool recorded);
