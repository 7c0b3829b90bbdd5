#pragma once
// The shadow maps of one camera's frame: the render loops store the map they rendered for a light
// with the data to sample it and find it again later in the same camera render. The camera makes
// the cache with itself, clears it after each render (the maps go back to the temporary pool) and
// destroys it with itself.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/SceneLighting/ShadowCullData.h"

#include <cstdint>

class Light;
class RenderTexture;

struct ShadowMapCacheEntry
{
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f shadowMatrices[kMaxShadowCascades];
    float splitDistances[kMaxShadowCascades + 1] = {};
    // Centre xyz and squared radius.
    float splitSpheres[kMaxShadowCascades][4] = {};
    int32_t cascadeCount = 0;
};

class ShadowMapCache
{
public:
    static ShadowMapCache* Create();
    // Null does nothing. Releases nothing: Clear first.
    static void Destroy(ShadowMapCache* cache);

    // Releases every entry's map to the temporary pool (key order), then empties the cache.
    void Clear();
    // The entry of the light's instance ID (0 for a null light), or null.
    ShadowMapCacheEntry* Find(const Light* light);
    // Stores the map under the key with the data's cascade record. A key that already has an entry
    // keeps it: the new map is released to the pool then (unless it is the cached one), so that a
    // second render of a light loses no pool texture.
    void Insert(const ShadowCullData& data, int32_t key, RenderTexture* shadowMap,
                const Matrix4x4f matrices[4]);

    size_t GetEntryCount() const;

    // Through Create and Destroy.
    ShadowMapCache();
    ~ShadowMapCache();
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;

private:
    struct Entries;
    Entries* m_Entries;
};
