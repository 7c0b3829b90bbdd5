#pragma once
// The steps of a clip source that its fields cannot say: compressing its rotation curves (a
// compressed clip's stored form holds no plain curves), compiling its curves into the muscle clip
// the animator samples, and storing the size of its muscle clip.

#include <string>
#include <vector>

class AnimationClip;
class JsonValue;

// make: {"compressed": bool, "muscleClip": true | false | {"dense": [curve...], "stepped":
// [curve...]}}, either may be left out. true keeps the muscle clip the fields gave; an object
// compiles one from the clip's curves (a curve is {"path", "kind": "position" | "rotation" |
// "scale"} or {"path", "attribute"}). False with why set on a malformed make.
bool MakeClip(AnimationClip& clip, const JsonValue& make, std::string& why);

// The muscle clip compiled from the clip's curves: curves holding one value go to the constant
// part, those named by dense to the dense part sampled at the clip's sample rate, the rest to the
// key stream (stepped ones as constant segments); bindings, start and stop values and the
// muscle-curve table follow, and the loop and root settings the clip's muscle clip had are kept.
// denseCurves and steppedCurves hold "<path>|<kind or attribute>" names.
bool CompileMuscleClip(AnimationClip& clip, const std::vector<std::string>& denseCurves,
                       const std::vector<std::string>& steppedCurves, std::string& why);
