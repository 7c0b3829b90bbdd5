#include "Runtime/Physics3DGlue/PhysicsManager.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/Physics3DGlue/CharacterController.h"
#include "Runtime/Physics3DGlue/CharacterJoint.h"
#include "Runtime/Physics3DGlue/Cloth.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/ConfigurableJoint.h"
#include "Runtime/Physics3DGlue/ConstantForce.h"
#include "Runtime/Physics3DGlue/FixedJoint.h"
#include "Runtime/Physics3DGlue/HingeJoint.h"
#include "Runtime/Physics3DGlue/Joint.h"
#include "Runtime/Physics3DGlue/CollisionToScript.h"
#include "Runtime/Physics3DGlue/Internal/PhysicsReports.h"
#include "Runtime/Physics3DGlue/PhysicMaterial.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/Physics3DGlue/PhysicsQueries.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/Physics3DGlue/SpringJoint.h"
#include "Runtime/Physics3DGlue/WheelCollider.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <type_traits>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(PhysicsManager)

namespace
{
// The kit's start-up failures are logged with this mode.
constexpr int kKitStartupErrorMode = 0x8011;
constexpr int kColliderClassID = 56;
constexpr int kRigidbodyClassID = 54;
constexpr UInt32 kAllLayers = 0xFFFFFFFFu;
constexpr size_t kRaycastTouchCapacity = 128;

struct PhysicsModuleState
{
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxCooking* cooking = nullptr;
    PxScene* scene = nullptr;
    PxScene* clothScene = nullptr;
    bool extensions = false;
    bool vehicles = false;
};

PhysicsModuleState& ModuleState()
{
    static PhysicsModuleState state;
    return state;
}

// Collision messages reach scripts through the scripting layer's hook; only the hook's own entry
// is changed, the other modules' stay as they are.
void InstallCollisionHook(bool install)
{
    ScriptingModuleHooks hooks = GetScriptingModuleHooks();
    if (install)
        hooks.createManagedCollision = &MakeScriptCollision;
    else if (hooks.createManagedCollision == &MakeScriptCollision)
        hooks.createManagedCollision = nullptr;
    SetScriptingModuleHooks(&hooks);
}

void LogKitStartupError(const char* message)
{
    LogMessage(message, 0, "", 0, kKitStartupErrorMode, 0);
}

// The fixed module materials: the first is the default of every shape without a PhysicMaterial,
// the second (no friction, full bounce) is made but read by nothing here.
void SetUpFixedMaterials(PxPhysics& physics)
{
    PxMaterial* materials[2] = {nullptr, nullptr};
    const uint32_t count = physics.getMaterials(materials, 2, 0);
    PxMaterial* first = count > 0 ? materials[0] : physics.createMaterial(1.0f, 1.0f, 0.01f);
    if (first != nullptr)
    {
        first->setStaticFriction(1.0f);
        first->setDynamicFriction(1.0f);
        first->setRestitution(0.01f);
    }
    PxMaterial* second = count > 1 ? materials[1] : physics.createMaterial(0.0f, 0.0f, 1.0f);
    if (second != nullptr)
    {
        second->setStaticFriction(0.0f);
        second->setDynamicFriction(0.0f);
        second->setRestitution(1.0f);
        second->setFlag(PxMaterialFlag::eDISABLE_FRICTION, true);
    }
}
} // namespace

// ---- module accessors

PxPhysics* GetPhysicsSDK()
{
    return ModuleState().physics;
}

PxScene* GetPhysicsScene()
{
    return ModuleState().scene;
}

PxCooking* GetPhysicsCooking()
{
    return ModuleState().cooking;
}

PxMaterial* GetDefaultKitMaterial()
{
    PxPhysics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return nullptr;
    PxMaterial* first = nullptr;
    return physics->getMaterials(&first, 1, 0) == 1 ? first : nullptr;
}

PhysicsManager* GetPhysicsManagerPtr()
{
    // In programs without this class's line, slot 9 may hold a placeholder of class ID 55.
    return dynamic_cast<PhysicsManager*>(ManagerPtrByIndex(kManagerIndexPhysicsManager));
}

PhysicsManager& GetPhysicsManager()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

// ---- filter shader

PxFilterFlags PhysicsFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                  PxPairFlags& pairFlags, const void*, uint32_t)
{
    constexpr uint32_t kCollisionsDisabled = 0x10;
    if ((filterData0.word2 & kCollisionsDisabled) || (filterData1.word2 & kCollisionsDisabled))
        return PxFilterFlag::eSUPPRESS;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
    {
        if (manager->GetIgnoreCollision(int(filterData0.word0 & 0xFF), int(filterData1.word0 & 0xFF)))
            return PxFilterFlag::eSUPPRESS;
        if (manager->AreCollidersIgnoring(filterData0, filterData1))
            return PxFilterFlag::eSUPPRESS;
    }
    pairFlags = PxPairFlags(((filterData0.word0 | filterData1.word0) >> 8) & 0xFFFF);
    if ((attributes0 | attributes1) & PxFilterObjectFlag::eTRIGGER)
        pairFlags |= PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    else
        pairFlags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    // One shape asks for continuous collision against the other's kind (static 1 / dynamic 2).
    const uint32_t continuous = ((filterData0.word2 >> 2) & filterData1.word2) | ((filterData1.word2 >> 2) & filterData0.word2);
    if (continuous & 16371u)
        pairFlags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_CCD_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// ---- scene

void CreatePhysicsScene(bool adaptiveForce)
{
    PhysicsModuleState& state = ModuleState();
    if (state.physics == nullptr)
        return;
    const PxTolerancesScale scale = state.physics->getTolerancesScale();
    PxSceneDesc desc(scale);
    desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    desc.filterShader = &PhysicsFilterShader;
    desc.meshContactMargin = 0.01f * scale.length;
    desc.frictionType = 0;
    desc.contactCorrelationDistance = 0.025f * scale.length;
    desc.bounceThresholdVelocity = 0.2f * scale.speed;
    desc.frictionOffsetThreshold = 0.04f * scale.length;
    desc.flags = adaptiveForce ? (PxSceneFlag::eENABLE_CCD | PxSceneFlag::eADAPTIVE_FORCE) : uint32_t(PxSceneFlag::eENABLE_CCD);
    desc.cpuDispatcher = &GetPhysicsDispatcher();
    desc.staticStructure = 1;
    desc.dynamicStructure = 1;
    desc.dynamicTreeRebuildRateHint = 100;
    desc.solverBatchSize = 128;
    desc.nbContactDataBlocks = 0;
    desc.maxNbContactDataBlocks = 65536;
    desc.contactReportStreamBufferSize = 8192;
    desc.ccdMaxPasses = 1;
    desc.wakeCounterResetValue = 0.4f;
    state.scene = state.physics->createScene(desc);
    if (state.scene == nullptr)
        return;
    RecreateControllerManager();
    state.scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
    // ReleasePhysicsScenes has let go of any cloth scene before.
    state.clothScene = nullptr;
    SetUpFixedMaterials(*state.physics);
    CreateVehicleRegistry();
}

void ReleasePhysicsScenes()
{
    PhysicsModuleState& state = ModuleState();
    ReleaseVehicleRegistry();
    if (state.scene != nullptr)
        state.scene->release();
    state.scene = nullptr;
    ReleaseClothScene();
}

void ReleaseClothScene()
{
    PhysicsModuleState& state = ModuleState();
    if (state.clothScene != nullptr)
    {
        // The cloths let go of their kit cloths first, so none keeps a pointer into the scene.
        state.clothScene->fetchResults(true);
        ReleaseClothsOfScene(*state.clothScene);
        state.clothScene->release();
    }
    state.clothScene = nullptr;
}

PxScene* GetClothScene()
{
    PhysicsModuleState& state = ModuleState();
    if (state.clothScene != nullptr || state.physics == nullptr)
        return state.clothScene;
    PxSceneDesc desc(state.physics->getTolerancesScale());
    desc.flags = 0;
    desc.cpuDispatcher = &GetPhysicsDispatcher();
    desc.filterShader = &PxDefaultSimulationFilterShader;
    state.clothScene = state.physics->createScene(desc);
    if (state.clothScene != nullptr)
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
        state.clothScene->setGravity(PxVec3(gravity.x, gravity.y, gravity.z));
    }
    return state.clothScene;
}

PxScene* FindClothScene()
{
    return ModuleState().clothScene;
}

// ---- class callbacks

void PhysicsManager::InitializePhysics()
{
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    // Installed before the kit exists; every query checks for the scene, so a failed start-up
    // answers no hit rather than reaching a missing scene.
    PhysXRaycast::Install();
    RegisterPhysicsInternalCalls();
    InstallCollisionHook(true);
    PhysicsModuleState& state = ModuleState();
    // Classes may be initialised more than once in a process (tools, tests): one kit at a time.
    if (state.foundation != nullptr)
        return;
    state.foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetPhysicsAllocator(), GetPhysicsErrorStream());
    if (state.foundation == nullptr)
        LogKitStartupError("Couldn't load physics");
    state.physics = state.foundation != nullptr
                        ? PxCreateBasePhysics(PX_PHYSICS_VERSION, *state.foundation, PxTolerancesScale(), false, nullptr)
                        : nullptr;
    if (state.physics == nullptr)
    {
        LogKitStartupError("Couldn't load physics");
        // The hooks check the kit themselves: the deferred collider messages still get logged.
        InstallPhysicsPlayerLoopHooks();
        GlobalCallbacks::Get().didUnloadScene.Register(&PhysicsManager::RecreateSceneIfEmpty);
        return;
    }
    PxRegisterArticulations(*state.physics);
    PxRegisterHeightFields(*state.physics);
    PxRegisterCloth(*state.physics);
    PxRegisterParticles(*state.physics);
    state.extensions = PxInitExtensions(*state.physics);
    if (!state.extensions)
        LogKitStartupError("PxInitExtensions failed!");
    PxCookingParams params(state.physics->getTolerancesScale());
    params.targetPlatform = 3;
    params.skinWidth = 0.025f * params.scale.length;
    params.areaTestEpsilon = 0.06f * params.scale.length * params.scale.length;
    params.suppressTriangleMeshRemapTable = false;
    params.buildTriangleAdjacencies = false;
    params.meshPreprocessParams = 0;
    params.meshWeldTolerance = 0.0f;
    params.meshCookingHint = 0;
    params.meshSizePerformanceTradeOff = 0.55f;
    state.cooking = PxCreateCooking(PX_PHYSICS_VERSION, *state.foundation, params);
    state.vehicles = state.physics != nullptr && PxInitVehicleSDK(*state.physics);
    CreatePhysicsScene(false);
    CreateControllerManager();
    InstallPhysicsPlayerLoopHooks();
    GlobalCallbacks::Get().didUnloadScene.Register(&PhysicsManager::RecreateSceneIfEmpty);
}

void PhysicsManager::CleanupPhysics()
{
    PhysXRaycast::Uninstall();
    PhysicsModuleState& state = ModuleState();
    GlobalCallbacks::Get().didUnloadScene.Unregister(&PhysicsManager::RecreateSceneIfEmpty);
    InstallCollisionHook(false);
    if (state.physics != nullptr)
    {
        // Joints let go of their kit joints while the bodies they wake still exist.
        std::vector<Object*> joints;
        FindObjectsOfType(Joint::kClassID, &joints, false);
        for (Object* joint : joints)
            static_cast<Joint*>(joint)->Cleanup();
        ReleaseControllerManager();
        ReleaseAllPhysicMaterials();
        if (state.scene != nullptr)
        {
            state.scene->fetchResults(true);
            state.scene->setSimulationEventCallback(nullptr, 0);
        }
        ReleasePhysicsScenes();
        if (state.cooking != nullptr)
            state.cooking->release();
        state.cooking = nullptr;
        if (state.extensions)
            PxCloseExtensions();
        state.extensions = false;
        if (state.vehicles)
            PxCloseVehicleSDK();
        state.vehicles = false;
        state.physics->release();
        state.physics = nullptr;
    }
    if (state.foundation != nullptr)
        state.foundation->release();
    state.foundation = nullptr;
    // Everything the kit was given has come back.
    assert(GetPhysicsAllocator().GetLiveCount() == 0);
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    PhysicsModuleState& state = ModuleState();
    if (state.physics == nullptr || state.scene == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
        manager->ClearTriggerStays();
    state.scene->fetchResults(true);
    if (state.scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC) != 0)
        return;
    if (state.scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC) != 0)
        return;
    ReleaseAllPhysicMaterials();
    state.scene->setSimulationEventCallback(nullptr, 0);
    ReleasePhysicsScenes();
    CreatePhysicsScene(manager != nullptr && manager->m_EnableAdaptiveForce);
    if (state.scene == nullptr)
        return;
    state.scene->setSimulationEventCallback(nullptr, 0);
    if (manager != nullptr)
        state.scene->setSimulationEventCallback(manager, 0);
    std::vector<Object*> materials;
    FindObjectsOfType(PhysicMaterial::kClassID, &materials, false);
    for (Object* material : materials)
        material->AfterLoad(0);
    if (manager != nullptr)
        manager->AfterLoad(0);
    // The cloths lost their kit cloths with the old cloth scene: the live ones are built again.
    std::vector<Object*> cloths;
    FindObjectsOfType(Cloth::kClassID, &cloths, false);
    for (Object* object : cloths)
    {
        auto* cloth = static_cast<Cloth*>(object);
        if (cloth->GetEnabled() && cloth->IsActive())
            cloth->Create();
    }
}

// ---- the manager

PhysicsManager::PhysicsManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(label), m_Reports(std::make_unique<PhysicsReports>())
{
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
    m_RaycastTouches.resize(kRaycastTouchCapacity);
    m_RaycastHits.reserve(kRaycastTouchCapacity);
    if (GetPhysicsSDK() == nullptr)
        return;
    SetDefaultMaterial();
    if (PxScene* scene = GetPhysicsScene())
    {
        scene->setSimulationEventCallback(nullptr, 0);
        scene->setSimulationEventCallback(this, 0);
    }
    std::vector<int32_t> colliders;
    FindAllDerivedClasses(kColliderClassID, colliders, true);
    m_ColliderClasses = colliders;
    m_RigidbodyClassPresent = ClassInfoById(kRigidbodyClassID) != nullptr;
}

PhysicsManager::~PhysicsManager()
{
    // Never leave the scene calling a freed manager.
    PxScene* scene = GetPhysicsScene();
    if (scene != nullptr && scene->getSimulationEventCallback(0) == this && !scene->isSimulating())
        scene->setSimulationEventCallback(nullptr, 0);
}

void PhysicsManager::PrepareForDestroy()
{
    while (m_PendingColliderMessages.IsLinked())
        m_PendingColliderMessages.next->Unlink();
    // The bodies outlive the manager at shutdown; leave none of them pointing into it.
    for (RigidbodyListNode& bucket : m_DepthBuckets)
        while (bucket.IsLinked())
            bucket.next->Unlink();
    while (m_InterpolationList.IsLinked())
        m_InterpolationList.next->Unlink();
    PxScene* scene = GetPhysicsScene();
    if (scene != nullptr && scene->getSimulationEventCallback(0) == this)
    {
        scene->fetchResults(true);
        scene->setSimulationEventCallback(nullptr, 0);
    }
    Super::PrepareForDestroy();
}

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    constexpr bool kReading = std::is_same_v<TransferFunction, StreamReadTransfer> ||
                              std::is_same_v<TransferFunction, StreamReadSwappedTransfer> ||
                              std::is_same_v<TransferFunction, SafeReadTransfer>;
    transfer.Transfer(m_Gravity, "m_Gravity", TransferMetaFlags(0x800));
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", TransferMetaFlags(0x800));
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", TransferMetaFlags(0x800));
    // Sleep threshold, contact offset and solver count take effect only through a live kit.
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    SInt32 solverIterations = m_SolverIterationCount;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", TransferMetaFlags(1));
    if constexpr (kReading)
    {
        if (GetPhysicsSDK() != nullptr)
        {
            m_SleepThreshold = sleepThreshold;
            m_SolverIterationCount = std::clamp<SInt32>(solverIterations, 1, 100);
        }
        if (contactOffset != m_DefaultContactOffset)
            SetDefaultContactOffset(contactOffset);
    }
}
ORVEX_IMPLEMENT_TRANSFER(PhysicsManager)

void PhysicsManager::AddToDepthBucket(int depth, RigidbodyListNode& node)
{
    if (depth >= kDepthBucketCount - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthBucketCount - 1;
    }
    if (depth < 0)
        depth = 0;
    node.InsertBefore(m_DepthBuckets[depth]);
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    // Written so that NaN is refused as well.
    if (!(offset > 0.0f))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

bool PhysicsManager::GetIgnoreCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        const std::string message = "layer numbers must be between 0 and " + std::to_string(kLayerCount - 1);
        ErrorString(message.c_str());
        return false;
    }
    // A stored matrix may be shorter than 32 words: a missing word lets everything collide.
    if (size_t(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[size_t(layer1)] & (1u << layer2)) == 0;
}

bool PhysicsManager::AreCollidersIgnoring(const PxFilterData& data0, const PxFilterData& data1) const
{
    // word1 carries the shape's collider; only the first one's list is searched.
    const auto* collider0 = reinterpret_cast<const Collider*>(data0.word1);
    const auto* collider1 = reinterpret_cast<const Collider*>(data1.word1);
    if (collider0 == nullptr || collider1 == nullptr)
        return false;
    return collider0->IsIgnoring(collider1);
}

void PhysicsManager::SetDefaultMaterial()
{
    m_DefaultMaterialObject = dynamic_cast<PhysicMaterial*>(PPtrDereference(m_DefaultMaterial.GetInstanceID()));
    if (m_DefaultMaterialObject != nullptr)
    {
        m_DefaultMaterialObject->ApplyToDefaultKitMaterial();
        return;
    }
    if (PxMaterial* material = GetDefaultKitMaterial())
    {
        material->setDynamicFriction(0.6f);
        material->setStaticFriction(0.6f);
        material->setRestitution(0.0f);
    }
}

void PhysicsManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (GetPhysicsSDK() == nullptr)
        return;
    if (PxScene* scene = GetPhysicsScene())
    {
        scene->setGravity(PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
        scene->setBounceThresholdVelocity(m_BounceThreshold);
    }
    if (GetPhysicsManagerPtr() != nullptr)
        SetDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (GetPhysicsSDK() == nullptr)
        return;
    m_BounceThreshold = 2.0f;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
    std::fill(m_LayerCollisionMatrix.begin(), m_LayerCollisionMatrix.end(), kAllLayers);
    m_SolverIterationCount = 6;
    ClearTriggerStays();
}


namespace
{
// The object model cannot see this class: this module provides the class table's line 55.
const bool s_PhysicsManagerProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{PhysicsManager::kClassID, &PhysicsManager::RegisterClass,
                                                     &PhysicsManager::InitializePhysics, nullptr,
                                                     &PhysicsManager::CleanupPhysics});
    return true;
}();

// The joints', constant forces' and character controllers' lines too, provided from
// here, a source every physics program links, so that no test program drops their registrations.
const bool s_PhysicsComponentsProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(Joint));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(FixedJoint));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(SpringJoint));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(HingeJoint));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(CharacterJoint));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ConfigurableJoint));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ConstantForce));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(Cloth));
    ProvideEngineClassRegistration(ClassRegistration{WheelCollider::kClassID, &WheelCollider::RegisterClass,
                                                     &WheelCollider::InitializeClass, nullptr, nullptr});
    ProvideEngineClassRegistration(ClassRegistration{CharacterController::kClassID, &CharacterController::RegisterClass,
                                                     &CharacterController::InitializeClass, nullptr, nullptr});
    return true;
}();
} // namespace
