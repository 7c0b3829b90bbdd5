#pragma once
// What the lightmap settings say about light probes, read by the per-object light culling and the
// forward set-up. Without a LightmapSettings manager every flag reads false, so no renderer is
// lit by probes; dual lightmaps are not part of this system and stay off.

class BaseRenderer;

struct LightProbeFlags
{
    bool dualLightmaps = false;
    bool hasTetrahedra = false;
    bool hasProbes = false;
};

// From the current LightmapSettings (defined beside the renderers' probe lookups).
LightProbeFlags GetLightProbeFlags();

// Usage 1 with tetrahedra, or usage 2 with probes, and neither a static nor a dynamic lightmap.
bool IsRendererLitByLightProbes(const BaseRenderer& renderer, const LightProbeFlags& flags);
