/*
 * Shows a control's state on screen and exposes Selectable to the managed runtime.
 * DoStateTransition turns a state into a tint, a sprite and a trigger name, then hands the one
 * that m_Transition asks for to StartColorTween, DoSpriteSwap or TriggerAnimation;
 * InstantClearState uses the same three helpers to restore the plain look. The Call... statics
 * lead from C++ through the runtime to the override of the control's own class, using method
 * records that Selectable::RegisterManagedClass stores in file-level pointers. Those pointers are
 * null until registration has run, so each such call asks for ClassOf<Selectable>() before reading
 * one.
 */
#include "ScriptApi/UiLibrary/UI/Selectable.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
// Records of the virtual methods as Selectable declares them, filled at the end of
// Selectable::RegisterManagedClass. They name the method to look up; the instance passed with them
// decides which override runs.
const Managed::MethodRecord* s_IsInteractable = nullptr;
const Managed::MethodRecord* s_DoStateTransition = nullptr;
const Managed::MethodRecord* s_InstantClearState = nullptr;
const Managed::MethodRecord* s_FindLeft = nullptr;
const Managed::MethodRecord* s_FindRight = nullptr;
const Managed::MethodRecord* s_FindUp = nullptr;
const Managed::MethodRecord* s_FindDown = nullptr;

// Shared body of the four CallFind... statics. `declaration` is a reference so that the pointer is
// read after ClassOf below; passed by value, it would be copied before the call and could still be
// null on first use.
Ref<Selectable> CallFinder(Selectable* selectable, const Managed::MethodRecord*& declaration)
{
    Managed::ClassOf<Selectable>();
    // The runtime hands back a plain object, so the cast relies on each finder record naming a
    // method that returns a Selectable. A null result passes through as an empty Ref, meaning no
    // neighbour.
    return static_cast<Selectable*>(CallOverrideOrRaise(selectable, declaration, nullptr));
}

// A record set absent reads as four empty names, so the animator transition does nothing.
Managed::StringObject* TriggerOf(AnimationTriggers* triggers, Managed::StringObject* AnimationTriggers::*name)
{
    // `name` is a pointer to member, so one helper reads whichever of the four names the caller
    // picks, e.g. &AnimationTriggers::m_PressedTrigger yields triggers->m_PressedTrigger.
    return triggers != nullptr ? triggers->*name : nullptr;
}
} // namespace

// Default initialiser of m_CanvasGroupCache, run for each new control, so no two controls share a
// cache list.
Managed::List<CanvasGroup*>* Selectable::NewCanvasGroupList()
{
    return static_cast<Managed::List<CanvasGroup*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<CanvasGroup*>>(), 0));
}

Ref<Animator> Selectable::get_animator() const
{
    return GetComponent<Animator>();
}

void Selectable::Awake()
{
    // A graphic that is already set is kept. If the object has no Graphic either, the field stays
    // empty and the tint and sprite transitions do nothing.
    if (!m_TargetGraphic)
        m_TargetGraphic = GetComponent<Graphic>();
}

// Works in two steps: the first switch collects what the state would look like under every
// transition kind, the second applies the one kind in use. It does not store `state`;
// m_CurrentSelectionState is left as it was.
void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    Color tintColor;
    // Normal shows the image's own sprite; the other states' sprites are the sprite state's.
    Ref<Sprite> transitionSprite;
    // Has no initial value, so every case below, the default included, must assign it; a new state
    // needs its own tint, sprite and trigger name here.
    Managed::StringObject* triggerName;
    switch (state)
    {
    case SelectionState::Normal:
        tintColor = m_Colors.m_NormalColor;
        transitionSprite = nullptr;
        triggerName = TriggerOf(m_AnimationTriggers, &AnimationTriggers::m_NormalTrigger);
        break;
    case SelectionState::Highlighted:
        tintColor = m_Colors.m_HighlightedColor;
        transitionSprite = m_SpriteState.m_HighlightedSprite;
        triggerName = TriggerOf(m_AnimationTriggers, &AnimationTriggers::m_HighlightedTrigger);
        break;
    case SelectionState::Pressed:
        tintColor = m_Colors.m_PressedColor;
        transitionSprite = m_SpriteState.m_PressedSprite;
        triggerName = TriggerOf(m_AnimationTriggers, &AnimationTriggers::m_PressedTrigger);
        break;
    case SelectionState::Disabled:
        tintColor = m_Colors.m_DisabledColor;
        transitionSprite = m_SpriteState.m_DisabledSprite;
        triggerName = TriggerOf(m_AnimationTriggers, &AnimationTriggers::m_DisabledTrigger);
        break;
    // Reached only by a value outside the four named states, for instance a number cast to the
    // enum by a caller.
    default:
        tintColor = Color::get_black();
        transitionSprite = nullptr;
        triggerName = Managed::StringNew("");
        break;
    }
    // The runtime may call this for an object whose parent is switched off; its own flag can be on
    // while the hierarchy makes it inactive, hence the hierarchy test.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // Transition::None falls to the default and leaves the look alone. `instant` matters to the
    // tint only; a sprite swap and a trigger take effect without a fade time.
    switch (m_Transition)
    {
    case Transition::ColorTint:
        // The multiplier scales the state's colour before the fade: a component of 0.4 with a
        // multiplier of 2 is sent as 0.8.
        StartColorTween(tintColor * m_Colors.m_ColorMultiplier, instant);
        break;
    case Transition::SpriteSwap:
        DoSpriteSwap(transitionSprite);
        break;
    case Transition::Animation:
        TriggerAnimation(triggerName);
        break;
    default:
        break;
    }
}

// Does not go through DoStateTransition(Normal), which returns early for an inactive object.
// Without that test the look is also reset while the object is being switched off.
void Selectable::InstantClearState()
{
    isPointerInside = false;
    isPointerDown = false;
    hasSelection = false;
    switch (m_Transition)
    {
    case Transition::ColorTint:
        // White is the neutral tint, so neither m_NormalColor nor the multiplier is applied here;
        // a control with a grey normal colour goes to white, not to grey.
        StartColorTween(Color::get_white(), true);
        break;
    case Transition::SpriteSwap:
        DoSpriteSwap(nullptr);
        break;
    case Transition::Animation:
        // The animator has no neutral value to return to, so the normal state's trigger stands in
        // for the plain look.
        TriggerAnimation(TriggerOf(m_AnimationTriggers, &AnimationTriggers::m_NormalTrigger));
        break;
    default:
        break;
    }
}

void Selectable::StartColorTween(Color targetColor, bool instant)
{
    if (!m_TargetGraphic)
        return;
    // A duration of 0 makes the change immediate; otherwise the fade time comes from the same
    // colour block as the tints.
    m_TargetGraphic->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

void Selectable::DoSpriteSwap(Ref<Sprite> newSprite)
{
    if (!m_TargetGraphic)
        return;
    // The target may be any Graphic, so its runtime type is checked first. ObjectIsInstance gives
    // null for a graphic that is not an Image, and the static_cast is valid only because of that
    // check.
    auto* image = static_cast<Image*>(Managed::ObjectIsInstance(m_TargetGraphic.Get(), Managed::ClassOf<Image>()));
    if (image == nullptr)
        return;
    image->set_overrideSprite(newSprite);
}

void Selectable::TriggerAnimation(Managed::StringObject* triggerName)
{
    // Looked up once and kept in a local, so the tests and the trigger calls below all concern the
    // same animator.
    Ref<Animator> animator = get_animator();
    // The order matters: the animator is tested before its members are read. The name test also
    // covers a null m_AnimationTriggers, since TriggerOf then gives null and the method returns
    // before the record is dereferenced below.
    if (!animator || !animator->get_enabled() || !animator->get_isActiveAndEnabled() ||
        !Ref<Object>(animator->get_runtimeAnimatorController()) || Managed::IsNullOrEmpty(triggerName))
        return;
    // Clears triggers still pending from earlier states, so that a quick change from Highlighted
    // to Pressed does not leave both set.
    animator->ResetTrigger(m_AnimationTriggers->m_NormalTrigger);
    animator->ResetTrigger(m_AnimationTriggers->m_PressedTrigger);
    animator->ResetTrigger(m_AnimationTriggers->m_HighlightedTrigger);
    animator->ResetTrigger(m_AnimationTriggers->m_DisabledTrigger);
    // Must come after the resets: for the four named states `triggerName` is one of the names just
    // reset, and setting it earlier would cancel it.
    animator->SetTrigger(triggerName);
}

// Asks through the runtime, so a subclass that overrides IsInteractable is heard, unlike a direct
// C++ call to the inline method.
bool Selectable::CallIsInteractable(Selectable* selectable)
{
    Managed::ClassOf<Selectable>();
    // The bool comes back as a boxed object and has to be unboxed; a null result counts as not
    // interactable.
    Managed::ObjectHeader* boxed = CallOverrideOrRaise(selectable, s_IsInteractable, nullptr);
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

void Selectable::CallDoStateTransition(Selectable* selectable, SelectionState state, bool instant)
{
    Managed::ClassOf<Selectable>();
    // Holds the addresses of the two parameters, in the order the managed method declares them.
    // They point into this stack frame, which lasts until the call returns.
    void* args[] = {&state, &instant};
    CallOverrideOrRaise(selectable, s_DoStateTransition, args);
}

void Selectable::CallInstantClearState(Selectable* selectable)
{
    Managed::ClassOf<Selectable>();
    CallOverrideOrRaise(selectable, s_InstantClearState, nullptr);
}

// Each of the four finders differs only in the record it passes, so a direction and its record
// must be kept in step.
Ref<Selectable> Selectable::CallFindSelectableOnLeft(Selectable* selectable)
{
    return CallFinder(selectable, s_FindLeft);
}

Ref<Selectable> Selectable::CallFindSelectableOnRight(Selectable* selectable)
{
    return CallFinder(selectable, s_FindRight);
}

Ref<Selectable> Selectable::CallFindSelectableOnUp(Selectable* selectable)
{
    return CallFinder(selectable, s_FindUp);
}

Ref<Selectable> Selectable::CallFindSelectableOnDown(Selectable* selectable)
{
    return CallFinder(selectable, s_FindDown);
}

// The pointer parameter is unnamed and unused; its type alone selects this overload for the enum.
// The slash in the registered name marks a type nested in Selectable.
void RegisterManagedClass(Selectable::Transition*)
{
    Managed::ClassBuilder<Selectable::Transition>(kUiAssemblyFileName, kUiNamespace, "Selectable/Transition", nullptr,
                                                  Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void RegisterManagedClass(Selectable::SelectionState*)
{
    Managed::ClassBuilder<Selectable::SelectionState>(kUiAssemblyFileName, kUiNamespace, "Selectable/SelectionState",
                                                      nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void Selectable::RegisterManagedClass()
{
    using namespace Managed;
    using S = Selectable;
    // Attribute given to the seven fields that hold a control's settings. The selection state, the
    // flags and the group cache are registered without it, as they are worked out at run time.
    ClassRecord* stored = ClassOf<SerializeField>();
    // Flags shared by the lifecycle callbacks and the two state transition methods: visible to
    // subclasses and open to overriding.
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    // Both enums are requested before the class is built, because its fields and method signatures
    // use them.
    ClassOf<Transition>();
    ClassOf<SelectionState>();
    // Field and method names are the ones managed code sees, so they must match its spelling.
    // IsPressed is registered twice under one name, with casts choosing the C++ overload.
    ClassRecord* record =
        ClassBuilder<S>(kUiAssemblyFileName, kUiNamespace, "Selectable", ClassOf<EventSystems::UIBehaviour>())
            .Interface(ClassOf<EventSystems::IMoveHandler>())
            .Interface(ClassOf<EventSystems::IPointerDownHandler>())
            .Interface(ClassOf<EventSystems::IPointerUpHandler>())
            .Interface(ClassOf<EventSystems::IPointerEnterHandler>())
            .Interface(ClassOf<EventSystems::IPointerExitHandler>())
            .Interface(ClassOf<EventSystems::ISelectHandler>())
            .Interface(ClassOf<EventSystems::IDeselectHandler>())
            .Field("m_Navigation", &S::m_Navigation, kFieldPrivate, {stored})
            .Field("m_Transition", &S::m_Transition, kFieldPrivate, {stored})
            .Field("m_Colors", &S::m_Colors, kFieldPrivate, {stored})
            .Field("m_SpriteState", &S::m_SpriteState, kFieldPrivate, {stored})
            .Field("m_AnimationTriggers", &S::m_AnimationTriggers, kFieldPrivate, {stored})
            .Field("m_Interactable", &S::m_Interactable, kFieldPrivate, {stored})
            .Field("m_TargetGraphic", &S::m_TargetGraphic, kFieldPrivate, {stored})
            .Field("m_GroupsAllowInteraction", &S::m_GroupsAllowInteraction, kFieldPrivate)
            .Field("m_CurrentSelectionState", &S::m_CurrentSelectionState, kFieldPrivate)
            .Field("m_CanvasGroupCache", &S::m_CanvasGroupCache, kFieldPrivate)
            .Field("isPointerInside", &S::isPointerInside, kFieldPrivate)
            .Field("isPointerDown", &S::isPointerDown, kFieldPrivate)
            .Field("hasSelection", &S::hasSelection, kFieldPrivate)
            .StaticField("s_List", &S::s_List, kFieldPrivate)
            .Method<&S::get_allSelectables>("get_allSelectables")
            .Method<&S::get_navigation>("get_navigation")
            .Method<&S::set_navigation>("set_navigation")
            .Method<&S::get_transition>("get_transition")
            .Method<&S::set_transition>("set_transition")
            .Method<&S::get_colors>("get_colors")
            .Method<&S::set_colors>("set_colors")
            .Method<&S::get_spriteState>("get_spriteState")
            .Method<&S::set_spriteState>("set_spriteState")
            .Method<&S::get_animationTriggers>("get_animationTriggers")
            .Method<&S::set_animationTriggers>("set_animationTriggers")
            .Method<&S::get_targetGraphic>("get_targetGraphic")
            .Method<&S::set_targetGraphic>("set_targetGraphic")
            .Method<&S::get_interactable>("get_interactable")
            .Method<&S::set_interactable>("set_interactable")
            .Method<&S::get_image>("get_image")
            .Method<&S::set_image>("set_image")
            .Method<&S::get_isPointerInside>("get_isPointerInside", EventSystems::kMethodProtected)
            .Method<&S::set_isPointerInside>("set_isPointerInside", EventSystems::kMethodProtected)
            .Method<&S::get_isPointerDown>("get_isPointerDown", EventSystems::kMethodProtected)
            .Method<&S::set_isPointerDown>("set_isPointerDown", EventSystems::kMethodProtected)
            .Method<&S::get_hasSelection>("get_hasSelection", EventSystems::kMethodProtected)
            .Method<&S::set_hasSelection>("set_hasSelection", EventSystems::kMethodProtected)
            .Method<&S::get_currentSelectionState>("get_currentSelectionState", EventSystems::kMethodProtected)
            .Method<&S::get_animator>("get_animator")
            .Method<&S::Awake>("Awake", callback)
            .Method<&S::OnCanvasGroupChanged>("OnCanvasGroupChanged", callback)
            .Method<&S::IsInteractable>("IsInteractable", kMethodPublic | kMethodVirtual)
            .Method<&S::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", callback)
            .Method<&S::OnEnable>("OnEnable", callback)
            .Method<&S::OnSetProperty>("OnSetProperty", kMethodPrivate)
            .Method<&S::OnDisable>("OnDisable", callback)
            .Method<&S::InstantClearState>("InstantClearState", callback)
            .Method<&S::DoStateTransition>("DoStateTransition", callback)
            .Method<&S::FindSelectable>("FindSelectable")
            .Method<&S::GetPointOnRectEdge>("GetPointOnRectEdge", kMethodPrivate)
            .Method<&S::Navigate>("Navigate", kMethodPrivate)
            .Method<&S::FindSelectableOnLeft>("FindSelectableOnLeft", kMethodPublic | kMethodVirtual)
            .Method<&S::FindSelectableOnRight>("FindSelectableOnRight", kMethodPublic | kMethodVirtual)
            .Method<&S::FindSelectableOnUp>("FindSelectableOnUp", kMethodPublic | kMethodVirtual)
            .Method<&S::FindSelectableOnDown>("FindSelectableOnDown", kMethodPublic | kMethodVirtual)
            .Method<&S::OnMove>("OnMove", kMethodPublic | kMethodVirtual)
            .Method<&S::StartColorTween>("StartColorTween", kMethodPrivate)
            .Method<&S::DoSpriteSwap>("DoSpriteSwap", kMethodPrivate)
            .Method<&S::TriggerAnimation>("TriggerAnimation", kMethodPrivate)
            .Method<static_cast<bool (S::*)(EventSystems::BaseEventData*) const>(&S::IsHighlighted)>(
                "IsHighlighted", EventSystems::kMethodProtected)
            .Method<static_cast<bool (S::*)(EventSystems::BaseEventData*) const>(&S::IsPressed)>(
                "IsPressed", EventSystems::kMethodProtected)
            .Method<static_cast<bool (S::*)() const>(&S::IsPressed)>("IsPressed", EventSystems::kMethodProtected)
            .Method<&S::UpdateSelectionState>("UpdateSelectionState", EventSystems::kMethodProtected)
            .Method<&S::EvaluateAndTransitionToSelectionState>("EvaluateAndTransitionToSelectionState",
                                                                EventSystems::kMethodProtected)
            .Method<&S::InternalEvaluateAndTransitionToSelectionState>(
                "InternalEvaluateAndTransitionToSelectionState", kMethodPrivate)
            .Method<&S::OnPointerDown>("OnPointerDown", kMethodPublic | kMethodVirtual)
            .Method<&S::OnPointerUp>("OnPointerUp", kMethodPublic | kMethodVirtual)
            .Method<&S::OnPointerEnter>("OnPointerEnter", kMethodPublic | kMethodVirtual)
            .Method<&S::OnPointerExit>("OnPointerExit", kMethodPublic | kMethodVirtual)
            .Method<&S::OnSelect>("OnSelect", kMethodPublic | kMethodVirtual)
            .Method<&S::OnDeselect>("OnDeselect", kMethodPublic | kMethodVirtual)
            .Method<&S::Select>("Select", kMethodPublic | kMethodVirtual)
            .Done();
    // Runs after the builder has finished, since it searches the completed record. Each string
    // must equal the name registered above; renaming a method means changing both places.
    s_IsInteractable = DeclaredMethod(record, "IsInteractable");
    s_DoStateTransition = DeclaredMethod(record, "DoStateTransition");
    s_InstantClearState = DeclaredMethod(record, "InstantClearState");
    s_FindLeft = DeclaredMethod(record, "FindSelectableOnLeft");
    s_FindRight = DeclaredMethod(record, "FindSelectableOnRight");
    s_FindUp = DeclaredMethod(record, "FindSelectableOnUp");
    s_FindDown = DeclaredMethod(record, "FindSelectableOnDown");
}
} // namespace UI
} // namespace OrvexEngine
