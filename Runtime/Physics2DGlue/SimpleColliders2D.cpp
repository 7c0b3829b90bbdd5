// BoxCollider2D, CircleCollider2D and EdgeCollider2D: their stored geometry, repairs, renderer
// fitting and shapes. Body choice, material, trigger and fixture life are Collider2D's.
#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/CircleCollider2D.h"
#include "Runtime/Physics2DGlue/EdgeCollider2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// Turns the stored size, radius or points of three collider kinds into library shapes on a 2D
// body. Loading goes through Transfer, and CheckConsistency repairs box sizes and circle radii
// that the library could not use. Each CreateShape follows one path: give up when inactive, let
// FindBody supply the body and the matrix into its space, map the geometry through that matrix,
// then hand the shapes to CreateFixtures. ResetWithContext fits the geometry to the renderer's
// local bounds and leaves it alone when there are none.
ORVEX_IMPLEMENT_OBJECT_CLASS(BoxCollider2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(CircleCollider2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(EdgeCollider2D)

namespace
{
// Box and circle data are written at this version; data at version 1 or below takes the legacy
// centre path in TransferLegacyCenter.
constexpr int kShapeVersion = 2;
constexpr float kMinRadius = 0.0001f;
constexpr float kMaxRadius = 1000000.0f;
// A squared distance, so lengths can be compared without a square root; it welds points up to
// about 0.0071 units apart.
constexpr float kEdgeWeldSquared = 5.0249997e-5f;

// Brings any float into the allowed range. The negated comparison is deliberate: NaN fails every
// comparison, so it lands on the minimum, while positive infinity falls through to the maximum.
float ClampRadius(float radius)
{
    if (!(radius >= kMinRadius))
        return kMinRadius;
    return std::min(radius, kMaxRadius);
}

// Version 1 data kept the offset as "m_Center"; a non-finite one is dropped.
template <class TransferFunction> void TransferLegacyCenter(TransferFunction& transfer, Vector2f& offset)
{
    // Only the SafeReadTransfer instantiation compiles the legacy read; for every other transfer
    // type the function does nothing.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionAtMost(1))
        {
            // Read into a local, so the offset stays as it was when the data has no such field.
            Vector2f center = offset;
            transfer.Transfer(center, "m_Center");
            if (transfer.DidReadLastField())
                offset = std::isfinite(center.x) && std::isfinite(center.y) ? center : Vector2f(0.0f, 0.0f);
        }
    }
    else
    {
        (void)transfer;
        (void)offset;
    }
}

bool RendererBox(Component& component, AABB& box)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && GameObjectRendererLocalBounds(*gameObject, box);
}
} // namespace

// ---- BoxCollider2D

BoxCollider2D::BoxCollider2D(MemLabelIdentifier label, ObjectCreationMode mode) : Collider2D(label, mode) {}
BoxCollider2D::~BoxCollider2D() = default;

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kShapeVersion);
    transfer.Transfer(m_Size, "m_Size", TransferMetaFlags(0x200000));
    // Runs after the base class transfer so that an old centre replaces whatever offset is held by
    // then.
    TransferLegacyCenter(transfer, m_Offset);
}
ORVEX_IMPLEMENT_TRANSFER(BoxCollider2D)

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component resets both: a size of (NaN, 3) becomes (1, 1), not (1, 3).
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
    {
        m_Size = Vector2f(1.0f, 1.0f);
        return;
    }
    // Zero and negative sizes are raised to a tiny positive one, so the box keeps some area before
    // scaling.
    m_Size.x = std::max(m_Size.x, 0.0001f);
    m_Size.y = std::max(m_Size.y, 0.0001f);
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
}

void BoxCollider2D::ResetWithContext()
{
    AABB box;
    if (!RendererBox(*this, box))
        return;
    // Extents are half sizes, hence the doubling: an extent of (1.5, 0.5) gives a size of (3, 1).
    m_Size = Vector2f(2.0f * box.GetExtent().x, 2.0f * box.GetExtent().y);
    m_Offset = Vector2f(box.GetCenter().x, box.GetCenter().y);
}

void BoxCollider2D::CreateShape(const Rigidbody2D* excluded)
{
    if (!IsActive())
        return;
    b2Body* body = nullptr;
    Matrix4x4f relative;
    FindBody(excluded, body, relative);
    if (body == nullptr)
        return;
    // With offset (1, 0) and size (2, 4) the half size is (1, 2), so the box spans x 0 to 2 and y
    // -2 to 2.
    const Vector2f h = m_Size * 0.5f;
    const float left = m_Offset.x - h.x;
    const float right = m_Offset.x + h.x;
    const float bottom = m_Offset.y - h.y;
    const float top = m_Offset.y + h.y;
    const Vector2f corners[4] = {MapPoint(relative, Vector2f(left, bottom)), MapPoint(relative, Vector2f(right, bottom)),
                                 MapPoint(relative, Vector2f(right, top)), MapPoint(relative, Vector2f(left, top))};
    // Mapping can flatten the box, for example under a zero scale on one axis. This test must come
    // before the library's Set, which asserts on degenerate polygons; a rejected box gets no
    // fixture.
    if (!IsValidPolygon2D(corners, 4))
        return;
    b2Vec2 vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape shape;
    shape.Set(vertices, 4);
    Box2DAdapter::ApplySkinRadius(shape);
    b2FixtureDef def;
    def.shape = &shape;
    CreateFixtures(relative, def, *body);
}

// ---- CircleCollider2D

CircleCollider2D::CircleCollider2D(MemLabelIdentifier label, ObjectCreationMode mode) : Collider2D(label, mode) {}
CircleCollider2D::~CircleCollider2D() = default;

template <class TransferFunction> void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kShapeVersion);
    transfer.Transfer(m_Radius, "m_Radius");
    TransferLegacyCenter(transfer, m_Offset);
}
ORVEX_IMPLEMENT_TRANSFER(CircleCollider2D)

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampRadius(m_Radius);
}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::ResetWithContext()
{
    AABB box;
    if (!RendererBox(*this, box))
        return;
    // The larger half extent is used, so an extent of (2, 1) gives radius 2: the circle spans the
    // longer side but does not reach the corners.
    m_Radius = ClampRadius(std::max(box.GetExtent().x, box.GetExtent().y));
    m_Offset = Vector2f(box.GetCenter().x, box.GetCenter().y);
}

void CircleCollider2D::CreateShape(const Rigidbody2D* excluded)
{
    if (!IsActive())
        return;
    b2Body* body = nullptr;
    Matrix4x4f relative;
    FindBody(excluded, body, relative);
    if (body == nullptr)
        return;
    const Vector2f centre = MapPoint(relative, m_Offset);
    const Vector3f scale = GetTransform().GetLossyScale();
    b2CircleShape shape;
    shape.m_p.Set(centre.x, centre.y);
    // A circle cannot become an ellipse, so the larger absolute axis scale wins: radius 0.5 under
    // scale (-2, 3) becomes 1.5. The clamp is repeated because scaling can push a valid stored
    // radius out of range, as a zero scale does.
    shape.m_radius = ClampRadius(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
    b2FixtureDef def;
    def.shape = &shape;
    CreateFixtures(relative, def, *body);
}

// ---- EdgeCollider2D

EdgeCollider2D::EdgeCollider2D(MemLabelIdentifier label, ObjectCreationMode mode) : Collider2D(label, mode) {}
EdgeCollider2D::~EdgeCollider2D() = default;

template <class TransferFunction> void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Unlike the box and circle, the edge sets no version and reads no legacy centre.
    transfer.Transfer(m_Points, "m_Points", TransferMetaFlags(16));
}
ORVEX_IMPLEMENT_TRANSFER(EdgeCollider2D)

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
}

void EdgeCollider2D::ResetWithContext()
{
    AABB box;
    if (!RendererBox(*this, box))
        return;
    const Vector3f c = box.GetCenter();
    const Vector3f e = box.GetExtent();
    if (e.x < kEdgeWeldSquared)
    {
        m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
        return;
    }
    // The edge runs level across the middle of the bounds: centre (1, 2) with extent (3, 1) gives
    // the points (-2, 2) and (4, 2).
    const float y = ((c.y + e.y) + (c.y - e.y)) * 0.5f;
    const Vector2f points[2] = {Vector2f(c.x - e.x, y), Vector2f(c.x + e.x, y)};
    SetPoints(points, 2);
}

// Replaces the points and rebuilds the collider. A null array or fewer than two points returns
// false and keeps the old ones. The array must not lie inside m_Points, which assign overwrites.
bool EdgeCollider2D::SetPoints(const Vector2f* points, unsigned count)
{
    if (points == nullptr || count < 2)
        return false;
    m_Points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

void EdgeCollider2D::CreateShape(const Rigidbody2D* excluded)
{
    if (!IsActive() || m_Points.size() < 2)
        return;
    b2Body* body = nullptr;
    Matrix4x4f relative;
    FindBody(excluded, body, relative);
    if (body == nullptr)
        return;
    std::vector<Vector2f> kept;
    kept.reserve(m_Points.size());
    for (const Vector2f& p : m_Points)
    {
        // Points are mapped before welding, so closeness is judged in the body's space, with scale
        // applied.
        const Vector2f q = MapPoint(relative, m_Offset + p);
        if (!kept.empty())
        {
            // Distance is measured from the last kept point, not the previous input point, so a
            // run of tiny steps is not lost entirely: for x at 0, 0.005 and 0.010 the second is
            // dropped, but the third is 0.010 from the first and stays.
            const Vector2f d = q - kept.back();
            if (d.x * d.x + d.y * d.y <= kEdgeWeldSquared)
                continue;
        }
        kept.push_back(q);
    }
    // Points that all weld into one leave no segment, so no fixture is made.
    if (kept.size() < 2)
        return;
    // One two-sided edge per kept segment (the library's chains are one-sided).
    std::vector<b2EdgeShape> edges(kept.size() - 1);
    // These pointers refer into edges, which is sized up front and must not grow while they are in
    // use.
    std::vector<b2Shape*> shapes;
    shapes.reserve(edges.size());
    for (size_t i = 0; i + 1 < kept.size(); ++i)
    {
        edges[i].SetTwoSided(b2Vec2(kept[i].x, kept[i].y), b2Vec2(kept[i + 1].x, kept[i + 1].y));
        Box2DAdapter::ApplySkinRadius(edges[i]);
        shapes.push_back(&edges[i]);
    }
    // The definition's own shape stays unset here; the edges travel in the separate list instead.
    b2FixtureDef def;
    CreateFixtures(relative, def, *body, &shapes);
}
