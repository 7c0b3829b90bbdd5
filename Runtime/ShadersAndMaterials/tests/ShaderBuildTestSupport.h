#pragma once
// What the shader-building tests share: the device layer's recording device, installed as the
// active and the real device for one test with a chosen renderer, and the shader layer's device
// hooks installed for it.

#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

#include <memory>

class RecordingDeviceScope
{
public:
    // Renderer 4 keeps every program variant; 8 and 11 keep their own OpenGL ES texts.
    explicit RecordingDeviceScope(int32_t renderer);
    ~RecordingDeviceScope();
    RecordingDeviceScope(const RecordingDeviceScope&) = delete;
    RecordingDeviceScope& operator=(const RecordingDeviceScope&) = delete;

    RecordingGfxDevice& Device() { return *m_Device; }

private:
    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_Previous;
};
