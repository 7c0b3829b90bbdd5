// The shader language: tokens and modes of the scanner, the grammar's records and state, messages
// and failures of ParseShader, the tag table and the error list, and the project's own shaders.

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/ShadersAndMaterials/Internal/ShaderLabScanner.h"
#include "Runtime/ShadersAndMaterials/Internal/ShaderParseContext.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include "ShaderLabParser.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace ShaderLab;

namespace
{
// One token as the tests compare it: its kind and its value written out.
struct Token
{
    // Values below 258 are character codes, such as '{'. The grammar's named tokens start at 258.
    int kind;
    std::string value;
    bool operator==(const Token& other) const { return kind == other.kind && value == other.value; }
};

// Lets a failed comparison print the kind and value of the tokens instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Token& token)
{
    return out << "{" << token.kind << ", \"" << token.value << "\"}";
}

// The %g format drops trailing zeros, so 2.0 becomes "2" and -0.5 stays "-0.5", which keeps the
// expected values in the token table short.
std::string FormatNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Runs the scanner without the grammar and returns the tokens up to the end of the input. Modes
// that the scanner enters by itself are therefore covered here, while those the grammar switches
// need a full Parse. The optional outputs give the line the scan ended on and the messages it
// added.
std::vector<Token> Scan(const std::string& text, int* lastLine = nullptr, ShaderErrors* messages = nullptr)
{
    ShaderErrors localErrors;
    StackAllocator allocator(4096, "scan test");
    ParseContext context;
    context.errors = messages ? messages : &localErrors;
    context.tokenAllocator = &allocator;
    std::vector<Token> tokens;
    if (ScanBegin(context, text.data(), text.size()))
    {
        for (;;)
        {
            // Cleared for each token, so a keyword that sets no value reads 0 instead of what the
            // previous token left in the union.
            SHADERLAB_YYSTYPE value{};
            const int kind = ScanToken(context, &value);
            if (kind == 0)
                break;
            Token token{kind, ""};
            // The text of these three kinds comes from the token allocator. It is copied into the
            // string before FreeToken gives the memory back; after that the pointer must not be
            // used.
            if (kind == TOK_ID || kind == TOK_STRING || kind == TOK_BRACKET)
            {
                token.value = value.text;
                context.FreeToken(value.text);
            }
            else if (kind == TOK_NUMBER)
                token.value = FormatNumber(value.number);
            else if (kind >= 258)
                token.value = std::to_string(value.value);
            tokens.push_back(token);
        }
    }
    // Read before ScanEnd closes the scan, and also set when ScanBegin fails.
    if (lastLine)
        *lastLine = context.line;
    ScanEnd(context);
    return tokens;
}

// Keyword tokens without a value of their own read 0 from the cleared union; characters have none.
Token T(int kind)
{
    return Token{kind, kind >= 258 ? "0" : ""};
}
// For tokens that carry a value. The value must be spelled as Scan writes it: numbers through %g,
// and enumerated values as decimal integers.
Token T(int kind, std::string value)
{
    return Token{kind, std::move(value)};
}

// Flattens each record to "text @line", with " (warning)" added for warnings, so that a single
// comparison checks text, line, severity and order.
std::vector<std::string> Messages(const ShaderErrors& errors)
{
    std::vector<std::string> texts;
    for (const ShaderError& error : errors.GetErrors())
        texts.push_back(error.message + " @" + std::to_string(error.line) + (error.warning ? " (warning)" : ""));
    return texts;
}

// The default renderer is GLES30. RendererChoosesTheVariants shows that it keeps gles3, gles and
// unnamed variants alike, so tests that ignore the renderer see them all.
std::unique_ptr<ParserShader> Parse(const std::string& text, ShaderErrors& errors, int renderer = kGfxRendererGLES30)
{
    return ParseShader(text.data(), text.size(), renderer, errors);
}

// A shader of one subshader with the given pass body (and commands before it).
std::string OnePass(const std::string& passBody, const std::string& beforePass = "")
{
    return "Shader \"T\" { SubShader { " + beforePass + " Pass { " + passBody + " } } }";
}

// The cast is unchecked: the chosen entry must be an ordinary pass, not a UsePass or GrabPass. An
// index out of range throws from at() instead of reading past the end.
const ParserPass& FirstPass(const ParserShader& shader, size_t subShader = 0, size_t pass = 0)
{
    return static_cast<const ParserPass&>(*shader.subShaders.at(subShader)->passes.at(pass));
}

} // namespace

// ---- scanner

struct TokenCase
{
    // A source text and the tokens it must scan to, in order and with nothing left over.
    const char* text;
    std::vector<Token> tokens;
};

class ShaderScannerTokenTest : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(ShaderScannerTokenTest, ScansTheTokens)
{
    EXPECT_EQ(Scan(GetParam().text), GetParam().tokens) << GetParam().text;
}

// Small differences in the text matter here. With one space, "texture alpha" is a single source of
// value 5; with two spaces it is source 1 followed by an identifier. There is no exponent form, so
// "1e5" scans as 1 and the identifier e5, and a leading plus is a token of its own while a minus
// belongs to the number. Block comments nest. Bytes outside ASCII come out singly, so a two-byte
// character gives two tokens.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ShaderScannerTokenTest,
    ::testing::Values(
        TokenCase{"SHADER shader Shader", {T(TOK_SHADER), T(TOK_SHADER), T(TOK_SHADER)}},
        TokenCase{"Shader2 OffsetX Shaderx", {T(TOK_ID, "Shader2"), T(TOK_ID, "OffsetX"), T(TOK_ID, "Shaderx")}},
        // combiner mode (entered by SetTexture)
        TokenCase{"SetTexture texture alpha", {T(TOK_SETTEXTURE), T(TOK_SOURCE, "5")}},
        TokenCase{"SetTexture texture  alpha", {T(TOK_SETTEXTURE), T(TOK_SOURCE, "1"), T(TOK_ID, "alpha")}},
        TokenCase{"SetTexture One Color Range }", {T(TOK_SETTEXTURE), T(TOK_ONE), T(TOK_ID, "Color"), T(TOK_ID, "Range"), T('}')}},
        TokenCase{"-1.5 +1 1e5 -.5 2.", {T(TOK_NUMBER, "-1.5"), T('+'), T(TOK_NUMBER, "1"), T(TOK_NUMBER, "1"),
                                          T(TOK_ID, "e5"), T(TOK_NUMBER, "-0.5"), T(TOK_NUMBER, "2")}},
        TokenCase{"[_Color] [_A, _B] [ x", {T(TOK_BRACKET, "_Color"), T(TOK_BRACKET, "_A, _B"), T('['), T(TOK_ID, "x")}},
        TokenCase{"ColorMask RGB ColorMask 0 ColorMask a", {T(TOK_COLORMASK), T(TOK_MASK, "14"), T(TOK_COLORMASK),
                                                            T(TOK_MASK, "0"), T(TOK_COLORMASK), T(TOK_MASK, "1")}},
        TokenCase{"a /* one /* two */ still */ b // c\nd", {T(TOK_ID, "a"), T(TOK_ID, "b"), T(TOK_ID, "d")}},
        TokenCase{"\"two\nlines\" #x", {T(TOK_STRING, "two\nlines"), T(TOK_ID, "#x")}},
        // modes: a comparison switches back; ZTest Off stays in the comparison mode
        TokenCase{"ZTest LEqual Less", {T(TOK_ZTEST), T(TOK_CMPFUNC, "4"), T(TOK_ID, "Less")}},
        TokenCase{"ZTest Off Less", {T(TOK_ZTEST), T(TOK_OFF), T(TOK_CMPFUNC, "2")}},
        TokenCase{"Bind \"x\", Color Color", {T(TOK_BIND), T(TOK_STRING, "x"), T(','), T(TOK_CHANNEL, "1"), T(TOK_COLOR)}},
        TokenCase{"Bind Texcoord7 Bind Attr15", {T(TOK_BIND), T(TOK_CHANNEL, "11"), T(TOK_BIND), T(TOK_CHANNEL, "27")}},
        TokenCase{"Fog { Mode Off } Off", {T(TOK_FOG), T('{'), T(TOK_MODE), T(TOK_FOGMODE, "0"), T('}'), T(TOK_OFF)}},
        TokenCase{"Stencil { Pass Zero } Zero", {T(TOK_STENCIL), T('{'), T(TOK_STENCILPASS, "0"), T(TOK_STENCILOP, "1"),
                                                  T('}'), T(TOK_BLENDFACTOR, "0")}},
        TokenCase{"ColorMaterial \n ? AmbientAndDiffuse x", {T(TOK_COLORMATERIAL), T(TOK_COLORMATERIALMODE, "2"), T(TOK_ID, "x")}},
        TokenCase{"\xC3\xA9", {T(0xC3), T(0xA9)}}));

TEST(ShaderScannerTest, CountsEachLineEndOnce)
{
    int line = 0;
    Scan("a\r\nb\n\rc\rd\ne \"x\r\ny\" /* \n */ f", &line);
    EXPECT_EQ(line, 7);
}

TEST(ShaderScannerTest, LineDirectiveSetsTheNextLine)
{
    ShaderErrors errors;
    int line = 0;
    Scan("a\n#line 42\n#warning here\nb", &line, &errors);
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"here @42 (warning)"});
    EXPECT_EQ(line, 43);

    // The input ending on the message's line adds no message, only the error.
    ShaderErrors unterminated;
    Scan("#warning here", &line, &unterminated);
    EXPECT_EQ(Messages(unterminated), std::vector<std::string>{"Parse error: #warning not terminated @1"});

    // The line number saturates rather than wrapping.
    Scan("#line 99999999999999999999999\n\n\n", &line);
    EXPECT_EQ(line, INT32_MAX);
    // Without a number the directive sets the line to 0.
    Scan("#line x", &line);
    EXPECT_EQ(line, 0);

    // A directive ending the input ends the tokens (and reads nothing more).
    EXPECT_EQ(Scan("a #line 7", &line), std::vector<Token>{T(TOK_ID, "a")});
    // No line break follows the directive, so the line stays at 7 itself.
    EXPECT_EQ(line, 7);
    ShaderErrors errors2;
    // After the closing brace a directive adds no token, so the shader still parses and nothing is
    // reported.
    EXPECT_EQ(Parse("Shader \"T\" { SubShader { Pass { } } }\n#line 3", errors2) != nullptr, true);
    EXPECT_TRUE(Messages(errors2).empty());
}

// Both directives leave the token stream untouched. The error is listed before the warning
// although it stands on a later line.
TEST(ShaderScannerTest, DirectivesAddMessagesAndScanningGoesOn)
{
    ShaderErrors errors;
    const std::vector<Token> tokens = Scan("a\n#warning careful now\n#error broken\nb", nullptr, &errors);
    EXPECT_EQ(tokens, (std::vector<Token>{T(TOK_ID, "a"), T(TOK_ID, "b")}));
    EXPECT_EQ(Messages(errors), (std::vector<std::string>{"broken @3", "careful now @2 (warning)"}));
}

// ---- modes through the grammar

TEST(ShaderParserModeTest, TextureWithoutBracesKeepsTheCombinerMode)
{
    const char* const head = "Shader \"T\" { Properties { _MainTex (\"Base\", 2D) = \"white\"\n";
    const char* const tail = "} SubShader { Pass { } } }";
    {
        ShaderErrors errors;
        // Float is still understood in the combiner mode, so this property parses.
        EXPECT_NE(Parse(std::string(head) + "_F (\"F\", Float) = 1\n" + tail, errors), nullptr);
        EXPECT_TRUE(Messages(errors).empty());
    }
    {
        ShaderErrors errors;
        EXPECT_EQ(Parse(std::string(head) + "\n_C (\"C\", Color) = (1,1,1,1)\n" + tail, errors), nullptr);
        EXPECT_EQ(Messages(errors), std::vector<std::string>{"Parse error: syntax error @3"});
    }
    {
        ShaderErrors errors;
        // The empty braces end the combiner mode, and Color is a keyword again.
        EXPECT_NE(Parse(std::string(head) + "{}\n_C (\"C\", Color) = (1,1,1,1)\n" + tail, errors), nullptr);
    }
}

TEST(ShaderParserModeTest, StateCommandAfterSetTextureIsASyntaxError)
{
    ShaderErrors errors;
    EXPECT_EQ(Parse(OnePass("SetTexture [_MainTex] { Combine texture }\n ZWrite Off"), errors), nullptr);
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"Parse error: syntax error @2"});
}

// ---- texture stages

TEST(ShaderParserStageTest, CombineExpressionsGiveTheirWords)
{
    // Each word packs four bytes: scale, first source, operation and second source. "texture *
    // primary Double" gives 02 01 01 03: scale 2, texture 1, multiply 1, primary 3. Adding 4 to a
    // source takes its alpha, and adding 8 takes one minus it, so "One - texture" is 09. With
    // three operands the third byte combines flag bits with the middle source: lerp(constant)
    // gives 82, and "* primary +" gives A3.
    struct Case
    {
        const char* combine;
        uint32_t color, alpha;
        const char* warning;
    } const cases[] = {
        {"Combine texture * primary Double", 0x02010103u, 0x02010103u, nullptr},
        {"Combine texture, primary", 0x01010000u, 0x01070004u, nullptr},
        {"Combine texture + previous Quad", 0x04010200u, 0x04010200u, nullptr},
        {"Combine One - texture - constant", 0x01090402u, 0x01090402u, nullptr},
        {"Combine texture lerp(constant) previous", 0x01018200u, 0x01018200u, nullptr},
        {"Combine texture * primary + constant", 0x0101A302u, 0x0101A302u, nullptr},
        {"Combine texture +- primary", 0x01010203u, 0x01010203u, "Support for SetTexture combiner +- has been removed"},
        {"Combine texture dot3 primary", 0x01010203u, 0x01010203u, "Support for SetTexture combiner dot3 has been removed"},
        {"Combine texture dot3rgba primary", 0x01010203u, 0x01010203u,
         "Support for SetTexture combiner dot3rgba has been removed"},
        {"Combine texture * primary - constant", 0x0101A302u, 0x0101A302u,
         "Support for SetTexture combiner *- has been removed"},
        {"Combine texture * primary +- constant", 0x0101A302u, 0x0101A302u,
         "Support for SetTexture combiner *+- has been removed"},
    };
    // The removed operators still parse and give a usable word next to the warning: +- and both
    // dot3 forms give the word of a plain +, while *- and *+- give the word of "* ... +".
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        const auto shader = Parse(OnePass(std::string("SetTexture [_MainTex] { ") + c.combine + " }"), errors);
        ASSERT_NE(shader, nullptr) << c.combine;
        const ParserTexStage& stage = FirstPass(*shader).stages.at(0);
        EXPECT_EQ(stage.colorCombiner, c.color) << c.combine;
        EXPECT_EQ(stage.alphaCombiner, c.alpha) << c.combine;
        EXPECT_EQ(stage.textureProperty, FastPropertyName("_MainTex").index);
        // A case without a warning must leave the list empty, so an unexpected message fails it
        // too.
        EXPECT_EQ(Messages(errors), c.warning ? std::vector<std::string>{std::string(c.warning) + " @1 (warning)"}
                                              : std::vector<std::string>{})
            << c.combine;
    }
}

TEST(ShaderParserStageTest, StagesTakeDefaultsConstantColourAndTheLightmapMatrix)
{
    ShaderErrors errors;
    const auto shader = Parse(OnePass("SetTexture [_A] SetTexture [_B] { ConstantColor (1, 0.5, 0) Matrix "
                                      "[orvex_LightmapMatrix] } SetTexture [_C] { Matrix [_Other] }"),
                              errors);
    ASSERT_NE(shader, nullptr);
    const std::vector<ParserTexStage>& stages = FirstPass(*shader).stages;
    ASSERT_EQ(stages.size(), 3u);
    // A stage without a block behaves as if it combined the texture alone: source 1 for colour,
    // and source 5, the texture's alpha, for alpha.
    EXPECT_EQ(stages[0].colorCombiner, 0x01010000u);
    EXPECT_EQ(stages[0].alphaCombiner, 0x01050004u);
    EXPECT_TRUE(stages[1].hasConstantColor);
    EXPECT_EQ(stages[1].constantColor.val[1].val, 0.5f);
    // Only three components were given, so the fourth is filled with 1.
    EXPECT_EQ(stages[1].constantColor.val[3].val, 1.0f);
    // The one matrix name that is recognised sets a flag and gives no warning. Another name is
    // accepted, but it leaves the flag clear and adds the warning checked below.
    EXPECT_TRUE(stages[1].usesLightmapMatrix);
    EXPECT_FALSE(stages[2].usesLightmapMatrix);
    EXPECT_EQ(Messages(errors), std::vector<std::string>{
                                    "Fixed function texture matrix '_Other' used; they don't do anything now @1 (warning)"});
}

// ---- state

TEST(ShaderParserStateTest, AnEmptyPassTakesTheDefaults)
{
    ShaderErrors errors;
    const auto shader = Parse(OnePass(""), errors);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(Messages(errors).empty());
    const ParserShaderState& s = FirstPass(*shader).state;
    // The values are the scanner's own numbers: 4 is LEqual, as in the token table. Blend factors
    // 1 and 0 are One and Zero, which means no blending.
    EXPECT_EQ(s.zTest.val, 4.0f);
    EXPECT_EQ(s.zWrite.val, 1.0f);
    EXPECT_EQ(s.cull.val, 2.0f);
    EXPECT_EQ(s.srcBlend.val, 1.0f);
    EXPECT_EQ(s.dstBlend.val, 0.0f);
    EXPECT_EQ(s.colorMask.val, 15.0f);
    // A ref of -1 marks a literal value. Otherwise it is the index of the property that supplies
    // the value.
    EXPECT_EQ(s.zTest.ref, -1);
    // Fog settings start out bound to built-in properties instead of literals, so a pass that sets
    // no fog takes them from there.
    EXPECT_EQ(s.fogStart.ref, FastPropertyName("orvex_FogStart").index);
    EXPECT_EQ(s.fogEnd.ref, FastPropertyName("orvex_FogEnd").index);
    EXPECT_EQ(s.fogDensity.ref, FastPropertyName("orvex_FogDensity").index);
    EXPECT_EQ(s.fogColor.ref, FastPropertyName("orvex_FogColor").index);
    EXPECT_TRUE(FastPropertyName("orvex_FogColor").IsBuiltinVector());
    // -1 means the pass never chose a mode. That is distinct from Mode Off, which scans as 0.
    EXPECT_EQ(s.fogMode, -1);
    EXPECT_EQ(s.stencilOps.comp.val, 8.0f);
    EXPECT_EQ(s.stencilReadMask.val, 255.0f);
}

TEST(ShaderParserStateTest, CommandsSetTheirValues)
{
    const int zTestId = FastPropertyName("_ZTest").index;
    // Each entry pairs pass commands with a check of the parsed state. The loop below wraps the
    // commands in a shader of their own, so no case sees the state of another.
    const std::vector<std::pair<const char*, std::function<void(const ParserShaderState&)>>> cases = {
        {"Blend SrcAlpha OneMinusSrcAlpha",
         [](const ParserShaderState& s) {
             EXPECT_EQ(s.srcBlend.val, 5.0f);
             EXPECT_EQ(s.dstBlend.val, 10.0f);
             // Two factors without a comma also fill the alpha pair.
             EXPECT_EQ(s.srcBlendAlpha.val, 5.0f);
             EXPECT_EQ(s.dstBlendAlpha.val, 10.0f);
         }},
        {"Blend One One, Zero SrcColor",
         [](const ParserShaderState& s) {
             EXPECT_EQ(s.dstBlend.val, 1.0f);
             EXPECT_EQ(s.srcBlendAlpha.val, 0.0f);
             EXPECT_EQ(s.dstBlendAlpha.val, 3.0f);
         }},
        {"Blend SrcAlpha One Blend Off",
         [](const ParserShaderState& s) {
             // The later command wins. Blend Off writes One and Zero back to both pairs instead of
             // keeping the earlier factors.
             EXPECT_EQ(s.srcBlend.val, 1.0f);
             EXPECT_EQ(s.dstBlend.val, 0.0f);
             EXPECT_EQ(s.srcBlendAlpha.val, 1.0f);
             EXPECT_EQ(s.dstBlendAlpha.val, 0.0f);
         }},
        {"ZTest [_ZTest]",
         [zTestId](const ParserShaderState& s) {
             // A property in brackets leaves the literal at 0 and stores the property index in
             // ref.
             EXPECT_EQ(s.zTest.val, 0.0f);
             EXPECT_EQ(s.zTest.ref, zTestId);
         }},
        {"ZTest Greater Cull Front ZWrite Off ColorMask RB Offset -1, [_Units]",
         [](const ParserShaderState& s) {
             EXPECT_EQ(s.zTest.val, 5.0f);
             EXPECT_EQ(s.cull.val, 1.0f);
             EXPECT_EQ(s.zWrite.val, 0.0f);
             // R and B give 10, while the full mask is 15.
             EXPECT_EQ(s.colorMask.val, 10.0f);
             EXPECT_EQ(s.offsetFactor.val, -1.0f);
             // The two offset parts are independent: the factor is the literal -1 while the units
             // come from a property.
             EXPECT_EQ(s.offsetUnits.ref, FastPropertyName("_Units").index);
         }},
        {"AlphaTest Greater 0.5 BlendOp RevSub, Max LOD 200.7 Name \"forwardBase\" GpuProgramID 12",
         [](const ParserShaderState& s) {
             EXPECT_EQ(s.alphaFunc.val, 5.0f);
             EXPECT_EQ(s.alphaRef.val, 0.5f);
             EXPECT_EQ(s.blendOp.val, 2.0f);
             // The operation after the comma applies to alpha, so colour and alpha can differ.
             EXPECT_EQ(s.blendOpAlpha.val, 4.0f);
             // The fraction is cut off, not rounded: 200.7 becomes 200.
             EXPECT_EQ(s.lod, 200);
             // Pass names are stored in upper case.
             EXPECT_EQ(s.name, "FORWARDBASE");
             EXPECT_EQ(s.programSetting, 12);
         }},
        {"Stencil { Ref 3 Comp Always Pass Replace FailBack IncrWrap ZFailFront Invert CompBack [_C] }",
         [](const ParserShaderState& s) {
             EXPECT_EQ(s.stencilRef.val, 3.0f);
             EXPECT_EQ(s.stencilOps.comp.val, 8.0f);
             EXPECT_EQ(s.stencilOps.pass.val, 2.0f);
             // The Back and Front forms write only to their own side's record, while the plain
             // forms checked above write to stencilOps.
             EXPECT_EQ(s.stencilOpsBack.fail.val, 6.0f);
             EXPECT_EQ(s.stencilOpsFront.zFail.val, 5.0f);
             EXPECT_EQ(s.stencilOpsBack.comp.ref, FastPropertyName("_C").index);
         }},
        {"Fog { Mode Linear Color (1, 0, 0, 1) Range 2, 8 Density 0.25 } Material { Diffuse [_Color] Shininess 0.7 } "
         "Lighting On SeparateSpecular On ColorMaterial AmbientAndDiffuse Color (0.5, 0.5, 0.5)",
         [](const ParserShaderState& s) {
             EXPECT_EQ(s.fogMode, 1);
             // A literal colour must also clear the default binding to the built-in fog colour, or
             // the property would still supply the value. The fog start below follows the same
             // rule.
             EXPECT_EQ(s.fogColor.ref, -1);
             EXPECT_EQ(s.fogColor.val[0].val, 1.0f);
             EXPECT_EQ(s.fogStart.val, 2.0f);
             EXPECT_EQ(s.fogStart.ref, -1);
             EXPECT_EQ(s.fogEnd.val, 8.0f);
             EXPECT_EQ(s.fogDensity.val, 0.25f);
             EXPECT_EQ(s.diffuse.ref, FastPropertyName("_Color").index);
             EXPECT_EQ(s.shininess.val, 0.7f);
             EXPECT_TRUE(s.lighting);
             EXPECT_TRUE(s.specularHighlights);
             EXPECT_EQ(s.colorMaterial, 2);
             // Three components again get an alpha of 1.
             EXPECT_EQ(s.color.val[3].val, 1.0f);
         }},
    };
    for (const auto& c : cases)
    {
        ShaderErrors errors;
        const auto shader = Parse(OnePass(c.first), errors);
        ASSERT_NE(shader, nullptr) << c.first << "\n" << ::testing::PrintToString(Messages(errors));
        // Set after the assertion, which prints the commands itself, so failures inside the check
        // name their case.
        SCOPED_TRACE(c.first);
        c.second(FirstPass(*shader).state);
    }
}

TEST(ShaderParserStateTest, CommandsBeforeTheFirstPassReachEveryPass)
{
    ShaderErrors errors;
    // Cull comes from the category, and ZWrite and LOD from the subshader. The second subshader
    // stands outside the category, so it shows where the inherited state ends.
    const auto shader = Parse("Shader \"T\" { Category { Cull Front SubShader { Tags { \"RenderType\"=\"Opaque\" } "
                              "ZWrite Off LOD 100 Pass { ZTest Always } Pass { Tags { LightMode = ForwardAdd } } } } "
                              "SubShader { Pass { } } }",
                              errors);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->subShaders.size(), 2u);
    const ParserSubShader& first = *shader->subShaders[0];
    EXPECT_EQ(first.lod, 100);
    // The subshader's own tags are kept on it. Names and values are compared by interned number,
    // never by text.
    EXPECT_EQ(first.tags, (ParserTagMap{{InternTagName("RenderType"), InternTagName("Opaque")}}));
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(FirstPass(*shader, 0, i).state.zWrite.val, 0.0f);
        EXPECT_EQ(FirstPass(*shader, 0, i).state.cull.val, 1.0f);
    }
    EXPECT_EQ(FirstPass(*shader, 0, 0).state.zTest.val, 8.0f);
    // ZTest Always was set inside the first pass and does not carry over to the second, which has
    // the default of 4.
    EXPECT_EQ(FirstPass(*shader, 0, 1).state.zTest.val, 4.0f);
    // Tag lookups ignore case, so other spellings find the same numbers.
    EXPECT_EQ(FirstPass(*shader, 0, 1).state.tags.at(InternTagName("lightmode")), InternTagName("FORWARDADD"));
    EXPECT_TRUE(shader->subShaders[1]->tags.empty());
    // The category's state ends with it.
    EXPECT_EQ(FirstPass(*shader, 1, 0).state.cull.val, 2.0f);
    EXPECT_EQ(FirstPass(*shader, 1, 0).state.zWrite.val, 1.0f);
}

// ---- records

TEST(ShaderParserRecordTest, ShaderPropertiesFallbackAndPasses)
{
    ShaderErrors errors;
    const auto shader = Parse(
        "\xEF\xBB\xBFShader \"Test/Records\" {\n"
        "Properties {\n"
        " [hdr][sRGB] _Color (\"Tint\", Color) = (1, 0.5, 0.25)\n"
        " [Toggle] [HideInInspector] _V (\"V\", Vector) = (1, 2, 3, 4)\n"
        " _F (\"F\", Float) = -2.5\n"
        " _R (\"R\", Range(0, 10)) = 3\n"
        " _T (\"T\", Cube) = \"black\" { TexGen CubeReflect }\n"
        "}\n"
        "SubShader { Pass { Name \"base\" } UsePass \"Other/BASE\" GrabPass { Name \"grab\" \"_Grabbed\" Tags { A = B } } }\n"
        "Dependency \"Base\" = \"Other/Base\" CustomEditor \"Editor\" Fallback \"Sample/Unlit\", 2 }",
        errors);
    ASSERT_NE(shader, nullptr) << ::testing::PrintToString(Messages(errors));
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"Fixed function TexGen used; it doesn't do anything now @7 (warning)"});
    EXPECT_EQ(shader->name, "Test/Records");
    // The name of the shader parsed last can also be read globally, so it has to be checked before
    // the second Parse below.
    EXPECT_EQ(GetParsedShaderName(), "Test/Records");
    ASSERT_EQ(shader->properties.size(), 5u);
    const ParserProperty& color = shader->properties[0];
    EXPECT_EQ(color.kind, kParserPropColor);
    // Attributes with a flag are matched without regard to case ([hdr] and [sRGB] here) and are
    // taken out of the attribute list, which is why that list is empty.
    EXPECT_EQ(color.flags, kParserPropHDR | kParserPropGamma);
    EXPECT_TRUE(color.attributes.empty());
    EXPECT_EQ(color.description, "Tint");
    EXPECT_EQ(color.defaultValue[3], 1.0f);
    EXPECT_EQ(shader->properties[1].kind, kParserPropVector);
    // Toggle has no flag and stays as text, while HideInInspector beside it turns into one.
    EXPECT_EQ(shader->properties[1].attributes, std::vector<std::string>{"Toggle"});
    EXPECT_EQ(shader->properties[1].flags, kParserPropHideInInspector);
    EXPECT_EQ(shader->properties[2].kind, kParserPropFloat);
    EXPECT_EQ(shader->properties[2].defaultValue[0], -2.5f);
    EXPECT_EQ(shader->properties[3].kind, kParserPropRange);
    EXPECT_EQ(shader->properties[3].defaultValue[0], 3.0f);
    // A range shares the four default values: element 0 is the default and element 2 the upper
    // limit.
    EXPECT_EQ(shader->properties[3].defaultValue[2], 10.0f);
    EXPECT_EQ(shader->properties[4].kind, kParserPropTexture);
    EXPECT_EQ(shader->properties[4].textureDimension, 4);
    EXPECT_EQ(shader->properties[4].textureDefault, "black");

    const ParserSubShader& sub = *shader->subShaders.at(0);
    ASSERT_EQ(sub.passes.size(), 3u);
    EXPECT_EQ(FirstPass(*shader).state.name, "BASE");
    // The casts to the use-pass and grab-pass types rely on the order in the text: the ordinary
    // pass first, then UsePass, then GrabPass.
    EXPECT_EQ(static_cast<const ParserUsePass&>(*sub.passes[1]).name, "Other/BASE");
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*sub.passes[2]);
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_Grabbed");
    EXPECT_EQ(grab.tags.size(), 1u);
    // The number after the comma does not become part of the fallback name.
    EXPECT_EQ(shader->fallback, "Sample/Unlit");
    EXPECT_FALSE(shader->noFallback);
    EXPECT_EQ(shader->dependencies, (std::vector<std::pair<std::string, std::string>>{{"Base", "Other/Base"}}));
    EXPECT_EQ(shader->customEditor, "Editor");

    // The byte-order mark changes nothing.
    ShaderErrors plainErrors;
    const char* const plain = "Shader \"P\" { SubShader { Pass { } } Fallback Off }";
    const auto withMark = Parse(std::string("\xEF\xBB\xBF") + plain, plainErrors);
    ASSERT_NE(withMark, nullptr);
    // Fallback Off sets a flag of its own, which tells it apart from a named fallback.
    EXPECT_TRUE(withMark->noFallback);
    EXPECT_TRUE(Messages(plainErrors).empty());
}

TEST(ShaderParserRecordTest, ProgramsTakeTheirSlotsAndVariants)
{
    const std::string pass = "Program \"vp\" { SubProgram \"gles3\" { \"first\" } }\n"
                             "Program \"vp\" { SubProgram \"gles3\" { \"three\" } SubProgram \"gles \" { Keywords { "
                             "\"POINT\" \"DIRECTIONAL\" } Bind \"vertex\" Vertex Bind \"FOO\" ATTR3 \"two\" } }\n"
                             "Program \"fp\" { SubProgram { Vector 2 [_Color] Matrix 0 [_M] 3 ConstBuffer \"cb\" 64 "
                             "VectorInt 4 [_I] 2 SetTexture [_MainTex] 2D SetTexture 3 [_B] 2D 5 BindCB \"cb\" 1 "
                             "SetBuffer 1 [_Buf] } }\n";
    ShaderErrors errors;
    const auto shader = Parse(OnePass(pass), errors);
    ASSERT_NE(shader, nullptr) << ::testing::PrintToString(Messages(errors));
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"Shader program of type 'vp' already exists @2"});
    const ParserPass& p = FirstPass(*shader);
    // Slot 1 holds "vp" and slot 2 holds "fp". Slot 0 stays null.
    EXPECT_EQ(p.programs[0], nullptr);
    ASSERT_NE(p.programs[1], nullptr);
    ASSERT_EQ(p.programs[1]->subPrograms.size(), 2u);
    EXPECT_EQ(p.programs[1]->subPrograms[0]->source, "three");
    const ParserSubProgram& gles = *p.programs[1]->subPrograms[1];
    EXPECT_EQ(gles.source, "two");
    EXPECT_TRUE(gles.keywords.IsEnabled(ShaderKeyword::Create("POINT")));
    EXPECT_TRUE(gles.keywords.IsEnabled(ShaderKeyword::Create("DIRECTIONAL")));
    EXPECT_FALSE(gles.keywords.IsEnabled(ShaderKeyword::Create("SPOT")));
    // A binding stores the source channel under its target: "vertex" is source 0 at target 0.
    // ATTR3 is target 15, and its unknown name "FOO" stores -1.
    EXPECT_EQ(gles.channelBindings.source[0], 0);
    EXPECT_EQ(gles.channelBindings.source[15], -1);
    EXPECT_EQ(gles.channelBindings.targetMask, (1u << 0) | (1u << 15));
    // Only the vertex source sets a bit here, while both targets are set in the mask above.
    EXPECT_EQ(gles.channelBindings.sourceMask, 1u);

    ASSERT_NE(p.programs[2], nullptr);
    const ParserSubProgram& fp = *p.programs[2]->subPrograms.at(0);
    // VectorInt follows ConstBuffer and therefore belongs to that buffer, so _Color is left as the
    // only loose vector. A vector without a size has dimension 4.
    ASSERT_EQ(fp.vectorParams.size(), 1u);
    EXPECT_EQ(fp.vectorParams[0].name, "_Color");
    EXPECT_EQ(fp.vectorParams[0].index, 2);
    EXPECT_EQ(fp.vectorParams[0].dimension, 4);
    EXPECT_EQ(fp.matrixParams.at(0).rowCount, 3);
    ASSERT_EQ(fp.constantBuffers.size(), 1u);
    EXPECT_EQ(fp.constantBuffers[0].size, 64);
    EXPECT_EQ(fp.constantBuffers[0].vectorParams.at(0).type, kParserParamInt);
    EXPECT_EQ(fp.constantBuffers[0].vectorParams.at(0).dimension, 2);
    ASSERT_EQ(fp.textureParams.size(), 2u);
    // Without numbers both the texture index and the sampler are 0. For "SetTexture 3 [_B] 2D 5"
    // the leading number is the texture index and the trailing one the sampler.
    EXPECT_EQ(fp.textureParams[0].index, 0);
    EXPECT_EQ(fp.textureParams[0].samplerIndex, 0);
    EXPECT_EQ(fp.textureParams[1].index, 3);
    EXPECT_EQ(fp.textureParams[1].samplerIndex, 5);
    EXPECT_EQ(fp.constantBufferBindings.at(0).bindPoint, 1);
    EXPECT_EQ(fp.bufferParams.at(0).name, "_Buf");
}

TEST(ShaderParserRecordTest, KeywordsPastTheRegistryLimitAreLeftOut)
{
    ShaderKeyword::Cleanup();
    ShaderKeyword::InitBuiltinKeywords();
    // Fills the registry from a known start, looping on the count so the test does not depend on
    // how many built-ins there are.
    for (int i = 0; ShaderKeyword::GetRegisteredCount() < kMaxShaderKeywords; ++i)
        ShaderKeyword::Create(("FILLER_" + std::to_string(i)).c_str());
    ShaderErrors errors;
    // Once the registry is full, Create answers the last index for a new name. If the parser used
    // that answer, the variant would wrongly enable the keyword that owns index 127, so the
    // expected set holds POINT alone.
    const auto shader =
        Parse(OnePass("Program \"vp\" { SubProgram { Keywords { \"ONE_TOO_MANY\" \"POINT\" } \"a\" } }"), errors);
    ShaderKeywordSet expected;
    expected.Enable(ShaderKeyword::Create("POINT"));
    // Done before the first ASSERT, because that one returns early on failure and would leave the
    // full registry to the tests that follow.
    ShaderKeyword::Cleanup();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(FirstPass(*shader).programs[1]->subPrograms.at(0)->keywords, expected);
}

TEST(ShaderParserRecordTest, RendererChoosesTheVariants)
{
    const std::string pass = "Program \"vp\" { SubProgram \"gles3\" { Keywords { \"SKIPPED_ONE\" } \"a\" } "
                             "SubProgram \"gles \" { \"b\" } SubProgram { \"c\" } }";
    ShaderErrors errors;
    // GLES20 drops the gles3 variant and keeps the gles one and the one without a name. GLES30
    // keeps all three, in the order of the text.
    const auto es2 = Parse(OnePass(pass), errors, kGfxRendererGLES20);
    ASSERT_NE(es2, nullptr);
    const ParserProgram& program = *FirstPass(*es2).programs[1];
    ASSERT_EQ(program.subPrograms.size(), 2u);
    EXPECT_EQ(program.subPrograms[0]->source, "b");
    EXPECT_EQ(program.subPrograms[1]->source, "c");
    const auto es3 = Parse(OnePass(pass), errors, kGfxRendererGLES30);
    ASSERT_NE(es3, nullptr);
    EXPECT_EQ(FirstPass(*es3).programs[1]->subPrograms.size(), 3u);

    // Renderer 8 is excluded from a gles3-only list and accepted once "gles " is in it too. A null
    // list excludes nothing.
    EXPECT_TRUE(IsRendererExcluded(8, "gles3"));
    EXPECT_FALSE(IsRendererExcluded(8, "gles3 gles "));
    EXPECT_FALSE(IsRendererExcluded(8, nullptr));
    EXPECT_FALSE(IsRendererExcluded(11, "d3d9"));
    EXPECT_TRUE(IsRendererExcluded(2, "d3d9"));
}

TEST(ShaderParserRecordTest, UnknownProgramTypeIsAnErrorAndDropped)
{
    ShaderErrors errors;
    // An unknown type does not fail the parse. The error is recorded, the program is thrown away
    // and the program slots stay null.
    const auto shader = Parse(OnePass("Program \"xp\" { SubProgram { \"a\" } }"), errors);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"Shader program had errors @1"});
    for (const ParserProgram* program : FirstPass(*shader).programs)
        EXPECT_EQ(program, nullptr);
}

TEST(ShaderParserRecordTest, ChannelBindingsAreChecked)
{
    // Tangent is source 7 and texcoord2 target 6, so that binding sets bit 6 in the target mask
    // and bit 7 in the source mask. Generic attributes start at target 12, which puts attr8 at 20.
    // A refused pair sets no bit in either mask.
    struct Case
    {
        const char* bind;
        const char* error;
        uint32_t targetMask, sourceMask;
    } const cases[] = {
        {"Bind \"tangent\", normal", "Invalid channel binding (7 to 2) @0", 0u, 0u},
        {"Bind \"tangent\", texcoord2", nullptr, 1u << 6, 1u << 7},
        {"Bind \"color\", attr8", nullptr, 1u << 20, 1u << 2},
        {"Bind \"normal\", normal", nullptr, 1u << 2, 1u << 1},
        {"Bind \"FOO\", Attr3", nullptr, 1u << 15, 0u},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        const auto shader = Parse(OnePass(std::string("BindChannels { ") + c.bind + " }"), errors);
        ASSERT_NE(shader, nullptr) << c.bind;
        const ChannelBindings& bindings = FirstPass(*shader).state.channelBindings;
        EXPECT_EQ(bindings.targetMask, c.targetMask) << c.bind;
        EXPECT_EQ(bindings.sourceMask, c.sourceMask) << c.bind;
        EXPECT_EQ(Messages(errors), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{}) << c.bind;
    }
    // Without the check a target outside the table writes nothing, and no source bit is undefined.
    ChannelBindings bindings;
    // Target 28 is one past attr15, which is 27. The source bit is still set, while the call with
    // source -1 adds nothing to either mask.
    EXPECT_TRUE(bindings.Bind(2, 28, false, nullptr));
    EXPECT_TRUE(bindings.Bind(-1, 40, false, nullptr));
    EXPECT_EQ(bindings.targetMask, 0u);
    EXPECT_EQ(bindings.sourceMask, 1u << 2);
    EXPECT_TRUE(ChannelBindings::IsValidBinding(5, 5));
    EXPECT_TRUE(ChannelBindings::IsValidBinding(0, 0));
    EXPECT_FALSE(ChannelBindings::IsValidBinding(0, 3));
}

// ---- failures

TEST(ShaderParserFailureTest, OpenBlockCommentReportsThenFailsTheSyntax)
{
    ShaderErrors errors;
    EXPECT_EQ(Parse("Shader \"T\" {\n /* never closed\n", errors), nullptr);
    EXPECT_EQ(Messages(errors), (std::vector<std::string>{"Parse error: Block comment not closed (EOF in comment) @3",
                                                          "Parse error: syntax error @3"}));
}

TEST(ShaderParserFailureTest, DirectiveErrorsEndTheTokens)
{
    for (const char* directive : {"#warning", "#error"})
    {
        ShaderErrors errors;
        EXPECT_EQ(Parse(std::string("Shader \"T\" { ") + directive + "  \nSubShader { Pass { } } }", errors), nullptr);
        EXPECT_EQ(Messages(errors), (std::vector<std::string>{"Parse error: " + std::string(directive) + " not terminated @1",
                                                              "Parse error: syntax error @1"}));
    }
}

TEST(ShaderParserFailureTest, DeepNestingExhaustsTheParserStack)
{
    // The nesting uses up the parser's stack before the end of the text is reached, so the result
    // is this one message and not a syntax error about the unclosed braces.
    std::string text = "Shader \"T\" { ";
    for (int i = 0; i < 10000; ++i)
        text += "Category { ";
    ShaderErrors errors;
    EXPECT_EQ(Parse(text, errors), nullptr);
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"Parse error: memory exhausted @1"});
}

TEST(ShaderParserFailureTest, ScannerAllocationFailureIsReported)
{
    // Static, so that the hook's lambda can read it without a capture.
    static size_t s_FailSize;
    const std::string text = OnePass("");
    // The scanner copies the input into a buffer with two extra end bytes, so exactly that request
    // is made to fail while allocations of other sizes go through.
    s_FailSize = text.size() + 2;
    SetScannerAllocationFailureHook([](size_t size) { return size == s_FailSize; });
    ShaderErrors errors;
    const auto shader = Parse(text, errors);
    // Taken off before the checks, so no later parse in this process can run into it.
    SetScannerAllocationFailureHook(nullptr);
    EXPECT_EQ(shader, nullptr);
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"Parse error: out of dynamic memory in yy_scan_bytes() @1"});

    // The scanner works again afterwards.
    ShaderErrors again;
    EXPECT_NE(Parse(text, again), nullptr);
}

TEST(ShaderParserFailureTest, BadInputGivesASyntaxErrorAtItsLine)
{
    // In turn: no input, no name, a subshader without a pass, state after a pass, and text after
    // the shader. The last text needs its length of 38 given, since a string built from the
    // literal alone would stop at the NUL byte and lose the braces behind it.
    const std::string texts[] = {
        "",
        "Shader",
        "Shader \"T\" { SubShader { } }",
        "Shader \"T\" { SubShader { Pass { } ZWrite Off } }",
        "Shader \"T\" { SubShader { Pass { } } } extra",
        // a NUL byte ends the input
        std::string("Shader \"T\" { SubShader { Pass { }\0 } }", 38),
    };
    for (const std::string& text : texts)
    {
        ShaderErrors errors;
        EXPECT_EQ(Parse(text, errors), nullptr) << text;
        EXPECT_EQ(Messages(errors), std::vector<std::string>{"Parse error: syntax error @1"}) << text;
    }
}

// ---- tags and messages

TEST(ShaderTagNamesTest, InternsWithoutRegardToCase)
{
    // Tests that ran earlier may have interned tags, and the numbers count up from 0 only in an
    // empty table. Tag numbers taken before a cleanup must not be used after it.
    CleanupTagNames();
    EXPECT_EQ(InternTagName("LightMode"), 0);
    EXPECT_EQ(InternTagName("LIGHTMODE"), 0);
    EXPECT_EQ(InternTagName("Queue"), 1);
    // The first spelling is the one kept; a later one only finds its number.
    EXPECT_STREQ(GetTagName(0), "LightMode");
    EXPECT_STREQ(GetTagName(1), "Queue");
    EXPECT_STREQ(GetTagName(2), "<unknown tag>");
    EXPECT_STREQ(GetTagName(-1), "<unknown tag>");
    // After the cleanup numbering starts over, so Queue, which was 1, now gets 0.
    CleanupTagNames();
    EXPECT_EQ(InternTagName("Queue"), 0);
}

TEST(ShaderErrorsTest, KeepsOneRecordPerMessageWithErrorsFirst)
{
    ShaderErrors errors;
    errors.AddShaderError("b warning", 3, true);
    errors.AddShaderError("z error", 9, false);
    errors.AddShaderError("a error", 9, false);
    errors.AddShaderError("z error", 9, false);
    // The last argument marks a message that outlives ClearForParse, which removes the other
    // records.
    errors.AddShaderError("kept", 1, true, true);
    EXPECT_EQ(Messages(errors), (std::vector<std::string>{"a error @9", "z error @9", "kept @1 (warning)",
                                                          "b warning @3 (warning)"}));
    EXPECT_TRUE(errors.HasErrors());
    errors.ClearForParse();
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"kept @1 (warning)"});
    EXPECT_FALSE(errors.HasErrors());
}

// ---- the project's shaders

TEST(ShaderParserSampleTest, EveryShaderOfThePlayerDataParsesSilently)
{
    const std::filesystem::path sources =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" / "Sources";
    int parsed = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources))
    {
        if (entry.path().extension() != ".shader")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each renderer keeps a different set of variants, so both are parsed to cover the texts
        // of each.
        for (int renderer : {kGfxRendererGLES20, kGfxRendererGLES30})
        {
            ShaderErrors errors;
            const auto shader = Parse(text, errors, renderer);
            EXPECT_NE(shader, nullptr) << entry.path();
            EXPECT_TRUE(Messages(errors).empty()) << entry.path() << ::testing::PrintToString(Messages(errors));
        }
        ++parsed;
    }
    // Guards against passing with nothing tested, for example when the folder holds no shaders.
    EXPECT_GE(parsed, 4);
}

namespace
{
// A file that cannot be opened reads as empty text, which gives a syntax error and a null result,
// so callers must check for null before using it.
std::unique_ptr<ParserShader> ParseSampleShader(const char* file, ShaderErrors& errors)
{
    const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                                       "PlayerData" / "Sources" / "Shaders" / file;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(text, errors);
}
} // namespace

TEST(ShaderParserSampleTest, ClearShaderHasOnePassPerMixOfBuffers)
{
    ShaderErrors errors;
    const auto shader = ParseSampleShader("Internal-Clear.shader", errors);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->subShaders.size(), 1u);
    ASSERT_EQ(shader->subShaders[0]->passes.size(), 8u);
    // The pass number is a bit mask: 1 for colour, 2 for depth and 4 for stencil. Pass 5 thus
    // writes colour (mask 15) and stencil (Replace, 2) but leaves depth writing off.
    for (int n = 0; n < 8; ++n)
    {
        SCOPED_TRACE(n);
        const ParserPass& pass = FirstPass(*shader, 0, size_t(n));
        const ParserShaderState& s = pass.state;
        // The depth test is 8, Always, and culling is 0 in each pass, so neither depends on the
        // mask.
        EXPECT_EQ(s.zTest.val, 8.0f);
        EXPECT_EQ(s.cull.val, 0.0f);
        EXPECT_EQ(s.colorMask.val, (n & 1) ? 15.0f : 0.0f);
        EXPECT_EQ(s.zWrite.val, (n & 2) ? 1.0f : 0.0f);
        EXPECT_EQ(s.stencilOps.comp.val, 8.0f);
        EXPECT_EQ(s.stencilOps.pass.val, (n & 4) ? 2.0f : 0.0f);
        EXPECT_EQ(s.stencilRef.val, 0.0f);
        ASSERT_NE(pass.programs[1], nullptr);
        EXPECT_EQ(pass.programs[2], nullptr);
        ASSERT_EQ(pass.programs[1]->subPrograms.size(), 2u);
        // Searching backwards from position 0 can match only at the start, so a result of 0 is a
        // prefix test. The GLES3 variant must come before the GLES one.
        EXPECT_EQ(pass.programs[1]->subPrograms[0]->source.rfind("!!GLES3\n#version 300 es\n", 0), 0u);
        EXPECT_EQ(pass.programs[1]->subPrograms[1]->source.rfind("!!GLES\n", 0), 0u);
    }
}

TEST(ShaderParserSampleTest, DiffuseShaderHasItsPassesTagsAndVariants)
{
    ShaderErrors errors;
    const auto shader = ParseSampleShader("Sample-Diffuse.shader", errors);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->name, "Sample/Diffuse");
    EXPECT_EQ(shader->fallback, "Sample/Unlit");
    ASSERT_EQ(shader->properties.size(), 2u);
    EXPECT_EQ(shader->properties[1].textureDefault, "white");
    const ParserSubShader& sub = *shader->subShaders.at(0);
    EXPECT_EQ(sub.tags.at(InternTagName("RenderType")), InternTagName("Opaque"));
    ASSERT_EQ(sub.passes.size(), 4u);
    // Passes are found by position, so the tags pin the order: base, additive, shadow caster,
    // meta.
    EXPECT_EQ(FirstPass(*shader, 0, 0).state.tags.at(InternTagName("LightMode")), InternTagName("ForwardBase"));
    EXPECT_EQ(FirstPass(*shader, 0, 2).state.tags.at(InternTagName("LightMode")), InternTagName("ShadowCaster"));
    // the realtime GI's albedo and emission come from the meta pass
    EXPECT_EQ(FirstPass(*shader, 0, 3).state.tags.at(InternTagName("LightMode")), InternTagName("Meta"));
    const ParserPass& add = FirstPass(*shader, 0, 1);
    EXPECT_EQ(add.state.tags.at(InternTagName("LightMode")), InternTagName("ForwardAdd"));
    // One and One add this pass to what is already drawn, and depth writing is off because the
    // pass only adds light.
    EXPECT_EQ(add.state.srcBlend.val, 1.0f);
    EXPECT_EQ(add.state.dstBlend.val, 1.0f);
    EXPECT_EQ(add.state.zWrite.val, 0.0f);
    const auto& variants = add.programs[1]->subPrograms;
    // The checks below pick variants by index, so adding or reordering variants in the shader
    // means updating these numbers.
    ASSERT_EQ(variants.size(), 6u);
    EXPECT_TRUE(variants[0]->keywords.IsEnabled(ShaderKeyword::Create("DIRECTIONAL")));
    EXPECT_FALSE(variants[0]->keywords.IsEnabled(ShaderKeyword::Create("SHADOWS_SCREEN")));
    // A realtime sun lights lightmapped receivers in this pass: its shadowed variant samples the map.
    EXPECT_TRUE(variants[2]->keywords.IsEnabled(ShaderKeyword::Create("DIRECTIONAL")));
    EXPECT_TRUE(variants[2]->keywords.IsEnabled(ShaderKeyword::Create("SHADOWS_SCREEN")));
    EXPECT_NE(variants[2]->source.find("_ShadowMapTexture"), std::string::npos);
    // The point variant must also read the light texture, so its source is checked along with its
    // keyword.
    EXPECT_TRUE(variants[5]->keywords.IsEnabled(ShaderKeyword::Create("POINT")));
    EXPECT_NE(variants[5]->source.find("_LightTexture0"), std::string::npos);
}
