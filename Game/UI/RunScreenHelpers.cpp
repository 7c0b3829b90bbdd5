/*
 * Runs the continue countdown and the small helpers around it, all driven by the engine's
 * OnEnable, Start and Update calls. A tap goes from cContinueSkip to cCountdownTimer::SkipPressed,
 * which only shortens m_Timer; the next counting Update turns that into the shown number, the bar
 * and, at zero, the completion event. Popups and listed pages hold the countdown, while the game
 * manager's pause flags steer cPauseGame and cClosePageTimer. The timers restart in OnEnable, so
 * showing the same object again begins a fresh run.
 */
#include "Game/UI/RunScreenHelpers.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/StoreFront/ContinueButtonChoice.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"

#include <cmath>

// ---- cCountdownTimer ----

cCountdownTimer::cCountdownTimer() : m_ActionOnCompletion(OrvexEngine::Events::OrvexEvent::New())
{
}

void cCountdownTimer::ShowNumber()
{
    if (m_TextMeshComponent)
        m_TextMeshComponent->SetText(Managed::StringNew("{0}"), m_CurrentNumber);
}

// Restarts the countdown each time the object is enabled. Number, timer and bar are set together
// because Update redraws the text only when the number changes, so the first number has to be
// shown here.
void cCountdownTimer::OnEnable()
{
    m_CurrentNumber = m_StartingNumber;
    m_Timer = static_cast<float>(m_StartingNumber);
    ShowNumber();
    if (m_Slider)
    {
        // The maximum goes in before the value, so that a full bar is not cut to an older, smaller
        // maximum.
        m_Slider->set_maxValue(static_cast<float>(m_StartingNumber));
        m_Slider->set_value(static_cast<float>(m_StartingNumber));
    }
    m_Completed = false;
}

// Counts down one frame and fires the completion event once. The time stands still while a popup
// or a listed page is open, since the whole counting block is skipped.
void cCountdownTimer::Update()
{
    if (m_CurrentNumber > 0 && !IsPopupOpen() && !IsPageScreenOpen())
    {
        // Runs on each counting frame for as long as the controller reports an attempt, and not
        // while the countdown is held.
        if (m_ContinueButtonChoiceController && m_ContinueButtonChoiceController->HasAttemptedToBuy())
            m_ContinueButtonChoiceController->RequestPurchase();
        m_Timer -= OrvexEngine::Time::get_deltaTime();
        // Rounding up keeps a number on screen for its whole second: from 3, a timer of 2.4 still
        // shows 3, and 2 appears once the timer is down to 2.0. Zero therefore shows only when no
        // time is left.
        const int32_t number = static_cast<int32_t>(std::ceil(m_Timer));
        if (number != m_CurrentNumber)
        {
            m_CurrentNumber = number;
            ShowNumber();
        }
        if (m_Slider)
            m_Slider->set_value(m_MinSlideValue + m_Timer);
    }
    // Stands outside the pause check, so a starting number of 0 completes on the first Update even
    // with a popup open.
    if (m_CurrentNumber == 0 && !m_Completed)
    {
        // Set before the event is raised: a listener that enables this object again runs OnEnable,
        // and the flag cleared there must not be overwritten afterwards.
        m_Completed = true;
        if (m_ActionOnCompletion != nullptr)
            m_ActionOnCompletion->Invoke();
    }
}

// Queued popups count as well as visible ones, so the countdown does not run on in the gap before
// the next one appears. Without a popup manager, or with m_PauseWhenPopupsOpen off, nothing is
// held.
bool cCountdownTimer::IsPopupOpen() const
{
    cPopupManager* popups = cPopupManager::GetInstance();
    return popups != nullptr && m_PauseWhenPopupsOpen && (popups->AreAnyPopupsInQueue() || popups->AreAnyPopupsActive());
}

// One visible page out of the list is enough. A null list or a missing UI manager means that no
// page holds the countdown.
bool cCountdownTimer::IsPageScreenOpen() const
{
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || m_PauseWhenPagesOpen == nullptr)
        return false;
    for (int32_t i = 0; i < m_PauseWhenPagesOpen->m_Length; ++i)
        if (ui->IsPageVisible((*m_PauseWhenPagesOpen)[i]))
            return true;
    return false;
}

void cCountdownTimer::SkipPressed()
{
    if (IsPopupOpen())
        return;
    // Without a slider the same sum that Update gives the bar is used, so the limit works alike
    // with and without one.
    const float barValue = m_Slider ? m_Slider->get_value() : m_MinSlideValue + m_Timer;
    // With a start of 3, a limit of 70 and no added slide value, 2.5 seconds left is about 83
    // percent and the tap is ignored; 2.0 is about 67 percent, and a skip of 1 leaves 1.0. The
    // zero test keeps the division valid.
    if (m_StartingNumber != 0 && barValue / static_cast<float>(m_StartingNumber) * 100.0f >= m_CantSkipIfBarMoreThanPercentageFull)
        return;
    // Stops at zero; the text and the bar follow in the next counting Update.
    m_Timer = std::max(m_Timer - m_SkipAmount, 0.0f);
}

void cCountdownTimer::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCountdownTimer;
    // Marks run-time state that is not serialized; OnEnable gives both of these fields their
    // values.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCountdownTimer", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_TextMeshComponent", &C::m_TextMeshComponent)
        .Field("m_Slider", &C::m_Slider)
        .Field("m_MinSlideValue", &C::m_MinSlideValue)
        .Field("m_StartingNumber", &C::m_StartingNumber)
        .Field("m_CurrentNumber", &C::m_CurrentNumber)
        .Field("m_SkipAmount", &C::m_SkipAmount)
        .Field("m_CantSkipIfBarMoreThanPercentageFull", &C::m_CantSkipIfBarMoreThanPercentageFull)
        .Field("m_PauseWhenPopupsOpen", &C::m_PauseWhenPopupsOpen)
        .Field("m_PauseWhenPagesOpen", &C::m_PauseWhenPagesOpen)
        .Field("m_ContinueButtonChoiceController", &C::m_ContinueButtonChoiceController)
        .Field("m_Timer", &C::m_Timer, state)
        .Field("m_ActionOnCompletion", &C::m_ActionOnCompletion)
        .Field("m_Completed", &C::m_Completed, state)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::SkipPressed>("SkipPressed")
        .Method<&C::IsPopupOpen>("IsPopupOpen")
        .Method<&C::IsPageScreenOpen>("IsPageScreenOpen")
        .Done();
}

// ---- cContinueSkip ----

void cContinueSkip::Start()
{
    if (!m_ScreenRectTransform)
        m_ScreenRectTransform = GetComponent<OrvexEngine::RectTransform>();
    if (!m_UICamera)
        if (cUIManager* ui = cUIManager::GetInstance())
            m_UICamera = ui->m_UICamera;
}

void cContinueSkip::Update()
{
    ProcessTouchInput();
}

void cContinueSkip::ProcessTouchInput()
{
    using OrvexEngine::Input;
    if (Input::get_touchCount() <= 0)
        return;
    const OrvexEngine::Touch touch = Input::GetTouch(0);
    // Only the frame in which the first finger lands counts, so holding or dragging it skips once.
    if (touch.get_phase() == OrvexEngine::TouchPhase::Began)
        ProcessInput(touch.get_position());
}

void cContinueSkip::ProcessMouseInput()
{
    using OrvexEngine::Input;
    if (Input::GetMouseButtonDown(0))
    {
        const OrvexEngine::Vector3 position = Input::get_mousePosition();
        ProcessInput(OrvexEngine::Vector2{position.x, position.y});
    }
}

// Shared end of the touch and mouse paths, taking a position in screen pixels.
void cContinueSkip::ProcessInput(OrvexEngine::Vector2 inputPos)
{
    // The one-button layout is looked at first. If neither button is active in the scene the
    // reference stays unset, and the tap is dropped below.
    OrvexEngine::Ref<OrvexEngine::RectTransform> button;
    if (m_ContinueButtonRectTransform_OneButton && m_ContinueButtonRectTransform_OneButton->get_gameObject()->get_activeInHierarchy())
        button = m_ContinueButtonRectTransform_OneButton;
    else if (m_ContinueButtonRectTransform_TwoButton &&
             m_ContinueButtonRectTransform_TwoButton->get_gameObject()->get_activeInHierarchy())
        button = m_ContinueButtonRectTransform_TwoButton;
    if (!m_CountdownTimerComponent || !m_ScreenRectTransform || !button || !m_UICamera)
        return;
    using OrvexEngine::RectTransformUtility;
    // The button's own area is left out so that pressing continue does not also take time off the
    // countdown.
    if (RectTransformUtility::RectangleContainsScreenPoint(m_ScreenRectTransform, inputPos, m_UICamera) &&
        !RectTransformUtility::RectangleContainsScreenPoint(button, inputPos, m_UICamera))
        m_CountdownTimerComponent->SkipPressed();
}

void cContinueSkip::RegisterManagedClass()
{
    using namespace Managed;
    using C = cContinueSkip;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cContinueSkip", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ScreenRectTransform", &C::m_ScreenRectTransform)
        .Field("m_ContinueButtonRectTransform_OneButton", &C::m_ContinueButtonRectTransform_OneButton)
        .Field("m_ContinueButtonRectTransform_TwoButton", &C::m_ContinueButtonRectTransform_TwoButton)
        .Field("m_CountdownTimerComponent", &C::m_CountdownTimerComponent)
        .Field("m_UICamera", &C::m_UICamera)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::ProcessTouchInput>("ProcessTouchInput")
        .Method<&C::ProcessMouseInput>("ProcessMouseInput")
        .Method<&C::ProcessInput>("ProcessInput")
        .Done();
}

// ---- cPauseGame ----

void cPauseGame::PauseGame(bool pause)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        return;
    if (pause)
    {
        // An existing pause is left alone, so SetPause is not called a second time for it.
        if ((game->IsRunnerMode() || game->IsIntroRunStarted()) && !game->IsGamePaused())
            game->SetPause(true);
        // Checked apart from the game's own pause, so a visible start counter is stopped even if
        // the game was paused already.
        if (game->m_StartCounter && game->m_StartCounter->IsShowing())
            game->m_StartCounter->PauseCounter(true);
        return;
    }
    if (!game->IsRunnerMode() && !game->IsRunnerAlive())
        return;
    // A pause held by the player or the tutorial outlives the closing of a page; only one without
    // either flag is lifted here.
    if (game->IsGamePaused() && !game->m_bGamePausedByPlayer && !game->m_bGamePausedByTutorial)
        game->SetPause(false);
}

void cPauseGame::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cPauseGame>(kGameAssemblyFileName, "", "cPauseGame", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cPauseGame::PauseGame>("PauseGame")
        .Done();
}

// ---- cClosePageTimer ----

void cClosePageTimer::OnEnable()
{
    m_Timer = 0.0f;
    m_ActionTaken = false;
}

// Closes the page once per enabling. m_Timer keeps its value while the close is put off, so the
// page goes on the first Update after the game resumes.
void cClosePageTimer::Update()
{
    if (m_ActionTaken)
        return;
    m_Timer += OrvexEngine::Time::get_deltaTime();
    if (m_Timer < m_TimeTillClose)
        return;
    // An expired timer waits for the game to resume before it closes the page.
    if (cGameManager* game = cGameManager::GetInstance(); game != nullptr && game->IsGamePaused())
        return;
    if (m_Page)
        if (cUIManager* ui = cUIManager::GetInstance())
            ui->HideGroup(m_Page->GetPageGroup().Get());
    // Set even when there was no page or UI manager to act on, so the close is tried once and not
    // on every later frame.
    m_ActionTaken = true;
}

void cClosePageTimer::RegisterManagedClass()
{
    using namespace Managed;
    using C = cClosePageTimer;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cClosePageTimer", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Page", &C::m_Page)
        .Field("m_TimeTillClose", &C::m_TimeTillClose)
        .Field("m_Timer", &C::m_Timer, state)
        .Field("m_ActionTaken", &C::m_ActionTaken, state)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Done();
}

// ---- cLoadingSprite ----

void cLoadingSprite::OnEnable()
{
    ResetToDefault();
}

void cLoadingSprite::Start()
{
    ResetToDefault();
}

// Reached from both OnEnable and Start; repeating it only puts the same empty starting state back.
void cLoadingSprite::ResetToDefault()
{
    if (!m_Image)
        m_Image = GetComponent<OrvexEngine::UI::Image>();
    if (!m_Image)
        return;
    m_Image->set_type(OrvexEngine::UI::Image::Type::Filled);
    m_Image->set_fillMethod(OrvexEngine::UI::Image::FillMethod::Radial360);
    m_Image->set_fillClockwise(true);
    m_Image->set_fillAmount(0.0f);
}

// The image holds the whole animation state: its fill direction tells whether the amount is
// growing or shrinking. At a speed of 2 a fill takes half a second, and a full cycle about one.
void cLoadingSprite::Update()
{
    if (!m_Image)
        return;
    const float step = OrvexEngine::Time::get_deltaTime() * m_FillSpeed;
    float amount = m_Image->get_fillAmount();
    if (m_Image->get_fillClockwise())
    {
        amount += step;
        if (amount >= 1.0f)
        {
            // The amount is pinned to the end before the direction turns, so an overshoot from a
            // long frame is dropped. A full or an empty circle looks the same in both directions,
            // which hides the switch.
            m_Image->set_fillAmount(1.0f);
            m_Image->set_fillClockwise(false);
            return;
        }
    }
    else
    {
        amount -= step;
        if (amount <= 0.0f)
        {
            m_Image->set_fillAmount(0.0f);
            m_Image->set_fillClockwise(true);
            return;
        }
    }
    m_Image->set_fillAmount(amount);
}

void cLoadingSprite::RegisterManagedClass()
{
    using namespace Managed;
    using C = cLoadingSprite;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cLoadingSprite", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Image", &C::m_Image)
        .Field("m_FillSpeed", &C::m_FillSpeed)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::ResetToDefault>("ResetToDefault")
        .Method<&C::Update>("Update", kMethodPrivate)
        .Done();
}
