#pragma once
// PolygonCollider2D (class ID 60): closed paths in the collider's local space, mapped into the
// body's frame and cut by the odd winding rule into convex pieces of at most 8 vertices, one
// fixture per piece the acceptance test keeps (an area covered by an even number of paths is
// empty).

#include "Runtime/Physics2DGlue/Collider2D.h"
#include "Runtime/PlatformServices/Polygon2D.h"

#include <vector>

class b2PolygonShape;

class PolygonCollider2D : public Collider2D
{
    ORVEX_OBJECT_CLASS(PolygonCollider2D, Collider2D, 60, false)
    ORVEX_DECLARE_TRANSFER
public:
    PolygonCollider2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PolygonCollider2D() override;

    // The regular pentagon of radius 1.
    void Reset() override;
    // The sprite's outline, else a pentagon fitted to the renderer, else the unit pentagon.
    void ResetWithContext() override;
    void CreateShape(const Rigidbody2D* excluded) override;

    // One regular polygon, its first point straight above the offset, running clockwise.
    void CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool recreate);
    // The convex pieces of the paths through the matrix; false when none is left.
    bool Decompose(const Matrix4x4f& relative, std::vector<b2PolygonShape>& pieces) const;

    Polygon2D& GetPolygon() { return m_Points; }
    const Polygon2D& GetPolygon() const { return m_Points; }

    // The stored field's former name.
    static void InitializeClass();

private:
    Polygon2D m_Points;
};
