#pragma once
// Where new particles start and where they head: one of thirteen emitter shapes sampled in the
// emitter's own space, stretched by its world scale and turned by the start matrix; the
// particle's speed is kept. The mesh shape (type 6) samples a cached copy of its mesh's vertices
// and triangles (ShapeModuleMesh.cpp): at a vertex, on an edge or inside a triangle chosen by area,
// with the mesh's normal as direction and its vertex colour tinting the start colour. Without a
// usable mesh its particles keep the initial module's origin and direction.

#include "Runtime/MeshRendering/ObjectUserList.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class Mesh;
class MinMaxAABB;
class Object;
class ParticleBuffer;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

enum ShapeType : int32_t
{
    kShapeSphereVolume = 0,
    kShapeSphereSurface = 1,
    kShapeHemisphereVolume = 2,
    kShapeHemisphereSurface = 3,
    kShapeConeBase = 4,
    kShapeBoxVolume = 5,
    kShapeMeshSurface = 6,
    kShapeConeBaseRim = 7,
    kShapeConeVolume = 8,
    kShapeConeSurface = 9,
    kShapeArcDisc = 10,
    kShapeArcRim = 11,
    kShapeLine = 12,
    kShapeTypeCount = 13,
};

enum MeshPlacement : int32_t
{
    kMeshPlacementAtVertex = 0,
    kMeshPlacementOnEdge = 1,
    kMeshPlacementOnTriangle = 2,
    kMeshPlacementCount = 3,
};

// One cached mesh vertex.
struct ShapeVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

// One cached triangle: its area, then its vertices in the mesh's winding order.
struct ShapeTriangle
{
    float area;
    uint16_t indices[3];
};

// The module's entry in its mesh's user list. A copied module starts outside the list.
struct ShapeMeshUserLink
{
    ObjectUserNode node;
    ShapeMeshUserLink() = default;
    ShapeMeshUserLink(const ShapeMeshUserLink&) {}
    ShapeMeshUserLink& operator=(const ShapeMeshUserLink&) { return *this; }
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();

    static const char* GetTypeString() { return "ShapeModule"; }
    // Version 2: "enabled", "type", "radius", "angle", "length", "boxX", "boxY", "boxZ", "arc",
    // "placementMode", "m_Mesh", "randomDirection", aligned; a version-1 cone base reads with
    // randomDirection set. Then CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Places particles [firstIndex, store count); t is not used.
    void Start(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
               const Matrix4x4f& startMatrix, size_t firstIndex, float t);
    // The box of the start positions widened by the start directions times a and b.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, float a, float b) const;
    void ResetSeed(const ParticleSystemSettings& settings);
    // After the component is loaded: joins the mesh's users (owner hears its messages), builds
    // the mesh cache and reseeds.
    void AfterLoad(Object& owner, const ParticleSystemSettings& settings);
    // Leaves the mesh's users (the component is going away).
    void DetachFromMesh();
    // The mesh was deleted: emission acts as without a mesh until the next load.
    void ForgetMesh();
    // Both caches and the total area from the mesh; a mesh whose positions are not three floats,
    // or whose first sub-mesh is neither a triangle list nor a strip, counts as no mesh.
    void BuildMeshCache();
    // One point on the cached mesh (on an edge when edge is set) with its normal and colour.
    void SampleMeshTriangle(bool edge, Vector3f& point, Vector3f& normal, ColorRGBA32& color);
    Mesh* GetMeshReference() const { return m_MeshReference; }
    const dynamic_array<ShapeVertex>& GetVertexCache() const { return m_VertexCache; }
    const dynamic_array<ShapeTriangle>& GetTriangleCache() const { return m_TriangleCache; }
    float GetTotalArea() const { return m_TotalArea; }
    bool IsLinkedToMesh() const { return m_MeshUser.node.IsLinked(); }
    void CheckConsistency();

    // The common last step of every sample: direction (random when allowed), scaled and turned
    // point onto the particle's position, speed kept, axis of rotation when the store has one.
    static void ApplyToParticle(const Matrix4x4f& startMatrix, const Vector3f& emitterScale, ParticleBuffer& store,
                                size_t i, const Vector3f& point, Vector3f direction, ParticleRandom& random,
                                bool allowRandom);

    const ParticleRandom& GetRandom() const { return m_Random; }

    int32_t type = kShapeConeBase;
    float radius = 1.0f;
    float angle = 25.0f; // degrees
    float length = 5.0f;
    float boxX = 1.0f;
    float boxY = 1.0f;
    float boxZ = 1.0f;
    float arc = 360.0f; // degrees
    int32_t placementMode = kMeshPlacementAtVertex;
    PPtr<Mesh> m_Mesh;
    bool randomDirection = false;

private:
    void StartOnMesh(const Matrix4x4f& startMatrix, const Vector3f& emitterScale, ParticleBuffer& store,
                     size_t firstIndex);

    ParticleRandom m_Random;
    Mesh* m_MeshReference = nullptr;
    dynamic_array<ShapeVertex> m_VertexCache;
    dynamic_array<ShapeTriangle> m_TriangleCache;
    float m_TotalArea = 0.0f;
    ShapeMeshUserLink m_MeshUser;
};

// The sampling helpers, each f one NextFloat of the generator.
// f lo + (1 - f) hi.
float RandomRange(ParticleRandom& random, float lo, float hi);
// z first, then the angle; two draws.
Vector3f RandomUnitVector(ParticleRandom& random);
// The angle first, then the radius as the root of a draw; (x, y) in the z component-free result.
void RandomPointInDisc(ParticleRandom& random, float& x, float& y);
// (value / 360 + value / 360) pi, in that order.
float DegreesToRadians(float degrees);
