#pragma once
// cUIPage: one screen of the UI, a panel under a canvas. It runs its own life cycle (hidden,
// showing, visible, hiding) on the legacy Animation of its object with the clips its group names,
// holds the in-clip on its first frame for m_DelayAnimationFrameCount frames, takes back its
// registered position and size when it becomes visible and switches itself off when hidden. Each
// transition is reported through the page's scene-wired events and the class's static events.

#include "Game/StaticEvent.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

namespace OrvexEngine
{
struct Animation;
struct Canvas;
struct RectTransform;
namespace Events
{
struct OrvexEvent;
}
} // namespace OrvexEngine

struct cUIPageGroup;

enum ePageState : int32_t
{
    PAGE_STATE_HIDDEN = 0,
    PAGE_STATE_HIDING = 1,
    PAGE_STATE_VISIBLE = 2,
    PAGE_STATE_SHOWING = 3,
};
void RegisterManagedClass(ePageState*);

struct cUIPage : OrvexEngine::MonoBehaviour
{
    // Set in the scene.
    bool m_TryAndHideCanvas = false;
    int32_t m_DelayAnimationFrameCount = 1;
    OrvexEngine::Events::OrvexEvent* m_OnPageEnterStart;
    OrvexEngine::Events::OrvexEvent* m_OnPageEnterFinished;
    OrvexEngine::Events::OrvexEvent* m_OnPageExitStart;
    OrvexEngine::Events::OrvexEvent* m_OnPageExitFinished;

    // Run-time state.
    OrvexEngine::Ref<cUIPageGroup> m_PageGroup;
    OrvexEngine::Ref<OrvexEngine::Animation> m_Animation;
    ePageState m_State = PAGE_STATE_HIDDEN;
    Managed::StringObject* m_PlayingAnimation;
    float m_AnimationSpeed = 0.0f;
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_RectTransform;
    OrvexEngine::Vector3 m_OriginalPosition{}; // in the parent's space
    OrvexEngine::Vector2 m_OriginalSizeDelta{};
    OrvexEngine::Ref<OrvexEngine::Canvas> m_Canvas;
    Managed::StringObject* m_PageName;

    // Raised with the page name (OnPageClosedViaBackButton without); no handlers to begin with.
    static cStaticEvent<Managed::StringObject*> OnPageEnterAction; // became visible
    static cStaticEvent<Managed::StringObject*> OnPageExitAction;  // became hidden
    static cStaticEvent<Managed::StringObject*> OnPageShow;        // ShowPage started showing
    static cStaticEvent<Managed::StringObject*> OnPageHide;        // HidePage or ForceHide started hiding
    static cStaticEvent<> OnPageClosedViaBackButton;

    cUIPage();

    void Start();
    void Update();

    // Starts showing a hidden page; false (and nothing done) in any other state.
    bool ShowPage(bool instant);
    // Starts hiding a visible page (any page with force); false otherwise.
    bool HidePage(bool instant, bool force);
    // Hidden at once; nothing when already hidden or hiding with the object off.
    void ForceHide();
    void SetState(ePageState state);
    // Stores the group and takes the rectangle, world position and size delta to return to.
    void RegisterPageGroup(cUIPageGroup* pageGroup);
    Managed::StringObject* GetPageName();
    OrvexEngine::Ref<cUIPageGroup> GetPageGroup() const { return m_PageGroup; }
    void SetupAnimation();
    // The page's content on or off: the renderer on the page's canvas object with
    // m_TryAndHideCanvas, else the page object.
    void ActivatePage(bool status);
    void CloseGroup();
    void CloseGroupViaBackButton();
    Managed::Enumerator PlayAnimationNextFrame(Managed::StringObject* animationName);
    Managed::Enumerator ChangeStateNextFrame(ePageState pageState);

    ePageState GetState() const { return m_State; }
    bool IsPageHidden() const { return m_State == PAGE_STATE_HIDDEN; }
    bool IsPageVisible() const { return m_State == PAGE_STATE_VISIBLE; }
    bool IsPageBecommingVisible() const { return m_State == PAGE_STATE_SHOWING; }
    bool IsPageBecomingHidden() const { return m_State == PAGE_STATE_HIDING; }
    bool IsPageVisibleOrBecomingVisible() const { return IsPageVisible() || IsPageBecommingVisible(); }
    bool IsPageHidingOrBecomingHidden() const { return IsPageHidden() || IsPageBecomingHidden(); }

    static void RegisterManagedClass();
};
