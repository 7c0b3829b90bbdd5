/*
 * Answers script queries about the device and its graphics support by passing each one to an
 * engine internal call. A slot holds the signature text of its call, a static method invokes the
 * slot, and SystemInfo::RegisterManagedClass publishes that method under its script name. The
 * methods keep no results, so each query goes through its slot again. The device type and the
 * texture format cross to the engine as int32_t and are registered as managed types of their own.
 */
#include "ScriptApi/SystemInfo.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
// The template argument and the text describe the same call, one for C++ and one by name, so a
// changed signature needs both edited together.
InternalCallSlot<ScriptingStringPtr()> s_OperatingSystem{"OrvexEngine.SystemInfo::get_operatingSystem()"};
InternalCallSlot<ScriptingStringPtr()> s_DeviceModel{"OrvexEngine.SystemInfo::get_deviceModel()"};
InternalCallSlot<int32_t()> s_DeviceType{"OrvexEngine.SystemInfo::get_deviceType()"};
InternalCallSlot<int32_t()> s_GraphicsDeviceID{"OrvexEngine.SystemInfo::get_graphicsDeviceID()"};
InternalCallSlot<int32_t()> s_GraphicsShaderLevel{"OrvexEngine.SystemInfo::get_graphicsShaderLevel()"};
InternalCallSlot<bool()> s_SupportsRenderTextures{"OrvexEngine.SystemInfo::get_supportsRenderTextures()"};
InternalCallSlot<bool()> s_SupportsImageEffects{"OrvexEngine.SystemInfo::get_supportsImageEffects()"};
InternalCallSlot<bool()> s_SupportsComputeShaders{"OrvexEngine.SystemInfo::get_supportsComputeShaders()"};
// The text names the script's enumeration while the C++ signature takes int32_t;
// SupportsRenderTextureFormat does the conversion.
InternalCallSlot<bool(int32_t)> s_SupportsRenderTextureFormat{
    "OrvexEngine.SystemInfo::SupportsRenderTextureFormat(OrvexEngine.RenderTextureFormat)"};
} // namespace

Managed::StringObject* SystemInfo::get_operatingSystem() { return s_OperatingSystem(); }
Managed::StringObject* SystemInfo::get_deviceModel() { return s_DeviceModel(); }
// The engine's number is cast with no range check, so a value that DeviceType does not name would
// reach the caller as it is.
DeviceType SystemInfo::get_deviceType() { return static_cast<DeviceType>(s_DeviceType()); }
int32_t SystemInfo::get_graphicsDeviceID() { return s_GraphicsDeviceID(); }
int32_t SystemInfo::get_graphicsShaderLevel() { return s_GraphicsShaderLevel(); }
bool SystemInfo::get_supportsRenderTextures() { return s_SupportsRenderTextures(); }
bool SystemInfo::get_supportsImageEffects() { return s_SupportsImageEffects(); }
bool SystemInfo::get_supportsComputeShaders() { return s_SupportsComputeShaders(); }

bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format)
{
    return s_SupportsRenderTextureFormat(static_cast<int32_t>(format));
}

// The pointer is unnamed and never read: its type alone selects this overload, so no DeviceType
// object is needed to call it.
void RegisterManagedClass(DeviceType*)
{
    Managed::ClassBuilder<DeviceType>(kEngineAssemblyFileName, kEngine, "DeviceType", nullptr, kSealed).Done();
}

void RegisterManagedClass(RenderTextureFormat*)
{
    Managed::ClassBuilder<RenderTextureFormat>(kEngineAssemblyFileName, kEngine, "RenderTextureFormat", nullptr, kSealed)
        .Done();
}

// A further query needs a slot, a forwarding method and an entry in this chain.
void SystemInfo::RegisterManagedClass()
{
    using namespace Managed;
    using S = SystemInfo;
    const uint16_t s = kMethodPublic | kMethodStatic;
    ClassBuilder<S>(kEngineAssemblyFileName, kEngine, "SystemInfo", nullptr, kSealed)
        .Method<&S::get_operatingSystem>("get_operatingSystem", s)
        .Method<&S::get_deviceModel>("get_deviceModel", s)
        .Method<&S::get_deviceType>("get_deviceType", s)
        .Method<&S::get_graphicsDeviceID>("get_graphicsDeviceID", s)
        .Method<&S::get_graphicsShaderLevel>("get_graphicsShaderLevel", s)
        .Method<&S::get_supportsRenderTextures>("get_supportsRenderTextures", s)
        .Method<&S::get_supportsImageEffects>("get_supportsImageEffects", s)
        .Method<&S::get_supportsComputeShaders>("get_supportsComputeShaders", s)
        .Method<&S::SupportsRenderTextureFormat>("SupportsRenderTextureFormat", s)
        .Done();
}
} // namespace OrvexEngine
