#pragma once
// Joint2D (class ID 230, abstract) ties the Rigidbody2D of its game object to a second body: the
// connected Rigidbody2D, or the world's ground body when there is none. It owns at most one
// library joint, which exists while the component is enabled on an active object and is never
// changed in place: every change destroys it and builds a new one (ReCreate). AnchoredJoint2D
// (229, abstract) adds the two anchors every concrete joint uses. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class b2Body;
class b2Joint;
class Rigidbody2D;
struct b2JointDef;
struct b2Vec2;

class Joint2D : public Behaviour
{
    ORVEX_OBJECT_CLASS(Joint2D, Behaviour, 230, true)
    ORVEX_DECLARE_TRANSFER
public:
    Joint2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Joint2D() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    // Codes 1 and 2 destroy the joint forgetting what it held (the reference angle).
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Builds the library joint from the component's fields (each kind its own definition).
    virtual void CreateJoint() = 0;
    // Destroys the library joint when there is one; `forget` drops what a kind keeps across
    // rebuilds.
    virtual void DestroyJoint(bool forget);
    // Springs and suspensions: stiffness and damping from the current effective mass, before
    // each world step.
    virtual void UpdateSpring() {}

    // Destroys and, while enabled on an active object, builds the joint again.
    void ReCreate(bool forget);
    // The own body (created when needed); null without a Rigidbody2D.
    b2Body* GetBodyA();
    // The connected rigidbody's body (created when needed), else the ground body.
    b2Body* GetBodyB();
    // The common last step: bodies, user data and collide-connected filled in; refused (with a
    // warning) when both ends are one body; both bodies woken.
    void CreateFromDefinition(b2JointDef& def);

    b2Joint* GetJoint() const { return m_Joint; }
    // The world is going and takes the library joint with it.
    void ForgetJoint();
    // The connected Rigidbody2D, or null (the ground body).
    Rigidbody2D* GetConnectedRigidbody() const;
    void SetConnectedRigidbody(PPtr<Rigidbody2D> body) { m_ConnectedRigidBody = body; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetEnableCollision(bool enable) { m_EnableCollision = enable; }

    // Registers the stored field's former name.
    static void InitializeClass();
    static void CleanupClass() {}

protected:
    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_EnableCollision = false;
    b2Joint* m_Joint = nullptr;
};

class AnchoredJoint2D : public Joint2D
{
    ORVEX_OBJECT_CLASS(AnchoredJoint2D, Joint2D, 229, true)
    ORVEX_DECLARE_TRANSFER
public:
    AnchoredJoint2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnchoredJoint2D() override;

    void CheckConsistency() override;
    void Reset() override;

    // Stores the anchor; rebuilds a live joint.
    void SetAnchor(const Vector2f& anchor);
    void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }

protected:
    // The checks every kind makes before it builds (an active object with a Rigidbody2D, an
    // active connected object) and the anchors scaled by the lossy scales; false builds nothing.
    bool PrepareAnchors(b2Vec2& anchorA, b2Vec2& anchorB);

    Vector2f m_Anchor{0.0f, 0.0f};
    Vector2f m_ConnectedAnchor{0.0f, 0.0f};
};

// The records the concrete joints share, serialized by name.
struct JointMotor2D
{
    static const char* GetTypeString() { return "JointMotor2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 10000.0f;
};
struct JointAngleLimits2D
{
    static const char* GetTypeString() { return "JointAngleLimits2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 359.0f;
};
struct JointTranslationLimits2D
{
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;
};
struct JointSuspension2D
{
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90.0f;
};
