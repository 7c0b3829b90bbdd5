#pragma once
// What the viewport-clear tests share: a live Shader built from text that the built-in resource
// table answers as "Internal-Clear.shader" for one test, and the stateful recording device
// installed as the active and the real device with the shader layer's hooks.

#include "Runtime/GraphicsDevice/tests/StatefulRecordingGfxDevice.h"

#include <memory>
#include <string>

class Shader;

// The engine's classes registered (once per process).
void EnsureClearTestClassesRegistered();

// The project's shader source of that file name (empty when missing).
std::string ClearTestProjectShader(const char* file);

class BuiltinClearShaderScope
{
public:
    // Builds the text into a Shader and lists it as the built-in clear shader.
    explicit BuiltinClearShaderScope(const std::string& text);
    ~BuiltinClearShaderScope();
    BuiltinClearShaderScope(const BuiltinClearShaderScope&) = delete;
    BuiltinClearShaderScope& operator=(const BuiltinClearShaderScope&) = delete;

    Shader* Get() const { return m_Shader; }

private:
    Shader* m_Shader = nullptr;
};

class ClearTestDeviceScope
{
public:
    ClearTestDeviceScope();
    ~ClearTestDeviceScope();
    ClearTestDeviceScope(const ClearTestDeviceScope&) = delete;
    ClearTestDeviceScope& operator=(const ClearTestDeviceScope&) = delete;

    StatefulRecordingGfxDevice& Device() { return *m_Device; }

private:
    std::unique_ptr<StatefulRecordingGfxDevice> m_Device;
    GfxDevice* m_Previous;
};
