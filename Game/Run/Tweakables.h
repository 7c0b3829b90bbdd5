#pragma once
// cTweakables: the one place for the constants that shape a run (swipe length, lane-switch times,
// speeds, spawn distances, gem values, air-drop and slow-motion settings, shots, the mystery
// prize chances, the starting area). Each tunable is an instance field the scene sets and a static
// the game reads; the instance values are copied into the statics at Start and again after each
// update of the remote set "tweakables". The first copy lives for the whole process; a later copy
// destroys itself as it wakes. Main thread only.

#include "Game/Run/GameManager.h"
#include "Game/StoreFront/eMysteryPrizes.h"
#include "Game/StoreFront/eRunner.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

struct cRemoteData;

// The per-environment maximum speeds' index: the run's environment counter, so the order in
// which a run passes through the environments.
enum class eSpeedPerEnvironment : int32_t
{
    JUNGLE_1_MAX_SPEED = 0,
    BASE_1_MAX_SPEED = 1,
    TOWN_1_MAX_SPEED = 2,
    BASE_2_MAX_SPEED = 3,
    SNOW_1_MAX_SPEED = 4,
    BASE_3_MAX_SPEED = 5,
    COUNT = 6,
};
void RegisterManagedClass(eSpeedPerEnvironment*);
inline constexpr int32_t kSpeedPerEnvironmentCount = 6;
inline constexpr const char* kSpeedPerEnvironmentNames[kSpeedPerEnvironmentCount] = {
    "JUNGLE_1_MAX_SPEED", "BASE_1_MAX_SPEED", "TOWN_1_MAX_SPEED", "BASE_2_MAX_SPEED", "SNOW_1_MAX_SPEED", "BASE_3_MAX_SPEED",
};

struct cTweakables : OrvexEngine::MonoBehaviour
{
    // The screen width the plain swipe length is meant for; wider screens need more.
    static constexpr float kSwipeReferenceWidth = 750.0f;

    // Set in the scene (and by the remote set).
    float tweakMinimalSwipeLength = 40.0f;
    float m_TweakLaneSwitchTime = 0.2f;
    float tweakJetpackLaneSwitchTime = 0.4f;
    bool tweakRunnerCollsionsDisabled = false;
    float tweakRunnerAcceleration = 0.185f;
    Managed::Array<float>* tweakMaximumSpeedPerEnvironment = nullptr; // six zeros
    float tweakRunnerMaximumSpeed = 28.0f;
    float tweakStartSpeed = 16.0f;
    int32_t tweakNoFallingTreesUntil = 800;
    int32_t tweakTransitionToBaseAfter = 1158;
    int32_t tweakPickupSpwanDistance = 700;
    int32_t tweakDailyLetterSpawnDistance = 5;
    float tweakJetpackSpeed = 40.0f;
    int32_t tweakBoostSpawned = BOOST_COUNT; // an eBoosts; BOOST_COUNT: not forced
    int32_t tweakBoostSpawnedLevel = 0;
    float tweakAirDropSpeed = 85.0f;
    int32_t tweakScorePerMeter = 5; // never copied: the static keeps its own
    int32_t tweakDifficultyLevelForRedGems = 3;
    int32_t tweakDifficultyLevelForBlueGems = 5;
    float tweakScorePerShotPistolDefault = 10.0f;
    float tweakTurnAnimationBlendSpeed = 4.0f;
    float tweakAirDropButtonTime = 2.5f;
    float tweakCameraFollowDelay = 0.1f;
    float tweakCameraCatchUpSpeed = 0.2f;
    float tweakSlideTime = 0.7f;
    float tweakAirdropScreenFlashTime = 0.25f;
    int32_t tweakNumberOfShots = 15;
    eEnvironment m_StartEnvironment = eEnvironment::JUNGLE; // follows the static after a remote update
    float tweakSloMoSpeed = 0.5f;
    float tweakGadgetYPosition = 1.0f;
    int32_t tweakMysteryBoxMinDist;
    int32_t tweakMysteryBoxMaxDist;
    int32_t tweakMysteryBoxCollectedRunWait;
    int32_t tweakMysteryBoxSpawnedRunWait;
    Managed::Array<float>* mysteryBoxPrizePercentages; // at construction the static table itself
    Managed::StringObject* m_RemoteDataCRCName;         // "tweakables"
    eRunner m_SelectedCharacter = Brisko;
    bool displayTweakables = false;
    bool bChangeCharacter = false;
    int32_t PageNumber = 0;

    // What the game reads.
    static inline float m_fMinimalSwipeLength = 40.0f; // after Start a squared length in squared pixels
    static inline float m_fLaneSwitchTime = 0.2f;
    static inline float m_fJetpackLaneSwitchTime = 0.4f;
    static inline bool m_bRunnerCollisionsDisabled = false;
    static inline float m_fRunnerAcceleration = 0.185f;
    static inline Managed::Array<float>* m_MaximumSpeedPerEnvironment = nullptr; // six zeros
    static inline float m_fRunnerMaximumSpeed = 28.0f;
    static inline float m_fRunnerStartSpeed = 16.0f;
    static inline int32_t m_NoFallingTreesUntil = 800;
    static inline int32_t m_TransitionToBaseAfter = 1158;
    static inline int32_t m_PickupSpawnDistance = 700;
    static inline int32_t m_DailyLetterSpawnDistance = 5;
    static inline float m_fJetpackSpeed = 40.0f;
    static inline int32_t m_BoostSpawned = BOOST_COUNT; // an eBoosts
    static inline int32_t m_BoostLevel = 0;
    static inline float m_fAirDropSpeed = 85.0f;
    static inline int32_t m_ScorePerMeter = 5;
    static inline int32_t m_DifficultyLevelForRedGems = 3;
    static inline int32_t m_DifficultyLevelForBlueGems = 5;
    static inline float m_ScorePerShotPistolDefault = 10.0f;
    static inline float m_TurnAnimationBlendSpeed = 4.0f;
    static inline float m_fAirDropButtonTime = 2.5f;
    static inline float m_CameraFollowDelay = 0.1f;
    static inline float m_CameraCatchUpSpeed = 0.2f;
    static inline float m_fSlideTime = 0.7f;
    static inline float m_fAirdropScreenFlashTime = 0.25f;
    static inline int32_t m_NumberOfShots = 15;
    static inline eEnvironment m_StartInEnvironment = eEnvironment::JUNGLE;
    static inline float m_fSloMoSpeed = 0.5f;
    static inline float m_fGadgetYPosition = 1.0f;
    static inline int32_t m_MysteryBoxMinDist = 500;
    static inline int32_t m_MysteryBoxMaxDist = 3000;
    static inline int32_t m_MysteryBoxCollectedRunWait = 3;
    static inline int32_t m_MysteryBoxSpawnedRunWait = 1;
    static inline Managed::Array<float>* m_MysteryBoxPrizePercentages = nullptr; // by eMysteryPrizes
    // Only the remote set changes these.
    static inline int32_t m_WhiteGemsScore = 20;
    static inline int32_t m_BlueGemsScore = 40;
    static inline int32_t m_RedGemsScore = 60;
    static inline int32_t m_GemsPerWhiteGem = 1;
    static inline int32_t m_GemsPerBlueGem = 2;
    static inline int32_t m_GemsPerRedGem = 3;
    static inline bool m_FreeContinueAvailable = false;
    static inline bool m_bCreated = false; // a copy already exists

    // Calls of UpdateStartingAreas, counted for the save data's tests.
    static inline int s_StartingAreaUpdates = 0;

    cTweakables();

    void Awake();
    void Start();
    // Copies the instance values into the statics again (after a remote update).
    void UpdateTweakables();
    // Applies the remote set named m_RemoteDataCRCName; any other set changes nothing.
    void RemoteDataProcessed(cRemoteData* remoteData, Managed::StringObject* crcName);

    // A squared length in squared pixels, for comparing with squared swipe lengths.
    static float GetMinimalSwipeLength() { return m_fMinimalSwipeLength; }
    static float GetRunnerStartSpeed() { return m_fRunnerStartSpeed; }
    // The maximum speed for the run's environment counter; past the table, m_fRunnerMaximumSpeed.
    static float GetMaximumSpeed();
    // Stores the area under "backup_starting_area".
    static void SetStartingArea(eEnvironment area);
    // The area stored under "backup_starting_area" (the one to start in while the store cannot
    // say which is equipped); JUNGLE without the key.
    static eEnvironment GetBackupStartingArea();
    // "backup_starting_area" from the first equipped starting-area item (none: unchanged);
    // nothing without a started store or while it waits for its sync. Called after the player's
    // record is saved.
    static void UpdateStartingAreas();

    static void RegisterManagedClass();

private:
    // Start's and UpdateTweakables' shared part: the clamp, the copies and the speed table.
    void CopyToStatics();
};
