#pragma once
// What the run-time shader tests share: the recording device with programs it makes from every
// text (a text holding "BAD" gives a program the device cannot run, "GLSL" a GLSL program) and
// the stencil calls counted, installed with the shader layer's hooks for one test.

#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

class RuntimeTestDevice : public RecordingGfxDevice
{
public:
    explicit RuntimeTestDevice(int32_t renderer = kGfxRendererGLES30);
    ~RuntimeTestDevice() override;
    GpuProgram* CreateGpuProgram(const std::string& source, GpuProgramParameters& outParams) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetStencilRefOnly(int32_t stencilRef) override;

    int m_Created = 0;
    int m_StencilStates = 0;
    std::vector<int32_t> m_StencilRefsOnly;

private:
    GfxDevice* m_Previous;
};
