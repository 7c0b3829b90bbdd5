#pragma once
// The polygons of one tile in editable form while it is carved: baked polygons (relative to the
// tile centre) minus convex hulls, cut pieces marked modified, each polygon remembering the baked
// polygon it came from. The winding is the baked one: F(p, c, n) > 0 at convex corners. Lives in
// one carve job; never shared.

#include "Runtime/NavigationMesh/Carving/VertexWelder.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <vector>

class DynamicMesh
{
public:
    static constexpr int kMaxPolyVertices = 6;
    // A polygon being clipped holds at most this many vertices, and a hull at most kMaxHullPlanes
    // planes (plane codes carry a 7-bit index); a cut that would exceed either is given up.
    static constexpr int kMaxClipVertices = 32;
    static constexpr int kMaxHullPlanes = 128;

    struct Poly
    {
        uint16_t neis[kMaxPolyVertices]; // 0 none, else neighbour index + 1
        uint16_t verts[kMaxPolyVertices];
        uint8_t vertCount;
        uint8_t modified; // 1 for pieces made by cutting
    };

    // A convex region (inside n . p + d <= 0 for every plane) and the source polygons it cuts.
    struct DetailHull
    {
        dynamic_array<Plane> planes;
        dynamic_array<int32_t> polygons;
    };

    // weld: the weld distance and the plane and degeneracy tolerance.
    explicit DynamicMesh(float weld);
    DynamicMesh(const DynamicMesh&) = delete;
    DynamicMesh& operator=(const DynamicMesh&) = delete;

    void Reserve(int polygons, int vertices);
    int AddVertex(const Vector3f& position);
    void AddPolygon(const uint16_t* vertices, int count, int32_t source);
    void AddWeldedPolygon(const dynamic_array<Vector3f>& positions, int32_t source, bool modified);

    // Subtracts the hulls in order; true when a polygon was cut or removed.
    bool ClipPolys(const std::vector<DetailHull>& hulls);
    // Collapses slivers, removes repeated and unused vertices and rebuilds the neighbour codes.
    void FinalizePolygons();

    int GetPolyCount() const { return int(m_Polys.size()); }
    const Poly& GetPoly(int i) const { return m_Polys[size_t(i)]; }
    Poly& GetPoly(int i) { return m_Polys[size_t(i)]; }
    int GetVertexCount() const { return int(m_Vertices.size()); }
    const Vector3f& GetVertex(int i) const { return m_Vertices[size_t(i)]; }
    Vector3f& GetVertex(int i) { return m_Vertices[size_t(i)]; }
    int32_t GetSourcePolygon(int i) const { return m_SourcePolys[size_t(i)]; }

    // Exposed for tests: the part of poly inside every plane of the hull and its edge codes (below
    // 0x80 the input edge ending at vertex k, 0x80 | i on plane i). False when the clip would hold
    // more than kMaxClipVertices vertices.
    bool IntersectPolyWithHull(dynamic_array<Vector3f>& poly, dynamic_array<uint8_t>& codes,
                               const DetailHull& hull) const;

private:
    void SubtractHullFromPoly(std::vector<dynamic_array<Vector3f>>& pieces, const dynamic_array<Vector3f>& outer,
                              const dynamic_array<Vector3f>& inner, const dynamic_array<uint8_t>& codes,
                              const DetailHull& hull) const;
    void CollapsePoly(int i);
    void ReplaceVertex(uint16_t from, uint16_t to);
    void RemovePolyBySwap(int i);
    void RemoveRepeatedVertices();
    void CompactVertices();
    void ConnectPolygons();
    void PolygonPositions(dynamic_array<Vector3f>& out, int i) const;

    dynamic_array<Poly> m_Polys;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int32_t> m_SourcePolys;
    VertexWelder m_Welder;
    float m_Epsilon;
};

// Corner test in x, z: positive at a convex corner c between p and n.
inline float CornerTest(const Vector3f& p, const Vector3f& c, const Vector3f& n)
{
    return (c.z - p.z) * (n.x - p.x) - (c.x - p.x) * (n.z - p.z);
}

// Merges pieces pairwise where the result stays convex with at most 6 vertices.
void MergePolygonPieces(std::vector<dynamic_array<Vector3f>>& pieces);
bool MergeTwoPolygons(dynamic_array<Vector3f>& merged, const dynamic_array<Vector3f>& a,
                      const dynamic_array<Vector3f>& b);
