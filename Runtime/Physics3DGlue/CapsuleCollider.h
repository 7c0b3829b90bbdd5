#pragma once
// CapsuleCollider (class ID 136): a capsule of m_Radius and total m_Height along the local axis
// m_Direction (0 X, 1 Y, 2 Z) around m_Center. The kit's capsule lies along X, so the direction
// becomes a rotation. A stored direction outside 0..2 is kept but acts as 0 (X).

#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

class CapsuleCollider : public Collider
{
    ORVEX_OBJECT_CLASS(CapsuleCollider, Collider, 136, false)
    ORVEX_DECLARE_TRANSFER
public:
    CapsuleCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CapsuleCollider() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    void ResetWithContext() override;

    AABB GetBounds() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void GetGlobalPose(Transform& transform, Matrix4x4f& out) const override;
    void TransformChanged(int changeMask) override;
    void SetStaticActorPose() override;

    struct ScaledDimensions
    {
        float radius;
        float cylinder; // length between the two sphere centres
    };
    ScaledDimensions GetScaledDimensions(const Vector3f& factor = Vector3f(1.0f, 1.0f, 1.0f)) const;
    // Turns the kit capsule's X axis onto the direction (other values: the identity).
    Quaternionf GetDirectionRotation() const;
    void GetWorldPoseMatrix(Matrix4x4f& out) const;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    // Takes effect at the next Create.
    void SetDirection(int direction) { m_Direction = direction; }
    int GetDirection() const { return m_Direction; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }

private:
    // m_Direction where it is used as an axis index: 0..2, anything else 0.
    int GetAxisIndex() const { return m_Direction >= 0 && m_Direction <= 2 ? m_Direction : 0; }

    float m_Radius = 0.0f;
    float m_Height = 0.0f;
    int32_t m_Direction = 0;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
};
