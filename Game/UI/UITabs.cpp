/*
 * Runs a strip of mutually exclusive tabs and a slider that settles on fixed positions. A click
 * enters at ButtonPressed, which applies the press at once or leaves it to a coroutine; both paths
 * end in ApplyPress. Selection goes through SetSelected, which calls back into the strip to
 * unselect the other tabs, so the strip's Start has to register itself with its tabs first. The
 * slider works from a list built at Start: the end of a drag picks a target from it and locks the
 * slider, then Update moves the handle and unlocks it. The settings switch writes to the slider
 * directly and cancels a glide in progress.
 */
#include "Game/UI/UITabs.h"

#include "Game/GameClasses.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"

#include <cmath>

using OrvexEngine::Ref;

namespace
{
cUITab* UITabsTabAt(Managed::List<cUITab*>* tabs, int32_t index)
{
    return *static_cast<cUITab**>(Managed::ListElementAddress(tabs, index));
}

cUIManager& UITabsManager()
{
    return *Ref<cUIManager>(cUIManager::GetInstance());
}
} // namespace

void RegisterManagedClass(eTabState*)
{
    Managed::ClassBuilder<eTabState>(kGameAssemblyFileName, "", "eTabState").Done();
}

// cUITab

cUITab::cUITab() : m_PageToShow(Managed::StringNew("")), m_PageTitle(Managed::StringNew("")) {}

void cUITab::Update()
{
    if (!m_bUnselectedResetting)
        return;
    // Cleared before the animator test, so the reset is tried once per unselect even on a tab that
    // has no animator.
    m_bUnselectedResetting = false;
    if (m_ButtonAnimator)
    {
        Managed::StringObject* normal = Managed::StringNew("Normal");
        m_ButtonAnimator->SetTrigger(normal);
        // Layer -1: the first layer that has the state; time 1 shows its end at once.
        m_ButtonAnimator->Play(normal, -1, 1.0f);
    }
}

// The guards run in order: a press is dropped while the leaderboard background is on its way out,
// and again when this tab is already selected. The check for waiting pages comes after the delay
// branch because a delayed press makes that check itself when its wait is over.
void cUITab::ButtonPressed()
{
    cUIManager& manager = UITabsManager();
    if (manager.IsPageBecomingHidden(Managed::StringNew("Leaderboard_White_Background")))
        return;
    if (IsSelected())
        return;
    if (Ref<cUITabManager>(m_TabManager)->m_TabPressedDelay)
    {
        StartCoroutine(ButtonPressed_Delay());
        return;
    }
    if (manager.IsWaitingForPages())
        return;
    ApplyPress();
}

// Selecting comes before the page request, so a SelectTabForPage call for the same page finds this
// tab selected and passes over it. The event comes last: its listeners see the new selection,
// title and stored page.
void cUITab::ApplyPress()
{
    SetSelected(true, false);
    UITabsManager().TryShowPage(m_PageToShow, true);
    cUITabManager& strip = *m_TabManager;
    strip.ChangeDisplayTitle(m_PageTitle);
    strip.UpdateLastOpenedTab(m_PageToShow);
    OnTabPressed.Raise();
}

Managed::Enumerator cUITab::ButtonPressed_Delay()
{
    co_yield nullptr;
    co_yield nullptr;
    // Tested after the wait, not at the click, so pages that began opening during the two frames
    // also cancel the press.
    if (!UITabsManager().IsWaitingForPages())
        ApplyPress();
    // Keeps the coroutine alive for one more step; the press has already been applied or dropped
    // by now.
    co_yield nullptr;
}

// Selecting one tab unselects the rest through the strip, while unselecting touches this tab
// alone. That keeps the two from calling each other without end, and it means a plain unselect can
// leave the strip with no tab selected.
void cUITab::SetSelected(bool selected, bool force)
{
    if (selected)
    {
        if (IsSelected() && !force)
            return;
        // The state is set before the strip is called, and the strip leaves out the tab passed as
        // the exception, so this tab keeps its selection while the others lose theirs.
        m_TabState = STATE_SELECTED;
        if (m_TabManager)
            m_TabManager->UnselectAllTabsWithException(this);
        if (m_UnselectedState)
            m_UnselectedState->SetActive(false);
        if (m_SelectedState)
            m_SelectedState->SetActive(true);
        return;
    }
    if (!IsSelected() && !force)
        return;
    m_TabState = STATE_NORMAL;
    if (m_UnselectedState)
    {
        // The animator is not reset here but in the next Update, after the unselected object has
        // been switched on.
        m_UnselectedState->SetActive(true);
        m_bUnselectedResetting = true;
    }
    if (m_SelectedState)
        m_SelectedState->SetActive(false);
}

void cUITab::RegisterTabManager(cUITabManager* tabManager)
{
    m_TabManager = tabManager;
    // Forced because a fresh tab is already STATE_NORMAL and an unforced call would return early,
    // leaving whichever look the scene had active. It also wipes a selection made before the
    // strip's Start.
    SetSelected(false, true);
}

void cUITab::RegisterManagedClass()
{
    using namespace Managed;
    using T = cUITab;
    // Asks for the strip's class before building the tab's, whose m_TabManager field refers to it.
    ClassOf<cUITabManager>();
    ClassBuilder<T>(kGameAssemblyFileName, "", "cUITab", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_TabState", &T::m_TabState, kFieldPrivate | kFieldNotSerialized)
        .Field("m_TabManager", &T::m_TabManager, kFieldPrivate | kFieldNotSerialized)
        .Field("m_UnselectedState", &T::m_UnselectedState)
        .Field("m_SelectedState", &T::m_SelectedState)
        .Field("m_ButtonAnimator", &T::m_ButtonAnimator)
        .Field("m_PageToShow", &T::m_PageToShow)
        .Field("m_PageTitle", &T::m_PageTitle)
        .Field("m_bUnselectedResetting", &T::m_bUnselectedResetting, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::ButtonPressed>("ButtonPressed")
        .Method<&T::SetSelected>("SetSelected")
        .Method<&T::IsSelected>("IsSelected")
        .Method<&T::RegisterTabManager>("RegisterTabManager")
        .Method<&T::GetPageName>("GetPageName")
        .Method<&T::GetPageTitle>("GetPageTitle")
        .Done();
}

// cUITabManager

cUITabManager::cUITabManager() : m_SaveLastTabOpenedToPrefKey(Managed::StringNew("")) {}

void cUITabManager::Start()
{
    if (m_Tabs == nullptr)
        return;
    for (int32_t i = 0; i < m_Tabs->m_Size; ++i)
        Ref<cUITab>(UITabsTabAt(m_Tabs, i))->RegisterTabManager(this);
}

// Follows a page that was opened by other means than a tab press: it changes the selection and
// title but stores no preference and raises no event. The loop does not stop at the first match.
// With tabs A and B both opening the page, A is selected, then B, which unselects A, so the last
// match in list order stays selected.
void cUITabManager::SelectTabForPage(cUIPage* page)
{
    if (m_Tabs == nullptr)
        return;
    Managed::StringObject* pageName = Ref<cUIPage>(page)->GetPageName();
    for (int32_t i = 0; i < m_Tabs->m_Size; ++i)
    {
        cUITab* tab = UITabsTabAt(m_Tabs, i);
        if (tab == nullptr || !Managed::StringEquals(tab->m_PageToShow, pageName) || tab->IsSelected())
            continue;
        tab->SetSelected(true, false);
        ChangeDisplayTitle(tab->m_PageTitle);
    }
}

void cUITabManager::UnselectAllTabs()
{
    UnselectAllTabsWithException(nullptr);
}

// A null exception matches no tab, which is how UnselectAllTabs clears the whole strip. The calls
// are unforced, so tabs already in the normal state return early and their animators are not reset
// again.
void cUITabManager::UnselectAllTabsWithException(cUITab* exception)
{
    if (m_Tabs == nullptr)
        return;
    for (int32_t i = 0; i < m_Tabs->m_Size; ++i)
        if (cUITab* tab = UITabsTabAt(m_Tabs, i); tab != nullptr && tab != exception)
            tab->SetSelected(false, false);
}

void cUITabManager::ChangeDisplayTitle(Managed::StringObject* displayTitle)
{
    // A null title keeps the text already on display.
    if (displayTitle != nullptr && m_PageTitle)
        m_PageTitle->set_text(displayTitle);
}

void cUITabManager::UpdateLastOpenedTab(Managed::StringObject* pageOpened)
{
    // What is stored is the page's name, not the tab's position, so reordering the tabs does not
    // change its meaning. Without a key or a page name the earlier value stays.
    if (!Managed::IsNullOrEmpty(m_SaveLastTabOpenedToPrefKey) && !Managed::IsNullOrEmpty(pageOpened))
        OrvexEngine::PlayerPrefs::SetString(m_SaveLastTabOpenedToPrefKey, pageOpened);
}

void cUITabManager::RegisterManagedClass()
{
    using namespace Managed;
    using T = cUITabManager;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cUITabManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Tabs", &T::m_Tabs)
        .Field("m_PageTitle", &T::m_PageTitle)
        .Field("m_SaveLastTabOpenedToPrefKey", &T::m_SaveLastTabOpenedToPrefKey)
        .Field("m_TabPressedDelay", &T::m_TabPressedDelay)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::SelectTabForPage>("SelectTabForPage")
        .Method<&T::UnselectAllTabs>("UnselectAllTabs")
        .Method<&T::UnselectAllTabsWithException>("UnselectAllTabsWithException")
        .Method<&T::ChangeDisplayTitle>("ChangeDisplayTitle")
        .Method<&T::UpdateLastOpenedTab>("UpdateLastOpenedTab")
        .Done();
}

// cUISlideToggle

void cUISlideToggle::Start()
{
    // The slider has to be found first: BuildStepValues reads its range and leaves the list empty
    // without it.
    m_Slider = GetComponent<OrvexEngine::UI::Slider>();
    BuildStepValues();
}

// Rebuilds the list from the slider's present range, so it has to run again if the range or the
// step count changes. m_NumberOfSteps counts both ends. A range of 0 to 1 with 3 steps gives a
// step of 0.5 and the values 0, 0.5 and 1; with 2 steps the loop adds nothing and only the ends
// remain.
void cUISlideToggle::BuildStepValues()
{
    if (m_StepValues == nullptr)
        m_StepValues = static_cast<Managed::List<float>*>(Managed::ListNew(Managed::ClassOf<Managed::List<float>>(), 4));
    Managed::ListClear(m_StepValues);
    if (!m_Slider)
        return;
    const float min = m_Slider->get_minValue();
    const float max = m_Slider->get_maxValue();
    Managed::ListAdd(m_StepValues, &min);
    const float step = (max - min) / static_cast<float>(m_NumberOfSteps - 1);
    for (int32_t k = 1; k <= m_NumberOfSteps - 2; ++k)
    {
        const float value = min + static_cast<float>(k) * step;
        Managed::ListAdd(m_StepValues, &value);
    }
    // The top end is added as read, not computed from the step, so rounding cannot move it off the
    // slider's maximum.
    Managed::ListAdd(m_StepValues, &max);
}

void cUISlideToggle::OnDragEnded()
{
    if (!m_Slider)
        return;
    m_MoveTo = GetClosestValue(m_Slider->get_value());
    m_Moving = true;
    m_Timer = 0.0f;
    // Locked so that the player cannot drag against the glide; Update unlocks it when the timer
    // runs out.
    m_Slider->set_interactable(false);
}

// With positions 0, 0.5 and 1, a handle at 0.7 is 0.7, 0.2 and 0.3 away and yields 0.5. An empty
// or null list returns the input, so the glide then has nowhere to go.
float cUISlideToggle::GetClosestValue(float sliderValue) const
{
    float closest = sliderValue;
    float best = INFINITY;
    const int32_t count = m_StepValues != nullptr ? m_StepValues->m_Size : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const float value = *static_cast<float*>(Managed::ListElementAddress(m_StepValues, i));
        const float difference = std::fabs(value - sliderValue);
        // The strict comparison keeps the earlier entry when two are equally near.
        if (difference < best)
        {
            best = difference;
            closest = value;
        }
    }
    return closest;
}

void cUISlideToggle::Update()
{
    if (!m_Moving || !m_Slider)
        return;
    if (m_Timer > 1.0f)
    {
        m_Slider->set_interactable(true);
        m_Moving = false;
        return;
    }
    // Each step starts from the handle's present value, not from where the drag ended, so the pull
    // grows with the timer. With the handle at 0.2, the target at 0.5 and the timer at 0.5, this
    // frame moves it to 0.35.
    m_Slider->set_value(OrvexEngine::Mathf::Lerp(m_Slider->get_value(), m_MoveTo, OrvexEngine::Mathf::Min(1.0f, m_Timer)));
    // The timer is a fraction of the travel time: with 0.5 seconds to travel, a frame of 0.05
    // seconds adds 0.1.
    m_Timer += OrvexEngine::Time::get_deltaTime() / m_TimeToTravel;
}

void cUISlideToggle::RegisterManagedClass()
{
    using namespace Managed;
    using T = cUISlideToggle;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cUISlideToggle", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Slider", &T::m_Slider, state)
        .Field("m_NumberOfSteps", &T::m_NumberOfSteps)
        .Field("m_TimeToTravel", &T::m_TimeToTravel)
        .Field("m_Timer", &T::m_Timer, state)
        .Field("m_StepValues", &T::m_StepValues, state)
        .Field("m_Moving", &T::m_Moving, state)
        .Field("m_MoveTo", &T::m_MoveTo, state)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::OnDragStart>("OnDragStart")
        .Method<&T::OnDragEnded>("OnDragEnded")
        .Method<&T::GetClosestValue>("GetClosestValue")
        .Method<&T::BuildStepValues>("BuildStepValues")
        .Done();
}

// cUISettingsSwitch

void cUISettingsSwitch::OnEnable()
{
    const cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr || !m_Slider)
        return;
    // Any setting other than TOGGLE_SOUND is read as music.
    const bool on = m_Setting == eButton::TOGGLE_SOUND ? game->m_bSoundEnabled : game->m_bMusicEnabled;
    // A glide cut short when the object was switched off would otherwise resume in the toggle's
    // next Update and drag the knob towards its old target.
    if (m_SlideToggle)
        m_SlideToggle->m_Moving = false;
    m_Slider->set_value(on ? m_Slider->get_maxValue() : m_Slider->get_minValue());
    // An interrupted glide never reached the step that unlocks the slider, so it is unlocked here.
    m_Slider->set_interactable(true);
}

void cUISettingsSwitch::RegisterManagedClass()
{
    using namespace Managed;
    using T = cUISettingsSwitch;
    ClassOf<eButton>();
    ClassBuilder<T>(kGameAssemblyFileName, "", "cUISettingsSwitch", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Setting", &T::m_Setting)
        .Field("m_Slider", &T::m_Slider)
        .Field("m_SlideToggle", &T::m_SlideToggle)
        .Method<&T::OnEnable>("OnEnable", kMethodPrivate)
        .Done();
}
