#pragma once
// The weekly tournament's game side: the prize table (cWeeklyTournamentRewards), the manager that
// outside runs and once per launch raises its scene event when weekly results wait and the player
// is on Facebook, decides the prize for a place and pays it (cWeeklyTournamentManager), the
// component that opens the results popup by name (cShowWeeklyTournaments) and the countdown
// of the week's time left (cWeeklyTournamentCountdown). The results live in the social layer;
// nothing here is saved. Main thread.

#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine::Events
{
struct OrvexEvent;
}

// One prize of the table (a serializable record set in the scene).
struct cWeeklyTournamentRewards : Managed::ObjectHeader
{
    int32_t m_MinPlayersNeeded = 3;
    int32_t m_MyPositionNeeded = 1;
    Managed::StringObject* m_KestroItemToGive; // "currency_gems"
    int32_t m_NumItemsToGive = 1;
    int32_t m_RewardPriority = 0;

    cWeeklyTournamentRewards();
    static cWeeklyTournamentRewards* New(int minPlayers, int position, const char* item, int amount, int priority);

    bool ShouldRewardBeGiven(int myPos, int numPlayers, int currentPriority) const;
    void GetRewardDetails(Managed::StringObject*& item, int& amount, int& priority) const;

    static void RegisterManagedClass();
};

struct cWeeklyTournamentManager : OrvexEngine::MonoBehaviour
{
    static constexpr const char* kShownPreference = "WeeklyTournamentShown";

    static cWeeklyTournamentManager* m_Instance;
    static cWeeklyTournamentManager* GetInstance() { return m_Instance; }

    // Set in the scene.
    Managed::StringObject* m_LeaderboardName; // "Main"
    float m_CheckFrequency = 3.0f;
    Managed::Array<cWeeklyTournamentRewards*>* m_WeeklyTournamentRewards = nullptr;
    OrvexEngine::Events::OrvexEvent* m_ShowPopup;
    // Run-time state.
    float m_Timer = 0.0f;
    int32_t m_MinNumberOfPlayersNeeded = 1;
    Managed::StringObject* m_CurrentRewardKestroID; // ""
    int32_t m_CurrentRewardAmount = 0;
    Managed::StringObject* m_ShownKey; // the preference's key, made once

    cWeeklyTournamentManager();

    void Awake();
    // Times the first check for the first Update, finds the table's smallest player count and
    // clears the preference, so the popup is offered again after every launch.
    void Start();
    void Update();

    int GetMinNumberOfPlayersNeededForReward() const { return m_MinNumberOfPlayersNeeded; }
    // Decides and stores the prize for that place; true when there is one to pay.
    bool GiveAward(int myPosition, int numPlayers, Managed::StringObject*& itemId, int& amount);
    // Pays the stored prize once: it is cleared when paid.
    void ActuallyGiveReward();
    // Forgets a decided prize (a new results popup decides afresh).
    void ClearCurrentReward();

    static void RegisterManagedClass();
};

struct cShowWeeklyTournaments : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_PopupToShow;     // ""
    Managed::StringObject* m_LeaderboardName; // "Main"

    cShowWeeklyTournaments();
    void Update();

    static void RegisterManagedClass();
};

struct cWeeklyTournamentCountdown : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_TimeFormat; // "{0:D2}:{1:D2}:{2:D2}:{3:D2}"
    bool m_ShowDays = true;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TimerText;
    Managed::StringObject* m_TimeLeft; // ""
    int32_t m_SecondsLeft = -1;        // last shown; -1 before the first

    cWeeklyTournamentCountdown();
    void Update();
    // The format filled for that many seconds: (days, hours, minutes, seconds), or without days
    // (days x 24 + hours, minutes, seconds).
    static Managed::StringObject* FormatTimeLeft(Managed::StringObject* format, bool showDays, int seconds);

    static void RegisterManagedClass();
};
