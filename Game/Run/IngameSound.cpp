/*
 * Ties one audio source to the game's sound switch: Start hands the component to the audio
 * manager, and OnEnable sets the volume from the switch as it stands.
 */
#include "Game/Run/IngameSound.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cIngameSound::Start()
{
    // With either manager missing the sound stays unregistered; Start does not try again.
    if (cGameManager* game = cGameManager::GetInstance())
        if (cAudioManager* audio = game->m_AudioManager)
            audio->RegisterInGameSound(this);
}

void cIngameSound::OnEnable()
{
    // Read at each enable, so a switch flipped while the object was off still counts.
    if (cGameManager* game = cGameManager::GetInstance())
        SetSoundVolume(game->m_bSoundEnabled ? 1.0f : 0.0f);
}

void cIngameSound::SetSoundVolume(float volume)
{
    if (OrvexEngine::Ref<OrvexEngine::AudioSource> source = m_AudioSource)
        source->set_volume(volume);
}

void cIngameSound::RegisterManagedClass()
{
    using namespace Managed;
    using S = cIngameSound;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cIngameSound", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_AudioSource", &S::m_AudioSource)
        .Method<&S::Start>("Start", kMethodPrivate)
        .Method<&S::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&S::SetSoundVolume>("SetSoundVolume")
        .Done();
}
