#include "ScriptApi/UiLibrary/UiLibrary.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/FontData.h"
#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"

void RegisterUiLibraryClasses()
{
    using namespace OrvexEngine::UI;
    Managed::ClassOf<FontData>();
    Managed::ClassOf<CanvasUpdate>();
    Managed::ClassOf<ICanvasElement>();
    Managed::ClassOf<CanvasUpdateRegistry>();
    FontUpdateTracker::ListenToFontRebuilds();
}
