// The GPU programs of a pass: which parsed variants a renderer keeps, what each sub-program gets
// of its parsed record, and how the stages of a pass agree on the keyword sets they can run.
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderProgramTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ShaderLab;

namespace
{
// Sets only the text and the keyword set; every other field of the record keeps its default. The
// caller owns the result, so a test can go on adding bindings or parameters before it builds a
// sub-program from it.
std::unique_ptr<ParserSubProgram> Variant(const std::string& source, const ShaderKeywordSet& keywords = {})
{
    auto variant = std::make_unique<ParserSubProgram>();
    variant->source = source;
    variant->keywords = keywords;
    return variant;
}

// Sub-programs made by CreateSubProgram must go back through ORVEX_DELETE under the kMemShader
// label. A plain unique_ptr would call delete instead, so the tests hold them through this
// deleter.
struct SubProgramDeleter
{
    void operator()(SubProgram* subProgram) const { ORVEX_DELETE(subProgram, kMemShader); }
};
using SubProgramPtr = std::unique_ptr<SubProgram, SubProgramDeleter>;

TEST(ShaderProgramTest, ShadowsNativeIsTheBuiltinKeywordTheProgramsSkip)
{
    EXPECT_EQ(ShaderKeyword::Create("SHADOWS_NATIVE"), kShadowsNativeKeyword);
    // The three shadow keywords together must fill word 0 of the set with exactly the bits of the
    // mask: one bit more or less in kShadowKeywordBits fails here.
    EXPECT_EQ(Keywords({"SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE"}).words[0], kShadowKeywordBits);
}

// One row of the renderer table: the first two fields set up the device, the last two are the
// results expected from it.
struct RendererCase
{
    int32_t renderer;
    bool nativeShadowMaps;
    int kept;          // variants of the four below
    bool invalid;      // the state's invalidProgram after attaching
};

class ShaderProgramRendererTest : public testing::TestWithParam<RendererCase>
{
};

// Four variants: two OpenGL ES 3 texts (one for SHADOWS_NATIVE), one OpenGL ES 2 text, one for
// another graphics interface.
TEST_P(ShaderProgramRendererTest, KeepsTheVariantsTheRendererCanUse)
{
    const RendererCase& c = GetParam();
    // Declared first so that it is destroyed last: the state and the program reference below let
    // go of their sub-programs while the recording device still exists.
    RecordingDeviceScope device(c.renderer);
    // Must be set before CreateProgram, since variants are chosen while the program is built. The
    // flag alone decides whether the SHADOWS_NATIVE variant is kept on OpenGL ES 3.
    GetGraphicsCaps().hasNativeShadowMap = c.nativeShadowMaps;
    ParserProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES3\n#ifdef VERTEX\n#endif\n"));
    parsed.subPrograms.push_back(Variant("!!GLES3\n#ifdef VERTEX\n#endif\n", Keywords({"SHADOWS_NATIVE"})));
    parsed.subPrograms.push_back(Variant("!!GLES\n#ifdef VERTEX\n#endif\n", Keywords({"FOG_LINEAR"})));
    parsed.subPrograms.push_back(Variant("!!ARBvp1.0\nEND\n", Keywords({"FOG_EXP"})));
    PassPropertyDependencies deps;
    // CreateProgram hands back one reference and ProgramRef takes it over. The program exists even
    // when no variant was kept, so the null check holds for the Metal row too.
    ProgramRef program(CreateProgram(parsed, kShaderVertex, 3, &deps));
    ASSERT_NE(program.program, nullptr);
    EXPECT_EQ(program->GetVariantCount(), c.kept);
    EXPECT_EQ(program->GetProgramSetting(), 3);
    EXPECT_EQ(program->GetStage(), int(kShaderVertex));
    // Only the first parsed variant is compiled while building, and only when it is kept.
    EXPECT_LE(device.Device().m_ProgramSources.size(), 1u);

    ShaderState state;
    AttachProgram(state, kShaderVertex, program.program);
    EXPECT_EQ(state.m_InvalidProgram, c.invalid);
    EXPECT_EQ(state.m_Programs[kShaderVertex] != nullptr, !c.invalid);
    // One reference belongs to the ProgramRef. Attaching adds a second for the state, but a
    // program with no variants is not stored, so its count stays at 1 and only the invalid flag is
    // set.
    EXPECT_EQ(program->GetRefCount(), c.invalid ? 1 : 2);
}

// Without a graphics interface all four variants stay. OpenGL ES 3 takes the plain GLES3 text, and
// the SHADOWS_NATIVE one as well when the device has native shadow maps: 1 or 2. OpenGL ES 2 takes
// only the GLES text. Metal matches none of the headers, which leaves 0 and an invalid state.
INSTANTIATE_TEST_SUITE_P(Renderers, ShaderProgramRendererTest,
                         testing::Values(RendererCase{kGfxRendererNone, false, 4, false},
                                         RendererCase{kGfxRendererGLES30, false, 1, false},
                                         RendererCase{kGfxRendererGLES30, true, 2, false},
                                         RendererCase{kGfxRendererGLES20, false, 1, false},
                                         RendererCase{kGfxRendererMetal, true, 0, true}));

TEST(ShaderProgramTest, AllGLES3VariantsOnAnOpenGLES2DeviceLeaveAnUnusableProgram)
{
    RecordingDeviceScope device(kGfxRendererGLES20);
    ParserProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES3\n"));
    parsed.subPrograms.push_back(Variant("!!GLES3\n", Keywords({"FOG_LINEAR"})));
    ProgramRef program(CreateProgram(parsed, kShaderFragment, -1, nullptr));
    EXPECT_EQ(program->GetVariantCount(), 0);
    EXPECT_FALSE(program->IsUsable());
    // Filtering comes before compiling: with both variants dropped, no text reaches the device.
    EXPECT_TRUE(device.Device().m_ProgramSources.empty());
    ShaderState state;
    AttachProgram(state, kShaderFragment, program.program);
    EXPECT_TRUE(state.m_InvalidProgram);
    EXPECT_EQ(state.m_Programs[kShaderFragment], nullptr);
    EXPECT_EQ(program->GetRefCount(), 1);
    AttachProgram(state, kShaderVertex, nullptr); // no program: nothing
    EXPECT_EQ(state.m_Programs[kShaderVertex], nullptr);
}

TEST(ShaderProgramTest, AVariantWithoutBindingsFeedsPositionToTheFirstInput)
{
    RecordingDeviceScope device(kGfxRendererNone);
    auto parsed = Variant("!!GLES\n");
    SubProgramPtr plain(CreateSubProgram(*parsed, nullptr));
    // Bit 0 in both masks: with no parsed bindings, input 0 is fed from the vertex position
    // channel and the other inputs stay unbound.
    EXPECT_EQ(plain->GetChannels().inputMask, 1u);
    EXPECT_EQ(plain->GetChannels().channelMask, 1u);
    EXPECT_EQ(plain->GetChannels().slots[0], kShaderChannelVertex);
    EXPECT_EQ(plain->GetChannels().slots[1], VertexChannelBindings::kNone);

    // Parsed bindings are copied as they stand (-1: unbound).
    parsed->channelBindings.Bind(2, 2, false, nullptr);
    // The record now has a binding, so the position default no longer applies: slot 2 is filled
    // and slot 0 stays unbound.
    SubProgramPtr bound(CreateSubProgram(*parsed, nullptr));
    EXPECT_EQ(bound->GetChannels().inputMask, parsed->channelBindings.targetMask);
    EXPECT_EQ(bound->GetChannels().channelMask, parsed->channelBindings.sourceMask);
    EXPECT_EQ(bound->GetChannels().slots[2], 2);
    EXPECT_EQ(bound->GetChannels().slots[0], VertexChannelBindings::kNone);
}

TEST(ShaderProgramTest, ConstantBuffersAreRoundedToSixteenBytesAndFindTheirBindPoint)
{
    RecordingDeviceScope device(kGfxRendererNone);
    auto parsed = Variant("!!GLES3\n");
    // Parameters go into the constant buffer added last, so the order of these calls matters:
    // _InSmall lands in CBSmall and _InExact in CBExact.
    parsed->AddConstantBuffer("CBSmall", 20);
    parsed->AddVectorParam("_InSmall", kParserParamFloat, 0, 4);
    parsed->AddConstantBuffer("CBExact", 32);
    parsed->AddMatrixParam("_InExact", kParserParamFloat, 0, 4);
    parsed->AddConstantBuffer("CBLoose", 4);
    parsed->AddConstantBufferBinding("CBSmall", 3);
    parsed->AddConstantBufferBinding("CBExact", 1);
    parsed->AddConstantBufferBinding("CBExact", 5); // the last of equal names counts
    parsed->AddConstantBufferBinding("CBLoos", 7);  // a prefix is not the name
    PassPropertyDependencies deps;
    SubProgramPtr sub(CreateSubProgram(*parsed, &deps));
    const auto& buffers = sub->GetParams().GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 3u);
    EXPECT_EQ(buffers[0].nameID, FastPropertyName("CBSmall").index);
    // Sizes go up to the next multiple of 16: 20 becomes 32, 32 is already a multiple and stays, 4
    // becomes 16.
    EXPECT_EQ(buffers[0].size, 32);
    EXPECT_EQ(buffers[0].bindIndex, 3);
    EXPECT_EQ(buffers[1].size, 32);
    EXPECT_EQ(buffers[1].bindIndex, 5);
    EXPECT_EQ(buffers[2].size, 16);
    // Only CBLoos was bound, and names must match in full, so CBLoose keeps -1, no bind point.
    EXPECT_EQ(buffers[2].bindIndex, -1);
    ASSERT_EQ(buffers[0].params.size(), 1u);
    EXPECT_EQ(buffers[0].params[0].nameID, FastPropertyName("_InSmall").index);
    ASSERT_EQ(buffers[1].params.size(), 1u);
    EXPECT_EQ(buffers[1].params[0].isMatrix, 1);
    // The device heard of each buffer with its rounded size.
    const std::vector<std::pair<int32_t, int32_t>> told = {
        {FastPropertyName("CBSmall").index, 32}, {FastPropertyName("CBExact").index, 32}, {FastPropertyName("CBLoose").index, 16}};
    EXPECT_EQ(device.Device().m_ConstantBuffers, told);
    // Parameters inside constant buffers count as dependencies too: 16 bytes for the vector and 68
    // for the matrix, 84 in all. The buffers themselves add nothing.
    EXPECT_EQ(deps.valueBytes, 16 + 68);
}

TEST(ShaderProgramTest, ParametersEnterThePassDependenciesOnce)
{
    RecordingDeviceScope device(kGfxRendererNone);
    auto parsed = Variant("!!GLES\n");
    parsed->AddVectorParam("_ParamColor", kParserParamFloat, 0, 4);
    parsed->AddVectorParam("_Time", kParserParamFloat, 1, 4); // built-in: not a dependency
    parsed->AddMatrixParam("_ParamMatrix", kParserParamFloat, 2, 4);
    parsed->AddTextureParam("_ParamTex", 0, -1, 2);
    parsed->AddBufferParam("_ParamBuffer", 0);
    PassPropertyDependencies deps;
    SubProgramPtr first(CreateSubProgram(*parsed, &deps));
    // Built from the same record into the same dependencies: all its names are already there, so
    // neither the names nor the byte total grow.
    SubProgramPtr second(CreateSubProgram(*parsed, &deps));
    EXPECT_EQ(deps.names.size(), 4u);
    EXPECT_EQ(deps.valueBytes, 16 + 68 + 12 + kGpuProgramBufferValueSize);
    ASSERT_EQ(first->GetParams().GetTextureParams().size(), 1u);
    EXPECT_EQ(first->GetParams().GetTextureParams()[0].nameID, FastPropertyName("_ParamTex").index);
    EXPECT_EQ(first->GetParams().GetTextureParams()[0].dimension, 2);
    EXPECT_EQ(first->GetParams().GetBufferParams().size(), 1u);
    // _Time is left out of the dependencies but is still a parameter of the sub-program, so there
    // are three values here: _ParamColor, _Time and _ParamMatrix.
    EXPECT_EQ(first->GetParams().GetValueParams().size(), 3u);
}

// A variant the device cannot run on renderer 11: its keywords become unusable in every stage.
TEST(ShaderProgramTest, AnUnusableVariantIsRemovedFromEveryStageOfThePass)
{
    RecordingDeviceScope device(kGfxRendererGLES30);
    device.Device().m_MakePrograms = true;
    device.Device().m_ProgramsSupported = false;
    const ShaderKeywordSet fog = Keywords({"FOG_LINEAR"});
    const ShaderKeywordSet shadows = Keywords({"SHADOWS_DEPTH"});

    ParserProgram vertex;
    // The fog variant has to come first, because building compiles only the first one. The plain
    // variant after it is not tried, so it survives although the device refuses programs at this
    // point.
    vertex.subPrograms.push_back(Variant("!!GLES3\nvertex fog\n", fog));
    vertex.subPrograms.push_back(Variant("!!GLES3\nvertex plain\n"));
    ParserProgram fragment;
    fragment.subPrograms.push_back(Variant("!!GLES3\nfragment shadows\n", shadows));
    fragment.subPrograms.push_back(Variant("!!GLES3\nfragment fog\n", fog));

    ShaderState state;
    {
        ProgramRef vp(CreateProgram(vertex, kShaderVertex, -1, nullptr));
        // The compiled first variant was refused and destroyed through the device.
        EXPECT_EQ(vp->GetVariantCount(), 1);
        EXPECT_EQ(device.Device().m_DestroyedSubPrograms, 1);
        ASSERT_EQ(vp->GetUnsupportedKeywordSets().size(), 1u);
        EXPECT_EQ(vp->GetUnsupportedKeywordSets().data()[0], fog);
        AttachProgram(state, kShaderVertex, vp.program);

        // The fragment program is built with the device accepting again, so it keeps its own fog
        // variant. Only the keyword set refused in the vertex stage can remove it later.
        device.Device().m_ProgramsSupported = true;
        ProgramRef fp(CreateProgram(fragment, kShaderFragment, -1, nullptr));
        EXPECT_EQ(fp->GetVariantCount(), 2);
        AttachProgram(state, kShaderFragment, fp.program);
    }
    EXPECT_TRUE(HasShadowKeywordVariants(state));
    // Attaching the vertex program carried its refused keyword set over to the state, which is how
    // the other stages learn of it.
    ASSERT_EQ(state.m_UnusableKeywordSets.size(), 1u);
    RemoveUnusableVariants(state);
    // The references made in the block above are gone, so the state holds the only one. The reads
    // of fp further down rely on the program staying in its slot even after its last variant is
    // removed.
    Program& fp = *state.m_Programs[kShaderFragment];
    ASSERT_EQ(fp.GetVariantCount(), 1);
    EXPECT_EQ(fp.GetKeywordSet(0), shadows);
    EXPECT_EQ(fp.GetSubProgram(0)->GetKeywords(), shadows);
    // One was refused while building the vertex program, the second is the fragment fog variant
    // removed just now.
    EXPECT_EQ(device.Device().m_DestroyedSubPrograms, 2);
    // Each stage still has a variant, plain in the vertex stage and shadows in the fragment stage,
    // so the pass stays valid.
    EXPECT_FALSE(state.m_InvalidProgram);

    // Removing the last variant of a stage makes the pass unusable.
    state.m_UnusableKeywordSets.push_back(shadows);
    RemoveUnusableVariants(state);
    EXPECT_EQ(fp.GetVariantCount(), 0);
    EXPECT_TRUE(state.m_InvalidProgram);
}

TEST(ShaderProgramTest, RenderingWithoutAGraphicsInterfaceKeepsRefusedVariants)
{
    RecordingDeviceScope device(kGfxRendererNone);
    device.Device().m_MakePrograms = true;
    device.Device().m_ProgramsSupported = false;
    ParserProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES3\nrefused\n"));
    ProgramRef program(CreateProgram(parsed, kShaderVertex, -1, nullptr));
    // The same refusal on OpenGL ES 3 drops the variant and records its keywords. With
    // kGfxRendererNone the variant stays and no keyword set is reported as unsupported.
    EXPECT_EQ(program->GetVariantCount(), 1);
    EXPECT_EQ(program->GetUnsupportedKeywordSets().size(), 0u);
}

TEST(ShaderProgramTest, ACompiledVariantDropsItsTextAndTakesTheDevicesLayout)
{
    RecordingDeviceScope device(kGfxRendererGLES30);
    device.Device().m_MakePrograms = true;
    auto parsed = Variant("!!GLES3\ncompiled\n");
    SubProgramPtr sub(CreateSubProgram(*parsed, nullptr));
    // Creating the sub-program only takes over the text; compiling waits for EnsureCreated.
    EXPECT_EQ(sub->GetSource(), "!!GLES3\ncompiled\n");
    sub->EnsureCreated();
    ASSERT_NE(sub->GetGpuProgram(), nullptr);
    EXPECT_TRUE(sub->GetSource().empty());
    EXPECT_TRUE(sub->GetShaderName().empty());
    // The text is already gone, so a second compile would have nothing to work from. The call must
    // see the existing program and leave the device alone.
    sub->EnsureCreated(); // once only
    EXPECT_EQ(device.Device().m_ProgramSources.size(), 1u);
}

TEST(ShaderProgramTest, TheDestroyedStateReleasesItsPrograms)
{
    RecordingDeviceScope device(kGfxRendererNone);
    ParserProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES\n"));
    parsed.subPrograms.push_back(Variant("!!GLES\n", Keywords({"FOG_EXP"})));
    {
        ShaderState state;
        Program* program = CreateProgram(parsed, kShaderVertex, -1, nullptr);
        AttachProgram(state, kShaderVertex, program);
        // Gives up the reference from CreateProgram. The raw pointer stays usable on the next line
        // only because attaching gave the state a reference of its own.
        program->Release();
        EXPECT_EQ(program->GetRefCount(), 1);
    }
    // The end of the block destroyed the state, which dropped the last reference, and the program
    // took both its variants with it.
    EXPECT_EQ(device.Device().m_DestroyedSubPrograms, 2);
}
} // namespace
