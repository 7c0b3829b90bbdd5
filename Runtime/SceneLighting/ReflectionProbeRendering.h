#pragma once
// How realtime reflection probes render the scene. The probe camera and its renders belong to the
// camera layer above lighting: it installs these hooks at start-up. Until then (and in tests that
// install none) there is no probe camera and the face renders draw nothing, but the jobs, the
// convolution and the finish step still run. Main thread only.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class LightingCamera;
class ReflectionProbe;
class RenderTexture;

// What a probe render sets on the probe camera before it draws.
struct ReflectionProbeCameraSetup
{
    Vector3f position;
    Quaternionf rotation;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    uint32_t clearFlags = 1;
    ColorRGBAf backgroundColor;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float aspect = 1.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    Rectf viewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    bool occlusionCulling = true;
    RenderTexture* target = nullptr; // the card render's target buffers; null for cube faces
};

struct ReflectionProbeRenderHooks
{
    // Makes the hidden "Reflection Probes Camera" (hide flags 61, disabled).
    LightingCamera* (*createProbeCamera)() = nullptr;
    // Places and sets up the camera.
    void (*setupCamera)(LightingCamera& camera, const ReflectionProbeCameraSetup& setup) = nullptr;
    // Renders the faces of the mask (bit i: face i) into the cube texture, no culling callback.
    bool (*renderToCubemap)(LightingCamera& camera, RenderTexture& target, uint32_t faceMask) = nullptr;
    // One render of the camera with the flags, no replacement shader.
    void (*standaloneRender)(LightingCamera& camera, uint32_t renderFlags) = nullptr;
};

// Copies the table; null empties it.
void SetReflectionProbeRenderHooks(const ReflectionProbeRenderHooks* hooks);
const ReflectionProbeRenderHooks& GetReflectionProbeRenderHooks();

// The count of probe renders in progress; the skybox reads it to draw without the sun's colour.
int GetReflectionProbeRenderDepth();

// Renders the probe's cube faces of the mask into the texture from the probe's position.
void RenderProbeCubeFaces(ReflectionProbe& probe, RenderTexture& texture, uint32_t faceMask,
                          bool occlusionCulling);
// Renders the card view (orthographic, along the probe's negative z) into the texture.
void RenderProbeCard(ReflectionProbe& probe, RenderTexture& texture, bool occlusionCulling);
