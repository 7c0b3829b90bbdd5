/*
 * Keeps one wind simulation per distinct set of tree parameters for directional wind, plus
 * separate ones for boxes reached by spherical wind zones, and writes their constants into
 * material property blocks. A renderer asks through UpdateRendererWind, which finds or makes a
 * record and adds its latest phase step to the renderer's own phases; SetWindConstants then fills
 * the block. Update runs from the player loop hook, frees records not asked for since the last run
 * and advances the rest. Records live in a pool and are found through two maps sorted by key.
 */
#include "Runtime/SceneLighting/SpeedTreeWindManager.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/MemoryPool.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
SpeedTreeWindManager* s_SpeedTreeWindManager = nullptr;

// Property name indexes looked up once, so filling a block needs no string lookup.
struct WindPropertyIDs
{
    int32_t enabled;
    int32_t constants[kWindConstantCount];
    int32_t animation; // interned with the others, read by no one here
    int32_t phaseWords[kWindPhaseCount]; // phase k's word in a full block

    WindPropertyIDs()
    {
        // Word 0 of a block is the enabled float, so a slot moves up by one: phase 5, slot 42, is
        // word 43.
        for (int k = 0; k < kWindPhaseCount; ++k)
            phaseWords[k] = 1 + GetSpeedTreeWindPhaseSlot(k);
        enabled = FastPropertyName("_WindEnabled").index;
        for (int c = 0; c < kWindConstantCount; ++c)
            constants[c] = FastPropertyName(GetSpeedTreeWindConstantName(c)).index;
        animation = FastPropertyName("_ST_WindAnimation").index;
    }
};

const WindPropertyIDs& WindProperties()
{
    static const WindPropertyIDs s_IDs;
    return s_IDs;
}

// The subset's vectors, in block order.
constexpr int kSubsetConstants[3] = {kWindVector, kWindGlobal, kWindBranchAdherences};

// The constructor runs during static initialization and only registers the pair; the manager
// itself is made when InitializeSpeedTreeWindManager is called.
struct SpeedTreeWindManagerStartup
{
    SpeedTreeWindManagerStartup()
    {
        RegisterStaticInitCleanup(&InitializeSpeedTreeWindManager, &CleanupSpeedTreeWindManager, 0);
    }
};
SpeedTreeWindManagerStartup s_SpeedTreeWindManagerStartup;

void SpeedTreeWindPreUpdate()
{
    // CleanupSpeedTreeWindManager leaves the hook set, so this function must cope with a manager
    // that is gone.
    if (s_SpeedTreeWindManager == nullptr)
        return;
    const TimeManager* timeManager = GetTimeManagerPtr();
    // The manager's clock is the time manager's own, not the time since the level was loaded.
    s_SpeedTreeWindManager->Update(timeManager != nullptr ? float(timeManager->GetCurTime()) : 0.0f);
}

using WindDataMap = SpeedTreeWindManager::WindDataMap;
using WindData = SpeedTreeWindManager::WindData;

// Binary search, so the map must stay sorted by key. The result points into the map's storage and
// must not be kept across an insertion or removal.
WindData** FindRecord(WindDataMap& map, uint32_t key)
{
    auto* it = std::lower_bound(map.begin(), map.end(), key,
                                [](const SpeedTreeWindManager::WindDataEntry& entry, uint32_t k) { return entry.first < k; });
    return it != map.end() && it->first == key ? &it->second : nullptr;
}

// False when the map could not grow; the caller still owns the record then.
bool InsertRecord(WindDataMap& map, uint32_t key, WindData* record)
{
    auto* at = std::lower_bound(map.begin(), map.end(), key,
                                [](const SpeedTreeWindManager::WindDataEntry& entry, uint32_t k) { return entry.first < k; });
    // Taken as an index because push_back may move the storage and leave the iterator dangling.
    const size_t index = size_t(at - map.begin());
    if (!map.push_back({key, record}))
        return false;
    // Moves the appended entry to its sorted place: keys 2, 5, 9 plus 7 become 2, 5, 9, 7 and then
    // 2, 5, 7, 9.
    std::rotate(map.begin() + index, map.end() - 1, map.end());
    return true;
}

// Steers towards v: its direction and length, or no strength along the current target.
void SetWindFromVector(SpeedTreeWind& wind, const Vector3f& v)
{
    const float length = Magnitude(v);
    if (length > 1e-6f)
        wind.SetWind(Vector4f(v.x / length, v.y / length, v.z / length, length));
    else
    {
        // A vector this short gives no usable direction; keeping the target lets the wind die down
        // without starting a new turn.
        const Vector3f& target = wind.GetTargetDirection();
        wind.SetWind(Vector4f(target.x, target.y, target.z, 0.0f));
    }
}

bool IsLaidOut(const MaterialPropertyBlock& block, bool subset, const WindPropertyIDs& ids)
{
    // One enabled float plus three or fifteen vectors. The check compares the counts and the first
    // name, not the names of the vectors.
    const size_t properties = subset ? 4 : 1 + kWindConstantCount;
    const size_t values = subset ? kWindSubsetBlockFloats : kWindFullBlockFloats;
    return block.GetPropertyCount() == properties && block.GetValueCount() == values &&
           block.GetProperties()[0].nameIndex == ids.enabled;
}
// The block's own value words, written in place once it is known to be in the wind layout (the
// block is the caller's and not const; its hash is recomputed after).
float* WindBlockValues(MaterialPropertyBlock& block)
{
    return const_cast<float*>(block.GetValues());
}
// A block's words in 16-byte moves (a string move's start-up costs more than these few words).
template <size_t N> void CopyWords(float* destination, const float* source)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Unaligned moves, so neither pointer needs 16-byte alignment. For 13 words, three moves copy
    // 12 and the loop below copies the last; without SSE2 that loop copies everything.
    for (; i + 4 <= N; i += 4)
        _mm_storeu_ps(destination + i, _mm_loadu_ps(source + i));
#endif
    for (; i < N; ++i)
        destination[i] = source[i];
}

// Whether a full block's phase words hold exactly these phases (bits, not float equality).
bool SamePhaseWords(const float* block, const float* phases, const WindPropertyIDs& ids)
{
    const int32_t* words = ids.phaseWords;
    // Collects differing bits over the ten phases. Bits matter because a match reuses a stored
    // hash: 0.0 and -0.0 compare equal as floats but are different words.
    uint32_t differ = 0;
    for (int k = 0; k < kWindPhaseCount; ++k)
    {
        uint32_t a;
        uint32_t b;
        std::memcpy(&a, block + words[k], sizeof(a));
        std::memcpy(&b, phases + k, sizeof(b));
        differ |= a ^ b;
    }
    return differ == 0;
}
} // namespace

// Drops the accumulated phases, so a renderer that gets wind again starts from phase zero.
void SpeedTreeWindParams::Clear()
{
    time = 0.0f;
    std::fill(std::begin(phases), std::end(phases), 0.0f);
}

SpeedTreeWindManager::SpeedTreeWindManager()
    : m_SharedRecords(kMemRenderer), m_LocalRecords(kMemRenderer),
      m_Pool(ORVEX_NEW(MemoryPool, kMemPoolAlloc, true, "SpeedTreeWindManager::WindData", int(sizeof(WindData)),
                       64 * 1024, kMemRenderer))
{
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    // Records must go before the pool that holds them.
    for (WindDataMap* map : {&m_SharedRecords, &m_LocalRecords})
    {
        for (auto& entry : *map)
            FreeRecord(entry.second);
        map->clear();
    }
    ORVEX_DELETE(m_Pool, kMemPoolAlloc);
}

// Records are built by placement new, so the destructor is called by hand before the slot goes
// back. The null result lets a caller free a record and reset its pointer in one assignment.
SpeedTreeWindManager::WindData* SpeedTreeWindManager::FreeRecord(WindData* record)
{
    record->~WindData();
    m_Pool->Deallocate(record);
    return nullptr;
}

const Vector3f& SpeedTreeWindManager::GetGlobalWind()
{
    // One sum serves the calls made at the same manager time. Zones changed in between are seen
    // only after Update sets a different time.
    if (!m_GlobalWindValid || m_GlobalWindTime != m_Time)
    {
        m_GlobalWind = SumWindZoneVectors(AABB(Vector3f::zero, Vector3f::zero), kWindZoneDirectional);
        m_GlobalWindTime = m_Time;
        m_GlobalWindValid = true;
    }
    return m_GlobalWind;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::CreateWindData(const AABB& box, const WindData* source,
                                                                     const SpeedTreeWind& params, const Vector3f& wind)
{
    void* block = m_Pool->Allocate();
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, sizeof(WindData));
    auto* record = new (block) WindData{box, SpeedTreeWind(), false};
    // Copying a source takes its direction, strength and phases too, so a tree entering a local
    // zone goes on from the shared wind. params is not read then; the source was made for the same
    // parameter hash.
    if (source != nullptr)
        record->wind = source->wind;
    else
    {
        record->wind.CopyParams(params);
        // Sets the record's clock before the wind is set: SetWind counts its glide from the last
        // advance, which would otherwise still be -1.
        record->wind.Advance(double(m_Time));
    }
    SetWindFromVector(record->wind, wind);
    // Counts as a request, so the next Update keeps the new record.
    record->used = true;
    return record;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::GetWindData(const AABB& box, SpeedTreeWindAsset& asset)
{
    const Vector3f global = GetGlobalWind();
    const uint32_t sharedKey = asset.GetWindHash();
    WindData* shared = nullptr;
    // An existing record is used even when the directional wind has stopped, so its trees can
    // glide to rest; a new one is made only while there is wind.
    if (WindData** found = FindRecord(m_SharedRecords, sharedKey))
        shared = *found;
    else if (global != Vector3f::zero)
    {
        shared = CreateWindData(AABB(Vector3f::zero, Vector3f::zero), nullptr, asset.GetWind(), global);
        if (shared != nullptr && !InsertRecord(m_SharedRecords, sharedKey, shared))
            shared = FreeRecord(shared);
    }
    WindData* result = nullptr;
    // A shared record at rest is neither returned nor marked here, so the next Update frees it
    // unless it was marked earlier.
    if (shared != nullptr && (shared->wind.GetStrength() > 0.0f || shared->wind.IsInTransition()))
    {
        shared->used = true;
        result = shared;
    }

    const Vector3f local = SumWindZoneVectors(box, kWindZoneSpherical);
    // No local record to find and none to make: the key would change nothing.
    if (m_LocalRecords.empty() && local == Vector3f::zero)
        return result;
    // Copied into a plain array so that the hash covers just these 24 bytes. A tree whose box
    // moves gets another key and so looks for another record.
    const float boxFloats[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z,
                                box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    const uint32_t localKey =
        Crc32End(Crc32Update(Crc32Update(Crc32Begin(), boxFloats, sizeof(boxFloats)), &sharedKey, sizeof(sharedKey)));
    WindData* record = nullptr;
    if (WindData** found = FindRecord(m_LocalRecords, localKey))
        record = *found;
    else
    {
        // With no spherical wind at the box, a record already there is still found above and can
        // fade out, but none is made.
        if (local == Vector3f::zero)
            return result;
        // result is null when there is no shared wind to start from; the new record then begins at
        // rest with the asset's parameters.
        record = CreateWindData(box, result, asset.GetWind(), global + local);
        if (record == nullptr)
            return result;
        // A record outside the map would never be freed, so it is given back at once and the tree
        // falls back on the shared wind.
        if (!InsertRecord(m_LocalRecords, localKey, record))
        {
            FreeRecord(record);
            return result;
        }
    }

    // A local record that has settled on the directional wind alone gives way to the shared one.
    const SpeedTreeWind& wind = record->wind;
    if (wind.IsInTransition() || SqrMagnitude(wind.GetTargetDirection() - global) > 1e-5f * 1e-5f ||
        std::fabs(wind.GetStrength() - Magnitude(global)) > 1e-6f)
    {
        record->used = true;
        return record;
    }
    return result;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::UpdateRendererWind(SpeedTreeWindParams& params, const AABB& box,
                                                                         SpeedTreeWindAsset& asset)
{
    WindData* record = GetWindData(box, asset);
    if (record == nullptr)
    {
        params.Clear();
        return nullptr;
    }
    // A renderer may be handled several times at one manager time; the stamp lets the phase step
    // be added once. The phases belong to the renderer, so they run on when it changes from one
    // record to another.
    if (params.time != m_Time)
    {
        params.time = m_Time;
        record->wind.AddPhaseIncrements(params.phases);
    }
    return record;
}

void SpeedTreeWindManager::FreeUnusedAndAdvance(WindDataMap& records, bool local, const Vector3f& globalWind,
                                                float time)
{
    // Kept entries move down over freed ones in their old order: with the second of three unused,
    // the third moves to index 1 and the size becomes 2. The order must survive because FindRecord
    // relies on sorted keys.
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i)
    {
        WindData* record = records[i].second;
        if (!record->used)
        {
            FreeRecord(record);
            continue;
        }
        const Vector3f v =
            local ? globalWind + SumWindZoneVectors(record->box, kWindZoneSpherical) : globalWind;
        // Target first, then the step, so a change of wind already shows in this advance.
        SetWindFromVector(record->wind, v);
        record->wind.Advance(double(time));
        // A request must set this again before the next Update, or the record is freed there.
        record->used = false;
        records[kept++] = records[i];
    }
    records.resize_uninitialized(kept);
}

void SpeedTreeWindManager::Update(float time)
{
    // Read before m_Time changes, so a sum cached by the requests since the last Update is reused.
    const Vector3f global = GetGlobalWind();
    FreeUnusedAndAdvance(m_SharedRecords, false, global, time);
    FreeUnusedAndAdvance(m_LocalRecords, true, global, time);
    // A new value here outdates the cached directional wind and lets renderers add the step just
    // made.
    m_Time = time;
}

// The order of the additions is the layout: the enabled float lands in word 0 and the vectors
// follow in block order. The in-place writes elsewhere go by these positions.
void SpeedTreeWindManager::InitWindPropertyBlock(MaterialPropertyBlock& block, bool subset)
{
    const WindPropertyIDs& ids = WindProperties();
    block.Clear();
    block.AddPropertyFloat(ids.enabled, 0.0f);
    const float zero[4] = {0, 0, 0, 0};
    if (subset)
        for (int c : kSubsetConstants)
            block.AddPropertyVector(ids.constants[c], zero);
    else
        for (int c = 0; c < kWindConstantCount; ++c)
            block.AddPropertyVector(ids.constants[c], zero);
}

void SpeedTreeWindManager::SetWindConstants(MaterialPropertyBlock& block, bool laidOut, bool subset,
                                            const WindData* record, const SpeedTreeWindParams& params)
{
    // Values are written in place, so a block that is not in the layout is laid out first.
    const WindPropertyIDs& ids = WindProperties();
    // The shape is checked even when the caller says the block is laid out, since the writes below
    // go by word position.
    if (!laidOut || !IsLaidOut(block, subset, ids))
        InitWindPropertyBlock(block, subset);
    float* values = WindBlockValues(block);
    const size_t count = subset ? kWindSubsetBlockFloats : kWindFullBlockFloats;
    // The hash covers exactly these words: a shared record's last block of the same words lends
    // its hash (the trees of one asset outside local zones share a record; a local record is
    // mostly one tree's, so it keeps no copy).
    const bool sharedRecord = record != nullptr && block.GetValueCount() == count &&
                              record->box.GetCenter() == Vector3f::zero && record->box.GetExtent() == Vector3f::zero;
    // Full is 1 and subset 2, so a zeroed lastLayout matches neither.
    const uint8_t layout = subset ? 2 : 1;
    // An equal stamp means equal constants, but the phases are the renderer's own and have to be
    // compared as well. The subset holds no phase and skips that.
    if (sharedRecord && record->lastLayout == layout && record->lastStamp == record->wind.GetConstantsStamp() &&
        (subset || SamePhaseWords(record->lastBlock, params.phases, ids)))
    {
        // The same constants and phases: the last block's words, bit for bit.
        if (subset)
            CopyWords<kWindSubsetBlockFloats>(values, record->lastBlock);
        else
            CopyWords<kWindFullBlockFloats>(values, record->lastBlock);
        block.SetKnownHash(record->lastHash);
        return;
    }
    // No wind: the enabled word and the vectors all become 0.
    if (record == nullptr)
        std::fill(values, values + count, 0.0f);
    else
    {
        const float* constants = record->wind.GetShaderConstants();
        values[0] = 1.0f;
        if (subset)
        {
            // Subset vector i starts at word 1 + 4 * i, so kWindBranchAdherences, constant 6, goes
            // from constant float 24 to word 9.
            for (int i = 0; i < 3; ++i)
                std::memcpy(values + 1 + 4 * i, constants + 4 * kSubsetConstants[i], 4 * sizeof(float));
            values[1 + 4] = 0.0f; // "_ST_WindGlobal".x: the subset carries no phase
        }
        else
        {
            // This brings the record's own phases along with the rest; the loop must follow to
            // replace them with the renderer's.
            std::memcpy(values + 1, constants, kWindConstantCount * 4 * sizeof(float));
            for (int k = 0; k < kWindPhaseCount; ++k)
                values[ids.phaseWords[k]] = params.phases[k];
        }
    }
    if (sharedRecord)
    {
        // Recorded even when the words turn out equal, so the next call can take the short way
        // above.
        record->lastStamp = record->wind.GetConstantsStamp();
        // The layout is tested first because lastBlock may hold words of the other one. Equal
        // words have an equal hash, so it need not be computed again.
        if (record->lastLayout == layout && std::memcmp(record->lastBlock, values, count * sizeof(float)) == 0)
        {
            block.SetKnownHash(record->lastHash);
            return;
        }
        record->lastHash = block.ComputeHash();
        std::memcpy(record->lastBlock, values, count * sizeof(float));
        record->lastLayout = layout;
        return;
    }
    block.ComputeHash();
}

void SpeedTreeWindManager::CopyWindSubset(MaterialPropertyBlock& destination, const MaterialPropertyBlock& source)
{
    const WindPropertyIDs& ids = WindProperties();
    // Leaves zeros in the destination, so a property the source lacks reads as 0. The two blocks
    // must be different objects, because this clears the destination before the source is read.
    InitWindPropertyBlock(destination, true);
    float* values = WindBlockValues(destination);
    if (const float* enabled = source.GetFloat(ids.enabled))
        values[0] = *enabled;
    for (int i = 0; i < 3; ++i)
        if (const float* vector = source.GetVector(ids.constants[kSubsetConstants[i]]))
            std::memcpy(values + 1 + 4 * i, vector, 4 * sizeof(float));
    // A full source carries a phase in this word; it is dropped to match the subset
    // SetWindConstants writes.
    values[1 + 4] = 0.0f;
}

SpeedTreeWindManager* GetSpeedTreeWindManager()
{
    return s_SpeedTreeWindManager;
}

void InitializeSpeedTreeWindManager()
{
    // A second call keeps the existing manager and its records.
    if (s_SpeedTreeWindManager != nullptr)
        return;
    // Looks the property names up now, not when the first block is filled.
    WindProperties();
    s_SpeedTreeWindManager = ORVEX_NEW(SpeedTreeWindManager, kMemRenderer);
    PlayerLoopHooks.WindPreUpdate = &SpeedTreeWindPreUpdate;
}

void CleanupSpeedTreeWindManager()
{
    if (s_SpeedTreeWindManager == nullptr)
        return;
    ORVEX_DELETE(s_SpeedTreeWindManager, kMemRenderer);
    // GetSpeedTreeWindManager returns null from here on, and a later initialization can build a
    // new manager.
    s_SpeedTreeWindManager = nullptr;
}
