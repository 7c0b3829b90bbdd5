#pragma once
// cPopupBase: what every popup of the game is made of. It owns the popup's open/close life cycle
// (inactive, showing, shown, closing) on the legacy Animation of its object, raises its scene
// events, plays the transition sound, tells the popup manager when its close has finished and
// turns the device back key into a tap on its close button.
//
// The popup's virtual operations are managed virtual methods, so a popup class written as a script
// (or in C++ and registered) overrides them by name: register a method under the operation's name
// with kPopupVirtual; its body may run the base behaviour through the protected ...Slot member.
// The public members of the same names dispatch on the object's runtime class. SetupPopup is
// abstract: every popup class implements it.

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
struct ClassRecord;
} // namespace Managed

namespace OrvexEngine
{
struct Animation;
namespace Events
{
struct OrvexEvent;
}
namespace UI
{
struct Button;
}
} // namespace OrvexEngine

enum ePopupState : int32_t
{
    POPUP_INACTIVE = 0,
    POPUP_SHOWING = 1,
    POPUP_SHOWN = 2,
    POPUP_CLOSING = 3,
};
void RegisterManagedClass(ePopupState*);

struct cPopupBase : OrvexEngine::MonoBehaviour
{
    // The method flags of an override of a popup operation (public, virtual).
    static const uint16_t kPopupVirtual;

    // Run-time state.
    ePopupState m_PopupState = POPUP_INACTIVE;
    // Set in the scene.
    Managed::StringObject* m_Title;       // ""
    bool m_ShowOverOtherPopups = false;
    bool m_AllowMultipleQueueItems = true;
    // Looked up on the popup's own object when not set.
    OrvexEngine::Ref<OrvexEngine::Animation> m_Animation;
    Managed::StringObject* m_OpenAnimationName;  // "PopupIn"
    Managed::StringObject* m_CloseAnimationName; // "PopupOut"
    OrvexEngine::Ref<OrvexEngine::UI::Button> m_CloseButton;
    OrvexEngine::Events::OrvexEvent* m_OnPopupOpen;
    OrvexEngine::Events::OrvexEvent* m_OnPopupClose;
    // Which popup operations the object's class keeps from this base, found on the first call
    // (a class never changes): the manager asks some every frame.
    int32_t m_BaseSlots = 0;
    bool m_BaseSlotsKnown = false;

    cPopupBase();

    // The popup operations, dispatched on the runtime class.
    void UpdatePopup();
    bool SetupPopup();
    bool IsPopupActive();
    void UpdateContents();
    bool ShowOverOtherPopups();
    bool AllowMultipleVersionsOfPopupInQueue();
    // True when it opened; false refuses (the manager keeps the popup queued).
    bool OpenPopup(bool immediate);
    void ClosePopup(bool immediate);
    void Cleanup();
    void BackButtonPressed();

    void Start();
    void SetupAnimation();
    void Update();
    void OnDisable();
    ePopupState GetPopupState() const { return m_PopupState; }

    // The registered class, for popup classes that derive from it.
    static Managed::ClassRecord* Class();
    static void RegisterManagedClass();

protected:
    // The base bodies of the popup operations.
    void UpdatePopupSlot() {}
    bool IsPopupActiveSlot();
    void UpdateContentsSlot() {}
    bool ShowOverOtherPopupsSlot() { return m_ShowOverOtherPopups; }
    bool AllowMultipleVersionsOfPopupInQueueSlot() { return m_AllowMultipleQueueItems; }
    bool OpenPopupSlot(bool immediate);
    void ClosePopupSlot(bool immediate);
    void CleanupSlot() {}
    void BackButtonPressedSlot();

private:
    // The transition sound through the game manager's audio manager, when both exist.
    static void PlayTransitionSound();
};
