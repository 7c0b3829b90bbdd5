#pragma once
// cUpgradeLevelProgress in its least form so far: the upgrade chain's level bar a sequential
// category refers to (the bar's display comes with the upgrade pages).

#include "ScriptApi/EngineObjects.h"

struct cUpgradeLevelProgress : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass();
};
