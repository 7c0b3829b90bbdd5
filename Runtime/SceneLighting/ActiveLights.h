#pragma once
// A camera's light records: one ActiveLight per light that can affect what the camera sees, in
// five consecutive groups (directional with the main light first, on-screen spot, on-screen point,
// off-screen spot, off-screen point). Light culling (LightCulling.h) fills them while the camera
// culls; per-object light culling, the forward light set-up and the shadow maps read them. They
// live for one camera's culling and rendering, in the culling results.
//
// 64-bit: the light and caster-results references are pointers.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class Light;
struct ShadowCullingEntry;

// ActiveLight::lightmappingKind.
enum ActiveLightLightmappingKind : int32_t
{
    kActiveLightRealtime = 0,
    // Lightmapped with lightmapping mode 1: still realtime where the lightmap does not reach.
    kActiveLightLightmappedRealtime = 1,
    kActiveLightBaked = 2,
};

struct ActiveLight
{
    Light* light;
    // The light's shadow-caster results; written and read by the shadow culling, not here.
    ShadowCullingEntry* casterResults;
    // The light's shadows can fall into the view.
    uint8_t shadowsVisible;
    // The light lights pixels of this camera.
    uint8_t isOnScreen;
    int32_t lightmappingKind;
    uint32_t cullingMask;
    // Local lights only: the light volume reaches the near or far plane.
    uint8_t intersectsNear;
    uint8_t intersectsFar;
    // World box of the light volume; directional: centre 0, extents +infinity.
    AABB boundingBox;
    // Fractions of the viewport; directional (0, 0, 1, 1), off-screen (0, 0, 0, 0).
    Rectf screenRect;
    uint8_t hasCookie;
    int32_t renderMode;
    int32_t lightType;
    // Local lights only: index into the local lights handed to the culling.
    int32_t lightIndex;
    // Local lights only: world position and range.
    Vector3f spherePosition;
    float sphereRange;
    // Intensity times the colour's luminance.
    float baseImportance;
    uint8_t isOffscreenGroup;
    // 1, or the off-screen fade.
    float fade;
};

// Group indices of ActiveLights::numLights.
enum ActiveLightGroup : int
{
    kActiveLightGroupDirectional = 0,
    kActiveLightGroupOnScreenSpot = 1,
    kActiveLightGroupOnScreenPoint = 2,
    kActiveLightGroupOffScreenSpot = 3,
    kActiveLightGroupOffScreenPoint = 4,
    kActiveLightGroupCount = 5,
};

struct ActiveLights
{
    ActiveLights();

    // A new record at the end, contents unset; null when the array cannot grow (the memory
    // manager has reported it).
    ActiveLight* AddRecord();
    // Empties the records and clears the counts and flags.
    void Clear();

    // Offset of the first record of a group.
    int GetGroupStart(int group) const;
    int GetGroupCount(int group) const { return numLights[group]; }
    // The record of the main directional light, or null.
    const ActiveLight* GetMainLight() const { return hasMainLight && !lights.empty() ? &lights[0] : nullptr; }

    dynamic_array<ActiveLight> lights;
    // The first record is the main directional light.
    uint8_t hasMainLight = 0;
    // Records per group, in group order: directional, on-screen spot, on-screen point,
    // off-screen spot, off-screen point.
    int32_t numLights[kActiveLightGroupCount] = {0, 0, 0, 0, 0};
    // A directional light casts shadows.
    uint8_t hasDirectionalShadowLights = 0;
};
