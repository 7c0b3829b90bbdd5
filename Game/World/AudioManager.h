#pragma once
// The game's audio manager in its least form so far: the sounds the UI asks for and the music
// switch and fade, recorded (the last call and a count of each) for the callers' tests; playing
// them comes with the game's audio.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

// The sound table's ids the UI plays (the rest come with the game's audio).
enum eSound : int32_t
{
    UI_TRANSITION = 39,
    UI_WEEKLY_TOURNAMENT_WIN = 42,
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

    void TryPlaySound(eSound sound, float delay, bool allowDuplicates);
    void ToggleMusic(bool bEnabled);
    void FadeMusic(bool fadeIn, float lengthInSeconds);

    static void RegisterManagedClass();
};
