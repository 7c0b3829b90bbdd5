#pragma once
// Cubic Bezier curves and splines for scene objects: a single curve, a spline of joined segments
// whose joints can be kept smooth, a walker that moves its object along a spline and a decorator
// that lays copies of objects along one. Points are kept in the component's local space and
// returned in world space.

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

enum class BezierControlPointMode : int32_t
{
    Free = 0,
    Aligned = 1,
    Mirrored = 2,
};
void RegisterManagedClass(BezierControlPointMode*);

enum class SplineWalkerMode : int32_t
{
    Once = 0,
    Loop = 1,
    PingPong = 2,
};
void RegisterManagedClass(SplineWalkerMode*);

struct Bezier
{
    // Quadratic: t clamped to 0..1 for the point, not for the derivative.
    static OrvexEngine::Vector3 GetPoint(OrvexEngine::Vector3 p0, OrvexEngine::Vector3 p1,
                                         OrvexEngine::Vector3 p2, float t);
    static OrvexEngine::Vector3 GetFirstDerivative(OrvexEngine::Vector3 p0, OrvexEngine::Vector3 p1,
                                                   OrvexEngine::Vector3 p2, float t);
    // Cubic: t clamped to 0..1 for both.
    static OrvexEngine::Vector3 GetPoint(OrvexEngine::Vector3 p0, OrvexEngine::Vector3 p1,
                                         OrvexEngine::Vector3 p2, OrvexEngine::Vector3 p3, float t);
    static OrvexEngine::Vector3 GetFirstDerivative(OrvexEngine::Vector3 p0, OrvexEngine::Vector3 p1,
                                                   OrvexEngine::Vector3 p2, OrvexEngine::Vector3 p3, float t);

    static void RegisterManagedClass();
};

struct BezierCurve : OrvexEngine::MonoBehaviour
{
    Managed::Array<OrvexEngine::Vector3>* points = nullptr; // four control points, local space

    OrvexEngine::Vector3 GetPoint(float t);
    OrvexEngine::Vector3 GetVelocity(float t);
    OrvexEngine::Vector3 GetDirection(float t);
    void Reset();

    static void RegisterManagedClass();
};

struct BezierSpline : OrvexEngine::MonoBehaviour
{
    // 3n + 1 points for n segments; the points at multiples of 3 are the joints.
    Managed::Array<OrvexEngine::Vector3>* points = nullptr;
    Managed::Array<BezierControlPointMode>* modes = nullptr; // one per joint
    bool loop = false;

    bool get_Loop() const { return loop; }
    void set_Loop(bool value);
    int32_t get_ControlPointCount() const { return points != nullptr ? points->m_Length : 0; }
    int32_t get_CurveCount() const { return (get_ControlPointCount() - 1) / 3; }
    OrvexEngine::Vector3 GetControlPoint(int32_t index);
    void SetControlPoint(int32_t index, OrvexEngine::Vector3 point);
    BezierControlPointMode GetControlPointMode(int32_t index);
    void SetControlPointMode(int32_t index, BezierControlPointMode mode);
    OrvexEngine::Vector3 GetPoint(float t);
    OrvexEngine::Vector3 GetVelocity(float t);
    OrvexEngine::Vector3 GetDirection(float t);
    void AddCurve();
    void Reset();

    static void RegisterManagedClass();

private:
    void EnforceMode(int32_t index);
    // The segment's first point index and its local t for a spline-wide t.
    int32_t Segment(float& t) const;
};

struct SplineWalker : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<BezierSpline> spline;
    float duration = 0.0f; // seconds for one pass
    bool lookForward = false;
    SplineWalkerMode mode = SplineWalkerMode::Once;
    float progress = 0.0f;    // private, 0..1
    bool goingForward = true; // private

    void Update();

    static void RegisterManagedClass();
};

struct SplineDecorator : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<BezierSpline> spline;
    int32_t frequency = 0;
    bool lookForward = false;
    Managed::Array<OrvexEngine::Transform*>* items = nullptr;

    void Awake();

    static void RegisterManagedClass();
};

// The two end points of a straight line; data only.
struct Line : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Vector3 p0{};
    OrvexEngine::Vector3 p1{};

    static void RegisterManagedClass();
};
