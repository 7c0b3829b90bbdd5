#pragma once
// Actors and shapes: static and dynamic rigid actors, their shapes (box, sphere, X-axis capsule)
// with flags, filter data, one material, offsets and local pose. Getters answer what was set.
// While the actor's scene simulates, every call answers error 8 (invalid operation) and does nothing.

#include "Platform/PhysicsKit/PxKitTypes.h"

#include <cstdint>
#include <vector>

class PxMaterial;
class PxScene;
class PxRigidActor;
class btRigidBody;
using btRigidBodyPtr = btRigidBody*;
struct PxShapeBackend;
struct PxActorBackend;

struct PxGeometryType
{
    enum Enum : int
    {
        eSPHERE = 0,
        ePLANE = 1,
        eCAPSULE = 2,
        eBOX = 3,
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
        eINVALID = -1,
    };
};

struct PxBoxGeometry
{
    PxVec3 halfExtents{0.5f, 0.5f, 0.5f};
};
struct PxSphereGeometry
{
    float radius = 0.5f;
};
// Along the shape's X axis: halfHeight is half the distance between the two sphere centres.
struct PxCapsuleGeometry
{
    float radius = 0.5f;
    float halfHeight = 0.5f;
};

class PxConvexMesh;
class PxTriangleMesh;

// Scale along the axes of the rotation (only the identity rotation is carried into the backend).
struct PxMeshScale
{
    PxVec3 scale{1.0f, 1.0f, 1.0f};
    PxQuat rotation;
};
struct PxConvexMeshGeometry
{
    PxConvexMesh* convexMesh = nullptr;
    PxMeshScale scale;
};
struct PxTriangleMeshGeometry
{
    PxTriangleMesh* triangleMesh = nullptr;
    PxMeshScale scale;
};
class PxHeightField;
// Rows along x (rowScale apart), columns along z; a sample's height times heightScale is y.
struct PxHeightFieldGeometry
{
    PxHeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    uint8_t heightFieldFlags = 0;
};

// One of the shape kinds.
struct PxGeometryHolder
{
    PxGeometryType::Enum type = PxGeometryType::eINVALID;
    PxBoxGeometry box;
    PxSphereGeometry sphere;
    PxCapsuleGeometry capsule;
    PxConvexMeshGeometry convexMesh;
    PxTriangleMeshGeometry triangleMesh;
    PxHeightFieldGeometry heightField;
    static PxGeometryHolder Box(const PxVec3& halfExtents);
    static PxGeometryHolder Sphere(float radius);
    static PxGeometryHolder Capsule(float radius, float halfHeight);
    static PxGeometryHolder Convex(PxConvexMesh& mesh, const PxMeshScale& scale = PxMeshScale());
    static PxGeometryHolder TriangleMesh(PxTriangleMesh& mesh, const PxMeshScale& scale = PxMeshScale());
    static PxGeometryHolder HeightField(const PxHeightFieldGeometry& geometry);
};

class PxShape : public PxBase
{
public:
    // Detaches the shape from its actor and frees it; its touching pairs report lost, deleted.
    void release() override;
    PxRigidActor* getActor() const { return m_Actor; }
    PxGeometryType::Enum getGeometryType() const { return m_Geometry.type; }
    const PxGeometryHolder& getGeometry() const { return m_Geometry; }
    bool getBoxGeometry(PxBoxGeometry& out) const;
    bool getSphereGeometry(PxSphereGeometry& out) const;
    bool getCapsuleGeometry(PxCapsuleGeometry& out) const;
    bool getConvexMeshGeometry(PxConvexMeshGeometry& out) const;
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const;
    bool getHeightFieldGeometry(PxHeightFieldGeometry& out) const;
    void setGeometry(const PxGeometryHolder& geometry);

    void setLocalPose(const PxTransform& pose);
    PxTransform getLocalPose() const { return m_LocalPose; }
    void setFlag(PxShapeFlag::Enum flag, bool value);
    void setFlags(uint8_t flags);
    uint8_t getFlags() const { return m_Flags; }
    void setSimulationFilterData(const PxFilterData& data);
    PxFilterData getSimulationFilterData() const { return m_SimulationFilter; }
    void setQueryFilterData(const PxFilterData& data);
    PxFilterData getQueryFilterData() const { return m_QueryFilter; }
    // One material per shape: the first of the array.
    void setMaterials(PxMaterial* const* materials, uint16_t count);
    uint16_t getNbMaterials() const { return m_Material != nullptr ? 1 : 0; }
    uint32_t getMaterials(PxMaterial** buffer, uint32_t bufferSize) const;
    PxMaterial* getMaterial() const { return m_Material; }
    void setContactOffset(float offset);
    float getContactOffset() const { return m_ContactOffset; }
    void setRestOffset(float offset);
    float getRestOffset() const { return m_RestOffset; }
    // Axis-aligned bounds in world space.
    PxBounds3 getWorldBounds() const;
    // The creation counter that orders reports and query ties.
    uint64_t getSerial() const { return m_Serial; }

    void* userData = nullptr;

    // Kit-internal.
    PxShapeBackend* backend() const { return m_Backend; }
    ~PxShape();

    // Kit-internal: made by PxRigidActor::createShape.
    PxShape(PxRigidActor& actor, const PxGeometryHolder& geometry, PxMaterial& material, const PxTransform& localPose);
    bool Writable() const;

private:
    friend class PxRigidActor;
    void Changed(bool filterChanged);

    PxRigidActor* m_Actor;
    PxGeometryHolder m_Geometry;
    PxMaterial* m_Material;
    PxTransform m_LocalPose;
    uint8_t m_Flags = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION;
    PxFilterData m_SimulationFilter;
    PxFilterData m_QueryFilter;
    float m_ContactOffset = 0.02f;
    float m_RestOffset = 0.0f;
    uint64_t m_Serial;
    PxShapeBackend* m_Backend = nullptr;
};

struct PxActorType
{
    enum Enum : int
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
    };
};

class PxRigidActor : public PxBase
{
public:
    // Removes the actor from its scene and frees it with its shapes.
    void release() override;
    PxActorType::Enum getType() const { return m_Type; }
    PxScene* getScene() const { return m_Scene; }
    void setGlobalPose(const PxTransform& pose, bool autowake = true);
    PxTransform getGlobalPose() const;
    void setActorFlag(PxActorFlag::Enum flag, bool value);
    uint8_t getActorFlags() const { return m_ActorFlags; }

    // A shape attached to this actor; null while the scene simulates or on a test device failure.
    PxShape* createShape(const PxGeometryHolder& geometry, PxMaterial& material, const PxTransform& localPose = PxTransform());
    uint32_t getNbShapes() const { return uint32_t(m_Shapes.size()); }
    uint32_t getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;

    void* userData = nullptr;

    // Kit-internal: the pose without the check for a running step (the step's own reads).
    PxTransform PoseUnchecked() const;
    PxActorBackend* backend() const { return m_Backend; }
    const std::vector<PxShape*>& shapes() const { return m_Shapes; }
    void setScene(PxScene* scene) { m_Scene = scene; }
    bool Writable() const;
    void detachShape(PxShape* shape);
    virtual ~PxRigidActor();

protected:
    PxRigidActor(PxActorType::Enum type, const PxTransform& pose);

    PxActorType::Enum m_Type;
    PxScene* m_Scene = nullptr;
    PxTransform m_Pose;
    uint8_t m_ActorFlags = PxActorFlag::eVISUALIZATION;
    std::vector<PxShape*> m_Shapes;
    PxActorBackend* m_Backend;
};

class PxRigidStatic : public PxRigidActor
{
public:
    explicit PxRigidStatic(const PxTransform& pose) : PxRigidActor(PxActorType::eRIGID_STATIC, pose) {}
};

class PxRigidDynamic : public PxRigidActor
{
public:
    explicit PxRigidDynamic(const PxTransform& pose) : PxRigidActor(PxActorType::eRIGID_DYNAMIC, pose) {}

    void setMass(float mass);
    float getMass() const { return m_Mass; }
    float getInvMass() const { return m_Mass > 0.0f ? 1.0f / m_Mass : 0.0f; }
    // The centre of mass and the inertia axes relative to the actor.
    void setCMassLocalPose(const PxTransform& pose);
    PxTransform getCMassLocalPose() const { return m_MassFrame; }
    // A component of 0 is infinite inertia about that axis.
    void setMassSpaceInertiaTensor(const PxVec3& inertia);
    PxVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }

    void setLinearVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getLinearVelocity() const;
    void setAngularVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getAngularVelocity() const;
    void setLinearDamping(float damping);
    float getLinearDamping() const { return m_LinearDamping; }
    void setAngularDamping(float damping);
    float getAngularDamping() const { return m_AngularDamping; }
    void setMaxAngularVelocity(float velocity);
    float getMaxAngularVelocity() const { return m_MaxAngularVelocity; }

    void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    void addTorque(const PxVec3& torque, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    void clearForce(PxForceMode::Enum mode = PxForceMode::eFORCE);
    void clearTorque(PxForceMode::Enum mode = PxForceMode::eFORCE);

    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value);
    uint8_t getRigidBodyFlags() const { return m_BodyFlags; }
    // Kinematic actors only: the pose the next step moves the actor to.
    void setKinematicTarget(const PxTransform& target);
    bool getKinematicTarget(PxTransform& target) const;

    bool isSleeping() const;
    void wakeUp();
    void putToSleep();
    // Kinetic energy per unit mass under which the actor may sleep.
    void setSleepThreshold(float threshold);
    float getSleepThreshold() const { return m_SleepThreshold; }
    void setWakeCounter(float seconds);
    float getWakeCounter() const;
    void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations = 1);
    void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const;

    // Kit-internal: applies what the step must see; copies the body's state back before it goes.
    void PrepareStep(float dt);
    void SaveFromBody();
    void ApplyToBody();
    bool IsKinematic() const { return (m_BodyFlags & PxRigidBodyFlag::eKINEMATIC) != 0; }

private:
    btRigidBodyPtr Body() const;
    PxVec3 m_LinearVelocity;
    PxVec3 m_AngularVelocity;
    float m_WakeCounter = 0.4f;
    bool m_Sleeping = false;
    float m_Mass = 1.0f;
    PxTransform m_MassFrame;
    PxVec3 m_Inertia{1.0f, 1.0f, 1.0f};
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    float m_MaxAngularVelocity = 7.0f;
    uint8_t m_BodyFlags = 0;
    PxTransform m_Target;
    bool m_HasTarget = false;
    float m_SleepThreshold = 0.005f;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
};

// Mass helpers of the extensions.
struct PxRigidBodyExt
{
    // Sets the mass and derives the centre of mass and inertia from the simulation shapes, as of
    // one uniform density.
    static bool setMassAndUpdateInertia(PxRigidDynamic& body, float mass);
    static bool updateMassAndInertia(PxRigidDynamic& body, float density);
};
