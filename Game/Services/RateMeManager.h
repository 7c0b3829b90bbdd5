#pragma once
// The rate-me prompt: the scene singleton keeps the player's answer ("RateMeStatus"), the time of
// the last request ("RateMeLastAsked", UTC seconds) and the version last asked at
// ("RateMeP4Version"); it asks its rules component (on the same game object) whether to raise
// m_RequestRateMeAction, which the scene wires to the popup. A new version starts afresh.
// The game's rules count runs ("RateMeRulesGamesPlayed") and keep every run's score
// ("RateMeRulesAverageScore", decimal, ","-joined) while the player has not been asked.
// Each rules, score and show call is also written down in the prompt log, in call order.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine::Events
{
struct OrvexEvent;
}

enum eRateMeStatus : int32_t
{
    NOT_ASKED = -1,
    RATED = 0,
    DENIED = 1,
};

struct cRateMeRules;

// The rules' overridable operations (the managed classes have no C++ virtual functions): a
// subclass sets its table in its constructor; a null entry does nothing or answers false.
struct sRateMeRulesHooks
{
    void (*SetupRules)(cRateMeRules* self) = nullptr;
    void (*OnVersionUpgraded)(cRateMeRules* self) = nullptr;
    bool (*PassRulesForFirstRequest)(cRateMeRules* self) = nullptr;
    bool (*PassRulesForNewVersionRequest)(cRateMeRules* self) = nullptr;
    bool (*PassRulesForReRequest)(cRateMeRules* self) = nullptr;
};

struct cRateMeRules : OrvexEngine::MonoBehaviour
{
    const sRateMeRulesHooks* m_Hooks = nullptr;

    void SetupRules();
    void OnVersionUpgraded();
    bool PassRulesForFirstRequest();
    bool PassRulesForNewVersionRequest();
    bool PassRulesForReRequest();

    static void RegisterManagedClass();
};

struct cRateMeRules_Brisko : cRateMeRules
{
    int32_t m_TimeBetwenRequests = 86400;
    int32_t m_NumRunsBeforeFirstRequestAttempt = 3;
    int32_t m_ForcePromptAfterRunNo = 6;
    float m_ShowIfScoreIsBetterThanAverageByPercentage = 40.0f;
    Managed::List<int32_t>* m_AverageScores = nullptr;

    static constexpr const char* m_RunsMadeSinceInstallOrUpateKey = "RateMeRulesGamesPlayed";
    static constexpr const char* m_AverageScoresKey = "RateMeRulesAverageScore";

    cRateMeRules_Brisko();
    // The rules as the game's, or null when they are another kind (or none).
    static cRateMeRules_Brisko* From(cRateMeRules* rules);

    void IncrementRuns();
    void AddNewScore(int32_t score);
    // The points of the current game, when the run manager and the statistics exist.
    void AddNewScore();
    int32_t GetAverageScore();
    bool AreAnyPopupShowing();
    Managed::StringObject* SerialiseAverageScores();
    void DeserialiseAverageScores();
    int32_t GetRuns();

    static void RegisterManagedClass();
};

struct cRateMeManager : OrvexEngine::MonoBehaviour
{
    cRateMeRules* m_RateMeRules = nullptr;
    int32_t m_RateMeVersion = 0;
    int32_t m_Status = NOT_ASKED;
    int32_t m_RateMeLastAsked = 0;
    bool m_IsAppUpdate = false;
    Managed::StringObject* m_iOS_RateMe_Url_PreiOS7 = nullptr;
    Managed::StringObject* m_iOS_RateMe_Url = nullptr;
    OrvexEngine::Events::OrvexEvent* m_RequestRateMeAction = nullptr;

    static constexpr const char* m_RateMeVersionKey = "RateMeP4Version";
    static constexpr const char* m_RateMeStatusKey = "RateMeStatus";
    static constexpr const char* m_RateMeLastAskedKey = "RateMeLastAsked";

    static cRateMeManager* s_Instance;
    static cRateMeManager* GetInstance() { return s_Instance; }

    cRateMeManager();
    void Awake();
    void Start();
    void OnDestroy();
    void SetupRateMeManager();

    // The rules component of this game object (looked up when not found yet).
    cRateMeRules* GetRateMeRules();
    bool HasRatingBeenGiven() const { return m_Status == RATED; }
    bool HasRatingBeenDenied() const { return m_Status == DENIED; }
    bool IsWaitingToBeAsked() const { return m_Status == NOT_ASKED; }
    bool IsAppUpdate() const { return m_IsAppUpdate; }
    int32_t GetTimeLastAsked() const { return m_RateMeLastAsked; }
    int32_t GetTimeSinceLastAsked() const;
    void UpdateTimeAsked();
    void UpdateVersionAsked();
    void UpdateStatus(int32_t status);
    bool CheckRules();
    void ShowRateMePopup();
    void PlayerResponse_DoRateMe();
    void PlayerResponse_DontRateMe();
    Managed::StringObject* BuildRateMeURL();

    // The current UTC seconds since 1970 (the class library's clock, which tests fix).
    static int32_t UtcSecondsNow();

    static void RegisterManagedClass();
};

// The popup's buttons: each forwards to the rate-me singleton when there is one.
struct cRateMeButtonResponder : OrvexEngine::MonoBehaviour
{
    void DoRateMe();
    void DontRateMe();

    static void RegisterManagedClass();
};
