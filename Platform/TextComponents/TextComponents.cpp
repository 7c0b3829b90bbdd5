/*
 * Registers the kit's managed classes in its own image, by asking for each class record once.
 */
#include "Platform/TextComponents/TextComponents.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/TextComponents/FontStyles.h"
#include "Platform/TextComponents/TextMeshPro.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace TMPro
{
void RegisterManagedClass(FontStyles*)
{
    Managed::ClassBuilder<FontStyles>(kTextComponentsAssemblyFileName, kTextComponentsNamespace, "FontStyles",
                                      nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}
} // namespace TMPro

void RegisterTextComponentsClasses()
{
    // Comes first because TextMeshPro's registration names ICanvasElement from the UI library.
    RegisterUiLibraryClasses();
    using Managed::ClassOf;
    // FontStyles is registered through the overload above, found by its pointer argument.
    ClassOf<TMPro::FontStyles>();
    ClassOf<TMPro::LineInfo>();
    ClassOf<TMPro::TextInfo>();
    ClassOf<TMPro::TextMeshProUGUI>();
    ClassOf<TMPro::TextMeshPro>();
}
