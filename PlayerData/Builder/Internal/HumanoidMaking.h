#pragma once
// An avatar's constant made from a bone table: the skeleton and its pose, the human description
// with its body transform, the index arrays and the path table.

#include <string>

class Avatar;
class JsonValue;

// make: {"humanoid": {"bones": [bone, ...], "leaveOut": [human bone name, ...]}}; a bone is
// {"name": text, "parent": earlier bone's index or -1, "position": [x, y, z],
//  "rotation": [x, y, z, w], "human": one of the 54 human bone names, "min": [x, y, z],
//  "max": [x, y, z] (degrees), "length": number}; only name and parent are required. Bones named in
// leaveOut (Chest, Neck, LeftShoulder, RightShoulder) stay plain nodes. False with why set on a
// malformed make.
bool MakeHumanoidAvatar(Avatar& avatar, const JsonValue& make, std::string& why);
