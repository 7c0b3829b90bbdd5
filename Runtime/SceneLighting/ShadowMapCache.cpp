/*
 * Keeps rendered shadow maps in an ordered map keyed by light instance ID, together with the
 * matrices and cascade data needed to sample them. Insert takes over the caller's hold on the pool
 * texture, Find lends a pointer to the stored entry, and Clear gives the textures back. The
 * destructor frees only the nodes, so a cache destroyed without Clear leaves its textures checked
 * out of the pool.
 */
#include "Runtime/SceneLighting/ShadowMapCache.h"

#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"
#include "Runtime/SceneLighting/Light.h"

#include <cstring>
#include <functional>
#include <map>
#include <utility>

static_assert(kMemShadow == 56);

// Nodes carry the shadow label so the cache's share of memory shows on its own.
struct ShadowMapCache::Entries
{
    using Map = std::map<int32_t, ShadowMapCacheEntry, std::less<int32_t>,
                         stl_allocator<std::pair<const int32_t, ShadowMapCacheEntry>, kMemShadow>>;
    Map map;
};

ShadowMapCache::ShadowMapCache() : m_Entries(ORVEX_NEW(Entries, kMemRenderer)) {}

ShadowMapCache::~ShadowMapCache()
{
    ORVEX_DELETE(m_Entries, kMemRenderer);
}

ShadowMapCache* ShadowMapCache::Create()
{
    return ORVEX_NEW(ShadowMapCache, kMemRenderer);
}

void ShadowMapCache::Destroy(ShadowMapCache* cache)
{
    ORVEX_DELETE(cache, kMemRenderer);
}

void ShadowMapCache::Clear()
{
    for (auto& [key, entry] : m_Entries->map)
        if (entry.shadowMap != nullptr)
            GetTempBufferPool().ReleaseTempBuffer(entry.shadowMap);
    m_Entries->map.clear();
}

ShadowMapCacheEntry* ShadowMapCache::Find(const Light* light)
{
    // Insert takes a ready-made key, so its caller must pass this same instance ID or the entry is
    // never found.
    const int32_t key = light != nullptr ? light->GetInstanceID() : 0;
    auto it = m_Entries->map.find(key);
    // Map nodes do not move, so the pointer survives later inserts and dies only with Clear or the
    // cache.
    return it != m_Entries->map.end() ? &it->second : nullptr;
}

void ShadowMapCache::Insert(const ShadowCullData& data, int32_t key, RenderTexture* shadowMap,
                            const Matrix4x4f matrices[4])
{
    ShadowMapCacheEntry entry;
    entry.shadowMap = shadowMap;
    for (int i = 0; i < kMaxShadowCascades; ++i)
        entry.shadowMatrices[i] = matrices[i];
    // Sizes come from the destination, so the source arrays must be at least as long.
    std::memcpy(entry.splitDistances, data.shadowCascadeDistances, sizeof(entry.splitDistances));
    std::memcpy(entry.splitSpheres, data.shadowCascadeSpheres, sizeof(entry.splitSpheres));
    entry.cascadeCount = data.shadowCascadeCount;
    auto [it, inserted] = m_Entries->map.emplace(key, entry);
    // The first entry stays; a dropped map would otherwise never go back to the pool.
    if (!inserted && shadowMap != nullptr && shadowMap != it->second.shadowMap)
        GetTempBufferPool().ReleaseTempBuffer(shadowMap);
}

size_t ShadowMapCache::GetEntryCount() const
{
    return m_Entries->map.size();
}
