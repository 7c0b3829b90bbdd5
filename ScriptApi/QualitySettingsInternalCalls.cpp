/*
 * Answers script calls by fetching the quality manager anew each time and handing the arguments on
 * unchanged. No pointer to the manager is kept between calls, so each function makes its own null
 * check. The registration function ties these file-local functions to their managed names.
 */
#include "ScriptApi/QualitySettingsInternalCalls.h"

#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The player always has the manager; data without one changes nothing and names no level.
ScriptingArrayPtr QualitySettings_get_names()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // Without a manager, an empty vector goes through the same conversion as real names, so the
    // script's result is built one way in both cases.
    return StringVectorToScriptingArray(settings != nullptr ? settings->GetQualityNames() : std::vector<std::string>());
}

void QualitySettings_SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    // The index is not range-checked here; SetQualityLevel receives it exactly as the script gave
    // it.
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetQualityLevel(index, applyExpensiveChanges);
}

void QualitySettings_set_masterTextureLimit(int32_t limit)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetMasterTextureLimit(limit);
}

void QualitySettings_set_antiAliasing(int32_t samples)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetAntiAliasing(samples);
}
} // namespace

void RegisterQualitySettingsInternalCalls()
{
    // Names are class and method without parameter types, so an overload could not be told apart
    // by this string.
    AddInternalCall("OrvexEngine.QualitySettings::get_names", &QualitySettings_get_names);
    AddInternalCall("OrvexEngine.QualitySettings::SetQualityLevel", &QualitySettings_SetQualityLevel);
    AddInternalCall("OrvexEngine.QualitySettings::set_masterTextureLimit", &QualitySettings_set_masterTextureLimit);
    AddInternalCall("OrvexEngine.QualitySettings::set_antiAliasing", &QualitySettings_set_antiAliasing);
}
