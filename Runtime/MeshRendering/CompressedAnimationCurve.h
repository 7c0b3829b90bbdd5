#pragma once
// The compact form of a quaternion key curve kept by animation clips: key times as hundredths of a
// second, rotations as 32-bit packed quaternions and tangents as 6-bit floats.

#include "Runtime/MeshRendering/PackedBitVector.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <string>

// A rotation curve with the path of the transform it animates. A new one (as a clip's lists grow
// on load) clamps neither end: it starts with pre- and post-infinity 2, as the other clip curves do.
struct QuaternionCurve
{
    QuaternionCurve()
    {
        curve.SetPreInfinity(2);
        curve.SetPostInfinity(2);
    }

    std::string path;
    AnimationCurveQuat curve;
};

class CompressedAnimationCurve
{
public:
    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    void CompressQuatCurve(const QuaternionCurve& curve);
    // False (the curve untouched) when the packed vectors disagree with each other.
    bool DecompressQuatCurve(QuaternionCurve& curve) const;
    void PackTimes(const AnimationCurveQuat::Keyframe* keys, int count);
    // Sets the key count from m_Times and writes the times.
    void UnpackTimes(AnimationCurveQuat::KeyframeContainer& keys) const;

    std::string m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
};
