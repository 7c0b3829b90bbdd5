// Graphics over the engine's canvases and canvas renderers: what marks a graphic dirty, that a
// frame rebuilds it once into its renderer (the base quad, then the vertex modifiers), that
// disabling clears the renderer, the material modifiers' chain, the sibling notices, the
// graphic registry as graphics move between canvases, and the cross-fade's modes.

#include "ScriptApi/UiLibrary/tests/GraphicTestSupport.h"

#include "Platform/ManagedRuntime/Invoker.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/TweenRunner.h"
#include "ScriptApi/UiLibrary/UI/GraphicRegistry.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"

#include <gtest/gtest.h>

namespace
{
using namespace GraphicTest;
namespace Lib = OrvexEngine::UI;
using OrvexEngine::Color;

// Looks in the update registry's rebuild queue for this graphic by address. The cast changes the
// pointer's type and not its value, so the result is an identity test. The lookup leaves the queue
// as it was, which lets a test ask before and after a frame.
bool Queued(Lib::Graphic* graphic)
{
    return Lib::CanvasUpdateRegistry::get_instance()->m_GraphicRebuildQueue.Contains(
        reinterpret_cast<Lib::ICanvasElement*>(graphic));
}

// The registry is asked with the canvas's script-side wrapper, not the engine canvas, so the
// native canvas is first turned into its wrapper. Asking with a canvas that no longer holds the
// graphic answers false, which is how the tests below see a graphic leave.
bool Registered(::GameObject& canvasObject, Lib::Graphic* graphic)
{
    auto* canvas = static_cast<OrvexEngine::Canvas*>(ScriptingWrapperFor(&GraphicWorld::CanvasOf(canvasObject)));
    return Lib::GraphicRegistry::GetGraphicsForCanvas(canvas).Contains(graphic);
}

// The test framework builds a new fixture for each test, so objects and canvases do not carry
// over. The call log behind GraphicCalls() is reached through a free function and is not a member
// here, so tests that compare it exactly clear it just before the step they measure.
class GraphicTest : public ::testing::Test
{
protected:
    GraphicWorld m_World;
};

// --- colour --------------------------------------------------------------------------------

struct ColorCase
{
    // Becomes part of the generated test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    Color value;
    // Whether setting the value after (0.25, 0.5, 0.75, 1) should set the dirty flag, queue the
    // graphic and cost one more fill.
    bool marks;
};
// Each marking row changes a single channel from the starting colour, so a channel left out of the
// comparison fails under its own name. The red row differs by about 0.0000001, which is three
// float steps at 0.25: a distinct value, yet close enough that EXPECT_FLOAT_EQ, with its four-step
// tolerance, would call it equal.
const ColorCase kColorCases[] = {
    {"TheSameValueMarksNothing", {0.25f, 0.5f, 0.75f, 1.0f}, false},
    {"ADifferentRedMarks", {0.2500001f, 0.5f, 0.75f, 1.0f}, true},
    {"ADifferentGreenMarks", {0.25f, 0.4f, 0.75f, 1.0f}, true},
    {"ADifferentBlueMarks", {0.25f, 0.5f, 0.7f, 1.0f}, true},
    {"ADifferentAlphaMarks", {0.25f, 0.5f, 0.75f, 0.0f}, true},
};

class GraphicColorTest : public GraphicTest, public ::testing::WithParamInterface<ColorCase>
{
};

TEST_P(GraphicColorTest, MarksTheVerticesOnlyWhenAChannelDiffers)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    QuadGraphic* graphic = m_World.Graphic("G", &canvas);
    graphic->set_color(Color(0.25f, 0.5f, 0.75f, 1.0f));
    // Uses up the marks left by creation and by the first colour. Without this frame the flag and
    // the queue entry would already be set, and the row that marks nothing could not be told from
    // the others.
    m_World.Frame();
    ASSERT_FALSE(Queued(graphic));
    const int fills = graphic->m_Fills;

    graphic->set_color(GetParam().value);
    EXPECT_EQ(graphic->m_VertsDirty, GetParam().marks);
    EXPECT_EQ(Queued(graphic), GetParam().marks);
    m_World.Frame();
    // Counted as a difference because the frame above has already filled the graphic. A marking
    // row gives 1 and the unchanged colour gives 0.
    EXPECT_EQ(graphic->m_Fills - fills, GetParam().marks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Channels, GraphicColorTest, ::testing::ValuesIn(kColorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetPropertyUtilityColor, ComparesEachChannelExactly)
{
    Color stored(1.0f, 0.0f, 0.0f, 1.0f);
    // The return value says whether the stored colour was replaced: an equal colour gives false,
    // and a change in alpha alone gives true and is written through the reference. 0.5 has an
    // exact float form, so the plain comparison two lines on is sound.
    EXPECT_FALSE(Lib::SetPropertyUtility::SetColor(stored, Color(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(Lib::SetPropertyUtility::SetColor(stored, Color(1.0f, 0.0f, 0.0f, 0.5f)));
    EXPECT_EQ(stored.a, 0.5f);
}

// --- rebuilding ----------------------------------------------------------------------------

TEST_F(GraphicTest, AFrameRebuildsAGraphicOnceIntoTheBaseQuad)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    QuadGraphic* graphic = m_World.Graphic("G", &canvas, 100.0f, 50.0f);
    graphic->set_color(Color(1.0f, 0.5f, 0.0f, 1.0f));
    graphic->set_color(Color(1.0f, 0.0f, 0.0f, 1.0f));
    // Third request for a rebuild before the first frame, after two colour changes. The single
    // fill counted below shows that marks merge until the frame, and the green byte of 0 shows
    // that the rebuild reads the last colour, since the first one had green at 0.5.
    Lib::Graphic::CallSetAllDirty(graphic);
    m_World.Frame();
    EXPECT_EQ(graphic->m_Fills, 1);
    EXPECT_FALSE(graphic->m_VertsDirty);
    EXPECT_FALSE(graphic->m_MaterialDirty);

    UI::CanvasRenderer& renderer = GraphicWorld::RendererOf(GraphicWorld::GameObjectOf(graphic));
    // An assertion that stops the test, because the loop below indexes the vertex pointer up to 3
    // and must not run on a shorter buffer.
    ASSERT_EQ(renderer.GetVertexCount(), 4u);
    // The rows compared with these vertices read x, y, u, v. A width of 100 about the centre runs
    // from -50 to 50 and a height of 50 from -25 to 25, while the texture coordinates run from 0
    // to 1 along the same edges.
    const UIVertex* v = renderer.GetVertices();
    // Corners from the bottom left, clockwise, over the centred 100 x 50 rect.
    const float expected[4][4] = {{-50, -25, 0, 0}, {-50, 25, 0, 1}, {50, 25, 1, 1}, {50, -25, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].position.x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].position.y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].uv0[0], expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].uv0[1], expected[i][3]);
        // The colour was set in floats but the vertex holds bytes, so a red of 1.0 arrives as 255.
        EXPECT_EQ(v[i].color.r, 255);
        EXPECT_EQ(v[i].color.g, 0);
        EXPECT_FLOAT_EQ(v[i].normal.z, -1.0f);
    }
}

TEST_F(GraphicTest, AGraphicDisabledInTheFrameItWasMarkedIsNotRebuiltAndItsRendererIsCleared)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    QuadGraphic* graphic = m_World.Graphic("G", &canvas);
    m_World.Frame();
    UI::CanvasRenderer& renderer = GraphicWorld::RendererOf(GraphicWorld::GameObjectOf(graphic));
    ASSERT_EQ(renderer.GetVertexCount(), 4u);
    const int fills = graphic->m_Fills;

    graphic->set_color(Color(0.0f, 1.0f, 0.0f, 1.0f));
    // The graphic was queued by the colour change just above. Disabling has to take it out of the
    // queue and empty the renderer at once, so both are checked before a frame runs, and the frame
    // after that must not bring the quad back.
    graphic->set_enabled(false);
    EXPECT_EQ(renderer.GetVertexCount(), 0u);
    EXPECT_FALSE(Queued(graphic));
    m_World.Frame();
    EXPECT_EQ(graphic->m_Fills, fills);
    EXPECT_EQ(renderer.GetVertexCount(), 0u);

    // Marking is refused while disabled; enabling marks everything again.
    graphic->set_color(Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(Queued(graphic));
    graphic->set_enabled(true);
    m_World.Frame();
    // One fill covers both the colour set while disabled and the marking done on enabling.
    EXPECT_EQ(graphic->m_Fills, fills + 1);
    EXPECT_EQ(renderer.GetVertexCount(), 4u);
}

TEST_F(GraphicTest, ANegativeWidthGivesNoQuadButTheVertexModifiersStillRun)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    ::GameObject& element = m_World.Element("G", &canvas, -10.0f, 50.0f);
    auto* graphic = m_World.Add<QuadGraphic>(element, "G");
    // The order in which the components are added is the order in which the modifiers run, and the
    // log and vertex positions below depend on it.
    auto* first = m_World.Add<VertexModifierProbe>(element, "First");
    auto* second = m_World.Add<VertexModifierProbe>(element, "Second");
    // Each probe appends one vertex at its own x, so the vertices in the renderer show who added
    // what.
    first->m_AddX = 7.0f;
    second->m_AddX = 9.0f;
    GraphicCalls().clear();
    m_World.Frame();
    // With a width of -10 the graphic's fill is skipped, so the first modifier receives an empty
    // list. It leaves one vertex for the second, which makes the logged counts 0 and 1 and the
    // final vertex count 2.
    EXPECT_EQ(graphic->m_Fills, 0);
    // In component order, each on the list the one before left.
    EXPECT_EQ(GraphicCalls(),
              (std::vector<std::string>{"First.ModifyVertices:0", "Second.ModifyVertices:1"}));
    UI::CanvasRenderer& renderer = GraphicWorld::RendererOf(element);
    ASSERT_EQ(renderer.GetVertexCount(), 2u);
    EXPECT_EQ(renderer.GetVertices()[0].position.x, 7.0f);
    EXPECT_EQ(renderer.GetVertices()[1].position.x, 9.0f);

    // A zero width still draws the (empty) quad.
    static_cast<::RectTransform*>(element.QueryTransform())->SetSizeDelta(Vector2f(0.0f, 50.0f));
    GraphicCalls().clear();
    // The size change alone is enough to have the graphic rebuilt, as nothing marks it by hand.
    // The quad now contributes its four vertices, so the modifiers see 4 and then 5.
    m_World.Frame();
    EXPECT_EQ(graphic->m_Fills, 1);
    EXPECT_EQ(GraphicCalls(),
              (std::vector<std::string>{"First.ModifyVertices:4", "Second.ModifyVertices:5"}));
}

TEST_F(GraphicTest, OnlyThePreRenderStageRebuilds)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    QuadGraphic* graphic = m_World.Graphic("G", &canvas);
    for (Lib::CanvasUpdate stage : {Lib::CanvasUpdate::Prelayout, Lib::CanvasUpdate::Layout,
                                    Lib::CanvasUpdate::PostLayout, Lib::CanvasUpdate::LatePreRender})
    {
        // Rebuild is called directly, without the queue. No frame has run, so both flags are still
        // set from creation, and a stage that did any of the work would clear a flag or raise the
        // fill count.
        graphic->Rebuild(stage);
        EXPECT_EQ(graphic->m_Fills, 0);
        EXPECT_TRUE(graphic->m_VertsDirty);
        EXPECT_TRUE(graphic->m_MaterialDirty);
    }
    // The flags survived the stages above, so this one call has both the vertices and the material
    // to do and clears both.
    graphic->Rebuild(Lib::CanvasUpdate::PreRender);
    EXPECT_EQ(graphic->m_Fills, 1);
    EXPECT_FALSE(graphic->m_VertsDirty);
    EXPECT_FALSE(graphic->m_MaterialDirty);
}

// --- material ------------------------------------------------------------------------------

TEST_F(GraphicTest, TheMaterialForRenderingPassesThroughEveryModifierInComponentOrder)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    ::GameObject& element = m_World.Element("G", &canvas);
    auto* graphic = m_World.Add<QuadGraphic>(element, "G");
    auto* first = m_World.Add<MaterialModifierProbe>(element, "First");
    auto* second = m_World.Add<MaterialModifierProbe>(element, "Second");
    auto* base = m_World.Material();
    auto* swapped = m_World.Material();
    graphic->set_material(base);
    // Only the first probe is told to replace the material. The second has no result set and
    // passes on what it was given, so the chain runs base, swapped, swapped. A second probe that
    // saw base would mean the modifiers were handed the original instead of each other's result.
    first->m_Result = swapped;
    GraphicCalls().clear();
    EXPECT_EQ(Lib::Graphic::CallGetMaterialForRendering(graphic).Get(), swapped);
    EXPECT_EQ(first->m_Seen, base);
    EXPECT_EQ(second->m_Seen, swapped);
    EXPECT_EQ(GraphicCalls(),
              (std::vector<std::string>{"First.GetModifiedMaterial", "Second.GetModifiedMaterial"}));
    // The graphic's own material is what it was set to.
    EXPECT_EQ(Lib::Graphic::CallGetMaterial(graphic).Get(), base);
}

TEST_F(GraphicTest, SettingTheSameMaterialMarksNothing)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    QuadGraphic* graphic = m_World.Graphic("G", &canvas);
    auto* material = m_World.Material();
    graphic->set_material(material);
    // Clears the material flag raised by the first assignment, so the repeated one can be seen to
    // leave it clear.
    m_World.Frame();
    graphic->set_material(material);
    EXPECT_FALSE(graphic->m_MaterialDirty);
    // Null counts as a different value from the material held, so clearing the material does mark.
    graphic->set_material(nullptr);
    EXPECT_TRUE(graphic->m_MaterialDirty);
}

// --- marking through the class's own body -------------------------------------------------

// Keeps its own vertex marking (records it and marks nothing), as a text graphic does.
struct OwnMarkingGraphic : QuadGraphic
{
    // RegisterManagedClass lists this as a virtual method under the base's name, which is how the
    // runtime's dispatch finds it in place of the base body. It does not call the base, so the
    // dirty flag stays clear and nothing is queued.
    void SetVerticesDirty() { ::GraphicTest::Record(m_Label, std::string("SetVerticesDirty")); }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<OwnMarkingGraphic>(RecordingScripts::kRecordingImage, "", "UiOwnMarkingGraphic",
                                        ClassOf<QuadGraphic>())
            .Method<&OwnMarkingGraphic::SetVerticesDirty>("SetVerticesDirty", kMethodPublic | kMethodVirtual)
            .Done();
    }
};
// Never counts as active, so marking it is refused.
struct NeverActiveGraphic : QuadGraphic
{
    // Registered as virtual for the same reason: the answer must be reached through dispatch from
    // the base's own marking code.
    bool IsActive() const { return false; }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<NeverActiveGraphic>(RecordingScripts::kRecordingImage, "", "UiNeverActiveGraphic",
                                         ClassOf<QuadGraphic>())
            .Method<&NeverActiveGraphic::IsActive>("IsActive", kMethodPublic | kMethodVirtual)
            .Done();
    }
};
// Writes down the methods entered when a graphic's dirty callback calls it.
struct EnteredProbe : OrvexEngine::MonoBehaviour
{
    void Heard()
    {
        // The list has to be taken while the callback is running. Once the marking method has
        // returned it is no longer among the entered methods.
        std::string entered;
        Managed::FormatEnteredMethods(entered);
        GraphicCalls().push_back(entered);
    }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        // The test looks the method up by the string "Heard", so the registered name and that
        // lookup must stay the same.
        ClassBuilder<EnteredProbe>(RecordingScripts::kRecordingImage, "", "UiEnteredProbe",
                                   ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&EnteredProbe::Heard>("Heard")
            .Done();
    }
};

struct MarkingClasses
{
    // Asks for the class of each script type declared above, so that they exist before a test adds
    // one to an object.
    MarkingClasses()
    {
        Managed::ClassOf<OwnMarkingGraphic>();
        Managed::ClassOf<NeverActiveGraphic>();
        Managed::ClassOf<EnteredProbe>();
    }
};

class GraphicMarkingTest : public ::testing::Test
{
protected:
    // Members are constructed in the order they are declared, so the classes are asked for before
    // the world is built. Swapping the two lines would reverse that.
    MarkingClasses m_Classes;
    GraphicWorld m_World;
};

// The base body is called without the runtime's dispatch once a class is known to keep it: the
// answers kept for one class must not leak to another that overrides the marking or IsActive.
TEST_F(GraphicMarkingTest, EachClassGetsItsOwnMarkingAndActivityWhateverWasMarkedBefore)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    // The plain graphic is marked first in each round, so an answer remembered for its class is
    // already there when the overriding classes are marked.
    QuadGraphic* plain = m_World.Graphic("Plain", &canvas);
    auto* own = m_World.Add<OwnMarkingGraphic>(m_World.Element("Own", &canvas), "Own");
    auto* inactive = m_World.Add<NeverActiveGraphic>(m_World.Element("Inactive", &canvas), "Inactive");
    m_World.Frame();
    ASSERT_FALSE(Queued(plain));
    GraphicCalls().clear();

    // The second round repeats the marking when each of the three classes has been through it
    // once, which is when a remembered answer would be used for the wrong class.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // The red channel is 0.1 in the first round and 0.2 in the second. A repeated colour would
        // be dropped as unchanged and the marking would not be reached.
        plain->set_color(Color(0.1f * float(round + 1), 0.0f, 0.0f, 1.0f));
        EXPECT_TRUE(plain->m_VertsDirty);
        EXPECT_TRUE(Queued(plain));

        own->set_color(Color(0.1f * float(round + 1), 0.0f, 0.0f, 1.0f));
        // The whole log is compared, so this also shows that the plain graphic's marking did not
        // go to the override.
        EXPECT_EQ(GraphicCalls(), (std::vector<std::string>{"Own.SetVerticesDirty"}));
        EXPECT_FALSE(own->m_VertsDirty);
        EXPECT_FALSE(Queued(own));

        inactive->set_color(Color(0.1f * float(round + 1), 0.0f, 0.0f, 1.0f));
        EXPECT_FALSE(inactive->m_VertsDirty);
        EXPECT_FALSE(Queued(inactive));

        // Takes the plain graphic out of the queue and clears its flag, so the next round's checks
        // cannot pass on marks left from this one.
        m_World.Frame();
        GraphicCalls().clear();
    }
}

TEST_F(GraphicMarkingTest, TheBaseMarkingRunsAsAnEnteredMethod)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    ::GameObject& element = m_World.Element("G", &canvas);
    auto* listener = m_World.Add<EnteredProbe>(element, "L");
    auto* graphic = m_World.Add<QuadGraphic>(element, "G");
    m_World.Frame();
    const Managed::MethodRecord* heard = Lib::DeclaredMethod(Managed::ClassOf<EnteredProbe>(), "Heard");
    graphic->RegisterDirtyVerticesCallback(OrvexEngine::Events::NewOrvexAction(0, listener, heard));
    GraphicCalls().clear();
    // Taken before the call so that the last check can show the method's entry was removed again.
    // An entry left behind would make the count grow with each marking.
    const int depth = Managed::EnteredMethodCount();
    Lib::Graphic::CallSetVerticesDirty(graphic);
    ASSERT_EQ(GraphicCalls().size(), 1u);
    // The colon before and the bracket after tie the match to a method of exactly this name, not
    // to a longer name that contains it.
    EXPECT_NE(GraphicCalls()[0].find(":SetVerticesDirty("), std::string::npos) << GraphicCalls()[0];
    EXPECT_EQ(Managed::EnteredMethodCount(), depth);
}

// --- siblings ------------------------------------------------------------------------------

TEST_F(GraphicTest, SiblingsHearTheGraphicBeingEnabledAndDisabled)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    ::GameObject& element = m_World.Element("G", &canvas);
    // Added before the graphic, so it is already a sibling when the graphic is enabled and hears
    // that first notice. The log is compared without being cleared, so the test also relies on it
    // being empty at the start.
    m_World.Add<EnabledDisabledProbe>(element, "Mask");
    auto* graphic = m_World.Add<QuadGraphic>(element, "G");
    EXPECT_EQ(GraphicCalls(), (std::vector<std::string>{"Mask.OnSiblingGraphicEnabledDisabled"}));
    graphic->set_enabled(false);
    // One notice from enabling and one from disabling.
    EXPECT_EQ(GraphicCalls().size(), 2u);
}

TEST_F(GraphicTest, ADirtyCallbackAddedTwiceIsCalledTwice)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    ::GameObject& element = m_World.Element("G", &canvas);
    auto* listener = m_World.Add<EnabledDisabledProbe>(element, "L");
    auto* graphic = m_World.Add<QuadGraphic>(element, "G");
    m_World.Frame();
    const Managed::MethodRecord* heard = Lib::DeclaredMethod(Managed::ClassOf<EnabledDisabledProbe>(), "Heard");
    // The same delegate object is registered twice below and is kept as two entries, not merged
    // into one.
    Managed::DelegateObject* action = OrvexEngine::Events::NewOrvexAction(0, listener, heard);
    graphic->RegisterDirtyVerticesCallback(action);
    graphic->RegisterDirtyVerticesCallback(action);
    GraphicCalls().clear();
    Lib::Graphic::CallSetVerticesDirty(graphic);
    EXPECT_EQ(GraphicCalls(), (std::vector<std::string>{"L.Heard", "L.Heard"}));
    // Takes away one of the two registrations, so one call remains.
    graphic->UnregisterDirtyVerticesCallback(action);
    GraphicCalls().clear();
    // Marking the material must not reach the vertex callbacks. The single call expected below
    // therefore comes from the vertex marking on the next line.
    Lib::Graphic::CallSetMaterialDirty(graphic);
    Lib::Graphic::CallSetVerticesDirty(graphic);
    EXPECT_EQ(GraphicCalls(), (std::vector<std::string>{"L.Heard"}));
    // Not told while marking is refused.
    graphic->set_enabled(false);
    GraphicCalls().clear();
    Lib::Graphic::CallSetVerticesDirty(graphic);
    EXPECT_TRUE(GraphicCalls().empty());
}

TEST_F(GraphicTest, AMaskableGraphicStartsMaskableAndToBeWorkedOut)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    QuadGraphic* graphic = m_World.Graphic("G", &canvas);
    // These are the values a graphic has after being created and enabled. They are read before a
    // frame, so the masking work has not yet had a rebuild in which to change them.
    EXPECT_TRUE(graphic->m_Maskable);
    EXPECT_TRUE(graphic->m_ShouldRecalculate);
    EXPECT_FALSE(graphic->m_IncludeForMasking);
    EXPECT_EQ(graphic->m_StencilValue, 0);
    EXPECT_EQ(graphic->m_MaskMaterial.Get(), nullptr);
    // Its material hooks forward to the graphic's.
    OrvexEngine::Material* material = m_World.Material();
    Lib::Graphic::CallSetMaterial(graphic, material);
    EXPECT_TRUE(graphic->m_MaterialDirty);
    EXPECT_EQ(Lib::Graphic::CallGetMaterial(graphic).Get(), material);
}

// --- registry ------------------------------------------------------------------------------

TEST_F(GraphicTest, TheRegistryFollowsTheGraphicFromCanvasToCanvas)
{
    ::GameObject& canvasA = m_World.CanvasObject("A");
    ::GameObject& canvasB = m_World.CanvasObject("B");
    ::GameObject& plain = m_World.Object("Plain");
    QuadGraphic* graphic = m_World.Graphic("G", &canvasA);
    ::GameObject& element = GraphicWorld::GameObjectOf(graphic);
    EXPECT_TRUE(Registered(canvasA, graphic));
    EXPECT_FALSE(Registered(canvasB, graphic));

    // Nothing but the parent changes here. The graphic has to notice the move, leave the first
    // canvas's set and join the second's, so both sides are checked: a stale entry in A would be
    // as wrong as a missing one in B.
    element.QueryTransform()->SetParent(canvasB.QueryTransform(), kParentKeepLocal);
    EXPECT_FALSE(Registered(canvasA, graphic));
    EXPECT_TRUE(Registered(canvasB, graphic));

    // Out from under every canvas: the previous canvas stays, and it is registered there again.
    element.QueryTransform()->SetParent(plain.QueryTransform(), kParentKeepLocal);
    // The graphic keeps the script wrapper of its canvas, so it is compared with B's wrapper and
    // not with the native canvas.
    EXPECT_EQ(graphic->m_Canvas.Get(), ScriptingWrapperFor(&GraphicWorld::CanvasOf(canvasB)));
    EXPECT_TRUE(Registered(canvasB, graphic));
    EXPECT_FALSE(Registered(canvasA, graphic));

    // Disabling leaves the set; the emptied set stays.
    graphic->set_enabled(false);
    EXPECT_FALSE(Registered(canvasB, graphic));
}

TEST_F(GraphicTest, TheRegistryIgnoresNullCanvases)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    QuadGraphic* graphic = m_World.Graphic("G", &canvas);
    // Both calls must return without effect, and asking for the graphics of a null canvas gives an
    // empty list that can still be counted. The last check shows that the entry under the real
    // canvas was not disturbed.
    Lib::GraphicRegistry::RegisterGraphicForCanvas(nullptr, graphic);
    Lib::GraphicRegistry::UnregisterGraphicForCanvas(nullptr, graphic);
    EXPECT_EQ(Lib::GraphicRegistry::GetGraphicsForCanvas(nullptr).get_Count(), 0);
    EXPECT_TRUE(Registered(canvas, graphic));
}
} // namespace

// --- cross-fades ---------------------------------------------------------------------------

namespace
{
struct CrossFadeCase
{
    const char* name;
    Color target;
    bool useAlpha;
    bool useRGB;
    // Whether the call leaves a tween in the graphic's runner. It is false when no channel is
    // selected or when the renderer already has the target colour.
    bool starts;
    Color shown; // the renderer's colour once the (instant) fade ran
};
// The four channels differ from each other and from the red target used below, so a kept channel
// cannot be mistaken for a faded one. It must stay above the table, whose rows copy it while being
// initialised in order.
const Color kRendererStart(0.2f, 0.4f, 0.6f, 0.8f);
// In the colour-only row, red, green and blue come from the target as 1, 0, 0 and alpha stays at
// the renderer's 0.8. In the alpha-only row the colour stays 0.2, 0.4, 0.6 and alpha becomes 0.5.
const CrossFadeCase kCrossFadeCases[] = {
    {"AllChannels", {1.0f, 0.0f, 0.0f, 0.5f}, true, true, true, {1.0f, 0.0f, 0.0f, 0.5f}},
    {"ColourOnlyKeepsTheAlpha", {1.0f, 0.0f, 0.0f, 0.5f}, false, true, true, {1.0f, 0.0f, 0.0f, 0.8f}},
    {"AlphaOnlyKeepsTheColour", {1.0f, 0.0f, 0.0f, 0.5f}, true, false, true, {0.2f, 0.4f, 0.6f, 0.5f}},
    {"NeitherDoesNothing", {1.0f, 0.0f, 0.0f, 0.5f}, false, false, false, kRendererStart},
    {"TheRenderersOwnColourDoesNothing", kRendererStart, true, true, false, kRendererStart},
};

class GraphicCrossFadeTest : public GraphicTest, public ::testing::WithParamInterface<CrossFadeCase>
{
protected:
    // Runs after the world has been built and before the test body, so the coroutine calls are in
    // place when the fade starts.
    void SetUp() override { RegisterCoroutineInternalCalls(); }
};

TEST_P(GraphicCrossFadeTest, FadesTheRenderersColourOnly)
{
    const CrossFadeCase& c = GetParam();
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    QuadGraphic* graphic = m_World.Graphic("G", &canvas);
    // Clears the vertex flag left by creation. Otherwise the last check, that a fade leaves the
    // vertices unmarked, would fail before the fade had any part in it.
    m_World.Frame();
    // Set on the renderer directly and not through the graphic, because the renderer's colour is
    // where a fade starts and where its channels are kept from.
    graphic->get_canvasRenderer()->SetColor(kRendererStart);
    // A duration of 0 finishes the fade inside this call, so the renderer's colour can be read
    // straight afterwards without a frame.
    graphic->CrossFadeColor(c.target, 0.0f, true, c.useAlpha, c.useRGB);
    EXPECT_EQ(graphic->m_ColorTweenRunner->m_Tween != nullptr, c.starts);
    const Color shown = graphic->get_canvasRenderer()->GetColor();
    EXPECT_FLOAT_EQ(shown.r, c.shown.r);
    EXPECT_FLOAT_EQ(shown.g, c.shown.g);
    EXPECT_FLOAT_EQ(shown.b, c.shown.b);
    EXPECT_FLOAT_EQ(shown.a, c.shown.a);
    // The graphic's own colour, and so its vertices, stay.
    EXPECT_FLOAT_EQ(graphic->get_color().r, 1.0f);
    EXPECT_FALSE(graphic->m_VertsDirty);
}

INSTANTIATE_TEST_SUITE_P(Modes, GraphicCrossFadeTest, ::testing::ValuesIn(kCrossFadeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A button fades on every state change: each fade after the first steps through the same callback,
// and each still reaches the renderer.
TEST_F(GraphicTest, FadesOneAfterAnotherShareOneCallbackAndEachReachesTheRenderer)
{
    // The plain fixture does not set up the coroutine calls, so this test does it before its first
    // fade.
    RegisterCoroutineInternalCalls();
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    QuadGraphic* graphic = m_World.Graphic("G", &canvas);
    m_World.Frame();
    graphic->get_canvasRenderer()->SetColor(kRendererStart);
    // Each target differs from the colour the previous fade left behind, including the return to
    // the start. A target equal to the current colour would start no fade and prove nothing about
    // the callback.
    const Color targets[] = {{1.0f, 0.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.0f, 1.0f}, kRendererStart};
    Managed::ObjectHeader* first = nullptr;
    for (const Color& target : targets)
    {
        graphic->CrossFadeColor(target, 0.0f, true, true, true);
        ASSERT_NE(graphic->m_ColorTweenCallback, nullptr);
        if (first == nullptr)
            first = graphic->m_ColorTweenCallback;
        // On the first pass this compares the callback with itself. The second and third passes do
        // the real check, that the same object is used again and not a new one made per fade.
        EXPECT_EQ(graphic->m_ColorTweenCallback, first);
        const Color shown = graphic->get_canvasRenderer()->GetColor();
        EXPECT_FLOAT_EQ(shown.r, target.r);
        EXPECT_FLOAT_EQ(shown.g, target.g);
        EXPECT_FLOAT_EQ(shown.a, target.a);
    }
}
} // namespace
