#pragma once
// What the viewport-clear tests share: a live Shader built from text that the built-in resource
// table answers as "Internal-Clear.shader" for one test, and the stateful recording device
// installed as the active and the real device with the shader layer's hooks.

#include "Runtime/GraphicsDevice/tests/StatefulRecordingGfxDevice.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"

#include <cstdint>

#include <memory>
#include <string>

class Shader;

// Answers one built-in resource key with a live object's instance ID; installed as the persistent
// manager while the built-in resource table is built, so a test's shader stands in for a built-in.
class SingleResourceTestFile : public PersistentManagerInterface
{
public:
    SingleResourceTestFile(int64_t pathID, int32_t instanceID) : m_PathID(pathID), m_InstanceID(instanceID) {}
    void Lock() override {}
    void Unlock() override {}
    void GetAllFileIDsAndClassIDs(const std::string&, std::vector<int64_t>&, std::vector<int32_t>&) override {}
    int32_t GetInstanceIDFromPathAndFileID(const std::string&, int64_t pathID) override
    {
        return pathID == m_PathID ? m_InstanceID : 0;
    }
    Object* LoadObjectForPPtr(int32_t) override { return nullptr; }
    Object* ReadObjectByInstanceID(int32_t) override { return nullptr; }
    Object* FindCompletedPendingObject(int32_t) override { return nullptr; }
    bool IsLoadableFromDisk(int32_t) override { return false; }
    void MakeObjectUnpersistent(int32_t, int) override {}
    void CompleteAwakeFromLoadBatch(AfterLoadQueue*) override {}
    void ReserveInitialInstanceIDs() override {}
    void InstanceIDToSerializedIdentifier(int32_t, SerializedIdentifier&) override {}
    void SerializedIdentifierToInstanceID(const SerializedIdentifier&, int32_t& out) override { out = 0; }

private:
    int64_t m_PathID;
    int32_t m_InstanceID;
};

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
