// Transform: scale kinds, re-parenting with its notifications, sibling order, load-time repair and
// the loops that must survive handlers which change the child list under them.

#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using SceneTest::Event;
using SceneTest::Events;
using SceneTest::Logged;

// Adds transform helpers to the scene fixture. The message helpers read the shared event log, so a
// test clears Events() right before the step it wants to measure.
class TransformTest : public SceneTest::SceneFixture
{
protected:
    Transform& MakeTransform(const char* name = "T") { return MakeGameObject(name).GetTransform(); }

    // Instance IDs of the components that received the message, in order.
    static std::vector<int32_t> Receivers(const MessageIdentifier& message)
    {
        // Keeps log order and repeats: a component told twice appears twice, which is what
        // CountReceived relies on to tell one delivery from two.
        std::vector<int32_t> out;
        for (const Event& e : EventsOf(Event::kMessage))
            if (e.value == message.messageID)
                out.push_back(e.instanceID);
        return out;
    }
    static int CountReceived(const MessageIdentifier& message, int32_t instanceID)
    {
        int n = 0;
        for (int32_t id : Receivers(message))
            n += id == instanceID ? 1 : 0;
        return n;
    }
};

// Masks of "OnTransformChanged" as the probes saw them.
std::vector<int>& SeenMasks()
{
    // Lives for the whole process, so masks from an earlier test stay in it until someone clears
    // it.
    static std::vector<int> masks;
    return masks;
}
// Probe callback that keeps the payload of kTransformChanged and ignores other messages, so father
// notifications sent by the same operation do not end up among the masks.
void RecordMask(Component&, int messageIndex, MessageData& data)
{
    if (messageIndex == kTransformChanged.messageID)
        SeenMasks().push_back(int(data.data));
}

struct ScaleKindCase
{
    Vector3f scale;
    int kind;
};

class ScaleKindTest : public ::testing::TestWithParam<ScaleKindCase>
{
};

TEST_P(ScaleKindTest, Classifies)
{
    // This suite does not use the scene fixture, so the allocators have to be set up here before
    // the transform is constructed.
    InitializeMainThreadAllocators();
    Transform t(kMemBaseObject, kCreateObjectDefault);
    t.Reset();
    t.SetLocalScale(GetParam().scale);
    EXPECT_EQ(GetParam().kind, int(t.GetScaleKind()));
}

// Small deviations count as no scale: 1.00005 gives 0. In the last case neighbouring components
// differ by 0.00009 while z is 0.00018 away from x, and the kind is still 0; a stricter comparison
// of z against x or 1 would change that. Three equal negative components give 6, not uniform.
INSTANTIATE_TEST_SUITE_P(Kinds, ScaleKindTest,
                         ::testing::Values(ScaleKindCase{Vector3f(1.00005f, 1, 1), 0}, ScaleKindCase{Vector3f(2, 2, 2), 1},
                                           ScaleKindCase{Vector3f(1, 2, 1), 2}, ScaleKindCase{Vector3f(-1, -1, -1), 6},
                                           ScaleKindCase{Vector3f(-1, 1, 1), 6},
                                           ScaleKindCase{Vector3f(1, 1.00009f, 1.00018f), 0}));

// One SetParent mode with the exact change mask the moved child must receive.
struct ReparentCase
{
    const char* name;
    SetParentMode mode;
    int mask;
};

class SetParentTest : public TransformTest, public ::testing::WithParamInterface<ReparentCase>
{
};

TEST_P(SetParentTest, SendsItsMaskAndTellsBothFathersOnce)
{
    GameObject& oldFather = MakeGameObject("Old");
    GameObject& newFather = MakeGameObject("New");
    GameObject& child = MakeGameObject("Child");
    // MessageProbe on both fathers records the child list messages, while TransformChangeProbe on
    // the child records the change mask.
    Component& oldProbe = AddComponent(oldFather, MessageProbe::kClassID);
    Component& newProbe = AddComponent(newFather, MessageProbe::kClassID);
    AddComponent(child, TransformChangeProbe::kClassID);
    Transform& c = child.GetTransform();
    Transform& o = oldFather.GetTransform();
    Transform& n = newFather.GetTransform();
    o.SetLocalPosition(Vector3f(1, 2, 3));
    n.SetLocalPosition(Vector3f(-4, 0, 1));
    n.SetLocalEulerAngles(Vector3f(0, 90, 0));
    n.SetLocalScale(Vector3f(2, 2, 2));
    // Puts the child under the old father first, so that the call being tested has two fathers to
    // notify.
    ASSERT_TRUE(c.SetParent(&o, kParentKeepLocal));
    c.SetLocalPosition(Vector3f(0, 1, 0));
    const Vector3f worldBefore = c.GetPosition();
    const Vector3f localBefore = c.GetLocalPosition();

    // Cleared only now, and the callback installed only now, so the messages of the setup above
    // are not counted.
    Events().clear();
    SeenMasks().clear();
    SceneTest::SetProbeCallback(&RecordMask);
    ASSERT_TRUE(c.SetParent(&n, GetParam().mode));

    // Fatal on a mismatch, because the next line indexes the list.
    ASSERT_EQ(1u, SeenMasks().size());
    EXPECT_EQ(GetParam().mask, SeenMasks()[0]);
    EXPECT_EQ(1, CountReceived(kTransformChildrenChanged, oldProbe.GetInstanceID()));
    EXPECT_EQ(1, CountReceived(kTransformChildrenChanged, newProbe.GetInstanceID()));
    EXPECT_EQ(&n, c.GetParent());
    EXPECT_EQ(0u, o.GetChildrenCount());
    ASSERT_EQ(1u, n.GetChildrenCount());
    if (GetParam().mode == kParentKeepWorld)
    {
        // The world position (1, 3, 3) has to be rebuilt from a new local one under a turned and
        // scaled father, so it is compared with a tolerance.
        const Vector3f worldAfter = c.GetPosition();
        EXPECT_NEAR(worldBefore.x, worldAfter.x, 1e-5f);
        EXPECT_NEAR(worldBefore.y, worldAfter.y, 1e-5f);
        EXPECT_NEAR(worldBefore.z, worldAfter.z, 1e-5f);
        // World scale 1 under a father scaled by 2 needs a local scale of 1/2.
        EXPECT_NEAR(0.5f, c.GetLocalScale().x, 1e-5f);
    }
    else
        EXPECT_EQ(localBefore, c.GetLocalPosition());
}

// 0x2b is 0x20 together with 0x0b, the mask a child gets when its father's scale changes. Keeping
// the world placement leaves 0x20 alone.
INSTANTIATE_TEST_SUITE_P(Modes, SetParentTest,
                         ::testing::Values(ReparentCase{"KeepWorld", kParentKeepWorld, 0x20},
                                           ReparentCase{"KeepLocal", kParentKeepLocal, 0x2b}),
                         [](const ::testing::TestParamInfo<ReparentCase>& info) { return std::string(info.param.name); });

TEST_F(TransformTest, SetParentRefusesCyclesAndAcceptsTheCurrentFatherSilently)
{
    Transform& a = MakeTransform("A");
    Transform& b = MakeTransform("B");
    Transform& c = MakeTransform("C");
    ASSERT_TRUE(b.SetParent(&a));
    ASSERT_TRUE(c.SetParent(&b));
    Events().clear();
    // C is a grandchild of A, so accepting this would close a loop. The next call is the shortest
    // such loop, a transform as its own father.
    EXPECT_FALSE(a.SetParent(&c));
    EXPECT_FALSE(a.SetParent(&a));
    EXPECT_EQ(nullptr, a.GetParent());
    // Asking for the father it already has is a success, not a refusal, so callers need not test
    // for it first.
    EXPECT_TRUE(c.SetParent(&b));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(&a, c.GetRoot());
    // Depth counts the steps up to the root: C to B to A is 2, and a root has 0.
    EXPECT_EQ(2, c.GetDepth());
}

TEST_F(TransformTest, SetParentDuringADeactivationPassIsRefusedWithTheText)
{
    GameObject& father = MakeGameObject("Father");
    GameObject& child = MakeGameObject("Child");
    AddComponent(child, MessageProbe::kClassID);
    ASSERT_TRUE(child.GetTransform().SetParent(&father.GetTransform()));
    child.Activate();
    father.Activate();
    // Static because the callback below captures nothing and can reach the result only through
    // static storage.
    static bool s_Result;
    // Starts as true, so the false expected later also proves that the callback ran.
    s_Result = true;
    SceneTest::DeactivateCallbackSlot() = [](Component& component, int) {
        // Runs from inside father.Deactivate(), while the pass is still going through the
        // hierarchy; detaching the child here would change the child list under it.
        s_Result = component.GetTransform().SetParent(nullptr);
    };
    father.Deactivate();
    EXPECT_FALSE(s_Result);
    EXPECT_EQ(1, CountLogged("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(&father.GetTransform(), child.GetTransform().GetParent());
}

TEST_F(TransformTest, ChangesReachChildrenWithThePositionBitAndRepeatsSendNothing)
{
    GameObject& father = MakeGameObject("Father");
    GameObject& child = MakeGameObject("Child");
    AddComponent(child, TransformChangeProbe::kClassID);
    ASSERT_TRUE(child.GetTransform().SetParent(&father.GetTransform()));
    Transform& f = father.GetTransform();
    SceneTest::SetProbeCallback(&RecordMask);

    // A change made on the father and the masks the child must see because of it. An empty list
    // means that the child hears nothing.
    struct Step
    {
        std::function<void()> change;
        std::vector<int> masks;
    };
    // The steps run in order on the same father and build on each other: the second repeats the
    // rotation of the first, and the third passes its negated quaternion, which is the same
    // rotation. The father's rotation arrives as 0x03, with bit 0x01 added because turning a
    // father also moves its children. SetLocalPositionIfChanged sends the child nothing by itself;
    // the explicit SendChangedToChildren after it delivers 0x01.
    const Step steps[] = {
        {[&] { f.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f)); }, {0x03}},
        {[&] { f.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f)); }, {}},
        {[&] { f.SetLocalRotationIfChanged(Quaternionf(0, -0.6f, 0, -0.8f)); }, {}},
        {[&] { f.SetLocalScale(Vector3f(2, 1, 1)); }, {0x0b}},
        {[&] { f.SetLocalPositionIfChanged(Vector3f(1, 0, 0)); }, {}},
        {[&] { f.SendChangedToChildren(); }, {0x01}},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SeenMasks().clear();
        // The flag stays set until it is cleared, so without this a silent step would inherit it
        // from the step before.
        child.GetTransform().SetChangedFlag(false);
        steps[i].change();
        EXPECT_EQ(steps[i].masks, SeenMasks()) << "step " << i;
        EXPECT_EQ(!steps[i].masks.empty(), child.GetTransform().GetChangedFlag()) << "step " << i;
    }
}

TEST_F(TransformTest, SiblingIndexClampsAndTheCurrentIndexSendsNothing)
{
    Transform& father = MakeTransform("Father");
    GameObject& first = MakeGameObject("First");
    // Only the moved child carries this probe, so the single receiver expected at the end is that
    // child, told once.
    AddComponent(first, TransformChangeProbe::kClassID);
    Transform& a = first.GetTransform();
    Transform& b = MakeTransform("B");
    Transform& c = MakeTransform("C");
    for (Transform* t : {&a, &b, &c})
        ASSERT_TRUE(t->SetParent(&father));
    Events().clear();
    a.SetSiblingIndex(0);
    EXPECT_TRUE(Events().empty());
    // 100 is cut to the last index, 2 of three children. The others close the gap, so the order a,
    // b, c becomes b, c, a.
    a.SetSiblingIndex(100);
    EXPECT_EQ(2, a.GetSiblingIndex());
    EXPECT_EQ(&b, &father.GetChild(0));
    EXPECT_EQ(&c, &father.GetChild(1));
    EXPECT_EQ(1u, Receivers(kTransformChanged).size());
}

TEST_F(TransformTest, FindByPath)
{
    Transform& root = MakeTransform("Root");
    // Two siblings share a name on purpose, and their order under the root is the order of the
    // SetParent calls below.
    Transform& first = MakeTransform("Arm");
    Transform& second = MakeTransform("Arm");
    Transform& hand = MakeTransform("Hand");
    ASSERT_TRUE(first.SetParent(&root));
    ASSERT_TRUE(second.SetParent(&root));
    ASSERT_TRUE(hand.SetParent(&second));
    EXPECT_EQ(&root, root.FindByPath("", false));
    // A root has no father to step up to, so the path fails instead of stopping at the root.
    EXPECT_EQ(nullptr, root.FindByPath("..", false));
    // The first Arm has no Hand, so the search must go on to the next sibling of that name and not
    // give up at the first match.
    EXPECT_EQ(&hand, root.FindByPath("Arm/Hand", false));
    EXPECT_EQ(&first, root.FindByPath("Arm", false));
    EXPECT_EQ(&root, hand.FindByPath("../..", false));
    // Names must match in full; a prefix of Arm is not enough.
    EXPECT_EQ(nullptr, root.FindByPath("Ar", false));
}

// Stream round trip of a Transform with one stored float replaced.
TEST_F(TransformTest, NonFiniteStoredScaleLoadsAsZeroAndNonUniform)
{
    Transform& written = static_cast<Transform&>(MakeComponent(Transform::kClassID));
    // A value that a float holds exactly, so it still compares equal after the round trip, and
    // that differs from the other scale components, which are 1.
    constexpr float kMarker = 7.25f;
    written.SetLocalScale(Vector3f(kMarker, 1, 1));
    BlockMemoryCacheWriter memory(kMemSerialization);
    StreamWriteTransfer writer(0);
    writer.SetupWrite(memory);
    written.TransferStreamWrite(writer);
    ASSERT_TRUE(writer.CompleteWriting());
    // One byte longer than the data. The loops below allow for it, and the reader is given the
    // length without it.
    std::vector<uint8_t> bytes(memory.FileLength() + 1);
    // The writer keeps its data in fixed-size blocks; the quotient picks the block and the
    // remainder the byte in it, which joins them into one contiguous buffer.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = memory.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    bool patched = false;
    // Tries every byte offset, so the test does not depend on where the scale is stored. The last
    // window ends exactly at the data length, short of the spare byte.
    for (size_t i = 0; i + 4 < bytes.size() && !patched; ++i)
    {
        float f;
        // Copied out because an arbitrary offset need not be aligned for a float.
        std::memcpy(&f, &bytes[i], 4);
        if (f == kMarker)
        {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            std::memcpy(&bytes[i], &nan, 4);
            patched = true;
        }
    }
    // If the marker was not found, the rest would load an unpatched scale and say nothing about
    // NaN.
    ASSERT_TRUE(patched);

    Transform& read = static_cast<Transform&>(MakeComponent(Transform::kClassID));
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
    StreamReadTransfer reader(0);
    reader.SetupRead(cacher, 0, bytes.size() - 1);
    read.TransferStreamRead(reader);
    reader.EndRead();
    // The checks below hold after the whole sequence of reading, CheckConsistency and AfterLoad,
    // so the kind must match the repaired scale and not the stored one.
    read.CheckConsistency();
    read.AfterLoad(0);
    // NaN compares unequal to everything, so this also shows that it is gone. Only the bad
    // component is replaced; the resulting (0, 1, 1) has unequal components, hence kind 2.
    EXPECT_EQ(0.0f, read.GetLocalScale().x);
    EXPECT_EQ(1.0f, read.GetLocalScale().y);
    EXPECT_EQ(2, int(read.GetScaleKind()));
}

// A broken hierarchy, the child list it must be repaired to, and the one message the repair must
// log.
struct HierarchyRepairCase
{
    const char* name;
    // Links father and the two children (a, b) by hand; returns the expected children of father.
    std::function<std::vector<Transform*>(Transform& father, Transform& a, Transform& b)> corrupt;
    const char* text;
};

class CheckConsistencyTest : public TransformTest, public ::testing::WithParamInterface<HierarchyRepairCase>
{
};

TEST_P(CheckConsistencyTest, RepairsAndLogs)
{
    Transform& father = MakeTransform("Father");
    Transform& a = MakeTransform("A");
    Transform& b = MakeTransform("B");
    const std::vector<Transform*> expected = GetParam().corrupt(father, a, b);
    // Whatever was logged while building the scene must not count towards the single message
    // expected below.
    Logged().clear();
    father.CheckConsistency();
    const Transform::TransformList& children = father.GetChildrenInternal();
    // Compares order as well as content, so a repair that reshuffles the surviving children fails.
    EXPECT_EQ(expected, std::vector<Transform*>(children.begin(), children.end()));
    EXPECT_EQ(1, CountLogged(GetParam().text));
    // Together with the line above, this means that the expected text is logged once and nothing
    // else is.
    EXPECT_EQ(1u, Logged().size());
}

// The cases use the internal accessors because SetParent keeps both halves of a link, the father
// pointer and the child list entry, in step. Here each half is written by hand so that they can
// disagree.
INSTANTIATE_TEST_SUITE_P(
    Repairs, CheckConsistencyTest,
    ::testing::Values(
        HierarchyRepairCase{"NullChild",
                   [](Transform& f, Transform& a, Transform&) {
                       // Only the null entry is wrong: the list goes from null, a to a.
                       a.SetFatherInternal(&f);
                       f.GetChildrenInternal().push_back(nullptr);
                       f.GetChildrenInternal().push_back(&a);
                       return std::vector<Transform*>{&a};
                   },
                   "CheckConsistency: Transform child can't be loaded"},
        HierarchyRepairCase{"ChildOfAnother",
                   [](Transform& f, Transform& a, Transform& b) {
                       // The link between a and b is complete on both sides, so the entry in f is
                       // the extra one and f ends up with no children.
                       a.SetFatherInternal(&b);
                       b.GetChildrenInternal().push_back(&a);
                       f.GetChildrenInternal().push_back(&a);
                       return std::vector<Transform*>{};
                   },
                   "CheckConsistency: Transform child has another parent"},
        HierarchyRepairCase{"LinkedTwice",
                   [](Transform& f, Transform& a, Transform& b) {
                       a.SetFatherInternal(&f);
                       b.SetFatherInternal(&f);
                       // The list a, b, a, a shrinks to a, b. The first entry of each child keeps
                       // its place, and removing two extras still logs one message.
                       for (Transform* t : {&a, &b, &a, &a})
                           f.GetChildrenInternal().push_back(t);
                       return std::vector<Transform*>{&a, &b};
                   },
                   "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links "
                   "from parent"}),

    [](const ::testing::TestParamInfo<HierarchyRepairCase>& info) { return std::string(info.param.name); });

TEST_F(TransformTest, CheckConsistencyAppendsAChildMissingFromItsFather)
{
    Transform& father = MakeTransform("Father");
    Transform& child = MakeTransform("Child");
    // The opposite half of a link: the child knows its father, but the father does not list it.
    // Checking the child has to repair the father's list.
    child.SetFatherInternal(&father);
    child.CheckConsistency();
    ASSERT_EQ(1u, father.GetChildrenCount());
    EXPECT_EQ(&child, &father.GetChild(0));
}

TEST_F(TransformTest, TwoTransformsThatAreEachOthersFatherEndAsOneRootWithOneChild)
{
    Transform& a = MakeTransform("A");
    Transform& b = MakeTransform("B");
    // Each link is complete on both sides, so comparing father pointers with child lists finds
    // nothing wrong. Only following the fathers upwards reveals the loop, as that walk never
    // reaches a null father.
    a.SetFatherInternal(&b);
    b.GetChildrenInternal().push_back(&a);
    b.SetFatherInternal(&a);
    a.GetChildrenInternal().push_back(&b);
    Logged().clear();
    a.CheckConsistency();
    b.CheckConsistency();

    // Which of the two becomes the root is left open; the test only demands that exactly one does,
    // and then names them accordingly.
    const int roots = (a.GetParent() == nullptr ? 1 : 0) + (b.GetParent() == nullptr ? 1 : 0);
    EXPECT_EQ(1, roots);
    Transform& root = a.GetParent() == nullptr ? a : b;
    Transform& child = &root == &a ? b : a;
    ASSERT_EQ(1u, root.GetChildrenCount());
    EXPECT_EQ(&child, &root.GetChild(0));
    EXPECT_EQ(0u, child.GetChildrenCount());
    EXPECT_EQ(&root, child.GetRoot());
    EXPECT_EQ(1, child.GetDepth());
    // One message for two calls: once the first has broken the loop, the second finds nothing left
    // to report.
    EXPECT_EQ(1, CountLogged("CheckConsistency: Transform is its own ancestor; detached it from its parent"));
}

// Loops over m_Children whose handlers move a later sibling away must not visit a stale entry.
struct ShrinkCase
{
    const char* name;
    const MessageIdentifier* trigger; // the message that makes the first child's handler act
    std::function<void(Transform& father)> run;
};

// State of MoveSiblingAway, which is a plain function and cannot capture it. g_Moved doubles as
// the not-yet-run flag: it is non-null until the handler has acted.
Transform* g_Moved = nullptr;
Component* g_TriggerReceiver = nullptr;
const MessageIdentifier* g_Trigger = nullptr;

// Acts once, when the chosen component receives the trigger message, and takes g_Moved out of the
// child list its caller is looping over.
void MoveSiblingAway(Component& receiver, int messageIndex, MessageData&)
{
    if (&receiver != g_TriggerReceiver || messageIndex != g_Trigger->messageID || g_Moved == nullptr)
        return;
    Transform* moved = g_Moved;
    // Cleared before the move, because SetParent sends messages of its own that can enter this
    // handler again.
    g_Moved = nullptr;
    moved->SetParent(nullptr, kParentKeepLocal);
}

class ShrinkingChildListTest : public TransformTest, public ::testing::WithParamInterface<ShrinkCase>
{
};

// The children are first, middle, last. While the loop is at first, middle leaves and last slides
// from index 2 to 1. A loop that kept the old count of 3 would go on to read index 2, beyond the
// two entries left.
TEST_P(ShrinkingChildListTest, VisitsNoStaleEntry)
{
    Transform& father = MakeTransform("Father");
    GameObject& first = MakeGameObject("First");
    GameObject& last = MakeGameObject("Last");
    Transform& middle = MakeTransform("Middle");
    Component& firstProbe = AddComponent(first, MessageProbe::kClassID);
    AddComponent(first, TransformChangeProbe::kClassID);
    Component& lastProbe = AddComponent(last, MessageProbe::kClassID);
    Component& lastChangeProbe = AddComponent(last, TransformChangeProbe::kClassID);
    for (Transform* t : {&first.GetTransform(), &middle, &last.GetTransform()})
        ASSERT_TRUE(t->SetParent(&father, kParentKeepLocal));

    const MessageIdentifier& trigger = *GetParam().trigger;
    g_Trigger = &trigger;
    g_Moved = &middle;
    // The handler compares component addresses, so the receiver has to be the probe that gets this
    // trigger: TransformChangeProbe for kTransformChanged, MessageProbe for the other two.
    g_TriggerReceiver = trigger.messageID == kTransformChanged.messageID
                            ? static_cast<Component*>(first.QueryComponentExactClass(TransformChangeProbe::kClassID))
                            : &firstProbe;
    Events().clear();
    // Installed after the parenting above, whose own messages would otherwise set off the move too
    // early.
    SceneTest::SetProbeCallback(&MoveSiblingAway);
    GetParam().run(father);
    // Removed again so that messages sent after the run no longer reach the handler.
    SceneTest::SetProbeCallback(nullptr);

    EXPECT_EQ(nullptr, g_Moved) << "the handler did not run";
    const Component& counted = trigger.messageID == kTransformChanged.messageID ? lastChangeProbe : lastProbe;
    // Exactly one: 0 would mean that the shift made the loop skip last, 2 that it was visited
    // twice.
    EXPECT_EQ(1, CountReceived(trigger, counted.GetInstanceID()));
    EXPECT_EQ(2u, father.GetChildrenCount());
}

// Each case starts a different loop over the children. The first is reached through an ordinary
// position change on the father, the other two are called directly.
INSTANTIATE_TEST_SUITE_P(
    Loops, ShrinkingChildListTest,
    ::testing::Values(
        ShrinkCase{"SendTransformChanged", &kTransformChanged,
                   [](Transform& f) { f.SetLocalPosition(Vector3f(1, 0, 0)); }},
        ShrinkCase{"SendBeforeParentChanged", &kBeforeTransformParentChanged,
                   [](Transform& f) { f.SendBeforeParentChanged(); }},
        ShrinkCase{"BroadcastMessage", &kLayersChanged,
                   [](Transform& f) {
                       MessageData data;
                       f.BroadcastMessage(kLayersChanged, data);
                   }}),
    [](const ::testing::TestParamInfo<ShrinkCase>& info) { return std::string(info.param.name); });
} // namespace
