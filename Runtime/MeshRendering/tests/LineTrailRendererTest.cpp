// Lines and trails: the camera-facing strip (side offsets, widths, colours from the start/end pair
// and the five-colour gradient, bounds of the points only), the line renderer's draw and stored
// forms, and the trail's recording, expiry and autodestruct on a manual clock.
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/MeshRendering/LineRenderer.h"
#include "Runtime/MeshRendering/RenderCameraQuery.h"
#include "Runtime/MeshRendering/TrailRenderer.h"
#include "Runtime/MeshRendering/tests/FakeBatchMesh.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/MeshRendering/tests/StreamRecordingDevice.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/ObjectModel/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A camera at (5, 0, 0) looking along -x: camera x = -world z, camera y = world y, camera z =
// world x - 5 (in front of the camera is camera-space -z).
Matrix4x4f CameraOnTheXAxis()
{
    Matrix4x4f m;
    m.SetZero();
    m.Get(0, 2) = -1.0f;
    m.Get(1, 1) = 1.0f;
    m.Get(2, 0) = 1.0f;
    m.Get(2, 3) = -5.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

struct StripResult
{
    std::vector<LineStripVertex> vertices;
    LineBounds bounds = LineBounds::Empty();
};

StripResult BuildStrip(const std::vector<Vector3f>& points, float startWidth, float endWidth,
                       ColorRGBA32 start, ColorRGBA32 end, const ColorRGBA32* gradient = nullptr)
{
    StripResult result;
    // Two vertices per point, sized before the raw pointer is taken. No size is passed along with
    // the output pointer, so the room has to be there already.
    result.vertices.resize(points.size() * 2);
    LineParameters parameters;
    parameters.output = result.vertices.data();
    parameters.bounds = &result.bounds;
    parameters.gradient = gradient;
    parameters.startColor = start;
    parameters.endColor = end;
    parameters.cameraMatrix = CameraOnTheXAxis();
    parameters.startWidth = startWidth;
    parameters.endWidth = endWidth;
    BuildLineStrip(parameters, points.data(), int(points.size()));
    return result;
}

float VertexDistance(const LineStripVertex& a, const LineStripVertex& b)
{
    return Magnitude(a.position - b.position);
}

const ColorRGBA32 kWhite(255, 255, 255, 255);
const ColorRGBA32 kClearBlack(0, 0, 0, 0);
} // namespace

TEST(BuildLineStripTest, TwoPointsFacingACameraOnTheXAxisMakeAUnitQuad)
{
    // The segment runs along world z, which is camera x, at depth 5. The side offset is at right
    // angles to both the segment and the view, so it falls on y: half the width, 0.5, each way.
    const StripResult r = BuildStrip({Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, 1.0f, 1.0f, kWhite, kWhite);
    ASSERT_EQ(r.vertices.size(), 4u);
    for (int point = 0; point < 2; ++point)
    {
        const LineStripVertex& a = r.vertices[size_t(2 * point)];
        const LineStripVertex& b = r.vertices[size_t(2 * point + 1)];
        EXPECT_FLOAT_EQ(std::fabs(a.position.y), 0.5f);
        EXPECT_FLOAT_EQ(a.position.y, -b.position.y);
        EXPECT_FLOAT_EQ(a.position.x, b.position.x);
        EXPECT_FLOAT_EQ(a.position.z, -5.0f);
        EXPECT_FLOAT_EQ(a.u, float(point));
        EXPECT_FLOAT_EQ(b.u, float(point));
        EXPECT_FLOAT_EQ(a.v, 1.0f);
        EXPECT_FLOAT_EQ(b.v, 0.0f);
    }
    EXPECT_FLOAT_EQ(r.vertices[0].position.x, 0.0f);
    EXPECT_FLOAT_EQ(r.vertices[2].position.x, -1.0f);
}

TEST(BuildLineStripTest, WidthsAndColoursRunFromTheFirstPointToTheLast)
{
    const std::vector<Vector3f> three = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 2)};
    const StripResult widths = BuildStrip(three, 2.0f, 0.0f, kWhite, kWhite);
    EXPECT_FLOAT_EQ(VertexDistance(widths.vertices[0], widths.vertices[1]), 2.0f);
    EXPECT_FLOAT_EQ(VertexDistance(widths.vertices[2], widths.vertices[3]), 1.0f) << "half width 0.5";
    EXPECT_FLOAT_EQ(VertexDistance(widths.vertices[4], widths.vertices[5]), 0.0f);

    const StripResult colours = BuildStrip(three, 1.0f, 1.0f, kWhite, kClearBlack);
    EXPECT_EQ(colours.vertices[2].color, ColorRGBA32(128, 128, 128, 128));
    EXPECT_EQ(colours.vertices[3].color, ColorRGBA32(128, 128, 128, 128));
    EXPECT_EQ(colours.vertices[0].color, kWhite);
    EXPECT_EQ(colours.vertices[4].color, kClearBlack);
}

TEST(BuildLineStripTest, GradientColoursStepIn8BitFractionsOfTheirInterval)
{
    // Five colours make four intervals. The middle of three points lies on the border of intervals
    // 1 and 2 and is taken as the end of interval 1, not the start of 2.
    const ColorRGBA32 trailDefaults[5] = {kWhite, kWhite, kWhite, kWhite, ColorRGBA32(255, 255, 255, 0)};
    const std::vector<Vector3f> three = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 2)};
    const StripResult r = BuildStrip(three, 1.0f, 1.0f, kWhite, kWhite, trailDefaults);
    EXPECT_EQ(r.vertices[2].color, kWhite) << "t 0.5: interval 1, fraction 255";
    // Alpha goes from 255 to 0 with fraction 255: -255 * 255 >> 8 is -254.004 rounded down to
    // -255, so it reaches 0 exactly. Rising, as in the ramp below, the same rounding stops at 254.
    EXPECT_EQ(r.vertices[4].color, ColorRGBA32(255, 255, 255, 0)) << "the shift rounds down";

    // Interval 1 with fraction 255 from black to white: 255 * 255 >> 8.
    const ColorRGBA32 ramp[5] = {kWhite, kClearBlack, kWhite, kWhite, kWhite};
    const StripResult stepped = BuildStrip(three, 1.0f, 1.0f, kWhite, kWhite, ramp);
    EXPECT_EQ(stepped.vertices[2].color, ColorRGBA32(254, 254, 254, 254));
}

TEST(BuildLineStripTest, IdenticalPointsGiveAZeroWidthBandAndBoundsIgnoreTheWidth)
{
    // Two equal points have no direction to take a side offset from; dividing by their distance
    // would give NaN, hence the check below. The width of 4 then has no effect.
    const StripResult same = BuildStrip({Vector3f(1, 2, 3), Vector3f(1, 2, 3)}, 4.0f, 4.0f, kWhite, kWhite);
    EXPECT_EQ(same.vertices[0].position, same.vertices[1].position);
    EXPECT_FALSE(std::isnan(same.vertices[0].position.x));

    const StripResult wide =
        BuildStrip({Vector3f(-1, 0, 0), Vector3f(2, 3, 4)}, 10.0f, 10.0f, kWhite, kWhite);
    // The box is that of the input points in world space, although the vertices are in camera
    // space. A width of 10 would have added up to 5 on each side.
    EXPECT_EQ(wide.bounds.min, Vector3f(-1, 0, 0));
    EXPECT_EQ(wide.bounds.max, Vector3f(2, 3, 4));
}

// ---- renderers on a recording device, with a camera of the test's own ----

namespace
{
// The camera query takes a plain function pointer with no context argument, so the camera has to
// live in static storage. It therefore carries over between tests, and SetUp writes both matrices
// again each time.
RenderCameraMatrices& LineTestCamera()
{
    static RenderCameraMatrices camera;
    return camera;
}

bool LineTestCurrentCamera(RenderCameraMatrices& out)
{
    out = LineTestCamera();
    return true;
}

// One value serves as fixed, frame and current time, so it makes no difference which of them the
// trail reads.
class ManualTrailClock final : public TimeSource
{
public:
    double GetFixedTime() const override { return time; }
    double GetFrameTime() const override { return time; }
    double GetCurrentTime() const override { return time; }
    int32_t GetFrameCount() const override { return 0; }
    double time = 10.0;
};
} // namespace

class LineRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MeshTest::EnsureClassesRegistered();
        static bool s_Messages = false;
        if (!s_Messages)
        {
            s_Messages = true;
            RegisterAllClassesAndMessages();
        }
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_PreviousQuery = GetRenderCameraQuery();
        RenderCameraQuery query;
        query.currentCamera = &LineTestCurrentCamera;
        SetRenderCameraQuery(query);
        LineTestCamera().worldToCamera = CameraOnTheXAxis();
        // Not the inverse of worldToCamera: the odd translation makes this matrix recognisable
        // when it turns up in a recorded draw.
        LineTestCamera().cameraToWorld.SetTranslate(Vector3f(7, 8, 9));
    }
    // Objects go first, then the pending updates and scene removals are worked off, and the camera
    // query and device are put back last, so that any cleanup still finds the test's own. Null
    // entries belong to objects a test has already seen destroyed.
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            if (gameObject != nullptr)
                DestroyObjectChecked(gameObject, false);
        Renderer::UpdatePendingRenderers();
        GetRendererScene().ApplyPendingRemovals();
        SetRenderCameraQuery(m_PreviousQuery);
        SetGfxDevice(m_PreviousDevice);
    }

    template <class T> T* AddTo(const char* name)
    {
        return MeshTest::AddOnNewGameObject<T>(m_GameObjects, name);
    }

    StreamRecordingDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    RenderCameraQuery m_PreviousQuery;
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(LineRendererTest, ANewLineIsAWhiteUnitSegmentDrawnUnderTheCameraToWorldMatrix)
{
    LineRenderer* line = AddTo<LineRenderer>("Line");
    ASSERT_EQ(line->GetPositions().size(), 2u);
    EXPECT_TRUE(line->GetUseWorldSpace());
    EXPECT_EQ(line->GetParameters().startColor, kWhite);
    line->Render(0, PassChannels(kLineStripChannelMask));
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 1u);
    ASSERT_EQ(m_Device.m_DrawCalls[0].ranges.size(), 1u);
    EXPECT_EQ(m_Device.m_DrawCalls[0].ranges[0].vertexCount, 4);
    EXPECT_EQ(m_Device.m_DrawCalls[0].ranges[0].topology, kPrimitiveTriangleStrip);
    // Strip vertices are in camera space, so the draw has to use camera-to-world as its world
    // matrix; the line's own transform would put them in the wrong place.
    EXPECT_EQ(m_Device.m_DrawCalls[0].world.GetPosition(), Vector3f(7, 8, 9));
}

TEST_F(LineRendererTest, OnePointDrawsNothingAndWorldSpaceBoundsAreThePointsBox)
{
    LineRenderer* line = AddTo<LineRenderer>("Line");
    const Vector3f one(1, 1, 1);
    line->SetPositions(&one, 1);
    line->Render(0, PassChannels(kLineStripChannelMask));
    EXPECT_TRUE(m_Device.m_DrawCalls.empty());
    EXPECT_FALSE(line->IsRenderable());

    const Vector3f points[] = {Vector3f(-1, 0, 2), Vector3f(3, 4, 6)};
    line->SetPositions(points, 2);
    line->SetWidth(50.0f, 50.0f);
    line->GetTransform().SetPosition(Vector3f(100, 0, 0));
    AABB world;
    line->GetWorldAABB(world);
    // The box spans (-1, 0, 2) to (3, 4, 6): centre (1, 2, 4), half size 2. Neither the width of
    // 50 nor the object's x of 100 enters, since world-space points are not moved by the
    // transform.
    EXPECT_EQ(world.GetCenter(), Vector3f(1, 2, 4));
    EXPECT_EQ(world.GetExtent(), Vector3f(2, 2, 2));
}

TEST_F(LineRendererTest, TheOlderFieldNameSetsUseWorldSpace)
{
    LineRenderer* line = AddTo<LineRenderer>("Line");
    line->SetUseWorldSpace(true);
    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, line, sizeof(LineRenderer));
    line->TransferTypeTree(treeTransfer);
    const TypeTreeIterator field = FindTypeTreeNodeByPath(tree.Root(), "m_UseWorldSpace");
    ASSERT_FALSE(field.IsNull());
    // Only the name in the tree changes. The bytes keep the current layout, so together they look
    // like data saved under the older name.
    tree.SetName(field, "m_WorldSpace");
    const std::vector<uint8_t> bytes = MeshTest::WriteObject(*line);
    // Set to the opposite value so that true can only come from the data read back.
    line->SetUseWorldSpace(false);
    MeshTest::SafeReadObject(*line, tree, bytes);
    EXPECT_TRUE(line->GetUseWorldSpace());
}

// ---- trails on a manual clock ----

class TrailRendererTest : public LineRendererTest
{
protected:
    void SetUp() override
    {
        LineRendererTest::SetUp();
        m_PreviousClock = SetTimeSource(&m_Clock);
        // The test's own DelayedCallManager takes the global slot, so a test decides when delayed
        // calls run by calling Update on m_Calls.
        m_PreviousManager = ManagerPtrByIndex(kManagerIndexDelayedCallManager);
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, &m_Calls);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. Calls still queued are dropped first, before the base class
        // destroys the objects they may refer to.
        m_Calls.ClearAll();
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_PreviousManager);
        SetTimeSource(m_PreviousClock);
        LineRendererTest::TearDown();
    }

    // One frame: the clock advances, the object moves by `step` along x, the renderers update.
    void Frame(TrailRenderer& trail, float step, double seconds = 0.1)
    {
        // The clock moves before the update, so a point recorded in this frame carries the new
        // time.
        m_Clock.time += seconds;
        if (step != 0.0f)
        {
            Transform& transform = trail.GetTransform();
            transform.SetPosition(transform.GetPosition() + Vector3f(step, 0, 0));
        }
        Renderer::UpdatePendingRenderers();
    }

    ManualTrailClock m_Clock;
    DelayedCallManager m_Calls{kMemBaseObject, kCreateObjectDefault};
    TimeSource* m_PreviousClock = nullptr;
    Object* m_PreviousManager = nullptr;
};

TEST_F(TrailRendererTest, AStillObjectAddsNoPointsAndItsExpiredTrailDestroysItAtTheNextDelayedCalls)
{
    TrailRenderer* trail = AddTo<TrailRenderer>("Comet");
    trail->SetAutodestruct(true);
    trail->SetTime(1.0f);
    const int32_t id = trail->GetGameObject().GetInstanceID();
    // The first frame records the starting point. The step of 0.5 in the second is farther than
    // the minimum distance and adds another; having had two points is what arms the trail.
    Frame(*trail, 0.0f);
    Frame(*trail, 0.5f);
    ASSERT_EQ(trail->GetPoints().size(), 2u);
    EXPECT_TRUE(trail->IsArmed());
    for (int i = 0; i < 5; ++i)
        Frame(*trail, 0.0f);
    EXPECT_EQ(trail->GetPoints().size(), 2u) << "standing still records nothing";
    // The older point was recorded 0.6 s before the newer: it expires first, 1 s after recording.
    m_Clock.time += 0.5;
    Renderer::UpdatePendingRenderers();
    EXPECT_EQ(trail->GetPoints().size(), 1u);
    EXPECT_TRUE(InstanceIDExists(id)) << "not before the delayed calls run";
    // Expiry only queues the destruction. Running it from the delayed calls keeps the object alive
    // until the renderer update is over.
    m_Calls.Update(kRunDynamicFrameRate);
    EXPECT_FALSE(InstanceIDExists(id));
    // The object is gone; without this, TearDown would destroy it through a dangling pointer.
    m_GameObjects.back() = nullptr;
}

TEST_F(TrailRendererTest, ATrailThatNeverHadTwoPointsNeverDestroysItsObject)
{
    TrailRenderer* trail = AddTo<TrailRenderer>("Spark");
    trail->SetAutodestruct(true);
    trail->SetTime(0.1f);
    const int32_t id = trail->GetGameObject().GetInstanceID();
    // One second per frame is ten times the trail's life, yet the object never moves, so there is
    // at most one point and the trail is never armed.
    for (int i = 0; i < 5; ++i)
        Frame(*trail, 0.0f, 1.0);
    m_Calls.Update(kRunDynamicFrameRate);
    EXPECT_TRUE(InstanceIDExists(id));
    EXPECT_EQ(m_Calls.GetPendingCallCount(), 0u);
}

TEST_F(TrailRendererTest, MovingBelowTheMinimumDistanceRecordsEveryOtherFrame)
{
    TrailRenderer* trail = AddTo<TrailRenderer>("Runner");
    trail->SetTime(100.0f);
    Frame(*trail, 0.0f);
    // Distance is measured from the last recorded point: 0.06 is too near, 0.12 is far enough and
    // starts the count again. Eight frames give four points on top of the first.
    for (int i = 0; i < 8; ++i)
        Frame(*trail, 0.06f);
    EXPECT_EQ(trail->GetPoints().size(), 5u) << "the first point, then every other frame";

    // Two float steps of 0.05 are exactly 0.1 away, which is not farther than the minimum.
    TrailRenderer* slow = AddTo<TrailRenderer>("Walker");
    slow->SetTime(100.0f);
    Frame(*slow, 0.0f);
    Frame(*slow, 0.05f);
    Frame(*slow, 0.05f);
    EXPECT_EQ(slow->GetPoints().size(), 1u);
    Frame(*slow, 0.05f);
    EXPECT_EQ(slow->GetPoints().size(), 2u);
}

TEST_F(TrailRendererTest, APointExactlyTimeOldStays)
{
    TrailRenderer* trail = AddTo<TrailRenderer>("Runner");
    trail->SetTime(0.5f);
    // Set before the first update, so the first point is recorded at 2.0. Both 2.0 and 2.5 are
    // exact in binary, which makes the age exactly 0.5 and lets the check tell > from >=.
    m_Clock.time = 2.0;
    Renderer::UpdatePendingRenderers();
    ASSERT_EQ(trail->GetPoints().size(), 1u);
    m_Clock.time = 2.5;
    Renderer::UpdatePendingRenderers();
    EXPECT_EQ(trail->GetPoints().size(), 1u);
    m_Clock.time = 2.5001;
    Renderer::UpdatePendingRenderers();
    // The update that drops the last point does not record a new one in its place.
    EXPECT_EQ(trail->GetPoints().size(), 0u);
}

TEST_F(TrailRendererTest, TwoPointsDrawFromTheObjectToTheOlderPoint)
{
    TrailRenderer* trail = AddTo<TrailRenderer>("Runner");
    trail->SetTime(100.0f);
    EXPECT_EQ(trail->GetColor(4), ColorRGBA32(255, 255, 255, 0));
    Frame(*trail, 0.0f);
    Frame(*trail, 1.0f);
    ASSERT_EQ(trail->GetPoints().size(), 2u);
    // Moved without an update, so no third point is recorded. The draw uses the object's present
    // position in place of the newest point at x 1: still two points and four vertices.
    trail->GetTransform().SetPosition(Vector3f(3, 0, 0));
    LineTestCamera().worldToCamera.SetIdentity();
    trail->Render(0, PassChannels(kLineStripChannelMask));
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 1u);
    EXPECT_EQ(m_Device.m_DrawCalls[0].ranges[0].vertexCount, 4);
    // The draw's box runs from the object (x 3) to the older point (x 0), widened by half a unit.
    EXPECT_FLOAT_EQ(trail->GetBounds().min.x, -0.5f);
    EXPECT_FLOAT_EQ(trail->GetBounds().max.x, 3.5f);
}
