// Selectable: the state it works out from pointer and selection events, the property setters
// that show it again, enabling and disabling with the list of enabled selectables, and the walk
// over the canvas groups above it.

#include "ScriptApi/UiLibrary/UI/Selectable.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/Internal/ListEdits.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"

namespace OrvexEngine
{
namespace UI
{
using EventSystems::AxisEventData;
using EventSystems::BaseEventData;
using EventSystems::EventSystem;
using EventSystems::PointerEventData;

// Created on first use and shared by all selectables: OnEnable adds to it, OnDisable removes from
// it, and FindSelectable walks it.
Managed::List<Selectable*>* Selectable::get_allSelectables()
{
    if (s_List == nullptr)
        s_List = static_cast<Managed::List<Selectable*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<Selectable*>>(), 0));
    return s_List;
}

void Selectable::set_navigation(Navigation value)
{
    if (SetPropertyUtility::SetStruct(m_Navigation, value))
        OnSetProperty();
}

void Selectable::set_transition(Transition value)
{
    if (SetPropertyUtility::SetStruct(m_Transition, value))
        OnSetProperty();
}

void Selectable::set_spriteState(SpriteState value)
{
    if (SetPropertyUtility::SetStruct(m_SpriteState, value))
        OnSetProperty();
}

void Selectable::set_colors(ColorBlock value)
{
    if (SetPropertyUtility::SetStruct(m_Colors, value))
        OnSetProperty();
}

// Triggers are compared by the object's Equals, so changing the stored object in place and
// assigning it again does not count as a change unless its Equals says so.
void Selectable::set_animationTriggers(AnimationTriggers* value)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, value))
        OnSetProperty();
}

void Selectable::set_targetGraphic(Ref<Graphic> value)
{
    if (SetPropertyUtility::SetClass(m_TargetGraphic, value))
        OnSetProperty();
}

Ref<Image> Selectable::get_image() const
{
    return static_cast<Image*>(Managed::ObjectIsInstance(m_TargetGraphic.Get(), Managed::ClassOf<Image>()));
}

// Writes the same field as set_targetGraphic, but directly: there is no comparison and
// OnSetProperty is not run.
void Selectable::set_image(Ref<Image> value)
{
    m_TargetGraphic = value;
}

void Selectable::set_interactable(bool value)
{
    if (SetPropertyUtility::SetStruct(m_Interactable, value))
        OnSetProperty();
}

// Dragging off the control ends the pressed state and dragging back restores it, because
// isPointerDown stays set until OnPointerUp.
bool Selectable::IsPressed() const
{
    return IsActive() && isPointerInside && isPointerDown;
}

// Pressed wins over highlighted, so a pressed control answers false. A selected one is highlighted
// wherever the pointer is.
bool Selectable::IsHighlighted(BaseEventData* eventData) const
{
    if (!IsActive() || IsPressed())
        return false;
    bool selected = hasSelection;
    if (auto* pointer = static_cast<PointerEventData*>(
            Managed::ObjectIsInstance(eventData, Managed::ClassOf<PointerEventData>())))
    {
        const Ref<GameObject> pressed = pointer->get_pointerPress();
        const Ref<GameObject> own = get_gameObject();
        // Under a pointer event the press target matters: highlighted are a control pressed here
        // and dragged off, one just released under the pointer, and one hovered with nothing
        // pressed. If another object was pressed and the pointer is dragged over this one, none of
        // the three cases holds.
        selected |= (isPointerDown && !isPointerInside && pressed == own) ||
                    (!isPointerDown && isPointerInside && pressed == own) ||
                    (!isPointerDown && isPointerInside && pressed == nullptr);
    }
    else
        selected |= isPointerInside;
    return selected;
}

void Selectable::UpdateSelectionState(BaseEventData* eventData)
{
    if (IsPressed())
        m_CurrentSelectionState = SelectionState::Pressed;
    else if (IsHighlighted(eventData))
        m_CurrentSelectionState = SelectionState::Highlighted;
    else
        m_CurrentSelectionState = SelectionState::Normal;
}

// Callers update their flag before calling this, so the flag is kept even when an inactive control
// returns early.
void Selectable::EvaluateAndTransitionToSelectionState(BaseEventData* eventData)
{
    if (!CallIsActive(this))
        return;
    UpdateSelectionState(eventData);
    InternalEvaluateAndTransitionToSelectionState(false);
}

// Disabled is put only in the local variable. m_CurrentSelectionState keeps the pointer and
// selection result, so a control that becomes interactable again can go back to it without a new
// event.
void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
{
    SelectionState shown = m_CurrentSelectionState;
    if (CallIsActive(this) && !CallIsInteractable(this))
        shown = SelectionState::Disabled;
    CallDoStateTransition(this, shown, instant);
}

void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    Managed::List<Selectable*>* list = get_allSelectables();
    // ListAdd takes the address of the element, and `this` has none, hence the local copy.
    Selectable* self = this;
    Managed::ListAdd(list, &self);
    // The starting state depends on hasSelection alone; pointer flags count again from the next
    // event. It is shown instantly, without a fade from the earlier look.
    m_CurrentSelectionState = hasSelection ? SelectionState::Highlighted : SelectionState::Normal;
    InternalEvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnDisable()
{
    // Leaves the list first, so a navigation search can no longer pick this control while its
    // state is being cleared.
    ListRemove(get_allSelectables(), this);
    CallInstantClearState(this);
    UIBehaviour::OnDisable();
}

// Walks up from the control itself until a group forbids interaction or cuts off its parents. If
// the nearest group is interactable and ignores its parents, a disabled group further up has no
// effect.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    for (Ref<Transform> level = get_transform(); level; level = level->get_parent())
    {
        level->GetComponents<CanvasGroup>(m_CanvasGroupCache);
        bool shouldBreak = false;
        // All groups of one level are read before the walk stops, so a disabled group still counts
        // when another on the same object ignores its parents.
        for (int32_t i = 0; i < m_CanvasGroupCache->m_Size; ++i)
        {
            CanvasGroup* group = ListItem(m_CanvasGroupCache, i);
            if (!group->get_interactable())
            {
                allow = false;
                shouldBreak = true;
            }
            if (group->get_ignoreParentGroups())
                shouldBreak = true;
        }
        if (shouldBreak)
            break;
    }
    if (allow != m_GroupsAllowInteraction)
    {
        // Stored before OnSetProperty, so that what it evaluates sees the new value.
        m_GroupsAllowInteraction = allow;
        OnSetProperty();
    }
}

void Selectable::OnPointerEnter(PointerEventData* eventData)
{
    isPointerInside = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerExit(PointerEventData* eventData)
{
    isPointerInside = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Other buttons leave both the selection and the pressed flag alone. A control that is not
// interactable still records the press, though it does not take the selection.
void Selectable::OnPointerDown(PointerEventData* eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    // Selection moves before isPointerDown is set, so an evaluation that it triggers does not yet
    // see a press; the one at the end does.
    if (CallIsInteractable(this) && m_Navigation.m_Mode != Navigation::Mode::None)
        EventSystem::get_current()->SetSelectedGameObject(get_gameObject(), eventData);
    isPointerDown = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerUp(PointerEventData* eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    isPointerDown = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnSelect(BaseEventData* eventData)
{
    hasSelection = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnDeselect(BaseEventData* eventData)
{
    hasSelection = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::Select()
{
    Ref<EventSystem> current = EventSystem::get_current();
    // A request made while the event system is already changing the selection is dropped, which
    // keeps selection handlers from nesting.
    if (current->get_alreadySelecting())
        return;
    current->SetSelectedGameObject(get_gameObject());
}
} // namespace UI
} // namespace OrvexEngine
