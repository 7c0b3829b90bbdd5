// Shaders at run time: which variant a program picks for the current keywords, how a pass's
// stages agree when a variant cannot run, the load step of a compiled shader (active subshader,
// paths, shader-level tags, hashes) and grab passes.
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/tests/RenderTextureTestSupport.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/GrabPass.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderProgramTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace ShaderLab;

namespace
{
// A program of variants, in order; each text names whether the device can run it ("BAD").
Program* MakeProgram(int stage, const std::vector<std::pair<std::string, ShaderKeywordSet>>& variants)
{
    // The program is told its variant count up front. Variants are then added in list order, so
    // index i in a test's list is also index i for GetSubProgram and GetKeywordSet.
    Program* program = ORVEX_NEW(Program, kMemShader, int(variants.size()), stage);
    for (const auto& [source, keywords] : variants)
    {
        SubProgram* subProgram = ORVEX_NEW(SubProgram, kMemShader, source, nullptr);
        subProgram->SetKeywords(keywords);
        program->AddSubProgram(subProgram);
    }
    return program;
}

// The keyword words in use cover every registered keyword while a test runs.
class KeywordWordsScope
{
public:
    // The whole keyword state is saved before the word count changes, and the destructor writes
    // all of it back, so keywords a test alters do not leak into the next one either.
    KeywordWordsScope() : m_Saved(GetGlobalShaderState().keywords) { GetGlobalShaderState().keywords.wordCount = 4; }
    ~KeywordWordsScope() { GetGlobalShaderState().keywords = m_Saved; }

private:
    ShaderKeywordState m_Saved;
};

// ---- variants ----

struct VariantCase
{
    const char* name;
    std::vector<std::vector<const char*>> variants;
    std::vector<const char*> wanted;
    // Index into variants of the one that has to be chosen.
    int expected;
};

class ShaderVariantTest : public testing::TestWithParam<VariantCase>
{
protected:
    RuntimeTestDevice m_Device;
    KeywordWordsScope m_Words;
};

// Each variant uses a text the device can run, so the keyword sets alone decide the choice. The
// call must hand back both the chosen variant and, through found, that variant's own keyword set,
// which can differ from the wanted one.
TEST_P(ShaderVariantTest, TheBestScoringVariantWinsAndTheFirstOfEqualScores)
{
    const VariantCase& c = GetParam();
    std::vector<std::pair<std::string, ShaderKeywordSet>> variants;
    for (const auto& names : c.variants)
    {
        ShaderKeywordSet set;
        for (const char* name : names)
            set.Enable(ShaderKeyword::Create(name));
        variants.emplace_back("!!GLES3\n", set);
    }
    ProgramRef program(MakeProgram(kShaderVertex, variants));
    ShaderKeywordSet wanted;
    for (const char* name : c.wanted)
        wanted.Enable(ShaderKeyword::Create(name));
    ShaderKeywordSet found;
    // Starts at a value other than success, so the check for 0 below proves that the call wrote
    // it.
    int32_t status = -1;
    SubProgram* chosen = program->GetMatchingSubProgram(wanted, found, status);
    EXPECT_EQ(status, 0);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen, program->GetSubProgram(c.expected));
    EXPECT_EQ(found, program->GetKeywordSet(c.expected));
}

// Taking the case names at their word, a shared keyword adds 1 and an extra one costs 16. The
// scores are then 0 against 1 (index 1 wins), 0 against -16 (index 0), -16 against -16 (a tie, so
// index 0) and 1 against 2 (index 1).
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderVariantTest,
    testing::Values(VariantCase{"SharedBitCountsOne", {{}, {"FOG_LINEAR"}}, {"FOG_LINEAR", "LIGHTMAP_ON"}, 1},
                    VariantCase{"ExtraBitCostsSixteen", {{}, {"FOG_LINEAR"}}, {}, 0},
                    VariantCase{"EqualScoresTakeTheFirst", {{"VARIANT_A"}, {"VARIANT_B"}}, {}, 0},
                    VariantCase{"ExactMatchBeatsSubset", {{"FOG_LINEAR"}, {"FOG_LINEAR", "LIGHTMAP_ON"}},
                                {"FOG_LINEAR", "LIGHTMAP_ON"}, 1}),
    [](const testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.name); });

// The scoring counter is what tells a cached answer from a fresh one: it reaches 1 on the first
// selection and must still be 1 after the second. The cached answer has to fill in the found set
// as well as return the same variant.
TEST(ShaderVariantCacheTest, ARepeatedSelectionIsACacheHitWithoutScoring)
{
    RuntimeTestDevice device;
    KeywordWordsScope words;
    ProgramRef program(MakeProgram(kShaderVertex, {{"!!GLES3\n", {}}, {"!!GLES3\n", Keywords({"FOG_LINEAR"})}}));
    const ShaderKeywordSet wanted = Keywords({"FOG_LINEAR"});
    ShaderKeywordSet found;
    int32_t status = 0;
    SubProgram* first = program->GetMatchingSubProgram(wanted, found, status);
    EXPECT_EQ(program->GetScoringCount(), 1u);
    ShaderKeywordSet again;
    EXPECT_EQ(program->GetMatchingSubProgram(wanted, again, status), first);
    EXPECT_EQ(program->GetScoringCount(), 1u);
    EXPECT_EQ(again, found);
    // A program without variants and without a pass value answers none, before the cache.
    ProgramRef empty(MakeProgram(kShaderVertex, {}));
    EXPECT_EQ(empty->GetMatchingSubProgram(wanted, found, status), nullptr);
    EXPECT_EQ(found, wanted);
}

// Nothing is wanted, so the plain variant wins at first even though the fog variant would run. Its
// failure is reported as status 2 along with the failing variant itself, not null. The second call
// then has only the fog variant left to choose and takes it, although fog was not asked for.
TEST(ShaderVariantCacheTest, AFailingVariantBecomesUnsupportedAndTheNextSelectionSkipsIt)
{
    RuntimeTestDevice device;
    KeywordWordsScope words;
    const ShaderKeywordSet fog = Keywords({"FOG_LINEAR"});
    ProgramRef program(MakeProgram(kShaderVertex, {{"!!GLES3 BAD\n", {}}, {"!!GLES3\n", fog}}));
    ShaderKeywordSet found;
    int32_t status = 0;
    EXPECT_EQ(program->GetMatchingSubProgram({}, found, status), program->GetSubProgram(0));
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(program->HasChangedVariants());
    ASSERT_EQ(program->GetUnsupportedKeywordSets().size(), 1u); // wanted and found are both {}
    EXPECT_EQ(program->GetUnsupportedKeywordSets()[0], ShaderKeywordSet());

    EXPECT_EQ(program->GetMatchingSubProgram({}, found, status), program->GetSubProgram(1));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(found, fog);
    EXPECT_EQ(program->GetScoringCount(), 2u); // the failure was not remembered
}

// ---- selection ----

class ShaderSelectionTest : public testing::Test
{
protected:
    // Static because the fallback holds a plain function pointer, which cannot carry the fixture.
    // It notes the flag of each request, so the tests can check both how many requests came and of
    // which kind.
    static void Queue(Shader*, bool forRecheck) { s_Queued.push_back(forRecheck); }

    void SetUp() override
    {
        // The list is static and outlives each fixture object, so entries from the previous test
        // have to be dropped here.
        s_Queued.clear();
        m_Fallback.queueShader = &Queue;
    }
    // The fallback is a member of the fixture, so its address must be withdrawn before the fixture
    // is destroyed.
    void TearDown() override { SetErrorShaderFallback(nullptr); }

    // Builds the project's own error shader and installs it as the fallback. The fallback keeps
    // only a raw pointer to the compiled form, so m_Error must hold the result for as long as the
    // fallback is installed. If the file is not found, the text stays empty and the assertion on
    // the built shader stops the function.
    void UseErrorShader()
    {
        std::string text;
        for (const auto& [file, source] : ReadProjectShaders())
            if (file == "Internal-ErrorShader.shader")
                text = source;
        m_Error = BuildShaderText(text, nullptr, kGfxRendererGLES30);
        ASSERT_TRUE(m_Error.shader) << m_Error.Console();
        m_Fallback.compiled = m_Error.shader.get();
        SetErrorShaderFallback(&m_Fallback);
    }
    // Gives the variant that the error shader's first pass holds for a stage, or null if that pass
    // has no program there. Tests that compare against it also check the vertex result for null,
    // since two nulls would compare equal. Call it only after UseErrorShader.
    SubProgram* ErrorProgram(int stage)
    {
        Program* program = m_Error.shader->GetActiveSubShader().GetPass(0)->GetState().m_Programs[stage];
        return program ? program->GetSubProgram(0) : nullptr;
    }
    void Attach(int stage, Program* program)
    {
        AttachProgram(m_State, stage, program);
        // Drops the creation reference once the state has the program. From then on the state
        // keeps it alive, and the tests can still read it through m_Programs.
        program->Release();
    }

    static std::vector<bool> s_Queued;
    RuntimeTestDevice m_Device;
    KeywordWordsScope m_Words;
    ErrorShaderFallback m_Fallback;
    ConstructionResult m_Error;
    ShaderState m_State;
    // One slot per stage, filled by SelectSubPrograms; null means that the stage runs no program.
    SubProgram* m_Out[kShaderStateProgramSlots] = {};
};
std::vector<bool> ShaderSelectionTest::s_Queued;

// The vertex stage first picks its plain variant, which cannot run. That keyword set is then
// removed from the fragment stage too, although the fragment's plain variant is fine, because both
// stages have to run with matching sets. Each program goes from two variants to one, and both end
// on fog.
TEST_F(ShaderSelectionTest, AVertexVariantThatCannotRunTakesItsSetsOutOfEveryStage)
{
    const ShaderKeywordSet fog = Keywords({"FOG_LINEAR"});
    Attach(kShaderVertex, MakeProgram(kShaderVertex, {{"!!GLES3 BAD\n", {}}, {"!!GLES3\n", fog}}));
    Attach(kShaderFragment, MakeProgram(kShaderFragment, {{"!!GLES3\n", {}}, {"!!GLES3\n", fog}}));
    SelectSubPrograms(m_State, nullptr, GetGlobalShaderState(), m_Out);
    ASSERT_NE(m_Out[kShaderVertex], nullptr);
    EXPECT_EQ(m_Out[kShaderVertex]->GetKeywords(), fog);
    ASSERT_NE(m_Out[kShaderFragment], nullptr);
    EXPECT_EQ(m_Out[kShaderFragment]->GetKeywords(), fog);
    for (int stage : {int(kShaderVertex), int(kShaderFragment)})
    {
        EXPECT_EQ(m_State.m_Programs[stage]->GetVariantCount(), 1) << stage;
        EXPECT_EQ(m_State.m_Programs[stage]->GetKeywordSet(0), fog) << stage;
    }
    EXPECT_FALSE(m_State.m_InvalidProgram);
    // A usable pair was still found, so neither the error shader nor a recheck is needed.
    EXPECT_TRUE(s_Queued.empty());
}

TEST_F(ShaderSelectionTest, TenUnusableVariantsInARowGiveTheErrorShaderAndARecheck)
{
    UseErrorShader();
    std::vector<std::pair<std::string, ShaderKeywordSet>> variants;
    // Each variant has a keyword of its own and a text that cannot run, so every selection fails
    // and moves on to another. Twelve is more than the limit of ten, which shows that the search
    // stops at the limit and not because it ran out of variants.
    for (int i = 0; i < 12; ++i)
        variants.emplace_back("!!GLES3 BAD\n", Keywords({("SELECTION_BAD_" + std::to_string(i)).c_str()}));
    Attach(kShaderVertex, MakeProgram(kShaderVertex, variants));
    SelectSubPrograms(m_State, nullptr, GetGlobalShaderState(), m_Out);
    EXPECT_EQ(m_Out[kShaderVertex], ErrorProgram(kShaderVertex));
    EXPECT_NE(m_Out[kShaderVertex], nullptr);
    EXPECT_EQ(m_Out[kShaderFragment], ErrorProgram(kShaderFragment));
    // A single request, with the recheck flag set, however many variants failed on the way.
    EXPECT_EQ(s_Queued, std::vector<bool>{true});
    // Ten tries used ten variants; the two left were never compiled.
    EXPECT_EQ(m_Device.m_Created, 10 + 1); // and the error shader's one compile
}

// Here no variant fails to compile; the combination of stages is what cannot be used. The error
// shader takes over as before, but the queued request carries false, which sets this case apart
// from the one where the tries ran out.
TEST_F(ShaderSelectionTest, AGLSLFragmentWithoutAVertexProgramGivesTheErrorShader)
{
    UseErrorShader();
    Attach(kShaderFragment, MakeProgram(kShaderFragment, {{"!!GLES3 GLSL\n", {}}}));
    SelectSubPrograms(m_State, nullptr, GetGlobalShaderState(), m_Out);
    EXPECT_EQ(m_Out[kShaderVertex], ErrorProgram(kShaderVertex));
    EXPECT_NE(m_Out[kShaderVertex], nullptr);
    EXPECT_EQ(s_Queued, std::vector<bool>{false});
}

// A state with no program in any stage is valid and must not be mistaken for a failure. The error
// shader is installed on purpose: if selection fell back to it, the slots would hold its programs
// and not null.
TEST_F(ShaderSelectionTest, AFixedFunctionPassSelectsSixNulls)
{
    UseErrorShader();
    for (SubProgram*& out : m_Out)
        out = reinterpret_cast<SubProgram*>(&m_State); // must be overwritten
    SelectSubPrograms(m_State, nullptr, GetGlobalShaderState(), m_Out);
    for (SubProgram* out : m_Out)
        EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(s_Queued.empty());
}

// The switch is global, so it has to be turned on again before the second apply and for later
// tests. While it is off, the device gets the reference alone, cut from 7.9 to the integer 7. Once
// it is on, a full stencil state is set and the count of lone references stays at 1.
TEST_F(ShaderSelectionTest, WithPassStencilStateOffOnlyTheReferenceReachesTheDevice)
{
    m_State.m_StencilRef.val = 7.9f;
    // Makes the state variant for hash 0, the hash that both calls to ApplyShaderState below pass
    // in.
    CreateStateVariant(m_State, 0, nullptr, GetGlobalShaderState());
    PassStencilStateEnabled = false;
    ApplyShaderState(m_State, 0, nullptr, GetGlobalShaderState(), nullptr);
    PassStencilStateEnabled = true;
    EXPECT_EQ(m_Device.m_StencilStates, 0);
    EXPECT_EQ(m_Device.m_StencilRefsOnly, std::vector<int32_t>{7});
    ApplyShaderState(m_State, 0, nullptr, GetGlobalShaderState(), nullptr);
    EXPECT_EQ(m_Device.m_StencilStates, 1);
    EXPECT_EQ(m_Device.m_StencilRefsOnly.size(), 1u);
}

// A device recording a display list: the fixed state's property-bound values reach it unresolved,
// through the render-state helpers, so the list looks them up again each time it plays.
class ListRecordingDevice : public RuntimeTestDevice
{
public:
    // Switches the flag that decides whether the render-state helpers call the Record functions
    // below or resolve the values and call the plain setters.
    void SetListRecording(bool on) { m_IsRecording = on ? 1 : 0; }
    void RecordSetBlendState(const DeviceBlendState*, const FloatVal& alphaRef, const MaterialPropertyBlock*,
                             const PropertySheet*) override
    {
        m_RecordedAlphaRef.push_back(alphaRef.ref);
    }
    void RecordSetMaterial(const VectorVal& ambient, const VectorVal&, const VectorVal&, const VectorVal&,
                           const FloatVal& shininess, const MaterialPropertyBlock*,
                           const PropertySheet*) override
    {
        m_RecordedMaterials.push_back({ambient.val[0].ref, shininess.ref});
    }
    void RecordSetColor(const VectorVal& color, const MaterialPropertyBlock*, const PropertySheet*) override
    {
        m_RecordedColors.push_back(color.val[0].ref);
    }
    void RecordEnableFog(int32_t mode, const FloatVal& density, const FloatVal&, const FloatVal&,
                         const VectorVal&, const MaterialPropertyBlock*, const PropertySheet*) override
    {
        m_RecordedFog.push_back({mode, density.ref});
    }
    // The direct setters are counted and then passed on to the base device, so its own bookkeeping
    // still works. While the device records, these counts must not move.
    void SetColor(const float color[4]) override
    {
        ++m_ResolvedColors;
        RuntimeTestDevice::SetColor(color);
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        ++m_ResolvedBlends;
        RuntimeTestDevice::SetBlendState(state, alphaRef);
    }

    // These lists keep property name indices, not values: an index arriving here shows that the
    // binding was passed on without being looked up. For vectors only the first component's index
    // is kept.
    std::vector<int32_t> m_RecordedAlphaRef;
    std::vector<std::pair<int32_t, int32_t>> m_RecordedMaterials;
    std::vector<int32_t> m_RecordedColors;
    std::vector<std::pair<int32_t, int32_t>> m_RecordedFog;
    int m_ResolvedColors = 0;
    int m_ResolvedBlends = 0;
};

TEST(ShaderStateRecordingTest, ARecordingDeviceGetsTheFixedStateUnresolved)
{
    ListRecordingDevice device;
    ShaderState state;
    // Putting a name's index in a value's ref field binds the value to that property. The three
    // names differ, so a binding that reached the wrong call would show up in the comparisons
    // below.
    const int32_t tint = FastPropertyName("_ListTint").index;
    const int32_t cutoff = FastPropertyName("_ListCutoff").index;
    const int32_t density = FastPropertyName("_ListFogDensity").index;
    state.m_Color.val[0].ref = tint;
    state.m_AlphaRef.ref = cutoff;
    state.m_Lighting = true;
    state.m_Ambient.val[0].ref = tint;
    state.m_Shininess.ref = cutoff;
    state.m_FogMode = 2;
    state.m_FogDensity.ref = density;
    CreateStateVariant(state, 0, nullptr, GetGlobalShaderState());

    // Recording is on for just this one apply. The same state and hash are applied again
    // afterwards with it off, so the flag is the only difference between the two results.
    device.SetListRecording(true);
    ApplyShaderState(state, 0, nullptr, GetGlobalShaderState(), nullptr);
    device.SetListRecording(false);
    EXPECT_EQ(device.m_RecordedColors, std::vector<int32_t>{tint});
    EXPECT_EQ(device.m_RecordedAlphaRef, std::vector<int32_t>{cutoff});
    EXPECT_EQ(device.m_RecordedMaterials, (std::vector<std::pair<int32_t, int32_t>>{{tint, cutoff}}));
    EXPECT_EQ(device.m_RecordedFog, (std::vector<std::pair<int32_t, int32_t>>{{2, density}}));
    EXPECT_EQ(device.m_ResolvedColors, 0);
    EXPECT_EQ(device.m_ResolvedBlends, 0);

    // Drawing directly resolves them.
    ApplyShaderState(state, 0, nullptr, GetGlobalShaderState(), nullptr);
    EXPECT_EQ(device.m_ResolvedColors, 1);
    EXPECT_EQ(device.m_ResolvedBlends, 1);
    // The count is still the one from the recorded apply, so the direct apply recorded nothing
    // more.
    EXPECT_EQ(device.m_RecordedColors.size(), 1u);
}

// ---- compiled shader ----

class LogErrors
{
public:
    // The list is put in place before the callback that writes to it, and the destructor undoes
    // this in the opposite order. The callback therefore never runs without a target.
    LogErrors()
    {
        s_Errors = &m_Errors;
        SetLogCallback(&Record, false);
    }
    ~LogErrors()
    {
        SetLogCallback(nullptr, false);
        s_Errors = nullptr;
    }
    std::vector<std::string> m_Errors;

private:
    static void Record(const std::string& message, const std::string&, int logType)
    {
        if (s_Errors && logType == kLogTypeError)
            s_Errors->push_back(message);
    }
    // The callback has no argument for an owner, so the current list is reached through this
    // static. Only one LogErrors can be in use at a time.
    static std::vector<std::string>* s_Errors;
};
std::vector<std::string>* LogErrors::s_Errors = nullptr;

ConstructionResult Build(const std::string& subShaders)
{
    return BuildShaderText("Shader \"Test/Runtime\" {\n" + subShaders + "\n}\n");
}

// Makes a subshader with a single pass. The tests vary its LOD, the pass's LightMode, which
// decides the render paths it serves, and the subshader's own tags.
std::string SubShaderText(int lod, const char* lightMode, const char* tags = "")
{
    return "SubShader { LOD " + std::to_string(lod) + " Tags { " + tags + " } Pass { Tags { \"LightMode\"=\"" +
           lightMode + "\" } } }\n";
}

struct LodCase
{
    int32_t maximumLOD;
    int32_t active;
};

class CompiledShaderLodTest : public testing::TestWithParam<LodCase>
{
};

TEST_P(CompiledShaderLodTest, TheFirstSubShaderUnderTheLimitIsActive)
{
    ConstructionTestCaps caps;
    ConstructionTestDevice device;
    ConstructionResult built = Build(SubShaderText(300, "Always") + SubShaderText(100, "Always"));
    ASSERT_TRUE(built.shader) << built.Console();
    // The limit has to be set before PostLoad, because that is the step which picks the active
    // subshader.
    built.shader->SetMaximumLOD(GetParam().maximumLOD);
    built.shader->PostLoad();
    EXPECT_EQ(built.shader->GetActiveSubShaderIndex(), GetParam().active);
}

// The subshaders have LOD 300 and 100. A limit of 200 rules out the first and gives index 1; -1
// means no limit and gives 0; 300 gives 0 because the limit is inclusive; under 50 neither fits,
// and index 0 is used all the same.
INSTANTIATE_TEST_SUITE_P(Limits, CompiledShaderLodTest,
                         testing::Values(LodCase{200, 1}, LodCase{-1, 0}, LodCase{300, 0}, LodCase{50, 0}));

struct PathCase
{
    const char* first;
    const char* second;
    // Expected subshader index for the vertex-lit path and for the forward path; -1 means that the
    // path has none.
    int32_t path0, path2;
};

class CompiledShaderPathTest : public testing::TestWithParam<PathCase>
{
};

TEST_P(CompiledShaderPathTest, EachPathTakesItsFirstSubShaderUnlessALowerPathChoseAnEarlierOne)
{
    ConstructionTestCaps caps;
    ConstructionTestDevice device;
    const PathCase& c = GetParam();
    ConstructionResult built = Build(SubShaderText(100, c.first) + SubShaderText(100, c.second));
    ASSERT_TRUE(built.shader) << built.Console();
    built.shader->PostLoad();
    EXPECT_EQ(built.shader->GetPathSubShader(kRenderPathVertexLit), c.path0);
    EXPECT_EQ(built.shader->GetPathSubShader(kRenderPathForward), c.path2);
    EXPECT_EQ(built.shader->GetActiveSubShaderIndex(), 0);
    EXPECT_TRUE(built.shader->HasLitPass());
}

// In the first case the forward path finds subshader 0 and the vertex-lit path finds 1, and both
// stand. In the second the vertex-lit path, which is the lower one, already has subshader 0, so
// the forward path may not take the later subshader 1 and gets -1.
INSTANTIATE_TEST_SUITE_P(Masks, CompiledShaderPathTest,
                         testing::Values(PathCase{"ForwardBase", "Vertex", 1, 0}, // masks 4 then 1
                                         PathCase{"Vertex", "ForwardBase", 0, -1}));

struct TagCase
{
    const char* tags;
    int32_t queue;
    // 0 when the tag is absent, 1 for "True" and 2 for "LodFading".
    int32_t batching;
    bool ignoreProjector;
    const char* error; // logged, or empty
};

class CompiledShaderTagTest : public testing::TestWithParam<TagCase>
{
};

TEST_P(CompiledShaderTagTest, TheActiveSubShaderTagsSetQueueBatchingAndProjector)
{
    ConstructionTestCaps caps;
    ConstructionTestDevice device;
    const TagCase& c = GetParam();
    ConstructionResult built = Build(SubShaderText(100, "Always", c.tags));
    ASSERT_TRUE(built.shader) << built.Console();
    // Created after the build, so that only messages logged by PostLoad are counted.
    LogErrors log;
    built.shader->PostLoad();
    EXPECT_EQ(built.shader->GetRenderQueue(), c.queue);
    EXPECT_EQ(built.shader->GetSubShaderQueue(0), c.queue);
    EXPECT_EQ(built.shader->GetBatchingMode(), c.batching);
    EXPECT_EQ(built.shader->GetIgnoreProjector(), c.ignoreProjector);
    if (*c.error)
        EXPECT_NE(std::find(log.m_Errors.begin(), log.m_Errors.end(), c.error), log.m_Errors.end());
    else
        EXPECT_TRUE(log.m_Errors.empty());
}

// AlphaTest stands for 2450, so "AlphaTest+50" gives 2500, and the lower-case spelling shows that
// case does not matter. A name that cannot be resolved logs an error and leaves the queue at 2000,
// the same value as with no tag.
INSTANTIATE_TEST_SUITE_P(
    Tags, CompiledShaderTagTest,
    testing::Values(TagCase{"", 2000, 0, false, ""}, TagCase{"\"Queue\"=\"AlphaTest+50\"", 2500, 0, false, ""},
                    TagCase{"\"Queue\"=\"alphatest\"", 2450, 0, false, ""},
                    TagCase{"\"Queue\"=\"Background-\"", 2000, 0, false, "Undefined Queue: 'Background-'"},
                    TagCase{"\"DisableBatching\"=\"True\"", 2000, 1, false, ""},
                    TagCase{"\"DisableBatching\"=\"LodFading\"", 2000, 2, false, ""},
                    TagCase{"\"IgnoreProjector\"=\"true\"", 2000, 0, true, ""}));

TEST(CompiledShaderHashTest, NoStatePropertyGivesHashZeroAndPropertiesHashTheirValues)
{
    ConstructionTestCaps caps;
    ConstructionTestDevice device;
    ConstructionResult plain = Build(SubShaderText(100, "Always"));
    ASSERT_TRUE(plain.shader);
    EXPECT_EQ(plain.shader->ComputeStateHash(nullptr, GetGlobalShaderState()), 0);

    ConstructionResult blended = BuildShaderText(
        "Shader \"Test/Blend\" { Properties { _Src (\"Src\", Float) = 5 } SubShader { Pass { Blend [_Src] Zero } } }");
    ASSERT_TRUE(blended.shader) << blended.Console();
    ASSERT_EQ(blended.shader->GetStatePropertyIDs().size(), 1u);
    // Two separate sheets with the same defaults must hash alike, which shows that the hash
    // depends on the values and not on which sheet holds them. Changing _Src from 5 to 1 in one of
    // them must then change its hash.
    PropertySheet* a = blended.shader->CreateDefaultSheetCopy();
    PropertySheet* b = blended.shader->CreateDefaultSheetCopy();
    const int32_t hashA = blended.shader->ComputeStateHash(a, GetGlobalShaderState());
    EXPECT_NE(hashA, 0);
    EXPECT_EQ(blended.shader->ComputeStateHash(b, GetGlobalShaderState()), hashA);
    b->SetFloat(FastPropertyName("_Src"), 1.0f);
    const int32_t hashB = blended.shader->ComputeStateHash(b, GetGlobalShaderState());
    EXPECT_NE(hashB, hashA);
    // Preparing a hash makes that variant in every pass.
    blended.shader->PrepareStates(hashB, b, GetGlobalShaderState());
    const ShaderState& state = blended.shader->GetSubShader(0).GetPass(0)->GetState();
    // The key is compared as well, to be sure that the variant found is the one made for this hash
    // and not another.
    EXPECT_EQ(FindStateVariant(state, hashB)->key, hashB);
    a->Release();
    b->Release();
}

// Both subshaders come from the same text, so their passes differ only in identity, and that alone
// must change the hash. The first comparison repeats the call with equal input, without which the
// two inequality checks would say little.
TEST(CompiledShaderHashTest, TheShadowCasterHashTellsPassesAndKeywordsApart)
{
    ConstructionTestCaps caps;
    ConstructionTestDevice device;
    ConstructionResult built = Build(SubShaderText(100, "ShadowCaster") + SubShaderText(100, "ShadowCaster"));
    ASSERT_TRUE(built.shader);
    const Pass& first = *built.shader->GetSubShader(0).GetPass(0);
    const Pass& second = *built.shader->GetSubShader(1).GetPass(0);
    const GlobalShaderState& global = GetGlobalShaderState();
    const int32_t a = built.shader->ComputeShadowCasterHash(first, {}, nullptr, global);
    EXPECT_EQ(built.shader->ComputeShadowCasterHash(first, {}, nullptr, global), a);
    EXPECT_NE(built.shader->ComputeShadowCasterHash(second, {}, nullptr, global), a);
    EXPECT_NE(built.shader->ComputeShadowCasterHash(first, Keywords({"FOG_LINEAR"}), nullptr, global), a);
}

// ---- grabs ----

bool s_GrabCamera = true;
// Stands in for the current camera, for both its pixel rectangle and its render rectangle.
// Returning false means that there is no camera, and the output is then left untouched.
bool GrabCameraRect(int32_t out[4])
{
    if (!s_GrabCamera)
        return false;
    out[0] = 0;
    out[1] = 0;
    out[2] = 320;
    out[3] = 200;
    return true;
}

class GrabPassTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureTestClasses();
        s_GrabCamera = true;
        RenderTargetHooks hooks;
        hooks.currentCameraPixelRect = &GrabCameraRect;
        hooks.currentCameraRenderRect = &GrabCameraRect;
        SetRenderTargetHooks(&hooks);
        GetGlobalShaderState();
    }
    void TearDown() override
    {
        // Grabbed textures are handed back to the pool first, so that none is still taken when the
        // pool destroys everything.
        GrabPass::ReleaseFrameTextures();
        RenderTexture::SetActive(nullptr);
        GetTempBufferPool().DestroyAll();
        SetRenderTargetHooks(nullptr);
    }
    // A null name leaves the pass as a default grab, which shares its texture with no other pass.
    // The fixture keeps the creation reference, so tests must not release the returned pass.
    Pass* MakeGrab(const char* name)
    {
        Pass* pass = ORVEX_NEW(Pass, kMemShader, Pass::kKindGrab);
        if (name)
            pass->SetGrabTextureName(FastPropertyName(name).index);
        m_Passes.emplace_back(pass);
        return pass;
    }
    // A grab pass copies the screen and selects no programs to draw with, so null is the expected
    // result and not a failure.
    void Apply(Pass* pass) { EXPECT_EQ(pass->ApplyPass(0, nullptr, GetGlobalShaderState(), nullptr, 0), nullptr); }

    struct PassRelease
    {
        // Passes are reference counted, so the holder gives up its reference where a default
        // unique_ptr would delete the object.
        void operator()(Pass* pass) const { pass->Release(); }
    };
    RenderTextureCaps m_Caps;
    RenderTextureRecordingDevice m_Device;
    // Declared last and so destroyed first, while the device and the caps still exist.
    std::vector<std::unique_ptr<Pass, PassRelease>> m_Passes;
};

// Named grabs are shared by name until the frame's textures are released: the second "_Behind"
// finds the first one's texture and copies nothing, while "_Other" needs its own. Releasing
// returns both textures, so the taken count falls to 0.
TEST_F(GrabPassTest, TwoNamedGrabsOfOneNameCopyOnce)
{
    Apply(MakeGrab("_Behind"));
    Apply(MakeGrab("_Behind"));
    EXPECT_EQ(m_Device.m_Grabs.size(), 1u);
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 1);
    Apply(MakeGrab("_Other"));
    EXPECT_EQ(m_Device.m_Grabs.size(), 2u);
    GrabPass::ReleaseFrameTextures();
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 0);
}

// Without a name there is nothing to share, so each grab copies again. The copied area is the full
// 320 by 200 rectangle that the camera hook reports.
TEST_F(GrabPassTest, TwoDefaultGrabsCopyTwiceIntoANewTextureAfterReleasingTheFirst)
{
    Apply(MakeGrab(nullptr));
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 1);
    Apply(MakeGrab(nullptr));
    EXPECT_EQ(m_Device.m_Grabs.size(), 2u);
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 1); // the first went back before the second was taken
    EXPECT_EQ(m_Device.m_Grabs[0], (std::array<int32_t, 4>{0, 0, 320, 200}));
}

TEST_F(GrabPassTest, InsideARenderTextureTheGrabHasItsSize)
{
    RenderTexture* target = MakeRenderTexture(256, 128);
    ASSERT_TRUE(target->Create());
    RenderTexture::SetActive(target);
    // Counted after the target itself was created, so index before is the first texture that the
    // grab makes. Its size must be the target's 256 by 128 and not the camera's 320 by 200.
    const size_t before = m_Device.m_Created.size();
    Apply(MakeGrab(nullptr));
    ASSERT_GT(m_Device.m_Created.size(), before);
    EXPECT_EQ(m_Device.m_Created[before].width, 256);
    EXPECT_EQ(m_Device.m_Created[before].height, 128);
    // The target must stop being active, and the grab's texture go back, before the target is
    // destroyed; otherwise the active pointer would refer to a dead object.
    RenderTexture::SetActive(nullptr);
    GrabPass::ReleaseFrameTextures();
    DestroySingleObject(target);
}

// With no rectangle to copy, the pass must give up before it takes a texture from the pool, so
// both the grab list and the taken count stay empty.
TEST_F(GrabPassTest, WithoutACameraNothingIsGrabbed)
{
    s_GrabCamera = false;
    Apply(MakeGrab(nullptr));
    EXPECT_TRUE(m_Device.m_Grabs.empty());
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 0);
}
} // namespace
