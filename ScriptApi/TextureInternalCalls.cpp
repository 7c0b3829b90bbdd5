#include "ScriptApi/TextureInternalCalls.h"

#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "ScriptApi/Internal/TextureReadability.h"

#include <cstdint>
#include <new>

namespace
{
int32_t Texture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return GetNativeOrThrow<Texture>(&texture)->GetDataWidth();
}

int32_t Texture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return GetNativeOrThrow<Texture>(&texture)->GetDataHeight();
}

void Texture_set_filterMode(ScriptingObjectPtr self, int32_t mode)
{
    GetNativeOrThrow<Texture>(&self)->SetFilterMode(mode);
}

void Texture2D_Internal_Create(ScriptingObjectPtr mono, int32_t width, int32_t height, int32_t format, bool mipmap,
                               bool linear, intptr_t nativeTexture)
{
    void* memory = AllocateObjectMemory(sizeof(Texture2D), kMemBaseObject);
    Texture2D* texture = new (memory) Texture2D(kMemBaseObject, kCreateObjectDefault);
    Object::AllocateInstanceID(texture);
    texture->Reset();
    const int flags = mipmap ? kTextureCreateMipMaps : 0;
    if (!texture->InitTexture(width, height, format, flags, 1, nativeTexture))
    {
        // Nothing is left behind and nothing is bound: the script's texture stays empty.
        DestroyObjectLocked(texture);
        RaiseOrvexException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(linear ? 0 : 1);
    if (mono != nullptr)
        BindScriptingObject(mono, texture);
    texture->AfterLoad(4); // the mode of objects made at run time
}

void Texture2D_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Texture2D* texture = GetNativeOrThrow<Texture2D>(&self);
    RequireReadableTexture(*texture);
    texture->Apply(updateMipmaps, makeNoLongerReadable);
}
} // namespace

void RegisterTextureInternalCalls()
{
    AddInternalCall("OrvexEngine.Texture::Internal_GetWidth", &Texture_Internal_GetWidth);
    AddInternalCall("OrvexEngine.Texture::Internal_GetHeight", &Texture_Internal_GetHeight);
    AddInternalCall("OrvexEngine.Texture::set_filterMode", &Texture_set_filterMode);
    AddInternalCall("OrvexEngine.Texture2D::Internal_Create", &Texture2D_Internal_Create);
    AddInternalCall("OrvexEngine.Texture2D::Apply", &Texture2D_Apply);
}
