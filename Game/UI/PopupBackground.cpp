/*
 * Drives a background object through four states on its Animation component. ShowBackground and
 * HideBackground accept a request only from the opposite pair of states, look up the components
 * and hand the next state to SetState, which starts the clip or switches the object off. Update
 * then waits for the clip to stop and turns showing into visible or hiding into hidden. Without an
 * Animation, or for an instant change, the in-between state is skipped.
 */
#include "Game/UI/PopupBackground.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

// The pointer only picks the overload for the enum and is not read. The slash in the name marks
// eState as nested in cPopupBackground.
void RegisterManagedClass(cPopupBackground::eState*)
{
    Managed::ClassBuilder<cPopupBackground::eState>(kGameAssemblyFileName, "", "cPopupBackground/eState", nullptr,
                                                    Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

cPopupBackground::cPopupBackground()
    : m_PlayingAnimation(Managed::StringNew("")), m_AnimationInName(Managed::StringNew("PopupBackgroundIn")),
      m_AnimationOutName(Managed::StringNew("PopupBackgroundOut"))
{
}

void cPopupBackground::Update()
{
    // A missing Animation counts as finished, so showing and hiding cannot get stuck on an object
    // without one.
    const bool animationDone = !m_Animation || !m_Animation->get_isPlaying();
    if (m_State == STATE_HIDING && animationDone)
        SetState(STATE_HIDDEN);
    else if (m_State == STATE_SHOWING && animationDone)
        SetState(STATE_VISIBLE);
}

void cPopupBackground::SetupAnimation()
{
    if (!m_Animation)
        m_Animation = GetComponent<OrvexEngine::Animation>();
    if (!m_RectTransform)
        m_RectTransform = GetComponent<OrvexEngine::RectTransform>();
}

bool cPopupBackground::ShowBackground(bool instant)
{
    // Hiding is accepted too, so a popup that opens during the fade-out turns the background
    // round. In showing or visible the call returns false and the clip is not restarted.
    if (m_State != STATE_HIDDEN && m_State != STATE_HIDING)
        return false;
    SetupAnimation();
    SetState(instant || !m_Animation ? STATE_VISIBLE : STATE_SHOWING);
    return true;
}

bool cPopupBackground::HideBackground(bool instant)
{
    if (m_State != STATE_VISIBLE && m_State != STATE_SHOWING)
        return false;
    SetupAnimation();
    SetState(instant || !m_Animation ? STATE_HIDDEN : STATE_HIDING);
    return true;
}

void cPopupBackground::RecoverFromError()
{
    if ((m_State == STATE_HIDDEN || m_State == STATE_HIDING) && get_gameObject()->get_activeSelf())
    {
        m_State = STATE_HIDDEN;
        get_gameObject()->SetActive(false);
    }
}

void cPopupBackground::SetState(eState state)
{
    // Stored before the switch because an empty clip name calls SetState again: with no out clip,
    // hiding is stored first, the inner call replaces it with hidden and switches the object off,
    // and the outer call just breaks. Storing it afterwards would bring hiding back.
    m_State = state;
    switch (state)
    {
    case STATE_HIDING:
        m_PlayingAnimation = m_AnimationOutName;
        if (Managed::IsNullOrEmpty(m_PlayingAnimation))
            SetState(STATE_HIDDEN);
        else if (m_Animation)
            m_Animation->Play(m_PlayingAnimation);
        break;
    case STATE_SHOWING:
        m_PlayingAnimation = m_AnimationInName;
        if (Managed::IsNullOrEmpty(m_PlayingAnimation))
            SetState(STATE_VISIBLE);
        else if (m_Animation)
            m_Animation->Play(m_PlayingAnimation);
        break;
    case STATE_HIDDEN:
        get_gameObject()->SetActive(false);
        break;
    case STATE_VISIBLE:
        break;
    }
}

void cPopupBackground::RegisterManagedClass()
{
    using namespace Managed;
    using B = cPopupBackground;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassOf<eState>();
    ClassBuilder<B>(kGameAssemblyFileName, "", "cPopupBackground", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_State", &B::m_State, state)
        .Field("m_Animation", &B::m_Animation, state)
        .Field("m_RectTransform", &B::m_RectTransform, state)
        .Field("m_PlayingAnimation", &B::m_PlayingAnimation, state)
        .Field("m_AnimationInName", &B::m_AnimationInName)
        .Field("m_AnimationOutName", &B::m_AnimationOutName)
        .Method<&B::Update>("Update", kMethodPrivate)
        .Method<&B::SetupAnimation>("SetupAnimation")
        .Method<&B::ShowBackground>("ShowBackground")
        .Method<&B::HideBackground>("HideBackground")
        .Method<&B::RecoverFromError>("RecoverFromError")
        .Method<&B::SetState>("SetState")
        .Method<&B::IsHidden>("IsHidden")
        .Method<&B::IsVisible>("IsVisible")
        .Method<&B::IsBecommingVisible>("IsBecommingVisible")
        .Method<&B::IsBecomingHidden>("IsBecomingHidden")
        .Method<&B::IsVisibleOrBecomingVisible>("IsVisibleOrBecomingVisible")
        .Method<&B::IsHidingOrBecomingHidden>("IsHidingOrBecomingHidden")
        .Done();
}
