#pragma once
// The steps of a clip source that its fields cannot say: compressing its rotation curves (a
// compressed clip's stored form holds no plain curves) and storing the size of its muscle clip.

#include <string>

class AnimationClip;
class JsonValue;

// make: {"compressed": bool, "muscleClip": bool}, either may be left out. False with why set on
// a malformed make.
bool MakeClip(AnimationClip& clip, const JsonValue& make, std::string& why);
