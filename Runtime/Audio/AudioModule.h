#pragma once
// The audio module: the one implementation of IAudio, created at engine start and destroyed at
// shutdown through the static-module table's "Audio" line.

#include "Runtime/ObjectModel/AudioModuleInterface.h"

class AudioModule : public IAudio
{
public:
    void SetListenerPause(bool pause) override;
    void SetPlayerPause(bool pause) override;
    void FixedUpdate() override;
    void Update() override;
    // Every video texture (BaseVideoTexture.h), in creation order.
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    void VideoTexturesUnused1() override;
    void VideoTexturesUnused2() override;
    // A new clip set up with AudioClip::InitStream; null (the clip destroyed) when that fails.
    AudioClip* CreateAudioClipFromStream(WWW* download, bool stream, bool compressed, int audioType) override;
    bool IsStreamableExtension(const char* extension) override;
    FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateCustomFilter(MonoBehaviour* behaviour) override;
    void DestroyCustomFilter(AudioCustomFilter* filter) override;
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override;
    void SetDSPBypass(FMOD::DSP* dsp, bool bypass) override;
    void AudioManagerAfterLoad(int mode) override;
};

// Static module registration: CreateAudioModule into the engine-initialise list, DestroyAudioModule
// into the shutdown list.
void RegisterAudioModule();
// Hands the audio classes' registrations to the class registry, in the module's order (the class
// table's audio list).
void RegisterAudioClasses();
void CreateAudioModule();
void DestroyAudioModule();
