#pragma once
// The audio kit's system: set up (driver, output, format, buffers), then init starts the mix
// graph, whose root unit "SoundCard" pulls the master group's DSP head block after block into the
// output sink: nothing (the no-sound output and the platform driver) or a WAV file (see
// AudioKitControl.h). The real-time mixer thread renders a block per buffer length; read
// callbacks run there, system callbacks in update on the caller's thread. One recursive lock
// guards the graph: every call takes it, the mixer holds it per block.

#include "Platform/AudioKit/AudioKitTypes.h"
#include "Platform/AudioKit/Internal/KitMemory.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace FMOD
{
namespace Internal
{
class Sink;
class SoundStreamer;
class SoundLoader;
}

// Allocations through these callbacks from now on; only while no kit memory is held (else 31).
RESULT Memory_Initialize(void* pool, int poolLength, MEMORY_ALLOCCALLBACK alloc, MEMORY_REALLOCCALLBACK realloc,
                         MEMORY_FREECALLBACK free, unsigned int typeMask);
RESULT System_Create(System** system);
// This kit has no debug output: 80.
RESULT Debug_SetLevel(unsigned int level);

class System
{
public:
    // Made and freed by the kit only (System_Create, the system's create calls, release).
    System() = default;
    ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Before init.
    RESULT setFileSystem(FILE_OPENCALLBACK open, FILE_CLOSECALLBACK close, FILE_READCALLBACK read,
                         FILE_SEEKCALLBACK seek, FILE_ASYNCREADCALLBACK asyncRead,
                         FILE_ASYNCCANCELCALLBACK asyncCancel, int blockAlign);
    RESULT setOutput(int output);
    RESULT getOutput(int* output);
    RESULT getNumDrivers(int* count);
    RESULT getDriver(int* driver);
    RESULT setDriver(int driver);
    RESULT getDriverCaps(int driver, unsigned int* caps, int* outputRate, int* speakerMode);
    RESULT setSpeakerMode(int speakerMode);
    RESULT getSpeakerMode(int* speakerMode);
    // length 64..8192 frames, count 2..16 buffers.
    RESULT setDSPBufferSize(unsigned int length, int count);
    RESULT getDSPBufferSize(unsigned int* length, int* count);
    // rate 8000..192000.
    RESULT setSoftwareFormat(int rate, int format, int outputChannels, int maxInputChannels, int resampleMethod);
    RESULT getSoftwareFormat(int* rate, int* format, int* outputChannels, int* maxInputChannels,
                             int* resampleMethod, int* bits);
    RESULT setSoftwareChannels(int count);
    RESULT getSoftwareChannels(int* count);
    RESULT setStreamBufferSize(unsigned int size, unsigned int timeUnit);
    // 1..4095 channels. Opens the output and starts the mix graph (and the mixer thread).
    RESULT init(int maxChannels, unsigned int flags, void* extraDriverData);
    // Stops the output and frees the graph: the system is as after System_Create.
    RESULT close();
    RESULT release();

    RESULT setCallback(SYSTEM_CALLBACK callback);
    RESULT set3DRolloffCallback(CB_3D_ROLLOFFCALLBACK callback);
    RESULT set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    RESULT get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    RESULT set3DListenerAttributes(int listener, const VECTOR* position, const VECTOR* velocity,
                                   const VECTOR* forward, const VECTOR* up);
    RESULT get3DListenerAttributes(int listener, VECTOR* position, VECTOR* velocity, VECTOR* forward, VECTOR* up);

    // After init.
    RESULT createChannelGroup(const char* name, ChannelGroup** group);
    RESULT getMasterChannelGroup(ChannelGroup** group);
    RESULT createDSP(const DSP_DESCRIPTION* description, DSP** dsp);
    RESULT createDSPByType(int type, DSP** dsp);
    // A 3D reverb (the first also makes the "SFX Reverb" unit the reverbs feed).
    RESULT createReverb(Reverb** reverb);
    // The root unit, "SoundCard".
    RESULT getDSPHead(DSP** dsp);
    // Output frames mixed since init.
    RESULT getDSPClock(unsigned int* high, unsigned int* low);
    // Delivers system callbacks (a changed device list) on the calling thread.
    RESULT update();
    RESULT lockDSP();
    RESULT unlockDSP();
    RESULT setUserData(void* data);
    RESULT getUserData(void** data);

    // Sounds and channels (after init). name is a path, or the data with OPENMEMORY; info may be
    // null but is needed for OPENMEMORY (its length) and OPENRAW (channels, rate, format).
    RESULT createSound(const char* name, unsigned int mode, CREATESOUNDEXINFO* info, Sound** sound);
    RESULT createStream(const char* name, unsigned int mode, CREATESOUNDEXINFO* info, Sound** sound);
    // channelIndex -1: a free channel (10 when every channel plays); 54 while the sound opens.
    RESULT playSound(int channelIndex, Sound* sound, bool paused, Channel** channel);
    // A channel whose sound is the unit's output (the unit leaves the graph first).
    RESULT playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel);
    RESULT getChannelsPlaying(int* count);
    RESULT getChannel(int index, Channel** channel);

    // For the kit's own units and the test control: the mixing format once initialised.
    unsigned int BlockLength() const { return m_BufferLength; }
    int MixChannels() const { return m_MixChannels; }
    // Renders one block into the sink (lock held by the caller or taken here).
    void RenderBlock();
    void SignalDeviceListChanged() { m_DeviceListChanged.store(true); }

private:
    friend class DSP;
    friend class DSPConnection;
    friend class ChannelGroup;
    friend RESULT System_Create(System** system);
    void ResetSettings();
    RESULT NewUnit(const DSP_DESCRIPTION& description, int type, DSP** dsp);
    RESULT NewGroup(const char* name, bool master, ChannelGroup** group);
    void FreeUnit(DSP* dsp);
    void FreeGroup(ChannelGroup* group);
    // The blocks of released units and groups (their objects and mix buffers) are kept for the
    // next ones made, up to kMaxSpareBlocks of each kind, and freed at close: a level loaded again
    // makes its sources' groups anew on their first play, which would otherwise allocate them
    // again in the middle of every run.
    void* TakeSpare(Internal::KitVector<void*>& spares, size_t size, unsigned int type);
    void KeepSpare(Internal::KitVector<void*>& spares, void* block, unsigned int type);
    void FreeSpares();
    float* RenderUnit(DSP* unit);
    void MixerThread();
    void MixChannels(ChannelGroup* group, float* sum);
    void ChooseAudibleChannels();
    void FreeSound(Sound* sound);
    void EndChannel(Channel* channel);
    RESULT ChooseChannel(int channelIndex, Channel*& chosen);
    void Place3D(Channel& channel);
    void UpdateReverbUnit();
    friend class Reverb;
    friend class Sound;
    friend class Channel;
    friend struct SoundOpening;

    std::recursive_mutex m_Lock;
    bool m_Initialized = false;
    int m_Output = OUTPUTTYPE_AUTODETECT;
    int m_Driver = 0;
    int m_SpeakerMode = SPEAKERMODE_STEREO;
    unsigned int m_BufferLength = 1024;
    int m_BufferCount = 4;
    int m_Rate = 44100;
    int m_Format = SOUND_FORMAT_PCMFLOAT;
    int m_MaxInputChannels = 6;
    int m_ResampleMethod = DSP_RESAMPLER_LINEAR;
    int m_SoftwareChannels = 64;
    unsigned int m_StreamBufferSize = 16384;
    unsigned int m_StreamBufferUnit = TIMEUNIT_RAWBYTES;
    int m_MaxChannels = 0;
    unsigned int m_InitFlags = 0;
    FILE_OPENCALLBACK m_FileOpen = nullptr;
    FILE_CLOSECALLBACK m_FileClose = nullptr;
    FILE_READCALLBACK m_FileRead = nullptr;
    FILE_SEEKCALLBACK m_FileSeek = nullptr;
    int m_FileBlockAlign = 0;
    SYSTEM_CALLBACK m_Callback = nullptr;
    CB_3D_ROLLOFFCALLBACK m_RolloffCallback = nullptr;
    float m_DopplerScale = 1.0f;
    float m_DistanceFactor = 1.0f;
    float m_RolloffScale = 1.0f;
    VECTOR m_ListenerPosition, m_ListenerVelocity, m_ListenerForward{0.0f, 0.0f, 1.0f}, m_ListenerUp{0.0f, 1.0f, 0.0f};
    void* m_UserData = nullptr;

    // The graph, while initialised.
    int m_MixChannels = 2;
    ChannelGroup* m_Master = nullptr;
    DSP* m_Root = nullptr;
    Internal::KitVector<DSP*> m_Units;
    Internal::KitVector<ChannelGroup*> m_Groups;
    Internal::KitVector<Channel*> m_ChannelPool;
    Internal::KitVector<Sound*> m_Sounds;
    Internal::KitVector<Reverb*> m_Reverbs;
    DSP* m_ReverbUnit = nullptr;
    // What the channels send the reverb unit: this block's, heard by the unit in the next one.
    Internal::KitVector<float> m_ReverbSend;
    Internal::KitVector<float> m_ReverbSendNext;
    Internal::KitVector<float> m_ChannelScratch;
    static constexpr size_t kMaxSpareBlocks = 256;
    Internal::KitVector<void*> m_SpareGroups;  // sizeof(ChannelGroup)
    Internal::KitVector<void*> m_SpareUnits;   // sizeof(DSP)
    Internal::KitVector<void*> m_SpareBuffers; // one mix block of the system's buffer length and channels
    std::atomic<uint64_t> m_Clock{0};
    Internal::Sink* m_Sink = nullptr;
    std::thread m_Mixer;
    std::atomic<bool> m_StopMixer{false};
    std::atomic<bool> m_DeviceListChanged{false};
    // Made on first use, gone at close.
    Internal::SoundStreamer* m_Streamer = nullptr;
    Internal::SoundLoader* m_Loader = nullptr;
};
} // namespace FMOD
