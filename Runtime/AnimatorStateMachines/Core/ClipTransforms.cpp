/*
 * Assembles transforms from single curves. Seven consecutive entries of the clip's index array
 * name the curves for translation x, y, z and rotation x, y, z, w, with -1 for a component that
 * has none. The getters choose a group of slots and a source: sampling at a time, which moves the
 * ClipMemory's seek state, or the start and stop values stored with the clip, which need no
 * memory.
 */
#include "Runtime/AnimatorStateMachines/Core/ClipTransforms.h"

#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"
#include "Runtime/AnimationData/Mecanim/SimdMath.h"

namespace mecanim
{
namespace
{
// Fills the seven components from firstSlot with value(curveIndex) where the slot has a curve.
template <class Value> void ReadTransform(xform& out, const ClipMuscleConstant& clip, int firstSlot, Value&& value)
{
    // A component without a curve keeps the value it has in a default transform, so a partly
    // animated group still gives a full one.
    out = xform();
    float* components[7] = {&out.t.x, &out.t.y, &out.t.z, &out.q.x, &out.q.y, &out.q.z, &out.q.w};
    for (int i = 0; i < 7; ++i)
    {
        const int32_t index = clip.m_IndexArray[firstSlot + i];
        if (index != -1)
            value(uint32_t(index), *components[i]);
    }
    // The four rotation components are read as independent curves, so together they need not have
    // unit length.
    out.q = math::normalize(out.q);
}

void ReadSampled(xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, int firstSlot, float time)
{
    const Clip* source = clip.m_Clip.Get();
    if (source == nullptr)
    {
        out = xform();
        return;
    }
    // Up to seven curves are read at one time; the seek done for the first streamed one serves the
    // rest.
    ReadTransform(out, clip, firstSlot,
                  [&](uint32_t index, float& component) { component = SampleClipCurve(*source, time, memory, index); });
}

void ReadDelta(xform& out, const ClipMuscleConstant& clip, int firstSlot, bool stop)
{
    const BlobArray<ValueDelta>& deltas = clip.m_ValueArrayDelta;
    ReadTransform(out, clip, firstSlot, [&](uint32_t index, float& component) {
        // An index past the stored values leaves the component at its default.
        if (index < deltas.size())
            component = stop ? deltas[index].m_Stop : deltas[index].m_Start;
    });
}

// One curve among the seven is enough. When there is none, firstIndex is left untouched, so the
// caller must go by the return value.
bool AnySlot(const ClipMuscleConstant& clip, int firstSlot, int32_t* firstIndex)
{
    for (int i = firstSlot; i < firstSlot + 7; ++i)
        if (clip.m_IndexArray[i] != -1)
        {
            if (firstIndex != nullptr)
                *firstIndex = clip.m_IndexArray[i];
            return true;
        }
    return false;
}
} // namespace

bool HasMotionCurves(const ClipMuscleConstant& clip, int32_t* firstIndex)
{
    return AnySlot(clip, kMotionCurveSlot, firstIndex);
}

bool HasRootCurves(const ClipMuscleConstant& clip)
{
    return AnySlot(clip, kRootCurveSlot, nullptr);
}

void GetMotionX(xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float time)
{
    ReadSampled(out, clip, memory, kMotionCurveSlot, time);
}

void GetRootX(xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float time)
{
    ReadSampled(out, clip, memory, kRootCurveSlot, time);
}

void GetGoalX(xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, int goal, float time)
{
    // The goals lie one after another in blocks of seven slots, so goal 1 starts 7 slots after
    // goal 0. The goal number is not range checked.
    ReadSampled(out, clip, memory, kGoalCurveSlot + 7 * goal, time);
}

void GetMotionStartX(xform& out, const ClipMuscleConstant& clip)
{
    ReadDelta(out, clip, kMotionCurveSlot, false);
}

void GetMotionStopX(xform& out, const ClipMuscleConstant& clip)
{
    ReadDelta(out, clip, kMotionCurveSlot, true);
}

void GetRootStartX(xform& out, const ClipMuscleConstant& clip)
{
    ReadDelta(out, clip, kRootCurveSlot, false);
}

void GetRootStopX(xform& out, const ClipMuscleConstant& clip)
{
    ReadDelta(out, clip, kRootCurveSlot, true);
}

} // namespace mecanim
