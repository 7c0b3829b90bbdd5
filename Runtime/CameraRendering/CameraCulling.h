#pragma once
// The steps of a camera's culling pass below Camera::Cull (Camera.h declares the camera's own
// operations, CalculateCullingParameters and GetShadowDistanceForCamera).
//
// The renderer scene's culling (SceneCulling.h) writes the visible lists on the job workers, through
// the occlusion module where the scene has data and the camera asks for it; a gathering job that
// depends on them turns the lists into visible nodes and will-render renderers. With lighting, the
// lighting subsystem culls the lights beside those jobs and then each visible node's lights; each
// shadowed light's casters are culled when the camera renders its shadows.

#include <cstdint>

class Camera;
struct CameraCullingParameters;
struct CullResults;
struct SceneCullingParameters;

// Node sources, visible lists, the culling parameters, the flags and the LODs of the results.
void PrepareCullingParameters(const CameraCullingParameters& parameters, int32_t renderPath, CullResults& results);
// Sizes the per-LOD-manager arrays and lets each manager pick its groups' masks and fades.
void CalculateLODs(CullResults& results, bool skipTerrain);
// The scene culling and gathering jobs, the cull callbacks, "OnWillRenderObject" and the
// transform copies into the visible nodes.
void CullScene(SceneCullingParameters& parameters, CullResults& results);

