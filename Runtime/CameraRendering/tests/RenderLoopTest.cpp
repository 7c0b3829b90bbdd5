// The render loop's lists, the per-object state, the batch renderer and the forward loop, run on
// hand-made culling results with the recording device.

#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/ForwardRenderLoop.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/RenderLoopTestSupport.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/MeshRendering/ObjectShaderParams.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// ---- Lists ------------------------------------------------------------------------------------

class RenderLoopListsTest : public RenderLoopTestBase
{
protected:
    // Gives a material whose single pass has an empty light mode and marker 0.1. The default -1
    // names no queue of its own: such materials land in the opaque list in the tests below. Pass a
    // real queue number only to place an object on a chosen side of the opaque/transparent
    // boundary.
    Material* MakeUnlitMaterial(int customQueue = -1)
    {
        Material* material = MakeMaterial(MakeShader(PassWithMarker("", 0.1f)));
        material->SetCustomRenderQueue(customQueue);
        return material;
    }
};

// Pins the boundary between the two lists from both sides: 2500 is the last opaque queue and 2501
// the first transparent one. The renderer addresses are compared as well as the sizes, so two
// objects that swapped lists would still fail.
TEST_F(RenderLoopListsTest, CustomQueue2500IsOpaqueAnd2501Transparent)
{
    LoopTestRenderer& opaque = AddNode(Vector3f(0, 0, 5), {MakeUnlitMaterial(2500)});
    LoopTestRenderer& transparent = AddNode(Vector3f(0, 0, 6), {MakeUnlitMaterial(2501)});
    Run();
    ASSERT_EQ(Loop().GetOpaqueObjects().size(), 1u);
    ASSERT_EQ(Loop().GetTransparentObjects().size(), 1u);
    EXPECT_EQ(Loop().GetOpaqueObjects()[0].visibleNode->renderer, &opaque);
    EXPECT_EQ(Loop().GetOpaqueObjects()[0].queueIndex, 2500);
    EXPECT_EQ(Loop().GetTransparentObjects()[0].visibleNode->renderer, &transparent);
    EXPECT_EQ(Loop().GetTransparentObjects()[0].queueIndex, 2501);
}

// One node yields one record per material slot, and slot i is paired with mesh subset i. The
// distance belongs to the node, so the three records must carry the identical value, which is why
// it is compared with plain equality.
TEST_F(RenderLoopListsTest, ThreeMaterialsGiveThreeRecordsWithOneDistance)
{
    AddNode(Vector3f(1, 2, 7), {MakeUnlitMaterial(), MakeUnlitMaterial(), MakeUnlitMaterial()});
    Run();
    const RenderObjectList& list = Loop().GetOpaqueObjects();
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(list[size_t(i)].materialIndex, i);
        EXPECT_EQ(list[size_t(i)].subsetIndex, i);
        EXPECT_EQ(list[size_t(i)].distance, list[0].distance);
    }
    // perspective: minus the squared distance to the camera
    EXPECT_FLOAT_EQ(list[0].distance, -(1.0f + 4.0f + 49.0f));
    // The sort distance and the depth are separate values. For the position (1, 2, 7) the first is
    // -(1 + 4 + 49) = -54, while the depth along the view is just the z part, 7, and stays
    // positive.
    EXPECT_FLOAT_EQ(list[0].distanceAlongView, 7.0f);
}

// A renderer that only casts shadows must be dropped while the lists are built, not merely skipped
// when drawing, so both lists are checked along with the draws.
TEST_F(RenderLoopListsTest, ShadowsOnlyRendererGivesNoRecord)
{
    AddNode(Vector3f(0, 0, 5), {MakeUnlitMaterial()}).SetShadowsOnly();
    Run();
    EXPECT_EQ(Loop().GetOpaqueObjects().size(), 0u);
    EXPECT_EQ(Loop().GetTransparentObjects().size(), 0u);
    EXPECT_TRUE(m_Device.m_LoopDraws.empty());
}

TEST_F(RenderLoopListsTest, ReplacementTagLeavesOutShadersWithoutTheValue)
{
    // The replacement shader carries the same RenderType value as the tagged material's shader,
    // which is what lets that object through. Its marker 0.9 differs from the material's own 0.1,
    // so the recorded draw tells which of the two shaders supplied the pass.
    Shader* replacement =
        MakeShader(PassWithMarker("", 0.9f), "\"RenderType\"=\"Opaque\"", "Test/Replacement");
    Material* tagged = MakeMaterial(MakeShader(PassWithMarker("", 0.1f), "\"RenderType\"=\"Opaque\""));
    Material* untagged = MakeUnlitMaterial();
    LoopTestRenderer& kept = AddNode(Vector3f(0, 0, 5), {tagged});
    AddNode(Vector3f(0, 0, 6), {untagged});
    m_Results.replacementShader = replacement;
    m_Results.replacementTagID = ShaderLab::InternTagName("RenderType");
    Run();
    // Cleared ahead of the first ASSERT, because a failing ASSERT returns from the test at once
    // and would skip any cleanup placed further down.
    m_Results.replacementShader = nullptr;
    const RenderObjectList& list = Loop().GetOpaqueObjects();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].visibleNode->renderer, &kept);
    // The record names the shader to draw with, not the material's own, and its sub-shader index
    // counts within the replacement, which has a single sub-shader here.
    EXPECT_EQ(list[0].shader, replacement);
    EXPECT_EQ(list[0].GetSubShaderIndex(), 0);
    // drawn with the replacement's pass
    ASSERT_EQ(m_Device.m_LoopDraws.size(), 1u);
    EXPECT_FLOAT_EQ(m_Device.m_LoopDraws[0].passMarker, 0.9f);
}

// A null slot is not skipped: it keeps its place as material index 1 and gets the shared default
// material, so the numbering of slots and subsets stays aligned.
TEST_F(RenderLoopListsTest, EmptySlotTakesTheDefaultMaterial)
{
    AddNode(Vector3f(0, 0, 5), {MakeUnlitMaterial(), nullptr});
    Run();
    const RenderObjectList& list = Loop().GetOpaqueObjects();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].materialIndex, 1);
    EXPECT_EQ(list[1].material, Material::GetDefaultMaterial());
}

// Running twice on the same node shows both halves of the rule. Records left over from the first
// run would make the size 4 instead of 2, and a list rebuilt from nothing could end with another
// capacity.
TEST_F(RenderLoopListsTest, ListsAreEmptiedEachRunAndKeepTheirCapacity)
{
    AddNode(Vector3f(0, 0, 5), {MakeUnlitMaterial(), MakeUnlitMaterial()});
    Run();
    const size_t capacity = Loop().GetOpaqueObjects().capacity();
    Run();
    EXPECT_EQ(Loop().GetOpaqueObjects().size(), 2u);
    EXPECT_EQ(Loop().GetOpaqueObjects().capacity(), capacity);
    EXPECT_EQ(Loop().GetQueueRangeStart(), kOpaqueQueueRangeEnd) << "the transparent list ran last";
    EXPECT_EQ(Loop().GetCullResults(), nullptr) << "valid only during the run";
}

// ---- State ------------------------------------------------------------------------------------

struct FadeCase
{
    // The two fades to compare, and whether a change from one to the other counts as a change of
    // draw state.
    float a;
    float b;
    bool differs;
};

class DrawStateFadeTest : public ::testing::TestWithParam<FadeCase>
{
};

// Both argument orders are tried because the answer must not depend on which object was drawn
// first. The other fields keep their defaults, so the fade alone decides the result.
TEST_P(DrawStateFadeTest, ComparesFadesBySignAndStep)
{
    DrawState previous;
    DrawState current;
    previous.lodFade = GetParam().a;
    current.lodFade = GetParam().b;
    EXPECT_EQ(DrawState::Differs(previous, current), GetParam().differs);
    EXPECT_EQ(DrawState::Differs(current, previous), GetParam().differs);
}

// In sixteenths, 0.30, 0.31 and 0.32 are 4.8, 4.96 and 5.12: the first two share step 4 and the
// third is in step 5. Zero and -0.0001 differ through the sign alone. On the negative side
// -0.5000001 must still equal -0.5, yet -0.51 must not, although -8 and -8.16 have the same whole
// part; simply cutting off the fraction would not satisfy these cases.
INSTANTIATE_TEST_SUITE_P(Fades, DrawStateFadeTest,
                         ::testing::Values(FadeCase{0.30f, 0.31f, false}, // one sixteenth step
                                           FadeCase{0.30f, 0.32f, true}, FadeCase{0.0f, -0.0001f, true},
                                           FadeCase{-0.5f, -0.5000001f, false}, FadeCase{-0.5f, -0.51f, true},
                                           FadeCase{0.0f, 0.0f, false}));

// The copy is reset from the base before each change, so exactly one field differs at a time and a
// field left out of the comparison cannot hide behind another. The last check guards against a
// comparison that reports a difference for equal states.
TEST(DrawStateTest, OtherFieldsDiffer)
{
    DrawState base;
    DrawState other = base;
    other.lightmapIndex = 3;
    EXPECT_TRUE(DrawState::Differs(base, other));
    other = base;
    other.oddNegativeScale = 1;
    EXPECT_TRUE(DrawState::Differs(base, other));
    other = base;
    other.propertyBlockID = 7;
    EXPECT_TRUE(DrawState::Differs(base, other));
    other = base;
    // Zero is a usable sub-shader index, so a default state must hold some other value for this to
    // count as a difference.
    other.subShaderIndex = 0;
    EXPECT_TRUE(DrawState::Differs(base, other));
    EXPECT_FALSE(DrawState::Differs(base, base));
}

// Reads per-object shader values back from the device by name, so the tests check what a shader
// would see and not the arguments of a call.
class ObjectParamsTest : public RenderLoopTestBase
{
protected:
    Vector4f Builtin(const char* name) const
    {
        int index = -1;
        // EXPECT is used since ASSERT cannot return from a function that yields a value. An
        // unknown name therefore fails the test but carries on, and the index test below keeps -1
        // from being used as an index.
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return index >= 0 ? m_Device.GetBuiltinParamValues().GetVector(index) : Vector4f(0, 0, 0, 0);
    }
    static void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
    {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.z, z);
        EXPECT_FLOAT_EQ(v.w, w);
    }
};

struct LODFadeCase
{
    // The signed input, the value the device should receive, and which of the two keywords should
    // be left on. At most one of them is on in each case.
    float fade;
    float deviceFade;
    bool percentage;
    bool crossfade;
};

// The parameter interface is mixed in separately because the fixture already brings the gtest test
// base; deriving from TestWithParam too would add that base a second time.
class LODFadeKeywordTest : public ObjectParamsTest, public ::testing::WithParamInterface<LODFadeCase>
{
};

TEST_P(LODFadeKeywordTest, SetsTheDeviceFadeAndOneKeywordBySign)
{
    const LODFadeCase& c = GetParam();
    ShaderKeywordState keywords;
    // both set beforehand: the fade must clear what it does not select
    keywords.keywords.Enable(ShaderKeyword::Create("LOD_FADE_PERCENTAGE"));
    keywords.keywords.Enable(ShaderKeyword::Create("LOD_FADE_CROSSFADE"));
    SetupObjectLODFade(m_Device, keywords, c.fade);
    ASSERT_EQ(m_Device.m_LODFades.size(), 1u);
    EXPECT_FLOAT_EQ(m_Device.m_LODFades[0], c.deviceFade);
    EXPECT_EQ(keywords.keywords.IsEnabled(ShaderKeyword::Create("LOD_FADE_PERCENTAGE")), c.percentage);
    EXPECT_EQ(keywords.keywords.IsEnabled(ShaderKeyword::Create("LOD_FADE_CROSSFADE")), c.crossfade);
}

INSTANTIATE_TEST_SUITE_P(Fades, LODFadeKeywordTest,
                         ::testing::Values(LODFadeCase{-0.25f, 0.25f, true, false},
                                           LODFadeCase{0.0f, 0.0f, false, false},
                                           LODFadeCase{0.5f, 0.5f, false, true}));

// The 27 coefficients hold 1 to 27, nine per channel: red is 1 to 9, green 10 to 18, blue 19 to
// 27. Every expected number thus names its source. For red, the A vector is coefficients 3, 1, 2
// and then 0 minus 6, that is 4, 2, 3 and 1 - 7 = -6. The B vector is 4, 5, three times 6, and 7,
// giving 5, 6, 21, 8. The C vector takes the last coefficient of each channel.
TEST_F(ObjectParamsTest, LightProbeCoefficientsBecomeTheSevenVectors)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < 27; ++i)
        sh.sh[i] = float(i + 1);
    {
        BatchRenderer batch(m_Device);
        SetupObjectLightProbes(batch, sh);
        batch.ApplyPendingProperties();
    }
    ExpectVector(Builtin("orvex_SHAr"), 4, 2, 3, -6);
    ExpectVector(Builtin("orvex_SHAg"), 13, 11, 12, 10 - 16);
    ExpectVector(Builtin("orvex_SHBr"), 5, 6, 21, 8);
    ExpectVector(Builtin("orvex_SHBb"), 23, 24, 3 * 25, 26);
    ExpectVector(Builtin("orvex_SHC"), 9, 18, 27, 1);
    // the pending block reached the device with the same values
    const int32_t shc = FastPropertyName("orvex_SHC").index;
    ASSERT_EQ(m_Device.m_AppliedVectors.count(shc), 1u);
    ExpectVector(m_Device.m_AppliedVectors[shc], 9, 18, 27, 1);
}

// The first call must send even though the probe data is all zero, so a fresh state has to count
// as nothing sent yet instead of matching zeros. After that the state remembers the last data, and
// an identical set returns false.
TEST_F(ObjectParamsTest, LightProbesAndReflectionsAreSentOnlyOnChange)
{
    BatchRenderer batch(m_Device);
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    LightProbeState probes;
    EXPECT_TRUE(SetupObjectLightProbesIfChanged(batch, probes, sh));
    EXPECT_FALSE(SetupObjectLightProbesIfChanged(batch, probes, sh));
    // Index 26 is the last coefficient, so a comparison that stops early would miss this change.
    sh.sh[26] = 1.0f;
    EXPECT_TRUE(SetupObjectLightProbesIfChanged(batch, probes, sh)) << "all 27 are compared";

    ReflectionProbeBlendData data;
    data.Clear();
    ReflectionProbeState reflections;
    EXPECT_TRUE(SetupObjectReflectionProbesIfChanged(batch, reflections, data));
    EXPECT_FALSE(SetupObjectReflectionProbesIfChanged(batch, reflections, data));
    // The box is sent as corners: centre (1, 2, 3) minus and plus extents of 1 give (0, 1, 2) and
    // (2, 3, 4). The blend factor travels in the w of the first probe's minimum, so changing the
    // factor also has to trigger a send. The second probe stays cleared, with zeros and a w of 1.
    data.probes[0].boxCenter = Vector3f(1, 2, 3);
    data.probes[0].boxExtents = Vector3f(1, 1, 1);
    data.blendFactor = 0.75f;
    EXPECT_TRUE(SetupObjectReflectionProbesIfChanged(batch, reflections, data));
    ExpectVector(Builtin("orvex_SpecCube0_BoxMin"), 0, 1, 2, 0.75f);
    ExpectVector(Builtin("orvex_SpecCube0_BoxMax"), 2, 3, 4, 1);
    ExpectVector(Builtin("orvex_SpecCube1_BoxMin"), 0, 0, 0, 1);
}

TEST_F(ObjectParamsTest, LightmapScaleOffsetOrTheDefaultSentOnceInARow)
{
    LoopTestRenderer& lightmapped = AddNode(Vector3f(0, 0, 5), {});
    lightmapped.SetStaticLightmap(2, Vector4f(0.5f, 0.25f, 0.1f, 0.2f));
    LoopTestRenderer& plain = AddNode(Vector3f(0, 0, 6), {});
    BatchRenderer batch(m_Device);
    LightmapSTState state;
    SetupObjectLightmapST(batch, state, lightmapped, false);
    ExpectVector(Builtin("orvex_LightmapST"), 0.5f, 0.25f, 0.1f, 0.2f);
    // The last argument forces the default, scale 1 and offset 0, even for a renderer that has a
    // lightmap of its own.
    SetupObjectLightmapST(batch, state, lightmapped, true);
    ExpectVector(Builtin("orvex_LightmapST"), 1, 1, 0, 0);
    EXPECT_TRUE(state.defaultSent);
    // a second default is not sent: a changed built-in shows it
    m_Device.GetBuiltinParamValues().GetVector(kShaderVecLightmapST) = Vector4f(9, 9, 9, 9);
    // Here the default is chosen because the renderer has no lightmap, not because it was forced.
    // Both routes share the one flag in the state, so this call finds the default already sent and
    // leaves the planted nines alone.
    SetupObjectLightmapST(batch, state, plain, false);
    ExpectVector(Builtin("orvex_LightmapST"), 9, 9, 9, 9);
}

// ---- The batch renderer ------------------------------------------------------------------------

class BatchRendererTest : public RenderLoopTestBase
{
protected:
    // Two separate objects whose addresses are passed to the batch renderer. Objects added with
    // the same one can share a draw, while a different one ends the run.
    VertexChannelBindings m_PassA;
    VertexChannelBindings m_PassB;
};

// Both renderers allow batching and use the same subset, so the change of channel bindings is what
// splits them. The second object is still pending after its Add and goes out when the batch
// renderer leaves the inner scope, hence the checks after the closing brace.
TEST_F(BatchRendererTest, BatchableObjectFollowedByAnotherPassDrawsThroughRender)
{
    LoopTestRenderer& first = AddNode(Vector3f(0, 0, 5), {});
    LoopTestRenderer& second = AddNode(Vector3f(1, 0, 5), {});
    first.batchable = second.batchable = true;
    {
        BatchRenderer batch(m_Device);
        batch.Add(&first, m_Results.nodes[0], 0, &m_PassA);
        batch.Add(&second, m_Results.nodes[1], 0, &m_PassB);
    }
    ASSERT_EQ(m_Device.m_LoopDraws.size(), 2u);
    for (const LoopDrawRecord& draw : m_Device.m_LoopDraws)
        EXPECT_EQ(draw.count, 1u) << "Render, not RenderMultiple";
    EXPECT_EQ(m_Device.m_LoopDraws[0].renderer, &first);
}

// Dynamic batching needs the build setting and the batch renderer to agree, so turning off either
// one gives false. The grouping itself does not depend on it: all three objects go out in one draw
// in each case, and only the flag handed to the renderer changes.
TEST_F(BatchRendererTest, ConsecutiveBatchableObjectsGoOutTogether)
{
    for (int i = 0; i < 3; ++i)
        AddNode(Vector3f(float(i), 0, 5), {}).batchable = true;
    struct Case
    {
        bool buildSettingAllows;
        bool batchRendererAllows;
        bool expected;
    };
    Object* previous = ManagerPtrByIndex(kManagerIndexBuildSettings);
    auto* settings = static_cast<BuildSettings*>(
        ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    SetManagerPtrByIndex(kManagerIndexBuildSettings, settings);
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}})
    {
        settings->enableDynamicBatching = c.buildSettingAllows;
        m_Device.m_LoopDraws.clear();
        {
            BatchRenderer batch(m_Device);
            batch.SetDynamicBatchingAllowed(c.batchRendererAllows);
            for (int i = 0; i < 3; ++i)
                batch.Add(m_Renderers[size_t(i)].get(), m_Results.nodes[size_t(i)], 0, &m_PassA);
            // Nothing has been drawn yet at this point: the three objects are held back until the
            // destructor sends them as the single draw checked below.
            EXPECT_EQ(batch.GetPendingInstanceCount(), 3u);
        }
        ASSERT_EQ(m_Device.m_LoopDraws.size(), 1u);
        EXPECT_EQ(m_Device.m_LoopDraws[0].count, 3u);
        EXPECT_EQ(m_Renderers[0]->lastDynamicBatchingAllowed, c.expected);
    }
    // The manager slot gets its former object back before the temporary settings are destroyed, so
    // it does not point at a dead object in between.
    SetManagerPtrByIndex(kManagerIndexBuildSettings, previous);
    DestroySingleObject(settings);
}

// ---- Forward ----------------------------------------------------------------------------------

class ForwardLoopTest : public RenderLoopTestBase
{
protected:
    // The markers identify which pass drew. Both are exact in binary floating point, so lists of
    // drawn markers can be compared with plain equality.
    static constexpr float kBase = 0.25f;
    static constexpr float kAdd = 0.5f;

    Material* MakeForwardMaterial()
    {
        return MakeMaterial(
            MakeShader(PassWithMarker("ForwardBase", kBase) + PassWithMarker("ForwardAdd", kAdd)));
    }
    // The important render mode is what makes the light a pixel light here, and pixel lights are
    // what bring in the add pass.
    Light* MakeImportantPointLight(const Vector3f& position)
    {
        Light* light = MakeLight(kLightPoint, position, 20.0f);
        light->SetRenderMode(kLightRenderModeImportant);
        return light;
    }
};

// Without pixel lights the add pass is left out, which leaves one pass per object. That is the
// condition for batching: two batchable neighbours with the same material become one draw with a
// count of 2.
TEST_F(ForwardLoopTest, BaseAndAddWithoutPixelLightsDrawOnceAndStayBatchable)
{
    Material* material = MakeForwardMaterial();
    AddNode(Vector3f(0, 0, 5), {material}).batchable = true;
    AddNode(Vector3f(1, 0, 5), {material}).batchable = true;
    Run();
    // a single pass per object (the multi-pass bit clear): the two objects draw as one batch
    ASSERT_EQ(m_Device.m_LoopDraws.size(), 1u);
    EXPECT_FLOAT_EQ(m_Device.m_LoopDraws[0].passMarker, kBase);
    EXPECT_EQ(m_Device.m_LoopDraws[0].count, 2u);
}

// The object index 7 is arbitrary and must come back unchanged. The pass bits pack the pass index
// in the low bits, the pass type above it, and two flags: first pass of the object, and object
// with several passes.
TEST_F(ForwardLoopTest, PassEntriesMarkTheFirstPassAndMultiPassObjects)
{
    Shader* shader = MakeShader(PassWithMarker("ForwardBase", kBase) + PassWithMarker("ForwardAdd", kAdd));
    const ShaderLab::SubShader& sub = shader->GetCompiledShader()->GetSubShader(0);
    ForwardPassChoice choice;
    std::vector<ForwardPassEntry> entries;
    ForwardRenderLoop::AppendPassEntries(sub, 7, choice, entries);
    ASSERT_EQ(entries.size(), 1u) << "no pixel lights: the base pass only";
    EXPECT_EQ(entries[0].objectIndex, 7);
    EXPECT_EQ(entries[0].GetPassType(), ShaderLab::kPassForwardBase);
    EXPECT_NE(entries[0].passBits & kForwardPassFirstOfObject, 0u);
    EXPECT_EQ(entries[0].passBits & kForwardPassMultiPass, 0u);

    // Emptied so that the size check counts the entries of the second call alone.
    entries.clear();
    choice.hasPixelLights = true;
    ForwardRenderLoop::AppendPassEntries(sub, 7, choice, entries);
    ASSERT_EQ(entries.size(), 2u);
    // The multi-pass flag is on both entries, the first included, so the loop knows at the base
    // pass that more passes follow. The first-of-object flag is on pass 0 alone.
    EXPECT_EQ(entries[0].passBits, 0u | (uint32_t(ShaderLab::kPassForwardBase) << kForwardPassTypeShift) |
                                       kForwardPassFirstOfObject | kForwardPassMultiPass);
    EXPECT_EQ(entries[1].passBits,
              1u | (uint32_t(ShaderLab::kPassForwardAdd) << kForwardPassTypeShift) | kForwardPassMultiPass);
}

// The base pass covers the whole object and runs without a scissor, then the add pass runs once
// per light, limited to that light's screen rectangle. The rectangles are opposite quarters of the
// screen, so using one light's scissor for both would show. The node is batchable, yet its passes
// still draw one by one.
TEST_F(ForwardLoopTest, TwoPixelPointLightsRunTheAddPassTwiceEachWithItsScissor)
{
    AddActiveLight(*MakeImportantPointLight(Vector3f(-1, 0, 5)), kActiveLightGroupOnScreenPoint,
                   Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    AddActiveLight(*MakeImportantPointLight(Vector3f(1, 0, 5)), kActiveLightGroupOnScreenPoint,
                   Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    AddNode(Vector3f(0, 0, 5), {MakeForwardMaterial()}).batchable = true;
    AssignAllLightsToNodes();
    Run();
    ASSERT_EQ(DrawnMarkers(), (std::vector<float>{kBase, kAdd, kAdd}));
    const LoopDrawRecord& base = m_Device.m_LoopDraws[0];
    const LoopDrawRecord& add0 = m_Device.m_LoopDraws[1];
    const LoopDrawRecord& add1 = m_Device.m_LoopDraws[2];
    EXPECT_FALSE(base.scissorOn);
    EXPECT_TRUE(add0.scissorOn);
    EXPECT_TRUE(add1.scissorOn);
    EXPECT_FALSE(std::equal(add0.scissorRect, add0.scissorRect + 4, add1.scissorRect));
    EXPECT_FALSE(m_Device.m_ScissorOn) << "restored after the loop";
}

// Within each kind the nodes are added in the reverse of the expected order and share a material,
// so neither insertion order nor material can produce the right result. With the negated squared
// distance, z = 3 gives -9 and z = 30 gives -900: opaque objects go from high to low, transparent
// ones from low to high.
TEST_F(ForwardLoopTest, OpaqueDrawsNearFirstAndTransparentFarFirst)
{
    Material* opaque = MakeMaterial(MakeShader(PassWithMarker("", 0.1f)));
    Material* transparent = MakeMaterial(MakeShader(PassWithMarker("", 0.2f), "\"Queue\"=\"Transparent\""));
    LoopTestRenderer& opaqueFar = AddNode(Vector3f(0, 0, 30), {opaque});
    LoopTestRenderer& opaqueNear = AddNode(Vector3f(0, 0, 3), {opaque});
    LoopTestRenderer& transparentNear = AddNode(Vector3f(0, 0, 3), {transparent});
    LoopTestRenderer& transparentFar = AddNode(Vector3f(0, 0, 30), {transparent});
    Run();
    ASSERT_EQ(m_Device.m_LoopDraws.size(), 4u);
    EXPECT_EQ(m_Device.m_LoopDraws[0].renderer, &opaqueNear);
    EXPECT_EQ(m_Device.m_LoopDraws[1].renderer, &opaqueFar);
    EXPECT_EQ(m_Device.m_LoopDraws[2].renderer, &transparentFar);
    EXPECT_EQ(m_Device.m_LoopDraws[3].renderer, &transparentNear);
}

TEST_F(ForwardLoopTest, QueueRenderablesRunOncePerCamera)
{
    // keyed below 2501 (an alpha-tested projector): the opaque list's, never again in the
    // transparent list
    CountingQueueRenderable alphaTest;
    // Keyed at 3000, ahead of the Transparent+10 object, so it has to be called on the way to a
    // later queue, and not again once the list ends.
    CountingQueueRenderable transparent;
    GetRenderManager().AddQueueRenderable(&alphaTest, 2450);
    GetRenderManager().AddQueueRenderable(&transparent, 3000);
    AddNode(Vector3f(0, 0, 5), {MakeMaterial(MakeShader(PassWithMarker("", 0.1f)))});
    AddNode(Vector3f(0, 0, 6),
            {MakeMaterial(MakeShader(PassWithMarker("", 0.2f), "\"Queue\"=\"Transparent+10\""))});
    Run();
    // The manager was given the addresses of two locals, so both are removed before the test
    // returns and they go out of scope.
    GetRenderManager().RemoveQueueRenderable(&alphaTest);
    GetRenderManager().RemoveQueueRenderable(&transparent);
    EXPECT_EQ(alphaTest.calls, 1);
    EXPECT_EQ(transparent.calls, 1);
}

// Two passes of one object share its light record: each must still set its own pass up.
TEST_F(ForwardLoopTest, SecondPassOfAnObjectSetsItsOwnPassUp)
{
    // The second base pass has its own marker, 0.75. If the loop skipped the setup because the
    // object had not changed, the first pass would be drawn twice and the markers would read 0.25,
    // 0.25.
    AddNode(Vector3f(0, 0, 5), {MakeMaterial(MakeShader(PassWithMarker("ForwardBase", kBase) +
                                                        PassWithMarker("ForwardBase", 0.75f)))});
    Run();
    EXPECT_EQ(DrawnMarkers(), (std::vector<float>{kBase, 0.75f}));
}

TEST_F(ForwardLoopTest, VertexLitFallbackDrawsTheLightmappedPassOnlyForLightmappedObjects)
{
    Material* material =
        MakeMaterial(MakeShader(PassWithMarker("Vertex", 0.125f) + PassWithMarker("VertexLM", 0.375f) +
                                PassWithMarker("VertexLMRGBM", 0.625f)));
    LoopTestRenderer& lightmapped = AddNode(Vector3f(0, 0, 5), {material});
    // Lightmap index 0 is a real lightmap, so this object must take the lightmapped pass; treating
    // 0 as none would send it to the plain one.
    lightmapped.SetStaticLightmap(0, Vector4f(1, 1, 0, 0));
    LoopTestRenderer& plain = AddNode(Vector3f(0, 0, 6), {material});
    Run();
    ASSERT_EQ(m_Device.m_LoopDraws.size(), 2u);
    // The expected marker is picked by renderer, so the test does not depend on draw order. Two
    // draws in total also means that neither object is drawn with more than one of the three
    // vertex-lit passes.
    for (const LoopDrawRecord& draw : m_Device.m_LoopDraws)
        EXPECT_FLOAT_EQ(draw.passMarker, draw.renderer == &plain ? 0.125f : 0.375f)
            << "no device here reads RGBM lightmaps";
}

// The shader has only a shadow caster pass, which the forward loop must not use as a substitute
// for a missing colour pass.
TEST_F(ForwardLoopTest, ShaderWithoutForwardOrVertexLitSubShaderDrawsNothing)
{
    AddNode(Vector3f(0, 0, 5), {MakeMaterial(MakeShader(PassWithMarker("ShadowCaster", 0.3f)))});
    Run();
    EXPECT_TRUE(m_Device.m_LoopDraws.empty());
}
} // namespace
