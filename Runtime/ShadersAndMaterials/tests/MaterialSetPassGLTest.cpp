// A material's pass on the OpenGL ES device (Mesa): "Sample/Unlit" with _Color (0.25, 0.5, 0.75, 1)
// over a white texture draws the authored colour in a gamma project and its linear form in a
// linear one (the test's target is not sRGB, so nothing converts back).

#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderDrawGLTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{
// The colour space the installed source reports, 1 for linear and 0 for gamma. It sits outside the
// fixture because the source is a plain function pointer and can carry no state of its own.
int s_SetPassGLColorSpace = 0;

// Draws one material with a real OpenGL ES context and reads a pixel back. Each test must call
// SetLinear before MakeMaterial, because SetColor converts the colour as it is stored, and must
// stop if MakeMaterial failed before it calls Draw. TearDown cleans up whatever part was built.
class MaterialSetPassGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here before anything more is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        ObjectRegistryStaticInitialize();
        // A missing class info for Material is taken to mean that no class is registered yet, so
        // later tests in the same process skip the registration.
        if (ClassInfoById(Material::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
    }

    void TearDown() override
    {
        // The material goes before the texture and shader it refers to. Any pointer can still be
        // null, since googletest also runs TearDown after a skipped SetUp or a failed
        // MakeMaterial.
        if (m_Material != nullptr)
            DestroySingleObject(m_Material);
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        // The source outlives the fixture, so without this reset the next test would inherit this
        // one's colour space.
        SetActiveColorSpaceSource(nullptr);
        GLESContextDeviceTest::TearDown();
    }

    void SetLinear(bool linear)
    {
        s_SetPassGLColorSpace = linear ? 1 : 0;
        SetActiveColorSpaceSource(+[] { return s_SetPassGLColorSpace; });
    }

    // The material of the sample's unlit shader with the colour and a white 4 x 4 texture.
    void MakeMaterial()
    {
        std::string text;
        for (const auto& [file, source] : ReadProjectShaders())
            if (file == "Sample-Unlit.shader")
                text = source;
        // ASSERT leaves only this helper, not the test that called it, which is why the tests
        // check HasFatalFailure afterwards.
        ASSERT_FALSE(text.empty());
        m_Shader =
            static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        ASSERT_TRUE(m_Shader->SetScriptText(text.c_str()));

        void* memory = AllocateObjectMemory(sizeof(Texture2D), kMemBaseObject);
        m_Texture = new (memory) Texture2D(kMemBaseObject, kCreateObjectDefault);
        Object::AllocateInstanceID(m_Texture);
        m_Texture->Reset();
        ASSERT_TRUE(m_Texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        // With every byte 0xFF each texel is (1, 1, 1, 1), so the texture leaves _Color unchanged
        // in the result. The fill comes before Apply so that the upload carries it.
        std::memset(m_Texture->GetRawImageData(), 0xFF, m_Texture->GetRawImageDataSize());
        m_Texture->Apply(false, false);

        m_Material = Material::CreateMaterial(m_Shader, 0);
        m_Material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        m_Material->SetTexture(FastPropertyName("_MainTex").index, m_Texture);
    }

    // Clears to black, sets the material's pass and draws a quad over the whole target.
    std::array<uint8_t, 4> Draw()
    {
        GfxDevice& device = *m_Device;
        const float black[4] = {0, 0, 0, 1};
        BeginIdentityDrawGLTest(device, m_Context->GetWidth(), m_Context->GetHeight(), black);

        const VertexChannelBindings* channels = m_Material->SetPass(0, GetGlobalShaderState(), 0);
        EXPECT_NE(channels, nullptr);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        // The texture coordinate comes before its vertex, since an immediate-mode vertex takes the
        // current one. With identity transforms the corners at -1 and 1 cover the whole target.
        device.ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
        device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device.ImmediateTexCoordAll(0.0f, 1.0f, 0.0f);
        device.ImmediateVertex(-1.0f, 1.0f, 0.0f);
        device.ImmediateTexCoordAll(1.0f, 1.0f, 0.0f);
        device.ImmediateVertex(1.0f, 1.0f, 0.0f);
        device.ImmediateTexCoordAll(1.0f, 0.0f, 0.0f);
        device.ImmediateVertex(1.0f, -1.0f, 0.0f);
        device.ImmediateEnd();
        return m_Context->ReadBackBufferPixel(m_Context->GetWidth() / 2, m_Context->GetHeight() / 2);
    }

    // Allows a difference of 1 per channel for rounding in the driver, and leaves alpha unchecked.
    void ExpectPixel(const std::array<uint8_t, 4>& pixel, std::array<int, 3> expected)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int(pixel[c]) - expected[size_t(c)]), 1) << c << ": " << int(pixel[c]);
    }

    Shader* m_Shader = nullptr;
    Texture2D* m_Texture = nullptr;
    Material* m_Material = nullptr;
};

TEST_P(MaterialSetPassGLTest, GammaProjectDrawsTheAuthoredColour)
{
    SetLinear(false);
    MakeMaterial();
    ASSERT_FALSE(HasFatalFailure());
    // Authored values times 255: 63.75, 127.5 and 191.25 round to 64, 128 and 191.
    ExpectPixel(Draw(), {64, 128, 191});
}

TEST_P(MaterialSetPassGLTest, LinearProjectDrawsTheLinearColour)
{
    SetLinear(true);
    MakeMaterial();
    ASSERT_FALSE(HasFatalFailure());
    // The sRGB curve takes 0.25, 0.5 and 0.75 to about 0.0509, 0.2140 and 0.5225, which times 255
    // give 13, 55 and 133.
    ExpectPixel(Draw(), {13, 55, 133});
}

INSTANTIATE_TEST_SUITE_P(Apis, MaterialSetPassGLTest, ::testing::Values(2, 3));
} // namespace
