/*
 * Answers rays and box overlaps against a scene, and rays and bounds for a single geometry, on top
 * of Bullet. A scene query refreshes stale bounds, walks the broadphase, visits the kit shapes
 * behind each object, filters and tests them, and passes the hits to a collector that fills the
 * caller's callback. Scene rays and single-geometry rays share the same narrow-phase helpers, so a
 * shape answers alike in both. Height fields with positive scales take a route of their own in
 * sample units. Directions must have unit length, since distances are measured along them without
 * normalizing.
 */
#include "Platform/PhysicsKit/PxQuery.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitHeightField.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxHeightField.h"
#include "Platform/PhysicsKit/PxMesh.h"
#include "Platform/PhysicsKit/PxScene.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

namespace
{
// The largest index there is, so it also fails the range check in QueryBarycentric, which then
// leaves u and v at 0.
constexpr uint32_t kNoFace = 0xFFFFFFFFu;

// Points on the ray are origin + dir * t for t from 0 to distance. The code that fills it caps
// distance at the largest float, so that an infinite reach does not enter the arithmetic.
struct QueryRay
{
    btVector3 origin;
    btVector3 dir;
    float distance;
};

// The part [enter, exit] of the ray inside the box; false when it misses it within the distance.
bool QueryClipRay(const QueryRay& ray, const btVector3& minimum, const btVector3& maximum, float& enter, float& exit)
{
    // Each axis narrows [t0, t1] to the stretch between its two planes. From x = -5 along +x
    // towards a box from -1 to 1, the planes lie at 4 and 6: distance 10 gives [4, 6], distance 5
    // gives [4, 5], and distance 3 is a miss. An origin inside the box gives enter = 0.
    float t0 = 0.0f;
    float t1 = ray.distance;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = ray.origin[axis];
        const float d = ray.dir[axis];
        // A ray parallel to the two planes never crosses them, and the division below could give
        // infinity or NaN. It can only pass if its origin already lies between them.
        if (std::fabs(d) < 1e-30f)
        {
            if (o < minimum[axis] || o > maximum[axis])
                return false;
            continue;
        }
        float a = (minimum[axis] - o) / d;
        float b = (maximum[axis] - o) / d;
        // Going in the negative direction the ray meets the maximum plane first, so the two
        // crossings are put in order.
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    enter = t0;
    exit = t1;
    return true;
}

// Solid shapes whose interior holds the point answer a hit at distance 0 (Bullet's ray tests see
// only the surface from outside).
bool QueryStartsInside(const PxGeometryHolder& geometry, const btTransform& pose, const btVector3& point)
{
    // Tested in the shape's own space. The pose holds no scale; a mesh's scale is applied to its
    // vertices below.
    const btVector3 p = pose.invXform(point);
    switch (geometry.type)
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3& h = geometry.box.halfExtents;
        return std::fabs(p.x()) <= h.x && std::fabs(p.y()) <= h.y && std::fabs(p.z()) <= h.z;
    }
    case PxGeometryType::eSPHERE:
        return p.length2() <= geometry.sphere.radius * geometry.sphere.radius;
    case PxGeometryType::eCAPSULE:
    {
        const float h = geometry.capsule.halfHeight;
        // The capsule lies along x, and clamping finds the nearest point of its axis. With
        // halfHeight 2 and radius 1, the point (2.5, 0.5, 0) is measured from (2, 0, 0): the
        // squared distance is 0.5, so it is inside.
        const btVector3 axisPoint(std::clamp(p.x(), -h, h), 0.0f, 0.0f);
        return (p - axisPoint).length2() <= geometry.capsule.radius * geometry.capsule.radius;
    }
    case PxGeometryType::eCONVEXMESH:
    {
        // Inside when on the hull centre's side of every face plane (either winding).
        const PxConvexMesh* mesh = geometry.convexMesh.convexMesh;
        // A mesh made without cooking has no faces; with no plane to fail, the loop below would
        // call every point inside.
        if (mesh == nullptr || mesh->getNbFaceTriangles() == 0 || mesh->getNbVertices() == 0)
            return false;
        const btVector3 scale = ToBt(geometry.convexMesh.scale.scale);
        // The average of the vertices lies within a convex hull, which gives a reference side for
        // each plane without relying on the winding.
        btVector3 centre(0, 0, 0);
        for (uint32_t i = 0; i < mesh->getNbVertices(); ++i)
            centre += ToBt(mesh->getVertices()[i]) * scale;
        centre /= float(mesh->getNbVertices());
        const uint32_t* faces = mesh->getFaceTriangles();
        for (uint32_t f = 0; f < mesh->getNbFaceTriangles(); ++f)
        {
            const btVector3 a = ToBt(mesh->getVertices()[faces[3 * f]]) * scale;
            const btVector3 b = ToBt(mesh->getVertices()[faces[3 * f + 1]]) * scale;
            const btVector3 c = ToBt(mesh->getVertices()[faces[3 * f + 2]]) * scale;
            const btVector3 n = (b - a).cross(c - a);
            // The two dot products have opposite signs when the point and the centre lie on
            // different sides of the plane. A point on the plane gives 0 and counts as inside, and
            // a degenerate face, whose normal is zero, rules nothing out.
            if (n.dot(p - a) * n.dot(centre - a) < 0.0f)
                return false;
        }
        return true;
    }
    // Triangle meshes and height fields come here: they are surfaces, with no interior to start
    // in.
    default:
        return false;
    }
}

// Keeps the closest hit of one shape's ray test, with its normal turned to world space and its
// triangle index, both of which QueryRayShape reads afterwards.
class QueryRayResult : public btCollisionWorld::RayResultCallback
{
public:
    explicit QueryRayResult(const btTransform& pose) : m_Pose(pose)
    {
        // Triangle meshes are one-sided: the side their winding faces.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // The fraction returned tells Bullet how far along the segment further hits still matter.
        // It starts at 1, the segment's end, and only shrinks.
        if (result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        // Rotating the normal is enough, as the pose has no scale.
        m_Normal = normalInWorldSpace ? result.m_hitNormalLocal : m_Pose.getBasis() * result.m_hitNormalLocal;
        // Missing shape info and a negative index both mean that no triangle is known.
        m_Triangle = result.m_localShapeInfo != nullptr && result.m_localShapeInfo->m_triangleIndex >= 0
                         ? uint32_t(result.m_localShapeInfo->m_triangleIndex)
                         : kNoFace;
        return m_closestHitFraction;
    }

    btTransform m_Pose;
    btVector3 m_Normal{0, 0, 0};
    uint32_t m_Triangle = kNoFace;
};

// Solves p - a = u * (b - a) + v * (c - a), so u weighs the second vertex, v the third and 1 - u -
// v the first. For a = (0, 0, 0), b = (2, 0, 0), c = (0, 4, 0) and p = (1, 1, 0): d00 = 4, d01 =
// 0, d11 = 16, d20 = 2 and d21 = 4, which gives u = 32 / 64 = 0.5 and v = 16 / 64 = 0.25. A point
// slightly off the plane is in effect projected onto it.
void QueryBarycentric(const PxGeometryHolder& geometry, const btTransform& pose, const btVector3& point,
                      uint32_t triangle, float& u, float& v)
{
    u = v = 0.0f;
    const PxTriangleMesh* mesh = geometry.triangleMesh.triangleMesh;
    if (mesh == nullptr || triangle >= mesh->getNbTriangles())
        return;
    // The vertices are stored unscaled, while the hit point was found on the scaled mesh, so the
    // scale has to be applied before the two are compared.
    const btVector3 scale = ToBt(geometry.triangleMesh.scale.scale);
    const uint32_t* t = mesh->getTriangles() + 3 * triangle;
    const btVector3 a = ToBt(mesh->getVertices()[t[0]]) * scale;
    const btVector3 b = ToBt(mesh->getVertices()[t[1]]) * scale;
    const btVector3 c = ToBt(mesh->getVertices()[t[2]]) * scale;
    const btVector3 p = pose.invXform(point);
    const btVector3 e0 = b - a, e1 = c - a, ep = p - a;
    const float d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1);
    const float d20 = ep.dot(e0), d21 = ep.dot(e1);
    const float denominator = d00 * d11 - d01 * d01;
    // Parallel or zero-length edges leave the system without a single solution; u and v stay 0.
    if (std::fabs(denominator) < 1e-30f)
        return;
    u = (d11 * d20 - d01 * d21) / denominator;
    v = (d00 * d21 - d01 * d20) / denominator;
}

// One shape's Bullet side at a world pose against the ray (already known to meet its bounds
// within [enter, exit]).
bool QueryRayShape(const QueryRay& ray, const PxGeometryHolder& geometry, const btCollisionShape& shape,
                   btCollisionObject& object, const btTransform& pose, float enter, float exit, PxHitFlags hitFlags,
                   PxRaycastHit& hit)
{
    // The flags are handed back as they were requested. Position, normal and distance are written
    // only when there is a hit.
    hit.flags = hitFlags;
    hit.u = hit.v = 0.0f;
    hit.faceIndex = kNoFace;
    if (QueryStartsInside(geometry, pose, ray.origin))
    {
        hit.position = ToPx(ray.origin);
        // No surface was crossed, so the normal simply points back along the ray.
        hit.normal = ToPx(-ray.dir);
        hit.distance = 0.0f;
        return true;
    }
    // Only the part of the ray within the shape's bounds (a little more each side): Bullet needs
    // finite end points, and its convex casts lose precision with the length of the ray.
    // Wider than Bullet's convex margins, which its casts treat as already touching.
    const float pad = 0.1f + 1e-3f * (exit - enter);
    // With enter = 100 and exit = 102 the pad is 0.102, so the tested part runs from 99.898 to
    // 102.102, a length of 2.204, unless the ray starts or ends within it.
    const float begin = std::max(0.0f, enter - pad);
    const float length = std::min(ray.distance, exit + pad) - begin;
    // The negated comparison also turns away a NaN length.
    if (!(length > 0.0f))
        return false;
    btTransform from(btQuaternion::getIdentity(), ray.origin + ray.dir * begin);
    btTransform to(btQuaternion::getIdentity(), ray.origin + ray.dir * (begin + length));
    QueryRayResult result(pose);
    // Bullet winds a height field's triangles downward: its surface is seen from either side.
    if (geometry.type == PxGeometryType::eHEIGHTFIELD)
        result.m_flags = 0;
    // Bullet tests the shape and pose passed here, not the object's own, which lets one child of a
    // compound be tested by itself.
    btCollisionWorld::rayTestSingle(from, to, &object, &shape, pose, result);
    if (!result.hasHit())
        return false;
    // The fraction covers only the tested part and must be brought back to the whole ray: with
    // begin 99.898, length 2.204 and fraction 0.05, the distance is 100.0082.
    const float distance = begin + result.m_closestHitFraction * length;
    // The tested part already ends at the ray's own distance, so only rounding can carry the hit
    // past it.
    if (distance > ray.distance)
        return false;
    const btVector3 point = ray.origin + ray.dir * distance;
    btVector3 normal = result.m_Normal;
    // Normalizing a zero vector would divide by zero.
    if (normal.length2() > 0.0f)
        normal.normalize();
    hit.position = ToPx(point);
    hit.normal = ToPx(normal);
    hit.distance = distance;
    if (geometry.type == PxGeometryType::eTRIANGLEMESH)
    {
        // The index counts the mesh's own triangles; getTrianglesRemap leads from there to the
        // descriptor's. Other shapes keep kNoFace and zero u and v.
        hit.faceIndex = result.m_Triangle;
        QueryBarycentric(geometry, pose, point, result.m_Triangle, hit.u, hit.v);
    }
    return true;
}

// The closest triangle a ray meets in a field's unscaled shape (either side, as the shapes' rays).
class FieldRayCallback : public btTriangleRaycastCallback
{
public:
    FieldRayCallback(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_None) {}
    // Triangles may be reported in any order, so only a smaller fraction replaces the one kept.
    // Returning it shortens the ray for the triangles still to come.
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override
    {
        if (fraction < m_Fraction)
        {
            m_Fraction = fraction;
            m_Normal = normal;
        }
        return m_Fraction;
    }
    // Starts beyond 1, the end of the segment, so a value above 1 after the walk means that
    // nothing was hit.
    float m_Fraction = 2.0f;
    btVector3 m_Normal{0, 0, 0};
};

// A ray against a height field through the field's own unscaled shape: the ray is mapped into
// sample units (an affine map keeps the fractions along it), the normal back through the
// inverse scales. Nothing is built per query. False when it misses; the scales are positive.
bool QueryRayHeightField(const PxHeightFieldGeometry& geometry, const PxHeightFieldBackend& backend,
                         const PxTransform& pose, const btVector3& origin, const btVector3& dir, float maxDist,
                         PxHitFlags hitFlags, PxRaycastHit& hit)
{
    const PxHeightField& field = *geometry.heightField;
    const btTransform btPose = ToBt(pose);
    const btVector3 scale(geometry.rowScale, geometry.heightScale, geometry.columnScale);
    const btVector3 localOrigin = btPose.invXform(origin);
    // The transposed rotation is the inverse one. A direction takes no shift from the pose's
    // position, unlike the origin above.
    const btVector3 localDir = btPose.getBasis().transpose() * dir;
    // Bounds in scaled local space, with row 0 and column 0 at the pose's origin. Samples are the
    // corners of cells, so 3 rows at rowScale 2 span x from 0 to 4, not to 6.
    const btVector3 minimum(0.0f, backend.low * scale.y(), 0.0f);
    const btVector3 maximum(float(field.getNbRows() - 1) * scale.x(), backend.high * scale.y(),
                            float(field.getNbColumns() - 1) * scale.z());
    const QueryRay ray{localOrigin, localDir, std::min(maxDist, std::numeric_limits<float>::max())};
    float enter = 0.0f, exit = 0.0f;
    if (!QueryClipRay(ray, minimum, maximum, enter, exit))
        return false;
    // As the shapes' rays: the part within the bounds, a little more each side.
    const float pad = 0.1f + 1e-3f * (exit - enter);
    const float begin = std::max(0.0f, enter - pad);
    const float length = std::min(ray.distance, exit + pad) - begin;
    if (!(length > 0.0f))
        return false;
    // Sample units, centred as Bullet centres the field.
    const btVector3 centre(0.5f * float(field.getNbRows() - 1), 0.5f * (backend.low + backend.high),
                           0.5f * float(field.getNbColumns() - 1));
    // The part was chosen in scaled space and is only now converted. With 3 rows and rowScale 2,
    // local x = 3 is 1.5 samples, and 0.5 once the centre at 1 is taken off.
    const btVector3 from = (localOrigin + localDir * begin) / scale - centre;
    const btVector3 to = (localOrigin + localDir * (begin + length)) / scale - centre;
    FieldRayCallback callback(from, to);
    backend.shape.performRaycast(&callback, from, to);
    // Catches the starting value of 2, for which no triangle was reported.
    if (!(callback.m_Fraction <= 1.0f))
        return false;
    const float distance = begin + callback.m_Fraction * length;
    if (distance > ray.distance)
        return false;
    // Normals scale by the inverse of what positions scale by. A slope of 1 in sample units has
    // the normal (-1, 1, 0); with rowScale 1 and heightScale 2 it becomes (-1, 0.5, 0), which fits
    // the real slope of 2.
    btVector3 normal = btPose.getBasis() * (callback.m_Normal / scale);
    if (normal.length2() > 0.0f)
        normal.normalize();
    // Nothing is written before the hit is certain, and the hit's shape and actor are left as the
    // caller set them.
    hit.flags = hitFlags;
    hit.u = hit.v = 0.0f;
    hit.faceIndex = kNoFace;
    hit.position = ToPx(origin + dir * distance);
    hit.normal = ToPx(normal);
    hit.distance = distance;
    return true;
}

// The field's own shape when the geometry is a height field with positive scales; else null.
const PxHeightFieldBackend* QueryFieldBackend(const PxGeometryHolder& geometry)
{
    if (geometry.type != PxGeometryType::eHEIGHTFIELD)
        return nullptr;
    const PxHeightFieldGeometry& g = geometry.heightField;
    // The field route divides by these scales. The negation also rejects NaN, and a null answer
    // sends the geometry down the general Bullet path.
    if (g.heightField == nullptr || !(g.rowScale > 0.0f && g.heightScale > 0.0f && g.columnScale > 0.0f))
        return nullptr;
    return g.heightField->backend();
}

// The local pose is applied first, then the actor's. A shape at local (1, 0, 0) on an actor at
// (10, 0, 0) turned 90 degrees about z ends up at (10, 1, 0).
PxTransform QueryShapePose(const PxShape& shape)
{
    const PxRigidActor* actor = shape.getActor();
    const PxTransform actorPose = actor != nullptr ? actor->PoseUnchecked() : PxTransform();
    return ToPx(ToBt(actorPose) * ToBt(shape.getLocalPose()));
}

// Whatever is not a rigid dynamic counts as static here, a shape without an actor included.
bool QueryWantsActor(const PxRigidActor* actor, PxQueryFlags flags)
{
    const bool dynamic = actor != nullptr && actor->getType() == PxActorType::eRIGID_DYNAMIC;
    return (flags & (dynamic ? PxQueryFlag::eDYNAMIC : PxQueryFlag::eSTATIC)) != 0;
}

// Feeds one query's hits to the caller's callback: the nearest block is kept, while touches go
// through the caller's buffer in batches. Finish must end the query on each way out, as it
// delivers the last partial batch and calls finalizeQuery.
template <class HitType> class QueryCollector
{
public:
    QueryCollector(PxHitCallback<HitType>& hits) : m_Hits(hits)
    {
        // The callback object may have served an earlier query, whose results must not show up in
        // this one.
        m_Hits.hasBlock = false;
        m_Hits.nbTouches = 0;
    }
    // False once the callback said stop.
    bool Touch(const HitType& hit)
    {
        if (m_Stopped)
            return false;
        // Without a buffer touches are dropped, but the walk goes on, since a block may still be
        // found.
        if (m_Hits.maxNbTouches == 0 || m_Hits.touches == nullptr)
            return true;
        m_Hits.touches[m_Hits.nbTouches++] = hit;
        if (m_Hits.nbTouches == m_Hits.maxNbTouches)
        {
            // A full buffer is handed over at once and its count reset before the next write,
            // which would otherwise land past its end. With room for 4 and 10 touches the callback
            // gets 4, 4 and, from Finish, 2. If it refuses, m_Stopped keeps Finish from delivering
            // the same batch again.
            const bool goOn = m_Hits.processTouches(m_Hits.touches, m_Hits.nbTouches);
            if (goOn)
                m_Hits.nbTouches = 0;
            else
                m_Stopped = true;
        }
        return !m_Stopped;
    }
    void Block(const HitType& hit, float distance)
    {
        // The comparison is strict, so the first of several blocks at the same distance stays.
        if (!m_Hits.hasBlock || distance < m_BlockDistance)
        {
            m_Hits.block = hit;
            m_Hits.hasBlock = true;
            m_BlockDistance = distance;
        }
    }
    // Infinity before the first block, so that taking the minimum with it leaves a ray's distance
    // alone.
    float BlockDistance() const { return m_Hits.hasBlock ? m_BlockDistance : std::numeric_limits<float>::infinity(); }
    bool Stopped() const { return m_Stopped; }
    bool Finish()
    {
        if (!m_Stopped && m_Hits.nbTouches > 0 && m_Hits.touches != nullptr)
            m_Hits.processTouches(m_Hits.touches, m_Hits.nbTouches);
        m_Hits.finalizeQuery();
        return m_Hits.hasAnyHits();
    }

private:
    PxHitCallback<HitType>& m_Hits;
    float m_BlockDistance = 0.0f;
    bool m_Stopped = false;
};

// The kit shapes one broadphase object stands for (every child of a body's compound).
template <class Visit> bool QueryVisitShapes(const btCollisionObject* object, Visit&& visit)
{
    // The user pointer of a lone shape or a compound's child must be its PxShape or null: null is
    // skipped, and the cast is not checked. A false answer means the visitor asked to stop, and
    // callers pass that on to the broadphase walk.
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (auto* kitShape = static_cast<PxShape*>(compound->getChildShape(i)->getUserPointer()))
                if (!visit(*kitShape))
                    return false;
        return true;
    }
    if (auto* kitShape = static_cast<PxShape*>(shape->getUserPointer()))
        return visit(*kitShape);
    return true;
}

PxQueryHitType::Enum QueryPreFilter(const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                                    const PxShape& shape, PxHitFlags& hitFlags)
{
    // The flag checks come first, so the host's callback sees only shapes that take part in
    // queries and whose kind of actor was asked for. Without a pre-filter each of these blocks.
    // hitFlags is the caller's copy for this one shape, so a change to it does not reach the next.
    if ((shape.getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE) == 0)
        return PxQueryHitType::eNONE;
    if (!QueryWantsActor(shape.getActor(), filterData.flags))
        return PxQueryHitType::eNONE;
    if ((filterData.flags & PxQueryFlag::ePREFILTER) == 0 || filterCall == nullptr)
        return PxQueryHitType::eBLOCK;
    return filterCall->preFilter(filterData.data, &shape, shape.getActor(), hitFlags);
}

// Queries may run on several threads at once (while no step runs and no pose moves): the first
// to find the bounds stale refreshes them, the others wait for it and then only read.
void QueryRefreshBounds(PxSceneBackend& backend)
{
    // The acquire pairs with the release store below: a thread that finds the flag clear also sees
    // the refreshed bounds, and need not take the lock.
    if (!backend.queryBoundsDirty.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(backend.queryBoundsMutex);
    // Another thread may have done the refresh while this one waited. The mutex already gives the
    // ordering, so a relaxed read will do.
    if (!backend.queryBoundsDirty.load(std::memory_order_relaxed))
        return;
    backend.world.updateAabbs();
    // Cleared only after the update; otherwise another thread could skip the lock and read bounds
    // that are still changing.
    backend.queryBoundsDirty.store(false, std::memory_order_release);
}

// Turns broadphase proxies into collision objects for the derived visitor, which sets stopped once
// the query has what it needs.
class QueryRayVisitor : public btBroadphaseRayCallback
{
public:
    bool process(const btBroadphaseProxy* proxy) override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object != nullptr)
            visitObject(object);
        return !stopped;
    }
    virtual void visitObject(const btCollisionObject* object) = 0;
    bool stopped = false;
};
} // namespace

// The broadphase offers candidates in no promised order of distance, so each is tested in turn and
// the nearest block so far shortens the ray for the rest. Each return goes through Finish, so
// finalizeQuery runs even for a query that is refused or meets nothing.
bool PxSceneQuery::raycast(const PxScene& scene, const PxVec3& origin, const PxVec3& unitDir, float distance,
                           PxHitCallback<PxRaycastHit>& hits, PxHitFlags hitFlags, const PxQueryFilterData& filterData,
                           PxQueryFilterCallback* filterCall)
{
    QueryCollector<PxRaycastHit> collector(hits);
    if (!scene.Writable("PxScene::raycast"))
        return collector.Finish();
    // The negated comparison refuses a NaN distance as well as a negative one; infinity is
    // accepted and capped below. One infinite or NaN component makes the sum non-finite, so a
    // single test covers all six.
    if (!(distance >= 0.0f) || !std::isfinite(origin.x + origin.y + origin.z + unitDir.x + unitDir.y + unitDir.z))
        return collector.Finish();
    PxSceneBackend& backend = scene.backend();
    QueryRefreshBounds(backend);
    QueryRay ray{ToBt(origin), ToBt(unitDir), std::min(distance, std::numeric_limits<float>::max())};

    // The broadphase walk is cut to the scene's bounds, so that an unbounded ray stays finite.
    btVector3 sceneMin, sceneMax;
    backend.broadphase.getBroadphaseAabb(sceneMin, sceneMax);
    const btVector3 pad(1.0f, 1.0f, 1.0f);
    float enter = 0.0f, exit = 0.0f;
    if (!QueryClipRay(ray, sceneMin - pad, sceneMax + pad, enter, exit))
        return collector.Finish();

    // A local struct cannot use the method's variables, so it reaches them through the pointers
    // that are set below, before the walk starts.
    struct Visitor : QueryRayVisitor
    {
        void visitObject(const btCollisionObject* object) override
        {
            stopped = !QueryVisitShapes(object, [this, object](PxShape& shape) { return visitShape(object, shape); });
        }
        bool visitShape(const btCollisionObject* object, PxShape& shape)
        {
            PxHitFlags flags = hitFlags;
            const PxQueryHitType::Enum pre = QueryPreFilter(*filterData, filterCall, shape, flags);
            if (pre == PxQueryHitType::eNONE)
                return true;
            QueryRay clipped = *ray;
            // Nothing beyond the closest block can matter.
            clipped.distance = std::min(clipped.distance, collector->BlockDistance());
            PxRaycastHit hit;
            // Set ahead of the tests, which do not fill them, so that the post-filter gets a
            // complete hit.
            hit.shape = &shape;
            hit.actor = shape.getActor();
            const PxGeometryHolder& geometry = shape.getGeometry();
            if (const PxHeightFieldBackend* field = QueryFieldBackend(geometry))
            {
                // The field's own shape, as the one-geometry ray: no compound walk.
                if (!QueryRayHeightField(geometry.heightField, *field, QueryShapePose(shape), clipped.origin, clipped.dir,
                                         clipped.distance, flags, hit))
                    return true;
            }
            else
            {
                const btTransform pose = ToBt(QueryShapePose(shape));
                const btCollisionShape& btShape = *shape.backend()->shape;
                btVector3 minimum, maximum;
                // The broadphase box stands for the whole body. The shape's own bounds rule out
                // siblings that the ray passes by and give the narrow range that QueryRayShape
                // works in.
                btShape.getAabb(pose, minimum, maximum);
                float enter = 0.0f, exit = 0.0f;
                if (!QueryClipRay(clipped, minimum, maximum, enter, exit))
                    return true;
                if (!QueryRayShape(clipped, geometry, btShape, const_cast<btCollisionObject&>(*object), pose, enter, exit,
                                   flags, hit))
                    return true;
            }
            // The post-filter has the last word: it can turn a touch into a block or the reverse,
            // and an answer that is neither drops the hit.
            PxQueryHitType::Enum type = pre;
            if ((filterData->flags & PxQueryFlag::ePOSTFILTER) != 0 && filterCall != nullptr)
                type = filterCall->postFilter(filterData->data, hit);
            // A block does not end the walk, because a nearer one may follow; a touch ends it when
            // the callback says stop.
            if (type == PxQueryHitType::eBLOCK)
                collector->Block(hit, hit.distance);
            else if (type == PxQueryHitType::eTOUCH)
                return collector->Touch(hit);
            return true;
        }
        const QueryRay* ray = nullptr;
        const PxQueryFilterData* filterData = nullptr;
        PxQueryFilterCallback* filterCall = nullptr;
        PxHitFlags hitFlags = 0;
        QueryCollector<PxRaycastHit>* collector = nullptr;
    } visitor;
    visitor.ray = &ray;
    visitor.filterData = &filterData;
    visitor.filterCall = filterCall;
    visitor.hitFlags = hitFlags;
    visitor.collector = &collector;
    // Only the walk uses these cut end points. The visitor keeps the whole ray, so hit distances
    // are still measured from the caller's origin.
    const btVector3 from = ray.origin + ray.dir * enter;
    const btVector3 to = ray.origin + ray.dir * exit;
    backend.broadphase.rayTest(from, to, visitor, btVector3(0, 0, 0), btVector3(0, 0, 0));
    return collector.Finish();
}

// Works on axis-aligned bounds: a hit means that a shape's world bounds meet the box placed at the
// pose's position.
bool PxSceneQuery::overlap(const PxScene& scene, const PxBoxGeometry& box, const PxTransform& pose,
                           PxHitCallback<PxOverlapHit>& hits, const PxQueryFilterData& filterData,
                           PxQueryFilterCallback* filterCall)
{
    QueryCollector<PxOverlapHit> collector(hits);
    if (!scene.Writable("PxScene::overlap"))
        return collector.Finish();
    PxSceneBackend& backend = scene.backend();
    QueryRefreshBounds(backend);
    const btVector3 centre = ToBt(pose.p);
    const btVector3 half = ToBt(box.halfExtents);
    const btVector3 boxMin = centre - half, boxMax = centre + half;

    struct Visitor : btBroadphaseAabbCallback
    {
        bool process(const btBroadphaseProxy* proxy) override
        {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // Once stopped, further objects are turned away here, whether or not the walk heeds
            // the false answer.
            if (object == nullptr || stopped)
                return !stopped;
            stopped = !QueryVisitShapes(object, [this](PxShape& shape) {
                // An overlap has no hit flags of its own; this only satisfies the pre-filter's
                // signature.
                PxHitFlags flags = 0;
                const PxQueryHitType::Enum pre = QueryPreFilter(*filterData, filterCall, shape, flags);
                if (pre == PxQueryHitType::eNONE)
                    return true;
                btVector3 minimum, maximum;
                shape.backend()->shape->getAabb(ToBt(QueryShapePose(shape)), minimum, maximum);
                // The walk matched the whole body's box, so each of its shapes is checked again by
                // itself. Boxes that just touch count as overlapping.
                if (!TestAabbAgainstAabb2(minimum, maximum, boxMin, boxMax))
                    return true;
                PxOverlapHit hit;
                hit.shape = &shape;
                hit.actor = shape.getActor();
                if (pre == PxQueryHitType::eBLOCK)
                {
                    // Overlaps have no distance. With 0 for each of them, the collector keeps the
                    // first block found.
                    collector->Block(hit, 0.0f);
                    return true;
                }
                return collector->Touch(hit);
            });
            return !stopped;
        }
        btVector3 boxMin, boxMax;
        const PxQueryFilterData* filterData = nullptr;
        PxQueryFilterCallback* filterCall = nullptr;
        QueryCollector<PxOverlapHit>* collector = nullptr;
        bool stopped = false;
    } visitor;
    visitor.boxMin = boxMin;
    visitor.boxMax = boxMax;
    visitor.filterData = &filterData;
    visitor.filterCall = filterCall;
    visitor.collector = &collector;
    backend.broadphase.aabbTest(boxMin, boxMax, visitor);
    return collector.Finish();
}

// Answers at most one hit, the closest, in rayHits[0], however large maxHits is. The geometry
// needs no shape or scene: a temporary Bullet shape is built around its data and goes when the
// call ends.
uint32_t PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometryHolder& geometry,
                                  const PxTransform& pose, float maxDist, PxHitFlags hitFlags, uint32_t maxHits,
                                  PxRaycastHit* rayHits, bool)
{
    if (maxHits == 0 || rayHits == nullptr || !(maxDist >= 0.0f))
        return 0;
    if (const PxHeightFieldBackend* field = QueryFieldBackend(geometry))
    {
        PxRaycastHit hit;
        if (!QueryRayHeightField(geometry.heightField, *field, pose, ToBt(origin), ToBt(unitDir), maxDist, hitFlags, hit))
            return 0;
        rayHits[0] = hit;
        return 1;
    }
    // Room for whichever shape the switch builds. Bullet keeps a plain pointer to it, so these
    // have to outlive the ray test below.
    std::unique_ptr<btCollisionShape> owned;
    std::optional<btHeightfieldTerrainShape> heightField;
    btVector3 fieldOffset(0, 0, 0);
    std::optional<btBoxShape> boxShape;
    std::optional<btSphereShape> sphereShape;
    btCollisionShape* shape = nullptr;
    switch (geometry.type)
    {
    case PxGeometryType::eBOX:
        shape = &boxShape.emplace(ToBt(geometry.box.halfExtents));
        break;
    case PxGeometryType::eSPHERE:
        shape = &sphereShape.emplace(geometry.sphere.radius);
        break;
    case PxGeometryType::eCAPSULE:
        // Bullet takes the distance between the centres of the two caps, without the caps:
        // halfHeight 2 becomes 4, and with radius 1 the capsule is 6 long overall.
        owned = std::make_unique<btCapsuleShapeX>(geometry.capsule.radius, 2.0f * geometry.capsule.halfHeight);
        break;
    case PxGeometryType::eCONVEXMESH:
        if (const PxConvexMesh* mesh = geometry.convexMesh.convexMesh)
        {
            // Bullet reads the points as floats from the first x onward, one point each
            // sizeof(PxVec3) bytes, so x, y and z must stay adjacent and in that order.
            auto hull = std::make_unique<btConvexHullShape>(&mesh->getVertices()->x, int(mesh->getNbVertices()),
                                                            int(sizeof(PxVec3)));
            hull->setLocalScaling(ToBt(geometry.convexMesh.scale.scale));
            // Has to stay below the 0.1 pad in QueryRayShape, so that the ray starts clear of the
            // margin.
            hull->setMargin(0.01f);
            owned = std::move(hull);
        }
        break;
    case PxGeometryType::eTRIANGLEMESH:
        // The wrapper only adds the scale: the triangle tree stays the mesh's own and is shared,
        // which spares a rebuild for each query.
        if (const PxTriangleMesh* mesh = geometry.triangleMesh.triangleMesh)
            owned = std::make_unique<btScaledBvhTriangleMeshShape>(mesh->backend()->shape.get(),
                                                                   ToBt(geometry.triangleMesh.scale.scale));
        break;
    case PxGeometryType::eHEIGHTFIELD:
        // Reached when QueryFieldBackend answered null for a field that is set, as it does for a
        // scale that is not positive.
        if (const PxHeightField* field = geometry.heightField.heightField)
        {
            // The bare field, placed by its offset: no compound to build per query.
            const KitHeightFieldLayout layout = KitHeightFieldLayoutOf(geometry.heightField);
            heightField.emplace(int(field->getNbRows()), int(field->getNbColumns()), field->heights(), 1.0f, layout.low,
                                layout.high, 1, field->getTessFlag());
            heightField->setLocalScaling(
                btVector3(geometry.heightField.rowScale, geometry.heightField.heightScale, geometry.heightField.columnScale));
            shape = &*heightField;
            fieldOffset = layout.offset;
        }
        break;
    default:
        break;
    }
    if (owned)
        shape = owned.get();
    // A null mesh and an unhandled type both end here as a miss.
    if (shape == nullptr)
        return 0;
    // The offset is on the right, so it applies in the geometry's own space and turns with the
    // pose. It is zero except for a height field.
    const btTransform btPose = ToBt(pose) * btTransform(btQuaternion::getIdentity(), fieldOffset);
    btVector3 minimum, maximum;
    shape->getAabb(btPose, minimum, maximum);
    const QueryRay ray{ToBt(origin), ToBt(unitDir), std::min(maxDist, std::numeric_limits<float>::max())};
    float enter = 0.0f, exit = 0.0f;
    if (!QueryClipRay(ray, minimum, maximum, enter, exit))
        return 0;
    // Bullet's ray test asks for a collision object; this one belongs to no world.
    btCollisionObject object;
    object.setCollisionShape(shape);
    object.setWorldTransform(btPose);
    PxRaycastHit hit;
    if (!QueryRayShape(ray, geometry, *shape, object, btPose, enter, exit, hitFlags, hit))
        return 0;
    rayHits[0] = hit;
    return 1;
}

// inflation is a factor on the size about the centre, so 1 leaves the bounds as they are. A null
// mesh or field, or an unhandled type, gives a box of no size at the world origin.
PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometryHolder& geometry, const PxTransform& pose, float inflation)
{
    const btTransform t = ToBt(pose);
    btVector3 minimum(0, 0, 0), maximum(0, 0, 0);
    // Each world extent sums the half sizes weighted by the absolute rotation: half sizes (2, 1,
    // 1) turned 90 degrees about z give (1, 2, 1). The result is centred on the pose's origin, so
    // geometry with an offset centre has to add its shift afterwards.
    auto boxBounds = [&](const btVector3& half) {
        const btMatrix3x3 abs = t.getBasis().absolute();
        const btVector3 extent(abs[0].dot(half), abs[1].dot(half), abs[2].dot(half));
        minimum = t.getOrigin() - extent;
        maximum = t.getOrigin() + extent;
    };
    switch (geometry.type)
    {
    case PxGeometryType::eBOX:
        boxBounds(ToBt(geometry.box.halfExtents));
        break;
    case PxGeometryType::eSPHERE:
    {
        const float r = geometry.sphere.radius;
        minimum = t.getOrigin() - btVector3(r, r, r);
        maximum = t.getOrigin() + btVector3(r, r, r);
        break;
    }
    case PxGeometryType::eCAPSULE:
    {
        // Column 0 is the capsule's x axis in world space, and its absolute value covers both
        // ends. Standing along y with halfHeight 2 and radius 1, the extent is (1, 3, 1).
        const btVector3 axis = t.getBasis().getColumn(0) * geometry.capsule.halfHeight;
        const float r = geometry.capsule.radius;
        const btVector3 extent = axis.absolute() + btVector3(r, r, r);
        minimum = t.getOrigin() - extent;
        maximum = t.getOrigin() + extent;
        break;
    }
    case PxGeometryType::eCONVEXMESH:
    case PxGeometryType::eTRIANGLEMESH:
    {
        // The cast gives both branches of the conditional one type; pointers to two sibling
        // classes have no common one.
        const PxMeshBase* mesh = geometry.type == PxGeometryType::eCONVEXMESH
                                     ? static_cast<const PxMeshBase*>(geometry.convexMesh.convexMesh)
                                     : geometry.triangleMesh.triangleMesh;
        if (mesh == nullptr)
            break;
        const PxVec3& s = geometry.type == PxGeometryType::eCONVEXMESH ? geometry.convexMesh.scale.scale
                                                                        : geometry.triangleMesh.scale.scale;
        const PxBounds3 local = mesh->getLocalBounds();
        const btVector3 lo = ToBt(local.minimum) * ToBt(s), hi = ToBt(local.maximum) * ToBt(s);
        const btVector3 localCentre = (lo + hi) * 0.5f;
        // A negative scale swaps low and high: x from 1 to 3 at scale -1 gives lo = -1 and hi =
        // -3. The centre, -2, is still right, and the absolute value brings the half size back to
        // 1.
        const btVector3 half = ((hi - lo) * 0.5f).absolute();
        boxBounds(half);
        // Rotated only, as boxBounds has already added the pose's position.
        const btVector3 shift = t.getBasis() * localCentre;
        minimum += shift;
        maximum += shift;
        break;
    }
    case PxGeometryType::eHEIGHTFIELD:
    {
        const PxHeightFieldGeometry& g = geometry.heightField;
        if (g.heightField == nullptr)
            break;
        const btVector3 lo(0.0f, float(g.heightField->getMinHeight()) * g.heightScale, 0.0f);
        // Cells, not samples, set the size: 5 columns at columnScale 2 reach z = 8.
        const btVector3 hi(float(g.heightField->getNbRows() - 1) * g.rowScale, float(g.heightField->getMaxHeight()) * g.heightScale,
                           float(g.heightField->getNbColumns() - 1) * g.columnScale);
        boxBounds(((hi - lo) * 0.5f).absolute());
        const btVector3 shift = t.getBasis() * ((lo + hi) * 0.5f);
        minimum += shift;
        maximum += shift;
        break;
    }
    default:
        break;
    }
    const btVector3 centre = (minimum + maximum) * 0.5f;
    // Bounds from 1 to 3 with inflation 1.5 have centre 2 and half size 1.5, so they become 0.5 to
    // 3.5.
    const btVector3 half = (maximum - minimum) * 0.5f * inflation;
    return PxBounds3{ToPx(centre - half), ToPx(centre + half)};
}

PxTransform PxShapeExt::getGlobalPose(const PxShape& shape)
{
    // The same helper places shapes for the scene queries, so the pose reported here is the one
    // that rays and overlaps test.
    return QueryShapePose(shape);
}
