#pragma once
// EdgeCollider2D (class ID 68): an open polyline. The library's chains are one-sided, so each kept
// segment becomes one two-sided edge fixture; the pair still makes one contact record, so
// messages and queries see one collider. (Where two segments meet a sliding body may catch: the
// two-sided edges carry no neighbour vertices.)

#include "Runtime/Physics2DGlue/Collider2D.h"

#include <vector>

class EdgeCollider2D : public Collider2D
{
    ORVEX_OBJECT_CLASS(EdgeCollider2D, Collider2D, 68, false)
    ORVEX_DECLARE_TRANSFER
public:
    EdgeCollider2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~EdgeCollider2D() override;

    void Reset() override;
    void ResetWithContext() override;
    void CreateShape(const Rigidbody2D* excluded) override;

    // False with fewer than 2 points (nothing changes); otherwise the points, rebuilt at once.
    bool SetPoints(const Vector2f* points, unsigned count);
    const std::vector<Vector2f>& GetPoints() const { return m_Points; }

private:
    std::vector<Vector2f> m_Points;
};
