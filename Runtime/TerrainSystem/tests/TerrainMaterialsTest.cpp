// Terrain shaders found by name and dependency, splat passes of four layers, the base-map
// material, tiling, and the template refilled only when its checksum changes.
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TerrainSystem/TerrainMaterials.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <memory>

using namespace TerrainTest;

namespace
{
// Each call makes a separate object that the fixture must destroy itself. Reset runs before the
// script text is set, so the parsing starts from a reset shader.
Shader* MakeSplatShader(const std::string& text)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScriptText(text.c_str());
    return shader;
}

// The text is left open after the SubShader, so that the optional Dependency lines land inside the
// Shader block. The closing brace is added in both cases.
std::string SplatShaderText(const char* name, bool withDependencies)
{
    std::string text = std::string("Shader \"") + name +
                       "\" {\nProperties {\n  _Control (\"Control\", 2D) = \"red\" {}\n"
                       "  _Splat0 (\"L0\", 2D) = \"white\" {}\n  _Splat1 (\"L1\", 2D) = \"white\" {}\n"
                       "  _Splat2 (\"L2\", 2D) = \"white\" {}\n  _Splat3 (\"L3\", 2D) = \"white\" {}\n"
                       "  _MainTex (\"Base\", 2D) = \"white\" {}\n  _Tint (\"Tint\", Float) = 1\n}\n"
                       "SubShader { Tags { \"SplatCount\" = \"4\" } Pass { } }\n";
    if (withDependencies)
        text += "Dependency \"AddPassShader\" = \"Hidden/TerrainEngine/Splatmap/Diffuse-AddPass\"\n"
                "Dependency \"BaseMapShader\" = \"Diffuse\"\n";
    return text + "}\n";
}

class TerrainMaterialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearLog();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The mapper is installed as a manager before any shader is made, and each shader is added
        // to it below under its parsed name. That name is what the lookups in the tests go by.
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        m_Diffuse = MakeSplatShader("Shader \"Diffuse\" {\nProperties {\n  _MainTex (\"Base\", 2D) = \"white\" {}\n}\n"
                               "SubShader { Pass { } }\n}\n");
        m_AddPass = MakeSplatShader(SplatShaderText("Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", false));
        // Built after the other two, because its dependency list needs their instance IDs.
        m_FirstPass = MakeSplatShader(SplatShaderText("Nature/Terrain/Diffuse", true));
        // The pushes follow the order of the Dependency lines in the text: the add pass first,
        // then the base map. Swapping them would pair each name with the other shader.
        m_FirstPass->GetDependencies().push_back(PPtr<Shader>(m_AddPass->GetInstanceID()));
        m_FirstPass->GetDependencies().push_back(PPtr<Shader>(m_Diffuse->GetInstanceID()));
        m_FirstPass->SetShaderIsBaked(true);
        for (Shader* shader : {m_Diffuse, m_AddPass, m_FirstPass})
            m_Mapper->AddShader(PPtr<Shader>(shader->GetInstanceID()), shader->GetParsedName());
        m_Green = MakeSolidTexture(4, 4, 0, 200, 0, 255, false);
        data->GetSplatDatabase().SetAlphamapResolution(8);
        data->GetSplatDatabase().SetBaseMapResolution(8);
    }
    void TearDown() override
    {
        // The materials refer to the shaders and textures below, so they go first. The manager
        // entry is cleared next, so that it does not point to a destroyed mapper.
        m_Materials.reset();
        SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
        for (Object* object : {static_cast<Object*>(m_FirstPass), static_cast<Object*>(m_AddPass),
                               static_cast<Object*>(m_Diffuse), static_cast<Object*>(m_Green),
                               static_cast<Object*>(m_Mapper)})
            DestroyObject(object);
    }

    // layers layers of the green texture over a terrain of the size, with one alphamap per four.
    void MakeLayers(int layers, float size, Vector2f tileSize, Vector2f tileOffset)
    {
        // 17 samples have 16 intervals between them, so the horizontal scale is size / 16. A
        // terrain of 500 gets 31.25 units per sample, and 16 x 31.25 gives back 500, the size the
        // tiling is worked out from.
        const int grid = 16 * 1 + 1;
        FillFlatHeightmap(data->GetHeightmap(), 0, 0, Vector3f(size / float(grid - 1), 1, size / float(grid - 1)));
        std::vector<SplatPrototype>& splats = data->GetSplatDatabase().GetSplatPrototypes();
        splats.assign(size_t(layers), SplatPrototype());
        for (SplatPrototype& splat : splats)
        {
            splat.texture = PPtr<Texture2D>(m_Green->GetInstanceID());
            splat.tileSize = tileSize;
            splat.tileOffset = tileOffset;
            splat.smoothness = 0.25f;
        }
        // Rounds up to whole alphamaps of four layers: 4 layers need (4 + 3) / 4 = 1, 6 need 2 and
        // 33 need 9. The references are resized before the call that makes sure their textures
        // exist.
        data->GetSplatDatabase().GetAlphaTextureReferences().resize(size_t((layers + 3) / 4));
        data->GetSplatDatabase().EnsureAlphamapTextures();
    }

    // The defaults give no template and the shader names of type 1, which SetUp has registered.
    // Assigning the new object destroys the materials of an earlier call.
    void Create(PPtr<Material> materialTemplate = PPtr<Material>(), int type = 1)
    {
        m_Materials = std::make_unique<TerrainMaterials>(PPtr<TerrainData>(data->GetInstanceID()), materialTemplate,
                                                         GetTerrainShaderNames(type), ColorRGBA32(127, 127, 127, 255),
                                                         0.078125f);
    }

    static Texture* TextureOf(Material* material, const char* name)
    {
        return material->GetTexture(FastPropertyName(name).index);
    }

    TerrainHolder data;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Diffuse = nullptr;
    Shader* m_AddPass = nullptr;
    Shader* m_FirstPass = nullptr;
    Texture2D* m_Green = nullptr;
    // Reset in TearDown, or earlier by a test that destroys something the materials still refer
    // to.
    std::unique_ptr<TerrainMaterials> m_Materials;
};
} // namespace

TEST_F(TerrainMaterialsTest, SixLayersTakeTwoPassesAndThePartialPassClearsItsRest)
{
    // Six layers fill pass 0 with layers 0 to 3 and leave layers 4 and 5 for pass 1, which reads
    // them through its own _Splat0 and _Splat1.
    MakeLayers(6, 500.0f, Vector2f(15, 15), Vector2f(0, 0));
    Create();
    // The log was cleared in SetUp, so an empty log here shows that the three shaders were found
    // without the fallback error.
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(m_Materials->GetFirstPassShader(), m_FirstPass);
    EXPECT_EQ(m_Materials->GetAddPassShader(), m_AddPass);
    EXPECT_EQ(m_Materials->GetBaseMapShader(), m_Diffuse);

    std::vector<Material*> passes;
    m_Materials->CollectSplatMaterials(passes);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0]->GetShader(), m_FirstPass);
    EXPECT_EQ(passes[1]->GetShader(), m_AddPass);
    // The add pass blends over the first pass, and a queue one higher makes it draw later.
    EXPECT_EQ(passes[1]->GetCustomRenderQueue(), passes[0]->GetCustomRenderQueue() + 1);
    EXPECT_EQ(passes[0]->GetHideFlags(), 61);
    Texture* alpha1 = data->GetSplatDatabase().GetAlphaTexture(1);
    EXPECT_EQ(TextureOf(passes[1], "_Control"), alpha1);
    EXPECT_EQ(TextureOf(passes[1], "_Splat0"), m_Green);
    EXPECT_EQ(TextureOf(passes[1], "_Splat1"), m_Green);
    // Layers 6 and 7 do not exist. Their slots must read as null and not keep a texture from
    // another layer.
    EXPECT_EQ(TextureOf(passes[1], "_Splat2"), nullptr);
    EXPECT_EQ(TextureOf(passes[1], "_Splat3"), nullptr);
    EXPECT_EQ(TextureOf(passes[0], "_Splat3"), m_Green);
    ASSERT_NE(m_Materials->GetBaseMapMaterial(), nullptr);
    EXPECT_EQ(TextureOf(m_Materials->GetBaseMapMaterial(), "_MainTex"), data->GetSplatDatabase().GetBaseMap());
}

TEST_F(TerrainMaterialsTest, ThirtyThreeLayersDrawEightPasses)
{
    // 33 layers would need nine passes at four each. The count stops at eight, so 32 layers are
    // drawn and the layer at index 32 gets no pass.
    MakeLayers(33, 500.0f, Vector2f(15, 15), Vector2f(0, 0));
    Create();
    std::vector<Material*> passes;
    m_Materials->CollectSplatMaterials(passes);
    EXPECT_EQ(passes.size(), 8u);
}

TEST_F(TerrainMaterialsTest, TilingFollowsTheTerrainSize)
{
    MakeLayers(1, 500.0f, Vector2f(15, 15), Vector2f(3, 0));
    Create();
    const SavedTexEnv& env =
        m_Materials->GetPassMaterial(0)->GetSavedProperties().m_TexEnvs.at(FastPropertyName("_Splat0"));
    // The scale is terrain size over tile size, 500 / 15 = 33.333. The offset is tile offset over
    // tile size, 3 / 15 = 0.2 in x and 0 / 15 = 0 in y.
    EXPECT_NEAR(env.m_Scale.x, 33.333f, 1e-3f);
    EXPECT_NEAR(env.m_Scale.y, 33.333f, 1e-3f);
    EXPECT_NEAR(env.m_Offset.x, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(env.m_Offset.y, 0.0f);
}

TEST_F(TerrainMaterialsTest, TemplateIsCopiedOnlyWhenItsChecksumChanges)
{
    MakeLayers(4, 100.0f, Vector2f(15, 15), Vector2f(0, 0));
    // The test owns the template, because the materials get just a reference by instance ID. It is
    // destroyed at the end, after the materials are gone.
    Material* templ = Material::CreateMaterial(m_FirstPass, 0);
    const int32_t tint = FastPropertyName("_Tint").index;
    templ->SetFloat(tint, 0.5f);
    Create(PPtr<Material>(templ->GetInstanceID()), 3);
    Material* pass = m_Materials->GetPassMaterial(0);
    ASSERT_NE(pass, nullptr);
    EXPECT_FLOAT_EQ(pass->GetFloat(tint), 0.5f);
    EXPECT_EQ(m_Materials->GetTemplateChecksum(), int32_t(templ->ComputeCRC()));

    // Unchanged template: the pass keeps what it was given since.
    pass->SetFloat(tint, 0.9f);
    m_Materials->Update();
    EXPECT_FLOAT_EQ(pass->GetFloat(tint), 0.9f);
    // A changed template refills.
    templ->SetFloat(tint, 0.25f);
    // The new tint changes the template's CRC, so this Update copies it over the pass and the 0.9
    // set by hand is lost.
    m_Materials->Update();
    EXPECT_FLOAT_EQ(pass->GetFloat(tint), 0.25f);
    m_Materials.reset();
    DestroyObject(templ);
}

TEST_F(TerrainMaterialsTest, MissingShadersFallBackToDiffuseWithOneError)
{
    MakeLayers(1, 100.0f, Vector2f(15, 15), Vector2f(0, 0));
    // Type 2 names shaders nobody has.
    Create(PPtr<Material>(), 2);
    // Three shaders are missing but one message is expected, so the error belongs to the whole
    // lookup and not to each shader.
    EXPECT_EQ(CountLog("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                       "shader in Graphics settings."),
              1u);
    // The fallback is found through the mapper under the name "Diffuse", which works here because
    // SetUp registered that shader.
    EXPECT_EQ(m_Materials->GetFirstPassShader(), m_Diffuse);
    EXPECT_EQ(m_Materials->GetAddPassShader(), m_Diffuse);
    EXPECT_EQ(m_Materials->GetBaseMapShader(), m_Diffuse);
    // Without the "SplatCount" tag the pass gets only the base map.
    EXPECT_EQ(TextureOf(m_Materials->GetPassMaterial(0), "_MainTex"), data->GetSplatDatabase().GetBaseMap());
}
