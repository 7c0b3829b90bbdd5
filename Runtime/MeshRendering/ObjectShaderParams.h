#pragma once
// The per-object built-in shader values the render loops set before each draw: lightmap scale
// and offset, light-probe SH, reflection probes and the LOD fade. Each setter that goes through
// the batch renderer flushes its pending instances first, since a changed value would otherwise
// reach instances collected under the old one. The small state records keep what was last sent,
// so an unchanged value is not sent again. Main thread only.

#include "Runtime/MeshRendering/ReflectionProbeBlendData.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"

#include <cstdint>

class BaseRenderer;
class BatchRenderer;
class GfxDevice;
struct ShaderKeywordState;

// The lightmap set-up's memory: whether the previous object already got the default.
struct LightmapSTState
{
    bool defaultSent = false;
};

// "orvex_LightmapST" and "orvex_DynamicLightmapST": the renderer's two scale-offsets when it has a
// lightmap and the default is not forced, else (1, 1, 0, 0), sent once in a row.
void SetupObjectLightmapST(BatchRenderer& batch, LightmapSTState& state, const BaseRenderer& renderer,
                           bool forceDefault);
// The same choice (the static scale-offset or the default) for the device's vertex-lit slot.
void SetupVertexLitLightmapST(BatchRenderer& batch, const BaseRenderer& renderer, bool forceDefault);

// The seven SH vectors "orvex_SHAr" .. "orvex_SHC" from 27 coefficients (9 red, 9 green, 9 blue).
void SetupObjectLightProbes(BatchRenderer& batch, const SphericalHarmonicsL2& coefficients);

// The last sent coefficients; the loops start it with zeros sent.
struct LightProbeState
{
    SphericalHarmonicsL2 last;
    bool valid = false;
};
// Sends the coefficients when they differ from the last sent (all 27 compared); true when sent.
bool SetupObjectLightProbesIfChanged(BatchRenderer& batch, LightProbeState& state,
                                     const SphericalHarmonicsL2& coefficients);

// "orvex_SpecCube0/1" and their HDR, box and position vectors from the record.
void SetupObjectReflectionProbes(BatchRenderer& batch, const ReflectionProbeBlendData& data);

struct ReflectionProbeState
{
    ReflectionProbeBlendData last;
    bool valid = false;
};
// Sends the record when it differs from the last sent one as a whole; true when sent.
bool SetupObjectReflectionProbesIfChanged(BatchRenderer& batch, ReflectionProbeState& state,
                                          const ReflectionProbeBlendData& data);

// The device's LOD fade gets |fade|; keywords: 0 neither, > 0 "LOD_FADE_CROSSFADE", < 0
// "LOD_FADE_PERCENTAGE".
void SetupObjectLODFade(GfxDevice& device, ShaderKeywordState& keywords, float fade);
// Registers the two keywords (again after the keyword registry was rebuilt).
void InitLODFadeKeywords();
