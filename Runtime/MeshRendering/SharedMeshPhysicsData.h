#pragma once
// The physics meshes a mesh shares with every mesh collider that uses it unscaled: built on first
// use (or at load when the mesh asks for them) and kept until the mesh releases them.

#include "Runtime/MeshRendering/PhysicsModule.h"

#include <cstdint>

// What the physics side reads of a mesh; the mesh class implements it.
class IPhysicsMeshSource
{
public:
    virtual ~IPhysicsMeshSource() = default;
    // The serialized m_MeshUsageFlags.
    virtual int32_t GetMeshUsageFlags() const = 0;
};

// m_MeshUsageFlags bits read here.
enum : int32_t
{
    kMeshUsageConvexMesh = 2,
    kMeshUsageTriangleMesh = 4,
};

// The record every mesh holds. Its reader stores the handles made from baked collision data
// straight into the two handle fields.
struct SharedMeshPhysicsData
{
    uintptr_t reserved[2] = {0, 0};
    PhysicsMesh* convexMesh = nullptr;
    PhysicsMesh* triangleMesh = nullptr;
    // Set by the mesh when its geometry changes while a handle exists.
    uint8_t geometryChanged = 0;

    // The cached handle, built when still null; null again after a failed build, so the next call
    // asks the physics module once more.
    static PhysicsMesh* GetTriangleMesh(SharedMeshPhysicsData& data, IPhysicsMeshSource& mesh);
    static PhysicsMesh* GetConvexMesh(SharedMeshPhysicsData& data, IPhysicsMeshSource& mesh);
    // Loading thread: builds the meshes m_MeshUsageFlags asks for that are still null, the
    // triangle mesh first.
    static void CreateRequestedMeshes(SharedMeshPhysicsData& data, IPhysicsMeshSource& mesh);
    // Releases both handles through the physics module (the triangle mesh first) and clears them.
    static void Release(SharedMeshPhysicsData& data);
    // The geometry changed: flagged when a handle exists.
    static void MarkDirty(SharedMeshPhysicsData& data);
};
