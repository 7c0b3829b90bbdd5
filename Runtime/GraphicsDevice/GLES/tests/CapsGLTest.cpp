// Capabilities and entry points on Mesa (EGL surfaceless, llvmpipe), for both renderers.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestSupport.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
using GLESTest::CaptureConsole;
using GLESTest::s_Console;

// `api` is the ES version asked of EGL, `renderer` picks the entry points and caps set-up, and
// `featureLevel` is the level expected in the caps.
struct RendererRow
{
    int api;
    int renderer;
    int featureLevel;
};

// The set-up under test writes to globals, so TearDown puts back the console hook, caps, extension
// query, entry points and glesCaps for the next row. The GL context is a local of the test body
// and is already gone by then.
class CapsGLTest : public ::testing::TestWithParam<RendererRow>
{
protected:
    void SetUp() override
    {
        s_Console.clear();
        SetPrintConsoleHook(&CaptureConsole);
    }

    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        ResetGraphicsCaps();
        ResetGfxExtensionQuery();
        ResetGLESEntryPoints();
        glesCaps = nullptr;
    }
};

// Loads the entry points for the row's renderer, runs the matching caps set-up, then checks the
// record, the log and a few real GL calls made through the table.
TEST_P(CapsGLTest, MesaContextFillsTheRecord)
{
    const RendererRow& row = GetParam();
    GLESTestContext context(row.api);
    ASSERT_TRUE(context.IsValid()) << "no EGL context for API " << row.api;

    GLESExtensionEntryPoints(row.renderer, gGraphicsCaps);
    if (row.renderer == 11)
        InitExtensionCapsGLES30(gGraphicsCaps);
    else
        InitExtensionCapsGLES20(gGraphicsCaps);
    // A reference to the global record, not a copy, so the checks read what the set-up wrote.
    const GraphicsCaps& caps = gGraphicsCaps;

    EXPECT_NE(caps.rendererString, "<unknown>");
    // rfind with position 0 can match only at the start, so this is a "begins with" test.
    EXPECT_EQ(caps.versionString.rfind("OpenGL ES ", 0), 0u) << caps.versionString;
    // Mesa answers an ES 2 request with an ES 3.2 context.
    EXPECT_EQ(caps.gles.majorVersion, 3) << caps.versionString;
    EXPECT_NE(caps.driverString, "n/a") << "Mesa names itself after the version";
    // The level follows the renderer, not the context: renderer 8 reports 200 even though its
    // context is ES 3.2.
    EXPECT_EQ(caps.gles.featureLevel, row.featureLevel);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_GE(caps.maxTexImageUnits, 1);
    EXPECT_LE(caps.maxTexImageUnits, 32);
    EXPECT_GE(caps.gles.maxAttributes, 8);
    if (row.renderer == 11)
    {
        // Renderer 11 caps the attribute count at 11, however many the driver offers.
        EXPECT_LE(caps.gles.maxAttributes, 11);
    }
    EXPECT_EQ(glesCaps, &gGraphicsCaps.gles);

    // The probe really renders on llvmpipe.
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatRGB565]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGB4444]);
    EXPECT_TRUE(CanRenderToTextureFormat(kRTFormatARGB32));
    if (row.renderer == 11)
    {
        EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGBHalf]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatRInt]);
        EXPECT_NE(GLESEntryPoints.glBindVertexArray, nullptr);
        EXPECT_GE(caps.gles.maxSamples, 1);
    }
    else
    {
        // The ES 3.2 context has vertex array objects, but the table for renderer 8 leaves the
        // entry null. Code on that path must test the pointer, not the context version.
        EXPECT_EQ(GLESEntryPoints.glBindVertexArray, nullptr);
        EXPECT_FALSE(caps.gles.hasAppleMSAA) << "glvnd finds a stub, but the extension is not listed";
    }
    EXPECT_NE(s_Console.find("Renderer: " + caps.rendererString + "\n"), std::string::npos);
    // The log shows the context's major version, so it reads 3 in both rows.
    EXPECT_NE(s_Console.find("GLES:     3\n"), std::string::npos);

    // The filtered table drives the real driver.
    GLuint buffer = 0;
    GLESEntryPoints.glGenBuffers(1, &buffer);
    GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The repeated bind changes nothing in GL. Whether or not the table passes it on, the driver
    // must still report this buffer as bound.
    GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLint bound = 0;
    GLESEntryPoints.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer);
    GLESEntryPoints.glDeleteBuffers(1, &buffer);
    // GL resets a binding to 0 when the bound buffer is deleted, so the query has to return 0
    // without an explicit unbind.
    GLESEntryPoints.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(GLESEntryPoints.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the set-up leaves no GL error";

    EXPECT_TRUE(GfxExtensionQuery("GL_EXT_color_buffer_float"));
    // This is a prefix of the extension found just above, so the query must match whole names
    // rather than search for text within the list.
    EXPECT_FALSE(GfxExtensionQuery("GL_EXT_color_buffer"));
}

INSTANTIATE_TEST_SUITE_P(Renderers, CapsGLTest,
                         ::testing::Values(RendererRow{2, 8, 200}, RendererRow{3, 11, 300}),
                         [](const ::testing::TestParamInfo<RendererRow>& info) {
                             // Gives the rows the readable suffixes Renderer8 and Renderer11.
                             // gtest needs these to be unique and made of letters, digits or
                             // underscores.
                             return "Renderer" + std::to_string(info.param.renderer);
                         });
} // namespace
