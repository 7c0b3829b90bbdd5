#pragma once
// Selectable: the base of the interactive UI controls. It holds whether the control can be used
// (its own flag and the canvas groups' answer) and shows a visual state through a colour tint of
// its target graphic, a sprite swap on it, or animator triggers. The state transitions are
// virtual; C++ callers that hold a control of an unknown subclass use the Call... statics.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/UiLibrary/UI/AnimationTriggers.h"
#include "ScriptApi/UiLibrary/UI/ColorBlock.h"

#include <cstdint>

namespace OrvexEngine
{
struct Animator;
struct CanvasGroup;
struct Sprite;

namespace UI
{
struct Graphic;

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

    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors = ColorBlock::get_defaultColorBlock();
    AnimationTriggers* m_AnimationTriggers = AnimationTriggers::New();
    bool m_Interactable = true;
    Ref<Graphic> m_TargetGraphic; // the graphic on the same object when Awake finds none set
    bool m_GroupsAllowInteraction = true;
    SelectionState m_CurrentSelectionState = SelectionState::Normal;
    Managed::List<CanvasGroup*>* m_CanvasGroupCache = NewCanvasGroupList();
    bool isPointerInside = false;
    bool isPointerDown = false;
    bool hasSelection = false;

    ColorBlock get_colors() const { return m_Colors; }
    SelectionState get_currentSelectionState() const { return m_CurrentSelectionState; }
    // The Animator on the same game object, looked up on each call.
    Ref<Animator> get_animator() const;

    void Awake();
    // The groups allow interaction and the control's own flag is set.
    bool IsInteractable() const { return m_GroupsAllowInteraction && m_Interactable; }
    // Shows `state` by the transition; nothing while the game object is inactive in the hierarchy.
    void DoStateTransition(SelectionState state, bool instant);

    // The overrides of the control's class (a managed exception raises).
    static bool CallIsInteractable(Selectable* selectable);
    static void CallDoStateTransition(Selectable* selectable, SelectionState state, bool instant);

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
