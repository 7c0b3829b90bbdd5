#pragma once
// The trees of one terrain: the stored prototypes and instances, and one run-time record per
// prototype saying how its trees draw (a legacy mesh tree or an LOD-group tree), checked and
// prepared with private material copies. Embedded in TerrainData.

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class BillboardRenderer;
class GameObject;
class LODGroup;
class Material;
class Matrix4x4f;
class Mesh;
class Renderer;
class TerrainData;

enum TreePrototypeKind : int32_t
{
    kTreeKindUnusable = 0,
    kTreeKindLegacyMesh = 1,
    kTreeKindLODGroup = 2,
};

struct TreeInstance
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f); // fractions of the terrain's size
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    float rotation = 0.0f; // radians about up
    ColorRGBA32 color;
    ColorRGBA32 lightmapColor;
    int32_t index = 0;
    int32_t temporaryDistance = 0; // not stored

    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TreePrototype
{
    PPtr<GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TreeDatabase
{
public:
    class Prototype
    {
    public:
        Prototype() = default;
        ~Prototype();
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;
        Prototype(Prototype&& other) noexcept;
        Prototype& operator=(Prototype&& other) noexcept;

        // Builds the record; false (logged) when the prefab cannot be drawn as a tree.
        bool Set(const TreePrototype& source, TerrainData* owner);
        // False when the copy's shader names no "BillboardShader" dependency.
        bool SetMaterial(int index, Material* source);
        void GetInstanceMatrix(const Vector3f& position, const TreeInstance& instance, Matrix4x4f& out) const;
        // Destroys the billboard materials, then the material copies.
        void DestroyMaterials();

        PPtr<GameObject> prefab;
        int32_t kind = kTreeKindUnusable;
        LODGroup* lodGroup = nullptr;
        BillboardRenderer* billboardRenderer = nullptr;
        Mesh* mesh = nullptr;
        std::vector<float> inverseAlphaCutoff;
        std::vector<Material*> materials;
        std::vector<ColorRGBAf> originalMaterialColors;
        std::vector<Material*> billboardMaterials;
        float treeHeight = 1.0f;
        float treeVisibleHeight = 1.0f; // the crown top above the pivot
        float treeWidth = 1.0f;
        float treeAspectRatio = 1.0f;
        AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        float bendFactor = 0.0f;

    private:
        bool CheckRendererMaterials(Renderer& renderer, const char* name, int prefabID) const;
        void SetBounds(const AABB& box);
    };

    explicit TreeDatabase(TerrainData* owner);
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    void RefreshPrototypes();
    void CheckConsistency();
    void Cleanup();

    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }
    const std::vector<Prototype>& GetPrototypes() const { return m_Prototypes; }
    // For tests: the records to adjust after RefreshPrototypes.
    std::vector<Prototype>& GetPrototypesForEdit() { return m_Prototypes; }

private:
    TerrainData* m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_Instances;
    std::vector<Prototype> m_Prototypes;
};
