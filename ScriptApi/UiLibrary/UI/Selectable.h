#pragma once
// Selectable: the base of the interactive UI controls. It holds whether the control can be used
// (its own flag and the canvas groups' answer), works out a visual state from pointer and
// selection events and shows it through a colour tint of its target graphic, a sprite swap on it,
// or animator triggers, and moves the selection on arrow moves (explicit links or a search among
// the enabled selectables, `allSelectables`, in enabling order). The state transitions and the
// finders are virtual; C++ callers that hold a control of an unknown subclass use the Call...
// statics.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/UiLibrary/UI/AnimationTriggers.h"
#include "ScriptApi/UiLibrary/UI/ColorBlock.h"
#include "ScriptApi/UiLibrary/UI/Navigation.h"
#include "ScriptApi/UiLibrary/UI/SpriteState.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Animator;
struct CanvasGroup;
struct RectTransform;
struct Sprite;

namespace EventSystems
{
struct AxisEventData;
struct BaseEventData;
struct PointerEventData;
} // namespace EventSystems

namespace UI
{
struct Graphic;
struct Image;

struct Selectable : EventSystems::UIBehaviour
{
    enum class Transition : int32_t
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };
    enum class SelectionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    };

    Navigation m_Navigation = Navigation::get_defaultNavigation();
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors = ColorBlock::get_defaultColorBlock();
    SpriteState m_SpriteState{};
    AnimationTriggers* m_AnimationTriggers = AnimationTriggers::New();
    bool m_Interactable = true;
    Ref<Graphic> m_TargetGraphic; // the graphic on the same object when Awake finds none set
    bool m_GroupsAllowInteraction = true;
    SelectionState m_CurrentSelectionState = SelectionState::Normal;
    Managed::List<CanvasGroup*>* m_CanvasGroupCache = NewCanvasGroupList();
    bool isPointerInside = false;
    bool isPointerDown = false;
    bool hasSelection = false;

    // The enabled selectables in the order they were enabled (the list itself).
    static inline Managed::List<Selectable*>* s_List = nullptr;

    // The setters re-evaluate the state when the value changed.
    static Managed::List<Selectable*>* get_allSelectables();
    Navigation get_navigation() const { return m_Navigation; }
    void set_navigation(Navigation value);
    Transition get_transition() const { return m_Transition; }
    void set_transition(Transition value);
    ColorBlock get_colors() const { return m_Colors; }
    void set_colors(ColorBlock value);
    SpriteState get_spriteState() const { return m_SpriteState; }
    void set_spriteState(SpriteState value);
    AnimationTriggers* get_animationTriggers() const { return m_AnimationTriggers; }
    void set_animationTriggers(AnimationTriggers* value);
    Ref<Graphic> get_targetGraphic() const { return m_TargetGraphic; }
    void set_targetGraphic(Ref<Graphic> value);
    bool get_interactable() const { return m_Interactable; }
    void set_interactable(bool value);
    // The target graphic when it is an Image; the setter stores without a test or re-evaluation.
    Ref<Image> get_image() const;
    void set_image(Ref<Image> value);
    bool get_isPointerInside() const { return isPointerInside; }
    void set_isPointerInside(bool value) { isPointerInside = value; }
    bool get_isPointerDown() const { return isPointerDown; }
    void set_isPointerDown(bool value) { isPointerDown = value; }
    bool get_hasSelection() const { return hasSelection; }
    void set_hasSelection(bool value) { hasSelection = value; }
    SelectionState get_currentSelectionState() const { return m_CurrentSelectionState; }
    // The Animator on the same game object, looked up on each call.
    Ref<Animator> get_animator() const;

    void Awake();
    // The groups allow interaction and the control's own flag is set.
    bool IsInteractable() const { return m_GroupsAllowInteraction && m_Interactable; }
    // Shows `state` by the transition; nothing while the game object is inactive in the hierarchy.
    void DoStateTransition(SelectionState state, bool instant);
    // Clears the three pointer and selection flags and shows the plain state at once (on disable).
    void InstantClearState();

    bool IsPressed() const;
    bool IsPressed(EventSystems::BaseEventData*) const { return IsPressed(); }
    bool IsHighlighted(EventSystems::BaseEventData* eventData) const;
    void UpdateSelectionState(EventSystems::BaseEventData* eventData);
    // Nothing while inactive; else works out the state and shows it (faded).
    void EvaluateAndTransitionToSelectionState(EventSystems::BaseEventData* eventData);
    // Shows the stored state, or Disabled when active but not interactable.
    void InternalEvaluateAndTransitionToSelectionState(bool instant);
    void OnSetProperty() { InternalEvaluateAndTransitionToSelectionState(false); }

    void OnEnable();
    void OnDisable();
    void OnDidApplyAnimationProperties() { OnSetProperty(); }
    // Walks up the canvas groups: one not interactable disables, one ignoring its parents stops.
    void OnCanvasGroupChanged();

    void OnPointerEnter(EventSystems::PointerEventData* eventData);
    void OnPointerExit(EventSystems::PointerEventData* eventData);
    // Left button only; an interactable, navigable control takes the selection.
    void OnPointerDown(EventSystems::PointerEventData* eventData);
    void OnPointerUp(EventSystems::PointerEventData* eventData);
    void OnSelect(EventSystems::BaseEventData* eventData);
    void OnDeselect(EventSystems::BaseEventData* eventData);
    void OnMove(EventSystems::AxisEventData* eventData);
    // Nothing while the current event system is changing the selection.
    void Select();

    // The automatic search: the best of dot / squared distance from the edge point in `dir`.
    Ref<Selectable> FindSelectable(Vector3 dir);
    Ref<Selectable> FindSelectableOnLeft();
    Ref<Selectable> FindSelectableOnRight();
    Ref<Selectable> FindSelectableOnUp();
    Ref<Selectable> FindSelectableOnDown();
    void Navigate(EventSystems::AxisEventData* eventData, Ref<Selectable> target);
    // The rect's centre plus half its size times `dir` scaled to a largest component of 1.
    static Vector3 GetPointOnRectEdge(Ref<RectTransform> rect, Vector2 dir);

    // The overrides of the control's class (a managed exception raises).
    static bool CallIsInteractable(Selectable* selectable);
    static void CallDoStateTransition(Selectable* selectable, SelectionState state, bool instant);
    static void CallInstantClearState(Selectable* selectable);
    static Ref<Selectable> CallFindSelectableOnLeft(Selectable* selectable);
    static Ref<Selectable> CallFindSelectableOnRight(Selectable* selectable);
    static Ref<Selectable> CallFindSelectableOnUp(Selectable* selectable);
    static Ref<Selectable> CallFindSelectableOnDown(Selectable* selectable);

    static void RegisterManagedClass();

private:
    static Managed::List<CanvasGroup*>* NewCanvasGroupList();
    // Cross-fades the target graphic to `targetColor`: at once when instant, else over the fade time.
    void StartColorTween(Color targetColor, bool instant);
    // Shows `newSprite` instead of the target image's own sprite (absent: its own again); nothing
    // when the target graphic is not an Image.
    void DoSpriteSwap(Ref<Sprite> newSprite);
    // Resets the four state triggers, then sets `triggerName`; nothing without an enabled animator
    // that has a controller, or for an empty name.
    void TriggerAnimation(Managed::StringObject* triggerName);
};
void RegisterManagedClass(Selectable::Transition*);
void RegisterManagedClass(Selectable::SelectionState*);
} // namespace UI
} // namespace OrvexEngine
