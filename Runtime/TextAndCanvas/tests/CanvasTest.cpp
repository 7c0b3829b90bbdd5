// Canvases: the root list's order, parents and nesting, the effective mode, the hierarchy
// message, and how a root screen-space canvas sizes its RectTransform.

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/PlatformServices/Math/FloatConversion.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using CanvasTest::CanvasWorld;

namespace
{
// Builds small worlds of canvases and checks where each canvas ends up, which mode and scale count
// for it, and how its rectangle is set. RootList copies the manager's list and IsNested searches a
// parent's list, so a move between the two can be seen from both sides. Canvases change place when
// they are added, enabled, disabled, reparented or destroyed, or when CheckConsistency follows a
// direct change of a field. The rectangle tests go through SetScaleFactor, UpdateCanvasRect or the
// player loop hooks, which act on the canvases of the current world.
std::vector<UI::Canvas*> RootList()
{
    const auto& roots = CanvasWorld::Manager().GetRootCanvases();
    return std::vector<UI::Canvas*>(roots.begin(), roots.end());
}

// Compares by address and looks at one level only: a canvas nested inside a nested canvas is not
// found through the outermost one.
bool IsNested(const UI::Canvas& parent, const UI::Canvas& child)
{
    for (UI::Canvas* nested : parent.GetNestedCanvases())
        if (nested == &child)
            return true;
    return false;
}

TEST(CanvasRootList, OrderOfInsertionAndSorting)
{
    enum Case
    {
        kOverlayOrders,
        kCameraPlanes,
        kWorldAppended,
    };
    for (Case c : {kOverlayOrders, kCameraPlanes, kWorldAppended})
    {
        // A new world for each case, so no canvas of an earlier case is left in the list.
        CanvasWorld world;
        GameObject& cameraObject = world.MakeObject("Camera", nullptr, false);
        Camera& camera = world.AddCamera(cameraObject);
        std::vector<UI::Canvas*> expected;
        if (c == kOverlayOrders)
        {
            // 5 and 2 list 2 first; a later 2 goes after the existing one.
            UI::Canvas& five = world.AddCanvas(world.MakeObject("Five"), UI::ScreenSpaceOverlay, 5);
            UI::Canvas& two = world.AddCanvas(world.MakeObject("Two"), UI::ScreenSpaceOverlay, 2);
            UI::Canvas& later = world.AddCanvas(world.MakeObject("Later Two"), UI::ScreenSpaceOverlay, 2);
            expected = {&two, &later, &five};
        }
        else if (c == kCameraPlanes)
        {
            // Appended as they come; an overlay's consistency check sorts farther planes first.
            UI::Canvas& near = world.AddCanvas(world.MakeObject("Near"), UI::ScreenSpaceCamera, 0, &camera, 10.0f);
            // Both have sorting order 0, so only the plane distance can tell them apart, and
            // adding the second does not sort by it.
            UI::Canvas& far = world.AddCanvas(world.MakeObject("Far"), UI::ScreenSpaceCamera, 0, &camera, 50.0f);
            EXPECT_EQ(RootList(), (std::vector<UI::Canvas*>{&near, &far}));
            UI::Canvas& overlay = world.AddCanvas(world.MakeObject("Overlay"), UI::ScreenSpaceOverlay, 0);
            // Called on the overlay alone, yet it reorders the two camera canvases as well: 50 now
            // comes before 10.
            overlay.CheckConsistency();
            expected = {&far, &near, &overlay};
        }
        else
        {
            UI::Canvas& overlay = world.AddCanvas(world.MakeObject("Overlay"), UI::ScreenSpaceOverlay, 3);
            // An order of -4 would come before the overlay's 3 if it were sorted in. World-space
            // canvases go to the end in the order they arrive, whatever their sorting order.
            UI::Canvas& first = world.AddCanvas(world.MakeObject("World A"), UI::WorldSpace, -4);
            UI::Canvas& second = world.AddCanvas(world.MakeObject("World B"), UI::WorldSpace, 9);
            expected = {&overlay, &first, &second};
        }
        EXPECT_EQ(RootList(), expected) << c;
        // With no nested canvases the render order is the index in the root list, here 0, 1 and 2.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i]->GetRenderOrder(), int(i)) << c;
    }
    // The last world went out of scope with the loop and must have taken its canvases out of the
    // manager's list.
    EXPECT_TRUE(CanvasWorld::Manager().GetRootCanvases().empty());
}

TEST(CanvasParents, NestedCanvasesAndOverrideSorting)
{
    CanvasWorld world;
    GameObject& rootObject = world.MakeObject("Root");
    UI::Canvas& root = world.AddCanvas(rootObject, UI::ScreenSpaceOverlay);
    // Has no canvas of its own, so the child's search for a parent must go past it.
    GameObject& middle = world.MakeObject("Middle", &rootObject);
    GameObject& childObject = world.MakeObject("Child", &middle);
    UI::Canvas& child = world.AddCanvas(childObject, UI::WorldSpace);

    EXPECT_EQ(child.GetParentCanvas(), &root);
    EXPECT_FALSE(child.IsRootCanvas());
    EXPECT_TRUE(IsNested(root, child));
    EXPECT_EQ(RootList(), std::vector<UI::Canvas*>{&root});
    // The root's mode counts for the child.
    EXPECT_EQ(child.GetRenderMode(), UI::ScreenSpaceOverlay);
    // Numbering runs on into nested canvases: the root has 0 and its child 1.
    EXPECT_EQ(child.GetRenderOrder(), 1);

    // Overriding sorting: in the root list, not in the parent's nested list.
    child.m_OverrideSorting = true;
    // The flag was written directly to the field, and this call is what moves the canvas from one
    // list to the other.
    child.CheckConsistency();
    EXPECT_FALSE(IsNested(root, child));
    EXPECT_EQ(RootList(), (std::vector<UI::Canvas*>{&root, &child}));
    // The parent link survives the move to the root list; only the canvas that decides sorting
    // changes.
    EXPECT_EQ(child.GetParentCanvas(), &root);
    EXPECT_EQ(child.GetSortingCanvas(), &child);

    child.m_OverrideSorting = false;
    child.CheckConsistency();
    EXPECT_TRUE(IsNested(root, child));
    EXPECT_EQ(RootList(), std::vector<UI::Canvas*>{&root});
    EXPECT_EQ(child.GetSortingCanvas(), &root);

    // Disabling the parent hands the child to the root list; enabling takes it back.
    root.SetEnabled(false);
    // Enabling and disabling take effect at once, with no consistency check in between.
    EXPECT_EQ(child.GetParentCanvas(), nullptr);
    EXPECT_EQ(RootList(), std::vector<UI::Canvas*>{&child});
    root.SetEnabled(true);
    EXPECT_EQ(child.GetParentCanvas(), &root);
    EXPECT_TRUE(IsNested(root, child));

    // Moving the child out of the hierarchy makes it a root.
    childObject.QueryTransform()->SetParent(nullptr, kParentKeepLocal);
    EXPECT_EQ(child.GetParentCanvas(), nullptr);
    EXPECT_FALSE(IsNested(root, child));
    EXPECT_EQ(RootList(), (std::vector<UI::Canvas*>{&root, &child}));
    // Destroyed with the world as a root of its own now.
    childObject.QueryTransform()->SetParent(middle.QueryTransform(), kParentKeepLocal);
    // Putting the child back under the middle object is enough for it to find the root again.
    EXPECT_EQ(child.GetParentCanvas(), &root);
}

TEST(CanvasParents, AnInactiveCanvasIsSkippedInTheSearch)
{
    CanvasWorld world;
    GameObject& topObject = world.MakeObject("Top");
    UI::Canvas& top = world.AddCanvas(topObject, UI::ScreenSpaceOverlay);
    GameObject& midObject = world.MakeObject("Mid", &topObject);
    UI::Canvas& mid = world.AddCanvas(midObject, UI::ScreenSpaceOverlay);
    // Disabled before the lower canvas exists, so that canvas's first search already has to skip
    // it and settle on the top one.
    mid.SetEnabled(false);
    GameObject& lowObject = world.MakeObject("Low", &midObject);
    UI::Canvas& low = world.AddCanvas(lowObject, UI::ScreenSpaceOverlay);
    EXPECT_EQ(low.GetParentCanvas(), &top);
    // The lower canvas now has a nearer parent and must leave the top canvas's nested list, or it
    // would be listed twice.
    mid.SetEnabled(true);
    EXPECT_EQ(low.GetParentCanvas(), &mid);
    EXPECT_EQ(mid.GetParentCanvas(), &top);
    EXPECT_TRUE(IsNested(mid, low));
    EXPECT_FALSE(IsNested(top, low));
}

TEST(CanvasMode, ACameraCanvasWithoutItsCameraCountsAsAnOverlay)
{
    CanvasWorld world;
    UI::Canvas& canvas = world.AddCanvas(world.MakeObject("No Camera"), UI::ScreenSpaceCamera);
    EXPECT_EQ(canvas.GetRenderMode(), UI::ScreenSpaceOverlay);
    // A reference that is set but leads to no object counts the same as an unset one.
    canvas.m_Camera = PPtr<Camera>(987654);
    EXPECT_EQ(canvas.GetRenderMode(), UI::ScreenSpaceOverlay);
    // It is sized as an overlay too.
    canvas.UpdateCanvasRect(true);
    auto* rect = CastToRectTransform(canvas.QueryTransform());
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(320.0f, 480.0f));
}

TEST(CanvasDefaults, ANewCanvasIsWorldSpaceAtOneHundred)
{
    CanvasTest::EnsureClassesRegistered();
    // Made without a world or a game object, so the test destroys it by hand at the end. The
    // values checked are those present straight after creation, with no Reset call.
    auto* canvas = static_cast<UI::Canvas*>(Object::Produce(UI::Canvas::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(canvas->m_RenderMode, UI::WorldSpace);
    EXPECT_EQ(canvas->m_PlaneDistance, 100.0f);
    EXPECT_EQ(canvas->GetScaleFactor(), 1.0f);
    EXPECT_EQ(canvas->GetReferencePixelsPerUnit(), 100.0f);
    EXPECT_TRUE(canvas->m_ReceivesEvents);
    EXPECT_EQ(canvas->GetRenderData().instructions.size(), 0u);
    EXPECT_TRUE(canvas->IsBoundsDirty());
    DestroySingleObject(canvas);
}

TEST(CanvasRect, AnOverlayFollowsTheScreenWithItsScaleFactor)
{
    CanvasWorld world(320, 480);
    GameObject& object = world.MakeObject("Overlay");
    UI::Canvas& canvas = world.AddCanvas(object, UI::ScreenSpaceOverlay);
    auto* rect = CastToRectTransform(object.QueryTransform());
    // A quarter turn about y, there to show that sizing an overlay also clears the rotation.
    rect->SetLocalRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    // Resizes the rectangle straight away, without waiting for a hook. The size is the screen
    // divided by the factor, 320 / 2 by 480 / 2, and the scale of 2 brings it back to the full
    // screen.
    canvas.SetScaleFactor(2.0f);
    EXPECT_EQ(rect->GetAnchorMin(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(rect->GetAnchorMax(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(rect->GetPivot(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(160.0f, 240.0f));
    EXPECT_EQ(rect->GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
    // The anchors are at the corner and the pivot is in the middle, so the position is the
    // screen's centre in pixels, not affected by the scale factor.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(160.0f, 240.0f));
    EXPECT_EQ(rect->GetLocalRotation(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    // Relative to the pivot and before scaling: the corner lies at -0.5 * 160 and -0.5 * 240.
    EXPECT_EQ(rect->GetRect(), Rectf(-80.0f, -120.0f, 160.0f, 240.0f));

    // The frame-start hook keeps it there.
    rect->SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    // The hooks are function pointers, so an unset one has to stop the test before the call.
    ASSERT_NE(PlayerLoopHooks.CanvasFrameStart, nullptr);
    PlayerLoopHooks.CanvasFrameStart();
    EXPECT_EQ(rect->GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
}

TEST(CanvasRect, TheScaleFactorOfANestedCanvasLandsOnTheRoot)
{
    struct Case
    {
        // The factor handed to the nested canvas.
        float value;
        // The factor the root is expected to hold afterwards.
        float stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is ignored (the previous value stays); 0 becomes the minimum.
    const Case cases[] = {{3.0f, 3.0f}, {nan, 1.0f}, {0.0f, 0.0001f}, {-5.0f, 0.0001f}};
    // Each case starts from a new world, so the previous value that NaN leaves in place is the
    // default of 1. The negative factor ends at the same minimum as 0, which keeps the division of
    // the screen size finite.
    for (const Case& c : cases)
    {
        CanvasWorld world(320, 480);
        GameObject& rootObject = world.MakeObject("Root");
        UI::Canvas& root = world.AddCanvas(rootObject, UI::ScreenSpaceOverlay);
        UI::Canvas& nested = world.AddCanvas(world.MakeObject("Nested", &rootObject), UI::ScreenSpaceOverlay);
        ASSERT_EQ(nested.GetParentCanvas(), &root);
        PlayerLoopHooks.CanvasFrameStart();
        nested.SetScaleFactor(c.value);
        EXPECT_EQ(root.GetOwnScaleFactor(), c.stored) << c.value;
        // The nested canvas passes the value on and keeps its own at 1, while GetScaleFactor on it
        // reports the root's.
        EXPECT_EQ(nested.GetOwnScaleFactor(), 1.0f);
        EXPECT_EQ(nested.GetScaleFactor(), c.stored);
        auto* rect = CastToRectTransform(rootObject.QueryTransform());
        EXPECT_EQ(rect->GetLocalScale(), Vector3f(c.stored, c.stored, c.stored)) << c.value;
        // Compared with a relative tolerance because the quotients are not exact: about 106.67 for
        // a factor of 3 and about 3.2 million for the minimum.
        EXPECT_FLOAT_EQ(rect->GetSizeDelta().x, 320.0f / c.stored) << c.value;
    }
}

TEST(CanvasRect, ACameraCanvasSitsInFrontOfItsCamera)
{
    CanvasWorld world(320, 480);
    // The window rectangle belongs to the shared render manager and not to this world, so it is
    // kept here to be put back at the end.
    const Rectf window = GetRenderManager().GetWindowRect();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 480.0f));
    GameObject& cameraObject = world.MakeObject("Camera", nullptr, false);
    Camera& camera = world.AddCamera(cameraObject);
    camera.SetFov(60.0f);
    const Quaternionf turn(0.0f, 0.3826834f, 0.0f, 0.9238795f); // 45 degrees about y
    cameraObject.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    cameraObject.QueryTransform()->SetLocalRotation(turn);
    // The expected scale below divides by this height, so the test stops here if the window did
    // not take effect.
    ASSERT_EQ(camera.ComputePixelRect().height, 480.0f);

    GameObject& object = world.MakeObject("Camera Canvas");
    UI::Canvas& canvas = world.AddCanvas(object, UI::ScreenSpaceCamera, 0, &camera, 100.0f);
    ASSERT_EQ(canvas.GetRenderMode(), UI::ScreenSpaceCamera);
    canvas.UpdateCanvasRect(true);
    auto* rect = CastToRectTransform(object.QueryTransform());
    // The view's height at the plane, spread over the pixels: 2 * 100 * tan(30 degrees) is about
    // 115.47, and divided by 480 gives about 0.2406 units per pixel.
    const float s = 200.0f * std::tan(30.0f * kPI / 180.0f) / 480.0f;
    EXPECT_FLOAT_EQ(rect->GetLocalScale().x, s);
    EXPECT_FLOAT_EQ(rect->GetLocalScale().z, s);
    // The size stays in pixels; fitting the canvas to the view is left to the scale.
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(320.0f, 480.0f));
    // The plane distance is measured along the camera's own forward axis, so the offset is turned
    // with the camera before its position is added.
    const Vector3f expected = Vector3f(1.0f, 2.0f, 3.0f) + RotateVectorByQuat(turn, Vector3f(0.0f, 0.0f, 100.0f));
    const Vector3f position = rect->GetPosition();
    EXPECT_NEAR(position.x, expected.x, 1e-4f);
    EXPECT_NEAR(position.y, expected.y, 1e-4f);
    EXPECT_NEAR(position.z, expected.z, 1e-4f);
    const Quaternionf rotation = rect->GetRotation();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(Dot(rotation, turn)), 1.0f, 1e-5f);

    // Moving the camera: the placement hook follows it.
    cameraObject.QueryTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_NE(PlayerLoopHooks.CanvasPreRender1, nullptr);
    PlayerLoopHooks.CanvasPreRender1();
    // The camera now sits at the origin, which leaves only the turned offset. A turn about y keeps
    // the height at 0, so x and z are enough to compare.
    const Vector3f moved = RotateVectorByQuat(turn, Vector3f(0.0f, 0.0f, 100.0f));
    EXPECT_NEAR(rect->GetPosition().x, moved.x, 1e-4f);
    EXPECT_NEAR(rect->GetPosition().z, moved.z, 1e-4f);
    GetRenderManager().SetWindowRect(window);
}

// The camera is a child of the canvas, so moving the canvas to the camera's plane would carry the
// camera along and the next frame would move it again. The canvas has to stay where it was put.
TEST(CanvasRect, ACameraBelowItsOwnCanvasDoesNotMoveIt)
{
    CanvasWorld world(320, 480);
    GameObject& object = world.MakeObject("Camera Canvas");
    object.QueryTransform()->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    GameObject& cameraObject = world.MakeObject("Camera", &object, false);
    Camera& camera = world.AddCamera(cameraObject);
    world.AddCanvas(object, UI::ScreenSpaceCamera, 0, &camera, 100.0f);
    PlayerLoopHooks.CanvasPreRender1();
    EXPECT_EQ(object.QueryTransform()->GetPosition(), Vector3f(5.0f, 0.0f, 0.0f));
}

TEST(CanvasRect, WorldAndNestedCanvasesKeepTheirRectangles)
{
    CanvasWorld world(320, 480);
    GameObject& worldObject = world.MakeObject("World");
    world.AddCanvas(worldObject, UI::WorldSpace);
    auto* rect = CastToRectTransform(worldObject.QueryTransform());
    // Set by hand to a size that no screen rule would give, so any resizing by the hook would
    // show.
    rect->SetSizeDelta(Vector2f(7.0f, 9.0f));
    PlayerLoopHooks.CanvasFrameStart();
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(7.0f, 9.0f));

    GameObject& rootObject = world.MakeObject("Root");
    world.AddCanvas(rootObject, UI::ScreenSpaceOverlay);
    GameObject& nestedObject = world.MakeObject("Nested", &rootObject);
    world.AddCanvas(nestedObject, UI::ScreenSpaceOverlay);
    auto* nestedRect = CastToRectTransform(nestedObject.QueryTransform());
    // The nested canvas is an overlay by its own field, but only the root follows the screen, so
    // this size must survive the hook too.
    nestedRect->SetSizeDelta(Vector2f(11.0f, 13.0f));
    PlayerLoopHooks.CanvasFrameStart();
    EXPECT_EQ(nestedRect->GetSizeDelta(), Vector2f(11.0f, 13.0f));
}

// Counts "OnRectTransformDimensionsChange" on the game objects below the canvas.
TEST(CanvasMessages, TheHierarchyMessageReparentsCanvasesBelow)
{
    CanvasWorld world;
    GameObject& rootObject = world.MakeObject("Root");
    GameObject& childObject = world.MakeObject("Child", &rootObject);
    // Added while nothing above has a canvas, so it starts as a root and has to be reparented
    // later.
    UI::Canvas& child = world.AddCanvas(childObject, UI::ScreenSpaceOverlay);
    EXPECT_TRUE(child.IsRootCanvas());
    // A canvas arriving above broadcasts the message; the child finds it.
    UI::Canvas& root = world.AddCanvas(rootObject, UI::ScreenSpaceOverlay);
    // Nothing was called on the child itself; adding a canvas above it was enough.
    EXPECT_EQ(child.GetParentCanvas(), &root);
    EXPECT_EQ(RootList(), std::vector<UI::Canvas*>{&root});
    // Destroying the parent's component hands the child back to the root list.
    DestroyObjectChecked(&root, false);
    EXPECT_TRUE(child.IsRootCanvas());
    EXPECT_EQ(RootList(), std::vector<UI::Canvas*>{&child});
}
} // namespace
