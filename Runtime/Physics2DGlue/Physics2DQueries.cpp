// The 2D world's queries: ray and segment casts, the 3D ray against the colliders' planes, and the
// point overlap. Query objects live on the stack; results go to the caller's arrays.
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics2DGlue/Collider2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlatformServices/Math/Intersection.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// NormalizeDepth writes this value for an infinite bound and SeenCollider compares with it
// exactly, so both must use the same constant.
constexpr float kFloatMax = 3.4028235e38f;
constexpr float kInfiniteCast = 100000.0f;
// Compared with a squared length, which spares a square root: a segment up to about 1.19e-7 long
// counts as a point, with no direction to cast along.
constexpr float kMinSquaredLength = 1.4210855e-14f;

// Leaves the bounds in ascending order: (5, -5) becomes (-5, 5). Bounds already normalized do not
// change, so RunRaycastQuery can pass its own to OverlapPoint, which normalizes again.
void NormalizeDepth(float& minDepth, float& maxDepth)
{
    if (minDepth == -std::numeric_limits<float>::infinity())
        minDepth = -kFloatMax;
    if (maxDepth == std::numeric_limits<float>::infinity())
        maxDepth = kFloatMax;
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

float DepthOf(const Collider2D& collider)
{
    return collider.GetTransform().GetPosition().z;
}

bool QueriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetRaycastsHitTriggers();
}

// The filter every query applies to a fixture: its collider, when it passes.
Collider2D* SeenCollider(const b2Fixture& fixture, bool hitTriggers, int layerMask, float minDepth, float maxDepth)
{
    // The cheapest test comes first: the sensor flag is on the fixture, while layer and depth need
    // the collider's GameObject and Transform.
    if (fixture.IsSensor() && !hitTriggers)
        return nullptr;
    Collider2D* collider = Box2DAdapter::GetUserPointer<Collider2D>(fixture);
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return nullptr;
    // A mask of every layer passes every object (each is on one of the 32): its object is not read.
    if (uint32_t(layerMask) != 0xFFFFFFFFu && (collider->GetGameObject().GetLayerMask() & uint32_t(layerMask)) == 0)
        return nullptr;
    // Unbounded depths pass every z (a NaN one too): no need to ask the Transform.
    if (minDepth == -kFloatMax && maxDepth == kFloatMax)
        return collider;
    // Both bounds are inclusive: with depths 0 to 5, a collider at z 5 passes.
    const float z = DepthOf(*collider);
    if (z < minDepth || z > maxDepth)
        return nullptr;
    return collider;
}

// Collects the hits of a world ray cast. It refers to the caller's array, which must outlive the
// query and may already hold start overlaps at fraction 0 when the cast begins.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(int layerMask, float minDepth, float maxDepth, const Vector2f& start, const Vector2f& end,
                   std::vector<RaycastHit2D>& results)
        : m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth), m_Start(start), m_End(end),
          m_Results(results), m_HitTriggers(QueriesHitTriggers())
    {
    }

    // Box2D takes the return value as control: -1 skips the fixture, 1 goes on with the ray at
    // full length. Returning the fraction would clip the ray and lose farther colliders. Fixtures
    // do not arrive by distance, so SortHits orders them afterwards.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = SeenCollider(*fixture, m_HitTriggers, m_LayerMask, m_MinDepth, m_MaxDepth);
        if (collider == nullptr)
            return -1.0f;
        const Vector2f p(point.x, point.y);
        const Vector2f d = p - m_Start;
        // A world distance, not a share of the segment: from (0, 0) to (10, 0), a hit at fraction
        // 0.4 has distance 4.
        const float distance = fraction > 0.0f ? std::sqrt(d.x * d.x + d.y * d.y) : 0.0f;
        // Each collider keeps its nearest hit (the older one on a tie); only a collider of several
        // fixtures can be met twice.
        for (RaycastHit2D& hit : m_Results)
        {
            // This depends on the collider alone, so with one fixture the search ends at its first
            // step and a cast over many simple colliders does not rescan all earlier hits.
            if (collider->GetFixtures().size() < 2)
                break;
            if (hit.collider != collider)
                continue;
            // A second fixture at 0.3 replaces a hit at 0.5 in place, one at 0.7 is dropped, and a
            // start overlap at 0 stays.
            if (hit.fraction > fraction)
                hit = RaycastHit2D{p, p, Vector2f(normal.x, normal.y), distance, fraction, collider};
            return 1.0f;
        }
        m_Results.push_back(RaycastHit2D{p, p, Vector2f(normal.x, normal.y), distance, fraction, collider});
        return 1.0f;
    }

    const Vector2f& GetStart() const { return m_Start; }
    const Vector2f& GetEnd() const { return m_End; }
    int GetLayerMask() const { return m_LayerMask; }
    float GetMinDepth() const { return m_MinDepth; }
    float GetMaxDepth() const { return m_MaxDepth; }
    std::vector<RaycastHit2D>& GetResults() { return m_Results; }

private:
    int m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    Vector2f m_Start;
    Vector2f m_End;
    std::vector<RaycastHit2D>& m_Results;
    // Read once per query, not per fixture.
    bool m_HitTriggers;
};

// Collects the colliders that contain a point. The world query matches bounding boxes only, so the
// exact shape test here decides.
class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                        std::vector<Collider2D*>& results)
        : m_Point(point), m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth), m_Results(results),
          m_HitTriggers(QueriesHitTriggers())
    {
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = SeenCollider(*fixture, m_HitTriggers, m_LayerMask, m_MinDepth, m_MaxDepth);
        // Fixtures of one collider arrive separately, and this search keeps a collider with two
        // overlapping fixtures from being listed twice. A fixture that misses the point does not
        // rule out the collider's next one.
        if (collider == nullptr || std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
            return true;
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(m_Point.x, m_Point.y)))
            m_Results.push_back(collider);
        // True asks for the next fixture; false would end the whole query.
        return true;
    }

private:
    Vector2f m_Point;
    int m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    std::vector<Collider2D*>& m_Results;
    bool m_HitTriggers;
};

// Hits by fraction; with `keep` below the count only the first `keep` are left. Sorting (fraction,
// index) keys makes the same comparisons and the same moves as sorting the hits themselves, so the
// order is the same, ties included; only the kept hits are then moved.
void SortHits(std::vector<RaycastHit2D>& results, size_t keep)
{
    // A small set is sorted but not cut: 10 hits with keep 1 stay 10, so a caller with a fixed
    // buffer must still cap the count.
    if (keep >= results.size() || results.size() < 16)
    {
        std::sort(results.begin(), results.end(),
                  [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
        return;
    }
    thread_local std::vector<std::pair<float, uint32_t>> keys;
    keys.clear();
    for (size_t i = 0; i < results.size(); ++i)
        keys.emplace_back(results[i].fraction, uint32_t(i));
    // The index takes no part in the comparison; using it to break ties would change their order.
    std::sort(keys.begin(), keys.end(),
              [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) { return a.first < b.first; });
    thread_local std::vector<RaycastHit2D> kept;
    kept.clear();
    // The keep hits are gathered apart because writing straight into results could overwrite one
    // that a later key still refers to. keep is below the hit count here, so each keys[k] exists.
    for (size_t k = 0; k < keep; ++k)
        kept.push_back(results[keys[k].second]);
    results.assign(kept.begin(), kept.end());
}

// The shared body of the segment casts: colliders holding the start, then the world's hits, then
// the sort. The results array must come in empty, since anything in it would be sorted and counted
// too.
int RunRaycastQuery(Physics2DManager& manager, Raycast2DQuery& query, size_t keep = size_t(-1))
{
    std::vector<RaycastHit2D>& results = query.GetResults();
    const Vector2f start = query.GetStart();
    const Vector2f delta = query.GetEnd() - start;
    const float s = delta.x * delta.x + delta.y * delta.y;
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Box2D's polygon and circle ray tests report nothing for a ray that starts inside the shape,
    // so those colliders are found by a point overlap. Without a settings object they are
    // included.
    if (settings == nullptr || settings->GetRaycastsStartInColliders())
    {
        // A separate array, because OverlapPoint empties the one it is given.
        std::vector<Collider2D*> inside;
        manager.OverlapPoint(start, query.GetLayerMask(), query.GetMinDepth(), query.GetMaxDepth(), inside);
        if (!inside.empty())
        {
            Vector2f normal(0.0f, 0.0f);
            if (s > kMinSquaredLength)
            {
                // The normal points back along the cast: from (0, 0) to (3, 4), s is 25, inverse
                // 0.2 and the normal (-0.6, -0.8). Without length it stays zero.
                const float inverse = 1.0f / std::sqrt(s);
                normal = Vector2f(-delta.x * inverse, -delta.y * inverse);
            }
            for (Collider2D* collider : inside)
                results.push_back(RaycastHit2D{start, start, normal, 0.0f, 0.0f, collider});
        }
    }
    // Box2D asserts that a cast ray has length. A shorter one ends with the overlaps, still in
    // OverlapPoint's order by z.
    if (s > kMinSquaredLength)
    {
        if (b2World* world = GetWorld())
            world->RayCast(&query, b2Vec2(start.x, start.y), b2Vec2(query.GetEnd().x, query.GetEnd().y));
        SortHits(results, keep);
    }
    return int(results.size());
}

// A zero vector stays zero instead of being divided by zero; CastRay's end then equals its origin
// and only start overlaps can be found.
Vector2f NormalizedOrZero(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vector2f(v.x / length, v.y / length) : Vector2f(0.0f, 0.0f);
}
} // namespace

int Physics2DManager::Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth,
                               float maxDepth, std::vector<RaycastHit2D>& results)
{
    // A reused array's old hits would pass for this query's.
    results.clear();
    NormalizeDepth(minDepth, maxDepth);
    Raycast2DQuery query(layerMask, minDepth, maxDepth, start, end, results);
    return RunRaycastQuery(*this, query);
}

namespace
{
// RaycastAll's cast; with `keep` given only the nearest `keep` hits are left in results.
void CastRay(Physics2DManager& manager, const Vector2f& origin, const Vector2f& direction, float distance,
             int layerMask, float minDepth, float maxDepth, std::vector<RaycastHit2D>& results, size_t keep)
{
    results.clear();
    const Vector2f unit = NormalizedOrZero(direction);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    // Infinity must be replaced before the multiplication: infinity times a zero component of the
    // direction is NaN.
    const float d = infinite ? kInfiniteCast : distance;
    Vector2f end = origin + unit * d;
    const Vector2f span = end - origin;
    // A finite distance can still overflow when squared: 1e20 along x gives 1e40, beyond the float
    // range, and the cast falls back to 100000.
    if (!std::isfinite(std::sqrt(span.x * span.x + span.y * span.y)))
        end = origin + unit * kInfiniteCast;
    NormalizeDepth(minDepth, maxDepth);
    Raycast2DQuery query(layerMask, minDepth, maxDepth, origin, end, results);
    RunRaycastQuery(manager, query, keep);
    // Turns fractions into distances: a hit 25 away has fraction 0.00025 of the 100000 cast and
    // leaves with 25. The factor is positive, so the sorted order holds.
    if (infinite)
        for (RaycastHit2D& hit : results)
            hit.fraction *= kInfiniteCast;
}
} // namespace

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                                 float minDepth, float maxDepth, std::vector<RaycastHit2D>& results)
{
    CastRay(*this, origin, direction, distance, layerMask, minDepth, maxDepth, results, size_t(-1));
    return int(results.size());
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                              float minDepth, float maxDepth, RaycastHit2D* hits, int capacity)
{
    // Must come before the conversion to size_t, where -1 would turn into the largest value and
    // mean no limit.
    if (capacity <= 0)
        return 0;
    // One array per thread, kept: a query every frame allocates nothing.
    thread_local std::vector<RaycastHit2D> all;
    CastRay(*this, origin, direction, distance, layerMask, minDepth, maxDepth, all, size_t(capacity));
    // The array may hold more than capacity, since SortHits leaves small sets uncut. Buffer
    // entries past the count are not written.
    const int count = std::min(capacity, int(all.size()));
    for (int i = 0; i < count; ++i)
        hits[i] = all[size_t(i)];
    return count;
}

int Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                   std::vector<Collider2D*>& results)
{
    // Emptied before the world is looked up, so without a world the caller gets 0 and no old
    // colliders.
    results.clear();
    b2World* world = GetWorld();
    if (world == nullptr)
        return 0;
    NormalizeDepth(minDepth, maxDepth);
    OverlapPointQuery2D query(point, layerMask, minDepth, maxDepth, results);
    b2AABB box;
    box.lowerBound.Set(point.x, point.y);
    box.upperBound = box.lowerBound;
    world->QueryAABB(&query, box);
    // std::sort is not stable, so colliders at the same z come in no particular order.
    std::sort(results.begin(), results.end(),
              [](const Collider2D* a, const Collider2D* b) { return DepthOf(*a) < DepthOf(*b); });
    return int(results.size());
}

// Works in two passes. A Linecast along the ray's projection on the xy plane, limited to the z
// range the ray covers, finds candidates; each is then tested where the ray crosses its own z,
// since the ray may pass its outline at another depth.
int Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance,
                                            int layerMask, std::vector<RaycastHit2D>& results)
{
    results.clear();
    const float length3 = Magnitude(direction);
    const Vector3f u = length3 > 0.0f ? direction / length3 : Vector3f(0.0f, 0.0f, 0.0f);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float inverse = infinite ? 1.0f : 1.0f / distance;
    const float length = infinite ? kInfiniteCast : distance;
    const float endZ = origin.z + length * u.z;
    // A ray that covers no depth, as with a zero direction or distance, gives no hits. Returning
    // here also keeps the infinite inverse of a zero distance from being used.
    if (std::fabs(origin.z - endZ) <= 1e-6f)
        return 0;
    std::vector<RaycastHit2D> candidates;
    // For a ray straight along z both ends coincide, so the candidates come from the overlap at
    // the start point.
    if (Linecast(Vector2f(origin.x, origin.y), Vector2f(origin.x + length * u.x, origin.y + length * u.y), layerMask,
                 origin.z, endZ, candidates) == 0)
        return 0;
    const bool ascending = origin.z < direction.z;
    std::sort(candidates.begin(), candidates.end(), [ascending](const RaycastHit2D& a, const RaycastHit2D& b) {
        return ascending ? DepthOf(*a.collider) < DepthOf(*b.collider) : DepthOf(*a.collider) > DepthOf(*b.collider);
    });
    const Ray ray{origin, u};
    for (RaycastHit2D& candidate : candidates)
    {
        // The plane z = the collider's depth.
        const Plane plane(Vector3f(0.0f, 0.0f, -1.0f), DepthOf(*candidate.collider));
        // From (0, 0, -10) along (0.6, 0, 0.8), a collider at z -2 gives t = 8 / 0.8 = 10 and the
        // crossing point (6, 0).
        float t = 0.0f;
        if (!IntersectRayPlane(ray, plane, t))
            continue;
        const Vector2f q(origin.x + t * u.x, origin.y + t * u.y);
        if (!candidate.collider->OverlapPoint(q))
            continue;
        candidate.point = q;
        candidate.distance = inverse * t;
        // Replaces Linecast's fraction, which belongs to the projected outline. With t 10, a
        // distance of 40 gives 0.25 and an infinite one gives 10.
        candidate.fraction = inverse * t;
        results.push_back(candidate);
    }
    return int(results.size());
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                                         int layerMask, RaycastHit2D* hits, int capacity)
{
    if (capacity <= 0)
        return 0;
    std::vector<RaycastHit2D> all;
    GetRayIntersectionAll(origin, direction, distance, layerMask, all);
    const int count = std::min(capacity, int(all.size()));
    for (int i = 0; i < count; ++i)
        hits[i] = all[size_t(i)];
    return count;
}

// The hit is written only when the result is true; on false it keeps the caller's value.
bool Physics2DManager::RayIntersectFirst(const Ray& ray, float distance, int layerMask, RaycastHit2D& hit)
{
    return GetRayIntersection(ray.origin, ray.direction, distance, layerMask, &hit, 1) == 1;
}

GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    // The body's object goes first, so a collider on a child object reports the object that
    // carries the rigidbody.
    if (Rigidbody2D* rigidbody = hit.collider->GetAttachedRigidbody())
        return rigidbody->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}
