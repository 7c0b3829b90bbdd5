#pragma once
// The game's audio manager in its least form so far: the sounds the UI and the run ask for, the
// music and sound switches, the music track, the ambient area and the resets, recorded (the last call and a count of each) for the callers' tests; playing
// them comes with the game's audio.

#include "Game/StoreFront/eRunner.h"
#include "Game/World/WorldEnums.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

// The sound table's ids the UI and the run play (the rest come with the game's audio).
enum eSound : int32_t
{
    AIRDROP = 0,
    AIRDROP_WIND_LOOP = 1,
    LASER_DEATH = 2,
    METAL_JUMP = 3,
    PICK_UP_COLLECTED = 4,
    SLOW_MO_TRANSITION = 5,
    SLOW_MO_TRANSIITON_OUT = 6,
    WATER_SPLASH = 7,
    DIRT_JUMP = 8,
    COUNTER_TICK = 9,
    COUNTER_GO = 10,
    EXPLOSION_LARGE = 11,
    JETPACK_END = 12,
    MAGNET_LOOP = 13,
    ADULT_SHOT_1 = 14,
    ADULT_SHOT_2 = 15,
    ADULT_SHOT_3 = 16,
    RESURRECTION = 17,
    KID_SHOT_1 = 18,
    KID_SHOT_2 = 19,
    KID_SHOT_3 = 20,
    METAL_CRASH_1 = 24,
    METAL_CRASH_2 = 25,
    METAL_CRASH_3 = 26,
    METAL_CRASH_4 = 27,
    RICOCHET_1 = 28,
    RICOCHET_2 = 29,
    RICOCHET_3 = 30,
    RICOCHET_4 = 31,
    UI_BACK = 32,
    UI_BUTTON_PRESS = 33,
    UI_CONFIRM = 34,
    UI_MENU_SWIPE = 36,
    UI_PURCHASE = 38,
    UI_TRANSITION = 39,
    UI_WEEKLY_TOURNAMENT_WIN = 42,
    BASE_KLAXON_ALARM = 47,
    JETPACK_LOOP = 48,
    SWIPE_IN_AIR = 49,
    SWIPE_IN_SLIDE = 50,
    JUNGLE_SLIDE = 51,
    BASE_SLIDE = 52,
    TOWN_LAND = 53,
    DEFUALT_LAND = 54,
    BASE_LAND = 55,
    WHEELCHAIR_SLIDE = 56,
    WHEELCHAIR_JUMP = 57,
    WHEELCHAIR_LOOP = 58,
    SLO_MO_LOOP = 59,
    DRONE_ACTIVATE = 60,
    DRONE_ACTIVE_LOOP = 61,
    DRONE_COLLISION = 62,
    DRONE_DEATH_LOOP = 63,
    DRONE_JUMP_LAND = 64,
    DRONE_SHIFT_LANE = 65,
    DRONE_SLIDE = 66,
    DRONE_TURN = 67,
};
void RegisterManagedClass(eSound*);

struct cAudioManager : OrvexEngine::MonoBehaviour
{
    // No delay: the scripts pass none (a negative delay stands for it).
    static constexpr float kNoDelay = -1.0f;

    // Recorded calls (run-time state).
    int32_t m_SoundsPlayed = 0;
    int32_t m_LastSound = -1;
    float m_LastSoundDelay = kNoDelay;
    bool m_LastSoundAllowedDuplicates = false;
    bool m_bMusicOn = true;
    int32_t m_MusicToggles = 0;
    int32_t m_MusicFades = 0;
    bool m_LastFadeIn = false;
    float m_LastFadeLength = 0.0f;

    // What the run asked for last (run-time state); -1: nothing yet.
    int32_t m_LastMusic = -1;
    int32_t m_LastStoppedSound = -1;
    bool m_bSoundOn = true;
    bool m_bInGameSoundsOn = true;
    eEnvironment m_AmbientEnvironment = eEnvironment::NOT_SET;
    int32_t m_ResetGameCalls = 0;
    int32_t m_CharacterSoundReloads = 0;
    // The runner's own sounds, counted (run-time state).
    int32_t m_GemSounds = 0;
    int32_t m_CharacterLandSounds = 0;
    int32_t m_CharacterDrowningSounds = 0;

    // Registers itself with the game manager.
    void Start();
    void TryPlaySound(eSound sound, float delay, bool allowDuplicates);
    void StopSound(eSound sound, bool bFadeOut);
    void PlayMusic(eMusic music);
    void ToggleMusic(bool bEnabled);
    void ToggleSound(bool bEnabled);
    void ToggleInGameSounds(bool bEnabled);
    void FadeMusic(bool fadeIn, float lengthInSeconds);
    void ChangeAmbient(eEnvironment env);
    void ResetGame();
    void ReloadCharacterSounds(bool bKid, bool bMale, eRunner runner);
    // The current character's voices and steps (recorded: a count of each).
    int32_t m_CharacterJumpSounds = 0;
    int32_t m_CharacterImpactSounds = 0;
    int32_t m_CharacterFallSounds = 0;
    int32_t m_FootstepSounds = 0;
    void PlayCharacterJumpSound() { ++m_CharacterJumpSounds; }
    void PlayCharacterImpactSound() { ++m_CharacterImpactSounds; }
    void PlayCharacterFallSound() { ++m_CharacterFallSounds; }
    void PlayFootstepSound() { ++m_FootstepSounds; }
    void PlayGemSound() { ++m_GemSounds; }
    void PlayCharacterLandSound() { ++m_CharacterLandSounds; }
    void PlayCharacterDrowningSound() { ++m_CharacterDrowningSounds; }

    static void RegisterManagedClass();
};
