/*
 * Makes a scrolling list come to rest on whole screens. ResetToDefault measures the content's
 * position for each screen, and every later move aims at one of those positions. A glide starts
 * either from MoveToScreen and StartScroll or, after a drag, from Update once the list has slowed
 * down; Update then carries it to m_LerpTarget and makes m_MoveToScreen the current screen. The
 * scroll rect's inertia doubles as the sign that a drag still has to be settled. Start must run
 * before ResetToDefault, which uses the scroll rect it finds.
 */
#include "Game/UI/ScrollBoxSnap.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"

#include <cmath>

using OrvexEngine::Ref;
using OrvexEngine::Vector3;

namespace
{
// The list's indexer: a screen number outside the measured positions (a glide that ended on an
// unknown screen leaves it current) raises the list's index error instead of reading past it.
Vector3 ScrollBoxSnapPositionAt(Managed::List<Vector3>* positions, int32_t index)
{
    if (index < 0 || index >= positions->m_Size)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentOutOfRangeException,
                                             "Index was out of range. Must be non-negative and less than the size of the collection."));
    return *static_cast<Vector3*>(Managed::ListElementAddress(positions, index));
}

// As the popups' sounds: a list on a screen without the run's audio stays silent.
void ScrollBoxSnapSwipeSound()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(UI_MENU_SWIPE, cAudioManager::kNoDelay, true);
}
} // namespace

void RegisterManagedClass(eScrollType*)
{
    Managed::ClassBuilder<eScrollType>(kGameAssemblyFileName, "", "eScrollType").Done();
}

cScrollBoxSnap::cScrollBoxSnap()
    : m_OnScreenSelected(OrvexEngine::Events::OrvexEvent::New()),
      m_Positions(static_cast<Managed::List<Vector3>*>(Managed::ListNew(Managed::ClassOf<Managed::List<Vector3>>(), 4)))
{
}

void cScrollBoxSnap::Start()
{
    m_ScrollRect = GetComponent<OrvexEngine::UI::ScrollRect>();
    // Off until the first drag, so that Update does not try to settle a list nobody has touched.
    m_ScrollRect->set_inertia(false);
}

// Turns on the list's own axis only; StartScroll turns both off for the length of a glide.
void cScrollBoxSnap::AllowListAxisScrolling()
{
    if (m_ScrollType == SCROLL_HORIZONTAL)
        m_ScrollRect->set_horizontal(true);
    else
        m_ScrollRect->set_vertical(true);
}

// Measures the screens by scrolling to each one in turn and noting where the content lands, so the
// positions follow the real layout. Call it again when the number of screens changes, as the old
// positions are thrown away.
void cScrollBoxSnap::ResetToDefault(int32_t numScreens)
{
    m_Lerp = false;
    m_NumScreens = numScreens;
    m_MoveToScreen = m_CurrentScreen = m_StartingScreen;
    Managed::ListClear(m_Positions);
    OrvexEngine::UI::ScrollRect& scroll = *m_ScrollRect;
    OrvexEngine::Transform& content = *m_ScreensContainer;
    for (int32_t i = 0; i < numScreens; ++i)
    {
        // Spreads the screens evenly over 0 to 1: five screens give 0, 0.25, 0.5, 0.75 and 1. A
        // single screen takes 0, which avoids dividing by zero.
        const float fraction = numScreens > 1 ? static_cast<float>(i) / static_cast<float>(numScreens - 1) : 0.0f;
        if (m_ScrollType == SCROLL_HORIZONTAL)
            scroll.set_horizontalNormalizedPosition(fraction);
        else
            scroll.set_verticalNormalizedPosition(fraction);
        const Vector3 position = content.get_localPosition();
        Managed::ListAdd(m_Positions, &position);
    }
    // Without a screen there is no position to rest on: the next line raises the list's index error.
    content.set_localPosition(ScrollBoxSnapPositionAt(m_Positions, 0));
    m_LerpTarget = ScrollBoxSnapPositionAt(m_Positions, 0);
    // The vertical position for either axis, as the list has always been set.
    scroll.set_verticalNormalizedPosition(numScreens > 1 ? static_cast<float>(m_StartingScreen) / static_cast<float>(numScreens - 1) : 0.0f);
    if (!m_NoManualScrolling)
        AllowListAxisScrolling();
}

void cScrollBoxSnap::MoveToScreen(int32_t screenNo, bool doAction)
{
    if (screenNo != m_CurrentScreen)
        StartScroll(screenNo);
    // Read when the glide lands and set back to true there, so passing false silences the
    // selection event for one landing.
    m_bDoAction = doAction;
}

// Begins a glide to a screen and blocks dragging until it lands.
void cScrollBoxSnap::StartScroll(int32_t screenNo)
{
    if (!m_ScrollRect)
        return;
    OrvexEngine::UI::ScrollRect& scroll = *m_ScrollRect;
    // An axis that is off means a glide is already under way, so a new request is ignored. Lists
    // without manual scrolling keep their axes off, so the test does not apply to them and a new
    // target replaces the old one.
    const bool axisOn = m_ScrollType == SCROLL_VERTICAL ? scroll.get_vertical() : scroll.get_horizontal();
    if (!axisOn && !m_NoManualScrolling)
        return;
    scroll.set_vertical(false);
    scroll.set_horizontal(false);
    m_Lerp = true;
    m_MoveToScreen = screenNo;
    // An unknown number gives the current screen's position, so the list glides to where it
    // belongs instead of off its end.
    m_LerpTarget = FindScreenPos(screenNo);
    ScrollBoxSnapSwipeSound();
}

// The finger takes over: a running glide is dropped, and inertia lets the list coast after release
// until Update settles it.
void cScrollBoxSnap::OnDrag()
{
    m_ScrollRect->set_inertia(true);
    isDragging = true;
    m_Lerp = false;
}

void cScrollBoxSnap::DragEnd()
{
    isDragging = false;
    m_ScrollRect->set_decelerationRate(m_DecelerationRate);
    ScrollBoxSnapSwipeSound();
}

// Either moves a running glide on by one frame or, after a drag, waits for the list to slow down
// and picks the screen to settle on.
void cScrollBoxSnap::Update()
{
    OrvexEngine::Transform& content = *m_ScreensContainer;
    if (m_Lerp)
    {
        // Covers a share of the remaining distance each frame: at 0.02 seconds the share is 0.2,
        // so 100 units left become 80, then 64. The steps keep shrinking, which is why the glide
        // is ended by hand within 1 unit.
        content.set_localPosition(Vector3::Lerp(content.get_localPosition(), m_LerpTarget, OrvexEngine::Time::get_deltaTime() * 10.0f));
        if (Vector3::Distance(content.get_localPosition(), m_LerpTarget) <= 1.0f)
        {
            content.set_localPosition(m_LerpTarget);
            m_Lerp = false;
            // Changes only on landing, so during a glide m_CurrentScreen still names the screen
            // that was left.
            m_CurrentScreen = m_MoveToScreen;
            // Manual scrolling comes back before the event, so a listener that calls MoveToScreen
            // is not turned away by the axis test in StartScroll.
            if (!m_NoManualScrolling)
                AllowListAxisScrolling();
            if (m_bDoAction)
                m_OnScreenSelected->Invoke();
            m_bDoAction = true;
        }
        return;
    }
    if (isDragging || !m_ScrollRect->get_inertia())
        return;
    const float v = m_ScrollRect->get_velocity().x;
    // Still coasting too fast; the check comes round again next frame.
    if (!(v > -m_VelocityBoundary && v < m_VelocityBoundary))
        return;
    m_Lerp = true;
    // Also sets m_MoveToScreen to the nearest screen, which the test below compares with the
    // current one.
    m_LerpTarget = FindClosestFrom(content.get_localPosition());
    // Ends the settling, so this branch does not run again until another drag turns inertia on.
    m_ScrollRect->set_inertia(false);
    // A slow release nearest to the current screen simply falls back to it. The direction of
    // movement is weighed only if another screen is nearest or the speed is still above 250.
    if (!(m_MoveToScreen == m_CurrentScreen && v >= -250.0f && v <= 250.0f))
        ApplyVelocityChoice();
    m_bDoAction = true;
}

// Keeps the list from turning back against its movement. If the nearest screen lies behind, the
// next one in the direction of travel is taken, as long as there is one.
void cScrollBoxSnap::ApplyVelocityChoice()
{
    const float v = m_ScrollRect->get_velocity().x;
    const float contentX = m_ScreensContainer->get_localPosition().x;
    if (v < 0.0f)
    {
        // With screens at 0, -500 and -1000 and the content at -200 moving left, the nearest is
        // screen 0 at 0. That is to the right of the content, so screen 1 at -500 becomes the
        // target.
        if (m_LerpTarget.x > contentX && m_MoveToScreen < m_NumScreens - 1)
        {
            ++m_MoveToScreen;
            m_LerpTarget = FindScreenPos(m_MoveToScreen);
        }
    }
    else if (v > 0.0f)
    {
        if (m_LerpTarget.x < contentX && m_MoveToScreen >= 1)
        {
            --m_MoveToScreen;
            m_LerpTarget = FindScreenPos(m_MoveToScreen);
        }
    }
}

// Falls back to the current screen for a number out of range; if that is not measured either, the
// list's index error is raised.
Vector3 cScrollBoxSnap::FindScreenPos(int32_t screenNum) const
{
    if (screenNum >= 0 && screenNum < m_Positions->m_Size)
        return ScrollBoxSnapPositionAt(m_Positions, screenNum);
    return ScrollBoxSnapPositionAt(m_Positions, m_CurrentScreen);
}

// Leaves its result in three places: the position is returned, while m_MoveToScreen and
// m_LerpDistance are set for the caller. With no positions it returns zero and leaves
// m_MoveToScreen as it was.
Vector3 cScrollBoxSnap::FindClosestFrom(Vector3 start)
{
    Vector3 closest{0.0f, 0.0f, 0.0f};
    m_LerpDistance = INFINITY;
    for (int32_t i = 0; i < m_Positions->m_Size; ++i)
    {
        const Vector3 position = ScrollBoxSnapPositionAt(m_Positions, i);
        const float distance = Vector3::Distance(start, position);
        // The strict comparison lets the lower screen number win a tie.
        if (distance < m_LerpDistance)
        {
            closest = position;
            m_LerpDistance = distance;
            m_MoveToScreen = i;
        }
    }
    return closest;
}

// How far the content is from resting on that screen, 0 when it is exactly there. An index outside
// the measured positions raises the index error.
float cScrollBoxSnap::GetItemDistance(int32_t index) const
{
    return Vector3::Distance(m_ScreensContainer->get_localPosition(), ScrollBoxSnapPositionAt(m_Positions, index));
}

// The same along x alone, so a vertical offset of the content does not count.
float cScrollBoxSnap::GetItemXDistance(int32_t index) const
{
    return std::fabs(m_ScreensContainer->get_localPosition().x - ScrollBoxSnapPositionAt(m_Positions, index).x);
}

void cScrollBoxSnap::RegisterManagedClass()
{
    using namespace Managed;
    using T = cScrollBoxSnap;
    // These fields are rebuilt at run time and not serialized; the positions in particular depend
    // on the layout measured in ResetToDefault.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassOf<OrvexEngine::Events::OrvexEvent>();
    ClassBuilder<T>(kGameAssemblyFileName, "", "cScrollBoxSnap", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ScreensContainer", &T::m_ScreensContainer)
        .Field("m_NumScreens", &T::m_NumScreens)
        .Field("m_StartingScreen", &T::m_StartingScreen)
        .Field("m_ScrollType", &T::m_ScrollType)
        .Field("m_Positions", &T::m_Positions, state)
        .Field("m_ScrollRect", &T::m_ScrollRect, state)
        .Field("m_LerpTarget", &T::m_LerpTarget, state)
        .Field("m_Lerp", &T::m_Lerp, state)
        .Field("m_LerpDistance", &T::m_LerpDistance, state)
        .Field("m_MoveToScreen", &T::m_MoveToScreen, state)
        .Field("m_CurrentScreen", &T::m_CurrentScreen, state)
        .Field("m_NoManualScrolling", &T::m_NoManualScrolling)
        .Field("m_bDoAction", &T::m_bDoAction, state)
        .Field("m_OnScreenSelected", &T::m_OnScreenSelected)
        .Field("m_VelocityBoundary", &T::m_VelocityBoundary)
        .Field("m_DecelerationRate", &T::m_DecelerationRate)
        .Field("isDragging", &T::isDragging, state)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::ResetToDefault>("ResetToDefault")
        .Method<&T::MoveToScreen>("MoveToScreen")
        .Method<&T::StartScroll>("StartScroll")
        .Method<&T::OnDrag>("OnDrag")
        .Method<&T::DragEnd>("DragEnd")
        .Method<&T::GetCurrentScreen>("GetCurrentScreen")
        .Method<&T::FindScreenPos>("FindScreenPos")
        .Method<&T::FindClosestFrom>("FindClosestFrom")
        .Method<&T::GetItemDistance>("GetItemDistance")
        .Method<&T::GetItemXDistance>("GetItemXDistance")
        .Done();
}

// Applies the two axis switches again on every enabling, replacing whatever the scroll rect was
// left with. A scroll rect already assigned is kept, and without one on the object nothing
// happens.
void cScrollBoxApplySettings::OnEnable()
{
    if (!m_ScrollRect)
        m_ScrollRect = GetComponent<OrvexEngine::UI::ScrollRect>();
    if (!m_ScrollRect)
        return;
    m_ScrollRect->set_horizontal(m_Horizontal);
    m_ScrollRect->set_vertical(m_Vertical);
}

void cScrollBoxApplySettings::RegisterManagedClass()
{
    using namespace Managed;
    using T = cScrollBoxApplySettings;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cScrollBoxApplySettings", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Vertical", &T::m_Vertical)
        .Field("m_Horizontal", &T::m_Horizontal)
        .Field("m_ScrollRect", &T::m_ScrollRect)
        .Method<&T::OnEnable>("OnEnable", kMethodPrivate)
        .Done();
}
