#pragma once
// The detail surface of a baked tile while it is carved (relative to the tile centre): where an
// obstacle really touches the ground (BuildDetailHulls), the heights of new vertices
// (PickDetailPolyHeight) and the source triangles cut to each new polygon (ClipDetailMeshes). The
// triangles of one polygon are walked through a small box tree, in batches, by a callback. Lives
// in one carve job.

#include "Runtime/NavigationMesh/Carving/DynamicMesh.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <vector>

struct NavTileHeader;
struct NavPoly;
struct NavDetailMesh;
struct NavDetailTri;

struct DetailPoly
{
    int32_t vertBase;  // into the vertices
    int32_t vertCount; // polygon vertices plus detail vertices
    int32_t triBase;
    int32_t triCount;
    int32_t bvBase; // 0 and 0 without a tree
    int32_t bvCount;
};

struct DetailBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t index; // a leaf's triangle within its polygon, else minus the nodes below
};

struct DetailTriangle
{
    uint16_t v[3]; // relative to the polygon's vertex base
    uint16_t flags;
};

struct DetailMesh
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<DetailTriangle> triangles;
    dynamic_array<DetailPoly> polygons;
    dynamic_array<DetailBVNode> nodes;
};

// One new polygon's share of the source triangles (world coordinates once built).
struct ClippedDetailMesh
{
    int32_t polygon;
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles; // three per triangle
};

class QueryDetailBVTreeCallback
{
public:
    virtual ~QueryDetailBVTreeCallback() = default;
    // triangles: indices into mesh.triangles.
    virtual void ProcessTriangles(const DetailMesh& mesh, const DetailPoly& poly, const int* triangles,
                                  int count) = 0;
};

// A view of a tile blob's sections (the blob passed the mesh's checks).
struct NavTileView
{
    const NavTileHeader* header;
    const float* verts;
    const NavPoly* polys;
    const NavDetailMesh* detailMeshes;
    const float* detailVerts;
    const NavDetailTri* detailTris;
};
NavTileView ViewNavTile(const unsigned char* data);

// The detail mesh of a tile relative to center, with a tree for polygons of more than 6 triangles.
void BuildDetailMesh(DetailMesh& out, const NavTileView& tile, const Vector3f& center);
void BuildDetailBVTree(DetailMesh& mesh, DetailPoly& poly);
void QueryDetailBVTree(const DetailMesh& mesh, const DetailPoly& poly, const Vector3f& boxMin,
                       const Vector3f& boxMax, QueryDetailBVTreeCallback& callback);

// -1 unchanged, 0 clipped into out, 1 entirely outside (inside is n . p + d <= 0).
int ClipPolygonToPlane(dynamic_array<Vector3f>& out, const dynamic_array<Vector3f>& polygon, const Plane& plane);
// Empties the polygon when it falls outside a plane.
void ClipPolygonToPlanes(dynamic_array<Vector3f>& polygon, const dynamic_array<Plane>& planes,
                         dynamic_array<Vector3f>& scratch);
// Vertical planes along a clockwise outline (x, z); an edge under 1e-5 gets the zero plane.
void OutlinePlanes(dynamic_array<Plane>& planes, const Vector3f* corners, int count);

// Appends the hulls of one obstacle: its planes limited to the polygons it really touches.
void BuildDetailHulls(std::vector<DynamicMesh::DetailHull>& hulls, const dynamic_array<Plane>& planes,
                      const MinMaxAABB& obstacleBox, const DetailMesh& mesh, const NavTileView& tile);
float PickDetailPolyHeight(const DetailMesh& mesh, int polygon, const Vector3f& point);
// Corrects the heights of the vertices of modified polygons (before FinalizePolygons).
void CorrectModifiedHeights(DynamicMesh& mesh, const DetailMesh& detail);
// One clipped mesh per modified polygon whose vertex count differs from its source's.
void ClipDetailMeshes(std::vector<ClippedDetailMesh*>& out, const DynamicMesh& mesh, const DetailMesh& detail,
                      const Vector3f& center, float weldDistance);
// The edge flags of clipped-mesh triangle (a, b, c) of a polygon (world coordinates).
uint16_t ClippedTriangleEdgeFlags(const Vector3f* polygon, int count, const Vector3f& a, const Vector3f& b,
                                  const Vector3f& c);
