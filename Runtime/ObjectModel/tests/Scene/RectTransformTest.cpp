// RectTransform: rectangles from anchors, the two-way sync with the transform, size notifications
// in child-before-father order, keep-world re-parenting, the stored form and the old field name.

#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <cmath>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RECT_TEST_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define RECT_TEST_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
// Without the sanitizer the range is zeroed instead, so a late read of a pointer list kept there
// yields null rather than an entry that still looks valid.
#define RECT_TEST_POISON(address, size) std::memset(address, 0, size)
// Nothing is undone here: the zeroed bytes stay zero and the size argument is dropped.
#define RECT_TEST_UNPOISON(address, size) (void)(address)
#endif

namespace
{
using SceneTest::Event;

// Compares field by field with gtest's float tolerance. The checks are non-fatal, so one call can
// report several wrong fields.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

// A user-interface object: a RectTransform first, then a probe that records the messages.
struct UIObject
{
    // The three pointers own nothing. The fixture destroys the objects by their recorded instance
    // IDs, so copies of this struct may be made and dropped freely.
    GameObject* gameObject;
    RectTransform* rect;
    Component* probe;
};

class RectTransformTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: it registers the classes that MakeUI produces objects of and
        // empties the event list.
        SceneFixture::SetUp();
        s_Current = this;
    }
    void TearDown() override
    {
        // The hooks may be a local variable of the test body, which has already ended here, so
        // they are detached before the base destroys any objects.
        SetSceneScriptingHooks(nullptr);
        s_Current = nullptr;
        SceneFixture::TearDown();
    }

    // Builds the object by hand rather than through MakeGameObject, which would give it a plain
    // Transform as its first component. A null father leaves it a root. Messages sent while
    // building are recorded too, so tests that count them clear the events afterwards.
    UIObject MakeUI(const char* name, RectTransform* father = nullptr)
    {
        GameObject* gameObject = static_cast<GameObject*>(
            ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName(name);
        // Recording the ID is what gets the game object destroyed in TearDown; AddComponent does
        // the same for the two components.
        m_MadeGameObjects.push_back(gameObject->GetInstanceID());
        RectTransform& rect = static_cast<RectTransform&>(AddComponent(*gameObject, RectTransform::kClassID));
        Component& probe = AddComponent(*gameObject, MessageProbe::kClassID);
        if (father != nullptr)
        {
            // A non-fatal check, because gtest's ASSERT macros can only be used in functions
            // returning void.
            EXPECT_TRUE(rect.SetParent(father, kParentKeepLocal));
        }
        return UIObject{gameObject, &rect, &probe};
    }

    // A root of the rectangle (-w/2, -h/2, w, h).
    UIObject MakeRoot(const char* name, float width, float height)
    {
        UIObject root = MakeUI(name);
        root.rect->SetSizeDelta(Vector2f(width, height));
        return root;
    }

    // Anchored to the father's corners, inset by the size delta.
    UIObject MakeStretched(const char* name, RectTransform* father, const Vector2f& sizeDelta)
    {
        // The child is parented before its anchors are spread, so its size becomes the father's
        // size plus the delta: 400 x 200 with a delta of (-20, -20) gives 380 x 180.
        UIObject child = MakeUI(name, father);
        child.rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        child.rect->SetAnchorMax(Vector2f(1.0f, 1.0f));
        child.rect->SetSizeDelta(sizeDelta);
        return child;
    }

    // The probes that received "OnRectTransformDimensionsChange", in order.
    static std::vector<int32_t> DimensionsReceivers()
    {
        std::vector<int32_t> out;
        for (const Event& event : EventsOf(Event::kMessage))
        {
            // The probe records nearly every engine message, so the list has to be narrowed to
            // this one. A receiver told twice appears twice, which lets a comparison catch
            // duplicates as well as wrong order.
            if (event.value == kOnRectTransformDimensionsChange.messageID)
                out.push_back(event.instanceID);
        }
        return out;
    }
    static int CountMessages(const Component& probe, const MessageIdentifier& message)
    {
        int count = 0;
        for (const Event& event : EventsOf(Event::kMessage))
            count += (event.instanceID == probe.GetInstanceID() && event.value == message.messageID) ? 1 : 0;
        return count;
    }

    // Gives static callbacks, which receive no fixture argument, a way to reach the running test.
    // It is set only between SetUp and TearDown.
    static RectTransformTest* s_Current;
};

RectTransformTest* RectTransformTest::s_Current = nullptr;

// With the default 100 x 100 size and a pivot in the middle, the rectangle starts at -0.5 * 100 =
// -50 on both axes. The z value has no counterpart among the anchoring values, so it must survive
// in the local position.
TEST_F(RectTransformTest, DefaultRootIsCentredOnItsPivotAndKeepsItsDepth)
{
    UIObject root = MakeUI("Root");
    root.rect->SetLocalPosition(Vector3f(0.0f, 0.0f, 5.0f));
    ExpectRect(Rectf(-50.0f, -50.0f, 100.0f, 100.0f), root.rect->GetRect());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 5.0f), root.rect->GetLocalPosition());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), root.rect->GetAnchoredPosition());
}

struct LayoutCase
{
    // Used as the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    bool rectFather; // else a plain Transform, which counts as a zero rectangle
    Vector2f anchorMin, anchorMax, sizeDelta, anchoredPosition, pivot;
    // Measured from the father's pivot, whereas the cached rectangle is measured from the child's
    // own pivot. The two differ by the local position: for PlainTransformFather, -50 + 30 = -20
    // and -50 + 40 = -10.
    Rectf inParentSpace;
    Vector2f localPosition;
    Rectf cached;
};

// clang-format off
const LayoutCase kLayoutCases[] = {
    {"Stretched", true, {0, 0}, {1, 1}, {-20, -20}, {0, 0}, {0.5f, 0.5f}, {-190, -90, 380, 180}, {0, 0},
     {-190, -90, 380, 180}},
    {"CornerPivot", true, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {0, 0}, {-190, -80, 100, 50}, {-190, -80},
     {0, 0, 100, 50}},
    {"PlainTransformFather", false, {0, 0}, {1, 1}, {100, 100}, {30, 40}, {0.5f, 0.5f}, {-20, -10, 100, 100},
     {30, 40}, {-50, -50, 100, 100}},
};
// clang-format on

class RectTransformLayoutTest : public RectTransformTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// CornerPivot traced: both anchors sit on the father's corner (-200, -100), and the anchored
// position (10, 20) moves the pivot to (-190, -80). As the pivot is the child's own corner, the
// rectangle starts there and its cached form starts at (0, 0). In PlainTransformFather the anchors
// span nothing, so the size delta alone gives 100 x 100.
TEST_P(RectTransformLayoutTest, RectAndLocalPositionFollowTheAnchoringValues)
{
    const LayoutCase& c = GetParam();
    // The father's rectangle is (-200, -100, 400, 200).
    UIObject rectFather = MakeRoot("Father", 400.0f, 200.0f);
    GameObject& plainFather = MakeGameObject("PlainFather");
    Transform* father = c.rectFather ? static_cast<Transform*>(rectFather.rect) : &plainFather.GetTransform();

    UIObject child = MakeUI("Child");
    // Fatal on failure, since every expected value below depends on the father's rectangle.
    ASSERT_TRUE(child.rect->SetParent(father, kParentKeepLocal));
    child.rect->SetPivot(c.pivot);
    child.rect->SetAnchorMin(c.anchorMin);
    child.rect->SetAnchorMax(c.anchorMax);
    child.rect->SetSizeDelta(c.sizeDelta);
    child.rect->SetAnchoredPosition(c.anchoredPosition);

    ExpectRect(c.inParentSpace, child.rect->GetRectInParentSpace());
    ExpectRect(c.cached, child.rect->GetRect());
    EXPECT_FLOAT_EQ(c.localPosition.x, child.rect->GetLocalPosition().x);
    EXPECT_FLOAT_EQ(c.localPosition.y, child.rect->GetLocalPosition().y);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RectTransformLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info)
                         { return std::string(info.param.name); });

struct ToleranceCase
{
    const char* name;
    Vector2f start;
    Vector2f next;
    // When false, the setter must keep the old value as well as stay silent.
    bool changes;
};

// The small steps are real differences in float, not rounding: neighbouring floats near 100 are
// about 0.000008 apart, and near 1000000 they are 0.0625 apart. A step of 0.5 is therefore ignored
// at 1000000 because of the tolerance, while 0.001 counts at 100.
const ToleranceCase kToleranceCases[] = {
    {"BelowAbsoluteFloor", {100, 100}, {100.00005f, 100}, false},
    {"AboveAbsoluteFloor", {100, 100}, {100.001f, 100}, true},
    {"OnlyYChanges", {100, 100}, {100, 99}, true},
    {"BelowRelativeTolerance", {1000000, 10}, {1000000.5f, 10}, false},
    {"AboveRelativeTolerance", {1000000, 10}, {1000002, 10}, true},
};

class RectTransformToleranceTest : public RectTransformTest,
                                   public ::testing::WithParamInterface<ToleranceCase>
{
};

TEST_P(RectTransformToleranceTest, SizeDeltaWithinToleranceSendsNothing)
{
    const ToleranceCase& c = GetParam();
    UIObject root = MakeUI("Root");
    root.rect->SetSizeDelta(c.start);
    // Drops the message that setting the start value may have sent, so only the second setter is
    // counted.
    SceneTest::Events().clear();

    root.rect->SetSizeDelta(c.next);
    EXPECT_EQ(c.changes ? c.next : c.start, root.rect->GetSizeDelta());
    EXPECT_EQ(c.changes ? 1 : 0, CountMessages(*root.probe, kOnRectTransformDimensionsChange));
}

INSTANTIATE_TEST_SUITE_P(Setters, RectTransformToleranceTest, ::testing::ValuesIn(kToleranceCases),
                         [](const ::testing::TestParamInfo<ToleranceCase>& info)
                         { return std::string(info.param.name); });

TEST_F(RectTransformTest, FatherSizeChangeTellsChildrenFirstAndStopsBelowAnUnchangedRect)
{
    UIObject father = MakeRoot("Father", 400.0f, 200.0f);
    UIObject stretched = MakeStretched("Stretched", father.rect, Vector2f(-20.0f, -20.0f));
    UIObject grandchild = MakeStretched("Grandchild", stretched.rect, Vector2f(-10.0f, -10.0f));
    // Fixed-size and centred: the father's new size moves nothing here, so nothing below is visited.
    UIObject fixed = MakeUI("Fixed", father.rect);
    // Stretched on purpose: it would change if Fixed did, so its silence shows that the walk
    // stopped at Fixed.
    UIObject belowFixed = MakeStretched("BelowFixed", fixed.rect, Vector2f(0.0f, 0.0f));
    SceneTest::Events().clear();

    father.rect->SetSizeDelta(Vector2f(300.0f, 300.0f));

    // Comparing the whole list checks three things at once: children come before fathers, nobody
    // is told twice, and neither Fixed nor BelowFixed is told.
    const std::vector<int32_t> expected = {grandchild.probe->GetInstanceID(),
                                           stretched.probe->GetInstanceID(), father.probe->GetInstanceID()};
    EXPECT_EQ(expected, DimensionsReceivers());
    // The sizes chain downwards: 300 - 20 = 280 for the stretched child, then 280 - 10 = 270 for
    // the grandchild.
    ExpectRect(Rectf(-140.0f, -140.0f, 280.0f, 280.0f), stretched.rect->GetRect());
    ExpectRect(Rectf(-135.0f, -135.0f, 270.0f, 270.0f), grandchild.rect->GetRect());
    ExpectRect(Rectf(-50.0f, -50.0f, 100.0f, 100.0f), belowFixed.rect->GetRect());
}

TEST_F(RectTransformTest, OutsideMoveRewritesTheAnchoredPositionAndRotationOrScaleLeaveItAlone)
{
    UIObject father = MakeRoot("Father", 400.0f, 200.0f);
    UIObject child = MakeStretched("Child", father.rect, Vector2f(-20.0f, -20.0f));
    child.rect->SetAnchoredPosition(Vector2f(5.0f, 5.0f));

    // The anchors span the father and both pivots are centred, so the reference point is (0, 0)
    // and the anchored position equals the local x and y. Only z stays outside the anchoring
    // values.
    child.rect->SetLocalPosition(Vector3f(15.0f, 25.0f, 3.0f));
    EXPECT_EQ(Vector2f(15.0f, 25.0f), child.rect->GetAnchoredPosition());
    EXPECT_EQ(Vector3f(15.0f, 25.0f, 3.0f), child.rect->GetLocalPosition());
    ExpectRect(Rectf(-190.0f, -90.0f, 380.0f, 180.0f), child.rect->GetRect());

    child.rect->SetLocalEulerAngles(Vector3f(0.0f, 0.0f, 30.0f));
    child.rect->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(Vector2f(15.0f, 25.0f), child.rect->GetAnchoredPosition());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), child.rect->GetAnchorMin());
    EXPECT_EQ(Vector2f(1.0f, 1.0f), child.rect->GetAnchorMax());
    EXPECT_EQ(Vector2f(-20.0f, -20.0f), child.rect->GetSizeDelta());
}

TEST_F(RectTransformTest, AfterLoadLetsTheAnchoringValuesWinOverAStoredLocalPosition)
{
    UIObject root = MakeUI("Root");
    root.rect->SetAnchoredPosition(Vector2f(7.0f, 8.0f));
    // Puts the local position out of step with the anchored position, as stored data could.
    // AfterLoad must then recompute x and y from the anchoring values and take only z from here.
    root.rect->SetPositionWithoutNotification(Vector3f(100.0f, 200.0f, 4.0f));

    root.rect->AfterLoad(0);
    EXPECT_EQ(Vector3f(7.0f, 8.0f, 4.0f), root.rect->GetLocalPosition());
    EXPECT_EQ(Vector2f(7.0f, 8.0f), root.rect->GetAnchoredPosition());
}

TEST_F(RectTransformTest, KeepWorldReparentKeepsSizeAndWorldPosition)
{
    UIObject oldFather = MakeRoot("Old", 400.0f, 200.0f);
    UIObject newFather = MakeRoot("New", 100.0f, 100.0f);
    // The new father is both moved and scaled, so keeping the world position needs a new local
    // one: (15, 25) in the world becomes ((15 - 300) / 2, (25 - 50) / 2) = (-142.5, -12.5).
    newFather.rect->SetAnchoredPosition(Vector2f(300.0f, 50.0f));
    newFather.rect->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    UIObject child = MakeStretched("Child", oldFather.rect, Vector2f(-20.0f, -20.0f));
    child.rect->SetAnchoredPosition(Vector2f(15.0f, 25.0f));
    const Vector3f worldBefore = TransformWorldPosition(*child.rect);

    ASSERT_TRUE(child.rect->SetParent(newFather.rect, kParentKeepWorld));

    const Vector3f worldAfter = TransformWorldPosition(*child.rect);
    EXPECT_NEAR(worldBefore.x, worldAfter.x, 1e-3f);
    EXPECT_NEAR(worldBefore.y, worldAfter.y, 1e-3f);
    EXPECT_NEAR(worldBefore.z, worldAfter.z, 1e-3f);
    const Rectf rect = child.rect->GetRect();
    // The size is kept in the child's own units and is not divided by the new father's scale of 2.
    // The delta thus becomes 380 - 100 = 280 and 180 - 100 = 80.
    EXPECT_NEAR(380.0f, rect.width, 1e-3f);
    EXPECT_NEAR(180.0f, rect.height, 1e-3f);
    // Stretched over the new father's 100 x 100: the size delta made up the difference.
    EXPECT_NEAR(280.0f, child.rect->GetSizeDelta().x, 1e-3f);
    EXPECT_NEAR(80.0f, child.rect->GetSizeDelta().y, 1e-3f);
}

// A handler of "OnRectTransformDimensionsChange" that reshapes its father's child list while the
// father's loop runs over it; every variant must leave the loop on live, current entries only.
struct ReshapeCase
{
    const char* name;
    int siblings;      // children of the father
    bool destroyNext;  // the next sibling is destroyed rather than moved
    int childrenToAdd; // fresh children for the father (enough to move the array)
};

// The next sibling is always index 1. With two siblings it is also the last, so destroying it
// shortens the list to the entry being visited. With three, a later sibling must still be reached
// after the list has closed up, or after it has also moved to new storage.
const ReshapeCase kReshapeCases[] = {
    {"DestroysTheLastSibling", 2, true, 0},
    {"MovesNextSiblingAwayAndArrayMoves", 3, false, 3},
    {"MovesNextSiblingAway", 3, false, 0},
};

class RectTransformReshapeTest : public RectTransformTest, public ::testing::WithParamInterface<ReshapeCase>
{
protected:
    // Cuts the links between the objects before freeing them, components first. The pointers in
    // the argument dangle afterwards, so callers must not use them again. The recorded IDs may
    // stay behind, because the fixture's TearDown skips those that are no longer live.
    static void DestroyUI(UIObject& ui)
    {
        ui.gameObject->GetComponentContainerInternal().clear();
        ui.rect->GetChildrenInternal().clear();
        ui.rect->SetFatherInternal(nullptr);
        DestroySingleObject(ui.probe);
        DestroySingleObject(ui.rect);
        DestroySingleObject(ui.gameObject);
    }

    // Runs inside the father's loop, from the first sibling's own size message, and changes the
    // list only once.
    static void Reshape(Component& receiver, int messageIndex, MessageData&)
    {
        // The cast holds because only this fixture's test installs the callback.
        RectTransformReshapeTest& fixture = static_cast<RectTransformReshapeTest&>(*s_Current);
        if (messageIndex != kOnRectTransformDimensionsChange.messageID || s_Done ||
            receiver.GetInstanceID() != s_First->probe->GetInstanceID())
            return;
        // Set before the changes below, because re-parenting and adding children send messages
        // that come back into this callback.
        s_Done = true;
        const ReshapeCase& c = *s_Case;
        if (c.destroyNext)
        {
            // As destruction does it: off the father's list, then freed.
            s_Next->rect->RemoveFromParent(true);
            DestroyUI(*s_Next);
        }
        else
        {
            ASSERT_TRUE(s_Next->rect->SetParent(s_Elsewhere->rect, kParentKeepLocal));
        }
        // MakeStretched records the new objects for TearDown, and each one is parented while the
        // father's loop is still running.
        for (int i = 0; i < c.childrenToAdd; ++i)
            fixture.MakeStretched("Added", s_Father->rect, Vector2f(-1.0f, -1.0f));
        // The list left the storage it started in: any later read of that storage is stale.
        if (!s_OldStorage.empty() && s_Father->rect->GetChildrenInternal().begin() != s_OldStorage.data())
        {
            // The vector still owns this memory, so it is only marked, not freed. A loop that kept
            // its old pointer would read it and be caught.
            RECT_TEST_POISON(s_OldStorage.data(), s_OldStorage.size() * sizeof(Transform*));
            s_Poisoned = true;
        }
    }

    void TearDown() override
    {
        // The mark must go before the next case fills the same vector again, or that write would
        // itself be reported.
        if (s_Poisoned)
            RECT_TEST_UNPOISON(s_OldStorage.data(), s_OldStorage.size() * sizeof(Transform*));
        s_Poisoned = false;
        // An empty vector also tells Reshape that the case uses no outside storage, so a leftover
        // from an earlier case must not remain.
        s_OldStorage.clear();
        RectTransformTest::TearDown();
    }

    // These pointers refer to locals of the test body and are valid only while it runs. The body
    // removes the callback right after the resize, so nothing follows them later.
    static const ReshapeCase* s_Case;
    static UIObject* s_Father;
    static UIObject* s_First;
    static UIObject* s_Next;
    static UIObject* s_Elsewhere;
    static bool s_Done;
    static std::vector<Transform*> s_OldStorage;
    static bool s_Poisoned;
};

const ReshapeCase* RectTransformReshapeTest::s_Case = nullptr;
UIObject* RectTransformReshapeTest::s_Father = nullptr;
UIObject* RectTransformReshapeTest::s_First = nullptr;
UIObject* RectTransformReshapeTest::s_Next = nullptr;
UIObject* RectTransformReshapeTest::s_Elsewhere = nullptr;
bool RectTransformReshapeTest::s_Done = false;
std::vector<Transform*> RectTransformReshapeTest::s_OldStorage;
bool RectTransformReshapeTest::s_Poisoned = false;

TEST_P(RectTransformReshapeTest, FatherLoopVisitsNoStaleEntry)
{
    const ReshapeCase& c = GetParam();
    UIObject father = MakeRoot("Father", 400.0f, 200.0f);
    UIObject elsewhere = MakeRoot("Elsewhere", 50.0f, 50.0f);
    std::vector<UIObject> siblings;
    for (int i = 0; i < c.siblings; ++i)
        siblings.push_back(MakeStretched("Sibling", father.rect, Vector2f(-10.0f, -10.0f)));
    if (c.childrenToAdd > 0)
    {
        // The father's list starts as a view of storage it does not own, as when read in place
        // from a file, so the first growth is sure to move it.
        Transform::TransformList& children = father.rect->GetChildrenInternal();
        // The entries are copied before the list is replaced by a view of the copy, so the father
        // keeps the same children in the same order.
        s_OldStorage.assign(children.begin(), children.end());
        children = Transform::TransformList(s_OldStorage.data(), s_OldStorage.size(), children.label());
    }
    // Kept only to compare addresses; it must not be read through after the resize.
    const Transform* const* storageBefore = father.rect->GetChildrenInternal().begin();

    s_Case = &c;
    s_Father = &father;
    // Points into the vector of siblings, which must not grow from here on.
    s_First = &siblings[0];
    s_Next = &siblings[1];
    s_Elsewhere = &elsewhere;
    s_Done = false;
    // Events are cleared and the callback installed only after the hierarchy stands, so set-up
    // messages neither count nor trigger the reshape.
    SceneTest::Events().clear();
    SceneTest::SetProbeCallback(&Reshape);

    father.rect->SetSizeDelta(Vector2f(300.0f, 300.0f));
    SceneTest::SetProbeCallback(nullptr);

    // Without this check, a loop that never reached the first sibling could satisfy the size and
    // count checks of some cases.
    ASSERT_TRUE(s_Done);
    if (c.childrenToAdd > 0)
    {
        EXPECT_NE(storageBefore, father.rect->GetChildrenInternal().begin()) << "the array was meant to move";
    }
    // The moved sibling was told once, by its own re-parent, never again by its old father's loop.
    if (!c.destroyNext)
    {
        // Index 1 may be touched only in the cases that moved it; in the other its objects are
        // freed. Under the 50 x 50 father its size is 50 - 10 = 40.
        EXPECT_EQ(1, CountMessages(*siblings[1].probe, kOnRectTransformDimensionsChange));
        ExpectRect(Rectf(-20.0f, -20.0f, 40.0f, 40.0f), siblings[1].rect->GetRect());
    }
    // Siblings that stayed were laid out once under the father's new size.
    for (size_t i = 2; i < siblings.size(); ++i)
    {
        EXPECT_EQ(1, CountMessages(*siblings[i].probe, kOnRectTransformDimensionsChange)) << "sibling " << i;
        ExpectRect(Rectf(-145.0f, -145.0f, 290.0f, 290.0f), siblings[i].rect->GetRect());
    }
    EXPECT_EQ(1, CountMessages(*father.probe, kOnRectTransformDimensionsChange));
    // One sibling leaves in every case, so the counts are 2 - 1 = 1, 3 - 1 + 3 = 5 and 3 - 1 = 2.
    EXPECT_EQ(size_t(c.siblings - 1 + c.childrenToAdd), father.rect->GetChildrenCount());
}

INSTANTIATE_TEST_SUITE_P(Handlers, RectTransformReshapeTest, ::testing::ValuesIn(kReshapeCases),
                         [](const ::testing::TestParamInfo<ReshapeCase>& info)
                         { return std::string(info.param.name); });

// A global counter, because the hook is a plain function pointer and carries no state.
int s_ReapplyCalls = 0;
void CountReapply(RectTransform*)
{
    ++s_ReapplyCalls;
}

TEST_F(RectTransformTest, DeactivateBroadcastsRemovalOnlyWhenTheComponentItselfGoes)
{
    SceneScriptingHooks hooks;
    hooks.sendReapplyDrivenProperties = &CountReapply;
    SetSceneScriptingHooks(&hooks);
    UIObject root = MakeRoot("Root", 100.0f, 100.0f);
    UIObject child = MakeUI("Child", root.rect);
    UIObject grandchild = MakeUI("Grandchild", child.rect);

    // Both modes run on the same hierarchy. Only mode 1 sends the removal message, and it reaches
    // the component's own object and those below, not the father above. The reapply hook runs once
    // in either mode.
    for (int mode : {0, 1})
    {
        SceneTest::Events().clear();
        s_ReapplyCalls = 0;
        child.rect->Deactivate(mode);
        const int expected = mode == 1 ? 1 : 0;
        EXPECT_EQ(expected, CountMessages(*child.probe, kOnRectTransformRemoved)) << "mode " << mode;
        EXPECT_EQ(expected, CountMessages(*grandchild.probe, kOnRectTransformRemoved)) << "mode " << mode;
        EXPECT_EQ(0, CountMessages(*root.probe, kOnRectTransformRemoved)) << "mode " << mode;
        EXPECT_EQ(1, s_ReapplyCalls) << "mode " << mode;
    }

    s_ReapplyCalls = 0;
    root.rect->AfterLoad(0);
    EXPECT_EQ(1, s_ReapplyCalls);
}

TEST_F(RectTransformTest, CastFindsOnlyRectTransforms)
{
    UIObject ui = MakeUI("UI");
    GameObject& plain = MakeGameObject("Plain");
    // Null and a plain Transform both give null, so callers can pass a father without checking its
    // kind first.
    EXPECT_EQ(nullptr, CastToRectTransform(nullptr));
    EXPECT_EQ(nullptr, CastToRectTransform(&plain.GetTransform()));
    EXPECT_EQ(ui.rect, CastToRectTransform(ui.rect));
    EXPECT_EQ(ui.rect, ui.gameObject->QueryTransform());
}

// The stored layout: the transform's data, then the ten anchoring floats without padding.
TEST_F(RectTransformTest, StoredFormAppendsTheFiveVectorsAfterTheTransform)
{
    UIObject ui = MakeUI("UI");
    // All ten numbers differ, so two swapped fields or axes would show up in the byte comparison.
    ui.rect->SetAnchorMin(Vector2f(0.1f, 0.2f));
    ui.rect->SetAnchorMax(Vector2f(0.3f, 0.4f));
    ui.rect->SetAnchoredPosition(Vector2f(5.0f, 6.0f));
    ui.rect->SetSizeDelta(Vector2f(7.0f, 8.0f));
    ui.rect->SetPivot(Vector2f(0.9f, 1.0f));

    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*ui.rect), tree, 0);
    const char* const names[] = {"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta",
                                 "m_Pivot"};
    // Only the first field is looked up by path; the rest are reached as next siblings. This
    // proves their order and, with the null check after the loop, that nothing follows the pivot.
    TypeTreeIterator field = FindTypeTreeNodeByPath(tree.Root(), "m_AnchorMin");
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(name, field.Name());
        EXPECT_STREQ("Vector2f", field.Type());
        EXPECT_EQ(kTransferUsingFlowMappingStyle, field.Node().m_MetaFlag & kTransferUsingFlowMappingStyle);
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());

    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer;
    transfer.SetupWrite(writer);
    ui.rect->TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    const size_t length = writer.FileLength();
    // Ten floats of four bytes. The check also keeps the subtraction below from wrapping around in
    // unsigned arithmetic.
    ASSERT_GE(length, 40u);
    float tail[10];
    for (size_t i = 0; i < sizeof(tail); ++i)
    {
        // The writer keeps its data in separate blocks and the last 40 bytes may straddle two of
        // them, so each byte is located by its own block and offset.
        const size_t at = length - sizeof(tail) + i;
        reinterpret_cast<uint8_t*>(tail)[i] = writer.GetBlocks()[at / BlockMemoryCacheWriter::kBlockSize]
                                                                [at % BlockMemoryCacheWriter::kBlockSize];
    }
    const float expected[10] = {0.1f, 0.2f, 0.3f, 0.4f, 5.0f, 6.0f, 7.0f, 8.0f, 0.9f, 1.0f};
    EXPECT_EQ(0, std::memcmp(expected, tail, sizeof(tail)));
}

// An older layout that kept the anchored position under its former name.
struct OldRectTransformLayout
{
    Vector2f position{12.5f, -3.0f};
    Vector2f sizeDelta{40.0f, 30.0f};
    // Carries the type name of the current class, so the stored data reads as an older form of it
    // rather than as another type.
    static const char* GetTypeString() { return "RectTransform"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(position, "m_Position");
        t.Transfer(sizeDelta, "m_SizeDelta");
    }
};

TEST_F(RectTransformTest, StoredPositionUnderTheOldNameFillsTheAnchoredPosition)
{
    OldRectTransformLayout old;
    SafeReadTest::StoredObject stored = SafeReadTest::Store(old, false);
    UIObject ui = MakeUI("UI");

    std::vector<uint8_t> copy(stored.bytes);
    // The block gets one byte more than the data, and the reader is told both lengths, so the data
    // ends inside the block rather than at its edge.
    copy.resize(stored.bytes.size() + 1);
    // Taken after the resize, which may have moved the vector's storage.
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(), 0u);
    ui.rect->TransferSafeRead(transfer);
    transfer.EndReadObject();

    // A fresh object has the anchored position (0, 0) and the size delta (100, 100), so both
    // values can only have come from the stored data.
    EXPECT_EQ(Vector2f(12.5f, -3.0f), ui.rect->GetAnchoredPosition());
    EXPECT_EQ(Vector2f(40.0f, 30.0f), ui.rect->GetSizeDelta());
}
} // namespace
