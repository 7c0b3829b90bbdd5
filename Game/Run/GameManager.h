#pragma once
// The run's game manager and its boosts manager, in their least form so far: the singleton, the
// boosts manager and the audio manager it refers to, the music setting and which boost runs (state
// that tests set; nothing drives a run yet).

#include "ScriptApi/EngineObjects.h"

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

    static cGameManager* s_Instance;
    static cGameManager* GetInstance() { return s_Instance; }

    static void RegisterManagedClass();
};
