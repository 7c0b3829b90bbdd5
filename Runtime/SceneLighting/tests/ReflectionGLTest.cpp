// Cube blending on the OpenGL ES 3 device (Mesa): two flat cube render textures blended at 0.25
// through the sample "Hidden/CubeBlend" read the mix in every mip of every face.

#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/SceneLighting/CubemapConvolution.h"
#include "Runtime/SceneLighting/tests/ProjectorTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Edge length of mip 0. The mips measure 8, 4, 2 and 1, so a cube has 4 mips times 6 faces, 24
// surfaces in all.
constexpr int kReflectionGLSize = 8;

class ReflectionGLTest : public GLESContextDeviceTest, public ProjectorTestBase
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        // The test framework still calls TearDown after a skipped or failed SetUp. m_Ready stays
        // false on this path, so TearDown leaves alone what was never built.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetUpProjectorGLTest();
        // Produced after SetUpProjectorGLTest, since that call runs the class registration.
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            // The convolution materials are released while the shaders in m_Objects still exist.
            ReleaseCubeConvolutionMaterials();
            TearDownProjectorGLTest();
            // The manager slot is cleared before the mapper is destroyed, so it never points at a
            // dead object.
            SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
            DestroySingleObject(m_Mapper);
        }
        GLESContextDeviceTest::TearDown();
    }

    // A cube render texture with mips, every mip of every face cleared to the colour.
    RenderTexture* MakeFlatCube(const float color[4])
    {
        auto* texture = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->SetWidth(kReflectionGLSize);
        texture->SetHeight(kReflectionGLSize);
        texture->SetDimension(kTexDimCUBE);
        texture->SetDepthFormat(0);
        texture->SetMipMap(true);
        // With generation off, the contents of each mip come from the explicit clears below.
        texture->SetGenerateMips(false);
        EXPECT_TRUE(texture->Create());
        // Goes in at the front, so teardown destroys textures before the shaders, and m_Objects
        // owns them from here on.
        m_Objects.insert(m_Objects.begin(), texture);
        // The shift ends the loop: 8 >> 3 is 1, the last mip, and 8 >> 4 is 0.
        for (int mip = 0; (kReflectionGLSize >> mip) >= 1; ++mip)
            for (int face = 0; face < 6; ++face)
            {
                RenderTexture::SetActive(texture, mip, face);
                m_Device->Clear(kGfxClearColor, color, 1.0f, 0);
            }
        RenderTexture::SetActive(nullptr);
        return texture;
    }

    bool m_Ready = false;
    ScriptMapper* m_Mapper = nullptr;
};

TEST_P(ReflectionGLTest, BlendingTwoFlatCubesReadsTheMixInEveryMip)
{
    if (!GetGraphicsCaps().hasRenderTextureMipMaps)
        GTEST_SKIP() << "no mipmapped render textures";
    // Four steps up from this source file: tests, SceneLighting, Runtime, then the root that holds
    // PlayerData.
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / "Internal-CubeBlend.shader";
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Shader* blend = MakeShader(text.c_str());
    // Must come before BlendCubemaps, so that the shader is already known under this name.
    m_Mapper->AddShader(PPtr<Shader>(blend->GetInstanceID()), "Hidden/CubeBlend");

    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1}, black[4] = {0, 0, 0, 1};
    RenderTexture* a = MakeFlatCube(red);
    RenderTexture* b = MakeFlatCube(blue);
    // The target starts black, so a mip or face the blend missed would read 0 in red and blue and
    // fail.
    RenderTexture* target = MakeFlatCube(black);
    ASSERT_TRUE(BlendCubemaps(*a, *b, 0.25f, *target));

    // The weight 0.25 belongs to the second cube: red is 255 * 0.75 = 191.25, blue is 255 * 0.25 =
    // 63.75, and green stays 0. A difference of up to 2 allows for rounding, so red may read 189
    // to 193.
    const std::array<int, 3> expected = {191, 0, 64};
    for (int mip = 0; (kReflectionGLSize >> mip) >= 1; ++mip)
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(target, mip, face);
            // Texel (0, 0) exists even in the 1x1 mip, and one texel is enough to sample a flat
            // face. Alpha is read but not compared.
            const std::array<uint8_t, 4> pixel = GLESTestContext::ReadBoundPixel(0, 0);
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(int(pixel[size_t(c)]) - expected[size_t(c)]), 2)
                    << "mip " << mip << " face " << face << " channel " << c << ": " << int(pixel[size_t(c)]);
        }
    // Unbinds the target before teardown destroys it.
    RenderTexture::SetActive(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Apis, ReflectionGLTest, ::testing::Values(3));
} // namespace
