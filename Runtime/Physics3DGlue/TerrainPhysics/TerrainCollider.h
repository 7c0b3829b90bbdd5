#pragma once
// TerrainCollider (class ID 154): makes a terrain solid with the kit height field of its terrain
// data's heightmap, on a static actor at the terrain's position (the Transform's rotation and scale
// never apply). While the world plays it also gives the terrain's trees the box, sphere and
// capsule colliders of their prototypes' prefabs, on static actors that bucket the trees in a grid
// of about 64 trees a cell. Never a trigger. Main thread only.

#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/TerrainSystem/Heightmap.h"

#include <vector>

class PxRigidStatic;
class TerrainData;

class TerrainCollider : public Collider
{
    ORVEX_OBJECT_CLASS(TerrainCollider, Collider, 154, false)
    ORVEX_DECLARE_TRANSFER
public:
    TerrainCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TerrainCollider() override;

    void PrepareForDestroy() override;

    bool SupportsIsTrigger() const override { return false; }
    // Warns and changes nothing: terrains are never triggers.
    void SetIsTrigger(bool trigger) override;
    bool GetIsTrigger() const override { return false; }
    void Create(Rigidbody* ignore) override;
    // A terrain ignores its Transform's scale.
    void ScaleChanged() override {}
    // The shape, the tree actors and the heightmap link go.
    void Cleanup() override;
    void TransformChanged(int changeMask) override;
    // The shape's actor and every tree actor at the Transform's world position, unrotated.
    void SetStaticActorPose() override;

    // Stores the data; a different one rebuilds the collider.
    void SetTerrainData(TerrainData* terrainData);
    TerrainData* GetTerrainData() const;
    void SetEnableTreeColliders(bool enable) { m_EnableTreeColliders = enable; }
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    bool IsLinkedToHeightmap() const { return m_HeightmapLink.IsLinked(); }

    void CreateTreeColliders();
    void ReleaseTreeColliders();
    // One entry per grid cell, null for a cell without trees.
    const std::vector<PxRigidStatic*>& GetTreeActors() const { return m_TreeActors; }
    // The grid side for a tree count (0 for no trees; an exact square of count / 64 gives one more).
    static int TreeGridSize(size_t treeCount);
    // The grid cell of a normalised tree position, clamped into the grid.
    static int TreeGridCell(int gridSize, float x, float z);

    // Handler of "OnTerrainChanged": 256 (the data goes away) drops the shape.
    void TerrainChanged(int flags);

    // Registers the field rename and the message handler of class 154.
    static void InitializeClass();
    static void CleanupClass() {}

private:
    class Link final : public HeightmapColliderLink
    {
    public:
        explicit Link(TerrainCollider& owner) : m_Owner(owner) {}
        ~Link() override = default;
        void RebuildShape(int) override { m_Owner.Create(nullptr); }

    private:
        TerrainCollider& m_Owner;
    };

    PPtr<TerrainData> m_TerrainData;
    bool m_EnableTreeColliders = true;
    Link m_HeightmapLink{*this};
    std::vector<PxRigidStatic*> m_TreeActors;
};
