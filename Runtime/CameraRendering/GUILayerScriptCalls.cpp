#include "Runtime/CameraRendering/GUILayerScriptCalls.h"

#include "Runtime/CameraRendering/GUIElement.h"
#include "Runtime/CameraRendering/GUILayer.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

namespace
{
ScriptingObjectPtr GUILayer_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, Vector3f* screenPosition)
{
    Object* object = GetNativeOrThrow<Object>(&self);
    if (!object->IsDerivedFromClassID(GUILayer::kClassID))
        RaiseNullReferenceException();
    GUIElement* element =
        static_cast<GUILayer*>(object)->HitTest(Vector2f(screenPosition->x, screenPosition->y));
    return element != nullptr ? ScriptingWrapperFor(element) : nullptr;
}
} // namespace

void RegisterGUILayerInternalCalls()
{
    AddInternalCall("OrvexEngine.GUILayer::INTERNAL_CALL_HitTest", &GUILayer_INTERNAL_CALL_HitTest);
}
