#pragma once
// The tree-wind manager: the running wind simulations and the wind constants of tree renderers.
// Trees whose assets hold equal parameters share one record driven by the scene's directional
// wind; a tree inside a spherical zone gets its own record, keyed by its box and asset. Records
// nobody asked for during a frame are freed at the next Update, which the player loop calls just
// before the behaviours' Update. Main thread only, no locks.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/SceneLighting/SpeedTreeWind.h"

#include <cstdint>

class MaterialPropertyBlock;
class MemoryPool;
class SpeedTreeWindAsset;

// What a renderer keeps of its wind: when its phases last moved, and its own phases.
struct SpeedTreeWindParams
{
    float time = 0.0f;
    float phases[kWindPhaseCount] = {};

    void Clear();
};

// Value words of the two block layouts: "_WindEnabled", then 15 or 3 vectors.
constexpr size_t kWindFullBlockFloats = 61;
constexpr size_t kWindSubsetBlockFloats = 13;

class SpeedTreeWindManager
{
public:
    struct WindData
    {
        AABB box;           // the zero box for shared records
        SpeedTreeWind wind;
        bool used;          // handed out since the last Update
        // A shared record's last block filled and its hash: trees in step with the record fill
        // equal blocks, and equal words hash alike.
        mutable float lastBlock[kWindFullBlockFloats] = {};
        mutable uint32_t lastHash = 0;
        mutable uint8_t lastLayout = 0; // 0 none, 1 full, 2 subset
        // The wind's constants stamp when the last block was filled: while it holds, a tree
        // whose phases match the last block's fills the same words without comparing them all.
        mutable uint64_t lastStamp = 0;
    };
    // (key, record) pairs sorted by key, keys unique.
    struct WindDataEntry
    {
        uint32_t first;
        WindData* second;
    };
    using WindDataMap = dynamic_array<WindDataEntry>;

    SpeedTreeWindManager();
    ~SpeedTreeWindManager();
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    // The record for a renderer's box and asset, null when it has no wind; the renderer's phases
    // advance at most once per manager time. Valid until the next Update.
    WindData* UpdateRendererWind(SpeedTreeWindParams& params, const AABB& box, SpeedTreeWindAsset& asset);
    // Fills a renderer's block (full or subset layout) from the record with the renderer's own
    // phases, or with zeros ("_WindEnabled" 0) without a record; recomputes the block's hash.
    void SetWindConstants(MaterialPropertyBlock& block, bool laidOut, bool subset, const WindData* record,
                          const SpeedTreeWindParams& params);
    // A subset block derived from a full one; the destination's hash is left to the caller.
    void CopyWindSubset(MaterialPropertyBlock& destination, const MaterialPropertyBlock& source);
    // Lays a block out for the wind properties (values not significant).
    void InitWindPropertyBlock(MaterialPropertyBlock& block, bool subset);

    // Once per frame: frees the records nobody asked for, steers and advances the others.
    void Update(float time);

    float GetTime() const { return m_Time; }
    const WindDataMap& GetSharedRecords() const { return m_SharedRecords; }
    const WindDataMap& GetLocalRecords() const { return m_LocalRecords; }

private:
    WindData* GetWindData(const AABB& box, SpeedTreeWindAsset& asset);
    WindData* CreateWindData(const AABB& box, const WindData* source, const SpeedTreeWind& params,
                             const Vector3f& wind);
    const Vector3f& GetGlobalWind();
    // Back to the pool; returns null.
    WindData* FreeRecord(WindData* record);
    void FreeUnusedAndAdvance(WindDataMap& records, bool local, const Vector3f& globalWind, float time);

    WindDataMap m_SharedRecords;
    WindDataMap m_LocalRecords;
    Vector3f m_GlobalWind = Vector3f::zero;
    float m_GlobalWindTime = 0.0f;
    bool m_GlobalWindValid = false; // stale until first summed
    float m_Time = 0.0f;
    MemoryPool* m_Pool;
};

// The singleton; null before start-up and after shutdown.
SpeedTreeWindManager* GetSpeedTreeWindManager();
// The static-initialiser pair: creates the manager (and fills the player loop's wind slot),
// destroys it with every record.
void InitializeSpeedTreeWindManager();
void CleanupSpeedTreeWindManager();
