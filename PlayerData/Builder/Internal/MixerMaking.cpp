/*
 * Turns a mixer's parsed "make" into a MixerLayout, builds a constant from that layout and gives
 * it to the mixer. The layout is a local value and SetMixerConstant is the last step, so any error
 * in reading or building leaves the mixer untouched. Errors in the shape of the JSON all report
 * the same form text, while BuildMixerConstant fills in its own reason.
 */
#include "PlayerData/Builder/Internal/MixerMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerBuilding.h"

#include <memory>

namespace
{
const char* const kMixerMakeForm =
    "a mixer's \"make\" is {\"groups\": [{\"name\", \"parent\", \"volume\", \"mute\", "
    "\"solo\"}], \"snapshots\": [{\"name\", \"volumes\": {group: dB}}], \"exposed\": "
    "{name: group}}";

// Name and type are tested together, so a known member of the wrong type falls through to the last
// branch and is refused like an unknown one: "volume": "0" fails.
bool ReadMixerGroup(const JsonValue& entry, MixerGroupLayout& group)
{
    if (!entry.IsObject())
        return false;
    for (const auto& [key, value] : entry.Members())
    {
        if (key == "name" && value.IsString())
            group.name = value.AsString();
        else if (key == "parent" && value.IsString())
            group.parent = value.AsString();
        else if (key == "volume" && value.IsNumber())
            group.volume = float(value.AsDouble());
        else if (key == "mute" && value.IsBool())
            group.mute = value.AsBool();
        else if (key == "solo" && value.IsBool())
            group.solo = value.AsBool();
        else
            return false;
    }
    // Only the name is required; a member left out keeps the default of MixerGroupLayout.
    return !group.name.empty();
}

bool ReadMixerSnapshot(const JsonValue& entry, MixerSnapshotLayout& snapshot)
{
    if (!entry.IsObject())
        return false;
    for (const auto& [key, value] : entry.Members())
    {
        if (key == "name" && value.IsString())
            snapshot.name = value.AsString();
        else if (key == "volumes" && value.IsObject())
        {
            for (const auto& [group, volume] : value.Members())
            {
                if (!volume.IsNumber())
                    return false;
                snapshot.volumes.emplace_back(group, float(volume.AsDouble()));
            }
        }
        else
            return false;
    }
    return !snapshot.name.empty();
}
} // namespace

bool MakeMixerConstant(AudioMixer& mixer, const JsonValue& make, std::string& why)
{
    MixerLayout layout;
    const JsonValue* groups = make.Find("groups");
    const JsonValue* snapshots = make.Find("snapshots");
    const JsonValue* exposed = make.Find("exposed");
    // Comparing this count with Size() refuses stray members without naming them: "groups",
    // "snapshots" and one unknown name make Size() 3 against 2 here.
    const size_t members = 2u + (exposed != nullptr ? 1u : 0u);
    if (groups == nullptr || !groups->IsArray() || snapshots == nullptr || !snapshots->IsArray() ||
        make.Size() != members || (exposed != nullptr && !exposed->IsObject()))
    {
        why = kMixerMakeForm;
        return false;
    }
    // The entry is appended first and filled in place. A failed read leaves it half filled, which
    // does no harm because the layout is dropped on return.
    for (size_t i = 0; i < groups->Size(); ++i)
        if (!ReadMixerGroup((*groups)[i], layout.groups.emplace_back()))
        {
            why = kMixerMakeForm;
            return false;
        }
    for (size_t i = 0; i < snapshots->Size(); ++i)
        if (!ReadMixerSnapshot((*snapshots)[i], layout.snapshots.emplace_back()))
        {
            why = kMixerMakeForm;
            return false;
        }
    if (exposed != nullptr)
        for (const auto& [name, group] : exposed->Members())
        {
            if (!group.IsString())
            {
                why = kMixerMakeForm;
                return false;
            }
            layout.exposedVolumes.emplace_back(name, group.AsString());
        }
    auto constant = std::make_unique<AudioMixerConstant>();
    if (!BuildMixerConstant(layout, *constant, why))
        return false;
    // Ownership of the constant passes to the mixer here.
    if (!mixer.SetMixerConstant(std::move(constant)))
    {
        why = "the mixer's groups and snapshots do not make a playable mixer";
        return false;
    }
    return true;
}
