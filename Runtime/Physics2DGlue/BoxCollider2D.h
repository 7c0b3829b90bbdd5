#pragma once
// BoxCollider2D (class ID 61): a rectangle of m_Size around m_Offset, mapped corner by corner into
// the body's frame (scale, shear and turn baked into one four-vertex polygon).

#include "Runtime/Physics2DGlue/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    ORVEX_OBJECT_CLASS(BoxCollider2D, Collider2D, 61, false)
    ORVEX_DECLARE_TRANSFER
public:
    BoxCollider2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BoxCollider2D() override;

    // A non-finite size becomes (1, 1); each side at least 0.0001.
    void CheckConsistency() override;
    void Reset() override;
    // Fits the box to the object's renderer.
    void ResetWithContext() override;
    void CreateShape(const Rigidbody2D* excluded) override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size) { m_Size = size; }

private:
    Vector2f m_Size{0.0f, 0.0f};
};
