#pragma once
// The sound manager: every sound the audio kit opened for the engine, behind counted handles.
// Clips ask it for a SoundHandle to a streamed resource; the handle refers to a
// SoundHandle::Instance that holds the kit sound, follows its loading, makes the channels that
// play it and is disposed when nobody refers to it any more. Once per frame the manager advances
// loading sounds, starts channels that waited for their sound and destroys disposed sounds. One
// exists while the audio system is up (the audio manager makes it). Main thread only.

#include "Runtime/Audio/sound/SoundSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamedResource.h"

#include "Platform/AudioKit/Sound.h"

#include <cstdint>

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;
class WeakPtrSharedData;

class SoundHandle
{
public:
    enum LoadState
    {
        kNone = 0,
        kLoadingContainer = 1,
        kLoadingSubSound = 2,
        kLoaded = 3,
        kFailed = 4,
    };
    class Instance;

    // The instance seen through a handle; an empty handle answers kNone, 0 and 0.
    class API
    {
    public:
        LoadState GetLoadState() const;
        float GetLengthMS() const;
        float GetFrequency() const;
        // The kit sound, once loaded.
        FMOD::Sound* GetSound() const;

    private:
        friend class SoundHandle;
        Instance* m_Instance = nullptr;
    };

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release();
    SoundChannel CreateChannel(bool paused);
    const API* operator->() const;
    // Null when empty.
    Instance* GetInstance() const;
    bool IsValid() const { return GetInstance() != nullptr; }

private:
    WeakPtrSharedData* m_Data = nullptr;
    mutable API m_API;
};
using SoundHandleAPI = SoundHandle::API;

class SoundHandle::Instance
{
public:
    Instance(const StreamedResource& resource, int subSoundIndex, FMOD::MODE mode, uint32_t flags,
             PPtr<SampleClip> clip, LoadState state);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void UpdateLoadState();
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void ReleaseIfNotReferenced();
    void Dispose();
    // A kit channel for a channel waiting for this sound: attached on success, the kit's result.
    FMOD::RESULT StartPendingChannel(SoundChannelInstance& channel);

    LoadState GetLoadState() const { return m_LoadState; }
    FMOD::Sound* GetSound() const { return m_Sound; }
    FMOD::MODE GetMode() const { return m_Mode; }
    uint32_t GetFlags() const { return m_Flags; }
    int GetUpdateCount() const { return m_UpdateCount; }
    bool IsDisposed() const { return m_Disposed; }
    PPtr<SampleClip> GetClip() const { return m_Clip; }
    const StreamedResource& GetResource() const { return m_Resource; }
    // The next instance of the sibling ring (itself when alone).
    Instance* GetNextSibling() const { return m_NextSibling; }
    size_t CountChannels() { return m_Channels.size(); }
    size_t CountPendingChannels() { return m_PendingChannels.size(); }
    int32_t GetReferenceCount() const;
    const SoundUserDataGeneric* GetUserData() const { return &m_UserData; }

private:
    friend class SoundManager;
    friend class SoundHandle;
    friend class SoundChannelInstance;
    void DetachWeakData();
    void LeaveSiblingRing();
    void JoinSiblingRingAfter(Instance& previous);
    FMOD::RESULT PlayOnKit(FMOD::Channel** channel);
    void LogPlayFailure(FMOD::RESULT result);

    SoundListNode<Instance> m_Node{this};
    SoundUserDataGeneric m_UserData;
    int m_SubSoundIndex = -1;
    SoundList<SoundChannelInstance> m_Channels;
    FMOD::Sound* m_FSB = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    LoadState m_LoadState = kNone;
    FMOD::MODE m_Mode = 0;
    PPtr<SampleClip> m_Clip;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    SoundList<SoundChannelInstance> m_PendingChannels;
    Instance* m_PreviousSibling = this;
    Instance* m_NextSibling = this;
    int m_UpdateCount = 0;
    bool m_Disposed = false;
    WeakPtrSharedData* m_WeakData = nullptr;
};

class SoundManager
{
public:
    // Flags of GetHandle: bit 0 shares an instance between callers, bit 1 means the kit sound
    // feeds one channel at a time (a further channel gets a copy).
    enum : uint32_t
    {
        kFlagShare = 1,
        kFlagOneChannel = 2,
    };

    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD::MODE mode, uint32_t flags,
                          PPtr<SampleClip> clip, bool forceNew);
    FMOD::RESULT createSound(const char* nameOrData, FMOD::MODE mode, FMOD::CREATESOUNDEXINFO* info,
                             SoundHandle& handle, uint32_t flags, PPtr<SampleClip> clip);
    SoundHandle GetHandleFromFMODSound(FMOD::Sound* sound, uint32_t flags, PPtr<SampleClip> clip);

    // Once per frame (the audio module).
    void Update();
    void UpdateChannels();
    void FlushDisposedSounds();
    void DisposeSound(SoundHandle::Instance* instance);
    bool AwaitLoading(SoundHandle::Instance* instance);
    // Disposes the instance and every instance of its sibling ring.
    void DynamicUnload(SoundHandle::Instance* instance);
    // Clips whose audio data was loaded on demand during play.
    void RegisterModifiedClip(SampleClip& clip);
    void UnloadDynamicClip(SampleClip& clip);
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();
    size_t CountModifiedClips() { return m_ModifiedClips.size(); }

    size_t CountLoading() { return m_LoadingSounds.size(); }
    size_t CountLoaded() { return m_LoadedSounds.size(); }
    size_t CountDisposed() { return m_DisposedSounds.size(); }
    size_t CountChannels() { return m_Channels.size(); }
    bool IsLoading(SoundHandle::Instance& instance) { return m_LoadingSounds.Contains(instance.m_Node); }

private:
    friend class SoundHandle;
    friend class SoundChannelInstance;
    SoundHandle::Instance* NewInstance(const StreamedResource& resource, int subSoundIndex, FMOD::MODE mode,
                                       uint32_t flags, PPtr<SampleClip> clip, SoundHandle::LoadState state);
    void DestroyInstance(SoundHandle::Instance* instance);
    void StartPendingChannels(SoundHandle::Instance& instance);

    SoundList<SoundChannelInstance> m_Channels;
    SoundList<SoundHandle::Instance> m_LoadingSounds;
    SoundList<SoundHandle::Instance> m_LoadedSounds;
    SoundList<SoundHandle::Instance> m_DisposedSounds;
    SoundList<SampleClip> m_ModifiedClips;
    bool m_RegisteredExitPlayMode = false;
};

// The audio manager's sound manager (the audio system is up).
SoundManager& GetSoundManager();
