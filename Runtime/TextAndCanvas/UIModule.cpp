// The UI module's place in the engine: the three canvas classes take their lines of the class
// table (222, 225, 223, in that order), and the "UI" line of the static-module table.

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"

namespace
{
void EmptyUIModuleFunction() {}

void RegisterUIModule()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&EmptyUIModuleFunction);
    table.perModule.Register(&EmptyUIModuleFunction);
    table.cleanup.Register(&EmptyUIModuleFunction);
}

const bool s_UIModuleProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{UI::CanvasRenderer::kClassID, &UI::CanvasRenderer::RegisterClass,
                                                     &UI::CanvasRenderer::InitializeClass, nullptr, nullptr});
    ProvideEngineClassRegistration(ClassRegistration{UI::CanvasGroup::kClassID, &UI::CanvasGroup::RegisterClass,
                                                     &UI::CanvasGroup::InitializeClass, nullptr, nullptr});
    ProvideEngineClassRegistration(ClassRegistration{UI::Canvas::kClassID, &UI::Canvas::RegisterClass,
                                                     &UI::Canvas::InitializeClass, nullptr, &UI::Canvas::CleanupClass});
    ProvideStaticModuleRegistration("UI", &RegisterUIModule);
    return true;
}();
} // namespace
