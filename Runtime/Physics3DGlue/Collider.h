#pragma once
// Collider (class ID 56, abstract): the base of every collision shape component. It owns one kit
// shape and decides where it lives: on the actor of the nearest Rigidbody on its game object or
// above it, else on a static actor of its own. It writes the shape's material, flags and filter
// data and keeps the shape in step with activation, layer, transform and message interest.
// Subclasses only build their geometry (Create, ScaleChanged). Main thread only.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class Matrix4x4f;
class PhysicMaterial;
class PxMaterial;
class PxRigidActor;
class PxShape;
class Rigidbody;
class Transform;
struct PxGeometryHolder;
struct PxTransform;

class Collider : public Component
{
    ORVEX_OBJECT_CLASS(Collider, Component, 56, true)
    ORVEX_DECLARE_TRANSFER
public:
    // Transform-change bits the colliders read.
    static constexpr int kPositionChanged = 1;
    static constexpr int kRotationChanged = 2;
    static constexpr int kScaleChanged = 8;
    static constexpr int kParentChanged = 0x20;
    static constexpr int kCenterChanged = int(0x80000000u);

    // Shape flag sets and filter words (see CreateShape).
    static constexpr uint8_t kShapeFlagsDefault = 0x0B;
    static constexpr uint32_t kReportStay = 0x21C00;
    static constexpr uint32_t kReportEnterExit = 0x21400;
    static constexpr uint32_t kWord2Static = 1;
    static constexpr uint32_t kWord2Dynamic = 2;
    static constexpr uint32_t kWord2ContinuousStatic = 4;
    static constexpr uint32_t kWord2ContinuousDynamic = 8;
    static constexpr uint32_t kWord2CollisionsDisabled = 0x10;

    Collider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Collider() override;

    // Object / Component.
    void AfterLoad(int mode) override;
    void SetMessageInterest(int supportedMessages) override;
    // Releases the shape and takes this collider out of the ignore lists of the others.
    void Deactivate(int mode) override;
    void PrepareForDestroy() override;

    // The collider's own virtual operations.
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    // The Rigidbody owning the shape's actor; null for a static actor or without a shape.
    virtual Rigidbody* GetActorData() const;
    // World bounds of the shape; without one the transform position with zero extents.
    virtual AABB GetBounds();
    // Builds the geometry for the current scale and calls FinalizeCreate; `ignore` is skipped
    // when looking for the owning Rigidbody.
    virtual void Create(Rigidbody* ignore) = 0;
    // Rebuilds the geometry for the current scale and sets it on the shape.
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    // With a shape: Cleanup, then Create(null).
    virtual void ReCreate();
    virtual PxShape* CreateShapeIfNeeded();
    // Translation-rotation matrix of the transform's world pose (no scale).
    virtual void GetGlobalPose(Transform& transform, Matrix4x4f& out) const;
    virtual void TransformChanged(int changeMask);
    virtual void SetStaticActorPose();

    // Attaches a new shape of `geometry` to the Rigidbody's actor or a new static actor.
    void FinalizeCreate(const PxGeometryHolder& geometry, Rigidbody* ignore);
    // Creates and configures the kit shape on `actor` (mode: the body's collision-detection mode).
    void CreateShape(const PxGeometryHolder& geometry, PxRigidActor& actor, int mode, bool collisionsDisabled);
    Rigidbody* FindAttachedRigidbody(Rigidbody* ignore) const;

    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    // The kit material of m_Material, or null.
    PxMaterial* GetKitMaterial() const;
    // Sets or clears bit 0x10 of the simulation filter's word2.
    void SetCollisionsDisabled(bool disabled);
    // When the shape's actor belongs to a Rigidbody, it recomputes its mass distribution.
    void UpdateRigidbodyMass();
    // The shape's pose relative to the rigid body's transform; false (logged) when non-finite.
    bool GetRelativePose(Transform& rigidbodyTransform, Matrix4x4f& out) const;
    static void SetShapeLocalPoseAndWake(PxShape& shape, PxRigidActor& actor, const Matrix4x4f& pose);
    // World point of `center` through the transform, with its world rotation.
    void GetGlobalPoseWithCenter(Transform& transform, const Vector3f& center, Matrix4x4f& out) const;
    void SetStaticActorPoseWithCenter(const Vector3f& center);
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& point, float& squaredDistance);
    // True when `other` stands in this collider's ignore list.
    bool IsIgnoring(const Collider* other) const;
    // Message handler "ForceRecreateCollider": Create(null) when active and enabled.
    void CreateIfActive();
    // The same, skipping `ignore` when looking for the owning Rigidbody (a body going away).
    void ReCreateIgnoring(Rigidbody* ignore);
    // Message handler "OnLayersChanged".
    void LayerChanged();

    bool GetEnabled() const { return m_Enabled; }
    PxShape* GetShape() const { return m_Shape; }
    float GetContactOffset() const { return m_ContactOffset; }
    // The ignore list, ascending by address; nothing here fills it.
    const std::vector<Collider*>& GetIgnoreList() const { return m_IgnoreList; }

    // Registers the message handlers of class 56.
    static void InitializeClass();
    static void CleanupClass() {}

protected:
    // Shape flags for a trigger or not, from the current flags (see CreateShape).
    uint8_t ComputeShapeFlags(uint8_t current, const PxRigidActor& actor, int geometryType) const;
    // The common part of the subclasses' transform-changed operations, after their scale step.
    void ApplyTransformChangeToShape(int changeMask);

    PPtr<PhysicMaterial> m_Material;
    PxShape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    std::vector<Collider*> m_IgnoreList;
    float m_ContactOffset = 0.0f;
};
