/*
 * Checks that the links, indices and array sizes inside a controller description agree with one
 * another, so that code walking it can index without testing again. IsControllerConstantSound goes
 * through the state machines down to their states, transitions and blend trees, then the layers,
 * then the parameter entries, and stops at the first mismatch. The machines have to come first,
 * because the layer checks dereference them. Nothing is changed or reported beyond the result.
 */
#include "Runtime/AnimatorStateMachines/Core/ControllerConstantCheck.h"

namespace mecanim
{
namespace
{
// A destination packs a kind and an index, and the limit depends on the kind: with 5 states and 2
// selectors, index 3 is valid as a state but not as a selector. No destination at all is allowed.
bool DestinationSound(uint32_t destination, uint32_t stateCount, uint32_t selectorCount)
{
    const Destination decoded = DecodeDestination(destination);
    switch (decoded.kind)
    {
    case DestinationKind::kNone: return true;
    case DestinationKind::kState: return decoded.index < stateCount;
    case DestinationKind::kSelector: return decoded.index < selectorCount;
    }
    // Reached only when the decoded kind is none of the enumerators above.
    return false;
}

bool TransitionSound(const TransitionConstant* transition, uint32_t stateCount, uint32_t selectorCount)
{
    if (transition == nullptr || !DestinationSound(transition->m_DestinationState, stateCount, selectorCount))
        return false;
    for (const OffsetPtr<ConditionConstant>& condition : transition->m_ConditionConstantArray)
        if (condition.IsNull())
            return false;
    return true;
}

// Checks one node against its position in the tree and the data its blend type reads, where
// per-child arrays must match the child count. In a tree of 6 nodes, node 2 may have children 3 to
// 5, but not 2 or 6.
bool NodeSound(const BlendTreeNodeConstant& node, uint32_t index, uint32_t nodeCount)
{
    const uint32_t n = node.m_ChildIndices.size();
    // Parents come before their children, which also rules out cycles.
    for (uint32_t child : node.m_ChildIndices)
        if (child >= nodeCount || child <= index)
            return false;
    switch (node.m_BlendType)
    {
    case kSimple1D:
        return node.m_Blend1dData.Get() != nullptr && node.m_Blend1dData->m_ChildThresholdArray.size() == n;
    case kSimpleDirectional2D:
    case kFreeformDirectional2D:
    case kFreeformCartesian2D: {
        const Blend2dDataConstant* data = node.m_Blend2dData.Get();
        if (data == nullptr || data->m_ChildPositionArray.size() != n)
            return false;
        // The simple directional blend needs only the positions checked so far; the freeform types
        // also need the pair tables below.
        if (node.m_BlendType == kSimpleDirectional2D)
            return true;
        // The pair tables hold one entry for every ordered pair of children. The product is formed
        // in 64 bits because 65536 children would give 0 in 32 bits.
        const uint64_t pairs = uint64_t(n) * n;
        if (data->m_ChildPairVectorArray.size() != pairs || data->m_ChildPairAvgMagInvArray.size() != pairs ||
            data->m_ChildNeighborListArray.size() != n)
            return false;
        if (node.m_BlendType == kFreeformDirectional2D && data->m_ChildMagnitudeArray.size() != n)
            return false;
        // Neighbours are child numbers within this node, not node indices in the tree, hence the
        // limit n.
        for (const MotionNeighborList& list : data->m_ChildNeighborListArray)
            for (uint32_t neighbor : list.m_NeighborArray)
                if (neighbor >= n)
                    return false;
        return true;
    }
    case kDirect:
        return node.m_BlendDirectData.Get() != nullptr && node.m_BlendDirectData->m_ChildBlendEventIDArray.size() == n;
    // Other types carry no blend data to compare, so only their child indices matter.
    default: return true;
    }
}

// The number of clip nodes, or -1 when the tree is unsound.
int64_t CheckTree(const BlendTreeConstant* tree)
{
    if (tree == nullptr || tree->m_NodeArray.empty())
        return -1;
    const uint32_t nodeCount = tree->m_NodeArray.size();
    // Signed and 64 bits wide, so every possible node count stays distinct from -1.
    int64_t clips = 0;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant* node = tree->m_NodeArray[i].Get();
        if (node == nullptr || !NodeSound(*node, i, nodeCount))
            return -1;
        if (node->IsLeaf())
            ++clips;
    }
    return clips;
}

// A state holds one tree index and one leaf record per motion set of its machine, so its tree
// count must equal the machine's motion set count.
bool StateSound(const StateConstant* state, uint32_t motionSetCount, uint32_t stateCount, uint32_t selectorCount,
                uint32_t clipCount)
{
    if (state == nullptr || state->m_BlendTreeCount != motionSetCount)
        return false;
    // Both arrays are read at every motion set below; without motion sets they are never read and
    // may be null.
    if (motionSetCount != 0 && (state->m_BlendTreeConstantIndexArray.IsNull() || state->m_LeafInfoArray.IsNull()))
        return false;
    for (const OffsetPtr<TransitionConstant>& transition : state->m_TransitionConstantArray)
        if (!TransitionSound(transition.Get(), stateCount, selectorCount))
            return false;
    const uint32_t treeCount = state->m_BlendTreeConstantArray.size();
    for (uint32_t set = 0; set < motionSetCount; ++set)
    {
        const int32_t treeIndex = state->m_BlendTreeConstantIndexArray.Get()[set];
        const LeafInfoConstant& leaves = state->m_LeafInfoArray.Get()[set];
        // The leaves occupy clips from the offset onwards: offset 10 with 3 ids needs at least 13
        // clips. The 64-bit sum keeps a large offset from wrapping round to a small number.
        if (uint64_t(leaves.m_IndexOffset) + leaves.m_IDArray.size() > clipCount)
            return false;
        // -1 means the state has no tree for this motion set, which is valid; any other negative
        // index is rejected.
        if (treeIndex == -1)
            continue;
        if (treeIndex < 0 || uint32_t(treeIndex) >= treeCount)
            return false;
        const int64_t clips = CheckTree(state->m_BlendTreeConstantArray[uint32_t(treeIndex)].Get());
        // The negative test must come first, because -1 cast to unsigned and added to an offset of
        // 5 would wrap to 4 and pass. The tree's clip nodes are measured separately, as their
        // number may differ from the id count.
        if (clips < 0 || uint64_t(leaves.m_IndexOffset) + uint64_t(clips) > clipCount)
            return false;
    }
    return true;
}

bool StateMachineSound(const StateMachineConstant* machine, uint32_t clipCount)
{
    if (machine == nullptr)
        return false;
    const uint32_t states = machine->m_StateConstantArray.size();
    const uint32_t selectors = machine->m_SelectorStateConstantArray.size();
    // A machine without states has no default to check and passes here; it fails later only if a
    // layer uses it.
    if (states != 0 && machine->m_DefaultState >= states)
        return false;
    for (const OffsetPtr<StateConstant>& state : machine->m_StateConstantArray)
        if (!StateSound(state.Get(), machine->m_MotionSetCount, states, selectors, clipCount))
            return false;
    for (const OffsetPtr<TransitionConstant>& transition : machine->m_AnyStateTransitionConstantArray)
        if (!TransitionSound(transition.Get(), states, selectors))
            return false;
    for (const OffsetPtr<SelectorStateConstant>& selector : machine->m_SelectorStateConstantArray)
    {
        if (selector.IsNull())
            return false;
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector->m_TransitionConstantArray)
        {
            if (transition.IsNull() || !DestinationSound(transition->m_Destination, states, selectors))
                return false;
            for (const OffsetPtr<ConditionConstant>& condition : transition->m_ConditionConstantArray)
                if (condition.IsNull())
                    return false;
        }
    }
    return true;
}

// The slot count of the default values for an entry's kind; UINT64_MAX for kinds without slots.
uint64_t SlotCount(const ValueArray* defaults, uint32_t type)
{
    // Tested before the null check, so kinds without slots are accepted even when there are no
    // default values.
    if (type != kBoolType && type != kTriggerType && type != kIntType && type != kFloatType && type != kPositionType &&
        type != kQuaternionType && type != kScaleType)
        return UINT64_MAX;
    // With 0 slots every index is out of range, so an entry of a known kind fails when the
    // defaults are absent.
    if (defaults == nullptr)
        return 0;
    switch (type)
    {
    // Triggers share the bool slots.
    case kBoolType:
    case kTriggerType: return defaults->m_BoolValues.size();
    case kIntType: return defaults->m_IntValues.size();
    case kFloatType: return defaults->m_FloatValues.size();
    case kPositionType: return defaults->m_PositionValues.size();
    case kQuaternionType: return defaults->m_QuaternionValues.size();
    default: return defaults->m_ScaleValues.size();
    }
}
} // namespace

// Returns true only if every part passes. The clip count is the size of the clip list that the
// leaf ranges of all states must fit into.
bool IsControllerConstantSound(const ControllerConstant& constant, uint32_t clipCount)
{
    const uint32_t machines = constant.m_StateMachineArray.size();
    for (const OffsetPtr<StateMachineConstant>& machine : constant.m_StateMachineArray)
        if (!StateMachineSound(machine.Get(), clipCount))
            return false;
    for (const OffsetPtr<LayerConstant>& layerLink : constant.m_LayerArray)
    {
        const LayerConstant* layer = layerLink.Get();
        if (layer == nullptr)
            return false;
        // This index marks a layer without a state machine, so its motion set is not checked.
        if (layer->m_StateMachineIndex == 0xFFFFFFFFu)
            continue;
        if (layer->m_StateMachineIndex >= machines)
            return false;
        // Cannot be null here, since the first loop rejected null machines.
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer->m_StateMachineIndex];
        if (layer->m_StateMachineMotionSetIndex >= machine.m_MotionSetCount || machine.m_StateConstantArray.empty())
            return false;
    }
    if (const ValueArrayConstant* values = constant.m_Values.Get())
    {
        for (const ValueConstant& value : values->m_ValueArray)
        {
            const uint64_t slots = SlotCount(constant.m_DefaultValues.Get(), value.m_Type);
            // An index equal to the slot count already fails: with 4 float slots, 3 is the last
            // valid index.
            if (slots != UINT64_MAX && value.m_Index >= slots)
                return false;
        }
    }
    return true;
}
} // namespace mecanim
