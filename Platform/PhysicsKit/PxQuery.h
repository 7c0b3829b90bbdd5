#pragma once
// Scene queries: rays and boxes against a scene's query shapes, each candidate shape (every child
// of a body too) offered to the caller's filter first; and rays and bounds of one geometry at a
// pose, without a scene. Hits go to a callback whose touch buffer the caller owns. Queries only
// read the scene; they are refused (error 8, no hit) while it simulates. Several threads may query
// one scene at once while no step runs and nothing moves its actors.

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxKitTypes.h"

#include <cstdint>

class PxScene;

struct PxHitFlag
{
    enum Enum : uint16_t
    {
        ePOSITION = 1 << 0,
        eNORMAL = 1 << 1,
        eDISTANCE = 1 << 2,
        eUV = 1 << 3,
    };
};
using PxHitFlags = uint16_t;

struct PxQueryFlag
{
    enum Enum : uint16_t
    {
        eSTATIC = 1 << 0,
        eDYNAMIC = 1 << 1,
        ePREFILTER = 1 << 2,
        ePOSTFILTER = 1 << 3,
    };
};
using PxQueryFlags = uint16_t;

struct PxQueryHitType
{
    enum Enum : int
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2,
    };
};

struct PxQueryFilterData
{
    PxFilterData data;
    PxQueryFlags flags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;
    PxQueryFilterData() = default;
    PxQueryFilterData(const PxFilterData& d, PxQueryFlags f) : data(d), flags(f) {}
};

struct PxQueryHit
{
    PxRigidActor* actor = nullptr;
    PxShape* shape = nullptr;
    // The triangle of a triangle-mesh shape; 0xFFFFFFFF for other shapes.
    uint32_t faceIndex = 0xFFFFFFFFu;
};

struct PxRaycastHit : PxQueryHit
{
    PxHitFlags flags = 0;
    PxVec3 position;
    PxVec3 normal;
    float distance = 0.0f;
    // Barycentric coordinates of a triangle hit; 0 elsewhere.
    float u = 0.0f, v = 0.0f;
};

struct PxOverlapHit : PxQueryHit
{
};

class PxQueryFilterCallback
{
public:
    virtual ~PxQueryFilterCallback() = default;
    // Asked once per candidate shape before any exact test when ePREFILTER is set.
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, PxHitFlags& queryFlags) = 0;
    // Asked once per exact hit when ePOSTFILTER is set.
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
};

// The closest blocking hit and the touches. When the touch buffer is full the kit hands it to
// processTouches (true: go on with an emptied buffer; false: stop), and once more at the end with
// what is left; finalizeQuery follows.
template <class HitType> class PxHitCallback
{
public:
    PxHitCallback(HitType* touchBuffer, uint32_t touchCapacity) : touches(touchBuffer), maxNbTouches(touchCapacity) {}
    virtual ~PxHitCallback() = default;
    virtual bool processTouches(const HitType* buffer, uint32_t count) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    HitType block;
    bool hasBlock = false;
    HitType* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches = 0;
};

// A callback over fixed storage: a full buffer stops the query.
template <class HitType, uint32_t N = 0> class PxHitBuffer : public PxHitCallback<HitType>
{
public:
    PxHitBuffer(HitType* touchBuffer = nullptr, uint32_t touchCapacity = 0) : PxHitCallback<HitType>(touchBuffer, touchCapacity) {}
    bool processTouches(const HitType*, uint32_t) override { return false; }
    void finalizeQuery() override {}
};
using PxRaycastBuffer = PxHitBuffer<PxRaycastHit>;
using PxOverlapBuffer = PxHitBuffer<PxOverlapHit>;

struct PxSceneQuery
{
    // Shapes along origin + t * unitDir, 0 <= t <= distance (finite). A start inside a solid shape
    // (box, sphere, capsule, cooked hull) is a hit at distance 0. Triangle meshes are hit from the
    // side their winding faces only. Touches come in the order the scene finds them, not by
    // distance. True when anything was hit.
    static bool raycast(const PxScene& scene, const PxVec3& origin, const PxVec3& unitDir, float distance,
                        PxHitCallback<PxRaycastHit>& hits, PxHitFlags hitFlags, const PxQueryFilterData& filterData,
                        PxQueryFilterCallback* filterCall);
    // Shapes whose world bounds meet the box at the pose (its rotation is ignored: boxes are taken
    // as axis-aligned). The post-filter is not run.
    static bool overlap(const PxScene& scene, const PxBoxGeometry& box, const PxTransform& pose,
                        PxHitCallback<PxOverlapHit>& hits, const PxQueryFilterData& filterData,
                        PxQueryFilterCallback* filterCall);
};

struct PxGeometryQuery
{
    // The geometry at the pose against the ray; at most maxHits (the kit gives at most 1) written.
    static uint32_t raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometryHolder& geometry,
                            const PxTransform& pose, float maxDist, PxHitFlags hitFlags, uint32_t maxHits,
                            PxRaycastHit* rayHits, bool anyHit = false);
    // World bounds of the geometry at the pose, scaled about their centre by inflation.
    static PxBounds3 getWorldBounds(const PxGeometryHolder& geometry, const PxTransform& pose, float inflation = 1.01f);
};

struct PxShapeExt
{
    // The shape's world pose: its actor's pose times its local pose.
    static PxTransform getGlobalPose(const PxShape& shape);
};
