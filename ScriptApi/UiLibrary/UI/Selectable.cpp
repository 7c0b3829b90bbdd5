#include "ScriptApi/UiLibrary/UI/Selectable.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/GameObject.h"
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
const Managed::MethodRecord* s_IsInteractable = nullptr;
const Managed::MethodRecord* s_DoStateTransition = nullptr;

bool IsNullOrEmpty(Managed::StringObject* text)
{
    return text == nullptr || text->m_Length == 0;
}
} // namespace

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
    if (!m_TargetGraphic)
        m_TargetGraphic = GetComponent<Graphic>();
}

void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    Color tintColor;
    // Normal shows the image's own sprite; the other states' sprites are the sprite state's.
    Ref<Sprite> transitionSprite;
    Managed::StringObject* triggerName;
    switch (state)
    {
    case SelectionState::Normal:
        tintColor = m_Colors.m_NormalColor;
        triggerName = m_AnimationTriggers->m_NormalTrigger;
        break;
    case SelectionState::Highlighted:
        tintColor = m_Colors.m_HighlightedColor;
        triggerName = m_AnimationTriggers->m_HighlightedTrigger;
        break;
    case SelectionState::Pressed:
        tintColor = m_Colors.m_PressedColor;
        triggerName = m_AnimationTriggers->m_PressedTrigger;
        break;
    case SelectionState::Disabled:
        tintColor = m_Colors.m_DisabledColor;
        triggerName = m_AnimationTriggers->m_DisabledTrigger;
        break;
    default:
        tintColor = Color::get_black();
        triggerName = Managed::StringNew("");
        break;
    }
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (m_Transition)
    {
    case Transition::ColorTint:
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

void Selectable::StartColorTween(Color targetColor, bool instant)
{
    if (!m_TargetGraphic)
        return;
    m_TargetGraphic->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

void Selectable::DoSpriteSwap(Ref<Sprite> newSprite)
{
    if (!m_TargetGraphic)
        return;
    auto* image = static_cast<Image*>(Managed::ObjectIsInstance(m_TargetGraphic.Get(), Managed::ClassOf<Image>()));
    if (image == nullptr)
        return;
    image->set_overrideSprite(newSprite);
}

void Selectable::TriggerAnimation(Managed::StringObject* triggerName)
{
    Ref<Animator> animator = get_animator();
    if (!animator || !animator->get_enabled() || !animator->get_isActiveAndEnabled() ||
        !Ref<Object>(animator->get_runtimeAnimatorController()) || IsNullOrEmpty(triggerName))
        return;
    animator->ResetTrigger(m_AnimationTriggers->m_NormalTrigger);
    animator->ResetTrigger(m_AnimationTriggers->m_PressedTrigger);
    animator->ResetTrigger(m_AnimationTriggers->m_HighlightedTrigger);
    animator->ResetTrigger(m_AnimationTriggers->m_DisabledTrigger);
    animator->SetTrigger(triggerName);
}

bool Selectable::CallIsInteractable(Selectable* selectable)
{
    Managed::ClassOf<Selectable>();
    Managed::ObjectHeader* boxed = CallOverrideOrRaise(selectable, s_IsInteractable, nullptr);
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

void Selectable::CallDoStateTransition(Selectable* selectable, SelectionState state, bool instant)
{
    Managed::ClassOf<Selectable>();
    void* args[] = {&state, &instant};
    CallOverrideOrRaise(selectable, s_DoStateTransition, args);
}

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
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    ClassOf<Transition>();
    ClassOf<SelectionState>();
    ClassRecord* record =
        ClassBuilder<S>(kUiAssemblyFileName, kUiNamespace, "Selectable", ClassOf<EventSystems::UIBehaviour>())
            .Field("m_Transition", &S::m_Transition, kFieldPrivate, {stored})
            .Field("m_Colors", &S::m_Colors, kFieldPrivate, {stored})
            .Field("m_AnimationTriggers", &S::m_AnimationTriggers, kFieldPrivate, {stored})
            .Field("m_Interactable", &S::m_Interactable, kFieldPrivate, {stored})
            .Field("m_TargetGraphic", &S::m_TargetGraphic, kFieldPrivate, {stored})
            .Field("m_GroupsAllowInteraction", &S::m_GroupsAllowInteraction, kFieldPrivate)
            .Field("m_CurrentSelectionState", &S::m_CurrentSelectionState, kFieldPrivate)
            .Field("m_CanvasGroupCache", &S::m_CanvasGroupCache, kFieldPrivate)
            .Field("isPointerInside", &S::isPointerInside, kFieldPrivate)
            .Field("isPointerDown", &S::isPointerDown, kFieldPrivate)
            .Field("hasSelection", &S::hasSelection, kFieldPrivate)
            .Method<&S::get_colors>("get_colors")
            .Method<&S::get_currentSelectionState>("get_currentSelectionState", EventSystems::kMethodProtected)
            .Method<&S::get_animator>("get_animator")
            .Method<&S::Awake>("Awake", callback)
            .Method<&S::IsInteractable>("IsInteractable", kMethodPublic | kMethodVirtual)
            .Method<&S::DoStateTransition>("DoStateTransition", callback)
            .Method<&S::StartColorTween>("StartColorTween", kMethodPrivate)
            .Method<&S::DoSpriteSwap>("DoSpriteSwap", kMethodPrivate)
            .Method<&S::TriggerAnimation>("TriggerAnimation", kMethodPrivate)
            .Done();
    s_IsInteractable = DeclaredMethod(record, "IsInteractable");
    s_DoStateTransition = DeclaredMethod(record, "DoStateTransition");
}
} // namespace UI
} // namespace OrvexEngine
