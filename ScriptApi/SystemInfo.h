#pragma once
// OrvexEngine.SystemInfo: facts of the device and its graphics, for log headers and image effects.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
enum class DeviceType : int32_t
{
    Unknown = 0,
    Handheld = 1,
    Console = 2,
    Desktop = 3,
};
void RegisterManagedClass(DeviceType*);

// The render-texture formats (10 is unnamed).
enum class RenderTextureFormat : int32_t
{
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    Shadowmap = 3,
    RGB565 = 4,
    ARGB4444 = 5,
    ARGB1555 = 6,
    Default = 7,
    ARGB2101010 = 8,
    DefaultHDR = 9,
    ARGBFloat = 11,
    RGFloat = 12,
    RGHalf = 13,
    RFloat = 14,
    RHalf = 15,
    R8 = 16,
    ARGBInt = 17,
    RGInt = 18,
    RInt = 19,
};
void RegisterManagedClass(RenderTextureFormat*);

struct SystemInfo : Managed::ObjectHeader
{
    // The system's name and version joined by one blank.
    static Managed::StringObject* get_operatingSystem();
    static Managed::StringObject* get_deviceModel();
    static DeviceType get_deviceType();
    static int32_t get_graphicsDeviceID();
    static int32_t get_graphicsShaderLevel();
    static bool get_supportsRenderTextures();
    static bool get_supportsImageEffects();
    static bool get_supportsComputeShaders();
    // A format below 0 or above 21 raises System.ArgumentException.
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
