/*
 * Checks fixed-function shading at three levels: decoding packed combiner words, generating GLSL
 * text from a key, and building keys, programs and shader values from device state. The decoder
 * and generator are called directly and their output is compared as values or text. The device
 * tests run on a recording table, so they count shader, program and draw calls instead of reading
 * pixels. Log and console hooks append to one global message list, which tests search for expected
 * errors and which has to be cleared before a check that must not see older messages.
 */
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"
#include "Runtime/GraphicsDevice/GLES/GlslFixedFunctionGenerator.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESDeviceFixture.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Global because the hooks are plain function pointers and have no fixture to write to.
std::vector<std::string> gFFMessages;

void CaptureFFLog(const std::string& message, const std::string&, int)
{
    gFFMessages.push_back(message);
}

// The text is cut at 255 characters, so an expected message must lie within that length to be
// found.
int CaptureFFConsole(int, const char* format, va_list args)
{
    char text[256];
    std::vsnprintf(text, sizeof(text), format, args);
    gFFMessages.emplace_back(text);
    return 0;
}

// Matches part of a message, and goes on matching until the list is cleared.
bool HasMessage(const std::string& text)
{
    for (const std::string& message : gFFMessages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// The path is derived from __FILE__, so the source tree must be present when the tests run. Binary
// mode keeps line ends as they are. A file that cannot be opened yields an empty string, which
// then shows up as a failed comparison.
std::string ReadData(const char* name)
{
    const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "data" / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Packs a two-source combiner word the way the shader parser does.
uint32_t Combiner(int operation, int source0, int operand0, int source1, int operand1, int scale)
{
    // Fields are shifted without masking, so values must fit. Combiner(1, 1, 0, 3, 0, 2) gives
    // 0x02010103: scale 2, source0 1, operation 1, source1 3.
    return uint32_t(scale) << 24 | uint32_t(operand0) << 18 | uint32_t(source0) << 16 | uint32_t(operation) << 8 |
           uint32_t(operand1) << 2 | uint32_t(source1);
}

// The smallest key: no stages, lights, fog, alpha test or flags. Tests change only the fields they
// are about.
FixedFunctionKeyGLES PlainKey()
{
    FixedFunctionKeyGLES key;
    key.stageCount = 0;
    key.lightCount = 0;
    key.cubeMask = 0;
    key.fogMode = 0;
    key.alphaFunc = 0;
    key.flags = 0;
    return key;
}

// A packed word and the fields it must decode to. The third source and operand are 0 for
// operations that do not use them.
struct DecodeCase
{
    uint32_t word;
    int operation;
    int sources[3];
    int operands[3];
    int scale;
};

class DecodeTextureCombinerTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeTextureCombinerTest, Fields)
{
    const DecodeCase& c = GetParam();
    const DecodedTextureCombiner d = DecodeTextureCombiner(c.word);
    EXPECT_EQ(d.operation, c.operation);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(d.sources[i], c.sources[i]) << "source " << i;
        EXPECT_EQ(d.operands[i], c.operands[i]) << "operand " << i;
    }
    EXPECT_EQ(d.scale, c.scale);
}

// In 0x01048A01 the byte 0x04 gives source 0 with operand 1, and the last byte gives source 1 with
// operand 0. Byte 0x8A has bit 15 set for three sources, a low part of 2 for the third source, and
// bit 11, which turns its operand from 1 into 3. The last row shows that the second source is
// decoded even for operation 0.
INSTANTIATE_TEST_SUITE_P(
    Words, DecodeTextureCombinerTest,
    ::testing::Values(
        // texture alpha times previous alpha
        DecodeCase{0x01050104u, 1, {1, 0, 0}, {1, 1, 0}, 1},
        // bit 15 with bit 11: interpolate by one minus the third source's alpha
        DecodeCase{0x01048A01u, 5, {0, 1, 2}, {1, 0, 3}, 1},
        // bits 13-14 make it multiply-add; bit 11 clear leaves the plain alpha operand
        DecodeCase{0x02002003u | 0x8000u, 8, {0, 3, 0}, {0, 0, 1}, 2},
        DecodeCase{0x04020003u, 0, {2, 3, 0}, {0, 0, 0}, 4}));

class FixedFunctionGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The generator reads the global caps, so values left by another test could change the
        // text it writes.
        ResetGraphicsCaps();
        gFFMessages.clear();
        SetLogCallback(CaptureFFLog, true);
        SetPrintConsoleHook(CaptureFFConsole);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, true);
        SetPrintConsoleHook(nullptr);
        ResetGraphicsCaps();
    }
};

// The comparison is byte for byte: any change in the generated text, spacing included, needs the
// data files changed with it.
TEST_F(FixedFunctionGeneratorTest, PlainKeyMatchesTheCommittedTexts)
{
    std::string vertex, fragment;
    GenerateFixedFunctionVertexShader(vertex, PlainKey(), 200);
    GenerateFixedFunctionFragmentShader(fragment, PlainKey(), 200);
    EXPECT_EQ(vertex, ReadData("FixedFunctionPlain200.vert"));
    EXPECT_EQ(fragment, ReadData("FixedFunctionPlain200.frag"));
}

TEST_F(FixedFunctionGeneratorTest, AlphaTestWritesTheFailingComparison)
{
    // The shader discards on the opposite of the function: 2 passes on less, so its line tests for
    // greater or equal. Function 1 never passes, so its discard follows the colour write with no
    // condition.
    const struct
    {
        int func;
        const char* line;
    } cases[] = {
        {2, "    if (color.a >=_glesAlphaTestReference)\n        discard;\n"},
        {5, "    if (color.a <=_glesAlphaTestReference)\n        discard;\n"},
        {7, "    if (color.a <_glesAlphaTestReference)\n        discard;\n"},
        {1, "    gl_FragColor = color;\n        discard;\n"},
    };
    for (const auto& c : cases)
    {
        FixedFunctionKeyGLES key = PlainKey();
        key.alphaFunc = uint8_t(c.func);
        std::string fragment;
        GenerateFixedFunctionFragmentShader(fragment, key, 200);
        EXPECT_NE(fragment.find(c.line), std::string::npos) << c.func << ":\n" << fragment;
        EXPECT_NE(fragment.find("uniform lowp float _glesAlphaTestReference;\n"), std::string::npos);
    }
    // Function 8 must give the same text as no test at all, without even the reference uniform.
    FixedFunctionKeyGLES always = PlainKey();
    always.alphaFunc = 8;
    std::string fragment;
    GenerateFixedFunctionFragmentShader(fragment, always, 200);
    EXPECT_EQ(fragment, ReadData("FixedFunctionPlain200.frag")) << "always passing writes no test";
}

TEST_F(FixedFunctionGeneratorTest, EqualWordsGiveOneScaledStatement)
{
    FixedFunctionKeyGLES key = PlainKey();
    key.stageCount = 1;
    // The scale of 2 appears as the float(2.0) factor. Source 1 is the texture, and source 3 is
    // written as v_color.
    key.combinerColor[0] = key.combinerAlpha[0] = Combiner(1, 1, 0, 3, 0, 2);
    std::string fragment;
    GenerateFixedFunctionFragmentShader(fragment, key, 200);
    EXPECT_NE(fragment.find("    {\n        /* Combiner 0 */\n"
                            "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
                            "        lowp vec4 prev = v_color;\n"
                            "        color = (texture).rgba * (v_color).rgba * float(2.0);\n"
                            "    }\n"),
              std::string::npos)
        << fragment;
    // Equal colour and alpha words must take the single rgba statement, so no separate rgb write
    // may appear.
    EXPECT_EQ(fragment.find("color.rgb ="), std::string::npos);

    // Now the alpha word differs: operation 0 takes source 1 alone, and scale 1 writes no factor.
    // The stage therefore splits into one rgb and one alpha statement.
    key.combinerAlpha[0] = Combiner(0, 1, 1, 0, 0, 1);
    GenerateFixedFunctionFragmentShader(fragment, key, 200);
    EXPECT_NE(fragment.find("        color.rgb = (texture).rgb * (v_color).rgb * float(2.0);\n"
                            "        color.a = (texture).a;\n"),
              std::string::npos)
        << fragment;
}

TEST_F(FixedFunctionGeneratorTest, MatricesInTheBlockOnlyWithGeneratedBlocks)
{
    FixedFunctionKeyGLES key = PlainKey();
    std::string vertex;
    gGraphicsCaps.gles.useGeneratedUniformBlocks = false;
    GenerateFixedFunctionVertexShader(vertex, key, 300);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(vertex.rfind("#version 300 es\n    uniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\n", 0),
              0u)
        << vertex;
    EXPECT_EQ(vertex.find("_ffTransform"), std::string::npos);

    gGraphicsCaps.gles.useGeneratedUniformBlocks = true;
    // The same string is passed in again, so the prefix test also requires the generator to
    // replace old text, not append to it.
    GenerateFixedFunctionVertexShader(vertex, key, 300);
    EXPECT_EQ(vertex.rfind("#version 300 es\nuniform _ffTransform {\n     highp mat4 glstate_matrix_mvp;\n};\n", 0), 0u)
        << vertex;

    std::string fragment;
    // The fragment text is compared whole: the setting for generated blocks, still on here, must
    // add nothing to a shader without matrices.
    GenerateFixedFunctionFragmentShader(fragment, key, 300);
    EXPECT_EQ(fragment, "#version 300 es\nin lowp vec4 v_color;\nout lowp vec4 _glesFragColor;\n\nvoid main()\n{\n"
                        "    lowp vec4 color = v_color;\n    _glesFragColor = color;\n}\n");
}

TEST_F(FixedFunctionGeneratorTest, UnknownOperationsAndSourcesWriteWhite)
{
    const struct
    {
        int target;
        const char* expected;
    } cases[] = {{0, "        color = vec4(1.0);\n"}, {1, "        color.rgb = vec3(1.0);\n"},
                 {2, "        color.a = float(1.0);\n"}};
    for (const auto& c : cases)
    {
        // Clearing per case keeps a message logged for one target from satisfying the check for
        // the next.
        gFFMessages.clear();
        std::ostringstream out;
        // Targets 0, 1 and 2 write rgba, rgb and alpha. An operation without a meaning must still
        // leave valid GLSL, so the generator writes white of the matching width and logs an error.
        WriteCombinerStatement(out, 0, Combiner(3, 1, 0, 0, 0, 1), c.target);
        EXPECT_EQ(out.str(), c.expected);
        EXPECT_TRUE(HasMessage("Error: Unknown combiner operation 3\n"));
    }
    gFFMessages.clear();
    std::ostringstream out;
    // Source fields in a word are two bits wide, so 7 cannot come from a packed word and the
    // writer is called directly.
    WriteCombinerSource(out, 0, 0, 0, 7);
    EXPECT_EQ(out.str(), "(vec4(1.0)).rgba");
    EXPECT_TRUE(HasMessage("Error: Unsupported combiner source 7\n"));
}

TEST_F(FixedFunctionGeneratorTest, LightsFollowTheirTypes)
{
    FixedFunctionKeyGLES key = PlainKey();
    key.flags = kFFKeyLighting | kFFKeySpecular;
    key.lightCount = 3;
    // Read from the lowest nibble, light 0 is type 0, light 1 type 1 and light 2 type 2. The order
    // differs from the index order of no other field, so a call with the wrong light number would
    // show.
    key.lightTypes = 0xFFFFF210u; // spot, directional, point
    std::string vertex;
    GenerateFixedFunctionVertexShader(vertex, key, 200);
    EXPECT_NE(vertex.find("    color += computeSpotLight(light0, eyePosition, eyeNormal, vertexColor);\n"),
              std::string::npos);
    EXPECT_NE(vertex.find("    color += computeDirLight(light1, eyeNormal, vertexColor);\n"), std::string::npos);
    EXPECT_NE(vertex.find("    color += computePointLight(light2, eyePosition, eyeNormal, vertexColor);\n"),
              std::string::npos);
    EXPECT_NE(vertex.find("    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"), std::string::npos);
    EXPECT_NE(vertex.find("uniform vec4 orvex_LightAtten7;\n"), std::string::npos) << "all eight declared";
    // Declarations cover eight lights, but calls stop at lightCount.
    EXPECT_EQ(vertex.find("light3"), std::string::npos);
    EXPECT_NE(vertex.find("\t\tfloat HdotN"), std::string::npos);
}

// The device on the recording table: every compile and link succeeds.
class FixedFunctionDeviceTest : public GLESDeviceFixture
{
protected:
    void SetUp() override
    {
        // The device is created before capturing starts, so messages from its creation do not
        // reach the list.
        GLESDeviceFixture::SetUp();
        gFFMessages.clear();
        SetLogCallback(CaptureFFLog, true);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, true);
        GLESDeviceFixture::TearDown();
    }

    // Draws three vertices with no index buffer and no streams. That is enough here, since the
    // recording table renders nothing and the tests look at the program and values prepared for
    // the draw.
    void Draw()
    {
        DrawBuffersRange range;
        range.vertexCount = 3;
        VertexChannelBindings channels;
        channels.Bind(kShaderChannelColor, 1);
        m_Device->DrawBuffers(nullptr, nullptr, 0, &range, 1, m_Device->GetVertexDeclaration(VertexChannelLayout()),
                              channels);
    }

    // The reference stays at 0.5; it is a uniform, so only the function can call for another
    // shader.
    void SetAlphaTest(uint8_t func)
    {
        GfxBlendState blend;
        blend.alphaTest = func;
        m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0.5f);
    }

    // Builds the key from the current device state without drawing, so a test can check it
    // straight after a state call.
    FixedFunctionKeyGLES Key() const
    {
        return BuildFixedFunctionKeyGLES(Device().GetDeviceState(), m_Device->GetFogParams().mode);
    }
    const GfxDeviceGLES& Device() const { return *static_cast<const GfxDeviceGLES*>(m_Device); }

    // Reads a vector from the device's built-in values. Tests that change lighting, material, fog
    // or stages draw first, so that the values are up to date.
    Vector4f Builtin(int index) { return m_Device->GetBuiltinParamValues().GetVector(index); }
};

// Vertex and fragment shaders are cached apart from programs. The first draw makes one of each,
// and the second adds a fragment shader, giving 3 shaders and 2 programs. Directional and point
// lighting then add two vertex shaders that reuse the latest fragment shader. The totals are 4
// programs, 3 vertex and 2 fragment shaders.
TEST_F(FixedFunctionDeviceTest, StagesShareShadersTheOtherStageIgnores)
{
    SetAlphaTest(kFuncLess);
    Draw();
    SetAlphaTest(kFuncGreater);
    Draw();
    EXPECT_EQ(Count("glCreateShader"), 3) << "a new alpha test costs one fragment shader";
    EXPECT_EQ(Count("glLinkProgram"), 2);

    GL().ClearCalls();
    m_Device->SetFFLighting(true, false, 0);
    GfxVertexLight light;
    light.type = kGfxLightDirectional;
    m_Device->SetLight(0, light);
    m_Device->DisableLights(1);
    Draw();
    light.type = 2;
    m_Device->SetLight(0, light);
    Draw();
    EXPECT_EQ(Count("glCreateShader"), 2) << "lights only reach the vertex shader";
    EXPECT_EQ(Count("glLinkProgram"), 2);
    const FixedFunctionCacheSizesGLES sizes = GetFixedFunctionCacheSizesGLES();
    EXPECT_EQ(sizes.programs, 4);
    EXPECT_EQ(sizes.vertexShaders, 3);
    EXPECT_EQ(sizes.fragmentShaders, 2);

    // Going back to a known configuration must come from the cache alone.
    GL().ClearCalls();
    Draw();
    EXPECT_EQ(Count("glCreateShader"), 0);
    EXPECT_EQ(Count("glDrawArrays"), 1);
}

// Holds the recording's function while the failing one is in the table; a plain function pointer
// cannot capture it.
decltype(GLESEntryPoints.glGetProgramiv) gRealGetProgramiv = nullptr;

void GL_APIENTRY FailingGetProgramiv(GLuint program, GLenum pname, GLint* params)
{
    // The real call runs first so that other queries keep their answers; only the link status is
    // then overwritten.
    gRealGetProgramiv(program, pname, params);
    if (pname == GL_LINK_STATUS && params)
        *params = GL_FALSE;
}

// A failed link is remembered under its key. The second draw must find that entry and give up
// without building again, as retrying would cost a compile and link on each draw.
TEST_F(FixedFunctionDeviceTest, FailedConfigurationIsNotRebuiltAndDrawsNothing)
{
    gRealGetProgramiv = GLESEntryPoints.glGetProgramiv;
    GLESEntryPoints.glGetProgramiv = FailingGetProgramiv;
    // Starts the statistics at zero, so the zeros below show that skipped draws are not counted.
    m_Device->GetFrameStats().ResetFrame();
    Draw();
    Draw();
    // Restored before the last part, which needs a link that succeeds.
    GLESEntryPoints.glGetProgramiv = gRealGetProgramiv;
    EXPECT_EQ(Count("glCreateProgram"), 1);
    EXPECT_EQ(Count("glDeleteProgram"), 1);
    EXPECT_EQ(Count("glDrawArrays"), 0) << "no draw with whatever program was current";
    EXPECT_EQ(m_Device->GetFrameStats().m_Calls, 0);
    EXPECT_EQ(m_Device->GetFrameStats().m_DrawCalls, 0);
    // The one cached entry is the failed program itself.
    EXPECT_EQ(GetFixedFunctionCacheSizesGLES().programs, 1);

    // another configuration still draws
    SetAlphaTest(kFuncLess);
    Draw();
    EXPECT_EQ(Count("glDrawArrays"), 1);
}

TEST_F(FixedFunctionDeviceTest, KeyFromState)
{
    GfxVertexLight light;
    light.type = 2;
    m_Device->SetLight(0, light);
    m_Device->DisableLights(1);
    FixedFunctionKeyGLES key = Key();
    // Light 0 is set, but with lighting off the key must not depend on it; otherwise unlit draws
    // would build needless variants.
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu) << "lighting off";
    EXPECT_EQ(key.lightCount, 0);
    EXPECT_EQ(key.flags, 0);

    m_Device->SetFFLighting(true, true, 2);
    key = Key();
    // The low nibble holds type 2 for light 0, and F marks the seven that are off.
    EXPECT_EQ(key.lightTypes, 0xFFFFFFF2u);
    EXPECT_EQ(key.lightCount, 1);
    EXPECT_EQ(key.flags, kFFKeyLighting | kFFKeySpecular | kFFKeyColorMaterialAmbientDiffuse);

    // Mode 3 is not supported: it is logged and adds no flag, so just the lighting flag remains.
    m_Device->SetFFLighting(true, false, 3);
    key = Key();
    EXPECT_TRUE(HasMessage("Unsupported color material mode"));
    EXPECT_EQ(key.flags, kFFKeyLighting);

    SetAlphaTest(kFuncGreater);
    EXPECT_EQ(Key().alphaFunc, kFuncGreater);
    // With the extension GL does the alpha test itself, so the shader needs none and the key holds
    // 0.
    gGraphicsCaps.gles.hasAlphaTestQCOM = true;
    EXPECT_EQ(Key().alphaFunc, 0);
    // Switched off again so that the 0 expected for kFuncAlways comes from the function and not
    // from the extension.
    gGraphicsCaps.gles.hasAlphaTestQCOM = false;
    SetAlphaTest(kFuncAlways);
    EXPECT_EQ(Key().alphaFunc, 0);
}

TEST_F(FixedFunctionDeviceTest, MaterialShininessAndFogValues)
{
    // Shininess is multiplied by 128 and limited to 0 to 128: 0.5 gives 64, 3 would give 384 and
    // is cut to 128, and -1 becomes 0.
    const struct
    {
        float shininess;
        float stored;
    } cases[] = {{0.5f, 64.0f}, {3.0f, 128.0f}, {-1.0f, 0.0f}};
    m_Device->SetFFLighting(true, false, 0);
    for (const auto& c : cases)
    {
        GfxMaterialParams material;
        material.shininess = c.shininess;
        material.diffuse[3] = 0.25f;
        m_Device->SetMaterial(material);
        Draw();
        EXPECT_EQ(Builtin(kShaderVecFFColor + 13).x, c.stored) << c.shininess;
        EXPECT_EQ(Builtin(kShaderVecFFColor + 13).w, c.stored);
        EXPECT_EQ(Builtin(kShaderVecFFColor + 10).w, 1.0f) << "ambient alpha";
        EXPECT_EQ(Builtin(kShaderVecFFColor + 11).w, 0.25f) << "diffuse keeps its alpha";
    }

    GfxFogParams fog;
    fog.mode = 1;
    // Equal start and end would divide by zero in the linear terms, so z and w must come out as 0.
    // The density terms do not depend on the range and simply scale with the density of 2.
    fog.start = fog.end = 5.0f;
    fog.density = 2.0f;
    m_Device->EnableFog(fog);
    Draw();
    const Vector4f params = Builtin(kShaderVecFFColor + 16);
    EXPECT_FLOAT_EQ(params.x, 2.0f * 1.2011224f);
    EXPECT_FLOAT_EQ(params.y, 2.0f * 1.442695f);
    EXPECT_EQ(params.z, 0.0f);
    EXPECT_EQ(params.w, 0.0f);

    fog.start = 1.0f;
    fog.end = 5.0f;
    m_Device->EnableFog(fog);
    Draw();
    // Linear fog is z * distance + w, with z = -1 / (5 - 1) = -0.25 and w = 5 / (5 - 1) = 1.25.
    // That gives 1 at distance 1 and 0 at distance 5.
    EXPECT_FLOAT_EQ(Builtin(kShaderVecFFColor + 16).z, -0.25f);
    EXPECT_FLOAT_EQ(Builtin(kShaderVecFFColor + 16).w, 1.25f);
}

TEST_F(FixedFunctionDeviceTest, CombinersNeedAnAttributePerStage)
{
    const FixedFunctionStageBinding bindings[4] = {};
    // Four stages just fit into eight attributes; with seven the same request must return an
    // invalid handle.
    gGraphicsCaps.gles.maxAttributes = 8;
    TextureCombinersHandle handle = m_Device->CreateTextureCombiners(4, bindings, nullptr, 0);
    EXPECT_TRUE(handle.IsValid());
    m_Device->DeleteTextureCombiners(handle);
    // Deleting also resets the caller's handle, so it cannot be mistaken for a live one.
    EXPECT_FALSE(handle.IsValid());
    gGraphicsCaps.gles.maxAttributes = 7;
    handle = m_Device->CreateTextureCombiners(4, bindings, nullptr, 0);
    EXPECT_FALSE(handle.IsValid());
}

FixedFunctionStageValues gResolvedStage;

// Ignores the binding, so both stages of the test resolve to the same values.
void ResolveTestStage(const FixedFunctionStageBinding*, PropertySheetPtr, FixedFunctionStageValues* out)
{
    *out = gResolvedStage;
}

TEST_F(FixedFunctionDeviceTest, CombinersResolveStagesThroughTheHooks)
{
    GfxDeviceEngineHooks hooks;
    hooks.ResolveFixedFunctionStage = ResolveTestStage;
    // The device reaches the hooks through a pointer to this local, so it is cleared again once
    // the combiners are set.
    SetGfxDeviceEngineHooks(&hooks);
    gResolvedStage = FixedFunctionStageValues();
    gResolvedStage.dimension = kTexDimCUBE;
    gResolvedStage.color[0] = 0.5f;
    gResolvedStage.scaleOffset[2] = 0.25f;
    gResolvedStage.combinerColor = 0x01010103u;
    gResolvedStage.combinerAlpha = 0x01000001u;
    const FixedFunctionStageBinding bindings[2] = {};
    TextureCombinersHandle handle = m_Device->CreateTextureCombiners(2, bindings, nullptr, 0);
    ASSERT_TRUE(handle.IsValid());
    gGraphicsCaps.maxTexUnits = 8;
    m_Device->SetTextureCombiners(handle, nullptr);
    SetGfxDeviceEngineHooks(nullptr);
    const FixedFunctionKeyGLES key = Key();
    EXPECT_EQ(key.stageCount, 2);
    // Both stages resolve to a cube map, which sets bits 0 and 1.
    EXPECT_EQ(key.cubeMask, 3);
    EXPECT_EQ(key.combinerColor[1], 0x01010103u);
    EXPECT_EQ(key.combinerAlpha[1], 0x01000001u);
    // An unused stage keeps all ones, so leftovers from earlier combiners cannot make two equal
    // set-ups look different.
    EXPECT_EQ(key.combinerColor[2], 0xFFFFFFFFu);
    Draw();
    EXPECT_EQ(Builtin(kShaderVecFFColor + 1).x, 0.5f);
    EXPECT_EQ(Builtin(kShaderVecFFColor + 5).z, 0.25f);
    m_Device->DeleteTextureCombiners(handle);
}

// Decides by the property number, not by the position of the stage, so the test can switch refusal
// on by changing one binding.
bool RefuseSecondStage(const FixedFunctionStageBinding* stage, PropertySheetPtr)
{
    return stage->textureProperty != 2;
}

// A stage whose texture the device cannot sample makes no combiner set: the pass is unsupported.
TEST_F(FixedFunctionDeviceTest, CombinersAreRefusedForAStageTheDeviceCannotSample)
{
    GfxDeviceEngineHooks hooks;
    hooks.TextureStageSupported = RefuseSecondStage;
    SetGfxDeviceEngineHooks(&hooks);
    FixedFunctionStageBinding bindings[2] = {};
    bindings[0].textureProperty = 1;
    // Properties 1 and 3 are both accepted, which shows that having a second stage is not itself
    // the cause of the refusal below.
    bindings[1].textureProperty = 3;
    TextureCombinersHandle handle = m_Device->CreateTextureCombiners(2, bindings, nullptr, 0);
    EXPECT_TRUE(handle.IsValid());
    m_Device->DeleteTextureCombiners(handle);
    bindings[1].textureProperty = 2;
    handle = m_Device->CreateTextureCombiners(2, bindings, nullptr, 0);
    EXPECT_FALSE(handle.IsValid());
    SetGfxDeviceEngineHooks(nullptr);
}

TEST_F(FixedFunctionDeviceTest, InvalidateStateResetsTheBuiltins)
{
    m_Device->SetFFLighting(true, false, 0);
    GfxMaterialParams material;
    m_Device->SetMaterial(material);
    Draw();
    // The default material sets emission to 0, so the 1 expected after invalidating can only come
    // from the reset.
    EXPECT_EQ(Builtin(kShaderVecFFColor + 9).x, 0.0f);
    m_Device->InvalidateState();
    EXPECT_EQ(Builtin(kShaderVecFFColor + 9).x, 1.0f) << "material emission";
    EXPECT_EQ(Builtin(kShaderVecFFColor + 5).x, 1.0f) << "stage scale";
    EXPECT_EQ(Builtin(kShaderVecFFColor + 16).x, 0.0f) << "fog params";
    // The lighting switch must be reset together with the values, or the next key would still ask
    // for a lit shader.
    EXPECT_EQ(Key().flags & kFFKeyLighting, 0) << "lighting back off";
}
} // namespace
