/*
 * Stands in for the current graphics device during a test, keeps each program source and stencil
 * call it receives, and puts the earlier device back when destroyed.
 */
#include "Runtime/ShadersAndMaterials/tests/ShaderRuntimeTestSupport.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

namespace
{
class RuntimeTestProgram : public GpuProgram
{
public:
    RuntimeTestProgram(bool supported, bool glsl)
    {
        m_NotSupported = supported ? 0 : 1;
        m_Kind = glsl ? kGpuProgramKindGLSL : kGpuProgramKindNone;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};
} // namespace

// The earlier device is read before the body replaces it; null means there was none, and the
// destructor then sets null again.
RuntimeTestDevice::RuntimeTestDevice(int32_t renderer)
    : RecordingGfxDevice(renderer), m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
{
    GetGlobalShaderState();
    ShaderLab::InstallShaderDeviceHooks();
    SetGfxDevice(this);
    SetRealGfxDevice(this);
}

RuntimeTestDevice::~RuntimeTestDevice()
{
    SetRealGfxDevice(nullptr);
    SetGfxDevice(m_Previous);
    ResetGraphicsCaps();
}

GpuProgram* RuntimeTestDevice::CreateGpuProgram(const std::string& source, GpuProgramParameters&)
{
    ++m_Created;
    m_ProgramSources.push_back(source);
    // The search is case-sensitive, and the two words act independently: a text holding both gives
    // an unsupported GLSL program, and one holding neither gives a supported program of kind none.
    return new RuntimeTestProgram(source.find("BAD") == std::string::npos, source.find("GLSL") != std::string::npos);
}

void RuntimeTestDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    ++m_StencilStates;
    RecordingGfxDevice::SetStencilState(state, stencilRef);
}

void RuntimeTestDevice::SetStencilRefOnly(int32_t stencilRef)
{
    m_StencilRefsOnly.push_back(stencilRef);
    RecordingGfxDevice::SetStencilRefOnly(stencilRef);
}
