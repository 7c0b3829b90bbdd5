#pragma once
// The steps of a camera's culling pass below Camera::Cull (Camera.h declares the camera's own
// operations, CalculateCullingParameters and GetShadowDistanceForCamera).
//
// Until the renderer scene culls by itself, CullScene is its least form: one job per node source
// tests every node's bounds against the planes, the layer mask, the layer distances and the LOD
// masks, writing the visible lists; a gathering job that depends on them turns the lists into
// visible nodes and will-render renderers. With lighting, the lighting subsystem culls the lights
// beside those jobs and then each visible node's lights; shadow casters are not culled yet.
// Terrain and occlusion data answer null.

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

