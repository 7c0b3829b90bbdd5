/*
 * Runs a script behaviour's audio callback as a unit in the mixer's chain. Each AudioCustomFilter
 * owns one DSP whose user data points back to it, and the hooks installed at start-up let other
 * audio code find that filter from the bare DSP. For a block, ReadCallback copies the samples into
 * a managed array, invokes the script on it and copies the result out. The arrays come from one
 * ScriptBufferHolder shared by the filters, so its filter mutex serialises their script calls. The
 * holder has to exist before a unit is mixed, which CreateDSP sees to.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingThreadAttachScope.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kAudioCustomFilterSource = "Runtime/Audio/AudioCustomFilter";

// Null until GetScriptBufferHolder first succeeds and again after DestroyScriptBufferHolder;
// ReadCallback only reads it and skips the script when it is null.
ScriptBufferHolder* s_ScriptBufferHolder = nullptr;

// Elements are 4-byte floats, which the "* 4u" byte counts of the copies below rely on.
ScriptingArrayPtr NewSingleArray(int count)
{
    ScriptingClassPtr single = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Single");
    return ScriptingArrayNew(single, count);
}

// The cast is unchecked, so pass only units made by CreateDSP, whose user data is the filter. A
// null unit or a failed query gives null.
AudioCustomFilter* CustomFilterOfDSP(FMOD::DSP* dsp)
{
    void* data = nullptr;
    if (dsp == nullptr || dsp->getUserData(&data) != FMOD::RESULT_OK)
        return nullptr;
    return static_cast<AudioCustomFilter*>(data);
}

void InstallScriptFilterHooks()
{
    AudioFilterHooks& hooks = MutableAudioFilterHooks();
    // With create false a behaviour that has no unit yet stays without one, so a mere query has no
    // side effect.
    hooks.scriptFilterDSP = [](Component& component, bool create) -> FMOD::DSP*
    {
        if (!component.IsDerivedFromClassID(MonoBehaviour::kClassID))
            return nullptr;
        auto& behaviour = static_cast<MonoBehaviour&>(component);
        return create ? behaviour.GetAudioFilterDSP() : behaviour.GetAudioFilterDSPIfAny();
    };
    // Hands out the slot's address, so the caller can both read and replace the playing source;
    // Cleanup later stops whatever source is left there.
    hooks.playingSourceSlot = [](FMOD::DSP* dsp) -> AudioSource**
    {
        AudioCustomFilter* filter = CustomFilterOfDSP(dsp);
        return filter != nullptr ? &filter->m_PlayingSource : nullptr;
    };
    hooks.setPlayingListener = [](FMOD::DSP* dsp, AudioListener* listener)
    {
        if (AudioCustomFilter* filter = CustomFilterOfDSP(dsp))
            filter->m_PlayingListener = listener;
    };
    hooks.playedByListener = [](FMOD::DSP* dsp)
    {
        AudioCustomFilter* filter = CustomFilterOfDSP(dsp);
        return filter != nullptr && filter->m_PlayingListener != nullptr;
    };
}

// The value is irrelevant: initialising it installs the hooks as a side effect.
const bool s_ScriptFilterHooksInstalled = []
{
    InstallScriptFilterHooks();
    return true;
}();
} // namespace

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour) : m_Behaviour(behaviour)
{
    (void)s_ScriptFilterHooksInstalled;
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

// Leaves m_DSP null when audio is not up or the kit refuses, so a later GetOrCreateDSP tries
// again. With a unit already present it does nothing.
void AudioCustomFilter::CreateDSP()
{
    if (m_DSP != nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || !manager->IsAudioUp())
        return;
    FMOD::DSP_DESCRIPTION description;
    std::strncpy(description.name, "Script filter", sizeof description.name - 1);
    description.read = &AudioCustomFilter::ReadCallback;
    // The unit keeps this raw pointer, so the filter must stay at its address until Cleanup has
    // released the unit.
    description.userdata = this;
    const FMOD::RESULT result = manager->GetFMODSystem()->createDSP(&description, &m_DSP);
    if (result != FMOD::RESULT_OK)
    {
        LogSoundKitError(kAudioCustomFilterSource, __LINE__,
                         "GetAudioManager().GetFMODSystem()->createDSP(&desc, &m_DSP)", result);
        m_DSP = nullptr;
        return;
    }
    // Starts bypassed, so the mixer passes sound through without calling ReadCallback until the
    // bypass is lifted elsewhere.
    m_DSP->setBypass(true);
    m_Domain = ScriptingGetRootDomain();
    // Made here, on the main thread, before the mixer can call the unit.
    GetScriptBufferHolder();
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    // The source is stopped while the unit still exists; releasing first would leave it playing
    // through a unit that is gone.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    // Waits for a block in progress: the callback never runs past this.
    const FMOD::RESULT result = m_DSP->release();
    if (result != FMOD::RESULT_OK)
        LogSoundKitError(kAudioCustomFilterSource, __LINE__, "m_DSP->release()", result);
    m_DSP = nullptr;
}

FMOD::RESULT AudioCustomFilter::ReadCallback(FMOD::DSP_STATE* state, float* in, float* out,
                                             unsigned int frames, int inChannels, int)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    auto* filter = static_cast<AudioCustomFilter*>(data);
    if (filter == nullptr || filter->m_Behaviour == nullptr || !filter->m_Behaviour->GetEnabled())
        return FMOD::RESULT_OK;
    ScriptBufferHolder* holder = s_ScriptBufferHolder;
    if (holder == nullptr)
        return FMOD::RESULT_OK;
    // Declared before the lock, so it is destroyed after it: the thread stays attached for as long
    // as it holds the mutex and touches managed objects.
    ScriptingThreadAttachScope attach(filter->m_Domain);
    // Held until the result is copied out, because another filter may be served the same array and
    // would overwrite the samples.
    std::lock_guard<std::mutex> lock(holder->FilterMutex());
    // Samples over all channels: 1024 frames of 2 channels make 2048 floats, or 8192 bytes.
    const int count = int(frames) * inChannels;
    ScriptingArrayPtr samples = holder->GetFilterBuffer(count);
    if (samples == nullptr)
        return FMOD::RESULT_OK;
    if (count > 0)
        std::memcpy(ScriptingArrayElementAddress(samples, 0, 4), in, size_t(count) * 4u);
    ScriptingObjectPtr instance = filter->m_Behaviour->GetInstance();
    ScriptingMethodPtr method = filter->m_Behaviour->GetMethod(kAudioFilterRead);
    if (instance == nullptr || method == nullptr)
        return FMOD::RESULT_OK;
    ScriptingInvocation invocation(method, instance);
    invocation.m_Arguments.AddArray(samples);
    invocation.m_Arguments.AddInt(inChannels);
    invocation.m_LogObject = filter->m_Behaviour->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // A script that threw leaves the block as it came.
    if (exception == nullptr && count > 0)
        std::memcpy(out, ScriptingArrayElementAddress(samples, 0, 4), size_t(count) * 4u);
    return FMOD::RESULT_OK;
}

// ScriptBufferHolder.

ScriptBufferHolder::ScriptBufferHolder()
{
    // The kit is asked before the holder's locks are taken: the mixer takes the kit's lock first,
    // then the filter lock, and the other order could deadlock.
    unsigned int length = 1024;
    int buffers = 0, outputChannels = 2, maxInputChannels = 6;
    if (AudioManager* manager = GetAudioManagerPtr(); manager != nullptr && manager->IsAudioUp())
    {
        manager->GetFMODSystem()->getDSPBufferSize(&length, &buffers);
        manager->GetFMODSystem()->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels,
                                                    nullptr, nullptr);
    }
    std::lock_guard<std::mutex> filterLock(m_FilterMutex);
    std::lock_guard<std::mutex> clipLock(m_ClipMutex);
    m_ClipArray = NewSingleArray(m_ClipCount);
    m_ClipHandle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(m_ClipArray));
    // Sized for the widest channel layout: with the defaults, 1024 * max(2, 6) = 6144 samples.
    m_FilterCount = int(length) * std::max(outputChannels, maxInputChannels);
    m_FilterArray = NewSingleArray(m_FilterCount);
    // The holder is a native object, so the handle is what keeps the array from being collected;
    // the destructor frees it.
    m_FilterHandle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(m_FilterArray));
}

ScriptBufferHolder::~ScriptBufferHolder()
{
    ScriptingGCHandleFree(m_FilterHandle);
    ScriptingGCHandleFree(m_ClipHandle);
}

// A script sees the array's length, so it must match count exactly. On a mismatch a new array gets
// the common front part: held 6144 and count 2048 copies 2048 samples, while a larger count leaves
// the tail zero. The new array is not kept, so each mismatched call allocates again.
ScriptingArrayPtr ScriptBufferHolder::Serve(ScriptingArrayPtr held, int heldCount, int count)
{
    if (count == heldCount)
        return held;
    ScriptingArrayPtr fresh = NewSingleArray(count);
    const int shared = std::min(count, heldCount);
    if (shared > 0 && fresh != nullptr)
        std::memcpy(ScriptingArrayElementAddress(fresh, 0, 4), ScriptingArrayElementAddress(held, 0, 4),
                    size_t(shared) * 4u);
    return fresh;
}

// Call with the filter mutex locked and keep it while using the array, which may be the shared
// one.
ScriptingArrayPtr ScriptBufferHolder::GetFilterBuffer(int count)
{
    return Serve(m_FilterArray, m_FilterCount, count);
}

ScriptingArrayPtr ScriptBufferHolder::GetClipBuffer(int count)
{
    return Serve(m_ClipArray, m_ClipCount, count);
}

// Returns null while there is no audio manager. Sizes are fixed at creation, from the defaults if
// the manager exists but audio is not up.
ScriptBufferHolder* GetScriptBufferHolder()
{
    if (s_ScriptBufferHolder == nullptr && GetAudioManagerPtr() != nullptr)
        s_ScriptBufferHolder = ORVEX_NEW(ScriptBufferHolder, kMemAudio);
    return s_ScriptBufferHolder;
}

void DestroyScriptBufferHolder()
{
    if (s_ScriptBufferHolder != nullptr)
        ORVEX_DELETE(s_ScriptBufferHolder, kMemAudio);
    // Cleared so that a later GetScriptBufferHolder builds a new holder instead of returning the
    // deleted one.
    s_ScriptBufferHolder = nullptr;
}
