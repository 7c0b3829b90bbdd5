/*
 * Builds Box2D joints from the stored settings of five joint components. In each, Transfer moves
 * the settings to and from stored data, CheckConsistency clamps them, Reset restores the defaults,
 * and CreateJoint fills a Box2D definition and hands it to CreateFromDefinition, stopping early if
 * PrepareAnchors fails. Angles are kept in degrees and turned into radians only for the
 * definition. The hinge and the slider hold their reference angle while the joint is destroyed and
 * built again. The spring and the wheel set their stiffness through UpdateSpring after the joint
 * exists, and add themselves to the manager.
 */
#include "Runtime/Physics2DGlue/AnchoredJoints2D.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>

// A further joint class needs a line here, an ORVEX_IMPLEMENT_TRANSFER after its Transfer and an
// entry in RegisterJoint2DClasses.
ORVEX_IMPLEMENT_OBJECT_CLASS(SpringJoint2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(DistanceJoint2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(HingeJoint2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(SliderJoint2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(WheelJoint2D)

namespace
{
using Box2DAdapter::kDegreesToRadians;
// Common limit for distances, speeds, forces, frequencies and angles. It also turns an infinite
// value into a finite one before Box2D gets it.
constexpr float kJointRange = 1000000.0f;

// The lower bound is tested first: with bounds 0 and 1, -5 gives 0 and 7 gives 1.
float JointClamp(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    return std::min(value, upper);
}

// The speed may be negative, as its sign gives the direction of turning; the force is a maximum
// and can't go below zero.
void ClampMotor(JointMotor2D& motor)
{
    motor.m_MotorSpeed = JointClamp(motor.m_MotorSpeed, -kJointRange, kJointRange);
    motor.m_MaximumMotorForce = JointClamp(motor.m_MaximumMotorForce, 0.0f, kJointRange);
}

// Rod or rope: 2.4 has one distance joint with a length range.
void FillDistance(b2DistanceJointDef& def, float length, float minLength, float maxLength)
{
    def.length = length;
    def.minLength = minLength;
    def.maxLength = maxLength;
    // No spring between the two lengths, so the joint acts only at its limits. A spring joint gets
    // its stiffness afterwards, from UpdateSpring.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
}

// The angle between the bodies that the joint counts as zero, in radians. A held angle wins;
// otherwise it is B's angle minus A's at this moment, with a missing body counted as 0. With A at
// 0.2 and B at 0.5 the result is 0.3.
float ReferenceAngleOf(Joint2D& joint, bool held, float heldAngle)
{
    if (held)
        return heldAngle;
    b2Body* a = joint.GetBodyA();
    b2Body* b = joint.GetBodyB();
    return (b != nullptr ? b->GetAngle() : 0.0f) - (a != nullptr ? a->GetAngle() : 0.0f);
}
} // namespace

// The names and the order of the fields make up the stored format, here and in the Transfer
// methods below. Changing either one changes what existing data is read as.
template <class TransferFunction> void JointMotor2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
    transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
}
template <class TransferFunction> void JointAngleLimits2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_LowerAngle, "m_LowerAngle");
    transfer.Transfer(m_UpperAngle, "m_UpperAngle");
}
template <class TransferFunction> void JointTranslationLimits2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
    transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
}
template <class TransferFunction> void JointSuspension2D::Transfer(TransferFunction& transfer)
{
    // Version 2 stores an angle where version 1 stored an axis, and the test further down depends
    // on this number.
    transfer.SetVersion(2);
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    // Decided at compile time, so the version test exists only in the reader that can meet older
    // data.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionAtMost(1))
        {
            // The first form stored the axis itself.
            Vector2f axis(0.0f, 0.0f);
            transfer.Transfer(axis, "m_LocalAxis");
            // An axis of (0, 1) becomes 90 degrees: atan2 gives 1.5708, and 1.5708 x 0.5 /
            // 3.1415927 x 360 = 90. An axis with an infinite or NaN part can't give a useful
            // direction and falls back to the same 90.
            if (std::isfinite(axis.x) && std::isfinite(axis.y))
                m_Angle = std::atan2(axis.y, axis.x) * 0.5f / 3.1415927f * 360.0f;
            else
                m_Angle = 90.0f;
            // Older data has no m_Angle, so the read below must not follow the converted value.
            return;
        }
    }
    transfer.Transfer(m_Angle, "m_Angle");
}

// ---- SpringJoint2D

SpringJoint2D::SpringJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
SpringJoint2D::~SpringJoint2D() = default;

template <class TransferFunction> void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}
ORVEX_IMPLEMENT_TRANSFER(SpringJoint2D)

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A joint length of zero is never kept: a stored 0 becomes 0.005.
    m_Distance = JointClamp(m_Distance, 0.005f, kJointRange);
    m_DampingRatio = JointClamp(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = JointClamp(m_Frequency, 0.0f, kJointRange);
}

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    // With a frequency above zero, a new component starts as a soft spring and not as a rod.
    m_Frequency = 1.0f;
}

void SpringJoint2D::CreateJoint()
{
    b2DistanceJointDef def;
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB))
        return;
    // For a spring the length may be anything, and the stiffness alone pulls it towards
    // m_Distance. At frequency 0 both limits equal the distance, which makes a rigid rod.
    if (m_Frequency > 0.0f)
        FillDistance(def, m_Distance, 0.0f, FLT_MAX);
    else
        FillDistance(def, m_Distance, m_Distance, m_Distance);
    CreateFromDefinition(def);
    // The stiffness is applied to a finished joint, so this has to follow CreateFromDefinition,
    // which may leave m_Joint null. A rod has no spring to update and isn't added to the manager.
    if (m_Joint != nullptr && m_Frequency > 0.0f)
    {
        UpdateSpring();
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->AddSpringJoint(*this);
    }
}

// Has no effect before the joint exists or at frequency 0, so a rod isn't given a stiffness by
// mistake. The cast holds because CreateJoint makes nothing but distance joints.
void SpringJoint2D::UpdateSpring()
{
    if (m_Joint != nullptr && m_Frequency > 0.0f)
        Box2DAdapter::ApplySpringFrequency(*static_cast<b2DistanceJoint*>(m_Joint), m_Frequency, m_DampingRatio);
}

// ---- DistanceJoint2D

DistanceJoint2D::DistanceJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
DistanceJoint2D::~DistanceJoint2D() = default;

template <class TransferFunction> void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    // Pads after the one-byte flag, so that whatever is stored next starts on an aligned offset.
    // The other classes do the same after their flags.
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(DistanceJoint2D)

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = JointClamp(m_Distance, 0.005f, kJointRange);
}

void DistanceJoint2D::Reset()
{
    Super::Reset();
    // A new component is a rod of length 1; the rope has to be asked for through
    // m_MaxDistanceOnly.
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CreateJoint()
{
    b2DistanceJointDef def;
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB))
        return;
    // A rope is a slack distance joint: as close as they like, never farther than the distance.
    if (m_MaxDistanceOnly)
        FillDistance(def, m_Distance, 0.0f, m_Distance);
    else
        FillDistance(def, m_Distance, m_Distance, m_Distance);
    CreateFromDefinition(def);
}

// ---- HingeJoint2D

HingeJoint2D::HingeJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
HingeJoint2D::~HingeJoint2D() = default;

template <class TransferFunction> void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}
ORVEX_IMPLEMENT_TRANSFER(HingeJoint2D)

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor(m_Motor);
    // The two limits are clamped separately and may still be the wrong way round afterwards.
    // CreateJoint puts them in order, in the definition only, so the stored pair stays as it was
    // entered.
    m_AngleLimits.m_LowerAngle = JointClamp(m_AngleLimits.m_LowerAngle, -kJointRange, kJointRange);
    m_AngleLimits.m_UpperAngle = JointClamp(m_AngleLimits.m_UpperAngle, -kJointRange, kJointRange);
}

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

void HingeJoint2D::CreateJoint()
{
    b2RevoluteJointDef def;
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB))
        return;
    def.enableMotor = m_UseMotor;
    // Degrees per second to radians per second: 90 becomes about 1.5708.
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.enableLimit = m_UseLimits;
    def.lowerAngle = m_AngleLimits.m_LowerAngle * kDegreesToRadians;
    def.upperAngle = m_AngleLimits.m_UpperAngle * kDegreesToRadians;
    // Box2D expects the lower limit not to exceed the upper one. Stored limits of 30 and -10 give
    // a range from -10 to 30 degrees.
    if (def.lowerAngle > def.upperAngle)
        std::swap(def.lowerAngle, def.upperAngle);
    // The limits are measured from this angle. Taking it from the current pose at each rebuild
    // would shift them by however far the hinge had turned.
    def.referenceAngle = ReferenceAngleOf(*this, m_ReferenceAngleHeld, m_HeldReferenceAngle);
    CreateFromDefinition(def);
}

// Keeps the reference angle for the next CreateJoint, unless forget is true, in which case the
// next joint takes the pose of that time as its zero. If there is no joint and forget is false, an
// angle held earlier stays held.
void HingeJoint2D::DestroyJoint(bool forget)
{
    if (forget)
        m_ReferenceAngleHeld = false;
    else if (m_Joint != nullptr)
    {
        // Read before the base class destroys the joint, since the angle can't be asked for after
        // that.
        m_HeldReferenceAngle = static_cast<b2RevoluteJoint*>(m_Joint)->GetReferenceAngle();
        m_ReferenceAngleHeld = true;
    }
    Joint2D::DestroyJoint(forget);
}

// ---- SliderJoint2D

SliderJoint2D::SliderJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
SliderJoint2D::~SliderJoint2D() = default;

template <class TransferFunction> void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Angle, "m_Angle");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    // Runs after m_Angle has been read, as it corrects that value: an old 0 becomes 90, an axis of
    // (0, 1). Data written again carries version 2, so the 90 isn't added twice.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // The first form measured the angle from body A's y axis.
        if (transfer.IsVersionAtMost(1))
            m_Angle += 90.0f;
    }
}
ORVEX_IMPLEMENT_TRANSFER(SliderJoint2D)

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor(m_Motor);
    JointTranslationLimits2D& limits = m_TranslationLimits;
    limits.m_LowerTranslation = JointClamp(limits.m_LowerTranslation, -kJointRange, kJointRange);
    limits.m_UpperTranslation = JointClamp(limits.m_UpperTranslation, -kJointRange, kJointRange);
    // Reversed limits close up at the lower one instead of being swapped: 3 and 1 become 3 and 3.
    // This differs from the hinge, which keeps the pair as entered.
    if (limits.m_UpperTranslation < limits.m_LowerTranslation)
        limits.m_UpperTranslation = limits.m_LowerTranslation;
    m_Angle = JointClamp(m_Angle, -kJointRange, kJointRange);
    AnchoredJoint2D::CheckConsistency();
}

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0f;
    m_Motor = JointMotor2D();
    m_TranslationLimits = JointTranslationLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

void SliderJoint2D::CreateJoint()
{
    b2PrismaticJointDef def;
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB))
        return;
    const float angle = m_Angle * kDegreesToRadians;
    // A unit vector in body A's frame, so the axis turns with that body: 0 degrees gives (1, 0)
    // and 90 gives (0, 1).
    def.localAxisA.Set(std::cos(angle), std::sin(angle));
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    def.enableLimit = m_UseLimits;
    def.lowerTranslation = m_TranslationLimits.m_LowerTranslation;
    def.upperTranslation = m_TranslationLimits.m_UpperTranslation;
    // CheckConsistency already leaves the limits in order; this covers values changed since it
    // last ran.
    if (def.lowerTranslation > def.upperTranslation)
        std::swap(def.lowerTranslation, def.upperTranslation);
    // A slider doesn't let its bodies turn against each other, so this is the angle they are
    // locked at. Holding it over a rebuild keeps a small drift from becoming the new locked angle.
    def.referenceAngle = ReferenceAngleOf(*this, m_ReferenceAngleHeld, m_HeldReferenceAngle);
    CreateFromDefinition(def);
}

// Works as in the hinge: the angle is saved from the live joint first, and the base class destroys
// it last.
void SliderJoint2D::DestroyJoint(bool forget)
{
    if (forget)
        m_ReferenceAngleHeld = false;
    else if (m_Joint != nullptr)
    {
        m_HeldReferenceAngle = static_cast<b2PrismaticJoint*>(m_Joint)->GetReferenceAngle();
        m_ReferenceAngleHeld = true;
    }
    Joint2D::DestroyJoint(forget);
}

// ---- WheelJoint2D

WheelJoint2D::WheelJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
WheelJoint2D::~WheelJoint2D() = default;

template <class TransferFunction> void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}
ORVEX_IMPLEMENT_TRANSFER(WheelJoint2D)

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor(m_Motor);
    // A damping ratio of 1 is critical damping, the most that is allowed here; 0 lets the
    // suspension swing without loss.
    m_Suspension.m_DampingRatio = JointClamp(m_Suspension.m_DampingRatio, 0.0f, 1.0f);
    m_Suspension.m_Frequency = JointClamp(m_Suspension.m_Frequency, 0.0f, kJointRange);
    m_Suspension.m_Angle = JointClamp(m_Suspension.m_Angle, -kJointRange, kJointRange);
}

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_Motor = JointMotor2D();
    m_UseMotor = false;
}

void WheelJoint2D::CreateJoint()
{
    // A wheel is built only between two bodies. The other joints in this file don't test for a
    // connected body themselves.
    if (GetConnectedRigidbody() == nullptr)
        return;
    b2WheelJointDef def;
    if (!PrepareAnchors(def.localAnchorA, def.localAnchorB))
        return;
    // The suspension's direction in body A's frame, in radians: 90 / 360 x 2 x 3.1415927 is about
    // 1.5708, which points the axis along y.
    const float angle = (m_Suspension.m_Angle / 360.0f) * 2.0f * 3.1415927f;
    def.localAxisA.Set(std::cos(angle), std::sin(angle));
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    CreateFromDefinition(def);
    // Unlike the spring joint, the wheel is updated and added to the manager at any frequency, 0
    // included.
    if (m_Joint != nullptr)
    {
        UpdateSpring();
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->AddSpringJoint(*this);
    }
}

// Passes the stored frequency and damping to the live joint, so it can be called again after
// either changes without building the joint anew. Before the joint exists it does nothing.
void WheelJoint2D::UpdateSpring()
{
    if (m_Joint != nullptr)
        Box2DAdapter::ApplySuspensionFrequency(*static_cast<b2WheelJoint*>(m_Joint), m_Suspension.m_Frequency,
                                               m_Suspension.m_DampingRatio);
}

// Makes the joint classes known to the engine, from the bases to the classes built on them.
void RegisterJoint2DClasses()
{
    // Joint2D's record is written out by hand because it holds a null where the macro isn't used
    // to fill the fields; the others go through ORVEX_CLASS_REGISTRATION.
    ProvideEngineClassRegistration(ClassRegistration{Joint2D::kClassID, &Joint2D::RegisterClass,
                                                     &Joint2D::InitializeClass, nullptr, &Joint2D::CleanupClass});
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AnchoredJoint2D));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(SpringJoint2D));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(DistanceJoint2D));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(HingeJoint2D));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(SliderJoint2D));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(WheelJoint2D));
}
