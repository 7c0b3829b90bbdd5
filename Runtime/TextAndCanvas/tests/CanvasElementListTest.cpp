// The element list and the two drawing roads on the recording device: mask closers, absolute depths
// across nested canvases, a faded-out canvas with nested canvases, submissions to cameras (a
// disabled camera, sequence numbers across canvases, the sorting key) and the z-test mode each
// road sets.

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/CanvasDrawing.h"

#include <gtest/gtest.h>

#include <vector>

using CanvasTest::CanvasWorld;
using UI::Canvas;
using UI::CanvasRenderer;

namespace
{
// A quad over (x, y, w, h), corners in the UI's order.
std::vector<UIVertex> Quad(float x, float y, float w, float h)
{
    std::vector<UIVertex> quad(4);
    // From (x, y) up, across and down again, which fits two triangles of the form 0, 1, 2 and 2,
    // 3, 0.
    const Vector3f corners[4] = {{x, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}, {x + w, y, 0}};
    for (int i = 0; i < 4; ++i)
    {
        quad[size_t(i)].position = corners[i];
        quad[size_t(i)].normal = Vector3f(0, 0, -1);
        quad[size_t(i)].color = ColorRGBA32(255, 255, 255, 255);
    }
    return quad;
}

// Materials for the elements, destroyed with the fixture.
class Materials
{
public:
    Materials()
    {
        // One shader serves every material of the fixture; the materials differ as objects, not in
        // how they draw.
        m_Shader =
            CanvasTest::MakeShaderFromText(CanvasTest::StencilShaderText("Test/UIElements", 0.0f, true));
    }
    ~Materials()
    {
        // The materials were made from the shader, so they go before it does.
        for (Material* material : m_Materials)
            DestroySingleObject(material);
        DestroySingleObject(m_Shader);
    }
    // Each call gives a new Material. Elements share a batch only if a test hands them the same
    // one, so a test sets the number of batches by how often it calls this. The reference stays
    // valid as the vector grows, since only pointers move.
    Material& Make()
    {
        m_Materials.push_back(Material::CreateMaterial(m_Shader, 0));
        return *m_Materials.back();
    }

private:
    Shader* m_Shader;
    std::vector<Material*> m_Materials;
};

float GUIZTestMode()
{
    // Read from the global property sheet, so it tells which road set the mode last. Before any
    // has, the result is -1, which no test expects.
    const float* value = GetGlobalShaderState().sheet.FindFloat(FastPropertyName("orvex_GUIZTestMode").index);
    return value != nullptr ? *value : -1.0f;
}

// Sums over every mesh of the canvas, as one canvas can be split into several; 0 for a canvas that
// built nothing.
size_t SubMeshesOf(const Canvas& canvas)
{
    size_t total = 0;
    for (const auto& entry : canvas.GetBatchMeshes())
        total += entry.second.GetSubMeshCount();
    return total;
}

class CanvasElementList : public ::testing::Test
{
protected:
    // Adds a 10 x 10 quad at (x, y) on a new child of the parent. Creation order matters: it is
    // the sibling order, and so the order in the canvas's list. A null material leaves the
    // renderer without one.
    CanvasRenderer& Element(GameObject& parent, const char* name, Material* material, float x = 0,
                            float y = 0)
    {
        CanvasRenderer& renderer = m_World.AddRenderer(m_World.MakeObject(name, &parent));
        const std::vector<UIVertex> quad = Quad(x, y, 10, 10);
        renderer.SetVertices(quad.data(), quad.size());
        if (material != nullptr)
            renderer.SetMaterial(material, nullptr);
        return renderer;
    }

    // Declared ahead of the materials so that it is destroyed after them: members go in reverse
    // order, and the materials and their shader are destroyed while the world still stands.
    CanvasWorld m_World{160, 240};
    Materials m_Materials;
};

TEST_F(CanvasElementList, AMaskIsClosedBeforeTheFirstRendererOutsideItsSubtree)
{
    GameObject& root = m_World.MakeObject("Canvas");
    Canvas& canvas = m_World.AddCanvas(root, UI::ScreenSpaceOverlay);
    Material& material = m_Materials.Make();
    CanvasRenderer& mask = Element(root, "Mask", &material);
    // With the flag set, this one renderer gives two instructions, a push at its own place and a
    // pop once its subtree is over.
    mask.SetMaskFlag(true);
    CanvasRenderer& inside = Element(mask.GetGameObject(), "Inside", &material);
    CanvasRenderer& outside = Element(root, "Outside", &material);

    UI::PrepareForRendering(canvas);
    const dynamic_array<UIInstruction>& list = canvas.GetRenderData().instructions;
    ASSERT_EQ(list.size(), 4u);
    // The first handle leads to the push and the second to the pop. Three renderers therefore make
    // four instructions: push, inside, pop, outside.
    EXPECT_EQ(mask.GetFirstHandle().instructionIndex, 0);
    EXPECT_EQ(inside.GetFirstHandle().instructionIndex, 1);
    EXPECT_EQ(mask.GetSecondHandle().instructionIndex, 2);
    EXPECT_EQ(outside.GetFirstHandle().instructionIndex, 3);
    EXPECT_EQ(list[0].kind, kUIInstructionMaskPush);
    EXPECT_EQ(list[1].kind, kUIInstructionElement);
    EXPECT_EQ(list[2].kind, kUIInstructionMaskPop);
    EXPECT_EQ(list[3].kind, kUIInstructionElement);
    // The push and pop draw with the stencil materials, the closer sorting with its push.
    EXPECT_EQ(list[0].material, mask.GetStencilPushMaterial());
    EXPECT_EQ(list[2].material, mask.GetStencilPopMaterial());
    // The pop stands at place 2 but carries the sort index of its push, which is 0.
    EXPECT_EQ(list[2].sortIndex, 0);
    // A mask at the end of the list is closed after the last renderer.
    outside.GetGameObject().QueryTransform()->SetParent(mask.GetGameObject().QueryTransform(),
                                                        kParentKeepLocal);
    // Marks the list as out of order so that the next preparation builds it again. It becomes
    // push, inside, outside, pop, which moves the closer from place 2 to 3.
    canvas.SetOrderDirty();
    UI::PrepareForRendering(canvas);
    EXPECT_EQ(mask.GetSecondHandle().instructionIndex, 3);
    EXPECT_EQ(canvas.GetRenderData().instructions[3].kind, kUIInstructionMaskPop);
}

TEST_F(CanvasElementList, NestedCanvasesTakeTheirPlaceholdersPlaceInTheAbsoluteDepths)
{
    GameObject& root = m_World.MakeObject("Canvas");
    Canvas& canvas = m_World.AddCanvas(root, UI::ScreenSpaceOverlay);
    Material& material = m_Materials.Make();
    CanvasRenderer& first = Element(root, "First", &material);
    GameObject& nestedObjectA = m_World.MakeObject("Nested A", &root);
    Canvas& nestedA = m_World.AddCanvas(nestedObjectA, UI::ScreenSpaceOverlay);
    CanvasRenderer& a = Element(nestedObjectA, "A", &material);
    CanvasRenderer& second = Element(root, "Second", &material);
    GameObject& nestedObjectB = m_World.MakeObject("Nested B", &root);
    Canvas& nestedB = m_World.AddCanvas(nestedObjectB, UI::ScreenSpaceOverlay);
    CanvasRenderer& b = Element(nestedObjectB, "B", &material);
    CanvasRenderer& third = Element(root, "Third", &material);
    // Checked first, because without the link to the root these would be canvases of their own and
    // the depths below would mean nothing.
    ASSERT_EQ(nestedA.GetParentCanvas(), &canvas);
    ASSERT_EQ(nestedB.GetParentCanvas(), &canvas);

    // Each canvas has its own list, so all three are prepared. The root goes first, since its list
    // holds the placeholders that give the nested canvases their place.
    UI::PrepareForRendering(canvas);
    UI::PrepareForRendering(nestedA);
    UI::PrepareForRendering(nestedB);
    // The root's list: first, placeholder A, second, placeholder B, third.
    const dynamic_array<UIInstruction>& list = canvas.GetRenderData().instructions;
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1].nested, 1);
    EXPECT_EQ(list[3].nested, 1);
    // Counts the nested canvases among themselves, 0 and 1, and not their places in the root's
    // list, which are 1 and 3.
    EXPECT_EQ(nestedA.GetNestedOrderIndex(), 0.0f);
    EXPECT_EQ(nestedB.GetNestedOrderIndex(), 1.0f);
    // Depths run through the whole tree. Each nested canvas has a single element, which takes
    // exactly its placeholder's place, so the five elements get 0 to 4 in hierarchy order.
    EXPECT_EQ(first.GetAbsoluteDepth(), 0);
    EXPECT_EQ(a.GetAbsoluteDepth(), 1);
    EXPECT_EQ(second.GetAbsoluteDepth(), 2);
    EXPECT_EQ(b.GetAbsoluteDepth(), 3);
    EXPECT_EQ(third.GetAbsoluteDepth(), 4);
    // The nested canvases' elements live in their own lists, not the root's.
    EXPECT_EQ(a.GetFirstHandle().owner, &nestedA.GetRenderData());
    EXPECT_EQ(b.GetFirstHandle().owner, &nestedB.GetRenderData());
}

// A root faded to 0 builds nothing; its nested canvas draws only when a group between them ignores
// the parent groups.
class CanvasFadedRoot : public CanvasElementList, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CanvasFadedRoot, NestedCanvasesAreVisitedAndDrawOnlyWhenCutOff)
{
    const bool ignoreParents = GetParam();
    GameObject& root = m_World.MakeObject("Canvas");
    Canvas& canvas = m_World.AddCanvas(root, UI::ScreenSpaceOverlay);
    // The nested canvas inherits this 0 unless its own group cuts it off: 0 x 1 = 0 with the
    // parents counted, 1 when they are ignored.
    m_World.AddGroup(root, 0.0f);
    Material& material = m_Materials.Make();
    Element(root, "Root element", &material);
    GameObject& nestedObject = m_World.MakeObject("Nested", &root);
    Canvas& nested = m_World.AddCanvas(nestedObject, UI::ScreenSpaceOverlay);
    m_World.AddGroup(nestedObject, 1.0f, ignoreParents);
    Element(nestedObject, "Nested element", &material);
    ASSERT_EQ(nested.GetParentCanvas(), &canvas);

    // Only the root is drawn by the test; the nested canvas has to be reached through it, even
    // though the root itself has nothing to show.
    UI::DrawOverlay(canvas);
    EXPECT_EQ(SubMeshesOf(canvas), 0u);
    // Visited either way: its list was built.
    EXPECT_FALSE(nested.GetRenderData().orderDirty);
    // One quad of one material makes one sub-mesh.
    EXPECT_EQ(SubMeshesOf(nested), ignoreParents ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(IgnoreParentGroups, CanvasFadedRoot, ::testing::Bool());

// World and camera canvases: what the submissions queue.
class CanvasSubmission : public CanvasElementList
{
protected:
    // The scene's list is shared by the whole program, so anything an earlier test queued would be
    // counted here.
    void SetUp() override { GetRendererScene().GetIntermediateRenderers().Clear(); }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so nothing stays queued for canvases
        // and cameras that are about to go.
        GetRendererScene().GetIntermediateRenderers().Clear();
        if (m_Camera != nullptr)
            m_Camera->GetIntermediateRenderers().Clear();
    }

    // A world canvas with `elements` quads of distinct materials side by side.
    Canvas& WorldCanvas(const char* name, int elements)
    {
        // Quads 10 wide and 20 apart do not overlap, so with a material each they become one
        // batch, and one submission, per element.
        GameObject& root = m_World.MakeObject(name);
        Canvas& canvas = m_World.AddCanvas(root, UI::WorldSpace);
        for (int i = 0; i < elements; ++i)
            Element(root, "Element", &m_Materials.Make(), float(i) * 20.0f);
        return canvas;
    }

    Camera& MakeCamera()
    {
        // Remembered so that TearDown can clear this camera's list. Only the latest camera is
        // kept, so a test should make one at most.
        m_Camera = &m_World.AddCamera(m_World.MakeObject("Camera", nullptr, false));
        return *m_Camera;
    }

    static std::vector<int32_t> SceneSequenceNumbers()
    {
        std::vector<int32_t> numbers;
        IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
        // The distance sorting order of a submission holds its sequence number within the pass;
        // the numbers are returned in the order they were queued.
        for (int i = 0; i < list.GetCount(); ++i)
            numbers.push_back(list.GetNodes()[i].renderer->GetDistanceSortingOrder());
        return numbers;
    }

    Camera* m_Camera = nullptr;
};

TEST_F(CanvasSubmission, OnePassNumbersTheBatchesAcrossCanvasesAndSetsTheZTestMode)
{
    WorldCanvas("First", 2);
    WorldCanvas("Second", 1);
    UI::SubmitWorldSpaceCanvases();
    // Two batches from the first canvas and one from the second: the count goes on from one canvas
    // to the next instead of starting again.
    EXPECT_EQ(SceneSequenceNumbers(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(GUIZTestMode(), 4.0f);
    // The next pass starts again at 1.
    GetRendererScene().GetIntermediateRenderers().Clear();
    // The scene list was emptied just before, as a pass adds to what is there; otherwise the
    // numbers would read 1, 2, 3, 1, 2, 3.
    UI::SubmitWorldSpaceCanvases();
    EXPECT_EQ(SceneSequenceNumbers(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(CanvasSubmission, ADisabledCameraGetsNoSubmissions)
{
    WorldCanvas("World", 1);
    Camera& camera = MakeCamera();
    // The same camera and canvas are submitted twice with only this flag changed, so the
    // difference in count comes from the flag alone.
    camera.SetEnabled(false);
    UI::SubmitCanvasesForCamera(camera);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0);
    camera.SetEnabled(true);
    UI::SubmitCanvasesForCamera(camera);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 1);
    // Submissions for a given camera go to that camera's own list and leave the scene's list
    // empty.
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0);
}

TEST_F(CanvasSubmission, ACameraCanvasSortsByItsLayerAndOrder)
{
    // The layer takes the upper 16 bits and the order the lower 16, each raised by 0x8000 so that
    // negative values sort below positive ones as unsigned numbers. Layer 1 gives 0x8001 and order
    // -2 gives 0x7FFE.
    EXPECT_EQ(UI::CanvasSortingKey(0, 0), 0x80008000u);
    EXPECT_EQ(UI::CanvasSortingKey(1, -2), 0x80017FFEu);
    Camera& camera = MakeCamera();
    GameObject& root = m_World.MakeObject("Camera canvas");
    Canvas& canvas = m_World.AddCanvas(root, UI::ScreenSpaceCamera, -2, &camera, 10.0f);
    canvas.SetSortingLayerIndex(1);
    Element(root, "Element", &m_Materials.Make());
    // Asserted because the pass below is for camera canvases; a canvas in another mode would fail
    // further on with a less telling count.
    ASSERT_EQ(canvas.GetRenderMode(), UI::ScreenSpaceCamera);

    UI::SubmitCameraSpaceCanvases();
    IntermediateRenderers& list = camera.GetIntermediateRenderers();
    ASSERT_EQ(list.GetCount(), 1);
    const BaseRenderer& renderer = *list.GetNodes()[0].renderer;
    EXPECT_EQ(renderer.GetSortingKey(), 0x80017FFEu);
    // The first batch of this pass is number 1, as in the world-space pass.
    EXPECT_EQ(renderer.GetDistanceSortingOrder(), 1);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0);
}

TEST_F(CanvasSubmission, OverlaysDrawWithZTestModeEight)
{
    GameObject& root = m_World.MakeObject("Overlay");
    m_World.AddCanvas(root, UI::ScreenSpaceOverlay);
    Element(root, "Element", &m_Materials.Make());
    UI::DrawOverlayCanvases();
    // The mode is global and keeps the value of the last road that ran, so it is read straight
    // after drawing; the world-space pass leaves 4 there.
    EXPECT_EQ(GUIZTestMode(), 8.0f);
    // Overlays never reach the camera pipeline.
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0);
}
} // namespace

namespace
{
TEST(CanvasDrawingHooks, TheCanvasClassFillsTheDrawingHooksOnce)
{
    CanvasWorld world;
    // The hooks are filled by the time the world exists, before this test installs anything
    // itself.
    EXPECT_NE(PlayerLoopHooks.CanvasPreRender3, nullptr);
    EXPECT_NE(PlayerLoopHooks.CanvasPreRender4, nullptr);
    EXPECT_NE(PlayerLoopHooks.CanvasAfterCameras, nullptr);
    // Installing again does not add a second per-camera callback.
    const int before = GlobalCallbacks::Get().beforeCameraRender.GetCount();
    // Keeps the comparison below from passing on 0 == 0. The count is compared with itself and not
    // with a fixed number, since other code may register callbacks here too.
    EXPECT_GE(before, 1);
    UI::InstallCanvasDrawingHooks();
    EXPECT_EQ(GlobalCallbacks::Get().beforeCameraRender.GetCount(), before);
}
} // namespace
