/*
 * Runs the mixer's System: settings are chosen before init, which builds a graph of DSP units, and
 * each block is then pulled from the root unit into the sink. RenderBlock drives that pull, from
 * the mixer thread or, in pumped mode, without one; RenderUnit walks the inputs recursively and
 * mixes each group's channels on the way. One recursive mutex, m_Lock, guards the settings, the
 * lists and the graph, so a callback run under it can call the kit again on the same thread.
 * Units, groups and their buffers are recycled through spare lists that live from init to close.
 * update does the work left to the caller's thread: queued opens, ended channels, 3D placement and
 * the device-list callback.
 */
#include "Platform/AudioKit/System.h"

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/Internal/KitCall.h"
#include "Platform/AudioKit/Internal/KitEffects.h"
#include "Platform/AudioKit/Internal/SoundFeed.h"
#include "Platform/AudioKit/Internal/Sink.h"
#include "Platform/AudioKit/Reverb.h"
#include "Platform/AudioKit/Sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace FMOD
{
using Lock = std::lock_guard<std::recursive_mutex>;
using Internal::KitAllocate;
using Internal::KitDelete;
using Internal::KitFree;
using Internal::KitNew;

namespace
{
// setSoftwareFormat refuses a rate outside these two limits, while ResetSettings replaces such a
// driver rate with 44100, so m_Rate stays within them on both paths.
constexpr int kMinimumRate = 8000;
constexpr int kMaximumRate = 192000;
constexpr unsigned int kMinimumBufferLength = 64;
constexpr unsigned int kMaximumBufferLength = 8192;
constexpr int kMinimumBufferCount = 2;
constexpr int kMaximumBufferCount = 16;
// The ceiling for both setSoftwareChannels and init; init needs at least one channel, while
// setSoftwareChannels also takes 0.
constexpr int kMaximumChannels = 4095;

// Clearing all 32 bytes first and copying at most 31 keeps the name terminated: a 40-character
// name keeps its first 31. A null name becomes an empty one.
void CopyName(char (&to)[32], const char* from)
{
    std::memset(to, 0, sizeof to);
    if (from != nullptr)
        std::strncpy(to, from, sizeof to - 1);
}
} // namespace

RESULT System_Create(System** system)
{
    // Past this check the output is nulled before anything can fail, so a caller that ignores the
    // error finds null and not a stale pointer. The create and get methods for groups and DSPs
    // below keep the same order.
    if (system == nullptr)
        return RESULT_INVALID_PARAMETER;
    *system = nullptr;
    ORVEX_KIT_ENTER("System_Create");
    System* made = KitNew<System>(MEMORY_NORMAL);
    if (made == nullptr)
        return RESULT_NOT_ENOUGH_MEMORY;
    made->ResetSettings();
    *system = made;
    return RESULT_OK;
}

// Runs when a System is made and again at the end of close, so settings made before one init don't
// carry over to the next. The file callbacks, system callback, 3D settings, listener, stream
// buffer size and user data aren't touched here and survive a close.
void System::ResetSettings()
{
    const AudioKitControl::DriverSetup& drivers = AudioKitControl::GetDrivers();
    m_Output = OUTPUTTYPE_AUTODETECT;
    m_Driver = 0;
    m_SpeakerMode = SPEAKERMODE_STEREO;
    m_BufferLength = 1024;
    m_BufferCount = 4;
    // A driver rate out of range falls back: 48000 is kept, 0 or 384000 becomes 44100. The period
    // in MixerThread divides by this rate, so it must not be 0.
    m_Rate = drivers.rate >= kMinimumRate && drivers.rate <= kMaximumRate ? drivers.rate : 44100;
    m_Format = SOUND_FORMAT_PCMFLOAT;
    m_MaxInputChannels = 6;
    m_ResampleMethod = DSP_RESAMPLER_LINEAR;
    m_SoftwareChannels = 64;
    m_MaxChannels = 0;
    m_InitFlags = 0;
}

RESULT System::setFileSystem(FILE_OPENCALLBACK open, FILE_CLOSECALLBACK close, FILE_READCALLBACK read,
                             FILE_SEEKCALLBACK seek, FILE_ASYNCREADCALLBACK asyncRead,
                             FILE_ASYNCCANCELCALLBACK asyncCancel, int blockAlign)
{
    (void)asyncRead;
    (void)asyncCancel;
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::setFileSystem", "%d", blockAlign);
    if (m_Initialized)
        return RESULT_ALREADY_INITIALIZED;
    m_FileOpen = open;
    m_FileClose = close;
    m_FileRead = read;
    m_FileSeek = seek;
    m_FileBlockAlign = blockAlign;
    return RESULT_OK;
}

RESULT System::setOutput(int output)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::setOutput", "%d", output);
    if (m_Initialized)
        return RESULT_ALREADY_INITIALIZED;
    // Just these two outputs are accepted. The choice also decides what getNumDrivers and
    // getDriverCaps report, so it belongs before the driver is picked.
    if (output != OUTPUTTYPE_AUTODETECT && output != OUTPUTTYPE_NOSOUND)
        return RESULT_UNSUPPORTED;
    m_Output = output;
    return RESULT_OK;
}

RESULT System::getOutput(int* output)
{
    if (output == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_Lock);
    *output = m_Output;
    return RESULT_OK;
}

RESULT System::getNumDrivers(int* count)
{
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    *count = 0;
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::getNumDrivers");
    // The no-sound output has its one driver of its own.
    *count = m_Output == OUTPUTTYPE_NOSOUND ? 1 : std::max(0, AudioKitControl::GetDrivers().count);
    return RESULT_OK;
}

RESULT System::getDriver(int* driver)
{
    if (driver == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::getDriver");
    *driver = m_Driver;
    return RESULT_OK;
}

RESULT System::setDriver(int driver)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::setDriver", "%d", driver);
    int count = 0;
    // getNumDrivers takes m_Lock a second time on this thread, which works because the mutex is
    // recursive. The count follows the chosen output, so with the no-sound output driver 0 is the
    // one valid index.
    getNumDrivers(&count);
    if (driver < 0 || driver >= count)
        return RESULT_INVALID_PARAMETER;
    m_Driver = driver;
    return RESULT_OK;
}

RESULT System::getDriverCaps(int driver, unsigned int* caps, int* outputRate, int* speakerMode)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::getDriverCaps", "%d", driver);
    int count = 0;
    getNumDrivers(&count);
    if (driver < 0 || driver >= count)
        return RESULT_INVALID_PARAMETER;
    const AudioKitControl::DriverSetup& drivers = AudioKitControl::GetDrivers();
    // The no-sound output answers with fixed values whatever the platform's drivers report; each
    // output pointer may be null when the caller doesn't want that value.
    const bool none = m_Output == OUTPUTTYPE_NOSOUND;
    if (caps != nullptr)
        *caps = none ? CAPS_NONE : drivers.caps;
    if (outputRate != nullptr)
        *outputRate = none ? 44100 : drivers.rate;
    if (speakerMode != nullptr)
        *speakerMode = none ? SPEAKERMODE_STEREO : drivers.speakerMode;
    return RESULT_OK;
}

RESULT System::setSpeakerMode(int speakerMode)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::setSpeakerMode", "%d", speakerMode);
    if (m_Initialized)
        return RESULT_ALREADY_INITIALIZED;
    // A mode for which SpeakerModeChannels gives 0 is refused, as init uses that number as the
    // channel count when it sizes every mix buffer.
    if (SpeakerModeChannels(speakerMode) == 0)
        return RESULT_INVALID_PARAMETER;
    m_SpeakerMode = speakerMode;
    return RESULT_OK;
}

RESULT System::getSpeakerMode(int* speakerMode)
{
    if (speakerMode == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_Lock);
    *speakerMode = m_SpeakerMode;
    return RESULT_OK;
}

RESULT System::setDSPBufferSize(unsigned int length, int count)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::setDSPBufferSize", "%u %d", length, count);
    // The length must stay fixed while initialised: each unit's buffers, the scratch and the
    // reverb sends are sized from it, and RenderUnit works out its sample count from it again for
    // every block.
    if (m_Initialized)
        return RESULT_ALREADY_INITIALIZED;
    if (length < kMinimumBufferLength || length > kMaximumBufferLength || count < kMinimumBufferCount ||
        count > kMaximumBufferCount)
        return RESULT_INVALID_PARAMETER;
    m_BufferLength = length;
    m_BufferCount = count;
    return RESULT_OK;
}

RESULT System::getDSPBufferSize(unsigned int* length, int* count)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::getDSPBufferSize");
    if (length != nullptr)
        *length = m_BufferLength;
    if (count != nullptr)
        *count = m_BufferCount;
    return RESULT_OK;
}

RESULT System::setSoftwareFormat(int rate, int format, int outputChannels, int maxInputChannels, int resampleMethod)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::setSoftwareFormat", "%d %d %d %d %d", rate, format, outputChannels, maxInputChannels,
                    resampleMethod);
    if (m_Initialized)
        return RESULT_ALREADY_INITIALIZED;
    // outputChannels is checked for range but not stored. The mix takes its channel count from the
    // speaker mode, and that is what getSoftwareFormat reports back.
    if (rate < kMinimumRate || rate > kMaximumRate || format < SOUND_FORMAT_PCM8 || format > SOUND_FORMAT_PCMFLOAT ||
        outputChannels < 0 || outputChannels > 8 || maxInputChannels < 0 || maxInputChannels > 16 ||
        resampleMethod < 0 || resampleMethod >= DSP_RESAMPLER_MAX)
        return RESULT_INVALID_PARAMETER;
    m_Rate = rate;
    m_Format = format;
    m_MaxInputChannels = maxInputChannels;
    m_ResampleMethod = resampleMethod;
    return RESULT_OK;
}

RESULT System::getSoftwareFormat(int* rate, int* format, int* outputChannels, int* maxInputChannels,
                                 int* resampleMethod, int* bits)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::getSoftwareFormat");
    if (rate != nullptr)
        *rate = m_Rate;
    if (format != nullptr)
        *format = m_Format;
    if (outputChannels != nullptr)
        *outputChannels = SpeakerModeChannels(m_SpeakerMode);
    if (maxInputChannels != nullptr)
        *maxInputChannels = m_MaxInputChannels;
    if (resampleMethod != nullptr)
        *resampleMethod = m_ResampleMethod;
    // The graph mixes in 32-bit floats whichever sample format was stored, so the bit count is
    // constant.
    if (bits != nullptr)
        *bits = 32;
    return RESULT_OK;
}

RESULT System::setSoftwareChannels(int count)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::setSoftwareChannels", "%d", count);
    if (m_Initialized)
        return RESULT_ALREADY_INITIALIZED;
    if (count < 0 || count > kMaximumChannels)
        return RESULT_INVALID_PARAMETER;
    m_SoftwareChannels = count;
    return RESULT_OK;
}

RESULT System::getSoftwareChannels(int* count)
{
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_Lock);
    *count = m_SoftwareChannels;
    return RESULT_OK;
}

RESULT System::setStreamBufferSize(unsigned int size, unsigned int timeUnit)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::setStreamBufferSize", "%u %u", size, timeUnit);
    // The size is kept together with its unit and isn't converted here, so whoever reads
    // m_StreamBufferSize has to read m_StreamBufferUnit too. Unlike the mix settings, this can be
    // changed while initialised.
    if (size == 0 || (timeUnit != TIMEUNIT_MS && timeUnit != TIMEUNIT_PCM && timeUnit != TIMEUNIT_PCMBYTES &&
                      timeUnit != TIMEUNIT_RAWBYTES))
        return RESULT_INVALID_PARAMETER;
    m_StreamBufferSize = size;
    m_StreamBufferUnit = timeUnit;
    return RESULT_OK;
}

RESULT System::init(int maxChannels, unsigned int flags, void* extraDriverData)
{
    (void)extraDriverData; // the platform driver takes no extra data
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::init", "%d 0x%x", maxChannels, flags);
    if (m_Initialized)
        return RESULT_ALREADY_INITIALIZED;
    if (maxChannels < 1 || maxChannels > kMaximumChannels)
        return RESULT_INVALID_PARAMETER;
    if (m_Output != OUTPUTTYPE_NOSOUND && AudioKitControl::GetDrivers().count <= 0)
        return RESULT_OUTPUT_FAILED;
    // Set before any unit is made, since NewUnit sizes its buffers as m_BufferLength times
    // m_MixChannels: 1024 frames of 2 channels make 2048 floats.
    m_MixChannels = SpeakerModeChannels(m_SpeakerMode);
    m_MaxChannels = maxChannels;
    m_InitFlags = flags; // the profiler flag opens nothing here
    m_Clock.store(0);

    RESULT result = RESULT_OK;
    const std::string path = m_Output == OUTPUTTYPE_NOSOUND ? std::string() : AudioKitControl::GetOutputFile();
    // If no sink comes back, init returns with m_Initialized still false, so nothing has to be
    // torn down and init may be called again.
    m_Sink = Internal::CreateSink(path.c_str(), m_Rate, m_MixChannels, &result);
    if (m_Sink == nullptr)
        return result;
    // The graph's own units exist while initialised: the root and the master group.
    m_Initialized = true;
    // m_Initialized is set ahead of the graph because close returns early without it: a failure in
    // any step below relies on close to free what was already built.
    DSP_DESCRIPTION root;
    CopyName(root.name, "SoundCard");
    result = NewUnit(root, DSP_TYPE_MIXER, &m_Root);
    if (result == RESULT_OK)
        result = NewGroup("master", true, &m_Master);
    if (result == RESULT_OK)
        result = m_Root->Connect(m_Master->m_Head, nullptr);
    // The whole pool is made up front, so a channel's m_Index equals its place in m_ChannelPool.
    // The loop condition also skips the pool when an earlier step has failed.
    for (int i = 0; result == RESULT_OK && i < maxChannels; ++i)
    {
        Channel* channel = KitNew<Channel>(MEMORY_NORMAL);
        if (channel == nullptr)
        {
            result = RESULT_NOT_ENOUGH_MEMORY;
            break;
        }
        channel->m_System = this;
        channel->m_Index = i;
        m_ChannelPool.push_back(channel);
    }
    if (result == RESULT_OK)
    {
        // These reservations set how many blocks each spare list may keep, because KeepSpare goes
        // by capacity and never grows a list. Buffers get twice the room, as each unit owns two,
        // m_Sum and m_Out.
        m_SpareGroups.reserve(kMaxSpareBlocks);
        m_SpareUnits.reserve(kMaxSpareBlocks);
        m_SpareBuffers.reserve(2 * kMaxSpareBlocks);
        m_ChannelScratch.resize(size_t(m_BufferLength) * size_t(m_MixChannels));
        m_ReverbSend.assign(size_t(m_BufferLength) * size_t(m_MixChannels), 0.0f);
        m_ReverbSendNext.assign(size_t(m_BufferLength) * size_t(m_MixChannels), 0.0f);
    }
    if (result != RESULT_OK)
    {
        // close takes m_Lock again, which this thread already holds, and finds no mixer thread to
        // join as none has been started. It also ends in ResetSettings, so a caller must set its
        // output, format and buffer size again before another try.
        close();
        return result;
    }
    // The thread starts last, when the graph, pool and buffers are complete; its first block still
    // waits until init gives up m_Lock. In pumped mode there is no thread, and RenderBlock has to
    // be called from elsewhere.
    if (!AudioKitControl::IsPumped())
    {
        m_StopMixer.store(false);
        m_Mixer = std::thread(&System::MixerThread, this);
    }
    return RESULT_OK;
}

RESULT System::close()
{
    // The mixer takes the lock per block: stop it before taking the lock for good.
    if (m_Mixer.joinable())
    {
        // Joining with m_Lock held would deadlock, as the mixer may be waiting for that lock in
        // RenderBlock. For the same reason a caller must not close between lockDSP and unlockDSP.
        m_StopMixer.store(true);
        m_Mixer.join();
    }
    Lock lock(m_Lock);
    (void)Internal::EnterCall("System::close"); // logged; a close always happens
    // Closing twice, or before init, answers OK and does nothing more, which lets release call
    // close without checking.
    if (!m_Initialized)
        return RESULT_OK;
    // Channels end (their callbacks run) before their sounds and groups go.
    for (Channel* channel : m_ChannelPool)
        EndChannel(channel);
    while (!m_Sounds.empty())
        FreeSound(m_Sounds.back());
    // No feed or open is left for them.
    KitDelete(m_Streamer, MEMORY_NORMAL);
    m_Streamer = nullptr;
    KitDelete(m_Loader, MEMORY_NORMAL);
    m_Loader = nullptr;
    for (Channel* channel : m_ChannelPool)
        KitDelete(channel, MEMORY_NORMAL);
    // With the pool emptied here, FreeGroup and FreeUnit below find no channels to move or end,
    // and so touch none of the deleted ones.
    m_ChannelPool.clear();
    m_ChannelPool.shrink_to_fit();
    m_Sounds.shrink_to_fit();
    m_ChannelScratch.clear();
    m_ChannelScratch.shrink_to_fit();
    m_ReverbSend.clear();
    m_ReverbSend.shrink_to_fit();
    m_ReverbSendNext.clear();
    m_ReverbSendNext.shrink_to_fit();
    // FreeGroup erases its entry from m_Groups, which is what ends this loop. Going from the back
    // frees the master last, since init made it first and erasing keeps the order.
    while (!m_Groups.empty())
        FreeGroup(m_Groups.back());
    m_Master = nullptr;
    // Reverbs still alive go with the graph (their unit with the units).
    while (!m_Reverbs.empty())
    {
        Internal::KitDelete(m_Reverbs.back(), MEMORY_NORMAL);
        m_Reverbs.pop_back();
    }
    m_ReverbUnit = nullptr;
    // Units still alive (the caller's and the root) go with the graph, release callbacks first.
    while (!m_Units.empty())
        FreeUnit(m_Units.back());
    m_Root = nullptr;
    // Has to follow the groups and units, whose freeing fills the spare lists. It can't be left
    // for the next init either: the buffers have the size of the present settings, and another
    // buffer length or speaker mode would need other blocks.
    FreeSpares();
    RESULT result = m_Sink->Close();
    Internal::DestroySink(m_Sink);
    m_Sink = nullptr;
    m_Initialized = false;
    m_DeviceListChanged.store(false);
    // Comes after everything sized by the settings is gone. The sink's close result was saved
    // above and is what the caller gets.
    ResetSettings();
    return result;
}

RESULT System::release()
{
    const RESULT result = close();
    // The object is gone after this line, so the result is held in a local. close has already
    // returned and dropped its lock guard, so the mutex isn't destroyed while held by this call.
    KitDelete(this, MEMORY_NORMAL);
    return result;
}

RESULT System::setCallback(SYSTEM_CALLBACK callback)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::setCallback");
    m_Callback = callback;
    return RESULT_OK;
}

RESULT System::set3DRolloffCallback(CB_3D_ROLLOFFCALLBACK callback)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::set3DRolloffCallback");
    m_RolloffCallback = callback;
    return RESULT_OK;
}

RESULT System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::set3DSettings", "%g %g %g", double(dopplerScale), double(distanceFactor),
                    double(rolloffScale));
    // The comparisons are written negated so that NaN is refused too, since any comparison with
    // NaN is false. The distance factor must be above 0 because Place3D multiplies the speed of
    // sound by it.
    if (!(dopplerScale >= 0.0f) || !(distanceFactor > 0.0f) || !(rolloffScale >= 0.0f))
        return RESULT_INVALID_PARAMETER;
    m_DopplerScale = dopplerScale;
    m_DistanceFactor = distanceFactor;
    m_RolloffScale = rolloffScale;
    return RESULT_OK;
}

RESULT System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    Lock lock(m_Lock);
    if (dopplerScale != nullptr)
        *dopplerScale = m_DopplerScale;
    if (distanceFactor != nullptr)
        *distanceFactor = m_DistanceFactor;
    if (rolloffScale != nullptr)
        *rolloffScale = m_RolloffScale;
    return RESULT_OK;
}

RESULT System::set3DListenerAttributes(int listener, const VECTOR* position, const VECTOR* velocity,
                                       const VECTOR* forward, const VECTOR* up)
{
    Lock lock(m_Lock);
    // There is one listener, index 0. Each vector may be null, which leaves its stored value as it
    // was, so a caller can move the listener without repeating its orientation.
    if (listener != 0)
        return RESULT_INVALID_PARAMETER;
    if (position != nullptr)
        m_ListenerPosition = *position;
    if (velocity != nullptr)
        m_ListenerVelocity = *velocity;
    if (forward != nullptr)
        m_ListenerForward = *forward;
    if (up != nullptr)
        m_ListenerUp = *up;
    return RESULT_OK;
}

RESULT System::get3DListenerAttributes(int listener, VECTOR* position, VECTOR* velocity, VECTOR* forward, VECTOR* up)
{
    Lock lock(m_Lock);
    if (listener != 0)
        return RESULT_INVALID_PARAMETER;
    if (position != nullptr)
        *position = m_ListenerPosition;
    if (velocity != nullptr)
        *velocity = m_ListenerVelocity;
    if (forward != nullptr)
        *forward = m_ListenerForward;
    if (up != nullptr)
        *up = m_ListenerUp;
    return RESULT_OK;
}

RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return RESULT_INVALID_PARAMETER;
    *group = nullptr;
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::createChannelGroup", "%s", name != nullptr ? name : "");
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    return NewGroup(name, false, group);
}

RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return RESULT_INVALID_PARAMETER;
    *group = nullptr;
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::getMasterChannelGroup");
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    *group = m_Master;
    return RESULT_OK;
}

RESULT System::createDSP(const DSP_DESCRIPTION* description, DSP** dsp)
{
    if (dsp == nullptr)
        return RESULT_INVALID_PARAMETER;
    *dsp = nullptr;
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::createDSP", "%.32s", description != nullptr ? description->name : "");
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    // A positive parameter count needs its array, because NewUnit copies that many entries from
    // paramdesc. A count of 0 goes with a null array.
    if (description == nullptr || description->numparameters < 0 ||
        (description->numparameters > 0 && description->paramdesc == nullptr))
        return RESULT_INVALID_PARAMETER;
    return NewUnit(*description, DSP_TYPE_UNKNOWN, dsp);
}

RESULT System::createDSPByType(int type, DSP** dsp)
{
    if (dsp == nullptr)
        return RESULT_INVALID_PARAMETER;
    *dsp = nullptr;
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::createDSPByType", "%d", type);
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    if (type != DSP_TYPE_MIXER)
    {
        DSP_DESCRIPTION effect;
        // DescribeKitEffect fills in the description, and from there a built-in effect is made by
        // NewUnit just like a caller's own DSP; a type it doesn't know is reported as unsupported.
        if (!Internal::DescribeKitEffect(type, effect))
            return RESULT_UNSUPPORTED;
        return NewUnit(effect, type, dsp);
    }
    DSP_DESCRIPTION mixer;
    CopyName(mixer.name, "Mixer");
    return NewUnit(mixer, DSP_TYPE_MIXER, dsp);
}

RESULT System::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_Lock);
    *dsp = m_Root;
    // Outside init and close m_Root is null, so the caller gets a null pointer together with the
    // error.
    return m_Initialized ? RESULT_OK : RESULT_NOT_INITIALIZED;
}

RESULT System::getDSPClock(unsigned int* high, unsigned int* low)
{
    if (high == nullptr || low == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_Lock);
    ORVEX_KIT_ENTER("System::getDSPClock");
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    // The clock counts frames in 64 bits and is handed out in two halves: 4294968320 frames give
    // high 1 and low 1024. It is read once so that both halves belong to the same moment.
    const uint64_t clock = m_Clock.load();
    *high = static_cast<unsigned int>(clock >> 32);
    *low = static_cast<unsigned int>(clock);
    return RESULT_OK;
}

RESULT System::update()
{
    SYSTEM_CALLBACK callback = nullptr;
    {
        Lock lock(m_Lock);
        ORVEX_KIT_ENTER("System::update");
        if (!m_Initialized)
            return RESULT_NOT_INITIALIZED;
        // Reading and clearing the flag in one step means several device changes between two
        // updates give one callback, and a change noted during this call is kept for the next. The
        // flag is cleared even when no callback is set.
        if (m_DeviceListChanged.exchange(false))
            callback = m_Callback;
        // Non-blocking opens finish here; played-out channels end here, their callbacks on this
        // thread.
        if (m_Loader != nullptr && AudioKitControl::IsPumped())
            m_Loader->RunQueued();
        // Ended channels go before the 3D pass, so that no placement is worked out for a channel
        // that has just finished.
        for (Channel* channel : m_ChannelPool)
            if (channel->m_Playing && channel->m_Ended)
                EndChannel(channel);
        for (Channel* channel : m_ChannelPool)
            if (channel->m_Playing && channel->m_Sound != nullptr && (channel->m_Sound->m_Mode & MODE_3D) != 0)
                Place3D(*channel);
        UpdateReverbUnit();
    }
    // Without the lock: the callback calls back into the kit.
    if (callback != nullptr)
        callback(this, SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    return RESULT_OK;
}

namespace
{
float KitDot(const VECTOR& a, const VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
VECTOR KitCross(const VECTOR& a, const VECTOR& b)
{
    return VECTOR{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
VECTOR KitMinus(const VECTOR& a, const VECTOR& b)
{
    return VECTOR{a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr float kKitSpeedOfSound = 340.0f;
} // namespace

// Lock held. A 3D channel against listener 0: the pan level blends the 2D mix (no attenuation,
// the channel's own pan) into the 3D one (rolloff and cone gain, pan from the direction in the
// listener's frame drawn toward the centre by the spread).
void System::Place3D(Channel& channel)
{
    // Points from the listener to the channel; the pan, cone and doppler signs below all depend on
    // this direction.
    const VECTOR offset = KitMinus(channel.m_Position3D, m_ListenerPosition);
    const float distance = std::sqrt(KitDot(offset, offset));
    float rolloff = 1.0f;
    if (m_RolloffCallback != nullptr)
        rolloff = m_RolloffCallback(&channel, distance);
    else
        rolloff = channel.m_MinDistance / std::max(channel.m_MinDistance, std::max(distance, 1e-6f));
    // Negated so that a NaN from the rolloff callback also becomes 0; together with the next line
    // this holds any rolloff to 0..1.
    if (!(rolloff >= 0.0f))
        rolloff = 0.0f;
    rolloff = std::min(rolloff, 1.0f);

    float pan3D = 0.0f;
    float cone = 1.0f;
    // With the channel on top of the listener there is no direction to divide by: the 3D pan stays
    // central and the cone gain stays 1.
    if (distance > 1e-6f)
    {
        // Left-handed: the right of the listener is up x forward.
        const VECTOR right = KitCross(m_ListenerUp, m_ListenerForward);
        // Dividing by this length lets up and forward be of any length. With up (0,1,0) and
        // forward (0,0,1) the right is (1,0,0), so an offset of (3,0,4) gives 3/5 = 0.6; a spread
        // of 180 halves that to 0.3. Parallel or zero vectors give no right, and the pan stays at
        // 0.
        const float rightLength = std::sqrt(KitDot(right, right));
        if (rightLength > 1e-6f)
            pan3D = std::clamp(KitDot(offset, right) / (rightLength * distance), -1.0f, 1.0f);
        pan3D *= 1.0f - std::clamp(channel.m_Spread / 360.0f, 0.0f, 1.0f);
        const float orientationLength = std::sqrt(KitDot(channel.m_ConeOrientation, channel.m_ConeOrientation));
        if (channel.m_ConeInside < 360.0f && orientationLength > 1e-6f)
        {
            // The angle between where the source points and the listener, in degrees.
            const float cosine = -KitDot(channel.m_ConeOrientation, offset) / (orientationLength * distance);
            // Doubled because the cone settings are full opening angles: a source pointing 45
            // degrees away from the listener measures 90. With inside 60, outside 120 and outside
            // volume 0.5, the gain is 1 - 0.5 * 30/60 = 0.75. The clamp keeps rounding from
            // handing acos a value beyond 1.
            const float angle = 2.0f * std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 57.2957795f;
            const float inside = channel.m_ConeInside, outside = std::max(channel.m_ConeOutside, inside);
            if (angle > outside)
                cone = channel.m_ConeOutsideVolume;
            else if (angle > inside && outside > inside)
                cone = 1.0f + (channel.m_ConeOutsideVolume - 1.0f) * (angle - inside) / (outside - inside);
        }
    }
    const float level = std::clamp(channel.m_PanLevel3D, 0.0f, 1.0f);
    // At level 0.5 with a rolloff of 0.25 and a cone gain of 1, the gain is 0.5 + 0.125 = 0.625.
    // Rolloff and cone thus fade out together with the 3D pan as the level falls to 0.
    channel.m_Gain3D = (1.0f - level) + level * rolloff * cone;
    channel.m_Pan3D = (1.0f - level) * channel.m_Pan + level * pan3D;

    // Doppler along the line between the two, scaled by the settings and the channel's level.
    float doppler = 1.0f;
    const float dopplerAmount = m_DopplerScale * channel.m_DopplerLevel * level;
    if (distance > 1e-6f && dopplerAmount > 0.0f)
    {
        // The distance factor turns metres into the caller's units, so a factor of 100 gives 34000
        // units per second. Positions and velocities must use those same units.
        const float speed = kKitSpeedOfSound * m_DistanceFactor;
        const float listenerToward = KitDot(m_ListenerVelocity, offset) / distance;
        const float sourceAway = KitDot(channel.m_Velocity3D, offset) / distance;
        // With speed 340 and amount 1, a source moving away at 34 gives 340/374, about 0.91, and a
        // listener approaching at 34 gives 1.1. The 1e-3 floor covers a source coming in at or
        // above the speed of sound, where the divisor would reach 0 or go negative; the result is
        // then limited to 4.
        const float ratio = (speed + listenerToward * dopplerAmount) / std::max(speed + sourceAway * dopplerAmount, 1e-3f);
        doppler = std::clamp(ratio, 0.0f, 4.0f);
    }
    channel.m_Doppler = doppler;
    channel.m_Placed3D = true;
}

RESULT System::lockDSP()
{
    // The same mutex that RenderBlock takes, so no block is rendered until unlockDSP and a long
    // hold starves the output. Each call needs its own unlockDSP on the same thread.
    m_Lock.lock();
    return RESULT_OK;
}

RESULT System::unlockDSP()
{
    m_Lock.unlock();
    return RESULT_OK;
}

RESULT System::setUserData(void* data)
{
    Lock lock(m_Lock);
    m_UserData = data;
    return RESULT_OK;
}

RESULT System::getUserData(void** data)
{
    if (data == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_Lock);
    *data = m_UserData;
    return RESULT_OK;
}

// The size counts only when the list is empty, so one list must hold blocks of a single size and
// memory type. A reused block still has its old contents: callers construct objects in it anew or
// fill it. Null means the allocation failed.
void* System::TakeSpare(Internal::KitVector<void*>& spares, size_t size, unsigned int type)
{
    if (spares.empty())
        return KitAllocate(size, type);
    void* block = spares.back();
    spares.pop_back();
    return block;
}

void System::KeepSpare(Internal::KitVector<void*>& spares, void* block, unsigned int type)
{
    // FreeUnit passes null here when a unit's buffers could not be allocated.
    if (block == nullptr)
        return;
    // The list never grows past the capacity reserved in init, so keeping a block allocates
    // nothing; once it is full, blocks go back to the allocator.
    if (spares.size() < spares.capacity())
        spares.push_back(block);
    else
        KitFree(block, type);
}

void System::FreeSpares()
{
    for (void* block : m_SpareGroups)
        KitFree(block, MEMORY_NORMAL);
    for (void* block : m_SpareUnits)
        KitFree(block, MEMORY_NORMAL);
    for (void* block : m_SpareBuffers)
        KitFree(block, MEMORY_DSP_BUFFER);
    for (Internal::KitVector<void*>* spares : {&m_SpareGroups, &m_SpareUnits, &m_SpareBuffers})
    {
        spares->clear();
        spares->shrink_to_fit();
    }
}

RESULT System::NewUnit(const DSP_DESCRIPTION& description, int type, DSP** dsp)
{
    void* unitBlock = TakeSpare(m_SpareUnits, sizeof(DSP), MEMORY_NORMAL);
    if (unitBlock == nullptr)
        return RESULT_NOT_ENOUGH_MEMORY;
    DSP* unit = new (unitBlock) DSP();
    unit->m_System = this;
    unit->m_Description = description;
    unit->m_Type = type;
    unit->m_State.instance = unit;
    unit->m_UserData = description.userdata;
    const size_t samples = size_t(m_BufferLength) * size_t(m_MixChannels);
    unit->m_Sum = static_cast<float*>(TakeSpare(m_SpareBuffers, samples * sizeof(float), MEMORY_DSP_BUFFER));
    unit->m_Out = static_cast<float*>(TakeSpare(m_SpareBuffers, samples * sizeof(float), MEMORY_DSP_BUFFER));
    if (description.numparameters > 0)
    {
        // The unit keeps its own copy of the parameter array and m_Description is pointed at it
        // below, so the caller's array needn't outlive the call.
        unit->m_Parameters = static_cast<DSP_PARAMETERDESC*>(
            KitAllocate(sizeof(DSP_PARAMETERDESC) * size_t(description.numparameters), MEMORY_PLUGIN));
        if (unit->m_Parameters != nullptr)
            std::copy(description.paramdesc, description.paramdesc + description.numparameters, unit->m_Parameters);
    }
    unit->m_Description.paramdesc = unit->m_Parameters;
    if (unit->m_Sum == nullptr || unit->m_Out == nullptr ||
        (description.numparameters > 0 && unit->m_Parameters == nullptr))
    {
        // FreeUnit would otherwise call release for a unit whose create callback never ran. The
        // unit is listed first so that this failure is undone the same way as any other free.
        unit->m_Description.release = nullptr;
        m_Units.push_back(unit);
        FreeUnit(unit);
        return RESULT_NOT_ENOUGH_MEMORY;
    }
    std::fill(unit->m_Sum, unit->m_Sum + samples, 0.0f);
    std::fill(unit->m_Out, unit->m_Out + samples, 0.0f);
    // Gives RenderUnit's callers valid silence from the start, since m_Result may be handed out
    // before the unit has rendered a block of its own.
    unit->m_Result = unit->m_Sum;
    m_Units.push_back(unit);
    if (description.create != nullptr)
    {
        // The callback runs under m_Lock with the unit complete and listed in m_Units. If it
        // fails, the unit is freed and the output pointer is left unwritten.
        const RESULT result = description.create(&unit->m_State);
        if (result != RESULT_OK)
        {
            unit->m_Description.release = nullptr; // never made: nothing to release
            FreeUnit(unit);
            return result;
        }
    }
    *dsp = unit;
    return RESULT_OK;
}

RESULT System::NewGroup(const char* name, bool master, ChannelGroup** group)
{
    void* groupBlock = TakeSpare(m_SpareGroups, sizeof(ChannelGroup), MEMORY_NORMAL);
    if (groupBlock == nullptr)
        return RESULT_NOT_ENOUGH_MEMORY;
    ChannelGroup* made = new (groupBlock) ChannelGroup();
    made->m_System = this;
    made->m_IsMaster = master;
    if (name != nullptr)
        std::strncpy(made->m_Name, name, sizeof made->m_Name - 1);
    DSP_DESCRIPTION description;
    CopyName(description.name, name);
    const RESULT result = NewUnit(description, DSP_TYPE_MIXER, &made->m_Unit);
    if (result != RESULT_OK)
    {
        // The group was built in place in a raw block, so its destructor is called by hand before
        // the block is kept for reuse.
        made->~ChannelGroup();
        KeepSpare(m_SpareGroups, made, MEMORY_NORMAL);
        return result;
    }
    // This link makes RenderUnit mix the group's channels and apply its gain at this unit. The
    // head starts out as the group's own unit.
    made->m_Unit->m_Group = made;
    made->m_Head = made->m_Unit;
    m_Groups.push_back(made);
    // A new group plays through the master until it is given another parent.
    if (!master && m_Master != nullptr)
    {
        m_Master->m_Unit->Connect(made->m_Head, nullptr);
        made->m_Parent = m_Master;
        m_Master->m_Children.push_back(made);
    }
    *group = made;
    return RESULT_OK;
}

void System::FreeUnit(DSP* dsp)
{
    // A channel playing the unit ends with it (its end callback runs first).
    for (Channel* channel : m_ChannelPool)
        if (channel->m_Playing && channel->m_PlayDSP == dsp)
            EndChannel(channel);
    if (dsp->m_Group == nullptr)
        dsp->Remove();
    else
        dsp->DisconnectAll(true, true);
    // Called once the unit is out of the graph but while its state, parameters and buffers still
    // exist, so the callback can use them.
    if (dsp->m_Description.release != nullptr)
        dsp->m_Description.release(&dsp->m_State);
    m_Units.erase(std::remove(m_Units.begin(), m_Units.end(), dsp), m_Units.end());
    KitFree(dsp->m_Parameters, MEMORY_PLUGIN);
    KeepSpare(m_SpareBuffers, dsp->m_Sum, MEMORY_DSP_BUFFER);
    KeepSpare(m_SpareBuffers, dsp->m_Out, MEMORY_DSP_BUFFER);
    // The destructor runs by hand as the unit was built in place; the buffers and parameters were
    // handed back just before, while their pointers could still be read.
    dsp->~DSP();
    KeepSpare(m_SpareUnits, dsp, MEMORY_NORMAL);
}

void System::FreeGroup(ChannelGroup* group)
{
    for (ChannelGroup* child : group->m_Children)
        child->m_Parent = nullptr;
    group->m_Children.clear();
    if (ChannelGroup* parent = group->m_Parent)
        parent->m_Children.erase(std::remove(parent->m_Children.begin(), parent->m_Children.end(), group),
                                 parent->m_Children.end());
    // Channels of a freed group move to the master. When the master itself goes, they are left
    // without a group.
    for (Channel* channel : m_ChannelPool)
        if (channel->m_Group == group)
            channel->m_Group = group->m_IsMaster ? nullptr : m_Master;
    // The added DSPs are their creators': they leave the graph with the group.
    group->m_Head->DisconnectAll(false, true);
    DSP* unit = group->m_Unit;
    m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
    FreeUnit(unit);
    group->~ChannelGroup();
    KeepSpare(m_SpareGroups, group, MEMORY_NORMAL);
}

// Returns one block of interleaved samples owned by the unit, valid until the unit is next
// rendered. It must run with m_Lock held, as it walks connections that other threads may change.
float* System::RenderUnit(DSP* unit)
{
    const uint64_t clock = m_Clock.load(std::memory_order_relaxed);
    // A unit feeding several outputs is rendered once per block and its result is shared, so its
    // callback doesn't advance twice. The clock is noted before the inputs are visited, so coming
    // back to the unit within the same block returns at once.
    if (unit->m_RenderedClock == clock)
        return unit->m_Result;
    unit->m_RenderedClock = clock;
    const size_t samples = size_t(m_BufferLength) * size_t(m_MixChannels);
    float* sum = unit->m_Sum;
    // An inactive unit gives silence and its inputs aren't pulled through it. A bypassed one
    // differs: it skips only its callback and passes the mix of its inputs on.
    if (!unit->m_Active)
    {
        std::fill(sum, sum + samples, 0.0f);
        unit->m_Result = sum;
        return sum;
    }
    const bool reads = unit->m_Description.read != nullptr && !unit->m_Bypass;
    // A unit without inputs hands its callback silence: write it straight into the output.
    if (unit->m_Inputs.empty() && reads)
    {
        float* out = unit->m_Out;
        std::fill(out, out + samples, 0.0f);
        // The reverb unit hears what the channels sent it; other units without inputs, silence.
        if (unit == m_ReverbUnit && m_ReverbSend.size() == samples)
            std::copy(m_ReverbSend.begin(), m_ReverbSend.end(), sum);
        else
            std::fill(sum, sum + samples, 0.0f); // a callback may have written into its input
        unit->m_Description.read(&unit->m_State, sum, out, m_BufferLength, m_MixChannels, m_MixChannels);
        unit->m_Result = out;
        return out;
    }
    bool first = true;
    // The first input overwrites the sum and later ones add to it, which saves clearing the
    // buffer. Samples of 0.5 at mix 1 and 0.4 at mix 0.5 give 0.7; a mix of exactly 1 skips the
    // multiplication.
    for (DSPConnection* connection : unit->m_Inputs)
    {
        const float* input = RenderUnit(connection->m_Input);
        const float mix = connection->m_Mix;
        if (first)
        {
            if (mix == 1.0f)
                std::copy(input, input + samples, sum);
            else
                for (size_t i = 0; i < samples; ++i)
                    sum[i] = input[i] * mix;
            first = false;
        }
        else if (mix == 1.0f)
        {
            for (size_t i = 0; i < samples; ++i)
                sum[i] += input[i];
        }
        else
        {
            for (size_t i = 0; i < samples; ++i)
                sum[i] += input[i] * mix;
        }
    }
    // Without inputs nothing has overwritten the previous block's samples, which would otherwise
    // be heard again.
    if (first)
        std::fill(sum, sum + samples, 0.0f);
    if (unit->m_Group != nullptr)
        MixChannels(unit->m_Group, sum);
    if (unit->m_Group != nullptr)
    {
        // The gain comes after both inputs and channels, so it scales child groups as well as the
        // group's own sounds, and before the unit's own callback, which hears the scaled mix.
        const float gain = unit->m_Group->Gain();
        if (gain != 1.0f)
            for (size_t i = 0; i < samples; ++i)
                sum[i] *= gain;
    }
    unit->m_Result = sum;
    if (reads)
    {
        float* out = unit->m_Out;
        // The output starts as a copy of the input, so a callback that writes nothing lets the
        // sound through unchanged.
        std::copy(sum, sum + samples, out);
        unit->m_Description.read(&unit->m_State, sum, out, m_BufferLength, m_MixChannels, m_MixChannels);
        unit->m_Result = out;
    }
    return unit->m_Result;
}

void System::RenderBlock()
{
    Lock lock(m_Lock);
    if (!m_Initialized)
        return;
    ChooseAudibleChannels();
    if (m_ReverbUnit != nullptr)
    {
        // What was gathered during the last block becomes the reverb's input, and an emptied
        // buffer collects for the next. The reverb thus runs one block late, about 23 ms for 1024
        // frames at 44100, but doesn't depend on whether it is rendered before or after the
        // channels.
        m_ReverbSend.swap(m_ReverbSendNext);
        std::fill(m_ReverbSendNext.begin(), m_ReverbSendNext.end(), 0.0f);
    }
    const float* out = RenderUnit(m_Root);
    m_Sink->Write(out, m_BufferLength);
    // Advanced only after the whole graph is rendered: RenderUnit compares against this clock, and
    // a change midway would make shared units render twice in one block.
    m_Clock.fetch_add(m_BufferLength);
}

void System::MixerThread()
{
    using Clock = std::chrono::steady_clock;
    // The time one block lasts: 1024 frames at 44100 take about 23.2 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(m_BufferLength) / double(m_Rate)));
    auto next = Clock::now();
    while (!m_StopMixer.load())
    {
        RenderBlock();
        // Deadlines are added up from the previous one and not from the present time, so the time
        // spent rendering doesn't slow the average pace. A mixer that is slightly late sleeps less
        // or not at all until it has caught up.
        next += period;
        const auto now = Clock::now();
        // After a stall (a debugger, a loaded machine) the mixer starts afresh instead of racing.
        if (now > next + period * m_BufferCount)
            next = now;
        std::this_thread::sleep_until(next);
    }
}
} // namespace FMOD
