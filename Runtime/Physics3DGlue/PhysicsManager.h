#pragma once
// PhysicsManager: the global manager that starts the physics kit when its class is initialised,
// keeps the project's physics settings (gravity, thresholds, solver iterations, default material,
// layer collision matrix), decides through the scene's filter shader which shape pairs collide and
// report, re-creates the scene when a level unload leaves it empty, and releases the kit at
// shutdown. Every physics operation reaches the kit through the accessors here. Main thread only.

#include "Platform/PhysicsKit/PxQuery.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/Physics3DGlue/RigidbodyLists.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

class Collider;
class PhysicMaterial;
class PxPhysics;
class PxCooking;
class PxMaterial;
struct MessageIdentifier;
struct PhysicsReports;

// A node of the manager's list of deferred collider messages, embedded in the collider that
// queues it. Circular; an unlinked node points at itself and leaves its list when destroyed.
struct PendingColliderMessage
{
    PendingColliderMessage* next = this;
    PendingColliderMessage* prev = this;
    const char* message = nullptr; // static text
    Collider* collider = nullptr;
    // A mesh collider's mesh, looked up when the message is reported (it may be gone by then).
    int32_t meshInstanceID = 0;

    PendingColliderMessage() = default;
    PendingColliderMessage(const PendingColliderMessage&) = delete;
    PendingColliderMessage& operator=(const PendingColliderMessage&) = delete;
    ~PendingColliderMessage() { Unlink(); }

    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        prev->next = next;
        next->prev = prev;
        next = prev = this;
    }
};

class PxVehicleNoDrive;
class PxVehicleDrivableSurfaceToTireFrictionPairs;
struct PxWheelQueryResult;

class PhysicsManager : public GlobalGameManager, public PxSimulationEventCallback
{
    ORVEX_OBJECT_CLASS(PhysicsManager, GlobalGameManager, 55, false)
public:
    static constexpr int kLayerCount = 32;

    PhysicsManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    ORVEX_DECLARE_TRANSFER
    void PrepareForDestroy() override;
    // Pushes gravity, bounce threshold and the default material into the scene.
    void AfterLoad(int mode) override;
    // Bounce threshold 2, gravity (0, -9.81, 0), every layer pair colliding, 6 solver iterations.
    void Reset() override;

    // The kit's event callbacks, run inside the fetch of a step's results: they only record (see
    // Internal/PhysicsReports.h); ProcessReports sends the messages after the write-back.
    void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) override;
    void onWake(PxRigidActor**, uint32_t) override {}
    void onSleep(PxRigidActor**, uint32_t) override {}
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) override;
    void onTrigger(PxTriggerPair* pairs, uint32_t count) override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    const dynamic_array<UInt32>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // Only with a kit physics object; a value <= 0 is refused with an error.
    void SetDefaultContactOffset(float offset);
    // True when layers layer1 and layer2 do not collide (bit layer2 of word layer1 clear); layers
    // outside 0..31 log an error and answer false.
    bool GetIgnoreCollision(int layer1, int layer2) const;
    // True when both filter datas name colliders and the second is in the first's ignore list.
    bool AreCollidersIgnoring(const PxFilterData& data0, const PxFilterData& data1) const;
    bool IsJointVisualizationEnabled() const { return false; }

    // The material m_DefaultMaterial named at the last AfterLoad, or null.
    PhysicMaterial* GetDefaultMaterialObject() const { return m_DefaultMaterialObject; }
    PPtr<PhysicMaterial> GetDefaultMaterialReference() const { return m_DefaultMaterial; }
    // Takes effect at the next AfterLoad (or SetDefaultMaterial).
    void SetDefaultMaterialReference(PPtr<PhysicMaterial> material) { m_DefaultMaterial = material; }
    // Resolves m_DefaultMaterial and brings the kit's default material in line with it.
    void SetDefaultMaterial();
    const std::vector<int32_t>& GetColliderClasses() const { return m_ColliderClasses; }
    bool IsRigidbodyClassPresent() const { return m_RigidbodyClassPresent; }
    double GetSimulatedTime() const { return m_SimulatedTime; }

    static constexpr int kDepthBucketCount = 64;
    // Appends the body's node to bucket[depth]; a depth of 63 or more logs an error and goes to
    // the last bucket.
    void AddToDepthBucket(int depth, RigidbodyListNode& node);
    RigidbodyListNode& GetDepthBucket(int depth) { return m_DepthBuckets[depth]; }
    // The records of interpolating bodies; new ones go to the head.
    RigidbodyListNode& GetInterpolationList() { return m_InterpolationList; }
    // False while the step copies actor poses into Transforms (dynamic bodies ignore those moves).
    bool GetColliderTransformMessagesEnabled() const { return m_ColliderTransformMessages; }
    // Switches the collider classes' "OnTransformChanged" handling off or back on, so a write-back
    // never pushes collider poses back into the kit.
    void SetColliderTransformMessagesEnabled(bool enabled);

    // ---- queries (without a kit scene: no hit)
    // The closest hit of a layer in the mask along the ray (unit direction) within the distance
    // (+infinity: unbounded); a ray starting inside a collider does not see it. hit is written
    // only when it answers true.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask);
    // Every such hit, in the order the kit finds them. The vector is the manager's: the next call
    // reuses it.
    const dynamic_array<RaycastHit>& RaycastAll(const Ray& ray, float distance, uint32_t layerMask);
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }

    // ---- the vehicle registry (wheel colliders' vehicles)
    // Registers the vehicle with its wheel-query buffer; returns its index, marked so that the
    // next step writes the vehicle number (index + 1) into word 2's high half of its filters.
    int AddVehicle(PxVehicleNoDrive* vehicle, uint32_t resultCount, PxWheelQueryResult* results);
    // The last vehicle moves into the freed index (its Rigidbody learns the new one).
    void RemoveVehicle(PxVehicleNoDrive* vehicle, int index);
    // Step 5 of a fixed step: the marked vehicles' filter data, then suspension raycasts and the
    // vehicle update of every registered vehicle.
    void UpdateVehicles(float dt);
    uint32_t GetVehicleCount() const;
    PxVehicleNoDrive* GetVehicleAt(int index) const;
    // Room of the suspension batch (128, then total wheels + 32 when outgrown).
    uint32_t GetSuspensionBatchCapacity() const;
    // The tire-friction table the vehicle update reads: made with the scene, released with it.
    const PxVehicleDrivableSurfaceToTireFrictionPairs* GetTireFrictionPairs() const;

    // ---- the step (player-loop hooks)
    // One fixed step: deferred collider messages, one kit simulation of the fixed delta, the
    // write-back parent before child, then the reports.
    void Simulate();
    // First fixed step of a frame: interpolated bodies go back to their simulated pose.
    void RestoreSimulatedPoses();
    // After the last fixed step: interpolated and extrapolated bodies take their blended pose.
    void InterpolatePoses();
    // Once per rendered frame: the smoothed frame time the cloth step reads.
    void StepCloth();
    // The cloth scene over the frame's delta time (only while the world plays), then each cloth
    // actor's write-back.
    void SimulateClothScene();
    // Uploads what the cloth step wrote into the cloth renderers' vertices (after StepCloth).
    void FinishClothSkinning();
    float GetSmoothedFrameTime() const { return m_SmoothedFrameTime; }
    // Queues an error about the collider that the next step logs once, with its hierarchy path.
    void QueueColliderMessage(PendingColliderMessage& message);
    bool HasPendingColliderMessages() const { return m_PendingColliderMessages.IsLinked(); }

    // ---- reports (taken during the step's fetch, sent after the write-back)
    // The step's reports, after the write-back: trigger enters and exits, then the stays of every
    // touching trigger pair (in the order of their shapes' serials), then collision enters, exits
    // and stays. Scripts cannot destroy objects immediately meanwhile. Reports of colliders that
    // lost their shape since are dropped without a message.
    void ProcessReports();
    void ProcessTriggers();
    void ProcessTriggerStays();
    void ProcessCollisions();
    // "OnJointBreak" (with the length of the joint's last force) to each broken joint's active
    // game object, in the kit's report order; then the joint component is destroyed.
    void ProcessJointBreaks();
    // Forgets every touching trigger pair without a message.
    void ClearTriggerStays();
    PhysicsReports& GetReports() { return *m_Reports; }

    // After a level unload: when the scene holds no actor any more it is made anew.
    static void RecreateSceneIfEmpty();
    // Class callbacks: start the kit; release it.
    static void InitializePhysics();
    static void CleanupPhysics();

private:
    Vector3f m_Gravity{0.0f, -9.81f, 0.0f};
    float m_SleepThreshold = 0.005f;
    float m_DefaultContactOffset = 0.01f;
    float m_BounceThreshold = 2.0f;
    bool m_RaycastsHitTriggers = true;
    bool m_EnableAdaptiveForce = false;
    bool m_ColliderTransformMessages = true;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_DefaultMaterialObject = nullptr;
    SInt32 m_SolverIterationCount = 6;
    std::vector<int32_t> m_ColliderClasses;
    dynamic_array<UInt32> m_LayerCollisionMatrix;
    double m_SimulatedTime = 0.0;
    bool m_RigidbodyClassPresent = false;
    RigidbodyListNode m_DepthBuckets[kDepthBucketCount];
    RigidbodyListNode m_InterpolationList;
    float m_SmoothedFrameTime = 0.0f;
    // The renderers the cloth step skinned this frame, uploaded by FinishClothSkinning.
    std::vector<class SkinnedMeshRenderer*> m_ClothRenderers;
    PendingColliderMessage m_PendingColliderMessages;
    std::unique_ptr<PhysicsReports> m_Reports;
    // RaycastAll's reusable buffers (128 raw kit hits, the converted hits).
    std::vector<PxRaycastHit> m_RaycastTouches;
    dynamic_array<RaycastHit> m_RaycastHits;
};

// The record of a kit hit: point, normal, distance, face (the source triangle of a triangle mesh,
// else -1) and the collider; u and v are the caller's.
void ConvertRaycastHit(const PxRaycastHit& kitHit, RaycastHit& hit);

// Tells a trigger pair's objects: the trigger's game object (with `other`), the game object of
// other's rigid body or else other's own (with `trigger`), other's own when it is a trigger on
// another object than that body, and the game object of trigger's rigid body when that is not
// the trigger's own (with `other`).
void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message);

// The physics module's player-loop entries, installed by InitializePhysics.
void InstallPhysicsPlayerLoopHooks();
// How far the frame is past the last fixed step, as a share of the step: within 0..1.
float PhysicsInterpolationAlpha(float elapsed, float fixedDeltaTime);

// The manager (global manager 9), or null before the global managers are loaded.
PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();
// The kit objects; null when start-up failed (or before it).
PxPhysics* GetPhysicsSDK();
PxScene* GetPhysicsScene();
// The cloth scene, made on first use (the manager's gravity, no callback, the job dispatcher);
// null without a kit physics object. FindClothScene never makes it.
PxScene* GetClothScene();
PxScene* FindClothScene();
// Releases and forgets the cloth scene (its cloths let go of their kit cloths first).
void ReleaseClothScene();
PxCooking* GetPhysicsCooking();
// The kit physics object's first material: the default of every shape without a PhysicMaterial.
PxMaterial* GetDefaultKitMaterial();
// Makes the scene (gravity (0, -9.81, 0), the filter shader, the dispatcher) and its two fixed
// materials; adaptive force adds the kit's adaptive-force flag.
void CreatePhysicsScene(bool adaptiveForce);
void ReleasePhysicsScenes();
// The vehicle registry's storage and suspension batch (made with the scene, freed with it).
void CreateVehicleRegistry();
void ReleaseVehicleRegistry();
// The suspension raycasts' pre-filter: a vehicle's own shapes, triggers and ignored pairs are skipped.
PxQueryHitType::Enum SuspensionQueryFilter(PxFilterData queryFilterData, PxFilterData objectFilterData,
                                           const void* constantBlock, uint32_t constantBlockSize, PxHitFlags& hitFlags);
// Which shape pairs collide and what they report (see the manager's header comment).
PxFilterFlags PhysicsFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                  PxPairFlags& pairFlags, const void* constantBlock, uint32_t constantBlockSize);
