/*
 * Builds and refreshes the materials a terrain is drawn with: one pass material per four splat
 * layers, and one base-map material. Shaders are looked up first, then Update fills the materials
 * from the terrain data and, when its checksum has changed, from the template material. The splat
 * passes come before the base map, because the choice of the base map's second texture depends on
 * the properties they have. Terrain data and template are kept as references and resolved at each
 * update, so either may be missing.
 */
#include "Runtime/TerrainSystem/TerrainMaterials.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/TerrainSystem/TerrainData.h"

#include <cstring>
#include <string>

namespace
{
constexpr int kMaterialHideFlags = 61;

// Indexed by material type. The specular row has a base-map shader of its own, while the other two
// share "Diffuse".
const TerrainShaderNames kShaderRows[3] = {
    {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"},
    {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
    {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
     "Hidden/TerrainEngine/Splatmap/Specular-Base"},
};

// Property IDs looked up once by name. The arrays are indexed by the layer's slot within a pass,
// so slot 2 stands for "_Splat2", "_Normal2" and so on.
struct TerrainProperties
{
    FastPropertyName control{"_Control"}, specColor{"_SpecColor"}, shininess{"_Shininess"};
    FastPropertyName specularTex{"_SpecularTex"}, metallicTex{"_MetallicTex"}, mainTex{"_MainTex"};
    FastPropertyName splat[4], normal[4], specular[4], metallic[4], smoothness[4];
    TerrainProperties()
    {
        for (int j = 0; j < 4; ++j)
        {
            const std::string n = std::to_string(j);
            splat[j].Init(("_Splat" + n).c_str());
            normal[j].Init(("_Normal" + n).c_str());
            specular[j].Init(("_Specular" + n).c_str());
            metallic[j].Init(("_Metallic" + n).c_str());
            smoothness[j].Init(("_Smoothness" + n).c_str());
        }
    }
};

const TerrainProperties& SplatProps()
{
    static const TerrainProperties s_Properties;
    return s_Properties;
}

Material* ResolveTemplate(PPtr<Material> reference)
{
    return DereferenceAs<Material>(reference.GetInstanceID());
}

// Takes the pointer by reference so the slot becomes null; Update reads a null slot as a material
// still to be created.
void DestroyPassMaterial(Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}

// SetTexture by itself would add an entry for a property the shader does not declare, hence the
// test.
void SetTextureIfPresent(Material& material, int32_t id, Texture* texture)
{
    if (material.HasProperty(id))
        material.SetTexture(id, texture);
}
} // namespace

// Types 0 and 2 have their own rows; 1 and other values, such as -1 or 7, take row 1, so the index
// cannot leave the table.
const TerrainShaderNames& GetTerrainShaderNames(int materialType)
{
    return materialType == 0 || materialType == 2 ? kShaderRows[materialType] : kShaderRows[1];
}

Shader* FindTerrainShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

TerrainMaterials::TerrainMaterials(PPtr<TerrainData> terrainData, PPtr<Material> materialTemplate,
                                   const TerrainShaderNames& names, ColorRGBA32 legacySpecular, float legacyShininess)
    : m_TerrainData(terrainData), m_Template(materialTemplate), m_Names(names), m_LegacySpecular(legacySpecular),
      m_LegacyShininess(legacyShininess)
{
    // The shaders have to be found first, since Update creates materials from these pointers.
    FindShaders();
    Update();
}

TerrainMaterials::~TerrainMaterials()
{
    DestroyMaterials();
}

// The shaders do not depend on the terrain data, so existing materials are kept and refilled;
// passes the new data does not need are destroyed during the update.
void TerrainMaterials::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    m_TerrainData = terrainData;
    Update();
}

void TerrainMaterials::SetTemplate(PPtr<Material> materialTemplate, const TerrainShaderNames& names)
{
    // Names are compared by their text, so equal names stored at different addresses do not cause
    // a rebuild.
    if (materialTemplate == m_Template && std::strcmp(names.firstPass, m_Names.firstPass) == 0 &&
        std::strcmp(names.addPass, m_Names.addPass) == 0 && std::strcmp(names.baseMap, m_Names.baseMap) == 0)
        return;
    m_Template = materialTemplate;
    m_Names = names;
    // Update does not replace a material that already exists, so without this the passes would
    // keep their old shaders. It also resets the checksum, which makes Update copy the template
    // into the new materials.
    DestroyMaterials();
    FindShaders();
    Update();
}

// Tries the sources in order: the template's shader or the first-pass name, then the dependencies
// that shader declares, then the add-pass and base-map names, and last "Diffuse". A template whose
// shader is null goes straight to "Diffuse" for the first pass, not to the first-pass name.
void TerrainMaterials::FindShaders()
{
    m_FirstPassShader = m_AddPassShader = m_BaseMapShader = nullptr;
    if (Material* templ = ResolveTemplate(m_Template))
        m_FirstPassShader = templ->GetShader();
    else
        m_FirstPassShader = FindTerrainShader(m_Names.firstPass);
    if (m_FirstPassShader != nullptr)
    {
        m_AddPassShader = m_FirstPassShader->GetDependency("AddPassShader");
        m_BaseMapShader = m_FirstPassShader->GetDependency("BaseMapShader");
    }
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindTerrainShader(m_Names.addPass);
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindTerrainShader(m_Names.baseMap);

    bool fellBack = false;
    for (Shader** shader : {&m_BaseMapShader, &m_FirstPassShader, &m_AddPassShader})
        if (*shader == nullptr)
        {
            *shader = FindTerrainShader("Diffuse");
            // Remembered instead of logged on the spot, so three missing shaders give one error.
            fellBack = true;
        }
    if (fellBack)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                    "shader in Graphics settings.");
}

// Answers from the materials that exist now and gives false when there are none, so it is useful
// after UpdateSplatMaterials has run.
bool TerrainMaterials::AnyPassHas(int32_t propertyID) const
{
    for (Material* material : m_PassMaterials)
        if (material != nullptr && material->HasProperty(propertyID))
            return true;
    return false;
}

void TerrainMaterials::Update()
{
    Material* templ = ResolveTemplate(m_Template);
    const int32_t checksum = templ != nullptr ? int32_t(templ->ComputeCRC()) : 0;
    // Non-null only when the template differs from the one last copied. After DestroyMaterials the
    // stored checksum is -1, so a template with checksum 1234 is copied once; the next update
    // finds 1234 stored and copies nothing.
    Material* applyTemplate = templ != nullptr && checksum != m_TemplateChecksum ? templ : nullptr;
    const bool legacy = templ == nullptr;
    TerrainData* data = DereferenceAs<TerrainData>(m_TerrainData.GetInstanceID());

    UpdateSplatMaterials(data, applyTemplate, legacy);
    UpdateBaseMapMaterial(data, applyTemplate, legacy);

    if (data != nullptr)
    {
        const TerrainProperties& p = SplatProps();
        // Slot 0 stands for the four slots of a pass. The answer tells the splat database whether
        // the shaders in use want smoothness and metallic values.
        data->GetSplatDatabase().SetMaterialRequiresSmoothness(AnyPassHas(p.smoothness[0].index));
        data->GetSplatDatabase().SetMaterialRequiresMetallic(AnyPassHas(p.metallic[0].index));
    }
    if (checksum != m_TemplateChecksum)
        m_TemplateChecksum = checksum;
}

void TerrainMaterials::UpdateSplatMaterials(TerrainData* data, Material* applyTemplate, bool legacy)
{
    const TerrainProperties& p = SplatProps();
    int passCount = 1;
    if (data != nullptr)
    {
        const int alphamaps = int(data->GetSplatDatabase().GetAlphaTextureReferences().size());
        // One pass per alpha texture, but at least one, so a terrain without alpha textures still
        // gets its first pass. The loop below limits the number to kMaxTerrainSplatPasses.
        passCount = alphamaps > 1 ? alphamaps : 1;
    }

    for (int i = 0; i < kMaxTerrainSplatPasses; ++i)
    {
        Material*& material = m_PassMaterials[i];
        if (i >= passCount)
        {
            DestroyPassMaterial(material);
            continue;
        }
        if (material == nullptr)
        {
            material = Material::CreateMaterial(i == 0 ? m_FirstPassShader : m_AddPassShader, kMaterialHideFlags);
            if (material == nullptr)
                continue;
            // Raises the queue by the pass number so the passes are drawn in order: from a shader
            // queue of 1000, pass 2 gets 1002.
            material->SetCustomRenderQueue(material->GetActualRenderQueue() + i);
        }
        if (applyTemplate != nullptr)
        {
            // Has to come before the textures and layer values are set below, because the copy
            // would overwrite them.
            material->CopyPropertiesFromMaterial(*applyTemplate);
            material->SetShaderKeywordsFromString(applyTemplate->GetShaderKeywordsString().c_str());
        }
    }

    // Without terrain data the textures are cleared, so the materials do not hold on to those of
    // the former data.
    if (data == nullptr)
    {
        for (Material* material : m_PassMaterials)
        {
            if (material == nullptr)
                continue;
            SetTextureIfPresent(*material, p.mainTex.index, nullptr);
            SetTextureIfPresent(*material, p.control.index, nullptr);
            for (int j = 0; j < 4; ++j)
            {
                SetTextureIfPresent(*material, p.splat[j].index, nullptr);
                SetTextureIfPresent(*material, p.normal[j].index, nullptr);
            }
        }
    }
    else
    {
        SplatDatabase& splats = data->GetSplatDatabase();
        const std::vector<SplatPrototype>& layers = splats.GetSplatPrototypes();
        const Vector3f size = data->GetHeightmap().GetSize();
        const int normalMapKeyword = ShaderKeyword::Create("_TERRAIN_NORMAL_MAP");
        for (int i = 0; i < kMaxTerrainSplatPasses; ++i)
        {
            Material* material = m_PassMaterials[i];
            if (material == nullptr)
                continue;
            SetTextureIfPresent(*material, p.mainTex.index, splats.GetBaseMap());
            // A shader that does not declare four splats per pass gets the base map and none of
            // the layer values.
            if (material->GetTagValue("SplatCount", false, std::string()) != "4")
                continue;
            if (material->HasProperty(p.control.index))
                material->SetTexture(p.control.index, splats.GetAlphaTexture(i));
            ShaderKeywordSet keywords = material->GetKeywordSet();
            // Works on a copy that starts with the keyword off; one layer with a normal map turns
            // it on for the whole pass.
            keywords.Disable(normalMapKeyword);
            for (int j = 0; j < 4; ++j)
            {
                // Slot 2 of pass 1 is layer 4 * 1 + 2 = 6. With six layers, numbered 0 to 5, that
                // slot takes the else branch.
                const size_t s = size_t(4 * i + j);
                if (s < layers.size())
                {
                    const SplatPrototype& layer = layers[s];
                    auto* texture = DereferenceAs<Texture2D>(layer.texture.GetInstanceID());
                    if (material->HasProperty(p.splat[j].index))
                    {
                        material->SetTexture(p.splat[j].index, texture);
                        // Tile size and offset are in terrain units. A terrain 500 wide with tiles
                        // of 25 repeats the texture 20 times; a tile offset of 5 becomes 20 * 5 /
                        // 500 = 0.2, a fifth of one tile. The tile's y runs along the terrain's z.
                        const Vector2f scale(size.x / layer.tileSize.x, size.z / layer.tileSize.y);
                        material->SetTextureScale(p.splat[j].index, scale);
                        material->SetTextureOffset(p.splat[j].index,
                                                   Vector2f(scale.x * layer.tileOffset.x / size.x,
                                                            scale.y * layer.tileOffset.y / size.z));
                    }
                    auto* normalMap = DereferenceAs<Texture2D>(layer.normalMap.GetInstanceID());
                    if (material->HasProperty(p.normal[j].index))
                        material->SetTexture(p.normal[j].index, normalMap);
                    if (normalMap != nullptr)
                        keywords.Enable(normalMapKeyword);
                    // specularMetallic packs two settings: x, y and z go into the specular colour,
                    // and w is the metallic value set next.
                    if (material->HasProperty(p.specular[j].index))
                        material->SetColor(p.specular[j].index,
                                           ColorRGBAf(layer.specularMetallic.x, layer.specularMetallic.y,
                                                      layer.specularMetallic.z, 0.0f));
                    if (material->HasProperty(p.metallic[j].index))
                        material->SetFloat(p.metallic[j].index, layer.specularMetallic.w);
                    // A texture format with alpha sets the value to 1, and the layer's own
                    // smoothness is then not used; a layer with no texture or no alpha passes its
                    // setting on.
                    if (material->HasProperty(p.smoothness[j].index))
                        material->SetFloat(p.smoothness[j].index,
                                           texture != nullptr && TextureFormatHasAlpha(int(texture->GetTextureFormat()))
                                               ? 1.0f
                                               : layer.smoothness);
                }
                else
                {
                    // Slots past the last layer are emptied, so a removed layer's textures do not
                    // stay on the material.
                    SetTextureIfPresent(*material, p.splat[j].index, nullptr);
                    SetTextureIfPresent(*material, p.normal[j].index, nullptr);
                    if (material->HasProperty(p.specular[j].index))
                        material->SetColor(p.specular[j].index, ColorRGBAf(0, 0, 0, 0));
                    if (material->HasProperty(p.metallic[j].index))
                        material->SetFloat(p.metallic[j].index, 0.0f);
                }
            }
            // Written back only when the set has changed.
            if (keywords != material->GetKeywordSet())
                material->SetKeywordSet(keywords);
        }
    }

    // Runs when no template resolves; with a template, the specular colour and shininess are left
    // to it.
    if (legacy)
        for (Material* material : m_PassMaterials)
            if (material != nullptr)
                ApplyLegacy(*material);
}

void TerrainMaterials::UpdateBaseMapMaterial(TerrainData* data, Material* applyTemplate, bool legacy)
{
    // Without terrain data there is no base map to show, so the material is destroyed and not
    // merely emptied; a later update creates it again.
    if (m_BaseMapShader == nullptr || data == nullptr)
    {
        DestroyPassMaterial(m_BaseMapMaterial);
        return;
    }
    if (m_BaseMapMaterial == nullptr)
        m_BaseMapMaterial = Material::CreateMaterial(m_BaseMapShader, kMaterialHideFlags);
    if (m_BaseMapMaterial == nullptr)
        return;
    const TerrainProperties& p = SplatProps();
    // The second map goes into the metallic or the specular slot, depending on what the splat
    // passes declare.
    const int32_t second = AnyPassHas(p.metallic[0].index) ? p.metallicTex.index : p.specularTex.index;
    SplatDatabase& splats = data->GetSplatDatabase();
    if (applyTemplate != nullptr)
    {
        m_BaseMapMaterial->CopyPropertiesFromMaterial(*applyTemplate);
        m_BaseMapMaterial->SetShaderKeywordsFromString(applyTemplate->GetShaderKeywordsString().c_str());
    }
    // SetTexture adds the entry when the shader does not declare it.
    m_BaseMapMaterial->SetTexture(p.mainTex.index, splats.GetBaseMap());
    m_BaseMapMaterial->SetTexture(second, splats.GetSpecularMetallicMap());
    if (legacy)
        ApplyLegacy(*m_BaseMapMaterial);
}

void TerrainMaterials::ApplyLegacy(Material& material) const
{
    const TerrainProperties& p = SplatProps();
    // Colour bytes are scaled to 0..1, so 128 becomes about 0.502. Shaders without these
    // properties are left unchanged.
    if (material.HasProperty(p.specColor.index))
        material.SetColor(p.specColor.index, ColorRGBAf(m_LegacySpecular.r / 255.0f, m_LegacySpecular.g / 255.0f,
                                                        m_LegacySpecular.b / 255.0f, m_LegacySpecular.a / 255.0f));
    if (material.HasProperty(p.shininess.index))
        material.SetFloat(p.shininess.index, m_LegacyShininess);
}

// Appends in pass order, first pass first, and stops at the first empty slot. The list is not
// cleared here, and the pointers stay owned by this object.
void TerrainMaterials::CollectSplatMaterials(std::vector<Material*>& out) const
{
    for (Material* material : m_PassMaterials)
    {
        if (material == nullptr)
            break;
        out.push_back(material);
    }
}

// Pointers handed out by CollectSplatMaterials or as the base map are dead after this, so callers
// must fetch them again.
void TerrainMaterials::DestroyMaterials()
{
    for (Material*& material : m_PassMaterials)
        DestroyPassMaterial(material);
    DestroyPassMaterial(m_BaseMapMaterial);
    // Differs from 0, the value stored when there is no template, and marks that nothing has been
    // copied yet.
    m_TemplateChecksum = -1;
}
