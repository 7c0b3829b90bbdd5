#pragma once
// The constant of an AudioMixer source from its "make":
//   {"groups": [{"name", "parent", "volume", "mute", "solo"}...],
//    "snapshots": [{"name", "volumes": {group: dB}}...], "exposed": {name: group}}
// The first group is the master. GUIDs come from name hashes (equal sources, equal bytes).

#include <string>

class AudioMixer;
class JsonValue;

bool MakeMixerConstant(AudioMixer& mixer, const JsonValue& make, std::string& why);
