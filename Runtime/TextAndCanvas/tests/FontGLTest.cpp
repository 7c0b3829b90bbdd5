// The built-in dynamic font on the real OpenGL ES devices (Mesa): "Hi" at 32 pixels packed into
// its Alpha8 texture, which a full-screen quad then draws: every glyph's UV rectangle holds lit
// texels, and a place no glyph covers stays dark.
#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Builds the default resources from their JSON source, loads the dynamic font from the result and
// checks its packed glyphs through a real OpenGL ES context. EnsureCharacters fills and uploads
// the font texture, DrawTextureOnQuad draws that texture over an offscreen target and reads it
// back, and the test looks up each glyph's UV rectangle in the pixels. This constant is both the
// side of the target and the scale from UV to pixels, so a pixel matches a texel exactly when the
// texture is 256 wide and high too.
constexpr int kSize = 256;

// The texture's alpha as grey, drawn over the whole target.
const char* const kQuadVertex = "attribute vec2 position;\n"
                                "varying vec2 uv;\n"
                                "void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }\n";
// An alpha-only texture samples as black with its coverage in alpha, so alpha is copied to the
// colour channels for the read-back.
const char* const kQuadFragment = "precision mediump float;\n"
                                  "uniform sampler2D fontTexture;\n"
                                  "varying vec2 uv;\n"
                                  "void main() { float a = texture2D(fontTexture, uv).a; gl_FragColor = vec4(a, a, a, 1.0); }\n";

// Works with raw GL calls and does not restore the bindings and switches it changes; the caller
// has to tell the device afterwards.
std::vector<uint8_t> DrawTextureOnQuad(GLuint textureName)
{
    auto& gl = GLESEntryPoints;
    GLuint target = 0, framebuffer = 0;
    gl.glGenTextures(1, &target);
    gl.glBindTexture(GL_TEXTURE_2D, target);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl.glViewport(0, 0, kSize, kSize);
    // Any of these left on by earlier drawing could drop or alter the quad's pixels.
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_CULL_FACE);
    // Half red is neither dark nor lit: a pixel the quad missed reads about 128 in the red channel
    // and fails both the == 0 and the > 200 checks.
    gl.glClearColor(0.5f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);

    const GLuint program = LinkGLESTestProgram(kQuadVertex, kQuadFragment, {{0, "position"}});
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, textureName);
    // Texel-exact sampling.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Filters belong to the texture object, so the font's texture keeps them after this call.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glUniform1i(gl.glGetUniformLocation(program, "fontTexture"), 0);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no buffer bound the pointer below is read as client memory; otherwise it would be taken
    // as an offset into the buffer.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.glDisableVertexAttribArray(0);

    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4, 0);
    // Row 0 is the bottom of the target, where v is 0, so a pixel's row is simply v * kSize.
    gl.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteTextures(1, &target);
    gl.glDeleteProgram(program);
    return pixels;
}

class FontGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        FontTest::EnsureClasses();
        GLESContextDeviceTest::SetUp();
    }
};

TEST_P(FontGLTest, TheBuiltinFontsGlyphsLightTheirUVRectangles)
{
    // "orvex default resources" as the builder writes it for the player.
    const fs::path sources = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                             "PlayerData" / "Sources";
    // The path climbs from this source file through tests, TextAndCanvas and Runtime to the root,
    // so the source tree has to be present when the test runs.
    std::ifstream in(sources / "orvex default resources.json");
    std::stringstream text;
    text << in.rdbuf();
    DataBuildOptions options;
    options.sourceFolder = sources.string();
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(text.str(), "orvex default resources.json", options, bytes, error)) << error;
    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    auto* font = dynamic_cast<Font*>(file.At(10102));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->IsDynamic());
    // Has to run before the texture and material are asked for below.
    font->AfterLoad(1);
    auto* texture = dynamic_cast<Texture2D*>(font->GetTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Font Texture");
    ASSERT_NE(font->GetMaterial(), nullptr);

    const std::vector<UInt16> hi = {'H', 'i'};
    ASSERT_TRUE(font->EnsureCharacters(hi.data(), 2, 32, 0));
    ASSERT_TRUE(texture->IsUploaded());
    const GLuint name = GetGLESTextureName(texture->GetTextureID());
    ASSERT_NE(name, 0u);
    const std::vector<uint8_t> pixels = DrawTextureOnQuad(name);
    // The raw calls changed GL state behind the device's back, so what it remembers of that state
    // no longer holds.
    m_Device->InvalidateState();
    // Reads the red channel, four bytes per pixel; the shader writes the same value to all three
    // colours.
    auto grey = [&](int x, int y) { return pixels[(size_t(y) * kSize + size_t(x)) * 4]; };

    for (UInt16 c : hi)
    {
        Rectf vert, uv;
        bool flipped = false;
        font->GetGlyphRects(c, 32, 0, vert, uv, flipped);
        ASSERT_GT(uv.width, 0.0f) << char(c);
        const int x0 = int(uv.x * kSize), x1 = int((uv.x + uv.width) * kSize);
        // The UV height is negative, so y + height is the lower edge. With y = 0.125 and height =
        // -0.0625 the rows run from 16 up to 32.
        const int y0 = int((uv.y + uv.height) * kSize), y1 = int(uv.y * kSize);
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        int lit = 0;
        // Above 200 counts nearly full coverage only, leaving out the faint pixels at the smoothed
        // edges.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                lit += grey(x, y) > 200;
        EXPECT_GT(lit, 20) << char(c);
        // The padding border stays clear.
        EXPECT_EQ(grey(x0, y0), 0) << char(c);
    }
    // Far from the first cell's glyphs.
    EXPECT_EQ(grey(200, 200), 0);
    // The last pixel of the target, in the corner opposite the origin.
    EXPECT_EQ(grey(kSize - 1, kSize - 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Api, FontGLTest, ::testing::Values(2, 3));
} // namespace
