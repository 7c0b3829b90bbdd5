#pragma once
// cMissionEndGameChecks: the end-of-run steps, bound to the UI in scene data. PauseExit folds the
// run's statistics into the all-time values and high scores, updates the missions and the
// achievements, hands over the briefcases found in the run and saves, each step after the one
// before (the missions read the all-time values just raised). EndGameAnalytics logs the run's
// "Results" event. Main thread.

#include "ScriptApi/EngineObjects.h"

struct cMissionEndGameChecks : OrvexEngine::MonoBehaviour
{
    void PauseExit();
    void EndGameStatsUpdate();
    void EndGameMissionsUpdate();
    void EndGameAchievementsUpdate();
    void EndGameAnalytics();

    static void RegisterManagedClass();
};
