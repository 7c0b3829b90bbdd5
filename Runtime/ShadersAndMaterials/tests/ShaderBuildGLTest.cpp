// Every project shader builds on the OpenGL ES devices (renderers 8 and 11, Mesa): each pass has
// its key-0 state objects and each program compiled at most its first variant.

#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ShaderLab;

namespace
{
// The parameter is the OpenGL ES major version, 2 or 3. Each instance owns one context and one
// device created on it, and both exist before the test body runs.
class ShaderBuildGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam());
        // A skip returns from SetUp with m_Device still null. The test body is then passed over,
        // but TearDown still runs, so it has to cope with a null device.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        // The device is deleted first, while its context still exists; after a skip this deletes
        // null, which does nothing. The resets clear process-wide state that would otherwise carry
        // over into the next API's run, and the context goes last.
        delete m_Device;
        ResetFixedFunctionCachesGLES();
        ResetGfxDeviceGlobals();
        ResetGraphicsCaps();
        ResetGfxExtensionQuery();
        ResetGLESEntryPoints();
        glesCaps = nullptr;
        m_Context.reset();
    }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
};
} // namespace

TEST_P(ShaderBuildGLTest, EveryProjectShaderBuilds)
{
    const int renderer = m_Device->GetRenderer();
    EXPECT_EQ(renderer, GetParam() == 3 ? kGfxRendererGLES30 : kGfxRendererGLES20);
    const size_t count = ReadProjectShaders().size();
    const auto shaders = BuildProjectShaders(renderer);
    ASSERT_EQ(shaders.size(), count) << shaders.back().file << ": " << shaders.back().built.Console();
    for (const ProjectShader& shader : shaders)
    {
        EXPECT_FALSE(shader.built.errors.HasErrors()) << shader.file;
        EXPECT_EQ(shader.built.Console(), "") << shader.file;
        const CompiledShader& compiled = *shader.built.shader;
        ASSERT_GT(compiled.GetSubShaderCount(), 0) << shader.file;
        for (int s = 0; s < compiled.GetSubShaderCount(); ++s)
            for (const Pass* pass : compiled.GetSubShader(s).GetPasses())
            {
                // Other kinds, such as grab passes, are left out: the state and program checks
                // below are for normal passes.
                if (pass->GetKind() != Pass::kKindNormal)
                    continue;
                const ShaderState& state = pass->GetState();
                EXPECT_FALSE(state.m_InvalidProgram) << shader.file << " " << pass->GetName();
                const ShaderStateVariant* variant = FindStateVariant(state, 0);
                // This has to end the test when it fails, because the lines below read through the
                // pointer.
                ASSERT_NE(variant, nullptr) << shader.file << " " << pass->GetName();
                EXPECT_EQ(variant->key, 0);
                EXPECT_NE(variant->blend, nullptr);
                EXPECT_NE(variant->depth, nullptr);
                EXPECT_NE(variant->raster, nullptr);
                EXPECT_NE(variant->stencil, nullptr);
                for (const Program* program : state.m_Programs)
                {
                    // A slot is null when the pass has no program for that stage.
                    if (!program)
                        continue;
                    int compiledVariants = 0;
                    // Each comparison adds 0 or 1, so the sum is the number of variants holding a
                    // GPU program. A program with six variants passes with a sum of 0 or 1 and
                    // fails with 2.
                    for (int v = 0; v < program->GetVariantCount(); ++v)
                        compiledVariants += program->GetSubProgram(v)->GetGpuProgram() != nullptr;
                    EXPECT_LE(compiledVariants, 1) << shader.file << " " << pass->GetName();
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, ShaderBuildGLTest, ::testing::Values(2, 3));
