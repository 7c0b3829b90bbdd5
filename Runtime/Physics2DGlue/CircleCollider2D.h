#pragma once
// CircleCollider2D (class ID 58): a circle of m_Radius around m_Offset, its radius scaled by the
// larger of the object's lossy x and y scale.

#include "Runtime/Physics2DGlue/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    ORVEX_OBJECT_CLASS(CircleCollider2D, Collider2D, 58, false)
    ORVEX_DECLARE_TRANSFER
public:
    CircleCollider2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CircleCollider2D() override;

    // The radius into [0.0001, 1000000].
    void CheckConsistency() override;
    void Reset() override;
    void ResetWithContext() override;
    void CreateShape(const Rigidbody2D* excluded) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }

private:
    float m_Radius = 0.5f;
};
