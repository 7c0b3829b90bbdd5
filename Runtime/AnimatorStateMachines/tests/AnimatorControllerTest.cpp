#include "Runtime/AnimatorStateMachines/Core/ControllerConstantCheck.h"
#include "Runtime/AnimatorStateMachines/tests/ControllerTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/GenerateIDFunctor.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ControllerTest;

namespace
{
// Part of the message the reader logs when it drops a constant. The refusal tests count messages
// by this text, so it has to change together with the reader's wording.
const char* const kRefusal = "the stored controller constant";

// Needs a controller with a constant and at least one state machine, since nothing is checked
// here. The const covers the machine's own fields only: states and transitions reached through its
// offset pointers stay writable, so the corruption table needs a const_cast for m_DefaultState but
// not for a transition's destination.
const mecanim::StateMachineConstant& Machine(AnimatorController& controller)
{
    return *controller.GetControllerConstant()->m_StateMachineArray[0];
}

// Field checks of the fixture after a read, beyond the byte-equal rewrite.
void ExpectFixtureFields(AnimatorController& controller)
{
    const mecanim::ControllerConstant* constant = controller.GetControllerConstant();
    // A fatal assertion in this void helper ends the helper, not the test that called it, so the
    // caller goes on with its own checks after a failure here.
    ASSERT_NE(constant, nullptr);
    ASSERT_EQ(constant->m_LayerArray.size(), 2u);
    const mecanim::LayerConstant& synced = *constant->m_LayerArray[1];
    EXPECT_EQ(synced.m_StateMachineMotionSetIndex, 1u);
    EXPECT_TRUE(synced.m_SyncedLayerAffectsTiming);
    EXPECT_EQ(synced.m_BodyMask.word0, 0xF0F0F0F1u);
    EXPECT_EQ(synced.m_LayerBlendingMode, 1);
    // Exact comparison is right for these floats: 0.75, 0.25 and 0.5 have exact binary forms, and
    // a read should change no bits apart from byte order.
    EXPECT_EQ(synced.m_DefaultWeight, 0.75f);
    ASSERT_EQ(synced.m_SkeletonMask->m_Data.size(), 2u);
    EXPECT_EQ(synced.m_SkeletonMask->m_Data[1].m_PathHash, 556u);
    const mecanim::StateMachineConstant& machine = Machine(controller);
    ASSERT_EQ(machine.m_StateConstantArray.size(), 3u);
    const mecanim::StateConstant& walk = *machine.m_StateConstantArray[1];
    EXPECT_EQ(walk.m_BlendTreeCount, 2u);
    // Get() returns a bare pointer without a length; m_BlendTreeCount, 2 here, is what makes entry
    // 1 the last valid one.
    EXPECT_EQ(walk.m_BlendTreeConstantIndexArray.Get()[1], 1);
    EXPECT_EQ(walk.m_LeafInfoArray.Get()[1].m_IndexOffset, 3u);
    EXPECT_EQ(walk.m_CycleOffset, 0.25f);
    const mecanim::BlendTreeNodeConstant& direct = *walk.m_BlendTreeConstantArray[1]->m_NodeArray[0];
    EXPECT_EQ(direct.m_BlendType, uint32_t(mecanim::kDirect));
    EXPECT_TRUE(direct.m_BlendDirectData->m_NormalizedBlendValues);
    const mecanim::BlendTreeNodeConstant& cartesian =
        *machine.m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    // Pair arrays hold n x n entries for n children, so this node's three children give 3 x 3 = 9.
    EXPECT_EQ(cartesian.m_Blend2dData->m_ChildPairVectorArray.size(), 9u);
    EXPECT_EQ(cartesian.m_Blend2dData->m_ChildPositionArray[2].y, -1.0f);
    EXPECT_EQ(cartesian.m_Blend2dData->m_ChildNeighborListArray[2].m_NeighborArray[0], 0u);
    const mecanim::TransitionConstant& toWalk = *machine.m_StateConstantArray[0]->m_TransitionConstantArray[0];
    EXPECT_EQ(toWalk.m_InterruptionSource, int32_t(mecanim::kInterruptionSourceThenDestination));
    EXPECT_TRUE(toWalk.m_CanTransitionToSelf);
    EXPECT_FALSE(toWalk.m_OrderedInterruption);
    EXPECT_EQ(toWalk.m_ConditionConstantArray[0]->m_EventID, 104u);
    EXPECT_EQ(machine.m_AnyStateTransitionConstantArray[0]->m_DestinationState, 2u);
    ASSERT_EQ(machine.m_SelectorStateConstantArray.size(), 2u);
    EXPECT_TRUE(machine.m_SelectorStateConstantArray[0]->m_IsEntry);
    EXPECT_EQ(machine.m_SelectorStateConstantArray[0]->m_TransitionConstantArray[1]->m_ConditionConstantArray[0]->m_EventThreshold,
              0.5f);
    EXPECT_EQ(constant->m_DefaultValues->m_IntValues[0], -7);
    EXPECT_EQ(constant->m_Values->m_ValueArray[5].m_TypeID, 7005u);
    EXPECT_EQ(controller.GetStringForID(1001), "Walk");
    EXPECT_EQ(controller.m_AnimationClips.size(), 9u);
}

// Selects the reader in the round trip's switch; the checks after the switch are the same for all
// three.
enum class ReadPath
{
    kNative,
    kSwapped,
    // Takes the native bytes together with a type tree and finds fields by their stored names
    // instead of by position.
    kConverting,
};

class ControllerRoundTripTest : public ::testing::TestWithParam<ReadPath>
{
};

// Reads one fixture through the path given by the parameter. Named fields are checked first, for a
// readable failure, and the byte comparison at the end catches a difference in the fields that
// were not named.
TEST_P(ControllerRoundTripTest, FixtureReadsBackEqual)
{
    ControllerHolder source;
    FillFixtureConstant(*source);
    // A new controller starts with true, so false can only be seen after the read if it came from
    // the stream.
    source->m_MultiThreadedStateMachine = false;
    const std::vector<uint8_t> native = WriteController(*source);
    ClipTest::LoggedMessages log;
    ControllerHolder read;
    switch (GetParam())
    {
    case ReadPath::kNative: EXPECT_EQ(ReadController(*read, native), native.size()); break;
    case ReadPath::kSwapped: {
        const std::vector<uint8_t> swapped = WriteController(*source, true);
        // Guards the test itself: if the writer ignored the swap flag, a reader that ignored it
        // too would pass.
        EXPECT_NE(swapped, native);
        // The result must equal the stream's length; a smaller or larger number means the reader
        // lost step with the writer.
        EXPECT_EQ(ReadController(*read, swapped, true), swapped.size());
        break;
    }
    case ReadPath::kConverting: {
        TypeTree tree;
        MakeTypeTree(*source, tree);
        SafeReadController(*read, native, tree);
        break;
    }
    }
    EXPECT_EQ(log.Count(), 0u);
    ExpectFixtureFields(*read);
    EXPECT_FALSE(read->IsMultiThreadedStateMachine());
    EXPECT_EQ(read->m_ControllerSize, source->m_ControllerSize);
    // A correct size puts the whole constant in the one block reserved for it.
    EXPECT_EQ(read->GetAllocator().GetBlockCount(), 1u);
    // Written in native order whichever path did the reading, so all three are held to the same
    // reference bytes.
    EXPECT_EQ(WriteController(*read), native);
}

INSTANTIATE_TEST_SUITE_P(AllReaders, ControllerRoundTripTest,
                         ::testing::Values(ReadPath::kNative, ReadPath::kSwapped, ReadPath::kConverting));

TEST(ControllerTypeTreeTest, NamesTypesVersionsAndAlignPoints)
{
    // Left without a constant on purpose: the tree describes types, so nodes for layers, states
    // and blend trees are expected although no such record exists.
    ControllerHolder controller;
    TypeTree tree;
    MakeTypeTree(*controller, tree);
    struct Expected
    {
        // Compared in full and exactly as stored, which is why one entry carries the cast text in
        // "(int&)m_LayerBlendingMode".
        const char* name;
        const char* type;
        int version;
        // Whether the node carries kAlignBytesFlag, meaning that padding to a four-byte boundary
        // follows it in the stream. A flag lost here would shift each field read after that node.
        bool alignAfter;
    };
    // The first node of each name, in tree order.
    const Expected table[] = {
        {"Base", "AnimatorController", 5, false},
        {"m_ControllerSize", "unsigned int", 1, false},
        {"m_Controller", "ControllerConstant", 1, false},
        {"m_LayerArray", "vector", 1, false},
        {"m_BodyMask", "HumanPoseMask", 1, false},
        {"word1", "unsigned int", 1, false},
        {"m_SkeletonMask", "OffsetPtr", 1, false},
        {"m_PathHash", "unsigned int", 1, false},
        {"(int&)m_LayerBlendingMode", "int", 1, false},
        {"m_SyncedLayerAffectsTiming", "bool", 1, true},
        {"m_StateConstantArray", "vector", 1, false},
        {"m_BlendTreeConstantIndexArray", "vector", 1, false},
        {"m_LeafInfoArray", "vector", 1, false},
        {"m_IDArray", "vector", 1, false},
        {"m_HasExitTime", "bool", 1, true},
        {"m_CanTransitionToSelf", "bool", 1, true},
        {"m_ConditionMode", "unsigned int", 1, false},
        {"m_Mirror", "bool", 1, true},
        {"m_ChildPositionArray", "vector", 1, false},
        {"m_ChildNeighborListArray", "vector", 1, false},
        {"m_NormalizedBlendValues", "bool", 1, true},
        {"m_IsEntry", "bool", 1, true},
        {"m_Destination", "unsigned int", 1, false},
        {"m_Values", "OffsetPtr", 1, false},
        {"m_ValueArray", "vector", 1, false},
        {"m_DefaultValues", "OffsetPtr", 1, false},
        {"m_BoolValues", "vector", 1, true},
        {"m_PositionValues", "vector", 1, false},
        {"m_TOS", "map", 1, false},
        {"m_AnimationClips", "vector", 1, false},
        {"m_StateMachineBehaviourVectorDescription", "StateMachineBehaviourVectorDescription", 1, false},
        {"m_StateMachineBehaviourRanges", "map", 1, false},
        {"m_StateID", "unsigned int", 1, false},
        {"m_LayerIndex", "int", 1, false},
        {"m_StartIndex", "unsigned int", 1, false},
        {"m_StateMachineBehaviourIndices", "vector", 1, false},
        {"m_StateMachineBehaviours", "vector", 1, true},
        {"m_MultiThreadedStateMachine", "bool", 1, false},
    };
    for (const Expected& expected : table)
    {
        size_t i = 0;
        // The search restarts at node 0 for each entry and stops at the first match. If the name
        // is absent, i ends at NodeCount(), and the assertion below stops the test before
        // NodeAt(i) would go out of range.
        while (i < tree.NodeCount() && NodeName(tree, i) != expected.name)
            ++i;
        ASSERT_LT(i, tree.NodeCount()) << expected.name;
        EXPECT_EQ(NodeType(tree, i), expected.type) << expected.name;
        EXPECT_EQ(tree.NodeAt(i).m_Version, expected.version) << expected.name;
        EXPECT_EQ((tree.NodeAt(i).m_MetaFlag & kAlignBytesFlag) != 0, expected.alignAfter) << expected.name;
    }
    // Counts the nodes whose version is checked in the loop. Without the final comparison with 2,
    // a renamed type would skip the version check and the test would still pass.
    int records = 0;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        const std::string type = NodeType(tree, i);
        if (type == "StateConstant" || type == "BlendTreeNodeConstant")
        {
            EXPECT_EQ(tree.NodeAt(i).m_Version, 2) << type;
            ++records;
        }
        if (type == "unsigned int" || type == "int" || type == "float")
        {
            EXPECT_EQ(tree.NodeAt(i).m_ByteSize, 4) << NodeName(tree, i);
        }
        if (type == "bool")
        {
            EXPECT_EQ(tree.NodeAt(i).m_ByteSize, 1) << NodeName(tree, i);
        }
        if (NodeName(tree, i) == "m_MultiThreadedStateMachine")
        {
            EXPECT_EQ(tree.NodeAt(i).m_MetaFlag & 1u, 1u);
        }
    }
    EXPECT_EQ(records, 2);
}

// The stored layout at the points where a reader would lose step.
TEST(ControllerStoredLayoutTest, PaddingEmptyArraysAndAlwaysPresentRecords)
{
    // Builds the smallest constant that reaches the awkward spots: a bool array that needs
    // padding, null records, and arrays with a count of zero.
    ControllerHolder source;
    mecanim::ControllerConstant& constant = source->NewConstant();
    mecanim::memory::ChainedAllocator& allocator = source->GetAllocator();
    mecanim::ValueArray* defaults = Link(constant.m_DefaultValues, allocator);
    // Three one-byte values end one byte short of a four-byte boundary, so exactly one pad byte
    // must follow. With four bools the test would not see the padding at all.
    Fill(defaults->m_BoolValues, {true, false, true}, allocator);
    // Four different bytes make the stored order visible: the native stream holds them as 4, 3, 2,
    // 1.
    Fill(defaults->m_IntValues, {0x01020304}, allocator);
    constant.m_LayerArray.Resize(1, &allocator);
    mecanim::LayerConstant* layer = Link(constant.m_LayerArray[0], allocator);
    layer->m_StateMachineIndex = 0xFFFFFFFFu; // no skeleton mask in memory at all
    constant.m_StateMachineArray.Resize(1, &allocator);
    mecanim::StateMachineConstant* machine = Link(constant.m_StateMachineArray[0], allocator);
    machine->m_StateConstantArray.Resize(1, &allocator);
    mecanim::StateConstant* state = Link(machine->m_StateConstantArray[0], allocator);
    state->m_BlendTreeConstantArray.Resize(1, &allocator);
    state->m_BlendTreeConstantArray[0].Set(MakeTree(mecanim::kSimple1D, 2, allocator));
    // The state holds no index or leaf entries, and a machine claiming more motion sets than its
    // states have is refused, as the corruption table shows. Zero keeps this constant acceptable.
    machine->m_MotionSetCount = 0;

    const std::vector<uint8_t> bytes = WriteController(*source);
    // Three bools, one pad byte, then the int count 1 and the int.
    const uint8_t boolsThenInts[] = {3, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 4, 3, 2, 1};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(boolsThenInts), std::end(boolsThenInts));
    EXPECT_NE(at, bytes.end());

    ClipTest::LoggedMessages log;
    ControllerHolder read;
    ASSERT_EQ(ReadController(*read, bytes), bytes.size());
    EXPECT_EQ(log.Count(), 0u);
    const mecanim::ControllerConstant* back = read->GetControllerConstant();
    ASSERT_NE(back, nullptr);
    // The source had a null mask, yet a record comes back. The stream has no mark for a null
    // pointer: it holds the record with empty contents, and the reader creates it from that.
    ASSERT_NE(back->m_LayerArray[0]->m_SkeletonMask.Get(), nullptr);
    EXPECT_TRUE(back->m_LayerArray[0]->m_SkeletonMask->m_Data.empty());
    EXPECT_EQ(back->m_LayerArray[0]->m_SkeletonMask->m_Data.data(), nullptr);
    // Count 0 reads as an empty array without storage.
    EXPECT_EQ(back->m_DefaultValues->m_FloatValues.size(), 0u);
    EXPECT_EQ(back->m_DefaultValues->m_FloatValues.data(), nullptr);
    EXPECT_EQ(back->m_StateMachineArray[0]->m_StateConstantArray[0]->m_LeafInfoArray.Get(), nullptr);
    const mecanim::BlendTreeNodeConstant& node =
        *back->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    // A 1D node comes back with all three data records, and only the 1D one has entries. Code that
    // reads a node must therefore go by its blend type or the array sizes, not by which pointer is
    // null.
    ASSERT_NE(node.m_Blend1dData.Get(), nullptr);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray.size(), 2u);
    ASSERT_NE(node.m_Blend2dData.Get(), nullptr);
    EXPECT_TRUE(node.m_Blend2dData->m_ChildPositionArray.empty());
    ASSERT_NE(node.m_BlendDirectData.Get(), nullptr);
    EXPECT_TRUE(node.m_BlendDirectData->m_ChildBlendEventIDArray.empty());
    // Never linked in the source either, so this is the same rule at the top level of the
    // constant.
    EXPECT_EQ(back->m_Values.IsNull(), false);
}

// Older stored shapes, written through stand-in types under the stored type names.
struct SafeReadTestStored
{
    // Tree and bytes are a pair: the converting reader walks the bytes by the tree's layout, so a
    // tree whose fields differ from those written would misread everything after the first
    // difference.
    TypeTree tree;
    std::vector<uint8_t> bytes;
};

// Thresholds sit directly in the node here, where the current type keeps them in its 1D data
// record. GetTypeString returns the current type's name so that the reader takes the stored data
// for the same type.
struct OldBlendNode
{
    uint32_t m_BlendType = 0;
    uint32_t m_BlendEventID = 102;
    uint32_t m_BlendEventYID = 0xFFFFFFFFu;
    std::vector<uint32_t> m_ChildIndices{1, 2, 3};
    std::vector<float> m_ChildThresholdArray{-1.0f, 0.0f, 2.5f};
    uint32_t m_ClipID = 0xFFFFFFFFu;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TF> void Transfer(TF& transfer)
    {
        // The current node type is at version 2, so a stored 1 is what sends the reader down the
        // conversion path.
        transfer.SetVersion(1);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        transfer.Transfer(m_ChildIndices, "m_ChildIndices");
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
        transfer.Transfer(m_ClipID, "m_ClipID");
    }
};

// Tree and bytes both come from the type's own Transfer, so they agree on names and order by
// construction. It also serves current types, as the StateConstant test shows.
template <class Old> SafeReadTestStored StoreOld(Old& old)
{
    SafeReadTestStored stored;
    GenerateTypeTree(old, stored.tree);
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer;
    transfer.SetupWrite(writer);
    transfer.Transfer(old, "Base");
    // Has to come before the blocks are collected, so that the writer holds the finished stream.
    transfer.CompleteWriting();
    stored.bytes = ClipTest::CollectBlocks(writer);
    return stored;
}

// Reads a single record instead of a whole controller. The record's arrays and linked records live
// in the allocator passed in, so that allocator must outlive the record.
template <class T> void SafeReadRecord(const SafeReadTestStored& stored, T& record, mecanim::memory::Allocator& allocator)
{
    mecanim::BlobAllocatorScope scope(&allocator);
    std::vector<uint8_t> copy(stored.bytes);
    // One byte more than the data, with the two sizes passed separately: 40 stored bytes give a
    // data length of 40 in a block of 41. The vector is thus never empty and data() never null.
    copy.resize(stored.bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(), 0);
    transfer.Transfer(record, "Base");
    transfer.EndReadObject();
}

TEST(ControllerConversionTest, VersionOneNodeMovesItsThresholdsIntoTheOneDimensionalData)
{
    OldBlendNode old;
    const SafeReadTestStored stored = StoreOld(old);
    // Declared before the node so that it is destroyed after it; the node's arrays point into its
    // memory.
    mecanim::memory::ChainedAllocator allocator;
    mecanim::BlendTreeNodeConstant node;
    SafeReadRecord(stored, node, allocator);
    EXPECT_EQ(node.m_ChildIndices.size(), 3u);
    ASSERT_NE(node.m_Blend1dData.Get(), nullptr);
    ASSERT_EQ(node.m_Blend1dData->m_ChildThresholdArray.size(), 3u);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[0], -1.0f);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[2], 2.5f);
    EXPECT_EQ(node.m_Blend2dData.Get(), nullptr); // not stored, no record
}

TEST(ControllerConversionTest, VersionOneStateDropsItsCycleOffset)
{
    mecanim::memory::ChainedAllocator allocator;
    mecanim::StateConstant source;
    source.m_CycleOffset = 0.25f;
    // Must survive under both versions, which shows that the conversion drops the cycle offset
    // alone and not the whole record.
    source.m_Speed = 2;
    const SafeReadTestStored current = StoreOld(source);
    // The same bytes are read twice. Version 2 is the control and keeps 0.25; under version 1 the
    // field is still in the stream but the result must be 0.
    for (int version : {2, 1})
    {
        SafeReadTestStored stored;
        stored.bytes = current.bytes;
        GenerateTypeTree(source, stored.tree);
        // Node 0 is the record itself, and its version is what the reader's conversion looks at.
        // NodeAt gives const access, hence the cast.
        const_cast<TypeTreeNode&>(stored.tree.NodeAt(0)).m_Version = SInt16(version);
        mecanim::StateConstant state;
        SafeReadRecord(stored, state, allocator);
        EXPECT_EQ(state.m_Speed, 2.0f);
        EXPECT_EQ(state.m_CycleOffset, version == 1 ? 0.0f : 0.25f) << version;
    }
}

// A version 4 controller: its constant under the older layer name, behaviours in "m_Behaviours".
struct OldConstant
{
    // Only the array's name is old; its elements are current layer records. The constant's other
    // arrays are absent from this stored shape.
    mecanim::BlobArray<mecanim::OffsetPtr<mecanim::LayerConstant>> m_HumanLayerArray;
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TF> void Transfer(TF& transfer) { transfer.Transfer(m_HumanLayerArray, "m_HumanLayerArray"); }
};

struct OldBehaviourInfo
{
    // Declared first although it is stored second: the braces in OldController fill the first
    // member, so {PPtr<MonoBehaviour>(78)} sets the behaviour and leaves the state ID at 9.
    // Swapping the members would break that list.
    PPtr<MonoBehaviour> m_Behaviour;
    uint32_t m_StateID = 9;
    static const char* GetTypeString() { return "StateMachineBehaviourInfo"; }
    template <class TF> void Transfer(TF& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_Behaviour, "m_Behaviour");
    }
};

struct OldController
{
    uint32_t m_ControllerSize = 512;
    OldConstant m_Controller;
    std::vector<PPtr<AnimationClip>> m_AnimationClips;
    // IDs 77, 78 and 79 run across both lists, so the merged result shows whether the older list
    // was appended after this one, and in its own order.
    std::vector<PPtr<MonoBehaviour>> m_StateMachineBehaviours{PPtr<MonoBehaviour>(77)};
    std::vector<OldBehaviourInfo> m_Behaviours{{PPtr<MonoBehaviour>(78)}, {PPtr<MonoBehaviour>(79)}};
    static const char* GetTypeString() { return "AnimatorController"; }
    template <class TF> void Transfer(TF& transfer)
    {
        // One below the current version 5, which marks m_Behaviours as a field to be converted.
        transfer.SetVersion(4);
        transfer.Transfer(m_ControllerSize, "m_ControllerSize");
        transfer.Transfer(m_Controller, "m_Controller");
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
        transfer.Transfer(m_Behaviours, "m_Behaviours");
    }
};

TEST(ControllerConversionTest, VersionFourAppendsItsBehavioursAndLayersReadUnderTheirOldName)
{
    mecanim::memory::ChainedAllocator allocator;
    OldController old;
    old.m_Controller.m_HumanLayerArray.Resize(1, &allocator);
    mecanim::LayerConstant* layer = Link(old.m_Controller.m_HumanLayerArray[0], allocator);
    // No state machine is stored, so an ordinary index such as 0 would name one that does not
    // exist.
    layer->m_StateMachineIndex = 0xFFFFFFFFu;
    layer->m_DefaultWeight = 0.5f;
    SafeReadTestStored stored;
    {
        // Ends before the read below, which puts the new constant into the controller's own
        // allocator.
        mecanim::BlobAllocatorScope scope(&allocator);
        stored = StoreOld(old);
    }
    ClipTest::LoggedMessages log;
    ControllerHolder read;
    SafeReadController(*read, stored.bytes, stored.tree);
    EXPECT_EQ(log.Count(), 0u);
    ASSERT_EQ(read->m_StateMachineBehaviours.size(), 3u);
    EXPECT_EQ(read->m_StateMachineBehaviours[0].GetInstanceID(), 77);
    EXPECT_EQ(read->m_StateMachineBehaviours[1].GetInstanceID(), 78);
    EXPECT_EQ(read->m_StateMachineBehaviours[2].GetInstanceID(), 79);
    // The old entries carry state ID 9, but the conversion moves only the behaviours and makes no
    // ranges from those IDs.
    EXPECT_TRUE(read->m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.empty());
    EXPECT_TRUE(read->IsMultiThreadedStateMachine()); // not stored: the new object's value
    const mecanim::ControllerConstant* constant = read->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    ASSERT_EQ(constant->m_LayerArray.size(), 1u);
    EXPECT_EQ(constant->m_LayerArray[0]->m_DefaultWeight, 0.5f);
}

TEST(ControllerAssetTest, StringsDependenciesAndDestruction)
{
    ControllerHolder controller;
    FillFixtureConstant(*controller);
    EXPECT_EQ(controller->GetStringForID(1002), "Aim");
    EXPECT_EQ(controller->GetStringForID(4242), "");
    mecanim::memory::ChainedAllocator allocator;
    EXPECT_EQ(controller->BuildControllerForClip(nullptr, allocator), nullptr);

    ClipTest::ClipHolder first;
    ClipTest::ClipHolder second;
    // The fixture's nine clip references go first, so that the entry counts below depend only on
    // the three added here.
    controller->m_AnimationClips.clear();
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(first->GetInstanceID()));
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(second->GetInstanceID()));
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(987654)); // never resolves
    controller->AfterLoad(0);
    // Run twice on purpose: the list is rebuilt and not extended, so it stays at 2 entries instead
    // of 4. The unresolved reference adds none.
    controller->AfterLoad(0);
    EXPECT_EQ(controller->GetClipUserList().GetEntryCount(), 2u);
    EXPECT_EQ(first->GetUserList().GetEntryCount(), 1u);

    // Two users hear a clip change, and hear it again before the controller goes.
    ControllerProbe* users[2];
    // Raw pointers owned by this test; they are destroyed by hand in its last loop.
    for (ControllerProbe*& user : users)
        user = static_cast<ControllerProbe*>(
            Object::Produce(ControllerProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    UserListNode nodes[2] = {UserListNode(users[0]), UserListNode(users[1])};
    for (UserListNode& node : nodes)
        node.SetTarget(controller->GetUserList());
    // The message takes two hops: the clip tells the controller, which AfterLoad put in the clip's
    // user list, and the controller passes it on to both probes.
    first->NotifyUsers(kDidModifyMotion);
    EXPECT_EQ(users[0]->m_ControllerChanges, 1);
    EXPECT_EQ(users[1]->m_ControllerChanges, 1);
    // Users are told once more, taking each count from 1 to 2, before the links are dropped.
    // Afterwards the object still exists but is empty, and the clip no longer lists it.
    controller->PrepareForDestroy();
    EXPECT_EQ(users[0]->m_ControllerChanges, 2);
    EXPECT_EQ(users[1]->m_ControllerChanges, 2);
    EXPECT_EQ(controller->GetControllerConstant(), nullptr);
    EXPECT_TRUE(controller->m_TOS.empty());
    EXPECT_TRUE(controller->m_AnimationClips.empty());
    EXPECT_TRUE(controller->IsMultiThreadedStateMachine());
    EXPECT_EQ(controller->GetAllocator().GetBlockCount(), 0u);
    EXPECT_EQ(controller->GetUserList().GetEntryCount(), 0u);
    EXPECT_EQ(first->GetUserList().GetEntryCount(), 0u);
    // The nodes keep pointers to the probes, so they are cleared before the probes are destroyed.
    for (UserListNode& node : nodes)
        node.Clear();
    for (ControllerProbe* user : users)
        DestroySingleObject(user);
}

TEST(ControllerAssetTest, BehaviourRangesAreOrderedAndReadSorted)
{
    using mecanim::StateKey;
    // Keys order by state ID first and layer index second. The ID compares as unsigned, as a
    // signed 0x80000005 would be negative and sort before 5; the layer is signed, so -1 comes
    // before 0.
    EXPECT_TRUE((StateKey{5, -1} < StateKey{5, 0}));
    EXPECT_TRUE((StateKey{5, 0} < StateKey{0x80000005u, -7}));
    EXPECT_FALSE((StateKey{0x80000005u, -7} < StateKey{5, -1}));

    ControllerHolder source;
    FillFixtureConstant(*source);
    auto& ranges = source->m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges;
    // Added in exactly the reverse of key order, so the read has to reorder all three. Each range
    // keeps its start index with its key: after sorting, the starts run 0, 1, 2.
    ranges.push_back({StateKey{0x80000005u, -7}, mecanim::StateRange{2, 1}});
    ranges.push_back({StateKey{5, 0}, mecanim::StateRange{1, 1}});
    ranges.push_back({StateKey{5, -1}, mecanim::StateRange{0, 1}});
    auto& indices = source->m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices;
    // One index and one behaviour for each range, so the starts 0 to 2 all point at existing
    // entries.
    for (uint32_t i = 0; i < 3; ++i)
    {
        indices.push_back(i);
        source->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(int32_t(60 + i)));
    }
    ControllerHolder read;
    const std::vector<uint8_t> bytes = WriteController(*source);
    ASSERT_EQ(ReadController(*read, bytes), bytes.size());
    const auto& back = read->GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourRanges;
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE((back[0].first == StateKey{5, -1}));
    EXPECT_TRUE((back[1].first == StateKey{5, 0}));
    EXPECT_TRUE((back[2].first == StateKey{0x80000005u, -7}));
    // The lookup belongs to the sorted list: it must find the middle key and give null for a state
    // that has no range.
    const mecanim::StateRange* found = read->GetStateMachineBehaviourVectorDescription()->Find(StateKey{5, 0});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_StartIndex, 1u);
    EXPECT_EQ(read->GetStateMachineBehaviourVectorDescription()->Find(StateKey{6, 0}), nullptr);
    // A sorted stream reads unchanged.
    EXPECT_EQ(WriteController(*read), WriteController(*read));
    ControllerHolder again;
    const std::vector<uint8_t> sorted = WriteController(*read);
    ReadController(*again, sorted);
    EXPECT_EQ(WriteController(*again), sorted);
}

// One table row: a label and a change to make to a freshly filled fixture.
struct Corruption
{
    const char* what;
    void (*apply)(AnimatorController&);
};

// Each row breaks one rule in an otherwise sound fixture, so a refusal has a single cause. Several
// values are the first invalid one, which catches an off-by-one check: motion set 2 of 2, default
// state 3 of 3, clip offset 9 of 9.
const Corruption kCorruptions[] = {
    {"layer names state machine 3 of 1",
     [](AnimatorController& c) { c.GetControllerConstant()->m_LayerArray[1]->m_StateMachineIndex = 3; }},
    {"layer motion set past the machine's count",
     [](AnimatorController& c) { c.GetControllerConstant()->m_LayerArray[1]->m_StateMachineMotionSetIndex = 2; }},
    {"destination 5 among 3 states",
     [](AnimatorController& c) {
         Machine(c).m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 5;
     }},
    {"any-state destination past the selectors",
     [](AnimatorController& c) { Machine(c).m_AnyStateTransitionConstantArray[0]->m_DestinationState = 30002; }},
    {"entry destination past the states",
     [](AnimatorController& c) {
         Machine(c).m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 3;
     }},
    {"default state past the states",
     [](AnimatorController& c) { const_cast<mecanim::StateMachineConstant&>(Machine(c)).m_DefaultState = 3; }},
    {"child index past the nodes",
     [](AnimatorController& c) {
         Machine(c).m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[1] = 3;
     }},
    {"1D thresholds of another count",
     [](AnimatorController& c) {
         auto& node = *Machine(c).m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
         // Only the thresholds shrink and the child list stays, so their counts disagree. The
         // storage comes from the controller's allocator because that is where the constant lives.
         node.m_Blend1dData->m_ChildThresholdArray.Resize(1, &c.GetAllocator());
     }},
    {"2D pair arrays not n x n",
     [](AnimatorController& c) {
         auto& node = *Machine(c).m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
         // With three children the array needs 9 entries. A size of 3 equals the child count, so a
         // check against n instead of n x n would let it through.
         node.m_Blend2dData->m_ChildPairAvgMagInvArray.Resize(3, &c.GetAllocator());
     }},
    {"tree index past the trees",
     [](AnimatorController& c) { Machine(c).m_StateConstantArray[0]->m_BlendTreeConstantIndexArray.Get()[0] = 1; }},
    {"leaf clips past the clip list",
     [](AnimatorController& c) { Machine(c).m_StateConstantArray[2]->m_LeafInfoArray.Get()[1].m_IndexOffset = 9; }},
    {"m_Index past its kind",
     [](AnimatorController& c) { c.GetControllerConstant()->m_Values->m_ValueArray[4].m_Index = 1; }},
    {"state motion sets short of the machine's",
     [](AnimatorController& c) { const_cast<mecanim::StateMachineConstant&>(Machine(c)).m_MotionSetCount = 3; }},
    {"controller size 2^31", [](AnimatorController& c) { c.m_ControllerSize = 0x80000000u; }},
};

class ControllerRefusalTest : public ::testing::TestWithParam<Corruption>
{
};

// The damage is made before writing, so the stream itself is well formed and only a value is
// wrong. That is why the whole stream can still be consumed after the refusal.
TEST_P(ControllerRefusalTest, CorruptConstantIsRefusedOnceAndTheRestReads)
{
    ControllerHolder source;
    FillFixtureConstant(*source);
    GetParam().apply(*source);
    const std::vector<uint8_t> bytes = WriteController(*source);
    for (bool swapped : {false, true})
    {
        const std::vector<uint8_t> stored = swapped ? WriteController(*source, true) : bytes;
        // A new log for each pass, so "exactly once" is counted per read and not over both byte
        // orders.
        ClipTest::LoggedMessages log;
        ControllerHolder read;
        // The refused constant must still be read to its end, or the names and clips stored after
        // it would be taken from the wrong offset.
        EXPECT_EQ(ReadController(*read, stored, swapped), stored.size());
        EXPECT_EQ(log.CountContaining(kRefusal), 1u);
        EXPECT_EQ(log.CountContaining("AnimatorController 'Fixture'"), 1u);
        EXPECT_EQ(read->GetControllerConstant(), nullptr);
        // Refusing also gives back the memory already filled, so no half-read constant stays
        // behind.
        EXPECT_EQ(read->GetAllocator().GetBlockCount(), 0u);
        // The rest of the object is read and the asset stays usable.
        EXPECT_EQ(read->GetStringForID(1000), "Idle");
        EXPECT_EQ(read->m_AnimationClips.size(), 9u);
        // Must cope with a controller that has no constant, since a refused asset still goes
        // through loading.
        read->AfterLoad(0);
        EXPECT_EQ(read->GetClipUserList().GetEntryCount(), 0u);
    }
    TypeTree tree;
    MakeTypeTree(*source, tree);
    ClipTest::LoggedMessages log;
    ControllerHolder read;
    // The converting reader fills the constant by another route, so it needs its own proof that
    // the same check runs at the end.
    SafeReadController(*read, bytes, tree);
    EXPECT_EQ(log.CountContaining(kRefusal), 1u);
    EXPECT_EQ(read->GetControllerConstant(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, ControllerRefusalTest, ::testing::ValuesIn(kCorruptions));

TEST(ControllerRefusalTest, StateArraysOfDifferentCountsAreRefused)
{
    // In memory a state's index and leaf arrays are bare pointers under one shared count, so
    // differing counts can only be made by patching the stream.
    ControllerHolder source;
    FillFixtureConstant(*source);
    std::vector<uint8_t> bytes = WriteController(*source);
    // The first state's index array count (2) followed by its entries 0 and -1: store count 1.
    const uint8_t pattern[] = {2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(at, bytes.end());
    // Count 1 and the -1 entry taken for the leaf count: the two counts then disagree.
    *at = 1;
    ClipTest::LoggedMessages log;
    ControllerHolder read;
    // The consumed size is not compared here: after the patch the reader is out of step, and where
    // it stops says nothing useful.
    ReadController(*read, bytes);
    EXPECT_EQ(log.CountContaining(kRefusal), 1u);
    EXPECT_EQ(read->GetControllerConstant(), nullptr);
}

TEST(ControllerRefusalTest, TruncatedStreamsNeverCrash)
{
    ControllerHolder source;
    FillFixtureConstant(*source);
    const std::vector<uint8_t> bytes = WriteController(*source);
    // Seven shares no factor with four, so the cuts fall at each position within a four-byte
    // field: 0, 7, 14 and 21 leave remainders 0, 3, 2 and 1. The first pass reads an empty stream.
    for (size_t size = 0; size < bytes.size(); size += 7)
    {
        ClipTest::LoggedMessages log;
        ControllerHolder read;
        ReadController(*read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(size)));
        // A cut may leave no constant or a complete one, and both are accepted; what must not
        // survive is a constant that fails the check.
        if (const mecanim::ControllerConstant* constant = read->GetControllerConstant())
        {
            // Checked against the clips this read really produced, not the fixture's nine, because
            // leaf entries index into that list.
            EXPECT_TRUE(mecanim::IsControllerConstantSound(*constant, uint32_t(read->m_AnimationClips.size())));
        }
    }
}
} // namespace

namespace
{
class ControllerReferenceRecorder : public GenerateIDFunctor
{
public:
    // Adding 100 makes a remapped ID easy to tell from the original: 6 becomes 106 only if the
    // result is written back.
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        // Kept in call order and with repeats, so the comparison covers the order of visits and a
        // reference visited twice.
        m_Seen.push_back(oldInstanceID);
        return oldInstanceID + 100;
    }
    std::vector<SInt32> m_Seen;
};

// The clips, then the behaviours; the constant holds no references and is left alone.
TEST(ControllerAssetTest, RemapperVisitsClipsThenBehaviours)
{
    // The functor is called in both modes; the flag only decides whether its result replaces the
    // stored reference.
    for (bool writeBack : {false, true})
    {
        ControllerHolder controller;
        FillFixtureConstant(*controller);
        controller->m_AnimationClips.clear();
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(5));
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(6));
        controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(7));
        // Taken after the references are set and before the transfer, so the later comparison
        // covers the entire object, constant included.
        const std::vector<uint8_t> before = WriteController(*controller);
        ControllerReferenceRecorder recorder;
        RemapPPtrTransfer transfer(0, writeBack);
        // The transfer gets a pointer to the recorder, which is declared first and therefore
        // outlives it.
        transfer.SetGenerateIDFunctor(&recorder);
        controller->TransferRemapPPtr(transfer);
        const std::vector<SInt32> expected = {5, 6, 7};
        EXPECT_EQ(recorder.m_Seen, expected);
        EXPECT_EQ(controller->m_AnimationClips[1].GetInstanceID(), writeBack ? 106 : 6);
        EXPECT_EQ(controller->m_StateMachineBehaviours[0].GetInstanceID(), writeBack ? 107 : 7);
        if (!writeBack)
        {
            EXPECT_EQ(WriteController(*controller), before);
        }
    }
}
} // namespace
