/*
 * Answers single rays, collect-all rays and batches of segments against the kit's scene, and turns
 * kit hits into the engine's hit records. The raycast interface forwards rays to the physics
 * manager, which runs them through the kit with a CastFilter deciding which shapes count; the
 * collider behind a hit comes from the shape's user data. Segment batches bypass the manager's ray
 * methods: one box overlap gathers candidate shapes, then the segments are tested directly against
 * their geometry. The manager's collect-all ray reuses member arrays, so its result lasts until
 * the next such call, while a segment batch allocates its own.
 */
#include "Runtime/Physics3DGlue/PhysicsQueries.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxMesh.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

namespace
{
// The largest finite float stands for an unbounded ray.
float QueryKitDistance(float distance)
{
    // Positive infinity is replaced because the kit expects a finite length; other values pass
    // unchanged.
    return distance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : distance;
}

// UV is requested because the ray queries copy u and v into m_UV themselves; ConvertRaycastHit
// leaves that field alone.
constexpr PxHitFlags kRaycastHitFlags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV;
// The kit calls preFilter and postFilter only when their flags are set; without them the layer
// mask and the distance-0 rule would have no effect on rays.
constexpr PxQueryFlags kAllQueryFlags =
    PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER;

PxVec3 QueryToKit(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
Vector3f QueryFromKit(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }

// Hands every touch the kit collects to the manager's vector, so the raw buffer never limits
// the number of hits.
class RaycastCallback : public PxHitCallback<PxRaycastHit>
{
public:
    // The buffer is scratch space for the kit and out is held by reference, so both must outlive
    // the query.
    RaycastCallback(PxRaycastHit* buffer, uint32_t capacity, dynamic_array<RaycastHit>& out)
        : PxHitCallback<PxRaycastHit>(buffer, capacity), m_Out(out)
    {
    }
    bool processTouches(const PxRaycastHit* buffer, uint32_t count) override
    {
        // The kit may deliver one query's touches in several batches, so hits are appended. A
        // buffer of 64 and 100 touches would give batches of 64 and 36.
        for (uint32_t i = 0; i < count; ++i)
        {
            RaycastHit hit;
            ConvertRaycastHit(buffer[i], hit);
            hit.m_UV = Vector2f(buffer[i].u, buffer[i].v);
            m_Out.push_back(hit);
        }
        // True lets the query go on; false would end it after this batch.
        return true;
    }

private:
    dynamic_array<RaycastHit>& m_Out;
};

// A candidate shape with its world pose, computed once per batch and reused for the segments
// tested against it.
struct SegmentShape
{
    PxShape* shape;
    PxTransform pose;
};

// The batch is read as the math core's segment records: same words, same order.
static_assert(sizeof(SegmentCast) == sizeof(SegmentRecord) &&
              offsetof(SegmentCast, m_Start) == offsetof(SegmentRecord, start) &&
              offsetof(SegmentCast, m_End) == offsetof(SegmentRecord, end));
} // namespace

void ConvertRaycastHit(const PxRaycastHit& kitHit, RaycastHit& hit)
{
    hit.m_Collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
    hit.m_Point = QueryFromKit(kitHit.position);
    hit.m_Normal = QueryFromKit(kitHit.normal);
    hit.m_Distance = kitHit.distance;
    // The -1 stays for shapes that are not triangle meshes and for a face index outside the mesh,
    // a check that also keeps the remap read in range.
    hit.m_FaceID = -1;
    if (kitHit.shape != nullptr && kitHit.shape->getGeometryType() == PxGeometryType::eTRIANGLEMESH)
    {
        const PxTriangleMesh* mesh = kitHit.shape->getGeometry().triangleMesh.triangleMesh;
        if (mesh != nullptr && kitHit.faceIndex < mesh->getNbTriangles())
        {
            // Cooking may drop degenerate triangles: scripts see the source mesh's numbering.
            const uint32_t* remap = mesh->getTrianglesRemap();
            // If cooking dropped source triangle 1 of four, the remap reads 0, 2, 3 and a hit on
            // kit face 1 yields 2.
            hit.m_FaceID = int32_t(remap != nullptr ? remap[kitHit.faceIndex] : kitHit.faceIndex);
        }
    }
}

// ---- filter

PxQueryHitType::Enum CastFilter::preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                           PxHitFlags&)
{
    if (actor == m_IgnoredActor)
        return PxQueryHitType::eNONE;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager the trigger rule and the ignore lists are skipped, leaving the ignored
    // actor and the layer mask to decide.
    if (manager != nullptr && !manager->GetRaycastsHitTriggers() && (shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0)
        return PxQueryHitType::eNONE;
    const PxFilterData shapeData = shape->getQueryFilterData();
    if (manager != nullptr && manager->AreCollidersIgnoring(filterData, shapeData))
        return PxQueryHitType::eNONE;
    const uint32_t layer = shapeData.word0 & 0xFFu;
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined. A
    // mask of 0x5 accepts layers 0 and 2; layer 1 gives 0x5 & 0x2 = 0 and is refused.
    if (layer >= 32 || (m_LayerMask & (1u << layer)) == 0)
        return PxQueryHitType::eNONE;
    return m_Block ? PxQueryHitType::eBLOCK : PxQueryHitType::eTOUCH;
}

PxQueryHitType::Enum CastFilter::postFilter(const PxFilterData&, const PxQueryHit& hit)
{
    // The cast holds for raycast hits alone. Overlap hits carry no distance, which is why
    // CastSegments leaves ePOSTFILTER out of its flags.
    return static_cast<const PxRaycastHit&>(hit).distance > 0.0f ? m_HitType : PxQueryHitType::eNONE;
}

// ---- manager queries

bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask)
{
    PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    // Blocking hits make the kit keep the closest accepted shape. The direction is not normalised
    // on the way, so the caller must pass a unit vector.
    CastFilter filter(PxQueryHitType::eBLOCK, nullptr, layerMask, true);
    PxRaycastBuffer buffer;
    PxSceneQuery::raycast(*scene, QueryToKit(ray.origin), QueryToKit(ray.direction), QueryKitDistance(distance), buffer,
                          kRaycastHitFlags, PxQueryFilterData(PxFilterData(), kAllQueryFlags), &filter);
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    ConvertRaycastHit(buffer.block, hit);
    hit.m_UV = Vector2f(buffer.block.u, buffer.block.v);
    return true;
}

const dynamic_array<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float distance, uint32_t layerMask)
{
    // The returned reference is to this member, so a caller that needs the hits beyond the next
    // call must copy them.
    m_RaycastHits.resize_uninitialized(0);
    PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return m_RaycastHits;
    // Touches do not stop the ray, so one collider cannot hide those behind it. The hits are not
    // sorted by distance here.
    CastFilter filter(PxQueryHitType::eTOUCH, nullptr, layerMask, false);
    RaycastCallback callback(m_RaycastTouches.data(), uint32_t(m_RaycastTouches.size()), m_RaycastHits);
    PxSceneQuery::raycast(*scene, QueryToKit(ray.origin), QueryToKit(ray.direction), QueryKitDistance(distance), callback,
                          kRaycastHitFlags, PxQueryFilterData(PxFilterData(), kAllQueryFlags), &filter);
    return m_RaycastHits;
}

// ---- the raycast interface

bool PhysXRaycast::Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->Raycast(ray, distance, hit, layerMask);
}

void PhysXRaycast::RaycastAll(const Ray& ray, float distance, uint32_t layerMask, dynamic_array<RaycastHit>& out)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    const dynamic_array<RaycastHit>& hits = manager->RaycastAll(ray, distance, layerMask);
    // Hits are added after whatever out already holds; the caller empties it first if it wants
    // this ray's hits alone.
    if (out.capacity() < hits.size())
        out.reserve(hits.size());
    for (const RaycastHit& hit : hits)
        out.push_back(hit);
}

GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    if (hit.m_Collider == nullptr)
        return nullptr;
    // A collider attached to a body reports the body's object, which can differ from the
    // collider's own.
    if (Rigidbody* body = hit.m_Collider->GetActorData())
        return body->GetGameObjectPtr();
    return hit.m_Collider->GetGameObjectPtr();
}

// The out array needs room for segments.size() entries, since a segment yields at most one hit,
// its nearest. Results are packed: if only the last of three segments hits, the return value is 1
// and out[0].m_SegmentIndex is 2.
uint32_t PhysXRaycast::CastSegments(const dynamic_array<SegmentCast>& segments, SegmentCastHit* out, uint32_t layerMask,
                                    bool staticOnly)
{
    PxScene* scene = GetPhysicsScene();
    if (scene == nullptr || segments.empty() || out == nullptr)
        return 0;
    const MinMaxAABB bounds =
        MinMaxAABBFromSegments(reinterpret_cast<const SegmentRecord*>(segments.data()), segments.size());
    // Gives flat batches some thickness: with all segments at y = 0 the box's half height would be
    // 0, and the margin makes it 1e-5.
    const Vector3f margin(1e-5f, 1e-5f, 1e-5f);
    const Vector3f minimum = bounds.m_Min - margin;
    const Vector3f maximum = bounds.m_Max + margin;

    // Per batch, freed on every exit.
    auto overlapHits = std::make_unique<PxOverlapHit[]>(kMaxSegmentShapes);
    auto shapes = std::make_unique<SegmentShape[]>(kMaxSegmentShapes);
    auto shapeBoxes = std::make_unique<AABB[]>(kMaxSegmentShapes);

    CastFilter filter(PxQueryHitType::eTOUCH, nullptr, layerMask, false);
    PxOverlapBuffer overlap(overlapHits.get(), kMaxSegmentShapes);
    PxBoxGeometry box;
    box.halfExtents = QueryToKit((maximum - minimum) * 0.5f);
    const PxQueryFlags flags = staticOnly ? PxQueryFlags(PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER)
                                          : PxQueryFlags(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER);
    PxSceneQuery::overlap(*scene, box, PxTransform(QueryToKit((maximum + minimum) * 0.5f)), overlap,
                          PxQueryFilterData(PxFilterData(), flags), &filter);
    uint32_t shapeCount = 0;
    auto addShape = [&](const PxOverlapHit& hit) {
        // Candidates past kMaxSegmentShapes take no part in the batch; the check also keeps both
        // arrays in range.
        if (hit.shape == nullptr || shapeCount >= kMaxSegmentShapes)
            return;
        SegmentShape& s = shapes[shapeCount];
        s.shape = hit.shape;
        s.pose = PxShapeExt::getGlobalPose(*hit.shape);
        // An inflation of 1.0 keeps the bounds as they are; the margin added below does the
        // widening.
        const PxBounds3 world = PxGeometryQuery::getWorldBounds(hit.shape->getGeometry(), s.pose, 1.0f);
        shapeBoxes[shapeCount] =
            AABB((QueryFromKit(world.minimum) + QueryFromKit(world.maximum)) * 0.5f,
                 (QueryFromKit(world.maximum) - QueryFromKit(world.minimum)) * 0.5f + margin);
        ++shapeCount;
    };
    for (uint32_t i = 0; i < overlap.nbTouches; ++i)
        addShape(overlapHits[i]);
    if (overlap.hasBlock)
        addShape(overlap.block);
    if (shapeCount == 0)
        return 0;

    uint32_t count = 0;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const Vector3f& start = segments[i].m_Start;
        const Vector3f& end = segments[i].m_End;
        // The segment's own box, its corners in either order.
        if (!AnyAABBOverlaps(MinMaxAABB(start, end), shapeBoxes.get(), int(shapeCount)))
            continue;
        const Vector3f delta = end - start;
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        // A segment this short has no usable direction, and dividing by a zero length would spoil
        // it, so it reports no hit.
        if (length <= 1e-6f)
            continue;
        const Vector3f direction = delta / length;
        // Abs is needed because extents must not be negative: from (0,0,0) to (-4,2,0) half the
        // delta is (-2,1,0), and the box gets (2,1,0) plus the margin.
        const AABB rayBox((start + end) * 0.5f, Abs(delta * 0.5f) + margin);
        float best = std::numeric_limits<float>::infinity();
        SegmentCastHit result{};
        for (uint32_t s = 0; s < shapeCount; ++s)
        {
            // Boxes that only touch count: the margins above keep grazing hits.
            if (!IntersectAABBAABBInclusive(rayBox, shapeBoxes[s]))
                continue;
            PxRaycastHit hit;
            // Tested straight against the geometry without filter callbacks; the layer mask was
            // already applied by the overlap.
            if (PxGeometryQuery::raycast(QueryToKit(start), QueryToKit(direction), shapes[s].shape->getGeometry(),
                                         shapes[s].pose, length, PxHitFlag::ePOSITION | PxHitFlag::eNORMAL, 1, &hit) == 0)
                continue;
            const Vector3f point = QueryFromKit(hit.position);
            const Vector3f d = point - start;
            const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            // Squared distances are enough to rank hits, and on a tie the earlier shape stays.
            if (!(d2 < best))
                continue;
            Collider* collider = static_cast<Collider*>(shapes[s].shape->userData);
            if (collider == nullptr)
                continue;
            // Triggers are skipped whatever the manager's setting, and before best is lowered, so
            // a trigger at distance 2 cannot hide a solid collider at distance 5.
            if (collider->SupportsIsTrigger() && collider->GetIsTrigger())
                continue;
            Rigidbody* body = collider->GetActorData();
            result.m_Point = point;
            result.m_Normal = QueryFromKit(hit.normal);
            result.m_ColliderInstanceID = collider->GetInstanceID();
            // Without a body the collider's own ID fills the field, so it holds an ID for every
            // reported hit.
            result.m_BodyInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
            best = d2;
        }
        if (best == std::numeric_limits<float>::infinity())
            continue;
        result.m_SegmentIndex = int32_t(i);
        out[count++] = result;
    }
    return count;
}

// The queries keep no state: one object serves every start-up, and a stand-in put in the slot
// over it loses nothing.
void PhysXRaycast::Install()
{
    static PhysXRaycast raycast;
    SetPhysicsRaycastInterface(&raycast);
}

void PhysXRaycast::Uninstall()
{
    SetPhysicsRaycastInterface(nullptr);
}
