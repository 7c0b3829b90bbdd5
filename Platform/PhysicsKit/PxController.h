#pragma once
// Character controllers: an upright capsule on a kinematic actor of its own that moves by
// displacement. A move is a collide-and-slide over convex sweeps of the capsule: it steps up by the
// step offset, slides along what it meets (surfaces steeper than the slope limit, and anything
// met higher than the step offset, act as walls), then steps back down; it keeps the contact
// offset from every surface. Candidate shapes go through the move's query filter (and pre-filter);
// other controllers through the controller filter. Every shape or controller touched is reported
// once per move, in the order the sweeps met them.

#include "Platform/PhysicsKit/PxKitTypes.h"
#include "Platform/PhysicsKit/PxQuery.h"

#include <cstdint>
#include <vector>

class PxController;
class PxControllerManager;
class PxMaterial;
class PxRigidDynamic;
class PxScene;
class PxShape;
class PxRigidActor;

struct PxControllerCollisionFlag
{
    enum Enum : uint8_t
    {
        eCOLLISION_SIDES = 1 << 0,
        eCOLLISION_UP = 1 << 1,
        eCOLLISION_DOWN = 1 << 2,
    };
};
using PxControllerCollisionFlags = uint8_t;

struct PxControllerShapeType
{
    enum Enum : int
    {
        eBOX = 0,
        eCAPSULE = 1,
        eFORCE_DWORD = 0x7fffffff,
    };
};

struct PxCapsuleClimbingMode
{
    enum Enum : int
    {
        eEASY = 0,
        eCONSTRAINED = 1,
    };
};

struct PxControllerHit
{
    PxController* controller = nullptr;
    PxExtendedVec3 worldPos;
    PxVec3 worldNormal;
    PxVec3 dir;
    float length = 0.0f;
};

struct PxControllerShapeHit : PxControllerHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    uint32_t triangleIndex = 0xFFFFFFFFu;
};

struct PxControllersHit : PxControllerHit
{
    PxController* other = nullptr;
};

struct PxControllerObstacleHit : PxControllerHit
{
    const void* userData = nullptr;
};

class PxUserControllerHitReport
{
public:
    virtual ~PxUserControllerHitReport() = default;
    virtual void onShapeHit(const PxControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const PxControllersHit& hit) = 0;
    virtual void onObstacleHit(const PxControllerObstacleHit& hit) = 0;
};

// Whether two controllers collide.
class PxControllerFilterCallback
{
public:
    virtual ~PxControllerFilterCallback() = default;
    virtual bool filter(const PxController& a, const PxController& b) = 0;
};

struct PxControllerFilters
{
    const PxFilterData* mFilterData = nullptr;
    PxQueryFilterCallback* mFilterCallback = nullptr;
    PxQueryFlags mFilterFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
    PxControllerFilterCallback* mCCTFilterCallback = nullptr;
};

// Kept for the callers' sake: the kit has no obstacles.
class PxObstacleContext;

struct PxCapsuleControllerDesc
{
    PxControllerShapeType::Enum type = PxControllerShapeType::eCAPSULE;
    PxExtendedVec3 position;
    PxVec3 upDirection{0.0f, 1.0f, 0.0f};
    // Cosine of the steepest walkable slope.
    float slopeLimit = 0.707f;
    float invisibleWallHeight = 0.0f;
    float maxJumpHeight = 0.0f;
    float contactOffset = 0.1f;
    float stepOffset = 0.5f;
    float density = 10.0f;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    PxUserControllerHitReport* reportCallback = nullptr;
    void* behaviorCallback = nullptr;
    int nonWalkableMode = 0;
    PxMaterial* material = nullptr;
    void* userData = nullptr;
    float radius = 0.0f;
    // The cylinder part, between the two sphere centres.
    float height = 0.0f;
    PxCapsuleClimbingMode::Enum climbingMode = PxCapsuleClimbingMode::eEASY;

    bool isValid() const;
};

class PxController : public PxBase
{
public:
    // Releases the controller and its actor.
    void release() override;
    PxControllerShapeType::Enum getType() const { return PxControllerShapeType::eCAPSULE; }
    // Moves by disp; a move shorter than minDist does nothing. Answers the collision flags.
    PxControllerCollisionFlags move(const PxVec3& disp, float minDist, float elapsedTime,
                                    const PxControllerFilters& filters,
                                    const PxObstacleContext* obstacles = nullptr);
    // Teleports the capsule centre, without sweeping.
    bool setPosition(const PxExtendedVec3& position);
    const PxExtendedVec3& getPosition() const { return m_Position; }
    PxRigidDynamic* getActor() const { return m_Actor; }
    PxControllerManager& getManager() const { return *m_Manager; }
    void setStepOffset(float offset) { m_Desc.stepOffset = offset; }
    float getStepOffset() const { return m_Desc.stepOffset; }
    void setContactOffset(float offset) { m_Desc.contactOffset = offset; }
    float getContactOffset() const { return m_Desc.contactOffset; }
    void setSlopeLimit(float slopeLimit) { m_Desc.slopeLimit = slopeLimit; }
    float getSlopeLimit() const { return m_Desc.slopeLimit; }
    PxVec3 getUpDirection() const { return m_Desc.upDirection; }
    // Nothing is cached between moves; kept for the callers' sake.
    void invalidateCache() {}
    float getRadius() const { return m_Desc.radius; }
    bool setRadius(float radius);
    float getHeight() const { return m_Desc.height; }
    bool setHeight(float height);
    PxCapsuleClimbingMode::Enum getClimbingMode() const { return m_Desc.climbingMode; }
    // The elapsed time the last move was given.
    float getLastElapsedTime() const { return m_LastElapsed; }

    void* getUserData() const { return m_Desc.userData; }
    void setUserData(void* data) { m_Desc.userData = data; }

    // Kit-internal: made by PxControllerManager::createController; told when its actor is freed.
    void ForgetActor();
    PxController(PxControllerManager& manager, const PxCapsuleControllerDesc& desc, PxRigidDynamic& actor);
    ~PxController();

private:
    void SyncActor();
    void UpdateShape();

    PxControllerManager* m_Manager;
    PxCapsuleControllerDesc m_Desc;
    PxRigidDynamic* m_Actor;
    PxExtendedVec3 m_Position;
    float m_LastElapsed = 0.0f;
};

class PxControllerManager : public PxBase
{
public:
    // Releases every controller, then itself.
    void release() override;
    PxScene& getScene() const { return *m_Scene; }
    // Null for an invalid description (an invalid-parameter error).
    PxController* createController(const PxCapsuleControllerDesc& desc);
    uint32_t getNbControllers() const { return uint32_t(m_Controllers.size()); }
    PxController* getController(uint32_t index) const
    {
        return index < m_Controllers.size() ? m_Controllers[index] : nullptr;
    }
    // The controller whose actor this is, or null.
    PxController* ControllerOfActor(const PxRigidActor* actor) const;

    // Kit-internal.
    explicit PxControllerManager(PxScene& scene) : m_Scene(&scene) {}
    void detach(PxController* controller);

private:
    PxScene* m_Scene;
    std::vector<PxController*> m_Controllers;
};

PxControllerManager* PxCreateControllerManager(PxScene& scene);

// Kit-internal: the actor is freed (its scene went); a controller on it forgets it.
void KitControllersActorReleased(PxRigidActor& actor);
