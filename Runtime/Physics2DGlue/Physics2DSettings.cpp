/*
 * Holds the project's 2D physics settings and brings the 2D module to life. Static initializers
 * hand the class registrations and the module's registration function to the engine; later
 * callbacks create and destroy the Physics2DManager. Setting values are loaded or reset in the
 * object, then ApplyTunables copies them, angles turned into radians, into one shared record that
 * GetPhysics2DTunables exposes, and ApplyGravity passes gravity to the world. A changed field has
 * no effect on that record until ApplyTunables runs again.
 */
#include "Runtime/Physics2DGlue/Physics2DSettings.h"

#include <typeinfo>

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/CircleCollider2D.h"
#include "Runtime/Physics2DGlue/Collision2DToScript.h"
#include "Runtime/Physics2DGlue/EdgeCollider2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DScriptCalls.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/PhysicsMaterial2D.h"
#include "Runtime/Physics2DGlue/PolygonCollider2D.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/Physics2DGlue/AnchoredJoints2D.h"
#include "Runtime/Physics2DGlue/ConstantForce2D.h"
#include "Runtime/Physics2DGlue/Effectors2D.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Physics2DSettings)

namespace
{
constexpr UInt32 kAllLayers = 0xFFFFFFFFu;
using Box2DAdapter::kDegreesToRadians;

// One record for the whole program, not one per settings object: the object that ran ApplyTunables
// last decides its values, and constructing one is enough to do so.
Physics2DTunables s_Tunables;

// Lower bound first, so a value below it becomes the bound; otherwise capped at the upper one.
float ClampSetting(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    return std::min(value, upper);
}

// The object model cannot see these classes: this module provides the class table's lines 19, 50
// and 62.
const bool s_Physics2DClassesProvided = [] {
    // The bool exists only to make this lambda run during static initialization; its value carries
    // no information.
    ProvideEngineClassRegistration(ClassRegistration{Physics2DSettings::kClassID, &Physics2DSettings::RegisterClass,
                                                     &Physics2DSettings::InitializeClass, nullptr,
                                                     &Physics2DSettings::CleanupClass});
    ProvideEngineClassRegistration(ClassRegistration{Rigidbody2D::kClassID, &Rigidbody2D::RegisterClass,
                                                     &Rigidbody2D::InitializeClass, nullptr,
                                                     &Rigidbody2D::CleanupClass});
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(PhysicsMaterial2D));
    RegisterCollider2DClasses();
    RegisterJoint2DClasses();
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(PhysicsUpdateBehaviour2D));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ConstantForce2D));
    RegisterEffector2DClasses();
    return true;
}();

// Fills the module's entry in the per-module callback list, where this module has no work to do.
void EmptyPhysics2DModuleFunction() {}
} // namespace

void RegisterCollider2DClasses()
{
    ProvideEngineClassRegistration(ClassRegistration{Collider2D::kClassID, &Collider2D::RegisterClass,
                                                     &Collider2D::InitializeClass, nullptr, &Collider2D::CleanupClass});
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(BoxCollider2D));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(CircleCollider2D));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(EdgeCollider2D));
    // The polygon collider has an initialize step but no cleanup one, so its registration is
    // written out with a null in the last place.
    ProvideEngineClassRegistration(ClassRegistration{PolygonCollider2D::kClassID, &PolygonCollider2D::RegisterClass,
                                                     &PolygonCollider2D::InitializeClass, nullptr, nullptr});
}

namespace
{

// Only the name and the function's address are handed over here; the callbacks are registered when
// RegisterPhysics2DModule is called.
const bool s_Physics2DModuleProvided = ProvideStaticModuleRegistration("Physics2D", &RegisterPhysics2DModule);
} // namespace

// The reference is to the live record, so a caller that keeps it sees the values of later
// ApplyTunables calls.
const Physics2DTunables& GetPhysics2DTunables()
{
    return s_Tunables;
}

// Defaults are applied at once, so the shared tunables and the 32 matrix rows are usable before
// any data is loaded.
Physics2DSettings::Physics2DSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(label)
{
    ResetScalars();
    ApplyTunables();
    NormalizeLayerMatrix();
}

Physics2DSettings::~Physics2DSettings() = default;

// One function serves reading and writing. The order of the calls is the order of the fields in
// streamed data and the strings are their stored names, so moving or renaming a line breaks
// existing data unless a rename is registered.
template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", TransferMetaFlags(0x200000));
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    // The three flags before this are single bytes; the padding brings the stream back to an
    // aligned position for the matrix.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", TransferMetaFlags(1));
    // Only the reading transfers may repair the matrix; a writing one stores it as it stands.
    constexpr bool kReading = std::is_same_v<TransferFunction, StreamReadTransfer> ||
                              std::is_same_v<TransferFunction, StreamReadSwappedTransfer> ||
                              std::is_same_v<TransferFunction, SafeReadTransfer>;
    if constexpr (kReading)
        NormalizeLayerMatrix();
}
ORVEX_IMPLEMENT_TRANSFER(Physics2DSettings)

void Physics2DSettings::NormalizeLayerMatrix()
{
    // Cuts a longer matrix to 32 rows and fills missing ones with set bits, so new layers collide
    // with everything: with 8 stored rows, rows 8 to 31 become 0xFFFFFFFF and the first 8 are
    // kept.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
}

// Sets the plain values only; the default material and the layer matrix are left alone. The
// maximum angular correction, maximum rotation speed and angular sleep tolerance are in degrees
// here, and ApplyTunables converts them.
void Physics2DSettings::ResetScalars()
{
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    ResetScalars();
    ApplyTunables();
    NormalizeLayerMatrix();
}

void Physics2DSettings::AfterLoad(int)
{
    // A matrix set from code may have any length too.
    NormalizeLayerMatrix();
    // Loaded gravity reaches an existing world here; without this call the world would go on with
    // its former value.
    ApplyGravity();
    ApplyTunables();
}

// Brings the fields into range without touching the shared tunables, which get the corrected
// values at the next ApplyTunables. Zero iterations become 1 and a zero threshold becomes 0.0001,
// so the time to sleep and the tolerances stay above zero.
void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_VelocityIterations = std::max<int32_t>(m_VelocityIterations, 1);
    m_PositionIterations = std::max<int32_t>(m_PositionIterations, 1);
    constexpr float kLow = 0.0001f;
    constexpr float kHigh = 1000000.0f;
    m_VelocityThreshold = ClampSetting(m_VelocityThreshold, kLow, kHigh);
    m_MaxLinearCorrection = ClampSetting(m_MaxLinearCorrection, kLow, kHigh);
    m_MaxAngularCorrection = ClampSetting(m_MaxAngularCorrection, kLow, kHigh);
    m_MaxTranslationSpeed = ClampSetting(m_MaxTranslationSpeed, kLow, kHigh);
    m_MaxRotationSpeed = ClampSetting(m_MaxRotationSpeed, kLow, kHigh);
    // The only value capped at 1 instead of 1000000; ApplyTunables passes it on as the polygon
    // radius.
    m_MinPenetrationForPenalty = ClampSetting(m_MinPenetrationForPenalty, kLow, 1.0f);
    m_BaumgarteScale = ClampSetting(m_BaumgarteScale, kLow, kHigh);
    m_BaumgarteTimeOfImpactScale = ClampSetting(m_BaumgarteTimeOfImpactScale, kLow, kHigh);
    m_TimeToSleep = ClampSetting(m_TimeToSleep, kLow, kHigh);
    m_LinearSleepTolerance = ClampSetting(m_LinearSleepTolerance, kLow, kHigh);
    m_AngularSleepTolerance = ClampSetting(m_AngularSleepTolerance, kLow, kHigh);
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    // Besides guarding the row index, this keeps the shift below defined: shifting a 32-bit value
    // by a negative count or by 32 and more is undefined. A bad layer logs an error and answers
    // false, meaning the pair is not ignored.
    if (layer1 < 0 || layer2 < 0 || layer1 >= kLayerCount || layer2 >= kLayerCount)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                      kLayerCount - 1);
        ErrorString(message);
        return false;
    }
    // Every load and reset leaves 32 rows; a shorter matrix set meanwhile lets the pair collide.
    if (size_t(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // A set bit means the layers collide, a clear one that they ignore each other: row 3 holding
    // 0xFFFFFFDF has bit 5 clear, so (3, 5) gives true. Only the row of layer1 is read, so both
    // orders agree only if the matrix is symmetric.
    return (m_LayerCollisionMatrix[size_t(layer1)] & (1u << layer2)) == 0;
}

void Physics2DSettings::ApplyGravity()
{
    b2World* world = GetWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // Zero gravity gives a resting body no reason to move, so sleepers are left asleep.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    // Box2D does not integrate sleeping bodies, so one at rest would ignore the new gravity until
    // something else woke it. Static and kinematic bodies and those with zero gravity scale do not
    // respond to gravity and are skipped.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            Box2DAdapter::WakeIfAsleep(*body);
}

// Copies the settings into the shared record in the solver's form. Angles become radians, so 8
// degrees is stored as about 0.1396, and squared limits are stored next to the plain ones, so 100
// goes with 10000. A limit and its square must change together.
void Physics2DSettings::ApplyTunables()
{
    Physics2DTunables& t = s_Tunables;
    t.polygonRadius = m_MinPenetrationForPenalty;
    t.velocityThreshold = m_VelocityThreshold;
    t.maxLinearCorrection = m_MaxLinearCorrection;
    t.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    t.maxTranslation = m_MaxTranslationSpeed;
    t.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    t.maxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    t.maxRotationSquared = t.maxRotation * t.maxRotation;
    t.baumgarte = m_BaumgarteScale;
    t.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    t.timeToSleep = m_TimeToSleep;
    t.linearSleepTolerance = m_LinearSleepTolerance;
    t.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
    // The one tunable existing fixtures carry.
    if (b2World* world = GetWorld())
        Box2DAdapter::ApplyRestitutionThreshold(*world);
}

void Physics2DSettings::InitializeClass()
{
    // Data saved under the former field name is read into m_ChangeStopsCallbacks.
    RegisterFieldRename("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    CallbackArray<>& unload = GlobalCallbacks::Get().didUnloadScene;
    // The check keeps a repeated initialization from registering the callback twice; after it, a
    // false result from Register means there was no room.
    if (!unload.IsRegistered(&RecreateWorldIfEmpty) && !unload.Register(&RecreateWorldIfEmpty))
        ErrorString("Physics2D: the scene-unload callback list is full; the 2D world is not re-created after a level load");
    RegisterPhysics2DInternalCalls();
    InitPhysics2D();
}

void Physics2DSettings::CleanupClass()
{
    // Removed before the shutdown, so a later scene unload cannot call RecreateWorldIfEmpty after
    // the 2D world is gone.
    GlobalCallbacks::Get().didUnloadScene.Unregister(&RecreateWorldIfEmpty);
    ShutdownPhysics2D();
}

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    // In programs without this class's line, slot 16 may hold a placeholder of class ID 19. The
    // class is final, so its exact type decides: queries and contact reports ask for every hit
    // and pair, and a cast through the bases costs more than the comparison.
    Object* manager = ManagerPtrByIndex(kManagerIndexPhysics2DSettings);
    // The null test must come first, because typeid on a dereferenced null pointer throws. The
    // exact comparison would reject a derived class, so it depends on the class staying final.
    return manager != nullptr && typeid(*manager) == typeid(Physics2DSettings) ? static_cast<Physics2DSettings*>(manager)
                                                                               : nullptr;
}

// ---- the module

void CreatePhysics2DModule()
{
    // One object fills both slots, the engine's module interface and the world code's manager;
    // DestroyPhysics2DModule has to clear both.
    auto* module = ORVEX_NEW(Physics2DManager, kMemPhysics2D);
    SetPhysics2DModule(module);
    SetWorldModule(module);
    InstallCollision2DHook(true);
}

void DestroyPhysics2DModule()
{
    auto* module = static_cast<Physics2DManager*>(GetPhysics2DModule());
    // The world's slot is cleared only if it still holds this module, and before the deletion, so
    // GetPhysics2DManager does not return a destroyed object.
    if (module != nullptr && GetPhysics2DManager() == module)
        SetWorldModule(nullptr);
    if (module != nullptr)
        ORVEX_DELETE(module, kMemPhysics2D);
    // Runs without a module as well, so a second call finds an empty slot and deletes nothing.
    SetPhysics2DModule(nullptr);
    InstallCollision2DHook(false);
}

// Nothing is created here: the manager is made when the initialize list runs and destroyed when
// the cleanup list does. Each registration is tried independently, so a full start-up list does
// not prevent the cleanup entry.
void RegisterPhysics2DModule()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    // A full list would leave the hooks without a module: say so, and they do nothing.
    if (!table.initialize.Register(&CreatePhysics2DModule))
        ErrorString("Physics2D: the module start-up list is full; the 2D physics module is not created");
    table.perModule.Register(&EmptyPhysics2DModuleFunction);
    if (!table.cleanup.Register(&DestroyPhysics2DModule))
        ErrorString("Physics2D: the module shut-down list is full; the 2D physics module is not destroyed");
}
