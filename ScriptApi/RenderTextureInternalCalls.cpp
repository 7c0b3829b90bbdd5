/*
 * Implements the native side of the script RenderTexture and Screen classes as small functions
 * bound by name in the two Register functions at the end. The texture calls turn a script wrapper
 * into its native object in one of two ways: the getters raise when there is none, while releasing
 * and activating accept null. The screen calls have no instance and all work on the one screen
 * manager.
 */
#include "ScriptApi/RenderTextureInternalCalls.h"

#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <cstdint>

namespace
{
// Null for a null wrapper or one whose texture is gone.
RenderTexture* OptionalRenderTexture(ScriptingObjectPtr wrapper)
{
    Object* object = wrapper != nullptr ? static_cast<Object*>(GetCachedNativePointer(wrapper)) : nullptr;
    // The class check must come before the cast, since the cached pointer is only known to be an
    // Object.
    return (object != nullptr && object->IsDerivedFromClassID(RenderTexture::kClassID))
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

ScriptingObjectPtr RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBits, int32_t format,
                                              int32_t readWrite, int32_t antiAliasing)
{
    // Rounds the requested bits to a supported depth format: 0 or less gives none, 1 to 16 gives
    // 16 bits, and anything above, 32 included, gives 24.
    const int depthFormat = depthBits <= 0 ? kDepthFormatNone : (depthBits <= 16 ? kDepthFormat16 : kDepthFormat24);
    RenderTexture* texture = GetTempBufferPool().GetTempBuffer(width, height, depthFormat, format,
                                                               kTempBufferContentsDiscardable, readWrite, antiAliasing);
    return texture != nullptr ? ScriptingWrapperFor(texture) : nullptr;
}

void RenderTexture_ReleaseTemporary(ScriptingObjectPtr texture)
{
    // A null or destroyed texture reaches the pool as a null pointer; no exception is raised here.
    GetTempBufferPool().ReleaseTempBuffer(OptionalRenderTexture(texture));
}

int32_t RenderTexture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return GetNativeOrThrow<RenderTexture>(&texture)->GetWidth();
}

int32_t RenderTexture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return GetNativeOrThrow<RenderTexture>(&texture)->GetHeight();
}

int32_t RenderTexture_get_format(ScriptingObjectPtr self)
{
    return GetNativeOrThrow<RenderTexture>(&self)->GetColorFormat();
}

void RenderTexture_set_active(ScriptingObjectPtr texture)
{
    // Null is a valid argument, so this uses the optional lookup and not the throwing one. The
    // sRGB write state is then set for the same target, which keeps the two from disagreeing after
    // a switch.
    RenderTexture* native = OptionalRenderTexture(texture);
    RenderTexture::SetActive(native, 0, -1, 0);
    SetSRGBWriteForTarget(native);
}

void Screen_SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t preferredRefreshRate)
{
    GetScreenManager().RequestResolution(width, height, fullScreen ? 1 : 0, preferredRefreshRate);
}

int32_t Screen_get_width()
{
    return GetScreenManager().GetWidth();
}

int32_t Screen_get_height()
{
    return GetScreenManager().GetHeight();
}

float Screen_get_dpi()
{
    return GetScreenManager().GetDPI();
}

bool Screen_get_fullScreen()
{
    return GetScreenManager().IsFullScreen();
}

void Screen_set_fullScreen(bool fullScreen)
{
    ScreenManager& screen = GetScreenManager();
    int current = screen.GetRequestedFullScreen();
    // A value of -1 means no request is waiting, so the actual state is compared instead. A
    // waiting request takes precedence: with a windowed screen and 1 already requested, setting
    // true does nothing, while setting false requests 0.
    if (current == -1)
        current = screen.IsFullScreen() ? 1 : 0;
    const int requested = fullScreen ? 1 : 0;
    if (current != requested)
        screen.RequestFullScreen(requested);
}
} // namespace

void RegisterRenderTextureInternalCalls()
{
    // The names carry no parameter list, so a change to a function's parameters has to be matched
    // by hand in the script declaration.
    AddInternalCall("OrvexEngine.RenderTexture::GetTemporary", &RenderTexture_GetTemporary);
    AddInternalCall("OrvexEngine.RenderTexture::ReleaseTemporary", &RenderTexture_ReleaseTemporary);
    AddInternalCall("OrvexEngine.RenderTexture::Internal_GetWidth", &RenderTexture_Internal_GetWidth);
    AddInternalCall("OrvexEngine.RenderTexture::Internal_GetHeight", &RenderTexture_Internal_GetHeight);
    AddInternalCall("OrvexEngine.RenderTexture::get_format", &RenderTexture_get_format);
    AddInternalCall("OrvexEngine.RenderTexture::set_active", &RenderTexture_set_active);
}

void RegisterScreenInternalCalls()
{
    AddInternalCall("OrvexEngine.Screen::SetResolution", &Screen_SetResolution);
    AddInternalCall("OrvexEngine.Screen::get_width", &Screen_get_width);
    AddInternalCall("OrvexEngine.Screen::get_height", &Screen_get_height);
    AddInternalCall("OrvexEngine.Screen::get_dpi", &Screen_get_dpi);
    AddInternalCall("OrvexEngine.Screen::get_fullScreen", &Screen_get_fullScreen);
    AddInternalCall("OrvexEngine.Screen::set_fullScreen", &Screen_set_fullScreen);
}
