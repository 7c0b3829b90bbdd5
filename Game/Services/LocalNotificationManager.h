#pragma once
// The notification-permission prompt in its least form so far: the singleton (the first to wake),
// its rules that count the runs and scores they are told of, and the show call, which decides
// nothing yet and is written down in the prompt log ("ShowLocalNotificationRequestPopup").

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cLocalNotificationManagerRules_Brisko : Managed::ObjectHeader
{
    int32_t m_Runs = 0;
    int32_t m_Scores = 0;

    void IncrementRuns();
    void AddNewScore();

    static void RegisterManagedClass();
};

struct cLocalNotificationManager : OrvexEngine::MonoBehaviour
{
    cLocalNotificationManagerRules_Brisko* m_Rules = nullptr;

    static cLocalNotificationManager* s_Instance;
    static cLocalNotificationManager* GetInstance() { return s_Instance; }

    cLocalNotificationManager();
    void Awake();
    void OnDestroy();

    cLocalNotificationManagerRules_Brisko* GetLocalNotificationRules() const { return m_Rules; }
    void ShowLocalNotificationRequestPopup();

    static void RegisterManagedClass();
};
