/*
 * Describes three managed types to the runtime: the navigation settings, their mode enum and the
 * sprite set of a selectable. There is no behaviour here; each function lists fields and accessors
 * by the names managed code sees, and those names have to stay in step with the members they point
 * to.
 */
#include "ScriptApi/UiLibrary/UI/Navigation.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/UiLibrary/UI/Selectable.h"
#include "ScriptApi/UiLibrary/UI/SpriteState.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
// Sealed because value types cannot be derived from; serializable so that a component can store
// them as part of its own data.
constexpr uint32_t kStoredValue =
    Managed::kTypeAttrPublic | Managed::kTypeAttrSealed | Managed::kTypeAttrSerializable;
}

// An enum can have no member functions, so its registration is a free overload chosen by the
// pointer's type. The argument is unnamed and never read.
void RegisterManagedClass(Navigation::Mode*)
{
    // The slash in the name separates the outer type from the type nested in it.
    Managed::ClassBuilder<Navigation::Mode>(kUiAssemblyFileName, kUiNamespace, "Navigation/Mode", nullptr,
                                            Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void Navigation::RegisterManagedClass()
{
    using namespace Managed;
    using N = Navigation;
    // The fields are listed in the order of the struct, mode first and then the four links.
    ClassBuilder<N>(kUiAssemblyFileName, kUiNamespace, "Navigation", nullptr, kStoredValue)
        .Field("m_Mode", &N::m_Mode)
        .Field("m_SelectOnUp", &N::m_SelectOnUp)
        .Field("m_SelectOnDown", &N::m_SelectOnDown)
        .Field("m_SelectOnLeft", &N::m_SelectOnLeft)
        .Field("m_SelectOnRight", &N::m_SelectOnRight)
        .Method<&N::get_mode>("get_mode")
        .Method<&N::set_mode>("set_mode")
        .Method<&N::get_selectOnUp>("get_selectOnUp")
        .Method<&N::set_selectOnUp>("set_selectOnUp")
        .Method<&N::get_selectOnDown>("get_selectOnDown")
        .Method<&N::set_selectOnDown>("set_selectOnDown")
        .Method<&N::get_selectOnLeft>("get_selectOnLeft")
        .Method<&N::set_selectOnLeft>("set_selectOnLeft")
        .Method<&N::get_selectOnRight>("get_selectOnRight")
        .Method<&N::set_selectOnRight>("set_selectOnRight")
        .Method<&N::get_defaultNavigation>("get_defaultNavigation")
        .Done();
}

void SpriteState::RegisterManagedClass()
{
    using namespace Managed;
    using S = SpriteState;
    // Each sprite has a field and a pair of accessors; a sprite added to the struct needs all
    // three lines here before managed code can see it.
    ClassBuilder<S>(kUiAssemblyFileName, kUiNamespace, "SpriteState", nullptr, kStoredValue)
        .Field("m_HighlightedSprite", &S::m_HighlightedSprite)
        .Field("m_PressedSprite", &S::m_PressedSprite)
        .Field("m_DisabledSprite", &S::m_DisabledSprite)
        .Method<&S::get_highlightedSprite>("get_highlightedSprite")
        .Method<&S::set_highlightedSprite>("set_highlightedSprite")
        .Method<&S::get_pressedSprite>("get_pressedSprite")
        .Method<&S::set_pressedSprite>("set_pressedSprite")
        .Method<&S::get_disabledSprite>("get_disabledSprite")
        .Method<&S::set_disabledSprite>("set_disabledSprite")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
