/*
 * Compiles a mixer description into the flat constant that the runtime indexes. Names are resolved
 * to indices here, and every tunable value gets a slot in one parameter list that is filled while
 * the groups and their effects are walked. Snapshots are built after that walk, since each starts
 * as a full copy of the finished list and then replaces some group volumes. Exposed parameters
 * point at the same volume slots.
 */
#include "Runtime/Audio/mixer/AudioMixerBuilding.h"

namespace
{
// Returns the first group of that name, or -1, so with duplicate names the later ones can't be
// reached.
int FindLayoutGroup(const MixerLayout& layout, const std::string& name)
{
    for (size_t g = 0; g < layout.groups.size(); ++g)
        if (layout.groups[g].name == name)
            return int(g);
    return -1;
}

// The terminator is what separates the names; MixerNameAt counts along them to find one by index.
void AppendMixerName(std::vector<char>& buffer, const std::string& name)
{
    buffer.insert(buffer.end(), name.begin(), name.end());
    buffer.push_back('\0');
}
} // namespace

// Each of the four words hashes the name with its own suffix, so "Master" uses "Master#0" to
// "Master#3". A group and a snapshot of equal name get equal GUIDs.
GUID MixerGUIDFromName(const std::string& name)
{
    GUID guid;
    for (uint32_t k = 0; k < 4; ++k)
        guid.data[k] = MixerNameHash((name + "#" + char('0' + k)).c_str());
    return guid;
}

bool BuildMixerConstant(const MixerLayout& layout, AudioMixerConstant& out, std::string& why)
{
    // Clears whatever the caller passed in. After a failure the output holds only the part built
    // so far and must not be used.
    out = AudioMixerConstant();
    if (layout.groups.empty() || !layout.groups[0].parent.empty())
    {
        why = "a mixer's first group is its master, with no parent";
        return false;
    }
    // Parameters: each group's volume and pitch, then each effect's wet level and parameters.
    std::vector<float> defaults;
    for (size_t g = 0; g < layout.groups.size(); ++g)
    {
        const MixerGroupLayout& group = layout.groups[g];
        GroupConstant constant;
        // The search covers the whole layout, so a parent may be listed after its child.
        constant.parentConstantIndex = g == 0 ? -1 : FindLayoutGroup(layout, group.parent);
        if (g > 0 && constant.parentConstantIndex < 0)
        {
            why = "the group \"" + group.name + "\" names an unknown parent \"" + group.parent + "\"";
            return false;
        }
        // A slot's index is the list size just before its value is added. If the master has one
        // effect with a wet level and two parameters, volume is 0, pitch 1, wet level 2,
        // parameters 3 and 4, and the next group's volume is 5.
        constant.volumeIndex = uint32_t(defaults.size());
        defaults.push_back(group.volume);
        constant.pitchIndex = uint32_t(defaults.size());
        defaults.push_back(group.pitch);
        constant.mute = group.mute;
        constant.solo = group.solo;
        constant.bypassEffects = group.bypassEffects;
        out.groups.push_back(constant);
        out.groupGUIDs.push_back(MixerGUID{MixerGUIDFromName(group.name)});
        AppendMixerName(out.groupNameBuffer, group.name);
        // The chain of previous effects restarts in each group; ~0u marks the first effect.
        uint32_t previous = ~0u;
        for (const MixerEffectLayout& effect : group.effects)
        {
            EffectConstant constantEffect;
            constantEffect.type = effect.type;
            constantEffect.groupConstantIndex = uint32_t(g);
            constantEffect.sendTargetEffectIndex = effect.sendTarget < 0 ? ~0u : uint32_t(effect.sendTarget);
            constantEffect.prevEffectIndex = previous;
            constantEffect.bypass = effect.bypass;
            if (effect.hasWetLevel)
            {
                // Without a wet level the index keeps its default ~0u, which the evaluation reads
                // as absent.
                constantEffect.wetMixLevelIndex = uint32_t(defaults.size());
                defaults.push_back(effect.wetLevel);
            }
            for (float value : effect.parameters)
            {
                constantEffect.parameterIndices.push_back(uint32_t(defaults.size()));
                defaults.push_back(value);
            }
            // Taken before the effect is appended, so it is this effect's own index, ready for the
            // next one in the group.
            previous = uint32_t(out.effects.size());
            out.numSideChainBuffers += IsSideChainUnitType(effect.type) ? 1u : 0u;
            // The number runs over the whole mixer and not per group, so inserting an effect
            // changes the GUIDs of the effects after it.
            out.effectGUIDs.push_back(
                MixerGUID{MixerGUIDFromName(group.name + "/" + std::to_string(out.effects.size()))});
            out.effects.push_back(std::move(constantEffect));
        }
    }
    std::vector<MixerSnapshotLayout> snapshots = layout.snapshots;
    // Validation refuses a constant without snapshots, and the parameter count is read from the
    // first one.
    if (snapshots.empty())
        snapshots.push_back(MixerSnapshotLayout{"Snapshot", {}});
    for (const MixerSnapshotLayout& snapshot : snapshots)
    {
        SnapshotConstant constant;
        constant.nameHash = MixerNameHash(snapshot.name.c_str());
        // Every snapshot carries the full list, which keeps all of them the same length.
        constant.values = defaults;
        for (const auto& [groupName, volume] : snapshot.volumes)
        {
            const int g = FindLayoutGroup(layout, groupName);
            if (g < 0)
            {
                why = "the snapshot \"" + snapshot.name + "\" names an unknown group \"" + groupName + "\"";
                return false;
            }
            // If a snapshot names a group twice, the last volume stays.
            constant.values[out.groups[size_t(g)].volumeIndex] = volume;
        }
        out.snapshots.push_back(std::move(constant));
        out.snapshotGUIDs.push_back(MixerGUID{MixerGUIDFromName(snapshot.name)});
        AppendMixerName(out.snapshotNameBuffer, snapshot.name);
    }
    for (const auto& [exposed, groupName] : layout.exposedVolumes)
    {
        const int g = FindLayoutGroup(layout, groupName);
        if (g < 0)
        {
            why = "the exposed parameter \"" + exposed + "\" names an unknown group \"" + groupName + "\"";
            return false;
        }
        out.exposedParameterNames.push_back(MixerNameHash(exposed.c_str()));
        out.exposedParameterIndices.push_back(out.groups[size_t(g)].volumeIndex);
    }
    for (const std::string& name : layout.pluginNames)
        AppendMixerName(out.pluginEffectNameBuffer, name);
    return true;
}
