/*
 * Opens sounds through the kit, plays them on channels and decides when each sound object dies.
 * GetHandle and createSound make an instance that sits in the loading or the loaded list; Update
 * polls the loading ones, starts the channels waiting on them and deletes disposed ones. Handles
 * share a counted block that points at the instance, and the instance holds one count itself, so
 * the last handle to go leaves a count of 1 and triggers disposal. Disposal only moves an instance
 * to a third list, and a later pass of Update deletes it once its load has ended.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/WeakPtrSharedData.h"

#include "Platform/AudioKit/System.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
constexpr const char* kSoundManagerSource = "Runtime/Audio/sound/SoundManager";

// Logs a failing kit call with its text; the call's result.
#define ORVEX_SOUND_KIT_CHECK(expression)                                                                   \
    [&]() {                                                                                                 \
        const FMOD::RESULT checked_ = (expression);                                                         \
        if (checked_ != FMOD::RESULT_OK)                                                                    \
            LogSoundKitError(kSoundManagerSource, __LINE__, #expression, checked_);                         \
        return checked_;                                                                                    \
    }()

FMOD::System* SoundKitSystem()
{
    return GetAudioManager().GetFMODSystem();
}

void WarnWithClip(const char* text, PPtr<SampleClip> clip)
{
    WarningStringObject(text, clip.GetInstanceID());
}

void ErrorWithClip(const char* text, PPtr<SampleClip> clip)
{
    ErrorStringObject(text, clip.GetInstanceID());
}

// With "-logSoundOpens" on the command line every sound opened for a clip prints a line naming the
// clip, so a run shows which clips its data opens and how often (a preloaded clip once, at load).
void ReportSoundOpen(PPtr<SampleClip> clip)
{
    if (!HasCommandLineArg("logSoundOpens"))
        return;
    // A null result is normal here, and the line is then printed with an empty name.
    const Object* object = FindObjectInMemory(clip.GetInstanceID());
    PrintConsole("Sound opened for clip \"%s\"\n", object != nullptr ? object->GetName() : "");
}
} // namespace

// Needs the audio system to be up: the assert is gone in builds with NDEBUG, and a null manager
// would then be dereferenced. Code that can run without audio goes through GetAudioManagerPtr
// instead, as OnExitPlayModeStatic does.
SoundManager& GetSoundManager()
{
    SoundManager* manager = GetAudioManager().GetSoundManager();
    assert(manager != nullptr && "the sound manager exists while the audio system is up");
    return *manager;
}

// Handles.

SoundHandle::SoundHandle(Instance* instance)
{
    // An instance whose block was already detached by Dispose gives an empty handle.
    if (instance != nullptr && instance->m_WeakData != nullptr)
    {
        m_Data = instance->m_WeakData;
        m_Data->AddRef();
    }
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    Release();
    m_Data = other.m_Data;
    return *this;
}

SoundHandle::~SoundHandle()
{
    Release();
}

// Gives back this handle's count, then asks the instance whether anyone is left. With one handle
// the count is 2; it drops to 1 here, and ReleaseIfNotReferenced disposes of a loaded sound. If
// the instance is already gone, the target is null and only the block is released.
void SoundHandle::Release()
{
    WeakPtrSharedData* data = m_Data;
    if (data == nullptr)
        return;
    m_Data = nullptr;
    // The instance holds its own reference while it is the target: the block outlives this.
    auto* target = static_cast<Instance*>(data->GetTarget());
    data->Release(kMemAudio);
    if (target != nullptr)
        target->ReleaseIfNotReferenced();
}

SoundHandle::Instance* SoundHandle::GetInstance() const
{
    return m_Data != nullptr ? static_cast<Instance*>(m_Data->GetTarget()) : nullptr;
}

const SoundHandle::API* SoundHandle::operator->() const
{
    // The returned object lives inside the handle and is refilled on each use, so it must not be
    // kept longer than the handle. It is never null: on an empty handle the getters below answer
    // kNone, 0 or null.
    m_API.m_Instance = GetInstance();
    return &m_API;
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    ORVEX_SOUND_MAIN_THREAD();
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == kFailed)
        return SoundChannel();
    // The handle goes along by reference because the instance may point it at a fresh copy of the
    // sound.
    return instance->CreateChannel(*this, paused);
}

SoundHandle::LoadState SoundHandle::API::GetLoadState() const
{
    return m_Instance != nullptr ? m_Instance->m_LoadState : kNone;
}

float SoundHandle::API::GetLengthMS() const
{
    // Zero means empty, still loading, failed or a failed kit query alike; only the load state
    // tells them apart.
    if (m_Instance == nullptr || m_Instance->m_LoadState != kLoaded || m_Instance->m_Sound == nullptr)
        return 0.0f;
    unsigned int length = 0;
    if (ORVEX_SOUND_KIT_CHECK(m_Instance->m_Sound->getLength(&length, FMOD::TIMEUNIT_MS)) != FMOD::RESULT_OK)
        return 0.0f;
    return float(length);
}

float SoundHandle::API::GetFrequency() const
{
    if (m_Instance == nullptr || m_Instance->m_LoadState != kLoaded || m_Instance->m_Sound == nullptr)
        return 0.0f;
    float frequency = 0.0f;
    if (ORVEX_SOUND_KIT_CHECK(m_Instance->m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr)) !=
        FMOD::RESULT_OK)
        return 0.0f;
    return frequency;
}

FMOD::Sound* SoundHandle::API::GetSound() const
{
    // m_Sound is already set while a subsound is still loading, so the state check keeps a
    // half-open sound from callers.
    return m_Instance != nullptr && m_Instance->m_LoadState == kLoaded ? m_Instance->m_Sound : nullptr;
}

// Instances.

SoundHandle::Instance::Instance(const StreamedResource& resource, int subSoundIndex, FMOD::MODE mode, uint32_t flags,
                                PPtr<SampleClip> clip, LoadState state)
    : m_SubSoundIndex(subSoundIndex), m_LoadState(state), m_Mode(mode), m_Clip(clip), m_Flags(flags),
      m_Resource(resource)
{
    // The kit is given the address of this member, so the instance must stay at one address for as
    // long as its kit sounds live.
    m_UserData.tag = SoundInstanceUserDataTag();
    m_UserData.object = this;
    m_UserData.typeText = kSoundInstanceUserDataText;
    // The block starts with the instance's own count, which is why a count of 1 means that no
    // handle is left.
    m_WeakData = ORVEX_NEW(WeakPtrSharedData, kMemAudio, this);
}

// Frees the channels first, while the kit sound they play still exists, and releases that sound
// last. Deleting a channel drops its handle to this instance, which could list the instance for
// disposal again; m_Disposed must therefore be set before the delete, as DisposeSound and
// DestroyInstance do.
SoundHandle::Instance::~Instance()
{
    ORVEX_SOUND_MAIN_THREAD();
    SoundLoopGuard guard(kSoundManagerSource, __LINE__);
    while (!m_Channels.empty())
    {
        guard.Check();
        SoundChannelInstance* channel = m_Channels.front();
        if (channel->m_StopRequested || channel->m_FMODChannel == nullptr)
        {
            // A channel that never reached the kit: nothing else will free it.
            channel->m_HandleNode.Unlink();
            channel->m_PendingNode.Unlink();
            channel->m_Source = nullptr;
            ORVEX_DELETE(channel, kMemAudio);
            continue;
        }
        // Stopping normally makes the kit report the end, upon which the channel object deletes
        // itself. From here on the pointer may dangle, so the next test compares only its address.
        channel->Stop();
        if (m_Channels.front() == channel) // the kit did not end it
        {
            channel->SetFMODChannel(nullptr);
            channel->m_HandleNode.Unlink();
            channel->m_Source = nullptr;
            ORVEX_DELETE(channel, kMemAudio);
        }
    }
    DetachWeakData();
    LeaveSiblingRing();
    // With a container open, m_Sound is one of its subsounds and goes with it, so releasing both
    // would release the subsound twice. Without one, m_Sound stands alone and is released itself.
    if (m_FSB != nullptr)
        ORVEX_SOUND_KIT_CHECK(m_FSB->release());
    else if (m_Sound != nullptr)
        ORVEX_SOUND_KIT_CHECK(m_Sound->release());
    m_Node.Unlink();
    m_Channels.Clear();
    m_PendingChannels.Clear();
}

// Counts the instance's own reference too: 1 means no handles, 0 that the block has been detached.
int32_t SoundHandle::Instance::GetReferenceCount() const
{
    return m_WeakData != nullptr ? m_WeakData->GetRefCount() : 0;
}

// Makes all remaining handles read as empty at once, while the block itself lives on until the
// last of them lets go. A second call does nothing, so both Dispose and the destructor can call
// it.
void SoundHandle::Instance::DetachWeakData()
{
    if (m_WeakData == nullptr)
        return;
    m_WeakData->ClearTarget();
    WeakPtrSharedData* data = m_WeakData;
    m_WeakData = nullptr;
    data->Release(kMemAudio);
}

// An instance on its own is a ring of one that points at itself, so this needs no special case and
// may be repeated.
void SoundHandle::Instance::LeaveSiblingRing()
{
    m_PreviousSibling->m_NextSibling = m_NextSibling;
    m_NextSibling->m_PreviousSibling = m_PreviousSibling;
    m_PreviousSibling = m_NextSibling = this;
}

// Inserts this instance directly behind the given one. With a ring A, B, joining C after A gives
// A, C, B. The old successor must be relinked before previous.m_NextSibling is overwritten, or it
// could no longer be reached.
void SoundHandle::Instance::JoinSiblingRingAfter(Instance& previous)
{
    LeaveSiblingRing();
    m_NextSibling = previous.m_NextSibling;
    m_PreviousSibling = &previous;
    previous.m_NextSibling->m_PreviousSibling = this;
    previous.m_NextSibling = this;
}

// Moves the load on by at most one state per call: kLoadingContainer, then kLoadingSubSound, then
// kLoaded. A container without subsounds skips the middle state. If getSubSound fails, the state
// stays as it is and the next call tries again. Other states are left untouched.
void SoundHandle::Instance::UpdateLoadState()
{
    ORVEX_SOUND_MAIN_THREAD();
    if (m_LoadState == kLoadingContainer)
    {
        int state = FMOD::OPENSTATE_ERROR;
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr) != FMOD::RESULT_OK)
            return;
        if (state == FMOD::OPENSTATE_READY)
        {
            ORVEX_SOUND_KIT_CHECK(m_FSB->setUserData(&m_UserData));
            int count = 0;
            if (ORVEX_SOUND_KIT_CHECK(m_FSB->getNumSubSounds(&count)) != FMOD::RESULT_OK)
                count = 0;
            // No subsounds means that the opened file is itself the sound. Ownership moves from
            // m_FSB to m_Sound, so that the destructor releases it exactly once.
            if (count == 0)
            {
                m_Sound = m_FSB;
                m_FSB = nullptr;
                m_LoadState = kLoaded;
            }
            else if (ORVEX_SOUND_KIT_CHECK(m_FSB->getSubSound(m_SubSoundIndex, &m_Sound)) == FMOD::RESULT_OK)
                m_LoadState = kLoadingSubSound;
        }
        else if (state == FMOD::OPENSTATE_ERROR)
            m_LoadState = kFailed;
    }
    else if (m_LoadState == kLoadingSubSound)
    {
        int state = FMOD::OPENSTATE_ERROR;
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr) != FMOD::RESULT_OK)
            return;
        if (state == FMOD::OPENSTATE_READY)
        {
            ORVEX_SOUND_KIT_CHECK(m_Sound->setUserData(&m_UserData));
            m_LoadState = kLoaded;
        }
        else if (state == FMOD::OPENSTATE_ERROR)
            m_LoadState = kFailed;
    }
}

FMOD::RESULT SoundHandle::Instance::PlayOnKit(FMOD::Channel** channel)
{
    // The channel starts paused, so nothing is heard before SetFMODChannel attaches it and the
    // buffered parameters can reach the kit.
    return SoundKitSystem()->playSound(FMOD::CHANNEL_FREE, m_Sound, true, channel);
}

void SoundHandle::Instance::LogPlayFailure(FMOD::RESULT result)
{
    char text[256];
    if (result == FMOD::RESULT_NO_FREE_CHANNEL)
        WarnWithClip("Ran out of virtual channels. Sound will not be played.", m_Clip);
    else if (result == FMOD::RESULT_NOT_READY)
    {
        std::snprintf(text, sizeof text, "Streaming system overload -- deferring playback. FMOD Error: %s",
                      FMOD_ErrorString(result));
        WarnWithClip(text, m_Clip);
    }
    else
    {
        std::snprintf(text, sizeof text, "Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result));
        ErrorWithClip(text, m_Clip);
    }
}

// Ends in one of three ways: a channel already playing on the kit, a pending one that Update
// starts later, or an empty one when the sound failed, was disposed or was refused by the kit.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    ORVEX_SOUND_MAIN_THREAD();
    if (m_LoadState == kFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorWithClip("Error: Trying to play disposed sound!\n", m_Clip);
        return SoundChannel();
    }
    SoundManager& manager = GetSoundManager();
    // A sound with this flag carries one channel at a time. If A is already playing, a second
    // playback opens a copy B, links it behind A in the sibling ring and moves the caller's handle
    // to B, so the caller's next playback begins its check at B.
    if ((m_Flags & SoundManager::kFlagOneChannel) != 0 && !m_Channels.empty())
    {
        SoundHandle copy = manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* made = copy.GetInstance();
        if (made == nullptr)
            return SoundChannel();
        // Membership in the ring is what lets DynamicUnload find the copy later, starting from any
        // sibling.
        made->JoinSiblingRingAfter(*this);
        if (made->m_LoadState == kFailed)
        {
            made->Dispose();
            return SoundChannel();
        }
        handle = copy;
        // This recurses only once: the new copy has no channels yet, so it passes the one-channel
        // test.
        if (made->m_LoadState == kLoaded)
            return made->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        // The copy is still loading. The pending list is what Update starts from, while m_Channels
        // is what Dispose and the destructor walk, so a waiting channel has to be in both.
        made->m_PendingChannels.PushBack(channel->m_PendingNode);
        made->m_Channels.PushBack(channel->m_HandleNode);
        return channel;
    }
    if (m_LoadState == kLoaded)
    {
        // Made before the kit is asked to play, because a deferred playback needs the object to
        // hold its parameters in the meantime.
        SoundChannel channel = SoundChannel::Create(handle, paused);
        FMOD::Channel* kitChannel = nullptr;
        const FMOD::RESULT result = PlayOnKit(&kitChannel);
        if (result == FMOD::RESULT_OK)
        {
            channel->SetFMODChannel(kitChannel);
            m_Channels.PushBack(channel->m_HandleNode);
            return channel;
        }
        LogPlayFailure(result);
        if (result == FMOD::RESULT_NOT_READY)
        {
            m_PendingChannels.PushBack(channel->m_PendingNode);
            m_Channels.PushBack(channel->m_HandleNode);
            // The loading pass starts pending channels: a loaded instance waits there until it
            // has started them.
            manager.m_LoadingSounds.PushBack(m_Node);
            return channel;
        }
        // Refused: nothing refers to the channel object any more.
        SoundChannelInstance* refused = channel.GetInstance();
        // The weak reference is dropped before the object it points to is deleted.
        channel = SoundChannel();
        ORVEX_DELETE(refused, kMemAudio);
        return SoundChannel();
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    m_PendingChannels.PushBack(channel->m_PendingNode);
    m_Channels.PushBack(channel->m_HandleNode);
    return channel;
}

// On failure the channel keeps its place in the pending list, so a later pass can try again; it
// leaves the list only once a kit channel is attached.
FMOD::RESULT SoundHandle::Instance::StartPendingChannel(SoundChannelInstance& channel)
{
    FMOD::Channel* kitChannel = nullptr;
    const FMOD::RESULT result = PlayOnKit(&kitChannel);
    if (result != FMOD::RESULT_OK)
    {
        LogPlayFailure(result);
        return result;
    }
    channel.SetFMODChannel(kitChannel);
    channel.m_PendingNode.Unlink();
    return FMOD::RESULT_OK;
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    if (m_WeakData == nullptr || m_WeakData->GetRefCount() != 1)
        return;
    // A sound that is still loading is left to Update's loading pass.
    if (m_LoadState == kLoaded || m_LoadState == kFailed)
        GetSoundManager().DisposeSound(this);
}

void SoundHandle::Instance::Dispose()
{
    // Holds a reference during the loop: the stopped channels may drop the last other handles,
    // which would otherwise dispose of the instance while its channel list is being walked.
    SoundHandle keep(this);
    SoundLoopGuard guard(kSoundManagerSource, __LINE__);
    for (SoundListNode<SoundChannelInstance>* at = m_Channels.begin(); at != m_Channels.end();)
    {
        guard.Check();
        // Read before Stop, which can delete the channel together with its node.
        SoundListNode<SoundChannelInstance>* next = at->next;
        at->data->Stop();
        at = next;
    }
    DetachWeakData();
    LeaveSiblingRing();
    GetSoundManager().DisposeSound(this);
}

// The manager.

SoundManager::SoundManager()
{
    m_RegisteredExitPlayMode = GlobalCallbacks::Get().illuminationAndAudioHook.Register(&OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    ORVEX_SOUND_MAIN_THREAD();
    if (m_RegisteredExitPlayMode)
        GlobalCallbacks::Get().illuminationAndAudioHook.Unregister(&OnExitPlayModeStatic);
    SoundLoopGuard loading(kSoundManagerSource, __LINE__);
    // Loads are run to their end before anything is torn down, and the kit is updated along with
    // them so that they can progress.
    while (!m_LoadingSounds.empty())
    {
        loading.Check();
        Update();
        SoundKitSystem()->update();
    }
    SoundLoopGuard loaded(kSoundManagerSource, __LINE__);
    while (!m_LoadedSounds.empty())
    {
        loaded.Check();
        // Moves the front instance to the disposed list, which is what shortens this one and ends
        // the loop.
        DisposeSound(m_LoadedSounds.front());
    }
    FlushDisposedSounds();
    m_Channels.Clear();
    m_LoadingSounds.Clear();
    m_LoadedSounds.Clear();
    m_DisposedSounds.Clear();
    m_ModifiedClips.Clear();
}

SoundHandle::Instance* SoundManager::NewInstance(const StreamedResource& resource, int subSoundIndex, FMOD::MODE mode,
                                                 uint32_t flags, PPtr<SampleClip> clip, SoundHandle::LoadState state)
{
    return ORVEX_NEW(SoundHandle::Instance, kMemAudio, resource, subSoundIndex, mode, flags, clip, state);
}

// Deletes at once rather than through the disposed list, for opens that failed before a handle was
// given out. The destructor takes the instance off whichever list it is in.
void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    // Destroying it must not find it referenced from a list that disposes it again.
    instance->m_Disposed = true;
    ORVEX_DELETE(instance, kMemAudio);
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD::MODE mode,
                                    uint32_t flags, PPtr<SampleClip> clip, bool forceNew)
{
    ORVEX_SOUND_MAIN_THREAD();
    if (!forceNew)
    {
        SoundLoopGuard guard(kSoundManagerSource, __LINE__);
        for (auto* at = m_LoadedSounds.begin(); at != m_LoadedSounds.end(); at = at->next)
        {
            guard.Check();
            SoundHandle::Instance* candidate = at->data;
            // Only the loaded list is searched, so two non-blocking requests in a row for one
            // resource open it twice. The share flag tested is that of the existing instance, not
            // the caller's, and the clip is not compared: a shared instance keeps the clip it was
            // first opened for, and its messages name that one.
            if (candidate->m_Resource == resource && candidate->m_SubSoundIndex == subSoundIndex &&
                candidate->m_Mode == mode && (candidate->m_Flags & kFlagShare) != 0)
                return SoundHandle(candidate);
        }
    }
    SoundHandle::Instance* instance =
        NewInstance(resource, subSoundIndex, mode, flags, clip, SoundHandle::kLoadingContainer);
    // The record's size is this build's own (64-bit pointers make it larger than on 32 bits).
    FMOD::CREATESOUNDEXINFO info;
    info.cbsize = int(sizeof(FMOD::CREATESOUNDEXINFO));
    info.userdata = &instance->m_UserData;
    // Offset and length pick the sound's bytes out of a larger file.
    info.fileoffset = static_cast<unsigned int>(resource.m_Offset);
    info.length = static_cast<unsigned int>(resource.m_Size);
    const bool nonBlocking = (mode & FMOD::MODE_NONBLOCKING) != 0;
    if (nonBlocking)
        m_LoadingSounds.PushBack(instance->m_Node);
    else
    {
        m_LoadedSounds.PushBack(instance->m_Node);
        // Tells the kit which format to try first. If it answers that the format is unsupported,
        // the open is repeated below with the type unknown, which lets the kit work it out.
        info.suggestedsoundtype = FMOD::SOUND_TYPE_FSB;
    }
    FMOD::System* system = SoundKitSystem();
    FMOD::RESULT result = system->createSound(resource.m_Source.c_str(), mode, &info, &instance->m_FSB);
    if (result == FMOD::RESULT_UNSUPPORTED_FORMAT)
    {
        info.suggestedsoundtype = FMOD::SOUND_TYPE_UNKNOWN;
        result = system->createSound(resource.m_Source.c_str(), mode, &info, &instance->m_FSB);
    }
    if (result != FMOD::RESULT_OK)
    {
        char text[1024];
        std::snprintf(text, sizeof text, "Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                      resource.m_Source.c_str(), FMOD_ErrorString(result));
        ErrorWithClip(text, clip);
        DestroyInstance(instance);
        return SoundHandle();
    }
    ReportSoundOpen(clip);
    // The handle is returned while the state is still kLoadingContainer; a failure from here on
    // shows only as kFailed in the load state.
    if (nonBlocking)
        return SoundHandle(instance);
    if (AwaitLoading(instance))
        return SoundHandle(instance);
    DestroyInstance(instance);
    return SoundHandle();
}

FMOD::RESULT SoundManager::createSound(const char* nameOrData, FMOD::MODE mode, FMOD::CREATESOUNDEXINFO* info,
                                       SoundHandle& handle, uint32_t flags, PPtr<SampleClip> clip)
{
    ORVEX_SOUND_MAIN_THREAD();
    // Starts as kLoaded even for a non-blocking open, so UpdateLoadState never polls it. If the
    // kit is not ready when the sound is played, CreateChannel defers the channel instead.
    SoundHandle::Instance* instance = NewInstance(StreamedResource(), -1, mode, flags, clip, SoundHandle::kLoaded);
    const bool nonBlocking = (mode & FMOD::MODE_NONBLOCKING) != 0;
    if (nonBlocking)
        m_LoadingSounds.PushBack(instance->m_Node);
    else
        m_LoadedSounds.PushBack(instance->m_Node);
    if (info != nullptr)
        info->userdata = &instance->m_UserData;
    const FMOD::RESULT result = SoundKitSystem()->createSound(nameOrData, mode, info, &instance->m_Sound);
    if (result != FMOD::RESULT_OK)
    {
        handle.Release();
        DestroyInstance(instance);
        return result;
    }
    ReportSoundOpen(clip);
    if (nonBlocking || AwaitLoading(instance))
    {
        handle = SoundHandle(instance);
        return FMOD::RESULT_OK;
    }
    DestroyInstance(instance);
    handle.Release();
    return FMOD::RESULT_FILE_NOT_FOUND;
}

SoundHandle SoundManager::GetHandleFromFMODSound(FMOD::Sound* sound, uint32_t flags, PPtr<SampleClip> clip)
{
    ORVEX_SOUND_MAIN_THREAD();
    if (sound == nullptr)
        return SoundHandle();
    SoundLoopGuard guard(kSoundManagerSource, __LINE__);
    for (auto* at = m_LoadedSounds.begin(); at != m_LoadedSounds.end(); at = at->next)
    {
        guard.Check();
        // Finding the existing wrapper matters for ownership: two instances around one kit sound
        // would both release it.
        if (at->data->m_LoadState == SoundHandle::kLoaded && at->data->m_Sound == sound)
            return SoundHandle(at->data);
    }
    SoundHandle::Instance* instance = NewInstance(StreamedResource(), -1, 0, flags, clip, SoundHandle::kLoaded);
    // The instance owns the kit sound from here on and releases it in its destructor.
    instance->m_Sound = sound;
    ORVEX_SOUND_KIT_CHECK(sound->getMode(&instance->m_Mode));
    m_LoadedSounds.PushBack(instance->m_Node);
    return SoundHandle(instance);
}

// Does not wait; it polls at most twice, enough for a finished blocking open to go from container
// to subsound to loaded. Only kFailed gives false: a null instance or a load still under way
// counts as success.
bool SoundManager::AwaitLoading(SoundHandle::Instance* instance)
{
    ORVEX_SOUND_MAIN_THREAD();
    if (instance == nullptr)
        return true;
    for (int pass = 0; pass < 2; ++pass)
    {
        if (instance->m_LoadState == SoundHandle::kLoaded || instance->m_LoadState == SoundHandle::kFailed)
            return instance->m_LoadState != SoundHandle::kFailed;
        instance->UpdateLoadState();
    }
    return instance->m_LoadState != SoundHandle::kFailed;
}

void SoundManager::UpdateChannels()
{
    for (auto* at = m_Channels.begin(); at != m_Channels.end();)
    {
        auto* next = at->next;
        at->data->Update();
        at = next;
    }
}

void SoundManager::StartPendingChannels(SoundHandle::Instance& instance)
{
    bool anyWanted = false;
    SoundLoopGuard guard(kSoundManagerSource, __LINE__);
    for (auto* at = instance.m_PendingChannels.begin(); at != instance.m_PendingChannels.end();)
    {
        guard.Check();
        auto* next = at->next;
        SoundChannelInstance* channel = at->data;
        if (channel->m_StopRequested)
        {
            // Stopped before its sound loaded: it never reaches the kit, and nothing else frees it.
            channel->m_PendingNode.Unlink();
            channel->m_Source = nullptr;
            ORVEX_DELETE(channel, kMemAudio);
        }
        else
        {
            anyWanted = true;
            instance.StartPendingChannel(*channel);
        }
        at = next;
    }
    // The instance is already on the disposed list here, and putting it on the loaded list would
    // keep it from being deleted.
    if (instance.m_Disposed) // the freed channels held the last handle
        return;
    if (!anyWanted)
        DisposeSound(&instance);
    else if (instance.m_PendingChannels.empty())
        m_LoadedSounds.PushBack(instance.m_Node);
    // Else it stays in the loading pass, which retries its pending channels each frame.
}

// Runs the channels first, then the loading sounds, then the disposed ones, so a sound whose load
// fails in this call can be deleted in the same call. The loops read the next node first because
// the current instance may change lists or be deleted.
void SoundManager::Update()
{
    ORVEX_SOUND_MAIN_THREAD();
    UpdateChannels();
    {
        SoundLoopGuard guard(kSoundManagerSource, __LINE__);
        for (auto* at = m_LoadingSounds.begin(); at != m_LoadingSounds.end();)
        {
            guard.Check();
            auto* next = at->next;
            SoundHandle::Instance* instance = at->data;
            ++instance->m_UpdateCount;
            instance->UpdateLoadState();
            if (instance->m_LoadState == SoundHandle::kLoaded)
            {
                if (instance->m_PendingChannels.empty())
                    m_LoadedSounds.PushBack(instance->m_Node);
                else
                    StartPendingChannels(*instance);
            }
            else if (instance->m_LoadState == SoundHandle::kFailed)
                DisposeSound(instance);
            at = next;
        }
    }
    SoundLoopGuard guard(kSoundManagerSource, __LINE__);
    for (auto* at = m_DisposedSounds.begin(); at != m_DisposedSounds.end();)
    {
        guard.Check();
        auto* next = at->next;
        SoundHandle::Instance* instance = at->data;
        // Disposed while still loading: it stays listed until its load is seen to end.
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoaded || instance->m_LoadState == SoundHandle::kFailed ||
            instance->m_LoadState == SoundHandle::kNone)
        {
            ORVEX_DELETE(instance, kMemAudio);
        }
        at = next;
    }
}

void SoundManager::FlushDisposedSounds()
{
    ORVEX_SOUND_MAIN_THREAD();
    SoundLoopGuard guard(kSoundManagerSource, __LINE__);
    while (!m_DisposedSounds.empty())
    {
        guard.Check();
        Update();
        // The kit needs its own update as well, or loads that are still open might never be seen
        // to end.
        SoundKitSystem()->update();
        if (m_DisposedSounds.empty())
            break;
        // Gives the kit's loading time to get on instead of spinning; the check above skips the
        // pause once the list is empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Only marks and lists the instance, so code still running inside it can finish; Update deletes it
// later. The flag makes repeated calls harmless, as when the last handle goes after an explicit
// Dispose.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (instance == nullptr || instance->m_Disposed)
        return;
    m_DisposedSounds.PushBack(instance->m_Node);
    instance->m_Disposed = true;
}

void SoundManager::DynamicUnload(SoundHandle::Instance* instance)
{
    ORVEX_SOUND_MAIN_THREAD();
    SoundLoopGuard guard(kSoundManagerSource, __LINE__);
    while (instance != nullptr)
    {
        guard.Check();
        // Read before Dispose, which takes the instance out of the ring. With A, B, C: A goes and
        // B is next, B goes and C is next, and C then points at itself, which marks it as the
        // last.
        SoundHandle::Instance* next = instance->m_NextSibling;
        const bool last = next == instance;
        instance->Dispose();
        if (last)
            break;
        instance = next;
    }
}

void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    ORVEX_SOUND_MAIN_THREAD();
    // The list links a node that is part of the clip, so it does not own the clip or keep it
    // alive.
    m_ModifiedClips.PushBack(clip.GetModifiedNode());
}

void SoundManager::UnloadDynamicClip(SampleClip& clip)
{
    ORVEX_SOUND_MAIN_THREAD();
    if (SoundHandle::Instance* instance = clip.m_Sound.GetInstance())
        DynamicUnload(instance);
    // Done even when the sound is already gone, so the clip leaves the list in either case.
    clip.GetModifiedNode().Unlink();
}

void SoundManager::OnExitPlayMode()
{
    ORVEX_SOUND_MAIN_THREAD();
    SoundLoopGuard guard(kSoundManagerSource, __LINE__);
    while (!m_ModifiedClips.empty())
    {
        guard.Check();
        SampleClip* clip = m_ModifiedClips.front();
        // Preloaded clips and those not loaded on demand keep their data and only leave the list.
        if (clip->m_PreloadAudioData || !clip->IsLoadedOnDemand())
            clip->GetModifiedNode().Unlink();
        else
            clip->UnloadAudioData(); // ends in UnloadDynamicClip, which takes it off the list
        // Guarantees progress: a clip that is still at the front after its unload would otherwise
        // be handled again without end.
        if (m_ModifiedClips.front() == clip)
            clip->GetModifiedNode().Unlink();
    }
}

void SoundManager::OnExitPlayModeStatic()
{
    // The hook can fire while there is no audio manager or sound manager, so both are tested
    // rather than assumed.
    if (AudioManager* audio = GetAudioManagerPtr())
        if (SoundManager* manager = audio->GetSoundManager())
            manager->OnExitPlayMode();
}
