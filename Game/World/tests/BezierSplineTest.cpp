// Curves and splines for scene objects: the segment lookup at and past the ends, the joints kept
// smooth (aligned, mirrored, the end joints of an open spline, the looped spline's shared joint),
// the walker's reflection at the end of a ping-pong pass and the decorator's copies.
#include "Game/World/tests/WorldTestSupport.h"

#include "Game/World/Bezier.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/Transform.h"

#include <cmath>

namespace UITest
{
namespace
{
using OrvexEngine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The class of the managed exception `call` raised, null when it raised none.
template <typename F> Managed::ClassRecord* RaisedBy(F call)
{
    try
    {
        call();
    }
    catch (const Managed::ManagedException& e)
    {
        return Managed::ObjectGetClass(e.Get());
    }
    return nullptr;
}
} // namespace

class BezierSplineTest : public WorldScriptTest
{
protected:
    // A spline on an object placed at (10, 0, 5), reset to its one segment.
    BezierSpline* MakeSpline()
    {
        ::GameObject& object = Made("Spline");
        BezierSpline* spline = Add<BezierSpline>(object);
        spline->Reset();
        spline->get_transform()->set_position({10.0f, 0.0f, 5.0f});
        return spline;
    }
    static Vector3 Point(BezierSpline* spline, int32_t index) { return spline->GetControlPoint(index); }
};

TEST_F(BezierSplineTest, TheSegmentLookupClampsAtBothEndsAndReturnsWorldPoints)
{
    BezierSpline* spline = MakeSpline();
    spline->SetControlPoint(3, {4.0f, 2.0f, 1.0f});
    const Vector3 offset{10.0f, 0.0f, 5.0f};
    ExpectNear(spline->GetPoint(1.0f), Point(spline, 3) + offset, "t 1");
    ExpectNear(spline->GetPoint(5.0f), Point(spline, 3) + offset, "t 5");
    ExpectNear(spline->GetPoint(-2.0f), Point(spline, 0) + offset, "t -2");
    EXPECT_EQ(spline->get_CurveCount(), 1);

    // Two segments: t 0.5 is the joint between them, t 0.75 the middle of the second.
    spline->AddCurve();
    ASSERT_EQ(spline->get_ControlPointCount(), 7);
    EXPECT_EQ(spline->get_CurveCount(), 2);
    ExpectNear(spline->GetPoint(0.5f), Point(spline, 3) + offset, "the joint");
    const Vector3 mid =
        Bezier::GetPoint(Point(spline, 3), Point(spline, 4), Point(spline, 5), Point(spline, 6), 0.5f);
    ExpectNear(spline->GetPoint(0.75f), mid + offset, "the second segment");
    // The velocity is a direction, not a place: the object's position is taken off.
    const Vector3 derivative = Bezier::GetFirstDerivative(Point(spline, 3), Point(spline, 4),
                                                          Point(spline, 5), Point(spline, 6), 0.5f);
    ExpectNear(spline->GetVelocity(0.75f), derivative, "velocity");
    ExpectNear(spline->GetDirection(0.75f), derivative.get_normalized(), "direction");
}

TEST_F(BezierSplineTest, TheQuadraticAndCubicFormsClampTheirPointsAndTheCubicItsDerivative)
{
    const Vector3 a{0, 0, 0}, b{1, 2, 0}, c{3, 2, 0}, d{4, 0, 0};
    ExpectNear(Bezier::GetPoint(a, b, c, 2.0f), c, "quadratic past 1");
    ExpectNear(Bezier::GetPoint(a, b, c, 0.5f), Vector3{1.25f, 1.5f, 0.0f}, "quadratic middle");
    // The quadratic derivative is not clamped: at t 2 it is 2(-1)(b - a) + 4(c - b).
    ExpectNear(Bezier::GetFirstDerivative(a, b, c, 2.0f), -2.0f * (b - a) + 4.0f * (c - b),
               "quadratic slope");
    ExpectNear(Bezier::GetPoint(a, b, c, d, -1.0f), a, "cubic before 0");
    ExpectNear(Bezier::GetFirstDerivative(a, b, c, d, 3.0f), 3.0f * (d - c), "cubic slope clamped");
}

TEST_F(BezierSplineTest, AlignedAndMirroredJointsAdjustTheOppositeHandle)
{
    struct Case
    {
        BezierControlPointMode mode;
        const char* name;
    };
    for (const Case& c : {Case{BezierControlPointMode::Aligned, "aligned"},
                          Case{BezierControlPointMode::Mirrored, "mirrored"}})
    {
        BezierSpline* spline = MakeSpline();
        spline->AddCurve();                             // joints 0, 3, 6: joint 3 is inner
        spline->SetControlPoint(4, {6.0f, 0.0f, 0.0f}); // handle after the joint, length 2
        spline->SetControlPointMode(3, c.mode);
        // Editing the handle before the joint moves the one after it.
        spline->SetControlPoint(2, {4.0f, 1.0f, 0.0f});
        const Vector3 joint = Point(spline, 3);
        const Vector3 edited = Point(spline, 2) - joint;
        const Vector3 opposite = Point(spline, 4) - joint;
        if (c.mode == BezierControlPointMode::Mirrored)
            ExpectNear(opposite, -1.0f * edited, c.name);
        else
        {
            ExpectNear(opposite.get_normalized(), -1.0f * edited.get_normalized(), c.name);
            EXPECT_NEAR(Vector3::Magnitude(opposite), 2.0f, 1e-4f) << c.name << ": its length is kept";
        }
        EXPECT_EQ(spline->GetControlPointMode(2), c.mode);
        EXPECT_EQ(spline->GetControlPointMode(4), c.mode);
    }
}

TEST_F(BezierSplineTest, OpenEndJointsAreNeverEnforcedAndALoopSharesItsFirstJoint)
{
    BezierSpline* spline = MakeSpline();
    spline->AddCurve();
    spline->SetControlPointMode(0, BezierControlPointMode::Mirrored);
    spline->SetControlPointMode(6, BezierControlPointMode::Mirrored);
    const Vector3 before5 = Point(spline, 5);
    spline->SetControlPoint(1, {2.0f, 3.0f, 0.0f});
    spline->SetControlPoint(5, {6.0f, -3.0f, 0.0f});
    ExpectNear(Point(spline, 5), {6.0f, -3.0f, 0.0f}, "an open spline's end handles are free");
    EXPECT_NE(before5, Point(spline, 5));
    ExpectNear(Point(spline, 6), {7.0f, 0.0f, 0.0f}, "the end joint did not move");

    // Looping: the last joint moves onto the first and the two share their mode.
    spline->set_Loop(true);
    EXPECT_TRUE(spline->get_Loop());
    ExpectNear(Point(spline, 6), Point(spline, 0), "the loop closes");
    EXPECT_EQ(spline->GetControlPointMode(6), BezierControlPointMode::Mirrored);
    // Moving joint 0 carries both neighbouring handles and the last point.
    const Vector3 h1 = Point(spline, 1), h5 = Point(spline, 5);
    spline->SetControlPoint(0, {1.0f, 0.0f, 2.0f});
    ExpectNear(Point(spline, 6), {1.0f, 0.0f, 2.0f}, "last point follows joint 0");
    ExpectNear(Point(spline, 1), h1 + Vector3{0.0f, 0.0f, 2.0f}, "handle 1 carried");
    ExpectNear(Point(spline, 5), h5 + Vector3{0.0f, 0.0f, 2.0f}, "handle 5 carried");
    // And the shared joint is now enforced: handle 5 mirrors handle 1 about it.
    spline->SetControlPoint(1, {3.0f, 1.0f, 2.0f});
    ExpectNear(Point(spline, 5) - Point(spline, 0), Point(spline, 0) - Point(spline, 1),
               "mirrored across the loop");
}

TEST_F(BezierSplineTest, APingPongWalkerReflectsAtTheEndAndTheOnceWalkerStops)
{
    BezierSpline* spline = MakeSpline();
    struct Case
    {
        SplineWalkerMode mode;
        float after; // progress after four frames of 0.25 s then one of 0.3 s on a 1 s pass
        bool forward;
    };
    for (const Case& c : {Case{SplineWalkerMode::PingPong, 0.7f, false},
                          Case{SplineWalkerMode::Loop, 0.3f, true}, Case{SplineWalkerMode::Once, 1.0f, true}})
    {
        SplineWalker* walker = Add<SplineWalker>(Made("Walker"));
        walker->spline = spline;
        walker->duration = 1.0f;
        walker->mode = c.mode;
        for (int frame = 0; frame < 4; ++frame)
        {
            Step(0.25);
            walker->Update();
        }
        EXPECT_NEAR(walker->progress, 1.0f, 1e-4f) << "exactly 1 is not past the end";
        EXPECT_TRUE(walker->goingForward);
        Step(0.3);
        walker->Update();
        EXPECT_NEAR(walker->progress, c.after, 1e-4f) << int(c.mode);
        EXPECT_EQ(walker->goingForward, c.forward) << int(c.mode);
        ExpectNear(walker->get_transform()->get_localPosition(), spline->GetPoint(walker->progress),
                   "placed");
    }
    // The ping-pong walker goes on backwards, and turns again below 0.
    SplineWalker* walker = Add<SplineWalker>(Made("Back"));
    walker->spline = spline;
    walker->duration = 1.0f;
    walker->mode = SplineWalkerMode::PingPong;
    walker->progress = 0.2f;
    walker->goingForward = false;
    Step(0.3);
    walker->Update();
    EXPECT_NEAR(walker->progress, 0.1f, 1e-4f);
    EXPECT_TRUE(walker->goingForward);
}

TEST_F(BezierSplineTest, ADecoratorPlacesEveryItemFrequencyTimesEndingOnTheEndOfAnOpenSpline)
{
    BezierSpline* spline = MakeSpline();
    ::GameObject& holder = Made("Decorator");
    holder.Deactivate();
    SplineDecorator* decorator = Add<SplineDecorator>(holder);
    decorator->spline = spline;
    decorator->frequency = 2;
    const char* names[] = {"A", "B", "C"};
    decorator->items = static_cast<Managed::Array<OrvexEngine::Transform*>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Transform>(), 3));
    for (int i = 0; i < 3; ++i)
        (*decorator->items)[i] = UiEventTest::UiWorld::Wrap(Made(names[i]))->get_transform().Get();
    holder.Activate();

    Ref<OrvexEngine::Transform> own = decorator->get_transform();
    ASSERT_EQ(own->get_childCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        Ref<OrvexEngine::Transform> copy = own->GetChild(i);
        EXPECT_EQ(Utf8(copy->get_name()), std::string(names[i % 3]) + "(Clone)") << i;
        ExpectNear(copy->get_position(), spline->GetPoint(0.2f * float(i)), names[i % 3]);
    }
    ExpectNear(own->GetChild(5)->get_position(), spline->GetPoint(1.0f), "the last copy on the end");

    // No frequency or no items: nothing.
    for (int variant = 0; variant < 2; ++variant)
    {
        ::GameObject& empty = Made("Empty");
        empty.Deactivate();
        SplineDecorator* none = Add<SplineDecorator>(empty);
        none->spline = spline;
        none->frequency = variant == 0 ? 0 : 3;
        none->items = variant == 0 ? decorator->items : nullptr;
        empty.Activate();
        EXPECT_EQ(none->get_transform()->get_childCount(), 0) << variant;
    }
}
} // namespace UITest

namespace UITest
{
// Scripts index the points and modes as managed arrays: out of range or never set, they raise
// (and change nothing) instead of reading or writing past the arrays.
TEST_F(BezierSplineTest, IndicesOutsideTheArraysAndUnsetArraysRaiseAsInScripts)
{
    BezierSpline* spline = MakeSpline();
    Managed::ClassRecord* const outOfRange = Managed::Corlib().m_IndexOutOfRangeException;
    Managed::ClassRecord* const nullReference = Managed::Corlib().m_NullReferenceException;
    const Vector3 far{100.0f, 100.0f, 100.0f};
    EXPECT_EQ(RaisedBy([&] { spline->GetControlPoint(4); }), outOfRange);
    EXPECT_EQ(RaisedBy([&] { spline->GetControlPoint(-1); }), outOfRange);
    EXPECT_EQ(RaisedBy([&] { spline->SetControlPoint(4, far); }), outOfRange);
    EXPECT_EQ(RaisedBy([&] { spline->SetControlPoint(6, far); }), outOfRange);
    EXPECT_EQ(RaisedBy([&] { spline->SetControlPoint(-3, far); }), outOfRange);
    EXPECT_EQ(RaisedBy([&] { spline->GetControlPointMode(5); }), outOfRange);
    EXPECT_EQ(RaisedBy([&] { spline->SetControlPointMode(8, BezierControlPointMode::Mirrored); }), outOfRange);
    EXPECT_EQ(RaisedBy([&] { spline->SetControlPointMode(-4, BezierControlPointMode::Mirrored); }), outOfRange);
    for (int32_t i = 0; i < 4; ++i)
        ExpectNear(Point(spline, i), Vector3{float(i + 1), 0.0f, 0.0f}, "a point kept");
    EXPECT_EQ(spline->GetControlPointMode(0), BezierControlPointMode::Free);
    EXPECT_EQ(spline->GetControlPointMode(3), BezierControlPointMode::Free);

    // Added but never reset: no points, no modes.
    BezierSpline* bare = Add<BezierSpline>(Made("Bare spline"));
    bare->points = nullptr;
    bare->modes = nullptr;
    EXPECT_EQ(RaisedBy([&] { bare->GetPoint(0.5f); }), nullReference);
    EXPECT_EQ(RaisedBy([&] { bare->GetVelocity(0.5f); }), nullReference);
    EXPECT_EQ(RaisedBy([&] { bare->GetControlPoint(0); }), nullReference);
    EXPECT_EQ(RaisedBy([&] { bare->SetControlPoint(0, far); }), nullReference);
    EXPECT_EQ(RaisedBy([&] { bare->GetControlPointMode(0); }), nullReference);
    EXPECT_EQ(RaisedBy([&] { bare->AddCurve(); }), nullReference);
    BezierCurve* curve = Add<BezierCurve>(Made("Bare curve"));
    curve->points = nullptr;
    EXPECT_EQ(RaisedBy([&] { curve->GetPoint(0.5f); }), nullReference);
    EXPECT_EQ(RaisedBy([&] { curve->GetDirection(0.5f); }), nullReference);
    // A curve of fewer than four points is outside its array.
    curve->Reset();
    curve->points = static_cast<Managed::Array<Vector3>*>(
        Managed::ArrayNew(Managed::ClassOf<Vector3>(), 2));
    EXPECT_EQ(RaisedBy([&] { curve->GetPoint(0.5f); }), outOfRange);
}
} // namespace UITest
