#include "Runtime/CameraRendering/GUILayerScriptCalls.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

namespace
{
ScriptingObjectPtr GUILayer_INTERNAL_CALL_HitTest(ScriptingObjectPtr, Vector3f*)
{
    return nullptr;
}
} // namespace

void RegisterGUILayerInternalCalls()
{
    AddInternalCall("OrvexEngine.GUILayer::INTERNAL_CALL_HitTest", &GUILayer_INTERNAL_CALL_HitTest);
}
