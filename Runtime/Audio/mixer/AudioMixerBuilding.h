#pragma once
// A mixer constant from a short description: groups (name, parent, volume, flags, effects),
// snapshots (volume changes against the groups' own) and exposed group volumes. The player-data
// builder compiles its mixers with it and tests make their fixtures with it. GUIDs come from
// name hashes, so equal descriptions give byte-identical constants.

#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include <string>
#include <utility>
#include <vector>

struct MixerEffectLayout
{
    int type = AudioMixerTypes::kMixerUnit;
    bool hasWetLevel = false;
    float wetLevel = 0.0f; // decibels
    int sendTarget = -1;   // index into the mixer's effects, in group then list order
    std::vector<float> parameters;
    bool bypass = false;
};

struct MixerGroupLayout
{
    std::string name;
    std::string parent; // empty for the master (the first group)
    float volume = 0.0f;
    float pitch = 1.0f;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
    std::vector<MixerEffectLayout> effects;
};

struct MixerSnapshotLayout
{
    std::string name;
    std::vector<std::pair<std::string, float>> volumes; // group name, decibels
};

struct MixerLayout
{
    std::vector<MixerGroupLayout> groups;
    std::vector<MixerSnapshotLayout> snapshots;
    std::vector<std::pair<std::string, std::string>> exposedVolumes; // exposed name, group name
    std::vector<std::string> pluginNames;                            // types 1000 and up
};

// The GUID a group or snapshot of this name gets.
GUID MixerGUIDFromName(const std::string& name);
// False with why set when a group's parent or a snapshot's group is unknown.
bool BuildMixerConstant(const MixerLayout& layout, AudioMixerConstant& out, std::string& why);
