// Canvas renderers: dirty bits and the dirty sets, the copy into the instructions and its order,
// inactive renderers, order-dirty marks on moves, the pixel-perfect message, and a renderer that
// outlives its canvas.

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include "Runtime/ShadersAndMaterials/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using CanvasTest::CanvasWorld;
using UI::CanvasRenderer;

namespace
{
UIVertex MakeVertex(float x, float y)
{
    // Value initialisation zeroes the members that aren't set here.
    UIVertex v{};
    v.position = Vector3f(x, y, 0.0f);
    v.color = ColorRGBA32(255, 255, 255, 255);
    return v;
}

// A canvas at the origin with one renderer child attached to its list, all copied once.
struct AttachedRenderer
{
    // The initialisers use one another: the canvas needs its object, the element its parent and
    // the renderer its element. Members are initialised in the order they are declared, so the
    // declarations below must keep this order.
    explicit AttachedRenderer(CanvasWorld& world, int mode = UI::ScreenSpaceOverlay, bool rect = true)
        : canvasObject(world.MakeObject("Canvas")), canvas(world.AddCanvas(canvasObject, mode)),
          elementObject(world.MakeObject("Element", &canvasObject, rect)), renderer(world.AddRenderer(elementObject))
    {
        EXPECT_TRUE(renderer.AttachToCanvas(canvas, false));
        // The copy empties the dirty set and clears the renderer's bits. With the two flags reset
        // as well, whatever a test finds set afterwards was caused by its own steps.
        CanvasWorld::Manager().CopyDirtyRenderers(canvas);
        canvas.GetRenderData().orderDirty = false;
        canvas.GetRenderData().batchesDirty = false;
    }
    // Valid only while the renderer is attached; once its canvas is destroyed the handle has no
    // place in a list.
    UIInstruction& Instruction() { return *renderer.GetFirstHandle().GetInstruction(); }

    GameObject& canvasObject;
    UI::Canvas& canvas;
    GameObject& elementObject;
    CanvasRenderer& renderer;
};

TEST(CanvasRendererDirty, SetColorAlwaysMarksTheColour)
{
    CanvasWorld world;
    AttachedRenderer a(world);
    ASSERT_EQ(a.renderer.GetDirtyBits(), 0);
    a.renderer.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // Exact equality: a colour change marks the colour bit and no other.
    EXPECT_EQ(a.renderer.GetDirtyBits(), CanvasRenderer::kDirtyColor);
    EXPECT_EQ(CanvasWorld::Manager().GetDirtyRendererCount(a.canvas), 1u);
    // Entered once however often it is marked.
    a.renderer.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(CanvasWorld::Manager().GetDirtyRendererCount(a.canvas), 1u);
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    EXPECT_EQ(CanvasWorld::Manager().GetDirtyRendererCount(a.canvas), 0u);
    EXPECT_EQ(a.renderer.GetDirtyBits(), 0);
    EXPECT_EQ(a.Instruction().color, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    // The copy itself sets this flag, which the fixture had cleared, because a changed instruction
    // makes the built batches out of date.
    EXPECT_TRUE(a.canvas.GetRenderData().batchesDirty);
}

TEST(CanvasRendererDirty, WithoutACanvasNothingIsEntered)
{
    CanvasWorld world;
    GameObject& loose = world.MakeObject("Loose");
    CanvasRenderer& renderer = world.AddRenderer(loose);
    renderer.SetColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(renderer.GetCanvas(), nullptr);
    // Zero means the renderer is in no canvas's dirty set. The colour bit is kept on the renderer
    // all the same, so the change isn't lost.
    EXPECT_EQ(renderer.m_DirtyCanvasID, 0);
    EXPECT_NE(renderer.GetDirtyBits() & CanvasRenderer::kDirtyColor, 0);
}

TEST(CanvasRendererCopy, StepsRunInTheFixedOrder)
{
    // Nine distinct bits that together make 0x1FF, so each step runs once. Changing the order, or
    // adding a step, has to be matched here.
    const uint16_t order[9] = {0x100, 0x002, 0x020, 0x004, 0x001, 0x010, 0x040, 0x080, 0x008};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(CanvasRenderer::kCopyOrder[i], order[i]) << i;

    // The rect reads the new matrix and the new bounds of the same copy.
    CanvasWorld world;
    AttachedRenderer a(world);
    const UIVertex quad[4] = {MakeVertex(0, 0), MakeVertex(0, 20), MakeVertex(10, 20), MakeVertex(10, 0)};
    a.renderer.SetVertices(quad, 4);
    // The vertices span (0, 0) to (10, 20). Moved by 5 in x, the rect becomes x 5, y 0, width 10,
    // height 20. If the rect step ran before the matrix or bounds step, it would still show the
    // old values.
    a.elementObject.QueryTransform()->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    a.renderer.SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    const UIInstruction& in = a.Instruction();
    EXPECT_EQ(in.sortIndex, 0);
    // The instruction points at the renderer's own vertex array instead of holding a copy, so it
    // must be refreshed whenever that array is replaced.
    EXPECT_EQ(in.vertices, a.renderer.GetVertices());
    EXPECT_EQ(in.vertexCount, 4u);
    EXPECT_EQ(in.boundsMin, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(in.boundsMax, Vector3f(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(in.matrix.Get(0, 3), 5.0f);
    EXPECT_EQ(in.rect, Rectf(5.0f, 0.0f, 10.0f, 20.0f));
    EXPECT_EQ(in.kind, kUIInstructionElement);
    EXPECT_EQ(in.color, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(in.alpha, 1.0f);
    EXPECT_EQ(a.renderer.GetDirtyBits(), 0);
}

TEST(CanvasRendererCopy, TheAlphaComesFromTheGroupsBelowTheCanvas)
{
    CanvasWorld world;
    AttachedRenderer a(world);
    // Above the canvas: not counted.
    world.AddGroup(a.canvasObject, 0.5f);
    UI::CanvasGroup& group = world.AddGroup(a.elementObject, 0.25f);
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    // 0.25 and not 0.5 * 0.25 = 0.125: the walk stops at the canvas, whose own groups belong to
    // the canvas alpha.
    EXPECT_FLOAT_EQ(a.Instruction().alpha, 0.25f);
    group.SetAlpha(0.75f);
    // The group's change reaches the renderer as a dirty bit; the instruction keeps the old alpha
    // until the next copy.
    EXPECT_NE(a.renderer.GetDirtyBits() & CanvasRenderer::kDirtyAlpha, 0);
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    EXPECT_FLOAT_EQ(a.Instruction().alpha, 0.75f);
}

TEST(CanvasRendererCopy, ANaNBoundGivesARectMinimumOfZero)
{
    CanvasWorld world;
    AttachedRenderer a(world);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const UIVertex odd[1] = {MakeVertex(nan, 7.0f)};
    a.renderer.SetVertices(odd, 1);
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    // Both coordinates become 0, even y, whose only vertex lies at 7: one NaN resets the whole
    // minimum.
    EXPECT_EQ(a.Instruction().rect.x, 0.0f);
    EXPECT_EQ(a.Instruction().rect.y, 0.0f);
    // No vertices at all: an empty box, a zero rect.
    a.renderer.SetVertices(nullptr, 3);
    // A null pointer overrides the count of 3 that was passed with it.
    EXPECT_EQ(a.renderer.GetVertexCount(), 0u);
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    EXPECT_EQ(a.Instruction().rect, Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    // The empty box keeps its starting minimum of infinity. The rect has to treat that case
    // separately, since a size worked out from such bounds would be meaningless.
    EXPECT_EQ(a.Instruction().boundsMin.x, std::numeric_limits<float>::infinity());
}

TEST(CanvasRendererCopy, AnInactiveRendererKeepsItsBitsButClearIsForced)
{
    CanvasWorld world;
    AttachedRenderer a(world);
    const UIVertex quad[4] = {MakeVertex(0, 0), MakeVertex(0, 1), MakeVertex(1, 1), MakeVertex(1, 0)};
    a.renderer.SetVertices(quad, 4);
    a.renderer.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    ASSERT_EQ(a.Instruction().vertexCount, 4u);

    // While the object is inactive the copy passes over its changes: the instruction stays red,
    // and the bit for blue stays set for a later copy.
    a.elementObject.SetActiveState(0);
    a.renderer.SetColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    EXPECT_EQ(a.Instruction().color, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NE(a.renderer.GetDirtyBits() & CanvasRenderer::kDirtyColor, 0);

    // Clear gets through although the object is inactive. It also replaces the waiting blue with
    // white, so no bits remain afterwards.
    a.renderer.Clear();
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    EXPECT_EQ(a.Instruction().vertexCount, 0u);
    // The pointer must go along with the count, since the instruction refers to the renderer's
    // array and the renderer has given that up.
    EXPECT_EQ(a.Instruction().vertices, nullptr);
    EXPECT_EQ(a.Instruction().color, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(a.renderer.GetDirtyBits(), 0);
}

// The renderers are marked last to first, so the order of marking differs from the order they were
// created in. All four must be copied by one call, and their places in the list must stay as
// attached.
TEST(CanvasRendererCopy, DirtySetsCopyInInstanceIDOrder)
{
    CanvasWorld world;
    GameObject& canvasObject = world.MakeObject("Canvas");
    UI::Canvas& canvas = world.AddCanvas(canvasObject, UI::ScreenSpaceOverlay);
    std::vector<CanvasRenderer*> renderers;
    for (int i = 0; i < 4; ++i)
    {
        CanvasRenderer& r = world.AddRenderer(world.MakeObject("Element", &canvasObject));
        ASSERT_TRUE(r.AttachToCanvas(canvas, false));
        renderers.push_back(&r);
    }
    CanvasWorld::Manager().CopyDirtyRenderers(canvas);
    // A renderer whose copy marks another renderer: marks made during the copy wait for the next.
    for (auto it = renderers.rbegin(); it != renderers.rend(); ++it)
        (*it)->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(CanvasWorld::Manager().GetDirtyRendererCount(canvas), 4u);
    CanvasWorld::Manager().CopyDirtyRenderers(canvas);
    for (CanvasRenderer* r : renderers)
    {
        EXPECT_EQ(r->GetDirtyBits(), 0);
        // Back to 0 after the copy, which lets the next mark enter the renderer in a set again.
        EXPECT_EQ(r->m_DirtyCanvasID, 0);
        EXPECT_EQ(r->GetFirstHandle().GetInstruction()->color, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    }
    // Instruction indices follow the attach order.
    for (size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(renderers[i]->GetFirstHandle().GetInstruction()->sortIndex, int(i));
}

TEST(CanvasRendererMaterial, GetMaterialIsNullOnceTheMaterialIsGone)
{
    CanvasWorld world;
    AttachedRenderer a(world);
    Shader* shader = CanvasTest::MakeShaderFromText(CanvasTest::StencilShaderText("Test/Plain", 0.0f, true));
    Material* material = Material::CreateMaterial(shader, 0);
    ASSERT_NE(material, nullptr);
    a.renderer.SetMaterial(material, nullptr);
    EXPECT_EQ(a.renderer.GetMaterial(), material);
    EXPECT_NE(a.renderer.GetDirtyBits() & CanvasRenderer::kDirtyMaterial, 0);
    CanvasWorld::Manager().CopyDirtyRenderers(a.canvas);
    // The instruction stores the material's instance ID, not a pointer, so it can't be left
    // pointing at a destroyed material.
    EXPECT_EQ(a.Instruction().material, material->GetInstanceID());
    // The same pair again changes nothing.
    a.renderer.SetMaterial(material, nullptr);
    // Unlike SetColor, SetMaterial compares first and marks nothing when material and texture are
    // unchanged.
    EXPECT_EQ(a.renderer.GetDirtyBits(), 0);
    // The renderer isn't told about this. GetMaterial has to notice by itself that the material no
    // longer exists.
    DestroyObjectChecked(material, false);
    EXPECT_EQ(a.renderer.GetMaterial(), nullptr);
    // The test made the shader itself, so it destroys it, after the material that uses it.
    DestroySingleObject(shader);
}

TEST(CanvasRendererMoves, AMoveUnderAnotherCanvasOrderDirtiesBoth)
{
    CanvasWorld world;
    AttachedRenderer a(world);
    GameObject& otherObject = world.MakeObject("Other Canvas");
    UI::Canvas& other = world.AddCanvas(otherObject, UI::ScreenSpaceOverlay);
    // Cleared after the canvas was added, so that the check below sees the effect of the move
    // alone.
    other.GetRenderData().orderDirty = false;
    // The old canvas has to drop the renderer from its list and the new one has to take it in, so
    // both lists need a rebuild.
    a.elementObject.QueryTransform()->SetParent(otherObject.QueryTransform(), kParentKeepLocal);
    EXPECT_EQ(a.renderer.GetCanvas(), &other);
    EXPECT_TRUE(a.canvas.GetRenderData().orderDirty);
    EXPECT_TRUE(other.GetRenderData().orderDirty);
    // Order dirty: the list is rebuilt, no copy bits are set by the move.
    EXPECT_EQ(a.renderer.GetDirtyBits(), 0);
}

TEST(CanvasRendererMoves, ASiblingOrderChangeOrderDirtiesTheList)
{
    CanvasWorld world;
    AttachedRenderer a(world);
    // With a second child present, index 1 is a real change of place for the element.
    world.MakeObject("Sibling", &a.canvasObject);
    a.elementObject.QueryTransform()->SetSiblingIndex(1);
    EXPECT_TRUE(a.canvas.GetRenderData().orderDirty);
}

TEST(CanvasRendererMoves, AMoveMarksTheTransformBits)
{
    CanvasWorld world;
    AttachedRenderer a(world);
    a.elementObject.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 0.0f));
    // Exact equality again: moving the object leaves the vertices, the colour and the material
    // alone, so their bits must stay clear.
    EXPECT_EQ(a.renderer.GetDirtyBits(), CanvasRenderer::kDirtySortIndex | CanvasRenderer::kDirtyAlpha |
                                            CanvasRenderer::kDirtyKind | CanvasRenderer::kDirtyMatrix |
                                            CanvasRenderer::kDirtyRect);
}

TEST(CanvasRendererMoves, PixelPerfectScreenCanvasesSendTheDimensionsMessage)
{
    struct Case
    {
        int mode;
        bool pixelPerfect;
        int expected;
    };
    // The message needs both conditions: pixel perfect and a screen space mode. A world canvas
    // sends nothing even with the flag set.
    const Case cases[] = {{UI::ScreenSpaceOverlay, true, 1}, {UI::ScreenSpaceOverlay, false, 0}, {UI::WorldSpace, true, 0}};
    for (const Case& c : cases)
    {
        CanvasWorld world;
        // The element gets no RectTransform here, so the messages counted are those the canvas
        // renderer sends for the move.
        AttachedRenderer a(world, c.mode, false);
        a.canvas.m_PixelPerfect = c.pixelPerfect;
        CanvasTest::UIMessageProbe& probe = world.AddProbe(a.elementObject);
        CanvasTest::ReceivedMessages().clear();
        a.elementObject.QueryTransform()->SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f));
        EXPECT_EQ(probe.Count(kOnRectTransformDimensionsChange), c.expected) << c.mode << c.pixelPerfect;
    }
}

TEST(CanvasRendererLifetime, ARendererOutlivesItsCanvasComponent)
{
    CanvasWorld world;
    AttachedRenderer a(world, UI::ScreenSpaceOverlay);
    a.canvas.m_PixelPerfect = true;
    const UIVertex quad[2] = {MakeVertex(0, 0), MakeVertex(1, 1)};
    a.renderer.SetVertices(quad, 2);
    // The renderer is waiting in the canvas's dirty set when the canvas dies, which makes the
    // destruction clean up the set as well as the list.
    ASSERT_EQ(a.renderer.m_DirtyCanvasID, a.canvas.GetInstanceID());
    DestroyObjectChecked(&a.canvas, false);
    EXPECT_EQ(a.renderer.GetCanvas(), nullptr);
    EXPECT_EQ(a.renderer.m_DirtyCanvasID, 0);
    EXPECT_FALSE(a.renderer.GetFirstHandle().IsAttached());
    // Neither reaches the freed canvas.
    a.elementObject.QueryTransform()->SetLocalPosition(Vector3f(4.0f, 0.0f, 0.0f));
    a.renderer.SetColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    a.renderer.SetMaskFlag(true);
    a.renderer.Clear();
    // A new canvas above is found when the renderer moves.
    UI::Canvas& fresh = world.AddCanvas(a.canvasObject, UI::ScreenSpaceOverlay);
    // The new canvas sits on the old canvas's object. The renderer looks for a canvas when its
    // parent changes, so an object in between gives it a reason to move.
    GameObject& holder = world.MakeObject("Holder", &a.canvasObject);
    a.elementObject.QueryTransform()->SetParent(holder.QueryTransform(), kParentKeepLocal);
    EXPECT_EQ(a.renderer.GetCanvas(), &fresh);
}

TEST(CanvasRendererLifetime, DestroyingTheRendererLeavesItsListAndSet)
{
    CanvasWorld world;
    AttachedRenderer a(world);
    a.renderer.SetColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(CanvasWorld::Manager().GetDirtyRendererCount(a.canvas), 1u);
    DestroyObjectChecked(&a.renderer, false);
    EXPECT_EQ(CanvasWorld::Manager().GetDirtyRendererCount(a.canvas), 0u);
    // The slot is emptied but not removed, so the other indices stay as they are until the rebuild
    // that orderDirty asks for. Code that walks the handles must expect null entries.
    ASSERT_EQ(a.canvas.GetRenderData().handles.size(), 1u);
    EXPECT_EQ(a.canvas.GetRenderData().handles[0], nullptr);
    EXPECT_TRUE(a.canvas.GetRenderData().orderDirty);
}

TEST(CanvasRendererLifetime, ANestedCanvasLeavingDropsItsDirtySet)
{
    CanvasWorld world;
    GameObject& rootObject = world.MakeObject("Root");
    world.AddCanvas(rootObject, UI::ScreenSpaceOverlay);
    GameObject& nestedObject = world.MakeObject("Nested", &rootObject);
    UI::Canvas& nested = world.AddCanvas(nestedObject, UI::ScreenSpaceOverlay);
    // The test is about a canvas below another one, so it first makes sure that the inner one
    // isn't a root.
    ASSERT_FALSE(nested.IsRootCanvas());
    CanvasRenderer& renderer = world.AddRenderer(world.MakeObject("Element", &nestedObject));
    // AttachToCanvas was never called: the renderer found the nested canvas above it when it was
    // added, and that is enough to enter its dirty set.
    renderer.SetColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(CanvasWorld::Manager().GetDirtyRendererCount(nested), 1u);
    nested.SetEnabled(false);
    EXPECT_EQ(CanvasWorld::Manager().GetDirtyRendererCount(nested), 0u);
    // The renderer must forget the canvas together with the set. An ID left behind would claim
    // that it is still waiting in a set that no longer exists.
    EXPECT_EQ(renderer.m_DirtyCanvasID, 0);
}
} // namespace
