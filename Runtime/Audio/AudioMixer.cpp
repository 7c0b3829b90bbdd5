/*
 * Turns loaded mixer data into a playing runtime on demand and connects its output to another
 * mixer's group or to the manager's default channel group. Data that was read or supplied lands in
 * m_MixerConstant and is validated before EnsureRuntime builds m_Runtime from it. Frame updates,
 * snapshot changes, parameter writes and routing go through EnsureRuntime and log an error when it
 * fails. The runtime is used together with the constant it was built from, so the runtime is
 * released before that constant is replaced or dropped.
 */
#include "Runtime/Audio/AudioMixer.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerEvaluation.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <unordered_set>

ORVEX_IMPLEMENT_OBJECT_CLASS(AudioMixer)

namespace
{
void MixerAssetError(const std::string& message)
{
    ErrorString(message.c_str());
}

void MixerAssetErrorObject(const std::string& message, int instanceID)
{
    ErrorStringObject(message.c_str(), instanceID);
}

// Logs a warning rather than an error; the callers use it for exposed names the constant does not
// contain.
void MixerAssetErrorWarning(const std::string& message, int instanceID)
{
    WarningStringObject(message.c_str(), instanceID);
}

// The object model cannot see these classes: this module provides the class table's lines 240.
const bool s_AudioMixerProvided = []
{
    // Runs during static initialisation; the bool exists to give the registration call an
    // initialiser to run in.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioMixer));
    return true;
}();

void MixerNotInitialized()
{
    ErrorString("Mixer is not initialized");
}

// True for the backends that fill the object from stored data. Transfer replaces the constant and
// drops the runtime for these alone.
template <class T>
constexpr bool kIsMixerReadTransfer =
    std::is_same_v<T, StreamReadTransfer> || std::is_same_v<T, StreamReadSwappedTransfer>
#if defined(ORVEX_HAS_SAFE_READ_TRANSFER)
    || std::is_same_v<T, SafeReadTransfer>
#endif
    ;
} // namespace

AudioMixer::AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

AudioMixer::~AudioMixer()
{
    // Destruction runs off the main thread: the runtime went in PrepareForDestroy.
}

// The order of the calls is the serialised layout, shared by reading and writing, so moving or
// inserting a field changes the format of stored mixers.
template <class TransferFunction> void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return; // the constant holds no references
    else
    {
        if constexpr (std::is_same_v<TransferFunction, StreamWriteTransfer> ||
                      std::is_same_v<TransferFunction, StreamWriteSwappedTransfer>)
            if (m_MixerConstant == nullptr)
            {
                // A writer has to emit some constant. If none can be generated, the error is
                // logged and an empty one is stored in the member and written, which keeps the
                // layout complete.
                m_MixerConstant.reset(GenerateConstant());
                if (m_MixerConstant == nullptr)
                {
                    MixerAssetError(
                        std::string(
                            "Unable to generate valid runtime data for serialization of AudioMixer: ") +
                        GetName() + ".");
                    m_MixerConstant = std::make_unique<AudioMixerConstant>();
                }
            }
        if constexpr (kIsMixerReadTransfer<TransferFunction>)
        {
            // The runtime was built from the constant about to be replaced, so it goes first. The
            // read then fills a fresh constant with nothing left over from the previous one.
            ReleaseRuntime();
            m_MixerConstant = std::make_unique<AudioMixerConstant>();
        }
        // The type tree of a mixer without a constant describes an empty one and keeps none.
        AudioMixerConstant none;
        transfer.Transfer(m_MixerConstant != nullptr ? *m_MixerConstant : none, "m_MixerConstant");
        transfer.Align();
        if constexpr (kIsMixerReadTransfer<TransferFunction>)
            DropInvalidConstant();
    }
}
ORVEX_IMPLEMENT_TRANSFER(AudioMixer)

bool AudioMixer::DropInvalidConstant()
{
    // Returns true when a constant is held and passes validation, so a caller may index into it
    // right after. A missing constant gives false without a log entry.
    if (m_MixerConstant == nullptr)
        return false;
    const std::string problem = ValidateAudioMixerConstant(*m_MixerConstant);
    if (problem.empty())
        return true;
    // Indices the runtime would follow out of bounds: the mixer stays silent instead.
    MixerAssetErrorObject(std::string("AudioMixer ") + GetName() + " has invalid mixer data (" + problem +
                              ")",
                          GetInstanceID());
    m_MixerConstant.reset();
    return false;
}

bool AudioMixer::SetMixerConstant(std::unique_ptr<AudioMixerConstant> constant)
{
    // Takes ownership of the new constant but builds nothing; the next EnsureRuntime does that.
    // Passing null leaves the mixer without data and returns false.
    ReleaseRuntime();
    m_MixerConstant = std::move(constant);
    return DropInvalidConstant();
}

void AudioMixer::PrepareForDestroy()
{
    // Unload comes before the removal from the manager and before the base class teardown, while
    // the mixer can still be asked about its routing.
    Unload();
    if (m_InManagerList)
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveMixer(*this);
    Super::PrepareForDestroy();
}

void AudioMixer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Without a manager at this point the mixer is not added to a list by this call.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddMixer(*this);
}

void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    // A start snapshot that no longer resolves falls back to the first in the list; with an empty
    // list the reference stays as it is.
    if (DereferenceAs<AudioMixerSnapshot>(m_StartSnapshot.GetInstanceID()) == nullptr && !m_Snapshots.empty())
        m_StartSnapshot = m_Snapshots.front();
}

bool AudioMixer::EnsureRuntime()
{
    if (m_Runtime != nullptr)
        return true;
    // The base GenerateConstant returns null, so a mixer with no loaded data stops here unless a
    // subclass supplies some. The unique_ptr owns what is returned.
    if (m_MixerConstant == nullptr)
    {
        m_MixerConstant.reset(GenerateConstant());
        if (m_MixerConstant == nullptr || !DropInvalidConstant())
            return false;
    }
    AudioManager* manager = GetAudioManagerPtr();
    // Failure here leaves the constant in place, so a later call can succeed once audio is up.
    if (manager == nullptr || !manager->IsAudioUp())
        return false;
    const int start = GetStartSnapshotIndex();
    m_Runtime = CreateAudioMixerMemory(*m_MixerConstant, manager->GetFMODSystem(), start, m_EnableSuspend);
    if (m_Runtime == nullptr)
        return false;
    // m_Runtime is already set here, so a nested EnsureRuntime, reached from the hook or from the
    // routing pass in UpdateMuteSolo, returns at once instead of building a second runtime.
    OnRuntimeCreated();
    UpdateMuteSolo();
    ApplyEffectBypass(*m_MixerConstant, *m_Runtime);
    return true;
}

void AudioMixer::Update(float deltaTime)
{
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return;
    }
    // Converts decibels to a power ratio: the factor is close to log2(10), so this is about
    // 10^(dB/10). The default of -80 gives 2^-26.6, roughly 1e-8. With suspending disabled the
    // threshold is 0.
    const float threshold = m_EnableSuspend ? FastExp2(m_SuspendThreshold * 0.1f * 3.3229959f) : 0.0f;
    AudioManager* manager = GetAudioManagerPtr();
    UpdateAudioMixerMemory(*m_MixerConstant, *m_Runtime, deltaTime,
                           manager != nullptr ? manager->GetFMODSystem() : nullptr, threshold);
}

void AudioMixer::Unload()
{
    // A chain of mixers routed into each other unloads each member once.
    if (m_Unloading)
        return;
    m_Unloading = true;
    ReleaseRuntime();
    // Mixers routed here are re-evaluated after both the runtime and the constant are gone, so
    // they do not attach to channel groups about to be released.
    m_MixerConstant.reset();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->ReevaluateMixersRoutedTo(*this);
    m_Unloading = false;
}

void AudioMixer::ReleaseRuntime()
{
    if (m_Runtime == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    ReleaseAudioMixerMemory(m_Runtime, manager != nullptr ? manager->GetFMODSystem() : nullptr);
    // Clearing the pointer makes a repeated release a no-op, which Unload after a read or a second
    // Unload relies on.
    m_Runtime = nullptr;
}

int AudioMixer::GetStartSnapshotIndex()
{
    return FindSnapshotIndex(DereferenceAs<AudioMixerSnapshot>(m_StartSnapshot.GetInstanceID()));
}

int AudioMixer::FindSnapshotIndex(AudioMixerSnapshot* snapshot)
{
    // Needs the constant but not the runtime, because EnsureRuntime calls this to choose the start
    // index before the runtime exists.
    if (m_MixerConstant == nullptr)
    {
        m_MixerConstant.reset(GenerateConstant());
        if (m_MixerConstant == nullptr || !DropInvalidConstant())
            return 0;
    }
    if (snapshot == nullptr)
        return 0;
    // Matching is by name hash and the first hit wins: if entries 1 and 3 share a hash, the result
    // is 1. Index 0 is also the answer for a null snapshot and for an unknown name, and the latter
    // is logged.
    const uint32_t hash = MixerNameHash(snapshot->GetName());
    for (size_t s = 0; s < m_MixerConstant->snapshots.size(); ++s)
        if (m_MixerConstant->snapshots[s].nameHash == hash)
            return int(s);
    MixerAssetError(std::string("Snapshot name does not exist: ") + snapshot->GetName());
    return 0;
}

void AudioMixer::ActivateSnapshot(AudioMixerSnapshot* snapshot)
{
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return;
    }
    // A null or unknown snapshot targets index 0, yet the hook below still receives the pointer
    // that was passed in.
    SetTargetSnapshot(*m_Runtime, FindSnapshotIndex(snapshot), 0.0f);
    OnSnapshotActivated(snapshot);
}

namespace
{
// The position of the name in the constant is also its slot in exposedOverrides: a name found at 2
// is stored in override 2. Returns -1 when there is no match.
int FindExposedParameterIndex(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = MixerNameHash(name);
    for (size_t x = 0; x < constant.exposedParameterNames.size(); ++x)
        if (constant.exposedParameterNames[x] == hash)
            return int(x);
    return -1;
}
} // namespace

bool AudioMixer::SetExposedParameter(const char* name, float value)
{
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return false;
    }
    if (!ExposedParametersEditable())
        return false;
    const int index = FindExposedParameterIndex(*m_MixerConstant, name);
    if (index < 0)
    {
        MixerAssetErrorWarning(std::string("Exposed name does not exist: ") + (name != nullptr ? name : ""),
                               GetInstanceID());
        return false;
    }
    // The value stays in force until it is overwritten or cleared, or the runtime is released;
    // overrides are not kept in the constant.
    m_Runtime->exposedOverrides[size_t(index)] = value;
    return true;
}

bool AudioMixer::ClearExposedParameter(const char* name)
{
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return false;
    }
    const int index = FindExposedParameterIndex(*m_MixerConstant, name);
    if (index < 0)
    {
        MixerAssetErrorWarning(std::string("Exposed name does not exist: ") + (name != nullptr ? name : ""),
                               GetInstanceID());
        return false;
    }
    // Negative infinity marks a slot without an override, so setting that value has the same
    // effect as clearing.
    m_Runtime->exposedOverrides[size_t(index)] = -INFINITY;
    return true;
}

void AudioMixer::ClearAllExposedParameters()
{
    // Overrides live in the runtime, so without one there is nothing to clear and none is built.
    if (m_Runtime != nullptr)
        std::fill(m_Runtime->exposedOverrides.begin(), m_Runtime->exposedOverrides.end(), -INFINITY);
}

void AudioMixer::ResetToStartSnapshot()
{
    // Overrides are cleared first, so they no longer mask the snapshot's values when it becomes
    // the target.
    ClearAllExposedParameters();
    ActivateSnapshot(DereferenceAs<AudioMixerSnapshot>(m_StartSnapshot.GetInstanceID()));
}

void AudioMixer::UpdateMuteSolo()
{
    if (m_Runtime == nullptr || m_MixerConstant == nullptr)
        return;
    UpdateMixerMuteSolo(*m_MixerConstant, *m_Runtime);
    // Routing is refreshed for the whole manager, not just this mixer, after the mute and solo
    // state has changed.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateAllRouting();
}

AudioMixerGroup* AudioMixer::GetOutputGroup() const
{
    return DereferenceAs<AudioMixerGroup>(m_OutputGroup.GetInstanceID());
}

AudioMixer* AudioMixer::GetOutputMixer() const
{
    AudioMixerGroup* group = GetOutputGroup();
    return group != nullptr ? group->GetAudioMixer() : nullptr;
}

FMOD::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID& groupID)
{
    // A lookup may build this mixer's runtime as a side effect, so asking for a group is enough to
    // bring the mixer up.
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return nullptr;
    }
    return GetGroupOutputChannelGroup(*m_MixerConstant, *m_Runtime, groupID);
}

void AudioMixer::UpdateOutputRouting()
{
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::ChannelGroup* target = manager != nullptr ? manager->GetChannelGroup_FX_UseVolume() : nullptr;
    // Without an output group the default target is used and nothing is logged.
    if (AudioMixerGroup* group = GetOutputGroup())
    {
        // Output that leads back into this mixer would loop the kit's group tree.
        bool loops = false;
        // Two stops are needed. For A to B to A the walk meets this mixer and sets loops. For A to
        // B to C to B it meets B twice, breaks with loops still false, and A may attach to B.
        std::unordered_set<const AudioMixer*> seen{this};
        for (const AudioMixer* at = group->GetAudioMixer(); at != nullptr && !loops;
             at = at->GetOutputMixer())
        {
            loops = at == this;
            if (!seen.insert(at).second)
                break;
        }
        AudioMixer* other = group->GetAudioMixer();
        FMOD::ChannelGroup* found = nullptr;
        // This can build the other mixer's runtime, which runs the manager's routing pass before
        // control returns here.
        if (!loops && other != nullptr)
            found = other->GetGroupChannelGroup(group->m_GroupID.value);
        if (found != nullptr)
            target = found;
        else
            MixerAssetError(std::string("Invalid AudioMixerGroup output for mixer: ") + GetName() +
                            ", routing directly to device output.");
    }
    if (m_Runtime != nullptr)
        AttachMasterGroup(*m_Runtime, target);
}

void AudioMixer::ResumeOutputChain()
{
    std::unordered_set<const AudioMixer*> seen;
    for (AudioMixer* at = this; at != nullptr && seen.insert(at).second; at = at->GetOutputMixer())
    {
        // A failure ends the walk; mixers nearer the start have already been resumed and stay so.
        if (!at->EnsureRuntime())
        {
            MixerNotInitialized();
            return;
        }
        SetMixerSuspended(*at->m_Runtime, false);
    }
}
