#pragma once
// The audio module's interface, reached through GetAudioModule (ModuleInterfaces.h): the player
// and the scripting bridge call it and do nothing while the slot is null. Operations in slot
// order; the audio module implements them all (a clip from a web stream answers null).

class AudioClip;
class AudioCustomFilter;
class MonoBehaviour;
class WWW;
namespace FMOD
{
class DSP;
}

class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetListenerPause(bool pause) = 0;
    // The player's pause state changed (true for any non-zero state).
    virtual void SetPlayerPause(bool pause) = 0;
    // At the start of every fixed step.
    virtual void FixedUpdate() = 0;
    // Once per frame, after the late behaviour update and its delayed calls.
    virtual void Update() = 0;
    // At quit.
    virtual void StopVideoTextures() = 0;
    // Once per frame, after the second behaviour update pass.
    virtual void UpdateVideoTextures() = 0;
    // When a loaded level is integrated.
    virtual void PauseVideoTextures() = 0;
    virtual void VideoTexturesUnused1() = 0;
    virtual void VideoTexturesUnused2() = 0;
    // A clip fed by the download (a stream or, once complete, a sample); null when the download
    // cannot be played.
    virtual AudioClip* CreateAudioClipFromStream(WWW* download, bool stream, bool compressed,
                                                 int audioType) = 0;
    virtual bool IsStreamableExtension(const char* extension) = 0;
    virtual FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateCustomFilter(MonoBehaviour* behaviour) = 0;
    // Null does nothing.
    virtual void DestroyCustomFilter(AudioCustomFilter* filter) = 0;
    virtual FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual void SetDSPBypass(FMOD::DSP* dsp, bool bypass) = 0;
    virtual void AudioManagerAfterLoad(int mode) = 0;
};
