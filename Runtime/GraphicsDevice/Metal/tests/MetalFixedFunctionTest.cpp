/*
 * Checks the fixed function path from state to program without a GPU. State and channel bindings
 * become a key, the key becomes shader text, and the caches turn keys into programs through a
 * recording compiler. Other tests cover combiner statements, built-in values and the layout of the
 * constant blocks. Log and console output both land in one global list, which the fixture clears
 * before a test so that warnings can be counted. The fixture also empties the program caches
 * around each test, as compile counts depend on starting with none.
 */
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunction.h"
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunctionGenerator.h"
#include "Runtime/GraphicsDevice/Metal/tests/MetalFixedFunctionFixture.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Global because the log and console hooks are plain functions without a context argument.
std::vector<std::string> gMtlFFMessages;

void CaptureMtlFFLog(const std::string& message, const std::string&, int)
{
    gMtlFFMessages.push_back(message);
}

// Formats into 256 bytes, so a longer message is cut and would no longer match in CountMessages.
int CaptureMtlFFConsole(int, const char* format, va_list args)
{
    char text[256];
    std::vsnprintf(text, sizeof(text), format, args);
    gMtlFFMessages.emplace_back(text);
    return 0;
}

// Compares whole messages, so a trailing newline has to be part of the text looked for.
int CountMessages(const std::string& text)
{
    int count = 0;
    for (const std::string& message : gMtlFFMessages)
        if (message == text)
            ++count;
    return count;
}

// Built from the path of this source file at compile time, so the data folder is found in the
// source tree and not beside the executable.
std::filesystem::path GoldenPath(const char* name)
{
    return std::filesystem::path(__FILE__).parent_path() / "data" / name;
}

// ORVEX_WRITE_GOLDEN_TEXT=1 rewrites the committed text instead (look at the change before
// committing it: the committed text is the reference).
std::string ReadGolden(const char* name, const std::string& generated)
{
    // Only the presence of the variable counts; setting it to 0 also rewrites the file. The
    // comparison then passes, since the text read back is the one just written.
    if (std::getenv("ORVEX_WRITE_GOLDEN_TEXT") != nullptr)
    {
        // The stream lives in this inner block, so it is flushed and closed before the file is
        // read again. Binary mode keeps line ends unchanged.
        std::ofstream out(GoldenPath(name), std::ios::binary);
        out << generated;
    }
    // A file that cannot be opened yields an empty string, so the caller's comparison fails
    // instead of passing unnoticed.
    std::ifstream in(GoldenPath(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class MetalFixedFunctionTest : public ::testing::Test
{
protected:
    // Installs the capture and empties the caches, so a program cached by an earlier test cannot
    // hide a compilation.
    void SetUp() override
    {
        gMtlFFMessages.clear();
        SetLogCallback(CaptureMtlFFLog, true);
        SetPrintConsoleHook(CaptureMtlFFConsole);
        ReleaseFixedFunctionProgramsMetal();
    }
    void TearDown() override
    {
        // The cached programs may come from this test's recording compiler, so they are dropped
        // before another test can find them.
        ReleaseFixedFunctionProgramsMetal();
        SetLogCallback(nullptr, true);
        SetPrintConsoleHook(nullptr);
    }
};

// ---- the committed texts ----

TEST_F(MetalFixedFunctionTest, TwoKeysMatchTheCommittedTexts)
{
    const struct
    {
        const char* file;
        MetalFixedFunctionKey key;
        // The expected channels in attribute order: {0, 2, 4, 5} means attribute 1 reads input 2,
        // the normal.
        std::vector<int> attributeInputs;
    } cases[] = {
        {"FixedFunctionLitFog.metal", LitSpotPointFogKey(), {0, 2, 4, 5}},
        {"FixedFunctionUnlitAlphaTest.metal", UnlitAlphaTestKey(), {0, 1, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string combined = GenerateFixedFunctionMetalShader(c.key);
        // The generated text is passed along because ReadGolden may have to write it first.
        EXPECT_EQ(combined, ReadGolden(c.file, combined));
        // Only the first `attributes` entries are filled, so the comparison below stops there.
        int inputs[12];
        const int attributes = FixedFunctionAttributeInputs(c.key, inputs);
        EXPECT_EQ(std::vector<int>(inputs, inputs + attributes), c.attributeInputs);

        // The single-program texts are the same parts under the same header lines.
        const std::string header = "#include <metal_stdlib>\nusing namespace metal;\n";
        const std::string vertexMark = "\n\n/* Vertex Program */\n\n";
        const std::string fragmentMark = "\n\n/* Fragment Shader */\n\n";
        // The fragment mark is the cut between the two programs. Its position must be known before
        // the vertex part can be taken out.
        const size_t fragmentAt = combined.find(fragmentMark);
        ASSERT_NE(fragmentAt, std::string::npos);
        // Confirms that the text opens with the header and the vertex mark, which makes the fixed
        // offsets below valid.
        ASSERT_EQ(combined.compare(0, header.size() + vertexMark.size(), header + vertexMark), 0);
        // The combined text is header, vertex mark, vertex part, fragment mark, fragment part; the
        // length is the cut position less the two leading pieces.
        const std::string vertexPart = combined.substr(header.size() + vertexMark.size(),
                                                       fragmentAt - header.size() - vertexMark.size());
        const std::string fragmentPart = combined.substr(fragmentAt + fragmentMark.size());
        EXPECT_EQ(GenerateFixedFunctionVertexSource(c.key), header + vertexPart);
        EXPECT_EQ(GenerateFixedFunctionFragmentSource(c.key), header + fragmentPart);
    }
    // Both keys use only supported features, so generating them must not log anything.
    EXPECT_TRUE(gMtlFFMessages.empty());
}

// ---- the key ----

TEST_F(MetalFixedFunctionTest, SixteenStagesKeepFourUnits)
{
    FixedFunctionStageValues stages[16];
    for (int i = 0; i < 16; ++i)
    {
        stages[i].combinerColor = kMtlModulateTexturePrevious;
        stages[i].combinerAlpha = kMtlModulateTexturePrevious;
        // Marks each stage with its own number, so the check of units[3] shows that the first four
        // are kept in order.
        stages[i].color[0] = float(i);
    }
    MetalFixedFunctionState state;
    // The result is the smallest of the stage count, the caps' limit and four, here 4 from 16 and
    // 16.
    EXPECT_EQ(state.SetTextureUnits(16, stages, 16), 4);
    EXPECT_EQ(state.unitCount, 4);
    EXPECT_EQ(state.units[3].color[0], 3.0f);

    const MetalFixedFunctionKey key = BuildFixedFunctionKey(state, 0, 0, VertexChannelBindings());
    EXPECT_EQ(key.unitCount, 4);
    const std::string text = GenerateFixedFunctionMetalShader(key);
    // The last unit must be declared while nothing numbered 4 appears, neither a texture nor a
    // coordinate.
    EXPECT_TRUE(Contains(text, " tex3 [[texture(3)]]"));
    EXPECT_FALSE(Contains(text, "tex4"));
    EXPECT_FALSE(Contains(text, "texcoord4"));

    // The caps' count limits too, and a stored count outside 0..4 reads as four units.
    EXPECT_EQ(state.SetTextureUnits(16, stages, 2), 2);
    EXPECT_EQ(BuildFixedFunctionKey(state, 0, 0, VertexChannelBindings()).unitCount, 2);
    // Writes the field directly to get past the limit in SetTextureUnits. A negative count is also
    // read as four and not as zero.
    for (int32_t stored : {16, -1})
    {
        state.unitCount = stored;
        EXPECT_EQ(BuildFixedFunctionKey(state, 0, 0, VertexChannelBindings()).unitCount, 4) << stored;
    }
}

// Six stages, two more than can be resolved. Their addresses serve as identity for the resolver
// below.
FixedFunctionStageBinding gMtlFakeStages[6];

// The stage's number becomes its colour combiner's scale, so the order can be checked.
void ResolveFakeMtlStage(const FixedFunctionStageBinding* stage, PropertySheetPtr, FixedFunctionStageValues* out)
{
    // The subtraction is only valid for pointers into gMtlFakeStages, so the record has to pass on
    // the array's own elements and not copies.
    const int index = int(stage - gMtlFakeStages);
    out->combinerColor = MtlCombiner(kCombinerModulate, 1, 0, 0, 0, index + 1);
    // Only stage 1 is a cube, which gives the key a cube mask that depends on the order.
    out->dimension = index == 1 ? kTexDimCUBE : kTexDim2D;
}

TEST_F(MetalFixedFunctionTest, CombinerRecordResolvesAtMostFourStages)
{
    // The hook is set before the combiners are resolved, because resolving goes through it.
    GfxDeviceEngineHooks hooks;
    hooks.ResolveFixedFunctionStage = ResolveFakeMtlStage;
    SetGfxDeviceEngineHooks(&hooks);
    TextureCombinersHandle handle = CreateTextureCombinersMetal(6, gMtlFakeStages);
    ASSERT_TRUE(handle.IsValid());

    FixedFunctionStageValues resolved[kMetalFFMaxUnits];
    // Four of six come back, so an array of kMetalFFMaxUnits is large enough whatever the stage
    // count.
    ASSERT_EQ(ResolveTextureCombinersMetal(handle, nullptr, resolved), 4);
    MetalFixedFunctionState state;
    ASSERT_EQ(state.SetTextureUnits(4, resolved, 16), 4);
    const MetalFixedFunctionKey key = BuildFixedFunctionKey(state, 0, 0, VertexChannelBindings());
    // One bit per unit: the cube at unit 1 gives 1 << 1, which is 2.
    EXPECT_EQ(key.cubeMask, 2);
    // The scale sits in the top byte of the word. Stage 3 wrote index + 1, so 4 proves that the
    // fourth stage reached the fourth unit.
    EXPECT_EQ(key.combinerColor[3] >> 24, 4u);

    DeleteTextureCombinersMetal(handle);
    // Deleting also resets the caller's handle, and resolving such a handle yields no stages.
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(ResolveTextureCombinersMetal(handle, nullptr, resolved), 0);
    SetGfxDeviceEngineHooks(nullptr);
}

// A stage bound to the lightmap matrix reads the lightmap's scale-and-offset, the others their own.
TEST_F(MetalFixedFunctionTest, LightmapStageUsesTheLightmapScaleOffset)
{
    // The array must outlive the handle: the change made to it further down is seen without
    // creating new combiners.
    FixedFunctionStageBinding bindings[2];
    bindings[1].usesLightmapMatrix = true;
    TextureCombinersHandle handle = CreateTextureCombinersMetal(2, bindings);
    FixedFunctionStageValues resolved[kMetalFFMaxUnits];
    ASSERT_EQ(ResolveTextureCombinersMetal(handle, nullptr, resolved), 2);
    // Marker values: 7 must reach unit 0, while 8 must not reach unit 1, whose value comes from
    // the lightmap.
    resolved[0].scaleOffset[2] = 7.0f;
    resolved[1].scaleOffset[2] = 8.0f;
    MetalFixedFunctionState state;
    ASSERT_EQ(state.SetTextureUnits(2, resolved, 16), 2);
    EXPECT_EQ(state.units[0].usesLightmap, 0);
    EXPECT_EQ(state.units[1].usesLightmap, 1);

    BuiltinShaderParamValues builtins;
    InitBuiltinParamValues(builtins);
    builtins.GetVector(kShaderVecLightmapST) = Vector4f(2, 3, 4, 5);
    // Unit scale-and-offsets start at vector 160, so 161 belongs to unit 1. It holds the 2 and 4
    // of the lightmap vector, not the 8 set above.
    WriteFixedFunctionBuiltins(state, GfxFogParams(), builtins);
    EXPECT_EQ(builtins.GetVector(160).z, 7.0f);
    EXPECT_EQ(builtins.GetVector(161).x, 2.0f);
    EXPECT_EQ(builtins.GetVector(161).z, 4.0f);

    // a later binding without the matrix clears the flag
    bindings[1].usesLightmapMatrix = false;
    ASSERT_EQ(ResolveTextureCombinersMetal(handle, nullptr, resolved), 2);
    state.SetTextureUnits(2, resolved, 16);
    EXPECT_EQ(state.units[1].usesLightmap, 0);
    DeleteTextureCombinersMetal(handle);
}

TEST_F(MetalFixedFunctionTest, KeyHoldsOnlyWhatTheTextsRead)
{
    MetalFixedFunctionState a = UnlitAlphaTestState();
    MetalFixedFunctionState b = a;
    // records beyond the count, light types with lighting off
    b.units[2].combinerColor = 0x12345678u;
    // With lighting off, neither the light types nor their count may reach the key; otherwise
    // equal shaders would get different keys.
    b.lightTypes[0] = 2;
    b.lightCount = 3;
    const VertexChannelBindings bindings = UnlitBindings();
    MetalFixedFunctionKey ka = BuildFixedFunctionKey(a, 0, kFuncGreater, bindings);
    MetalFixedFunctionKey kb = BuildFixedFunctionKey(b, 0, kFuncGreater, bindings);
    // A byte comparison also covers padding and the slots of unused units, so the builder has to
    // fill those the same way each time.
    EXPECT_EQ(std::memcmp(&ka, &kb, sizeof(ka)), 0);

    // Fog -1 becomes 0. Disabled, Always and the out-of-range 255 all become alpha test 0, because
    // none of them rejects a pixel, while Never stays as 1 and GEqual as 7.
    const struct
    {
        int32_t fog;
        uint8_t alpha;
        int8_t keyFog;
        int8_t keyAlpha;
    } cases[] = {
        {-1, kFuncAlways, 0, 0}, {1, 255, 1, 0}, {3, kFuncDisabled, 3, 0}, {2, kFuncNever, 2, 1}, {0, kFuncGEqual, 0, 7},
    };
    for (const auto& c : cases)
    {
        const MetalFixedFunctionKey key = BuildFixedFunctionKey(a, c.fog, c.alpha, bindings);
        EXPECT_EQ(key.fogMode, c.keyFog) << c.fog;
        EXPECT_EQ(key.alphaTest, c.keyAlpha) << int(c.alpha);
    }
}

TEST_F(MetalFixedFunctionTest, UnsupportedColorMaterialModeSetsNoColorMaterialBit)
{
    MetalFixedFunctionState state = LitSpotPointFogState();
    // The mode is stored directly, without SetLighting, so the check is the one made while
    // building the key.
    state.colorMaterialMode = 3;
    const MetalFixedFunctionKey key = BuildFixedFunctionKey(state, 1, 0, LitBindings());
    // Exactly one message is expected, so the key builder must not report the mode twice.
    EXPECT_EQ(CountMessages("Unsupported color material mode"), 1);
    // Neither bit may be set: an unknown mode behaves like no colour material at all.
    EXPECT_EQ(key.flags & (kMetalFFColorMaterialAmbientDiffuse | kMetalFFColorMaterialEmission), 0);

    // With lighting off the mode is not looked at.
    gMtlFFMessages.clear();
    // lightingOn alone turns it off; mode 3 is still stored.
    state.lightingOn = false;
    EXPECT_EQ(BuildFixedFunctionKey(state, 1, 0, LitBindings()).flags & kMetalFFLighting, 0);
    EXPECT_TRUE(gMtlFFMessages.empty());
}

// ---- what the vertex text writes ----

struct VertexTextCase
{
    const char* name;
    bool lighting;
    int lights;            // directional after the first `spots` lights
    int spots;
    int colorMaterial;
    bool colorBound;
    bool normalsBound;
    // Pieces are matched character for character, including tabs and double spaces, so a change of
    // formatting in the generator shows up here.
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

TEST_F(MetalFixedFunctionTest, VertexTextFollowsLightsNormalsAndColour)
{
    // Attributes are numbered in the order of the bound channels. The normal is attribute(1) when
    // colour is unbound and attribute(2) when colour takes slot 1, as the colour material 2 case
    // expects.
    const VertexTextCase cases[] = {
        {"lights without normals emit no light code",
         true, 2, 1, 0, true, false,
         {"\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * mtl_u.lightmodel_ambient.rgb;\n",
          "    float alpha = mtl_u.mat_diffuse.a;\n"},
         {"MaterialParameters mat;", "\tLightSourceParameters light0;", "eyeNormal =", "eyePosition  =", "color +=",
          "mtl_i.normal", "vertexColor", "[[attribute(1)]]"}},
        {"only directional lights need no eye position",
         true, 2, 0, 0, false, true,
         {"\tfloat3 normal [[attribute(1)]];\n", "\tcolor += computeDirLight(light1, eyeNormal, mat);\n",
          "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n"},
         {"eyePosition  =", "computeSpotLight(light", "computePointLight(light"}},
        {"a spot light adds the eye position",
         true, 2, 1, 0, false, true,
         {"    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n",
          "\tcolor += computeSpotLight(light0, eyePosition, eyeNormal, mat);\n"},
         {}},
        {"colour material 2 reads the bound vertex colour",
         true, 1, 0, 2, true, true,
         {"\tfloat4 color [[attribute(1)]];\n\tfloat3 normal [[attribute(2)]];\n",
          "\tfloat4 vertexColor = mtl_i.color;\n",
          "\tfloat3 color = mtl_u.mat_emission.rgb + vertexColor.rgb * mtl_u.lightmodel_ambient.rgb;\n",
          "\tmat.diffuse = vertexColor;\n", "    float alpha = vertexColor.a;\n"},
         {}},
        {"colour material 1 with no colour bound takes the constant colour",
         true, 0, 0, 1, false, false,
         {"\tfloat4 vertexColor = mtl_u.ff_color;\n", "\tfloat3 color = vertexColor.rgb + mtl_u.mat_ambient.rgb"},
         {"[[attribute(1)]]"}},
        {"unlit reads the vertex colour as it is",
         false, 0, 0, 0, true, false,
         {"\tfloat4 color [[attribute(1)]];\n", "    mtl_o.v_color = vertexColor;\n"},
         {"computeLighting", "float3 color"}},
    };
    for (const VertexTextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MetalFixedFunctionState state;
        state.SetLighting(c.lighting, false, c.colorMaterial);
        state.lightCount = c.lights;
        // Type 0 is a spot light and 1 a directional one. With two lights and one spot, light 0 is
        // the spot and light 1 is directional.
        for (int i = 0; i < c.lights; ++i)
            state.SetLightType(i, i < c.spots ? 0 : 1);
        // Whether colour is bound is told twice, here and in the bindings, and the two have to
        // agree.
        state.vertexColorUnbound = !c.colorBound;
        VertexChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, 0);
        if (c.colorBound)
            bindings.Bind(kShaderChannelColor, 1);
        if (c.normalsBound)
            bindings.Bind(kShaderChannelNormal, 2);
        const std::string text = GenerateFixedFunctionVertexSource(BuildFixedFunctionKey(state, 0, 0, bindings));
        // Prints the text for a missing piece only, as an unexpected piece is already shown by the
        // message.
        for (const char* part : c.present)
            EXPECT_TRUE(Contains(text, part)) << "missing: " << part << "\n" << text;
        for (const char* part : c.absent)
            EXPECT_FALSE(Contains(text, part)) << "unexpected: " << part;
    }
}

// ---- combiners ----

TEST_F(MetalFixedFunctionTest, CombinerStatements)
{
    // In these words source 0 is previous, 1 the texture, 2 the constant and 3 the vertex colour.
    // Operand 1 takes alpha, and 2 and 3 invert colour and alpha. A scale of 1 adds no factor,
    // while 2 and 4 end the statement with float(2.0) and float(4.0). The target decides the
    // swizzle, so alpha in an RGB statement is written as .aaa.
    const struct
    {
        uint32_t word;
        MetalCombinerTarget target;
        const char* statement;
    } cases[] = {
        {MtlCombiner(kCombinerModulate, 1, 0, 3, 0, 2), kMetalCombineRGBA,
         "        color = (texture).rgba * (mtl_i.v_color).rgba * float(2.0);\n"},
        {MtlCombiner(kCombinerAdd, 0, 1, 2, 3, 1), kMetalCombineRGB,
         "        color.rgb = ((prev).aaa + (float4(1.0) - mtl_u.textureEnvColor1).aaa);\n"},
        {MtlCombiner(kCombinerSubtract, 1, 2, 0, 0, 4), kMetalCombineAlpha,
         "        color.a = ((float4(1.0) - texture).a - (prev).a) * float(4.0);\n"},
        // interpolate by the constant colour's one-minus alpha: the factor is always a scalar
        {0x01048A01u, kMetalCombineRGBA,
         "        color = mix((texture).rgba, (prev).aaaa, (float4(1.0) - mtl_u.textureEnvColor1).a);\n"},
        {0x01002003u | 0x8000u, kMetalCombineRGB,
         "        color.rgb = ((prev).rgb * (prev).aaa + (mtl_i.v_color).rgb);\n"},
        {MtlCombiner(kCombinerReplace, 2, 0, 0, 0, 1), kMetalCombineAlpha,
         "        color.a = (mtl_u.textureEnvColor1).a;\n"},
    };
    for (const auto& c : cases)
    {
        std::string out;
        // Unit 1 is why the constant appears as textureEnvColor1 in the expected statements.
        AppendMetalCombinerStatement(out, 1, c.word, c.target);
        EXPECT_EQ(out, c.statement) << std::hex << c.word;
    }
    // All the words above are supported, so a message would mean that one was read wrongly.
    EXPECT_TRUE(gMtlFFMessages.empty());
}

TEST_F(MetalFixedFunctionTest, UnsupportedOperationAndSourceWriteOnes)
{
    std::string out;
    // Operation 3 is not known, so the whole right side is replaced by ones of the target's width,
    // float3 for RGB.
    AppendMetalCombinerStatement(out, 0, MtlCombiner(3, 1, 0, 0, 0, 1), kMetalCombineRGB);
    EXPECT_EQ(out, "        color.rgb = float3(1.0);\n");
    EXPECT_EQ(CountMessages("Error: Unknown combiner operation 3\n"), 1);

    // The append functions add to what is there, so the string is emptied between checks.
    out.clear();
    // Source 5 is replaced by ones, but operand 2 is still applied, so the inverted argument comes
    // to 0 and not 1.
    AppendMetalCombinerArgument(out, 0, 5, 2, kMetalCombineAlpha);
    EXPECT_EQ(out, "(float4(1.0) - float4(1.0)).a");
    EXPECT_EQ(CountMessages("Error: Unsupported combiner source 5\n"), 1);

    // A unit whose only combiner is unsupported samples nothing, and the text still has its
    // texture and sampler parameters.
    MetalFixedFunctionKey key = UnlitAlphaTestKey();
    // Changes the key directly and leaves unitCount at 1, so the unit stays declared without being
    // read.
    key.combinerColor[0] = key.combinerAlpha[0] = MtlCombiner(7, 1, 0, 1, 0, 1);
    EXPECT_FALSE(IsFixedFunctionUnitUsed(key, 0));
    const std::string text = GenerateFixedFunctionFragmentSource(key);
    EXPECT_TRUE(Contains(text, "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"));
    EXPECT_FALSE(Contains(text, ".sample("));
    EXPECT_TRUE(Contains(text, "        color = float4(1.0);\n"));
}

// ---- built-in values ----

TEST_F(MetalFixedFunctionTest, LinearFogWithStartEqualToEndGivesZeroZW)
{
    // For linear fog z is -1 / (end - start) and w is end / (end - start): from 10 to 20 that is
    // -0.1 and 2. With start equal to end this would divide by zero, so both are 0, as they also
    // are in mode 2.
    const struct
    {
        int32_t mode;
        float start, end, density;
        float z, w;
    } cases[] = {
        {1, 5.0f, 5.0f, 0.5f, 0.0f, 0.0f},
        {1, 10.0f, 20.0f, 0.0f, -0.1f, 2.0f},
        {2, 10.0f, 20.0f, 2.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        BuiltinShaderParamValues builtins;
        InitBuiltinParamValues(builtins);
        // Filled with nines first, so that an expected 0 proves it was written and not simply left
        // over.
        builtins.GetVector(171) = Vector4f(9, 9, 9, 9);
        GfxFogParams fog;
        fog.mode = c.mode;
        fog.start = c.start;
        fog.end = c.end;
        fog.density = c.density;
        fog.color[0] = 0.25f;
        WriteFixedFunctionBuiltins(MetalFixedFunctionState(), fog, builtins);
        const Vector4f params = builtins.GetVector(171);
        // The factors are 1 / sqrt(ln 2) and 1 / ln 2, which turn the natural exponent into a
        // power of two. They are applied in each mode, linear fog included.
        EXPECT_FLOAT_EQ(params.x, c.density * 1.2011224f);
        EXPECT_FLOAT_EQ(params.y, c.density * 1.442695f);
        EXPECT_FLOAT_EQ(params.z, c.z) << c.mode << " " << c.start << " " << c.end;
        EXPECT_FLOAT_EQ(params.w, c.w);
        EXPECT_EQ(builtins.GetVector(170).x, 0.25f);
    }
}

TEST_F(MetalFixedFunctionTest, BuiltinsFromUnitsMaterialAndLights)
{
    BuiltinShaderParamValues builtins;
    InitBuiltinParamValues(builtins);
    MetalFixedFunctionState state = LitSpotPointFogState();
    GfxMaterialParams material;
    // Only the diffuse alpha is given, and it must pass through unchanged while ambient and
    // emissive end up with an alpha of 1.
    material.diffuse[3] = 0.5f;
    material.shininess = 0.25f;
    state.SetMaterial(material);
    EXPECT_EQ(state.material.ambient[3], 1.0f);
    EXPECT_EQ(state.material.emissive[3], 1.0f);
    EXPECT_EQ(state.material.diffuse[3], 0.5f);
    // Shininess is scaled from 0..1 to 0..128, so 0.25 becomes 32.
    EXPECT_EQ(state.material.shininess, 32.0f);
    // Sets the flag by hand, without going through a combiner binding.
    state.units[1].usesLightmap = 1;
    builtins.GetVector(kShaderVecLightmapST) = Vector4f(2, 3, 4, 5);
    builtins.GetVector(kShaderVecLightColor0 + 1) = Vector4f(1, 0.5f, 0, 1);
    WriteFixedFunctionBuiltins(state, GfxFogParams(), builtins);
    EXPECT_EQ(builtins.GetVector(160).x, state.units[0].scaleOffset[0]);
    EXPECT_EQ(builtins.GetVector(161).z, 4.0f); // the lightmap's
    EXPECT_EQ(builtins.GetVector(166).w, 0.5f);
    EXPECT_EQ(builtins.GetVector(168).y, 32.0f);
    // Light colours are halved into the vectors starting at 172, so the green of 0.5 for light 1
    // arrives as 0.25 in 173.
    EXPECT_EQ(builtins.GetVector(173).y, 0.25f); // half of light 1's colour

    // Values outside 0..1 are limited: -1 gives 0, and 2 gives 128 instead of 256.
    for (const float shininess : {-1.0f, 2.0f})
    {
        material.shininess = shininess;
        state.SetMaterial(material);
        EXPECT_EQ(state.material.shininess, shininess < 0 ? 0.0f : 128.0f);
    }

    // The first argument is the number of lights to keep, limited to the second, so 12 of 8 leaves
    // 8.
    state.DisableLights(12, 8, builtins);
    EXPECT_EQ(state.lightCount, 8);
    state.DisableLights(1, 8, builtins);
    EXPECT_EQ(state.lightCount, 1);
    // Lights from the new count onwards are reset, not just ignored: light 1 gets z = 1 as
    // position and loses the red of 1 set above.
    EXPECT_EQ(builtins.GetVector(kShaderVecLightPosition0 + 1).z, 1.0f);
    EXPECT_EQ(builtins.GetVector(kShaderVecLightColor0 + 1).x, 0.0f);
    // Eight lights are numbered 0 to 7, so index 8 is refused.
    EXPECT_FALSE(state.SetLightType(8, 2));
}

TEST_F(MetalFixedFunctionTest, LayoutsMatchTheTextsUniformStructures)
{
    const GpuProgramParameters& vertex = GetFixedFunctionVertexLayout();
    const GpuProgramParameters& fragment = GetFixedFunctionFragmentLayout();
    ASSERT_EQ(vertex.GetConstantBuffers().size(), 1u);
    ASSERT_EQ(fragment.GetConstantBuffers().size(), 1u);
    // Three matrices of 64 bytes and 45 vectors of 16 bytes make 192 + 720 = 912. In the fragment
    // block five vectors make 80.
    EXPECT_EQ(vertex.GetConstantBuffers()[0].size, 912);
    EXPECT_EQ(fragment.GetConstantBuffers()[0].size, 80);
    EXPECT_STREQ(FastPropertyName::GetName(vertex.GetConstantBuffers()[0].nameID), "ffpMtlVProgUniform");
    EXPECT_STREQ(FastPropertyName::GetName(fragment.GetConstantBuffers()[0].nameID), "ffpMtlFShaderUniform");
    EXPECT_EQ(vertex.GetConstantBuffers()[0].params.size(), 45u);
    EXPECT_EQ(fragment.GetConstantBuffers()[0].params.size(), 5u);
    // the three matrices are the draw's to write
    EXPECT_EQ(vertex.GetObjectMatrixBindings()[0].index, 0);
    EXPECT_EQ(vertex.GetObjectMatrixBindings()[1].index, 64);
    EXPECT_EQ(vertex.GetObjectMatrixBindings()[6].index, 128);
    // An index of -1 marks a matrix that the block does not contain.
    EXPECT_EQ(vertex.GetObjectMatrixBindings()[2].index, -1);

    BuiltinShaderParamValues builtins;
    InitBuiltinParamValues(builtins);
    // Each built-in vector holds its own index in x, so a value found in the block tells which
    // built-in was copied there.
    for (int i = 0; i < kShaderVecCount; ++i)
        builtins.GetVector(i) = Vector4f(float(i), 0, 0, 0);
    // The fill value makes bytes that were never written recognisable.
    std::vector<uint8_t> block(912, 0xEE);
    WriteFixedFunctionConstants(vertex, builtins, block.data());
    // each struct member at its offset holds its built-in
    int count = 0;
    const MetalFixedFunctionMember* members = FixedFunctionVertexMembers(&count);
    ASSERT_EQ(count, 48);
    // Starts at 3 to skip the matrices, which have no built-in vector and are written by the draw.
    for (int i = 3; i < count; ++i)
    {
        float value = 0;
        // memcpy reads a float out of the byte array without alignment or aliasing trouble.
        std::memcpy(&value, block.data() + members[i].offset, sizeof(value));
        EXPECT_EQ(value, float(members[i].builtin)) << members[i].name;
    }
    EXPECT_EQ(block[0], 0xEE); // mvp untouched
    float lastAtten = 0;
    std::memcpy(&lastAtten, block.data() + 896, sizeof(lastAtten));
    // The last vector starts at 896, which is 912 - 16, and must come from built-in 31.
    EXPECT_EQ(lastAtten, 31.0f);

    std::vector<uint8_t> fragmentBlock(80, 0);
    WriteFixedFunctionConstants(fragment, builtins, fragmentBlock.data());
    float reference = 0;
    std::memcpy(&reference, fragmentBlock.data() + 64, sizeof(reference));
    // Offset 64 is the fifth and last vector of the fragment block, and 169 is the built-in it
    // takes.
    EXPECT_EQ(reference, 169.0f);
}

// ---- the caches ----

TEST_F(MetalFixedFunctionTest, AlphaOnlyChangeReusesTheVertexProgram)
{
    RecordingMetalFFCompiler compiler;
    const MetalFixedFunctionKey greater = UnlitAlphaTestKey();
    const MetalFixedFunctionPrograms first = GetFixedFunctionPrograms(greater, compiler);
    ASSERT_TRUE(first.IsComplete());
    // Both programs are missing at first, so one compilation of the combined text supplies the
    // two.
    ASSERT_EQ(compiler.compiles.size(), 1u);
    EXPECT_EQ(compiler.compiles[0].text, GenerateFixedFunctionMetalShader(greater));
    EXPECT_EQ(compiler.compiles[0].vertexEntry, "ffpMtlVProgMain");
    EXPECT_EQ(compiler.compiles[0].fragmentEntry, "ffpMtlFShaderMain");

    // the same key again compiles nothing
    const MetalFixedFunctionPrograms again = GetFixedFunctionPrograms(greater, compiler);
    EXPECT_EQ(again.vertex, first.vertex);
    EXPECT_EQ(again.fragment, first.fragment);
    EXPECT_EQ(compiler.compiles.size(), 1u);

    MetalFixedFunctionKey less = greater;
    // Only the alpha test differs, which the vertex text does not depend on. The vertex program is
    // found in its cache, and just the fragment text is compiled.
    less.alphaTest = kFuncLess;
    const MetalFixedFunctionPrograms second = GetFixedFunctionPrograms(less, compiler);
    EXPECT_EQ(second.vertex, first.vertex);
    EXPECT_NE(second.fragment, first.fragment);
    ASSERT_EQ(compiler.compiles.size(), 2u);
    EXPECT_EQ(compiler.compiles[1].text, GenerateFixedFunctionFragmentSource(less));
    // An empty name means the vertex entry was not requested.
    EXPECT_EQ(compiler.compiles[1].vertexEntry, "");
    EXPECT_EQ(compiler.compiles[1].fragmentEntry, "ffpMtlFShaderMain");

    // a lighting change keeps the fragment program
    MetalFixedFunctionKey lit = less;
    // Lighting concerns only the vertex text, so this is the reverse case. It builds on `less`, so
    // the fragment program must be the second one.
    lit.flags |= kMetalFFLighting;
    const MetalFixedFunctionPrograms third = GetFixedFunctionPrograms(lit, compiler);
    EXPECT_NE(third.vertex, first.vertex);
    EXPECT_EQ(third.fragment, second.fragment);
    ASSERT_EQ(compiler.compiles.size(), 3u);
    EXPECT_EQ(compiler.compiles[2].text, GenerateFixedFunctionVertexSource(lit));
    EXPECT_EQ(compiler.compiles[2].fragmentEntry, "");

    const MetalFixedFunctionCacheSizes sizes = GetFixedFunctionCacheSizesMetal();
    // Three compilations made four programs, two of each kind. The first made a pair and the other
    // two made one each.
    EXPECT_EQ(sizes.vertexPrograms, 2);
    EXPECT_EQ(sizes.fragmentPrograms, 2);
}

TEST_F(MetalFixedFunctionTest, FailedCompilationIsReportedAndNotRetried)
{
    RecordingMetalFFCompiler compiler;
    compiler.failFragment = true;
    const MetalFixedFunctionPrograms programs = GetFixedFunctionPrograms(LitSpotPointFogKey(), compiler);
    // The half that did compile is still returned, so callers have to check IsComplete before
    // using the pair.
    EXPECT_NE(programs.vertex, nullptr);
    EXPECT_EQ(programs.fragment, nullptr);
    EXPECT_FALSE(programs.IsComplete());
    // The compiler would succeed from here on. The second request still comes back incomplete and
    // the count stays at 1, which shows that the failure itself is cached.
    compiler.failFragment = false;
    EXPECT_FALSE(GetFixedFunctionPrograms(LitSpotPointFogKey(), compiler).IsComplete());
    EXPECT_EQ(compiler.compiles.size(), 1u);
}
} // namespace
