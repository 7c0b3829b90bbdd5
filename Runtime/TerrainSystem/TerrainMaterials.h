#pragma once
// The materials that draw one terrain: up to eight splat passes of four layers each (pass i
// blends layers 4i to 4i + 3 through alphamap i) and one base-map material for distant patches.
// The shaders come from the terrain's material type (or its custom template), the layers'
// textures, tiling and surface values are copied in, and the splat database learns which surface
// values its base maps must carry. The materials carry hide flags 61 and belong to this object.

#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlatformServices/Math/Color.h"

#include <cstdint>
#include <vector>

class Material;
class Shader;
class TerrainData;

// The shader names of one material type: first pass, add pass, base map.
struct TerrainShaderNames
{
    const char* firstPass;
    const char* addPass;
    const char* baseMap;
};
// The row of a material type (3, custom, and unknown types take type 1's row).
const TerrainShaderNames& GetTerrainShaderNames(int materialType);

constexpr int kMaxTerrainSplatPasses = 8;

class TerrainMaterials
{
public:
    TerrainMaterials(PPtr<TerrainData> terrainData, PPtr<Material> materialTemplate, const TerrainShaderNames& names,
                     ColorRGBA32 legacySpecular, float legacyShininess);
    ~TerrainMaterials();
    TerrainMaterials(const TerrainMaterials&) = delete;
    TerrainMaterials& operator=(const TerrainMaterials&) = delete;

    void SetTerrainData(PPtr<TerrainData> terrainData);
    void SetTemplate(PPtr<Material> materialTemplate, const TerrainShaderNames& names);
    void Update();
    // The pass materials in pass order, up to the first empty pass.
    void CollectSplatMaterials(std::vector<Material*>& out) const;
    Material* GetBaseMapMaterial() const { return m_BaseMapMaterial; }
    void DestroyMaterials();

    Material* GetPassMaterial(int pass) const { return m_PassMaterials[pass]; }
    Shader* GetFirstPassShader() const { return m_FirstPassShader; }
    Shader* GetAddPassShader() const { return m_AddPassShader; }
    Shader* GetBaseMapShader() const { return m_BaseMapShader; }
    int32_t GetTemplateChecksum() const { return m_TemplateChecksum; }

private:
    void FindShaders();
    void UpdateSplatMaterials(TerrainData* data, Material* applyTemplate, bool legacy);
    void UpdateBaseMapMaterial(TerrainData* data, Material* applyTemplate, bool legacy);
    void ApplyLegacy(Material& material) const;
    bool AnyPassHas(int32_t propertyID) const;

    PPtr<TerrainData> m_TerrainData;
    PPtr<Material> m_Template;
    int32_t m_TemplateChecksum = -1;
    TerrainShaderNames m_Names;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    Material* m_PassMaterials[kMaxTerrainSplatPasses] = {};
    Material* m_BaseMapMaterial = nullptr;
};

// A shader by name through the shader name map; null without a map or when unknown.
Shader* FindTerrainShader(const char* name);
