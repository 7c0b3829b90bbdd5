/*
 * Makes a mesh from a shape name and a size. MakeMeshShape checks the request and picks one
 * generator. Most generators append vertices and triangles to a ShapeBuilder, whose Fill then
 * hands the arrays to the mesh as a single sub-mesh. SkinnedBar, Grid and TreeShape write to the
 * mesh themselves and skip Fill. Whichever path runs, vertices go in first, then the other vertex
 * data, the sub-mesh count, the triangles and last the bounds. What `size` means differs by shape:
 * full extents for a box, a radius for the icosahedron, half extents for a pyramid's base.
 */
#include "PlayerData/Builder/Internal/MeshShapes.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <cmath>
#include <string>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{
// Collects geometry before any of it reaches a mesh. `positions`, `normals` and `uvs` run in
// parallel, one entry per vertex, so code that appends to one must append to all three. `indices`
// holds triples that count from the start of these arrays, which lets several generators add to
// the same builder one after another.
struct ShapeBuilder
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<int32_t> indices;

    // A flat face of 3 or 4 corners with its UVs; its triangles wind clockwise seen from outside.
    void Face(std::initializer_list<Vector3f> corners, std::initializer_list<Vector2f> faceUVs,
              const Vector3f& normal)
    {
        // The face's vertices start where the arrays end now. Corners are never shared with
        // earlier faces, so each face keeps its own flat normal and hard edges stay hard.
        const int32_t first = int32_t(positions.size());
        auto uv = faceUVs.begin();
        // `uv` advances with the corners without an end check, so `faceUVs` needs at least as many
        // entries as `corners`.
        for (const Vector3f& corner : corners)
        {
            positions.push_back(corner);
            normals.push_back(normal);
            uvs.push_back(*uv++);
        }
        const int32_t count = int32_t(corners.size());
        // A fan from the first corner: 4 corners give (0, 1, 2) and (0, 2, 3), 3 corners give just
        // the first. The corners must therefore go round the edge of a convex face in order, in
        // either direction. For Box's -Z face the cross product points to +Z, against the normal,
        // so both triangles are swapped and stored as (0, 2, 1) and (0, 3, 2).
        for (int32_t k = 1; k + 1 < count; ++k)
        {
            int32_t a = first, b = first + k, c = first + k + 1;
            if (Dot(Cross(positions[size_t(b)] - positions[size_t(a)],
                          positions[size_t(c)] - positions[size_t(a)]),
                    normal) < 0.0f)
                std::swap(b, c);
            indices.insert(indices.end(), {a, b, c});
        }
    }

    // Replaces the mesh's data with what was collected. With `secondUVs` the same coordinates go
    // to channel 1 as well as channel 0; no separate layout is made for it.
    void Fill(Mesh& mesh, bool secondUVs) const
    {
        mesh.SetVertices(positions.data(), uint32_t(positions.size()));
        mesh.SetNormals(normals.data(), uint32_t(normals.size()));
        mesh.SetUVs(0, uvs.data(), uint32_t(uvs.size()));
        if (secondUVs)
            mesh.SetUVs(1, uvs.data(), uint32_t(uvs.size()));
        mesh.SetSubMeshCount(1, true);
        mesh.SetTrianglesInt(0, indices.data(), uint32_t(indices.size()));
        mesh.RecalculateBounds();
    }
};

const Vector2f kQuadUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Appends a box centred on the origin, `size` being its full extents: 24 vertices and 36 indices.
// Every face lists its corners from the one at UV (0, 0) on round the edge, so on the four upright
// sides v rises with y.
void Box(ShapeBuilder& b, const Vector3f& size)
{
    const Vector3f h = size * 0.5f;
    const std::initializer_list<Vector2f> uv = {kQuadUV[0], kQuadUV[1], kQuadUV[2], kQuadUV[3]};
    b.Face({{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}}, uv, {0, 0, -1});
    b.Face({{h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}}, uv, {0, 0, 1});
    b.Face({{-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}}, uv, {-1, 0, 0});
    b.Face({{h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}}, uv, {1, 0, 0});
    b.Face({{-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}}, uv, {0, 1, 0});
    b.Face({{-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}}, uv, {0, -1, 0});
}

// A box whose faces are grids: `segments` cells along x, y and z. The curved world bends each vertex
// with its distance ahead, so a long floor needs rows along its length (a 50 m face bent only at its
// ends rises in a straight line between them, through whatever stands on it).
void SegmentedBox(ShapeBuilder& b, const Vector3f& size, const int (&segments)[3])
{
    const Vector3f h = size * 0.5f;
    // One face as a corner and two edge vectors. `uAxis` and `vAxis` say which entry of `segments`
    // divides each edge (0 for x, 1 for y, 2 for z), so they must name the axes that `u` and `v`
    // run along; otherwise rows land on the wrong edge.
    struct Side
    {
        Vector3f origin, u, v, normal;
        int uAxis, vAxis;
    };
    // The corners and UV directions of Box's faces: origin at UV (0, 0), u to (1, 0), v to (0, 1).
    const Side sides[6] = {
        {{-h.x, -h.y, -h.z}, {size.x, 0, 0}, {0, size.y, 0}, {0, 0, -1}, 0, 1},
        {{h.x, -h.y, h.z}, {-size.x, 0, 0}, {0, size.y, 0}, {0, 0, 1}, 0, 1},
        {{-h.x, -h.y, h.z}, {0, 0, -size.z}, {0, size.y, 0}, {-1, 0, 0}, 2, 1},
        {{h.x, -h.y, -h.z}, {0, 0, size.z}, {0, size.y, 0}, {1, 0, 0}, 2, 1},
        {{-h.x, h.y, -h.z}, {size.x, 0, 0}, {0, 0, size.z}, {0, 1, 0}, 0, 2},
        {{-h.x, -h.y, h.z}, {size.x, 0, 0}, {0, 0, -size.z}, {0, -1, 0}, 0, 2},
    };
    for (const Side& side : sides)
    {
        // Both counts must be at least 1, since they are divisors below. With segments {1, 1, 50}
        // the top face has nu 1 and nv 50, hence 2 x 51 = 102 vertices and 50 cells, while the two
        // end faces stay single quads; the whole box comes to 416 vertices.
        const int nu = segments[side.uAxis], nv = segments[side.vAxis];
        const int32_t first = int32_t(b.positions.size());
        // The bounds are inclusive because n cells need n + 1 lines of vertices. Neighbouring
        // cells of one face share vertices, but the six faces share none, which keeps the box's
        // edges hard.
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i)
            {
                const float fu = float(i) / float(nu), fv = float(j) / float(nv);
                b.positions.push_back(side.origin + side.u * fu + side.v * fv);
                b.normals.push_back(side.normal);
                b.uvs.push_back(Vector2f(fu, fv));
            }
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i)
            {
                // A row holds nu + 1 vertices, so `c` lies directly above `a` in v, and a, a + 1,
                // c + 1, c go round the cell. Swapping entries 1 and 3 reverses that round but
                // keeps the 0-2 diagonal that both triangles use.
                const int32_t a = first + j * (nu + 1) + i, c = a + nu + 1;
                int32_t corners[4] = {a, a + 1, c + 1, c};
                // Clockwise seen from outside, as Face winds them.
                if (Dot(Cross(b.positions[size_t(corners[1])] - b.positions[size_t(corners[0])],
                              b.positions[size_t(corners[2])] - b.positions[size_t(corners[0])]),
                        side.normal) < 0.0f)
                    std::swap(corners[1], corners[3]);
                b.indices.insert(b.indices.end(), {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
            }
    }
}

// A trunk box (a fifth of the width, the lower two fifths) under a crown box (the full width, the
// upper three fifths), pivot at the bottom: sub-mesh 0 the trunk, 1 the crown.
void TreeShape(Mesh& mesh, const Vector3f& size, bool secondUVs)
{
    // Uses the builder only for its arrays: Fill would make one sub-mesh, and the tree needs two
    // over one set of vertices.
    ShapeBuilder b;
    Box(b, Vector3f(size.x * 0.2f, size.y * 0.4f, size.z * 0.2f));
    // Box centres its result on the origin, so each part is lifted by the height of its own
    // centre. With size.y 5 the trunk is 2 high and rises by 1 to span 0 to 2; the crown is 3 high
    // and rises by 3.5 to span 2 to 5. The two lifts have to change together with the 0.4 and 0.6
    // height shares, or the parts overlap or separate.
    for (Vector3f& p : b.positions)
        p.y += size.y * 0.2f;
    // Marks where the trunk ends. It must be taken before the crown is added, because the crown's
    // lift and the split of the indices both start from here.
    const size_t trunkVertices = b.positions.size();
    const size_t trunkIndices = b.indices.size();
    Box(b, Vector3f(size.x, size.y * 0.6f, size.z));
    for (size_t v = trunkVertices; v < b.positions.size(); ++v)
        b.positions[v].y += size.y * 0.7f;
    mesh.SetVertices(b.positions.data(), uint32_t(b.positions.size()));
    mesh.SetNormals(b.normals.data(), uint32_t(b.normals.size()));
    mesh.SetUVs(0, b.uvs.data(), uint32_t(b.uvs.size()));
    if (secondUVs)
        mesh.SetUVs(1, b.uvs.data(), uint32_t(b.uvs.size()));
    mesh.SetSubMeshCount(2, true);
    mesh.SetTrianglesInt(0, b.indices.data(), uint32_t(trunkIndices));
    // The crown's indices already count from the start of the shared vertex arrays (24 onwards),
    // so they go in without an offset.
    mesh.SetTrianglesInt(1, b.indices.data() + trunkIndices, uint32_t(b.indices.size() - trunkIndices));
    mesh.RecalculateBounds();
}

// Appends a wedge that stands on y 0, centred in x and z, rising from nothing at -Z to the full
// size.y at +Z.
void Ramp(ShapeBuilder& b, const Vector3f& size)
{
    const float x = size.x * 0.5f, y = size.y, z = size.z * 0.5f;
    const std::initializer_list<Vector2f> uv = {kQuadUV[0], kQuadUV[1], kQuadUV[2], kQuadUV[3]};
    // Bottom, the high end at +Z, the slope, then the two sides.
    b.Face({{-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z}}, uv, {0, -1, 0});
    b.Face({{x, 0, z}, {-x, 0, z}, {-x, y, z}, {x, y, z}}, uv, {0, 0, 1});
    // The slope runs along (0, size.y, size.z), and (0, size.z, -size.y) is at right angles to it,
    // pointing up and back towards the low end. For size.y 3 and size.z 4 the normal is (0, 0.8,
    // -0.6).
    b.Face({{-x, 0, -z}, {x, 0, -z}, {x, y, z}, {-x, y, z}}, uv, Normalize(Vector3f(0, size.z, -size.y)));
    // On both sides u grows from the low end to the high end, so the corner at the top of the ramp
    // gets UV (1, 1). The corner order needs no care here because Face settles the winding.
    b.Face({{-x, 0, z}, {-x, 0, -z}, {-x, y, z}}, {{1, 0}, {0, 0}, {1, 1}}, {-1, 0, 0});
    b.Face({{x, 0, -z}, {x, 0, z}, {x, y, z}}, {{0, 0}, {1, 0}, {1, 1}}, {1, 0, 0});
}

// The unit icosahedron's 12 corners and 20 faces.
void UnitIcosahedron(std::vector<Vector3f>& corners, std::vector<std::array<int, 3>>& faces)
{
    // The golden ratio. The corners of an icosahedron are the cyclic arrangements of (0, ±1, ±t);
    // they are normalised below to lie at distance 1.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const Vector3f raw[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    corners.clear();
    for (const Vector3f& v : raw)
        corners.push_back(Normalize(v));
    faces = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
             {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
             {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
}

// Splits every face in four, the new corners pushed out onto the unit sphere.
void SplitOnSphere(std::vector<Vector3f>& corners, std::vector<std::array<int, 3>>& faces)
{
    // New corners by edge, the smaller index first. Two faces that meet at an edge then find the
    // same middle whichever way round they name it. From the icosahedron, its 30 edges add 30
    // corners to the 12, and 20 faces become 80.
    std::map<std::pair<int, int>, int> middles;
    auto middle = [&](int a, int b)
    {
        const std::pair<int, int> key(std::min(a, b), std::max(a, b));
        auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        corners.push_back(Normalize((corners[size_t(a)] + corners[size_t(b)]) * 0.5f));
        const int index = int(corners.size()) - 1;
        middles.emplace(key, index);
        return index;
    };
    std::vector<std::array<int, 3>> split;
    for (const std::array<int, 3>& f : faces)
    {
        const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
        // Three triangles at the old corners and one in the centre, all turning the same way as
        // the face they replace. Old corners keep their indices, since new ones are only appended.
        split.push_back({f[0], ab, ca});
        split.push_back({f[1], bc, ab});
        split.push_back({f[2], ca, bc});
        split.push_back({ab, bc, ca});
    }
    faces = split;
}

// Flat faces scaled so the nearest face plane lies `inradius` from the centre.
void SpherePolyhedron(ShapeBuilder& b, bool split, float inradius)
{
    // `inradius` is measured from the centre to a face, so it acts as a radius, and the corners
    // stick out beyond it.
    std::vector<Vector3f> corners;
    std::vector<std::array<int, 3>> faces;
    UnitIcosahedron(corners, faces);
    if (split)
        SplitOnSphere(corners, faces);
    // Corners lie at distance 1, so no face plane can be farther than that and 1 is a sound
    // starting value. On the plain icosahedron the nearest plane is at about 0.795, so an inradius
    // of 0.5 puts the corners about 0.629 from the centre. After a split the faces are not all
    // equally far, and the closest one decides the scale.
    float nearest = 1.0f;
    for (const std::array<int, 3>& f : faces)
    {
        const Vector3f& a = corners[size_t(f[0])];
        const Vector3f n = Normalize(Cross(corners[size_t(f[1])] - a, corners[size_t(f[2])] - a));
        nearest = std::min(nearest, std::fabs(Dot(n, a)));
    }
    // A hair over, so rounding never puts a plane inside the sphere.
    const float scale = inradius / nearest * 1.0001f;
    for (const std::array<int, 3>& f : faces)
    {
        const Vector3f a = corners[size_t(f[0])] * scale, c1 = corners[size_t(f[1])] * scale,
                       c2 = corners[size_t(f[2])] * scale;
        // The solid surrounds the origin, so an outward normal has a positive dot product with any
        // corner of its face. Flipping by that test means the face table's own winding does not
        // matter.
        Vector3f n = Normalize(Cross(c1 - a, c2 - a));
        if (Dot(n, a) < 0.0f)
            n = -n;
        b.Face({a, c1, c2}, {{0, 0}, {0, 0}, {0, 0}}, n);
    }
}

// Appends a pyramid with its apex at the origin, opening towards +Z. size.x and size.y are half
// extents: size (1, 0.5, 3) gives a base 2 wide and 1 high at z 3. The fixed base normal (0, 0, 1)
// faces outwards only for a positive size.z.
void Pyramid(ShapeBuilder& b, const Vector3f& size)
{
    const float x = size.x, y = size.y, z = size.z;
    const Vector3f apex(0, 0, 0);
    const Vector3f c[4] = {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}};
    const std::initializer_list<Vector2f> uv3 = {{0, 0}, {0, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& p = c[i];
        const Vector3f& q = c[(i + 1) % 4];
        Vector3f n = Normalize(Cross(p - apex, q - apex));
        // Compares the normal with the direction from a point on the axis, halfway to the base, to
        // the middle of the base edge. That direction leads out of the solid, so a negative result
        // means the normal points inwards.
        if (Dot(n, (p + q) * 0.5f - Vector3f(0, 0, z * 0.5f)) < 0.0f)
            n = -n;
        b.Face({apex, p, q}, uv3, n);
    }
    b.Face({c[0], c[1], c[2], c[3]}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 0, 1});
}

// A UV sphere of 16 segments and 12 rings with smooth normals.
void SphereShape(ShapeBuilder& b, const Vector3f& size)
{
    constexpr int kSegments = 16, kRings = 12;
    const float pi = 3.14159265f;
    const int32_t first = int32_t(b.positions.size());
    // Rings run from the top pole down and both loops include their end, giving 13 x 17 = 221
    // vertices. The last column repeats the first one's positions with u 1 instead of 0, so that
    // the texture does not run backwards across the seam. `size` is the diameter per axis, hence
    // the final 0.5.
    for (int ring = 0; ring <= kRings; ++ring)
    {
        const float theta = pi * float(ring) / float(kRings);
        for (int segment = 0; segment <= kSegments; ++segment)
        {
            const float phi = 2.0f * pi * float(segment) / float(kSegments);
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta),
                             std::sin(theta) * std::sin(phi));
            b.positions.push_back(Vector3f(n.x * size.x, n.y * size.y, n.z * size.z) * 0.5f);
            b.normals.push_back(n);
            b.uvs.push_back(Vector2f(float(segment) / float(kSegments), 1.0f - float(ring) / float(kRings)));
        }
    }
    const auto at = [first](int ring, int segment) { return first + ring * (kSegments + 1) + segment; };
    const auto triangle = [&b](int32_t a, int32_t c, int32_t d)
    {
        const Vector3f& pa = b.positions[size_t(a)];
        const Vector3f& pc = b.positions[size_t(c)];
        const Vector3f& pd = b.positions[size_t(d)];
        // The sphere is centred on the origin, so the sum of the three corners points outwards and
        // stands in for a face normal.
        if (Dot(Cross(pc - pa, pd - pa), pa + pc + pd) < 0.0f)
            std::swap(c, d);
        b.indices.insert(b.indices.end(), {a, c, d});
    };
    for (int ring = 0; ring < kRings; ++ring)
    {
        for (int segment = 0; segment < kSegments; ++segment)
        {
            // On the first ring this triangle's two upper corners both sit on the pole, so it
            // would have no area; the other one has the same problem on the last ring. Skipping
            // them leaves 16 x 22 = 352 triangles.
            if (ring != 0)
                triangle(at(ring, segment), at(ring + 1, segment), at(ring, segment + 1));
            if (ring != kRings - 1)
                triangle(at(ring, segment + 1), at(ring + 1, segment), at(ring + 1, segment + 1));
        }
    }
}

// Appends a single quad at y 0, centred and facing up; size.y plays no part.
void Plane(ShapeBuilder& b, const Vector3f& size)
{
    const float x = size.x * 0.5f, z = size.z * 0.5f;
    b.Face({{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 0});
}

// CRC-32 over the name's bytes without the ending zero, used for both the bone names and the blend
// shape channel. Letter case and spaces count.
uint32_t SkinnedBarNameHash(const std::string& name)
{
    return Crc32Compute(name.data(), name.size());
}

// A square bar standing on the origin, size.y tall: 8 rings of 4 corners with normals, tangents
// and UVs, two bones (the lower at the foot, the upper halfway up) whose weights blend over the
// middle rings, and one blend shape "Bulge" that swells the middle rings outwards at weight 100.
void SkinnedBar(Mesh& mesh, const Vector3f& size)
{
    constexpr int kRings = 8;
    constexpr int kCorners = 4;
    const float halfX = size.x * 0.5f, halfZ = size.z * 0.5f;
    const float corners[kCorners][2] = {{-halfX, -halfZ}, {halfX, -halfZ}, {halfX, halfZ}, {-halfX, halfZ}};
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<BoneInfluence> skin;
    // Upper bone's share per ring: the middle rings blend.
    const float upper[kRings] = {0, 0, 0, 0.25f, 0.75f, 1, 1, 1};
    // The rings divide the height into 7 equal bands, so the blending rings 3 and 4 lie at 3/7 and
    // 4/7 of it, just below and just above the upper bone's pivot. Each corner is one vertex
    // shared by two sides, so its normal points out diagonally and the bar shades as if rounded.
    for (int r = 0; r < kRings; ++r)
    {
        const float y = size.y * float(r) / float(kRings - 1);
        for (int c = 0; c < kCorners; ++c)
        {
            const Vector3f normal = Normalize(Vector3f(corners[c][0], 0, corners[c][1]));
            positions.push_back(Vector3f(corners[c][0], y, corners[c][1]));
            normals.push_back(normal);
            // The normal turned a quarter round y: level, at right angles to it and of the same
            // length.
            tangents.push_back(Vector4f(-normal.z, 0, normal.x, 1));
            uvs.push_back(Vector2f(float(c) / float(kCorners), float(r) / float(kRings - 1)));
            BoneInfluence influence;
            influence.weight[0] = 1.0f - upper[r];
            influence.weight[1] = upper[r];
            influence.boneIndex[0] = 0;
            influence.boneIndex[1] = 1;
            skin.push_back(influence);
        }
    }
    std::vector<int32_t> indices;
    for (int r = 0; r + 1 < kRings; ++r)
    {
        for (int c = 0; c < kCorners; ++c)
        {
            // The remainder joins the last corner back to the first and closes the bar. Only the
            // four sides get triangles, 56 in all; the ends stay open. Nothing tests the winding
            // here, so it depends on the order of `corners`.
            const int32_t a = r * kCorners + c, b = r * kCorners + (c + 1) % kCorners;
            indices.insert(indices.end(), {a, a + kCorners, b, b, a + kCorners, b + kCorners});
        }
    }
    // Skin first, so that normals and tangents join the positions in the first stream.
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetBoneWeights(skin.data(), uint32_t(skin.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetTangents(tangents.data(), uint32_t(tangents.size()));
    mesh.SetUVs(0, uvs.data(), uint32_t(uvs.size()));
    mesh.SetSubMeshCount(1, true);
    mesh.SetTrianglesInt(0, indices.data(), uint32_t(indices.size()));
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    // A bind pose takes a vertex from mesh space to the bone's space, the inverse of the bone's
    // rest position. With size.y 2 the upper bone rests at y 1, so a vertex there ends up at 0.
    // Poses and name hashes must keep the order that `boneIndex` uses: 0 lower, 1 upper.
    poses[1].SetTranslate(Vector3f(0, -size.y * 0.5f, 0));
    mesh.SetBindPoses(poses, 2);
    mesh.SetBoneNameHashes({SkinnedBarNameHash("Bar Lower"), SkinnedBarNameHash("Bar Upper")});
    BlendShapeData shapes;
    MeshBlendShape frame;
    frame.firstVertex = 0;
    frame.hasNormals = frame.hasTangents = true;
    // Rings 3 and 4 are vertices 12 to 19. Each entry stores an offset from the rest position, not
    // a new position: for size.x 0.5 it is 0.3 along the vertex's diagonal normal.
    for (int r = 3; r <= 4; ++r)
    {
        for (int c = 0; c < kCorners; ++c)
        {
            BlendShapeVertex vertex;
            vertex.index = uint32_t(r * kCorners + c);
            vertex.vertex = normals[vertex.index] * (size.x * 0.6f);
            shapes.vertices.push_back(vertex);
        }
    }
    frame.vertexCount = uint32_t(shapes.vertices.size());
    shapes.shapes.push_back(frame);
    // One full weight per frame, at the same position as its entry in `shapes`; the channel below
    // picks that frame through `frameIndex` and `frameCount`.
    shapes.fullWeights.push_back(100.0f);
    MeshBlendShapeChannel channel;
    channel.name = "Bulge";
    channel.nameHash = SkinnedBarNameHash(channel.name);
    channel.frameIndex = 0;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    mesh.SetBlendShapeData(shapes);
    mesh.RecalculateBounds();
}
// A cloth's sheet: 10 x 10 vertices over size.x by size.z, centred, level on y 0, facing +Y.
void Grid(Mesh& mesh, const Vector3f& size)
{
    constexpr int kSide = 10;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
        {
            const float u = float(x) / float(kSide - 1), v = float(z) / float(kSide - 1);
            positions.push_back(Vector3f((u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.z));
            normals.push_back(Vector3f(0, 1, 0));
            uvs.push_back(Vector2f(u, v));
        }
    std::vector<int32_t> indices;
    for (int z = 0; z + 1 < kSide; ++z)
        for (int x = 0; x + 1 < kSide; ++x)
        {
            // Going from `a` to the next row (+Z) and then to the next column (+X) makes the
            // triangle face +Y, matching the normals. The 81 cells give 162 triangles, seen from
            // one side only.
            const int32_t a = z * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetUVs(0, uvs.data(), uint32_t(uvs.size()));
    mesh.SetSubMeshCount(1, true);
    mesh.SetTrianglesInt(0, indices.data(), uint32_t(indices.size()));
    mesh.RecalculateBounds();
}
} // namespace

// Returns false with the reason in `why`, before the mesh is touched, when the shape is unknown or
// `segments` comes with anything but a box; on success `why` is left as it was. Names must match
// exactly, including case. `secondUVs` has no effect on "skinnedBar" and "grid".
bool MakeMeshShape(Mesh& mesh, const std::string& shape, const Vector3f& size, std::string& why,
                   bool secondUVs, const int (*segments)[3])
{
    ShapeBuilder builder;
    if (segments != nullptr && shape != "box")
    {
        why = "\"make\": \"segments\" is for a \"box\"";
        return false;
    }
    if (shape == "box" && segments != nullptr)
        SegmentedBox(builder, size, *segments);
    else if (shape == "box")
        Box(builder, size);
    else if (shape == "ramp")
        Ramp(builder, size);
    else if (shape == "plane")
        Plane(builder, size);
    else if (shape == "icosahedron" || shape == "icosphere")
        SpherePolyhedron(builder, shape == "icosphere", size.x);
    else if (shape == "pyramid")
        Pyramid(builder, size);
    else if (shape == "sphere")
        SphereShape(builder, size);
    else if (shape == "skinnedBar")
    {
        // The shapes that write the mesh themselves return at once; going on to Fill would
        // overwrite their work with the empty builder.
        SkinnedBar(mesh, size);
        return true;
    }
    else if (shape == "grid")
    {
        Grid(mesh, size);
        return true;
    }
    else if (shape == "tree")
    {
        TreeShape(mesh, size, secondUVs);
        return true;
    }
    else
    {
        why = "\"make\": \"shape\" is \"box\", \"ramp\", \"plane\", \"sphere\", \"icosahedron\", "
              "\"icosphere\", \"pyramid\", \"skinnedBar\", \"grid\" or \"tree\"";
        return false;
    }
    builder.Fill(mesh, secondUVs);
    return true;
}
