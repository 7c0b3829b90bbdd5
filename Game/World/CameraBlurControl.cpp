#include "Game/World/CameraBlurControl.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void RegisterManagedClass(cCameraBlurControl::eState*)
{
    Managed::ClassBuilder<cCameraBlurControl::eState>(kGameAssemblyFileName, "", "cCameraBlurControl/eState", nullptr,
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
    m_State = BLUR_OUT;
    m_Timer = 0.0f;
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
        .Done();
}
