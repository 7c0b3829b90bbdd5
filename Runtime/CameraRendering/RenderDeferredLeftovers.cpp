// The objects a deferred loop cannot draw (no deferred pass, or transparent-like queues) come back
// to the render loop, which draws them with the forward loop on top of the lit result.

#include "Runtime/CameraRendering/DepthTexturePasses.h"
#include "Runtime/CameraRendering/ForwardRenderLoop.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

namespace
{
constexpr int32_t kLeftoversDeferredShadingPath = 3;
} // namespace

void RenderLoop::RenderDeferredLeftovers(int32_t renderingPath, CullResults& results, bool linear,
                                         bool depthTextureReady, RenderTexture* depthTexture,
                                         RenderTexture* depthNormalsTexture, RenderObjectList& leftovers)
{
    if (leftovers.empty())
        return;
    // Deferred shading has applied the fog to the lit result already: the leftovers draw without it.
    RenderSettings* settings =
        renderingPath == kLeftoversDeferredShadingPath ? GetRenderSettingsPtr() : nullptr;
    const bool fog = settings != nullptr && settings->GetUseFog();
    if (settings != nullptr)
        settings->SetOptionAndApply(false);

    // The forward loop reads the results through the loop: they are the ones handed in.
    CullResults* const running = m_CullResults;
    m_CullResults = &results;
    ForwardRenderLoop::Run(*this, leftovers, true, true, results.activeLights, linear, false);
    m_CullResults = running;
    // The deferred loop has drawn the leftovers' depth already: only the depth-normals texture is
    // completed from them.
    RenderCameraDepthTexturesFromList(m_Camera, depthTexture, depthNormalsTexture, leftovers,
                                      results.replacementShader, results.replacementTagID, depthTextureReady,
                                      true, true, GetGlobalShaderState());

    if (settings != nullptr)
        settings->SetOptionAndApply(fog);
}
