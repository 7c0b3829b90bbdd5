/*
 * Builds, mutes, routes, suspends and frees the live graph of one audio mixer. Creation makes the
 * channel groups, hands out side-chain buffers, inserts effect units and faders, links dry paths
 * around effects and ends with a first evaluation; later passes read what earlier ones decided, so
 * their order matters. The units hold raw pointers into AudioMixerMemory, whose arrays must
 * therefore stay in place while a unit lives. A failed kit call leaves a null entry, and the
 * following steps test for it. Mute state is kept per group and decides which channel group a
 * source is sent to.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerEvaluation.h"
#include "Runtime/Audio/mixer/AudioPluginDSP.h"
#include "Runtime/PlatformServices/Log.h"

#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// Takes the line at the place of the call, so a printed error points at the failing kit call and
// not at CheckMixerResult.
#define ORVEX_MIXER_CHECK(call) CheckMixerResult((call), __LINE__)

// Returns whether the call succeeded, so callers can chain it in conditions and skip work that
// depends on the result.
bool CheckMixerResult(int result, int line)
{
    if (result == FMOD::RESULT_OK)
        return true;
    PrintConsole("FMOD error in %s line %d: code=%s (%d)\n", "Runtime/Audio/mixer/audiomixerruntime", line,
                 FMOD_ErrorString(FMOD::RESULT(result)), result);
    return false;
}

namespace
{
void MixerRuntimeError(const std::string& message)
{
    ErrorString(message.c_str());
}

// Plug-in definitions of the registry by name; null when none is registered under it.
AudioPluginDSPHolder* FindMixerPluginHolder(const char* name)
{
    // Type 0 has no name and arrives here as null, which ends as an ordinary "not found".
    if (name == nullptr)
        return nullptr;
    int count = 0;
    AudioPluginDSPHolder** holders = RefreshAudioPlugins(&count);
    // The comparison covers at most 32 characters and the first match wins. Entries without a
    // description are skipped, so callers can use GetDescription() of a returned holder unchecked.
    for (int i = 0; i < count; ++i)
        if (AudioPluginDSPDesc* description = holders[i]->GetDescription();
            description != nullptr && std::strncmp(description->GetDefinition().name, name, 32) == 0)
            return holders[i];
    return nullptr;
}

AudioPluginDSPHolder* FindMixerPluginDefinition(const AudioMixerConstant& constant, int type)
{
    return FindMixerPluginHolder(FindPluginEffectName(constant, type));
}

// One of the mixer's own units, wrapped for the kit for its creation only.
FMOD::DSP* CreateMixerUnit(MixerUnitKind kind, FMOD::System* system, void* effectData, float* sideChain)
{
    AudioEffectDefinition definition;
    FillMixerUnitDefinition(kind, definition);
    AudioPluginDSPHolder holder(definition, false);
    if (holder.m_Failed)
        return nullptr;
    return AudioPluginDSPDesc::CreateInstance(holder, system, effectData, sideChain);
}

bool IsPluginEffectType(int type)
{
    // Type 0 counts as a plug-in although it has no name, so creation takes it down the "could not
    // be found" path instead of asking the kit for it.
    return type == 0 || type >= AudioMixerTypes::kFirstPluginType;
}

// Climbs from the group through its parents, so a flag on one group covers its whole subtree. The
// master's negative parent index ends the loop.
bool IsAncestorOrSelfFlagged(const AudioMixerConstant& constant, size_t group, bool solo)
{
    // The constant was checked on load: every parent walk reaches the master.
    for (int32_t at = int32_t(group); at >= 0; at = constant.groups[size_t(at)].parentConstantIndex)
        if (solo ? constant.groups[size_t(at)].solo : constant.groups[size_t(at)].mute)
            return true;
    return false;
}
} // namespace

const char* FindPluginEffectName(const AudioMixerConstant& constant, int type)
{
    if (type < AudioMixerTypes::kFirstPluginType)
        return nullptr;
    // Names are stored from the first plug-in type on: type 1000 reads index 0 and type 1002 reads
    // index 2.
    return MixerNameAt(constant.pluginEffectNameBuffer, size_t(type - AudioMixerTypes::kFirstPluginType));
}

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system,
                                         int startSnapshotIndex, bool enableSuspend)
{
    using namespace AudioMixerTypes;
    if (system == nullptr || constant.snapshots.empty())
        return nullptr;
    const size_t groupCount = constant.groups.size();
    const size_t effectCount = constant.effects.size();
    const size_t parameterCount = constant.ParameterCount();
    auto* memory = new AudioMixerMemory;
    memory->constant = &constant;
    // With three snapshots, an index of 7 becomes 2 and -1 becomes 0, so the stored target is a
    // valid index; a mixer without snapshots has already returned.
    memory->targetSnapshot =
        startSnapshotIndex < 0 ? 0 : std::min(startSnapshotIndex, int(constant.snapshots.size()) - 1);
    memory->channelGroups.assign(groupCount, nullptr);
    memory->vuFaderUnits.assign(groupCount, nullptr);
    // The fader and effect arrays are allocated once, because units are given raw pointers to
    // their elements. They carry no length; loops over them take it from the constant.
    memory->embeddedFaders.reset(new FaderState[groupCount]);
    memory->vuFaders.reset(new FaderState[groupCount]);
    memory->effects.reset(new EffectMemory[effectCount]);
    memory->muted.assign(groupCount, 0);

    if (ORVEX_MIXER_CHECK(system->createChannelGroup("MuteGroup", &memory->muteGroup)))
        ORVEX_MIXER_CHECK(memory->muteGroup->setMute(true));
    int rate = 0, outputChannels = 0;
    ORVEX_MIXER_CHECK(system->getSoftwareFormat(&rate, nullptr, &outputChannels, nullptr, nullptr, nullptr));
    // A failed query leaves zeros. The fallbacks keep the level coefficient below from dividing by
    // zero and the side-chain buffers from having no channels.
    memory->sampleRate = rate > 0 ? rate : 48000;
    outputChannels = outputChannels > 0 ? outputChannels : 8;
    unsigned int blockLength = 0;
    ORVEX_MIXER_CHECK(system->getDSPBufferSize(&blockLength, nullptr));
    // The master's level follows its mean square over about 0.3 s.
    const float levelCoefficient = 1.0f - std::exp(-1.0f / (0.3f * float(memory->sampleRate)));

    for (size_t g = 0; g < groupCount; ++g)
    {
        // Each group starts with its gain on the VU fader. An embedded fader found among the
        // effects takes the flag over, so the gain is applied by one of the two and not by both.
        memory->vuFaders[g].flags.store(kFaderApplyGain);
        // At 48000 Hz, 0.3 s is 14400 frames, which gives a coefficient of about 0.0000694 per
        // frame.
        memory->vuFaders[g].levelCoefficient.store(levelCoefficient);
        memory->embeddedFaders[g].levelCoefficient.store(levelCoefficient);
        ORVEX_MIXER_CHECK(
            system->createChannelGroup(MixerNameAt(constant.groupNameBuffer, g), &memory->channelGroups[g]));
    }
    if (memory->muteGroup != nullptr && memory->channelGroups[0] != nullptr)
        ORVEX_MIXER_CHECK(memory->muteGroup->addGroup(memory->channelGroups[0]));
    // Linking in a second pass means a parent need not be listed before its children. Group 0 is
    // the master and has no parent index to follow.
    for (size_t g = 1; g < groupCount; ++g)
    {
        FMOD::ChannelGroup* parent = memory->channelGroups[size_t(constant.groups[g].parentConstantIndex)];
        if (parent != nullptr && memory->channelGroups[g] != nullptr)
            ORVEX_MIXER_CHECK(parent->addGroup(memory->channelGroups[g]));
    }

    // Side-chain buffers, handed out in effect order; the count was checked against the users on
    // load, and plug-in targets beyond it get none rather than a buffer past the block.
    const size_t bufferFloats = size_t(blockLength) * size_t(outputChannels);
    // With 1024 frames and 8 channels a buffer is 8192 floats, so the third one starts at float
    // 16384. The vector must not be resized afterwards, because effects and their units keep raw
    // pointers into it.
    memory->sideChainMemory.assign(size_t(constant.numSideChainBuffers) * bufferFloats, 0.0f);
    size_t nextBuffer = 0;
    // A pass of its own before any unit is made: a send may come before its target in effect
    // order, yet it needs the target's buffer when it is built.
    for (size_t e = 0; e < effectCount; ++e)
    {
        const int type = constant.effects[e].type;
        bool takes = IsSideChainUnitType(type);
        if (!takes && IsPluginEffectType(type))
            if (AudioPluginDSPHolder* holder = FindMixerPluginDefinition(constant, type))
                takes =
                    (holder->GetDescription()->GetDefinition().flags & kAudioEffectFlagSideChainTarget) != 0;
        if (takes && nextBuffer < constant.numSideChainBuffers)
            memory->effects[e].sideChainBuffer = memory->sideChainMemory.data() + nextBuffer++ * bufferFloats;
    }

    for (size_t e = 0; e < effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectMemory& record = memory->effects[e];
        FMOD::ChannelGroup* group = memory->channelGroups[effect.groupConstantIndex];
        // A reference, so what the branches below assign lands directly in the record that
        // bypassing and release read later.
        FMOD::DSP*& unit = record.dsp;
        // Serves the failure message as well as the choice of path: 1 for the mixer's own units, 0
        // for plug-ins, otherwise the kit's own type number.
        int kitType = 0;
        auto insert = [&]
        {
            if (unit != nullptr && group != nullptr)
                ORVEX_MIXER_CHECK(group->addDSP(unit, nullptr));
        };
        switch (effect.type)
        {
        case kDuckVolume:
        case kReceive:
            unit = CreateMixerUnit(effect.type == kDuckVolume ? MixerUnitKind::kDuckVolume
                                                              : MixerUnitKind::kReceive,
                                   system, &record, record.sideChainBuffer);
            // Bypassed while the graph is unfinished; the loops near the end of this function lift
            // it once the connections and value arrays exist.
            if (unit != nullptr)
                ORVEX_MIXER_CHECK(unit->setBypass(true));
            insert();
            kitType = 1;
            break;
        case kSend:
        {
            const uint32_t target = effect.sendTargetEffectIndex;
            if (target == ~0u || memory->effects[target].sideChainBuffer == nullptr)
                continue; // no target buffer: no unit and no message
            // Shares the target's memory: what SendProcess adds here is what the target reads as
            // its side chain.
            record.sideChainBuffer = memory->effects[target].sideChainBuffer;
            unit = CreateMixerUnit(MixerUnitKind::kSend, system, &record, nullptr);
            if (unit != nullptr)
                ORVEX_MIXER_CHECK(unit->setBypass(true));
            insert();
            kitType = 1;
            break;
        }
        case kEmbeddedFader:
        {
            // This unit works on the group's fader state and not on its effect record, which lets
            // FaderProcess serve both kinds of fader.
            FaderState& state = memory->embeddedFaders[effect.groupConstantIndex];
            unit = CreateMixerUnit(MixerUnitKind::kEmbeddedFader, system, &state, nullptr);
            state.flags.fetch_or(kFaderApplyGain);
            // Must happen before the VU fader loop, which reads this flag to decide whether the
            // group still needs a unit. With both flags set the gain would be applied twice.
            memory->vuFaders[effect.groupConstantIndex].flags.fetch_and(~uint32_t(kFaderApplyGain));
            if (unit != nullptr)
                ORVEX_MIXER_CHECK(unit->setBypass(true));
            insert();
            kitType = 1;
            break;
        }
        default:
            // Type 7 stays 7 and goes to the kit, type 1003 becomes 0 and goes to the plug-in
            // registry, and a negative type not handled above is tried as kit type 1.
            kitType = effect.type < 0 ? 1 : (IsPluginEffectType(effect.type) ? 0 : effect.type);
            if (kitType != 0)
            {
                if (ORVEX_MIXER_CHECK(system->createDSPByType(kitType, &unit)))
                    insert();
                else
                {
                    // Makes the failure read as null whatever the call left behind, since the
                    // later steps test the pointer and not the result.
                    unit = nullptr;
                    ErrorString("Could not initialise internal audio effect");
                }
            }
            else
            {
                AudioPluginDSPHolder* holder = FindMixerPluginDefinition(constant, effect.type);
                if (holder == nullptr)
                {
                    // The name is null for type 0, and building a std::string from null is
                    // undefined, hence the empty text in its place.
                    const char* name = FindPluginEffectName(constant, effect.type);
                    MixerRuntimeError(
                        std::string("Audio effect ") + (name != nullptr ? name : "") +
                        " could not be found. Check that the project contains the correct native audio "
                        "plugin libraries and that the importer settings are set up correctly.");
                    // Skips the general failure message below, as the error has been reported
                    // already.
                    continue;
                }
                unit = AudioPluginDSPDesc::CreateInstance(*holder, system, nullptr, record.sideChainBuffer);
                if (unit != nullptr)
                    insert();
                else
                    MixerRuntimeError(
                        std::string("Audio effect ") + holder->GetDescription()->GetDefinition().name +
                        " could not be found. Check that the project contains the correct native audio "
                        "plugin libraries and that the importer settings are set up correctly.");
            }
            break;
        }
        if (unit == nullptr)
        {
            char text[160];
            std::snprintf(
                text, sizeof text,
                "AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not "
                "seem to support it.\n",
                kitType);
            ErrorString(text);
        }
    }

    // Runs after the effect units, because creating an embedded fader clears the VU fader's gain
    // flag. A group left with neither gain nor metering gets no VU unit and keeps its null entry.
    for (size_t g = 0; g < groupCount; ++g)
    {
        FaderState& state = memory->vuFaders[g];
        if ((state.flags.load() & (kFaderApplyGain | kFaderMeter)) == 0)
            continue;
        FMOD::DSP* unit = CreateMixerUnit(MixerUnitKind::kVUFader, system, &state, nullptr);
        memory->vuFaderUnits[g] = unit;
        if (unit == nullptr)
            continue;
        ORVEX_MIXER_CHECK(unit->setBypass(true));
        if (memory->channelGroups[g] != nullptr)
            ORVEX_MIXER_CHECK(memory->channelGroups[g]->addDSP(unit, nullptr));
    }

    // Has to follow the insertions: it reads each unit's neighbours in the chain, and a unit added
    // later could come between them.
    for (size_t e = 0; e < effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectMemory& record = memory->effects[e];
        record.wetConnection = record.dryConnection = nullptr;
        record.wetLevel.store(record.dsp != nullptr ? 1.0f : 0.0f);
        // An index of ~0u means the effect has no wet level to mix by. A send scales by wetLevel
        // itself in SendProcess, so it needs no dry path either.
        if (record.dsp == nullptr || effect.wetMixLevelIndex == ~0u || effect.type == kDuckVolume ||
            effect.type == kReceive || effect.type == kSend)
            continue;
        FMOD::DSP* input = nullptr;
        FMOD::DSP* output = nullptr;
        if (!ORVEX_MIXER_CHECK(record.dsp->getInput(0, &input, nullptr)) ||
            !ORVEX_MIXER_CHECK(record.dsp->getOutput(0, &output, &record.wetConnection)) ||
            input == nullptr || output == nullptr)
            continue;
        // Links the unit's input straight to its output, so the untouched signal runs beside the
        // processed one. The two stored connections are the handles for the wet and dry levels.
        ORVEX_MIXER_CHECK(output->addInput(input, &record.dryConnection));
    }

    memory->startValues = constant.snapshots[0].values;
    memory->currentValues.assign(parameterCount, 0.0f);
    // Minus infinity equals no finite value, so nothing counts as already applied before the first
    // evaluation.
    memory->appliedValues.assign(parameterCount, -std::numeric_limits<float>::infinity());
    memory->changed.assign(parameterCount, 0);
    memory->exposedOverrides.assign(constant.exposedParameterNames.size(),
                                    -std::numeric_limits<float>::infinity());
    memory->progress = 1.0f;
    memory->duration = 0.0f;
    memory->customTarget = false;

    for (size_t e = 0; e < effectCount; ++e)
        if (memory->effects[e].dsp != nullptr)
            ORVEX_MIXER_CHECK(memory->effects[e].dsp->setBypass(false));
    for (FMOD::DSP* unit : memory->vuFaderUnits)
        if (unit != nullptr)
            ORVEX_MIXER_CHECK(unit->setBypass(false));
    // Has to come after the effect loop, which settles whether the master's gain sits on its
    // embedded or its VU fader. Without this flag FaderProcess leaves the level untouched.
    if (enableSuspend && groupCount > 0)
        MasterLevelState(*memory).flags.fetch_or(kFaderMeasureLevel);
    // Pushes the start values into the kit before the caller gets the mixer, with no time passing.
    // The threshold of 10000 is a power ratio, so 40 dB.
    UpdateAudioMixerMemory(constant, *memory, 0.0f, system, 10000.0f);
    return memory;
}

FaderState& MasterLevelState(AudioMixerMemory& memory)
{
    const bool embedded = (memory.embeddedFaders[0].flags.load() & kFaderApplyGain) != 0;
    return embedded ? memory.embeddedFaders[0] : memory.vuFaders[0];
}

void ReleaseAudioMixerMemory(AudioMixerMemory* memory, FMOD::System* system)
{
    if (memory == nullptr)
        return;
    // The constant is borrowed, not copied, so it must still be alive here. It also supplies the
    // effect count, which the array does not carry.
    const AudioMixerConstant& constant = *memory->constant;
    for (size_t e = 0; e < constant.effects.size(); ++e)
        if (memory->effects[e].dsp != nullptr)
            ORVEX_MIXER_CHECK(memory->effects[e].dsp->release());
    for (size_t g = 0; g < memory->channelGroups.size(); ++g)
    {
        if (memory->vuFaderUnits[g] != nullptr)
            ORVEX_MIXER_CHECK(memory->vuFaderUnits[g]->release());
        if (memory->channelGroups[g] != nullptr)
            ORVEX_MIXER_CHECK(memory->channelGroups[g]->release());
    }
    if (memory->muteGroup != nullptr)
        ORVEX_MIXER_CHECK(memory->muteGroup->release());
    // The update and the delete stay in this order after the releases: units were given pointers
    // into this memory, and freeing it sooner could leave the mixer thread reading freed states.
    if (system != nullptr)
        ORVEX_MIXER_CHECK(system->update());
    delete memory;
}

// Does not silence a channel group itself: the stored flag steers sources through
// GetGroupOutputChannelGroup, and the group's plug-in units learn of it through a bit in their
// state. The index must be in range, and child groups are left alone.
void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerMemory& memory, size_t groupIndex,
                   bool muted)
{
    memory.muted[groupIndex] = muted ? 1 : 0;
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        FMOD::DSP* unit = memory.effects[e].dsp;
        if (effect.groupConstantIndex != groupIndex || effect.type < 0 || unit == nullptr)
            continue;
        void* data = nullptr;
        // Only adapter-made units carry an effect state as user data.
        if (!IsPluginEffectType(effect.type) || unit->getUserData(&data) != FMOD::RESULT_OK ||
            data == nullptr)
            continue;
        auto* state = static_cast<AudioPluginEffectState*>(data);
        // Changes one bit and keeps the rest: flags of 1 become 5 on muting and 1 again on
        // unmuting.
        state->flags = muted ? (state->flags | 4u) : (state->flags & ~4u);
    }
}

// One solo anywhere makes the mute flags irrelevant: a group is then open only if it or a parent
// is soloed. With groups 1 and 2 under master 0 and solo on 1, groups 0 and 2 are marked muted.
// Group 1 still sounds, because the mark on its parent only redirects the parent's own sources.
void UpdateMixerMuteSolo(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    bool anySolo = false;
    for (const GroupConstant& group : constant.groups)
        anySolo = anySolo || group.solo;
    for (size_t g = 0; g < constant.groups.size(); ++g)
    {
        const bool muted = anySolo ? !IsAncestorOrSelfFlagged(constant, g, true)
                                   : IsAncestorOrSelfFlagged(constant, g, false);
        SetGroupMuted(constant, memory, g, muted);
    }
}

// A negative type ignores both bypass flags; a send is still bypassed at wet level 0, where it
// would add nothing to its target. For example, type 7 at wet level 0.5 is bypassed once its group
// has bypassEffects set.
bool ShouldBypassEffect(const AudioMixerConstant& constant, size_t effectIndex, float wetLevel)
{
    const EffectConstant& effect = constant.effects[effectIndex];
    const bool off =
        wetLevel == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    return off && (effect.type >= 0 || (wetLevel == 0.0f && effect.type == AudioMixerTypes::kSend));
}

void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        FMOD::DSP* unit = memory.effects[e].dsp;
        if (unit == nullptr)
            continue;
        const bool bypass = ShouldBypassEffect(constant, e, memory.effects[e].wetLevel.load());
        bool current = false;
        // Reads the state first so that an unchanged unit costs no set call; if the read fails,
        // the unit is left as it is.
        if (ORVEX_MIXER_CHECK(unit->getBypass(&current)) && current != bypass)
            ORVEX_MIXER_CHECK(unit->setBypass(bypass));
    }
}

// Returns the first match, or -1, which callers must test before using it as an index.
int FindGroupByGUID(const AudioMixerConstant& constant, const GUID& guid)
{
    for (size_t g = 0; g < constant.groupGUIDs.size(); ++g)
        if (constant.groupGUIDs[g].value == guid)
            return int(g);
    return -1;
}

// Null for an unknown GUID. The answer reflects the mute state at the time of the call, so a
// source placed earlier has to ask again after a mute or solo change.
FMOD::ChannelGroup* GetGroupOutputChannelGroup(const AudioMixerConstant& constant, AudioMixerMemory& memory,
                                               const GUID& guid)
{
    const int index = FindGroupByGUID(constant, guid);
    if (index < 0)
        return nullptr;
    return memory.muted[size_t(index)] != 0 ? memory.muteGroup : memory.channelGroups[size_t(index)];
}

// A channel group has one parent, so adding the master to the target also takes it out of the
// muted group it was parked in.
void AttachMasterGroup(AudioMixerMemory& memory, FMOD::ChannelGroup* target)
{
    if (target != nullptr && !memory.channelGroups.empty() && memory.channelGroups[0] != nullptr)
        ORVEX_MIXER_CHECK(target->addGroup(memory.channelGroups[0]));
}

// Searches the group's own channels first and then its child groups, stopping at the first one
// playing. A null group or a failed query counts as silent.
bool IsAnythingPlaying(FMOD::ChannelGroup* group)
{
    if (group == nullptr)
        return false;
    int channels = 0;
    if (group->getNumChannels(&channels) == FMOD::RESULT_OK)
        for (int i = 0; i < channels; ++i)
        {
            FMOD::Channel* channel = nullptr;
            bool playing = false;
            if (group->getChannel(i, &channel) == FMOD::RESULT_OK && channel != nullptr &&
                channel->isPlaying(&playing) == FMOD::RESULT_OK && playing)
                return true;
        }
    int groups = 0;
    if (group->getNumGroups(&groups) == FMOD::RESULT_OK)
        for (int i = 0; i < groups; ++i)
        {
            FMOD::ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == FMOD::RESULT_OK && IsAnythingPlaying(child))
                return true;
        }
    return false;
}

// Works on the head unit of the master's chain, so one switch covers the whole mixer. Without a
// master group or a head unit it does nothing.
void SetMixerSuspended(AudioMixerMemory& memory, bool suspend)
{
    if (memory.channelGroups.empty() || memory.channelGroups[0] == nullptr)
        return;
    FMOD::DSP* head = nullptr;
    if (memory.channelGroups[0]->getDSPHead(&head) != FMOD::RESULT_OK || head == nullptr)
        return;
    bool active = false;
    ORVEX_MIXER_CHECK(head->getActive(&active));
    if (active && !suspend)
    {
        FMOD::System* system = nullptr;
        int rate = 0;
        if (ORVEX_MIXER_CHECK(head->getSystemObject(&system)) && system != nullptr)
            ORVEX_MIXER_CHECK(system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
        // The hold is counted in frames, so storing the sample rate means one second. FaderProcess
        // counts it down block by block while the master measures its level.
        MasterLevelState(memory).holdCountdown.store(rate);
    }
    ORVEX_MIXER_CHECK(head->setActive(!suspend));
}
