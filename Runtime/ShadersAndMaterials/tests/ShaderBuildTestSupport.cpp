/*
 * Installs a recording device as both the active and the real graphics device while a scope object
 * lives, and puts the earlier active device back afterwards.
 */
#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

// The device layer keeps its recording device among its test sources.
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"

RecordingDeviceScope::RecordingDeviceScope(int32_t renderer)
    : m_Device(std::make_unique<RecordingGfxDevice>(renderer)), m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
{
    GetGlobalShaderState();
    ShaderLab::InstallShaderDeviceHooks();
    SetGfxDevice(m_Device.get());
    SetRealGfxDevice(m_Device.get());
}

RecordingDeviceScope::~RecordingDeviceScope()
{
    // Both globals let go of the recording device here, before m_Device destroys it after this
    // body.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(m_Previous);
    ResetGraphicsCaps();
}
