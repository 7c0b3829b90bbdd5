#pragma once
// What the lightmap settings say about light probes, read by the per-object light culling and the
// forward set-up. Until the baked-lighting data exists every flag reads false, so no renderer is
// lit by probes and dual lightmaps are off.

class BaseRenderer;

struct LightProbeFlags
{
    bool dualLightmaps = false;
    bool hasTetrahedra = false;
    bool hasProbes = false;
};

LightProbeFlags GetLightProbeFlags();

// Usage 1 with tetrahedra, or usage 2 with probes, and neither a static nor a dynamic lightmap.
bool IsRendererLitByLightProbes(const BaseRenderer& renderer, const LightProbeFlags& flags);
