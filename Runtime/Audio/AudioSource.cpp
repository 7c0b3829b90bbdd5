/*
 * Plays one clip, or a filter's DSP when there is no clip, through a kit channel and keeps that
 * channel in step with the source's settings, routing, pause state and place in space. Play builds
 * a dry and a wet channel group, creates the channel, pushes the settings and schedules a node
 * with the audio manager, whose start function StartScheduled then lists the source as playing.
 * Update or FixedUpdate refreshes the 3D values from there on. Setters store their value and touch
 * m_Channel only if it has an instance, so AssignProps can replay them onto a new channel.
 */
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/sound/SoundSupport.h"
#include "Runtime/MeshRendering/PhysicsModule.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/Sound.h"
#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(AudioBehaviour)
ORVEX_IMPLEMENT_OBJECT_CLASS(AudioSource)

namespace
{
constexpr const char* kAudioSourceSource = "Runtime/Audio/AudioSource";
// The layout number given to SetVersion in Transfer; data from another version marks the source as
// upgraded when read through SafeReadTransfer.
constexpr int kAudioSourceVersion = 4;
constexpr int kRigidbodyExactClassID = 54;

// The object model cannot see these classes: this module provides the class table's lines 82, 180.
const bool s_AudioSourcesProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioBehaviour));
    // InitializeClass is handed over here because it installs the handler that reacts to added
    // components.
    ProvideEngineClassRegistration(ClassRegistration{AudioSource::kClassID, &AudioSource::RegisterClass,
                                                     &AudioSource::InitializeClass, nullptr,
                                                     &AudioSource::CleanupClass});
    // The channel code reports an ended channel through this function pointer, which leads to
    // OnChannelEnded on the owning source.
    SoundChannelInstance::s_SourceChannelEnded = [](AudioSource* source, WeakPtrSharedData* channel)
    { source->OnChannelEnded(channel); };
    return true;
}();

// Filter code is reached through these function pointers, so no filter type is needed here. An
// entry may be null, and each use in this code tests for that first.
AudioFilterHooks s_AudioFilterHooks;

// Evaluates the call once, logs a failure with the call's text and carries on; it never returns
// from the caller. The do-while form lets it stand as the single statement of an if without
// braces.
#define ORVEX_SOURCE_CHECK(call)                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        const FMOD::RESULT sourceResult = (call);                                                            \
        if (sourceResult != FMOD::RESULT_OK)                                                                 \
            LogSoundKitError(kAudioSourceSource, __LINE__, #call, sourceResult);                             \
    } while (false)

// A filter added to the game object while the source has its groups is chained at once instead of
// waiting for the next Play. The cast relies on the handler being registered for AudioSource's
// class id.
void HandleSourceDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}

void ClampFloat(float& value, float low, float high)
{
    value = value < low ? low : std::min(value, high);
}

// A one-key curve's key value clamped; an empty curve gets the default key.
void CheckCurve(AnimationCurve& curve, float emptyValue, float high)
{
    if (curve.GetKeyCount() == 0)
        curve.AddKey(AnimationCurve::Keyframe(0.0f, emptyValue, 0.0f, 0.0f));
    else if (curve.GetKeyCount() == 1)
    {
        AnimationCurve::Keyframe key = curve.GetKey(0);
        ClampFloat(key.value, 0.0f, high);
        // The key is written straight into the curve's storage, so the cache has to be invalidated
        // afterwards or evaluation could use the former value. Curves with two or more keys are
        // left as they are.
        curve.GetKeys()[0] = key;
        curve.InvalidateCache();
    }
}

FMOD::VECTOR SourceKitVector(const Vector3f& v)
{
    return FMOD::VECTOR{v.x, v.y, v.z};
}
} // namespace

void SetAudioFilterHooks(const AudioFilterHooks& hooks)
{
    s_AudioFilterHooks = hooks;
}

const AudioFilterHooks& GetAudioFilterHooks()
{
    return s_AudioFilterHooks;
}

AudioFilterHooks& MutableAudioFilterHooks()
{
    return s_AudioFilterHooks;
}

// Converting a negative, NaN or too large double to unsigned is undefined in C++, so the ends are
// handled first. The negated test also sends NaN to 0. For example 1500.7 gives 1500, -2.0 gives 0
// and 1e12 gives 4294967295.
unsigned int AudioSecondsToUnsigned(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return static_cast<unsigned int>(value);
}

AudioBehaviour::AudioBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

AudioBehaviour::~AudioBehaviour() = default;

AudioSource::AudioSource(MemLabelIdentifier label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    // These three curves start with one key, which EvaluateDistanceCurve treats as a constant. The
    // rolloff curve gets no key here; CheckConsistency fills it.
    m_PanLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f, 0.0f, 0.0f));
    m_SpreadCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 0.0f, 0.0f, 0.0f));
    m_ReverbZoneMixCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f, 0.0f, 0.0f));
    // The manager starts a source through the node, and StartScheduled is static, so the node
    // carries the pointer back to its source. As the node is a member, it must leave the manager's
    // lists before the source goes.
    m_ScheduledNode.start = &AudioSource::StartScheduled;
    m_ScheduledNode.owner = this;
}

AudioSource::~AudioSource()
{
    // Destroyed objects end on the batch-deletion thread, prepared on the main thread: only a
    // source that never went through that preparation is unlinked here.
    if (!m_UnlinkedForDestroy)
        UnlinkFromAudio();
}

// A channel that outlives this source (a stopped pending one freed once its sound loads) must not
// call back into it, and the manager's playing and scheduled lists must not hold it.
void AudioSource::UnlinkFromAudio()
{
    // The owner is cleared before the handle is dropped, because without the handle this source
    // can no longer reach the instance.
    DropChannelOwner(m_Channel);
    m_Channel = SoundChannel();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(*this);
    m_UnlinkedForDestroy = true;
}

void AudioSource::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleSourceDidAddComponent, 0);
}

void AudioSource::DropChannelOwner(SoundChannel& channel)
{
    if (SoundChannelInstance* instance = channel.GetInstance())
        if (instance->GetOwningSource() == this)
            instance->SetOwningSource(nullptr);
}

void AudioSource::PrepareForDestroy()
{
    UnlinkFromAudio();
    Super::PrepareForDestroy();
}

// Field order, names and the Align calls after runs of bools make up the stored layout. There are
// three ways through: the first layout, a pass that stops after the references, and the full
// current layout.
template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAudioSourceVersion);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsOldVersion(1))
        {
            // The first layout: volume limits and a rolloff factor instead of curves.
            m_Upgraded = true;
            m_HasLegacyFields = true;
            // Starting values for fields the read does not fill: the full volume range and a plain
            // 1/x falloff.
            m_LegacyMinVolume = 0.0f;
            m_LegacyMaxVolume = 1.0f;
            m_LegacyRolloffFactor = 1.0f;
            transfer.Transfer(m_AudioClip, "m_audioClip");
            transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", TransferMetaFlags(0x800));
            transfer.Align();
            transfer.Transfer(m_Volume, "m_Volume");
            transfer.Transfer(m_Pitch, "m_Pitch");
            transfer.Transfer(m_LegacyMinVolume, "m_MinVolume");
            transfer.Transfer(m_LegacyMaxVolume, "m_MaxVolume");
            transfer.Transfer(m_LegacyRolloffFactor, "m_RolloffFactor");
            transfer.Transfer(m_Loop, "Loop");
            transfer.Align();
            // Has to follow the reads, since the curve is computed from m_Volume as well as from
            // the three legacy values.
            BuildLegacyRolloffCurve(m_LegacyRolloffFactor, m_LegacyMinVolume, m_LegacyMaxVolume);
            m_RolloffMode = kRolloffCustom;
            return;
        }
        // CheckConsistency uses this mark to turn sources with a non-3D clip into 2D ones.
        if (!transfer.IsCurrentVersion())
            m_Upgraded = true;
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    // Remapping deals with object references only, so both of them are transferred above this
    // point. A new reference field placed below would not be remapped.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", TransferMetaFlags(0x800));
        transfer.Align();
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(m_Loop, "Loop");
        transfer.Transfer(m_Mute, "Mute");
        transfer.Align();
        transfer.Transfer(m_Priority, "Priority");
        transfer.Transfer(m_DopplerLevel, "DopplerLevel");
        transfer.Transfer(m_MinDistance, "MinDistance");
        transfer.Transfer(m_MaxDistance, "MaxDistance");
        transfer.Transfer(m_Pan2D, "Pan2D");
        transfer.Transfer(m_RolloffMode, "rolloffMode");
        transfer.Transfer(m_BypassEffects, "BypassEffects");
        transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
        transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
        transfer.Align();
        transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
        transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
        transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
        transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    }
}
ORVEX_IMPLEMENT_TRANSFER(AudioSource)

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    ClampFloat(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    ClampFloat(m_Pitch, -3.0f, 3.0f);
    ClampFloat(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = m_MinDistance < 0.0f ? 0.0f : m_MinDistance;
    // Keeps the maximum above the minimum where float precision allows: a minimum of 1 gives just
    // over 1, but at 500 the addition is rounded away. ComputeCustomRolloff therefore still tests
    // the difference before it divides.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    // The custom curve is read at distance divided by m_MaxDistance, so the default runs from full
    // gain at the source to silence at the maximum distance.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f, 0.0f, 0.0f));
        m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(1.0f, 0.0f, 0.0f, 0.0f));
    }
    else if (m_RolloffCustomCurve.GetKeyCount() == 1)
        CheckCurve(m_RolloffCustomCurve, 1.0f, 1.0f);
    CheckCurve(m_PanLevelCustomCurve, 0.0f, 1.0f);
    CheckCurve(m_SpreadCustomCurve, 0.0f, 1.0f);
    // The mix may go up to 1.1, because UpdateChannel3D turns the part above 1 into a boost.
    CheckCurve(m_ReverbZoneMixCustomCurve, 1.0f, 1.1f);
    // In older data the clip decided between 2D and 3D. For a non-3D clip the pan level and the
    // reverb mix become 0, but a pan curve of several keys is left alone. The mix curve has at
    // least one key by now, because CheckCurve ran on it above.
    if (m_Upgraded && m_PanLevelCustomCurve.GetKeyCount() == 1)
        if (AudioClip* clip = GetAudioClip(); clip != nullptr && !clip->m_Legacy3D)
        {
            m_PanLevelCustomCurve.GetKeys()[0].value = 0.0f;
            m_ReverbZoneMixCustomCurve.GetKeys()[0].value = 0.0f;
            m_PanLevelCustomCurve.InvalidateCache();
            m_ReverbZoneMixCustomCurve.InvalidateCache();
        }
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_Priority = 128;
    m_RolloffMode = kRolloffLogarithmic;
    m_Pan2D = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_ConeInsideAngle = 360.0f;
    m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_IgnoreListenerPause = false;
    m_Mute = false;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    // The curves are emptied so that CheckConsistency refills them with its defaults. The pan
    // level then comes back as 0, whereas the constructor starts it at 1.
    for (AnimationCurve* curve :
         {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve})
        if (curve->GetKeyCount() > 0)
            curve->RemoveKeys(0, curve->GetKeyCount());
    CheckConsistency();
}

void AudioSource::AfterLoad(int mode)
{
    if (IsActive() && GetEnabled())
    {
        AssignProps();
        // Seeds the position that CurrentVelocity subtracts from. Otherwise an object placed 100
        // units from the old value would, at 60 updates a second, seem to move at 6000 units a
        // second and give a loud Doppler jump.
        if ((mode & (0x1 | 0x4 | 0x8)) != 0 && GetGameObjectPtr() != nullptr)
            if (const Transform* transform = GetGameObjectPtr()->QueryComponent<Transform>())
                m_LastPosition = transform->GetPosition();
    }
    Super::AfterLoad(mode);
}

void AudioSource::AddToManager()
{
    // Loading a scene outside play mode must not start sounds, so both the flag and a playing
    // world are required.
    if (m_PlayOnAwake && IsWorldPlaying())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
    Cleanup();
}

void AudioSource::Cleanup()
{
    // Playback ends first, so that the channel and the DSPs are detached before the groups they
    // sit in are released.
    Stop(true);
    if (GameObject* gameObject = GetGameObjectPtr())
        if (s_AudioFilterHooks.releaseFilterDSPs != nullptr)
            s_AudioFilterHooks.releaseFilterDSPs(*gameObject);
    if (m_dryGroup != nullptr)
        ORVEX_SOURCE_CHECK(m_dryGroup->release());
    if (m_wetGroup != nullptr)
        ORVEX_SOURCE_CHECK(m_wetGroup->release());
    // With null pointers ApplyRouting and ApplyFilters do nothing, and the next Play creates new
    // groups.
    m_dryGroup = nullptr;
    m_wetGroup = nullptr;
}

// Parameters.

void AudioSource::SetVolume(float volume)
{
    ClampFloat(volume, 0.0f, 1.0f);
    m_Volume = volume;
    // Without a channel the value is just stored; Play hands it to the next channel through
    // AssignProps. The other setters follow the same pattern.
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->SetVolume(m_Volume);
        channel->UpdateVolume();
    }
}

void AudioSource::SetPitch(float pitch)
{
    // Infinity and NaN are refused, not clamped, so m_Pitch keeps its last usable value.
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
                            GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!",
                            GetInstanceID());
        return;
    }
    if (AudioClip* clip = GetAudioClip())
    {
        // This return comes before the channel is touched. Since AssignProps also goes through
        // SetPitch, a negative pitch already stored for such a clip warns again there and is not
        // sent to the new channel.
        if (pitch < 0.0f && clip->m_CompressionFormat != 0 &&
            clip->m_LoadType != SampleClip::kDecompressOnLoad)
        {
            WarningStringObject(
                "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is "
                "only supported for AudioClips which are stored in an uncompressed format or will be "
                "decompressed at load time.",
                GetInstanceID());
            return;
        }
        // Clips fed by a download or a movie cannot run backwards: a pitch of -1 silently becomes
        // 0, with no warning.
        if (const LegacyClipData* legacy = clip->GetLegacyData();
            legacy != nullptr && (legacy->download != nullptr || legacy->movie != nullptr))
            pitch = std::clamp(pitch, 0.0f, 3.0f);
    }
    m_Pitch = pitch;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->SetPitch(m_Pitch);
        channel->UpdatePitch();
    }
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 256);
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->setPriority(m_Priority);
}

void AudioSource::SetDopplerLevel(float level)
{
    ClampFloat(level, 0.0f, 5.0f);
    m_DopplerLevel = level;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->set3DDopplerLevel(m_DopplerLevel);
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetMaxDistance(float distance)
{
    // A maximum below the minimum is raised to it, so asking for 5 with a minimum of 10 stores 10.
    m_MaxDistance = std::max(distance, m_MinDistance);
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetPan(float pan)
{
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->setPan(m_Pan2D);
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->SetLoop(m_Loop);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->setMute(m_Mute);
}

void AudioSource::SetConeInsideAngle(float angle)
{
    m_ConeInsideAngle = angle;
    // The kit takes the three cone values in one call, so each cone setter sends the other two
    // along unchanged.
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    m_ConeOutsideAngle = angle;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetBypassEffects(bool bypass)
{
    // Bypassing is purely a matter of routing and filter state; before the first Play there are no
    // groups, and the flag just waits for CreateAudioGroups.
    m_BypassEffects = bypass;
    ApplyRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    ApplyRouting();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int id = clip != nullptr ? clip->GetInstanceID() : 0;
    // Assigning the same clip again leaves it playing. A different clip, or null, stops the
    // current sound, and the new clip does not start by itself.
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(true);
    m_AudioClip = PPtr<AudioClip>(id);
}

AudioClip* AudioSource::GetAudioClip() const
{
    // The clip is held by instance id and looked up on each call, so the result can be null and
    // callers test it.
    return DereferenceAs<AudioClip>(m_AudioClip.GetInstanceID());
}

float AudioSource::GetSecPosition() const
{
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        unsigned int ms = 0;
        channel->GetPositionMS(&ms);
        return float(ms) / 1000.0f;
    }
    // With no channel the stored start position is reported: 22050 samples of a 44100 Hz clip read
    // as 0.5 seconds. The frequency test avoids a division by zero.
    if (AudioClip* clip = GetAudioClip(); clip != nullptr && clip->GetFrequency() > 0)
        return float(m_SamplePosition) / float(clip->GetFrequency());
    return 0.0f;
}

void AudioSource::SetSecPosition(float seconds)
{
    // A running channel seeks in milliseconds, while m_SamplePosition keeps the place in samples
    // for the next Play. At 44100 Hz, 2.5 seconds means 2500 ms and 110250 samples; a negative
    // time becomes 0 in both.
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->SetPositionMS(AudioSecondsToUnsigned(double(seconds) * 1000.0));
    AudioClip* clip = GetAudioClip();
    m_SamplePosition =
        clip != nullptr ? AudioSecondsToUnsigned(double(seconds) * double(clip->GetFrequency())) : 0;
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (ignore == m_IgnoreListenerVolume)
        return;
    m_IgnoreListenerVolume = ignore;
    ApplyRouting();
}

// Replays the stored settings onto the current channel by passing each member to its own setter,
// which also clamps it again. Play uses this for a new or resumed channel, AfterLoad for freshly
// read values.
void AudioSource::AssignProps()
{
    ApplyRouting();
    SetConeOutsideAngle(m_ConeOutsideAngle);
    SetConeInsideAngle(m_ConeInsideAngle);
    SetConeOutsideVolume(m_ConeOutsideVolume);
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    // The minimum goes first, because SetMaxDistance clamps against the value that SetMinDistance
    // has just brought to 0 or above.
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan2D);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
}

// Routing.

void AudioSource::CreateAudioGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || !manager->IsAudioUp())
        return;
    FMOD::System* system = manager->GetFMODSystem();
    // A group is created only while its pointer is null, so each Play reuses the existing pair and
    // a creation that failed is tried again.
    if (m_dryGroup == nullptr)
        ORVEX_SOURCE_CHECK(system->createChannelGroup("ASrcDryGroup", &m_dryGroup));
    if (m_wetGroup == nullptr)
        ORVEX_SOURCE_CHECK(system->createChannelGroup("ASrcWetGroup", &m_wetGroup));
    ApplyRouting();
}

AudioMixerGroup* AudioSource::GetOutputMixerGroup() const
{
    Object* object = PPtrDereference(m_OutputAudioMixerGroup.GetInstanceID());
    // The reference can hold any object type, so the class id is compared before the cast;
    // anything else counts as no mixer group.
    return object != nullptr && object->GetClassID() == AudioMixerGroup::kClassID ? static_cast<AudioMixerGroup*>(object)
                                                                                 : nullptr;
}

void AudioSource::SetOutputMixerGroup(Object* group)
{
    m_OutputAudioMixerGroup = PPtr<Object>(group != nullptr ? group->GetInstanceID() : 0);
    ApplyRouting();
}

void AudioSource::ApplyRouting()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_dryGroup == nullptr || m_wetGroup == nullptr || manager == nullptr)
        return;
    // A mixer group that yields a channel group wins, and then the two listener flags do not
    // affect the target. Otherwise the flags pick one of the manager's four groups: with both set,
    // the sound goes to the group without effects that ignores the listener volume.
    FMOD::ChannelGroup* target = nullptr;
    if (AudioMixerGroup* group = GetOutputMixerGroup())
        if (AudioMixer* mixer = group->GetAudioMixer())
            target = mixer->GetGroupChannelGroup(group->m_GroupID.value);
    if (target == nullptr && m_BypassListenerEffects)
        target = m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume()
                                        : manager->GetChannelGroup_NoFX_UseVolume();
    else if (target == nullptr)
        target = m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume()
                                        : manager->GetChannelGroup_FX_UseVolume();
    FMOD::ChannelGroup* parentGroup = nullptr;
    // The filter DSPs sit on the wet group, so bypassing them means connecting the dry group
    // straight to the target. Without bypass the path is dry, wet, target. The parent is queried
    // first so that a group already in place is not attached again.
    if (m_BypassEffects)
    {
        ORVEX_SOURCE_CHECK(m_dryGroup->getParentGroup(&parentGroup));
        if (parentGroup != target)
            ORVEX_SOURCE_CHECK(target->addGroup(m_dryGroup));
    }
    else
    {
        ORVEX_SOURCE_CHECK(m_dryGroup->getParentGroup(&parentGroup));
        if (parentGroup != m_wetGroup)
            ORVEX_SOURCE_CHECK(m_wetGroup->addGroup(m_dryGroup));
        ORVEX_SOURCE_CHECK(m_wetGroup->getParentGroup(&parentGroup));
        if (parentGroup != target)
            ORVEX_SOURCE_CHECK(target->addGroup(m_wetGroup));
    }
    // The hook is called for each component, not just for filters, so it has to cope with
    // unrelated ones.
    if (GameObject* gameObject = GetGameObjectPtr();
        gameObject != nullptr && s_AudioFilterHooks.setFilterActive)
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            s_AudioFilterHooks.setFilterActive(gameObject->GetComponentAtIndex(i), !m_BypassEffects);
}

bool AudioSource::GetFilterDSPs(std::vector<FMOD::DSP*>& out, bool create) const
{
    out.clear();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    // Collects at most one DSP per component, in component order; the script hook is asked only if
    // the built-in one returned nothing. Play takes the first entry as its generator, so the order
    // matters.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& component = gameObject->GetComponentAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (s_AudioFilterHooks.builtInFilterDSP != nullptr)
            dsp = s_AudioFilterHooks.builtInFilterDSP(component, create);
        if (dsp == nullptr && s_AudioFilterHooks.scriptFilterDSP != nullptr)
            dsp = s_AudioFilterHooks.scriptFilterDSP(component, create);
        if (dsp != nullptr)
            out.push_back(dsp);
    }
    return !out.empty();
}

void AudioSource::ApplyFilters()
{
    if (m_wetGroup == nullptr)
        return;
    std::vector<FMOD::DSP*> dsps;
    GetFilterDSPs(dsps, true);
    for (FMOD::DSP* dsp : dsps)
    {
        // This DSP produces the sound on the channel, so it must not also be inserted as an effect
        // behind itself.
        if (dsp == m_PlayingDSP)
            continue;
        // Detaching first makes the method repeatable: Play and the added-component handler both
        // run it, and a DSP already in the chain is moved instead of linked twice.
        ORVEX_SOURCE_CHECK(dsp->remove());
        ORVEX_SOURCE_CHECK(m_wetGroup->addDSP(dsp, nullptr));
    }
}

// Playback.

void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    // Globally disabled audio is passed over in silence, while playing a disabled source earns a
    // warning.
    if (manager == nullptr || manager->m_DisableAudio)
        return;
    if (!IsActive() || !GetEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    if (!manager->IsAudioUp())
        return;
    // The groups must exist before a channel can be assigned to one and before filters can be
    // chained.
    CreateAudioGroups();
    if (AudioMixerGroup* group = GetOutputMixerGroup())
        if (AudioMixer* mixer = group->GetAudioMixer())
            mixer->ResumeOutputChain();
    AudioClip* clip = GetAudioClip();
    // Loading is started on demand. The channel made below may therefore exist before its sound is
    // ready, a state IsPlaying allows for.
    if (clip != nullptr && clip->GetLoadState() == SoundHandle::kNone)
        clip->LoadAudioData();

    // A source that already has a channel either resumes or restarts. If paused, it continues
    // where it was and the time argument is not used; if not, the old channel is stopped and a new
    // one is built below.
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->setChannelGroup(m_dryGroup);
        if (m_Paused)
        {
            AssignProps();
            // Cleared before the call below, since UpdatePauseState combines this flag with the
            // manager's pause.
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        Stop(false);
    }

    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true, 0);
        SoundChannelInstance* channel = m_Channel.GetInstance();
        if (channel == nullptr)
            return;
        // The owner link is what lets the end of the channel reach OnChannelEnded.
        channel->SetOwningSource(this);
    }
    else
    {
        // Without a clip a filter's DSP can act as the sound generator. Its DSP is created if
        // needed, and with no filter at all there is nothing to play.
        std::vector<FMOD::DSP*> dsps;
        if (!GetFilterDSPs(dsps, true))
        {
            const std::string name =
                GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : std::string();
            char text[512];
            std::snprintf(
                text, sizeof text,
                "Only custom filters can be played. Please add a custom filter or an audioclip to the "
                "audiosource (%s).",
                name.c_str());
            WarningStringObject(text, GetInstanceID());
            return;
        }
        FMOD::DSP* dsp = dsps.front();
        // One script DSP cannot feed two places, so a DSP the listener already plays stays there
        // and this source gives up.
        if (s_AudioFilterHooks.playedByListener != nullptr && s_AudioFilterHooks.playedByListener(dsp))
        {
            WarningStringObject(
                "GameObject has both an AudioSource and an AudioListener attached. While built-in filters "
                "like "
                "lowpass are instantiated separately, the custom script DSP filter components may only be "
                "used by "
                "either the AudioSource or AudioListener at a time. In this case it was attached to the "
                "AudioListener first, so it remains connected to this.",
                GetInstanceID());
            return;
        }
        // The slot lets the filter know which source plays it; Stop writes null there again.
        AudioSource** slot = s_AudioFilterHooks.playingSourceSlot != nullptr
                                 ? s_AudioFilterHooks.playingSourceSlot(dsp)
                                 : nullptr;
        if (slot != nullptr)
            *slot = this;
        m_PlayingDSP = dsp;
        ORVEX_SOURCE_CHECK(dsp->remove());
        FMOD::Channel* fmodChannel = nullptr;
        // Started paused, so that the mode, frequency, group and 3D values are set before anything
        // is heard.
        const FMOD::RESULT result =
            manager->GetFMODSystem()->playDSP(FMOD::CHANNEL_FREE, dsp, true, &fmodChannel);
        if (result == FMOD::RESULT_NO_FREE_CHANNEL)
        {
            WarningStringObject("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
            return;
        }
        if (result != FMOD::RESULT_OK)
        {
            char text[256];
            std::snprintf(text, sizeof text, "Sound could not be played. FMOD Error: %s",
                          FMOD_ErrorString(result));
            ErrorString(text);
            return;
        }
        int samplerate = 0;
        manager->GetFMODSystem()->getSoftwareFormat(&samplerate, nullptr, nullptr, nullptr, nullptr, nullptr);
        ORVEX_SOURCE_CHECK(
            fmodChannel->setMode(FMOD::MODE_LOOP_NORMAL | FMOD::MODE_3D | FMOD::MODE_SOFTWARE));
        // The DSP generates samples at the mixer's rate, so the channel runs at that same rate to
        // avoid resampling, for example 48000 on a 48000 Hz output.
        ORVEX_SOURCE_CHECK(fmodChannel->setFrequency(float(samplerate)));
        // The kit channel is wrapped with an empty sound handle, so the setters, Stop and the 3D
        // pass treat it like a clip's channel.
        m_Channel = SoundChannel::Create(SoundHandle(), true);
        m_Channel->SetFMODChannel(fmodChannel);
        m_Channel->SetOwningSource(this);
    }

    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        // Group, filters, settings, 3D values and start position are all in place before the
        // source is scheduled, so the first audible samples already use them.
        channel->setChannelGroup(m_dryGroup);
        ApplyFilters();
        AssignProps();
        UpdateChannel3D(m_Channel);
        channel->SetPositionPCM(m_SamplePosition);
        // The time is passed on as given: AddToManager sends 0.0 and script delays arrive as
        // negative seconds.
        manager->ScheduleSource(m_ScheduledNode, time);
        m_Paused = false;
        UpdatePauseState();
    }
}

void AudioSource::StartScheduled(AudioScheduledNode& node, uint64_t dspClock)
{
    auto* source = static_cast<AudioSource*>(node.owner);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // A clock of 0 sets no start delay. Any other value is handed to the kit as two 32-bit halves:
    // 0x100000002 becomes high 1 and low 2. The flag tells UpdatePauseState that there is a start
    // time to move after a pause.
    if (SoundChannelInstance* channel = source->m_Channel.GetInstance(); channel != nullptr && dspClock != 0)
    {
        channel->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, unsigned(dspClock >> 32), unsigned(dspClock));
        source->m_HasScheduledStartDelay = true;
    }
    // The source joins the playing list here, not in Play, so until its node is started it is only
    // scheduled.
    manager->AddAudioSource(*source);
    // A pause that came after Play and before this update must hold the new channel too.
    source->UpdatePauseState();
}

void AudioSource::Stop(bool stopOneShots)
{
    (void)stopOneShots; // nothing adds one-shot channels
    m_HasScheduledStartDelay = false;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        // A pending channel freed later must not reach this source.
        channel->SetOwningSource(nullptr);
        channel->Stop();
    }
    // Dropping the handle makes the setters and the 3D pass skip the channel until Play creates
    // another.
    m_Channel = SoundChannel();
    // When a filter was the generator, its DSP is detached and its slot emptied, so that another
    // source can play it.
    if (m_PlayingDSP != nullptr)
    {
        ORVEX_SOURCE_CHECK(m_PlayingDSP->remove());
        if (s_AudioFilterHooks.playingSourceSlot != nullptr)
            if (AudioSource** slot = s_AudioFilterHooks.playingSourceSlot(m_PlayingDSP))
                *slot = nullptr;
        m_PlayingDSP = nullptr;
    }
    std::vector<FMOD::DSP*> dsps;
    // Passing false asks only for DSPs that already exist, so stopping does not create one just to
    // detach it.
    GetFilterDSPs(dsps, false);
    for (FMOD::DSP* dsp : dsps)
        ORVEX_SOURCE_CHECK(dsp->remove());
    // Runs even if there was no channel, because the source may still be in one of the manager's
    // lists.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(*this);
}

void AudioSource::Pause()
{
    // The flag is kept apart from the manager's pause, so lifting a global pause does not resume a
    // source that was paused on its own.
    m_Paused = true;
    UpdatePauseState();
}

void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    const bool paused = manager->IsPausedFor(m_IgnoreListenerPause ? 1u : 0u);
    // Only the manager's pause is timed. Its first pass notes the DSP clock and later passes keep
    // that value, so the full length of the pause is known at the end.
    if (paused && !m_PauseClockSet)
    {
        m_PauseDSPClock = manager->GetDSPClock();
        m_PauseClockSet = true;
    }
    else if (!paused && m_PauseClockSet)
    {
        // The DSP clock keeps running during a pause, so scheduled times have to move by its
        // length: paused at 48000 and resumed at 96000, a start planned for 60000 moves to 108000.
        if (m_HasScheduledStartDelay || m_HasScheduledEndDelay)
            ShiftScheduledDelays(manager->GetDSPClock() - m_PauseDSPClock);
        m_PauseDSPClock = 0;
        m_PauseClockSet = false;
    }
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        // Either reason is enough to hold the channel, and both must be gone before it runs.
        channel->SetPaused(paused || m_Paused);
        channel->UpdatePauseState();
    }
}

void AudioSource::ShiftScheduledDelays(uint64_t ticks)
{
    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return;
    auto shift = [&](int type)
    {
        unsigned int high = 0, low = 0;
        channel->getDelay(type, &high, &low);
        // The halves are joined to 64 bits before adding, so a carry reaches the high half: high
        // 0, low 0xFFFFFFFF plus 1 tick gives high 1, low 0.
        const uint64_t value = (uint64_t(high) << 32 | low) + ticks;
        channel->setDelay(type, unsigned(value >> 32), unsigned(value));
    };
    if (m_HasScheduledStartDelay)
        shift(FMOD::DELAYTYPE_DSPCLOCK_START);
    if (m_HasScheduledEndDelay)
        shift(FMOD::DELAYTYPE_DSPCLOCK_END);
}

bool AudioSource::IsPlaying() const
{
    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return false;
    bool playing = false;
    // A channel still loading has no kit channel: it counts as playing unless paused.
    const bool pending = channel->GetFMODChannel() == nullptr;
    if (!pending && channel->isPlaying(&playing) != FMOD::RESULT_OK)
        return false;
    // For a source that is not paused, having a channel is enough, because OnChannelEnded drops
    // the handle when the sound ends. The kit's own answer counts only when m_Paused is set.
    if (!m_Paused)
        return true;
    return playing && !channel->GetPaused();
}

void AudioSource::OnChannelEnded(WeakPtrSharedData* channel)
{
    SoundChannelInstance* main = m_Channel.GetInstance();
    // The end of an earlier channel can be reported after a new one has started; comparing the
    // weak data keeps that report from dropping the current channel.
    if (main != nullptr && main->GetWeakData() == channel)
    {
        m_Channel = SoundChannel();
        m_HasScheduledStartDelay = false;
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->UnscheduleSource(m_ScheduledNode);
    }
}

// 3D.

void AudioSource::Update()
{
    // Mode 0 means not yet decided; the manager's choice for this game object is then kept. Mode 2
    // runs the 3D pass here and mode 1 in FixedUpdate, so a source never runs it in both.
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(*GetGameObjectPtr());
    if (m_VelocityUpdateMode == 2)
        Run3DPass();
}

void AudioSource::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(*GetGameObjectPtr());
    if (m_VelocityUpdateMode == 1)
        Run3DPass();
}

void AudioSource::Run3DPass()
{
    if (IsActive() && GetEnabled() && m_Channel.IsValid())
        UpdateChannel3D(m_Channel);
}

Vector3f AudioSource::CurrentVelocity(const Vector3f& position) const
{
    GameObject* gameObject = GetGameObjectPtr();
    // A rigid body's own velocity is preferred over one derived from positions. If there is no
    // body or no physics module, the displacement below is used.
    if (Component* body =
            gameObject != nullptr ? gameObject->QueryComponentExactClass(kRigidbodyExactClassID) : nullptr)
    {
        if (IPhysics* physics = GetPhysicsModule())
            // Class 54 exactly, whose Component part is at its start: no link to the physics target
            // (the physics module owns the body).
            return physics->GetRigidbodyVelocity(*reinterpret_cast<Rigidbody*>(body));
    }
    const TimeManager* time = GetTimeManagerPtr();
    // Displacement since the last pass times the inverse frame time: 0.5 units at 50 updates a
    // second gives 25 units a second. Without a time manager the velocity is zero.
    return (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
}

float AudioSource::EvaluateDistanceCurve(AnimationCurve& curve, float distance, bool alwaysEvaluate) const
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    // A single key is a constant, so its value is returned without evaluating the curve, unless
    // the caller insists.
    if (curve.GetKeyCount() == 1 && !alwaysEvaluate)
        return curve.GetKey(0).value;
    const float t = m_MaxDistance > 0.0f ? distance / m_MaxDistance : 0.0f;
    const std::pair<float, float> range = curve.GetRange();
    // The position on the curve is the distance as a fraction of the maximum, held between the
    // first and last key. With a maximum of 500, a distance of 250 reads at 0.5, and 1000 reads at
    // the last key instead of beyond it.
    return curve.Evaluate(std::clamp(t, range.first, range.second));
}

bool AudioSource::UpdateChannel3D(SoundChannel& channel)
{
    SoundChannelInstance* instance = channel.GetInstance();
    GameObject* gameObject = GetGameObjectPtr();
    if (instance == nullptr || gameObject == nullptr)
        return false;
    const Transform* transform = gameObject->QueryComponent<Transform>();
    if (transform == nullptr)
        return false;
    const Vector3f position = transform->GetPosition();
    // Must be read before m_LastPosition is overwritten at the end, or the displacement would be
    // zero.
    const Vector3f velocity = CurrentVelocity(position);
    // The cone follows the transform's forward (the angles are 360 degrees here, so it is not heard).
    Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    // A direction too short to normalise becomes zero, which avoids dividing by a length near 0.
    forward = length > 0.00001f ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
    FMOD::VECTOR orientation = SourceKitVector(forward);
    instance->set3DConeOrientation(&orientation);
    const FMOD::VECTOR pos = SourceKitVector(position), vel = SourceKitVector(velocity);
    instance->set3DAttributes(&pos, &vel);

    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
    // Pan level, reverb mix, spread and lowpass depend on the distance to the listener; without a
    // listener they keep their last values.
    if (listener != nullptr)
    {
        const Vector3f offset = position - listener->GetLastPosition();
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        instance->set3DPanLevel(EvaluateDistanceCurve(m_PanLevelCustomCurve, distance, false));

        const float mix =
            m_BypassReverbZones ? 0.0f : EvaluateDistanceCurve(m_ReverbZoneMixCustomCurve, distance, false);
        FMOD::REVERB_CHANNELPROPERTIES reverb;
        // The properties are read first so that only Room changes and the rest go back as they
        // were.
        instance->getReverbProperties(&reverb);
        // The mix becomes a level in hundredths of a decibel: 1.1 gives 1000, 1 gives 0, 0.5 gives
        // -602, and 0 gives the floor of -10000, which also avoids the logarithm of zero.
        if (mix > 1.0f)
            reverb.Room = int(10000.0f * (mix - 1.0f));
        else if (mix > 0.0f)
            reverb.Room = int(2000.0f * std::log10(mix));
        else
            reverb.Room = -10000;
        instance->setReverbProperties(&reverb);

        if (GetAudioClip() != nullptr)
            instance->set3DSpread(EvaluateDistanceCurve(m_SpreadCustomCurve, distance, false) * 360.0f);

        Component* filter = nullptr;
        if (s_AudioFilterHooks.lowpassCurve != nullptr && s_AudioFilterHooks.setLowpassCutoff != nullptr)
            if (AnimationCurve* curve = s_AudioFilterHooks.lowpassCurve(*gameObject, &filter);
                curve != nullptr && filter != nullptr && curve->GetKeyCount() >= 2)
                s_AudioFilterHooks.setLowpassCutoff(
                    *filter, 22000.0f - 21990.0f * EvaluateDistanceCurve(*curve, distance, true));
    }
    // Stored only after a complete pass; the early returns above keep the older position as the
    // base for the next velocity.
    m_LastPosition = position;
    return true;
}

float AudioSource::ComputeCustomRolloff(float distance, float rolloffScale)
{
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
        // The scale stretches only the part beyond the minimum distance: with a minimum of 1 and a
        // scale of 2, a distance of 5 counts as 9 and the gain is 1/9.
        if (distance > m_MinDistance && rolloffScale != 1.0f)
            distance = m_MinDistance + (distance - m_MinDistance) * rolloffScale;
        // The lower bound avoids a division by zero at the source itself. Inside the minimum
        // distance the quotient exceeds 1 and the final clamp brings it back to full gain; a
        // minimum of 0 gives silence at every distance.
        gain = m_MinDistance / std::max(distance, 0.000001f);
        break;
    case kRolloffLinear:
        // With a minimum of 10 and a maximum of 110, a distance of 35 gives 0.75. Beyond the
        // maximum the value turns negative and is clamped to 0; if the two distances are equal,
        // the gain stays 1.
        if (m_MaxDistance - m_MinDistance > 0.0f)
            gain = (m_MaxDistance - distance) / (m_MaxDistance - m_MinDistance);
        break;
    case kRolloffCustom:
        if (m_MaxDistance > 0.0f)
            gain = m_RolloffCustomCurve.Evaluate(distance / m_MaxDistance);
        break;
    default:
        break;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

void AudioSource::BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    // The old falloff formula: with a factor of 1 the volume halves at distance 2. Close to the
    // source the denominator can reach 0 or less, as with factor 2 at 0.25, and the plain volume
    // is used. The minimum is applied last, so it wins if the limits cross.
    auto g = [&](float x)
    {
        const float denominator = rolloffFactor * (x - 1.0f) + 1.0f;
        float value = denominator > 0.0f ? volume / denominator : volume;
        value = std::min(value, maxVolume);
        return std::max(value, minVolume);
    };
    if (m_RolloffCustomCurve.GetKeyCount() > 0)
        m_RolloffCustomCurve.RemoveKeys(0, m_RolloffCustomCurve.GetKeyCount());
    m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, g(0.0f), 0.0f, 0.0f));
    // Distances double from key to key, which puts more keys near the source, where the falloff is
    // steepest. A maximum of 500 gives 13 keys, from 0.1 to 409.6, besides the two end keys.
    for (float x = 0.1f; x < m_MaxDistance; x *= 2.0f)
    {
        const float h = x / 10.0f;
        m_RolloffCustomCurve.AddKey(
            AnimationCurve::Keyframe(x, g(x), (g(x) - g(x - h)) / h, (g(x + h) - g(x)) / h));
    }
    m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(m_MaxDistance, g(m_MaxDistance), 0.0f, 0.0f));
}
