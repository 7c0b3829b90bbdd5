// Applying passes on the OpenGL ES device (Mesa): the error shader's pass draws magenta under an
// immediate-mode quad, and a fixed-function pass blends half-transparent white over black.

#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderDrawGLTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

using namespace ShaderLab;

namespace
{
// Adds the shader layer to the GLES context fixture: the global shader state and the device hooks
// must be in place before a test builds or applies a pass.
class ShaderApplyGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before going on with a device that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        GetGlobalShaderState();
        InstallShaderDeviceHooks();
    }

    // Clears to black, applies pass 0 of the shader and draws a quad over the whole target.
    std::array<uint8_t, 4> DrawWith(const CompiledShader& shader)
    {
        GfxDevice& device = *m_Device;
        const float black[4] = {0, 0, 0, 1};
        BeginIdentityDrawGLTest(device, m_Context->GetWidth(), m_Context->GetHeight(), black);

        Pass& pass = *shader.GetActiveSubShader().GetPass(0);
        // Applying the pass sets the device state and yields the vertex channel bindings, which
        // ImmediateBegin needs. The pass therefore has to be applied first.
        const VertexChannelBindings* channels =
            pass.ApplyPass(0, shader.GetDefaultProperties(), GetGlobalShaderState(), nullptr, 0);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        // With identity transforms the corners at -1 and 1 are the edges of the view, so the quad
        // covers every pixel.
        device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device.ImmediateVertex(-1.0f, 1.0f, 0.0f);
        device.ImmediateVertex(1.0f, 1.0f, 0.0f);
        device.ImmediateVertex(1.0f, -1.0f, 0.0f);
        device.ImmediateEnd();
        // The centre lies well away from the quad's edges.
        return m_Context->ReadBackBufferPixel(m_Context->GetWidth() / 2, m_Context->GetHeight() / 2);
    }
};

TEST_P(ShaderApplyGLTest, TheErrorShaderDrawsMagenta)
{
    std::string text;
    // Picks the source by file name. If it is not among the project's shaders, the text stays
    // empty and the ASSERT below stops the test.
    for (const auto& [file, source] : ReadProjectShaders())
        if (file == "Internal-ErrorShader.shader")
            text = source;
    ASSERT_FALSE(text.empty());
    // Built for the renderer of the device under test, since the pass is drawn on that same
    // device.
    ConstructionResult built = BuildShaderText(text, nullptr, m_Device->GetRenderer());
    ASSERT_TRUE(built.shader) << built.Console();
    built.shader->PostLoad();
    EXPECT_EQ(DrawWith(*built.shader), (std::array<uint8_t, 4>{255, 0, 255, 255}));
}

// Source alpha 0.5 over black gives 1 * 0.5 + 0 * 0.5 = 0.5, or 127.5 of 255. The tolerance of 1
// around 128 admits either rounding. Alpha is left out because it blends differently: 0.5 * 0.5 +
// 1 * 0.5 = 0.75.
TEST_P(ShaderApplyGLTest, HalfTransparentWhiteBlendsOverBlackToHalfGrey)
{
    ConstructionResult built = BuildShaderText(
        "Shader \"Test/Blend\" { SubShader { Pass { ZWrite Off Blend SrcAlpha OneMinusSrcAlpha "
        "Color (1, 1, 1, 0.5) } } }",
        nullptr, m_Device->GetRenderer());
    ASSERT_TRUE(built.shader) << built.Console();
    built.shader->PostLoad();
    const std::array<uint8_t, 4> pixel = DrawWith(*built.shader);
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(int(pixel[c]) - 128), 1) << c << ": " << int(pixel[c]);
}

// Each test runs once per value, on a device made for it.
INSTANTIATE_TEST_SUITE_P(Apis, ShaderApplyGLTest, ::testing::Values(2, 3));
} // namespace
