/*
 * Implements shapes, static and dynamic actors and the mass helpers on top of Bullet objects held
 * in backend structs. A typical setter returns when Writable refuses, checks its value, stores it
 * in a member and then passes it on: body settings through ApplyToBody, changes of a shape's form
 * or role through the scene, which rebuilds the actor. Dynamic actors keep a copy of pose,
 * velocity and sleep state; PrepareStep fills it from the body before a step, and getters fall
 * back on it while the body may not be read. A Bullet body's transform is that of the mass frame,
 * so actor poses are converted on the way in and out. Meshes are held by reference count for as
 * long as a shape uses them.
 */
#include "Platform/PhysicsKit/PxActor.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitHeightField.h"
#include "Platform/PhysicsKit/Internal/KitJoints.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxController.h"
#include "Platform/PhysicsKit/PxHeightField.h"
#include "Platform/PhysicsKit/PxMesh.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Gives each shape its own serial, even when shapes are made on several threads. The scene keys
// its pair states by these serials.
std::atomic<uint64_t> s_NextShapeSerial{1};

// Builds the Bullet shape for a geometry that ValidGeometry has already accepted; an unknown type
// gives null, which the PxShape constructor does not check for. The owner is needed here only by
// height fields, whose inner field must name the kit shape as well as the compound.
std::unique_ptr<btCollisionShape> MakeBulletShape(const PxGeometryHolder& geometry, PxShape* owner)
{
    if (geometry.type == PxGeometryType::eHEIGHTFIELD)
    {
        auto field = std::make_unique<KitHeightFieldShape>(geometry.heightField);
        field->SetOwner(owner);
        return field;
    }
    switch (geometry.type)
    {
    case PxGeometryType::eBOX:
        return std::make_unique<btBoxShape>(ToBt(geometry.box.halfExtents));
    case PxGeometryType::eSPHERE:
        return std::make_unique<btSphereShape>(geometry.sphere.radius);
    case PxGeometryType::eCAPSULE:
        // Bullet's height is the distance between the two cap centres, along x here. Radius 0.5
        // and half height 1 give a height of 2 and a total length of 3.
        return std::make_unique<btCapsuleShapeX>(geometry.capsule.radius, 2.0f * geometry.capsule.halfHeight);
    case PxGeometryType::eCONVEXMESH:
    {
        const PxConvexMesh& mesh = *geometry.convexMesh.convexMesh;
        // The hull copies the points, stepping by sizeof(PxVec3) from the first x. Passing a float
        // pointer needs Bullet built with single-precision scalars.
        auto hull = std::make_unique<btConvexHullShape>(&mesh.getVertices()->x, int(mesh.getNbVertices()), int(sizeof(PxVec3)));
        hull->setLocalScaling(ToBt(geometry.convexMesh.scale.scale));
        // Bullet grows hulls by their margin; the kit's shapes touch at their surface.
        hull->setMargin(0.01f);
        return hull;
    }
    case PxGeometryType::eTRIANGLEMESH:
        // Only a thin wrapper with this shape's scale: the triangle tree belongs to the mesh and
        // is shared, which is why the shape must hold a reference to the mesh.
        return std::make_unique<btScaledBvhTriangleMeshShape>(geometry.triangleMesh.triangleMesh->backend()->shape.get(),
                                                              ToBt(geometry.triangleMesh.scale.scale));
    default:
        return nullptr;
    }
}

// Takes or drops one reference on the mesh or height field behind a geometry; boxes, spheres and
// capsules have none. Every hold needs exactly one matching drop.
void HoldMesh(const PxGeometryHolder& geometry, bool hold)
{
    if (geometry.type == PxGeometryType::eHEIGHTFIELD)
    {
        if (hold)
            geometry.heightField.heightField->addReference();
        else
            geometry.heightField.heightField->removeReference();
        return;
    }
    PxMeshBase* mesh = geometry.type == PxGeometryType::eCONVEXMESH     ? static_cast<PxMeshBase*>(geometry.convexMesh.convexMesh)
                       : geometry.type == PxGeometryType::eTRIANGLEMESH ? geometry.triangleMesh.triangleMesh
                                                                        : nullptr;
    if (mesh == nullptr)
        return;
    if (hold)
        mesh->addReference();
    else
        mesh->removeReference();
}

// Sizes and scales must be above zero, so mirrored (negative) scales are refused, and NaN fails
// every comparison. A capsule's half height may be zero, which leaves a sphere.
bool ValidGeometry(const PxGeometryHolder& g)
{
    auto positive = [](const PxVec3& v) { return v.x > 0.0f && v.y > 0.0f && v.z > 0.0f; };
    switch (g.type)
    {
    case PxGeometryType::eBOX:
        return positive(g.box.halfExtents);
    case PxGeometryType::eSPHERE:
        return g.sphere.radius > 0.0f;
    case PxGeometryType::eCAPSULE:
        return g.capsule.radius > 0.0f && g.capsule.halfHeight >= 0.0f;
    case PxGeometryType::eCONVEXMESH:
        return g.convexMesh.convexMesh != nullptr && positive(g.convexMesh.scale.scale);
    case PxGeometryType::eTRIANGLEMESH:
        return g.triangleMesh.triangleMesh != nullptr && positive(g.triangleMesh.scale.scale);
    case PxGeometryType::eHEIGHTFIELD:
        return g.heightField.heightField != nullptr && g.heightField.heightScale > 0.0f && g.heightField.rowScale > 0.0f &&
               g.heightField.columnScale > 0.0f;
    default:
        return false;
    }
}

// The volume used to share mass among shapes. A box with half extents 1, 2, 3 gives 8 * 6 = 48.
// Triangle meshes and height fields give 0, so they add nothing to mass or centre.
float ShapeVolume(const PxGeometryHolder& g)
{
    constexpr float kPi = 3.14159265358979f;
    switch (g.type)
    {
    case PxGeometryType::eBOX:
        return 8.0f * g.box.halfExtents.x * g.box.halfExtents.y * g.box.halfExtents.z;
    case PxGeometryType::eSPHERE:
        return 4.0f / 3.0f * kPi * g.sphere.radius * g.sphere.radius * g.sphere.radius;
    case PxGeometryType::eCAPSULE:
    {
        const float r = g.capsule.radius;
        // Cylinder plus the two caps, which make one full sphere: radius 1 and half height 1 give
        // 2 pi + 4/3 pi, about 10.47.
        return kPi * r * r * (2.0f * g.capsule.halfHeight) + 4.0f / 3.0f * kPi * r * r * r;
    }
    case PxGeometryType::eCONVEXMESH:
    {
        // The bounds' volume: the mass helpers need no more precision than that.
        const PxBounds3 b = g.convexMesh.convexMesh->getLocalBounds();
        const PxVec3& s = g.convexMesh.scale.scale;
        return (b.maximum.x - b.minimum.x) * s.x * (b.maximum.y - b.minimum.y) * s.y * (b.maximum.z - b.minimum.z) * s.z;
    }
    default:
        return 0.0f;
    }
}

bool ValidTransform(const PxTransform& t)
{
    const float values[] = {t.p.x, t.p.y, t.p.z, t.q.x, t.q.y, t.q.z, t.q.w};
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    // This is the squared length, so an error in the length counts about twice: a quaternion of
    // length 1.0004 gives about 1.0008 and passes, one of length 1.001 gives about 1.002 and is
    // refused.
    const float length = t.q.x * t.q.x + t.q.y * t.q.y + t.q.z * t.q.z + t.q.w * t.q.w;
    return std::fabs(length - 1.0f) < 1e-3f;
}
} // namespace

PxGeometryHolder PxGeometryHolder::Box(const PxVec3& halfExtents)
{
    PxGeometryHolder g;
    g.type = PxGeometryType::eBOX;
    g.box.halfExtents = halfExtents;
    return g;
}

PxGeometryHolder PxGeometryHolder::Sphere(float radius)
{
    PxGeometryHolder g;
    g.type = PxGeometryType::eSPHERE;
    g.sphere.radius = radius;
    return g;
}

// Only the mesh's address is kept and no reference is taken; that happens when a shape is made
// from the holder. Until then the caller must keep the mesh alive.
PxGeometryHolder PxGeometryHolder::Convex(PxConvexMesh& mesh, const PxMeshScale& scale)
{
    PxGeometryHolder g;
    g.type = PxGeometryType::eCONVEXMESH;
    g.convexMesh.convexMesh = &mesh;
    g.convexMesh.scale = scale;
    return g;
}

PxGeometryHolder PxGeometryHolder::TriangleMesh(PxTriangleMesh& mesh, const PxMeshScale& scale)
{
    PxGeometryHolder g;
    g.type = PxGeometryType::eTRIANGLEMESH;
    g.triangleMesh.triangleMesh = &mesh;
    g.triangleMesh.scale = scale;
    return g;
}

PxGeometryHolder PxGeometryHolder::HeightField(const PxHeightFieldGeometry& geometry)
{
    PxGeometryHolder g;
    g.type = PxGeometryType::eHEIGHTFIELD;
    g.heightField = geometry;
    return g;
}

PxGeometryHolder PxGeometryHolder::Capsule(float radius, float halfHeight)
{
    PxGeometryHolder g;
    g.type = PxGeometryType::eCAPSULE;
    g.capsule.radius = radius;
    g.capsule.halfHeight = halfHeight;
    return g;
}

// ---- shapes

PxShape::PxShape(PxRigidActor& actor, const PxGeometryHolder& geometry, PxMaterial& material, const PxTransform& localPose)
    : m_Actor(&actor), m_Geometry(geometry), m_Material(&material), m_LocalPose(localPose),
      m_Serial(s_NextShapeSerial.fetch_add(1)), m_Backend(new PxShapeBackend())
{
    // The reference comes before the Bullet shape, which for a triangle mesh points into the
    // mesh's own data.
    HoldMesh(geometry, true);
    m_Backend->shape = MakeBulletShape(geometry, this);
    m_Backend->shape->setUserPointer(this);
}

PxShape::~PxShape()
{
    // The Bullet shape goes before the mesh reference, since it may still point into the mesh.
    delete m_Backend;
    HoldMesh(m_Geometry, false);
}

bool PxShape::Writable() const
{
    // A shape without an actor belongs to no scene, so no step can be using it.
    return m_Actor == nullptr || m_Actor->Writable();
}

// Passes a change on to the scene, if the actor is in one. A filter change only drops the actor's
// pairs so that they are filtered again; anything else rebuilds its Bullet side, which costs more.
void PxShape::Changed(bool filterOnly)
{
    PxScene* scene = m_Actor != nullptr ? m_Actor->getScene() : nullptr;
    if (scene == nullptr)
        return;
    if (filterOnly)
        scene->backend().RefreshActor(*m_Actor);
    else
        scene->backend().RebuildActor(*m_Actor);
}

void PxShape::release()
{
    if (!Writable())
        return;
    // Kept in locals because detachShape clears m_Actor, while the actor is still needed
    // afterwards to go back into the scene.
    PxRigidActor* actor = m_Actor;
    if (actor != nullptr)
    {
        PxScene* scene = actor->getScene();
        if (scene != nullptr)
        {
            // Lost-touch reports come first, while the shape still has its actor. Then the actor
            // leaves the scene, loses the shape and is added again, so its new Bullet side is
            // built from the remaining shapes.
            scene->backend().ShapeReleased(*this);
            scene->backend().RemoveActor(*actor);
        }
        actor->detachShape(this);
        if (scene != nullptr)
            scene->backend().AddActor(*actor);
    }
    KitDelete(this);
}

// As in the other typed getters below, a shape of another type returns false and leaves the output
// untouched.
bool PxShape::getBoxGeometry(PxBoxGeometry& out) const
{
    if (m_Geometry.type != PxGeometryType::eBOX)
        return false;
    out = m_Geometry.box;
    return true;
}

bool PxShape::getSphereGeometry(PxSphereGeometry& out) const
{
    if (m_Geometry.type != PxGeometryType::eSPHERE)
        return false;
    out = m_Geometry.sphere;
    return true;
}

bool PxShape::getConvexMeshGeometry(PxConvexMeshGeometry& out) const
{
    if (m_Geometry.type != PxGeometryType::eCONVEXMESH)
        return false;
    out = m_Geometry.convexMesh;
    return true;
}

bool PxShape::getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const
{
    if (m_Geometry.type != PxGeometryType::eTRIANGLEMESH)
        return false;
    out = m_Geometry.triangleMesh;
    return true;
}

bool PxShape::getHeightFieldGeometry(PxHeightFieldGeometry& out) const
{
    if (m_Geometry.type != PxGeometryType::eHEIGHTFIELD)
        return false;
    out = m_Geometry.heightField;
    return true;
}

bool PxShape::getCapsuleGeometry(PxCapsuleGeometry& out) const
{
    if (m_Geometry.type != PxGeometryType::eCAPSULE)
        return false;
    out = m_Geometry.capsule;
    return true;
}

void PxShape::setGeometry(const PxGeometryHolder& geometry)
{
    if (!Writable())
        return;
    if (geometry.type != m_Geometry.type || !ValidGeometry(geometry))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setGeometry: the geometry type cannot change.");
        return;
    }
    // The new reference is taken before the old one is dropped: when both geometries use the same
    // mesh, with only the scale changed, its count never touches zero in between.
    HoldMesh(geometry, true);
    HoldMesh(m_Geometry, false);
    m_Geometry = geometry;
    // The pair state follows the shape; the Bullet shape is rebuilt behind it.
    std::unique_ptr<btCollisionShape> fresh = MakeBulletShape(geometry, this);
    fresh->setUserPointer(this);
    PxScene* scene = m_Actor != nullptr ? m_Actor->getScene() : nullptr;
    // The actor is out of the scene during the swap, because the assignment below frees the Bullet
    // shape that its objects use.
    if (scene != nullptr)
        scene->backend().RemoveActor(*m_Actor);
    m_Backend->shape = std::move(fresh);
    if (scene != nullptr)
        scene->backend().AddActor(*m_Actor);
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    if (!Writable())
        return;
    if (!ValidTransform(pose))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setLocalPose: pose is not valid.");
        return;
    }
    // The same pose again (a body moved with its own collider on it) needs no rebuild of the body.
    if (pose == m_LocalPose)
        return;
    m_LocalPose = pose;
    Changed(false);
}

void PxShape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    // Goes through setFlags, so the trigger and simulation flags still exclude each other. To turn
    // a simulation shape into a trigger, clear the simulation flag first; setting the trigger flag
    // first is refused.
    setFlags(value ? uint8_t(m_Flags | flag) : uint8_t(m_Flags & ~flag));
}

void PxShape::setFlags(uint8_t flags)
{
    if (!Writable())
        return;
    if ((flags & PxShapeFlag::eTRIGGER_SHAPE) && (flags & PxShapeFlag::eSIMULATION_SHAPE))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER,
                     "PxShape::setFlags: a trigger shape cannot take part in the simulation");
        return;
    }
    // Flags decide whether the shape is part of the body or an object of its own, so a real change
    // needs a rebuild, while setting the same flags again costs nothing.
    const bool changed = flags != m_Flags;
    m_Flags = flags;
    if (changed)
        Changed(false);
}

void PxShape::setSimulationFilterData(const PxFilterData& data)
{
    if (!Writable())
        return;
    m_SimulationFilter = data;
    // Pairs that already overlap were filtered with the old data, so they are dropped and start
    // again at the next pair update.
    Changed(true);
}

void PxShape::setQueryFilterData(const PxFilterData& data)
{
    if (!Writable())
        return;
    // Unlike the simulation filter, this leaves the running pairs alone.
    m_QueryFilter = data;
}

void PxShape::setMaterials(PxMaterial* const* materials, uint16_t count)
{
    if (!Writable())
        return;
    if (count == 0 || materials == nullptr || materials[0] == nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setMaterials: at least one material is needed.");
        return;
    }
    // A shape has one material: the first entry is kept, and getMaterials hands back at most that
    // one.
    m_Material = materials[0];
}

uint32_t PxShape::getMaterials(PxMaterial** buffer, uint32_t bufferSize) const
{
    if (bufferSize == 0 || m_Material == nullptr)
        return 0;
    buffer[0] = m_Material;
    return 1;
}

void PxShape::setContactOffset(float offset)
{
    if (!Writable())
        return;
    // Keeps the rest offset at or below the contact offset; the negated test also catches NaN. The
    // order of calls matters when raising both: with contact 0.02 and rest 0, going to 0.1 and
    // 0.05 must set the contact offset first, since a rest offset of 0.05 would be refused.
    if (!(offset >= 0.0f) || offset < m_RestOffset)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setContactOffset: the offset must be at least the rest offset");
        return;
    }
    m_ContactOffset = offset;
}

void PxShape::setRestOffset(float offset)
{
    if (!Writable())
        return;
    // A negative rest offset is allowed, unlike a negative contact offset.
    if (!std::isfinite(offset) || offset > m_ContactOffset)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setRestOffset: the offset must not pass the contact offset");
        return;
    }
    m_RestOffset = offset;
}

PxBounds3 PxShape::getWorldBounds() const
{
    // During a step getGlobalPose gives the pose from the step's start, so the bounds belong to
    // that moment too. Without an actor the local pose counts as the world pose.
    const PxTransform actorPose = m_Actor != nullptr ? m_Actor->getGlobalPose() : PxTransform();
    btVector3 minimum, maximum;
    m_Backend->shape->getAabb(ToBt(actorPose) * ToBt(m_LocalPose), minimum, maximum);
    return PxBounds3{ToPx(minimum), ToPx(maximum)};
}

// ---- actors

PxRigidActor::PxRigidActor(PxActorType::Enum type, const PxTransform& pose)
    : m_Type(type), m_Pose(pose), m_Backend(new PxActorBackend())
{
}

PxRigidActor::~PxRigidActor()
{
    delete m_Backend;
}

bool PxRigidActor::Writable() const
{
    // An actor outside a scene can be written at any time; inside one the scene decides.
    return m_Scene == nullptr || m_Scene->Writable("PxRigidActor");
}

// Frees the actor with its shapes. The shapes report their lost pairs while the actor is still in
// the scene, then the actor leaves it, and only then is memory freed. Joints and controllers are
// told last, while the actor's address still names a living object.
void PxRigidActor::release()
{
    if (!Writable())
        return;
    if (m_Scene != nullptr)
    {
        for (PxShape* shape : m_Shapes)
            m_Scene->backend().ShapeReleased(*shape, true);
        m_Scene->removeActor(*this);
    }
    for (PxShape* shape : m_Shapes)
    {
        // The shapes are deleted directly and not through PxShape::release, which would take the
        // actor apart and detach each shape from m_Shapes during this loop.
        shape->m_Actor = nullptr;
        KitDelete(shape);
    }
    m_Shapes.clear();
    KitJointsActorReleased(*this);
    KitControllersActorReleased(*this);
    KitDelete(this);
}

void PxRigidActor::setGlobalPose(const PxTransform& pose, bool autowake)
{
    if (!Writable())
        return;
    if (!ValidTransform(pose))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidActor::setGlobalPose: pose is not valid.");
        return;
    }
    m_Pose = pose;
    if (m_Type == PxActorType::eRIGID_DYNAMIC)
    {
        auto& self = static_cast<PxRigidDynamic&>(*this);
        if (m_Backend->body)
        {
            // Bullet wants the mass frame's pose. Without rotation, an actor at x 5 whose mass
            // centre lies at x 1 puts the body at x 6.
            const btTransform world = ToBt(pose) * ToBt(self.getCMassLocalPose());
            m_Backend->body->setWorldTransform(world);
            // Both transforms move together, so the jump is not read as motion between two poses.
            m_Backend->body->setInterpolationWorldTransform(world);
            // A sleeping body moved without autowake stays asleep where it was put.
            if (autowake)
                m_Backend->body->activate(true);
        }
    }
    else if (m_Scene != nullptr)
    {
        // Static actors have no body: each shape has its own collision object, placed by the actor
        // pose times its local pose.
        for (PxShape* shape : m_Shapes)
            if (shape->backend()->object)
                shape->backend()->object->setWorldTransform(ToBt(pose) * ToBt(shape->getLocalPose()));
    }
    // Shapes outside the simulation are separate objects that do not move with the body by
    // themselves.
    if (m_Scene != nullptr)
        m_Scene->backend().SyncFollowers(*this);
}

PxTransform PxRigidActor::getGlobalPose() const
{
    // While the step runs the body is the step's: the pose at its start stands in.
    return Writable() ? PoseUnchecked() : m_Pose;
}

// Undoes the mass frame: a body at x 6 with its mass centre at x 1 gives an actor at x 5. It does
// not ask Writable, because SaveFromBody must read the body itself; other readers go through
// getGlobalPose.
PxTransform PxRigidActor::PoseUnchecked() const
{
    if (m_Type == PxActorType::eRIGID_DYNAMIC && m_Backend->body)
    {
        const auto& self = static_cast<const PxRigidDynamic&>(*this);
        return ToPx(m_Backend->body->getWorldTransform() * ToBt(self.getCMassLocalPose()).inverse());
    }
    return m_Pose;
}

void PxRigidActor::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    if (!Writable())
        return;
    m_ActorFlags = value ? uint8_t(m_ActorFlags | flag) : uint8_t(m_ActorFlags & ~flag);
    // The gravity flag is kept on the body too, so it has to be passed on.
    if (m_Type == PxActorType::eRIGID_DYNAMIC)
        static_cast<PxRigidDynamic&>(*this).ApplyToBody();
}

// Returns null, with nothing added to the actor, when the actor is not writable, the geometry or
// pose is invalid, the geometry does not suit the actor, or allocation fails.
PxShape* PxRigidActor::createShape(const PxGeometryHolder& geometry, PxMaterial& material, const PxTransform& localPose)
{
    if (!Writable())
        return nullptr;
    if (!ValidGeometry(geometry))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidActor::createShape: geometry is not valid.");
        return nullptr;
    }
    // A triangle mesh or height field has no inside: it cannot be simulated on a body that moves by forces.
    if ((geometry.type == PxGeometryType::eTRIANGLEMESH || geometry.type == PxGeometryType::eHEIGHTFIELD) && m_Type == PxActorType::eRIGID_DYNAMIC &&
        !static_cast<PxRigidDynamic*>(this)->IsKinematic())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER,
                     "PxRigidActor::createShape: a triangle mesh or height field needs a static or kinematic actor");
        return nullptr;
    }
    // The pose is tested first, so an invalid one does not use up the test device's one-shot
    // failure.
    if (!ValidTransform(localPose) || KitTestDeviceFails(PxTestDevice::eSHAPE))
        return nullptr;
    PxShape* shape = KitNew<PxShape>("PxShape", *this, geometry, material, localPose);
    if (shape == nullptr)
        return nullptr;
    // The shape has to be in the list before the rebuild, which would otherwise leave it out.
    m_Shapes.push_back(shape);
    if (m_Scene != nullptr)
        m_Scene->backend().RebuildActor(*this);
    return shape;
}

// Copies one page of the list and returns how many were written. With 5 shapes, a buffer of 2 and
// start 4 it returns 1; a start past the end returns 0.
uint32_t PxRigidActor::getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t written = 0;
    for (size_t i = startIndex; i < m_Shapes.size() && written < bufferSize; ++i)
        buffer[written++] = m_Shapes[i];
    return written;
}

// Only unlinks the shape and keeps the order of the others. The caller must delete it, and must
// already have taken the actor out of its scene.
void PxRigidActor::detachShape(PxShape* shape)
{
    m_Shapes.erase(std::remove(m_Shapes.begin(), m_Shapes.end(), shape), m_Shapes.end());
    shape->m_Actor = nullptr;
}

// ---- dynamic actors

btRigidBody* PxRigidDynamic::Body() const
{
    // Null as long as no Bullet body has been made; the methods below then work on the stored
    // members alone.
    return m_Backend->body.get();
}

// Writes all stored settings to the body at once, so a setter needs only to store its value and
// call this. Repeating it with the same values does no harm; without a body it does nothing.
void PxRigidDynamic::ApplyToBody()
{
    btRigidBody* body = Body();
    if (body == nullptr)
        return;
    const bool kinematic = IsKinematic();
    // Bullet calls its contact-added hook only for objects that carry the custom material flag.
    int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags = kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT) : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setCollisionFlags(flags);
    // The solver must see a kinematic actor as immovable.
    body->setMassProps(kinematic ? 0.0f : m_Mass, kinematic ? btVector3(0, 0, 0) : ToBt(m_Inertia));
    // setMassProps changes the inertia in the body's own axes only; the world-space tensor that
    // torques use is derived from it here.
    body->updateInertiaTensor();
    body->setDamping(m_LinearDamping, m_AngularDamping);
    // Bullet sleeps by speed, the kit by kinetic energy per mass: v = sqrt(2 E).
    const float speed = std::sqrt(2.0f * std::max(m_SleepThreshold, 0.0f));
    // A threshold of 0.005 gives sqrt(0.01) = 0.1, used both as the linear speed and as the
    // angular speed below which the body may sleep.
    body->setSleepingThresholds(speed, speed);
    const bool noGravity = (m_ActorFlags & PxActorFlag::eDISABLE_GRAVITY) != 0;
    body->setFlags(noGravity ? (body->getFlags() | BT_DISABLE_WORLD_GRAVITY) : (body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
    // Must come after setMassProps, since Bullet stores gravity as a force worked out with the
    // current mass. The zero is needed besides the flag: the flag only keeps the world from
    // writing its gravity, it does not clear what the body already holds.
    if (m_Scene != nullptr)
        body->setGravity(noGravity || kinematic ? btVector3(0, 0, 0) : ToBt(m_Scene->getGravity()));
    if (m_BodyFlags & PxRigidBodyFlag::eENABLE_CCD)
    {
        btVector3 center;
        btScalar radius = 0.0f;
        body->getCollisionShape()->getBoundingSphere(center, radius);
        // Scaled to the body's size: a bounding radius of 1 starts the sweep once a step moves the
        // body more than 0.5, and sweeps a sphere of radius 0.2.
        body->setCcdMotionThreshold(radius * 0.5f);
        body->setCcdSweptSphereRadius(radius * 0.2f);
    }
    else
    {
        // A zero motion threshold switches Bullet's continuous test off for the body.
        body->setCcdMotionThreshold(0.0f);
        body->setCcdSweptSphereRadius(0.0f);
    }
    // A kinematic body must not fall asleep, or it would stop following its targets. Bullet's
    // setActivationState cannot leave DISABLE_DEACTIVATION, hence the forced change when the actor
    // becomes dynamic again.
    if (kinematic)
        body->setActivationState(DISABLE_DEACTIVATION);
    else if (body->getActivationState() == DISABLE_DEACTIVATION)
        body->forceActivationState(ACTIVE_TAG);
}

// Copies pose, velocities and sleep state from the body into the members that the getters return
// while a step runs.
void PxRigidDynamic::SaveFromBody()
{
    btRigidBody* body = Body();
    if (body == nullptr)
        return;
    m_Pose = PoseUnchecked();
    m_LinearVelocity = ToPx(body->getLinearVelocity());
    m_AngularVelocity = ToPx(body->getAngularVelocity());
    m_Sleeping = body->getActivationState() == ISLAND_SLEEPING;
}

void PxRigidDynamic::PrepareStep(float dt)
{
    // What readers get while the step runs.
    SaveFromBody();
    btRigidBody* body = Body();
    if (body == nullptr || !IsKinematic())
        return;
    const btTransform now = body->getWorldTransform();
    btTransform next = now;
    // The target is an actor pose, so it is moved into the mass frame like the pose in
    // setGlobalPose. Without a target, next equals now and the velocity below comes out as zero.
    if (m_HasTarget)
        next = ToBt(m_Target) * ToBt(m_MassFrame);
    // A target lasts for one step; without a new one the actor stands still in the next.
    m_HasTarget = false;
    // The step derives the kinematic actor's velocity from these two poses.
    body->setInterpolationWorldTransform(now);
    body->setWorldTransform(next);
    // The velocity is the move divided by dt, so a zero step must be left out. Moving 0.1 in a
    // step of 0.02 gives a speed of 5.
    if (dt > 0.0f)
    {
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(now, next, dt, linear, angular);
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
    }
}

void PxRigidDynamic::setMass(float mass)
{
    if (!Writable())
        return;
    // The negated comparison refuses NaN along with negative values. Zero is accepted, and Bullet
    // treats a body of zero mass as immovable.
    if (!(mass >= 0.0f) || !std::isfinite(mass))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setMass: the mass must be finite and not negative");
        return;
    }
    m_Mass = mass;
    ApplyToBody();
}

void PxRigidDynamic::setCMassLocalPose(const PxTransform& pose)
{
    if (!Writable() || !ValidTransform(pose))
        return;
    // Read before the mass frame changes, because the pose is worked out from the body through
    // that frame. With the body at x 6 and the old centre at x 1 the actor is at 5; read after a
    // change to x 2, it would come out as 4.
    const PxTransform global = getGlobalPose();
    m_MassFrame = pose;
    m_Pose = global;
    if (m_Scene != nullptr)
        m_Scene->backend().RebuildActor(*this);
}

void PxRigidDynamic::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    if (!Writable())
        return;
    // Written so that NaN fails too. A zero component is allowed: Bullet then takes the inverse as
    // zero, and torque does not turn the body about that axis.
    if (!(inertia.x >= 0.0f && inertia.y >= 0.0f && inertia.z >= 0.0f))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setMassSpaceInertiaTensor: no component may be negative");
        return;
    }
    m_Inertia = inertia;
    ApplyToBody();
}

void PxRigidDynamic::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    if (!Writable())
        return;
    // The member is stored even without a body, so getLinearVelocity returns it then.
    m_LinearVelocity = velocity;
    if (btRigidBody* body = Body())
    {
        body->setLinearVelocity(ToBt(velocity));
        if (autowake)
            body->activate(true);
    }
}

PxVec3 PxRigidDynamic::getLinearVelocity() const
{
    // While a step runs this gives the velocity from the step's start, not a half-solved value.
    return Body() != nullptr && Writable() ? ToPx(Body()->getLinearVelocity()) : m_LinearVelocity;
}

void PxRigidDynamic::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    if (!Writable())
        return;
    m_AngularVelocity = velocity;
    if (btRigidBody* body = Body())
    {
        body->setAngularVelocity(ToBt(velocity));
        if (autowake)
            body->activate(true);
    }
}

PxVec3 PxRigidDynamic::getAngularVelocity() const
{
    return Body() != nullptr && Writable() ? ToPx(Body()->getAngularVelocity()) : m_AngularVelocity;
}

void PxRigidDynamic::setLinearDamping(float damping)
{
    if (!Writable() || !(damping >= 0.0f))
        return;
    // Bullet clamps damping to 0 .. 1 when it is passed on, so 3 acts like 1 on the body although
    // the member keeps 3.
    m_LinearDamping = damping;
    ApplyToBody();
}

void PxRigidDynamic::setAngularDamping(float damping)
{
    if (!Writable() || !(damping >= 0.0f))
        return;
    m_AngularDamping = damping;
    ApplyToBody();
}

void PxRigidDynamic::setMaxAngularVelocity(float velocity)
{
    if (!Writable() || !(velocity >= 0.0f))
        return;
    m_MaxAngularVelocity = velocity;
}

// Has no effect on a kinematic actor or without a body. Forces are collected by Bullet and act
// over the next step; impulses and velocity changes alter the velocity at once. On a mass of 2, an
// impulse of 10 adds a speed of 5, while a velocity change of 10 adds 10.
void PxRigidDynamic::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake)
{
    if (!Writable())
        return;
    btRigidBody* body = Body();
    if (body == nullptr || IsKinematic())
        return;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case PxForceMode::eFORCE:
        body->applyCentralForce(f);
        break;
    case PxForceMode::eIMPULSE:
        body->applyCentralImpulse(f);
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        body->setLinearVelocity(body->getLinearVelocity() + f);
        break;
    case PxForceMode::eACCELERATION:
        // Bullet divides the force by the mass again, so the body gets the given acceleration
        // whatever it weighs.
        body->applyCentralForce(f * m_Mass);
        break;
    }
    if (autowake)
        body->activate(true);
}

void PxRigidDynamic::addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake)
{
    if (!Writable())
        return;
    btRigidBody* body = Body();
    if (body == nullptr || IsKinematic())
        return;
    const btVector3 t = ToBt(torque);
    switch (mode)
    {
    case PxForceMode::eFORCE:
        body->applyTorque(t);
        break;
    case PxForceMode::eIMPULSE:
        body->applyTorqueImpulse(t);
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        body->setAngularVelocity(body->getAngularVelocity() + t);
        break;
    case PxForceMode::eACCELERATION:
        // The torque for an angular acceleration is the inertia tensor times that acceleration.
        // Bullet keeps the inverse tensor in world space, so it is inverted back.
        body->applyTorque(body->getInvInertiaTensorWorld().inverse() * t);
        break;
    }
    if (autowake)
        body->activate(true);
}

void PxRigidDynamic::clearForce(PxForceMode::Enum)
{
    if (Writable() && Body() != nullptr)
        Body()->clearForces();
}

void PxRigidDynamic::clearTorque(PxForceMode::Enum)
{
    if (Writable() && Body() != nullptr)
        Body()->clearForces();
}

void PxRigidDynamic::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    if (!Writable())
        return;
    const uint8_t flags = value ? uint8_t(m_BodyFlags | flag) : uint8_t(m_BodyFlags & ~flag);
    // XOR leaves the kinematic bit set only when it differs, so setting the flag to the value it
    // already has takes the cheaper ApplyToBody path.
    const bool kinematicChanged = ((flags ^ m_BodyFlags) & PxRigidBodyFlag::eKINEMATIC) != 0;
    m_BodyFlags = flags;
    // A target left from kinematic days must not come back to life if the actor turns kinematic
    // again later.
    if (!IsKinematic())
        m_HasTarget = false;
    // Whether an actor is kinematic changes which pairs may meet.
    if (kinematicChanged && m_Scene != nullptr)
        m_Scene->backend().RebuildActor(*this);
    else
        ApplyToBody();
}

void PxRigidDynamic::setKinematicTarget(const PxTransform& target)
{
    if (!Writable())
        return;
    if (!IsKinematic())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setKinematicTarget: the actor is not kinematic");
        return;
    }
    if (!ValidTransform(target))
        return;
    // Nothing moves yet: PrepareStep applies the target when the next step starts. Of several
    // targets set before that, the last one counts.
    m_Target = target;
    m_HasTarget = true;
}

// True only between setKinematicTarget and the next step, which consumes the target; otherwise the
// output is left as it was.
bool PxRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    if (!IsKinematic() || !m_HasTarget)
        return false;
    target = m_Target;
    return true;
}

bool PxRigidDynamic::isSleeping() const
{
    return Body() != nullptr && Writable() ? Body()->getActivationState() == ISLAND_SLEEPING : m_Sleeping;
}

void PxRigidDynamic::wakeUp()
{
    if (!Writable())
        return;
    m_Sleeping = false;
    // Outside a scene there is no reset value to ask for, so a fixed 0.4 is used.
    m_WakeCounter = m_Scene != nullptr ? m_Scene->getWakeCounterResetValue() : 0.4f;
    if (Body() != nullptr)
        Body()->activate(true);
}

void PxRigidDynamic::putToSleep()
{
    if (!Writable())
        return;
    m_Sleeping = true;
    m_WakeCounter = 0.0f;
    // Speeds are cleared in the members and on the body, so an actor that is woken later does not
    // carry on with its old motion.
    m_LinearVelocity = PxVec3();
    m_AngularVelocity = PxVec3();
    // A kinematic body is passed over: it stays in DISABLE_DEACTIVATION, which setActivationState
    // would not change.
    if (btRigidBody* body = Body(); body != nullptr && !IsKinematic())
    {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
    }
}

void PxRigidDynamic::setSleepThreshold(float threshold)
{
    if (!Writable() || !(threshold >= 0.0f))
        return;
    m_SleepThreshold = threshold;
    // The threshold is an energy per mass; ApplyToBody turns it into the speeds that Bullet
    // compares.
    ApplyToBody();
}

void PxRigidDynamic::setWakeCounter(float seconds)
{
    if (!Writable() || !(seconds >= 0.0f))
        return;
    m_WakeCounter = seconds;
    // A positive value wakes the body; zero only sets the counter and does not put it to sleep.
    if (seconds > 0.0f && Body() != nullptr)
        Body()->activate(true);
}

float PxRigidDynamic::getWakeCounter() const
{
    // A sleeping actor reports 0 whatever value the member still holds.
    return isSleeping() ? 0.0f : m_WakeCounter;
}

void PxRigidDynamic::setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations)
{
    if (!Writable())
        return;
    // Both counts are checked before either is stored, so a refused call leaves the old pair in
    // place.
    if (positionIterations < 1 || positionIterations > 255 || velocityIterations < 1 || velocityIterations > 255)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setSolverIterationCounts: counts run from 1 to 255");
        return;
    }
    m_PositionIterations = positionIterations;
    m_VelocityIterations = velocityIterations;
}

void PxRigidDynamic::getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const
{
    positionIterations = m_PositionIterations;
    velocityIterations = m_VelocityIterations;
}

// ---- extensions

bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidDynamic& body, float mass)
{
    float volume = 0.0f;
    btVector3 centre(0, 0, 0);
    // Finds the centre of mass, taking the density as the same throughout: each simulation shape's
    // position weighted by its volume. Volumes 1 at x 0 and 2 at x 3 give (0 + 6) / 3 = 2. Trigger
    // and query-only shapes do not count.
    for (PxShape* shape : body.shapes())
    {
        if (!(shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE))
            continue;
        const float v = ShapeVolume(shape->getGeometry());
        volume += v;
        centre += ToBt(shape->getLocalPose().p) * v;
    }
    // Without volume (no simulation shapes, or only triangle meshes and height fields) or with a
    // mass that is not positive, there is nothing to share out. The body gets its mass or 1, a
    // centred mass frame and unit inertia, and false tells the caller.
    if (volume <= 0.0f || !(mass > 0.0f))
    {
        body.setMass(mass > 0.0f ? mass : 1.0f);
        body.setCMassLocalPose(PxTransform());
        body.setMassSpaceInertiaTensor(PxVec3(1, 1, 1));
        return false;
    }
    centre /= volume;
    // Parallel-axis sum of each shape's inertia about the common centre (diagonal only).
    btVector3 inertia(0, 0, 0);
    for (PxShape* shape : body.shapes())
    {
        if (!(shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE))
            continue;
        // Each shape gets mass by its share of the volume: with volumes 1 and 2, a mass of 6
        // splits into 2 and 4.
        const float shapeMass = mass * ShapeVolume(shape->getGeometry()) / volume;
        btVector3 local;
        shape->backend()->shape->calculateLocalInertia(shapeMass, local);
        const btVector3 d = ToBt(shape->getLocalPose().p) - centre;
        // Each axis gains the shape's mass times its squared distance from that axis. With masses
        // 2 and 4 at offsets -2 and 1 along x, y and z each gain 8 + 4 = 12, and x gains nothing.
        inertia += local + btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                     d.x() * d.x() + d.y() * d.y()) * shapeMass;
    }
    body.setMass(mass);
    body.setCMassLocalPose(PxTransform(ToPx(centre)));
    body.setMassSpaceInertiaTensor(ToPx(inertia));
    return true;
}

bool PxRigidBodyExt::updateMassAndInertia(PxRigidDynamic& body, float density)
{
    float volume = 0.0f;
    for (PxShape* shape : body.shapes())
        if (shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE)
            volume += ShapeVolume(shape->getGeometry());
    // Volume times density: a box with half extents 0.5 has volume 1, so density 1000 gives mass
    // 1000. Zero volume gives mass 0 and so ends in the fallback with mass 1 and a return of
    // false.
    return setMassAndUpdateInertia(body, density * volume);
}
