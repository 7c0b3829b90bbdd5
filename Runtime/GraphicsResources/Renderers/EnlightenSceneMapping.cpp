/*
 * Answers questions about the records that tie renderers, systems, atlases and terrain chunks
 * together. Renderers are found by instance ID through a sorted lookup, systems by scanning for a
 * hash, and links between records are plain array indices that are checked before use.
 * BuildRendererLookup must run after the renderer records change, because searches by instance ID
 * see only what it last gathered. A miss comes back as null, -1, false or a default hash, and the
 * helpers pass such answers along, so they can be chained without checks in between. The last two
 * functions need no mapping: they adjust a record's lightmap scale and offset for a mesh's UV
 * bounds or a texture's placement.
 */
#include "Runtime/GraphicsResources/Renderers/EnlightenSceneMapping.h"

#include "Runtime/GraphicsResources/Renderers/Renderer.h"

#include <algorithm>

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemGI), m_Systems(kMemGI), m_SystemAtlases(kMemGI), m_TerrainChunks(kMemGI),
      m_RendererLookup(kMemGI)
{
}

// Pairs each record's instance ID with its index, sorts by ID for the binary search and drops
// repeats. Records with IDs 7, 3, 7 become (3, 1), (7, 0), (7, 2), then (3, 1), (7, 0).
void EnlightenSceneMapping::BuildRendererLookup()
{
    m_RendererLookup.clear();
    m_RendererLookup.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.push_back(RendererLookupEntry{m_Renderers[i].renderer.GetInstanceID(), int32_t(i)});
    // The sort has to be stable: equal IDs stay in record order, which is what makes std::unique
    // keep the earliest record.
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const RendererLookupEntry& a, const RendererLookupEntry& b) { return a.instanceID < b.instanceID; });
    // A renderer listed twice keeps its first record.
    RendererLookupEntry* end = std::unique(m_RendererLookup.begin(), m_RendererLookup.end(),
                                           [](const RendererLookupEntry& a, const RendererLookupEntry& b) {
                                               return a.instanceID == b.instanceID;
                                           });
    // std::unique only moves the kept entries to the front, so the leftover tail is cut off here.
    m_RendererLookup.resize_uninitialized(size_t(end - m_RendererLookup.begin()));
}

// The wide signed index lets a -1 from a failed search arrive unchanged and give null. The pointer
// refers into m_Systems and is valid only until that array changes.
const EnlightenSystemInformation* EnlightenSceneMapping::GetSystem(int64_t index) const
{
    if (index < 0 || uint64_t(index) >= m_Systems.size())
        return nullptr;
    return &m_Systems[size_t(index)];
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRecord(int64_t index) const
{
    if (index < 0 || uint64_t(index) >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[size_t(index)];
}

// Binary search, so it depends on the order BuildRendererLookup leaves. lower_bound answers the
// first entry not below the ID, which may be a different ID or the end; both count as a miss.
const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformation(int32_t instanceID) const
{
    const RendererLookupEntry* it =
        std::lower_bound(m_RendererLookup.begin(), m_RendererLookup.end(), instanceID,
                         [](const RendererLookupEntry& entry, int32_t id) { return entry.instanceID < id; });
    if (it == m_RendererLookup.end() || it->instanceID != instanceID)
        return nullptr;
    // The lookup may be stale when records were edited without a rebuild.
    return GetRecord(it->recordIndex);
}

// An unknown renderer gives a default hash, so callers needing to tell that apart should ask
// GetRendererInformation.
Hash128 EnlightenSceneMapping::GetInstanceHash(int32_t instanceID) const
{
    const EnlightenRendererInformation* record = GetRendererInformation(instanceID);
    return record != nullptr ? record->instanceHash : Hash128();
}

const EnlightenRendererInformation*
EnlightenSceneMapping::GetTerrainRecord(const EnlightenTerrainChunksInformation& terrain) const
{
    // A terrain chunk record holds no renderer itself; the terrain is identified by the renderer
    // record that its first system points to.
    const EnlightenSystemInformation* first = GetSystem(terrain.firstSystemId);
    if (first == nullptr)
        return nullptr;
    return GetRecord(int64_t(first->rendererIndex));
}

bool EnlightenSceneMapping::HasValidSystemRange(const EnlightenTerrainChunksInformation& terrain) const
{
    // Positive counts also protect GetTerrainChunkUVScaleOffset, which divides by them.
    if (terrain.firstSystemId < 0 || terrain.numChunksInX <= 0 || terrain.numChunksInY <= 0)
        return false;
    // Multiplied in 64 bits so that large counts cannot overflow. A terrain of 4 by 3 chunks
    // starting at system 10 needs at least 22 systems.
    const int64_t count = int64_t(terrain.numChunksInX) * int64_t(terrain.numChunksInY);
    return int64_t(terrain.firstSystemId) + count <= int64_t(m_Systems.size());
}

Hash128 EnlightenSceneMapping::GetTerrainOrRendererInstanceHash(int32_t instanceID) const
{
    // Terrains are tried first, so a terrain's record wins over a lookup entry with the same ID.
    // Only the first system has to resolve here, not the terrain's whole range.
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        const EnlightenRendererInformation* record = GetTerrainRecord(m_TerrainChunks[i]);
        if (record != nullptr && record->renderer.GetInstanceID() == instanceID)
            return record->instanceHash;
    }
    return GetInstanceHash(instanceID);
}

void EnlightenSceneMapping::GetObjectIdentifier(Hash128& out, const EnlightenSceneMapping& mapping, int32_t instanceID)
{
    out = mapping.GetTerrainOrRendererInstanceHash(instanceID);
}

Hash128 EnlightenSceneMapping::GetInputSystemHash(int32_t instanceID) const
{
    const EnlightenRendererInformation* record = GetRendererInformation(instanceID);
    if (record == nullptr)
        return Hash128();
    // A system ID outside the array ends in the same default hash as an unknown renderer.
    const EnlightenSystemInformation* system = GetSystem(record->systemId);
    return system != nullptr ? system->inputSystemHash : Hash128();
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemFirstRenderer(int systemIndex) const
{
    const EnlightenSystemInformation* system = GetSystem(systemIndex);
    if (system == nullptr)
        return nullptr;
    // Only this first index is checked; GetSystemRendererCount passes on the stored count as it
    // is, so code stepping further has to check its own indices.
    return GetRecord(int64_t(system->rendererIndex));
}

int EnlightenSceneMapping::GetSystemRendererCount(int systemIndex) const
{
    const EnlightenSystemInformation* system = GetSystem(systemIndex);
    return system != nullptr ? int(system->rendererSize) : 0;
}

// Linear scan; when several systems share a hash, the lowest index is answered.
int EnlightenSceneMapping::FindSystemIndexByHash(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return int(i);
    }
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystemInfoByHash(const Hash128& inputSystemHash) const
{
    // A hash that is not found becomes index -1, which GetSystem turns into null.
    return GetSystem(FindSystemIndexByHash(inputSystemHash));
}

const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    // Accepts null so that a failed system search can be passed straight in. A negative atlas
    // index means the system has no atlas here.
    if (system == nullptr || system->atlasIndex < 0 || size_t(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[size_t(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::FindSystemAtlasByHash(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(FindSystemInfoByHash(inputSystemHash));
}

bool EnlightenSceneMapping::HasRadiositySystem(const Hash128& radiositySystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        if (m_Systems[i].radiositySystemHash == radiositySystemHash)
            return true;
    }
    return false;
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    // Entry i belongs to system i, with repeated hashes kept. The old contents of out are
    // replaced, and the loop writes each slot, so nothing uninitialized remains.
    out.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        out[i] = m_Systems[i].radiositySystemHash;
}

// Finds a terrain by its renderer's instance ID. The outputs are written only on success, and a
// terrain with an invalid range is passed over so that a later one with the same ID can still
// answer.
bool EnlightenSceneMapping::FindTerrainChunks(int32_t instanceID, int& outFirstSystem, int& outChunksX,
                                              int& outChunksY) const
{
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        const EnlightenTerrainChunksInformation& terrain = m_TerrainChunks[i];
        if (!HasValidSystemRange(terrain))
            continue;
        const EnlightenRendererInformation* record = GetTerrainRecord(terrain);
        if (record == nullptr || record->renderer.GetInstanceID() != instanceID)
            continue;
        outFirstSystem = terrain.firstSystemId;
        outChunksX = terrain.numChunksInX;
        outChunksY = terrain.numChunksInY;
        return true;
    }
    return false;
}

bool EnlightenSceneMapping::FindTerrainChunkCountsByHash(const Hash128& inputSystemHash, int& outChunksX,
                                                         int& outChunksY) const
{
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        const EnlightenTerrainChunksInformation& terrain = m_TerrainChunks[i];
        if (!HasValidSystemRange(terrain))
            continue;
        // Compares the first chunk's system only: the hash of a later chunk finds nothing here,
        // unlike in GetTerrainChunkUVScaleOffset. The range check above makes this direct index
        // valid.
        if (m_Systems[size_t(terrain.firstSystemId)].inputSystemHash != inputSystemHash)
            continue;
        outChunksX = terrain.numChunksInX;
        outChunksY = terrain.numChunksInY;
        return true;
    }
    return false;
}

// Finds which chunk of the terrain has the given system hash and answers that chunk's part of the
// terrain's UV square, as scale in x, y and offset in z, w.
bool EnlightenSceneMapping::GetTerrainChunkUVScaleOffset(Vector4f& out, int32_t instanceID,
                                                         const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        const EnlightenTerrainChunksInformation& terrain = m_TerrainChunks[i];
        if (!HasValidSystemRange(terrain))
            continue;
        const EnlightenRendererInformation* record = GetTerrainRecord(terrain);
        if (record == nullptr || record->renderer.GetInstanceID() != instanceID)
            continue;
        const int chunksX = terrain.numChunksInX;
        const int chunksY = terrain.numChunksInY;
        // The range check bounds this by the number of systems, so each index in the loop lies
        // inside m_Systems.
        const int count = chunksX * chunksY;
        for (int j = 0; j < count; ++j)
        {
            if (m_Systems[size_t(terrain.firstSystemId + j)].inputSystemHash != inputSystemHash)
                continue;
            // Chunks run along X first, then Y. In a 4 by 2 terrain, chunk 5 is column 1, row 1:
            // scale (0.25, 0.5) and offset (0.25, 0.5).
            out.x = 1.0f / float(chunksX);
            out.y = 1.0f / float(chunksY);
            out.z = float(j % chunksX) / float(chunksX);
            out.w = float(j / chunksX) / float(chunksY);
            return true;
        }
    }
    return false;
}

// Stretches the record's placement so that the UV bounds, with minimum in x, y and size in z, w,
// fill its whole rectangle. For st.x 0.5, st.z 0.25 and bounds from 0.2 with size 0.4, the scale
// is 1.25 and the offset 0, so u 0.2 lands on 0.25 and u 0.6 on 0.75.
void EnlightenSceneMapping::GetRendererLightmapST(Vector4f& out, const Renderer* renderer,
                                                  const EnlightenRendererInformation& record)
{
    const Vector4f& st = record.dynamicLightmapSTInSystem;
    Vector4f bounds;
    // Written as !(size > 0) so that a NaN size is rejected together with zero and negative ones;
    // the record's values are then used unchanged.
    if (renderer == nullptr || !renderer->GetLightmapUVBounds(bounds) || !(bounds.z > 0.0f) ||
        !(bounds.w > 0.0f))
    {
        out = st;
        return;
    }
    // st is a reference read again after out.x is written, so out must not be the record's own
    // vector.
    out.x = st.x / bounds.z;
    out.y = st.y / bounds.w;
    out.z = st.z - bounds.x / bounds.z * st.x;
    out.w = st.w - bounds.y / bounds.w * st.y;
}

void EnlightenSceneMapping::ComputeRealtimeLightmapST(Vector4f& out, const IRealtimeLightmapPlacement* texture,
                                                      const EnlightenRendererInformation& record)
{
    const Vector4f& st = record.dynamicLightmapSTInSystem;
    if (texture != nullptr && texture->IsValid())
    {
        // These starting values describe an identity placement, with which the formulas below give
        // back st.
        float a = 1.0f, b = 1.0f, c = 0.0f, d = 0.0f;
        texture->GetPlacement(a, b, c, d);
        // Undoes the texture's placement, scale a, b and offset c, d, before applying st. With a
        // 0.5, c 0.25, st.x 0.5 and st.z 0.1, the scale is 1 and the offset -0.15, so u 0.25 maps
        // to 0.1 and u 0.75 to 0.6. The scales must not be zero, and out must not alias the
        // record.
        out.x = st.x / a;
        out.y = st.y / b;
        out.z = st.z - st.x * c / a;
        out.w = st.w - st.y * d / b;
        return;
    }
    out = st;
}
