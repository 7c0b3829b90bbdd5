// The controller constant's records: creation defaults, state lookup by ID, destination decoding,
// and a whole tree that survives a raw copy of its region.

#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
#include "Runtime/AnimatorStateMachines/Core/tests/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace mecanim;

// Compares numbers read from the controller constant's records with literals. CreationDefaults
// flattens default-constructed records into rows of label, actual and expected value, so one loop
// can check them. BuildController uses ConstantBuilder to allocate a small controller from one
// allocator and join its parts by links and indices, and ExpectController follows those same links
// and indices and checks the literals that were stored. The two must therefore be changed
// together. The last test runs ExpectController on the original and then on a byte copy, which
// works only while the whole tree lies in one block with the controller at its start.
struct DefaultCase
{
    std::string field;
    // A double holds any float and any 32-bit integer exactly, so 0xFFFFFFFF and 0.9f both survive
    // the conversion and can be compared for equality.
    double actual;
    double expected;
};

// Casts a field of any arithmetic type for the table, so a bool becomes 0 or 1. An expected float
// must be written as a float literal: 0.9f widened to double equals the stored float, while plain
// 0.9 would not.
template <class T> DefaultCase D(const char* field, T actual, double expected)
{
    return DefaultCase{field, static_cast<double>(actual), expected};
}

// The records are plain locals made without an allocator, since a default record has empty arrays
// and null links. The rows hold copied numbers, so nothing refers to the locals after the return.
std::vector<DefaultCase> CreationDefaults()
{
    const LayerConstant layer;
    const StateMachineConstant machine;
    const StateConstant state;
    const TransitionConstant transition;
    const ConditionConstant condition;
    const SelectorStateConstant selector;
    const SelectorTransitionConstant choice;
    const BlendTreeNodeConstant node;
    const BlendDirectDataConstant direct;
    const LeafInfoConstant leaf;
    // Some rows fold several fields into one number. IDs joined by OR give 0 only when each of
    // them is 0, summed sizes and flags do the same for small counts, and links joined by && give
    // 1 only when each is null. A failure in such a row names the group, not the field.
    return {
        D("layer m_BodyMask", double(layer.m_BodyMask.word0 | layer.m_BodyMask.word1), 0),
        D("layer m_SkeletonMask null", layer.m_SkeletonMask.IsNull(), 1),
        D("layer m_LayerBlendingMode", layer.m_LayerBlendingMode, 0),
        D("layer m_IKPass", layer.m_IKPass, 1),
        D("layer m_SyncedLayerAffectsTiming", layer.m_SyncedLayerAffectsTiming, 0),
        D("state machine arrays",
          double(machine.m_StateConstantArray.size() + machine.m_AnyStateTransitionConstantArray.size() +
                 machine.m_SelectorStateConstantArray.size()),
          0),
        D("state machine m_DefaultState", machine.m_DefaultState, 0),
        D("state machine m_MotionSetCount", machine.m_MotionSetCount, 0),
        D("state arrays",
          double(state.m_TransitionConstantArray.size() + state.m_BlendTreeCount +
                 state.m_BlendTreeConstantArray.size()),
          0),
        D("state motion sets null",
          state.m_BlendTreeConstantIndexArray.IsNull() && state.m_LeafInfoArray.IsNull(), 1),
        D("state IDs", double(state.m_NameID | state.m_PathID | state.m_FullPathID | state.m_TagID), 0),
        D("state m_Speed", state.m_Speed, 1),
        D("state m_CycleOffset", state.m_CycleOffset, 0),
        D("state m_IKOnFeet", state.m_IKOnFeet, 1),
        D("state m_WriteDefaultValues", state.m_WriteDefaultValues, 1),
        D("state m_Loop", state.m_Loop, 0),
        D("state m_Mirror", state.m_Mirror, 0),
        D("transition conditions", transition.m_ConditionConstantArray.size(), 0),
        D("transition IDs and destination",
          double(transition.m_DestinationState | transition.m_FullPathID | transition.m_ID |
                 transition.m_UserID),
          0),
        D("transition m_TransitionDuration", transition.m_TransitionDuration, 0),
        D("transition m_TransitionOffset", transition.m_TransitionOffset, 0),
        D("transition m_ExitTime", transition.m_ExitTime, 0.9f),
        D("transition m_HasExitTime", transition.m_HasExitTime, 0),
        D("transition m_InterruptionSource", transition.m_InterruptionSource, 0),
        D("transition m_OrderedInterruption", transition.m_OrderedInterruption, 1),
        D("transition m_CanTransitionToSelf", transition.m_CanTransitionToSelf, 0),
        D("condition m_ConditionMode", condition.m_ConditionMode, 1),
        D("condition m_EventID", condition.m_EventID, 0),
        D("condition m_EventThreshold", condition.m_EventThreshold, 0),
        D("condition m_ExitTime", condition.m_ExitTime, 0),
        D("selector",
          double(selector.m_TransitionConstantArray.size() + selector.m_FullPathID + selector.m_IsEntry), 0),
        D("selector choice", double(choice.m_Destination + choice.m_ConditionConstantArray.size()), 0),
        D("node m_BlendType", node.m_BlendType, 0),
        D("node m_BlendEventID", node.m_BlendEventID, 0xFFFFFFFFu),
        D("node m_BlendEventYID", node.m_BlendEventYID, 0xFFFFFFFFu),
        D("node m_ChildIndices", node.m_ChildIndices.size(), 0),
        D("node data null",
          node.m_Blend1dData.IsNull() && node.m_Blend2dData.IsNull() && node.m_BlendDirectData.IsNull(), 1),
        D("node m_ClipID", node.m_ClipID, 0xFFFFFFFFu),
        D("node is no leaf", node.IsLeaf(), 0),
        D("node m_Duration", node.m_Duration, 0),
        D("node m_CycleOffset", node.m_CycleOffset, 0),
        D("node m_Mirror", node.m_Mirror, 0),
        D("direct m_NormalizedBlendValues", direct.m_NormalizedBlendValues, 0),
        D("leaf", double(leaf.m_IDArray.size() + leaf.m_IndexOffset), 0),
    };
}

// Uses EXPECT rather than ASSERT, so one run reports each field that differs instead of stopping
// at the first.
TEST(ControllerConstantTest, RecordsStartWithTheReadersCreationDefaults)
{
    for (const DefaultCase& c : CreationDefaults())
        EXPECT_EQ(c.actual, c.expected) << c.field;
}

// Records as the reader leaves them: allocated and default-constructed in the region.
class ConstantBuilder
{
public:
    explicit ConstantBuilder(memory::Allocator& allocator) : m_Allocator(allocator) {}

    // A function that returns a value can't use ASSERT, so a failed allocation is recorded as a
    // test failure and the null is still handed to the caller.
    template <class T> T* New()
    {
        T* record = m_Allocator.Construct<T>();
        EXPECT_NE(record, nullptr);
        return record;
    }
    // For the raw copy to work, link and target must lie in the same region, so that copying moves
    // both by the same amount.
    template <class T> void Link(OffsetPtr<T>& link, T* target) { link.Set(target); }
    // Sizes the array of links first, then makes a record for each slot. The returned vector runs
    // parallel to the array, so records[i] is what array[i] points to. It is only a handle for
    // filling the records in and owns nothing.
    template <class T> std::vector<T*> NewArray(BlobArray<OffsetPtr<T>>& array, size_t count)
    {
        std::vector<T*> records;
        EXPECT_TRUE(array.Resize(count, &m_Allocator));
        for (size_t i = 0; i < count; ++i)
        {
            records.push_back(New<T>());
            array[i].Set(records.back());
        }
        return records;
    }
    // T is deduced from the array and from the list, so the literals must have the exact element
    // type: 5u for uint32_t and 0.0f for float, or the call doesn't compile.
    template <class T> void Fill(BlobArray<T>& array, std::initializer_list<T> values)
    {
        EXPECT_TRUE(array.Resize(values.size(), &m_Allocator));
        size_t i = 0;
        for (const T& v : values)
            array[i++] = v;
    }

private:
    // Held by reference, so the allocator must outlive the builder. The records stay in the
    // allocator's memory after the builder is gone, which lets BuildController return one.
    memory::Allocator& m_Allocator;
};

TEST(StateMachineConstantTest, FindStateIndexMatchesFullPathPathOrNameInStateOrder)
{
    memory::ChainedAllocator allocator(1024);
    ConstantBuilder build(allocator);
    StateMachineConstant* machine = build.New<StateMachineConstant>();
    std::vector<StateConstant*> states = build.NewArray(machine->m_StateConstantArray, 3);
    // The value 100 is both the full path of state 0 and the name of state 1. Looking it up must
    // give 0, so an earlier state wins over a later one whichever kind of ID matches.
    const uint32_t ids[3][3] = {{100, 101, 102}, {200, 201, 100}, {300, 301, 302}}; // full path, path, name
    for (int i = 0; i < 3; ++i)
    {
        states[i]->m_FullPathID = ids[i][0];
        states[i]->m_PathID = ids[i][1];
        states[i]->m_NameID = ids[i][2];
    }
    struct
    {
        uint32_t id;
        // A result of -1 means no state matched. The IDs above are all non-zero, so the 0 row has
        // nothing to match either.
        int32_t index;
    } cases[] = {{200, 1}, {301, 2}, {302, 2}, {102, 0}, {100, 0}, {999, -1}, {0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FindStateIndex(machine->m_StateConstantArray, c.id), c.index) << "id " << c.id;
    // An empty array is valid input and gives the same -1 as an unknown ID.
    EXPECT_EQ(FindStateIndex(StateMachineConstant().m_StateConstantArray, 100), -1);
}

// A selector's index is the value less 30000, so 30007 gives 7. The largest value, 0xFFFFFFFF, is
// kept out of the selector range and means no destination, which leaves 0xFFFFFFFE as the last
// selector value.
TEST(StateMachineConstantTest, DestinationsBelow30000AreStatesAndFrom30000Selectors)
{
    struct
    {
        uint32_t value;
        DestinationKind kind;
        uint32_t index;
    } cases[] = {{0, DestinationKind::kState, 0},
                 {29999, DestinationKind::kState, 29999},
                 {30000, DestinationKind::kSelector, 0},
                 {30007, DestinationKind::kSelector, 7},
                 {0xFFFFFFFEu, DestinationKind::kSelector, 0xFFFFFFFEu - 30000},
                 {0xFFFFFFFFu, DestinationKind::kNone, 0}};
    for (const auto& c : cases)
    {
        const Destination d = DecodeDestination(c.value);
        // The enum values are cast to int so that a failure prints numbers.
        EXPECT_EQ(int(d.kind), int(c.kind)) << c.value;
        EXPECT_EQ(d.index, c.index) << c.value;
    }
    EXPECT_EQ(EncodeSelectorDestination(3), 30003u);
}

// One layer playing a state machine of two states (the first with a one-dimensional blend tree of
// two leaves, the second with a transition back), an entry node, two parameters and defaults.
ControllerConstant* BuildController(memory::ChainedAllocator& allocator)
{
    ConstantBuilder build(allocator);
    // Must be the first allocation: the copy test expects the controller at the very start of the
    // block and casts the start of the copy to it.
    ControllerConstant* controller = build.New<ControllerConstant>();

    LayerConstant* layer = build.NewArray(controller->m_LayerArray, 1)[0];
    layer->m_StateMachineIndex = 0;
    layer->m_Binding = 0xBA5E;
    layer->m_BodyMask.set(40, true);
    SkeletonMask* mask = build.New<SkeletonMask>();
    build.Fill(mask->m_Data, {SkeletonMaskElement{77, 0.5f}});
    build.Link(layer->m_SkeletonMask, mask);

    StateMachineConstant* machine = build.NewArray(controller->m_StateMachineArray, 1)[0];
    machine->m_MotionSetCount = 1;
    // Differs from the creation default of 0, so reading back 1 shows that the stored value was
    // carried.
    machine->m_DefaultState = 1;
    std::vector<StateConstant*> states = build.NewArray(machine->m_StateConstantArray, 2);
    states[0]->m_NameID = 11;
    states[1]->m_NameID = 12;

    StateConstant* run = states[0];
    // The count is a field apart from the array's own size, so it has to agree with the one tree
    // made below.
    run->m_BlendTreeCount = 1;
    // Reached through a plain link rather than a BlobArray, so it carries no length. Its one entry
    // goes with the motion set count of 1 above.
    int32_t* index = build.New<int32_t>();
    *index = 0;
    build.Link(run->m_BlendTreeConstantIndexArray, index);
    LeafInfoConstant* leaves = build.New<LeafInfoConstant>();
    // These are the clip IDs given to nodes 1 and 2 below.
    build.Fill(leaves->m_IDArray, {5u, 6u});
    leaves->m_IndexOffset = 3;
    build.Link(run->m_LeafInfoArray, leaves);
    BlendTreeConstant* tree = build.NewArray(run->m_BlendTreeConstantArray, 1)[0];
    std::vector<BlendTreeNodeConstant*> nodes = build.NewArray(tree->m_NodeArray, 3);
    // Child indices count within the tree's node array, where 0 is the root, so the leaves are 1
    // and 2. The thresholds below run parallel to this list.
    build.Fill(nodes[0]->m_ChildIndices, {1u, 2u});
    Blend1dDataConstant* thresholds = build.New<Blend1dDataConstant>();
    build.Fill(thresholds->m_ChildThresholdArray, {0.0f, 1.0f});
    build.Link(nodes[0]->m_Blend1dData, thresholds);
    nodes[1]->m_ClipID = 5;
    nodes[2]->m_ClipID = 6;

    TransitionConstant* back = build.NewArray(states[1]->m_TransitionConstantArray, 1)[0];
    // Stores 30000, which decodes to selector 0, the entry node made below. It is an index and not
    // a link, so the node needn't exist yet.
    back->m_DestinationState = EncodeSelectorDestination(0);
    build.NewArray(back->m_ConditionConstantArray, 1)[0]->m_EventID = 1;

    SelectorStateConstant* entry = build.NewArray(machine->m_SelectorStateConstantArray, 1)[0];
    entry->m_IsEntry = true;
    build.NewArray(entry->m_TransitionConstantArray, 1)[0]->m_Destination = 0;

    // MakeConstant places a trigger in the bool array, so these two parameters take bool slot 0
    // and float slot 0. The value array below is laid out from this constant and so has to come
    // after it.
    ValueArrayConstant* values = CoreTest::MakeConstant({kTriggerType, kFloatType}, allocator, {1, 2});
    build.Link(controller->m_Values, values);
    ValueArray* defaults = CreateValueArray(values, allocator);
    defaults->m_FloatValues[0] = 0.75f;
    build.Link(controller->m_DefaultValues, defaults);
    return controller;
}

// Returns void because ASSERT needs it. Sizes are asserted before elements are read, so a wrong
// size ends the walk instead of reading past an array. An ASSERT here leaves only this function,
// not the calling test.
void ExpectController(const ControllerConstant& controller)
{
    ASSERT_EQ(controller.m_LayerArray.size(), 1u);
    const LayerConstant& layer = *controller.m_LayerArray[0];
    EXPECT_EQ(layer.m_Binding, 0xBA5Eu);
    EXPECT_TRUE(layer.m_BodyMask.test(40));
    // Bit 40 falls in the second 32-bit word, at position 40 - 32 = 8.
    EXPECT_EQ(layer.m_BodyMask.word1, 1u << 8);
    ASSERT_EQ(layer.m_SkeletonMask->m_Data.size(), 1u);
    EXPECT_EQ(layer.m_SkeletonMask->m_Data[0].m_PathHash, 77u);
    EXPECT_EQ(layer.m_SkeletonMask->m_Data[0].m_Weight, 0.5f);

    const StateMachineConstant& machine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
    EXPECT_EQ(machine.m_DefaultState, 1u);
    // Only the name IDs were set, so 12 is found by name.
    EXPECT_EQ(FindStateIndex(machine.m_StateConstantArray, 12), 1);
    const StateConstant& run = *machine.m_StateConstantArray[0];
    ASSERT_EQ(run.m_BlendTreeCount, 1u);
    EXPECT_EQ(run.m_BlendTreeConstantIndexArray.Get()[0], 0);
    const LeafInfoConstant& leaves = run.m_LeafInfoArray.Get()[0];
    ASSERT_EQ(leaves.m_IDArray.size(), 2u);
    EXPECT_EQ(leaves.m_IDArray[1], 6u);
    EXPECT_EQ(leaves.m_IndexOffset, 3u);
    const BlendTreeConstant& tree = *run.m_BlendTreeConstantArray[0];
    ASSERT_EQ(tree.m_NodeArray.size(), 3u);
    const BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
    EXPECT_FALSE(root.IsLeaf());
    ASSERT_EQ(root.m_ChildIndices.size(), 2u);
    EXPECT_EQ(root.m_Blend1dData->m_ChildThresholdArray[1], 1.0f);
    EXPECT_TRUE(root.m_Blend2dData.IsNull());
    // Goes through the child list: entry 1 holds node index 2, and that node has clip 6.
    EXPECT_EQ(tree.m_NodeArray[root.m_ChildIndices[1]]->m_ClipID, 6u);

    const TransitionConstant& back = *machine.m_StateConstantArray[1]->m_TransitionConstantArray[0];
    EXPECT_EQ(back.m_ConditionConstantArray[0]->m_EventID, 1u);
    const Destination destination = DecodeDestination(back.m_DestinationState);
    // Asserted before the index is used, since only a selector's index may be applied to the
    // selector array.
    ASSERT_EQ(int(destination.kind), int(DestinationKind::kSelector));
    const SelectorStateConstant& entry = *machine.m_SelectorStateConstantArray[destination.index];
    EXPECT_TRUE(entry.m_IsEntry);
    EXPECT_EQ(entry.m_TransitionConstantArray[0]->m_Destination, 0u);

    EXPECT_EQ(FindValueIndex(controller.m_Values.Get(), 2), 1u);
    const ValueArray& defaults = *controller.m_DefaultValues;
    // The one bool slot belongs to the trigger.
    EXPECT_EQ(defaults.m_BoolValues.size(), 1u);
    ASSERT_EQ(defaults.m_FloatValues.size(), 1u);
    EXPECT_EQ(defaults.m_FloatValues[0], 0.75f);
}

TEST(ControllerConstantTest, ATreeInOneRegionIsWalkedInARawCopy)
{
    memory::ChainedAllocator allocator(64);
    ASSERT_TRUE(allocator.Reserve(4096)); // the whole tree in one block
    ControllerConstant* controller = BuildController(allocator);
    // If the tree outgrows the reserved 4096 bytes, the test stops here, before a copy of block 0
    // alone could miss records.
    ASSERT_EQ(allocator.GetBlockCount(), 1u);
    ASSERT_EQ(static_cast<void*>(controller), allocator.GetBlockData(0));
    // Checking the original first separates a mistake in building the tree from one that appears
    // only in the copy.
    ExpectController(*controller);

    const size_t used = allocator.GetUsedBytes();
    // Rounds up to whole 16-byte elements, so 100 used bytes take 115 / 16 = 7 elements, or 112
    // bytes. Allocating float4 also gives the copy that type's alignment, which raw bytes wouldn't
    // promise.
    std::unique_ptr<float4[]> copy(new float4[(used + 15) / 16]);
    std::memcpy(copy.get(), allocator.GetBlockData(0), used);
    allocator.ReleaseAll(); // the copy must not lean on the original
    ExpectController(*reinterpret_cast<const ControllerConstant*>(copy.get()));
}
} // namespace
