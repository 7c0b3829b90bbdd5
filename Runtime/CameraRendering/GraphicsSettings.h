#pragma once
// GraphicsSettings (class ID 30, global manager 6): the project's rendering choices from the
// player data: the lighting shaders of the two deferred paths, the shaders always kept with the
// build and the shader variant collections compiled at graphics start. Its class callbacks make
// and free the render manager, so that exists whether or not a settings object is loaded.
// Main thread only.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class Material;
class Shader;
class ShaderVariantCollection;

// A built-in shader choice. The run time reads m_Shader only; m_Mode is kept for the data.
struct BuiltinShaderSettings
{
    PPtr<Shader> m_Shader;
    int32_t m_Mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    // The stream and the type tree hold m_Mode first.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class GraphicsSettings : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(GraphicsSettings, GlobalGameManager, 30, false)
    ORVEX_DECLARE_TRANSFER
public:
    GraphicsSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GraphicsSettings() override;

    // Both modes back to 1; the shaders and the lists stay.
    void ResetWithContext() override;

    // Warms up every preloaded collection that resolves (loading it when needed), in list order.
    void PreloadShaders();

    BuiltinShaderSettings& GetDeferred() { return m_Deferred; }
    const BuiltinShaderSettings& GetDeferred() const { return m_Deferred; }
    BuiltinShaderSettings& GetLegacyDeferred() { return m_LegacyDeferred; }
    const BuiltinShaderSettings& GetLegacyDeferred() const { return m_LegacyDeferred; }
    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    const std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    std::vector<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() { return m_PreloadedShaders; }
    const std::vector<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() const { return m_PreloadedShaders; }

    // The class callbacks: the render manager's whole life.
    static void InitializeClass();
    static void CleanupClass();

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_LegacyDeferred;
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
};

// The manager (global manager 6); it must exist.
GraphicsSettings& GetGraphicsSettings();
// The same, or null when it does not exist.
GraphicsSettings* GetGraphicsSettingsPtr();

// The graphics start-up's warm-up: PreloadShaders of the manager when it exists.
void PreloadGraphicsSettingsShaders();

// The lighting material of a custom render path. When the shader resolves and its active
// subshader has at least minimumPasses passes, the cache holds a material of that shader
// afterwards (made on first use with hide flags 61, else the cached one given the shader).
// Fewer passes log "This custom render path shader needs to have at least %i passes." with the
// shader as context and keep the cache; a shader that does not resolve keeps it silently.
void SetupCustomRenderPathMaterial(const PPtr<Shader>& shader, PPtr<Material>& cache, int minimumPasses);
