// Where the procedural-material system meets the layers below it: the load operations and the
// preload manager (generations and the per-frame update), the textures' reload notice and the
// renderers' material copies.

#include "Runtime/GraphicsResources/Procedural/ProceduralMaterial.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"

namespace
{
void BeginProceduralLoad()
{
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr)
        system->BeginLoad();
}

bool ProceduralLoadFinished()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system == nullptr || system->IsGenerationComplete();
}

bool ProceduralMaterialsBusy()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && !system->IsGenerationComplete();
}

// Forced while the preload manager shuts down: queued generation that has not started is dropped.
void UpdateProceduralMaterials(bool force)
{
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr)
        system->Update(force ? 1 : 0);
}

Material* CloneProceduralMaterial(Material* source)
{
    return source->IsDerivedFromClassID(ProceduralMaterial::kClassID) ? static_cast<ProceduralMaterial*>(source)->Clone()
                                                                       : nullptr;
}
} // namespace

void InstallProceduralMaterialHooks(bool install)
{
    LoadOperationHooks& load = GetLoadOperationHooks();
    load.beginProceduralLoad = install ? &BeginProceduralLoad : nullptr;
    load.proceduralLoadFinished = install ? &ProceduralLoadFinished : nullptr;
    PreloadManagerHooks& preload = GetPreloadManagerHooks();
    preload.proceduralMaterialsBusy = install ? &ProceduralMaterialsBusy : nullptr;
    preload.updateProceduralMaterials = install ? &UpdateProceduralMaterials : nullptr;
    Texture::SetProceduralReloadNotice(install ? &ProceduralMaterial::ReloadAll : nullptr);
    Material::SetProceduralCloneHook(install ? &CloneProceduralMaterial : nullptr);
}
