// The OpenGL ES device on Mesa: what clears, culling, blending and colour masks leave in the back
// buffer, for both renderers.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <memory>

namespace
{
// A full-screen triangle, clockwise in window coordinates; the reversed order is counter-clockwise.
const float kClockwise[6] = {-1.0f, -1.0f, -1.0f, 3.0f, 3.0f, -1.0f};
// Either order puts two corners at 3, so the long edge runs along x + y = 2 and just touches the
// clip-space corner (1, 1). The whole viewport is therefore covered and a pixel can be read
// anywhere in it.
const float kCounterClockwise[6] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};

// There is no #version line, so both strings are GLSL ES 1.00, which ES 2 and ES 3 contexts accept
// alike. Positions go through unchanged as clip coordinates.
const char* kVertexSource = "attribute vec2 position;\n"
                            "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
const char* kFragmentSource = "precision mediump float;\n"
                              "uniform vec4 color;\n"
                              "void main() { gl_FragColor = color; }\n";

// The parameter is the ES major version given to the context. Drawing uses a program and buffer
// owned by the fixture, while clears, culling and blending go through the device, so a pixel shows
// the state the device left in GL.
class DeviceGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam());
        // A skip here still runs TearDown, with m_Device null and no GL names made, which is why
        // TearDown tests the pointer first.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        BuildProgram();
        const int32_t viewport[4] = {0, 0, m_Context->GetWidth(), m_Context->GetHeight()};
        m_Device->SetViewport(viewport);
    }

    // The buffer and program are deleted while the entry points and context still exist, then the
    // device goes, then the shared test state. The context is released last because the steps
    // before it may still call GL.
    void TearDown() override
    {
        if (m_Device)
        {
            auto& gl = GLESEntryPoints;
            gl.glDeleteBuffers(1, &m_Buffer);
            gl.glDeleteProgram(m_Program);
            delete m_Device;
            m_Device = nullptr;
        }
        ResetGLESTestState();
        m_Context.reset();
    }

    // The test's own program, made through the device's entry points.
    void BuildProgram()
    {
        auto& gl = GLESEntryPoints;
        // Binding position to location 0 must agree with the attribute index DrawTriangle uses.
        m_Program = LinkGLESTestProgram(kVertexSource, kFragmentSource, {{0, "position"}});
        m_ColorLocation = gl.glGetUniformLocation(m_Program, "color");
        gl.glGenBuffers(1, &m_Buffer);
    }

public:
    // Public because the functions in Rows are not members of the fixture. It sets program, buffer
    // and attribute directly in GL, so the culling, blending and mask chosen through the device
    // stay in force for the draw.
    void DrawTriangle(const float positions[6], const float color[4])
    {
        auto& gl = GLESEntryPoints;
        m_Device->BeforePluginEvent(); // targets active before GL draws behind the device's back
        gl.glUseProgram(m_Program);
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        gl.glBufferData(GL_ARRAY_BUFFER, 6 * sizeof(float), positions, GL_STATIC_DRAW);
        // The null pointer means offset 0 in the buffer bound just above, and stride 0 means
        // tightly packed pairs of floats, 8 bytes a vertex.
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl.glEnableVertexAttribArray(0);
        gl.glUniform4fv(m_ColorLocation, 1, color);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    void Clear(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
    }

protected:

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
    GLuint m_Program = 0;
    GLuint m_Buffer = 0;
    GLint m_ColorLocation = -1;
};

// One row of the pixel test: run draws into the back buffer, and expected is the RGBA result in
// bytes.
struct PixelCase
{
    const char* name;
    void (*run)(DeviceGLTest& test, GfxDevice& device);
    uint8_t expected[4];
};

namespace Rows
{
    // In bytes the clear is 63.75, 127.5, 191.25 and 255, hence 64, 128, 191 and 255 in the table.
    void ClearOnly(DeviceGLTest& t, GfxDevice&) { t.Clear(0.25f, 0.5f, 0.75f, 1.0f); }
    void ClockwiseShows(DeviceGLTest& t, GfxDevice&)
    {
        DeviceGLTest& r = t;
        r.Clear(0, 0, 0, 1);
        const float white[4] = {1, 1, 1, 1};
        r.DrawTriangle(kClockwise, white);
    }
    // The black clear has to survive, as the default state is expected to drop this winding.
    void CounterClockwiseCulled(DeviceGLTest& t, GfxDevice&)
    {
        DeviceGLTest& r = t;
        r.Clear(0, 0, 0, 1);
        const float white[4] = {1, 1, 1, 1};
        r.DrawTriangle(kCounterClockwise, white);
    }
    // Colour comes out as 1 * 0.5 + 0 * 0.5 = 0.5, or 128. The expected alpha of 255 needs a
    // source alpha factor of one: 0.5 * 1 + 1 * 0.5 = 1. Source alpha as the factor would give
    // 0.75.
    void HalfAlphaBlends(DeviceGLTest& t, GfxDevice& device)
    {
        DeviceGLTest& r = t;
        r.Clear(0, 0, 0, 1);
        GfxBlendState blend;
        blend.srcBlend = kBlendSrcAlpha;
        blend.dstBlend = kBlendOneMinusSrcAlpha;
        blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
        const float halfWhite[4] = {1, 1, 1, 0.5f};
        r.DrawTriangle(kClockwise, halfWhite);
    }
    void MaskZeroKeepsTheClear(DeviceGLTest& t, GfxDevice& device)
    {
        DeviceGLTest& r = t;
        r.Clear(0.25f, 0.5f, 0.75f, 1.0f);
        GfxBlendState masked;
        masked.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(masked), 0.0f);
        const float white[4] = {1, 1, 1, 1};
        r.DrawTriangle(kClockwise, white);
    }
    // The draw is the one from CounterClockwiseCulled with only the cull mode changed, so white
    // here shows that culling, not the geometry, kept that row black.
    void CullingOffShowsBothWindings(DeviceGLTest& t, GfxDevice& device)
    {
        DeviceGLTest& r = t;
        r.Clear(0, 0, 0, 1);
        device.SetForcedCullMode(kCullOff);
        const float white[4] = {1, 1, 1, 1};
        r.DrawTriangle(kCounterClockwise, white);
    }
} // namespace Rows

const PixelCase kPixelCases[] = {
    {"clear", &Rows::ClearOnly, {64, 128, 191, 255}},
    {"clockwise triangle shows", &Rows::ClockwiseShows, {255, 255, 255, 255}},
    {"counter-clockwise triangle is culled", &Rows::CounterClockwiseCulled, {0, 0, 0, 255}},
    {"half alpha blends", &Rows::HalfAlphaBlends, {128, 128, 128, 255}},
    {"colour mask 0 keeps the clear", &Rows::MaskZeroKeepsTheClear, {64, 128, 191, 255}},
    {"forced cull off shows a counter-clockwise triangle", &Rows::CullingOffShowsBothWindings, {255, 255, 255, 255}},
};

TEST_P(DeviceGLTest, InitializeMakesTheRendererOfTheSelectedAPI)
{
    EXPECT_EQ(m_Device->GetRenderer(), GetParam() == 3 ? kGfxRendererGLES30 : kGfxRendererGLES20);
    EXPECT_TRUE(GfxDeviceExists());
}

TEST_P(DeviceGLTest, PixelsOfClearsCullingBlendingAndMasks)
{
    for (const PixelCase& c : kPixelCases)
    {
        // The rows share one device, and the previous row changed its state and bound a program
        // and buffer behind its back. Invalidating makes the device set its state afresh.
        m_Device->InvalidateState();
        c.run(*this, *m_Device);
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(32, 32);
        // One step of slack is needed because 0.5 * 255 = 127.5 may be stored as 127 or 128.
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::abs(int(pixel[k]) - int(c.expected[k])), 1)
                << c.name << ": channel " << k << " is " << int(pixel[k]) << ", expected " << int(c.expected[k]);
        // glGetError also clears the flag it returns, so reading it in the loop ties an error to
        // the row that raised it.
        EXPECT_EQ(GLESEntryPoints.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    }
}

TEST_P(DeviceGLTest, ALogicalBlendOperationLeavesNoGLError)
{
    Clear(0, 0, 0, 1);
    GfxBlendState logical;
    logical.srcBlend = kBlendSrcAlpha;
    logical.dstBlend = kBlendOneMinusSrcAlpha;
    // Nothing is drawn afterwards: handing GL a blend equation it does not accept would raise
    // GL_INVALID_ENUM as soon as the state is set.
    logical.blendOp = 9;
    m_Device->SetBlendState(m_Device->CreateBlendState(logical), 0.0f);
    EXPECT_EQ(GLESEntryPoints.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(DeviceGLTest, FramesReachTheShell)
{
    m_Device->BeginFrame();
    Clear(0, 0, 0, 1);
    m_Device->EndFrame();
    m_Device->PresentFrame();
    // The context is made anew in SetUp, so a count of 1 means the frame was presented once,
    // neither dropped nor shown twice.
    EXPECT_EQ(m_Context->GetPresentCount(), 1);
    EXPECT_EQ(GLESEntryPoints.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(APIs, DeviceGLTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
