// Stencil masking over graphics built in code under a canvas (recording device): the depth a
// graphic counts and the reference it draws with, the sharing and release of the cached variants,
// the materials' names and stencil settings, the warnings of bases without the properties, the
// mask's own colour-mask copy and renderer flag, and hits outside a mask (one table of scenes);
// the cache's own range checks and Misc's deferred destructions.

#include "ScriptApi/UiLibrary/tests/UiGraphicTestSupport.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "ScriptApi/UiLibrary/UI/Mask.h"
#include "ScriptApi/UiLibrary/UI/MaskableGraphic.h"
#include "ScriptApi/UiLibrary/UI/Misc.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/UiLibrary/UI/StencilMaterial.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace
{
using namespace OrvexEngine::UI;
using OrvexEngine::Vector2;
// Aliased: the graphic tests' world of the same name shares the batch.
using UiGraphicWorld = UiGraphicTest::GraphicWorld;

// The native material of a wrapper (null when gone).
::Material* NativeOf(OrvexEngine::Material* material)
{
    // A null result covers both a null wrapper and one whose native object is gone, so callers can
    // compare native pointers without checking first.
    return material != nullptr ? static_cast<::Material*>(material->m_CachedPtr) : nullptr;
}

float FloatOf(::Material* material, const char* property)
{
    return material->GetFloat(FastPropertyName(property).index);
}

// The material a graphic's renderer draws with.
::Material* DrawnWith(::GameObject& gameObject)
{
    return UiGraphicWorld::RendererOf(gameObject).GetMaterial();
}

// The placeholder turns a renderer without a material into a readable mismatch of names where a
// null pointer would otherwise be read.
std::string NameOf(::Material* material)
{
    return material != nullptr ? std::string(material->GetName()) : std::string("(none)");
}

// The list is static and outlives a test's world, so tests compare this with a count taken earlier
// and don't expect an absolute number.
int EntryCount()
{
    return StencilMaterial::List()->m_Size;
}

// Searches by the variant, not by its base, and compares native objects. Null means that no entry
// holds the material, which is also the answer for a mask's own copy of a variant.
StencilMaterial::MatEntry* EntryFor(::Material* custom)
{
    StencilMaterial::EntryList* list = StencilMaterial::List();
    for (int32_t i = 0; i < list->m_Size; ++i)
    {
        // The call gives the address of the list's slot, and the slot holds a pointer to the
        // entry, hence the one dereference.
        auto* entry = *static_cast<StencilMaterial::MatEntry**>(Managed::ListElementAddress(list, i));
        if (NativeOf(entry->customMat.Get()) == custom)
            return entry;
    }
    return nullptr;
}

// A rect with a raw image of the material and, when asked, a mask.
struct Masked
{
    ::GameObject* object;
    RawImage* graphic;
    // Null when MaskRect was called with withMask false.
    Mask* mask;
};
// Builds a square rect of the given size under the parent. To nest masks, pass the returned object
// as the parent of the next call.
Masked MaskRect(UiGraphicWorld& world, const char* name, ::GameObject& parent,
                OrvexEngine::Material* material, bool withMask = true, bool maskEnabled = true,
                float size = 100.0f)
{
    ::GameObject& object = world.Rect(name, parent, size, size);
    auto* graphic = world.Add<RawImage>(object);
    Graphic::CallSetMaterial(graphic, material);
    Mask* mask = withMask ? world.Add<Mask>(object, maskEnabled) : nullptr;
    return {&object, graphic, mask};
}

struct StencilScene
{
    // Also becomes the test's name in gtest, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Gets a fresh world that ends right after the call, so a row may leave its objects and
    // variants in place.
    std::function<void(UiGraphicWorld&)> run;
};

// Rows build a hierarchy, call Update so that the renderers get their materials, and only then
// read depths and materials. RunFrame is added where deferred destructions have to be carried out.
const StencilScene kStencilScenes[] = {
    {"NineNestedMasksCountEightAsEightDo",
     [](UiGraphicWorld& world)
     {
         auto* m = world.MakeMaterial("M");
         ::GameObject* parent = &world.Canvas();
         ::GameObject* underEight = nullptr;
         for (int i = 1; i <= 9; ++i)
         {
             // Each mask becomes the parent of the next, so after pass i the parent lies under i
             // masks.
             parent = MaskRect(world, ("Mask " + std::to_string(i)).c_str(), *parent, m).object;
             // This rect becomes a sibling of the ninth mask, so exactly eight masks lie above it.
             if (i == 8)
                 underEight = &world.Rect("Under eight", *parent);
         }
         ::GameObject& under9 = world.Rect("Under nine", *parent);
         auto* nine = world.Add<RawImage>(under9);
         Graphic::CallSetMaterial(nine, m);
         auto* eight = world.Add<RawImage>(*underEight);
         Graphic::CallSetMaterial(eight, m);
         UiGraphicWorld::Update();
         // The depth stops at 8. The reference has one bit for each level, 2^8 - 1 = 255, which
         // fills an eight-bit stencil; a ninth level would need 511.
         EXPECT_EQ(nine->m_StencilValue, 8);
         EXPECT_EQ(eight->m_StencilValue, 8);
         EXPECT_EQ(NameOf(DrawnWith(under9)), "Stencil 255 (M)");
         EXPECT_EQ(FloatOf(DrawnWith(under9), "_Stencil"), 255.0f);
         // Same base and same reference, so both graphics find the same cached variant, not merely
         // two equal ones.
         EXPECT_EQ(DrawnWith(under9), DrawnWith(*underEight));
     }},
    {"TwoGraphicsOfOneMaterialShareAVariantUntilBothLetGo",
     [](UiGraphicWorld& world)
     {
         auto* m = world.MakeMaterial("M");
         // The mask has a material of its own, so the count on M's variant comes from the two
         // children alone.
         Masked mask = MaskRect(world, "Mask", world.Canvas(), world.MakeMaterial("Panel"));
         ::GameObject& a = world.Rect("A", *mask.object);
         ::GameObject& b = world.Rect("B", *mask.object);
         auto* ga = world.Add<RawImage>(a);
         auto* gb = world.Add<RawImage>(b);
         Graphic::CallSetMaterial(ga, m);
         Graphic::CallSetMaterial(gb, m);
         UiGraphicWorld::Update();
         ::Material* variant = DrawnWith(a);
         ASSERT_NE(variant, nullptr);
         EXPECT_EQ(DrawnWith(b), variant);
         ASSERT_NE(EntryFor(variant), nullptr);
         // One for each graphic that draws with the variant.
         EXPECT_EQ(EntryFor(variant)->count, 2);
         // The ID is kept because the pointer can't be dereferenced once the material is
         // destroyed, while a lookup by ID then simply gives null.
         const int32_t variantID = variant->GetInstanceID();

         // Disabling a graphic gives back its share: the count falls from 2 to 1, and the variant
         // must live on for the other graphic.
         ga->set_enabled(false);
         world.RunFrame();
         ASSERT_NE(EntryFor(variant), nullptr);
         EXPECT_EQ(EntryFor(variant)->count, 1);
         EXPECT_NE(FindObjectInMemory(variantID), nullptr);

         const int before = EntryCount();
         gb->set_enabled(false);
         // The entry leaves the list within set_enabled, before any frame runs; the material
         // itself goes only with the next frame.
         EXPECT_EQ(EntryCount(), before - 1);
         world.RunFrame(); // the player's DestroyImmediate is the deferred Destroy
         EXPECT_EQ(FindObjectInMemory(variantID), nullptr);
     }},
    {"UnderADisabledMaskOnlyTheOwnMaterial",
     [](UiGraphicWorld& world)
     {
         auto* m = world.MakeMaterial("M");
         // The mask component is there but disabled, which is a different case from a rect without
         // one.
         Masked mask = MaskRect(world, "Mask", world.Canvas(), m, true, false);
         ::GameObject& child = world.Rect("Child", *mask.object);
         auto* graphic = world.Add<RawImage>(child);
         Graphic::CallSetMaterial(graphic, m);
         const int before = EntryCount();
         UiGraphicWorld::Update();
         // The flag is true even here. It is the depth of 0 that leaves the graphic without a
         // variant.
         EXPECT_TRUE(graphic->m_IncludeForMasking);
         EXPECT_EQ(graphic->m_StencilValue, 0);
         EXPECT_EQ(graphic->m_MaskMaterial.Get(), nullptr);
         // The very material that was set, not a copy of it.
         EXPECT_EQ(DrawnWith(child), NativeOf(m));
         EXPECT_EQ(EntryCount(), before);
         EXPECT_FALSE(UiGraphicWorld::RendererOf(*mask.object).GetMaskFlag());
     }},
    {"VariantsCarryTheReferenceInTheirNameAndCompareEqual",
     [](UiGraphicWorld& world)
     {
         auto* m = world.MakeMaterial("M");
         // All three graphics share M, so only the depth can tell their materials apart.
         Masked outer = MaskRect(world, "Outer", world.Canvas(), m);
         Masked inner = MaskRect(world, "Inner", *outer.object, m);
         ::GameObject& deep = world.Rect("Deep", *inner.object);
         Graphic::CallSetMaterial(world.Add<RawImage>(deep), m);
         UiGraphicWorld::Update();
         // The inner mask's graphic is at depth 1, the deep graphic at depth 2.
         ::Material* one = DrawnWith(*inner.object);
         ::Material* three = DrawnWith(deep);
         ASSERT_NE(one, nullptr);
         ASSERT_NE(three, nullptr);
         // Depth 2 sets the two lowest bits: 2^2 - 1 = 3.
         EXPECT_EQ(NameOf(three), "Stencil 3 (M)");
         EXPECT_EQ(FloatOf(three, "_Stencil"), 3.0f);
         // That this equals the reference is chance: the inner mask's material below has reference
         // 1 and still compares with 3.
         EXPECT_EQ(FloatOf(three, "_StencilComp"), 3.0f);
         // The inner mask draws its graphic through its own copy of the variant.
         EXPECT_EQ(NameOf(one), "Mask  (Stencil 1 (M))");
         EXPECT_EQ(FloatOf(one, "_Stencil"), 1.0f);
         EXPECT_EQ(FloatOf(one, "_StencilComp"), 3.0f);
         // The renderer holds the mask's copy, which has no entry, so the variant behind it is
         // looked up by its base and reference.
         bool named = false;
         for (int32_t i = 0; i < StencilMaterial::List()->m_Size; ++i)
         {
             auto* entry = *static_cast<StencilMaterial::MatEntry**>(
                 Managed::ListElementAddress(StencilMaterial::List(), i));
             if (entry->stencilID == 1 && NativeOf(entry->baseMat.Get()) == NativeOf(m))
                 named = NameOf(NativeOf(entry->customMat.Get())) == "Stencil 1 (M)";
         }
         EXPECT_TRUE(named);
     }},
    {"ABaseWithoutStencilIsWarnedAndDrawsUnmasked",
     [](UiGraphicWorld& world)
     {
         // The flags after the name give the material its stencil reference, comparison and colour
         // mask, in that order. Here only the colour mask is present.
         auto* plain = world.MakeMaterial("Plain", false, false, true);
         Masked mask = MaskRect(world, "Mask", world.Canvas(), world.MakeMaterial("Panel"));
         ::GameObject& child = world.Rect("Child", *mask.object);
         auto* graphic = world.Add<RawImage>(child);
         Graphic::CallSetMaterial(graphic, plain);
         UiGraphicWorld::Update();
         const std::string warning = "Material Plain doesn't have stencil properties";
         EXPECT_EQ(UiGraphicTest::CountLogged(warning), 1);
         // The count above ensures that one line matches, so the check on the instance does run.
         for (const UiGraphicTest::LoggedLine& line : UiGraphicTest::Logged())
             if (line.message == warning)
                 EXPECT_EQ(line.instanceID, NativeOf(plain)->GetInstanceID());
         EXPECT_EQ(DrawnWith(child), NativeOf(plain));
         // No variant is held, so every read asks again.
         Graphic::CallGetMaterial(graphic);
         // The log adds up: one warning from the update and one from this read.
         EXPECT_EQ(UiGraphicTest::CountLogged(warning), 2);
     }},
    {"AVariantOfABaseWithoutComparisonKeepsTheBasesComparison",
     [](UiGraphicWorld& world)
     {
         auto* noComp = world.MakeMaterial("NoComp", true, false, true);
         Masked mask = MaskRect(world, "Mask", world.Canvas(), world.MakeMaterial("Panel"));
         ::GameObject& child = world.Rect("Child", *mask.object);
         Graphic::CallSetMaterial(world.Add<RawImage>(child), noComp);
         UiGraphicWorld::Update();
         // A missing comparison doesn't prevent a variant, unlike a missing reference in the row
         // above.
         EXPECT_EQ(NameOf(DrawnWith(child)), "Stencil 1 (NoComp)");
         EXPECT_FALSE(DrawnWith(child)->HasProperty(FastPropertyName("_StencilComp").index));
         EXPECT_EQ(FloatOf(DrawnWith(child), "_Stencil"), 1.0f);
     }},
    {"AHiddenMaskGraphicWritesNoColourAShownOneAll",
     [](UiGraphicWorld& world)
     {
         Masked mask = MaskRect(world, "Mask", world.Canvas(), world.MakeMaterial("Panel"));
         UiGraphicWorld::Update();
         EXPECT_TRUE(UiGraphicWorld::RendererOf(*mask.object).GetMaskFlag());
         // At depth 0 the copy is made from the base itself, so no "Stencil" part appears in the
         // name as it does for a nested mask.
         EXPECT_EQ(NameOf(DrawnWith(*mask.object)), "Mask  (Panel)");
         // 15 is 8 + 4 + 2 + 1, one bit for each of the four colour channels; hiding the graphic
         // clears them all to 0.
         EXPECT_EQ(FloatOf(DrawnWith(*mask.object), "_ColorMask"), 15.0f);
         const int32_t shownCopy = DrawnWith(*mask.object)->GetInstanceID();

         mask.mask->set_showMaskGraphic(false);
         UiGraphicWorld::Update();
         EXPECT_EQ(FloatOf(DrawnWith(*mask.object), "_ColorMask"), 0.0f);
         // Hiding the graphic stops its colour only; the renderer still counts as a mask.
         EXPECT_TRUE(UiGraphicWorld::RendererOf(*mask.object).GetMaskFlag());
         world.RunFrame();
         EXPECT_EQ(FindObjectInMemory(shownCopy), nullptr) << "the replaced copy is released";

         mask.mask->set_enabled(false);
         UiGraphicWorld::Update();
         EXPECT_FALSE(UiGraphicWorld::RendererOf(*mask.object).GetMaskFlag());
         // Without the mask the graphic goes back to its own material, with no copy in between.
         EXPECT_EQ(NameOf(DrawnWith(*mask.object)), "Panel");
     }},
    {"AMaskMaterialWithoutColourMaskIsWarnedAndUsedAsCopied",
     [](UiGraphicWorld& world)
     {
         auto* bare = world.MakeMaterial("Bare", true, true, false);
         Masked mask = MaskRect(world, "Mask", world.Canvas(), bare);
         // Hiding asks for a colour mask of 0, which this material has no property to hold.
         mask.mask->set_showMaskGraphic(false);
         UiGraphicWorld::Update();
         // At least one, since the row doesn't fix how often the material is asked for.
         EXPECT_GE(UiGraphicTest::CountLogged("Material Bare (OrvexEngine.Material) doesn't have color mask"),
                   1);
         EXPECT_EQ(NameOf(DrawnWith(*mask.object)), "Mask  (Bare)");
     }},
    {"AMaskWithoutAGraphicAddsNoDepth",
     [](UiGraphicWorld& world)
     {
         auto* m = world.MakeMaterial("M");
         Masked outer = MaskRect(world, "Outer", world.Canvas(), m);
         ::GameObject& bare = world.Rect("Bare mask", *outer.object);
         // This rect gets a mask but no graphic, so there is nothing to write a shape into the
         // stencil.
         world.Add<Mask>(bare);
         ::GameObject& child = world.Rect("Child", bare);
         auto* graphic = world.Add<RawImage>(child);
         Graphic::CallSetMaterial(graphic, m);
         UiGraphicWorld::Update();
         // Only the outer mask counts. Had the bare one counted too, the depth would be 2 and the
         // name "Stencil 3 (M)".
         EXPECT_EQ(graphic->m_StencilValue, 1);
         EXPECT_EQ(NameOf(DrawnWith(child)), "Stencil 1 (M)");
     }},
    {"AHitOnAMaskedChildOutsideTheMaskIsRejected",
     [](UiGraphicWorld& world)
     {
         // Screen 320 x 480: the mask covers 110..210 x 190..290, its child 10..310 x 90..390.
         Masked mask = MaskRect(world, "Mask", world.Canvas(), world.MakeMaterial("Panel"));
         ::GameObject& child = world.Rect("Child", *mask.object, 300.0f, 300.0f);
         auto* graphic = world.Add<RawImage>(child);
         UiGraphicWorld::Update();
         EXPECT_TRUE(Graphic::CallRaycast(graphic, Vector2(160.0f, 240.0f), nullptr));
         EXPECT_TRUE(Graphic::CallRaycast(graphic, Vector2(200.0f, 280.0f), nullptr));
         // This point and the next lie on the child, so only the mask can reject them: x 260 is
         // beyond its right edge at 210, and y 120 is below its lower edge at 190.
         EXPECT_FALSE(Graphic::CallRaycast(graphic, Vector2(260.0f, 240.0f), nullptr));
         EXPECT_FALSE(Graphic::CallRaycast(graphic, Vector2(160.0f, 120.0f), nullptr));
     }},
};

// Failures name the row.
void PrintTo(const StencilScene& row, std::ostream* os)
{
    *os << row.name;
}

// Holds no state: the world is made in the test body so that it can end before the last check.
class StencilMaskingTest : public ::testing::TestWithParam<StencilScene>
{
};

TEST_P(StencilMaskingTest, Scene)
{
    const int entriesBefore = EntryCount();
    {
        // The inner block destroys the world, and with it the row's hierarchy, before the entries
        // are counted again.
        UiGraphicWorld world;
        GetParam().run(world);
    }
    // Every graphic gave its variant back when its hierarchy went.
    EXPECT_EQ(EntryCount(), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(Scenes, StencilMaskingTest, ::testing::ValuesIn(kStencilScenes),
                         [](const ::testing::TestParamInfo<StencilScene>& info) { return info.param.name; });

TEST(StencilMaterialTest, AddAndRemoveOutsideTheirRangeDoNothing)
{
    UiGraphicWorld world;
    auto* m = world.MakeMaterial("M");
    const int before = EntryCount();
    // Depths start at 1; for 0, a negative depth or a null base, Add returns null and makes no
    // entry.
    EXPECT_EQ(StencilMaterial::Add(m, 0).Get(), nullptr);
    EXPECT_EQ(StencilMaterial::Add(m, -1).Get(), nullptr);
    EXPECT_EQ(StencilMaterial::Add(nullptr, 1).Get(), nullptr);
    StencilMaterial::Remove(nullptr);
    StencilMaterial::Remove(m); // not a variant
    EXPECT_EQ(EntryCount(), before);
    OrvexEngine::Ref<OrvexEngine::Material> one = StencilMaterial::Add(m, 1);
    ASSERT_TRUE(static_cast<bool>(one));
    // A second Add of the same base and reference returns the same variant and raises its count to
    // 2, so it takes two calls of Remove to let it go.
    EXPECT_EQ(StencilMaterial::Add(m, 1).Get(), one.Get());
    OrvexEngine::Ref<OrvexEngine::Material> three = StencilMaterial::Add(m, 3);
    EXPECT_NE(three.Get(), one.Get());
    // Three calls of Add but two entries, one for each reference.
    EXPECT_EQ(EntryCount(), before + 2);
    StencilMaterial::Remove(one);
    // One use is left, so the entry stays.
    EXPECT_EQ(EntryCount(), before + 2);
    StencilMaterial::Remove(one);
    StencilMaterial::Remove(three);
    // Both Refs are still in scope here: entries go by the calls of Add and Remove, not by who
    // holds the wrapper.
    EXPECT_EQ(EntryCount(), before);
}
} // namespace

namespace
{
TEST(MiscTest, ThePlayersDestructionsAreDeferredAndAGameObjectLeavesItsParentFirst)
{
    UiGraphicWorld world;
    ::GameObject& parent = world.Rect("Parent", world.Canvas());
    ::GameObject& child = world.Rect("Child", parent);
    // Both IDs are taken before the destructions, as the objects are gone by the final checks.
    const int32_t childID = child.GetInstanceID();
    OrvexEngine::Material* material = world.MakeMaterial("M");
    const int32_t materialID = NativeOf(material)->GetInstanceID();

    OrvexEngine::UI::Misc::Destroy(UiGraphicWorld::Wrap(child));
    // Must stop the test on failure, because the next line reads the child.
    ASSERT_NE(FindObjectInMemory(childID), nullptr) << "deferred while playing";
    // The child leaves its parent at once, though it lives until the end of the frame.
    EXPECT_EQ(child.QueryTransform()->GetParent(), nullptr);
    OrvexEngine::UI::Misc::DestroyImmediate(material);
    EXPECT_NE(FindObjectInMemory(materialID), nullptr) << "the player defers it too";
    // Both calls accept null and do nothing.
    OrvexEngine::UI::Misc::Destroy(nullptr);
    OrvexEngine::UI::Misc::DestroyImmediate(nullptr);

    world.RunFrame();
    EXPECT_EQ(FindObjectInMemory(childID), nullptr);
    EXPECT_EQ(FindObjectInMemory(materialID), nullptr);
    EXPECT_EQ(parent.QueryTransform()->GetChildrenCount(), 0u);
}
} // namespace
