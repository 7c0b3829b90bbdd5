/*
 * Checks UIKit's geometry and view code without a window or display, by building small objects on
 * the stack and comparing what they answer. The transform tests come first because the later frame
 * figures rest on the same rotation convention. The class slot tests lead into the layer tests,
 * where a function installed in a slot at run time decides which layer a view creates on first
 * use. The remaining tests cover frames, autoresizing, deferred layout, the view tree and touch
 * delivery. Class records and the animation switch outlive a single test, so tests that change
 * them put them back.
 */
#include "Platform/UIKit/View.h"
#include "Platform/QuartzCore/Layer.h"
#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/Touch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace UIKit;

namespace
{
// --- Transforms ---

struct ViewRotationCase
{
    float angle;
    Point in;
    Point out;
};

TEST(AffineTransformTest, RotationsMovePointsClockwiseWithYDown)
{
    // As a float this is not exactly a quarter turn, so its cosine is tiny rather than zero. That
    // is why the results are compared with a tolerance and not for equality.
    const float halfPi = 1.5707964f;
    const ViewRotationCase cases[] = {
        {0.0f, {1, 0}, {1, 0}},
        {halfPi, {1, 0}, {0, 1}},
        {-halfPi, {1, 0}, {0, -1}},
        {2 * halfPi, {1, 2}, {-1, -2}},
    };
    for (const ViewRotationCase& c : cases)
    {
        const Point p = PointApplyAffineTransform(c.in, AffineTransformMakeRotation(c.angle));
        EXPECT_NEAR(c.out.x, p.x, 1e-6f) << c.angle;
        EXPECT_NEAR(c.out.y, p.y, 1e-6f) << c.angle;
    }
}

TEST(AffineTransformTest, ConcatAppliesTheFirstFirstAndInvertUndoes)
{
    // The fields are a, b, c, d, tx, ty, with x' = a*x + c*y + tx and y' = b*x + d*y + ty. This
    // one doubles x and triples y.
    AffineTransform scale{2, 0, 0, 3, 0, 0};
    AffineTransform move{1, 0, 0, 1, 10, 20};
    // Scale then move: (1, 1) -> (2, 3) -> (12, 23); the other order gives (22, 63).
    Point p = PointApplyAffineTransform(Point{1, 1}, AffineTransformConcat(scale, move));
    EXPECT_EQ((Point{12, 23}), p);
    p = PointApplyAffineTransform(Point{1, 1}, AffineTransformConcat(move, scale));
    EXPECT_EQ((Point{22, 63}), p);

    // Rotation, scale and move together fill all six fields, so an inverse that mishandled one of
    // them would not come back to the identity. The translation gets a looser tolerance because
    // the offsets of 10 and 20 enlarge the rounding error.
    const AffineTransform t =
        AffineTransformConcat(AffineTransformMakeRotation(0.7f), AffineTransformConcat(scale, move));
    const AffineTransform round = AffineTransformConcat(t, AffineTransformInvert(t));
    EXPECT_NEAR(1.0f, round.a, 1e-5f);
    EXPECT_NEAR(0.0f, round.b, 1e-5f);
    EXPECT_NEAR(0.0f, round.c, 1e-5f);
    EXPECT_NEAR(1.0f, round.d, 1e-5f);
    EXPECT_NEAR(0.0f, round.tx, 1e-4f);
    EXPECT_NEAR(0.0f, round.ty, 1e-4f);

    // A singular transform cannot be inverted: answered unchanged, no division by zero.
    const AffineTransform singular{1, 2, 2, 4, 5, 6};
    // The determinant is 1 * 4 - 2 * 2 = 0.
    EXPECT_EQ(singular, AffineTransformInvert(singular));
}

TEST(AffineTransformTest, RectBoundingBox)
{
    // The quarter turn sends the corner (320, 480) to about (-480, 320), so the box around the
    // four corners spans 480 by 320: width and height trade places.
    const Rect box =
        RectApplyAffineTransform(MakeRect(0, 0, 320, 480), AffineTransformMakeRotation(1.5707964f));
    EXPECT_NEAR(480.0f, box.size.width, 1e-3f);
    EXPECT_NEAR(320.0f, box.size.height, 1e-3f);
}

// --- Class slots ---

void ImplementationA() {}
// Neither implementation is called here; the tests tell them apart by address.
void ImplementationB() {}

TEST(ObjectClassTest, SlotsAreFoundThroughTheSuperclassChainAndReplacedOnlyOnTheClassItself)
{
    // Declared from root to leaf, so they are destroyed leaf first and no record outlives the
    // superclass it points to.
    ObjectClass root("TestRoot", nullptr);
    ObjectClass middle("TestMiddle", &root);
    ObjectClass leaf("TestLeaf", &middle);
    const Selector sel = Selector::kDidRotateFromInterfaceOrientation;
    EXPECT_FALSE(leaf.RespondsTo(sel));
    EXPECT_EQ(nullptr, leaf.FindTypeEncoding(sel));

    root.SetOwnMethod(sel, &ImplementationA, "v@:i");
    EXPECT_EQ(&ImplementationA, leaf.FindMethod(sel));
    EXPECT_STREQ("v@:i", leaf.FindTypeEncoding(sel));
    // FindMethod walks up the chain, while OwnMethod looks at the class itself and so finds
    // nothing on the leaf.
    EXPECT_EQ(nullptr, leaf.OwnMethod(sel));

    // Adding on the middle class shadows the root's for the middle and the leaf, not the root.
    middle.SetOwnMethod(sel, &ImplementationB, "v@:i");
    EXPECT_EQ(&ImplementationB, leaf.FindMethod(sel));
    EXPECT_EQ(&ImplementationA, root.FindMethod(sel));
    // Removing the middle's entry uncovers the root's again, which shows that shadowing never
    // overwrote it.
    middle.RemoveOwnMethod(sel);
    EXPECT_EQ(&ImplementationA, leaf.FindMethod(sel));
    // Other slots are independent.
    EXPECT_FALSE(leaf.RespondsTo(Selector::kWillRotateToInterfaceOrientationDuration));

    EXPECT_TRUE(leaf.IsSubclassOf(root));
    EXPECT_FALSE(root.IsSubclassOf(leaf));
    EXPECT_EQ(&middle, ObjectClass::Find("TestMiddle"));
    EXPECT_EQ(nullptr, ObjectClass::Find("NoSuchClass"));
    EXPECT_EQ(nullptr, ObjectClass::Find(nullptr));
    EXPECT_STREQ("viewWillTransitionToSize:withTransitionCoordinator:",
                 SelectorName(Selector::kViewWillTransitionToSizeWithTransitionCoordinator));
}

TEST(ObjectClassTest, ARecordThatIsGoneCannotBeFound)
{
    {
        // A record can be found by name from its constructor until its destructor, so the inner
        // scope ends its registration before the second lookup.
        ObjectClass temporary("TestTemporary", nullptr);
        EXPECT_EQ(&temporary, ObjectClass::Find("TestTemporary"));
    }
    EXPECT_EQ(nullptr, ObjectClass::Find("TestTemporary"));
}

// --- Layers from the class slot ---

int g_TestLayersMade = 0;

class TestLayer : public QuartzCore::Layer
{
public:
    static const QuartzCore::LayerClass& Class()
    {
        // A single static descriptor pairs the name with the factory. Create can stay private
        // because its address is taken inside the class.
        static const QuartzCore::LayerClass s_Class = {"TestLayer", &Create};
        return s_Class;
    }
    const QuartzCore::LayerClass& GetClass() const override { return Class(); }
    int m_GeometryChanges = 0;

protected:
    // Counts the notifications, so a test can tell a real change of pixel geometry from a repeated
    // setting.
    void GeometryChanged() override { ++m_GeometryChanges; }

private:
    static QuartzCore::Layer* Create()
    {
        ++g_TestLayersMade;
        return new TestLayer;
    }
};

const QuartzCore::LayerClass* AnswerTestLayer()
{
    return &TestLayer::Class();
}
const QuartzCore::LayerClass* AnswerNone()
{
    return nullptr;
}

// A view class whose layer class is chosen at run time, as the shell's rendering view does.
class RuntimeLayerView : public View
{
public:
    using View::View;
    static ObjectClass& StaticClass()
    {
        // Created on first use and never deleted, so the record stays valid and registered until
        // the program ends. Slots installed on it therefore last from one test to the next.
        static ObjectClass* s_Class = new ObjectClass("TestRuntimeLayerView", &View::StaticClass());
        return *s_Class;
    }
    // Without this override the view would report View's record, and a slot installed on this
    // class would not be consulted.
    ObjectClass& GetClass() const override { return StaticClass(); }
};

class ViewLayerTest : public ::testing::Test
{
protected:
    // The class record is shared by the whole test program. A slot left behind would give the next
    // test's views a TestLayer where it expects the inherited layer.
    void TearDown() override { RuntimeLayerView::StaticClass().RemoveOwnMethod(Selector::kLayerClass); }
};

TEST_F(ViewLayerTest, TheLayerComesFromTheClassSlotInstalledAtRunTime)
{
    {
        RuntimeLayerView before(MakeRect(0, 0, 10, 10));
        EXPECT_STREQ("Layer", before.GetLayer()->GetClass().m_Name); // inherited: the base layer
    }
    RuntimeLayerView::StaticClass().SetOwnMethod(
        Selector::kLayerClass, reinterpret_cast<MethodImplementation>(&AnswerTestLayer), "#@:");
    // The counter is global and other tests also make layers, so it starts from zero here.
    g_TestLayersMade = 0;
    RuntimeLayerView view(MakeRect(0, 0, 320, 480));
    // Constructing the view makes no layer; the slot is asked at the first GetLayer. A slot must
    // therefore be in place before that call, not before the constructor.
    EXPECT_FALSE(view.HasLayer());
    QuartzCore::Layer* layer = view.GetLayer();
    EXPECT_STREQ("TestLayer", layer->GetClass().m_Name);
    EXPECT_EQ(layer, view.GetLayer()); // made once
    EXPECT_EQ(1, g_TestLayersMade);
    // The base class is untouched.
    View plain(MakeRect(0, 0, 1, 1));
    EXPECT_STREQ("Layer", plain.GetLayer()->GetClass().m_Name);

    // A class that answers none still gets the base layer.
    RuntimeLayerView::StaticClass().SetOwnMethod(Selector::kLayerClass,
                                                 reinterpret_cast<MethodImplementation>(&AnswerNone), "#@:");
    RuntimeLayerView none(MakeRect(0, 0, 1, 1));
    EXPECT_STREQ("Layer", none.GetLayer()->GetClass().m_Name);
}

struct PixelCase
{
    float scale;
    float width;
    float height;
    int pixelWidth;
    int pixelHeight;
};

TEST_F(ViewLayerTest, TheLayerFollowsTheViewsSizeAndScaleInTruncatedPixels)
{
    const PixelCase cases[] = {
        {2.0f, 320, 480, 640, 960},
        {2.5f, 375.3f, 667, 938, 1667}, // 938.25 and 1667.5 truncate
        {3.0f, 414, 736, 1242, 2208},
        {1.0f, 0, 0, 0, 0},
    };
    RuntimeLayerView::StaticClass().SetOwnMethod(
        Selector::kLayerClass, reinterpret_cast<MethodImplementation>(&AnswerTestLayer), "#@:");
    for (const PixelCase& c : cases)
    {
        RuntimeLayerView view(MakeRect(0, 0, 10, 10));
        // The cast holds only because the slot installed above makes the view create a TestLayer.
        auto* layer = static_cast<TestLayer*>(view.GetLayer());
        // Taken after the layer exists, so notifications from setting it up do not count. Even the
        // empty case is a change, since the view starts at 10 x 10.
        const int before = layer->m_GeometryChanges;
        view.SetContentScaleFactor(c.scale);
        view.SetFrame(MakeRect(5, 6, c.width, c.height));
        EXPECT_EQ(c.scale, layer->ContentsScale());
        EXPECT_EQ(c.pixelWidth, layer->PixelWidth()) << c.scale;
        EXPECT_EQ(c.pixelHeight, layer->PixelHeight()) << c.scale;
        // The layer's frame stays in points: the origin is 5 at every scale, and only the pixel
        // size is multiplied.
        EXPECT_EQ(5.0f, layer->Frame().x);
        EXPECT_GT(layer->m_GeometryChanges, before);
        // Setting the same values again is no change for the layer.
        const int settled = layer->m_GeometryChanges;
        view.SetContentScaleFactor(c.scale);
        // The origin moves from (5, 6) to (7, 8) while the size stays, so this also shows that a
        // move alone does not raise GeometryChanged.
        view.SetFrame(MakeRect(7, 8, c.width, c.height));
        EXPECT_EQ(settled, layer->m_GeometryChanges);
    }
    // A scale made before the layer carries over; nonsense scales are ignored.
    View view(MakeRect(0, 0, 100, 50));
    view.SetContentScaleFactor(2.0f);
    view.SetContentScaleFactor(0.0f);
    // NaN compares false with everything, so a plain "scale <= 0" check would let it through. The
    // 2 set first must survive: 100 points then give 200 pixels.
    view.SetContentScaleFactor(std::nanf(""));
    EXPECT_EQ(2.0f, view.ContentScaleFactor());
    EXPECT_EQ(200, view.GetLayer()->PixelWidth());
}

// --- Geometry, hierarchy, layout ---

TEST(ViewTest, TransformKeepsBoundsAndTurnsTheFrame)
{
    View view(MakeRect(0, 0, 320, 480));
    EXPECT_EQ((Point{160, 240}), view.Center());
    // The turn is about the centre (160, 240), which stays put. The frame becomes 480 x 320 around
    // it, so its left edge is 160 - 240 = -80.
    view.SetTransform(AffineTransformMakeRotation(1.5707964f));
    EXPECT_EQ(MakeRect(0, 0, 320, 480), view.Bounds());
    EXPECT_NEAR(480.0f, view.Frame().size.width, 1e-3f);
    EXPECT_NEAR(-80.0f, view.Frame().origin.x, 1e-3f);
    // New bounds keep the centre too. Turned, 480 x 320 shows as 320 x 480, with its left edge at
    // 160 - 160 = 0.
    view.SetBounds(MakeRect(0, 0, 480, 320));
    EXPECT_NEAR(320.0f, view.Frame().size.width, 1e-3f);
    EXPECT_NEAR(0.0f, view.Frame().origin.x, 1e-3f);
    view.SetTransform(AffineTransformIdentity());
    // With the turn gone, the 480 x 320 bounds lie unrotated around the same centre: x = 160 - 240
    // and y = 240 - 160.
    EXPECT_EQ(MakeRect(-80, 80, 480, 320), view.Frame());
}

class LayoutCountingView : public View
{
public:
    using View::View;
    void layoutSubviews() override { ++m_Layouts; }
    int m_Layouts = 0;
};

struct AutoresizeCase
{
    unsigned mask;
    Rect expected; // child starting at (10, 10, 100, 100) in a 200 x 200 parent grown to 300 x 400
};

// The parent grows by 100 across and 200 down, and the flexible parts on an axis take up that
// growth. Two flexible parts share it evenly, not in proportion to their size: width and right
// margin get 50 each, so 100 becomes 150.
TEST(ViewTest, AutoresizingFollowsTheMask)
{
    const AutoresizeCase cases[] = {
        {kAutoresizingNone, MakeRect(10, 10, 100, 100)},
        {kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight, MakeRect(10, 10, 200, 300)},
        {kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleTopMargin, MakeRect(110, 210, 100, 100)},
        {kAutoresizingFlexibleWidth | kAutoresizingFlexibleRightMargin, MakeRect(10, 10, 150, 100)},
    };
    for (const AutoresizeCase& c : cases)
    {
        View parent(MakeRect(0, 0, 200, 200));
        LayoutCountingView child(MakeRect(10, 10, 100, 100));
        child.SetAutoresizingMask(c.mask);
        parent.AddSubview(&child);
        // Clears the marks that new views start with, so the count taken next is a baseline and a
        // later layout can be put down to the resize.
        parent.LayoutIfNeeded();
        const int layouts = child.m_Layouts;
        parent.SetFrame(MakeRect(0, 0, 300, 400));
        EXPECT_EQ(c.expected, child.Frame()) << c.mask;
        // A resize only marks the parent; the layout waits for LayoutIfNeeded, which also reaches
        // marked subviews.
        EXPECT_TRUE(parent.NeedsLayout());
        parent.LayoutIfNeeded();
        // Only a child whose size changed is laid out again.
        const bool resized = !(child.Frame().size == Size{100, 100});
        EXPECT_EQ(layouts + (resized ? 1 : 0), child.m_Layouts) << c.mask;
    }
    // Off for the parent: nothing moves.
    View parent(MakeRect(0, 0, 200, 200));
    View child(MakeRect(10, 10, 100, 100));
    child.SetAutoresizingMask(kAutoresizingFlexibleWidth);
    parent.SetAutoresizesSubviews(false);
    parent.AddSubview(&child);
    parent.SetFrame(MakeRect(0, 0, 300, 300));
    EXPECT_EQ(MakeRect(10, 10, 100, 100), child.Frame());
}

TEST(ViewTest, LayoutRunsOncePerMarkAndAMoveIsNoResize)
{
    LayoutCountingView view(MakeRect(0, 0, 10, 10));
    view.LayoutIfNeeded();
    view.LayoutIfNeeded();
    EXPECT_EQ(1, view.m_Layouts);
    view.SetFrame(MakeRect(5, 5, 10, 10)); // a move
    view.LayoutIfNeeded();
    EXPECT_EQ(1, view.m_Layouts);
    // An explicit mark forces a layout even though the size is unchanged.
    view.SetNeedsLayout();
    view.LayoutIfNeeded();
    EXPECT_EQ(2, view.m_Layouts);
}

TEST(ViewTest, HierarchyRefusesCyclesAndBringsToFront)
{
    View a(MakeRect(0, 0, 1, 1));
    View b(MakeRect(0, 0, 1, 1));
    View c(MakeRect(0, 0, 1, 1));
    a.AddSubview(&b);
    b.AddSubview(&c);
    // The refused call leaves the tree as it was. Accepting it would make a loop that any walk up
    // the superviews could never leave.
    c.AddSubview(&a); // a is an ancestor of c
    EXPECT_EQ(nullptr, a.Superview());
    // A view has one superview at a time, so adding it elsewhere takes it out of its former
    // parent's list.
    a.AddSubview(&c); // moves c from b to a
    EXPECT_EQ(&a, c.Superview());
    EXPECT_TRUE(b.Subviews().empty());
    EXPECT_EQ((std::vector<View*>{&b, &c}), a.Subviews());
    // Subviews are kept back to front, so bringing one to the front moves it to the end of the
    // list.
    a.BringSubviewToFront(&b);
    EXPECT_EQ((std::vector<View*>{&c, &b}), a.Subviews());
    a.BringSubviewToFront(&a); // not a subview: nothing
    EXPECT_EQ(2u, a.Subviews().size());
    EXPECT_EQ(nullptr, c.GetWindow());
}

// The shell's view hands touches on unchanged; the kit delivers the sets it is given.
class TouchRecordingView : public View
{
public:
    using View::View;
    // Keeps the very pointers it was handed, so the test can check that the same set and event
    // arrive. They are good only while the caller's objects live.
    void touchesBegan(const TouchSet* touches, const Event* event) override { Note("began", touches, event); }
    void touchesEnded(const TouchSet* touches, const Event* event) override { Note("ended", touches, event); }
    std::vector<std::string> m_Calls;
    const TouchSet* m_LastTouches = nullptr;
    const Event* m_LastEvent = nullptr;

private:
    void Note(const char* what, const TouchSet* touches, const Event* event)
    {
        m_Calls.push_back(what);
        m_LastTouches = touches;
        m_LastEvent = event;
    }
};

TEST(ViewTest, TouchSetsAreSetsAndReachTheHandlers)
{
    Touch first;
    Touch second;
    Event event;
    event.AllTouches().Add(&first);
    event.AllTouches().Add(&first);
    event.AllTouches().Add(&second);
    // Duplicates and null are dropped, so four calls to Add leave two touches. An index past the
    // end answers null.
    event.AllTouches().Add(nullptr);
    EXPECT_EQ(2u, event.AllTouches().Count());
    EXPECT_EQ(nullptr, event.AllTouches().At(5));
    TouchSet changed;
    changed.Add(&second);

    TouchRecordingView view(MakeRect(0, 0, 1, 1));
    // Calls go through the base type to prove that delivery relies on virtual dispatch.
    View& base = view;
    base.touchesBegan(&changed, &event);
    base.touchesMoved(&changed, &event); // not overridden: the base does nothing
    base.touchesEnded(&changed, &event);
    EXPECT_EQ((std::vector<std::string>{"began", "ended"}), view.m_Calls);
    EXPECT_EQ(&changed, view.m_LastTouches);
    EXPECT_EQ(&event, view.m_LastEvent);
    event.AllTouches().Remove(&first);
    EXPECT_FALSE(event.AllTouches().Contains(&first));
}

TEST(ViewTest, AnimationSwitchIsClassWide)
{
    EXPECT_TRUE(View::AreAnimationsEnabled());
    View::SetAnimationsEnabled(false);
    EXPECT_FALSE(View::AreAnimationsEnabled());
    // The switch is shared by all views, so it is turned back on for later tests. The checks above
    // are EXPECTs, which do not return early, so this line is reached even when one fails.
    View::SetAnimationsEnabled(true);
}
} // namespace
