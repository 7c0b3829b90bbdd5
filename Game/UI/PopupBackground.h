#pragma once
// cPopupBackground: the dimmed full-screen layer the popup manager shows under the popups. It
// fades in and out on the legacy Animation of its object (hidden, hiding, visible, showing) and is
// switched off exactly when hidden.

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

namespace OrvexEngine
{
struct Animation;
struct RectTransform;
} // namespace OrvexEngine

struct cPopupBackground : OrvexEngine::MonoBehaviour
{
    enum eState : int32_t
    {
        STATE_HIDDEN = 0,
        STATE_HIDING = 1,
        STATE_VISIBLE = 2,
        STATE_SHOWING = 3,
    };

    // Run-time state.
    eState m_State = STATE_HIDDEN;
    // Looked up on the own object when not set.
    OrvexEngine::Ref<OrvexEngine::Animation> m_Animation;
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_RectTransform;
    Managed::StringObject* m_PlayingAnimation; // the clip last started, ""
    // Set in the scene.
    Managed::StringObject* m_AnimationInName;  // "PopupBackgroundIn"
    Managed::StringObject* m_AnimationOutName; // "PopupBackgroundOut"

    cPopupBackground();

    void Update();
    void SetupAnimation();
    // From hidden or hiding only (else false); the caller switches the object on first.
    bool ShowBackground(bool instant);
    // From visible or showing only (else false).
    bool HideBackground(bool instant);
    // Switches off a background left active while hidden or hiding.
    void RecoverFromError();
    void SetState(eState state);

    bool IsHidden() const { return m_State == STATE_HIDDEN; }
    bool IsVisible() const { return m_State == STATE_VISIBLE; }
    bool IsBecommingVisible() const { return m_State == STATE_SHOWING; }
    bool IsBecomingHidden() const { return m_State == STATE_HIDING; }
    bool IsVisibleOrBecomingVisible() const { return IsVisible() || IsBecommingVisible(); }
    bool IsHidingOrBecomingHidden() const { return IsHidden() || IsBecomingHidden(); }

    static void RegisterManagedClass();
};
void RegisterManagedClass(cPopupBackground::eState*);
