#pragma once
// Cloth: a fabric cooked from a triangle mesh (stretch, bending and tether constraints) and the
// cloth actors made from it, simulated in a scene of their own by our position-based solver.
// Particles live in the cloth's frame (its global pose); every step moves that frame to the
// target pose, integrates, then runs a fixed number of solver iterations (the solver frequency
// times the step length, at least one): fabric phases, tethers, motion and separation
// constraints, collision spheres and capsules. The solver runs on one thread in the scene's step
// task, so results do not depend on the dispatcher's worker count; its passes take four particles
// or four independent constraints at a time, with the same operations on the same inputs as one
// after another.
// While the cloth's scene simulates every call answers error 8 and does nothing.

#include "Platform/PhysicsKit/PxKitTypes.h"
#include "Platform/PhysicsKit/PxMesh.h"

#include <cstdint>
#include <vector>

class PxPhysics;
class PxScene;

struct PxClothParticle
{
    PxVec3 pos;
    // 0 pins the particle: the solver never moves it.
    float invWeight = 0.0f;
    PxClothParticle() = default;
    PxClothParticle(const PxVec3& position, float inverseWeight) : pos(position), invWeight(inverseWeight) {}
};

struct PxBoundedData
{
    const void* data = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;
};

struct PxClothMeshDesc
{
    PxBoundedData points;      // PxVec3 at the start of each element
    PxBoundedData invMasses;   // float per point; none: every point weight 1
    PxBoundedData triangles;   // three indices per element
    PxBoundedData quads;       // not used; must be empty
    uint16_t flags = 0;        // PxMeshFlag
};

// The fabric's constraint phases. Edges are sorted by their direction against gravity.
struct PxClothFabricPhaseType
{
    enum Enum : uint32_t
    {
        eINVALID = 0,
        eVERTICAL = 1,
        eHORIZONTAL = 2,
        eBENDING = 3,
        eSHEARING = 4,
        eCOUNT = 5,
    };
};

class PxClothFabric : public PxBase
{
public:
    struct Constraint
    {
        uint32_t i0 = 0, i1 = 0;
        float restLength = 0.0f;
    };
    struct Tether
    {
        uint32_t anchor = 0;
        float length = 0.0f;
    };

    // Refused (error 8) while a cloth still uses it.
    void release() override;
    uint32_t getNbParticles() const { return m_ParticleCount; }
    uint32_t getNbTethers() const { return uint32_t(m_Tethers.size()); }
    uint32_t getNbPhaseConstraints(PxClothFabricPhaseType::Enum type) const { return uint32_t(m_Phases[type].size()); }
    uint32_t getReferenceCount() const { return m_References; }

    // Kit-internal.
    const std::vector<Constraint>& Phase(uint32_t type) const { return m_Phases[type]; }
    // One per particle (anchor = itself for a pinned particle or one out of reach), or empty.
    const std::vector<Tether>& Tethers() const { return m_Tethers; }
    void AddReference() { ++m_References; }
    void RemoveReference() { --m_References; }
    PxClothFabric(uint32_t particleCount) : m_ParticleCount(particleCount) {}
    std::vector<Constraint> m_Phases[PxClothFabricPhaseType::eCOUNT];
    std::vector<Tether> m_Tethers;

private:
    uint32_t m_ParticleCount;
    uint32_t m_References = 0;
};

// Null (an invalid-parameter error) for a description without points or triangles, with an index
// out of range, with quads, or of more points than 16-bit indices reach when it says so.
// Tethers are made only when some point is pinned: to the nearest pinned point along the mesh's
// edges (geodesic) or in a straight line.
PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& desc, const PxVec3& gravity,
                                   bool useGeodesicTether = true);

struct PxClothStretchConfig
{
    float stiffness = 1.0f;
    float stiffnessMultiplier = 1.0f;
    float compressionLimit = 1.0f;
    float stretchLimit = 1.0f;
};

struct PxClothTetherConfig
{
    float stiffness = 1.0f;
    float stretchLimit = 1.0f;
};

struct PxClothFlag
{
    enum Enum : uint32_t
    {
        eGPU = 1 << 0,
        eSWEPT_CONTACT = 1 << 1,
        eSCENE_COLLISION = 1 << 2,
    };
};

struct PxClothCollisionSphere
{
    PxVec3 pos;
    float radius = 0.0f;
};

// A motion constraint keeps its particle within radius of pos (0 or less: at pos); a separation
// constraint keeps it out of the sphere.
struct PxClothParticleMotionConstraint
{
    PxVec3 pos;
    float radius = 0.0f;
};
using PxClothParticleSeparationConstraint = PxClothParticleMotionConstraint;

class PxCloth;

// The particles as the last step left them, open for reading and writing until unlock.
class PxClothParticleData
{
public:
    PxClothParticle* particles = nullptr;
    PxClothParticle* previousParticles = nullptr;
    void unlock();

    // Kit-internal.
    PxCloth* owner = nullptr;
};

class PxCloth : public PxBase
{
public:
    // Leaves its scene and frees itself; its fabric stays (released by its owner).
    void release() override;
    PxScene* getScene() const { return m_Scene; }
    PxClothFabric* getFabric() const { return m_Fabric; }
    uint32_t getNbParticles() const { return uint32_t(m_Particles.size()); }
    void* userData = nullptr;

    // Null while the data is locked already or the scene simulates.
    PxClothParticleData* lockParticleData();
    // Both arrays of getNbParticles entries; previous may be null (then equal to current).
    void setParticles(const PxClothParticle* currentParticles, const PxClothParticle* previousParticles);

    void setGlobalPose(const PxTransform& pose);
    PxTransform getGlobalPose() const { return m_Pose; }
    // The pose the next step moves the frame to.
    void setTargetPose(const PxTransform& pose);
    // The next step starts from the target pose (the frame does not move, no inertia).
    void clearInterpolation();

    // getNbParticles entries, or null to drop them.
    void setMotionConstraints(const PxClothParticleMotionConstraint* constraints);
    bool getMotionConstraints(PxClothParticleMotionConstraint* constraintsBuffer) const;
    uint32_t getNbMotionConstraints() const { return uint32_t(m_Motion.size()); }
    void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints);
    bool getSeparationConstraints(PxClothParticleSeparationConstraint* constraintsBuffer) const;
    uint32_t getNbSeparationConstraints() const { return uint32_t(m_Separation.size()); }

    // Up to 32 spheres; capsules name two of them by index and keep those indices.
    void setCollisionSpheres(const PxClothCollisionSphere* spheresBuffer, uint32_t count);
    void getCollisionData(PxClothCollisionSphere* spheresBuffer, uint32_t* capsulesBuffer) const;
    uint32_t getNbCollisionSpheres() const { return uint32_t(m_Spheres.size()); }
    void addCollisionCapsule(uint32_t first, uint32_t second);
    uint32_t getNbCollisionCapsules() const { return uint32_t(m_Capsules.size() / 2); }

    // count quadruples (three particles, a weight index) and weightTableSize weight triples.
    void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightTableSize, const PxVec3* weights);
    uint32_t getNbVirtualParticles() const { return uint32_t(m_VirtualIndices.size() / 4); }
    uint32_t getNbVirtualParticleWeights() const { return uint32_t(m_VirtualWeights.size()); }
    void getVirtualParticles(uint32_t* indicesBuffer) const;
    void getVirtualParticleWeights(PxVec3* weightsBuffer) const;

    void setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config);
    PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum type) const;
    void setTetherConfig(const PxClothTetherConfig& config);
    PxClothTetherConfig getTetherConfig() const { return m_TetherConfig; }

    void setDampingCoefficient(const PxVec3& damping);
    PxVec3 getDampingCoefficient() const { return m_Damping; }
    void setFrictionCoefficient(float friction);
    float getFrictionCoefficient() const { return m_Friction; }
    void setCollisionMassScale(float scale);
    float getCollisionMassScale() const { return m_CollisionMassScale; }
    void setLinearInertiaScale(const PxVec3& scale);
    PxVec3 getLinearInertiaScale() const { return m_LinearInertia; }
    void setAngularInertiaScale(const PxVec3& scale);
    PxVec3 getAngularInertiaScale() const { return m_AngularInertia; }
    void setInertiaScale(float scale);
    // Iterations per second; a value below 1 is refused.
    void setSolverFrequency(float frequency);
    float getSolverFrequency() const { return m_SolverFrequency; }
    void setSleepLinearVelocity(float threshold);
    float getSleepLinearVelocity() const { return m_SleepVelocity; }
    // In the cloth's frame, added to gravity; a change wakes the cloth.
    void setExternalAcceleration(const PxVec3& acceleration);
    PxVec3 getExternalAcceleration() const { return m_ExternalAcceleration; }

    void setActorFlag(PxActorFlag::Enum flag, bool value);
    uint8_t getActorFlags() const { return m_ActorFlags; }
    void setClothFlag(PxClothFlag::Enum flag, bool value);
    uint32_t getClothFlags() const { return m_ClothFlags; }

    // A sleeping cloth is not simulated; it falls asleep once its particles stay slower than the
    // sleep velocity for the scene's wake-counter time.
    void putToSleep();
    void wakeUp();
    bool isSleeping() const { return m_Sleeping; }

    // The particles' bounds in world space, scaled about their centre by inflation.
    PxBounds3 getWorldBounds(float inflation = 1.01f) const;

    // Kit-internal.
    PxCloth(PxPhysics& physics, const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles,
            uint32_t flags);
    ~PxCloth();
    void setScene(PxScene* scene) { m_Scene = scene; }
    void Step(float dt, const PxVec3& gravity, float wakeCounterReset);
    void Unlock() { m_Locked = false; }

private:
    bool Writable(const char* operation) const;
    void MoveFrame(float linearShare, float angularShare);
    void SolveIteration(float dt, float iterationDt, const PxVec3& acceleration);
    void SolvePhases(const float* stiffness, uint32_t activePhases);
    void BuildPhaseGroups(uint32_t activePhases);
    void Collide(float friction);

    // The active fabric phases' constraints, in their order, regrouped by dependency level: a
    // constraint's level is one past the last earlier constraint sharing one of its particles, so
    // the constraints of one level share no particle and running level after level computes every
    // constraint from the very inputs the one-at-a-time pass gives it. Four to a group (a short
    // level repeats its first lane, which writes the same bits twice) for one SIMD pass each.
    struct PhaseGroup
    {
        uint32_t i0[4];
        uint32_t i1[4];
        float restLength[4];
        float stiffness[4]; // of each lane's phase, refreshed when a phase's stiffness changes
        uint32_t type[4];
    };
    std::vector<PhaseGroup> m_PhaseGroups;
    uint32_t m_PhaseGroupsFor = ~0u; // the active-phase mask the groups were built for
    float m_PhaseGroupsStiffness[PxClothFabricPhaseType::eCOUNT] = {};
    bool m_PhasesInOrder = false; // a constraint ties a particle to itself: run them one at a time
    bool m_AnchorsStayPut = true; // every tether's anchor is anchored to itself

    PxPhysics* m_Physics;
    PxScene* m_Scene = nullptr;
    PxClothFabric* m_Fabric;
    std::vector<PxClothParticle> m_Particles;
    std::vector<PxClothParticle> m_Previous;
    PxClothParticleData m_LockedData;
    bool m_Locked = false;
    PxTransform m_Pose;
    PxTransform m_TargetPose;
    std::vector<PxClothParticleMotionConstraint> m_Motion;
    std::vector<PxClothParticleSeparationConstraint> m_Separation;
    std::vector<PxClothCollisionSphere> m_Spheres;
    std::vector<uint32_t> m_Capsules;
    std::vector<uint32_t> m_VirtualIndices;
    std::vector<PxVec3> m_VirtualWeights;
    PxClothStretchConfig m_Stretch[PxClothFabricPhaseType::eCOUNT];
    PxClothTetherConfig m_TetherConfig;
    PxVec3 m_Damping;
    float m_Friction = 0.0f;
    float m_CollisionMassScale = 0.0f;
    PxVec3 m_LinearInertia{1.0f, 1.0f, 1.0f};
    PxVec3 m_AngularInertia{1.0f, 1.0f, 1.0f};
    float m_SolverFrequency = 60.0f;
    float m_SleepVelocity = 0.0f;
    float m_SleepTime = 0.0f;
    bool m_Sleeping = false;
    PxVec3 m_ExternalAcceleration;
    uint8_t m_ActorFlags = 0;
    uint32_t m_ClothFlags = 0;
};
