/*
 * Starts the audio kit, supplies the callbacks it runs on and undoes a start that fails halfway.
 * InitFMOD creates the kit system once, has SetupOutput configure and initialize it, then attaches
 * the master DSP and four channel groups before it moves the reverb units and sets m_AudioUp. Once
 * the system exists, a failing step that ends the start goes through AbandonStart, which closes
 * the system but keeps it for the next attempt. Memory callbacks count live blocks per label, file
 * callbacks wrap a FileAccessor, and the master DSP advances the shared tick that InitFMOD seeds
 * from the kit's clock.
 */
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"

#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"
#include "Runtime/Audio/mixer/AudioPluginDSP.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kAudioManagerSource = "Runtime/Audio/AudioManager";

// Kit memory types 1..8 over the four audio labels; anything else is the general one.
std::atomic<size_t> s_KitBlocks[4];

// Slot 0 serves kMemAudio and also any label without a case, so asking GetAudioKitLiveBlocks about
// an unrelated label returns the general audio count, not zero.
int LabelSlot(MemLabelIdentifier label)
{
    switch (label)
    {
    case kMemAudioData:
        return 1;
    case kMemAudioProcessing:
        return 2;
    case kMemAudioTemp:
        return 3;
    default:
        return 0;
    }
}

// A block is counted only once it exists, so a failed allocation leaves the counter alone and the
// kit gets the null.
void* FMODAllocCallback(unsigned int size, unsigned int type, const char*)
{
    const MemLabelIdentifier label = AudioKitMemoryLabel(type);
    void* block = MallocWithLabel(size, 16, label, 0, __FILE__, __LINE__);
    if (block != nullptr)
        ++s_KitBlocks[LabelSlot(label)];
    return block;
}

// With a null block this acts as an allocation and adds one. Resizing an existing block changes no
// count, since the block was counted when first allocated.
void* FMODReallocCallback(void* block, unsigned int size, unsigned int type, const char*)
{
    const MemLabelIdentifier label = AudioKitMemoryLabel(type);
    void* moved = ReallocWithLabel(block, size, 16, label, 0, __FILE__, __LINE__);
    if (block == nullptr && moved != nullptr)
        ++s_KitBlocks[LabelSlot(label)];
    return moved;
}

// The label is worked out from the type again, not read from the block. Counter and label match
// the allocation only if the kit passes a type that maps to the same label. Null returns early so
// that the counter cannot drop below the real number of blocks.
void FMODFreeCallback(void* block, unsigned int type, const char*)
{
    if (block == nullptr)
        return;
    const MemLabelIdentifier label = AudioKitMemoryLabel(type);
    --s_KitBlocks[LabelSlot(label)];
    FreeWithLabel(block, label);
}

// Builds the line in a fixed buffer: snprintf cuts a long expression at 511 characters and still
// terminates it.
void LogErrorExecuting(int line, const char* expression, FMOD::RESULT result)
{
    char text[512];
    std::snprintf(text, sizeof text, "%s(%d) : Error executing %s (%s)", kAudioManagerSource, line, expression,
                  FMOD_ErrorString(result));
    ErrorString(text);
}

// Logs a failing kit call of the reroute; true when it succeeded.
#define ORVEX_AUDIO_CHECKED(expression)                                                                     \
    [&] {                                                                                                   \
        const FMOD::RESULT checked_ = (expression);                                                         \
        if (checked_ != FMOD::RESULT_OK)                                                                    \
            LogErrorExecuting(__LINE__, #expression, checked_);                                             \
        return checked_ == FMOD::RESULT_OK;                                                                 \
    }()

// The braces zero the whole definition first, so callbacks not set here stay null and the name
// keeps its terminating NUL after strncpy copies at most size - 1 characters.
AudioEffectDefinition MasterDSPDefinition()
{
    AudioEffectDefinition definition{};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.paramStructSize = sizeof(AudioEffectParameterDefinition);
    std::strncpy(definition.name, "MasterDSP", sizeof definition.name - 1);
    definition.process = &MasterDSPProcess;
    return definition;
}
} // namespace

// Only the low 16 bits choose the label; flags above them are ignored, so 0x00080004 maps just as
// 4 does. The allocation, resize and free callbacks all go through this mapping, which keeps their
// counters in step.
MemLabelIdentifier AudioKitMemoryLabel(unsigned int type)
{
    switch (type & 0xFFFFu)
    {
    case FMOD::MEMORY_NORMAL:
        return kMemAudio;
    case FMOD::MEMORY_STREAM_FILE:
    case FMOD::MEMORY_STREAM_DECODE:
    case FMOD::MEMORY_SAMPLEDATA:
        return kMemAudioData;
    case FMOD::MEMORY_DSP_BUFFER:
    case FMOD::MEMORY_PLUGIN:
    case FMOD::MEMORY_MIXER:
        return kMemAudioProcessing;
    case FMOD::MEMORY_TEMP:
        return kMemAudioTemp;
    default:
        return kMemAudio;
    }
}

size_t GetAudioKitLiveBlocks(MemLabelIdentifier label)
{
    return s_KitBlocks[LabelSlot(label)].load();
}

// On success the kit holds the accessor as its file handle and owns it until FMODFileClose deletes
// it. On failure the accessor is deleted here and neither output is written.
FMOD::RESULT FMODFileOpen(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    auto* accessor = ORVEX_NEW(FileAccessor, kMemFile);
    if (accessor == nullptr)
        return FMOD::RESULT_NOT_ENOUGH_MEMORY;
    // A clip's resource names a file of the data folder ("sharedassets0.assets.resource"): relative
    // names resolve as the engine's other files do.
    if (name != nullptr && accessor->Open(ResolveFileSystemPath(name), kFilePermissionRead))
    {
        // The kit takes a 32-bit size, so a larger file is reported as 0xFFFFFFFF: a 5 GiB file
        // would otherwise wrap to 1 GiB.
        const uint64_t size = accessor->Size();
        *fileSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(size);
        *handle = accessor;
        return FMOD::RESULT_OK;
    }
    ORVEX_DELETE(accessor, kMemFile);
    return FMOD::RESULT_FILE_NOT_FOUND;
}

// The accessor is deleted even when Close fails, so the handle is dead after this call whatever
// the result.
FMOD::RESULT FMODFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD::RESULT_BAD_FILE;
    auto* accessor = static_cast<FileAccessor*>(handle);
    const bool closed = accessor->Close();
    ORVEX_DELETE(accessor, kMemFile);
    return closed ? FMOD::RESULT_OK : FMOD::RESULT_BAD_FILE;
}

// A short read is not a failure: with 1000 bytes left and 4096 asked for, *bytesRead becomes 1000
// and the result is END_OF_FILE. A read that fails outright returns BAD_FILE and leaves *bytesRead
// untouched.
FMOD::RESULT FMODFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    if (handle == nullptr)
        return FMOD::RESULT_INVALID_FILE_HANDLE;
    uint64_t read = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(size, buffer, read))
        return FMOD::RESULT_BAD_FILE;
    *bytesRead = static_cast<unsigned int>(read);
    return read < size ? FMOD::RESULT_END_OF_FILE : FMOD::RESULT_OK;
}

// The position counts from the start of the file. Widening the unsigned value to 64 bits keeps
// offsets above 2 GiB positive.
FMOD::RESULT FMODFileSeek(void* handle, unsigned int position, void*)
{
    if (handle == nullptr)
        return FMOD::RESULT_INVALID_FILE_HANDLE;
    return static_cast<FileAccessor*>(handle)->Seek(int64_t(position), kFileSeekBegin) ? FMOD::RESULT_OK
                                                                                          : FMOD::RESULT_BAD_FILE;
}

// Finds the source behind a channel through the channel's user data and lets it compute the volume
// for this distance. Every missing link on the way gives 1.0, which is no attenuation.
float Custom3DRolloffCallback(FMOD::Channel* channel, float distance)
{
    void* data = nullptr;
    if (channel == nullptr || channel->getUserData(&data) != FMOD::RESULT_OK || data == nullptr)
        return 1.0f;
    const auto* record = static_cast<const SoundUserDataGeneric*>(data);
    // The tag has to match before the cast below: user data is untyped, and only this tag marks
    // the object as a SoundChannelInstance.
    if (record->tag != SoundChannelUserDataTag() || record->object == nullptr)
        return 1.0f;
    AudioSource* source = static_cast<const SoundChannelInstance*>(record->object)->GetOwningSource();
    if (source == nullptr)
        return 1.0f;
    const AudioManager* manager = GetAudioManagerPtr();
    return source->ComputeCustomRolloff(distance, manager != nullptr ? manager->m_RolloffScale : 1.0f);
}

// Passes the sound through unchanged; its purpose is the tick. Length counts sample frames, not
// single samples: a stereo block of 1024 frames adds 1024 to dspTick and copies 1024 * 2 * 4 =
// 8192 bytes.
int MasterDSPProcess(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels,
                     int)
{
    state->shared->dspTick.fetch_add(length);
    std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    return 0;
}

// Returns true for success and leaves the stored error as it was, so GetLastErrorString keeps
// describing the latest failure even after later calls succeed. The error text is appended
// directly to the message, which is why callers end theirs with " ... ".
bool AudioManager::CheckFMODResult(FMOD::RESULT result, const char* message)
{
    if (result == FMOD::RESULT_OK)
        return true;
    m_LastErrorString = FMOD_ErrorString(result);
    m_LastFMODErrorResult = result;
    const std::string text = std::string(message) + m_LastErrorString;
    ErrorString(text.c_str());
    return false;
}

// Works from any stage of a start, because groups not made yet are null and skipped. The master
// group is only forgotten, since it was fetched from the system and not created here. There is no
// SoundManager to free: InitFMOD makes it after the last step that can fail.
void AudioManager::AbandonStart()
{
    for (FMOD::ChannelGroup** group : {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                       &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume})
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    m_ChannelGroup_FMODMaster = nullptr;
    m_MasterDSP = nullptr;
    // The kit system stays: a closed system is set up again by the next start.
    if (m_FMODSystem != nullptr)
        m_FMODSystem->close();
    m_AudioUp = false;
}

// Returns true only with the system fully up. After a failure it may be called again: a system
// that already exists is reused, so the memory callbacks, creation and file callbacks are not
// repeated.
bool AudioManager::InitFMOD()
{
    const std::string level = GetFirstValueForCommandLineArg("fmoddebuglevel");
    // A missing argument means level 0, and atoi also turns text that is not a number into 0.
    FMOD::Debug_SetLevel(level.empty() ? 0u : unsigned(std::atoi(level.c_str())));

    if (m_FMODSystem == nullptr)
    {
        // The allocator has to be in place before System_Create, so that the system's own memory
        // comes from these callbacks and is later freed by them.
        FMOD::Memory_Initialize(nullptr, 0, &FMODAllocCallback, &FMODReallocCallback, &FMODFreeCallback,
                                FMOD::MEMORY_ALL);
        if (!CheckFMODResult(FMOD::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
        {
            // A null pointer makes the next start try the creation again. Nothing else exists yet,
            // so AbandonStart is not needed.
            m_FMODSystem = nullptr;
            return false;
        }
        m_FMODSystem->setFileSystem(&FMODFileOpen, &FMODFileClose, &FMODFileRead, &FMODFileSeek, nullptr, nullptr, -1);
    }

    if (!SetupOutput())
    {
        AbandonStart();
        return false;
    }
    FMOD::System* system = m_FMODSystem;
    if (!CheckFMODResult(system->setStreamBufferSize(64000, FMOD::TIMEUNIT_RAWBYTES), "FMOD failed to initialize ... ") ||
        !CheckFMODResult(system->setCallback(&AudioManager::OnDeviceListChanged),
                         "FMOD failed to setup system callbacks ... ") ||
        !CheckFMODResult(system->set3DRolloffCallback(&Custom3DRolloffCallback),
                         "FMOD failed to setup channel callbacks ... ") ||
        !CheckFMODResult(system->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                         "FMOD failed to setup channel groups ... "))
    {
        AbandonStart();
        return false;
    }

    // The rate is read back from the running system because the one it uses can differ from
    // m_SampleRate, which may be 0 or have been refused in SetupOutput.
    int rate = 0;
    system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    SharedDSPState& shared = GetSharedDSPState();
    shared.sampleRate.store(uint32_t(rate));
    // The kit returns its clock in two 32-bit halves: high 1 and low 5 make 4294967301. Storing it
    // before the master DSP is attached lets the DSP's additions continue from the kit's clock.
    unsigned int high = 0, low = 0;
    system->getDSPClock(&high, &low);
    shared.dspTick.store(uint64_t(high) << 32 | low);

    {
        AudioPluginDSPHolder holder(MasterDSPDefinition(), false);
        // The start goes on without this DSP: neither a null instance nor a failed addDSP ends it.
        m_MasterDSP = AudioPluginDSPDesc::CreateInstance(holder, system, &shared, nullptr);
        if (m_MasterDSP != nullptr)
        {
            const FMOD::RESULT result = m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr);
            if (result != FMOD::RESULT_OK)
                LogErrorExecuting(__LINE__, "m_ChannelGroup_FMODMaster->addDSP(masterDSP, NULL)", result);
        }
        // The instance keeps its own reference on the definition.
    }

    // Pairs a group's name with the address of the member that receives it, so a failure partway
    // leaves the earlier groups in their members, where AbandonStart finds and releases them.
    struct Made
    {
        const char* name;
        FMOD::ChannelGroup** group;
    };
    for (const Made& made : {Made{"FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume},
                             Made{"FX_UseVol", &m_ChannelGroup_FX_UseVolume},
                             Made{"NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume},
                             Made{"NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume}})
        if (!CheckFMODResult(system->createChannelGroup(made.name, made.group), "FMOD failed to setup channel groups ... "))
        {
            AbandonStart();
            return false;
        }
    // Builds two branches under the master: FX_IgnoreVolume holds FX_UseVolume, and
    // NoFX_IgnoreVolume holds NoFX_UseVolume. A volume set on a UseVolume group therefore leaves
    // sounds placed directly in its parent alone, while a change on the parent reaches both.
    if (!CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume),
                         "FMOD failed to setup channel groups ... ") ||
        !CheckFMODResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume),
                         "FMOD failed to setup channel groups ... ") ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume),
                         "FMOD failed to setup channel groups ... ") ||
        !CheckFMODResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume),
                         "FMOD failed to setup channel groups ... "))
    {
        AbandonStart();
        return false;
    }

    // Has to follow the grouping above, because it walks the finished DSP graph. It returns
    // nothing, so trouble there does not fail the start.
    RerouteReverbUnits();
    // These record the settings as requested. m_ActiveSpeakerMode thus ends as
    // m_DefaultSpeakerMode even if SetupOutput gave the kit the driver's lower mode.
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    m_SoundManager = ORVEX_NEW(SoundManager, kMemAudio);
    // Set last, so IsAudioUp does not report true while groups or the SoundManager are still
    // missing.
    m_AudioUp = true;
    return true;
}

// Needs a created system that is not initialized: output type, speaker mode, buffer size, software
// format and voice count must be set before init, which is why init comes last. On false the
// caller cleans up.
bool AudioManager::SetupOutput()
{
    FMOD::System* system = m_FMODSystem;
    int drivers = 0;
    if (!CheckFMODResult(system->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // With no driver, or with audio disabled, the start still goes ahead on a silent output, so
    // the rest of the system exists as usual.
    if (drivers == 0 || m_DisableAudio)
        if (!CheckFMODResult(system->setOutput(FMOD::OUTPUTTYPE_NOSOUND), "FMOD failed to initialize nosound device ... "))
            return false;
    int driver = 0;
    system->getDriver(&driver);
    if (!CheckFMODResult(system->getDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode),
                         "FMOD failed to get driver capabilities ... "))
        return false;

    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    // Speaker modes are compared by their enum order: a project asking for 5.1 on a stereo driver
    // gets stereo, while one asking for stereo on a 5.1 driver keeps stereo. The SRS matrix mode
    // is exempt from this limit.
    if (m_DriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != FMOD::SPEAKERMODE_SRS5_1_MATRIX)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;

    unsigned int flags = HasCommandLineArg("fmodprofiler") ? FMOD::INIT_ENABLE_PROFILE : FMOD::INIT_NORMAL;
    // The driver's extra data: the session category, then force-speaker-output and mix-with-others.
    struct ExtraDriverData
    {
        // The kit receives this struct through an untyped pointer, so the order and width of the
        // fields must stay as they are. The initial values 1, 0, 1 apply when there are no player
        // settings.
        int32_t category;
        uint8_t forceSpeakerOutput;
        uint8_t mixWithOthers;
    } extra{1, 0, 1};
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        extra.category = settings->GetAudioSessionMode();
        extra.mixWithOthers = settings->overrideIPodMusic ? 0 : 1;
    }

    // A refused mode costs only a warning and a second try in stereo; the start fails only if
    // stereo is refused too.
    FMOD::RESULT result = system->setSpeakerMode(m_ActiveSpeakerMode);
    if (result != FMOD::RESULT_OK)
    {
        WarningString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
                      "stereo.");
        result = system->setSpeakerMode(FMOD::SPEAKERMODE_STEREO);
    }
    if (!CheckFMODResult(result, "FMOD failed to set speaker mode ... "))
        return false;

    // Zero keeps the kit's own buffer size. The setter takes length and count together, so the
    // current count is read first and handed back unchanged.
    if (m_DSPBufferSize != 0)
    {
        unsigned int length = 0;
        int count = 0;
        if (!CheckFMODResult(system->getDSPBufferSize(&length, &count), "FMOD failed to get DSP Buffer size ... "))
            return false;
        if (!CheckFMODResult(system->setDSPBufferSize(unsigned(m_DSPBufferSize), count),
                             "FMOD failed to set DSP Buffer size ... "))
            return false;
    }

    // The current format is read so that only the rate is replaced. With m_SampleRate 0 and a kit
    // rate of 48000 the kit keeps 48000; a project rate refused as an invalid parameter falls back
    // to that same value.
    int rate = 0, format = 0, resampler = 0;
    if (!CheckFMODResult(system->getSoftwareFormat(&rate, &format, nullptr, nullptr, &resampler, nullptr),
                         "FMOD failed to get driver capabilities ... "))
        return false;
    result = system->setSoftwareFormat(m_ActiveSampleRate != 0 ? m_ActiveSampleRate : rate, format, 0, 8, resampler);
    if (result == FMOD::RESULT_INVALID_PARAMETER)
        result = system->setSoftwareFormat(rate, format, 0, 8, resampler);
    if (!CheckFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;

    // The real voices are those mixed at once, while init below gets the larger virtual count as
    // its channel total. With the defaults, 512 channels can play and 32 of them are heard.
    system->setSoftwareChannels(m_RealVoiceCount);

    result = system->init(m_VirtualVoiceCount, flags, &extra);
    // The profiler needs a network socket. If that cannot be opened, init runs again without the
    // flag, and m_ProfilerEnabled ends false although the argument was given.
    if (result == FMOD::RESULT_SOCKET_ERROR)
    {
        flags = 0;
        result = system->init(m_VirtualVoiceCount, flags, &extra);
    }
    if (!CheckFMODResult(result, "FMOD failed to initialize ... "))
        return false;
    m_ProfilerEnabled = (flags & FMOD::INIT_ENABLE_PROFILE) != 0;
    return true;
}

// Moves "SFX Reverb" units from the unit above the master group's head to one inside the master's
// chain, so their output passes through the master group. Failing calls are logged, and a missing
// unit on the way ends the walk with the graph unchanged.
void AudioManager::RerouteReverbUnits()
{
    FMOD::System* system = m_FMODSystem;
    system->update();
    FMOD::DSP* dspMaster = nullptr;
    FMOD::DSP* dspMasterParent = nullptr;
    FMOD::DSP* dspTarget = nullptr;
    ORVEX_AUDIO_CHECKED(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster));
    if (dspMaster == nullptr)
        return;
    ORVEX_AUDIO_CHECKED(dspMaster->getOutput(0, &dspMasterParent, NULL));
    if (dspMasterParent == nullptr)
        return;
    // The target lies two steps down from the head, by input 0 each time. Which unit that is
    // depends on what was attached to the master group before, so changing the order in InitFMOD
    // can change the target.
    ORVEX_AUDIO_CHECKED(dspMaster->getInput(0, &dspTarget, NULL));
    if (dspTarget == nullptr)
        return;
    ORVEX_AUDIO_CHECKED(dspTarget->getInput(0, &dspTarget, NULL));
    if (dspTarget == nullptr)
        return;
    int numInputs = 0;
    ORVEX_AUDIO_CHECKED(dspMasterParent->getNumInputs(&numInputs));
    for (int n = 0; n < numInputs; ++n)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        ORVEX_AUDIO_CHECKED(dspMasterParent->getInput(n, &dspToBeRerouted, NULL));
        if (dspToBeRerouted == nullptr)
            continue;
        // Zero-filled, so the 11-byte comparison below reads defined bytes even if getInfo fails;
        // such a unit then does not match.
        char namebuf[32] = {};
        ORVEX_AUDIO_CHECKED(dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL));
        // With its terminating NUL: "SFX Reverb2" stays.
        if (std::memcmp(namebuf, "SFX Reverb", 11) == 0)
        {
            // Cuts only the outputs (false keeps the inputs), so the reverb still receives its
            // sends. Without the cut it would also keep feeding the old parent, and its sound
            // would arrive twice.
            ORVEX_AUDIO_CHECKED(dspToBeRerouted->disconnectAll(false, true));
            ORVEX_AUDIO_CHECKED(dspTarget->addInput(dspToBeRerouted, NULL));
        }
    }
}
