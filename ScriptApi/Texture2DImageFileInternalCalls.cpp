#include "ScriptApi/Texture2DImageFileInternalCalls.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "ScriptApi/Internal/TextureReadability.h"

#include <algorithm>
#include <cstring>

namespace
{
ScriptingArrayPtr EncodedBytes(Texture2D& texture, int kind, int quality)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!texture.EncodeTo(bytes, kind, quality))
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(Managed::Corlib().m_Byte, int(bytes.size()));
    std::memcpy(ScriptingArrayElementAddress(array, 0, 1), bytes.data(), bytes.size());
    return array;
}
} // namespace

bool Texture2D_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D* texture = GetNativeOrThrow<Texture2D>(&self);
    const SharedTextureData* pixels = texture->GetTextureData();
    const int format = pixels != nullptr ? pixels->GetFormat() : 0;
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    const int length = ScriptingArrayLength(data);
    const uint8_t* bytes = length > 0 ? static_cast<const uint8_t*>(ScriptingArrayElementAddress(data, 0, 1)) : nullptr;
    return texture->LoadImage(bytes, size_t(std::max(length, 0)), compress, false);
}

ScriptingArrayPtr Texture2D_EncodeToPNG(ScriptingObjectPtr self)
{
    Texture2D* texture = GetNativeOrThrow<Texture2D>(&self);
    RequireReadableTexture(*texture);
    return EncodedBytes(*texture, 0, 0);
}

ScriptingArrayPtr Texture2D_EncodeToJPG(ScriptingObjectPtr self, int32_t quality)
{
    Texture2D* texture = GetNativeOrThrow<Texture2D>(&self);
    RequireReadableTexture(*texture);
    return EncodedBytes(*texture, 1, std::clamp(quality, 0, 100));
}

void RegisterTexture2DImageFileInternalCalls()
{
    AddInternalCall("OrvexEngine.Texture2D::LoadImage", &Texture2D_LoadImage);
    AddInternalCall("OrvexEngine.Texture2D::EncodeToPNG", &Texture2D_EncodeToPNG);
    AddInternalCall("OrvexEngine.Texture2D::EncodeToJPG", &Texture2D_EncodeToJPG);
}
