#pragma once
// SphereCollider (class ID 135): a sphere of m_Radius around m_Center, scaled by the largest
// axis of the transform's world scale.

#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

class SphereCollider : public Collider
{
    ORVEX_OBJECT_CLASS(SphereCollider, Collider, 135, false)
    ORVEX_DECLARE_TRANSFER
public:
    SphereCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SphereCollider() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    void ResetWithContext() override;

    AABB GetBounds() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void GetGlobalPose(Transform& transform, Matrix4x4f& out) const override;
    void TransformChanged(int changeMask) override;
    void SetStaticActorPose() override;

    // |radius * max |factor_i * scale_i||, at least 1e-5.
    float GetScaledRadius(const Vector3f& factor = Vector3f(1.0f, 1.0f, 1.0f)) const;
    Vector3f GetWorldCenter() const;
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }

private:
    float m_Radius = 0.0f;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
};
