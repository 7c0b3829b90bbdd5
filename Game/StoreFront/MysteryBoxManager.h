#pragma once
// cMysteryBoxManager in its least form so far: the singleton, the static event raised once the
// mystery-box prize popup has been hidden, and the briefcases found in a run, counted and handed
// over after it. Drawing and showing the prizes come with the store front. Main thread.

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cMysteryBoxManager : OrvexEngine::MonoBehaviour
{
    int32_t m_iDelayedBoxes = 0;      // briefcases collected since the last hand-over
    float m_fShowPopupDelay = 0.0f;   // seconds left before the inventory is looked at

    static cMysteryBoxManager* s_Instance;
    static cMysteryBoxManager* GetInstance() { return s_Instance; }

    static cStaticEvent<> OnMysteryRewardDismissed;

    void AddDelayedMysteryBox() { ++m_iDelayedBoxes; }
    // Gives the counted briefcases as "Mystery_Box" for free and adds them to the picked-up
    // statistic in all periods; in every case clears the count and sets the popup delay. The
    // purchased flag is not used (every caller passes false).
    void ProcessDelayedMysteryBoxes(bool purchased, float delay);

    static void RegisterManagedClass();
};
