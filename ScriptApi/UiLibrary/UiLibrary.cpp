#include "ScriptApi/UiLibrary/UiLibrary.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UI/FontData.h"

void RegisterUiLibraryClasses()
{
    Managed::ClassOf<OrvexEngine::UI::FontData>();
}
