/*
 * Runs one screen as a four-state machine. ShowPage and HidePage check the current state and
 * choose the next one, SetState does the work of entering it, and Update moves a showing or hiding
 * page to its end state once its clip has stopped. RegisterPageGroup must come before the first
 * show, since it supplies the group that names the clips and the position and size that SetState
 * restores.
 */
#include "Game/UI/UIPage.h"

#include "Game/GameClasses.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPageGroup.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"

using OrvexEngine::Ref;

cStaticEvent<Managed::StringObject*> cUIPage::OnPageEnterAction;
cStaticEvent<Managed::StringObject*> cUIPage::OnPageExitAction;
cStaticEvent<Managed::StringObject*> cUIPage::OnPageShow;
cStaticEvent<Managed::StringObject*> cUIPage::OnPageHide;
cStaticEvent<> cUIPage::OnPageClosedViaBackButton;

void RegisterManagedClass(ePageState*)
{
    Managed::ClassBuilder<ePageState>(kGameAssemblyFileName, "", "ePageState").Done();
}

// SetState invokes the four events without a null check, so each gets an object here even before
// the scene supplies its own.
cUIPage::cUIPage()
    : m_OnPageEnterStart(OrvexEngine::Events::OrvexEvent::New()),
      m_OnPageEnterFinished(OrvexEngine::Events::OrvexEvent::New()),
      m_OnPageExitStart(OrvexEngine::Events::OrvexEvent::New()),
      m_OnPageExitFinished(OrvexEngine::Events::OrvexEvent::New()), m_PlayingAnimation(Managed::StringNew("")),
      m_PageName(Managed::StringNew(""))
{
}

void cUIPage::Start()
{
    // The group files the page under the same object name, so the name in the events matches the
    // one used for lookups.
    m_PageName = get_gameObject()->get_name();
    if (m_TryAndHideCanvas)
        m_Canvas = GetComponent<OrvexEngine::Canvas>();
}

// Ends the timed states by polling. With no Animation component the clip counts as done, so such a
// page cannot stay stuck in showing or hiding.
void cUIPage::Update()
{
    // A frozen clip still counts as playing, so the delay holds the page in showing.
    const bool animationDone = !m_Animation || !m_Animation->get_isPlaying();
    if (m_State == PAGE_STATE_HIDING && animationDone)
        SetState(PAGE_STATE_HIDDEN);
    else if (m_State == PAGE_STATE_SHOWING && animationDone)
        SetState(PAGE_STATE_VISIBLE);
}

// Only a fully hidden page can be shown: one still playing its out-clip refuses, and the caller
// has to ask again after Update has brought it to hidden.
bool cUIPage::ShowPage(bool instant)
{
    if (m_State != PAGE_STATE_HIDDEN)
        return false;
    // Must run before the next line, which reads m_Animation to decide whether there is anything
    // to wait for.
    SetupAnimation();
    SetState(instant || !m_Animation ? PAGE_STATE_VISIBLE : PAGE_STATE_SHOWING);
    // Raised after the state work. In an instant show the page is already visible here, so
    // OnPageEnterAction has gone out before OnPageShow.
    OnPageShow.Raise(GetPageName());
    return true;
}

// Without force a page still showing refuses to hide. With force even a hidden page goes through
// again and repeats its exit events.
bool cUIPage::HidePage(bool instant, bool force)
{
    if (m_State != PAGE_STATE_VISIBLE && !force)
        return false;
    SetupAnimation();
    SetState(instant || !m_Animation ? PAGE_STATE_HIDDEN : PAGE_STATE_HIDING);
    OnPageHide.Raise(GetPageName());
    return true;
}

void cUIPage::ForceHide()
{
    // Both the state and the object are checked: a page marked hidden whose object is still on
    // passes this test and is switched off below.
    if ((m_State == PAGE_STATE_HIDDEN || m_State == PAGE_STATE_HIDING) && !get_gameObject()->get_activeSelf())
        return;
    SetState(PAGE_STATE_HIDDEN);
    OnPageHide.Raise(GetPageName());
}

// The events name the page through GetPageName: a page shown for the first time is switched on by
// its group in the same call, before its own Start has taken the name.
void cUIPage::SetState(ePageState state)
{
    // Stored before the work, so handlers called below already read the new state. It also lets a
    // nested SetState have the last word: hiding without a clip name ends as hidden.
    m_State = state;
    switch (state)
    {
    case PAGE_STATE_HIDDEN:
        // Invoked while the page's content is still on. The static exit event follows after it has
        // been switched off.
        m_OnPageExitFinished->Invoke();
        ActivatePage(false);
        OnPageExitAction.Raise(GetPageName());
        break;
    case PAGE_STATE_HIDING:
        // No group, or a group without an out-clip name, means there is nothing to play, and the
        // page is hidden within this same call.
        m_PlayingAnimation = m_PageGroup ? m_PageGroup->GetAnimationOutName() : nullptr;
        if (Managed::IsNullOrEmpty(m_PlayingAnimation))
            SetState(PAGE_STATE_HIDDEN);
        else if (m_Animation)
            m_Animation->Play(m_PlayingAnimation);
        m_OnPageExitStart->Invoke();
        break;
    case PAGE_STATE_VISIBLE:
        // Undo whatever the in-clip left of the page's place and size. The place is kept in the
        // parent's space: a camera canvas moves with its camera, and a world position taken at
        // registration would put the page where the camera was then.
        get_transform()->set_localPosition(m_OriginalPosition);
        if (m_RectTransform)
            m_RectTransform->set_sizeDelta(m_OriginalSizeDelta);
        m_OnPageEnterFinished->Invoke();
        OnPageEnterAction.Raise(GetPageName());
        break;
    case PAGE_STATE_SHOWING:
        m_PlayingAnimation = m_PageGroup ? m_PageGroup->GetAnimationInName() : nullptr;
        if (Managed::IsNullOrEmpty(m_PlayingAnimation))
            SetState(PAGE_STATE_VISIBLE);
        else if (m_Animation)
        {
            // Held on its first frame until PlayAnimationNextFrame gives the speed back. A clip the
            // component does not hold has no state: it is not played, and Update finds it done.
            if (OrvexEngine::AnimationState* clip = m_Animation->get_Item(m_PlayingAnimation))
            {
                // The speed has to be read before it is set to zero, or PlayAnimationNextFrame
                // would have nothing to give back.
                m_AnimationSpeed = clip->get_speed();
                clip->set_speed(0.0f);
            }
            m_Animation->Play(m_PlayingAnimation);
            StartCoroutine(PlayAnimationNextFrame(m_PlayingAnimation));
        }
        m_OnPageEnterStart->Invoke();
        break;
    }
}

// Called from the group's Start, before the group has shown the page, so the values taken here are
// the layout's own and not a pose left by a clip.
void cUIPage::RegisterPageGroup(cUIPageGroup* pageGroup)
{
    m_PageGroup = pageGroup;
    m_RectTransform = GetComponent<OrvexEngine::RectTransform>();
    m_OriginalPosition = get_transform()->get_localPosition();
    if (m_RectTransform)
        m_OriginalSizeDelta = m_RectTransform->get_sizeDelta();
}

// Fetches the name on first use and keeps it. Renaming the object later does not change what the
// events report.
Managed::StringObject* cUIPage::GetPageName()
{
    if (Managed::IsNullOrEmpty(m_PageName))
        m_PageName = get_gameObject()->get_name();
    return m_PageName;
}

// Looks the component up once and keeps it; while none is found, each show or hide looks again.
void cUIPage::SetupAnimation()
{
    if (!m_Animation)
        m_Animation = GetComponent<OrvexEngine::Animation>();
}

void cUIPage::ActivatePage(bool status)
{
    // m_Canvas is filled in Start, so until then even a page with the flag set is switched through
    // its object. Afterwards the object stays on, and Update keeps running while the page is
    // hidden.
    if (m_TryAndHideCanvas && m_Canvas)
    {
        if (Ref<OrvexEngine::Renderer> renderer = m_Canvas->GetComponent<OrvexEngine::Renderer>())
            renderer->set_enabled(status);
        return;
    }
    get_gameObject()->SetActive(status);
}

// Hides whichever group the manager holds as current; the page's own m_PageGroup is not consulted.
void cUIPage::CloseGroup()
{
    if (cUIManager* manager = cUIManager::GetInstance())
        manager->HideCurrentGroup();
}

void cUIPage::CloseGroupViaBackButton()
{
    CloseGroup();
    // Raised after the close request, and also when there was no manager to carry it out.
    OnPageClosedViaBackButton.Raise();
}

Managed::Enumerator cUIPage::PlayAnimationNextFrame(Managed::StringObject* animationName)
{
    // With the default count of 1 the clip is held for one yield; with 0 or less the loop is
    // skipped and the speed is restored without waiting.
    for (int32_t frame = 0; frame < m_DelayAnimationFrameCount; ++frame)
        co_yield nullptr;
    // Component and clip are looked up again, because either may have gone during the wait.
    if (m_Animation)
        if (OrvexEngine::AnimationState* clip = m_Animation->get_Item(animationName))
            clip->set_speed(m_AnimationSpeed);
}

Managed::Enumerator cUIPage::ChangeStateNextFrame(ePageState pageState)
{
    co_yield nullptr;
    SetState(pageState);
}

void cUIPage::RegisterManagedClass()
{
    using namespace Managed;
    using P = cUIPage;
    // Marks run-time fields as private and not serialized; those registered without it are the
    // ones set in the scene.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassOf<OrvexEngine::Events::OrvexEvent>();
    ClassBuilder<P>(kGameAssemblyFileName, "", "cUIPage", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_PageGroup", &P::m_PageGroup, state)
        .Field("m_Animation", &P::m_Animation, state)
        .Field("m_State", &P::m_State, state)
        .Field("m_PlayingAnimation", &P::m_PlayingAnimation, state)
        .Field("m_AnimationSpeed", &P::m_AnimationSpeed, state)
        .Field("m_RectTransform", &P::m_RectTransform, state)
        .Field("m_OriginalPosition", &P::m_OriginalPosition, state)
        .Field("m_OriginalSizeDelta", &P::m_OriginalSizeDelta, state)
        .Field("m_TryAndHideCanvas", &P::m_TryAndHideCanvas)
        .Field("m_Canvas", &P::m_Canvas, state)
        .Field("m_PageName", &P::m_PageName, state)
        .Field("m_DelayAnimationFrameCount", &P::m_DelayAnimationFrameCount)
        .Field("m_OnPageEnterStart", &P::m_OnPageEnterStart)
        .Field("m_OnPageEnterFinished", &P::m_OnPageEnterFinished)
        .Field("m_OnPageExitStart", &P::m_OnPageExitStart)
        .Field("m_OnPageExitFinished", &P::m_OnPageExitFinished)
        .Method<&P::Start>("Start", kMethodPrivate)
        .Method<&P::Update>("Update", kMethodPrivate)
        .Method<&P::ShowPage>("ShowPage")
        .Method<&P::HidePage>("HidePage")
        .Method<&P::ForceHide>("ForceHide")
        .Method<&P::SetState>("SetState")
        .Method<&P::RegisterPageGroup>("RegisterPageGroup")
        .Method<&P::GetPageName>("GetPageName")
        .Method<&P::SetupAnimation>("SetupAnimation")
        .Method<&P::ActivatePage>("ActivatePage")
        .Method<&P::CloseGroup>("CloseGroup")
        .Method<&P::CloseGroupViaBackButton>("CloseGroupViaBackButton")
        .Method<&P::IsPageHidden>("IsPageHidden")
        .Method<&P::IsPageVisible>("IsPageVisible")
        .Method<&P::IsPageBecommingVisible>("IsPageBecommingVisible")
        .Method<&P::IsPageBecomingHidden>("IsPageBecomingHidden")
        .Method<&P::IsPageVisibleOrBecomingVisible>("IsPageVisibleOrBecomingVisible")
        .Method<&P::IsPageHidingOrBecomingHidden>("IsPageHidingOrBecomingHidden")
        .Done();
}
