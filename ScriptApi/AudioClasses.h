#pragma once
// The audio family's script classes: AudioSource, AudioListener and AudioClip (wrappers whose
// members forward to the audio module's natives), AudioSettings (the configuration-change
// subscribers the engine raises by name), their three delegate types and WebCamDevice.

#include "Platform/ManagedRuntime/AsyncDelegate.h"
#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>

namespace OrvexEngine
{
// AudioClip.PCMReaderCallback (data): fills the buffer with samples.
struct PCMReaderCallback : Managed::DelegateObject
{
    void Invoke(Managed::Array<float>* data);
    Managed::AsyncResultObject* BeginInvoke(Managed::Array<float>* data,
                                            Managed::AsyncCallbackObject* callback,
                                            Managed::ObjectHeader* state);
    void EndInvoke(Managed::AsyncResultObject* result);
    static PCMReaderCallback* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    static void RegisterManagedClass();
};

// AudioClip.PCMSetPositionCallback (position): the sample playback jumps to.
struct PCMSetPositionCallback : Managed::DelegateObject
{
    void Invoke(int32_t position);
    Managed::AsyncResultObject* BeginInvoke(int32_t position, Managed::AsyncCallbackObject* callback,
                                            Managed::ObjectHeader* state);
    void EndInvoke(Managed::AsyncResultObject* result);
    static PCMSetPositionCallback* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    static void RegisterManagedClass();
};

// AudioSettings.AudioConfigurationChangeHandler (deviceWasChanged).
struct AudioConfigurationChangeHandler : Managed::DelegateObject
{
    void Invoke(bool deviceWasChanged);
    Managed::AsyncResultObject* BeginInvoke(bool deviceWasChanged, Managed::AsyncCallbackObject* callback,
                                            Managed::ObjectHeader* state);
    void EndInvoke(Managed::AsyncResultObject* result);
    static AudioConfigurationChangeHandler* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    static void RegisterManagedClass();
};

// A sound asset (engine class 83). The two callbacks are null for every clip here: no script
// makes a clip of its own samples.
struct AudioClip : Object
{
    PCMReaderCallback* m_PCMReaderCallback;
    PCMSetPositionCallback* m_PCMSetPositionCallback;

    // Seconds.
    float get_length() const;
    // Called by the engine; nothing without a callback.
    void InvokePCMReaderCallback_Internal(Managed::Array<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

    static void RegisterManagedClass();
};

// Plays one clip at a time (engine class 82).
struct AudioSource : Behaviour
{
    // Clamped to [0, 1] by the engine.
    float get_volume() const;
    void set_volume(float value);
    // Seconds; 0 without a clip.
    float get_time() const;
    void set_time(float value);
    Ref<AudioClip> get_clip() const;
    // Another clip stops the source first; the same clip changes nothing.
    void set_clip(AudioClip* value);
    void Play();
    // The delay counts samples at 44100 Hz; a non-zero one is deprecated (warned).
    void Play(uint64_t delay);
    void Stop();
    void Pause();
    static void INTERNAL_CALL_Pause(AudioSource* self);
    bool get_isPlaying() const;
    bool get_loop() const;
    void set_loop(bool value);
    void set_ignoreListenerVolume(bool value);
    void set_playOnAwake(bool value);

    static void RegisterManagedClass();
};

// Hears the sources (engine class 81); its static volume is the master volume, not clamped.
struct AudioListener : Behaviour
{
    static void set_volume(float value);

    static void RegisterManagedClass();
};

struct AudioSettings : Managed::ObjectHeader
{
    static void add_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* handler);
    static void remove_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* handler);
    // The subscribers, null when none.
    static AudioConfigurationChangeHandler* GetSubscribers();
    // Called by the engine after the output configuration changed; a subscriber's exception
    // leaves to the engine's invocation.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);

    static void RegisterManagedClass();
};

struct WebCamDevice
{
    Managed::StringObject* m_Name;
    int32_t m_Flags; // bit 0: front-facing

    Managed::StringObject* get_name() const { return m_Name; }
    bool get_isFrontFacing() const { return (m_Flags & 1) != 0; }

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
