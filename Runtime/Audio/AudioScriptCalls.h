#pragma once
// The scripts' audio surface: sixteen internal calls of OrvexEngine.AudioClip, AudioListener and
// AudioSource. Each instance call turns its wrapper into the engine object, raising the
// null-reference exception when the wrapper is null or its object is gone.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>

float AudioClip_get_length(ScriptingObjectPtr self);
void AudioListener_set_volume(float volume);
float AudioSource_get_volume(ScriptingObjectPtr self);
void AudioSource_set_volume(ScriptingObjectPtr self, float volume);
float AudioSource_get_time(ScriptingObjectPtr self);
void AudioSource_set_time(ScriptingObjectPtr self, float seconds);
ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self);
void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip);
// The delay is in samples at 44100 Hz; any but 0 warns that it is deprecated.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay);
void AudioSource_Stop(ScriptingObjectPtr self);
void AudioSource_INTERNAL_CALL_Pause(ScriptingObjectPtr self);
bool AudioSource_get_isPlaying(ScriptingObjectPtr self);
bool AudioSource_get_loop(ScriptingObjectPtr self);
void AudioSource_set_loop(ScriptingObjectPtr self, bool loop);
void AudioSource_set_ignoreListenerVolume(ScriptingObjectPtr self, bool ignore);
void AudioSource_set_playOnAwake(ScriptingObjectPtr self, bool playOnAwake);

// The one registration function of the sixteen.
void RegisterAudioInternalCalls();
