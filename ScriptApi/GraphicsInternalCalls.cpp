#include "ScriptApi/GraphicsInternalCalls.h"

#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/ShadersAndMaterials/Material.h"

#include <cstdint>

namespace
{
// Null for a null wrapper, one whose object is gone, or one of another class.
template <typename T> T* GraphicsOptionalNative(ScriptingObjectPtr wrapper)
{
    Object* object = wrapper != nullptr ? static_cast<Object*>(GetCachedNativePointer(wrapper)) : nullptr;
    return object != nullptr && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    Blit(GraphicsOptionalNative<Texture>(source), GraphicsOptionalNative<RenderTexture>(destination));
}

void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination,
                                    ScriptingObjectPtr material, int32_t pass, bool setRenderTarget)
{
    Material* native = GraphicsOptionalNative<Material>(material);
    if (native == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    BlitWithMaterial(GraphicsOptionalNative<Texture>(source), GraphicsOptionalNative<RenderTexture>(destination),
                     *native, pass, setRenderTarget, -1);
}
} // namespace

void RegisterGraphicsInternalCalls()
{
    AddInternalCall("OrvexEngine.Graphics::Blit", &Graphics_Blit);
    AddInternalCall("OrvexEngine.Graphics::Internal_BlitMaterial", &Graphics_Internal_BlitMaterial);
}
