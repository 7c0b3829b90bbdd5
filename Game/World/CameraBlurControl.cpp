/*
 * Fades a camera's blur in and out with a small state machine: StartBlur and EndBlur pick a state
 * and restart one shared timer, and Update turns that timer into a linear ramp of the blur size
 * until it falls back to IDLE. Instant calls write the effect directly and leave state and timer
 * alone. The popup component below uses only the instant route and sends its requests to both the
 * camera manager and the UI manager.
 */
#include "Game/World/CameraBlurControl.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/UI/UIManager.h"
#include "Game/World/CameraManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Time.h"

void RegisterManagedClass(cCameraBlurControl::eState*)
{
    Managed::ClassBuilder<cCameraBlurControl::eState>(kGameAssemblyFileName, "", "cCameraBlurControl/eState",
                                                      nullptr,
                                                      Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void cCameraBlurControl::StartBlur(bool instant)
{
    if (m_State == BLUR_IN || !m_BlurComponent)
        return;
    m_BlurComponent->set_enabled(true);
    if (instant)
    {
        // A fade out that runs goes on and still ends with the effect off.
        m_BlurComponent->blurSize = m_BlurSizeTarget;
        return;
    }
    m_State = BLUR_IN;
    m_Timer = 0.0f;
    // A fade in that interrupts a fade out starts again from 0, not from the size reached so far.
    m_BlurComponent->blurSize = 0.0f;
}

void cCameraBlurControl::EndBlur(bool instant)
{
    if (m_State == BLUR_OUT || !m_BlurComponent)
        return;
    if (instant)
    {
        // A fade in that runs keeps raising the size of the disabled effect.
        m_BlurComponent->blurSize = 0.0f;
        m_BlurComponent->set_enabled(false);
        return;
    }
    // The effect stays enabled here, as the fade still has to be drawn; Update switches it off at
    // the end.
    m_State = BLUR_OUT;
    m_Timer = 0.0f;
}

void cCameraBlurControl::Awake()
{
    if (!m_BlurComponent)
        m_BlurComponent = GetComponent<Blur>();
    if (m_BlurComponent && m_DisabledOnStartup)
        m_BlurComponent->set_enabled(false);
}

void cCameraBlurControl::Update()
{
    if (m_State == IDLE || !m_BlurComponent)
        return;
    m_Timer += OrvexEngine::Time::get_deltaTime();
    if (m_State == BLUR_IN)
    {
        // Testing the time first also keeps a zero duration away from the division below. With a
        // target of 3 and a duration of 2 seconds, a timer of 0.5 gives 3 * 0.5 / 2 = 0.75.
        if (m_Timer >= m_TimeToReachFullBlur)
        {
            m_BlurComponent->blurSize = m_BlurSizeTarget;
            m_State = IDLE;
        }
        else
            m_BlurComponent->blurSize = m_BlurSizeTarget * m_Timer / m_TimeToReachFullBlur;
        return;
    }
    // With a target of 3 and a duration of 0.75 seconds, a timer of 0.25 gives 3 - 1/3 * 3 = 2.
    if (m_Timer >= m_TimeToRemoveBlur)
    {
        m_BlurComponent->blurSize = 0.0f;
        // Disabling makes Blur drop its snapshot, so the next blur captures a new frame.
        m_BlurComponent->set_enabled(false);
        m_State = IDLE;
    }
    else
        m_BlurComponent->blurSize = m_BlurSizeTarget - m_Timer / m_TimeToRemoveBlur * m_BlurSizeTarget;
}

void cCameraBlurControl::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCameraBlurControl;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCameraBlurControl", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_State", &C::m_State, hidden)
        .Field("m_BlurComponent", &C::m_BlurComponent, hidden)
        .Field("m_DisabledOnStartup", &C::m_DisabledOnStartup)
        .Field("m_BlurSizeTarget", &C::m_BlurSizeTarget)
        .Field("m_TimeToReachFullBlur", &C::m_TimeToReachFullBlur)
        .Field("m_TimeToRemoveBlur", &C::m_TimeToRemoveBlur)
        .Field("m_Timer", &C::m_Timer, hidden)
        .Method<&C::StartBlur>("StartBlur")
        .Method<&C::EndBlur>("EndBlur")
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Done();
}

namespace
{
// Each side is looked up and checked by itself, so a missing game manager or UI manager doesn't
// keep the other from being served.
void PopupBlurBoth(bool start)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_CameraManager)
    {
        if (start)
            game->m_CameraManager->StartBlur(true);
        else
            game->m_CameraManager->EndBlur(true);
    }
    if (cUIManager* ui = cUIManager::GetInstance())
    {
        if (start)
            ui->StartBlur(true);
        else
            ui->EndBlur(true);
    }
}
} // namespace

void cPopupBlur::StartBlur()
{
    PopupBlurBoth(true);
}

void cPopupBlur::EndBlur()
{
    PopupBlurBoth(false);
}

Managed::Enumerator cPopupBlur::TestDelay()
{
    // The coroutine is suspended here, and StartBlur runs only when it is resumed after the wait.
    co_yield OrvexEngine::WaitForSeconds::New(0.25f);
    StartBlur();
}

void cPopupBlur::RegisterManagedClass()
{
    using namespace Managed;
    using P = cPopupBlur;
    ClassBuilder<P>(kGameAssemblyFileName, "", "cPopupBlur", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&P::StartBlur>("StartBlur")
        .Method<&P::EndBlur>("EndBlur")
        .Done();
}
