#pragma once
// Screen-space shadow collection: resolves a directional light's shadow map into a camera-sized
// texture with the collector shader ("Hidden/Internal-PrePassCollectShadows") from the camera's
// depth, then switches the keywords so the light passes sample that texture (SHADOWS_SCREEN).

class LightingCamera;
class RenderTexture;
struct GlobalShaderState;

// The device can collect: it renders and samples depth textures (the camera's depth is the input).
bool ScreenSpaceShadowsSupported();
// Takes the shadow map: it goes back to the pool here, whatever the result. Answers the
// screen-space map (the caller releases it), or null when the pool has none: then nothing is
// drawn and the shadow keywords are cleared, so the light draws unshadowed.
RenderTexture* ScreenSpaceShadowCollect(const LightingCamera& camera, RenderTexture* shadowMap,
                                        int shadowType, GlobalShaderState& passContext);
// The collector subshader for a shadow type: 0, or the "PCF_5x5" one for soft shadows when they are
// enabled, the shader level is 30 or more and that subshader is not the first.
int ChooseShadowCollectorSubShader(int shadowType, int pcfSubShaderIndex);
// Frees the collector material (engine clean-up); the next collection makes a new one.
void CleanupScreenSpaceShadows();
