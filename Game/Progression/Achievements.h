#pragma once
// cAchievements: the Game Center identifiers of the achievements, by eAchievements (27 entries,
// the last "invalid").

#include "Game/Progression/eAchievements.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
struct StringObject;
}

struct cAchievements : Managed::ObjectHeader
{
    static constexpr int kIDCount = ACHIEVEMENT_COUNT + 1;
    // Made on first use; entry i is the id of achievement i.
    static Managed::Array<Managed::StringObject*>* achievementIDs();

    static void RegisterManagedClass();
};
