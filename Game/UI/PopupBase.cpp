/*
 * Runs a popup's open and close cycle and sends its overridable operations to the right body. The
 * public operations, SetupPopup aside, ask PopupKeepsBaseSlot whether the runtime class still has
 * the base method; if so the Slot body runs directly, otherwise the managed override is invoked
 * through s_PopupSlots. OpenPopupSlot and ClosePopupSlot start a clip and set m_PopupState, and
 * Update finishes the transition once that clip is no longer playing. A finished close takes the
 * popup off the manager's active list before its object is switched off.
 */
#include "Game/UI/PopupBase.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

const uint16_t cPopupBase::kPopupVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

namespace
{
// The values index s_PopupSlots and kPopupSlotNames and are also bit positions in m_BaseSlots, so
// the list has to fit the bits of an int32_t.
enum PopupSlot
{
    kPopupSlotUpdatePopup,
    kPopupSlotSetupPopup,
    kPopupSlotIsPopupActive,
    kPopupSlotUpdateContents,
    kPopupSlotShowOverOtherPopups,
    kPopupSlotAllowMultiple,
    kPopupSlotOpenPopup,
    kPopupSlotClosePopup,
    kPopupSlotCleanup,
    kPopupSlotBackButtonPressed,
    kPopupSlotCount,
};
// Must stay in the order of PopupSlot, since registration and lookup both go through
// kPopupSlotNames[slot]: slot 6, kPopupSlotOpenPopup, has to find "OpenPopup". Overrides are
// matched by these names, so renaming one cuts off the classes that override it.
const char* const kPopupSlotNames[kPopupSlotCount] = {
    "UpdatePopup",   "SetupPopup",  "IsPopupActive", "UpdateContents", "ShowOverOtherPopups",
    "AllowMultipleVersionsOfPopupInQueue", "OpenPopup", "ClosePopup", "Cleanup", "BackButtonPressed"};
const Managed::MethodRecord* s_PopupSlots[kPopupSlotCount] = {};
Managed::ClassRecord* s_PopupBaseClass = nullptr;

} // namespace

// True when the popup's class keeps the base body of the slot: it then runs as C++, so the
// manager's per-frame questions box nothing.
static bool PopupKeepsBaseSlot(cPopupBase* popup, int slot)
{
    if (!popup->m_BaseSlotsKnown)
    {
        // RegisterManagedClass fills s_PopupSlots, so the class is asked for before the slots are
        // compared.
        cPopupBase::Class();
        const Managed::ClassRecord* klass = Managed::ObjectGetClass(popup);
        // A bit is set when the runtime class resolves the slot to the very record of the base. A
        // class that overrides only SetupPopup (bit 1) and OpenPopup (bit 6) gets 1023 - 2 - 64 =
        // 957; ClosePopup then tests 957 & 128, which is not zero, and runs the base body.
        int32_t kept = 0;
        for (int s = 0; s < kPopupSlotCount; ++s)
            if (Managed::ClassResolveVirtual(klass, s_PopupSlots[s]) == s_PopupSlots[s])
                kept |= 1 << s;
        popup->m_BaseSlots = kept;
        popup->m_BaseSlotsKnown = true;
    }
    return (popup->m_BaseSlots & (1 << slot)) != 0;
}

namespace
{
Managed::ObjectHeader* CallPopupOverride(cPopupBase* popup, PopupSlot slot, void** args = nullptr)
{
    return OrvexEngine::UI::CallOverrideOrRaise(popup, s_PopupSlots[slot], args);
}

bool CallPopupBoolOverride(cPopupBase* popup, PopupSlot slot, void** args = nullptr)
{
    Managed::ObjectHeader* boxed = CallPopupOverride(popup, slot, args);
    // An override's bool comes back boxed. No result reads as false, which for OpenPopup means
    // that the popup refused to open.
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

bool PopupClipPlaying(const OrvexEngine::Ref<OrvexEngine::Animation>& animation, Managed::StringObject* clip)
{
    // Asks about one named clip, so another clip running on the same Animation does not hold up
    // the popup's state. An unset component or an empty name reads as not playing.
    return animation && !Managed::IsNullOrEmpty(clip) && animation->IsPlaying(clip);
}
} // namespace

void RegisterManagedClass(ePopupState*)
{
    Managed::ClassBuilder<ePopupState>(kGameAssemblyFileName, "", "ePopupState").Done();
}

// The two events are created here because OpenPopupSlot and ClosePopupSlot invoke them without a
// null check.
cPopupBase::cPopupBase()
    : m_Title(Managed::StringNew("")), m_OpenAnimationName(Managed::StringNew("PopupIn")),
      m_CloseAnimationName(Managed::StringNew("PopupOut")), m_OnPopupOpen(OrvexEngine::Events::OrvexEvent::New()),
      m_OnPopupClose(OrvexEngine::Events::OrvexEvent::New())
{
}

void cPopupBase::UpdatePopup()
{
    if (PopupKeepsBaseSlot(this, kPopupSlotUpdatePopup))
        return UpdatePopupSlot();
    CallPopupOverride(this, kPopupSlotUpdatePopup);
}

bool cPopupBase::SetupPopup()
{
    // Abstract: a class without its own raises the missing-method error.
    return CallPopupBoolOverride(this, kPopupSlotSetupPopup);
}

bool cPopupBase::IsPopupActive()
{
    if (PopupKeepsBaseSlot(this, kPopupSlotIsPopupActive))
        return IsPopupActiveSlot();
    return CallPopupBoolOverride(this, kPopupSlotIsPopupActive);
}

void cPopupBase::UpdateContents()
{
    if (PopupKeepsBaseSlot(this, kPopupSlotUpdateContents))
        return UpdateContentsSlot();
    CallPopupOverride(this, kPopupSlotUpdateContents);
}

bool cPopupBase::ShowOverOtherPopups()
{
    if (PopupKeepsBaseSlot(this, kPopupSlotShowOverOtherPopups))
        return ShowOverOtherPopupsSlot();
    return CallPopupBoolOverride(this, kPopupSlotShowOverOtherPopups);
}

bool cPopupBase::AllowMultipleVersionsOfPopupInQueue()
{
    if (PopupKeepsBaseSlot(this, kPopupSlotAllowMultiple))
        return AllowMultipleVersionsOfPopupInQueueSlot();
    return CallPopupBoolOverride(this, kPopupSlotAllowMultiple);
}

bool cPopupBase::OpenPopup(bool immediate)
{
    if (PopupKeepsBaseSlot(this, kPopupSlotOpenPopup))
        return OpenPopupSlot(immediate);
    // The override receives the address of the argument, not its value; the local array and
    // parameter live until the call returns.
    void* args[] = {&immediate};
    return CallPopupBoolOverride(this, kPopupSlotOpenPopup, args);
}

void cPopupBase::ClosePopup(bool immediate)
{
    if (PopupKeepsBaseSlot(this, kPopupSlotClosePopup))
        return ClosePopupSlot(immediate);
    void* args[] = {&immediate};
    CallPopupOverride(this, kPopupSlotClosePopup, args);
}

void cPopupBase::Cleanup()
{
    if (PopupKeepsBaseSlot(this, kPopupSlotCleanup))
        return CleanupSlot();
    CallPopupOverride(this, kPopupSlotCleanup);
}

void cPopupBase::BackButtonPressed()
{
    if (PopupKeepsBaseSlot(this, kPopupSlotBackButtonPressed))
        return BackButtonPressedSlot();
    CallPopupOverride(this, kPopupSlotBackButtonPressed);
}

bool cPopupBase::IsPopupActiveSlot()
{
    // Reads the object's own switch, so a popup under a disabled canvas still counts as active.
    return get_gameObject()->get_activeSelf();
}

bool cPopupBase::OpenPopupSlot(bool immediate)
{
    // The manager calls OpenPopup right after switching the object on, which can be before Start,
    // so the Animation is looked up here as well. UpdateContents dispatches to the override and
    // comes before the clip, so the popup does not fade in with old contents.
    SetupAnimation();
    UpdateContents();
    ePopupState state = POPUP_SHOWN;
    if (m_Animation && !Managed::IsNullOrEmpty(m_OpenAnimationName) && !immediate)
    {
        m_Animation->Play(m_OpenAnimationName);
        state = POPUP_SHOWING;
    }
    // Set before the event, so a listener that asks GetPopupState already gets the new state. With
    // no clip to wait for, the popup goes straight to shown and Update has nothing left to finish.
    m_PopupState = state;
    m_OnPopupOpen->Invoke();
    PlayTransitionSound();
    return true;
}

// Only begins the close: the object stays on, and its name stays in the manager's active list,
// until Update sees that the close clip is not playing.
void cPopupBase::ClosePopupSlot(bool immediate)
{
    if (m_Animation && !Managed::IsNullOrEmpty(m_CloseAnimationName) && !immediate)
        m_Animation->Play(m_CloseAnimationName);
    // Without a clip playing the next Update finishes the close.
    m_PopupState = POPUP_CLOSING;
    PlayTransitionSound();
    m_OnPopupClose->Invoke();
}

void cPopupBase::BackButtonPressedSlot()
{
    // Without a close button the back key does nothing here, so a popup that should react in
    // another way has to override BackButtonPressed.
    if (!m_CloseButton)
        return;
    using namespace OrvexEngine::EventSystems;
    ExecuteEvents::Execute(m_CloseButton->get_gameObject(), PointerEventData::New(EventSystem::get_current()),
                           ExecuteEvents::get_pointerClickHandler());
}

void cPopupBase::Start()
{
    SetupAnimation();
}

void cPopupBase::SetupAnimation()
{
    if (!m_Animation)
        m_Animation = GetComponent<OrvexEngine::Animation>();
}

void cPopupBase::Update()
{
    if (m_PopupState == POPUP_CLOSING)
    {
        // A clip that was never played (immediate close, or one the component lacks) is not playing.
        if (!PopupClipPlaying(m_Animation, m_CloseAnimationName))
        {
            // The order matters. The state is changed first, so the close is finished only once.
            // The removal is forced because the object is still on, which the manager would
            // otherwise take for an open popup. Cleanup runs while the object is still active, and
            // switching it off comes last.
            m_PopupState = POPUP_INACTIVE;
            if (cPopupManager* manager = cPopupManager::GetInstance())
                manager->RemovePopupFromActiveList(get_gameObject()->get_name(), true);
            Cleanup();
            get_gameObject()->SetActive(false);
        }
    }
    else if (m_PopupState == POPUP_SHOWING)
    {
        if (!PopupClipPlaying(m_Animation, m_OpenAnimationName))
            m_PopupState = POPUP_SHOWN;
    }
    // Runs in every state, also in the frame that finished a close, after Cleanup and after the
    // object was switched off; an override has to cope with that.
    UpdatePopup();
}

// After a normal close the name is already gone and the call finds nothing. It matters for a popup
// switched off some other way, whose name would otherwise stay in the active list and hold back
// the popups queued behind it.
void cPopupBase::OnDisable()
{
    if (cPopupManager* manager = cPopupManager::GetInstance())
        manager->RemovePopupFromActiveList(get_gameObject()->get_name(), true);
}

void cPopupBase::PlayTransitionSound()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(UI_TRANSITION, cAudioManager::kNoDelay, true);
}

Managed::ClassRecord* cPopupBase::Class()
{
    return Managed::ClassOf<cPopupBase>();
}

void cPopupBase::RegisterManagedClass()
{
    using namespace Managed;
    using P = cPopupBase;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    const uint16_t callback = kMethodPrivate;
    ClassOf<ePopupState>();
    ClassOf<OrvexEngine::Events::OrvexEvent>();
    // The Slot bodies are registered, not the public members of the same names. Those dispatch on
    // the runtime class, so a script override that calls its base method would end up in itself
    // again. SetupPopup is declared with a bool result and no body.
    ClassRecord* record = ClassBuilder<P>(kGameAssemblyFileName, "", "cPopupBase", ClassOf<OrvexEngine::MonoBehaviour>(),
                                          kTypeAttrPublic | kTypeAttrAbstract)
                              .Field("m_PopupState", &P::m_PopupState, state)
                              .Field("m_Title", &P::m_Title)
                              .Field("m_ShowOverOtherPopups", &P::m_ShowOverOtherPopups)
                              .Field("m_AllowMultipleQueueItems", &P::m_AllowMultipleQueueItems)
                              .Field("m_Animation", &P::m_Animation, state)
                              .Field("m_OpenAnimationName", &P::m_OpenAnimationName)
                              .Field("m_CloseAnimationName", &P::m_CloseAnimationName)
                              .Field("m_CloseButton", &P::m_CloseButton)
                              .Field("m_OnPopupOpen", &P::m_OnPopupOpen)
                              .Field("m_OnPopupClose", &P::m_OnPopupClose)
                              .Field("m_BaseSlots", &P::m_BaseSlots, state)
                              .Field("m_BaseSlotsKnown", &P::m_BaseSlotsKnown, state)
                              .Method<&P::UpdatePopupSlot>(kPopupSlotNames[kPopupSlotUpdatePopup], kPopupVirtual)
                              .MethodDeclaration(kPopupSlotNames[kPopupSlotSetupPopup],
                                                 kPopupVirtual | kMethodAbstract, false, {},
                                                 &Corlib().m_Boolean->m_Type)
                              .Method<&P::IsPopupActiveSlot>(kPopupSlotNames[kPopupSlotIsPopupActive], kPopupVirtual)
                              .Method<&P::UpdateContentsSlot>(kPopupSlotNames[kPopupSlotUpdateContents], kPopupVirtual)
                              .Method<&P::ShowOverOtherPopupsSlot>(kPopupSlotNames[kPopupSlotShowOverOtherPopups],
                                                                   kPopupVirtual)
                              .Method<&P::AllowMultipleVersionsOfPopupInQueueSlot>(
                                  kPopupSlotNames[kPopupSlotAllowMultiple], kPopupVirtual)
                              .Method<&P::OpenPopupSlot>(kPopupSlotNames[kPopupSlotOpenPopup], kPopupVirtual)
                              .Method<&P::ClosePopupSlot>(kPopupSlotNames[kPopupSlotClosePopup], kPopupVirtual)
                              .Method<&P::CleanupSlot>(kPopupSlotNames[kPopupSlotCleanup], kPopupVirtual)
                              .Method<&P::BackButtonPressedSlot>(kPopupSlotNames[kPopupSlotBackButtonPressed],
                                                                 kPopupVirtual)
                              .Method<&P::Start>("Start", callback)
                              .Method<&P::SetupAnimation>("SetupAnimation")
                              .Method<&P::Update>("Update", callback)
                              .Method<&P::OnDisable>("OnDisable", callback)
                              .Method<&P::GetPopupState>("GetPopupState")
                              .Done();
    s_PopupBaseClass = record;
    // The records exist only once the class is built, so they are fetched by name after Done.
    // PopupKeepsBaseSlot compares against these exact pointers.
    for (int slot = 0; slot < kPopupSlotCount; ++slot)
        s_PopupSlots[slot] = OrvexEngine::UI::DeclaredMethod(record, kPopupSlotNames[slot]);
}
