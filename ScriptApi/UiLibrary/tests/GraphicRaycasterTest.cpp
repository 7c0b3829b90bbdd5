// The graphic raycaster over the engine's canvases: results topmost first with their depth and
// index, the viewport bounds, undrawn and reversed graphics, the canvas-group walk, and blocking
// by 3D and 2D colliders on a world canvas (stand-in scenes answer the physics queries by layer).

#include "ScriptApi/UiLibrary/tests/GraphicTestSupport.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace GraphicTest;
namespace Lib = OrvexEngine::UI;
using Lib::GraphicRaycaster;
using OrvexEngine::EventSystems::PointerEventData;
using OrvexEngine::EventSystems::RaycastResult;
using OrvexEngine::EventSystems::RaycastResultList;

// The stand-in scene of blockers: the nearest one whose layer the mask holds is hit.
struct Blocker
{
    // A bit position, not a mask: a blocker on layer 8 answers a query whose mask contains 1 << 8.
    int layer;
    float distance;
};
// One list for the whole process, because the raycast hook is a plain function with no access to
// the fixture. SetUp empties it so that blockers do not carry over between tests.
std::vector<Blocker>& Blockers()
{
    static std::vector<Blocker> blockers;
    return blockers;
}
// The length of each 3D query in call order, which lets a test check both how far a query reached
// and whether one was made at all.
std::vector<float>& QueriedDistances()
{
    static std::vector<float> distances;
    return distances;
}
// The ray itself is ignored; layer and distance alone decide. With blockers at 5 and 3 and a limit
// of 100, the first is taken and then replaced by the second, so the list order does not matter.
// The hit's old distance is compared only once something was found, as the caller's value means
// nothing before that.
bool StandInRaycast(OrvexEngine::Ray, OrvexEngine::RaycastHit& hit, float maxDistance, int32_t layerMask)
{
    QueriedDistances().push_back(maxDistance);
    bool found = false;
    for (const Blocker& blocker : Blockers())
        if ((layerMask & (1 << blocker.layer)) != 0 && blocker.distance <= maxDistance &&
            (!found || blocker.distance < hit.m_Distance))
        {
            hit.m_Distance = blocker.distance;
            found = true;
        }
    return found;
}

// The 2D stand-in: one collider of the layer at a fraction of the query's length (none when
// negative).
struct Blocker2D
{
    int layer = 0;
    float fraction = -1.0f;
};
Blocker2D& Blocker2DInScene()
{
    static Blocker2D blocker;
    return blocker;
}
// Points and length are ignored, and fraction is written only on a hit, so the caller's value
// survives a miss. The result is a share of the query's length, which the caller has to scale back
// to a distance.
bool StandInRaycast2D(OrvexEngine::Vector2, OrvexEngine::Vector2, float, int32_t layerMask, float& fraction)
{
    const Blocker2D& blocker = Blocker2DInScene();
    if (blocker.fraction < 0.0f || (layerMask & (1 << blocker.layer)) == 0)
        return false;
    fraction = blocker.fraction;
    return true;
}

class GraphicRaycasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCameraInternalCalls();
        RegisterScreenInternalCallsOnce();
        // Both hooks are static members shared by all raycasters, so they stay in force until
        // TearDown takes them out.
        GraphicRaycaster::s_Raycast3D = &StandInRaycast;
        GraphicRaycaster::s_Raycast2D = &StandInRaycast2D;
        Blockers().clear();
        Blocker2DInScene() = Blocker2D{};
        QueriedDistances().clear();
        m_Results = static_cast<RaycastResultList*>(
            Managed::ListNew(Managed::ClassOf<RaycastResultList>(), 0));
        m_EventData = PointerEventData::New(nullptr);
        // Cameras look at a window of the screen's size.
        m_PreviousWindow = GetRenderManager().GetWindowRect();
        // The same 320 by 480 as m_World, which puts the screen centre used by most casts at (160,
        // 240).
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 480.0f));
    }
    // Undoes the process-wide changes of SetUp. The hooks and the window rectangle would otherwise
    // leak into later tests, and the two static pointers would keep their objects reachable for
    // the collector.
    void TearDown() override
    {
        GraphicRaycaster::s_Raycast3D = nullptr;
        GraphicRaycaster::s_Raycast2D = nullptr;
        GetRenderManager().SetWindowRect(m_PreviousWindow);
        m_Results = nullptr;
        m_EventData = nullptr;
    }
    static void RegisterScreenInternalCallsOnce();

    // An overlay canvas over the whole screen with a graphic raycaster.
    ::GameObject& OverlayCanvas()
    {
        ::GameObject& canvas = m_World.CanvasObject("Canvas");
        // Cast works on this raycaster, so a canvas has to be set up before the first Cast of a
        // test.
        m_Raycaster = m_World.Add<GraphicRaycaster>(canvas);
        return canvas;
    }
    // A graphic of the given size centred at (x, y) from the canvas centre.
    QuadGraphic* At(const char* name, ::GameObject* parent, float x, float y, float width = 100.0f,
                    float height = 100.0f)
    {
        QuadGraphic* graphic = m_World.Graphic(name, parent, width, height);
        auto* rect = static_cast<::RectTransform*>(GraphicWorld::GameObjectOf(graphic).QueryTransform());
        // The offset counts from the canvas centre: x = 30 with the default width of 100 covers
        // screen x from 140 to 240 on the overlay canvas.
        rect->SetAnchoredPosition(Vector2f(x, y));
        return graphic;
    }
    // The hit objects' names, in result order.
    std::vector<std::string> Cast(float x, float y)
    {
        // Raycast appends to the list it is given, so results of an earlier cast have to go first.
        Managed::ListClear(m_Results);
        m_EventData->position = OrvexEngine::Vector2(x, y);
        m_Raycaster->Raycast(m_EventData, m_Results);
        std::vector<std::string> names;
        for (int32_t i = 0; i < m_Results->m_Size; ++i)
            names.push_back(Managed::StringToUTF8(Result(i).m_GameObject->get_name()));
        return names;
    }
    // Refers to the element inside the list's own storage, so read it before the next Cast clears
    // and refills the list. The index is expected to be below m_Size.
    RaycastResult& Result(int32_t i) { return *static_cast<RaycastResult*>(Managed::ListElementAddress(m_Results, i)); }

    GraphicWorld m_World{320, 480};
    GraphicRaycaster* m_Raycaster = nullptr;
    Rectf m_PreviousWindow;
    // Kept in the data segment for the collector.
    static inline RaycastResultList* m_Results = nullptr;
    static inline PointerEventData* m_EventData = nullptr;
};

void GraphicRaycasterTest::RegisterScreenInternalCallsOnce()
{
    // A local static is initialised once per process, so the registration runs a single time
    // although SetUp runs before each test.
    static const bool registered = [] {
        RegisterScreenInternalCalls();
        return true;
    }();
    (void)registered;
}

TEST_F(GraphicRaycasterTest, OfTwoOverlappingGraphicsTheOneDrawnLaterComesFirst)
{
    ::GameObject& canvas = OverlayCanvas();
    // On screen Below covers x 110 to 210 and Above 140 to 240, both at y 190 to 290. The point
    // (180, 240) therefore lies in both and (120, 240) in Below alone, while Elsewhere starts at y
    // 390 and is never touched.
    At("Below", &canvas, 0.0f, 0.0f);
    At("Above", &canvas, 30.0f, 0.0f);
    At("Elsewhere", &canvas, 0.0f, 200.0f);
    // Gives the graphics their depth. Until a frame has run the depth is -1 and a cast finds
    // nothing.
    m_World.Frame({&canvas});

    ASSERT_EQ(Cast(160.0f + 20.0f, 240.0f), (std::vector<std::string>{"Above", "Below"}));
    EXPECT_GT(Result(0).depth, Result(1).depth);
    EXPECT_EQ(Result(0).module.Get(), m_Raycaster);
    // An overlay canvas has no camera to measure from, so the distance is zero and the order of
    // the hits rests on depth.
    EXPECT_EQ(Result(0).distance, 0.0f);
    // Only the lower one reaches this far left.
    EXPECT_EQ(Cast(160.0f - 40.0f, 240.0f), (std::vector<std::string>{"Below"}));
    EXPECT_EQ(Cast(10.0f, 10.0f), (std::vector<std::string>{}));
}

TEST_F(GraphicRaycasterTest, AGraphicNotYetDrawnIsNeverHit)
{
    ::GameObject& canvas = OverlayCanvas();
    QuadGraphic* graphic = At("G", &canvas, 0.0f, 0.0f);
    // The value of a graphic that has not been drawn, which is what makes the cast below miss
    // although the point lies in its rect.
    EXPECT_EQ(graphic->get_depth(), -1);
    EXPECT_EQ(Cast(160.0f, 240.0f), (std::vector<std::string>{}));
    m_World.Frame({&canvas});
    EXPECT_EQ(Cast(160.0f, 240.0f), (std::vector<std::string>{"G"}));
}

TEST_F(GraphicRaycasterTest, AGraphicTurnedAboutYIsMissedUnlessReversedGraphicsAreAllowed)
{
    ::GameObject& canvas = OverlayCanvas();
    QuadGraphic* graphic = At("G", &canvas, 0.0f, 0.0f);
    // Half a turn about y leaves the square covering the same part of the screen, so the miss can
    // only come from the direction it faces.
    GraphicWorld::GameObjectOf(graphic).QueryTransform()->SetLocalEulerAngles(Vector3f(0.0f, 180.0f, 0.0f));
    m_World.Frame({&canvas});
    EXPECT_EQ(Cast(160.0f, 240.0f), (std::vector<std::string>{}));
    // No new frame is needed: the setting takes effect at the next cast.
    m_Raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(Cast(160.0f, 240.0f), (std::vector<std::string>{"G"}));
}

struct ViewportCase
{
    const char* name;
    float x, y;
    // True when the point counts as inside the viewport. The edges themselves do: x = 320 is
    // accepted, while 320 * 1.0001, about 320.03, is not.
    bool tested;
};
const ViewportCase kViewportCases[] = {
    {"RightEdge", 320.0f, 240.0f, true},
    {"PastTheRightEdge", 320.0f * 1.0001f, 240.0f, false},
    {"TopEdge", 160.0f, 480.0f, true},
    {"PastTheTopEdge", 160.0f, 480.0f * 1.0001f, false},
    {"LeftEdge", 0.0f, 240.0f, true},
    {"BelowTheBottom", 160.0f, -0.01f, false},
};

class GraphicRaycasterViewportTest : public GraphicRaycasterTest, public ::testing::WithParamInterface<ViewportCase>
{
};

TEST_P(GraphicRaycasterViewportTest, PointsOutsideTheViewportReturnNothing)
{
    ::GameObject& canvas = OverlayCanvas();
    // Larger than the screen, so that every case lies inside its rect.
    At("Cover", &canvas, 0.0f, 0.0f, 1000.0f, 1000.0f);
    // Cover spans x from -340 to 660 and y from -260 to 740, so a miss in these cases is due to
    // the viewport check and not to the graphic's rect.
    m_World.Frame({&canvas});
    const ViewportCase& c = GetParam();
    EXPECT_EQ(Cast(c.x, c.y).size(), c.tested ? 1u : 0u);
}

// The case name becomes part of the test name, so it has to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Bounds, GraphicRaycasterViewportTest, ::testing::ValuesIn(kViewportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicRaycasterTest, TheIndexCountsTheResultsAlreadyInTheList)
{
    ::GameObject& canvas = OverlayCanvas();
    At("Below", &canvas, 0.0f, 0.0f);
    At("Above", &canvas, 0.0f, 0.0f);
    m_World.Frame({&canvas});
    // Raycast is called directly from here on, because Cast would clear the two entries put in
    // first.
    Managed::ListClear(m_Results);
    RaycastResult earlier{};
    Managed::ListAdd(m_Results, &earlier);
    Managed::ListAdd(m_Results, &earlier);
    m_EventData->position = OrvexEngine::Vector2(160.0f, 240.0f);
    m_Raycaster->Raycast(m_EventData, m_Results);
    // Two earlier entries and two hits. The test must stop here if the count is wrong, since
    // elements 2 and 3 are read next.
    ASSERT_EQ(m_Results->m_Size, 4);
    EXPECT_EQ(Result(2).index, 2.0f);
    EXPECT_EQ(Result(3).index, 3.0f);
}

TEST_F(GraphicRaycasterTest, ADisabledGraphicIsNoLongerHit)
{
    ::GameObject& canvas = OverlayCanvas();
    QuadGraphic* graphic = At("G", &canvas, 0.0f, 0.0f);
    m_World.Frame({&canvas});
    // No frame follows, so the graphic has to drop out at once and not at the next draw.
    graphic->set_enabled(false);
    EXPECT_EQ(Cast(160.0f, 240.0f), (std::vector<std::string>{}));
}

// --- canvas groups -------------------------------------------------------------------------

struct RaycastGroupCase
{
    const char* name;
    bool outerBlocks;
    // When false, no inner group is created and the two inner fields after it have no effect.
    bool hasInner;
    bool innerBlocks;
    bool innerIgnoresParents;
    bool hit;
};
// The walk starts at the graphic and goes upward; one group that does not block is enough to
// refuse the hit. A group that ignores its parents ends the walk after its own answer. So with a
// refusing outer group, a blocking inner group yields a hit only if it ignores parents, and an
// inner group that itself refuses gives a miss whatever the outer one says.
const RaycastGroupCase kRaycastGroupCases[] = {
    {"AGroupThatBlocksLetsThrough", true, false, false, false, true},
    {"AGroupThatDoesNotBlockRefuses", false, false, false, false, false},
    {"ANearerGroupDoesNotShieldWithoutIgnoringParents", false, true, true, false, false},
    {"ANearerGroupIgnoringParentsShields", false, true, true, true, true},
    {"ANearerGroupIgnoringParentsStillRefusesItself", true, true, false, true, false},
};

class GraphicRaycasterGroupTest : public GraphicRaycasterTest,
                                  public ::testing::WithParamInterface<RaycastGroupCase>
{
};

// Builds Canvas, Outer, an optional Inner and then G, each the parent of the next. Only the group
// settings change between cases, so they alone decide whether the centre cast finds G.
TEST_P(GraphicRaycasterGroupTest, TheGroupsAboveTheGraphicMustAgree)
{
    const RaycastGroupCase& c = GetParam();
    ::GameObject& canvas = OverlayCanvas();
    ::GameObject& outer = m_World.Object("Outer", &canvas);
    m_World.AddGroup(outer, c.outerBlocks);
    ::GameObject* parent = &outer;
    if (c.hasInner)
    {
        parent = &m_World.Object("Inner", &outer);
        m_World.AddGroup(*parent, c.innerBlocks, c.innerIgnoresParents);
    }
    At("G", parent, 0.0f, 0.0f);
    m_World.Frame({&canvas});
    EXPECT_EQ(Cast(160.0f, 240.0f).size(), c.hit ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Groups, GraphicRaycasterGroupTest, ::testing::ValuesIn(kRaycastGroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- blocking on a world canvas ------------------------------------------------------------

struct BlockingCase
{
    const char* name;
    GraphicRaycaster::BlockingObjects blocking;
    int32_t mask;
    Blocker blocker;
    // Whether the graphic is still hit, not whether a collider is; false means that it was
    // blocked.
    bool hit;
    // The defaults let the cases with a 3D collider alone leave out the last two values.
    bool has2D = false;
    Blocker blocker2D = {}; // its distance an offset too
};
constexpr int kBlockerLayer = 8;
// Blocker distances are offsets from the graphic's own distance along the ray.
const BlockingCase kBlockingCases[] = {
    {"ANearerColliderOnAMaskedLayerBlocks", GraphicRaycaster::BlockingObjects::ThreeD, -1, {kBlockerLayer, -5.0f}, false},
    {"AColliderOutsideTheMaskDoesNotBlock", GraphicRaycaster::BlockingObjects::ThreeD, ~(1 << kBlockerLayer),
     {kBlockerLayer, -5.0f}, true},
    {"AColliderBehindTheGraphicDoesNotBlock", GraphicRaycaster::BlockingObjects::ThreeD, -1,
     {kBlockerLayer, 10.0f}, true},
    {"AColliderAtTheGraphicsDistanceBlocks", GraphicRaycaster::BlockingObjects::ThreeD, -1,
     {kBlockerLayer, 0.0f}, false},
    {"WithoutBlockingNothingIsAsked", GraphicRaycaster::BlockingObjects::None, -1, {kBlockerLayer, -5.0f}, true,
     true, {kBlockerLayer, -5.0f}},
    {"ThreeDIgnoresA2DCollider", GraphicRaycaster::BlockingObjects::ThreeD, -1, {kBlockerLayer, 10.0f}, true, true,
     {kBlockerLayer, -5.0f}},
    {"ANearer2DColliderBlocks", GraphicRaycaster::BlockingObjects::TwoD, -1, {kBlockerLayer, -5.0f}, false, true,
     {kBlockerLayer, -5.0f}},
    {"A2DColliderBehindDoesNotBlock", GraphicRaycaster::BlockingObjects::TwoD, -1, {kBlockerLayer, -5.0f}, true, true,
     {kBlockerLayer, 10.0f}},
    {"A2DColliderOutsideTheMaskDoesNotBlock", GraphicRaycaster::BlockingObjects::TwoD, ~(1 << kBlockerLayer),
     {kBlockerLayer, -5.0f}, true, true, {kBlockerLayer, -5.0f}},
    {"WithAllANearer3DColliderBlocks", GraphicRaycaster::BlockingObjects::All, -1, {kBlockerLayer, -5.0f}, false},
    {"WithAllA2DHitReplacesANearer3DOne", GraphicRaycaster::BlockingObjects::All, -1, {kBlockerLayer, -5.0f}, true,
     true, {kBlockerLayer, 10.0f}},
    {"WithAllANearer2DColliderBlocks", GraphicRaycaster::BlockingObjects::All, -1, {kBlockerLayer, 10.0f}, false, true,
     {kBlockerLayer, -5.0f}},
};

class GraphicRaycasterBlockingTest : public GraphicRaycasterTest,
                                     public ::testing::WithParamInterface<BlockingCase>
{
};

// Casts twice. The first cast, with no collider in the scene, measures how far away the graphic
// is; the colliders are then placed relative to that distance and the second cast shows whether
// they block. The table can thus hold plain offsets that do not depend on the camera's clip
// planes.
TEST_P(GraphicRaycasterBlockingTest, CollidersNearerThanTheGraphicBlockIt)
{
    const BlockingCase& c = GetParam();
    // A camera 10 in front of a world canvas at the origin, looking at it along +z.
    ::GameObject& cameraObject = m_World.Object("Camera");
    auto& camera = *static_cast<::Camera*>(::Object::Produce(::Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    camera.Reset();
    cameraObject.AddComponentEntry(camera);
    cameraObject.QueryTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    ::GameObject& canvas = m_World.CanvasObject("Canvas", 2);
    // The canvas refers to its camera by instance ID, so the camera object has to exist before
    // this line.
    GraphicWorld::CanvasOf(canvas).m_Camera = PPtr<::Camera>(camera.GetInstanceID());
    // Sizes are world units here, not pixels: a canvas of 20 by 20 with a graphic of 4 by 4 at its
    // centre, which the ray through the middle of the screen meets.
    static_cast<::RectTransform*>(canvas.QueryTransform())->SetSizeDelta(Vector2f(20.0f, 20.0f));
    m_Raycaster = m_World.Add<GraphicRaycaster>(canvas);
    m_World.Add<QuadGraphic>(m_World.Element("G", &canvas, 4.0f, 4.0f), "G");
    m_World.Frame({&canvas});

    // Unblocked, the graphic lies on the canvas plane, measured from the ray's start on the near plane.
    ASSERT_EQ(Cast(160.0f, 240.0f), (std::vector<std::string>{"G"}));
    // Safe to read only because the assertion above made sure that there is a first result.
    const float graphicDistance = Result(0).distance;
    // The camera is 10 away from the plane but the ray starts at the near plane; with a near
    // distance of 0.3, for example, the graphic would lie at 9.7.
    EXPECT_NEAR(graphicDistance, 10.0f - camera.GetNear(), 1e-4f);

    m_Raycaster->set_blockingObjects(c.blocking);
    m_Raycaster->m_BlockingMask = OrvexEngine::LayerMask(c.mask);
    // An offset of -5 puts the collider five units in front of the graphic, 10 puts it behind, and
    // 0 at exactly the same distance, which still counts as blocking.
    Blockers().push_back({c.blocker.layer, graphicDistance + c.blocker.distance});
    // The 2D hit's distance is its fraction of the query's length, near to far clip plane.
    const float length = camera.GetFar() - camera.GetNear();
    if (c.has2D)
        Blocker2DInScene() = {c.blocker2D.layer, (graphicDistance + c.blocker2D.distance) / length};
    // With All, the 2D answer takes the place of the 3D one even if it is farther away. A 3D
    // collider at -5 would block alone, but a 2D collider at 10 replaces it and the graphic is
    // hit.
    EXPECT_EQ(Cast(160.0f, 240.0f).size(), c.hit ? 1u : 0u);
    // The 3D query reaches from the near to the far clip plane.
    if (c.blocking == GraphicRaycaster::BlockingObjects::ThreeD || c.blocking == GraphicRaycaster::BlockingObjects::All)
    {
        // A single entry after two casts also shows that the first one, made before blocking was
        // switched on, asked no 3D query.
        ASSERT_EQ(QueriedDistances().size(), 1u);
        EXPECT_FLOAT_EQ(QueriedDistances()[0], camera.GetFar() - camera.GetNear());
    }
    else
        EXPECT_TRUE(QueriedDistances().empty());
}

INSTANTIATE_TEST_SUITE_P(Blocking, GraphicRaycasterBlockingTest, ::testing::ValuesIn(kBlockingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicRaycasterTest, AnOverlayCanvasHasNoEventCameraAndSortsByItsOrder)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas", 0, 7);
    m_Raycaster = m_World.Add<GraphicRaycaster>(canvas);
    EXPECT_EQ(OrvexEngine::EventSystems::BaseRaycaster::EventCamera(m_Raycaster).Get(), nullptr);
    // An overlay canvas hands out its own sort order, here the 7 it was created with.
    EXPECT_EQ(OrvexEngine::EventSystems::BaseRaycaster::SortOrderPriority(m_Raycaster), 7);
    ::GameObject& world = m_World.CanvasObject("World", 2, 7);
    auto* worldRaycaster = m_World.Add<GraphicRaycaster>(world);
    // This canvas has the order 7 as well, so the lowest possible value shows that the kind of
    // canvas decides and not its order.
    EXPECT_EQ(OrvexEngine::EventSystems::BaseRaycaster::SortOrderPriority(worldRaycaster),
              std::numeric_limits<int32_t>::min());
    EXPECT_EQ(OrvexEngine::EventSystems::BaseRaycaster::RenderOrderPriority(worldRaycaster),
              std::numeric_limits<int32_t>::min());
}

// The event system asks both priorities of every pair of hits it sorts, each touch: the answers
// come without a boxed result.
TEST_F(GraphicRaycasterTest, ThePrioritiesAllocateNothing)
{
    ::GameObject& canvas = m_World.CanvasObject("Canvas", 0, 7);
    m_Raycaster = m_World.Add<GraphicRaycaster>(canvas);
    using OrvexEngine::EventSystems::BaseRaycaster;
    BaseRaycaster::SortOrderPriority(m_Raycaster); // the override resolved once
    BaseRaycaster::RenderOrderPriority(m_Raycaster);
    // This counter adds up what was allocated since the start and does not fall when memory is
    // collected, so a difference of zero means that the loop allocated nothing.
    const size_t before = GC_get_total_bytes();
    int32_t sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += BaseRaycaster::SortOrderPriority(m_Raycaster) + BaseRaycaster::RenderOrderPriority(m_Raycaster);
    // Checked before the last line, whose extra priority call thus stays outside the measured
    // stretch.
    EXPECT_EQ(GC_get_total_bytes() - before, 0u);
    // Confirms that the calls in the loop gave real answers: eight rounds, each adding the sort
    // order 7 and the render order.
    EXPECT_EQ(sum, 8 * (7 + BaseRaycaster::RenderOrderPriority(m_Raycaster)));
}
} // namespace
