#pragma once
// cIngameSound: a sound of the run's scene (a looping machine, a waterfall) on its own audio
// source, which the audio manager turns down and up with the sound switch and the pause.

#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/EngineObjects.h"

struct cIngameSound : OrvexEngine::MonoBehaviour
{
    OrvexEngine::AudioSource* m_AudioSource = nullptr; // scene

    // Registers with the game manager's audio manager.
    void Start();
    // Enabled: full volume with the game's sound on, silent with it off.
    void OnEnable();
    // The source's volume, when there is a source.
    void SetSoundVolume(float volume);

    static void RegisterManagedClass();
};
