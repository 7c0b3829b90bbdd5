#pragma once
// cAchievementManager: the save-data component of the achievements. It keeps each achievement's
// progress (0 to 100 percent) in its record, remembers in memory which ones changed since the last
// report and reports those to Game Center in one batch. An achievement outside 0 to 25 is a
// caller's error: it raises System.IndexOutOfRangeException and changes nothing.

#include "Game/Progression/SaveDataComponent.h"
#include "Game/Progression/eAchievements.h"

struct cSaveDataAchievements;

struct cAchievementManager : cSaveDataComponent
{
    Managed::Array<bool>* m_bAchievementChanged = nullptr; // [ACHIEVEMENT_COUNT], not saved

    static cAchievementManager* m_sInstance;
    static cAchievementManager* GetInstance() { return m_sInstance; }
    cSaveDataAchievements* GetSaveData() const;

    void Awake();
    // A record of all zeros when the component has none of its class.
    void Load();
    // progress 0 to 1 (clamped); stored and flagged only when it differs; forceSubmit reports at once.
    void SetAchievementProgress(eAchievements achievement, float progress, bool forceSubmit);
    // Hands every flagged achievement (id -> percent) to the Game Center manager, also none.
    void SubmitAchievements();
    void ObjectToSaveData(cSaveData* record);

    static void RegisterManagedClass();
};
