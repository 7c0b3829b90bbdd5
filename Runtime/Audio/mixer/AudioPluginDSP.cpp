/*
 * Connects native audio effects to the kit: each effect definition becomes a kit DSP description
 * whose callbacks find the instance's state in the unit's user data and forward to the effect's
 * own function pointers. Descriptions are reference counted, with one reference for the holder and
 * one per live instance, so they outlast the holder while units still exist. Create and process
 * first copy tick, flags and sample rate from the shared DSP state. The registry is built on first
 * use and matched by effect name against the plug-ins at each refresh; a holder dropped there
 * releases the units in its instance list.
 */
#include "Runtime/Audio/mixer/AudioPluginDSP.h"

#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlayerAndLoading/NativePlugins.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Effects read these structs by offset, so a layout change has to stop the build here. The
// definition adds up as 24 bytes of 32-bit fields, 8 of flags, 32 of name and nine pointer slots:
// 24 + 8 + 32 + 72 = 136.
static_assert(sizeof(AudioEffectDefinition) == 136, "pointer-sized slots: 100 bytes with 4-byte pointers");
static_assert(sizeof(AudioEffectParameterDefinition) == 64, "pointer-sized slots: 56 bytes with 4-byte pointers");
static_assert(offsetof(AudioPluginEffectState, previous) == 80, "pointer-sized slots: 64 bytes with 4-byte pointers");

namespace
{
std::vector<AudioPluginDSPHolder*>* s_AudioPluginRegistry = nullptr;

// Zeroing gives a new state tick 0, no flags and null links; the caller sets the links. Returns
// null when the allocation fails.
AudioPluginEffectState* NewEffectState()
{
    auto* state = static_cast<AudioPluginEffectState*>(ORVEX_MALLOC(kMemAudioProcessing, sizeof(AudioPluginEffectState)));
    if (state != nullptr)
        std::memset(state, 0, sizeof *state);
    return state;
}

// Needs no list head because the lists are circular. The node ends up linked to itself, so
// unlinking it again, or unlinking a state that never joined a list, changes nothing.
void Unlink(AudioPluginEffectState* state)
{
    if (state->previous != nullptr)
        state->previous->next = state->next;
    if (state->next != nullptr)
        state->next->previous = state->previous;
    state->previous = state->next = state;
}

void RefreshState(AudioPluginEffectState& state)
{
    const SharedDSPState& shared = *state.shared;
    // Only bits 0 and 1 are replaced, since the side-chain bit set at creation must survive. State
    // flags 9 with shared flags 2 give (9 & ~3) | 2 = 10.
    state.flags = (state.flags & ~(kAudioEffectStateRunning | kAudioEffectStatePaused)) |
                  (shared.flags.load(std::memory_order_relaxed) & (kAudioEffectStateRunning | kAudioEffectStatePaused));
    // The words are loaded one by one without ordering, so a new tick can be paired with flags
    // from just before it.
    state.currentDSPTick = shared.dspTick.load(std::memory_order_relaxed);
    state.sampleRate = shared.sampleRate.load(std::memory_order_relaxed);
}

// The user data is null once PluginRelease has begun, and a later callback then ends here with an
// invalid-handle result instead of reaching a freed state.
FMOD::RESULT StateOf(FMOD::DSP_STATE* kitState, AudioPluginEffectState** state)
{
    void* data = nullptr;
    if (const FMOD::RESULT result = kitState->instance->getUserData(&data))
        return result;
    *state = static_cast<AudioPluginEffectState*>(data);
    return *state != nullptr ? FMOD::RESULT_OK : FMOD::RESULT_INVALID_HANDLE;
}

// An effect's failure is the kit's "unsupported".
FMOD::RESULT ToKit(int result)
{
    return result == 0 ? FMOD::RESULT_OK : FMOD::RESULT_UNSUPPORTED;
}

// Runs while CreateInstance is inside createDSP. The state is refreshed before the effect's own
// create, which can therefore read the sample rate; the state's dsp field is still null at this
// point.
FMOD::RESULT PluginCreate(FMOD::DSP_STATE* kitState)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD::RESULT result = StateOf(kitState, &state))
        return result;
    RefreshState(*state);
    const AudioEffectDefinition& definition = state->description->GetDefinition();
    const int result = definition.create != nullptr ? definition.create(state) : 0;
    kitState->plugindata = state;
    return ToKit(result);
}

FMOD::RESULT PluginRelease(FMOD::DSP_STATE* kitState)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD::RESULT result = StateOf(kitState, &state))
        return result;
    kitState->instance->setUserData(nullptr);
    const AudioEffectDefinition& definition = state->description->GetDefinition();
    // The effect's release needs the state whole, and the definition lives in the description, so
    // this call precedes all teardown. Its result is only reported: a failing effect is freed like
    // the others.
    const int result = definition.release != nullptr ? definition.release(state) : 0;
    Unlink(state);
    // May destroy the description, so it follows the last use of the definition, and it is reached
    // through the state, so it precedes the free.
    state->description->Release();
    ORVEX_FREE(kMemAudioProcessing, state);
    return ToKit(result);
}

// The state is not refreshed here, so the effect sees the tick and rate of its last create or
// process call. A missing callback counts as success.
FMOD::RESULT PluginReset(FMOD::DSP_STATE* kitState)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD::RESULT result = StateOf(kitState, &state))
        return result;
    const AudioEffectDefinition& definition = state->description->GetDefinition();
    return ToKit(definition.reset != nullptr ? definition.reset(state) : 0);
}

FMOD::RESULT PluginSetPosition(FMOD::DSP_STATE* kitState, unsigned int position)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD::RESULT result = StateOf(kitState, &state))
        return result;
    const AudioEffectDefinition& definition = state->description->GetDefinition();
    return ToKit(definition.setPosition != nullptr ? definition.setPosition(state, position) : 0);
}

FMOD::RESULT PluginSetParameter(FMOD::DSP_STATE* kitState, int index, float value)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD::RESULT result = StateOf(kitState, &state))
        return result;
    const AudioEffectDefinition& definition = state->description->GetDefinition();
    return ToKit(definition.setFloatParameter != nullptr ? definition.setFloatParameter(state, index, value) : 0);
}

FMOD::RESULT PluginGetParameter(FMOD::DSP_STATE* kitState, int index, float* value, char* valueText)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD::RESULT result = StateOf(kitState, &state))
        return result;
    const AudioEffectDefinition& definition = state->description->GetDefinition();
    // Without a getter the call succeeds and leaves value and valueText as the caller passed them.
    return ToKit(definition.getFloatParameter != nullptr ? definition.getFloatParameter(state, index, value, valueText)
                                                         : 0);
}

FMOD::RESULT PluginProcess(FMOD::DSP_STATE* kitState, float* in, float* out, unsigned int length, int inChannels,
                           int outChannels)
{
    AudioPluginEffectState* state = nullptr;
    if (const FMOD::RESULT result = StateOf(kitState, &state))
        return result;
    RefreshState(*state);
    // The buffer must hold at least this many floats: 1024 frames of 2 channels make 2048. The
    // clamp keeps a negative channel count from turning into a huge size.
    const size_t sideChainFloats = size_t(length) * size_t(std::max(inChannels, 0));
    const bool sideChain = state->sideChainBuffer != nullptr && (state->flags & kAudioEffectStateSideChainTarget) != 0;
    // The side chain is the previous block of its source: only fresh when exactly one block ago.
    const bool fresh = state->currentDSPTick - state->previousDSPTick == length;
    // With blocks of 1024, ticks 4096 and 5120 differ by 1024 and the content is kept. After a
    // skipped block 6144 - 4096 = 2048, and old audio is silenced before the effect can read it.
    if (sideChain && !fresh)
        std::fill(state->sideChainBuffer, state->sideChainBuffer + sideChainFloats, 0.0f);
    const AudioEffectDefinition& definition = state->description->GetDefinition();
    const int result =
        definition.process != nullptr ? definition.process(state, in, out, length, inChannels, outChannels) : 0;
    // Fresh content is wiped only after the effect has read it, so the next block starts from
    // silence.
    if (sideChain && fresh)
        std::fill(state->sideChainBuffer, state->sideChainBuffer + sideChainFloats, 0.0f);
    // Stored after the call, so the effect can still compare both ticks during process.
    state->previousDSPTick = state->currentDSPTick;
    return ToKit(result);
}
} // namespace

SharedDSPState& GetSharedDSPState()
{
    static SharedDSPState s_State;
    return s_State;
}

AudioPluginDSPDesc::AudioPluginDSPDesc(const AudioEffectDefinition& definition) : m_Definition(definition)
{
    // A null parameter array overrides whatever count the definition gives.
    const uint32_t count = definition.parameters != nullptr ? definition.numParameters : 0;
    m_Parameters.assign(definition.parameters, definition.parameters + count);
    m_Definition.parameters = m_Parameters.data();
    m_Definition.numParameters = count;
    m_Descriptions.reserve(count);
    m_KitParameters.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const AudioEffectParameterDefinition& from = m_Parameters[i];
        FMOD::DSP_PARAMETERDESC& to = m_KitParameters[i];
        to.min = from.min;
        to.max = from.max;
        to.defaultval = from.defaultVal;
        std::memcpy(to.name, from.name, sizeof to.name);
        std::memcpy(to.label, from.unit, sizeof to.label);
        m_Descriptions.emplace_back(from.description != nullptr ? from.description : "");
    }
    // The text pointers are taken once the vector is complete: a reallocation could move the
    // strings and leave earlier c_str pointers dangling.
    for (uint32_t i = 0; i < count; ++i)
        m_KitParameters[i].description = m_Descriptions[i].c_str();
    std::memcpy(m_KitDescription.name, definition.name, sizeof m_KitDescription.name);
    // A name that fills the whole field still ends in a NUL.
    m_KitDescription.name[sizeof m_KitDescription.name - 1] = '\0';
    m_KitDescription.numparameters = int(count);
    m_KitDescription.paramdesc = m_KitParameters.data();
    m_KitDescription.create = &PluginCreate;
    m_KitDescription.release = &PluginRelease;
    m_KitDescription.reset = &PluginReset;
    m_KitDescription.read = &PluginProcess;
    m_KitDescription.setposition = &PluginSetPosition;
    m_KitDescription.setparameter = &PluginSetParameter;
    m_KitDescription.getparameter = &PluginGetParameter;
}

void AudioPluginDSPDesc::Release()
{
    // The count starts at 1 for the holder. With two instances it is 3; two unit releases bring it
    // to 1, and the holder's release destroys the description.
    if (--m_References == 0)
        ORVEX_DELETE(this, kMemAudio);
}

FMOD::DSP* AudioPluginDSPDesc::CreateInstance(AudioPluginDSPHolder& holder, FMOD::System* system, void* effectData,
                                              float* sideChainBuffer)
{
    FMOD::DSP* dsp = nullptr;
    // A built-in type is made by the kit alone: no state, list entry or description reference, and
    // effectData and sideChainBuffer are not used.
    if (holder.m_BuiltInType != 0)
        return system->createDSPByType(holder.m_BuiltInType, &dsp) == FMOD::RESULT_OK ? dsp : nullptr;
    AudioPluginDSPDesc* description = holder.GetDescription();
    AudioPluginEffectState* state = NewEffectState();
    if (state == nullptr)
        return nullptr;
    state->structSize = uint32_t(offsetof(AudioPluginEffectState, previous)); // what effects see
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->shared = &GetSharedDSPState();
    if ((description->m_Definition.flags & kAudioEffectFlagSideChainTarget) != 0)
        state->flags |= kAudioEffectStateSideChainTarget;
    state->description = description;
    description->AddReference();
    // Inserts just before the sentinel, at the tail of the circle. Without a list the state links
    // to itself, so that Unlink works the same in both cases.
    if (AudioPluginEffectState* list = holder.GetInstanceList())
    {
        state->previous = list->previous;
        state->next = list;
        list->previous->next = state;
        list->previous = state;
    }
    else
        state->previous = state->next = state;
    // The kit description is shared by all instances of the effect, so it carries this state only
    // for the length of the createDSP call, where PluginCreate picks it up.
    description->m_KitDescription.userdata = state;
    const FMOD::RESULT result = system->createDSP(&description->m_KitDescription, &dsp);
    description->m_KitDescription.userdata = nullptr;
    if (result != FMOD::RESULT_OK)
    {
        // The kit never calls release for a unit it did not make: the state is still ours.
        Unlink(state);
        description->Release();
        ORVEX_FREE(kMemAudioProcessing, state);
        return nullptr;
    }
    state->dsp = dsp;
    return dsp;
}

AudioPluginDSPHolder::AudioPluginDSPHolder(const AudioEffectDefinition& definition, bool withInstanceList)
{
    m_Description = ORVEX_NEW(AudioPluginDSPDesc, kMemAudio, definition);
    m_Failed = m_Description == nullptr;
    if (withInstanceList)
    {
        // The sentinel is a full state used only for its links. If it cannot be allocated, the
        // holder still works but keeps no list of its instances.
        m_InstanceList = NewEffectState();
        if (m_InstanceList != nullptr)
            m_InstanceList->previous = m_InstanceList->next = m_InstanceList;
    }
}

AudioPluginDSPHolder::~AudioPluginDSPHolder()
{
    Release();
}

void AudioPluginDSPHolder::Release()
{
    if (m_InstanceList != nullptr)
    {
        // Each release unlinks its state from the list.
        while (m_InstanceList->next != m_InstanceList)
        {
            AudioPluginEffectState* state = m_InstanceList->next;
            auto* dsp = static_cast<FMOD::DSP*>(state->dsp);
            // A unit the kit did not release must still leave the list, or the loop would meet the
            // same state forever.
            if (dsp == nullptr || dsp->release() != FMOD::RESULT_OK)
                Unlink(state);
        }
        ORVEX_FREE(kMemAudioProcessing, m_InstanceList);
        m_InstanceList = nullptr;
    }
    if (m_Description != nullptr)
    {
        m_Description->Release();
        m_Description = nullptr;
    }
}

AudioPluginDSPHolder** RefreshAudioPlugins(int* count)
{
    if (s_AudioPluginRegistry == nullptr)
    {
        s_AudioPluginRegistry = ORVEX_NEW(std::vector<AudioPluginDSPHolder*>, kMemAudio);
        s_AudioPluginRegistry->reserve(1024);
    }
    std::vector<AudioPluginDSPHolder*>& registry = *s_AudioPluginRegistry;
    // Mark phase: built-in holders start as seen because no plug-in definition will vouch for
    // them; the others must be found again below.
    for (AudioPluginDSPHolder* holder : registry)
        holder->m_Seen = holder->m_BuiltInType != 0;
    const uint32_t plugins = GetNativePluginCount();
    for (uint32_t i = 0; i < plugins; ++i)
    {
        AudioEffectDefinition** definitions = nullptr;
        const int32_t n = GetNativePluginEffectDefinitions(i, &definitions);
        for (int32_t d = 0; d < n && definitions != nullptr; ++d)
        {
            const AudioEffectDefinition* definition = definitions[d];
            if (definition == nullptr)
                continue;
            // Names are compared over the full 32-byte field. When two plug-ins offer the same
            // name, the first keeps the holder and the second only marks it as seen.
            auto same = std::find_if(registry.begin(), registry.end(), [&](AudioPluginDSPHolder* holder) {
                return holder->GetDescription() != nullptr &&
                       strncmp(holder->GetDescription()->GetDefinition().name, definition->name, 32) == 0;
            });
            if (same != registry.end())
            {
                (*same)->m_Seen = true;
                continue;
            }
            auto* holder = ORVEX_NEW(AudioPluginDSPHolder, kMemAudio, *definition, true);
            if (holder == nullptr)
                continue;
            if (holder->m_Failed)
                ORVEX_DELETE(holder, kMemAudio);
            else
                registry.push_back(holder);
        }
    }
    // Sweep phase, from the back so that filling a gap with the last entry skips nothing. In [A,
    // B, C] with B unseen, C is checked first, then moves into slot 1, leaving [A, C].
    for (size_t i = registry.size(); i-- > 0;)
        if (!registry[i]->m_Seen)
        {
            ORVEX_DELETE(registry[i], kMemAudio);
            registry[i] = registry.back();
            registry.pop_back();
        }
    if (count != nullptr)
        *count = int(registry.size());
    // This is the vector's own storage: the next refresh or clear can invalidate it, and removals
    // change the order.
    return registry.empty() ? nullptr : registry.data();
}

void ClearAudioPluginRegistry()
{
    if (s_AudioPluginRegistry == nullptr)
        return;
    for (AudioPluginDSPHolder* holder : *s_AudioPluginRegistry)
        ORVEX_DELETE(holder, kMemAudio);
    ORVEX_DELETE(s_AudioPluginRegistry, kMemAudio);
    // Nulling the pointer lets a later refresh build a new registry.
    s_AudioPluginRegistry = nullptr;
}
