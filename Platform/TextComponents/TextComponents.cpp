#include "Platform/TextComponents/TextComponents.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/TextComponents/FontStyles.h"
#include "Platform/TextComponents/TextMeshPro.h"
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
    RegisterUiLibraryClasses();
    using Managed::ClassOf;
    ClassOf<TMPro::FontStyles>();
    ClassOf<TMPro::TextMeshPro>();
}
