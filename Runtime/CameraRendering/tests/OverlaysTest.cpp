// The legacy overlays without a device: the GUI layer's registry, draw order and hit test; the GUI
// texture's rectangles and generated geometry; the flares' fades, placement and image cells; the
// halos' strip, fades and handles.

#include "Runtime/CameraRendering/GUILayer.h"
#include "Runtime/CameraRendering/GUITexture.h"
#include "Runtime/CameraRendering/Halo.h"
#include "Runtime/CameraRendering/LensFlare.h"
#include "Runtime/CameraRendering/tests/CameraTestSupport.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace CameraTest;

namespace
{
// Describes one GUI texture for MakeElement. The inset is its screen rectangle in pixels, z
// decides the draw order, and the layer is checked against the camera's culling mask.
struct ElementCase
{
    Rectf inset;
    float z;
    int layer;
};

struct OverlayCase
{
    const char* name;
    std::vector<ElementCase> elements;
    // Bit n stands for layer n, so ~(1u << 5) shows everything but layer 5.
    uint32_t cullingMask;
    // Normalized, as fractions of the window, whereas the point below is in window pixels.
    Rectf viewport;
    Vector2f point;
    // index of the element hit, -1 none, -2 the lower instance ID of elements 0 and 1
    int hit;
    // indices in draw order
    std::vector<int> drawn;
};

// GoogleTest calls this to print the parameter. Without it the case would show up as a dump of raw
// bytes.
void PrintTo(const OverlayCase& c, std::ostream* os)
{
    *os << c.name;
}

const Rectf kFull(0.0f, 0.0f, 1.0f, 1.0f);

class OverlayFixture : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        if (GetGUIElementRegistry() == nullptr)
            GUILayer::InitializeClass();
        // The registry outlives the single test. Applying what the previous test left queued keeps
        // its elements out of this one, which matters to the test that expects an empty registry.
        GetGUIElementRegistry()->ApplyPendingChanges();
    }

    // Makes a camera with the given mask and viewport and adds a GUI layer to the same game
    // object. The layer takes both settings from that camera.
    GUILayer& MakeLayerCamera(uint32_t mask, const Rectf& viewport)
    {
        Camera& camera = MakeCamera("GUI Camera");
        camera.SetCullingMask(mask);
        camera.SetNormalizedViewportRect(viewport);
        std::string error;
        Component* layer =
            AddComponentChecked(*camera.GetGameObjectPtr(), GUILayer::kClassID, nullptr, nullptr, &error);
        EXPECT_NE(layer, nullptr) << error;
        return *static_cast<GUILayer*>(layer);
    }

    // An element whose screen rectangle is its inset (position 0, scale 0).
    GUITexture& MakeElement(const ElementCase& wanted)
    {
        // Kept in the fixture's list along with its other game objects. A test that destroys one
        // itself must take it off the list first.
        m_GameObjects.push_back(CreateGameObject("Element", 1, 0, "Transform", nullptr));
        GameObject& gameObject = *m_GameObjects.back();
        gameObject.SetLayer(wanted.layer);
        Transform& transform = *gameObject.QueryComponent<Transform>();
        // With scale and position 0 the transform adds nothing to the rectangle, so the inset
        // alone decides it. Only z is left to carry a value, for the draw order.
        transform.SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
        transform.SetLocalPosition(Vector3f(0.0f, 0.0f, wanted.z));
        std::string error;
        auto* element =
            static_cast<GUITexture*>(AddComponentChecked(gameObject, GUITexture::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(element, nullptr) << error;
        element->SetPixelInset(wanted.inset);
        return *element;
    }
};

// OverlayFixture is not a parameterised fixture, so the parameter interface is mixed in here. That
// way these cases use the same helpers as the TEST_F tests.
class OverlayRegistryTest : public OverlayFixture, public ::testing::WithParamInterface<OverlayCase>
{
};

TEST_P(OverlayRegistryTest, DrawsInDepthOrderAndHitsTheTopmost)
{
    const OverlayCase& c = GetParam();
    GUILayer& layer = MakeLayerCamera(c.cullingMask, c.viewport);
    std::vector<GUIElement*> elements;
    for (const ElementCase& element : c.elements)
        elements.push_back(&MakeElement(element));

    Rectf cameraRect;
    // Has to come before the hit test: this call applies the queued additions, and HitTest sees
    // only elements that have been applied.
    const std::vector<GUIElement*> drawn = layer.PrepareElementsToDraw(cameraRect);
    std::vector<int> order;
    // Turns the drawn pointers back into indices of the case's list. A pointer that is not in the
    // list would give an index one past its end, so the comparison below would fail.
    for (GUIElement* element : drawn)
        order.push_back(int(std::find(elements.begin(), elements.end(), element) - elements.begin()));
    // equal depths are drawn in either order
    if (c.hit == -2)
        std::sort(order.begin(), order.end());
    EXPECT_EQ(order, c.drawn);

    // Stays null for -1, the cases where nothing may be hit.
    GUIElement* expected = nullptr;
    if (c.hit >= 0)
        expected = elements[size_t(c.hit)];
    else if (c.hit == -2)
        expected = elements[0]->GetInstanceID() < elements[1]->GetInstanceID() ? elements[0] : elements[1];
    EXPECT_EQ(layer.HitTest(c.point), expected);
}

// Covers x and y from 10 up to 30. The left and bottom edges belong to it, the right and top edges
// do not.
const Rectf kBox(10.0f, 10.0f, 20.0f, 20.0f);

// The window is 200 x 100 pixels. A hit test first rejects points outside the camera's pixel
// rectangle, then stretches the rest to the whole window. In the last case the camera covers x 100
// to 200, so the point (120, 20) becomes ((120 - 100) / 100 * 200, 20) = (40, 20), which lies in
// the element's x 30 to 50. With the camera on the left half, x = 100 is already outside although
// the element is 400 wide. Layer 2 is drawn but never hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayRegistryTest,
    ::testing::Values(
        OverlayCase{"HigherZDrawnLastAndHit", {{kBox, 2.0f, 0}, {kBox, 1.0f, 0}}, ~0u, kFull, {15, 15}, 0, {1, 0}},
        OverlayCase{"EqualZHitsTheLowerInstanceID", {{kBox, 1.0f, 0}, {kBox, 1.0f, 0}}, ~0u, kFull, {15, 15}, -2, {0, 1}},
        OverlayCase{"IgnoreRaycastLayerDrawnNeverHit", {{kBox, 1.0f, 2}}, ~0u, kFull, {15, 15}, -1, {0}},
        OverlayCase{"OutsideTheCullingMaskNeitherDrawnNorHit", {{kBox, 1.0f, 5}}, ~(1u << 5), kFull, {15, 15}, -1, {}},
        OverlayCase{"LeftBottomCornerHits", {{kBox, 1.0f, 0}}, ~0u, kFull, {10, 10}, 0, {0}},
        OverlayCase{"RightEdgeMisses", {{kBox, 1.0f, 0}}, ~0u, kFull, {30, 15}, -1, {0}},
        OverlayCase{"TopEdgeMisses", {{kBox, 1.0f, 0}}, ~0u, kFull, {15, 30}, -1, {0}},
        OverlayCase{"LeftOfTheCameraRectangleHitsNothing",
                    {{Rectf(0, 0, 200, 100), 1.0f, 0}}, ~0u, Rectf(0.5f, 0.0f, 0.5f, 1.0f), {20, 20}, -1, {0}},
        OverlayCase{"AtTheCameraRectanglesRightEdgeHitsNothing",
                    {{Rectf(0, 0, 400, 100), 1.0f, 0}}, ~0u, Rectf(0.0f, 0.0f, 0.5f, 1.0f), {100, 20}, -1, {0}},
        OverlayCase{"InsideTheCameraRectangleScalesToTheWindow",
                    {{Rectf(30, 10, 20, 20), 1.0f, 0}}, ~0u, Rectf(0.5f, 0.0f, 0.5f, 1.0f), {120, 20}, 0, {0}}),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

TEST_F(OverlayFixture, TheLayerDrawsForItsCamerasPixelRectangle)
{
    GUILayer& layer = MakeLayerCamera(~0u, Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    MakeElement({kBox, 1.0f, 0});
    Rectf cameraRect;
    EXPECT_EQ(layer.PrepareElementsToDraw(cameraRect).size(), 1u);
    // The viewport (0.5, 0, 0.5, 1) of a 200 x 100 window, in pixels.
    EXPECT_EQ(cameraRect, Rectf(100.0f, 0.0f, 100.0f, 100.0f));
}

// Both the addition and the removal are still queued when the layer prepares its draw, and
// together they must leave nothing in the registry.
TEST_F(OverlayFixture, EnabledAndDisabledBeforeTheRenderIsNeverDrawn)
{
    GUILayer& layer = MakeLayerCamera(~0u, kFull);
    GUITexture& element = MakeElement({kBox, 1.0f, 0});
    element.SetEnabled(false);
    Rectf cameraRect;
    EXPECT_TRUE(layer.PrepareElementsToDraw(cameraRect).empty());
    EXPECT_TRUE(GetGUIElementRegistry()->GetElements().empty());
}

// Enabling and disabling only queue a change, and PrepareElementsToDraw applies it. Until then
// HitTest works on the elements of the last render, so it runs one frame behind in both
// directions.
TEST_F(OverlayFixture, AHitTestBeforeTheRenderDoesNotSeeANewElementAndStillSeesADisabledOne)
{
    GUILayer& layer = MakeLayerCamera(~0u, kFull);
    GUITexture& element = MakeElement({kBox, 1.0f, 0});
    EXPECT_EQ(layer.HitTest(Vector2f(15.0f, 15.0f)), nullptr);
    Rectf cameraRect;
    layer.PrepareElementsToDraw(cameraRect);
    EXPECT_EQ(layer.HitTest(Vector2f(15.0f, 15.0f)), &element);
    element.SetEnabled(false);
    // Still hit, because the removal has only been queued.
    EXPECT_EQ(layer.HitTest(Vector2f(15.0f, 15.0f)), &element);
    layer.PrepareElementsToDraw(cameraRect);
    EXPECT_EQ(layer.HitTest(Vector2f(15.0f, 15.0f)), nullptr);
}

TEST_F(OverlayFixture, ADestroyedElementIsSkippedBeforeItsRemovalIsApplied)
{
    GUILayer& layer = MakeLayerCamera(~0u, kFull);
    GUITexture& element = MakeElement({kBox, 1.0f, 0});
    Rectf cameraRect;
    layer.PrepareElementsToDraw(cameraRect);
    // Fetched before the destruction, since the element must not be used afterwards.
    GameObject* gameObject = element.GetGameObjectPtr();
    // Taken off the fixture's list so that it is not destroyed a second time at the end of the
    // test.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), gameObject));
    DestroyObjectChecked(gameObject, false);
    // The registry still has its entry for the destroyed element here. The hit test must skip it
    // rather than follow it.
    EXPECT_EQ(layer.HitTest(Vector2f(15.0f, 15.0f)), nullptr);
    EXPECT_TRUE(layer.PrepareElementsToDraw(cameraRect).empty());
}

// --- GUI texture geometry --------------------------------------------------------------------------

TEST_F(OverlayFixture, GUITextureScreenRectangles)
{
    const Rectf camera(0.0f, 0.0f, 200.0f, 100.0f);
    GUITexture& element = MakeElement({Rectf(0, 0, 0, 0), 0.0f, 0});
    Transform& transform = element.GetTransform();
    transform.SetLocalPosition(Vector3f(0.5f, 0.5f, 0.0f));
    transform.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    // Position (0.5, 0.5) puts the centre at (100, 50), and scale 1 makes the size 200 x 100, so
    // the rectangle starts at (100 - 100, 50 - 50).
    EXPECT_EQ(element.GetScreenRect(camera), Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    // the camera rectangle's origin is not added
    EXPECT_EQ(element.GetScreenRect(Rectf(50.0f, 20.0f, 200.0f, 100.0f)), Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    transform.SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    element.SetPixelInset(Rectf(-32.0f, -32.0f, 64.0f, 64.0f));
    // Scale 0 leaves only the centre (100, 50). The inset's offset of -32 moves the corner to (68,
    // 18), and the size is that of the inset.
    EXPECT_EQ(element.GetScreenRect(camera), Rectf(68.0f, 18.0f, 64.0f, 64.0f));
}

// Halves go up on the negative side too, as with floor(x + 0.5): -10.5 gives -10, where std::round
// would give -11.
TEST(GUITextureRoundTest, RoundsHalfUp)
{
    const float cases[][2] = {{10.5f, 11.0f}, {-10.5f, -10.0f}, {-10.6f, -11.0f}, {10.4f, 10.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(GUITextureRound(c[0]), c[1]) << c[0];
}

TEST_F(OverlayFixture, GUITextureNineSliceStepsFromTheBorders)
{
    GUITexture& element = MakeElement({Rectf(0, 0, 0, 0), 0.0f, 0});
    element.SetBorders(8, 8, 8, 8);
    element.SetColor(ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f));
    GUITextureVertex v[16];
    element.BuildNineSliceVertices(Rectf(10.5f, -10.6f, 32.0f, 32.0f), 32, 32, v);
    // Borders of 8 in a 32-pixel texture put the cuts at 8 / 32 = 0.25 and 24 / 32 = 0.75.
    const float steps[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    // The 16 vertices form a 4 x 4 grid stored row by row, so v[0] to v[3] run along the bottom
    // row and v[4 * i] up the left column.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].u, steps[i]);
        EXPECT_FLOAT_EQ(v[4 * i].v, steps[i]);
    }
    // rows from the bottom: round(-10.6) = -11, then the bottom border
    EXPECT_EQ(v[0].x, 11.0f);
    // The left edge 10.5 rounds to 11, and the border adds its 8 pixels unscaled.
    EXPECT_EQ(v[1].x, 19.0f);
    EXPECT_EQ(v[0].y, -11.0f);
    EXPECT_EQ(v[4].y, -3.0f);
    // The bottom edge at -11 plus the height of 32.
    EXPECT_EQ(v[15].y, 21.0f);
    // 1.5 is clamped to 255 and -0.2 to 0, while 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ(v[0].color, ColorRGBA32(255, 0, 128, 255));
}

struct GeometryCase
{
    int left, right, top, bottom;
    int vertices, indices;
};

class GUITextureGeometryTest : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(GUITextureGeometryTest, QuadWithoutBordersNineSlicesWithAny)
{
    const GeometryCase& c = GetParam();
    GUITextureVertex v[16];
    // Room for the larger of the two shapes: nine cells of two triangles with three indices each
    // make 54. The plain quad uses 6 of them.
    uint16_t indices[54];
    int indexCount = 0;
    const int vertexCount = BuildGUITextureGeometry(Rectf(10, 20, 30, 40), 32, 32, Rectf(0, 0, 1, 1), c.left, c.right,
                                                    c.top, c.bottom, ColorRGBA32(1, 2, 3, 4), v, indices, indexCount);
    EXPECT_EQ(vertexCount, c.vertices);
    EXPECT_EQ(indexCount, c.indices);
    // An index at or past the vertex count would read a vertex that was not written.
    for (int i = 0; i < indexCount; ++i)
        EXPECT_LT(indices[i], vertexCount);
    // (X0, Y0) takes the source's top, (X0, Y1) its bottom
    const GUITextureVertex& topLeft = c.vertices == 4 ? v[2] : v[12];
    // Vertex 0 is the bottom left in both shapes. The top left is v[2] in the quad and v[12], the
    // start of the last row, in the 4 x 4 grid.
    const GUITextureVertex& bottomLeft = v[0];
    EXPECT_EQ(topLeft.x, 10.0f);
    EXPECT_EQ(topLeft.y, 20.0f);
    EXPECT_EQ(topLeft.u, 0.0f);
    EXPECT_EQ(topLeft.v, 1.0f);
    EXPECT_EQ(bottomLeft.x, 10.0f);
    // Here y grows downwards on the screen: the bottom edge is 20 + 40 = 60 and takes v = 0, while
    // the top edge at 20 takes v = 1.
    EXPECT_EQ(bottomLeft.y, 60.0f);
    EXPECT_EQ(bottomLeft.u, 0.0f);
    EXPECT_EQ(bottomLeft.v, 0.0f);
    EXPECT_EQ(bottomLeft.color, ColorRGBA32(1, 2, 3, 4));
}

// One border is enough to leave the plain quad, even a single pixel at the bottom as in the third
// case.
INSTANTIATE_TEST_SUITE_P(Borders, GUITextureGeometryTest,
                         ::testing::Values(GeometryCase{0, 0, 0, 0, 4, 6}, GeometryCase{8, 0, 0, 0, 16, 54},
                                           GeometryCase{0, 0, 0, 1, 16, 54}, GeometryCase{8, 8, 8, 8, 16, 54}));

TEST(GUITextureColorTest, ChannelsClampAndRound)
{
    EXPECT_EQ(ColorRGBA32::FromColorRGBAf(ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f)), ColorRGBA32(255, 0, 128, 255));
}

TEST(DrawGUITextureTest, ANullTextureLogsAndDrawsNothing)
{
    ThreadLogCapture log;
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(255, 255, 255, 255),
                   nullptr);
    const std::vector<std::string> errors = log.Errors();
    // An assertion that ends the test, because the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "DrawGUITexture: texture is null");
}

// --- Flares ----------------------------------------------------------------------------------------

TEST(FlareFadeTest, InAtTheSpeedOutAtHalf)
{
    float v = 0.0f;
    // The step is speed times frame time, 3 * 0.1 = 0.3. Four such steps would come to 1.2, so the
    // last one must stop at exactly 1.
    v = StepFlareFade(v, 1.0f, 3.0f * 0.1f);
    EXPECT_NEAR(v, 0.3f, 1e-6f);
    for (int i = 0; i < 3; ++i)
        v = StepFlareFade(v, 1.0f, 3.0f * 0.1f);
    EXPECT_EQ(v, 1.0f);
    v = StepFlareFade(v, 0.0f, 3.0f * 0.1f);
    // On the way out the step is halved: 1 - 0.15 = 0.85.
    EXPECT_NEAR(v, 0.85f, 1e-6f);
    // Half of 3.0 is far more than the 0.1 that is left, so the result stops at 0 instead of going
    // negative.
    EXPECT_EQ(StepFlareFade(0.1f, 0.0f, 3.0f), 0.0f);
}

// The viewport borders themselves count as off screen, and so does a depth equal to the far
// distance of 100. A directional flare is exempt from the depth limit.
TEST(FlareOnScreenTest, StrictlyInsideTheViewport)
{
    struct Case
    {
        Vector3f viewport;
        bool directional;
        bool expected;
    } cases[] = {
        {{0.5f, 0.5f, 5.0f}, false, true},   {{0.0f, 0.5f, 5.0f}, false, false},
        {{0.5f, 0.0f, 5.0f}, false, false},  {{1.0f, 0.5f, 5.0f}, false, false},
        {{0.5f, 0.5f, 100.0f}, false, false}, {{0.5f, 0.5f, 100.0f}, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlareManager::IsOnScreen(c.viewport, c.directional, 100.0f), c.expected)
            << c.viewport.x << "," << c.viewport.y << "," << c.viewport.z;
}

TEST(FlarePlacementTest, ADirectionalFlareDrawsAtTwiceTheNearDistance)
{
    FlareManager::Record record;
    // For a directional flare the record's position field holds the light's direction instead of a
    // place.
    record.directional = true;
    // light travelling along -z toward a camera that looks down -z in camera space
    record.position = Vector3f(0.0f, 0.0f, 1.0f);
    const Vector3f p = FlareManager::CameraSpacePosition(record, Matrix4x4f::identity, 0.3f);
    // The flare lies against the light's direction at twice the near distance: -1 * 2 * 0.3 =
    // -0.6.
    EXPECT_FLOAT_EQ(p.z, -0.6f);
    record.directional = false;
    record.position = Vector3f(1.0f, 2.0f, -3.0f);
    // A flare that is not directional goes through the world-to-camera matrix as a point, and the
    // identity leaves it where it is.
    EXPECT_EQ(FlareManager::CameraSpacePosition(record, Matrix4x4f::identity, 0.3f), Vector3f(1.0f, 2.0f, -3.0f));
}

TEST(FlareImageCellTest, LayoutsCutTheTexture)
{
    // The amounts by which cell edges are drawn in. They differ so that swapping the two axes
    // would show up.
    const float hx = 0.01f, hy = 0.02f;
    struct Case
    {
        int layout;
        uint32_t image;
        // Left and right edge in u, then lower and upper edge in v. For layout 3, image 3 that is
        // the right half in u and the upper half in v, each edge moved in by hx or hy.
        float cell[4];
    } cases[] = {
        {0, 0, {hx, 1 - hx, hy, 0.5f - hy}},
        {0, 3, {hx, 0.5f - hx, 0.75f + hy, 1 - hy}},
        {1, 2, {0.0f, 0.5f - hx, 0.75f, 1 - hy}},
        {1, 4, {0.75f + hx, 1 - hx, 0.5f + hy, 0.625f - hy}},
        {3, 3, {0.5f + hx, 1 - hx, 0.5f + hy, 1 - hy}},
    };
    for (const Case& c : cases)
    {
        float cell[4];
        Flare::GetImageCell(c.layout, c.image, hx, hy, cell);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(cell[i], c.cell[i], 1e-6f) << "layout " << c.layout << " image " << c.image << " word " << i;
    }
}

class FlareVertexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        m_Flare = static_cast<Flare*>(Object::Produce(Flare::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The tests below write to m_Elements[0] without adding an element, so they rely on Reset
        // leaving one there.
        m_Flare->Reset();
    }
    void TearDown() override { DestroySingleObject(m_Flare); }
    Flare* m_Flare = nullptr;
};

// A source on the view axis has no direction towards the screen centre to rotate by, so the x axis
// is used.
TEST_F(FlareVertexTest, ACentredSourceRotatesAlongX)
{
    m_Flare->m_Elements[0].m_Rotate = true;
    m_Flare->m_Elements[0].m_Zoom = false;
    FlareVertex v[4];
    m_Flare->BuildVertices(Vector3f(0.0f, 0.0f, -10.0f), 1.0f, ColorRGBAf(1, 1, 1, 1), 0.0f, 0.0f, false, v);
    // s = 0.5 * -10 * 0.01; direction (1, 0): A = 0, B = 1.4 s
    const float B = 1.4f * 0.5f * -10.0f * 0.01f;
    // With these numbers s = -0.05 and B = -0.07, so v[0] lies at x = 0.07 and v[2] opposite it at
    // -0.07.
    EXPECT_NEAR(v[0].position.x, -B, 1e-6f);
    EXPECT_NEAR(v[0].position.y, 0.0f, 1e-6f);
    EXPECT_NEAR(v[2].position.x, B, 1e-6f);
    // The quad stays at the depth of the source. Only x and y are spread out.
    EXPECT_EQ(v[0].position.z, -10.0f);
}

// Zoom and fade are left as Reset sets them. With both tied to brightness, a brightness of 0
// collapses the four corners into one point and clears the colour, alpha included.
TEST_F(FlareVertexTest, ZeroBrightnessGivesZeroSizeZoomedQuadsWithoutColour)
{
    FlareVertex v[4];
    m_Flare->m_Elements[0].m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Flare->BuildVertices(Vector3f(1.0f, 2.0f, -10.0f), 0.0f, ColorRGBAf(1, 1, 1, 1), 0.0f, 0.0f, false, v);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(v[i].position, v[0].position);
    EXPECT_EQ(v[0].color, ColorRGBA32(0, 0, 0, 0));
}

TEST_F(FlareVertexTest, LightColourWithoutFadeIgnoresBrightness)
{
    FlareElement& element = m_Flare->m_Elements[0];
    element.m_Color = ColorRGBAf(1, 1, 1, 1);
    // With the fade off, the brightness of 0.1 passed below must not darken the colour. The
    // light's (1, 0.5, 0) arrives in full as (255, 128, 0).
    element.m_Fade = false;
    FlareVertex v[4];
    m_Flare->BuildVertices(Vector3f(0.0f, 0.0f, -10.0f), 0.1f, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 0, 0, false, v);
    EXPECT_EQ(v[0].color, ColorRGBA32(255, 128, 0, 255));
}

TEST(FlareManagerTest, FreedRecordsAreReusedAndCamerasFollowTheRecords)
{
    FlareManager manager;
    // The manager uses the camera only as a key in these calls, so any distinct address will do
    // and nothing may be read through it.
    const Camera* camera = reinterpret_cast<const Camera*>(&manager);
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.AddFlare(), 1);
    manager.AddCamera(camera);
    ASSERT_NE(manager.GetFades(camera), nullptr);
    // A camera added after the flares gets a fade value for each record that already exists.
    EXPECT_EQ(manager.GetFades(camera)->size(), 2u);
    (*manager.GetFades(camera))[0] = 0.5f;
    manager.DeleteFlare(0);
    // The freed slot 0 is handed out again before the array grows. Its fade must go back to 0, or
    // the new flare would start at the old one's 0.5.
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ((*manager.GetFades(camera))[0], 0.0f);
    // No slot is free any more, so the array grows, and the camera's list of fades grows along
    // with it.
    EXPECT_EQ(manager.AddFlare(), 2);
    EXPECT_EQ(manager.GetFades(camera)->size(), 3u);
    manager.RemoveCamera(camera);
    EXPECT_EQ(manager.GetFades(camera), nullptr);
}

TEST_F(OverlayFixture, OutsideAPlayingWorldTheFadeStepIsTheSpeedItself)
{
    Camera& camera = MakeCamera("Flare Camera");
    FlareManager manager;
    const int handle = manager.AddFlare();
    // The flare reference is empty, since the visibility update needs only the position, the speed
    // and the masks. The source lies straight ahead of the camera, and the speed is 0.5.
    manager.UpdateFlare(handle, PPtr<Flare>(), Vector3f(0.0f, 0.0f, 5.0f), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 0.5f,
                        ~0u, 0u);
    manager.AddCamera(&camera);
    manager.UpdateVisibility(camera);
    // No frame time enters the step here, so each update adds the full 0.5 and two of them reach
    // 1.
    EXPECT_FLOAT_EQ((*manager.GetFades(&camera))[0], 0.5f);
    manager.UpdateVisibility(camera);
    EXPECT_FLOAT_EQ((*manager.GetFades(&camera))[0], 1.0f);
    // far to the right: off screen, out at half the speed
    manager.UpdateFlare(handle, PPtr<Flare>(), Vector3f(100.0f, 0.0f, 5.0f), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 0.5f,
                        ~0u, 0u);
    manager.UpdateVisibility(camera);
    // Half of 0.5 is taken off: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ((*manager.GetFades(&camera))[0], 0.75f);
}

// --- Halos -----------------------------------------------------------------------------------------

struct HaloCase
{
    const char* name;
    // Camera-space depth, negative in front of the camera. The halos in these cases have size 1,
    // so -1.5 means one and a half sizes away.
    float z;
    uint32_t layerMask;
    // How many halos come out of the strip writer: 1 if the halo is shown, 0 if it is skipped.
    int written;
    // Expected red channel, starting from the record's 200. Unused when nothing is written.
    uint8_t red;
};

void PrintTo(const HaloCase& c, std::ostream* os)
{
    *os << c.name;
}

class HaloStripTest : public ::testing::TestWithParam<HaloCase>
{
};

TEST_P(HaloStripTest, FadesNearTheCameraAndSkipsWhatItCannotShow)
{
    const HaloCase& c = GetParam();
    const HaloRecord record{Vector3f(0.0f, 0.0f, c.z), ColorRGBA32(200, 100, 255, 255), 1.0f, 1, c.layerMask};
    HaloVertex v[kHaloVertexCount];
    // Stops the test on a mismatch, because the vertices checked below exist only if the halo was
    // written.
    ASSERT_EQ(WriteHaloVertices(&record, 1, Matrix4x4f::identity, 1u, false, v), c.written);
    if (c.written == 0)
        return;
    EXPECT_EQ(v[0].color.r, c.red);
    // the strip starts and ends on the centre, a third of the size nearer
    EXPECT_EQ(v[0].position, Vector3f(0.0f, 0.0f, c.z + 0.333f));
    EXPECT_EQ(v[20].position, v[0].position);
    // Vertex 2 is the left rim: one full size from the centre, at the halo's own depth, with the
    // middle of the texture's left edge.
    EXPECT_EQ(v[2].position, Vector3f(-1.0f, 0.0f, c.z));
    EXPECT_EQ(v[2].u, 0.0f);
    EXPECT_EQ(v[2].v, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HaloStripTest,
                         ::testing::Values(HaloCase{"HalfwayIsScaledBy129Of256", -1.5f, 1u, 1, 200 * 129 / 256},
                                           HaloCase{"ExactlyAtItsSizeIsScaledBy1Of256", -1.0f, 1u, 1, 0},
                                           HaloCase{"CloserThanItsSizeIsSkipped", -0.9f, 1u, 0, 0},
                                           HaloCase{"AtTwiceItsSizeKeepsItsColour", -2.0f, 1u, 1, 200},
                                           HaloCase{"FartherKeepsItsColour", -30.0f, 1u, 1, 200},
                                           HaloCase{"OutsideTheCullingMaskIsSkipped", -5.0f, 2u, 0, 0}),
                         [](const ::testing::TestParamInfo<HaloCase>& info) { return std::string(info.param.name); });

TEST(HaloStripTest, OnlyTheShownHalosAreWritten)
{
    // The middle record is on layer mask 4, which the culling mask 1 leaves out.
    const HaloRecord records[3] = {{Vector3f(0, 0, -5), ColorRGBA32(1, 1, 1, 1), 1.0f, 1, 1u},
                                   {Vector3f(0, 0, -5), ColorRGBA32(2, 2, 2, 2), 1.0f, 2, 4u},
                                   {Vector3f(0, 0, -5), ColorRGBA32(3, 3, 3, 3), 1.0f, 3, 1u}};
    HaloVertex v[3 * kHaloVertexCount];
    ASSERT_EQ(WriteHaloVertices(records, 3, Matrix4x4f::identity, 1u, false, v), 2);
    // Shown halos are packed without gaps, so the third record takes the second block of vertices.
    EXPECT_EQ(v[kHaloVertexCount].color, ColorRGBA32(3, 3, 3, 3));
    // The number drawn is capped at 3120, and smaller counts pass through unchanged.
    EXPECT_EQ(HaloDrawCount(3121), 3120);
    EXPECT_EQ(HaloDrawCount(3120), 3120);
    EXPECT_EQ(HaloDrawCount(2), 2);
}

// A new handle is one more than that of the last record in the array, and handles start at 1.
// Removing the last record therefore frees its handle for the next halo, while a handle removed
// from the front is not given out again as long as later ones remain.
TEST(HaloManagerTest, HandlesGrowAlongTheArrayAndTheHighestIsGivenAgain)
{
    CameraTest::EnsureClassesRegistered();
    auto* manager =
        static_cast<HaloManager*>(Object::Produce(HaloManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(manager->AddHalo(), 1);
    EXPECT_EQ(manager->AddHalo(), 2);
    EXPECT_EQ(manager->AddHalo(), 3);
    // Addressed by handle, not by index. The values are checked again after the removal of halo 1
    // has moved this record to index 0.
    manager->UpdateHalo(2, Vector3f(1, 2, 3), ColorRGBA32(9, 9, 9, 9), 4.0f, 8u);
    manager->RemoveHalo(3);
    EXPECT_EQ(manager->AddHalo(), 3);
    manager->RemoveHalo(1);
    ASSERT_EQ(manager->GetRecords().size(), 2u);
    EXPECT_EQ(manager->GetRecords()[0].handle, 2);
    EXPECT_EQ(manager->GetRecords()[0].size, 4.0f);
    EXPECT_EQ(manager->GetRecords()[0].layerMask, 8u);
    // The records left are 2 and 3, so the next handle is 4 although 1 is free.
    EXPECT_EQ(manager->AddHalo(), 4);
    DestroySingleObject(manager);
}
} // namespace
