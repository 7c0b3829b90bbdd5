// The forward loop and the scene's lightmaps: the decode vectors reach the device once per loop, and
// a lightmapped renderer's base pass draws with LIGHTMAP_ON, its lightmap bound and the lightmaps
// mode's directional keyword; an unlightmapped one with LIGHTMAP_OFF.
#include "Runtime/CameraRendering/tests/RenderLoopTestSupport.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <gtest/gtest.h>

namespace
{
// Puts one lightmap behind the global lightmap settings manager for the length of a test. SetUp
// fills the settings object before it takes the manager slot, and the tests then run the loop and
// read the global keywords, texture environment and device parameters it leaves. Because that
// state outlives the fixture, TearDown puts the slot and keywords back and clears the texture
// environment.
class ForwardLoopLightmapTest : public RenderLoopTestBase
{
protected:
    void SetUp() override
    {
        RenderLoopTestBase::SetUp();
        m_SavedManager = ManagerPtrByIndex(kManagerIndexLightmapSettings);
        // Only the first word of the keyword set is kept, so the restore in TearDown does not
        // cover a keyword bit held in a later word.
        m_SavedKeywords = GetGlobalShaderState().keywords.keywords.words[0];
        m_Lightmap = static_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Lightmap->Reset();
        m_Lightmap->SetUsageMode(1);
        m_Settings = static_cast<LightmapSettings*>(
            Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        m_Settings->SetLightmapsMode(1);
        dynamic_array<LightmapData> list(kMemRenderer);
        // This is the only entry, so a renderer reaches m_Lightmap with lightmap index 0. The
        // second texture reference stays null.
        list.push_back(LightmapData{PPtr<Texture2D>(m_Lightmap->GetInstanceID()), PPtr<Texture2D>()});
        m_Settings->SetLightmaps(list);
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_Settings);
    }
    void TearDown() override
    {
        // The slot is handed back before the settings object is destroyed, so the manager table
        // does not point at a dead object.
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_SavedManager);
        DestroySingleObject(m_Settings);
        DestroySingleObject(m_Lightmap);
        GetGlobalShaderState().keywords.keywords.words[0] = m_SavedKeywords;
        // The environment is global and would otherwise keep the destroyed lightmap's texture ID
        // for the next test.
        LightmapTexEnv().SetTexture(0, ShaderLab::kTexEnvDim2D, nullptr, nullptr);
        RenderLoopTestBase::TearDown();
    }

    static ShaderLab::TexEnv& LightmapTexEnv()
    {
        return GetBuiltinTexEnv(FastPropertyName("orvex_Lightmap").BuiltinIndex());
    }
    static bool KeywordOn(int bit) { return GetGlobalShaderState().keywords.keywords.IsEnabled(bit); }

    Object* m_SavedManager = nullptr;
    uint32_t m_SavedKeywords = 0;
    Texture2D* m_Lightmap = nullptr;
    LightmapSettings* m_Settings = nullptr;
};

TEST_F(ForwardLoopLightmapTest, LightmappedRendererDrawsWithItsLightmap)
{
    Material* material = MakeMaterial(MakeShader(PassWithMarker("ForwardBase", 0.25f)));
    AddNode(Vector3f(0, 0, 5), {material}).SetStaticLightmap(0, Vector4f(0.5f, 0.5f, 0.25f, 0.25f));
    // Starts from an unbound texture, so the ID check below can only pass if the loop itself bound
    // the lightmap.
    LightmapTexEnv().SetTexture(0, ShaderLab::kTexEnvDim2D, nullptr, nullptr);
    Run();
    // With a single draw, the keywords and texture read after Run were not changed by a second
    // renderer.
    ASSERT_EQ(m_Device.m_LoopDraws.size(), 1u);
    EXPECT_TRUE(KeywordOn(kLightmapOnKeywordBit));
    EXPECT_FALSE(KeywordOn(kLightmapOffKeywordBit));
    EXPECT_TRUE(KeywordOn(kDirLightmapCombinedKeywordBit));
    EXPECT_TRUE(KeywordOn(kDynamicLightmapOffKeywordBit));
    EXPECT_EQ(LightmapTexEnv().m_TextureID, m_Lightmap->GetTextureID());
    // Double-LDR: twice the texel.
    EXPECT_EQ(
        m_Device.GetBuiltinParamValues().GetVector(FastPropertyName("orvex_Lightmap_HDR").BuiltinIndex()),
        Vector4f(2.0f, 0.01f, 0.0f, 0.0f));
}

TEST_F(ForwardLoopLightmapTest, RendererWithoutLightmapDrawsWithLightmapOff)
{
    Material* material = MakeMaterial(MakeShader(PassWithMarker("ForwardBase", 0.25f)));
    AddNode(Vector3f(0, 0, 5), {material});
    // Switched on beforehand to show that the loop turns the keyword off itself, rather than
    // finding it off.
    GetGlobalShaderState().keywords.keywords.Enable(kLightmapOnKeywordBit);
    Run();
    ASSERT_EQ(m_Device.m_LoopDraws.size(), 1u);
    EXPECT_TRUE(KeywordOn(kLightmapOffKeywordBit));
    EXPECT_FALSE(KeywordOn(kLightmapOnKeywordBit));
    // The manager still has its lightmap and mode 1 here; the directional keyword is off because
    // this renderer has no lightmap.
    EXPECT_TRUE(KeywordOn(kDirLightmapOffKeywordBit));
}
} // namespace
