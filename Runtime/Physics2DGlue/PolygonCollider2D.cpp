/*
 * Turns the stored closed paths of a polygon collider into convex Box2D shapes. The paths come
 * from loading, a sprite outline or CreatePrimitive. CreateShape finds the target body and the
 * matrix into its frame, Decompose maps, welds and tessellates the paths with that matrix, and the
 * resulting pieces go to CreateFixtures together. The stored paths stay in collider space
 * throughout, so a changed body or transform needs only a new CreateShape.
 */
#include "Runtime/Physics2DGlue/PolygonCollider2D.h"

#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/MeshRendering/SpriteRenderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/PolygonTessellator.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <box2d/box2d.h>

#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(PolygonCollider2D)

namespace
{
// Squared length: points no more than 0.005 units apart count as one.
constexpr float kPointWeldSquared = 2.5e-5f;
// Squared length: a mapped point more than 1,000,000 units from the origin is unusable.
constexpr float kFarSquared = 1e12f;
constexpr int kMaxPieceVertices = 8;

// Callback for GenerateFromSprite. The untyped pointer must be a Sprite, and each of its outlines
// is appended as one path of its own.
void AppendSpriteOutline(void* sprite, Polygon2D::Paths& paths)
{
    std::vector<std::vector<Vector2f>> outlines;
    static_cast<Sprite*>(sprite)->GenerateOutline(0.25f, 200, true, outlines, -1);
    for (const std::vector<Vector2f>& outline : outlines)
    {
        paths.emplace_back(kMemPhysics2D);
        paths.back().assign(outline.data(), outline.data() + outline.size());
    }
}
} // namespace

PolygonCollider2D::PolygonCollider2D(MemLabelIdentifier label, ObjectCreationMode mode) : Collider2D(label, mode) {}
PolygonCollider2D::~PolygonCollider2D() = default;

void PolygonCollider2D::InitializeClass()
{
    // Data saved under the name m_Poly is read into m_Points.
    RegisterFieldRename("PolygonCollider2D", "m_Poly", "m_Points");
}

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points", TransferMetaFlags(16));
}
ORVEX_IMPLEMENT_TRANSFER(PolygonCollider2D)

void PolygonCollider2D::Reset()
{
    Super::Reset();
    CreatePrimitive(5, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), false);
}

void PolygonCollider2D::ResetWithContext()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (auto* renderer = static_cast<SpriteRenderer*>(gameObject->QueryComponentExactClass(SpriteRenderer::kClassID)))
    {
        if (Sprite* sprite = DereferenceAs<Sprite>(renderer->GetSprite().GetInstanceID()))
        {
            // An outline without any path does not end the search; control falls through to the
            // renderer bounds.
            m_Points.GenerateFromSprite(&AppendSpriteOutline, sprite, Vector2f(0.0f, 0.0f));
            if (m_Points.GetPathCount() > 0)
                return;
        }
    }
    AABB box;
    if (GameObjectRendererLocalBounds(*gameObject, box))
    {
        // The larger half-size becomes the radius on both axes, so the pentagon stays regular:
        // extents of 2 and 0.5 give radius 2. Bounds without size would collapse it to a point,
        // hence the 1.
        float r = std::max(box.GetExtent().x, box.GetExtent().y);
        if (r <= 0.0f)
            r = 1.0f;
        CreatePrimitive(5, Vector2f(r, r), Vector2f(box.GetCenter().x, box.GetCenter().y), false);
        return;
    }
    CreatePrimitive(5, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), false);
}

// Sine for x and cosine for y put the first point at the top and turn clockwise. With 5 sides and
// scale 1 the step is 72 degrees, giving (0, 1), then about (0.95, 0.31). Any earlier paths are
// replaced. With recreate false only the stored path changes and no fixture is rebuilt.
void PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool recreate)
{
    Polygon2D::Path path(kMemPhysics2D);
    float angle = 0.0f;
    const float step = 6.2831855f / float(sides);
    for (int i = 0; i < sides; ++i)
    {
        path.push_back(Vector2f(offset.x + scale.x * std::sin(angle), offset.y + scale.y * std::cos(angle)));
        angle += step;
    }
    m_Points.SetPathCount(1);
    m_Points.SetPath(0, path);
    if (recreate)
        Recreate(true, nullptr);
}

// Works on a copy of the points and leaves m_Points as it is. The tessellator is released on each
// path out once it has been created.
bool PolygonCollider2D::Decompose(const Matrix4x4f& relative, std::vector<b2PolygonShape>& pieces) const
{
    pieces.clear();
    PolygonTessellator* tessellator = PolygonTessellator::Create(nullptr);
    if (tessellator == nullptr)
        return false;
    int contours = 0;
    std::vector<Vector2f> mapped;
    for (const Polygon2D::Path& path : m_Points.GetPaths())
    {
        if (path.size() < 3)
            continue;
        mapped.clear();
        for (const Vector2f& p : path)
        {
            // The offset is added before the matrix, so it is scaled and rotated along with the
            // points.
            const Vector3f q = relative.MultiplyPoint3(Vector3f(p.x + m_Offset.x, p.y + m_Offset.y, 0.0f));
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
                q.x * q.x + q.y * q.y + q.z * q.z > kFarSquared)
            {
                // One unusable point drops the whole path.
                mapped.clear();
                break;
            }
            const Vector2f kept(q.x, q.y);
            // The comparison is with the last point kept, not the last one read. For x values 0,
            // 0.004 and 0.008 the second is dropped and the third stays, being 0.008 from the
            // first, so a dense curve is thinned rather than lost.
            if (!mapped.empty())
            {
                const Vector2f d = kept - mapped.back();
                if (d.x * d.x + d.y * d.y <= kPointWeldSquared)
                    continue;
            }
            mapped.push_back(kept);
        }
        tessellator->AddContour(2, mapped.data(), int(sizeof(Vector2f)), int(mapped.size()));
        ++contours;
    }
    if (contours == 0)
    {
        PolygonTessellator::Destroy(tessellator);
        return false;
    }
    // Each element of the result has room for 8 vertex indices, matching the vertex limit of a
    // piece.
    tessellator->Tessellate(kTessWindingOdd, kTessPolygons, kMaxPieceVertices, 2, nullptr);
    const int count = tessellator->GetElementCount();
    const float* vertices = tessellator->GetVertices();
    const int32_t* elements = tessellator->GetElements();
    pieces.reserve(size_t(count));
    for (int piece = 0; piece < count; ++piece)
    {
        Vector2f kept[kMaxPieceVertices];
        int n = 0;
        for (int k = 0; k < kMaxPieceVertices; ++k)
        {
            // Elements have a fixed stride of 8, so slot 3 of piece 2 is entry 19. A shorter piece
            // ends at the first undefined index.
            const int32_t index = elements[piece * kMaxPieceVertices + k];
            if (index == kTessUndefined)
                break;
            const Vector2f v(vertices[index * 2], vertices[index * 2 + 1]);
            // Welded again, because the cutting can add vertices that were not among the input
            // points.
            if (n > 0)
            {
                const Vector2f d = v - kept[n - 1];
                if (d.x * d.x + d.y * d.y <= kPointWeldSquared)
                    continue;
            }
            kept[n++] = v;
        }
        // A rejected piece is left out on its own; the others still become shapes.
        if (n < 3 || !IsValidPolygon2D(kept, n))
            continue;
        b2Vec2 points[kMaxPieceVertices];
        for (int k = 0; k < n; ++k)
            points[k].Set(kept[k].x, kept[k].y);
        pieces.emplace_back();
        pieces.back().Set(points, n);
        Box2DAdapter::ApplySkinRadius(pieces.back());
    }
    PolygonTessellator::Destroy(tessellator);
    return !pieces.empty();
}

void PolygonCollider2D::CreateShape(const Rigidbody2D* excluded)
{
    if (!IsActive())
        return;
    const Polygon2D::Paths& paths = m_Points.GetPaths();
    // The first path decides whether there is a polygon at all.
    if (paths.empty() || paths.front().size() < 3)
        return;
    b2Body* body = nullptr;
    Matrix4x4f relative;
    // The excluded body is passed on so that one being deactivated is not chosen again.
    FindBody(excluded, body, relative);
    if (body == nullptr)
        return;
    std::vector<b2PolygonShape> pieces;
    if (!Decompose(relative, pieces))
        return;
    // These pointers refer into pieces, which must therefore not grow or go away before
    // CreateFixtures returns. The library clones a shape when it makes a fixture, so the local
    // vectors can be dropped afterwards.
    std::vector<b2Shape*> shapes;
    shapes.reserve(pieces.size());
    for (b2PolygonShape& piece : pieces)
        shapes.push_back(&piece);
    b2FixtureDef def;
    CreateFixtures(relative, def, *body, &shapes);
}
