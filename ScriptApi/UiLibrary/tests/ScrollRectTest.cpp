// The scroll view on recorded touches and stepped frames: the elastic pull and spring-back, inertia
// in real time (also at time scale 0), the clamped type against drag, wheel and inertia, the wheel
// on a one-axis view, normalized positions, a touch stopping the coast, the change event, and the
// two scrollbars it drives. A 500 x 500 view at (50, 50) holds a 1000 x 1000 content.

#include "ScriptApi/UiLibrary/tests/ControlsTestSupport.h"

#include "Platform/ManagedRuntime/Delegate.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"
#include "ScriptApi/UiLibrary/UI/Scrollbar.h"

#include <cmath>

namespace ScrollRectCases
{
using namespace ControlsTest;
using OrvexEngine::UI::Scrollbar;
using OrvexEngine::UI::ScrollRect;
using MovementType = ScrollRect::MovementType;

// Counts the scroll view's change events and keeps the last position.
struct ScrollListener : OrvexEngine::MonoBehaviour
{
    int32_t m_Count = 0;
    Vector2 m_Last{};
    void OnScrolled(Vector2 position)
    {
        ++m_Count;
        m_Last = position;
    }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<ScrollListener>(RecordingScripts::kRecordingImage, "", "ControlsScrollListener",
                                     ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&ScrollListener::OnScrolled>("OnScrolled")
            .Done();
    }
};

class ScrollRectTest : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        m_Canvas = Rect("Canvas", nullptr, Vector2(0, 0), Vector2(640, 960));
        m_View = Rect("View", m_Canvas, Vector2(50, 50), Vector2(500, 500));
        m_Content = Rect("Content", m_View, Vector2(0, 0), Vector2(1000, 1000));
        // The content's lower-left corner on the view's: the top and right have room.
        m_Scroll = Add<ScrollRect>(m_View);
        m_Scroll->set_content(m_Content);
        Hittable(m_View);
        Frame(0.02);
    }

    Vector2 ContentAt() const { return m_Content->get_anchoredPosition(); }
    void Drag(Vector2 from, Vector2 by)
    {
        Press(from.x, from.y);
        Frame(0.02);
        // Past the drag threshold: the drag starts here, so `by` is measured from this point.
        MoveTo(from.x + 10.0f, from.y);
        Frame(0.02);
        MoveTo(from.x + 10.0f + by.x, from.y + by.y);
        Frame(0.02);
    }

    UiRect* m_Canvas = nullptr;
    UiRect* m_View = nullptr;
    UiRect* m_Content = nullptr;
    ScrollRect* m_Scroll = nullptr;
};

TEST_F(ScrollRectTest, PullingPastTheEdgeMovesByTheRubberBandAndSpringsBack)
{
    const Vector2 start = ContentAt();
    Drag(Vector2(300, 300), Vector2(100, 0)); // the left edge would leave the view by 100
    const float expected = 500.0f * (1.0f - 1.0f / (1.0f + 100.0f * 0.55f / 500.0f));
    EXPECT_NEAR(ContentAt().x - start.x, expected, 1e-3f);
    EXPECT_NEAR(expected, 49.55f, 0.01f);
    Release();
    Frame(0.02);
    float previous = ContentAt().x - start.x;
    // Smoothing 0.1 s: back within half a unit after half a second, never past the edge.
    for (int i = 0; i < 25; ++i)
    {
        Frame(0.02);
        const float now = ContentAt().x - start.x;
        EXPECT_LE(now, previous + 1e-4f);
        EXPECT_GE(now, -0.01f);
        previous = now;
    }
    EXPECT_NEAR(previous, 0.0f, 0.5f);
}

TEST_F(ScrollRectTest, InertiaKeepsTheRateOfItsVelocityPerSecondAndStopsSlowAxes)
{
    m_Content->set_anchoredPosition(ContentAt() - Vector2(250, 250)); // room both ways
    Frame(0.02);
    m_Scroll->set_velocity(Vector2(100, 0.9f));
    Frames(50, 0.02);
    EXPECT_NEAR(m_Scroll->get_velocity().x, 13.5f, 0.01f);
    EXPECT_EQ(m_Scroll->get_velocity().y, 0.0f); // below 1 unit a second on the first frame
}

TEST_F(ScrollRectTest, AtTimeScaleZeroItStillCoasts)
{
    m_Content->set_anchoredPosition(ContentAt() - Vector2(250, 250));
    Frame(0.02);
    m_Time->SetTimeScale(0.0f);
    const Vector2 before = ContentAt();
    m_Scroll->set_velocity(Vector2(100, 0));
    Frames(10, 0.02);
    EXPECT_GT(ContentAt().x - before.x, 10.0f);
    m_Time->SetTimeScale(1.0f);
}

TEST_F(ScrollRectTest, ClampedNeverLeavesTheViewByDragWheelOrInertia)
{
    m_Scroll->set_movementType(MovementType::Clamped);
    const Vector2 start = ContentAt();
    Drag(Vector2(300, 300), Vector2(100, 100));
    EXPECT_NEAR(ContentAt().x, start.x, 1e-3f);
    EXPECT_NEAR(ContentAt().y, start.y, 1e-3f);
    Release();
    Frame(0.02);

    auto* wheel = PointerEventData::New(m_System);
    wheel->scrollDelta = Vector2(40, -40); // right and up: past the left and bottom edges
    ExecuteEvents::Execute<IScrollHandler>(UiWorld::Wrap(*NativeOf(m_View)), wheel,
                                           ExecuteEvents::get_scrollHandler());
    EXPECT_NEAR(ContentAt().x, start.x, 1e-3f);
    EXPECT_NEAR(ContentAt().y, start.y, 1e-3f);

    m_Scroll->set_velocity(Vector2(500, 500));
    Frames(10, 0.02);
    EXPECT_NEAR(ContentAt().x, start.x, 1e-3f);
    EXPECT_NEAR(ContentAt().y, start.y, 1e-3f);
}

TEST_F(ScrollRectTest, AVerticalOnlyViewScrollsVerticallyByAHorizontalWheel)
{
    m_Scroll->set_horizontal(false);
    m_Content->set_anchoredPosition(ContentAt() - Vector2(0, 250));
    Frame(0.02);
    const Vector2 before = ContentAt();
    auto* wheel = PointerEventData::New(m_System);
    wheel->scrollDelta = Vector2(30, 0);
    ExecuteEvents::Execute<IScrollHandler>(UiWorld::Wrap(*NativeOf(m_View)), wheel,
                                           ExecuteEvents::get_scrollHandler());
    EXPECT_NEAR(ContentAt().x, before.x, 1e-4f);
    EXPECT_NEAR(ContentAt().y, before.y + 30.0f, 1e-4f);
}

TEST_F(ScrollRectTest, ANormalizedChangeOfAHundredthUnitOrLessDoesNothing)
{
    EXPECT_NEAR(m_Scroll->get_horizontalNormalizedPosition(), 0.0f, 1e-6f);
    m_Scroll->set_velocity(Vector2(0, 0));
    const Vector2 start = ContentAt();
    // 500 hidden units: 0.00001 of them is half a hundredth.
    m_Scroll->set_velocity(Vector2(5, 5));
    m_Scroll->set_horizontalNormalizedPosition(0.00001f);
    EXPECT_EQ(ContentAt().x, start.x);
    EXPECT_EQ(m_Scroll->get_velocity().x, 5.0f);
    m_Scroll->set_horizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(ContentAt().x, start.x - 250.0f, 1e-3f);
    EXPECT_EQ(m_Scroll->get_velocity().x, 0.0f);
    EXPECT_EQ(m_Scroll->get_velocity().y, 5.0f);
    EXPECT_NEAR(m_Scroll->get_horizontalNormalizedPosition(), 0.5f, 1e-5f);
}

TEST_F(ScrollRectTest, ANormalizedPositionWithoutContentDoesNothing)
{
    m_Scroll->set_content(nullptr);
    m_Scroll->set_normalizedPosition(Vector2(0.5f, 0.5f));
    m_Scroll->set_verticalNormalizedPosition(1.0f);
    EXPECT_NEAR(ContentAt().x, 500.0f, 1e-4f);
}

TEST_F(ScrollRectTest, ATouchDuringInertiaStopsIt)
{
    m_Content->set_anchoredPosition(ContentAt() - Vector2(250, 250));
    Frame(0.02);
    m_Scroll->set_velocity(Vector2(300, 0));
    Frame(0.02);
    ASSERT_NE(m_Scroll->get_velocity().x, 0.0f);
    Press(300, 300);
    Frame(0.02);
    EXPECT_EQ(m_Scroll->get_velocity().x, 0.0f);
    const Vector2 held = ContentAt();
    Frame(0.02);
    EXPECT_EQ(ContentAt().x, held.x);
}

TEST_F(ScrollRectTest, TheEventFiresAtMostOnceAFrameAndOnlyOnChange)
{
    auto* listener = Add<ScrollListener>(m_Canvas);
    const Managed::MethodRecord* method =
        OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<ScrollListener>(), "OnScrolled");
    m_Scroll->get_onValueChanged()->AddListener(Managed::DelegateNew(nullptr, listener, method));
    Frames(3, 0.02);
    EXPECT_EQ(listener->m_Count, 0);
    // Three moves in one frame: one event.
    m_Scroll->set_horizontalNormalizedPosition(0.2f);
    m_Scroll->set_horizontalNormalizedPosition(0.4f);
    m_Scroll->set_verticalNormalizedPosition(0.6f);
    Frame(0.02);
    EXPECT_EQ(listener->m_Count, 1);
    EXPECT_NEAR(listener->m_Last.x, 0.4f, 1e-5f);
    EXPECT_NEAR(listener->m_Last.y, 0.6f, 1e-5f);
    Frame(0.02);
    EXPECT_EQ(listener->m_Count, 1);
}

TEST_F(ScrollRectTest, ItDrivesBothScrollbarsAndTheyMoveIt)
{
    UiRect* track = Rect("Track", m_Canvas, Vector2(50, 20), Vector2(500, 20));
    UiRect* handle = Rect("Handle", track, Vector2(0, 0), Vector2(0, 0));
    handle->set_sizeDelta(Vector2::get_zero());
    auto* horizontal = Add<Scrollbar>(track);
    horizontal->set_handleRect(handle);
    UiRect* vtrack = Rect("VTrack", m_Canvas, Vector2(560, 50), Vector2(20, 500));
    UiRect* vhandle = Rect("VHandle", vtrack, Vector2(0, 0), Vector2(0, 0));
    auto* vertical = Add<Scrollbar>(vtrack);
    vertical->set_handleRect(vhandle);
    vertical->set_direction(Scrollbar::Direction::BottomToTop);
    m_Scroll->set_horizontalScrollbar(horizontal);
    m_Scroll->set_verticalScrollbar(vertical);
    m_Scroll->set_normalizedPosition(Vector2(0.25f, 0.75f));
    Frame(0.02);
    EXPECT_NEAR(horizontal->get_size(), 0.5f, 1e-5f);
    EXPECT_NEAR(horizontal->get_value(), 0.25f, 1e-5f);
    EXPECT_NEAR(vertical->get_value(), 0.75f, 1e-5f);
    EXPECT_NEAR(handle->get_anchorMin().x, 0.125f, 1e-5f);
    EXPECT_NEAR(handle->get_anchorMax().x, 0.625f, 1e-5f);
    // The user moves the scrollbar: the view follows.
    horizontal->set_value(1.0f);
    EXPECT_NEAR(m_Scroll->get_horizontalNormalizedPosition(), 1.0f, 1e-5f);
    // Setting the same scrollbar again hooks it once.
    m_Scroll->set_horizontalScrollbar(horizontal);
    EXPECT_EQ(horizontal->get_onValueChanged()->m_Calls->RuntimeCount(), 1);
}
} // namespace ScrollRectCases
