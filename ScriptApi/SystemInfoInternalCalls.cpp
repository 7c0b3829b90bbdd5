// OrvexEngine.SystemInfo: the device's facts and the graphics capabilities, read when asked.

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdint>
#include <iterator>

namespace
{
// The highest format number scripts may ask about.
constexpr uint32_t kLastRenderTextureFormat = 21;

ScriptingStringPtr SystemInfo_get_operatingSystem()
{
    return ScriptingStringNew(GetOperatingSystemString());
}

ScriptingStringPtr SystemInfo_get_deviceModel()
{
    return ScriptingStringNew(GetDeviceModelString());
}

int32_t SystemInfo_get_deviceType()
{
    return 1; // Handheld, on every device of this platform
}

int32_t SystemInfo_get_graphicsDeviceID()
{
    return GetGraphicsCaps().rendererID;
}

int32_t SystemInfo_get_graphicsShaderLevel()
{
    return GetGraphicsCaps().shaderLevel;
}

bool SystemInfo_get_supportsRenderTextures()
{
    return RenderTexturesAvailable();
}

bool SystemInfo_get_supportsImageEffects()
{
    return RenderTexturesAvailable() && GetGraphicsCaps().npotRenderTextureSupport > 0;
}

bool SystemInfo_get_supportsComputeShaders()
{
    return GetGraphicsCaps().hasComputeShaders;
}

bool SystemInfo_SupportsRenderTextureFormat(int32_t format)
{
    // Unsigned, so a negative format fails the test too.
    const uint32_t index = uint32_t(format);
    if (index > kLastRenderTextureFormat)
    {
        // A script's bad number is answered, not raised.
        ErrorString("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
        return false;
    }
    if (!RenderTexturesAvailable())
        return false;
    // Valid numbers past the capabilities' table are formats no device here renders to.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (index >= std::size(caps.supportsRenderTextureFormat))
        return false;
    return caps.supportsRenderTextureFormat[index];
}
} // namespace

void RegisterSystemInfoInternalCalls()
{
    AddInternalCall("OrvexEngine.SystemInfo::get_operatingSystem", &SystemInfo_get_operatingSystem);
    AddInternalCall("OrvexEngine.SystemInfo::get_deviceModel", &SystemInfo_get_deviceModel);
    AddInternalCall("OrvexEngine.SystemInfo::get_deviceType", &SystemInfo_get_deviceType);
    AddInternalCall("OrvexEngine.SystemInfo::get_graphicsDeviceID", &SystemInfo_get_graphicsDeviceID);
    AddInternalCall("OrvexEngine.SystemInfo::get_graphicsShaderLevel", &SystemInfo_get_graphicsShaderLevel);
    AddInternalCall("OrvexEngine.SystemInfo::get_supportsRenderTextures", &SystemInfo_get_supportsRenderTextures);
    AddInternalCall("OrvexEngine.SystemInfo::get_supportsImageEffects", &SystemInfo_get_supportsImageEffects);
    AddInternalCall("OrvexEngine.SystemInfo::get_supportsComputeShaders", &SystemInfo_get_supportsComputeShaders);
    AddInternalCall("OrvexEngine.SystemInfo::SupportsRenderTextureFormat", &SystemInfo_SupportsRenderTextureFormat);
}
