#include "PlayerData/Builder/Internal/MeshShapes.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <cmath>
#include <string>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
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
        const int32_t first = int32_t(positions.size());
        auto uv = faceUVs.begin();
        for (const Vector3f& corner : corners)
        {
            positions.push_back(corner);
            normals.push_back(normal);
            uvs.push_back(*uv++);
        }
        const int32_t count = int32_t(corners.size());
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

void Ramp(ShapeBuilder& b, const Vector3f& size)
{
    const float x = size.x * 0.5f, y = size.y, z = size.z * 0.5f;
    const std::initializer_list<Vector2f> uv = {kQuadUV[0], kQuadUV[1], kQuadUV[2], kQuadUV[3]};
    // Bottom, the high end at +Z, the slope, then the two sides.
    b.Face({{-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z}}, uv, {0, -1, 0});
    b.Face({{x, 0, z}, {-x, 0, z}, {-x, y, z}, {x, y, z}}, uv, {0, 0, 1});
    b.Face({{-x, 0, -z}, {x, 0, -z}, {x, y, z}, {-x, y, z}}, uv, Normalize(Vector3f(0, size.z, -size.y)));
    b.Face({{-x, 0, z}, {-x, 0, -z}, {-x, y, z}}, {{1, 0}, {0, 0}, {1, 1}}, {-1, 0, 0});
    b.Face({{x, 0, -z}, {x, 0, z}, {x, y, z}}, {{0, 0}, {1, 0}, {1, 1}}, {1, 0, 0});
}

// A UV sphere of 16 segments and 12 rings with smooth normals.
void SphereShape(ShapeBuilder& b, const Vector3f& size)
{
    constexpr int kSegments = 16, kRings = 12;
    const float pi = 3.14159265f;
    const int32_t first = int32_t(b.positions.size());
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
        if (Dot(Cross(pc - pa, pd - pa), pa + pc + pd) < 0.0f)
            std::swap(c, d);
        b.indices.insert(b.indices.end(), {a, c, d});
    };
    for (int ring = 0; ring < kRings; ++ring)
    {
        for (int segment = 0; segment < kSegments; ++segment)
        {
            if (ring != 0)
                triangle(at(ring, segment), at(ring + 1, segment), at(ring, segment + 1));
            if (ring != kRings - 1)
                triangle(at(ring, segment + 1), at(ring + 1, segment), at(ring + 1, segment + 1));
        }
    }
}

void Plane(ShapeBuilder& b, const Vector3f& size)
{
    const float x = size.x * 0.5f, z = size.z * 0.5f;
    b.Face({{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 0});
}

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
    for (int r = 0; r < kRings; ++r)
    {
        const float y = size.y * float(r) / float(kRings - 1);
        for (int c = 0; c < kCorners; ++c)
        {
            const Vector3f normal = Normalize(Vector3f(corners[c][0], 0, corners[c][1]));
            positions.push_back(Vector3f(corners[c][0], y, corners[c][1]));
            normals.push_back(normal);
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
    poses[1].SetTranslate(Vector3f(0, -size.y * 0.5f, 0));
    mesh.SetBindPoses(poses, 2);
    mesh.SetBoneNameHashes({SkinnedBarNameHash("Bar Lower"), SkinnedBarNameHash("Bar Upper")});
    BlendShapeData shapes;
    MeshBlendShape frame;
    frame.firstVertex = 0;
    frame.hasNormals = frame.hasTangents = true;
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
} // namespace

bool MakeMeshShape(Mesh& mesh, const std::string& shape, const Vector3f& size, std::string& why,
                   bool secondUVs)
{
    ShapeBuilder builder;
    if (shape == "box")
        Box(builder, size);
    else if (shape == "ramp")
        Ramp(builder, size);
    else if (shape == "plane")
        Plane(builder, size);
    else if (shape == "sphere")
        SphereShape(builder, size);
    else if (shape == "skinnedBar")
    {
        SkinnedBar(mesh, size);
        return true;
    }
    else
    {
        why = "\"make\": \"shape\" is \"box\", \"ramp\", \"plane\", \"sphere\" or \"skinnedBar\"";
        return false;
    }
    builder.Fill(mesh, secondUVs);
    return true;
}
