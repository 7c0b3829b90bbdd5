/*
 * Builds one hand-made animator controller in memory and passes it through write, read, type tree
 * and converting read. ControllerHolder owns the object, and FillFixtureConstant fills its
 * constant, clip list and name table. The small helpers take records from the controller's own
 * allocator and hook them into links and arrays that were sized first. The stream helpers at the
 * end work on any controller, so a test can fill one, write it, read the bytes into a second and
 * compare. The fixture's numbers are mostly distinct, which makes a swapped or dropped field show
 * up.
 */
#pragma once
// Controller assets for the tests: a fixture constant with every record kind, the asset's stream
// round trips and the type tree of its stored form. No gtest here.

#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"
#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/AnimatorStateMachines/tests/AnimatorTestSupport.h"

#include <string>
#include <vector>

namespace ControllerTest
{
// Sole owner of one controller object. Copying is deleted because two holders would destroy the
// same object twice.
class ControllerHolder
{
public:
    ControllerHolder()
    {
        // Registration has to come before Produce, which creates the object from its class ID.
        AnimatorTest::EnsureClassesRegistered();
        m_Controller = static_cast<AnimatorController*>(
            Object::Produce(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Controller->SetName("Fixture");
    }
    ~ControllerHolder()
    {
        if (m_Controller != nullptr)
            DestroySingleObject(m_Controller);
    }
    ControllerHolder(const ControllerHolder&) = delete;
    ControllerHolder& operator=(const ControllerHolder&) = delete;
    AnimatorController* operator->() const { return m_Controller; }
    AnimatorController& operator*() const { return *m_Controller; }
    AnimatorController* Get() const { return m_Controller; }
    // Lets a test end the object's life early. The pointer is cleared so that the destructor skips
    // it; after this Get returns null and the operators must not be used.
    void Destroy()
    {
        DestroySingleObject(m_Controller);
        m_Controller = nullptr;
    }

private:
    AnimatorController* m_Controller;
};

// The record belongs to the allocator's memory, so callers do not free it. Fields a caller leaves
// alone keep what Construct gave them.
template <class T> T* New(mecanim::memory::Allocator& allocator)
{
    return allocator.Construct<T>();
}

// T is deduced from both the array and the list, so the values must have the exact element type:
// {0.5f, -2.0f} fits a float array, while a list of doubles would not compile. Earlier contents
// are replaced.
template <class T> void Fill(mecanim::BlobArray<T>& array, std::initializer_list<T> values,
                             mecanim::memory::Allocator& allocator)
{
    array.Resize(values.size(), &allocator);
    size_t i = 0;
    for (const T& value : values)
        array[i++] = value;
}

// The link is set in place, so an array has to be resized before its elements are passed here.
template <class T> T* Link(mecanim::OffsetPtr<T>& link, mecanim::memory::Allocator& allocator)
{
    T* record = New<T>(allocator);
    link.Set(record);
    return record;
}

inline mecanim::ConditionConstant* AddCondition(mecanim::BlobArray<mecanim::OffsetPtr<mecanim::ConditionConstant>>& array,
                                                uint32_t mode, uint32_t eventID, float threshold,
                                                mecanim::memory::Allocator& allocator)
{
    // The array is sized to exactly one, so a transition built with this helper has a single
    // condition.
    array.Resize(1, &allocator);
    mecanim::ConditionConstant* condition = Link(array[0], allocator);
    condition->m_ConditionMode = mode;
    condition->m_EventID = eventID;
    condition->m_EventThreshold = threshold;
    condition->m_ExitTime = 0.5f;
    return condition;
}

// The node array must already hold the index. The duration varies with it, so leaf 2 gets 3.5,
// while the cycle offset is the same for every leaf.
inline mecanim::BlendTreeNodeConstant* AddLeaf(mecanim::BlendTreeConstant& tree, uint32_t index, uint32_t clipID,
                                               mecanim::memory::Allocator& allocator)
{
    mecanim::BlendTreeNodeConstant* leaf = Link(tree.m_NodeArray[index], allocator);
    leaf->m_ClipID = clipID;
    leaf->m_Duration = 1.5f + float(index);
    leaf->m_CycleOffset = 0.125f;
    return leaf;
}

// A tree of a root of the given kind over count clip leaves (count 0: a single clip node).
inline mecanim::BlendTreeConstant* MakeTree(uint32_t type, uint32_t count, mecanim::memory::Allocator& allocator)
{
    using namespace mecanim;
    BlendTreeConstant* tree = New<BlendTreeConstant>(allocator);
    // With no children the tree is one leaf at node 0 with clip ID 0, and the type argument is
    // ignored.
    if (count == 0)
    {
        tree->m_NodeArray.Resize(1, &allocator);
        AddLeaf(*tree, 0, 0, allocator);
        return tree;
    }
    // Node 0 is the root and the leaves follow. For count 2 the child indices are {1, 2} and the
    // leaves' clip IDs are {0, 1}, so a clip ID is one less than its node index.
    tree->m_NodeArray.Resize(count + 1, &allocator);
    BlendTreeNodeConstant* root = Link(tree->m_NodeArray[0], allocator);
    root->m_BlendType = type;
    root->m_BlendEventID = 102;
    // Types 1 to 3 take a second blend parameter, 106; other types store 0xFFFFFFFF in its place.
    root->m_BlendEventYID = type >= 1 && type <= 3 ? 106 : 0xFFFFFFFFu;
    root->m_ChildIndices.Resize(count, &allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        root->m_ChildIndices[i] = i + 1;
        AddLeaf(*tree, i + 1, i, allocator);
    }
    // One of the three data records is linked, chosen by the root's type; the other two links stay
    // as constructed.
    if (type == kSimple1D)
    {
        // Thresholds rise in steps of 0.5, so two children sit at 0 and 0.5.
        Blend1dDataConstant* data = Link(root->m_Blend1dData, allocator);
        data->m_ChildThresholdArray.Resize(count, &allocator);
        for (uint32_t i = 0; i < count; ++i)
            data->m_ChildThresholdArray[i] = float(i) * 0.5f;
    }
    else if (type <= kFreeformCartesian2D)
    {
        // Per-child arrays have count entries and pair arrays count * count, so 3 children need 9
        // pairs. The values are patterns, not derived from each other: child 0 has position (0, 1)
        // but magnitude 0.25. They suit storage checks, not blending results.
        Blend2dDataConstant* data = Link(root->m_Blend2dData, allocator);
        data->m_ChildPositionArray.Resize(count, &allocator);
        data->m_ChildMagnitudeArray.Resize(count, &allocator);
        data->m_ChildPairVectorArray.Resize(count * count, &allocator);
        data->m_ChildPairAvgMagInvArray.Resize(count * count, &allocator);
        data->m_ChildNeighborListArray.Resize(count, &allocator);
        for (uint32_t i = 0; i < count; ++i)
        {
            data->m_ChildPositionArray[i] = Vector2f(float(i), 1.0f - float(i));
            data->m_ChildMagnitudeArray[i] = 0.25f * float(i + 1);
            // The neighbours form a ring: with 3 children, 0 points to 1, 1 to 2 and 2 back to 0.
            Fill(data->m_ChildNeighborListArray[i].m_NeighborArray, {(i + 1) % count}, allocator);
        }
        for (uint32_t k = 0; k < count * count; ++k)
        {
            data->m_ChildPairVectorArray[k] = Vector2f(float(k), -float(k));
            data->m_ChildPairAvgMagInvArray[k] = 1.0f / float(k + 1);
        }
    }
    else
    {
        BlendDirectDataConstant* data = Link(root->m_BlendDirectData, allocator);
        data->m_ChildBlendEventIDArray.Resize(count, &allocator);
        for (uint32_t i = 0; i < count; ++i)
            data->m_ChildBlendEventIDArray[i] = 102;
        data->m_NormalizedBlendValues = true;
    }
    return tree;
}

// Parameters: bools 101 and 104, trigger 103 (three bool slots), float 102, int 105, float 106.
// Layer 0 plays motion set 0 of the one state machine, layer 1 is synced to it and plays motion
// set 1. States: "Idle" (a clip; none in set 1), "Walk" (1D of 2 over a direct tree of 2), "Aim"
// (2D cartesian of 3 over a clip). Idle -> Walk on 104; any state -> Aim on 103; an entry node to
// Idle and, on 101, to Walk; an exit node.
inline void FillFixtureConstant(AnimatorController& controller)
{
    using namespace mecanim;
    memory::ChainedAllocator& allocator = controller.GetAllocator();
    ControllerConstant& constant = controller.NewConstant();

    ValueArrayConstant* values = Link(constant.m_Values, allocator);
    values->m_ValueArray.Resize(6, &allocator);
    // The three arrays are read in parallel. A slot counts within its own value store, and the
    // trigger shares the bool store: 101, 104 and 103 use bool slots 0 to 2, 102 and 106 float
    // slots 0 and 1, and 105 int slot 0.
    const uint32_t ids[6] = {101, 104, 103, 102, 105, 106};
    const uint32_t types[6] = {kBoolType, kBoolType, kTriggerType, kFloatType, kIntType, kFloatType};
    const uint32_t slots[6] = {0, 1, 2, 0, 0, 1};
    for (uint32_t i = 0; i < 6; ++i)
    {
        values->m_ValueArray[i].m_ID = ids[i];
        values->m_ValueArray[i].m_TypeID = 7000 + i;
        values->m_ValueArray[i].m_Type = types[i];
        values->m_ValueArray[i].m_Index = slots[i];
    }
    ValueArray* defaults = Link(constant.m_DefaultValues, allocator);
    // The lengths must cover the slots above. By slot, 104 starts false, trigger 103 starts true
    // and 106 starts at -2.
    Fill(defaults->m_BoolValues, {true, false, true}, allocator);
    Fill(defaults->m_IntValues, {-7}, allocator);
    Fill(defaults->m_FloatValues, {0.5f, -2.0f}, allocator);

    constant.m_LayerArray.Resize(2, &allocator);
    for (uint32_t i = 0; i < 2; ++i)
    {
        LayerConstant* layer = Link(constant.m_LayerArray[i], allocator);
        layer->m_StateMachineIndex = 0;
        layer->m_StateMachineMotionSetIndex = i;
        layer->m_BodyMask.word0 = 0xF0F0F0F0u + i;
        layer->m_BodyMask.word1 = 3;
        layer->m_Binding = i;
        layer->m_DefaultWeight = i == 0 ? 1.0f : 0.75f;
        layer->m_LayerBlendingMode = int32_t(i);
        layer->m_IKPass = i == 1;
        layer->m_SyncedLayerAffectsTiming = i == 1;
        // Both layers get a mask record, but layer 0's holds no elements, so the empty and the
        // filled form are both present.
        SkeletonMask* mask = Link(layer->m_SkeletonMask, allocator);
        if (i == 1)
            Fill(mask->m_Data, {SkeletonMaskElement{555, 0.5f}, SkeletonMaskElement{556, 1.0f}}, allocator);
    }

    constant.m_StateMachineArray.Resize(1, &allocator);
    StateMachineConstant* machine = Link(constant.m_StateMachineArray[0], allocator);
    // Must agree with the layers' motion set indices, 0 and 1, and with the two entries per state
    // made below.
    machine->m_MotionSetCount = 2;
    machine->m_DefaultState = 0;
    machine->m_StateConstantArray.Resize(3, &allocator);
    // Runs across states and motion sets and ends as the number of clip slots, which sizes the
    // clip list.
    uint32_t clipOffset = 0;
    // Tree type and child count for motion sets 0 and 1. A count of 0 stands for a single clip
    // node, and the set 1 values are unused when hasSet1 is false.
    struct StateShape
    {
        uint32_t type0, count0, type1, count1;
        bool hasSet1;
    };
    const StateShape shapes[3] = {{0, 0, 0, 0, false}, {kSimple1D, 2, kDirect, 2, true},
                                  {kFreeformCartesian2D, 3, 0, 0, true}};
    for (uint32_t s = 0; s < 3; ++s)
    {
        StateConstant* state = Link(machine->m_StateConstantArray[s], allocator);
        state->m_NameID = 1000 + s;
        state->m_PathID = 2000 + s;
        state->m_FullPathID = 3000 + s;
        state->m_TagID = s;
        state->m_Speed = 1.0f + float(s);
        state->m_CycleOffset = 0.25f;
        state->m_Loop = s != 0;
        state->m_Mirror = s == 2;
        state->m_IKOnFeet = s == 1;
        state->m_BlendTreeCount = 2;
        // These are plain two-element arrays without a stored length; m_BlendTreeCount above gives
        // their size and must match it.
        int32_t* indices = allocator.Construct<int32_t>(2);
        LeafInfoConstant* leaves = allocator.Construct<LeafInfoConstant>(2);
        state->m_BlendTreeConstantIndexArray.Set(indices);
        state->m_LeafInfoArray.Set(leaves);
        const StateShape& shape = shapes[s];
        state->m_BlendTreeConstantArray.Resize(shape.hasSet1 ? 2 : 1, &allocator);
        state->m_BlendTreeConstantArray[0].Set(MakeTree(shape.type0, shape.count0, allocator));
        indices[0] = 0;
        // An index of -1 marks a motion set without a tree. The first state gets {0, -1} and one
        // tree, the others {0, 1} and two trees.
        indices[1] = shape.hasSet1 ? 1 : -1;
        const uint32_t counts[2] = {shape.count0 == 0 ? 1 : shape.count0, shape.count1 == 0 ? 1 : shape.count1};
        for (uint32_t set = 0; set < 2; ++set)
        {
            if (set == 1 && !shape.hasSet1)
                continue;
            if (set == 1)
                state->m_BlendTreeConstantArray[1].Set(MakeTree(shape.type1, shape.count1, allocator));
            // Each set takes the next run of clip slots. The offsets are 0 for Idle, 1 and 3 for
            // Walk, 5 and 8 for Aim, which makes 9 slots with IDs 900 to 908.
            leaves[set].m_IndexOffset = clipOffset;
            leaves[set].m_IDArray.Resize(counts[set], &allocator);
            for (uint32_t q = 0; q < counts[set]; ++q)
                leaves[set].m_IDArray[q] = 900 + clipOffset + q;
            clipOffset += counts[set];
        }
    }
    TransitionConstant* toWalk = nullptr;
    machine->m_StateConstantArray[0]->m_TransitionConstantArray.Resize(1, &allocator);
    toWalk = Link(machine->m_StateConstantArray[0]->m_TransitionConstantArray[0], allocator);
    // Destinations are indices into the state array, not name or path IDs.
    toWalk->m_DestinationState = 1;
    toWalk->m_FullPathID = 4001;
    toWalk->m_ID = 4002;
    toWalk->m_UserID = 4003;
    toWalk->m_TransitionDuration = 0.1f;
    toWalk->m_TransitionOffset = 0.2f;
    toWalk->m_ExitTime = 0.75f;
    toWalk->m_HasExitTime = true;
    toWalk->m_InterruptionSource = kInterruptionSourceThenDestination;
    toWalk->m_OrderedInterruption = false;
    toWalk->m_CanTransitionToSelf = true;
    AddCondition(toWalk->m_ConditionConstantArray, kConditionModeIf, 104, 0, allocator);

    machine->m_AnyStateTransitionConstantArray.Resize(1, &allocator);
    TransitionConstant* toAim = Link(machine->m_AnyStateTransitionConstantArray[0], allocator);
    toAim->m_DestinationState = 2;
    toAim->m_TransitionDuration = 0.3f;
    AddCondition(toAim->m_ConditionConstantArray, kConditionModeIf, 103, 0, allocator);

    // The first entry transition has no condition and leads to state 0. The second leads to state
    // 1 when parameter 102 is greater than 0.5; its default equals that threshold.
    machine->m_SelectorStateConstantArray.Resize(2, &allocator);
    SelectorStateConstant* entry = Link(machine->m_SelectorStateConstantArray[0], allocator);
    entry->m_IsEntry = true;
    entry->m_FullPathID = 5000;
    entry->m_TransitionConstantArray.Resize(2, &allocator);
    Link(entry->m_TransitionConstantArray[0], allocator)->m_Destination = 0;
    SelectorTransitionConstant* conditional = Link(entry->m_TransitionConstantArray[1], allocator);
    conditional->m_Destination = 1;
    AddCondition(conditional->m_ConditionConstantArray, kConditionModeGreater, 102, 0.5f, allocator);
    SelectorStateConstant* exit = Link(machine->m_SelectorStateConstantArray[1], allocator);
    exit->m_FullPathID = 5001;

    // Clearing first keeps a repeated fill from growing the list. The 9 entries hold instance ID
    // 0, so the slots exist without real clips.
    controller.m_AnimationClips.clear();
    for (uint32_t i = 0; i < clipOffset; ++i)
        controller.m_AnimationClips.push_back(PPtr<AnimationClip>(0));
    controller.m_TOS[1000] = "Idle";
    controller.m_TOS[1001] = "Walk";
    controller.m_TOS[1002] = "Aim";
    // Measured last, because the size depends on every record linked above.
    controller.m_ControllerSize = controller.MeasureConstantSize();
}

inline std::vector<uint8_t> WriteController(AnimatorController& controller, bool swapped = false)
{
    return ClipTest::WriteObjectStream(controller, 0, swapped);
}

// The swapped flag must be the one the bytes were written with.
inline size_t ReadController(AnimatorController& controller, const std::vector<uint8_t>& bytes, bool swapped = false)
{
    return ClipTest::ReadObjectStream(controller, bytes, swapped);
}

// Runs the controller's transfer code with a tree builder in place of a stream, so the tree comes
// from the code's own field list.
inline void MakeTypeTree(AnimatorController& controller, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, &controller, sizeof(AnimatorController));
    controller.TransferTypeTree(transfer);
}

// Nodes hold offsets into the tree's string storage, so the text has to be looked up through the
// tree.
inline std::string NodeName(const TypeTree& tree, size_t i)
{
    return tree.GetString(tree.NodeAt(i).m_NameStrOffset);
}
inline std::string NodeType(const TypeTree& tree, size_t i)
{
    return tree.GetString(tree.NodeAt(i).m_TypeStrOffset);
}

// A converting read of bytes against the stored tree given.
inline void SafeReadController(AnimatorController& controller, const std::vector<uint8_t>& bytes, const TypeTree& tree)
{
    std::vector<uint8_t> copy(bytes);
    // The spare byte makes the block one larger than the data and keeps it non-empty for empty
    // input. The object's length is still passed as bytes.size().
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    // The cacher is given the address of the block pointer, so block and copy have to stay alive
    // until EndReadObject.
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    controller.TransferSafeRead(transfer);
    transfer.EndReadObject();
}
} // namespace ControllerTest
