/*
 * Drives one kit channel through an instance that callers reach by reference-counted handles.
 * Setters store their value in a parameter buffer; without a kit channel they only mark it, and
 * SetFMODChannel later sends the marked values, then volume, pitch and pause state. Handles do not
 * keep the instance alive: the kit's end callback deletes it, its destructor clears the shared
 * weak data, and the handles yield null from then on. A seek the kit is not ready for stays
 * marked, and Update tries it again.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/WeakPtrSharedData.h"

#include <algorithm>

namespace
{
constexpr const char* kSoundChannelSource = "Runtime/Audio/sound/SoundChannel";

// Logs a failing kit call with its text; the call's result.
#define ORVEX_CHANNEL_KIT_CHECK(expression)                                                                 \
    [&]() {                                                                                                 \
        const FMOD::RESULT checked_ = (expression);                                                         \
        if (checked_ != FMOD::RESULT_OK)                                                                    \
            LogSoundKitError(kSoundChannelSource, __LINE__, #expression, checked_);                         \
        return checked_;                                                                                    \
    }()

// With a kit channel: clears the bits and makes the logged call; else buffers (the bits and the
// summary bit).
#define ORVEX_CHANNEL_SET(bits, expression)                                                                 \
    do                                                                                                      \
    {                                                                                                       \
        if (m_FMODChannel == nullptr)                                                                       \
            return Buffered(bits);                                                                          \
        m_Buffer.flags &= ~uint32_t(bits);                                                                  \
        FMOD::Channel* channel = m_FMODChannel;                                                             \
        return ORVEX_CHANNEL_KIT_CHECK(expression);                                                         \
    } while (false)

using Buffer = SoundChannelInstance::ParameterBuffer;
} // namespace

// Called from the instance's destructor when a source is attached; null means nobody is told.
void (*SoundChannelInstance::s_SourceChannelEnded)(AudioSource* source, WeakPtrSharedData* channel) = nullptr;

// SoundChannel.

SoundChannel::SoundChannel(SoundChannelInstance* instance)
{
    // A null instance gives an empty handle, which is also what Create returns when the allocation
    // fails. The handle counts a reference on the weak data, not on the instance.
    if (instance != nullptr && instance->GetWeakData() != nullptr)
    {
        m_Data = instance->GetWeakData();
        m_Data->AddRef();
    }
}

SoundChannel::SoundChannel(const SoundChannel& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // The new reference is taken before the old one is dropped. On self-assignment the count goes
    // 1, 2, 1; the other order would reach 0 and free the data still in use.
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    if (m_Data != nullptr)
        m_Data->Release(kMemAudio);
    m_Data = other.m_Data;
    return *this;
}

SoundChannel::~SoundChannel()
{
    if (m_Data != nullptr)
        m_Data->Release(kMemAudio);
}

SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    return SoundChannel(ORVEX_NEW(SoundChannelInstance, kMemAudio, sound, paused));
}

// Yields null for an empty handle or once the channel has ended, so a caller who cannot rule that
// out must test GetInstance first.
SoundChannelInstance* SoundChannel::operator->() const
{
    ORVEX_SOUND_MAIN_THREAD();
    return GetInstance();
}

SoundChannelInstance* SoundChannel::GetInstance() const
{
    return m_Data != nullptr ? static_cast<SoundChannelInstance*>(m_Data->GetTarget()) : nullptr;
}

// The instance.

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused) : m_Sound(sound), m_Paused(paused)
{
    ORVEX_SOUND_MAIN_THREAD();
    // This record becomes the kit channel's user data. The tag lets the callback recognise
    // channels of this class, and the object pointer leads it back to the instance.
    m_UserData.tag = SoundChannelUserDataTag();
    m_UserData.object = this;
    m_UserData.typeText = kSoundChannelUserDataText;
    GetSoundManager().m_Channels.PushBack(m_ManagerNode);
    // The instance holds its own reference on the weak data and drops it in the destructor;
    // handles may keep the data longer than the instance lives.
    m_WeakData = ORVEX_NEW(WeakPtrSharedData, kMemAudio, this);
}

SoundChannelInstance::~SoundChannelInstance()
{
    ORVEX_SOUND_MAIN_THREAD();
    // The hook runs before the weak target is cleared, so the source can still match the ending
    // channel against the handle it holds.
    if (m_Source != nullptr && s_SourceChannelEnded != nullptr)
        s_SourceChannelEnded(m_Source, m_WeakData);
    m_HandleNode.Unlink();
    m_PendingNode.Unlink();
    m_ManagerNode.Unlink();
    // From here on handles resolve to null. The target must be cleared before the reference is
    // dropped, because other handles may keep the data alive.
    m_WeakData->ClearTarget();
    m_WeakData->Release(kMemAudio);
    m_WeakData = nullptr;
    m_Sound.Release();
}

// Attaches a kit channel and brings it up to date, or with null just detaches, after which setters
// buffer again.
void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    // The record goes in before the callback is installed, since the callback finds the instance
    // only through it.
    ORVEX_CHANNEL_KIT_CHECK(channel->setUserData(&m_UserData));
    ORVEX_CHANNEL_KIT_CHECK(channel->setCallback(&FMODChannelCallback));
    // The base frequency must be known before the flush below, because UpdatePitch multiplies by
    // it.
    ORVEX_CHANNEL_KIT_CHECK(channel->getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    if (m_FMODChannel == nullptr)
        return;
    // Volume, pitch and pause have no buffer bits and are sent from their fields each time. Pause
    // comes last, so a channel handed over paused does not start before its other settings are in
    // place.
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

// Success here means the value is stored for later; the kit has not seen it yet.
FMOD::RESULT SoundChannelInstance::Buffered(uint32_t bits)
{
    m_Buffer.flags |= bits | Buffer::kAny;
    return FMOD::RESULT_OK;
}

// Sends the marked values. Each bit is cleared before its call, so a failing call is not repeated
// by a second Apply.
void Buffer::Apply(FMOD::Channel* channel)
{
    if ((flags & kAny) == 0)
        return;
    flags &= ~uint32_t(kAny);
    // Tests one bit but can clear a whole group. Setters mark the values of a combined kit call
    // together, so one bit stands for the group and the call is made once.
    auto take = [this](uint32_t test, uint32_t clear) {
        if ((flags & test) == 0)
            return false;
        flags &= ~clear;
        return true;
    };
    if (take(kMute, kMute))
        ORVEX_CHANNEL_KIT_CHECK(channel->setMute(mute));
    if (take(kLoop, kLoop))
        channel->setMode(loop ? FMOD::MODE_LOOP_NORMAL : FMOD::MODE_LOOP_OFF);
    if (take(kPositionPCM, kPositionPCM))
        ORVEX_CHANNEL_KIT_CHECK(channel->setPosition(positionPCM, FMOD::TIMEUNIT_PCM));
    // When both units are marked, the millisecond position is sent second and therefore wins.
    if (take(kPositionMS, kPositionMS))
        ORVEX_CHANNEL_KIT_CHECK(channel->setPosition(positionMS, FMOD::TIMEUNIT_MS));
    if (take(kChannelGroup, kChannelGroup))
        ORVEX_CHANNEL_KIT_CHECK(channel->setChannelGroup(channelGroup));
    if (take(kPriority, kPriority))
        ORVEX_CHANNEL_KIT_CHECK(channel->setPriority(priority));
    if (take(kReverb, kReverb))
        ORVEX_CHANNEL_KIT_CHECK(channel->setReverbProperties(&reverb));
    // The delay type serves both as array index and as bit shift, so the high bits for the types
    // must be adjacent in the flags, and the low bits likewise. Type 1 uses kDelayHigh0 << 1 and
    // kDelayLow0 << 1.
    for (int type : {FMOD::DELAYTYPE_DSPCLOCK_START, FMOD::DELAYTYPE_DSPCLOCK_END, FMOD::DELAYTYPE_DSPCLOCK_PAUSE})
        if (take(kDelayHigh0 << type, (kDelayHigh0 | kDelayLow0) << type))
            ORVEX_CHANNEL_KIT_CHECK(channel->setDelay(type, delayhi[type], delaylo[type]));
    if (take(kPan, kPan))
        ORVEX_CHANNEL_KIT_CHECK(channel->setPan(pan));
    // Position and velocity share one kit call, so both bits go together and both stored vectors
    // are sent.
    if (take(kPosition3D, kPosition3D | kVelocity3D))
        ORVEX_CHANNEL_KIT_CHECK(channel->set3DAttributes(&position, &velocity));
    if (take(kConeOrientation, kConeOrientation))
        ORVEX_CHANNEL_KIT_CHECK(channel->set3DConeOrientation(&coneOrientation));
    if (take(kConeInside, kConeInside | kConeOutside | kConeOutsideVolume))
        ORVEX_CHANNEL_KIT_CHECK(channel->set3DConeSettings(coneInside, coneOutside, coneOutsideVolume));
    if (take(kDopplerLevel, kDopplerLevel))
        ORVEX_CHANNEL_KIT_CHECK(channel->set3DDopplerLevel(dopplerLevel));
    if (take(kMinDistance, kMinDistance | kMaxDistance))
        ORVEX_CHANNEL_KIT_CHECK(channel->set3DMinMaxDistance(minDistance, maxDistance));
    if (take(kPanLevel, kPanLevel))
        ORVEX_CHANNEL_KIT_CHECK(channel->set3DPanLevel(panLevel));
    if (take(kSpread, kSpread))
        ORVEX_CHANNEL_KIT_CHECK(channel->set3DSpread(spread));
}

FMOD::RESULT SoundChannelInstance::set3DAttributes(const FMOD::VECTOR* position, const FMOD::VECTOR* velocity)
{
    // A null argument keeps the vector stored earlier. The kit gets both in either case: a call
    // with only a position sends it with the last known velocity.
    if (position != nullptr)
        m_Buffer.position = *position;
    if (velocity != nullptr)
        m_Buffer.velocity = *velocity;
    const FMOD::VECTOR pos = m_Buffer.position;
    const FMOD::VECTOR vel = m_Buffer.velocity;
    // The macro returns from the setter on both of its paths, so storing has to come first and
    // nothing after it would run.
    ORVEX_CHANNEL_SET(Buffer::kPosition3D | Buffer::kVelocity3D, channel->set3DAttributes(&pos, &vel));
}

FMOD::RESULT SoundChannelInstance::set3DConeOrientation(FMOD::VECTOR* orientation)
{
    if (orientation != nullptr)
        m_Buffer.coneOrientation = *orientation;
    ORVEX_CHANNEL_SET(Buffer::kConeOrientation, channel->set3DConeOrientation(orientation));
}

FMOD::RESULT SoundChannelInstance::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    m_Buffer.coneInside = insideAngle;
    m_Buffer.coneOutside = outsideAngle;
    m_Buffer.coneOutsideVolume = outsideVolume;
    // The three values go to the kit in one call, so their bits are marked and cleared together;
    // Apply tests only the first.
    ORVEX_CHANNEL_SET(Buffer::kConeInside | Buffer::kConeOutside | Buffer::kConeOutsideVolume,
                      channel->set3DConeSettings(insideAngle, outsideAngle, outsideVolume));
}

FMOD::RESULT SoundChannelInstance::set3DDopplerLevel(float level)
{
    m_Buffer.dopplerLevel = level;
    ORVEX_CHANNEL_SET(Buffer::kDopplerLevel, channel->set3DDopplerLevel(level));
}

FMOD::RESULT SoundChannelInstance::set3DMinMaxDistance(float minimum, float maximum)
{
    m_Buffer.minDistance = minimum;
    m_Buffer.maxDistance = maximum;
    ORVEX_CHANNEL_SET(Buffer::kMinDistance | Buffer::kMaxDistance, channel->set3DMinMaxDistance(minimum, maximum));
}

FMOD::RESULT SoundChannelInstance::set3DPanLevel(float level)
{
    m_Buffer.panLevel = level;
    const float clamped = std::clamp(level, 0.0f, 1.0f);
    ORVEX_CHANNEL_SET(Buffer::kPanLevel, channel->set3DPanLevel(clamped));
}

FMOD::RESULT SoundChannelInstance::set3DSpread(float spread)
{
    m_Buffer.spread = spread;
    ORVEX_CHANNEL_SET(Buffer::kSpread, channel->set3DSpread(spread));
}

FMOD::RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    // Only the pointer is stored. A buffered group must still exist when a kit channel arrives and
    // Apply uses it.
    m_Buffer.channelGroup = group;
    ORVEX_CHANNEL_SET(Buffer::kChannelGroup, channel->setChannelGroup(group));
}

FMOD::RESULT SoundChannelInstance::setDelay(int delayType, unsigned int high, unsigned int low)
{
    // The type indexes the delay arrays and shifts the flag bits, so a value out of range is
    // refused before either happens.
    if (delayType < 0 || delayType >= FMOD::DELAYTYPE_MAX)
        return FMOD::RESULT_INVALID_PARAMETER;
    // The two words are the halves of a 64-bit DSP clock: high 1 with low 0 is tick 4294967296.
    m_Buffer.delayhi[delayType] = high;
    m_Buffer.delaylo[delayType] = low;
    ORVEX_CHANNEL_SET((Buffer::kDelayHigh0 | Buffer::kDelayLow0) << delayType, channel->setDelay(delayType, high, low));
}

FMOD::RESULT SoundChannelInstance::setMute(bool mute)
{
    m_Buffer.mute = mute;
    ORVEX_CHANNEL_SET(Buffer::kMute, channel->setMute(mute));
}

FMOD::RESULT SoundChannelInstance::setPan(float pan)
{
    m_Buffer.pan = pan;
    ORVEX_CHANNEL_SET(Buffer::kPan, channel->setPan(pan));
}

FMOD::RESULT SoundChannelInstance::setPriority(int priority)
{
    m_Buffer.priority = priority;
    ORVEX_CHANNEL_SET(Buffer::kPriority, channel->setPriority(priority));
}

FMOD::RESULT SoundChannelInstance::setReverbProperties(const FMOD::REVERB_CHANNELPROPERTIES* properties)
{
    if (properties != nullptr)
        m_Buffer.reverb = *properties;
    ORVEX_CHANNEL_SET(Buffer::kReverb, channel->setReverbProperties(properties));
}

FMOD::RESULT SoundChannelInstance::SetPositionPCM(unsigned int samples)
{
    m_Buffer.positionPCM = samples;
    // Without a kit channel the seek waits for the flush in ApplyBufferedParameters.
    if (m_FMODChannel == nullptr)
        return Buffered(Buffer::kPositionPCM);
    // The new seek replaces a pending one in this unit, so the old mark goes first and returns
    // only if the kit is not ready.
    m_Buffer.flags &= ~uint32_t(Buffer::kPositionPCM);
    const FMOD::RESULT result = m_FMODChannel->setPosition(samples, FMOD::TIMEUNIT_PCM);
    // Not ready is expected and is not logged: the mark is set again and Update repeats the seek.
    // Other errors are logged and dropped, and the caller gets success either way.
    if (result == FMOD::RESULT_NOT_READY)
        Buffered(Buffer::kPositionPCM);
    else if (result != FMOD::RESULT_OK)
        LogSoundKitError(kSoundChannelSource, __LINE__, "result", result);
    return FMOD::RESULT_OK;
}

// Takes the same path as SetPositionPCM, with its own value and mark.
FMOD::RESULT SoundChannelInstance::SetPositionMS(unsigned int milliseconds)
{
    m_Buffer.positionMS = milliseconds;
    if (m_FMODChannel == nullptr)
        return Buffered(Buffer::kPositionMS);
    m_Buffer.flags &= ~uint32_t(Buffer::kPositionMS);
    const FMOD::RESULT result = m_FMODChannel->setPosition(milliseconds, FMOD::TIMEUNIT_MS);
    if (result == FMOD::RESULT_NOT_READY)
        Buffered(Buffer::kPositionMS);
    else if (result != FMOD::RESULT_OK)
        LogSoundKitError(kSoundChannelSource, __LINE__, "result", result);
    return FMOD::RESULT_OK;
}

FMOD::RESULT SoundChannelInstance::SetLoop(bool loop)
{
    m_Buffer.loop = loop;
    const unsigned int mode = loop ? FMOD::MODE_LOOP_NORMAL : FMOD::MODE_LOOP_OFF;
    ORVEX_CHANNEL_SET(Buffer::kLoop, channel->setMode(mode));
}

// Answers from the stored words without asking the kit, so it gives what setDelay last stored,
// sent or not. Either output pointer may be null.
FMOD::RESULT SoundChannelInstance::getDelay(int delayType, unsigned int* high, unsigned int* low)
{
    if (delayType < 0 || delayType >= FMOD::DELAYTYPE_MAX)
        return FMOD::RESULT_INVALID_PARAMETER;
    if (high != nullptr)
        *high = m_Buffer.delayhi[delayType];
    if (low != nullptr)
        *low = m_Buffer.delaylo[delayType];
    return FMOD::RESULT_OK;
}

FMOD::RESULT SoundChannelInstance::getReverbProperties(FMOD::REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD::RESULT_INVALID_PARAMETER;
    *properties = m_Buffer.reverb;
    // The stored copy is the answer while there is no kit channel; otherwise the kit call goes on
    // to fill the same record.
    if (m_FMODChannel == nullptr)
        return FMOD::RESULT_OK;
    return ORVEX_CHANNEL_KIT_CHECK(m_FMODChannel->getReverbProperties(properties));
}

FMOD::RESULT SoundChannelInstance::GetPositionMS(unsigned int* milliseconds)
{
    // Before a kit channel exists the position is the one last given to SetPositionMS, so callers
    // read back the seek they asked for. The pointer must not be null.
    if (m_FMODChannel == nullptr)
    {
        *milliseconds = m_Buffer.positionMS;
        return FMOD::RESULT_OK;
    }
    return ORVEX_CHANNEL_KIT_CHECK(m_FMODChannel->getPosition(milliseconds, FMOD::TIMEUNIT_MS));
}

// An instance still waiting for its kit channel reports false with success. The kit's own result
// is passed on without logging, unlike in the other getters.
FMOD::RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    if (m_FMODChannel == nullptr)
    {
        *playing = false;
        return FMOD::RESULT_OK;
    }
    return m_FMODChannel->isPlaying(playing);
}

void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel == nullptr)
        return;
    const float mixVolume = m_Volume;
    ORVEX_CHANNEL_KIT_CHECK(m_FMODChannel->setVolume(mixVolume));
}

void SoundChannelInstance::UpdatePitch()
{
    if (m_FMODChannel == nullptr)
        return;
    // Pitch is a factor on the frequency read when the channel was attached: 1.5 on a 44100 Hz
    // sound gives 66150 Hz.
    const float frequency = m_Pitch * m_BaseFrequency;
    ORVEX_CHANNEL_KIT_CHECK(m_FMODChannel->setFrequency(frequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel == nullptr)
        return;
    ORVEX_CHANNEL_KIT_CHECK(m_FMODChannel->setPaused(m_Paused));
}

void SoundChannelInstance::Stop()
{
    ORVEX_SOUND_MAIN_THREAD();
    // While the instance is linked as pending there may be no kit channel to stop, so the wish is
    // recorded as well.
    if (m_PendingNode.IsLinked())
        m_StopRequested = true;
    // The end callback runs inside this call and deletes the instance, so no member may be touched
    // afterwards, and a caller's raw pointer is dead too.
    if (m_FMODChannel != nullptr)
        ORVEX_CHANNEL_KIT_CHECK(m_FMODChannel->stop()); // its end callback destroys this
}

// Repeats seeks that are still marked. A mark is cleared only when the kit accepts the position,
// so a failing seek is tried again at the next update, without logging.
void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr)
        return;
    if ((m_Buffer.flags & Buffer::kPositionPCM) != 0 &&
        m_FMODChannel->setPosition(m_Buffer.positionPCM, FMOD::TIMEUNIT_PCM) == FMOD::RESULT_OK)
        m_Buffer.flags &= ~uint32_t(Buffer::kPositionPCM);
    if ((m_Buffer.flags & Buffer::kPositionMS) != 0 &&
        m_FMODChannel->setPosition(m_Buffer.positionMS, FMOD::TIMEUNIT_MS) == FMOD::RESULT_OK)
        m_Buffer.flags &= ~uint32_t(Buffer::kPositionMS);
}

FMOD::RESULT SoundChannelInstance::FMODChannelCallback(FMOD::Channel* channel, int type, void*, void*)
{
    ORVEX_SOUND_MAIN_THREAD();
    void* data = nullptr;
    // A channel without user data is not ours, or has already been through the end handling below.
    if (ORVEX_CHANNEL_KIT_CHECK(channel->getUserData(&data)) != FMOD::RESULT_OK || data == nullptr)
        return FMOD::RESULT_OK;
    // The record is read as the generic type before its owner is known, so other user data on kit
    // channels has to start with the same tagged layout.
    auto* record = static_cast<SoundUserDataGeneric*>(data);
    if (record->tag != SoundChannelUserDataTag())
        return FMOD::RESULT_OK;
    if (record->object == nullptr || type != FMOD::CHANNEL_CALLBACKTYPE_END)
        return FMOD::RESULT_OK;
    // The record is a member of the instance about to be deleted, so the kit channel must let go
    // of it first.
    ORVEX_CHANNEL_KIT_CHECK(channel->setUserData(nullptr));
    auto* instance = static_cast<SoundChannelInstance*>(record->object);
    // Cleared before the delete, so that the destructor's hook cannot reach the ended kit channel
    // through this instance.
    instance->m_FMODChannel = nullptr;
    ORVEX_DELETE(instance, kMemAudio);
    return FMOD::RESULT_OK;
}
