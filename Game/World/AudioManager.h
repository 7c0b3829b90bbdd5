#pragma once
// cAudioManager: every sound effect, the music and the ambience of the game go through this one
// scene component. It makes a fixed set of channels (audio sources on child objects) at wake, loads
// the common sounds and the music from the resources, plays sounds by identifier without cutting
// off a looping one, delays and fades them, chains the run music from track to track without a
// gap, cross-fades the ambience when the environment changes and applies the music and sound
// switches. Main thread only.
//
// Beside that it writes down what it was asked (the last call and a count of each): the run's and
// the UI's tests read those records (the voices, gem notes and footsteps are counted too).
//
// The runner is voiced by character kind (man, woman, the queen, boy, girl) and, for the adults,
// by whether the run is in the base; only the current character's voice sets are loaded. Gems ring
// up and down a 15-note scale while they come in quick succession; steps sound the ground of the
// environment.

#include "Game/StoreFront/eRunner.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cIngameSound;

// The sound table: the common sounds (0 to 67), then the character voices; values are stored in
// scenes and prefabs and never change.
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
    CRATE_DESTRUCTION_1 = 21,
    CRATE_DESTRUCTION_2 = 22,
    CRATE_DESTRUCTION_3 = 23,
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
    UI_ITEM_BOUGHT = 35,
    UI_MENU_SWIPE = 36,
    UI_PLAY_BUTTON_PRESSED = 37,
    UI_PURCHASE = 38,
    UI_TRANSITION = 39,
    UI_SCORE_COUNT_UP = 40,
    UI_EQUIP = 41,
    UI_WEEKLY_TOURNAMENT_WIN = 42,
    TREE_EXPLOSION = 43,
    TREE_FALL = 44,
    FALLING_ROCKS_IMPACT = 45,
    RUMBLE_LOOP = 46,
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
    END_OF_COMMON_SOUNDS = 68,
    CHARACTER_FEMALE_DEATH_FALL_1 = 69,
    CHARACTER_FEMALE_DEATH_FALL_2 = 70,
    CHARACTER_FEMALE_DEATH_FALL_1_BASE = 71,
    CHARACTER_FEMALE_DEATH_FALL_2_BASE = 72,
    CHARACTER_FEMALE_DEATH_IMPACT_1 = 73,
    CHARACTER_FEMALE_DEATH_IMPACT_2 = 74,
    CHARACTER_FEMALE_DEATH_IMPACT_1_BASE = 75,
    CHARACTER_FEMALE_DEATH_IMPACT_2_BASE = 76,
    CHARACTER_FEMALE_DROWNING_1 = 77,
    CHARACTER_FEMALE_DROWNING_2 = 78,
    CHARACTER_FEMALE_JUMP_1 = 79,
    CHARACTER_FEMALE_JUMP_2 = 80,
    CHARACTER_FEMALE_JUMP_3 = 81,
    CHARACTER_FEMALE_JUMP_1_BASE = 82,
    CHARACTER_FEMALE_JUMP_2_BASE = 83,
    CHARACTER_FEMALE_JUMP_3_BASE = 84,
    CHARACTER_FEMALE_LAND_1 = 85,
    CHARACTER_FEMALE_LAND_2 = 86,
    CHARACTER_FEMALE_LAND_3 = 87,
    CHARACTER_FEMALE_LAND_1_BASE = 88,
    CHARACTER_FEMALE_LAND_2_BASE = 89,
    CHARACTER_FEMALE_LAND_3_BASE = 90,
    CHARACTER_MALE_DEATH_FALL_1 = 91,
    CHARACTER_MALE_DEATH_FALL_2 = 92,
    CHARACTER_MALE_DEATH_FALL_1_BASE = 93,
    CHARACTER_MALE_DEATH_FALL_2_BASE = 94,
    CHARACTER_MALE_DEATH_IMPACT = 95,
    CHARACTER_MALE_DEATH_IMPACT_BASE = 96,
    CHARACTER_MALE_DROWNING_1 = 97,
    CHARACTER_MALE_DROWNING_2 = 98,
    CHARACTER_MALE_JUMP_1 = 99,
    CHARACTER_MALE_JUMP_2 = 100,
    CHARACTER_MALE_JUMP_3 = 101,
    CHARACTER_MALE_JUMP_1_BASE = 102,
    CHARACTER_MALE_JUMP_2_BASE = 103,
    CHARACTER_MALE_JUMP_3_BASE = 104,
    CHARACTER_MALE_LAND_1 = 105,
    CHARACTER_MALE_LAND_2 = 106,
    CHARACTER_MALE_LAND_3 = 107,
    CHARACTER_MALE_LAND_1_BASE = 108,
    CHARACTER_MALE_LAND_2_BASE = 109,
    CHARACTER_MALE_LAND_3_BASE = 110,
    CHARACTER_QUEEN_CRASH_1 = 111,
    CHARACTER_QUEEN_CRASH_2 = 112,
    CHARACTER_QUEEN_CRASH_3 = 113,
    CHARACTER_QUEEN_DROWNING_1 = 114,
    CHARACTER_QUEEN_DROWNING_2 = 115,
    CHARACTER_QUEEN_DROWNING_3 = 116,
    CHARACTER_QUEEN_FALL_1 = 117,
    CHARACTER_QUEEN_FALL_2 = 118,
    CHARACTER_QUEEN_FALL_3 = 119,
    CHARACTER_QUEEN_JUMP_1 = 120,
    CHARACTER_QUEEN_JUMP_2 = 121,
    CHARACTER_QUEEN_JUMP_3 = 122,
    CHARACTER_BRISKO_JR_DEATH_FALL_1 = 123,
    CHARACTER_BRISKO_JR_DEATH_FALL_2 = 124,
    CHARACTER_BRISKO_JR_DEATH_FALL_3 = 125,
    CHARACTER_BRISKO_JR_DEATH_IMPACT_1 = 126,
    CHARACTER_BRISKO_JR_DEATH_IMPACT_2 = 127,
    CHARACTER_BRISKO_JR_DEATH_IMPACT_3 = 128,
    CHARACTER_BRISKO_JR_DEATH_JUMP_1 = 129,
    CHARACTER_BRISKO_JR_DEATH_JUMP_2 = 130,
    CHARACTER_BRISKO_JR_DEATH_JUMP_3 = 131,
    CHARACTER_BRISKO_JR_DEATH_JUMP_4 = 132,
    CHARACTER_BRISKO_JR_DEATH_LAND_1 = 133,
    CHARACTER_BRISKO_JR_DEATH_LAND_2 = 134,
    CHARACTER_BRISKO_JR_DEATH_LAND_3 = 135,
    CHARACTER_BRISKO_JR_DEATH_LAND_4 = 136,
    CHARACTER_REZUR_DEATH_FALL_1 = 137,
    CHARACTER_REZUR_DEATH_FALL_2 = 138,
    CHARACTER_REZUR_DEATH_FALL_3 = 139,
    CHARACTER_REZUR_DEATH_IMPACT_1 = 140,
    CHARACTER_REZUR_DEATH_IMPACT_2 = 141,
    CHARACTER_REZUR_DEATH_IMPACT_3 = 142,
    CHARACTER_REZUR_DEATH_JUMP_1 = 143,
    CHARACTER_REZUR_DEATH_JUMP_2 = 144,
    CHARACTER_REZUR_DEATH_JUMP_3 = 145,
    CHARACTER_REZUR_DEATH_JUMP_4 = 146,
    CHARACTER_REZUR_DEATH_LAND_1 = 147,
    CHARACTER_REZUR_DEATH_LAND_2 = 148,
    CHARACTER_REZUR_DEATH_LAND_3 = 149,
    CHARACTER_REZUR_DEATH_LAND_4 = 150,
    NOT_SET = 151,
};
void RegisterManagedClass(eSound*);

// The steps of an ambience change.
enum class eAmbientSwitch : int32_t
{
    FADE_OUT = 0,
    RELOAD = 1,
    FADE_IN = 2,
    DONE = 3,
};
void RegisterManagedClass(eAmbientSwitch*);

// One loaded sound: its clip, whether it loops and, while it waits in the delayed list, the
// seconds left.
struct cSoundData
{
    eSound m_Type = NOT_SET;
    bool m_bLoop = false;
    OrvexEngine::AudioClip* m_AudioClip = nullptr;
    float delay = 0.0f;

    static void RegisterManagedClass();
};

struct cAudioManager : OrvexEngine::MonoBehaviour
{
    // No delay: the scripts pass none (a negative delay stands for it).
    static constexpr float kNoDelay = -1.0f;
    static constexpr int32_t kDefaultChannels = 14;
    static constexpr int32_t kCommonSounds = END_OF_COMMON_SOUNDS;
    // Music fades run between silence and this volume.
    static constexpr float kMusicVolume = 0.45f;
    static constexpr int32_t kGemNotes = 15;
    static constexpr int32_t kFootstepTakes = 8;
    static constexpr uint32_t kFootstepTakesSeed = 8;

    cAudioManager();

    eAmbientSwitch m_AmbientSwitch = eAmbientSwitch::DONE;
    eEnvironment m_CurrentEnvironmentAmbient = eEnvironment::NOT_SET; // private
    // The scene gives the channel count as the array's length; wake fills the sources.
    Managed::Array<OrvexEngine::AudioSource*>* m_Channels = nullptr;
    Managed::Array<bool>* m_bChanngelAudioPaused = nullptr;
    Managed::Array<eSound>* m_SoundsPlayedOnChannel = nullptr;
    int32_t m_NextFreeChannel = 0;
    Managed::Array<OrvexEngine::AudioClip*>* m_Musiclips = nullptr; // index: eMusic
    OrvexEngine::ResourceRequest* m_AmbientRequest = nullptr;
    OrvexEngine::AudioSource* m_Ambient = nullptr;
    float m_fTimeBetweenGems = 0.3f;
    float m_fGemTimer = 0.0f;                                          // private: runs down by the frame time
    int32_t m_GemNumber = 0;                                           // private: the note last played
    bool m_bGemSoundUp = true;                                         // private: the scale's direction
    Managed::List<OrvexEngine::AudioClip*>* m_GemAudioClips = nullptr; // the notes, loaded at wake
    Managed::Array2<OrvexEngine::AudioClip*>* m_FootstepsClips = nullptr; // [eEnvironment, take]
    // The voice record of the last ReloadCharacterSounds (private); nothing until the first.
    bool m_bCharacterSoundsRecorded = false;
    eRunner m_CharacterSoundsLoaded = Brisko;
    bool m_bMaleSoundsLoaded = false;
    bool m_bKidSoundsLoaded = false;
    // The two music sources the scene gives; the run music alternates between them.
    Managed::Array<OrvexEngine::AudioSource*>* m_MusicSource = nullptr;
    eMusic m_CurrentMusic = eMusic::MENU;
    int32_t m_CurrentMusicSource = 0;
    float m_LastFrameIncrease = 0.0f; // private
    float m_LastFrameTime = 0.0f;     // private
    Managed::List<int32_t>* m_SoundsToFadeOut = nullptr;
    // The common sounds by eSound value; an entry whose m_Type is NOT_SET is absent (private).
    Managed::Array<cSoundData>* m_SoundsLoaded = nullptr;
    // The voices by eSound value, as m_SoundsLoaded (private; filled by the voice loading).
    Managed::Array<cSoundData>* m_SoundsLoadedForCharacters = nullptr;
    Managed::List<cSoundData>* m_DelayedSounds = nullptr; // private
    Managed::List<cIngameSound*>* m_IngameSounds = nullptr;
    bool m_bMusic = true;                               // private
    bool m_bSound = true;                               // private
    OrvexEngine::Coroutine* musicFadeRoutine = nullptr; // private
    cSoundData m_Temp_SoundData;                        // private scratch record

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
    int32_t m_CharacterJumpSounds = 0;
    int32_t m_CharacterImpactSounds = 0;
    int32_t m_CharacterFallSounds = 0;
    int32_t m_FootstepSounds = 0;
    // The footstep takes' own generator: a step's sound draws nothing from the engine's state,
    // which deals the track (steps sound only once the clips have loaded, so draws from it would
    // make the deal hang on loading and on the effects switched on).
    RandomState m_FootstepTakes = [] {
        RandomState state;
        state.SetSeed(kFootstepTakesSeed);
        return state;
    }();
    int32_t m_LastVoice = -1; // the voice last chosen (played when its set is loaded)

    // The resource paths, by eSound, eMusic and eEnvironment.
    static const char* SoundPath(int32_t sound);
    static const char* MusicPath(eMusic music);
    static const char* AmbientPath(eEnvironment env);
    // A voice's path (CHARACTER_* values), a gem note's (0 to 14) and a step's; null outside.
    static const char* VoicePath(int32_t sound);
    static const char* GemPath(int32_t note);
    static const char* FootstepPath(eEnvironment env, int32_t take);

    // Makes the channels and the ambience source and loads the clips.
    void Awake();
    // Registers itself with the game manager and starts the menu music.
    void Start();
    void Update();
    void TryPlaySound(eSound sound, float delay, bool allowDuplicates);
    void PlaySound(OrvexEngine::AudioClip* soundToPlay, eSound sound, bool bLoop);
    void StopSound(eSound sound, bool bFadeOut);
    void PlayMusic(eMusic music);
    void FadeMusic(bool fadeIn, float lengthInSeconds);
    Managed::Enumerator FadeMusicInCoroutine(bool fadeIn, float lengthInSecs);
    void ChangeAmbient(eEnvironment env);
    void ToggleMusic(bool bEnabled);
    void ToggleSound(bool bEnabled);
    void ToggleInGameSounds(bool bEnabled);
    void RegisterInGameSound(cIngameSound* sound);
    void ResetGame();
    static bool IsSoundLooped(eSound sound);
    void LoadCommonSounds();
    void LoadMusic();

    void ReloadCharacterSounds(bool bKid, bool bMale, eRunner runner);
    void LoadGemAndFootstepSounds();
    // The current character's voices, the gem notes and the steps (each also counted).
    void PlayCharacterJumpSound();
    void PlayCharacterImpactSound();
    void PlayCharacterFallSound();
    void PlayFootstepSound();
    void PlayGemSound();
    void PlayCharacterLandSound();
    void PlayCharacterDrowningSound();

    // The channel count (the length of m_Channels).
    int32_t ChannelCount() const { return m_Channels != nullptr ? m_Channels->m_Length : 0; }
    // The music source of that index (0 or 1), or null.
    OrvexEngine::AudioSource* MusicSource(int32_t index) const;

    static void RegisterManagedClass();

private:
    enum class eVoiceKind
    {
        MAN,
        WOMAN,
        QUEEN,
        BOY,
        GIRL
    };
    // The loaded entry of a sound (common first, then the voices), or null.
    cSoundData* FindLoaded(eSound sound);
    eVoiceKind VoiceKind() const;
    static bool AtTheBase();
    // TryPlaySound without its records.
    void PlayLoadedSound(eSound sound, float delay, bool allowDuplicates);
    // One of `count` voices from `first`, played as TryPlaySound plays.
    void PlayVoice(eSound first, int32_t count);
    void LoadVoiceSet(int32_t set);
    void UnloadVoiceSet(int32_t set);
};
