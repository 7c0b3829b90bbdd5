/*
 * Checks how animation curves reach a renderer through two bindings: one swaps whole materials by
 * slot, the other writes single floats into the renderer's own property block. An attribute string
 * is first packed into a GenericBinding, then bound to a renderer as a BoundCurve, and reads and
 * writes go through that curve alone. Fake GI and animation modules record the calls they receive,
 * which makes side effects outside the renderer visible. Both modules are installed through global
 * setters, so a fake living on a test's stack has to be taken out again.
 */
#include "Runtime/GraphicsResources/Renderers/RendererAnimationBinding.h"
#include "Runtime/GraphicsResources/Renderers/tests/LODTestSupport.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/EnlightenModuleInterface.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <string>
#include <vector>

namespace
{
// Records every emission update it is told of.
class FakeGIModule : public IEnlighten
{
public:
    virtual ~FakeGIModule() = default;
    bool UpdateEmissiveColor(Renderer* renderer, const ColorRGBAf& color) override
    {
        // The colour is stored by value, so an entry keeps what GI was told at that moment even
        // though later curves change the block.
        m_Emissions.push_back({renderer, color});
        return true;
    }
    bool UpdateRendererAlbedo(int) override { return false; }

    struct Emission
    {
        Renderer* renderer;
        ColorRGBAf color;
    };
    std::vector<Emission> m_Emissions;
};

// Keeps registrations in call order, because the test tells the slot binding from the material
// binding by position. The binding pointers are borrowed and not deleted here.
class FakeAnimationModule : public IAnimation
{
public:
    void RegisterBinding(int classID, int bindingType, IAnimationBinding* binding) override
    {
        m_Registered.push_back({classID, bindingType, binding});
    }
    struct Registration
    {
        int classID;
        int bindingType;
        IAnimationBinding* binding;
    };
    std::vector<Registration> m_Registered;
};

class RendererBindingTest : public LODSceneFixture
{
protected:
    void SetUp() override
    {
        LODSceneFixture::SetUp();
        // Curves resolve only names some shader has declared; these stand in for the shaders.
        for (const char* name : {"_Glossiness", "_Color", "_MainTex_ST", "_EmissionColor"})
            FastPropertyName{}.Init(name);
    }

    void TearDown() override
    {
        // Runs even when a test stopped at a failed ASSERT, so the global cannot go on pointing at
        // a fake from that test's stack.
        SetGIModule(nullptr);
        LODSceneFixture::TearDown();
    }

    // A renderer on no game object with three material slots holding instance IDs 501..503.
    LODTestRenderer& MakeBoundRenderer()
    {
        // The cast is unchecked and relies on MakeComponent returning an object of the class whose
        // ID it was given.
        LODTestRenderer& renderer = static_cast<LODTestRenderer&>(MakeComponent(LODTestRenderer::kClassID));
        // The count comes first so that slots 0..2 exist when the loop fills them; slot 2 ends up
        // with ID 503.
        renderer.SetMaterialCount(3);
        for (int i = 0; i < 3; ++i)
            renderer.SetMaterial(PPtr<Material>(501 + i), i);
        return renderer;
    }

    // Parses and binds a material-property curve on the renderer.
    BoundCurve BindProperty(Renderer& renderer, const char* attribute)
    {
        GenericBinding binding;
        // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that
        // returns a value; after a failure the helper carries on.
        EXPECT_TRUE(m_Properties.GenerateBinding(attribute, false, binding)) << attribute;
        BoundCurve bound;
        // The getters and setters receive only the curve, so the renderer has to travel in it.
        bound.target = &renderer;
        EXPECT_EQ(m_Properties.BindValue(renderer, binding, bound), kAnimationFloatValueType);
        return bound;
    }

    RendererAnimationBinding m_Slots;
    RendererMaterialAnimationBinding m_Properties;
};
} // namespace

TEST_F(RendererBindingTest, MaterialSlotAttributesBindOnlyAsObjectCurves)
{
    struct SlotCase
    {
        const char* attribute;
        bool objectCurve;
        bool accepted;
        uint32_t slot;
    };
    // The path must be complete and hold a non-negative number: data[2] gives slot 2, while -1, x,
    // a missing bracket and the size field are refused. The same data[2] is refused when the curve
    // is not an object curve.
    const SlotCase cases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},
        {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[2]", false, false, 0},
        {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[x]", true, false, 0},
        {"m_Materials.Array.data[2", true, false, 0},
        {"m_Materials.Array.size", true, false, 0},
        {"material._Color", true, false, 0},
    };
    for (const SlotCase& test : cases)
    {
        GenericBinding binding;
        // 77 matches no expected slot, so an accepted path that left the attribute unwritten would
        // show up. For refused paths the attribute is not looked at.
        binding.attribute = 77;
        EXPECT_EQ(m_Slots.GenerateBinding(test.attribute, test.objectCurve, binding), test.accepted)
            << test.attribute << " " << test.objectCurve;
        if (test.accepted)
        {
            EXPECT_EQ(binding.attribute, test.slot) << test.attribute;
        }
    }

    LODTestRenderer& renderer = MakeBoundRenderer();
    GenericBinding binding;
    binding.attribute = 2;
    BoundCurve bound;
    // The value type reported for a slot curve is the Material class ID, which says that its
    // values are references to materials and not floats. The slot number passes through unchanged.
    EXPECT_EQ(m_Slots.BindValue(renderer, binding, bound), Material::kClassID);
    EXPECT_EQ(bound.attribute, 2u);
    EXPECT_TRUE(m_Slots.SerializedPropertyPathToCurveAttribute(renderer, "m_Materials").empty());
}

TEST_F(RendererBindingTest, SlotCurvesSwapOnlySlotsThatExist)
{
    LODTestRenderer& renderer = MakeBoundRenderer();
    BoundCurve bound;
    bound.target = &renderer;

    // The value is an instance ID. Slot 2 goes from 503 to 900 while its neighbour, slot 1, keeps
    // 502.
    bound.attribute = 2;
    m_Slots.SetPPtrValue(bound, 900);
    EXPECT_EQ(renderer.GetMaterial(2).GetInstanceID(), 900);
    EXPECT_EQ(m_Slots.GetPPtrValue(bound), 900);
    EXPECT_EQ(renderer.GetMaterial(1).GetInstanceID(), 502);
    // A float read on a slot curve yields 0, not the ID 900 converted to a float.
    EXPECT_EQ(m_Slots.GetFloatValue(bound), 0.0f);

    // Slot 5 lies beyond the three slots. The write is dropped instead of growing the material
    // array, and the read gives ID 0.
    bound.attribute = 5;
    m_Slots.SetPPtrValue(bound, 901);
    EXPECT_EQ(renderer.GetMaterialCount(), 3);
    EXPECT_EQ(m_Slots.GetPPtrValue(bound), 0);
}

TEST_F(RendererBindingTest, MaterialPropertyAttributesCarryKindComponentAndNameHash)
{
    struct PropertyCase
    {
        const char* attribute;
        bool accepted;
        const char* property;
        uint32_t kind;
        uint32_t component;
    };
    // The suffix picks both kind and component: r and a mean colour components 0 and 3, y and w
    // mean vector components 1 and 3, and no suffix means a float with component 0. After a dot
    // exactly one known letter must follow, and the prefix must be "material." to the letter.
    const PropertyCase cases[] = {
        {"material._Color.a", true, "_Color", kMaterialBindingColor, 3},
        {"material._Color.r", true, "_Color", kMaterialBindingColor, 0},
        {"material._MainTex_ST.w", true, "_MainTex_ST", kMaterialBindingVector, 3},
        {"material._MainTex_ST.y", true, "_MainTex_ST", kMaterialBindingVector, 1},
        {"material._Glossiness", true, "_Glossiness", kMaterialBindingFloat, 0},
        {"material._Color.rg", false, nullptr, 0, 0},
        {"material._Color.q", false, nullptr, 0, 0},
        {"material._Color.", false, nullptr, 0, 0},
        {"materials._Color", false, nullptr, 0, 0},
        {"m_Materials.Array.data[0]", false, nullptr, 0, 0},
    };
    for (const PropertyCase& test : cases)
    {
        GenericBinding binding;
        ASSERT_EQ(m_Properties.GenerateBinding(test.attribute, false, binding), test.accepted) << test.attribute;
        if (!test.accepted)
            continue;
        // At this stage the low bits hold the hash of the name without prefix and suffix;
        // BindValue later puts the property index in their place.
        EXPECT_EQ(binding.attribute & kMaterialBindingPropertyMask, FastPropertyName::NameHash(test.property))
            << test.attribute;
        // No mask is applied after the shift, so the kind must occupy the topmost bits. The
        // component below it is two bits wide, enough for 0..3.
        EXPECT_EQ(binding.attribute >> kMaterialBindingKindShift, test.kind) << test.attribute;
        EXPECT_EQ((binding.attribute >> kMaterialBindingComponentShift) & 3u, test.component) << test.attribute;
    }
    GenericBinding binding;
    // The same text is accepted above as a float curve. Together with the slot binding, which
    // wants object curves only, this keeps one attribute from matching both bindings.
    EXPECT_FALSE(m_Properties.GenerateBinding("material._Color.a", true, binding));
}

TEST_F(RendererBindingTest, PropertyCurvesWriteTheRenderersOwnBlock)
{
    LODTestRenderer& renderer = MakeBoundRenderer();
    const FastPropertyName glossiness("_Glossiness");
    const FastPropertyName color("_Color");

    const BoundCurve gloss = BindProperty(renderer, "material._Glossiness");
    // Binding has turned the name hash into the FastPropertyName index, which is what the block is
    // keyed by. The cast is there because the index is signed.
    EXPECT_EQ(int32_t(gloss.attribute & kMaterialBindingPropertyMask), glossiness.index);
    EXPECT_EQ(m_Properties.GetFloatValue(gloss), 0.0f); // no block, no material with it
    // The first write creates the property block; a freshly made renderer has none.
    m_Properties.SetFloatValue(gloss, 0.75f);
    ASSERT_NE(renderer.GetPropertyBlock(), nullptr);
    EXPECT_EQ(m_Properties.GetFloatValue(gloss), 0.75f);
    // Kept to show below that writing another property changes the hash. If it stayed equal,
    // blocks with different contents could not be told apart by it.
    const uint32_t hashAfterFloat = renderer.GetPropertyBlock()->GetHash();

    const BoundCurve alpha = BindProperty(renderer, "material._Color.a");
    m_Properties.SetFloatValue(alpha, 0.25f);
    ColorRGBAf stored;
    // One animated component is enough to put a whole colour in the block, and the curve touches
    // component 3 of it.
    ASSERT_TRUE(renderer.GetPropertyBlock()->GetColor(color.index, stored));
    EXPECT_FLOAT_EQ(stored.a, 0.25f);
    EXPECT_FLOAT_EQ(m_Properties.GetFloatValue(alpha), 0.25f);
    EXPECT_NE(renderer.GetPropertyBlock()->GetHash(), hashAfterFloat);

    // z is component 2, hence vector[2] below.
    const BoundCurve offset = BindProperty(renderer, "material._MainTex_ST.z");
    m_Properties.SetFloatValue(offset, 2.0f);
    const float* vector = renderer.GetPropertyBlock()->GetVector(FastPropertyName("_MainTex_ST").index);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector[2], 2.0f);
}

TEST_F(RendererBindingTest, UnknownPropertyNameNeitherReadsNorWrites)
{
    LODTestRenderer& renderer = MakeBoundRenderer();
    // Parsing and binding still succeed, as BindProperty checks; the name fails only when the
    // curve is used. This holds only while nothing passes the name to FastPropertyName::Init, so
    // it must stay out of SetUp's list.
    const BoundCurve bound = BindProperty(renderer, "material._NeverInternedAnywhere_46c");
    m_Properties.SetFloatValue(bound, 3.0f);
    // A write that cannot be resolved must not even leave an empty block behind.
    EXPECT_EQ(renderer.GetPropertyBlock(), nullptr);
    EXPECT_EQ(m_Properties.GetFloatValue(bound), 0.0f);
}

TEST_F(RendererBindingTest, AnimatedEmissionBlueReachesRealtimeGI)
{
    FakeGIModule gi;
    SetGIModule(&gi);
    LODTestRenderer& lit = MakeBoundRenderer();
    // Index 1 selects the realtime lightmap, the one that decides whether GI is told. Here 3 is an
    // ordinary valid value.
    lit.SetLightmapIndex(1, 3);
    const BoundCurve red = BindProperty(lit, "material._EmissionColor.r");
    const BoundCurve green = BindProperty(lit, "material._EmissionColor.g");
    const BoundCurve blue = BindProperty(lit, "material._EmissionColor.b");

    m_Properties.SetFloatValue(red, 0.5f);
    m_Properties.SetFloatValue(green, 0.25f);
    // Red and green are only stored. Blue, written last, sends the finished colour, so a colour
    // animated in r, g, b order costs one GI update and not three.
    EXPECT_TRUE(gi.m_Emissions.empty());
    m_Properties.SetFloatValue(blue, 0.125f);
    ASSERT_EQ(gi.m_Emissions.size(), 1u);
    EXPECT_EQ(gi.m_Emissions[0].renderer, &lit);
    // Red and green come from the block, where the two earlier curves left them; the blue curve
    // itself carries only 0.125.
    EXPECT_FLOAT_EQ(gi.m_Emissions[0].color.r, 0.5f);
    EXPECT_FLOAT_EQ(gi.m_Emissions[0].color.g, 0.25f);
    EXPECT_FLOAT_EQ(gi.m_Emissions[0].color.b, 0.125f);

    // Blue of another colour, or a renderer without a realtime lightmap, tells GI nothing.
    m_Properties.SetFloatValue(BindProperty(lit, "material._Color.b"), 1.0f);
    // Both values count as having no realtime lightmap, while 0xFFFD, just below, still counts as
    // a real index.
    for (int index : {0xFFFE, -1})
    {
        LODTestRenderer& unlit = MakeBoundRenderer();
        unlit.SetLightmapIndex(1, index);
        m_Properties.SetFloatValue(BindProperty(unlit, "material._EmissionColor.b"), 1.0f);
    }
    LODTestRenderer& edge = MakeBoundRenderer();
    edge.SetLightmapIndex(1, 0xFFFD);
    m_Properties.SetFloatValue(BindProperty(edge, "material._EmissionColor.b"), 1.0f);
    // One update from the first renderer and one from this one; the three blue writes in between
    // added nothing.
    ASSERT_EQ(gi.m_Emissions.size(), 2u);
    EXPECT_EQ(gi.m_Emissions[1].renderer, &edge);

    // Without the module the block is still written.
    SetGIModule(nullptr);
    m_Properties.SetFloatValue(blue, 0.5f);
    ColorRGBAf stored;
    ASSERT_TRUE(lit.GetPropertyBlock()->GetColor(FastPropertyName("_EmissionColor").index, stored));
    EXPECT_FLOAT_EQ(stored.b, 0.5f);
}

TEST_F(RendererBindingTest, BindingsRegisterForRenderersOnlyWithTheAnimationModule)
{
    IAnimation* saved = GetMecanimAnimation();
    FakeAnimationModule animation;
    // With no module installed, registration must return quietly instead of calling through null.
    SetMecanimAnimation(nullptr);
    RegisterRendererAnimationBindings();
    EXPECT_TRUE(animation.m_Registered.empty());

    SetMecanimAnimation(&animation);
    RegisterRendererAnimationBindings();
    // Put back before the first ASSERT, so that a failing one cannot leave the global pointing at
    // the local fake.
    SetMecanimAnimation(saved);
    ASSERT_EQ(animation.m_Registered.size(), 2u);
    EXPECT_EQ(animation.m_Registered[0].classID, Renderer::kClassID);
    EXPECT_EQ(animation.m_Registered[0].bindingType, kRendererSlotBindingType);
    EXPECT_EQ(animation.m_Registered[1].bindingType, kRendererMaterialBindingType);
    // The interface pointer alone does not show which binding it is, so dynamic_cast checks the
    // concrete class behind each type number.
    EXPECT_NE(dynamic_cast<RendererAnimationBinding*>(animation.m_Registered[0].binding), nullptr);
    EXPECT_NE(dynamic_cast<RendererMaterialAnimationBinding*>(animation.m_Registered[1].binding), nullptr);
    // Comes last because the dynamic_casts above need live binding objects.
    CleanupRendererAnimationBindings();
}
