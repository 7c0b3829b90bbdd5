/*
 * Resolves the spherical harmonics that light a renderer, starting from the light probes object
 * the current LightmapSettings points to. A draw goes through GetRendererLightProbeSH, which asks
 * GetRendererLightProbes and falls back to the ambient probe it was given. That lookup goes back
 * into LightmapSettings, where the indirect output scale is passed along with the query. No result
 * is cached here: the manager and the probes object are resolved again on each call, and what
 * carries over between lookups is the hint stored on the renderer.
 */
#include "Runtime/SceneLighting/RendererLightProbes.h"

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/SceneLighting/Internal/LightProbeFlags.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

// --- the lightmap settings' side of the probes ---------------------------------------------------

LightProbes* LightmapSettings::GetLightProbes() const
{
    return DereferenceAs<LightProbes>(m_LightProbes.GetInstanceID());
}

bool LightmapSettings::HasLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() != 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    // A tessellation that failed validation counts as none.
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetTetrahedraCount() > 0;
}

void LightmapSettings::GetInterpolatedLightProbe(const Vector3f& position, int32_t& cell,
                                                 SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    // The outputs are filled even without data. The cell becomes -1 so that GetRendererLightProbes
    // does not store an old cell back on the renderer.
    if (probes == nullptr)
    {
        out.SetZero();
        cell = -1;
        return;
    }
    float weights[4];
    probes->GetInterpolatedProbe(position, m_GISettings.m_IndirectOutputScale, cell, weights, out);
}

bool LightmapSettings::GetLightProbeSH(int32_t probe, SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
    {
        // Missing data answers true with zero light, so a caller that tests the result does not
        // switch to the ambient probe; false can only come from GetSingleProbeSH.
        out.SetZero();
        return true;
    }
    return probes->GetSingleProbeSH(probe, m_GISettings.m_IndirectOutputScale, out);
}

LightProbes* GetCurrentLightProbes()
{
    const auto* settings =
        static_cast<const LightmapSettings*>(ManagerPtrByIndex(kManagerIndexLightmapSettings));
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

// --- what the loops read -------------------------------------------------------------------------

namespace
{
const LightmapSettings* CurrentProbeLightmapSettings()
{
    return static_cast<const LightmapSettings*>(ManagerPtrByIndex(kManagerIndexLightmapSettings));
}
} // namespace

LightProbeFlags GetLightProbeFlags()
{
    // Without a manager the flags keep the defaults of the struct.
    LightProbeFlags flags;
    if (const LightmapSettings* settings = CurrentProbeLightmapSettings())
    {
        // Dual lightmaps are not part of this system: the loops' mode query is always 0.
        flags.dualLightmaps = LightmapSettings::GetLightmapsModeStub() == 1;
        flags.hasTetrahedra = settings->HasLightProbeTetrahedra();
        flags.hasProbes = settings->HasLightProbes();
    }
    return flags;
}

bool IsRendererLitByLightProbes(const BaseRenderer& renderer, const LightProbeFlags& flags)
{
    return renderer.IsLitByLightProbes(flags.hasTetrahedra, flags.hasProbes);
}

bool GetRendererLightProbes(BaseRenderer& renderer, const Vector3f& centre, SphericalHarmonicsL2& out)
{
    const LightmapSettings* settings = CurrentProbeLightmapSettings();
    const int32_t mode = renderer.GetLightProbeUsage();
    if (settings == nullptr || (mode != 1 && mode != 2))
        return false;
    // In this mode the hint is a probe index, not a cell, so it is read but never written back.
    if (mode == 2)
        return settings->GetLightProbeSH(renderer.GetLightProbeHint(), out);
    Vector3f position = centre;
    if (const Transform* anchor = DereferenceAs<Transform>(renderer.GetLightProbeAnchor().GetInstanceID()))
        position = anchor->GetPosition();
    // The cell goes in as the last one found and comes out updated; storing it gives the next
    // lookup its starting value.
    int32_t cell = renderer.GetLightProbeHint();
    settings->GetInterpolatedLightProbe(position, cell, out);
    renderer.SetLightProbeHint(cell);
    return true;
}

void GetRendererLightProbeSH(const VisibleNode& node, const SphericalHarmonicsL2& ambient, int32_t useProbes,
                             SphericalHarmonicsL2& out)
{
    // The renderer is dereferenced only when useProbes is exactly 1. If the lookup fails, the
    // ambient copy below replaces whatever it left in the output.
    if (useProbes == 1 && GetRendererLightProbes(*node.renderer, node.worldAABB.GetCenter(), out))
        return;
    out = ambient;
}
