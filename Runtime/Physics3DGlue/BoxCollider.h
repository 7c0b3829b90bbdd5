#pragma once
// BoxCollider (class ID 65): a box of m_Size around m_Center in the transform's local space,
// scaled by the transform's world scale.

#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

class BoxCollider : public Collider
{
    ORVEX_OBJECT_CLASS(BoxCollider, Collider, 65, false)
    ORVEX_DECLARE_TRANSFER
public:
    BoxCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BoxCollider() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    // Fits the renderer's local bounds when there are any, else the reset values.
    void ResetWithContext() override;

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void GetGlobalPose(Transform& transform, Matrix4x4f& out) const override;
    void TransformChanged(int changeMask) override;
    void SetStaticActorPose() override;

    // Per axis |factor * scale * size * 0.5|, at least 2^-23.
    Vector3f GetScaledHalfExtents(const Vector3f& factor = Vector3f(1.0f, 1.0f, 1.0f)) const;
    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }

private:
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{0.0f, 0.0f, 0.0f};
};
