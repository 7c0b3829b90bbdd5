// Read-back, grabs and depth copies of the GLES device on Mesa: rows land in place whatever the
// read's width, float targets read into float images, and multisampled targets (OpenGL ES 3)
// resolve before a grab.
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Surfaces made through Color and Depth are remembered in m_Surfaces and destroyed in TearDown, so
// tests pass handles around freely and release none themselves.
class ReadbackGLTest : public GLESContextDeviceTest
{
protected:
    void TearDown() override
    {
        if (m_Device)
        {
            // Going back to the back buffer first means that no surface is destroyed while it is
            // the current target. All of this needs the device, so it comes before the base
            // TearDown.
            m_Device->SetRenderTargets(GetBackBufferRenderTargetsGLES());
            for (RenderSurfaceHandle& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
        }
        GLESContextDeviceTest::TearDown();
    }

    // With texture false the surface gets texture ID 0 and so has no texture for TexelOf to read;
    // the multisampled test uses that form.
    RenderSurfaceHandle Color(int width, int height, int format, int samples = 1, bool texture = true)
    {
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(texture ? m_Device->CreateTextureID() : 0, width,
                                                                height, samples, 0, kTexDim2D,
                                                                static_cast<RenderTextureFormat>(format), 0));
        return m_Surfaces.back();
    }
    RenderSurfaceHandle Depth(int width, int height, bool texture, int samples = 1)
    {
        m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(texture ? m_Device->CreateTextureID() : 0, width,
                                                                height, samples, kTexDim2D, 2, 0));
        return m_Surfaces.back();
    }
    // SetRenderTargets only requests the targets. The activation binds them in GL, which the raw
    // gl calls of the tests depend on.
    void Bind(RenderSurfaceHandle color, RenderSurfaceHandle depth = {})
    {
        RenderTargetSetup setup;
        setup.color[0] = color.object;
        setup.depth = depth.object;
        m_Device->SetRenderTargets(setup);
        ActivateRenderTargetsGLES();
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    // Rows from y upwards in one colour (scissored clear); the device's shadow is left as it was.
    static void ClearRows(int y, int width, int height, float r, float g, float b, float a)
    {
        // glClear ignores the viewport but obeys the scissor box, so this is what limits the
        // colour to some rows.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, y, width, height);
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // OpenGL ES cannot read a texture directly, so the texture is attached to a short-lived
    // framebuffer and read from there. The surface must own a 2D texture.
    static std::array<uint8_t, 4> TexelOf(const RenderSurfaceHandle& surface, int x, int y)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               GetGLESTextureName(surface.object->textureID), 0);
        std::array<uint8_t, 4> texel{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
        // Puts back the framebuffer that the device believes is bound; otherwise its record and GL
        // would disagree for whatever the test does next.
        glBindFramebuffer(GL_FRAMEBUFFER, GetBoundFramebufferGLES());
        glDeleteFramebuffers(1, &framebuffer);
        return texel;
    }

    std::vector<RenderSurfaceHandle> m_Surfaces;
};

struct ReadWidthCase
{
    const char* name;
    int readWidth;
};

TEST_P(ReadbackGLTest, RowsLandInPlaceWhateverTheReadWidth)
{
    const RenderSurfaceHandle target = Color(128, 4, 0);
    Bind(target);
    // Rows 0 and 1 are red, rows 2 and 3 blue, so a row that lands in the wrong place shows up as
    // the wrong colour.
    ClearRows(0, 128, 2, 1.0f, 0.0f, 0.0f, 1.0f);
    ClearRows(2, 128, 2, 0.0f, 0.0f, 1.0f, 1.0f);
    for (const ReadWidthCase& c : {ReadWidthCase{"narrower", 100}, ReadWidthCase{"equal", 128}})
    {
        // 0x55 occurs in neither clear colour, so it marks the bytes that the read did not touch.
        std::vector<uint8_t> pixels(128 * 4 * 4, 0x55);
        ImageReference image(128, 4, 128 * 4, kTexFormatRGBA32, pixels.data());
        // The image keeps its row pitch of 512 bytes while the narrower read delivers only 400
        // bytes for a row.
        ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, c.readWidth, 4, 0, 0)) << c.name;
        auto at = [&](int x, int y) {
            const uint8_t* p = &pixels[size_t(y * 128 + x) * 4];
            return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
        };
        // Pixel (72, 1) is number 128 + 72 = 200 in the image. If rows 100 wide were packed end to
        // end, number 200 would be the first pixel of row 2 and blue; red proves that the pitch
        // was kept.
        EXPECT_EQ(at(72, 1), (std::array<uint8_t, 4>{255, 0, 0, 255})) << c.name;
        EXPECT_EQ(at(0, 3), (std::array<uint8_t, 4>{0, 0, 255, 255})) << c.name;
        EXPECT_EQ(at(c.readWidth - 1, 2), (std::array<uint8_t, 4>{0, 0, 255, 255})) << c.name;
        if (c.readWidth < 128)
        {
            EXPECT_EQ(at(110, 0), (std::array<uint8_t, 4>{0x55, 0x55, 0x55, 0x55})) << "outside the read";
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(ReadbackGLTest, AHalfFloatTargetReadsIntoAFloatImageRowsInPlace)
{
    if (!GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf])
        GTEST_SKIP() << "no half-float targets";
    const RenderSurfaceHandle target = Color(128, 4, kRTFormatARGBHalf);
    Bind(target);
    // These values are exact in half precision, so the results can be compared without a
    // tolerance.
    ClearRows(0, 128, 2, 0.5f, 0.25f, 1.0f, 1.0f);
    ClearRows(2, 128, 2, 2.0f, 0.0f, 0.75f, 1.0f);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (int width : {100, 128})
    {
        std::vector<float> pixels(128 * 4 * 4, -1.0f);
        // Four floats take 16 bytes a pixel, giving a pitch of 2048 bytes. The -1 filler is a
        // value that no clear here writes.
        ImageReference image(128, 4, 128 * 16, kTexFormatRGBAFloat, pixels.data());
        ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, width, 4, 0, 0));
        auto at = [&](int x, int y) {
            const float* p = &pixels[size_t(y * 128 + x) * 4];
            return std::array<float, 4>{p[0], p[1], p[2], p[3]};
        };
        // As in the test above, pixel 200 would come from row 2 if the 100-wide rows were packed
        // together.
        EXPECT_EQ(at(72, 1), (std::array<float, 4>{0.5f, 0.25f, 1.0f, 1.0f})) << width;
        EXPECT_EQ(at(0, 3)[2], 0.75f) << width;
        if (width < 128)
        {
            EXPECT_EQ(at(110, 0)[0], -1.0f) << "outside the read";
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(ReadbackGLTest, ImageFormatsWithoutAReadAnswerFalse)
{
    Bind(Color(8, 8, 0));
    std::vector<uint8_t> pixels(8 * 8 * 2, 0x33);
    ImageReference image(8, 8, 16, kTexFormatRGBA4444, pixels.data());
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
    // A refused format must leave the image untouched: all 128 bytes still hold the filler.
    EXPECT_EQ(pixels, std::vector<uint8_t>(8 * 8 * 2, 0x33));
}

TEST_P(ReadbackGLTest, AGrabCopiesTheBoundTargetIntoTheTexture)
{
    const RenderSurfaceHandle source = Color(16, 16, 0);
    const RenderSurfaceHandle destination = Color(8, 8, 0);
    Bind(source);
    ClearRows(0, 16, 16, 0.0f, 1.0f, 0.0f, 1.0f);
    // Rows 0 to 3 stay green and rows 4 to 15 turn yellow.
    ClearRows(4, 16, 12, 1.0f, 1.0f, 0.0f, 1.0f);
    // The grab starts at (2, 2), so destination row 0 is source row 2, green, and destination row
    // 5 is source row 7, yellow.
    m_Device->GrabIntoRenderTexture(destination, {}, 2, 2, 8, 8);
    EXPECT_EQ(TexelOf(destination, 0, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(TexelOf(destination, 0, 5), (std::array<uint8_t, 4>{255, 255, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(ReadbackGLTest, MultisampledGrabsResolveFirst)
{
    if (GetParam() != 3 || !GetGraphicsCaps().gles.hasFramebufferBlit)
        GTEST_SKIP() << "renderer 11 resolves with a framebuffer blit";
    // Four samples and no texture, so the pixels cannot be had without a resolve.
    const RenderSurfaceHandle multisampled = Color(16, 16, 0, 4, false);
    ASSERT_EQ(static_cast<RenderSurfaceGLES*>(multisampled.object)->samples, 4);
    Bind(multisampled);
    ClearRows(0, 16, 16, 1.0f, 0.0f, 1.0f, 1.0f);
    // Counted after Bind, so the multisampled surface's own framebuffer is already included.
    const int framebuffersBefore = GetFramebufferCountGLES();

    // This grab has the full size of the source, while the next takes an 8 by 8 part at (4, 4),
    // which needs a temporary in between.
    const RenderSurfaceHandle whole = Color(16, 16, 0);
    m_Device->GrabIntoRenderTexture(whole, {}, 0, 0, 16, 16);
    const RenderSurfaceHandle part = Color(8, 8, 0);
    m_Device->GrabIntoRenderTexture(part, {}, 4, 4, 8, 8);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(TexelOf(whole, 15, 15), (std::array<uint8_t, 4>{255, 0, 255, 255}));
    EXPECT_EQ(TexelOf(part, 7, 7), (std::array<uint8_t, 4>{255, 0, 255, 255}));
    // The whole grab's framebuffer stays with its surface; the temporary's went with it.
    EXPECT_EQ(GetFramebufferCountGLES(), framebuffersBefore + 1);
    EXPECT_EQ(GetBoundFramebufferGLES(), GetRequestedFramebufferGLES());
    GLint bound = 0;
    // Asks GL itself, since the check before it only compares the device's own two records.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), GetBoundFramebufferGLES()) << "the target is bound again";

    // Reading a multisampled target goes through a resolved temporary too.
    std::vector<uint8_t> pixels(16 * 16 * 4, 0);
    ImageReference image(16, 16, 64, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 16, 16, 0, 0));
    EXPECT_EQ((std::array<uint8_t, 4>{pixels[0], pixels[1], pixels[2], pixels[3]}),
              (std::array<uint8_t, 4>{255, 0, 255, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Builds a program that draws white at a chosen depth. With w fixed at 1, the uniform z is the
// normalized device depth itself. The caller deletes the program.
GLuint CompileDepthProbe()
{
    const char* vertex = "attribute vec2 p; uniform float z; void main() { gl_Position = vec4(p, z, 1.0); }";
    const char* fragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    const GLuint program = glCreateProgram();
    const std::pair<GLenum, const char*> stages[] = {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}};
    for (const auto& [type, text] : stages)
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only flagged here; GL frees it when the program goes.
        glDeleteShader(shader);
    }
    // Attribute bindings take effect at link time, so this has to come before glLinkProgram.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    return program;
}

TEST_P(ReadbackGLTest, BindingForReadingCopiesTheRenderedDepthIntoTheDepthTexture)
{
    if (GetParam() != 3 || !GetGraphicsCaps().gles.hasFramebufferBlit)
        GTEST_SKIP() << "the depth copy is a framebuffer blit of renderer 11";
    const RenderSurfaceHandle color = Color(16, 16, 0);
    const RenderSurfaceHandle renderedDepth = Depth(16, 16, false);
    const RenderSurfaceHandle depthTexture = Depth(16, 16, true);
    Bind(color, renderedDepth);
    // glClear skips the depth buffer while depth writes are masked off.
    glDepthMask(GL_TRUE);
    glClearDepthf(0.25f);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The depth just cleared to 0.25 lives in a renderbuffer; this call has to bring it into
    // depthTexture.
    m_Device->BindSurfaceForReading(color, depthTexture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Quads tested against the copy: in front of 0.25 draws, behind it does not.
    const RenderSurfaceHandle probe = Color(16, 16, 0);
    Bind(probe, depthTexture);
    ClearRows(0, 16, 16, 0.0f, 0.0f, 0.0f, 1.0f);
    const GLuint program = CompileDepthProbe();
    glUseProgram(program);
    // OpenGL ES 3 accepts vertex pointers into client memory only with the default vertex array
    // and no array buffer bound, and the quads below are plain arrays.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Depth writes are off, so the quads test against the copied depth without changing it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, 16, 16);
    const float left[] = {-1, -1, 0, -1, -1, 1, 0, 1};
    const float right[] = {0, -1, 1, -1, 0, 1, 1, 1};
    glEnableVertexAttribArray(0);
    // With the default depth range, z = -0.6 becomes (-0.6 + 1) / 2 = 0.2, which is less than 0.25
    // and passes. z = 0 becomes 0.5 and fails.
    for (const auto& [quad, z] : {std::pair{left, -0.6f}, std::pair{right, 0.0f}})
    {
        glUniform1f(glGetUniformLocation(program, "z"), z);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisableVertexAttribArray(0);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Column 3 lies in the left quad and column 12 in the right one, where the black clear must
    // still show.
    EXPECT_EQ(GLESTestContext::ReadBoundPixel(3, 8), (std::array<uint8_t, 4>{255, 255, 255, 255})) << "in front";
    EXPECT_EQ(GLESTestContext::ReadBoundPixel(12, 8), (std::array<uint8_t, 4>{0, 0, 0, 255})) << "behind";
}

// The parameter is the major version of OpenGL ES and ends up in the test names as ES2 or ES3.
// Tests that need a framebuffer blit skip themselves for 2.
INSTANTIATE_TEST_SUITE_P(APIs, ReadbackGLTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
