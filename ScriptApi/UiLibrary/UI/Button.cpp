/*
 * Turns pointer clicks and submits into one click event. Both handlers go through Press, which
 * makes the active and interactable test, and a submit also starts a coroutine that later puts the
 * visual state back.
 */
#include "ScriptApi/UiLibrary/UI/Button.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
Button::ButtonClickedEvent* Button::ButtonClickedEvent::New()
{
    return static_cast<ButtonClickedEvent*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<ButtonClickedEvent>()));
}

void Button::ButtonClickedEvent::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record = ClassBuilder<ButtonClickedEvent>(
                              kUiAssemblyFileName, kUiNamespace, "Button/ButtonClickedEvent",
                              ClassOf<Events::OrvexEvent>(), kTypeAttrPublic | kTypeAttrSerializable)
                              .Done();
    Events::RegisterEventClass(record);
}

void Button::Press()
{
    if (!EventSystems::UIBehaviour::CallIsActive(this) || !CallIsInteractable(this))
        return;
    m_OnClick->Invoke();
}

void Button::OnPointerClick(EventSystems::PointerEventData* eventData)
{
    if (eventData->button != EventSystems::PointerEventData::InputButton::Left)
        return;
    Press();
}

// The order matters: listeners run inside Press, before the flash, so the state is tested again
// afterwards and a button they switched off shows no pressed look.
void Button::OnSubmit(EventSystems::BaseEventData*)
{
    Press();
    // A listener may have disabled the button.
    if (!EventSystems::UIBehaviour::CallIsActive(this) || !CallIsInteractable(this))
        return;
    CallDoStateTransition(this, SelectionState::Pressed, false);
    StartCoroutine(OnFinishSubmit());
}

Managed::Enumerator Button::OnFinishSubmit()
{
    // Read once, so changing the colours during a flash does not alter its length.
    const float fadeTime = get_colors().m_FadeDuration;
    float elapsedTime = 0.0f;
    while (elapsedTime < fadeTime)
    {
        // Time is added before the yield, so the frame that runs the first step counts. With a
        // fade of 0.1 and frames of 0.04 the sum goes 0.04, 0.08, 0.12, and the loop ends after
        // three yields.
        elapsedTime += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    // The state is asked for now, not remembered from the submit, so a change during the wait is
    // respected.
    CallDoStateTransition(this, get_currentSelectionState(), false);
}

void Button::RegisterManagedClass()
{
    using namespace Managed;
    using B = Button;
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t handler = kMethodPublic | kMethodVirtual;
    // Called for its side effect: the event class is registered before the field that holds it is
    // declared.
    ClassOf<ButtonClickedEvent>();
    ClassBuilder<B>(kUiAssemblyFileName, kUiNamespace, "Button", ClassOf<Selectable>())
        .Interface(ClassOf<EventSystems::IPointerClickHandler>())
        .Interface(ClassOf<EventSystems::ISubmitHandler>())
        .Field("m_OnClick", &B::m_OnClick, kFieldPrivate, {stored}, {"onClick"})
        .Method<&B::get_onClick>("get_onClick")
        .Method<&B::set_onClick>("set_onClick")
        .Method<&B::OnPointerClick>("OnPointerClick", handler)
        .Method<&B::OnSubmit>("OnSubmit", handler)
        .Method<&B::Press>("Press", kMethodPrivate)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
