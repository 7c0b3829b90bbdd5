/*
 * Serializes the project's rendering choices and puts them to use. The registered class callbacks
 * create and free the render manager, PreloadGraphicsSettingsShaders warms the listed variant
 * collections at graphics start, and SetupCustomRenderPathMaterial keeps a caller's cached
 * material in step with a chosen shader. Shaders, collections and materials are referred to by
 * instance ID and resolved at each use, so a reference that finds no object is passed over instead
 * of being followed.
 */
#include "Runtime/CameraRendering/GraphicsSettings.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderVariantCollection.h"

#include <cassert>

ORVEX_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)

namespace
{
constexpr int kGraphicsSettingsVersion = 3;
// Hidden, never saved and never unloaded as unused: the loops keep it for the whole run.
constexpr int kCustomRenderPathMaterialHideFlags = 61;

// The object model cannot see this class: this module provides the class table's line 30.
const bool s_GraphicsSettingsProvided = [] {
    // Runs during static initialization; the bool exists to give the lambda a moment to run, and
    // its value carries no information.
    ProvideEngineClassRegistration(ClassRegistration{GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass,
                                                     &GraphicsSettings::InitializeClass, nullptr,
                                                     &GraphicsSettings::CleanupClass});
    return true;
}();
} // namespace

template <class TransferFunction> void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

GraphicsSettings::GraphicsSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

GraphicsSettings::~GraphicsSettings() = default;

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // The calls below fix the order of the fields in the stream, base class first, so moving one
    // changes how existing data is read.
    Super::Transfer(transfer);
    transfer.SetVersion(kGraphicsSettingsVersion);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
}
ORVEX_IMPLEMENT_TRANSFER(GraphicsSettings)

void GraphicsSettings::ResetWithContext()
{
    Super::ResetWithContext();
    m_Deferred.m_Mode = 1;
    m_LegacyDeferred.m_Mode = 1;
}

void GraphicsSettings::PreloadShaders()
{
    // Indexed: a warm-up may load objects, and nothing here must depend on the list's storage.
    for (size_t i = 0; i < m_PreloadedShaders.size(); ++i)
    {
        // Resolved inside the loop, one entry at a time; an entry that gives null is skipped and
        // the rest still warm up.
        ShaderVariantCollection* collection =
            DereferenceAs<ShaderVariantCollection>(m_PreloadedShaders[i].GetInstanceID());
        if (collection != nullptr)
            collection->WarmUp();
    }
}

void GraphicsSettings::InitializeClass()
{
    InitializeRenderManager();
}

void GraphicsSettings::CleanupClass()
{
    CleanupRenderManager();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // A placeholder of class ID 30 may stand in the slot in programs without this class's line.
    return dynamic_cast<GraphicsSettings*>(ManagerPtrByIndex(kManagerIndexGraphicsSettings));
}

GraphicsSettings& GetGraphicsSettings()
{
    GraphicsSettings* manager = GetGraphicsSettingsPtr();
    assert(manager != nullptr);
    return *manager;
}

void PreloadGraphicsSettingsShaders()
{
    // Without a settings object start-up simply goes on with nothing warmed.
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->PreloadShaders();
}

void SetupCustomRenderPathMaterial(const PPtr<Shader>& shaderReference, PPtr<Material>& cache, int minimumPasses)
{
    Shader* shader = DereferenceAs<Shader>(shaderReference.GetInstanceID());
    if (shader == nullptr)
        return;
    // The subshader count is tested first, since a shader without subshaders has no active one to
    // count passes in. With minimumPasses 3, a shader of 3 or 5 passes is accepted and one of 2
    // falls through to the error.
    if (shader->GetSubShaderCount() > 0 && shader->GetPassCount(shader->GetActiveSubShaderIndex()) >= minimumPasses)
    {
        // A cached material that already uses this shader is left untouched, so calling this
        // repeatedly costs two lookups and a comparison.
        Material* material = DereferenceAs<Material>(cache.GetInstanceID());
        if (material == nullptr)
        {
            material = Material::CreateMaterial(shader, kCustomRenderPathMaterialHideFlags);
            // A failed creation stores 0, so the next call finds no material and tries again.
            cache.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
        }
        else if (material->GetShaderInstanceID() != shader->GetInstanceID())
            material->SetShader(shader);
        return;
    }
    ErrorStringObject(FormatString("This custom render path shader needs to have at least %i passes.", minimumPasses)
                          .c_str(),
                      shader->GetInstanceID());
}
