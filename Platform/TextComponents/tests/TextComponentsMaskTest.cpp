// A mask clips the kit's UI text as it clips a Text: under an enabled mask both draw with the one
// stencil variant of their material, and without it with the material itself.

#include "ScriptApi/UiLibrary/tests/UiGraphicTestSupport.h"

#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/Mask.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/UiLibrary/UI/Text.h"
#include "ScriptApi/UiLibrary/tests/TextTestFonts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Aliased: the graphic tests' world of the same name shares the batch.
using UiGraphicWorld = UiGraphicTest::GraphicWorld;
namespace Lib = OrvexEngine::UI;

// Reads the material from the canvas renderer, after masking has been applied, and not the one
// assigned to the graphic. A renderer without one gives "(none)", so the comparison fails readably
// instead of crashing.
std::string DrawnWith(::GameObject& gameObject)
{
    ::Material* material = UiGraphicWorld::RendererOf(gameObject).GetMaterial();
    return material != nullptr ? std::string(material->GetName()) : std::string("(none)");
}

TEST(TextComponentsMaskTest, AMaskClipsAKitTextAndATextAlike)
{
    UiGraphicWorld world;
    RegisterTextComponentsClasses();
    RegisterTextGeneratorInternalCalls();
    MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
    ScriptComponentTest::ListImages(manager, {kTextComponentsAssemblyFileName});
    ::Font* font = TextTestFonts::MakeFixedMetricFont();
    OrvexEngine::Material* material = world.MakeMaterial("M");

    ::GameObject& maskObject = world.Rect("Mask", world.Canvas(), 100.0f, 100.0f);
    // The mask object carries a graphic and a material of its own; both texts are its children,
    // which puts them under its clipping.
    Lib::Graphic::CallSetMaterial(world.Add<Lib::RawImage>(maskObject), world.MakeMaterial("Panel"));
    Lib::Mask* mask = world.Add<Lib::Mask>(maskObject);
    ::GameObject& textObject = world.Rect("Text", maskObject, 200.0f, 40.0f);
    auto* text = world.Add<Lib::Text>(textObject);
    ::GameObject& labelObject = world.Rect("Label", maskObject, 200.0f, 40.0f);
    auto* label = world.Add<TMPro::TextMeshProUGUI>(labelObject);
    // Text and label share one material, so any difference in what they draw with comes from the
    // masking.
    for (Lib::Graphic* graphic : {static_cast<Lib::Graphic*>(text), static_cast<Lib::Graphic*>(label)})
        Lib::Graphic::CallSetMaterial(graphic, material);
    text->set_font(TextTestFonts::WrapperOf(font));
    label->set_font(TextTestFonts::WrapperOf(font));
    text->set_text(Managed::StringNew("Hub"));
    label->set_text(Managed::StringNew("Hub"));
    UiGraphicWorld::Update();
    EXPECT_EQ(DrawnWith(textObject), "Stencil 1 (M)");
    EXPECT_EQ(DrawnWith(labelObject), "Stencil 1 (M)");
    // Equal names are not enough: the pointers show that both use one shared variant and not two
    // alike.
    EXPECT_EQ(UiGraphicWorld::RendererOf(textObject).GetMaterial(),
              UiGraphicWorld::RendererOf(labelObject).GetMaterial());
    EXPECT_EQ(label->m_StencilValue, 1);
    // A label with no vertices could pass the material checks without drawing anything.
    EXPECT_GT(UiGraphicWorld::RendererOf(labelObject).GetVertexCount(), 0u);

    // Nothing is set on the texts here, so turning the mask off must itself make both go back to
    // the plain material.
    mask->set_enabled(false);
    UiGraphicWorld::Update();
    EXPECT_EQ(DrawnWith(textObject), "M");
    EXPECT_EQ(DrawnWith(labelObject), "M");
    DestroySingleObject(font);
}
} // namespace
