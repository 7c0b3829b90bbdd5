#include "Game/World/AudioManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void RegisterManagedClass(eSound*)
{
    Managed::ClassBuilder<eSound>(kGameAssemblyFileName, "", "eSound").Done();
}

void cAudioManager::Start()
{
    if (cGameManager* game = cGameManager::GetInstance())
        game->RegisterAudioManager(this);
}

void cAudioManager::TryPlaySound(eSound sound, float delay, bool allowDuplicates)
{
    ++m_SoundsPlayed;
    m_LastSound = sound;
    m_LastSoundDelay = delay;
    m_LastSoundAllowedDuplicates = allowDuplicates;
}

void cAudioManager::StopSound(eSound sound, bool)
{
    m_LastStoppedSound = sound;
}

void cAudioManager::PlayMusic(eMusic music)
{
    m_LastMusic = static_cast<int32_t>(music);
}

void cAudioManager::ToggleSound(bool bEnabled)
{
    m_bSoundOn = bEnabled;
}

void cAudioManager::ToggleInGameSounds(bool bEnabled)
{
    // Nothing changes while the sound setting is off.
    if (m_bSoundOn)
        m_bInGameSoundsOn = bEnabled;
}

void cAudioManager::ChangeAmbient(eEnvironment env)
{
    m_AmbientEnvironment = env;
}

void cAudioManager::ResetGame()
{
    ++m_ResetGameCalls;
}

void cAudioManager::ReloadCharacterSounds(bool, bool, eRunner)
{
    ++m_CharacterSoundReloads;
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
    ClassOf<eMusic>();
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
        .Field("m_LastMusic", &A::m_LastMusic, state)
        .Field("m_LastStoppedSound", &A::m_LastStoppedSound, state)
        .Field("m_bSoundOn", &A::m_bSoundOn, state)
        .Field("m_bInGameSoundsOn", &A::m_bInGameSoundsOn, state)
        .Field("m_AmbientEnvironment", &A::m_AmbientEnvironment, state)
        .Field("m_ResetGameCalls", &A::m_ResetGameCalls, state)
        .Field("m_CharacterSoundReloads", &A::m_CharacterSoundReloads, state)
        .Method<&A::Start>("Start", kMethodPrivate)
        .Method<&A::TryPlaySound>("TryPlaySound")
        .Method<&A::StopSound>("StopSound")
        .Method<&A::PlayMusic>("PlayMusic")
        .Method<&A::ToggleMusic>("ToggleMusic")
        .Method<&A::ToggleSound>("ToggleSound")
        .Method<&A::ToggleInGameSounds>("ToggleInGameSounds")
        .Method<&A::FadeMusic>("FadeMusic")
        .Method<&A::ChangeAmbient>("ChangeAmbient")
        .Method<&A::ResetGame>("ResetGame")
        .Method<&A::ReloadCharacterSounds>("ReloadCharacterSounds")
        .Method<&A::PlayGemSound>("PlayGemSound")
        .Method<&A::PlayFootstepSound>("PlayFootstepSound")
        .Method<&A::PlayCharacterLandSound>("PlayCharacterLandSound")
        .Method<&A::PlayCharacterImpactSound>("PlayCharacterImpactSound")
        .Method<&A::PlayCharacterDrowningSound>("PlayCharacterDrowningSound")
        .Done();
}
