#pragma once
// The per-scene table that ties renderers and terrains to the realtime GI systems precomputed for
// the scene: which renderer lies in which system, where its realtime lightmap UVs sit inside the
// system, how systems are packed into atlases and how a terrain is split into chunks of systems.
// The lightmap settings own and load it; the GI runtime and the terrain read it.
//
// Stored indices are not trusted: a record whose index lies outside its array answers as absent
// (null, false, -1 or the zero hash), exactly like a renderer or hash the table does not hold.
// Main thread only.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class Renderer;

struct EnlightenRendererInformation
{
    PPtr<Renderer> renderer;
    // UV scale (x, y) and offset (z, w) inside the system.
    Vector4f dynamicLightmapSTInSystem;
    int32_t systemId;
    Hash128 instanceHash;
};

struct EnlightenSystemInformation
{
    // The system's records are m_Renderers[rendererIndex .. rendererIndex + rendererSize - 1].
    uint32_t rendererIndex;
    uint32_t rendererSize;
    int32_t atlasIndex;
    int32_t atlasOffsetX;
    int32_t atlasOffsetY;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize;
    Hash128 atlasHash;
    int32_t firstSystemId;
};

// A terrain's systems are m_Systems[firstSystemId .. firstSystemId + X * Y - 1]; chunk j sits at
// column j mod X, row j div X.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId;
    int32_t numChunksInX;
    int32_t numChunksInY;
};

// What a realtime GI lightmap texture answers about where the systems sit in it.
class IRealtimeLightmapPlacement
{
public:
    virtual bool IsValid() const = 0;
    // a, b: the system's size relative to the texture; c, d: its offset in system units.
    virtual void GetPlacement(float& a, float& b, float& c, float& d) const = 0;

protected:
    ~IRealtimeLightmapPlacement() = default;
};

class EnlightenSceneMapping
{
public:
    EnlightenSceneMapping();

    // After loading (or editing the records): rebuilds the sorted renderer lookup.
    void BuildRendererLookup();

    const EnlightenRendererInformation* GetRendererInformation(int32_t instanceID) const;
    Hash128 GetInstanceHash(int32_t instanceID) const;
    // A terrain answers the instance hash of its first system's first record.
    Hash128 GetTerrainOrRendererInstanceHash(int32_t instanceID) const;
    // The hash the mapping keeps for an object (terrain or renderer); 16 zero bytes when none.
    static void GetObjectIdentifier(Hash128& out, const EnlightenSceneMapping& mapping, int32_t instanceID);
    Hash128 GetInputSystemHash(int32_t instanceID) const;

    const EnlightenRendererInformation* GetSystemFirstRenderer(int systemIndex) const;
    int GetSystemRendererCount(int systemIndex) const;
    int FindSystemIndexByHash(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystemInfoByHash(const Hash128& inputSystemHash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlasByHash(const Hash128& inputSystemHash) const;
    bool HasRadiositySystem(const Hash128& radiositySystemHash) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& out) const;

    bool FindTerrainChunks(int32_t instanceID, int& outFirstSystem, int& outChunksX, int& outChunksY) const;
    bool FindTerrainChunkCountsByHash(const Hash128& inputSystemHash, int& outChunksX, int& outChunksY) const;
    // (1/X, 1/Y, column/X, row/Y) of the terrain chunk whose system has the hash.
    bool GetTerrainChunkUVScaleOffset(Vector4f& out, int32_t instanceID, const Hash128& inputSystemHash) const;

    // The record's scale and offset for the renderer's own lightmap UVs: the record's as stored, or,
    // when the renderer (may be null) reports its lightmap UV extent, one that stretches that
    // extent over the record's rectangle (the rectangle is made for UVs filling 0..1).
    static void GetRendererLightmapST(Vector4f& out, const Renderer* renderer,
                                      const EnlightenRendererInformation& record);
    // The record's scale and offset, placed in the texture when one is given and valid.
    static void ComputeRealtimeLightmapST(Vector4f& out, const IRealtimeLightmapPlacement* texture,
                                          const EnlightenRendererInformation& record);

    dynamic_array<EnlightenRendererInformation>& GetRenderers() { return m_Renderers; }
    dynamic_array<EnlightenSystemInformation>& GetSystems() { return m_Systems; }
    dynamic_array<EnlightenSystemAtlasInformation>& GetSystemAtlases() { return m_SystemAtlases; }
    dynamic_array<EnlightenTerrainChunksInformation>& GetTerrainChunks() { return m_TerrainChunks; }

private:
    struct RendererLookupEntry
    {
        int32_t instanceID;
        int32_t recordIndex;
    };

    const EnlightenSystemInformation* GetSystem(int64_t index) const;
    const EnlightenRendererInformation* GetRecord(int64_t index) const;
    // The record that names a terrain (its first system's first record); null when out of range.
    const EnlightenRendererInformation* GetTerrainRecord(const EnlightenTerrainChunksInformation& terrain) const;
    // X and Y positive and all X * Y systems inside m_Systems.
    bool HasValidSystemRange(const EnlightenTerrainChunksInformation& terrain) const;

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    dynamic_array<RendererLookupEntry> m_RendererLookup;
};
