#pragma once
// CharacterController (class ID 143): a collider moved by displacement instead of forces. It owns
// one kit capsule controller (an upright capsule on a kinematic actor of its own, made through the
// controller manager over the physics scene), places its Transform where the kit controller ends
// up after each move and sends "OnControllerColliderHit" for every shape or controller the move
// touched. Root motion moves it (the "OnAnimatorMoveBuiltin" handler), with gravity accumulated
// between moves. Main thread only.

#include "Platform/PhysicsKit/PxQuery.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class PxController;
class PxControllerManager;
struct RootMotionData;

class CharacterController;

// The pre-filter of a controller's moves: its own shape, layers the matrix separates, ignored
// colliders and colliders of its own hierarchy are passed through.
class ControllerContactFilter : public PxQueryFilterCallback
{
public:
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                   const PxRigidActor* actor, PxHitFlags& queryFlags) override;
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override
    {
        return PxQueryHitType::eBLOCK;
    }
    PxShape* m_Shape = nullptr;
};

class CharacterController : public Collider
{
    ORVEX_OBJECT_CLASS(CharacterController, Collider, 143, false)
    ORVEX_DECLARE_TRANSFER
public:
    CharacterController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CharacterController() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    // Radius and height from the renderer's local bounds (else 0.5 and 2).
    void ResetWithContext() override;
    // Always false: a true request is refused with an error.
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    // Scale: the kit capsule's size; position: a teleport (vertical speed 0). Rotation does nothing.
    void TransformChanged(int changeMask) override;

    // Moves by the world-space motion; answers the kit's collision flags (0 without a controller).
    int Move(const Vector3f& motion);
    // Root motion plus gravity, while enabled.
    void AnimatorMove(RootMotionData& motion);
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void SetDetectCollisions(bool detect) { m_DetectCollisions = detect ? 1 : 0; }
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetStepOffset() const { return m_StepOffset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    void SetVerticalSpeed(float speed) { m_VerticalSpeed = speed; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetCollisionFlags() const { return m_CollisionFlags; }
    PxController* GetKitController() const { return m_Controller; }

    // Radius (at least 1e-5) and kit height (the cylinder part, at least 1e-5) under the Transform's scale.
    void GetScaledRadiusAndHeight(float& radius, float& height) const;
    Vector3f GetWorldCenter() const;

    // Class callback: the "OnAnimatorMoveBuiltin" handler.
    static void InitializeClass();

private:
    void ApplyScaledSize();

    PxController* m_Controller = nullptr;
    ControllerContactFilter m_ContactFilter;
    float m_MinMoveDistance = 0.001f;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    uint8_t m_DetectCollisions = 1;
    float m_VerticalSpeed = 0.0f;
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    int32_t m_CollisionFlags = 0;
    double m_LastMoveTime = 0.0;
    // Set while the move places the Transform: that change is not a teleport.
    bool m_PlacingTransform = false;
};

// The managed "ControllerColliderHit" as the physics layer writes it (after the object header).
struct ScriptingControllerColliderHitFields
{
    void* controller;
    void* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
    int32_t push;
};

// The kit controller manager over the physics scene: made at physics start-up, made again over
// each new scene, released at shutdown.
void CreateControllerManager();
void RecreateControllerManager();
void ReleaseControllerManager();
PxControllerManager* GetControllerManager();
