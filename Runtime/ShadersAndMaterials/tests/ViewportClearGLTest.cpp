// Clearing part of the target on the OpenGL ES device (Mesa) with the project's clear shader: the
// viewport's pixels take the clear colour, the ones outside it keep theirs.

#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/ShadersAndMaterials/ViewportClear.h"
#include "Runtime/ShadersAndMaterials/tests/ClearShaderTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
class ViewportClearGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        const std::string text = ClearTestProjectShader("Internal-Clear.shader");
        ASSERT_FALSE(text.empty());
        m_Clear = std::make_unique<BuiltinClearShaderScope>(text);
        ASSERT_EQ(Shader::GetClearShader(), m_Clear->Get());
        ASSERT_TRUE(m_Clear->Get()->IsSupported());
    }
    void TearDown() override
    {
        // the shader's programs go before the device
        m_Clear.reset();
        GLESContextDeviceTest::TearDown();
    }

    std::unique_ptr<BuiltinClearShaderScope> m_Clear;
};

TEST_P(ViewportClearGLTest, APartialViewportIsClearedWithTheClearShader)
{
    GfxDevice& device = *m_Device;
    const int width = m_Context->GetWidth();
    const int height = m_Context->GetHeight();
    const int32_t whole[4] = {0, 0, width, height};
    device.SetViewport(whole);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearAll, black, 1.0f, 0);

    // OpenGL ES's own clear covers the whole target: the quad is what keeps the rest
    GetGraphicsCaps().clearsViewportWithDeviceClear = false;
    const int32_t part[4] = {width / 4, height / 4, width / 2, height / 2};
    device.SetViewport(part);
    const float red[4] = {1, 0, 0, 1};
    ClearViewport(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0, nullptr);
    device.SetViewport(whole);

    EXPECT_EQ(m_Context->ReadBackBufferPixel(width / 2, height / 2), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(m_Context->ReadBackBufferPixel(width / 4 + 1, height / 4 + 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{width - 2, height - 2}, std::pair{width / 4 - 2, height / 2},
                               std::pair{width / 2, 3 * height / 4 + 1}})
        EXPECT_EQ(m_Context->ReadBackBufferPixel(x, y), (std::array<uint8_t, 4>{0, 0, 0, 255})) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Apis, ViewportClearGLTest, ::testing::Values(2, 3));
} // namespace
