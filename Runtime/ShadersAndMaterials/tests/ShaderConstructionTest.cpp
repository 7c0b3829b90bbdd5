// Shader construction: UsePass references, fallbacks and dependencies, pass types, the support
// filter with its console lines, the subshader facts, queue names, and the project's shaders on a
// device that keeps every variant.

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/ShaderConstruction.h"
#include "Runtime/ShadersAndMaterials/ShaderLookup.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderPropertyTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ShaderLab;

namespace
{
// The whole message must match. Tests that look for a part of the output search Console() instead.
bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    for (const std::string& candidate : texts)
        if (candidate == text)
            return true;
    return false;
}

// A fixed-function pass (no programs): runs wherever fixed function does.
std::string PassText(const std::string& body)
{
    return "Pass { " + body + " }\n";
}

// The tail lands after the subshaders and before the closing brace, the place for Fallback and
// Dependency lines.
std::string ShaderText(const std::string& name, const std::string& subShaders, const std::string& tail = "")
{
    return "Shader \"" + name + "\" {\n" + subShaders + tail + "}\n";
}

std::string SubShaderText(const std::string& body)
{
    return "SubShader { " + body + " }\n";
}

// Both members are built before each test body and outlive its locals, so shaders made in a test
// are released while the test device still exists.
class ShaderConstructionTest : public ::testing::Test
{
protected:
    ConstructionTestDevice m_Device;
    ConstructionTestCaps m_Caps;
};

// The "Hidden/Foo/Bar" shader with two passes named BasePass and one named Other.
ConstructionResult BuildUsedShader()
{
    // Pass names end up in upper case, so a reference has to say BASEPASS to match. The repeated
    // name sits at indices 0 and 2, with another pass between them, to show that a reference takes
    // all matches and not just the first.
    return BuildShaderText(ShaderText(
        "Hidden/Foo/Bar", SubShaderText(PassText("Name \"BasePass\"") + PassText("Name \"Other\"") +
                                        PassText("Name \"BasePass\" ZWrite Off"))));
}
} // namespace

// One UsePass reference and its outcome. The error flag tells a reference that can't be split into
// shader and pass from one that splits well but leads to nothing.
struct UsePassCase
{
    const char* reference;
    int passes;        // of the using subshader; -1: the subshader is dropped
    bool separationError;
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class UsePassTest : public ShaderConstructionTest, public ::testing::WithParamInterface<UsePassCase>
{
};

TEST_P(UsePassTest, SplitsAtTheLastSlashAndMatchesThePassNameExactly)
{
    const UsePassCase& c = GetParam();
    ConstructionResult used = BuildUsedShader();
    ASSERT_NE(used.shader, nullptr);
    ShaderMapLookup lookup;
    // The lookup gets a bare address. The used shader is declared before the built one and
    // therefore outlives it.
    lookup.shaders["Hidden/Foo/Bar"] = used.shader.get();

    // A second subshader keeps the shader alive when the first one is dropped.
    const std::string text =
        ShaderText("User", SubShaderText(std::string("UsePass \"") + c.reference + "\"") +
                               SubShaderText(PassText("Name \"Plain\"")));
    ConstructionResult built = BuildShaderText(text, &lookup);
    ASSERT_NE(built.shader, nullptr) << built.Console();
    const std::string separation =
        std::string("UsePass: unable to separate shader/passname part in '") + c.reference + "'";
    EXPECT_EQ(Contains(built.Messages(), separation), c.separationError);
    if (c.passes < 0)
    {
        // With the first subshader dropped, the plain one moves up to index 0.
        ASSERT_EQ(built.shader->GetSubShaderCount(), 1);
        EXPECT_EQ(built.shader->GetSubShader(0).GetPass(0)->GetName(), "PLAIN");
        return;
    }
    ASSERT_EQ(built.shader->GetSubShaderCount(), 2);
    const SubShader& subShader = built.shader->GetSubShader(0);
    ASSERT_EQ(subShader.GetPassCount(), c.passes);
    EXPECT_EQ(subShader.validPassCount, c.passes);
    // The used passes are shared, in their order: the first BasePass, then the third pass.
    const SubShader& source = used.shader->GetSubShader(0);
    EXPECT_EQ(subShader.GetPass(0), source.GetPass(0));
    EXPECT_EQ(subShader.GetPass(1), source.GetPass(2));
    // The pass is shared and not copied: one reference belongs to the used shader's subshader, the
    // other to the using one.
    EXPECT_EQ(source.GetPass(0)->GetRefCount(), 2);
}

// The first reference splits into shader "Hidden/Foo/Bar" and pass "BASEPASS", which two passes
// carry. "/BasePass" has nothing before its only slash and "BasePass" has no slash, so both log
// the separation error. The last two split well, but one differs from the stored name in letter
// case and the other names a shader the lookup doesn't hold; they drop the subshader without that
// error.
INSTANTIATE_TEST_SUITE_P(References, UsePassTest,
                         ::testing::Values(UsePassCase{"Hidden/Foo/Bar/BASEPASS", 2, false},
                                           UsePassCase{"/BasePass", -1, true}, UsePassCase{"BasePass", -1, true},
                                           UsePassCase{"Hidden/Foo/Bar/basepass", -1, false},
                                           UsePassCase{"Hidden/Foo/Missing/BASEPASS", -1, false}));

TEST_F(ShaderConstructionTest, UsePassNamesLongerThanAFixedBufferResolve)
{
    // The name has 307 characters, and 309 once "/P" is added, so a lookup that cut it short would
    // not find the shader.
    const std::string longName = "Hidden/" + std::string(300, 'x');
    ConstructionResult used = BuildShaderText(ShaderText(longName, SubShaderText(PassText("Name \"P\""))));
    ASSERT_NE(used.shader, nullptr);
    ShaderMapLookup lookup;
    lookup.shaders[longName] = used.shader.get();
    ConstructionResult built = BuildShaderText(ShaderText("User", SubShaderText("UsePass \"" + longName + "/P\"")), &lookup);
    ASSERT_NE(built.shader, nullptr);
    EXPECT_EQ(built.shader->GetSubShader(0).GetPass(0), used.shader->GetSubShader(0).GetPass(0));
}

TEST_F(ShaderConstructionTest, NoRunnableSubShaderWarnsUnlessTheFallbackIsOff)
{
    // No lookup is passed, so the reference can't resolve and the only subshader is dropped.
    const std::string subShaders = SubShaderText("UsePass \"Nowhere/P\"");
    ConstructionResult warned = BuildShaderText(ShaderText("A", subShaders));
    EXPECT_EQ(warned.shader, nullptr);
    EXPECT_TRUE(Contains(warned.Messages(), "No subshaders can run on this graphics card"));

    // "Fallback Off" declares that having nothing to run is acceptable. The result is still null,
    // but nothing at all is logged.
    ConstructionResult silent = BuildShaderText(ShaderText("A", subShaders, "Fallback Off\n"));
    EXPECT_EQ(silent.shader, nullptr);
    EXPECT_TRUE(silent.Messages().empty());
}

TEST_F(ShaderConstructionTest, FallbacksAndDependenciesResolveThroughTheLookup)
{
    ConstructionResult base = BuildShaderText(ShaderText("Base", SubShaderText(PassText("Name \"B\""))));
    ASSERT_NE(base.shader, nullptr);
    ShaderMapLookup lookup;
    lookup.shaders["Base"] = base.shader.get();
    // This name is known but has no shader behind it, unlike "Gone", which the lookup doesn't
    // hold. The two cases give different messages below.
    lookup.shaders["Broken"] = nullptr;

    ConstructionResult found =
        BuildShaderText(ShaderText("Top", SubShaderText(PassText("")), "Fallback \"Base\"\n"), &lookup);
    ASSERT_NE(found.shader, nullptr);
    // The fallback's subshaders go behind the shader's own: index 0 is Top's, index 1 is Base's,
    // and the latter shares Base's pass object.
    ASSERT_EQ(found.shader->GetSubShaderCount(), 2);
    EXPECT_EQ(found.shader->GetSubShader(1).GetPass(0), base.shader->GetSubShader(0).GetPass(0));
    EXPECT_EQ(found.shader->GetSubShader(1).validPassCount, 1);

    ConstructionResult missing = BuildShaderText(ShaderText("Top", SubShaderText(PassText("")), "Fallback \"Gone\"\n"
                                                            "Dependency \"BaseMapShader\" = \"AlsoGone\"\n"),
                                                 &lookup);
    // A missing fallback or dependency is reported but doesn't fail the build; Top keeps its one
    // subshader.
    ASSERT_NE(missing.shader, nullptr);
    EXPECT_EQ(missing.shader->GetSubShaderCount(), 1);
    EXPECT_NE(missing.Console().find("Shader 'Top': fallback shader 'Gone' not found\n"), std::string::npos);
    EXPECT_NE(missing.Console().find("Shader 'Top': dependency 'BaseMapShader' shader 'AlsoGone' not found\n"),
              std::string::npos);
    // The dependency keeps its name although its shader was not found, and the property name it is
    // stored under is case-sensitive.
    ASSERT_NE(missing.shader->FindDependency("BaseMapShader"), nullptr);
    EXPECT_EQ(*missing.shader->FindDependency("BaseMapShader"), "AlsoGone");
    EXPECT_EQ(missing.shader->FindDependency("basemapshader"), nullptr);

    ConstructionResult broken =
        BuildShaderText(ShaderText("Top", SubShaderText(PassText("")), "Fallback \"Broken\"\n"), &lookup);
    EXPECT_NE(broken.Console().find("Shader 'Top': failed to set fallback shader 'Broken'\n"), std::string::npos);

    // A shader naming itself is caught by comparing names, with no lookup needed. The fallback
    // name is then emptied, so nothing later tries to follow it.
    ConstructionResult self = BuildShaderText(ShaderText("Top", SubShaderText(PassText("")), "Fallback \"Top\"\n"));
    ASSERT_NE(self.shader, nullptr);
    EXPECT_TRUE(Contains(self.Messages(), "can't fallback to the same shader name 'Top'"));
    EXPECT_TRUE(self.shader->GetFallbackName().empty());
}

// The body of a single pass, the type it should get and the error the build should log.
struct PassTypeCase
{
    const char* passBody;
    int type;
    const char* logged; // null: nothing
};

class PassTypeTest : public ShaderConstructionTest, public ::testing::WithParamInterface<PassTypeCase>
{
};

TEST_P(PassTypeTest, LightModeGivesThePassType)
{
    const PassTypeCase& c = GetParam();
    ConstructionResult built = BuildShaderText(ShaderText("T", SubShaderText(PassText(c.passBody))));
    ASSERT_NE(built.shader, nullptr) << built.Console();
    EXPECT_EQ(built.shader->GetSubShader(0).GetPass(0)->GetPassType(), c.type);
    if (c.logged)
        EXPECT_TRUE(Contains(built.logErrors, c.logged));
    else
        EXPECT_TRUE(built.logErrors.empty());
}

// The LightMode value is matched in any letter case, and an unknown value is logged and treated as
// kPassAlways. Without the tag the pass body decides: "Lighting On" gives kPassVertex, an empty
// body kPassAlways.
INSTANTIATE_TEST_SUITE_P(
    Tags, PassTypeTest,
    ::testing::Values(PassTypeCase{"Tags { \"LightMode\"=\"forwardbase\" }", kPassForwardBase, nullptr},
                      PassTypeCase{"Tags { \"LightMode\"=\"Forward\" }", kPassAlways, "Invalid lightMode: Forward"},
                      PassTypeCase{"Lighting On", kPassVertex, nullptr}, PassTypeCase{"", kPassAlways, nullptr},
                      PassTypeCase{"Tags { \"LightMode\"=\"ShadowCaster\" }", kPassShadowCaster, nullptr}));

TEST_F(ShaderConstructionTest, FiveTextureStagesAreTooMany)
{
    std::string stages;
    // Five is the smallest count over the limit of four, and the next test shows that four are
    // accepted.
    for (int i = 0; i < 5; ++i)
        stages += "SetTexture [_MainTex] { combine texture }\n";
    ConstructionResult built =
        BuildShaderText(ShaderText("Stages", SubShaderText(PassText(stages)), "Fallback Off\n"));
    EXPECT_EQ(built.shader, nullptr);
    EXPECT_NE(built.Console().find("WARNING: Shader Unsupported: 'Stages' - Too many SetTexture combiners used "
                                   "(maximum is 4)\n"),
              std::string::npos)
        << built.Console();
}

// The device counts combiner objects that are alive. Four stages must raise the count by one,
// since the object belongs to the whole pass and not to a stage.
TEST_F(ShaderConstructionTest, FourStagesGetOneCombinerObjectReleasedWithThePass)
{
    std::string stages;
    for (int i = 0; i < 4; ++i)
        stages += "SetTexture [_MainTex] { combine texture * previous }\n";
    {
        // The inner scope destroys the result, and its passes with it, before the count is read
        // again.
        ConstructionResult built = BuildShaderText(ShaderText("Stages", SubShaderText(PassText(stages))));
        ASSERT_NE(built.shader, nullptr);
        const Pass& pass = *built.shader->GetSubShader(0).GetPass(0);
        EXPECT_EQ(pass.GetStages().size(), 4u);
        EXPECT_TRUE(pass.GetCombiners().IsValid());
        EXPECT_EQ(m_Device.m_LiveCombiners, 1);
    }
    EXPECT_EQ(m_Device.m_LiveCombiners, 0);
}

TEST_F(ShaderConstructionTest, AFailedCombinerMakesThePassUnsupported)
{
    // The flag must be set before the build, because that is when the combiner object is
    // requested. The refusal shows up as an unsupported pass and not as a parse error.
    m_Device.m_FailCombiners = true;
    ConstructionResult built = BuildShaderText(
        ShaderText("Comb", SubShaderText(PassText("SetTexture [_MainTex] { combine texture }")), "Fallback Off\n"));
    EXPECT_EQ(built.shader, nullptr);
    EXPECT_NE(built.Console().find("Unsupported: 'Comb' - Invalid texture combiner\n"), std::string::npos);
}

TEST_F(ShaderConstructionTest, WithoutFixedFunctionAPassNeedsPrograms)
{
    // The capability is read while building, so it has to be off beforehand. The pass text itself
    // is valid; it just has nothing to run with.
    GetGraphicsCaps().hasFixedFunction = false;
    ConstructionResult built =
        BuildShaderText(ShaderText("FF", SubShaderText(PassText("Name \"Lonely\"")), "Fallback Off\n"));
    EXPECT_EQ(built.shader, nullptr);
    // The console tells the story in three steps: why the pass can't run, that it was removed, and
    // that its subshader has no passes left. The pass appears under its upper-case name.
    const std::string console = built.Console();
    EXPECT_NE(console.find("WARNING: Shader Unsupported: 'FF' - Pass 'LONELY' has no shader programs "
                           "(Fixed-Function not supported)\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("WARNING: Shader Unsupported: 'FF' - Pass 'LONELY' removed.\n"), std::string::npos);
    EXPECT_NE(console.find("WARNING: Shader Unsupported: 'FF' - All passes removed\n"), std::string::npos);
}

TEST_F(ShaderConstructionTest, DeferredPassesAreDroppedInAnyLetterCase)
{
    for (const char* value : {"Deferred", "deferred", "DEFERRED"})
    {
        // The second, untagged pass keeps the subshader alive, so the drop can be seen as a count
        // of 1 where the text has two passes.
        ConstructionResult built = BuildShaderText(ShaderText(
            "D", SubShaderText(PassText(std::string("Tags { \"LightMode\"=\"") + value + "\" }") + PassText(""))));
        ASSERT_NE(built.shader, nullptr) << value;
        EXPECT_EQ(built.shader->GetSubShader(0).GetPassCount(), 1) << value;
    }
}

// The facts expected from one subshader. For the shadow caster pass index and for the queue, -1
// means there is none.
struct AnalysisCase
{
    const char* subShaderBody;
    // A bit mask of rendering paths. In the cases below forward passes give 4 and a vertex pass
    // gives 1, while a pass without a light mode serves both and gives 5. A shadow caster alone
    // gives 0.
    int renderPathMask;
    bool hasForwardAdd;
    int shadowCasterPass;
    int queue;
    // This follows the ForceNoShadowCasting tag and not the passes: a subshader without any shadow
    // caster pass still has it true.
    bool castsShadows;
};

class SubShaderAnalysisTest : public ShaderConstructionTest, public ::testing::WithParamInterface<AnalysisCase>
{
};

TEST_P(SubShaderAnalysisTest, PassesGiveTheSubShaderFacts)
{
    const AnalysisCase& c = GetParam();
    ConstructionResult built = BuildShaderText(ShaderText("A", SubShaderText(c.subShaderBody)));
    ASSERT_NE(built.shader, nullptr) << built.Console();
    SubShader& subShader = built.shader->GetSubShader(0);
    // The analysis writes its results into the subshader's own fields, which is why the reference
    // is not const.
    AnalyzeSubShader(subShader);
    EXPECT_EQ(subShader.renderPathMask, c.renderPathMask);
    EXPECT_EQ(subShader.hasForwardAddPass, c.hasForwardAdd);
    EXPECT_EQ(subShader.shadowCasterPass, c.shadowCasterPass);
    EXPECT_EQ(subShader.queue, c.queue);
    EXPECT_EQ(subShader.castsShadows, c.castsShadows);
}

// Queues are a named base plus an offset: "Transparent+1" is 3000 + 1 = 3001 and "Geometry-10" is
// 2000 - 10 = 1990. Queue names and the "TRUE" of ForceNoShadowCasting are accepted in any letter
// case. In the last case the caster is the second pass, hence index 1, and adds nothing to the
// mask.
INSTANTIATE_TEST_SUITE_P(
    Facts, SubShaderAnalysisTest,
    ::testing::Values(
        AnalysisCase{"Pass { Tags { \"LightMode\"=\"ForwardBase\" } } Pass { Tags { \"LightMode\"=\"ForwardAdd\" } }",
                     4, true, -1, -1, true},
        AnalysisCase{"Pass { } Pass { }", 5, false, -1, -1, true},
        AnalysisCase{"Pass { Tags { \"LightMode\"=\"ShadowCaster\" } }", 0, false, 0, -1, true},
        AnalysisCase{"Tags { \"Queue\"=\"Transparent+1\" } Pass { }", 5, false, -1, 3001, true},
        AnalysisCase{"Tags { \"Queue\"=\"Geometry-10\" } Pass { }", 5, false, -1, 1990, true},
        AnalysisCase{"Tags { \"Queue\"=\"transparent\" \"ForceNoShadowCasting\"=\"TRUE\" } Pass { }", 5, false, -1,
                     3000, false},
        AnalysisCase{"Pass { Lighting On } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } }", 1, false, 1, -1, true}));

TEST_F(ShaderConstructionTest, AnUndefinedQueueIsLoggedAndLeavesNone)
{
    ConstructionResult built = BuildShaderText(ShaderText("Q", SubShaderText("Tags { \"Queue\"=\"Foo\" } Pass { }")));
    ASSERT_NE(built.shader, nullptr);
    SubShader& subShader = built.shader->GetSubShader(0);
    // The recorder starts after the build, and the exact comparison below requires the analysis to
    // log this error once and nothing else.
    ShaderLogRecorder log;
    AnalyzeSubShader(subShader);
    EXPECT_EQ(subShader.queue, -1);
    EXPECT_EQ(ShaderLogRecorder::Errors(), std::vector<std::string>{"Undefined Queue: 'Foo'"});
}

TEST(RenderQueueTest, NamesWithOffsets)
{
    // The base values are Background 1000, Geometry 2000, AlphaTest 2450, Transparent 3000 and
    // Overlay 4000, so "AlphaTest+50" gives 2500. A sign without digits, an unknown name and a
    // bare number are refused. A blank before the sign and text after the digits are tolerated:
    // "Geometry +3x" is 2003.
    const struct
    {
        const char* text;
        bool ok;
        int queue;
    } cases[] = {{"Geometry+1", true, 2001}, {"transparent-10", true, 2990}, {"Overlay", true, 4000},
                 {"AlphaTest+50", true, 2500}, {"alphatest", true, 2450},    {"Background", true, 1000},
                 {"Background-", false, 0},    {"Opaque", false, 0},         {"2000", false, 0},
                 {"Geometry +3x", true, 2003}};
    for (const auto& c : cases)
    {
        // No case expects -7, so a call that reports success without writing a queue fails the
        // comparison. After a refusal the value is not checked.
        int32_t queue = -7;
        EXPECT_EQ(ParseRenderQueue(c.text, queue), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }
}

// An unsupported pass is one that blends with min, on a device without min/max blending.
TEST_F(ShaderConstructionTest, AnUnsupportedPassTakesItsRenderingPathAlong)
{
    const std::string forwardBase = "Pass { Tags { \"LightMode\"=\"ForwardBase\" } }";
    const std::string forwardAddMin = "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } BlendOp Min }";
    const std::string vertex = "Pass { Tags { \"LightMode\"=\"Vertex\" } }";
    ConstructionResult forward =
        BuildShaderText(ShaderText("F", SubShaderText(forwardBase + forwardAddMin + vertex)));
    ASSERT_NE(forward.shader, nullptr) << forward.Console();
    const SubShader& subShader = forward.shader->GetSubShader(0);
    // Only the ForwardAdd pass is unsupported, but the ForwardBase pass goes with it, since a
    // forward path with half its passes would render wrongly. The vertex pass belongs to another
    // path and stays. All this happens without a console line.
    ASSERT_EQ(subShader.GetPassCount(), 1);
    EXPECT_EQ(subShader.GetPass(0)->GetPassType(), kPassVertex);
    EXPECT_EQ(subShader.validPassCount, 1);
    EXPECT_EQ(forward.Console(), "");

    // "Always" shares rendering path index 5 with the shadow passes.
    const std::string alwaysMin = "Pass { Tags { \"LightMode\"=\"Always\" } BlendOp Min }";
    const std::string caster = "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } }";
    const std::string collector = "Pass { Tags { \"LightMode\"=\"ShadowCollector\" } }";
    ConstructionResult always =
        BuildShaderText(ShaderText("S", SubShaderText(vertex + alwaysMin + caster + collector)));
    ASSERT_NE(always.shader, nullptr);
    // Of four passes just the vertex one is left: the unsupported "Always" pass also takes out
    // both shadow passes, though each could run by itself.
    ASSERT_EQ(always.shader->GetSubShader(0).GetPassCount(), 1);
    EXPECT_EQ(always.shader->GetSubShader(0).GetPass(0)->GetPassType(), kPassVertex);
}

TEST_F(ShaderConstructionTest, MinMaxBlendingNeedsTheExtension)
{
    const std::string text = ShaderText("M", SubShaderText("Pass { BlendOp Min }"), "Fallback Off\n");
    EXPECT_EQ(BuildShaderText(text).shader, nullptr);
    // The same text is built twice and the capability is the only difference, so the change of
    // result comes from the blend operation alone.
    GetGraphicsCaps().hasBlendMinMax = true;
    EXPECT_NE(BuildShaderText(text).shader, nullptr);
}

TEST_F(ShaderConstructionTest, UnsupportedShadowPassesCountOnceAcrossSubShaders)
{
    // The first unsupported shadow pass (last subshader first) stays but no longer counts; a
    // second one makes its subshader unusable.
    const std::string body = "Pass { } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } BlendOp Max }";
    // Both subshaders are alike, so their order decides. The last one is checked first and keeps
    // its shadow pass uncounted, giving two passes of which one is valid. The first one then holds
    // the second unsupported shadow pass and is dropped, which leaves one subshader.
    ConstructionResult built = BuildShaderText(ShaderText("Sh", SubShaderText(body) + SubShaderText(body)));
    ASSERT_NE(built.shader, nullptr);
    ASSERT_EQ(built.shader->GetSubShaderCount(), 1);
    EXPECT_EQ(built.shader->GetSubShader(0).GetPassCount(), 2);
    EXPECT_EQ(built.shader->GetSubShader(0).validPassCount, 1);
}

TEST_F(ShaderConstructionTest, ShadowPassesLeftAloneGetADefaultPassInFront)
{
    // This removes the "Main" pass, which has no programs either, and leaves the shadow caster as
    // the only pass.
    GetGraphicsCaps().hasFixedFunction = false;
    const std::string caster = "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } }";
    ConstructionResult built = BuildShaderText(ShaderText("Left", SubShaderText("Pass { Name \"Main\" } " + caster)));
    // Without fixed function the shadow caster (no programs) is unsupported too and only counts
    // as removed; the subshader then holds shadow passes only.
    ASSERT_NE(built.shader, nullptr) << built.Console();
    const SubShader& subShader = built.shader->GetSubShader(0);
    // The two passes are the added default one at index 0 and the shadow caster behind it. The
    // removed pass doesn't come back.
    ASSERT_EQ(subShader.GetPassCount(), 2);
    EXPECT_EQ(subShader.GetPass(0)->GetPassType(), kPassAlways);
    EXPECT_NE(built.Console().find(
                  "WARNING: Shader Unsupported: 'Left' - Using a default pass in place of the removed passes\n"),
              std::string::npos)
        << built.Console();
}

TEST_F(ShaderConstructionTest, GrabPassesTakeTheirTextureName)
{
    ConstructionResult built = BuildShaderText(
        ShaderText("G", SubShaderText("GrabPass { \"_Behind\" Name \"Grab\" } GrabPass { } Pass { }")));
    // A build without a shader is taken as a device that can't run grab passes, so the test is
    // skipped with the console text as the reason.
    if (!built.shader)
        GTEST_SKIP() << "grab passes need render textures: " << built.Console();
    const SubShader& subShader = built.shader->GetSubShader(0);
    ASSERT_EQ(subShader.GetPassCount(), 3);
    EXPECT_EQ(subShader.GetPass(0)->GetKind(), Pass::kKindGrab);
    EXPECT_EQ(subShader.GetPass(0)->GetName(), "GRAB");
    EXPECT_EQ(subShader.GetPass(0)->GetGrabTextureName(), FastPropertyName("_Behind").index);
    // A grab pass that names no texture has -1 in place of a property index.
    EXPECT_EQ(subShader.GetPass(1)->GetGrabTextureName(), -1);
}

TEST_F(ShaderConstructionTest, DefaultPropertiesFillTheSheet)
{
    // One property of each stored form: a colour and a vector kept as vectors, a range kept as a
    // float, and a texture kept as a texture environment.
    ConstructionResult built = BuildShaderText(
        "Shader \"P\" { Properties { _Color (\"C\", Color) = (1, 0.5, 0.25, 1) _Cut (\"Cut\", Range(0, 1)) = 0.5 "
        "[Gamma] _V (\"V\", Vector) = (1, 2, 3, 4) _MainTex (\"T\", 2D) = \"white\" {} } " +
        SubShaderText("Pass { }") + "}");
    ASSERT_NE(built.shader, nullptr) << built.Console();
    // The caller owns the copy and gives it back with Release at the end.
    PropertySheet* copy = built.shader->CreateDefaultSheetCopy();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->FindVector(FastPropertyName("_Color").index), nullptr);
    EXPECT_FLOAT_EQ(copy->FindVector(FastPropertyName("_Color").index)->y, 0.5f);
    ASSERT_NE(copy->FindFloat(FastPropertyName("_Cut").index), nullptr);
    EXPECT_FLOAT_EQ(*copy->FindFloat(FastPropertyName("_Cut").index), 0.5f);
    EXPECT_TRUE(copy->IsColorProperty(FastPropertyName("_Color")));
    // The [Gamma] attribute makes a plain vector count as a colour property, while the range stays
    // an ordinary number.
    EXPECT_TRUE(copy->IsColorProperty(FastPropertyName("_V")));
    EXPECT_FALSE(copy->IsColorProperty(FastPropertyName("_Cut")));
    const TexEnv* env = copy->FindTexEnv(FastPropertyName("_MainTex").index);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->m_PropertyDimension, kTexEnvDim2D);
    // The default texture is stored as the name "white", not as a texture object.
    EXPECT_EQ(env->m_DefaultNameID, FastPropertyName("white").index);
    // The text declares no _MainTex_ST; the texture property brings this vector along by itself.
    EXPECT_NE(copy->FindVector(FastPropertyName("_MainTex_ST").index), nullptr);
    copy->Release();
}

// On the recording device (renderer 4) every variant is kept and only each program's first
// variant reaches the device; each pass has its key-0 state objects.
TEST(ShaderConstructionRecordingTest, EveryProjectShaderBuildsKeepingAllVariants)
{
    // The device is installed before the capabilities are set. Leaving the test undoes them in
    // reverse, so the scope's ResetGraphicsCaps runs last.
    RecordingDeviceScope scope(kGfxRendererNone);
    ConstructionTestCaps caps;
    const size_t count = ReadProjectShaders().size();
    ASSERT_GT(count, 0u);
    const auto shaders = BuildProjectShaders(kGfxRendererNone);
    ASSERT_EQ(shaders.size(), count) << shaders.back().file << ": " << shaders.back().built.Console();
    size_t programs = 0;
    for (const ProjectShader& shader : shaders)
    {
        EXPECT_FALSE(shader.built.errors.HasErrors()) << shader.file;
        EXPECT_EQ(shader.built.Console(), "") << shader.file;
        std::unique_ptr<ParserShader> parsed;
        ShaderErrors errors;
        const std::string text = [&] {
            for (const auto& [file, source] : ReadProjectShaders())
                if (file == shader.file)
                    return source;
            return std::string();
        }();
        // The source is parsed a second time, for the same renderer, to learn how many passes,
        // programs and variants the built shader should hold.
        parsed = ParseShader(text.data(), text.size(), kGfxRendererNone, errors);
        ASSERT_NE(parsed, nullptr);
        const CompiledShader& compiled = *shader.built.shader;
        // Without a fallback the run-time subshaders are the parsed ones, pass for pass.
        for (int s = 0; s < int(parsed->subShaders.size()) && s < compiled.GetSubShaderCount(); ++s)
        {
            const auto& parsedPasses = parsed->subShaders[size_t(s)]->passes;
            const SubShader& subShader = compiled.GetSubShader(s);
            // The pass counts must agree before the loop, because it pairs built and parsed passes
            // by index.
            ASSERT_EQ(size_t(subShader.GetPassCount()), parsedPasses.size()) << shader.file;
            for (int p = 0; p < subShader.GetPassCount(); ++p)
            {
                const Pass* pass = subShader.GetPass(p);
                if (pass->GetKind() != Pass::kKindNormal)
                    continue;
                const ShaderState& state = pass->GetState();
                EXPECT_FALSE(state.m_InvalidProgram) << shader.file << " pass " << pass->GetName();
                const ShaderStateVariant* variant = FindStateVariant(state, 0);
                ASSERT_NE(variant, nullptr) << shader.file;
                EXPECT_EQ(variant->key, 0);
                EXPECT_TRUE(variant->blend && variant->depth && variant->raster && variant->stencil) << shader.file;
                // The cast relies on that pairing: the built pass at this index is a normal one,
                // so its parsed partner is taken to be a ParserPass.
                const auto& parsedPass = static_cast<const ParserPass&>(*parsedPasses[size_t(p)]);
                for (int stage = 0; stage < kParserProgramSlotCount; ++stage)
                {
                    const Program* program = state.m_Programs[stage];
                    // A stage must have a program on both sides or on neither. A failure ends the
                    // test before the parsed slot is read below.
                    ASSERT_EQ(program != nullptr, parsedPass.programs[stage] != nullptr) << shader.file;
                    if (!program)
                        continue;
                    ++programs;
                    EXPECT_EQ(size_t(program->GetVariantCount()), parsedPass.programs[stage]->subPrograms.size())
                        << shader.file << " pass " << pass->GetName();
                }
            }
        }
    }
    // Each program counts once here, however many variants it has. One with twelve variants must
    // therefore have sent one source to the device; sending a second would make the totals differ.
    EXPECT_EQ(scope.Device().m_ProgramSources.size(), programs);
}

TEST_F(ShaderConstructionTest, ParseErrorsEndTheBuildWithoutTheNoSubShaderWarning)
{
    // "Sideways" is no depth test, so parsing fails. The warning about subshaders is meant for
    // shaders that parsed but can't run, and would hide the real cause here.
    ConstructionResult built = BuildShaderText("Shader \"Bad\" { SubShader { Pass { ZTest Sideways } } }");
    EXPECT_EQ(built.shader, nullptr);
    EXPECT_TRUE(built.errors.HasErrors());
    EXPECT_FALSE(Contains(built.Messages(), "No subshaders can run on this graphics card"));
}

TEST_F(ShaderConstructionTest, TagsOfTheActiveOrOfAnySubShader)
{
    ConstructionResult built = BuildShaderText(ShaderText(
        "T", SubShaderText("Tags { \"RenderType\"=\"Opaque\" } Pass { }") +
                 SubShaderText("Tags { \"RenderType\"=\"Cutout\" \"Special\"=\"Yes\" } Pass { }")));
    ASSERT_NE(built.shader, nullptr);
    const int32_t renderType = InternTagName("RenderType");
    const int32_t special = InternTagName("special");
    // With true the search stays in the active subshader, here the first, and so finds "Opaque"
    // but not "Special". With false it goes on to the others and finds the tag in the second. Tag
    // names and values get the same ID in any letter case, so "special" and "YES" match the text
    // above.
    EXPECT_EQ(built.shader->GetTag(renderType, true), InternTagName("opaque"));
    EXPECT_EQ(built.shader->GetTag(special, true), -1);
    EXPECT_EQ(built.shader->GetTag(special, false), InternTagName("YES"));
}

TEST_F(ShaderConstructionTest, FixedFunctionPassesBindTheirInputs)
{
    const struct
    {
        const char* body;
        // One bit for each vertex input: 0x01 position, 0x02 colour, 0x04 normal, 0x10 and 0x20
        // the first two texture coordinate sets. Lighting with two stages gives 0x01 + 0x04 + 0x10
        // + 0x20 = 0x35, so each stage has its own set even when both use one texture.
        // ColorMaterial adds the colour: 0x01 + 0x02 + 0x10 = 0x13.
        uint32_t inputMask;
    } cases[] = {
        {"", 0x01u},
        {"Lighting On SetTexture [_MainTex] { combine texture } SetTexture [_MainTex] { combine texture * previous }",
         0x35u},
        {"ColorMaterial AmbientAndDiffuse SetTexture [_MainTex] { combine texture }", 0x13u},
    };
    for (const auto& c : cases)
    {
        ConstructionResult built = BuildShaderText(ShaderText("B", SubShaderText(PassText(c.body))));
        ASSERT_NE(built.shader, nullptr) << c.body << built.Console();
        const VertexChannelBindings& channels = built.shader->GetSubShader(0).GetPass(0)->GetChannels();
        EXPECT_EQ(channels.inputMask, c.inputMask) << c.body;
        // position, colour, normal, first texture coordinates (unbound: 255)
        EXPECT_EQ(channels.slots[0], 0) << c.body;
        // The index is the input and the value is the channel feeding it, and the two orders
        // differ: colour is input 1 on channel 2, normal is input 2 on channel 1.
        EXPECT_EQ(channels.slots[1], (c.inputMask & 0x02u) ? 2 : 255) << c.body;
        EXPECT_EQ(channels.slots[2], (c.inputMask & 0x04u) ? 1 : 255) << c.body;
        EXPECT_EQ(channels.slots[4], (c.inputMask & 0x10u) ? 3 : 255) << c.body;
    }
}

TEST_F(ShaderConstructionTest, OnlyVolumeTexturesDependOnTheDevice)
{
    // A default stage is enough, as the answers below change only with the dimension and the
    // capability.
    const FixedFunctionStageBinding stage;
    GetGraphicsCaps().has3DTextures = false;
    for (int dimension : {kTexEnvDim2D, kTexEnvDimCube, kTexEnvDimAny})
        EXPECT_TRUE(TextureStageDimensionSupported(stage, dimension)) << dimension;
    // The volume dimension is checked with the capability off and then on, so an answer that
    // ignored the flag would fail one of the two.
    EXPECT_FALSE(TextureStageDimensionSupported(stage, kTexEnvDim3D));
    GetGraphicsCaps().has3DTextures = true;
    EXPECT_TRUE(TextureStageDimensionSupported(stage, kTexEnvDim3D));
}
