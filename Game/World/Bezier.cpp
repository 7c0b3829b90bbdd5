/*
 * Evaluates Bezier curves and chained splines in world space, keeps the handles of a spline
 * consistent while it is edited, and moves or places objects along it. A spline stores its curves
 * end to end in one point array, with neighbours sharing a joint, so each further curve adds three
 * points and one mode. Reads go from the spline through Segment, which picks four points and a
 * local t, to the static Bezier formulas and then through the object's transform. Edits go through
 * SetControlPoint, SetControlPointMode or AddCurve and end in EnforceMode, which may move the
 * handle opposite the edited one. While loop is set, the first and last points stand for one
 * joint, so these edits keep their positions and modes equal.
 */
#include "Game/World/Bezier.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArrayAccess.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

using OrvexEngine::Ref;
using OrvexEngine::Vector3;

namespace
{
Managed::Array<Vector3>* BezierNewPoints(int32_t count)
{
    return static_cast<Managed::Array<Vector3>*>(Managed::ArrayNew(Managed::ClassOf<Vector3>(), count));
}

Managed::Array<BezierControlPointMode>* BezierNewModes(int32_t count)
{
    return static_cast<Managed::Array<BezierControlPointMode>*>(
        Managed::ArrayNew(Managed::ClassOf<BezierControlPointMode>(), count));
}

// Array.Resize: a new array of `count` with the old entries copied over.
template <typename T, typename MakeFn>
Managed::Array<T>* BezierResized(Managed::Array<T>* old, int32_t count, MakeFn make)
{
    Managed::Array<T>* grown = make(count);
    // A null old array counts as empty. When growing, entries past the old length are not written
    // here, so the caller has to fill them, as AddCurve does.
    const int32_t keep = old != nullptr ? std::min(old->m_Length, count) : 0;
    for (int32_t i = 0; i < keep; ++i)
        (*grown)[i] = (*old)[i];
    return grown;
}

// The scripts' view of an array: a null array or an index outside it raises, as in managed code.
template <typename T> struct BezierChecked
{
    // This is the pointer as it was when the wrapper was made. After points or modes is reassigned
    // a new wrapper is needed, otherwise writes land in the old array.
    Managed::Array<T>* array;
    T& operator[](int32_t index) const { return Managed::ElementAt(array, index); }
    int32_t Length() const { return Managed::LengthOf(array); }
};

// Four points make one curve, here evenly spaced on the x axis from 1 to 4. The reference
// parameter replaces the caller's array rather than changing its entries.
void BezierFourPoints(Managed::Array<Vector3>*& points)
{
    points = BezierNewPoints(4);
    for (int32_t i = 0; i < 4; ++i)
        (*points)[i] = Vector3{float(i + 1), 0.0f, 0.0f};
}
} // namespace

void RegisterManagedClass(BezierControlPointMode*)
{
    Managed::ClassBuilder<BezierControlPointMode>(kGameAssemblyFileName, "", "BezierControlPointMode").Done();
}

void RegisterManagedClass(SplineWalkerMode*)
{
    Managed::ClassBuilder<SplineWalkerMode>(kGameAssemblyFileName, "", "SplineWalkerMode").Done();
}

Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t)
{
    t = OrvexEngine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}

// Unlike the other three formulas this one uses t as given, so a value outside 0 to 1
// extrapolates.
Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, float t)
{
    return 2.0f * (1.0f - t) * (p1 - p0) + 2.0f * t * (p2 - p1);
}

// The four weights add up to 1 for each t, which keeps the result a blend of the points. At t =
// 0.5 they are 0.125, 0.375, 0.375 and 0.125; at 0 and 1 only p0 or p3 remains, so the curve
// touches its end points but generally not its handles.
Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
{
    t = OrvexEngine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

// The derivative is taken with respect to t, not to distance. At t = 0 it is three times p1 - p0,
// which is why the handle next to an end sets the tangent there.
Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
{
    t = OrvexEngine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    return 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
}

void Bezier::RegisterManagedClass()
{
    Managed::ClassBuilder<Bezier>(kGameAssemblyFileName, "", "Bezier").Done();
}

// ---- BezierCurve

Vector3 BezierCurve::GetPoint(float t)
{
    const BezierChecked<Vector3> p{points};
    return get_transform()->TransformPoint(Bezier::GetPoint(p[0], p[1], p[2], p[3], t));
}

Vector3 BezierCurve::GetVelocity(float t)
{
    const BezierChecked<Vector3> p{points};
    Ref<OrvexEngine::Transform> transform = get_transform();
    // The derivative is an offset, but TransformPoint also adds the object's position, so that is
    // taken off again, leaving rotation and scale. With an unrotated, unscaled object at x = 10,
    // an offset of 3 becomes 13 and then 3 again.
    return transform->TransformPoint(Bezier::GetFirstDerivative(p[0], p[1], p[2], p[3], t)) -
           transform->get_position();
}

Vector3 BezierCurve::GetDirection(float t)
{
    return GetVelocity(t).get_normalized();
}

void BezierCurve::Reset()
{
    BezierFourPoints(points);
}

void BezierCurve::RegisterManagedClass()
{
    using namespace Managed;
    using C = BezierCurve;
    ClassBuilder<C>(kGameAssemblyFileName, "", "BezierCurve", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("points", &C::points)
        .Method<&C::GetPoint>("GetPoint")
        .Method<&C::GetVelocity>("GetVelocity")
        .Method<&C::GetDirection>("GetDirection")
        .Method<&C::Reset>("Reset")
        .Done();
}

// ---- BezierSpline

void BezierSpline::set_Loop(bool value)
{
    loop = value;
    // Switching the loop off only clears the flag and leaves the points where they are. Without
    // modes the flag is set but nothing is joined.
    if (value && modes != nullptr && modes->m_Length > 0)
    {
        const BezierChecked<BezierControlPointMode> m{modes};
        m[m.Length() - 1] = m[0];
        // Writing point 0 back to its own position gives a zero delta, so no handle is shifted.
        // The call is made for its side effects: with loop already set, it copies point 0 onto the
        // last point and enforces the shared joint's mode.
        SetControlPoint(0, BezierChecked<Vector3>{points}[0]);
    }
}

Vector3 BezierSpline::GetControlPoint(int32_t index)
{
    return BezierChecked<Vector3>{points}[index];
}

// A joint and the handles on both sides of it share one mode: points 2, 3 and 4 all give index 1,
// while points 0 and 1 give index 0.
BezierControlPointMode BezierSpline::GetControlPointMode(int32_t index)
{
    return BezierChecked<BezierControlPointMode>{modes}[(index + 1) / 3];
}

void BezierSpline::SetControlPoint(int32_t index, Vector3 point)
{
    const BezierChecked<Vector3> p{points};
    const int32_t count = p.Length();
    // Indices divisible by three are joints; the others are handles, which move alone until
    // EnforceMode adjusts the opposite one. The delta has to be taken before the joint is
    // overwritten below.
    if (index % 3 == 0)
    {
        // A joint carries its handles with it.
        const Vector3 delta = point - p[index];
        if (loop)
        {
            // In a loop the neighbours of either end wrap around. With 7 points, moving point 0
            // also shifts handles 1 and 5 and puts point 6 in the same place.
            if (index == 0)
            {
                p[1] = p[1] + delta;
                p[count - 2] = p[count - 2] + delta;
                p[count - 1] = point;
            }
            else if (index == count - 1)
            {
                p[0] = point;
                p[1] = p[1] + delta;
                p[index - 1] = p[index - 1] + delta;
            }
            else
            {
                p[index - 1] = p[index - 1] + delta;
                p[index + 1] = p[index + 1] + delta;
            }
        }
        else
        {
            // An open spline's end joint has a handle on one side only, so each side is checked
            // before it is shifted.
            if (index > 0)
                p[index - 1] = p[index - 1] + delta;
            if (index + 1 < count)
                p[index + 1] = p[index + 1] + delta;
        }
    }
    p[index] = point;
    EnforceMode(index);
}

void BezierSpline::SetControlPointMode(int32_t index, BezierControlPointMode mode)
{
    const int32_t modeIndex = (index + 1) / 3;
    const BezierChecked<BezierControlPointMode> m{modes};
    m[modeIndex] = mode;
    if (loop)
    {
        // The first and last modes describe the same joint in a loop, so a change to one is copied
        // to the other.
        if (modeIndex == 0)
            m[m.Length() - 1] = mode;
        else if (modeIndex == m.Length() - 1)
            m[0] = mode;
    }
    // The new mode takes effect at once, and index decides which handle keeps its place.
    EnforceMode(index);
}

void BezierSpline::EnforceMode(int32_t index)
{
    const int32_t modeIndex = (index + 1) / 3;
    const BezierChecked<BezierControlPointMode> m{modes};
    const BezierControlPointMode mode = m[modeIndex];
    // Free handles are independent, and the ends of an open spline have no opposite handle to
    // match.
    if (mode == BezierControlPointMode::Free || (!loop && (modeIndex == 0 || modeIndex == m.Length() - 1)))
        return;
    const BezierChecked<Vector3> p{points};
    const int32_t count = p.Length();
    const int32_t middle = modeIndex * 3;
    int32_t fixedIndex, enforcedIndex;
    // The handle just edited stays; the opposite one follows it.
    if (index <= middle)
    {
        fixedIndex = middle - 1;
        // Wrapping skips the duplicate end point: the handle before point 0 is count - 2, and the
        // one after the last point is 1. Only a loop gets here with an end joint, since open ends
        // have returned above.
        if (fixedIndex < 0)
            fixedIndex = count - 2;
        enforcedIndex = middle + 1;
        if (enforcedIndex >= count)
            enforcedIndex = 1;
    }
    else
    {
        fixedIndex = middle + 1;
        if (fixedIndex >= count)
            fixedIndex = 1;
        enforcedIndex = middle - 1;
        if (enforcedIndex < 0)
            enforcedIndex = count - 2;
    }
    const Vector3 middlePoint = p[middle];
    Vector3 tangent = middlePoint - p[fixedIndex];
    // Aligned keeps the enforced handle's own distance and changes only its direction; the
    // remaining mode also copies the length. With the joint at x = 3, the fixed handle at x = 2
    // and the other one 2 units away, Aligned puts that one at x = 5 and the remaining mode at x =
    // 4.
    if (mode == BezierControlPointMode::Aligned)
        tangent = tangent.get_normalized() * Vector3::Distance(middlePoint, p[enforcedIndex]);
    p[enforcedIndex] = middlePoint + tangent;
}

// Turns t over the whole spline into the index of a curve's first point, and rewrites t as the
// position within that curve. With two curves, 0.75 becomes 1.5, so the result is index 3 with t =
// 0.5. Each curve gets an equal share of t whatever its length.
int32_t BezierSpline::Segment(float& t) const
{
    // The end is handled apart because the general path would pick a curve beyond the last one.
    // With 7 points this returns 3 and t = 1, which is the end of the last curve.
    if (t >= 1.0f)
    {
        t = 1.0f;
        return get_ControlPointCount() - 4;
    }
    t = OrvexEngine::Mathf::Clamp01(t) * float(get_CurveCount());
    const int32_t i = int32_t(t);
    t -= float(i);
    return i * 3;
}

Vector3 BezierSpline::GetPoint(float t)
{
    const int32_t i = Segment(t);
    const BezierChecked<Vector3> p{points};
    return get_transform()->TransformPoint(Bezier::GetPoint(p[i], p[i + 1], p[i + 2], p[i + 3], t));
}

Vector3 BezierSpline::GetVelocity(float t)
{
    const int32_t i = Segment(t);
    const BezierChecked<Vector3> p{points};
    Ref<OrvexEngine::Transform> transform = get_transform();
    return transform->TransformPoint(Bezier::GetFirstDerivative(p[i], p[i + 1], p[i + 2], p[i + 3], t)) -
           transform->get_position();
}

Vector3 BezierSpline::GetDirection(float t)
{
    return GetVelocity(t).get_normalized();
}

void BezierSpline::AddCurve()
{
    const BezierChecked<Vector3> old{points};
    const Vector3 last = old[old.Length() - 1];
    // The old last point becomes the joint between the two curves, so only three points are added.
    points = BezierResized(points, old.Length() + 3, BezierNewPoints);
    const BezierChecked<Vector3> p{points};
    const int32_t count = p.Length();
    // The slot count - 4 is the old end, and the new points follow it at one-unit steps along x:
    // an end at x = 4 is followed by 5, 6 and 7.
    for (int32_t k = 1; k <= 3; ++k)
        p[count - 4 + k] = last + Vector3{float(k), 0.0f, 0.0f};
    modes = BezierResized(modes, BezierChecked<BezierControlPointMode>{modes}.Length() + 1, BezierNewModes);
    const BezierChecked<BezierControlPointMode> m{modes};
    m[m.Length() - 1] = m[m.Length() - 2];
    // The old end is now an inner joint, so its mode applies on both sides: the existing handle
    // before it stays and the new one after it may move.
    EnforceMode(count - 4);
    if (loop)
    {
        // The loop is closed again at the new end. EnforceMode(0) then keeps the new handle before
        // the end and adjusts handle 1 to it.
        p[count - 1] = p[0];
        m[m.Length() - 1] = m[0];
        EnforceMode(0);
    }
}

void BezierSpline::Reset()
{
    BezierFourPoints(points);
    // One curve has two joints and so two modes. The loop flag is left as it is.
    modes = BezierNewModes(2);
    (*modes)[0] = BezierControlPointMode::Free;
    (*modes)[1] = BezierControlPointMode::Free;
}

void BezierSpline::RegisterManagedClass()
{
    using namespace Managed;
    using S = BezierSpline;
    ClassOf<BezierControlPointMode>();
    // Private but kept in the scene.
    ClassRecord* stored = ClassOf<OrvexEngine::SerializeField>();
    ClassBuilder<S>(kGameAssemblyFileName, "", "BezierSpline", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("points", &S::points, kFieldPrivate, {stored})
        .Field("modes", &S::modes, kFieldPrivate, {stored})
        .Field("loop", &S::loop, kFieldPrivate, {stored})
        .Method<&S::get_Loop>("get_Loop")
        .Method<&S::set_Loop>("set_Loop")
        .Method<&S::get_ControlPointCount>("get_ControlPointCount")
        .Method<&S::get_CurveCount>("get_CurveCount")
        .Method<&S::GetControlPoint>("GetControlPoint")
        .Method<&S::SetControlPoint>("SetControlPoint")
        .Method<&S::GetControlPointMode>("GetControlPointMode")
        .Method<&S::SetControlPointMode>("SetControlPointMode")
        .Method<&S::GetPoint>("GetPoint")
        .Method<&S::GetVelocity>("GetVelocity")
        .Method<&S::GetDirection>("GetDirection")
        .Method<&S::AddCurve>("AddCurve")
        .Method<&S::Reset>("Reset")
        .Done();
}

// ---- SplineWalker

void SplineWalker::Update()
{
    // The step is a share of the whole spline, so duration is the time in seconds for one pass.
    // Progress advances even when no spline is set.
    const float step = OrvexEngine::Time::get_deltaTime() / duration;
    if (goingForward)
    {
        progress += step;
        if (progress > 1.0f)
        {
            // The overshoot is kept except in Once, which stays at the end. From 1.02, Loop
            // continues at 0.02, while the remaining mode reflects to 0.98 and turns back.
            if (mode == SplineWalkerMode::Once)
                progress = 1.0f;
            else if (mode == SplineWalkerMode::Loop)
                progress -= 1.0f;
            else
            {
                progress = 2.0f - progress;
                goingForward = false;
            }
        }
    }
    else
    {
        progress -= step;
        if (progress < 0.0f)
        {
            // The start reflects in the same way: -0.02 becomes 0.02 and the walker goes forward
            // again.
            progress = -progress;
            goingForward = true;
        }
    }
    if (!spline)
        return;
    const Vector3 position = spline->GetPoint(progress);
    Ref<OrvexEngine::Transform> transform = get_transform();
    transform->set_localPosition(position);
    if (lookForward)
        transform->LookAt(position + spline->GetDirection(progress));
}

void SplineWalker::RegisterManagedClass()
{
    using namespace Managed;
    using W = SplineWalker;
    ClassOf<SplineWalkerMode>();
    ClassBuilder<W>(kGameAssemblyFileName, "", "SplineWalker", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("spline", &W::spline)
        .Field("duration", &W::duration)
        .Field("lookForward", &W::lookForward)
        .Field("mode", &W::mode)
        .Field("progress", &W::progress, kFieldPrivate)
        .Field("goingForward", &W::goingForward, kFieldPrivate)
        .Method<&W::Update>("Update", kMethodPrivate)
        .Done();
}

// ---- SplineDecorator

void SplineDecorator::Awake()
{
    if (frequency <= 0 || items == nullptr || items->m_Length == 0 || !spline)
        return;
    // This starts as the total number of copies and serves as the divisor that spaces them from 0
    // to 1. Two rounds of two items on an open spline give 4 - 1 = 3, so the copies sit at 0, 1/3,
    // 2/3 and 1. A loop keeps 4 and ends at 0.75, because a copy at 1 would land on the first. A
    // single copy keeps 1, which avoids dividing by zero.
    float stepSize = float(frequency * items->m_Length);
    // An open spline puts its last copy on the end.
    if (!spline->get_Loop() && stepSize != 1.0f)
        stepSize -= 1.0f;
    Ref<OrvexEngine::Transform> own = get_transform();
    for (int32_t p = 0, f = 0; f < frequency; ++f)
        for (int32_t i = 0; i < items->m_Length; ++i, ++p)
        {
            Ref<OrvexEngine::Transform> item =
                OrvexEngine::Object::Instantiate(Ref<OrvexEngine::Transform>((*items)[i]));
            // A skipped item still advances p, so it leaves a gap and the other copies keep their
            // spacing.
            if (!item)
                continue;
            const Vector3 position = spline->GetPoint(float(p) / stepSize);
            item->set_localPosition(position);
            if (lookForward)
                item->LookAt(position + spline->GetDirection(float(p) / stepSize));
            // Parenting comes last, so the position and facing above are set before this object
            // becomes the copy's parent.
            item->SetParent(own);
        }
}

void SplineDecorator::RegisterManagedClass()
{
    using namespace Managed;
    using D = SplineDecorator;
    ClassBuilder<D>(kGameAssemblyFileName, "", "SplineDecorator", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("spline", &D::spline)
        .Field("frequency", &D::frequency)
        .Field("lookForward", &D::lookForward)
        .Field("items", &D::items)
        .Method<&D::Awake>("Awake", kMethodPrivate)
        .Done();
}

// ---- Line

void Line::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Line>(kGameAssemblyFileName, "", "Line", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("p0", &Line::p0)
        .Field("p1", &Line::p1)
        .Done();
}
