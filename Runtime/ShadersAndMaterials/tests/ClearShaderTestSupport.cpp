/*
 * Sets up the engine state that viewport-clear tests need and takes it down again. One scope
 * builds a live shader from text and has the built-in resource table list it under the clear
 * shader's key; the other installs a recording device as both the active and the real device. Both
 * work on process-wide state, so their destructors undo it in a fixed order.
 */
#include "Runtime/ShadersAndMaterials/tests/ClearShaderTestSupport.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"

namespace
{
// The built-in file's key of the clear shader.
constexpr int64_t kClearShaderPathID = 68;
} // namespace

void EnsureClearTestClassesRegistered()
{
    ObjectRegistryStaticInitialize();
    // Lets each scope call this freely; only a process without the Shader class goes on to
    // register.
    if (ClassInfoById(Shader::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
}

std::string ClearTestProjectShader(const char* file)
{
    for (const auto& [name, source] : ReadProjectShaders())
        if (name == file)
            return source;
    return std::string();
}

BuiltinClearShaderScope::BuiltinClearShaderScope(const std::string& text)
{
    EnsureClearTestClassesRegistered();
    Shader::CreateStaticTables();
    m_Shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Shader->Reset();
    m_Shader->SetScriptText(text.c_str());

    SingleResourceTestFile file(kClearShaderPathID, m_Shader->GetInstanceID());
    PersistentManagerInterface* previous = GetPersistentManagerPtr();
    SetPersistentManager(&file);
    GetBuiltinResourceManager().RegisterResources();
    SetPersistentManager(previous);
}

BuiltinClearShaderScope::~BuiltinClearShaderScope()
{
    // The table is emptied first, so it does not list a shader that has already been destroyed.
    GetBuiltinResourceManager().Clear();
    // its destruction also drops the clear shader the engine kept
    DestroySingleObject(m_Shader);
}

ClearTestDeviceScope::ClearTestDeviceScope()
    : m_Device(std::make_unique<StatefulRecordingGfxDevice>()), m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
{
    GetGlobalShaderState();
    ShaderLab::InstallShaderDeviceHooks();
    SetGfxDevice(m_Device.get());
    SetRealGfxDevice(m_Device.get());
}

ClearTestDeviceScope::~ClearTestDeviceScope()
{
    // Both global pointers are moved off the device before the member that owns it is destroyed,
    // which happens after this body.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(m_Previous);
    ResetGraphicsCaps();
}
