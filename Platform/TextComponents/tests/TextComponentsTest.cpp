// The text-components kit over the engine's canvases: SetText's one-number format, hasChanged seen
// in the frame after a change only, the line lengths of GetTextInfo, a UI text drawing and sizing
// as a Text of the same settings, font rebuilds reaching the kit's texts, and the world text's
// mesh on its MeshRenderer.

#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/Internal/TextModel.h"
#include "Platform/TextComponents/TextMeshPro.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/UiLibrary/tests/TextTestSupport.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace TextTest;
namespace Lib = OrvexEngine::UI;
using TMPro::TextMeshPro;
using TMPro::TextMeshProUGUI;

Managed::StringObject* Str(const char* text)
{
    return Managed::StringNew(text);
}

// Gives null a text of its own, so a null string cannot pass for an empty one in a comparison.
std::string Utf8(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("<null>");
}

// The graphic world with the kit's image listed beside the UI library's.
class KitWorld : public TextWorld
{
public:
    // The base world is already up when this body runs; the kit's classes are registered before
    // its image is listed with the manager.
    KitWorld()
    {
        RegisterTextComponentsClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kTextComponentsAssemblyFileName});
    }
    // A null font leaves the label without one, which is enough for tests of the text value alone.
    // The text is set last, so the label comes back with changes still pending.
    TextMeshProUGUI* Label(const char* name, ::GameObject* parent, ::Font* font, const char* text,
                           float width = 200.0f, float height = 50.0f)
    {
        auto* made = Add<TextMeshProUGUI>(Element(name, parent, width, height), name);
        if (font != nullptr)
            made->set_font(WrapperOf(font));
        made->set_text(Str(text));
        return made;
    }
    // Runs before the base world's destructor, so the cached text meshes are dropped while that
    // world still exists.
    ~KitWorld() { FlushTextMeshCache(); }
    // The UI pass that ends the current frame, then the next frame's updates.
    void NextFrame(std::initializer_list<::GameObject*> canvases = {})
    {
        // The order matters: the pass latches pending changes, then the updates run in the new
        // frame. On return the caller stands where game code would read hasChanged.
        Frame(canvases);
        World().Driver().RunFrame();
    }
};

class TextComponentsTest : public ::testing::Test
{
protected:
    KitWorld m_World;
};

// --- SetText ---------------------------------------------------------------------------------

struct FormatCase
{
    const char* format;
    double number;
    const char* shown;
};
// 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it shows that the number
// stays a double; -2147483648 is the lowest 32-bit integer. Other placeholders and an unclosed
// brace stay as written.
const FormatCase kFormatCases[] = {
    {"+{0}", 200, "+200"},
    {"{0}% Complete", 45, "45% Complete"},
    {"x{0}", 16777217, "x16777217"},
    {"{0}", -2147483648.0, "-2147483648"},
    {"{0} of {0}", 3, "3 of 3"},
    {"{0}", 2.5, "2.5"},
    {"No number", 7, "No number"},
    {"{1} {0", 7, "{1} {0"},
    {"", 7, ""},
};

class SetTextFormatTest : public TextComponentsTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(SetTextFormatTest, ShowsTheFormatWithTheNumberInPlaceOfEachPlaceholder)
{
    const FormatCase& c = GetParam();
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    // No font is needed, since formatting does not lay anything out. Starting from "before" shows
    // that the empty format really replaces the text.
    TextMeshProUGUI* label = m_World.Label("Label", &canvas, nullptr, "before");
    label->SetText(Str(c.format), c.number);
    EXPECT_EQ(Utf8(label->get_text()), c.shown);
    // The world text shares the model.
    auto* world = m_World.Add<TextMeshPro>(m_World.Object("Points"), "Points");
    world->SetText(Str(c.format), c.number);
    EXPECT_EQ(Utf8(world->get_text()), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Formats, SetTextFormatTest, ::testing::ValuesIn(kFormatCases));

TEST(TextModel, ANullFormatShowsNothing)
{
    // The result is a managed string, so the kit's classes are registered even though no world is
    // built.
    RegisterTextComponentsClasses();
    EXPECT_EQ(Managed::StringToUTF8(TMPro::FormatWithNumber(nullptr, 5)), "");
}

// --- hasChanged ------------------------------------------------------------------------------

TEST_F(TextComponentsTest, AChangeIsSeenInTheNextFrameOnly)
{
    ::Font* font = MakeFixedMetricFont();
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    TextMeshProUGUI* label = m_World.Label("Label", &canvas, font, "0");
    // Building the label marked changes of its own. The first step latches them and the second
    // moves past the frame in which they read true, so the test starts from a clean false.
    m_World.NextFrame({&canvas});
    m_World.NextFrame({&canvas});
    ASSERT_FALSE(label->get_hasChanged());

    // Set in frame N's updates, latched by its UI pass: seen in N + 1's updates only.
    label->SetText(Str("+{0}"), 200);
    // The change is marked but no pass has latched it yet, so the frame that makes a change does
    // not see it.
    EXPECT_FALSE(label->get_hasChanged());
    m_World.NextFrame({&canvas});
    EXPECT_TRUE(label->get_hasChanged());
    m_World.NextFrame({&canvas});
    EXPECT_FALSE(label->get_hasChanged());

    // The same text again is no change.
    label->SetText(Str("+{0}"), 200);
    // Formatting 200 gives "+200" again, and so does the plain text: both calls find the text
    // equal and return without a mark.
    label->set_text(Str("+200"));
    m_World.NextFrame({&canvas});
    EXPECT_FALSE(label->get_hasChanged());
    // A colour is one; so is setting the flag, and clearing it forgets the change.
    label->set_color(OrvexEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    m_World.NextFrame({&canvas});
    EXPECT_TRUE(label->get_hasChanged());
    m_World.NextFrame({&canvas});
    EXPECT_FALSE(label->get_hasChanged());
    label->set_hasChanged(true);
    m_World.NextFrame({&canvas});
    EXPECT_TRUE(label->get_hasChanged());
    // Clearing takes effect within the same frame, with no pass in between.
    label->set_hasChanged(false);
    EXPECT_FALSE(label->get_hasChanged());
    DestroySingleObject(font);
}

TEST_F(TextComponentsTest, TheWorldTextsChangeIsSeenInTheNextFrameOnly)
{
    ::Font* font = MakeFixedMetricFont();
    // There is no canvas here: the world text is latched by the same graphic pass although nothing
    // of it lies on one.
    auto* points = m_World.Add<TextMeshPro>(m_World.Object("Points"), "Points");
    points->set_font(WrapperOf(font));
    m_World.NextFrame();
    m_World.NextFrame();
    ASSERT_FALSE(points->get_hasChanged());

    // As the crate points do: a transparent colour and the flag set.
    points->set_color(OrvexEngine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    // The colour and the flag are marked before the same pass and show as a single change, true
    // for one frame and gone in the next.
    points->set_hasChanged(true);
    EXPECT_FALSE(points->get_hasChanged());
    m_World.NextFrame();
    EXPECT_TRUE(points->get_hasChanged());
    m_World.NextFrame();
    EXPECT_FALSE(points->get_hasChanged());
    // Zero is shown as a digit like other numbers, so the text goes from empty to "+0", which
    // counts as a change.
    points->SetText(Str("+{0}"), 0);
    m_World.NextFrame();
    EXPECT_TRUE(points->get_hasChanged());
    DestroySingleObject(font);
}

// --- GetTextInfo -----------------------------------------------------------------------------

struct LineCase
{
    const char* text;
    std::vector<float> lengths;
};

class GetTextInfoTest : public TextComponentsTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(GetTextInfoTest, AnswersEachLaidOutLinesLengthInCanvasUnits)
{
    ::Font* font = MakeFixedMetricFont();
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    // The font advances 10 units per character and the rect is 300 wide, so the short cases break
    // only at their own line breaks, not by wrapping.
    TextMeshProUGUI* label = m_World.Label("Label", &canvas, font, "unchanged", 300.0f, 100.0f);
    TMPro::TextInfo* info = label->GetTextInfo(Str(GetParam().text));
    ASSERT_EQ(info->lineCount, static_cast<int32_t>(GetParam().lengths.size()));
    // Callers index the array by lineCount, so the two have to agree, also for the empty text.
    ASSERT_EQ(info->lineInfo->m_Length, info->lineCount);
    for (int32_t i = 0; i < info->lineCount; ++i)
        EXPECT_FLOAT_EQ((*info->lineInfo)[i].length, GetParam().lengths[size_t(i)]) << i;
    // Asking changes neither the text nor the drawing generator.
    EXPECT_EQ(Utf8(label->get_text()), "unchanged");
    DestroySingleObject(font);
}

// Three characters of 10 give 30. The empty text still has one line, of 0, and the break adds
// nothing to the first line of "AB\nCDE": 20, not 30.
INSTANTIATE_TEST_SUITE_P(Lines, GetTextInfoTest,
                         ::testing::Values(LineCase{"ABC", {30.0f}}, LineCase{"", {0.0f}},
                                           LineCase{"AB\nCDE", {20.0f, 30.0f}}));

// --- ForceMeshUpdate -------------------------------------------------------------------------

TEST_F(TextComponentsTest, ForceMeshUpdateAnswersTheNewTextsLinesAndMeshInTheSameFrame)
{
    ::Font* font = MakeFixedMetricFont();
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    TextMeshProUGUI* label = m_World.Label("Label", &canvas, font, "AB", 300.0f, 100.0f);
    m_World.NextFrame({&canvas});
    ASSERT_EQ(label->get_textInfo()->lineCount, 1);
    ASSERT_FLOAT_EQ((*label->get_textInfo()->lineInfo)[0].length, 20.0f);
    // Taken while the mesh still shows "AB", to compare with after the forced rebuild.
    const size_t before = TextWorld::VerticesOf(label).size();

    // Until the canvas rebuilds, the line data is the old text's.
    label->set_text(Str("ABC\nDEFG"));
    // set_text only marks the label dirty, and get_textInfo returns the record stored by the last
    // build.
    EXPECT_EQ(label->get_textInfo()->lineCount, 1);
    label->ForceMeshUpdate();
    TMPro::TextInfo* info = label->get_textInfo();
    // Two lines of three and four characters, 3 x 10 and 4 x 10 units, with no frame run since the
    // text was set.
    ASSERT_EQ(info->lineCount, 2);
    EXPECT_FLOAT_EQ((*info->lineInfo)[0].length, 30.0f);
    EXPECT_FLOAT_EQ((*info->lineInfo)[1].length, 40.0f);
    EXPECT_GT(TextWorld::VerticesOf(label).size(), before) << "the mesh holds the new text's glyphs";
    DestroySingleObject(font);
}

// --- drawing and sizing as Text does --------------------------------------------------------

void ExpectSameVertices(Managed::ObjectHeader* left, Managed::ObjectHeader* right)
{
    const std::vector<::UIVertex> a = TextWorld::VerticesOf(left);
    const std::vector<::UIVertex> b = TextWorld::VerticesOf(right);
    // The loop indexes both lists with one counter, so unequal sizes must stop the function here.
    // Two empty lists would compare equal without testing anything, hence the second assertion.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 0u);
    for (size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Compared exactly, without a tolerance: both go through the same layout steps, so even a
        // rounding difference would mean that their paths had parted.
        EXPECT_EQ(a[i].position.x, b[i].position.x);
        EXPECT_EQ(a[i].position.y, b[i].position.y);
        EXPECT_EQ(a[i].uv0[0], b[i].uv0[0]);
        EXPECT_EQ(a[i].uv0[1], b[i].uv0[1]);
        EXPECT_EQ(a[i].color.r, b[i].color.r);
        EXPECT_EQ(a[i].color.a, b[i].color.a);
    }
}

TEST_F(TextComponentsTest, AKitTextDrawsAndSizesAsATextOfTheSameSettings)
{
    BoxFont boxes;
    ::Font* fixed = MakeFixedMetricFont();
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    // A scale of 2, pixel snapping and the fractional rect sizes below bring rounding into play,
    // where a label that skipped or reordered one of Text's steps would drift from it.
    GraphicWorld::CanvasOf(canvas).SetScaleFactor(2.0f);
    GraphicWorld::CanvasOf(canvas).m_PixelPerfect = true;
    for (::Font* font : {boxes.get(), fixed})
    {
        SCOPED_TRACE(font->GetName());
        Lib::Text* text = m_World.Text("Text", &canvas, font, "Hub 42", 150.3f, 40.7f);
        TextMeshProUGUI* label = m_World.Label("Label", &canvas, font, "Hub 42", 150.3f, 40.7f);
        for (auto* graphic : {static_cast<Lib::Graphic*>(text), static_cast<Lib::Graphic*>(label)})
            graphic->set_color(OrvexEngine::Color(0.5f, 1.0f, 0.25f, 0.75f));
        // The label's settings use vertical overflow, so the Text must be switched to it before
        // the two can be compared.
        text->set_verticalOverflow(OrvexEngine::VerticalWrapMode::Overflow);
        text->set_fontSize(20);
        label->set_fontSize(20);
        text->set_alignment(OrvexEngine::TextAnchor::MiddleRight);
        label->set_alignment(OrvexEngine::TextAnchor::MiddleRight);
        m_World.Frame({&canvas});
        ExpectSameVertices(text, label);
        EXPECT_EQ(label->get_preferredWidth(), text->get_preferredWidth());
        EXPECT_EQ(label->get_preferredHeight(), text->get_preferredHeight());
        EXPECT_EQ(label->get_pixelsPerUnit(), text->get_pixelsPerUnit());
        // The kit's style flags are the generator's styles.
        label->set_fontStyle(static_cast<TMPro::FontStyles>(3));
        // GetTypography keeps the two lowest style bits, so 3 passes unchanged and arrives as bold
        // and italic together.
        EXPECT_EQ(Lib::Text::GenerationSettingsFor(label, label->GetTypography(), OrvexEngine::Vector2(1, 1))
                      .fontStyle,
                  OrvexEngine::FontStyle::BoldAndItalic);
        // Without word wrapping the line overflows the rect.
        label->set_enableWordWrapping(false);
        // 1 is the overflow value of the horizontal wrap mode, chosen when wrapping is off.
        EXPECT_EQ(label->GetTypography()->m_HorizontalOverflow, 1);
    }
    DestroySingleObject(fixed);
}

TEST_F(TextComponentsTest, AFontRebuildReachesTheKitsTextsAndText)
{
    BoxFont font;
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    Lib::Text* text = m_World.Text("Text", &canvas, font.get(), "Hub");
    TextMeshProUGUI* label = m_World.Label("Label", &canvas, font.get(), "Hub");
    ::GameObject* pointsObject =
        CreateGameObject("Points", 1, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // The mesh components are created with the object, so the world text finds a renderer to hand
    // its mesh to.
    auto* points = m_World.Add<TextMeshPro>(*pointsObject, "Points");
    points->set_font(font.Wrapper());
    points->set_text(Str("+5"));
    // Clears what the setup queued; without it the checks after the notice could pass on
    // leftovers.
    m_World.Frame({&canvas});
    ASSERT_FALSE(Queued(text));
    ASSERT_FALSE(Queued(label));
    ASSERT_FALSE(points->m_MeshDirty);
    // One link each for the Text, the label and the world text, all in the same font's list.
    EXPECT_EQ(Lib::FontUpdateTracker::TrackedCount(font.Wrapper()), 3u);

    // Sent outside an update pass, so the texts have to queue themselves instead of rebuilding on
    // the spot.
    OrvexEngine::Font::InvokeTextureRebuilt_Internal(font.Wrapper());
    EXPECT_TRUE(Queued(text));
    EXPECT_TRUE(Queued(label));
    EXPECT_TRUE(points->m_MeshDirty);
    // The following pass must work the queue off, which clears the world text's dirty flag.
    m_World.Frame({&canvas});
    EXPECT_FALSE(points->m_MeshDirty);
    DestroyObjectChecked(pointsObject, false);
}

// --- the world text --------------------------------------------------------------------------

TEST_F(TextComponentsTest, TheWorldTextDrawsItsTextThroughItsMeshRenderer)
{
    ::Font* font = MakeFixedMetricFont();
    ::GameObject* object =
        CreateGameObject("Points", 1, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    auto* points = m_World.Add<TextMeshPro>(*object, "Points");
    points->set_font(WrapperOf(font));
    points->SetText(Str("+{0}"), 200);
    points->set_color(OrvexEngine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    // The mesh is built in the pass, not by the setters, so GetMesh is asked after it.
    m_World.Frame();
    ::Mesh* mesh = points->GetMesh();
    ASSERT_NE(mesh, nullptr);
    auto* renderer = static_cast<MeshRenderer*>(object->QueryComponentExactClass(MeshRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    // Compared by instance ID: the renderer must show the text's own mesh, not a copy of it.
    EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    // A quad per character and the generator's closing one, in the text's colour.
    ASSERT_EQ(mesh->GetVertexCount(), 20u);
    std::vector<ColorRGBA32> colors(mesh->GetVertexCount());
    mesh->GetColors32(colors.data());
    // The transparent white reaches the vertices as bytes: alpha 0.0 becomes 0 and red 1.0 becomes
    // 255.
    EXPECT_EQ(colors[0].a, 0);
    EXPECT_EQ(colors[0].r, 255);

    points->set_text(Str("+5"));
    m_World.Frame();
    // Read through the pointer taken before the change, so the rebuild must refill the same mesh.
    // "+5" gives (2 + 1) x 4 = 12 vertices.
    EXPECT_EQ(mesh->GetVertexCount(), 12u);
    // Its own mesh goes with it.
    const int32_t meshID = mesh->GetInstanceID();
    DestroyObjectChecked(object, false);
    // Looked up by the ID saved beforehand, because the mesh pointer may no longer be used once
    // the object is destroyed.
    EXPECT_EQ(DereferenceAs<::Mesh>(meshID), nullptr);
    DestroySingleObject(font);
}
} // namespace
