// Cube map convolution and blending on the recording device: which quads go into which mip and
// face of which texture, with which values.

#include "Runtime/SceneLighting/CubemapConvolution.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/StatefulRecordingGfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/ReflectionProbe.h"
#include "Runtime/SceneLighting/tests/ReflectionProbeTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One immediate quad: where it went and the per-quad values it carried.
struct CubeQuad
{
    const void* target;
    int mip;
    int face;
    float level;
    bool blur; // carried "_Radius"
};

// Records each quad with the target, mip and face set before it and the property block applied.
class CubeRecordingDevice : public StatefulRecordingGfxDevice
{
public:
    void SetRenderTargets(const RenderTargetSetup& setup) override
    {
        m_Target = setup.color[0];
        m_Mip = setup.mipLevel;
        m_Face = setup.cubemapFace;
        StatefulRecordingGfxDevice::SetRenderTargets(setup);
    }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        const float* level = block.GetFloat(FastPropertyName("_Level").index);
        m_Level = level != nullptr ? *level : -1.0f;
        m_Blur = block.GetFloat(FastPropertyName("_Radius").index) != nullptr;
        StatefulRecordingGfxDevice::SetMaterialProperties(block);
    }
    void ImmediateEnd() override
    {
        quads.push_back({m_Target, m_Mip, m_Face, m_Level, m_Blur});
        StatefulRecordingGfxDevice::ImmediateEnd();
    }

    std::vector<CubeQuad> quads;

private:
    const void* m_Target = nullptr;
    int m_Mip = 0;
    int m_Face = -1;
    float m_Level = -1.0f;
    bool m_Blur = false;
};

std::string ReadCubeShader(const char* file)
{
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / file;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CubemapConvolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureReflectionProbeTestClasses();
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<CubeRecordingDevice>();
        m_Device->m_MakePrograms = true;
        SetGfxDevice(m_Device.get());
        EnableCubeRenderTargetCaps();
        m_Device->StartCallLog(); // the device then makes surfaces that know their size
        SetRealGfxDevice(m_Device.get());
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
    }

    void TearDown() override
    {
        ReleaseCubeConvolutionMaterials();
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(m_PreviousDevice);
        ResetGraphicsCaps();
    }

    void AddCubeShaders(bool blend, bool blurAndCopy)
    {
        const std::pair<const char*, const char*> shaders[] = {
            {"Internal-CubeBlend.shader", "Hidden/CubeBlend"},
            {"Internal-CubeBlur.shader", "Hidden/CubeBlur"},
            {"Internal-CubeCopy.shader", "Hidden/CubeCopy"}};
        for (int i = 0; i < 3; ++i)
        {
            if ((i == 0 && !blend) || (i > 0 && !blurAndCopy))
                continue;
            auto* shader = static_cast<Shader*>(
                ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            shader->Reset();
            EXPECT_TRUE(shader->SetScriptText(ReadCubeShader(shaders[i].first).c_str())) << shaders[i].first;
            m_Objects.push_back(shader);
            m_Mapper->AddShader(PPtr<Shader>(shader->GetInstanceID()), shaders[i].second);
        }
    }

    RenderTexture* MakeCube(int width)
    {
        auto* texture = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(width);
        texture->SetDimension(kTexDimCUBE);
        texture->SetDepthFormat(0);
        texture->SetMipMap(true);
        texture->SetGenerateMips(false);
        texture->Create();
        m_Objects.insert(m_Objects.begin(), texture);
        return texture;
    }

    static const void* Surface(const RenderTexture& texture)
    {
        return texture.GetColorSurfaceHandle().object;
    }

    std::unique_ptr<CubeRecordingDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(CubemapConvolutionTest, MipOneBlursIntoTheSecondTextureAndCopiesBack)
{
    AddCubeShaders(true, true);
    RenderTexture* a = MakeCube(128);
    RenderTexture* b = MakeCube(128);
    ConvolveCubemapMips(a, b, 63, 1, 1, false);
    ASSERT_EQ(m_Device->quads.size(), 12u);
    for (int face = 0; face < 6; ++face)
    {
        const CubeQuad& blur = m_Device->quads[size_t(face)];
        ASSERT_NE(Surface(*a), Surface(*b));
        EXPECT_EQ(blur.target, Surface(*b));
        EXPECT_EQ(blur.mip, 1);
        EXPECT_EQ(blur.face, face);
        EXPECT_TRUE(blur.blur);
        EXPECT_EQ(blur.level, 0.0f);
        const CubeQuad& copy = m_Device->quads[size_t(6 + face)];
        EXPECT_EQ(copy.target, Surface(*a));
        EXPECT_EQ(copy.mip, 1);
        EXPECT_EQ(copy.face, face);
        EXPECT_FALSE(copy.blur);
        EXPECT_EQ(copy.level, 1.0f);
    }
    EXPECT_EQ(a->GetSettings().m_FilterMode, 0);
}

TEST_F(CubemapConvolutionTest, FinishingRemapsTheChainAtGrowingLevels)
{
    AddCubeShaders(true, true);
    RenderTexture* a = MakeCube(128);
    RenderTexture* b = MakeCube(128);
    ConvolveCubemapMips(a, b, 63, 2, kCubeConvolveNoLimit, true);
    // The remap's quads are the last 7 x 6, into A's mips 1 to 7.
    ASSERT_GE(m_Device->quads.size(), 42u);
    const size_t start = m_Device->quads.size() - 42;
    EXPECT_EQ(m_Device->quads[start].target, Surface(*a));
    EXPECT_EQ(m_Device->quads[start].mip, 1);
    EXPECT_NEAR(m_Device->quads[start].level, 2.72784f, 1e-4f);
    EXPECT_EQ(m_Device->quads.back().mip, 7);
    EXPECT_EQ(m_Device->quads.back().level, 7.0f);
    EXPECT_EQ(a->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(b->GetSettings().m_FilterMode, 2);
    EXPECT_NEAR(CubeRemapLevel(1, 7, 128), 2.72784f, 1e-4f);
}

TEST_F(CubemapConvolutionTest, NothingIsDrawnForAOnePixelCubeOrWithoutTheShaders)
{
    AddCubeShaders(true, true);
    RenderTexture* tiny = MakeCube(1);
    RenderTexture* other = MakeCube(1);
    ConvolveCubemapMips(tiny, other, 63, 1, 1, false);
    ConvolveCubemapMips(tiny, other, 63, 2, kCubeConvolveNoLimit, true);
    EXPECT_TRUE(m_Device->quads.empty());
}

TEST_F(CubemapConvolutionTest, BlendClampsItsValueAndDrawsEveryMipOfEveryFace)
{
    RenderTexture* a = MakeCube(4);
    RenderTexture* b = MakeCube(4);
    RenderTexture* target = MakeCube(4);
    EXPECT_FALSE(BlendCubemaps(*a, *b, 0.5f, *target)); // no shader yet
    EXPECT_TRUE(m_Device->quads.empty());
    AddCubeShaders(true, false);
    const std::pair<float, float> cases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& [given, drawn] : cases)
    {
        m_Device->quads.clear();
        ASSERT_TRUE(BlendCubemaps(*a, *b, given, *target));
        std::vector<Object*> materials;
        FindObjectsOfType(Material::kClassID, &materials, false);
        ASSERT_EQ(materials.size(), 1u);
        EXPECT_EQ(static_cast<Material*>(materials[0])->GetFloat(FastPropertyName("_value").index), drawn)
            << given;
        // Mips 0, 1, 2 of a 4-pixel cube, six faces each.
        ASSERT_EQ(m_Device->quads.size(), 18u);
        EXPECT_EQ(m_Device->quads[17].mip, 2);
        EXPECT_EQ(m_Device->quads[17].face, 5);
        EXPECT_EQ(m_Device->quads[17].level, 2.0f);
    }
}
} // namespace
