/*
 * Weighs the clips of a state's blend trees and collects them as lists of motions to play.
 * GatherStateMotions evaluates one tree per motion set; EvaluateBlendTree pushes a weight of 1
 * from the root down to the leaves, and each inner node splits its share by the rule of its blend
 * type. The workspace arrays are scratch, overwritten from node to node, so a node's child weights
 * are used up before the next node is visited. Durations travel back the other way, from clip
 * lengths to one length for the whole state.
 */
#include "Runtime/AnimatorStateMachines/Core/BlendTreeEvaluation.h"

#include "Runtime/AnimatorStateMachines/Core/StateMachineEvaluation.h"

#include <algorithm>
#include <cmath>

namespace mecanim
{
namespace
{
constexpr float kPi = 3.14159265358979323846f;

// An exact test, not a tolerance: a point at 0.001 still has a direction. Callers use it to keep a
// zero length out of their divisions.
bool AtOrigin(float x, float y)
{
    return x == 0.0f && y == 0.0f;
}

// The float parameter of that ID; false when there is none of that kind.
bool FindFloatParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, float& out)
{
    // On failure the output argument is left as it was, so a caller can preset the value it wants
    // for a missing parameter.
    if (constant == nullptr || values == nullptr)
        return false;
    const uint32_t index = FindValueIndex(constant, id);
    if (index == kValueIndexNone)
        return false;
    const ValueConstant& entry = constant->m_ValueArray[index];
    if (entry.m_Type != kFloatType || entry.m_Index >= values->m_FloatValues.size())
        return false;
    out = values->m_FloatValues[entry.m_Index];
    return true;
}

float ClipLength(const ControllerClipSet& clipSet, uint32_t index)
{
    // An index past the set or a missing clip counts as length 0, adding nothing to a tree's
    // duration.
    if (index >= clipSet.m_ClipCount)
        return 0.0f;
    const ClipMuscleConstant* clip = clipSet.m_Clips[index].m_Clip;
    return clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
}
} // namespace

// Linear weight of child i between its neighbours, for thresholds in ascending order and x already
// clamped to their range. With thresholds 0, 1, 3 and x = 1.5, child 0 gets 0, child 1 gets (1.5 -
// 3) / (1 - 3) = 0.75 and child 2 gets (1.5 - 1) / (3 - 1) = 0.25.
float Compute1DChildWeight(const float* t, uint32_t count, uint32_t i, float x)
{
    if (t[i] > x)
    {
        if (i == 0)
            return 1.0f;
        if (t[i - 1] > x)
            return 0.0f;
        const float d = t[i] - t[i - 1];
        return d != 0.0f ? (x - t[i - 1]) / d : 0.0f;
    }
    if (i + 1 == count)
        return 1.0f;
    if (t[i + 1] < x)
        return 0.0f;
    const float d = t[i] - t[i + 1];
    // The difference is 0 only when this threshold and the next both equal x. This child then gets
    // 0 and the last of the equal ones takes the weight: for 0, 1, 1 and x = 1 the weights are 0,
    // 0, 1.
    return d != 0.0f ? (x - t[i + 1]) / d : 0.0f;
}

void Compute1DWeights(const Blend1dDataConstant& data, float* childWeights, float x)
{
    const uint32_t count = data.m_ChildThresholdArray.size();
    if (count == 0)
        return;
    const float* t = data.m_ChildThresholdArray.data();
    // Without the clamp a sample outside the range would still reach the end children, but
    // Compute1DChildWeight relies on x lying between the first and last threshold.
    x = std::min(std::max(x, t[0]), t[count - 1]);
    for (uint32_t i = 0; i < count; ++i)
        childWeights[i] = Compute1DChildWeight(t, count, i, x);
}

// Blends the sample between the two children whose directions enclose it and a centre child at the
// origin. Every weight starts at 0, so children not chosen keep none.
void ComputeTriangle2DWeights(const Blend2dDataConstant& data, float* w, float x, float y)
{
    const uint32_t n = data.m_ChildPositionArray.size();
    if (w == nullptr || n == 0)
        return;
    std::fill_n(w, n, 0.0f);
    if (n == 1)
    {
        w[0] = 1.0f;
        return;
    }
    const Vector2f* p = data.m_ChildPositionArray.data();
    if (AtOrigin(x, y))
    {
        for (uint32_t i = 0; i < n; ++i)
            if (AtOrigin(p[i].x, p[i].y))
            {
                w[i] = 1.0f;
                return;
            }
        // At the origin the sample has no direction, so without a child there the node is shared
        // evenly.
        std::fill_n(w, n, 1.0f / float(n));
        return;
    }
    int32_t centre = -1, a = -1, b = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (AtOrigin(p[i].x, p[i].y))
        {
            // Two centres leave every weight 0.
            if (centre != -1)
                return;
            centre = int32_t(i);
            continue;
        }
        const float length = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
        const float ux = p[i].x / length, uy = p[i].y / length;
        // The sign of the cross product tells on which side of the child's direction the sample
        // lies, and the dot product how closely the two align. The best aligned child of each side
        // is kept; one exactly in line has c = 0 and goes to side a.
        const float c = ux * y - uy * x;
        const float d = ux * x + uy * y;
        if (c > 0.0f)
        {
            if (d > bestB)
            {
                bestB = d;
                b = int32_t(i);
            }
        }
        else if (d > bestA)
        {
            bestA = d;
            a = int32_t(i);
        }
    }
    float centreWeight = 1.0f;
    if (a != -1 && b != -1)
    {
        const Vector2f& A = p[a];
        const Vector2f& B = p[b];
        // Solves sample = wA * A + wB * B by Cramer's rule and leaves the rest to the centre. With
        // A = (0, 1), B = (1, 0) and the sample (0.25, 0.5), wA is 0.5, wB is 0.25 and the centre
        // gets 0.25.
        const float det = B.x * A.y - B.y * A.x;
        float wB = (A.y * x - A.x * y) / det;
        float wA = (B.x * y - B.y * x) / det;
        centreWeight = 1.0f - wB - wA;
        if (centreWeight < 0.0f)
        {
            // The sample lies beyond the line from A to B, so the pair is scaled back to a sum of
            // 1: at (1, 1) in that example both weights drop from 1 to 0.5.
            const float sum = wA + wB;
            wA /= sum;
            wB /= sum;
            centreWeight = 0.0f;
        }
        else if (centreWeight > 1.0f)
        {
            wA = wB = 0.0f;
            centreWeight = 1.0f;
        }
        w[b] = wB;
        w[a] = wA;
    }
    // With children on one side only, the pair is skipped and this weight is still 1. Where no
    // centre child exists it is spread over all children, on top of what A and B already have.
    if (centre != -1)
        w[centre] = centreWeight;
    else
        for (uint32_t i = 0; i < n; ++i)
            w[i] += centreWeight / float(n);
}

// How far child i still holds against child j: 1 minus the sample's projection on the pair vector,
// measured in angle and scaled magnitude. With a pair angle of 1, no magnitude difference and a
// sample angle of 0.25 from child i, the result is 0.75. A child at the origin has no angle of its
// own, so the other child's angle to the sample stands in for the pair's.
float PolarGradientPairWeight(const Blend2dDataConstant& data, const float* q, uint32_t i, uint32_t j, float x,
                              float y)
{
    const uint32_t n = data.m_ChildPositionArray.size();
    const uint32_t k = j * n + i;
    const Vector2f& w = data.m_ChildPairVectorArray[k];
    const float s = data.m_ChildPairAvgMagInvArray[k];
    const float m = s * q[2 * i + 1];
    const float ai = q[2 * i], aj = q[2 * j];
    const Vector2f& pi = data.m_ChildPositionArray[i];
    const Vector2f& pj = data.m_ChildPositionArray[j];
    float u, a;
    if (AtOrigin(pi.x, pi.y))
        u = aj, a = ai;
    else if (AtOrigin(pj.x, pj.y))
        u = ai, a = ai;
    else if (w.x == 0.0f)
        u = 0.0f, a = 0.0f;
    else if (AtOrigin(x, y))
        u = w.x, a = w.x;
    else
        u = w.x, a = ai;
    return 1.0f - (u * a + m * w.y) / (u * u + w.y * w.y);
}

// The array q holds two floats per child: the signed angle from the child to the sample, then the
// sample's magnitude minus the child's. It needs room for 2n floats and must be complete before
// the pair loop, which also reads the neighbours' angles.
void ComputePolarGradient2DWeights(const Blend2dDataConstant& data, float* weights, int32_t*, float* q, float x,
                                   float y)
{
    const uint32_t n = data.m_ChildPositionArray.size();
    if (n == 0)
        return;
    const float magnitude = std::sqrt(x * x + y * y);
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f& p = data.m_ChildPositionArray[i];
        float angle = 0.0f;
        if (!AtOrigin(x, y) && !AtOrigin(p.x, p.y))
        {
            const float length = std::sqrt(p.x * p.x + p.y * p.y);
            // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN.
            const float cosine = std::min(std::max((p.x * x + p.y * y) / (length * magnitude), -1.0f), 1.0f);
            angle = std::acos(cosine);
            if (p.x * y - p.y * x < 0.0f)
                angle = -angle;
        }
        q[2 * i] = angle;
        q[2 * i + 1] = magnitude - data.m_ChildMagnitudeArray[i];
    }
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        // The cap steps with the whole radians of the angle, as the stored trees were tuned with.
        float weight = 1.0f - std::fabs(std::trunc(q[2 * i])) / kPi;
        const BlobArray<uint32_t>& neighbors = data.m_ChildNeighborListArray[i].m_NeighborArray;
        for (uint32_t j : neighbors)
        {
            const float h = PolarGradientPairWeight(data, q, i, j, x, y);
            if (h <= 0.0f)
            {
                weight = 0.0f;
                break;
            }
            // The neighbour that restricts the child most decides, so the minimum is kept rather
            // than a product.
            weight = std::min(weight, h);
        }
        weights[i] = weight;
        sum += weight;
    }
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = sum > 0.0f ? weights[i] / sum : 1.0f / float(n);
}

// The same neighbour scheme as the polar kind, but on plain x and y offsets. The array v holds the
// offset from each child to the sample, again two floats per child.
void ComputeCartesianGradient2DWeights(const Blend2dDataConstant& data, float* weights, int32_t*, float* v, float x,
                                       float y)
{
    const uint32_t n = data.m_ChildPositionArray.size();
    if (n == 0)
        return;
    for (uint32_t i = 0; i < n; ++i)
    {
        v[2 * i] = x - data.m_ChildPositionArray[i].x;
        v[2 * i + 1] = y - data.m_ChildPositionArray[i].y;
    }
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        float weight = 1.0f;
        for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
        {
            if (j == i)
                continue;
            const uint32_t k = j * n + i;
            const Vector2f& pair = data.m_ChildPairVectorArray[k];
            // The weight falls as the sample moves from child i along the pair vector: with a pair
            // of (1, 0), a stored factor of 1 and an offset of 0.25, h is 0.75.
            const float h = 1.0f - (v[2 * i] * pair.x + v[2 * i + 1] * pair.y) * data.m_ChildPairAvgMagInvArray[k];
            if (h < 0.0f)
            {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
        sum += weight;
    }
    // All weights 0 share the node evenly, as the polar kind does.
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = sum > 0.0f ? weights[i] * (1.0f / sum) : 1.0f / float(n);
}

void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights,
                             float x, float y)
{
    switch (node.m_BlendType)
    {
    case kSimple1D:
        if (const Blend1dDataConstant* data = node.m_Blend1dData.Get())
            Compute1DWeights(*data, childWeights, x);
        break;
    case kSimpleDirectional2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
            ComputeTriangle2DWeights(*data, childWeights, x, y);
        break;
    case kFreeformDirectional2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
            ComputePolarGradient2DWeights(*data, childWeights, workspace.m_ChildIndices, workspace.m_ChildPositions, x, y);
        break;
    case kFreeformCartesian2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
            ComputeCartesianGradient2DWeights(*data, childWeights, workspace.m_ChildIndices, workspace.m_ChildPositions,
                                              x, y);
        break;
    default: break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const ControllerClipSet& clipSet, uint32_t indexOffset)
{
    // The clip ID of -1 marks the end of the list for the reader, so stale leaves of an earlier
    // evaluation must go first.
    for (uint32_t i = 0; i < output.m_Capacity; ++i)
        output.m_Leaves[i].m_ClipID = 0xFFFFFFFFu;
    output.m_Duration = 0.0f;
    const uint32_t nodeCount = tree.m_NodeArray.size();
    if (nodeCount == 0)
    {
        output.m_Duration = 1.0f;
        return;
    }
    float* nodeWeights = workspace.m_NodeWeights;
    float* childWeights = workspace.m_ChildWeights;
    std::fill_n(nodeWeights, nodeCount, 0.0f);
    nodeWeights[0] = 1.0f;
    uint32_t clipOrdinal = 0;
    uint32_t leaf = 0;
    float weightSum = 0.0f;
    // One forward pass is enough only if each parent stands before its children in the array; a
    // child met earlier would still have weight 0.
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        const float weight = nodeWeights[n];
        if (node.IsLeaf())
        {
            // Counted for every leaf, even one without weight, because the ordinal finds the clip
            // in the set: with an offset of 4, the second leaf reads clip 5 whether or not the
            // first one plays.
            const uint32_t ordinal = clipOrdinal++;
            if (!(weight > 0.0f) || leaf >= output.m_Capacity)
                continue;
            BlendTreeLeaf& out = output.m_Leaves[leaf++];
            out.m_Weight = weight;
            out.m_ClipID = node.m_ClipID;
            out.m_TimeScale = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
            out.m_CycleOffset = node.m_CycleOffset;
            out.m_Mirror = node.m_Mirror;
            // Adds up a weighted mean length: clips of 2 and 4 seconds with weights 0.25 and 0.75
            // and node durations of 1 give 3.5. The absolute value keeps a negative node duration
            // from shortening it.
            output.m_Duration += std::fabs(ClipLength(clipSet, ordinal + indexOffset) * node.m_Duration) * weight;
            weightSum += weight;
            continue;
        }
        const uint32_t children = node.m_ChildIndices.size();
        if (children == 0)
            continue;
        // A node that cannot weigh its children (a missing parameter, an unknown kind, a direct
        // node without entries) gives them nothing.
        std::fill_n(childWeights, children, 0.0f);
        if (node.m_BlendType <= kFreeformCartesian2D)
        {
            float x = 0.0f, y = 0.0f;
            const bool planar = node.m_BlendType != kSimple1D;
            if (FindFloatParameter(input.m_ValuesConstant, input.m_Values, node.m_BlendEventID, x) &&
                (!planar || FindFloatParameter(input.m_ValuesConstant, input.m_Values, node.m_BlendEventYID, y)))
                ComputeBlendNodeWeights(node, workspace, childWeights, x, y);
        }
        else if (node.m_BlendType == kDirect)
        {
            if (const BlendDirectDataConstant* data = node.m_BlendDirectData.Get())
            {
                // Children beyond the entry list keep the 0 filled in above.
                const uint32_t entries = std::min(data->m_ChildBlendEventIDArray.size(), children);
                float sum = 0.0f;
                for (uint32_t i = 0; i < entries; ++i)
                {
                    float v = 0.0f;
                    const uint32_t id = data->m_ChildBlendEventIDArray[i];
                    if (id != 0xFFFFFFFFu)
                        FindFloatParameter(input.m_ValuesConstant, input.m_Values, id, v);
                    childWeights[i] = std::max(0.0f, v);
                    sum += v;
                }
                // Normalising only scales down: values 1 and 3 become 0.25 and 0.75, while 0.2 and
                // 0.3 stay as they are.
                if (data->m_NormalizedBlendValues && sum > 1.0f)
                    for (uint32_t i = 0; i < entries; ++i)
                        childWeights[i] /= sum;
            }
        }
        for (uint32_t i = 0; i < children; ++i)
            nodeWeights[node.m_ChildIndices[i]] = childWeights[i] * weight;
    }
    // A tree that plays nothing reports 1 instead of 0. A partial sum is divided out, so a 2
    // second clip at weight 0.5 still gives 2; sums above 1 are left undivided.
    if (weightSum == 0.0f)
        output.m_Duration = 1.0f;
    else if (weightSum > 0.0f && weightSum < 1.0f)
        output.m_Duration /= weightSum;
}

// Appends the playing leaves of each motion set to the state's lists and returns the state's
// combined length. The weight given here scales the leaves but not that length.
float GatherStateMotions(const StateConstant& state, StateBlendInfo& info, BlendTreeStorage& storage,
                         const ValueArrayConstant* valuesConstant, const StateMachineInput& input, float weight,
                         const ControllerClipSet& clipSet)
{
    const uint32_t sets = std::min(state.m_BlendTreeCount, storage.m_Count);
    const int32_t* indices = state.m_BlendTreeConstantIndexArray.Get();
    const LeafInfoConstant* leafInfo = state.m_LeafInfoArray.Get();
    if (indices == nullptr || leafInfo == nullptr)
        return 0.0f;
    // Null for a set without a tree in this state; such a set adds no leaves and does not reduce
    // the length of the sets before it.
    auto treeOf = [&](uint32_t m) -> const BlendTreeConstant* {
        const int32_t index = indices[m];
        if (index < 0 || uint32_t(index) >= state.m_BlendTreeConstantArray.size())
            return nullptr;
        return state.m_BlendTreeConstantArray[uint32_t(index)].Get();
    };
    float length = 0.0f;
    for (uint32_t m = 0; m < sets; ++m)
    {
        const BlendTreeConstant* tree = treeOf(m);
        if (tree == nullptr)
            continue;
        BlendTreeInput& treeInput = *storage.m_Input[m];
        BlendTreeOutput& output = *storage.m_Output[m];
        treeInput.m_ValuesConstant = valuesConstant;
        treeInput.m_Values = input.m_Values;
        const LeafInfoConstant& leaves = leafInfo[m];
        EvaluateBlendTree(*tree, treeInput, output, *storage.m_Workspace[m], clipSet, leaves.m_IndexOffset);

        MotionSetLeaves& list = info.m_Leaves[m];
        uint32_t scan = 0;
        const uint32_t ids = leaves.m_IDArray.size();
        for (uint32_t k = 0; k < output.m_Capacity && output.m_Leaves[k].m_ClipID != 0xFFFFFFFFu; ++k)
        {
            const BlendTreeLeaf& leaf = output.m_Leaves[k];
            const uint32_t slot = list.m_Count;
            list.m_Weights[slot] = leaf.m_Weight * weight;
            list.m_TimeScales[slot] = leaf.m_TimeScale * state.m_Speed;
            // Mirroring on both the leaf and the state cancels out.
            list.m_Mirrors[slot] = uint8_t(leaf.m_Mirror != state.m_Mirror);
            // A mirrored state starts half a cycle later.
            list.m_CycleOffsets[slot] = leaf.m_CycleOffset + state.m_CycleOffset + (state.m_Mirror ? 0.5f : 0.0f);
            // The scan never goes back: leaves come in the order of the set's clips.
            while (scan < ids && leaves.m_IDArray[scan] != leaf.m_ClipID)
                ++scan;
            // The slot is committed only by the count below, so a leaf without a match is
            // overwritten by the next one or left outside the list.
            if (scan == ids)
                continue;
            list.m_ClipIndices[slot] = int32_t(leaves.m_IndexOffset + scan);
            // Stepping past the match lets a clip that occurs twice get its own entry: for IDs 7,
            // 9, 7, two leaves playing 7 take entries 0 and 2.
            ++scan;
            ++list.m_Count;
        }

        // Later sets cover earlier ones by their weight. Durations 2 and 4 with set weights 1 and
        // 0.25 give 2 * 1 * 0.75 + 4 * 0.25 = 2.5.
        float contribution = output.m_Duration * input.m_MotionSetWeights[m];
        for (uint32_t j = m + 1; j < sets; ++j)
            if (treeOf(j) != nullptr)
                contribution *= 1.0f - input.m_MotionSetWeights[j];
        length += contribution;
    }
    return length;
}
} // namespace mecanim
