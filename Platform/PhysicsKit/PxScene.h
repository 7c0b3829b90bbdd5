#pragma once
// A simulation scene: its description, the actors it holds, one step at a time through the CPU
// dispatcher (simulate, then fetchResults), and the reports it hands to the event callback.
// Between simulate and fetchResults every other call on the scene or its objects answers error 8
// and does nothing; fetchResults calls the event callback on the calling thread.

#include "Platform/PhysicsKit/PxKitTypes.h"

#include <cstdint>

class PxBaseTask;
class PxCpuDispatcher;
class PxPhysics;
class PxRigidActor;
class PxShape;
class PxConstraint;
class PxCloth;
struct PxSceneBackend;

struct PxSceneFlag
{
    enum Enum : uint32_t
    {
        eENABLE_ACTIVETRANSFORMS = 1 << 1,
        eENABLE_CCD = 1 << 2,
        eDISABLE_CCD_RESWEEP = 1 << 3,
        eADAPTIVE_FORCE = 1 << 4,
    };
};

struct PxTriggerPairFlag
{
    enum Enum : uint8_t
    {
        eDELETED_SHAPE_TRIGGER = 1 << 0,
        eDELETED_SHAPE_OTHER = 1 << 1,
    };
};

struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxShape* otherShape = nullptr;
    // eNOTIFY_TOUCH_FOUND or eNOTIFY_TOUCH_LOST.
    PxPairFlag::Enum status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    uint8_t flags = 0;
};

struct PxContactPairFlag
{
    enum Enum : uint16_t
    {
        eDELETED_SHAPE_0 = 1 << 0,
        eDELETED_SHAPE_1 = 1 << 1,
    };
};

struct PxContactPairPoint
{
    PxVec3 position;
    float separation = 0.0f;
    PxVec3 normal;
    uint32_t internalFaceIndex0 = 0;
    PxVec3 impulse;
    uint32_t internalFaceIndex1 = 0;
};

struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    uint32_t contactCount = 0;
    // Which of found (4), persists (8) and lost (16) this report carries.
    PxPairFlags events = 0;
    uint16_t flags = 0;
    const PxContactPairPoint* points = nullptr;
    // Copies up to bufferSize points; answers the count copied.
    uint32_t extractContacts(PxContactPairPoint* buffer, uint32_t bufferSize) const;
};

struct PxContactPairHeaderFlag
{
    enum Enum : uint16_t
    {
        eDELETED_ACTOR_0 = 1 << 0,
        eDELETED_ACTOR_1 = 1 << 1,
    };
};

struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr};
    uint16_t flags = 0;
};

struct PxConstraintInfo
{
    PxConstraint* constraint = nullptr;
    void* externalReference = nullptr;
    uint32_t type = 0;
};

class PxSimulationEventCallback
{
public:
    virtual ~PxSimulationEventCallback() = default;
    virtual void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(PxRigidActor** actors, uint32_t count) = 0;
    virtual void onSleep(PxRigidActor** actors, uint32_t count) = 0;
    virtual void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, uint32_t count) = 0;
};

struct PxSceneDesc
{
    explicit PxSceneDesc(const PxTolerancesScale& scale)
        : meshContactMargin(0.01f * scale.length), contactCorrelationDistance(0.025f * scale.length),
          bounceThresholdVelocity(0.2f * scale.speed), frictionOffsetThreshold(0.04f * scale.length)
    {
    }
    // Valid with a filter shader and a CPU dispatcher.
    bool isValid() const { return filterShader != nullptr && cpuDispatcher != nullptr; }

    PxVec3 gravity;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    void* contactModifyCallback = nullptr;
    void* ccdContactModifyCallback = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    PxSimulationFilterShader filterShader = nullptr;
    int broadPhaseType = 0;
    float meshContactMargin;
    int frictionType = 0;
    float contactCorrelationDistance;
    float bounceThresholdVelocity;
    float frictionOffsetThreshold;
    uint32_t flags = PxSceneFlag::eENABLE_ACTIVETRANSFORMS;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    int staticStructure = 0;
    int dynamicStructure = 1;
    uint32_t dynamicTreeRebuildRateHint = 100;
    void* userData = nullptr;
    uint32_t solverBatchSize = 128;
    uint32_t nbContactDataBlocks = 0;
    uint32_t maxNbContactDataBlocks = 1 << 16;
    uint32_t contactReportStreamBufferSize = 8192;
    uint32_t ccdMaxPasses = 1;
    float wakeCounterResetValue = 0.4f;
};

class PxScene : public PxBase
{
public:
    // Releases the actors still in it, then itself. Refused (error 8) while simulating.
    void release() override;
    PxPhysics& getPhysics() const { return *m_Physics; }

    void setGravity(const PxVec3& gravity);
    PxVec3 getGravity() const { return m_Desc.gravity; }
    // Below this relative normal speed contacts do not bounce.
    void setBounceThresholdVelocity(float velocity);
    float getBounceThresholdVelocity() const { return m_Desc.bounceThresholdVelocity; }
    float getWakeCounterResetValue() const { return m_Desc.wakeCounterResetValue; }
    uint32_t getFlags() const { return m_Desc.flags; }
    const PxSceneDesc& getDescription() const { return m_Desc; }
    PxCpuDispatcher* getCpuDispatcher() const { return m_Desc.cpuDispatcher; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback, uint32_t client = 0);
    PxSimulationEventCallback* getSimulationEventCallback(uint32_t client = 0) const;

    void addActor(PxRigidActor& actor);
    void removeActor(PxRigidActor& actor, bool wakeOnLostTouch = true);
    // Counts by PxActorTypeSelectionFlag.
    uint32_t getNbActors(uint32_t types) const;
    uint32_t getActors(uint32_t types, PxRigidActor** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    // Cloth actors, stepped after the rigid bodies in the order they were added; they collide
    // only with their own collision spheres.
    void addActor(PxCloth& cloth);
    void removeActor(PxCloth& cloth);
    uint32_t getNbCloths() const;
    uint32_t getCloths(PxCloth** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;

    // One step of dt, as one task on the dispatcher; completion's reference drops when it is done.
    void simulate(float dt, PxBaseTask* completion = nullptr);
    // True when the step is done (waiting for it when block); then the reports go to the callback.
    bool fetchResults(bool block = false);
    bool checkResults(bool block = false);
    bool isSimulating() const;

    // Kit-internal.
    PxSceneBackend& backend() const { return *m_Backend; }
    bool Writable(const char* operation) const;
    ~PxScene();

    // Kit-internal: made by PxPhysics::createScene.
    PxScene(PxPhysics& physics, const PxSceneDesc& desc);

private:

    PxPhysics* m_Physics;
    PxSceneDesc m_Desc;
    PxSceneBackend* m_Backend;
};
