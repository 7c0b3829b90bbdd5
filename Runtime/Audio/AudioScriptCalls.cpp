/*
 * Connects the scripts' audio properties and methods to the engine objects. An instance call
 * unwraps its script object, through ScriptAudioSource for sources, and forwards to one native
 * method; flags from scripts first pass through ScriptAudioBool. RegisterAudioInternalCalls binds
 * the functions to their managed names and has to run before a script uses them.
 */
#include "Runtime/Audio/AudioScriptCalls.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"

namespace
{
// Returns a reference, so callers need no null test: a wrapper without an engine object raises the
// script exception before the dereference.
AudioSource& ScriptAudioSource(ScriptingObjectPtr& self)
{
    return *GetNativeOrThrow<AudioSource>(&self);
}

// Booleans from scripts may carry any non-zero byte.
bool ScriptAudioBool(bool value)
{
    // The byte is read directly because a C++ bool holding anything but 0 or 1 has no defined
    // behaviour; a byte of 2 comes out as a proper true.
    return *reinterpret_cast<const unsigned char*>(&value) != 0;
}
} // namespace

float AudioClip_get_length(ScriptingObjectPtr self)
{
    return GetNativeOrThrow<AudioClip>(&self)->GetLength();
}

void AudioListener_set_volume(float volume)
{
    // The volume belongs to the manager, not to a listener object, hence no self; without a
    // manager the value is dropped.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerVolume(volume);
}

float AudioSource_get_volume(ScriptingObjectPtr self)
{
    return ScriptAudioSource(self).GetVolume();
}

void AudioSource_set_volume(ScriptingObjectPtr self, float volume)
{
    ScriptAudioSource(self).SetVolume(volume);
}

float AudioSource_get_time(ScriptingObjectPtr self)
{
    return ScriptAudioSource(self).GetSecPosition();
}

void AudioSource_set_time(ScriptingObjectPtr self, float seconds)
{
    ScriptAudioSource(self).SetSecPosition(seconds);
}

ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(ScriptAudioSource(self).GetAudioClip());
}

void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    AudioSource& source = ScriptAudioSource(self);
    // Unlike self, the clip may be null: that leaves the source with no clip instead of raising an
    // exception.
    AudioClip* native = clip != nullptr ? static_cast<AudioClip*>(GetCachedNativePointer(clip)) : nullptr;
    source.SetAudioClip(native);
}

void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    if (delay != 0)
    {
        // This lookup does not raise, so the deprecation warning is logged, with id 0 if the
        // object is gone, before ScriptAudioSource raises below.
        const auto* native = static_cast<const AudioSource*>(GetCachedNativePointer(self));
        WarningStringObject(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
            native != nullptr ? native->GetInstanceID() : 0);
    }
    // The delay travels as negative seconds: 22050 samples become -0.5. The divisor is fixed,
    // whatever the clip's own frequency. A delay of 0 gives -0.0, which compares equal to 0.0.
    ScriptAudioSource(self).Play(-(double(delay) / 44100.0));
}

void AudioSource_Stop(ScriptingObjectPtr self)
{
    ScriptAudioSource(self).Stop(true);
}

void AudioSource_INTERNAL_CALL_Pause(ScriptingObjectPtr self)
{
    ScriptAudioSource(self).Pause();
}

bool AudioSource_get_isPlaying(ScriptingObjectPtr self)
{
    return ScriptAudioSource(self).IsPlaying();
}

bool AudioSource_get_loop(ScriptingObjectPtr self)
{
    return ScriptAudioSource(self).GetLoop();
}

void AudioSource_set_loop(ScriptingObjectPtr self, bool loop)
{
    ScriptAudioSource(self).SetLoop(ScriptAudioBool(loop));
}

void AudioSource_set_ignoreListenerVolume(ScriptingObjectPtr self, bool ignore)
{
    ScriptAudioSource(self).SetIgnoreListenerVolume(ScriptAudioBool(ignore));
}

void AudioSource_set_playOnAwake(ScriptingObjectPtr self, bool playOnAwake)
{
    ScriptAudioSource(self).SetPlayOnAwake(ScriptAudioBool(playOnAwake));
}

// The strings must match the managed class and method names exactly, including the INTERNAL_CALL_
// prefix of Pause. A new call needs its own line here.
void RegisterAudioInternalCalls()
{
    AddInternalCall("OrvexEngine.AudioClip::get_length", &AudioClip_get_length);
    AddInternalCall("OrvexEngine.AudioListener::set_volume", &AudioListener_set_volume);
    AddInternalCall("OrvexEngine.AudioSource::get_volume", &AudioSource_get_volume);
    AddInternalCall("OrvexEngine.AudioSource::set_volume", &AudioSource_set_volume);
    AddInternalCall("OrvexEngine.AudioSource::get_time", &AudioSource_get_time);
    AddInternalCall("OrvexEngine.AudioSource::set_time", &AudioSource_set_time);
    AddInternalCall("OrvexEngine.AudioSource::get_clip", &AudioSource_get_clip);
    AddInternalCall("OrvexEngine.AudioSource::set_clip", &AudioSource_set_clip);
    AddInternalCall("OrvexEngine.AudioSource::Play", &AudioSource_Play);
    AddInternalCall("OrvexEngine.AudioSource::Stop", &AudioSource_Stop);
    AddInternalCall("OrvexEngine.AudioSource::INTERNAL_CALL_Pause", &AudioSource_INTERNAL_CALL_Pause);
    AddInternalCall("OrvexEngine.AudioSource::get_isPlaying", &AudioSource_get_isPlaying);
    AddInternalCall("OrvexEngine.AudioSource::get_loop", &AudioSource_get_loop);
    AddInternalCall("OrvexEngine.AudioSource::set_loop", &AudioSource_set_loop);
    AddInternalCall("OrvexEngine.AudioSource::set_ignoreListenerVolume",
                    &AudioSource_set_ignoreListenerVolume);
    AddInternalCall("OrvexEngine.AudioSource::set_playOnAwake", &AudioSource_set_playOnAwake);
}
