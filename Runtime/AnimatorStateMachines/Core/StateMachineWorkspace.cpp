/*
 * Builds and frees the heap blocks that state machine and blend tree evaluation write into, sizing
 * them from the machine's constant data and a leaf capacity given by the caller. Creation runs top
 * down: the workspace measures the largest blend tree, then makes one storage with an input,
 * output and scratch set per motion set, while the frame output gets separate leaf lists for the
 * current and next states. Destruction runs the other way, since each parent block holds the
 * pointers and counts needed to release its children. Create and destroy calls must be paired on
 * the same allocator.
 */
#include "Runtime/AnimatorStateMachines/Core/StateMachineWorkspace.h"

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mecanim
{
namespace
{
// Elements are zero-filled and no constructor runs, so T must be a plain type for which all-zero
// bytes are a valid value, as with the numbers and pointers used here. The alignment is a minimum:
// alignof(T) wins when it is larger.
template <class T> T* NewWorkspaceArray(uint32_t count, memory::Allocator& allocator, size_t align = 4)
{
    // A count of 0 gives null rather than an empty block, which ReleaseWorkspaceBlock later skips.
    if (count == 0)
        return nullptr;
    void* p = allocator.Allocate(sizeof(T) * count, std::max(align, alignof(T)));
    std::memset(p, 0, sizeof(T) * count);
    return static_cast<T*>(p);
}

void ReleaseWorkspaceBlock(void* p, memory::Allocator& allocator)
{
    if (p != nullptr)
        allocator.Deallocate(p);
}

// Makes one MotionSetLeaves per motion set, each with five parallel arrays of the same capacity,
// where index i describes one leaf across all of them. With motion sets but a capacity of 0, the
// lists exist and their arrays are null.
MotionSetLeaves* CreateLeafLists(uint32_t motionSets, uint32_t capacity, memory::Allocator& allocator)
{
    if (motionSets == 0)
        return nullptr;
    MotionSetLeaves* lists = allocator.Construct<MotionSetLeaves>(motionSets);
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        lists[m].m_ClipIndices = NewWorkspaceArray<int32_t>(capacity, allocator);
        lists[m].m_Weights = NewWorkspaceArray<float>(capacity, allocator);
        lists[m].m_TimeScales = NewWorkspaceArray<float>(capacity, allocator);
        lists[m].m_Mirrors = NewWorkspaceArray<uint8_t>(capacity, allocator, 1);
        lists[m].m_CycleOffsets = NewWorkspaceArray<float>(capacity, allocator);
    }
    return lists;
}

// The lists don't record how many there are, so motionSets must be the count passed to
// CreateLeafLists: a smaller one leaks arrays, a larger one reads past the block.
void DestroyLeafLists(MotionSetLeaves* lists, uint32_t motionSets, memory::Allocator& allocator)
{
    if (lists == nullptr)
        return;
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        ReleaseWorkspaceBlock(lists[m].m_ClipIndices, allocator);
        ReleaseWorkspaceBlock(lists[m].m_Weights, allocator);
        ReleaseWorkspaceBlock(lists[m].m_TimeScales, allocator);
        ReleaseWorkspaceBlock(lists[m].m_Mirrors, allocator);
        ReleaseWorkspaceBlock(lists[m].m_CycleOffsets, allocator);
    }
    allocator.Deallocate(lists);
}
} // namespace

// The machine starts in its default state, with the remaining fields left at their initial values,
// so no transition is in progress. The auto weight array holds one float per motion set and is
// absent when there are none.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    auto* memory = allocator.Construct<StateMachineMemory>();
    memory->m_MotionSetCount = constant.m_MotionSetCount;
    if (constant.m_MotionSetCount != 0)
        memory->m_MotionSetAutoWeightArray.Set(
            static_cast<float*>(allocator.Allocate(sizeof(float) * constant.m_MotionSetCount, 4)));
    memory->m_CurrentStateIndex = int32_t(constant.m_DefaultState);
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array is reachable only through the memory block, so it has to go first.
    ReleaseWorkspaceBlock(memory->m_MotionSetAutoWeightArray.Get(), allocator);
    allocator.Deallocate(memory);
}

// Takes the maximum, not the sum, because a motion set's scratch arrays are shared by all states
// of the machine. States whose trees have 3, 7 and 5 nodes give 7.
uint32_t GetStateMachineNodeCapacity(const StateMachineConstant& constant)
{
    uint32_t capacity = 0;
    for (const OffsetPtr<StateConstant>& state : constant.m_StateConstantArray)
    {
        const int32_t* indices = state->m_BlendTreeConstantIndexArray.Get();
        // Bounded by both counts, so a state with fewer blend tree entries than the machine has
        // motion sets is not read past its end.
        for (uint32_t m = 0; m < constant.m_MotionSetCount && m < state->m_BlendTreeCount; ++m)
        {
            const int32_t index = indices != nullptr ? indices[m] : -1;
            // An index of -1 means the state has no tree for this motion set. The unsigned cast
            // turns any other negative index into a huge value, so the one size test rejects it
            // too.
            if (index == -1 || uint32_t(index) >= state->m_BlendTreeConstantArray.size())
                continue;
            const BlendTreeConstant* tree = state->m_BlendTreeConstantArray[uint32_t(index)].Get();
            if (tree != nullptr)
                capacity = std::max(capacity, tree->m_NodeArray.size());
        }
    }
    return capacity;
}

BlendTreeLeaf* CreateBlendTreeLeafArray(uint32_t count, size_t alignment, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    auto* leaves = static_cast<BlendTreeLeaf*>(
        allocator.Allocate(sizeof(BlendTreeLeaf) * count, std::max(alignment, alignof(BlendTreeLeaf))));
    // Leaves are constructed one by one instead of zero-filled, because the default time scale is
    // 1 and cleared memory would give 0.
    for (uint32_t i = 0; i < count; ++i)
        new (leaves + i) BlendTreeLeaf();
    return leaves;
}

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    return allocator.Construct<BlendTreeInput>();
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    ReleaseWorkspaceBlock(input, allocator);
}

// The capacity is stored beside the leaves so that code holding only the output can tell how many
// fit.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, memory::Allocator& allocator)
{
    auto* output = allocator.Construct<BlendTreeOutput>();
    output->m_Leaves = CreateBlendTreeLeafArray(leafCapacity, 4, allocator);
    output->m_Capacity = leafCapacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    ReleaseWorkspaceBlock(output->m_Leaves, allocator);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCapacity, memory::Allocator& allocator)
{
    auto* workspace = allocator.Construct<BlendTreeWorkspace>();
    workspace->m_NodeWeights = NewWorkspaceArray<float>(nodeCapacity, allocator);
    workspace->m_ChildWeights = NewWorkspaceArray<float>(nodeCapacity, allocator);
    workspace->m_ChildIndices = NewWorkspaceArray<int32_t>(nodeCapacity, allocator);
    // Positions are pairs of floats, hence twice the node count: 7 nodes need 14 floats.
    workspace->m_ChildPositions = NewWorkspaceArray<float>(2 * nodeCapacity, allocator);
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    ReleaseWorkspaceBlock(workspace->m_NodeWeights, allocator);
    ReleaseWorkspaceBlock(workspace->m_ChildWeights, allocator);
    ReleaseWorkspaceBlock(workspace->m_ChildIndices, allocator);
    ReleaseWorkspaceBlock(workspace->m_ChildPositions, allocator);
    allocator.Deallocate(workspace);
}

// Each motion set gets its own input, output and workspace, all at the same index in three
// parallel pointer arrays. Node capacity sizes the scratch arrays and leaf capacity the output
// leaves; the two are independent.
BlendTreeStorage* CreateBlendTreeStorage(uint32_t motionSetCount, uint32_t nodeCapacity, uint32_t leafCapacity,
                                         memory::Allocator& allocator)
{
    auto* storage = allocator.Construct<BlendTreeStorage>();
    storage->m_Count = motionSetCount;
    storage->m_Input = NewWorkspaceArray<BlendTreeInput*>(motionSetCount, allocator, alignof(void*));
    storage->m_Output = NewWorkspaceArray<BlendTreeOutput*>(motionSetCount, allocator, alignof(void*));
    storage->m_Workspace = NewWorkspaceArray<BlendTreeWorkspace*>(motionSetCount, allocator, alignof(void*));
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        storage->m_Input[m] = CreateBlendTreeInput(allocator);
        storage->m_Output[m] = CreateBlendTreeOutput(leafCapacity, allocator);
        storage->m_Workspace[m] = CreateBlendTreeWorkspace(nodeCapacity, allocator);
    }
    return storage;
}

void DestroyBlendTreeStorage(BlendTreeStorage* storage, memory::Allocator& allocator)
{
    if (storage == nullptr)
        return;
    // The objects are freed before the pointer arrays that lead to them, and m_Count must still be
    // the value set at creation.
    for (uint32_t m = 0; m < storage->m_Count; ++m)
    {
        DestroyBlendTreeInput(storage->m_Input[m], allocator);
        DestroyBlendTreeOutput(storage->m_Output[m], allocator);
        DestroyBlendTreeWorkspace(storage->m_Workspace[m], allocator);
    }
    ReleaseWorkspaceBlock(storage->m_Input, allocator);
    ReleaseWorkspaceBlock(storage->m_Output, allocator);
    ReleaseWorkspaceBlock(storage->m_Workspace, allocator);
    allocator.Deallocate(storage);
}

// Only the blend tree storage is made here. The values constant and trigger flags stay null, and
// DestroyStateMachineWorkspace doesn't release them, so whoever sets them keeps ownership.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& allocator)
{
    auto* workspace = allocator.Construct<StateMachineWorkspace>();
    workspace->m_BlendTreeStorage = CreateBlendTreeStorage(constant.m_MotionSetCount,
                                                           GetStateMachineNodeCapacity(constant), leafCapacity, allocator);
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroyBlendTreeStorage(workspace->m_BlendTreeStorage, allocator);
    allocator.Deallocate(workspace);
}

// Placement new applies the member defaults, such as kStateMessageNone and write defaults on,
// which raw memory would lack. The leaf lists stay null until CreateStateMachineOutput attaches
// them.
StateMachineOutput* ConstructStateMachineOutput(size_t alignment, memory::Allocator& allocator)
{
    void* p = allocator.Allocate(sizeof(StateMachineOutput), std::max(alignment, alignof(StateMachineOutput)));
    return p != nullptr ? new (p) StateMachineOutput() : nullptr;
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t leafCapacity,
                                             memory::Allocator& allocator)
{
    StateMachineOutput* output = ConstructStateMachineOutput(4, allocator);
    // Kept in the output because DestroyStateMachineOutput gets no constant and needs this count
    // to walk both sets of leaf lists.
    output->m_MotionSetCount = constant.m_MotionSetCount;
    // Current and next states have separate lists, so the leaves of both can be held at once
    // during a transition.
    output->m_CurrentState.m_Leaves = CreateLeafLists(constant.m_MotionSetCount, leafCapacity, allocator);
    output->m_NextState.m_Leaves = CreateLeafLists(constant.m_MotionSetCount, leafCapacity, allocator);
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyLeafLists(output->m_CurrentState.m_Leaves, output->m_MotionSetCount, allocator);
    DestroyLeafLists(output->m_NextState.m_Leaves, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}
} // namespace mecanim
