/*
 * Runs the countdown as a small state machine: StartCounter picks the first step and schedules
 * CountDown, and a CountDown tick carries out the current step, then moves m_StartCounterState on
 * by one. Steps with a picture go through ShowImage, which shows the page, starts that image's
 * FadeIn and plays a sound; from there the image animates itself in its own Update. The last two
 * steps unpause a resumed game, then hide the page and stop the ticks. PauseCounter and
 * CancelCounter work on the same step field.
 */
#include "Game/Run/StartCounter.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/TutorialManager.h"
#include "Game/UI/UIManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <algorithm>
#include <string>

using OrvexEngine::Ref;

namespace
{
constexpr const char* kStartCounterPage = "ingame_321GO_Page";
constexpr int32_t kStartCounterImageCount = 4;

Managed::StringObject* StartCounterPageName()
{
    return Managed::StringNew(kStartCounterPage);
}
} // namespace

// The pointer is never read; its type alone selects this overload.
void RegisterManagedClass(e321GO*)
{
    Managed::ClassBuilder<e321GO>(kGameAssemblyFileName, "", "e321GO").Done();
}

void RegisterManagedClass(cStartCounterImageScale::eImage*)
{
    Managed::ClassBuilder<cStartCounterImageScale::eImage>(kGameAssemblyFileName, "", "cStartCounterImageScale/eImage",
                                                           nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// cStartCounterImageScale

void cStartCounterImageScale::FadeIn()
{
    // Copies the whole colour, so red, green and blue are reset too; Apply changes only the alpha
    // afterwards.
    m_NewColor = COLOR_TRANSPARENT;
    m_bFadeIn = true;
    // The timer runs from 1 down to 0 in both fades: here the alpha is 1 minus the timer, in
    // FadeOut it is the timer itself.
    m_fFadeTimer = 1.0f;
    Apply(0.0f, 6.0f);
}

void cStartCounterImageScale::FadeOut()
{
    // Only flags and timer are set; the picture first changes in the next Update.
    m_bFadeOut = true;
    m_bFadeIn = false;
    m_fFadeTimer = 1.0f;
}

void cStartCounterImageScale::Disable()
{
    m_NewColor = COLOR_TRANSPARENT;
    m_bFadeOut = false;
    m_bFadeIn = false;
    // A digit cut short must not stay on screen.
    if (m_pImage)
        m_pImage->set_color(m_NewColor);
}

void cStartCounterImageScale::Apply(float alpha, float scale)
{
    m_NewColor.a = alpha;
    m_NewScale = OrvexEngine::Vector3{scale, scale, scale};
    m_pImage->set_color(m_NewColor);
    // The image's rect transform is its transform.
    m_pImage->get_transform()->set_localScale(m_NewScale);
}

void cStartCounterImageScale::Update()
{
    // At 0.05 s per frame the step is 5 * 0.05 = 0.25, so a fade takes four frames.
    const float step = kFadeSpeed * OrvexEngine::Time::get_deltaTime();
    // At most one phase advances per frame, in this order of precedence: fade-out, fade-in, hold.
    if (m_bFadeOut)
    {
        m_fFadeTimer = std::max(m_fFadeTimer - step, 0.0f);
        // With the timer at 0.5 the alpha is 0.5 and the scale 1 + 2 * 0.5 = 2.
        Apply(m_fFadeTimer, 1.0f + 2.0f * (1.0f - m_fFadeTimer));
        if (m_fFadeTimer <= 0.0f)
            Disable();
    }
    else if (m_bFadeIn)
    {
        m_fFadeTimer = std::max(m_fFadeTimer - step, 0.0f);
        // With the timer at 0.75 the alpha is 0.25 and the scale 1 + 5 * 0.75 = 4.75; at 0 the
        // image is opaque at its normal size.
        Apply(1.0f - m_fFadeTimer, 1.0f + 5.0f * m_fFadeTimer);
        if (m_fFadeTimer <= 0.0f)
        {
            m_bFadeIn = false;
            m_fDelay = kHoldTime;
        }
    }
    else if (m_fDelay > 0.0f)
    {
        // The hold counts plain seconds, not fade units. A digit lives 0.2 + 0.2 + 0.2 = 0.6 s,
        // longer than the 0.4 s tick, so it is still fading out while the next one fades in.
        m_fDelay -= OrvexEngine::Time::get_deltaTime();
        if (m_fDelay <= 0.0f)
        {
            m_fDelay = 0.0f;
            FadeOut();
        }
    }
}

void cStartCounterImageScale::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStartCounterImageScale;
    // Marks the animation state as run-time only; the image type and image reference are
    // registered without these flags.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cStartCounterImageScale", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ImageType", &C::m_ImageType)
        .Field("m_pImage", &C::m_pImage)
        .Field("m_NewColor", &C::m_NewColor, state)
        .Field("COLOR_TRANSPARENT", &C::COLOR_TRANSPARENT, state)
        .Field("m_NewScale", &C::m_NewScale, state)
        .Field("m_bFadeOut", &C::m_bFadeOut, state)
        .Field("m_bFadeIn", &C::m_bFadeIn, state)
        .Field("m_fFadeTimer", &C::m_fFadeTimer, state)
        .Field("m_fDelay", &C::m_fDelay, state)
        .Method<&C::FadeIn>("FadeIn")
        .Method<&C::FadeOut>("FadeOut")
        .Method<&C::Disable>("Disable")
        .Method<&C::Update>("Update", kMethodPrivate)
        .Done();
}

// cStartCounter

cStartCounter::cStartCounter()
    : m_pImage(static_cast<Managed::Array<cStartCounterImageScale*>*>(
          Managed::ArrayNew(Managed::ClassOf<cStartCounterImageScale>(), kStartCounterImageCount)))
{
}

void cStartCounter::Start()
{
    if (cGameManager* game = cGameManager::GetInstance())
        game->m_StartCounter = this;
}

void cStartCounter::StartCounter(bool bGamePaused, bool gameStart)
{
    RunCallLogAdd(std::string("cStartCounter.StartCounter ") + (bGamePaused ? "true" : "false") + " " +
                  (gameStart ? "true" : "false"));
    cGameManager& game = *Ref<cGameManager>(cGameManager::GetInstance());
    // A tutorial prompt keeps its own pause.
    if (Ref<cTutorialManager> tutorial = game.m_TutorialManager;
        tutorial && tutorial->m_bTutorialEnabled && game.m_bGamePausedByTutorial)
        return;
    // Drops a pause left from an earlier count; otherwise every tick would return at once in
    // CountDown.
    m_CounterPausedState = e321GO::OFF;
    m_bGamePaused = bGamePaused;
    if (bGamePaused)
    {
        // On a resume "3" comes at 0.5 s, "2" at 0.9, "1" at 1.3 and "GO" at 1.7; the game is
        // unpaused at 2.1 and the page hidden at 2.5.
        m_StartCounterState = e321GO::THREE;
        m_fStartCounterTimer = kResumeDelay;
    }
    else if (gameStart)
    {
        // The tick at 0.8 s only steps past DELAYED_START, so "3" appears at 1.2 s.
        m_StartCounterState = e321GO::DELAYED_START;
        m_fStartCounterTimer = kGameStartDelay;
    }
    // Ends a schedule that is still running; two at once would advance the step twice per
    // interval.
    CancelInvoke();
    InvokeRepeating(Managed::StringNew("CountDown"), m_fStartCounterTimer, kTickInterval);
}

void cStartCounter::ShowImage(int32_t index, bool go)
{
    Ref<cUIManager>(cUIManager::GetInstance())->TryShowPage(StartCounterPageName(), false);
    if (m_pImage == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    // CountDown passes 0 to 3, so the array needs four entries; a shorter one raises here instead
    // of being read past its end.
    if (index >= m_pImage->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    Ref<cStartCounterImageScale> image = (*m_pImage)[index];
    // The object must be active before the fade starts, because Update does not run on an inactive
    // one.
    image->get_gameObject()->SetActive(true);
    image->FadeIn();
    cGameManager& game = *Ref<cGameManager>(cGameManager::GetInstance());
    Ref<cAudioManager>(game.m_AudioManager)->TryPlaySound(go ? COUNTER_GO : COUNTER_TICK, cAudioManager::kNoDelay, true);
}

void cStartCounter::CountDown()
{
    if (m_CounterPausedState != e321GO::OFF)
        return;
    cGameManager& game = *Ref<cGameManager>(cGameManager::GetInstance());
    // The tick is skipped without using up the step, so the count goes on from the same digit once
    // the advertisement is gone.
    if (game.IsAdShowing())
        return;
    switch (m_StartCounterState)
    {
    case e321GO::DELAYED_START: break;
    case e321GO::THREE: ShowImage(0, false); break;
    case e321GO::TWO: ShowImage(1, false); break;
    case e321GO::ONE: ShowImage(2, false); break;
    case e321GO::GO: ShowImage(3, true); break;
    case e321GO::IDLE:
        // Only a resumed game is unpaused here; for a run start this step is just one more
        // interval before the page goes.
        if (m_bGamePaused)
        {
            game.SetPause(false);
            m_bGamePaused = false;
        }
        break;
    case e321GO::OFF:
        Ref<cUIManager>(cUIManager::GetInstance())->HidePage(StartCounterPageName(), false);
        // Returning before the increment keeps the step at OFF, the last enumerator.
        CancelInvoke();
        return;
    }
    // Relies on the enumerators being consecutive and in display order: THREE (1) becomes TWO (2),
    // IDLE (5) becomes OFF (6).
    m_StartCounterState = static_cast<e321GO>(static_cast<int32_t>(m_StartCounterState) + 1);
}

void cStartCounter::CancelCounter()
{
    RunCallLogAdd("cStartCounter.CancelCounter");
    cUIManager& ui = *Ref<cUIManager>(cUIManager::GetInstance());
    Managed::StringObject* page = StartCounterPageName();
    if (ui.IsPageVisibleOrBecomingVisible(page))
        ui.HidePage(page, false);
    m_StartCounterState = e321GO::OFF;
    m_fStartCounterTimer = 0.0f;
    // Tested before the flag is cleared below, so a pause is lifted only if this count was to lift
    // it.
    if (m_bGamePaused)
        Ref<cGameManager>(cGameManager::GetInstance())->SetPause(false);
    m_bGamePaused = false;
    // Empty slots and inactive images are passed over, since only an active image can be showing a
    // digit.
    if (m_pImage != nullptr)
        for (int32_t i = 0; i < m_pImage->m_Length; ++i)
            if (Ref<cStartCounterImageScale> image = (*m_pImage)[i]; image && image->get_gameObject()->get_activeSelf())
                image->Disable();
    CancelInvoke();
}

void cStartCounter::PauseCounter(bool bPaused)
{
    if (bPaused)
    {
        // The saved step doubles as the paused flag: anything but OFF makes CountDown return. The
        // repeating invocation itself keeps running, so no new schedule is needed to resume.
        m_CounterPausedState = m_StartCounterState;
        m_StartCounterState = e321GO::IDLE;
    }
    else
    {
        // Expects an earlier call with true, because the step is taken from the saved one. Paused
        // before "2", the count shows "2" on the next tick that acts.
        m_StartCounterState = m_CounterPausedState;
        m_CounterPausedState = e321GO::OFF;
    }
}

void cStartCounter::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStartCounter;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cStartCounter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CounterPausedState", &C::m_CounterPausedState, state)
        .Field("m_StartCounterState", &C::m_StartCounterState, state)
        .Field("m_fStartCounterTimer", &C::m_fStartCounterTimer, state)
        .Field("m_bGamePaused", &C::m_bGamePaused, state)
        .Field("m_pImage", &C::m_pImage)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::StartCounter>("StartCounter")
        .Method<&C::CancelCounter>("CancelCounter")
        .Method<&C::PauseCounter>("PauseCounter")
        .Method<&C::IsPaused>("IsPaused")
        .Method<&C::IsShowing>("IsShowing")
        .Method<&C::CountDown>("CountDown")
        .Done();
}
