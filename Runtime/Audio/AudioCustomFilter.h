#pragma once
// Script filters: the native companion of a script component that defines "OnAudioFilterRead". It
// owns a kit unit whose read callback, on the kit's mixer thread, hands each block to that method
// and takes the method's result as the unit's output. Releasing the unit waits for the block in
// progress (the kit's lock), so a destroyed behaviour is never called. ScriptBufferHolder keeps the
// managed sample arrays those calls share, each under its own lock.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include "Platform/AudioKit/AudioKitTypes.h"

#include <mutex>

class AudioListener;
class AudioSource;
class MonoBehaviour;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    void CreateDSP();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Stops a source that plays the filter as a generator, then releases the unit.
    void Cleanup();
    static FMOD::RESULT ReadCallback(FMOD::DSP_STATE* state, float* in, float* out, unsigned int frames,
                                     int inChannels, int outChannels);

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_PlayingListener = nullptr;
    bool m_SavedBypassState = false;

private:
    ScriptingDomainPtr m_Domain = nullptr;
    FMOD::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
};

class ScriptBufferHolder
{
public:
    ScriptBufferHolder();
    ~ScriptBufferHolder();
    ScriptBufferHolder(const ScriptBufferHolder&) = delete;
    ScriptBufferHolder& operator=(const ScriptBufferHolder&) = delete;

    // The held array when its length is `count`, else a new one with the held array's leading
    // elements (the held one stays).
    ScriptingArrayPtr GetFilterBuffer(int count);
    ScriptingArrayPtr GetClipBuffer(int count);
    std::mutex& FilterMutex() { return m_FilterMutex; }
    std::mutex& ClipMutex() { return m_ClipMutex; }

private:
    ScriptingArrayPtr Serve(ScriptingArrayPtr held, int heldCount, int count);
    std::mutex m_FilterMutex;
    std::mutex m_ClipMutex;
    ScriptingGCHandle m_FilterHandle = 0;
    ScriptingGCHandle m_ClipHandle = 0;
    ScriptingArrayPtr m_FilterArray = nullptr;
    ScriptingArrayPtr m_ClipArray = nullptr;
    int m_FilterCount = 0;
    int m_ClipCount = 4096;
};

// The holder of the running audio manager, made on first use (null without a manager).
ScriptBufferHolder* GetScriptBufferHolder();
void DestroyScriptBufferHolder();
