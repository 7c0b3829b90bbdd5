#pragma once
// The run's game manager and its boosts manager, in their least form so far: the singleton, the
// boosts manager and the audio manager it refers to, the audio settings, the run's mode, pause
// flags, continues and streak and mission-set distances, and which boost runs (state that tests
// set; nothing drives a run yet). The streak closers and the mission-distance reset write down
// each call and zero their distances; folding the streaks into the statistics comes with the run.

#include "ScriptApi/EngineObjects.h"

#include <string>
#include <vector>

struct cAudioManager;

enum eBoosts : int
{
    BOOST_MAGNET = 0,
    BOOST_JETPACK = 1,
    BOOST_SLOMO = 2,
    BOOST_CLOAK = 3,
    BOOST_MULTIPLIER = 4,
    BOOST_COUNT = 5,
};

struct cBoostsManager : OrvexEngine::MonoBehaviour
{
    int32_t m_ActiveBoost = BOOST_COUNT; // BOOST_COUNT: none

    // The boost of that kind is the one running.
    bool IsBoostActive(eBoosts boost) const { return boost != BOOST_COUNT && m_ActiveBoost == boost; }

    static void RegisterManagedClass();
};

struct cGameManager : OrvexEngine::MonoBehaviour
{
    cBoostsManager* m_BoostsManager = nullptr;
    cAudioManager* m_AudioManager = nullptr;
    bool m_bMusicEnabled = true;
    bool m_bSoundEnabled = true;
    bool m_bGamePaused = false;
    bool m_bRunnerMode = false;
    bool m_bGamePausedByPlayer = false;
    bool m_bGamePausedByTutorial = false;
    int32_t m_ContinueUsed = 0;
    int32_t m_PaidContinuesUsed = 0;
    float m_fDistancePerRunNoJump = 0.0f;
    float m_fDistancePerRunNoSlide = 0.0f;
    float m_fDistancePerRunNoGems = 0.0f;
    float m_fDistancePerRunNoGadgets = 0.0f;
    float m_fDistancePerMissionSet = 0.0f;
    float m_fDistanceJunglePerMissionSet = 0.0f;
    float m_fDistanceBasePerMissionSet = 0.0f;
    float m_fDistanceTownPerMissionSet = 0.0f;
    float m_fDistanceSnowPerMissionSet = 0.0f;

    static cGameManager* s_Instance;
    static cGameManager* GetInstance() { return s_Instance; }

    bool IsRunnerMode() const { return m_bRunnerMode; }
    bool IsGamePaused() const { return m_bGamePaused; }
    // Each closes one streak of the run (no gadgets, gems, sliding, jumping): written down as
    // "GadgetUsedStats" and so on, the streak distance zeroed.
    void GadgetUsedStats();
    void GemCollectedStats();
    void SlidStats();
    void JumpedStats();
    // The five mission-set distances to 0; written down as "ResetMissionDistances".
    void ResetMissionDistances();

    // Every streak closer and distance reset called, in order (tests clear it).
    static std::vector<std::string>& Calls();

    static void RegisterManagedClass();
};
