/*
 * Holds the four animation trigger names of a UI control's states as managed strings, and
 * registers the class so that they can be serialized. The constructor fills in the defaults, and
 * New creates an instance through the runtime's class record.
 */
#include "ScriptApi/UiLibrary/UI/AnimationTriggers.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
// The highlighted trigger takes its default from the constant named for the selected state. All
// four fields start out set, so they are null only if something later stores null.
AnimationTriggers::AnimationTriggers()
    : m_NormalTrigger(Managed::StringNew(kDefaultNormalAnimName)),
      m_HighlightedTrigger(Managed::StringNew(kDefaultSelectedAnimName)),
      m_PressedTrigger(Managed::StringNew(kDefaultPressedAnimName)),
      m_DisabledTrigger(Managed::StringNew(kDefaultDisabledAnimName))
{
}

// Allocates through the runtime rather than with C++ new, so the object gets a managed header for
// its class and is constructed with the defaults above.
AnimationTriggers* AnimationTriggers::New()
{
    return static_cast<AnimationTriggers*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<AnimationTriggers>()));
}

// The class has no parent given and is marked serializable, so it can be stored as a plain value
// inside other objects. Each field also lists further names beside its registered one; the
// highlighted trigger has two, "highlightedTrigger" and "m_SelectedTrigger".
void AnimationTriggers::RegisterManagedClass()
{
    using namespace Managed;
    using A = AnimationTriggers;
    ClassRecord* stored = ClassOf<SerializeField>();
    ClassBuilder<A>(kUiAssemblyFileName, kUiNamespace, "AnimationTriggers", nullptr,
                    kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_NormalTrigger", &A::m_NormalTrigger, kFieldPrivate, {stored}, {"normalTrigger"})
        .Field("m_HighlightedTrigger", &A::m_HighlightedTrigger, kFieldPrivate, {stored},
               {"highlightedTrigger", "m_SelectedTrigger"})
        .Field("m_PressedTrigger", &A::m_PressedTrigger, kFieldPrivate, {stored}, {"pressedTrigger"})
        .Field("m_DisabledTrigger", &A::m_DisabledTrigger, kFieldPrivate, {stored}, {"disabledTrigger"})
        .Method<&A::get_normalTrigger>("get_normalTrigger")
        .Method<&A::set_normalTrigger>("set_normalTrigger")
        .Method<&A::get_highlightedTrigger>("get_highlightedTrigger")
        .Method<&A::set_highlightedTrigger>("set_highlightedTrigger")
        .Method<&A::get_pressedTrigger>("get_pressedTrigger")
        .Method<&A::set_pressedTrigger>("set_pressedTrigger")
        .Method<&A::get_disabledTrigger>("get_disabledTrigger")
        .Method<&A::set_disabledTrigger>("set_disabledTrigger")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
