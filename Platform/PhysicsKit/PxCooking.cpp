// Cooking meshes into the kit's byte format and making meshes from it. The bytes are
// little-endian 32-bit words: a tag, the version, the counts, then the vertices (three floats
// each) and the triangles (three vertex indices each); a triangle mesh adds the source triangle
// of each of its triangles, a hull's triangles are its faces. Reading checks all of it.

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxMesh.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Words are stored low byte first, so 0x4952544f goes out as 4f 54 52 49 and spells its tag in
// reading order. The two tags differ, so bytes of one mesh kind fail the other loader's first
// check.
constexpr uint32_t kTriangleTag = 0x4952544f; // "OTRI"
constexpr uint32_t kConvexTag = 0x5856434f;   // "OCVX"
// Used on both sides: cooking clamps the caller's vertex limit to this, and loading refuses a hull
// with more vertices.
constexpr uint32_t kMaxHullVertices = 256;
// Far beyond any mesh the engine makes; keeps the counts' products inside 32 bits.
constexpr uint32_t kMaxCookedCount = 1u << 24;

const PxVec3& PointAt(const PxVec3* points, uint32_t stride, uint32_t index)
{
    // A stride of zero means tightly packed points. The offset is multiplied as size_t so that a
    // large stride times a large index does not wrap at 32 bits. With a stride of 16, point 3
    // starts at byte 48.
    const uint32_t step = stride == 0 ? uint32_t(sizeof(PxVec3)) : stride;
    return *reinterpret_cast<const PxVec3*>(reinterpret_cast<const unsigned char*>(points) + size_t(step) * index);
}

bool Finite(const PxVec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The descriptor's points, each finite; false (with the kit error naming the cook) at the first
// that is not.
bool GatherFinitePoints(const PxVec3* source, uint32_t stride, uint32_t count, const char* cook,
                        std::vector<PxVec3>& points)
{
    points.clear();
    points.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The point is copied before it is tested, so after a failure the vector still holds the
        // points so far, the bad one last. Both cooks return at once and drop it.
        points.push_back(PointAt(source, stride, i));
        if (!Finite(points.back()))
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::%s: point %u is not finite", cook, i);
            return false;
        }
    }
    return true;
}

PxVec3 Sub(const PxVec3& a, const PxVec3& b) { return PxVec3(a.x - b.x, a.y - b.y, a.z - b.z); }
PxVec3 Cross(const PxVec3& a, const PxVec3& b) { return PxVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
float Dot(const PxVec3& a, const PxVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float LengthSquared(const PxVec3& a) { return Dot(a, a); }

// Collects the whole cooked mesh in memory, so the stream receives nothing until every check has
// passed. Values are copied in the host's byte order, which makes the format little-endian on a
// little-endian host.
class ByteWriter
{
public:
    void Word(uint32_t value) { Append(&value, 4); }
    void Float(float value) { Append(&value, 4); }
    void Point(const PxVec3& p) { Float(p.x); Float(p.y); Float(p.z); }
    bool Flush(PxOutputStream& stream) const
    {
        // One write for everything; a stream that takes fewer bytes makes the cook return false.
        // The size fits 32 bits: at the count limits a triangle mesh needs about 470 million
        // bytes.
        return stream.write(m_Bytes.data(), uint32_t(m_Bytes.size())) == uint32_t(m_Bytes.size());
    }

private:
    void Append(const void* data, size_t count)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
    }
    std::vector<unsigned char> m_Bytes;
};

// Reads the whole stream, so that every count can be checked against what is really there
// before anything is sized by it.
std::vector<unsigned char> ReadAll(PxInputStream& stream)
{
    std::vector<unsigned char> bytes;
    constexpr uint32_t kChunk = 65536;
    for (;;)
    {
        // Grows by a chunk, reads into the new part, then trims to what arrived. 70000 bytes take
        // two reads, 65536 and 4464. Exactly 65536 also take two, the second returning 0. A short
        // read counts as the end, so the stream must fill each request while it still has data.
        const size_t at = bytes.size();
        bytes.resize(at + kChunk);
        const uint32_t got = stream.read(bytes.data() + at, kChunk);
        bytes.resize(at + std::min(got, kChunk));
        if (got < kChunk)
            return bytes;
    }
}

// A cursor over bytes it does not own: the vector must outlive the reader and stay unchanged.
class ByteReader
{
public:
    explicit ByteReader(const std::vector<unsigned char>& bytes) : m_Bytes(bytes) {}
    bool Word(uint32_t& out) { return Take(&out, 4); }
    bool Point(PxVec3& out)
    {
        // Stops at the first missing component, and a NaN or infinite one also counts as a failed
        // read.
        return Take(&out.x, 4) && Take(&out.y, 4) && Take(&out.z, 4) && Finite(out);
    }
    size_t Remaining() const { return m_Bytes.size() - m_At; }

private:
    bool Take(void* out, size_t count)
    {
        // A failed read leaves both the cursor and the output as they were. The cursor never
        // passes the end, so the subtraction in Remaining cannot wrap.
        if (Remaining() < count)
            return false;
        std::memcpy(out, m_Bytes.data() + m_At, count);
        m_At += count;
        return true;
    }
    const std::vector<unsigned char>& m_Bytes;
    size_t m_At = 0;
};

// Four points that span a volume, or false when all of them lie in one plane (or line, or point).
bool SpansVolume(const std::vector<PxVec3>& points)
{
    if (points.size() < 4)
        return false;
    const PxVec3& a = points[0];
    // Works in three steps from the first point: the farthest point gives an axis, the point
    // farthest off that axis gives a plane, and the point farthest off that plane gives the
    // height. The extent is a squared length.
    size_t far = 0;
    float extent = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        if (LengthSquared(Sub(points[i], a)) > extent)
        {
            extent = LengthSquared(Sub(points[i], a));
            far = i;
        }
    // Every point coincides with the first, so there is no axis to build on.
    if (extent <= 0.0f)
        return false;
    const PxVec3 axis = Sub(points[far], a);
    PxVec3 normal(0, 0, 0);
    // Holds the squared length of a cross product, that is the squared axis length times the
    // squared distance from the axis. Tested against 1e-12 times the extent squared, this asks for
    // a distance above one millionth of the axis length: 0.00001 for an axis of 10.
    float area = 0.0f;
    for (const PxVec3& p : points)
    {
        const PxVec3 n = Cross(axis, Sub(p, a));
        if (LengthSquared(n) > area)
        {
            area = LengthSquared(n);
            normal = n;
        }
    }
    // Relative tolerances: the same test holds for a hull of any size.
    if (area <= 1e-12f * extent * extent)
        return false;
    // Taken only after the area test, so the division below never meets a zero length.
    const float normalLength = std::sqrt(area);
    float height = 0.0f;
    for (const PxVec3& p : points)
        height = std::max(height, std::fabs(Dot(normal, Sub(p, a))) / normalLength);
    return height > 1e-6f * std::sqrt(extent);
}

// Farthest-point selection: the kept points spread over the whole hull.
std::vector<PxVec3> KeepSpreadPoints(const std::vector<PxVec3>& points, uint32_t limit)
{
    std::vector<PxVec3> kept;
    // Each entry is the squared distance from a point to its nearest kept point. Infinity lets the
    // first kept point set them all.
    std::vector<float> distance(points.size(), INFINITY);
    // Starts from the point with the smallest x, the lowest index winning a tie, so the same input
    // gives the same selection. The input must not be empty.
    size_t next = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].x < points[next].x)
            next = i;
    while (kept.size() < limit)
    {
        kept.push_back(points[next]);
        float best = -1.0f;
        for (size_t i = 0; i < points.size(); ++i)
        {
            // Only the newest kept point needs measuring, because the earlier ones are already in
            // the stored minimum. For points at x = 0, 1 and 10 with a limit of 2, keeping 0 gives
            // distances 0, 1 and 100, so 10 is kept next.
            distance[i] = std::min(distance[i], LengthSquared(Sub(points[i], kept.back())));
            if (distance[i] > best)
            {
                best = distance[i];
                next = i;
            }
        }
        // The remaining points all duplicate kept ones, so the result may hold fewer than the
        // limit.
        if (best <= 0.0f)
            break;
    }
    return kept;
}

// A hull with its faces split into triangles: three consecutive entries in faces index points.
struct Hull
{
    std::vector<PxVec3> points;
    std::vector<uint32_t> faces;
};

bool ComputeHull(const std::vector<PxVec3>& input, uint32_t limit, Hull& out)
{
    btConvexHullComputer computer;
    // The two zeros ask for no shrinking, so the hull keeps its full size. The coordinates are
    // read straight out of the vector, with the size of PxVec3 as the stride.
    computer.compute(&input.data()->x, int(sizeof(PxVec3)), int(input.size()), 0.0f, 0.0f);
    std::vector<PxVec3> vertices;
    for (int i = 0; i < computer.vertices.size(); ++i)
        vertices.push_back(ToPx(computer.vertices[i]));
    // Tests the vertices of the computed hull, not the input. A refusal leaves the output
    // untouched.
    if (!SpansVolume(vertices))
        return false;
    // The reduced set has at most limit points and a hull has no more vertices than its input, so
    // the second call does not reduce again. It does repeat the volume test. The result lies
    // inside the full hull, since its vertices are a subset.
    if (vertices.size() > limit)
        return ComputeHull(KeepSpreadPoints(vertices, limit), limit, out);
    out.points = std::move(vertices);
    out.faces.clear();
    for (int f = 0; f < computer.faces.size(); ++f)
    {
        // The face list stores the index of one edge per face, and the remaining edges are reached
        // by walking round from it.
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const int origin = first->getSourceVertex();
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        // Fans the polygon out from its first vertex, so n corners give n - 2 triangles. A face 0,
        // 1, 2, 3 yields 0 1 2, then 0 2 3, and the walk stops at the edge that leads back to 0.
        while (edge->getTargetVertex() != origin)
        {
            out.faces.push_back(uint32_t(origin));
            out.faces.push_back(uint32_t(edge->getSourceVertex()));
            out.faces.push_back(uint32_t(edge->getTargetVertex()));
            edge = edge->getNextEdgeOfFace();
        }
    }
    return true;
}

// Lets a loader report and return a null of its own mesh type in one statement. The message is
// passed as an argument, so a percent sign in it is not read as a format.
template <class Mesh> Mesh* Refuse(const char* message)
{
    PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s", message);
    return nullptr;
}
} // namespace

bool PxCooking::cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) const
{
    // A limit of 1000 becomes 256, while 64 stays 64. Below 4 the cook is refused, because no
    // solid has fewer vertices.
    const uint32_t limit = std::min(desc.vertexLimit, kMaxHullVertices);
    if (desc.points == nullptr || desc.pointCount < 4 || desc.pointCount > kMaxCookedCount || limit < 4)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::cookConvexMesh: at least 4 points and a vertex limit of 4 are needed");
        return false;
    }
    std::vector<PxVec3> points;
    if (!GatherFinitePoints(desc.points, desc.pointStride, desc.pointCount, "cookConvexMesh", points))
        return false;
    Hull hull;
    if (!ComputeHull(points, limit, hull))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::cookConvexMesh: the points do not span a volume");
        return false;
    }
    // The order of these words is the contract with createConvexMesh; changing it means changing
    // the reader and PX_COOKED_MESH_VERSION too. A hull of 8 vertices and 12 triangles takes 16 +
    // 96 + 144 = 256 bytes.
    ByteWriter out;
    out.Word(kConvexTag);
    out.Word(PX_COOKED_MESH_VERSION);
    out.Word(uint32_t(hull.points.size()));
    out.Word(uint32_t(hull.faces.size() / 3));
    for (const PxVec3& p : hull.points)
        out.Point(p);
    for (uint32_t index : hull.faces)
        out.Word(index);
    return out.Flush(stream);
}

bool PxCooking::cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const
{
    const bool small = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    // The flag picks which index array is read, and only that one has to be present.
    const bool haveIndices = small ? desc.triangles16 != nullptr : desc.triangles != nullptr;
    if (desc.points == nullptr || desc.pointCount == 0 || desc.pointCount > kMaxCookedCount || !haveIndices ||
        desc.triangleCount == 0 || desc.triangleCount > kMaxCookedCount)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::cookTriangleMesh: points and triangles are needed");
        return false;
    }
    std::vector<PxVec3> points;
    if (!GatherFinitePoints(desc.points, desc.pointStride, desc.pointCount, "cookTriangleMesh", points))
        return false;
    const bool flip = (desc.flags & PxMeshFlag::eFLIPNORMALS) != 0;
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> remap;
    for (uint32_t t = 0; t < desc.triangleCount; ++t)
    {
        uint32_t v[3];
        for (int k = 0; k < 3; ++k)
        {
            v[k] = small ? desc.triangles16[3 * size_t(t) + size_t(k)] : desc.triangles[3 * size_t(t) + size_t(k)];
            // Must come before the normal is computed, which uses these indices to look up points.
            if (v[k] >= desc.pointCount)
            {
                PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER,
                             "PxCooking::cookTriangleMesh: triangle %u uses vertex %u of %u", t, v[k], desc.pointCount);
                return false;
            }
        }
        // Twice the triangle's area in length, so it is also zero for distinct vertices that share
        // a position or lie on one line.
        const PxVec3 normal = Cross(Sub(points[v[1]], points[v[0]]), Sub(points[v[2]], points[v[0]]));
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2] || LengthSquared(normal) == 0.0f)
            continue; // degenerate: nothing to hit or collide with
        // Swapping two corners reverses the winding and with it the normal: 0 1 2 becomes 0 2 1.
        if (flip)
            std::swap(v[1], v[2]);
        triangles.insert(triangles.end(), v, v + 3);
        // Grows in step with the triangles, one entry for each kept one. If the second of three
        // source triangles is degenerate, the remap is 0, 2.
        remap.push_back(t);
    }
    if (triangles.empty())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::cookTriangleMesh: every triangle is degenerate");
        return false;
    }
    ByteWriter out;
    out.Word(kTriangleTag);
    out.Word(PX_COOKED_MESH_VERSION);
    // All points are written, including those that only dropped triangles used, so the indices
    // need no renumbering.
    out.Word(desc.pointCount);
    out.Word(uint32_t(remap.size()));
    // The source count goes in beside the kept count so that the loader can bound the remap
    // entries.
    out.Word(desc.triangleCount);
    for (const PxVec3& p : points)
        out.Point(p);
    for (uint32_t index : triangles)
        out.Word(index);
    for (uint32_t source : remap)
        out.Word(source);
    return out.Flush(stream);
}

PxConvexMesh* PxPhysics::createConvexMesh(PxInputStream& stream)
{
    // Takes the stream to its end. The mesh must be the last thing in it, as leftover bytes fail
    // the size check below.
    const std::vector<unsigned char> bytes = ReadAll(stream);
    ByteReader in(bytes);
    uint32_t tag = 0, version = 0, vertexCount = 0, faceCount = 0;
    if (!in.Word(tag) || tag != kConvexTag || !in.Word(version) || version != PX_COOKED_MESH_VERSION)
        return Refuse<PxConvexMesh>("PxPhysics::createConvexMesh: not cooked hull bytes of this version");
    // A count that could not be read stays zero, so the size below is still computed from defined
    // values.
    const bool counts = in.Word(vertexCount) && in.Word(faceCount);
    // Three 4-byte floats per vertex and three 4-byte indices per face. The sum is relied on only
    // once both counts have passed their limits.
    const size_t expected = size_t(vertexCount) * 12 + size_t(faceCount) * 12;
    if (!counts || vertexCount < 4 || vertexCount > kMaxHullVertices || faceCount < 4 || faceCount > kMaxCookedCount || in.Remaining() != expected)
        return Refuse<PxConvexMesh>("PxPhysics::createConvexMesh: the cooked hull's counts do not match its bytes");
    // Sized only after the counts matched the bytes present, so a wrong count cannot cause a huge
    // allocation.
    std::vector<PxVec3> points(vertexCount);
    for (PxVec3& p : points)
        if (!in.Point(p))
            return Refuse<PxConvexMesh>("PxPhysics::createConvexMesh: a cooked hull vertex is not finite");
    std::vector<uint32_t> faces(3 * size_t(faceCount));
    for (uint32_t& index : faces)
        if (!in.Word(index) || index >= vertexCount)
            return Refuse<PxConvexMesh>("PxPhysics::createConvexMesh: a cooked hull face uses a vertex out of range");
    // Repeats the cook's volume test, because the stream may hold bytes that cookConvexMesh did
    // not write.
    if (!SpansVolume(points))
        return Refuse<PxConvexMesh>("PxPhysics::createConvexMesh: the cooked hull does not span a volume");
    return KitNew<PxConvexMesh>("PxConvexMesh", std::move(points), std::move(faces));
}

PxTriangleMesh* PxPhysics::createTriangleMesh(PxInputStream& stream)
{
    const std::vector<unsigned char> bytes = ReadAll(stream);
    ByteReader in(bytes);
    uint32_t tag = 0, version = 0, vertexCount = 0, triangleCount = 0, sourceCount = 0;
    if (!in.Word(tag) || tag != kTriangleTag || !in.Word(version) || version != PX_COOKED_MESH_VERSION)
        return Refuse<PxTriangleMesh>("PxPhysics::createTriangleMesh: not cooked triangle-mesh bytes of this version");
    const bool counts = in.Word(vertexCount) && in.Word(triangleCount) && in.Word(sourceCount);
    // A triangle takes 16 bytes: 12 for its indices and 4 for its remap entry. With 4 vertices and
    // 2 triangles, 48 + 32 = 80 bytes must follow the five header words.
    const size_t expected = size_t(vertexCount) * 12 + size_t(triangleCount) * 16;
    // Cooking only drops triangles, so there can never be more of them than source triangles.
    if (!counts || vertexCount == 0 || vertexCount > kMaxCookedCount || triangleCount == 0 || triangleCount > sourceCount ||
        sourceCount > kMaxCookedCount || in.Remaining() != expected)
        return Refuse<PxTriangleMesh>("PxPhysics::createTriangleMesh: the cooked mesh's counts do not match its bytes");
    std::vector<PxVec3> points(vertexCount);
    for (PxVec3& p : points)
        if (!in.Point(p))
            return Refuse<PxTriangleMesh>("PxPhysics::createTriangleMesh: a cooked vertex is not finite");
    std::vector<uint32_t> triangles(3 * size_t(triangleCount));
    for (uint32_t& index : triangles)
        if (!in.Word(index) || index >= vertexCount)
            return Refuse<PxTriangleMesh>("PxPhysics::createTriangleMesh: a cooked triangle uses a vertex out of range");
    std::vector<uint32_t> remap(triangleCount);
    // Compared from the second entry on, since the first may rightly be 0. The entries 0, 2, 5
    // pass; 0, 2, 2 is refused, so no source triangle appears twice.
    uint32_t previous = 0;
    for (size_t i = 0; i < remap.size(); ++i)
    {
        // Cooking keeps the source order, so the remap rises strictly.
        if (!in.Word(remap[i]) || remap[i] >= sourceCount || (i > 0 && remap[i] <= previous))
            return Refuse<PxTriangleMesh>("PxPhysics::createTriangleMesh: the cooked triangle remap is out of order or range");
        previous = remap[i];
    }
    return KitNew<PxTriangleMesh>("PxTriangleMesh", std::move(points), std::move(triangles), std::move(remap));
}
