// Pass render state: the parsed settings of a pass into its run-time state, the device state
// objects made per set of property values, and the property dependencies that pick the variant.
#include "Runtime/ShadersAndMaterials/ShaderState.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace ShaderLab;

namespace
{
// A pass with the given body, converted into a run-time state on the recording device.
class ShaderStateTest : public testing::Test
{
protected:
    // The answer points into m_Parsed, so it lasts until the next call replaces the parsed shader.
    // The body is wrapped in the smallest shader around a single pass, which is why index 0 is
    // used twice.
    const ParserShaderState& ParsePass(const std::string& body)
    {
        const std::string text = "Shader \"Test/State\" { SubShader { Pass { " + body + " } } }";
        ShaderErrors errors;
        m_Parsed = ParseShader(text.data(), text.size(), kGfxRendererGLES30, errors);
        EXPECT_NE(m_Parsed, nullptr) << body;
        const auto& pass = static_cast<const ParserPass&>(*m_Parsed->subShaders.at(0)->passes.at(0));
        return pass.state;
    }

    // Converts the pass (making its key-0 variant) and answers the state.
    ShaderState& Convert(const std::string& body)
    {
        // The dependencies of the fixed-function values are gathered in m_Deps by the same call
        // that fills the state.
        ConvertShaderState(m_State, ParsePass(body), m_Deps);
        return m_State;
    }

    // The device records of the last variant made.
    const GfxBlendState& LastBlend() { return m_Device.Device().m_BlendStates.back(); }
    // Like its two neighbours, it reads the last element of a list, so a variant must have been
    // made first; Convert does that. A later CreateStateVariant with a new key changes what it
    // answers.
    const GfxRasterState& LastRaster() { return m_Device.Device().m_RasterStates.back(); }
    const GfxStencilState& LastStencil() { return m_Device.Device().m_StencilStates.back(); }

    // Declared first, so the recording device is there before the state is built and goes away
    // after it.
    RecordingDeviceScope m_Device{kGfxRendererGLES30};
    std::unique_ptr<ParserShader> m_Parsed;
    ShaderState m_State;
    PassPropertyDependencies m_Deps;
};

TEST_F(ShaderStateTest, ADefaultPassMakesTheKeyZeroObjectsWithTheStartingDescriptors)
{
    ShaderState& state = Convert("");
    ASSERT_EQ(state.m_Variants.size(), 1u);
    EXPECT_EQ(state.m_Variants[0].key, 0);
    // The recording device hands out the addresses of its stored descriptors as state handles, so
    // a handle can be cast back and compared with the last record.
    EXPECT_EQ(reinterpret_cast<const GfxBlendState*>(state.m_Variants[0].blend), &LastBlend());
    EXPECT_EQ(LastBlend().renderTargetWriteMask, 15u);
    EXPECT_EQ(LastBlend().srcBlend, kBlendOne);
    EXPECT_EQ(LastBlend().dstBlend, kBlendZero);
    EXPECT_EQ(m_Device.Device().m_DepthStates.back().depthFunc, kFuncLEqual);
    EXPECT_EQ(m_Device.Device().m_DepthStates.back().depthWrite, 1);
    EXPECT_EQ(LastRaster().cullMode, kCullBack);
    // All-default stencil: off, with the masks as written.
    EXPECT_EQ(LastStencil().stencilEnable, 0);
    EXPECT_EQ(LastStencil().readMask, 255);
    EXPECT_EQ(LastStencil().stencilFuncFront, kFuncAlways);
    EXPECT_EQ(LastStencil().stencilFuncBack, kFuncAlways);
    // The same key again makes nothing new.
    CreateStateVariant(state, 0, nullptr, GetGlobalShaderState());
    EXPECT_EQ(state.m_Variants.size(), 1u);
    // The device list is checked as well as the variant list: a repeated key must not create a
    // device object that is then dropped.
    EXPECT_EQ(m_Device.Device().m_BlendStates.size(), 1u);
}

// A property value and the blend factor number it has to end up as.
struct BlendValueCase
{
    float value;
    int expected;
};

class ShaderStateBlendTest : public ShaderStateTest, public testing::WithParamInterface<BlendValueCase>
{
};

// The value is clamped while it is still a float: a truncation first would be undefined for NaN
// and for values past the integer range.
TEST_P(ShaderStateBlendTest, APropertyBlendFactorIsClampedToTheFactors)
{
    // Convert has no sheet to read, yet it still makes the variant with key 0; the one made from
    // the sheet is therefore the second.
    ShaderState& state = Convert("Blend [_StateSrc] Zero");
    PropertySheet sheet;
    sheet.SetFloat(FastPropertyName("_StateSrc"), GetParam().value);
    // The key is taken as given and is not checked against the sheet, so any number not yet used
    // serves here.
    CreateStateVariant(state, 7, &sheet, GetGlobalShaderState());
    ASSERT_EQ(state.m_Variants.size(), 2u);
    EXPECT_EQ(state.m_Variants[1].key, 7);
    EXPECT_EQ(LastBlend().srcBlend, GetParam().expected);
    EXPECT_EQ(LastBlend().dstBlend, kBlendZero);
}

// The factors run from 0 to 10: 12.7 and 1e30 stop at 10, while -3 and -1e30 stop at 0. NaN also
// gives 0. Within the range the fraction is cut off, not rounded, so 5.9 gives 5.
INSTANTIATE_TEST_SUITE_P(Values, ShaderStateBlendTest,
                         testing::Values(BlendValueCase{12.7f, 10}, BlendValueCase{-3.0f, 0},
                                         BlendValueCase{std::numeric_limits<float>::quiet_NaN(), 0},
                                         BlendValueCase{1e30f, 10}, BlendValueCase{-1e30f, 0},
                                         BlendValueCase{5.9f, 5}, BlendValueCase{2.0f, 2}));

TEST_F(ShaderStateTest, HugeOrNaNBiasesAndMasksStayDefined)
{
    // Offset takes the slope factor first and the units second; the units become the integer depth
    // bias.
    ShaderState& state = Convert("Offset [_StateFactor], [_StateUnits] Cull [_StateCull]");
    PropertySheet sheet;
    sheet.SetFloat(FastPropertyName("_StateUnits"), 1e20f);
    sheet.SetFloat(FastPropertyName("_StateFactor"), 1.5f);
    sheet.SetFloat(FastPropertyName("_StateCull"), std::numeric_limits<float>::quiet_NaN());
    CreateStateVariant(state, 1, &sheet, GetGlobalShaderState());
    // 1e20 is far past what 32 bits hold, so the bias stops at the largest int32_t. The slope
    // factor stays a float and passes through as 1.5.
    EXPECT_EQ(LastRaster().depthBias, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(LastRaster().slopeScaledDepthBias, 1.5f);
    // A NaN cull value ends at kCullOff, just as a NaN blend factor ends at the lowest factor.
    EXPECT_EQ(LastRaster().cullMode, kCullOff);
}

// A pass body with the bias and slope expected in the raster state.
struct OffsetCase
{
    const char* body;
    int32_t depthBias;
    float slope;
};

class ShaderStateOffsetTest : public ShaderStateTest, public testing::WithParamInterface<OffsetCase>
{
};

// The offset goes only when both conditions hold: the pass is tagged as a shadow caster, and the
// offset is exactly 1, 1. Either one alone leaves the written values in place.
TEST_P(ShaderStateOffsetTest, ShadowCastersDropTheCommonUnitOffset)
{
    Convert(GetParam().body);
    EXPECT_EQ(LastRaster().depthBias, GetParam().depthBias) << GetParam().body;
    EXPECT_EQ(LastRaster().slopeScaledDepthBias, GetParam().slope) << GetParam().body;
}

// The tag's value is matched without regard to case, so SHADOWCASTER drops the offset too. A
// shadow caster with 1, 2 keeps slope 1 and bias 2, and a ForwardBase pass or one without tags
// keeps 1, 1. Negative offsets pass through with their sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderStateOffsetTest,
    testing::Values(OffsetCase{"Tags { \"LightMode\" = \"ShadowCaster\" } Offset 1, 1", 0, 0.0f},
                    OffsetCase{"Tags { \"LightMode\" = \"SHADOWCASTER\" } Offset 1, 1", 0, 0.0f},
                    OffsetCase{"Tags { \"LightMode\" = \"ShadowCaster\" } Offset 1, 2", 2, 1.0f},
                    OffsetCase{"Tags { \"LightMode\" = \"ForwardBase\" } Offset 1, 1", 1, 1.0f},
                    OffsetCase{"Offset 1, 1", 1, 1.0f}, OffsetCase{"Offset -1, -3", -3, -1.0f}));

// The numbers are those the device descriptor holds. In the cases below, comparison 2 is Less, 3
// Equal and 8 Always; operation 0 is the default, 1 Zero, 2 Replace, 5 Invert and 6 IncrWrap.
struct StencilCase
{
    const char* body;
    uint8_t enabled;
    uint8_t front[4]; // comparison, pass, fail, depth fail
    uint8_t back[4];
};

class ShaderStateStencilTest : public ShaderStateTest, public testing::WithParamInterface<StencilCase>
{
};

// A pass can write a general set (Comp, Pass and so on) and one for each face. With Cull Front the
// back faces are drawn and take the general set, while the front keeps its own; Cull Back is the
// mirror of that. With Cull Off a general set reaches both faces.
TEST_P(ShaderStateStencilTest, TheCullModeChoosesWhichSetReachesEachFace)
{
    Convert(GetParam().body);
    const GfxStencilState& s = LastStencil();
    const StencilCase& c = GetParam();
    EXPECT_EQ(s.stencilEnable, c.enabled) << c.body;
    // Widening to int makes a failure print numbers instead of characters, and comparing four at
    // once shows the whole face.
    EXPECT_EQ((std::array<int, 4>{s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront}),
              (std::array<int, 4>{c.front[0], c.front[1], c.front[2], c.front[3]}))
        << c.body;
    EXPECT_EQ((std::array<int, 4>{s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack}),
              (std::array<int, 4>{c.back[0], c.back[1], c.back[2], c.back[3]}))
        << c.body;
}

// In the second case Equal and Replace go to the back as 3, 2 and Less and Zero stay on the front
// as 2, 1. In the last, a reference and a read mask alone leave the test disabled, since both
// comparisons are still Always and no operation changes the buffer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderStateStencilTest,
    testing::Values(
        StencilCase{"Cull Off Stencil { Ref 1 Comp Equal Pass Replace }", 1, {3, 2, 0, 0}, {3, 2, 0, 0}},
        StencilCase{"Cull Front Stencil { Comp Equal Pass Replace CompFront Less PassFront Zero }", 1, {2, 1, 0, 0},
                    {3, 2, 0, 0}},
        StencilCase{"Cull Back Stencil { Comp Equal Pass Replace CompBack Less FailBack Invert }", 1, {3, 2, 0, 0},
                    {2, 0, 5, 0}},
        // Without a general set the face sets stand as they are.
        StencilCase{"Cull Off Stencil { CompBack Less PassBack IncrWrap }", 1, {8, 0, 0, 0}, {2, 6, 0, 0}},
        StencilCase{"Stencil { Ref 4 ReadMask 15 }", 0, {8, 0, 0, 0}, {8, 0, 0, 0}}));

TEST_F(ShaderStateTest, FixedFunctionValuesThatNamePropertiesBecomeDependencies)
{
    ShaderState& state =
        Convert("Material { Diffuse [_DepDiffuse] Shininess [_DepShine] } Color ([_DepR], 0.5, [_DepR], 1) "
                "AlphaTest Greater [_DepCutoff] Blend [_DepSrc] Zero");
    // A whole vector 16 bytes, a float 4, a component 4 once; blend values are not fixed function.
    const std::vector<int32_t> expected = [] {
        // The names are expected in ascending id order, not in the order of the pass, and _DepR
        // appears once although two colour components use it. _DepSrc is left out because it sets
        // a blend factor.
        std::vector<int32_t> ids = {FastPropertyName("_DepDiffuse").index, FastPropertyName("_DepShine").index,
                                    FastPropertyName("_DepR").index, FastPropertyName("_DepCutoff").index};
        std::sort(ids.begin(), ids.end());
        return ids;
    }();
    EXPECT_EQ(m_Deps.names, expected);
    // 28 bytes: 16 for the diffuse vector, then 4 each for the shininess, _DepR and the cutoff.
    EXPECT_EQ(m_Deps.valueBytes, 16 + 4 + 4 + 4);
    // The run-time state keeps only the ids of what comes from properties.
    EXPECT_EQ(state.m_Diffuse.ref, FastPropertyName("_DepDiffuse").index);
    // A colour is resolved by component, so a property id and a literal can stand side by side in
    // one value.
    EXPECT_EQ(state.m_Color.val[0].ref, FastPropertyName("_DepR").index);
    EXPECT_EQ(state.m_Color.val[1].val, 0.5f);
    EXPECT_EQ(state.m_SrcBlend.ref, FastPropertyName("_DepSrc").index);
    // Once a property is named, the literal half of the value stays at zero.
    EXPECT_EQ(state.m_SrcBlend.val, 0.0f);
}

// Two materials differing in a blend property give two variants; a third equal to the first
// finds the first one's key.
TEST_F(ShaderStateTest, SheetsDifferingInABlendPropertyGiveTwoKeys)
{
    ShaderState& state = Convert("Blend [_KeySrc] [_KeyDst] ZWrite [_KeyZWrite]");
    PropertySheet defaults;
    defaults.SetFloat(FastPropertyName("_KeySrc"), 1.0f);
    defaults.SetFloat(FastPropertyName("_KeyDst"), 0.0f);
    // The list starts with one of the three names already in it. Collecting must add the two that
    // are missing and leave the first entry where it is, which gives 3 and not 4.
    std::vector<int32_t> shaderDeps = {FastPropertyName("_KeyDst").index};
    CollectPropertyDependencies(state, &defaults, shaderDeps);
    EXPECT_EQ(state.m_PropertyDeps.size(), 3u);
    // _KeyZWrite has no default float: the state depends on properties the shader leaves open.
    EXPECT_TRUE(state.m_HasPropertyState);
    EXPECT_EQ(shaderDeps.size(), 3u);
    EXPECT_EQ(shaderDeps[0], FastPropertyName("_KeyDst").index);

    PropertySheet a, b, c;
    a.SetFloat(FastPropertyName("_KeySrc"), 5.0f);
    b.SetFloat(FastPropertyName("_KeySrc"), 1.0f);
    c.SetFloat(FastPropertyName("_KeySrc"), 5.0f);
    const GlobalShaderState& context = GetGlobalShaderState();
    // The sheets set only _KeySrc. The other two properties are missing from all three, so they
    // add the same to each key and the difference comes from 5 against 1.
    const int32_t keyA = ComputePropertyStateKey(state.m_PropertyDeps, &a, context);
    const int32_t keyB = ComputePropertyStateKey(state.m_PropertyDeps, &b, context);
    const int32_t keyC = ComputePropertyStateKey(state.m_PropertyDeps, &c, context);
    EXPECT_NE(keyA, keyB);
    EXPECT_EQ(keyA, keyC);
    CreateStateVariant(state, keyA, &a, context);
    CreateStateVariant(state, keyB, &b, context);
    CreateStateVariant(state, keyC, &c, context);
    // Key 0 from the conversion, then keyA and keyB. keyC equals keyA, so its call adds nothing.
    EXPECT_EQ(state.m_Variants.size(), 3u);
    // Looking up with the key of c reaches the object made from a, which holds the same factor 5.
    EXPECT_EQ(reinterpret_cast<const GfxBlendState*>(FindStateVariant(state, keyC)->blend)->srcBlend, 5);
    EXPECT_EQ(reinterpret_cast<const GfxBlendState*>(FindStateVariant(state, keyB)->blend)->srcBlend, 1);
    // An unknown key answers the first variant.
    EXPECT_EQ(FindStateVariant(state, 12345), &state.m_Variants[0]);
    // With no dependencies the key is 0, the key of the variant the conversion has already made,
    // so a literal state needs no further one.
    EXPECT_EQ(ComputePropertyStateKey({}, &a, context), 0);
}

// Here the variant from the conversion is the final one: nothing in it can change with a material,
// so collecting leaves both lists empty and the flag down.
TEST_F(ShaderStateTest, LiteralStateDependsOnNoProperty)
{
    ShaderState& state = Convert("Blend SrcAlpha OneMinusSrcAlpha ZTest Always Cull Off");
    PropertySheet defaults;
    std::vector<int32_t> shaderDeps;
    CollectPropertyDependencies(state, &defaults, shaderDeps);
    EXPECT_TRUE(state.m_PropertyDeps.empty());
    EXPECT_FALSE(state.m_HasPropertyState);
    EXPECT_TRUE(shaderDeps.empty());
    EXPECT_EQ(LastBlend().srcBlend, kBlendSrcAlpha);
    EXPECT_EQ(LastBlend().dstBlend, kBlendOneMinusSrcAlpha);
    EXPECT_EQ(LastRaster().cullMode, kCullOff);
}
} // namespace
