#pragma once
// Rigidbody2D (class ID 50): makes its game object a moving body of the 2D world. While the game
// object is active it owns one library body (dynamic, or kinematic), pushes its settings into it,
// follows Transform moves and root motion, and keeps the poses the world's step writes back and
// interpolates. Angles are degrees on this side, radians in the library. Main thread only.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <vector>

class b2Body;
class Collider2D;
class GameObject;
class Rigidbody2D;
struct RootMotionData;

// A node of the world's intrusive rigidbody lists. Circular; an unlinked node points at itself,
// and a list is a sentinel node with no owner.
struct Rigidbody2DListNode
{
    Rigidbody2DListNode* next = this;
    Rigidbody2DListNode* prev = this;
    Rigidbody2D* owner = nullptr;

    Rigidbody2DListNode() = default;
    explicit Rigidbody2DListNode(Rigidbody2D* body) : owner(body) {}
    Rigidbody2DListNode(const Rigidbody2DListNode&) = delete;
    Rigidbody2DListNode& operator=(const Rigidbody2DListNode&) = delete;
    ~Rigidbody2DListNode() { Unlink(); }

    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        prev->next = next;
        next->prev = prev;
        next = prev = this;
    }
    // Appends this node at the end of the sentinel's list; unlinks it first.
    void InsertBefore(Rigidbody2DListNode& sentinel)
    {
        Unlink();
        next = &sentinel;
        prev = sentinel.prev;
        sentinel.prev->next = this;
        sentinel.prev = this;
    }
};

struct Pose2D
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

class Rigidbody2D : public Component
{
    ORVEX_OBJECT_CLASS(Rigidbody2D, Component, 50, false)
    ORVEX_DECLARE_TRANSFER
public:
    enum Interpolation : uint8_t
    {
        kInterpolateNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    enum SleepingMode : uint8_t
    {
        kNeverSleep = 0,
        kStartAwake = 1,
        kStartAsleep = 2,
    };

    Rigidbody2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;
    void PrepareForDestroy() override;

    // Class callbacks: the message handlers; nothing to clean up.
    static void InitializeClass();
    static void CleanupClass();

    // Creates the body when there is none (from the Transform's pose when the object is active).
    b2Body* CreateBody();
    b2Body* GetBody() const { return m_Body; }

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetLinearDrag(float drag);
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetGravityScale(float scale);
    float GetGravityScale() const { return m_GravityScale; }
    void SetFixedAngle(bool fixed);
    bool GetFixedAngle() const { return m_FixedAngle != 0; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic != 0; }
    void SetInterpolation(uint8_t interpolation);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetSleepingMode(uint8_t mode);
    uint8_t GetSleepingMode() const { return m_SleepingMode; }
    void SetCollisionDetection(uint8_t mode);
    uint8_t GetCollisionDetection() const { return m_CollisionDetection; }

    // Body state (neutral values without a body).
    bool IsSleeping() const;
    bool IsBodyActive() const;
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    // Degrees per second (the saved velocity while a target angle is held).
    float GetAngularVelocity() const;
    // Degrees per second.
    void SetAngularVelocity(float degreesPerSecond);

    // Mode 0 a force at the centre of mass, any other an impulse; dynamic bodies only.
    void AddForce(const Vector2f& force, int mode = 0);
    void AddRelativeForce(const Vector2f& force, int mode = 0);
    void AddTorque(float torque, int mode = 0);
    // Turns the body to the angle (radians) within the next fixed step.
    void SetTargetAngle(float target);

    // The world's step.
    void SavePreviousPose();
    void RestoreAngularMotion();
    void ResetBodyPose();
    void RecreateJoints();
    // Rebuilds the enabled colliders of the object and its active descendants (they move onto
    // this body).
    void RecreateAttachedColliders();
    // Appends each collider owning a fixture of the body once, by ascending instance ID (the same
    // order every run); the number appended.
    int GetAttachedColliders(std::vector<Collider2D*>& out) const;

    // Message handlers.
    void TransformChanged(int mask);
    void AnimatorMove(RootMotionData& motion);

    // What the world's step reads and writes.
    Rigidbody2DListNode& GetDepthNode() { return m_DepthNode; }
    Rigidbody2DListNode& GetInterpolationNode() { return m_InterpolationNode; }
    Pose2D& GetPreviousPose() { return m_PreviousPose; }
    Pose2D& GetLastTransformPose() { return m_LastTransformPose; }
    Pose2D& GetLastSimulatedPose() { return m_LastSimulatedPose; }
    bool IsWritingTransform() const { return m_WritingTransform != 0; }
    void SetWritingTransform(bool writing) { m_WritingTransform = writing ? 1 : 0; }
    bool IsPreviousPoseValid() const { return m_PreviousPoseValid != 0; }
    void SetPreviousPoseValid(bool valid) { m_PreviousPoseValid = valid ? 1 : 0; }
    bool IsHoldingTargetAngle() const { return m_TargetAngleHold != 0; }

private:
    // Tests write stored values that the setters would clamp.
    friend struct Rigidbody2DTestAccess;

    void ApplyMass();
    void DestroyBody();
    // Every joint on the body lets go of it (forget: the joints drop their reference angles).
    void DestroyAttachedJoints(bool forget);

    b2Body* m_Body = nullptr;
    Rigidbody2DListNode m_DepthNode{this};
    Rigidbody2DListNode m_InterpolationNode{this};
    Pose2D m_PreviousPose;
    Pose2D m_LastTransformPose;
    Pose2D m_LastSimulatedPose;
    float m_SavedAngularVelocity = 0.0f;
    uint8_t m_WritingTransform = 0;
    uint8_t m_PreviousPoseValid = 0;
    uint8_t m_TargetAngleHold = 0;

    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.0f;
    uint8_t m_FixedAngle = 0;
    uint8_t m_IsKinematic = 0;
    uint8_t m_Interpolate = 0;
    uint8_t m_SleepingMode = 1;
    uint8_t m_CollisionDetection = 0;
};

// The Rigidbody2D (exact class) of the game object when it is not the excluded one and the object
// is active, else the nearest such one up the parents; null when none.
Rigidbody2D* FindRigidbody2D(const GameObject* gameObject, const Rigidbody2D* excluded);
