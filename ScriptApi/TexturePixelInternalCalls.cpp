#include "ScriptApi/TexturePixelInternalCalls.h"

#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/ScreenReadingAllowed.h"
#include "ScriptApi/Internal/TextureReadability.h"

#include <cstdint>

namespace
{
// Both back ends hand read-back rows over bottom row first, as CPU images store them, so nothing
// has to be flipped after a read.
constexpr bool kReadbackRowsUpsideDown = false;

ScriptingObjectPtr Texture2D_get_whiteTexture()
{
    Texture2D* white = GetWhiteTexture();
    return white != nullptr ? ScriptingWrapperFor(white) : nullptr;
}

void Texture2D_GetPixelBilinear(ColorRGBAf* result, ScriptingObjectPtr self, float u, float v)
{
    Texture2D* texture = GetNativeOrThrow<Texture2D>(&self);
    RequireReadableTexture(*texture);
    *result = texture->GetPixelBilinear(0, u, v);
}

void Texture2D_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, OrvexEngine::Rect* source, int32_t destX, int32_t destY,
                                        bool recalculateMipMaps)
{
    Texture2D* texture = GetNativeOrThrow<Texture2D>(&self);
    RequireReadableTexture(*texture);
    if (!ScreenReadingAllowed())
        RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture "
                               "without proper crossdomain.xml authorization");
    texture->ReadPixels(0, int(source->m_XMin), int(source->m_YMin), int(source->m_Width), int(source->m_Height), destX,
                        destY, kReadbackRowsUpsideDown, recalculateMipMaps);
}
} // namespace

void RegisterTexturePixelInternalCalls()
{
    AddInternalCall("OrvexEngine.Texture2D::get_whiteTexture", &Texture2D_get_whiteTexture);
    AddInternalCall("OrvexEngine.Texture2D::GetPixelBilinear", &Texture2D_GetPixelBilinear);
    AddInternalCall("OrvexEngine.Texture2D::INTERNAL_CALL_ReadPixels", &Texture2D_INTERNAL_CALL_ReadPixels);
}
