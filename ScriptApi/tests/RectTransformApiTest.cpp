// RectTransform and RectTransformUtility as scripts see them, on engine rect transforms: the edge
// offsets, corners and editing operations computed from the natives' values, the screen-point
// helpers without a camera, mirroring, and the driven-properties event.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using OrvexEngine::RectTransform;
using OrvexEngine::RectTransformUtility;
using OrvexEngine::Ref;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;

// Drives the script-side RectTransform and RectTransformUtility on real engine rect transforms and
// compares the results with numbers worked out by hand. The fixture registers the natives, hands
// out wrappers through Make and remembers what it made so that TearDown can destroy it. Logged
// messages go through a hook into a static list, which the corner test reads back. The last test
// registers a small managed class whose static methods subscribe to the driven-properties event
// and record their calls in order.
std::vector<std::string>& RectApiLog()
{
    // The hook is a free function with no state of its own, so the messages need a place it can
    // reach without an instance.
    static std::vector<std::string> lines;
    return lines;
}
// Takes the full parameter list of the hook but keeps only the text, which is all the tests
// compare.
void RecordRectApiLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int, int)
{
    RectApiLog().push_back(message);
}

// The tolerance absorbs float rounding in the anchor, pivot and size arithmetic; the expected
// value comes first.
void ExpectRectVector2(Vector2 expected, Vector2 actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
}
void ExpectRectVector3(Vector3 expected, Vector3 actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

// Rect transforms are made directly through CreateGameObject and not through the recording world,
// so the fixture tracks and destroys them itself.
class RectTransformApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::EnsureLoadedManager();
        // The wrapper members reach the engine through these registered calls, so the
        // registrations come before a test makes its first object.
        RegisterScriptApiClasses();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        RegisterValueTypeInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        // The list is static and outlives a test; without this, messages of an earlier test would
        // upset the count of three in the corner test.
        RectApiLog().clear();
        SetLogMessageHook(&RecordRectApiLog);
        SetPrintConsoleHook(&QuietConsole);
    }
    void TearDown() override
    {
        // The hooks come off first, so nothing logged while the objects are destroyed lands in the
        // list.
        SetPrintConsoleHook(nullptr);
        SetLogMessageHook(nullptr);
        // Reverse order destroys children before their parents, because Make needs the parent to
        // exist first. Looking each object up by ID skips one that has already gone.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_World.reset();
        // The event is static, and the driven-properties test leaves its second subscriber
        // attached; clearing it here keeps that subscriber out of later tests.
        RectTransform::reapplyDrivenProperties = nullptr;
    }

    // A game object with a RectTransform, under parent when given.
    RectTransform* Make(const char* name, RectTransform* parent = nullptr)
    {
        GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", nullptr);
        m_Made.push_back(made->GetInstanceID());
        // The parent has to come from an earlier Make call, since GameObjectOf knows only the
        // wrappers recorded there.
        if (parent != nullptr)
            made->GetTransform().SetParent(&GameObjectOf(parent)->GetTransform());
        // The downcast holds because the object was created with a RectTransform as its transform.
        auto* wrapper = static_cast<RectTransform*>(ScriptingWrapperFor(&made->GetTransform()));
        m_Wrappers.push_back({wrapper, made});
        return wrapper;
    }
    // Searches the recorded pairs in turn and gives null for a wrapper that Make did not record.
    GameObject* GameObjectOf(RectTransform* wrapper) const
    {
        for (const auto& [w, gameObject] : m_Wrappers)
            if (w == wrapper)
                return gameObject;
        return nullptr;
    }
    // Anchors at the middle, 100 by 50, pivot in the middle, 10 right of the anchors.
    static void Place(RectTransform* rect)
    {
        // The edges follow from these values as position minus size times pivot, and position plus
        // size times one minus pivot. Here x runs from 10 - 50 = -40 to 10 + 50 = 60, and y from
        // -25 to 25.
        rect->set_anchorMin({0.5f, 0.5f});
        rect->set_anchorMax({0.5f, 0.5f});
        rect->set_pivot({0.5f, 0.5f});
        rect->set_sizeDelta({100.0f, 50.0f});
        rect->set_anchoredPosition({10.0f, 0.0f});
    }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    // Instance IDs instead of pointers, so that teardown can tell whether an object still exists.
    std::vector<int> m_Made;
    // Leads from a wrapper back to its native game object, which Make needs for parenting.
    std::vector<std::pair<RectTransform*, GameObject*>> m_Wrappers;
};

// Each setter moves one corner, so the test also reads the opposite corner after each change to
// show that it stayed in place.
TEST_F(RectTransformApiTest, OffsetsFollowTheStoredValuesBothWays)
{
    RectTransform* rect = Make("Element");
    Place(rect);
    ExpectRectVector2({-40.0f, -25.0f}, rect->get_offsetMin());
    ExpectRectVector2({60.0f, 25.0f}, rect->get_offsetMax());

    // Its own value changes nothing.
    rect->set_offsetMin(rect->get_offsetMin());
    // Writing back the value just read must give a zero change in size and position, without
    // drift.
    ExpectRectVector2({100.0f, 50.0f}, rect->get_sizeDelta());
    ExpectRectVector2({10.0f, 0.0f}, rect->get_anchoredPosition());

    // The lower edge 10 further left: 10 wider, the pivot moves by half of it.
    rect->set_offsetMin({-50.0f, -25.0f});
    ExpectRectVector2({110.0f, 50.0f}, rect->get_sizeDelta());
    ExpectRectVector2({5.0f, 0.0f}, rect->get_anchoredPosition());
    // The edge that was not set is unchanged: 5 + 110 * 0.5 = 60.
    ExpectRectVector2({60.0f, 25.0f}, rect->get_offsetMax());

    // The upper edge goes from 60 to 70, so the width grows from 110 to 120 and the pivot moves
    // from 5 to 5 + 10 * 0.5 = 10. The lower edge stays at 10 - 60 = -50.
    rect->set_offsetMax({70.0f, 25.0f});
    ExpectRectVector2({120.0f, 50.0f}, rect->get_sizeDelta());
    ExpectRectVector2({10.0f, 0.0f}, rect->get_anchoredPosition());
    ExpectRectVector2({-50.0f, -25.0f}, rect->get_offsetMin());
}

// Both anchors of the edge's axis move onto that parent edge, and the position is then measured
// from there. A near edge gives 10 + 30 * 0.5 = 25, a far edge -(10 + 30 * 0.5) = -25.
TEST_F(RectTransformApiTest, InsetFromEachParentEdge)
{
    struct Case
    {
        RectTransform::Edge edge;
        // 0 for x and 1 for y, the index that get_Item takes.
        int axis;
        // Expected for both the minimum and the maximum anchor on that axis.
        float anchor;
        float position;
    };
    // Inset 10, size 30, pivot 0.5: the far edges count back from the anchor.
    const Case kCases[] = {
        {RectTransform::Edge::Top, 1, 1.0f, -25.0f},
        {RectTransform::Edge::Bottom, 1, 0.0f, 25.0f},
        {RectTransform::Edge::Right, 0, 1.0f, -25.0f},
        {RectTransform::Edge::Left, 0, 0.0f, 25.0f},
    };
    RectTransform* parent = Make("Panel");
    // The parent's size does not enter the expected positions, because they count from an anchor
    // lying on the edge itself.
    parent->set_sizeDelta({400.0f, 300.0f});
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.edge));
        // A fresh child for each edge, so that the anchors set for one case cannot carry over into
        // the next.
        RectTransform* rect = Make("Element", parent);
        Place(rect);
        rect->SetInsetAndSizeFromParentEdge(c.edge, 10.0f, 30.0f);
        const int other = 1 - c.axis;
        EXPECT_FLOAT_EQ(c.anchor, rect->get_anchorMin().get_Item(c.axis));
        EXPECT_FLOAT_EQ(c.anchor, rect->get_anchorMax().get_Item(c.axis));
        EXPECT_FLOAT_EQ(30.0f, rect->get_sizeDelta().get_Item(c.axis));
        EXPECT_FLOAT_EQ(c.position, rect->get_anchoredPosition().get_Item(c.axis));
        // The other axis keeps its values.
        EXPECT_FLOAT_EQ(0.5f, rect->get_anchorMin().get_Item(other));
        EXPECT_FLOAT_EQ(0.5f, rect->get_anchorMax().get_Item(other));
        // The untouched axis is compared with what Place stored: width 100 and x 10, or height 50
        // and y 0.
        EXPECT_FLOAT_EQ(other == 0 ? 100.0f : 50.0f, rect->get_sizeDelta().get_Item(other));
        EXPECT_FLOAT_EQ(other == 0 ? 10.0f : 0.0f, rect->get_anchoredPosition().get_Item(other));
    }
}

// The size delta is what the wanted size has beyond the span between the anchors. The parent is
// 400 wide and the anchors cover half of it, so a width of 200 needs 200 - 400 * 0.5 = 0.
TEST_F(RectTransformApiTest, SizeWithCurrentAnchorsSubtractsTheParentsAnchorSpan)
{
    RectTransform* parent = Make("Panel");
    parent->set_sizeDelta({400.0f, 300.0f});
    // The arithmetic below rests on this width, so the test stops here if it does not hold.
    ASSERT_FLOAT_EQ(400.0f, parent->get_rect().get_width());
    RectTransform* child = Make("Element", parent);
    child->set_anchorMin({0.25f, 0.5f});
    child->set_anchorMax({0.75f, 0.5f});
    // Values unlike the results: the 7 has to be replaced and the 9 has to survive, since only the
    // horizontal axis is set.
    child->set_sizeDelta({7.0f, 9.0f});
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 200.0f);
    ExpectRectVector2({0.0f, 9.0f}, child->get_sizeDelta());
    // Reading back adds the span again: 0 + 400 * 0.5 = 200.
    EXPECT_FLOAT_EQ(200.0f, child->get_rect().get_width());

    // Without a RectTransform parent the parent size is 0.
    RectTransform* alone = Make("Alone");
    alone->set_anchorMin({0.25f, 0.5f});
    alone->set_anchorMax({0.75f, 0.5f});
    alone->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 200.0f);
    // The anchor span is multiplied by a parent size of 0, so the whole 200 goes into the size
    // delta.
    EXPECT_FLOAT_EQ(200.0f, alone->get_sizeDelta().x);
}

TEST_F(RectTransformApiTest, CornersNeedFourElementsAndWriteOnlyFour)
{
    RectTransform* rect = Make("Element");
    Place(rect);
    using Corners = Managed::Array<Vector3>;
    // Fills every element with 7s, a value none of the corners has, so an element that was written
    // stands out.
    auto newCorners = [](int length) {
        auto* array = static_cast<Corners*>(Managed::ArrayNew(Managed::ClassOf<Vector3>(), length));
        for (int i = 0; i < length; ++i)
            (*array)[i] = Vector3(7.0f, 7.0f, 7.0f);
        return array;
    };

    Corners* three = newCorners(3);
    rect->GetLocalCorners(three);
    rect->GetWorldCorners(three);
    // A null array takes the same path as a short one: one logged message and no exception.
    rect->GetLocalCorners(nullptr);
    for (int i = 0; i < 3; ++i)
        ExpectRectVector3({7.0f, 7.0f, 7.0f}, (*three)[i]);
    // Stops on a wrong count, because the messages are indexed right after.
    ASSERT_EQ(3u, RectApiLog().size());
    EXPECT_EQ("Calling GetLocalCorners with an array that is null or has less than 4 elements.", RectApiLog()[0]);
    EXPECT_EQ("Calling GetWorldCorners with an array that is null or has less than 4 elements.", RectApiLog()[1]);
    EXPECT_EQ(RectApiLog()[0], RectApiLog()[2]);

    // Lower left, upper left, upper right, lower right of the 100 by 50 rectangle about its pivot.
    Corners* five = newCorners(5);
    rect->GetLocalCorners(five);
    ExpectRectVector3({-50.0f, -25.0f, 0.0f}, (*five)[0]);
    ExpectRectVector3({-50.0f, 25.0f, 0.0f}, (*five)[1]);
    ExpectRectVector3({50.0f, 25.0f, 0.0f}, (*five)[2]);
    ExpectRectVector3({50.0f, -25.0f, 0.0f}, (*five)[3]);
    // The fifth element keeps its 7s: the write is bounded by the four corners, not by the array's
    // length.
    ExpectRectVector3({7.0f, 7.0f, 7.0f}, (*five)[4]);

    // Without turn or scale the world corners are the local ones moved by the pivot: -50 + 100 =
    // 50 and -25 + 200 = 175 at the lower left, 150 and 225 at the upper right.
    rect->set_position({100.0f, 200.0f, 5.0f});
    rect->GetWorldCorners(five);
    ExpectRectVector3({50.0f, 175.0f, 5.0f}, (*five)[0]);
    ExpectRectVector3({150.0f, 225.0f, 5.0f}, (*five)[2]);
    ExpectRectVector3({7.0f, 7.0f, 7.0f}, (*five)[4]);
}

// The four corners go up the parents in one walk; each must still be exactly its TransformPoint,
// through levels that turn and scale as well as those that only move.
TEST_F(RectTransformApiTest, WorldCornersAreEachCornersTransformPointToTheBit)
{
    RectTransform* root = Make("Root");
    RectTransform* turned = Make("Turned", root);
    RectTransform* offset = Make("Offset", turned);
    RectTransform* rect = Make("Element", offset);
    Place(root);
    Place(turned);
    Place(offset);
    Place(rect);
    // Uneven and negative scales together with turns about several axes make the result depend on
    // each level being applied in the right order.
    root->set_localScale({1.5f, 0.75f, 2.0f});
    turned->set_localEulerAngles({10.0f, 20.0f, 33.0f});
    turned->set_localScale({-0.5f, 1.25f, 1.0f});
    // Comes after Place, as it replaces the position stored there; this level has neither turn nor
    // scale, the case of a parent that only moves.
    offset->set_localPosition({3.1f, -7.7f, 0.3f});
    rect->set_localEulerAngles({0.0f, 0.0f, -71.0f});

    using Corners = Managed::Array<Vector3>;
    auto* local = static_cast<Corners*>(Managed::ArrayNew(Managed::ClassOf<Vector3>(), 4));
    auto* world = static_cast<Corners*>(Managed::ArrayNew(Managed::ClassOf<Vector3>(), 4));
    rect->GetLocalCorners(local);
    rect->GetWorldCorners(world);
    for (int i = 0; i < 4; ++i)
    {
        const Vector3 expected = rect->TransformPoint((*local)[i]);
        // Exact comparison on purpose: a tolerance would hide a walk that rounds differently from
        // TransformPoint.
        EXPECT_EQ(expected.x, (*world)[i].x) << "corner " << i;
        EXPECT_EQ(expected.y, (*world)[i].y) << "corner " << i;
        EXPECT_EQ(expected.z, (*world)[i].z) << "corner " << i;
    }
    // Not a trivial case: the turns and scales moved the corners off their local places.
    EXPECT_GT(std::fabs((*world)[0].z - (*local)[0].z), 1.0f);
}

TEST_F(RectTransformApiTest, ScreenPointsWithoutACameraCastAlongZ)
{
    const OrvexEngine::Ray ray = RectTransformUtility::ScreenPointToRay(nullptr, {320.0f, 240.0f});
    // With no camera the screen point is used as x and y directly, and the ray starts 100 before
    // the z = 0 plane.
    ExpectRectVector3({320.0f, 240.0f, -100.0f}, ray.get_origin());
    ExpectRectVector3({0.0f, 0.0f, 1.0f}, ray.get_direction());

    RectTransform* rect = Make("Element");
    Place(rect);
    rect->set_position({100.0f, 50.0f, 0.0f});
    // Starts at a value no result has, so the test can tell that the output was written.
    Vector2 local{9.0f, 9.0f};
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {130.0f, 70.0f}, nullptr, local));
    // The hit minus the rectangle's position: 130 - 100 = 30 and 70 - 50 = 20.
    ExpectRectVector2({30.0f, 20.0f}, local);

    // Turned edge-on (x to y, y to z, z to x: exact in floats), the ray runs parallel to the plane.
    rect->set_rotation(OrvexEngine::Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    Vector3 world{9.0f, 9.0f, 9.0f};
    // The plane's normal now points along x, so its dot product with the ray's z direction is 0
    // and there is no hit. The output is still written, with zeros.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, {130.0f, 70.0f}, nullptr, world));
    ExpectRectVector3({0.0f, 0.0f, 0.0f}, world);
    // The output still holds (30, 20) from the hit above, so the zeros show that a miss resets it.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {130.0f, 70.0f}, nullptr, local));
    ExpectRectVector2({0.0f, 0.0f}, local);

    // A null rectangle fails once the ray is made.
    const Raised raised = CatchRaise([&] {
        RectTransformUtility::ScreenPointToWorldPointInRectangle(nullptr, {1.0f, 1.0f}, nullptr, world);
    });
    EXPECT_EQ("NullReferenceException", raised.className);
}

// Mirroring swaps the two anchors about the middle: the new minimum is 1 - 0.3 = 0.7 and the new
// maximum 1 - 0.1 = 0.9. The pivot becomes 1 - 0.25 = 0.75 and the position changes sign. The
// flags after the axis are keep-positioning and recursive.
TEST_F(RectTransformApiTest, FlippingOnAnAxisMirrorsAnchorsPivotAndPosition)
{
    RectTransform* parent = Make("Panel");
    RectTransform* child = Make("Element", parent);
    for (RectTransform* rect : {parent, child})
    {
        rect->set_anchorMin({0.1f, 0.2f});
        rect->set_anchorMax({0.3f, 0.4f});
        rect->set_pivot({0.25f, 0.5f});
        rect->set_anchoredPosition({12.0f, 3.0f});
    }

    // Keeping the positioning changes only the pivot, here and (fully) in the children.
    RectTransformUtility::FlipLayoutOnAxis(parent, 0, true, true);
    ExpectRectVector2({0.75f, 0.5f}, parent->get_pivot());
    ExpectRectVector2({0.1f, 0.2f}, parent->get_anchorMin());
    ExpectRectVector2({12.0f, 3.0f}, parent->get_anchoredPosition());
    ExpectRectVector2({0.75f, 0.5f}, child->get_pivot());
    ExpectRectVector2({0.7f, 0.2f}, child->get_anchorMin());
    ExpectRectVector2({0.9f, 0.4f}, child->get_anchorMax());
    ExpectRectVector2({-12.0f, 3.0f}, child->get_anchoredPosition());

    // A second flip on the same axis brings the pivot back to 0.25, while the anchors and
    // position, kept last time, are mirrored for the first time.
    RectTransformUtility::FlipLayoutOnAxis(parent, 0, false, false);
    ExpectRectVector2({0.7f, 0.2f}, parent->get_anchorMin());
    ExpectRectVector2({0.9f, 0.4f}, parent->get_anchorMax());
    ExpectRectVector2({0.25f, 0.5f}, parent->get_pivot());
    ExpectRectVector2({-12.0f, 3.0f}, parent->get_anchoredPosition());
    ExpectRectVector2({0.7f, 0.2f}, child->get_anchorMin()); // not recursive

    // Swaps x and y of each value as the first flip left it: the pivot (0.75, 0.5) becomes (0.5,
    // 0.75) and the position (-12, 3) becomes (3, -12).
    RectTransformUtility::FlipLayoutAxes(child, false, false);
    ExpectRectVector2({0.2f, 0.7f}, child->get_anchorMin());
    ExpectRectVector2({0.4f, 0.9f}, child->get_anchorMax());
    ExpectRectVector2({0.5f, 0.75f}, child->get_pivot());
    ExpectRectVector2({3.0f, -12.0f}, child->get_anchoredPosition());

    // A null rectangle is accepted.
    RectTransformUtility::FlipLayoutOnAxis(nullptr, 0, false, true);
    RectTransformUtility::FlipLayoutAxes(nullptr, false, true);
}

// Subscribers of the driven-properties event.
std::vector<std::pair<std::string, Managed::ObjectHeader*>>& DrivenCalls()
{
    // Static because the subscribers are static methods without an instance to keep results in.
    static std::vector<std::pair<std::string, Managed::ObjectHeader*>> calls;
    return calls;
}
// Registered as a managed class so that its methods can be found by name and wrapped in delegates;
// each one records its own name with the rect transform it received.
struct DrivenProbe : Managed::ObjectHeader
{
    static void First(RectTransform* driven) { DrivenCalls().push_back({"First", driven}); }
    static void Second(RectTransform* driven) { DrivenCalls().push_back({"Second", driven}); }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<DrivenProbe>("DrivenProbe.dll", "", "DrivenProbe")
            .Method<&DrivenProbe::First>("First")
            .Method<&DrivenProbe::Second>("Second")
            .Done();
    }
};

TEST_F(RectTransformApiTest, TheEngineReachesDrivenSubscribersEarliestFirst)
{
    using OrvexEngine::ReapplyDrivenProperties;
    // The target is null because the methods are static, and the 1 matches their single parameter.
    auto subscriber = [](const char* name) {
        return ReapplyDrivenProperties::New(nullptr, ScriptingClassFindMethod(Managed::ClassOf<DrivenProbe>(), name, 1));
    };
    ReapplyDrivenProperties* first = subscriber("First");
    ReapplyDrivenProperties* second = subscriber("Second");
    RectTransform* rect = Make("Element");
    DrivenCalls().clear();

    // Found by name, as the engine invokes it.
    Managed::MethodRecord* send =
        ScriptingClassFindMethod(Managed::ClassOf<RectTransform>(), "SendReapplyDrivenProperties", 1);
    ASSERT_NE(nullptr, send);
    void* args[1] = {rect};
    Managed::ExceptionObject* exception = nullptr;
    // Raising the event with nobody attached must neither throw nor call anything.
    Managed::Invoke(send, nullptr, args, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_TRUE(DrivenCalls().empty()) << "no subscriber yet";

    RectTransform::add_reapplyDrivenProperties(first);
    RectTransform::add_reapplyDrivenProperties(second);
    Managed::Invoke(send, nullptr, args, &exception);
    RectTransform::remove_reapplyDrivenProperties(first);
    // After First is removed, this direct call reaches only Second.
    RectTransform::SendReapplyDrivenProperties(rect);
    // The invoke with both attached gives the first two entries, the direct call the third.
    const std::vector<std::pair<std::string, Managed::ObjectHeader*>> expected = {
        {"First", rect}, {"Second", rect}, {"Second", rect}};
    EXPECT_EQ(expected, DrivenCalls());
}
} // namespace
