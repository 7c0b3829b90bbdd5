#include "Game/World/AudioManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void RegisterManagedClass(eSound*)
{
    Managed::ClassBuilder<eSound>(kGameAssemblyFileName, "", "eSound").Done();
}

void cAudioManager::TryPlaySound(eSound sound, float delay, bool allowDuplicates)
{
    ++m_SoundsPlayed;
    m_LastSound = sound;
    m_LastSoundDelay = delay;
    m_LastSoundAllowedDuplicates = allowDuplicates;
}

void cAudioManager::ToggleMusic(bool bEnabled)
{
    ++m_MusicToggles;
    m_bMusicOn = bEnabled;
}

void cAudioManager::FadeMusic(bool fadeIn, float lengthInSeconds)
{
    ++m_MusicFades;
    m_LastFadeIn = fadeIn;
    m_LastFadeLength = lengthInSeconds;
    m_bMusicOn = fadeIn;
}

void cAudioManager::RegisterManagedClass()
{
    using namespace Managed;
    using A = cAudioManager;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassOf<eSound>();
    ClassBuilder<A>(kGameAssemblyFileName, "", "cAudioManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SoundsPlayed", &A::m_SoundsPlayed, state)
        .Field("m_LastSound", &A::m_LastSound, state)
        .Field("m_LastSoundDelay", &A::m_LastSoundDelay, state)
        .Field("m_LastSoundAllowedDuplicates", &A::m_LastSoundAllowedDuplicates, state)
        .Field("m_bMusicOn", &A::m_bMusicOn, state)
        .Field("m_MusicToggles", &A::m_MusicToggles, state)
        .Field("m_MusicFades", &A::m_MusicFades, state)
        .Field("m_LastFadeIn", &A::m_LastFadeIn, state)
        .Field("m_LastFadeLength", &A::m_LastFadeLength, state)
        .Method<&A::TryPlaySound>("TryPlaySound")
        .Method<&A::ToggleMusic>("ToggleMusic")
        .Method<&A::FadeMusic>("FadeMusic")
        .Done();
}
