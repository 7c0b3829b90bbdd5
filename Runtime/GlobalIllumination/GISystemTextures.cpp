// The realtime lightmap textures of the system atlases, their uploads, and the debug textures.
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"

#include "Runtime/GlobalIllumination/Internal/GIRuntimeHelpers.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Records store instance IDs instead of pointers. 0 means that there is no texture, and an ID that
// no longer resolves gives null as well, which AcquireAtlasTextures answers by creating a new
// texture. The class test guards the static_cast.
Texture2D* ResolveAtlasTexture(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = FindObjectInMemory(instanceID);
    return object != nullptr && object->IsDerivedFromClassID(Texture2D::kClassID) ? static_cast<Texture2D*>(object)
                                                                                   : nullptr;
}

TextureID GITextureIDOrBlack(const Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

// Four bytes per texel. The factors of 4 in the offsets and copies below rely on it, as does
// reading the textures as ColorRGBA32.
constexpr int kGITextureFormat = kTexFormatRGBA32;
} // namespace

// Returns a pointer to the system's first texel inside the CPU image of its shared atlas, creating
// record and textures where they are missing. Success leaves one reference on outRecord for the
// caller; a null return leaves none and sets outRecord to null. What the caller writes is uploaded
// once MarkAtlasTextureDirty has been called and UploadAndReleaseTextures runs.
uint8_t* EnlightenRuntimeManager::AcquireAtlasTextures(Geo::GeoGuid systemGuid, GIAtlasTextures*& outRecord, int index)
{
    outRecord = nullptr;
    if (index > 1 || index < 0)
        index = 0;
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    const EnlightenSystemInformation* info = mapping != nullptr ? mapping->FindSystemInfoByHash(GIHashFromGuid(systemGuid)) : nullptr;
    const EnlightenSystemAtlasInformation* atlas = info != nullptr ? mapping->GetSystemAtlas(info) : nullptr;
    if (atlas == nullptr)
        return nullptr;

    // The mapping is loaded data: the system's rectangle must lie inside its atlas square.
    const SystemRadiosityData* data = m_DataStore.FindSystem(info->radiositySystemHash);
    const int32_t width = data != nullptr && data->system != nullptr ? Enlighten::GetOutputWidth(*data->system) : 0;
    const int32_t height = data != nullptr && data->system != nullptr ? Enlighten::GetOutputHeight(*data->system) : 0;
    const int64_t size = atlas->atlasSize;
    // The sums are 64-bit so that large offsets cannot wrap past the test. An offset of 192 with a
    // width of 64 ends at 256 and fits a 256 atlas, while 193 does not. Without radiosity data
    // width and height are 0, and the offsets alone are tested.
    if (size <= 0 || size > kMaxTextureEdge || info->atlasOffsetX < 0 || info->atlasOffsetY < 0 || width < 0 ||
        height < 0 || int64_t(info->atlasOffsetX) + width > size || int64_t(info->atlasOffsetY) + height > size)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "GI system rectangle (%d, %d, %d x %d) does not fit its %lld x %lld atlas.", info->atlasOffsetX,
                      info->atlasOffsetY, width, height, static_cast<long long>(size), static_cast<long long>(size));
        ErrorString(message);
        return nullptr;
    }

    GIAtlasTextures* record = nullptr;
    auto found = m_AtlasTextures.find(atlas->atlasHash);
    if (found == m_AtlasTextures.end())
    {
        // A new record is taken to hold its first reference already, so only the other branch adds
        // one. It goes into both containers: the map finds it by atlas hash, the list keeps it
        // until it is deleted.
        record = NewGIAtlasTextures();
        m_AtlasTextureRecords.push_back(record);
        m_AtlasTextures[atlas->atlasHash] = record;
    }
    else
    {
        record = found->second;
        record->referenceCount.fetch_add(1, std::memory_order_acq_rel);
    }

    if (ResolveAtlasTexture(record->textureIDs[index]) == nullptr)
    {
        Texture2D* created = CreateGISystemTexture(int(size), int(size), kGITextureFormat, 2, "Orvex GI SystemTex RGBM");
        record->textureIDs[index] = created != nullptr ? created->GetInstanceID() : 0;
        record->dirty[index] = true;
    }
    // Index 1 brings a companion in slot 2, filled from the system's normal texture instead of by
    // the caller. The copy runs at each such acquire, since each system has its own rectangle in
    // the shared texture.
    if (index == 1)
    {
        Texture2D* directionality = ResolveAtlasTexture(record->textureIDs[2]);
        if (directionality == nullptr)
        {
            directionality =
                CreateGISystemTexture(int(size), int(size), kGITextureFormat, 0, "Orvex GI SystemTex Directionality");
            record->textureIDs[2] = directionality != nullptr ? directionality->GetInstanceID() : 0;
        }
        const RadiosityNormalTexture* normals = data != nullptr ? data->normalTexture : nullptr;
        ImageReference image;
        if (directionality != nullptr && normals != nullptr && normals->texels != nullptr &&
            directionality->GetWritableImageReference(&image, 0, 0))
        {
            // Clipped to the atlas like the output rectangle.
            const int32_t copyWidth = std::min<int32_t>(normals->width, int32_t(size - info->atlasOffsetX));
            const int32_t copyHeight = std::min<int32_t>(normals->height, int32_t(size - info->atlasOffsetY));
            // The copyWidth test keeps a width of zero or less from reaching memcpy, where a
            // negative value would turn into a huge size. The destination offset is counted in
            // bytes, the source step in whole texels.
            for (int32_t y = 0; y < copyHeight && copyWidth > 0; ++y)
                std::memcpy(image.GetRowPtr(info->atlasOffsetY + y) + size_t(info->atlasOffsetX) * 4,
                            normals->texels + size_t(y) * size_t(normals->width), size_t(copyWidth) * 4);
        }
        record->dirty[2] = true;
    }

    Texture2D* texture = ResolveAtlasTexture(record->textureIDs[index]);
    ImageReference image;
    if (texture != nullptr)
        texture->UnshareTextureData();
    if (texture == nullptr || !texture->GetWritableImageReference(&image, 0, 0))
    {
        // No pointer handed out, so no reference is held either.
        record->referenceCount.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    outRecord = record;
    // With an atlas row of 1024 bytes, a system at (16, 8) starts at byte 16 * 4 + 8 * 1024 =
    // 8256.
    return image.GetImageData() + size_t(info->atlasOffsetX) * 4 +
           size_t(info->atlasOffsetY) * size_t(TextureFormatRowBytes(int(size), kGITextureFormat));
}

// The stride for the pointer from AcquireAtlasTextures: one row of the whole atlas, not of the
// system's rectangle. 0 means that no atlas was found.
int32_t EnlightenRuntimeManager::GetAtlasRowBytes(Geo::GeoGuid systemGuid)
{
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    const EnlightenSystemAtlasInformation* atlas =
        mapping != nullptr ? mapping->FindSystemAtlasByHash(GIHashFromGuid(systemGuid)) : nullptr;
    return atlas != nullptr ? int32_t(TextureFormatRowBytes(atlas->atlasSize, kGITextureFormat)) : 0;
}

// Just sets a flag for UploadAndReleaseTextures. It covers the whole atlas, so marks from several
// systems lead to a single upload per slot. Any index but 0 or 1 counts as 0, so slot 2 cannot be
// marked from here.
void EnlightenRuntimeManager::MarkAtlasTextureDirty(Geo::GeoGuid systemGuid, int index)
{
    if (index > 1 || index < 0)
        index = 0;
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    const EnlightenSystemAtlasInformation* atlas =
        mapping != nullptr ? mapping->FindSystemAtlasByHash(GIHashFromGuid(systemGuid)) : nullptr;
    if (atlas == nullptr)
        return;
    auto found = m_AtlasTextures.find(atlas->atlasHash);
    if (found != m_AtlasTextures.end())
        found->second->dirty[index] = true;
}

// Looks up without creating anything and without taking a reference. Unlike in
// AcquireAtlasTextures, an index out of range gives null instead of falling back to 0.
Texture2D* EnlightenRuntimeManager::GetOutputTexture(Geo::GeoGuid systemGuid, int index)
{
    if (index < 0 || index > 2)
        return nullptr;
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    const EnlightenSystemAtlasInformation* atlas =
        mapping != nullptr ? mapping->FindSystemAtlasByHash(GIHashFromGuid(systemGuid)) : nullptr;
    if (atlas == nullptr)
        return nullptr;
    auto found = m_AtlasTextures.find(atlas->atlasHash);
    return found != m_AtlasTextures.end() ? ResolveAtlasTexture(found->second->textureIDs[index]) : nullptr;
}

// Pushes one entry for each atlas, in atlas order, even where the first system is invalid or a
// texture is missing. Black fills such gaps, so position n in the list keeps belonging to atlas n.
// Systems of one atlas share its textures, so asking through the first one is enough.
void EnlightenRuntimeManager::PublishRealtimeLightmaps()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<DynamicLightmapTextureIDs> triples(kMemTempAlloc);
    for (const EnlightenSystemAtlasInformation& atlas : mapping.GetSystemAtlases())
    {
        Geo::GeoGuid guid;
        const bool valid = atlas.firstSystemId >= 0 && size_t(atlas.firstSystemId) < mapping.GetSystems().size();
        if (valid)
            guid = GIGuidFromHash(mapping.GetSystems()[size_t(atlas.firstSystemId)].inputSystemHash);
        DynamicLightmapTextureIDs ids;
        ids.lightmap = GITextureIDOrBlack(valid ? GetOutputTexture(guid, 0) : nullptr);
        ids.directionality = GITextureIDOrBlack(valid ? GetOutputTexture(guid, 1) : nullptr);
        ids.normal = GITextureIDOrBlack(valid ? GetOutputTexture(guid, 2) : nullptr);
        triples.push_back(ids);
    }
    settings->SetDynamicLightmapTextureIDs(triples.empty() ? nullptr : triples.begin(), triples.size());
}

// Deletes each record whatever its reference count. m_AtlasTextures points at the same records and
// is not touched here, so its entries must not be followed afterwards.
void EnlightenRuntimeManager::FreeAtlasTextureRecords()
{
    for (GIAtlasTextures* record : m_AtlasTextureRecords)
        DeleteGIAtlasTextures(record);
    m_AtlasTextureRecords.clear();
}

// Drops the map entries without references, then uploads the dirty textures. Erasing only unlinks
// a record; it stays in m_AtlasTextureRecords until CompactAtlasTextureRecords deletes it. That
// method has to run after this one, or the map would keep pointers to deleted records.
void EnlightenRuntimeManager::UploadAndReleaseTextures()
{
    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();)
    {
        if (it->second->referenceCount.load(std::memory_order_acquire) <= 0)
            it = m_AtlasTextures.erase(it);
        else
            ++it;
    }
    bool uploaded = false;
    for (auto& [hash, record] : m_AtlasTextures)
        for (int i = 0; i < 3; ++i)
        {
            if (!record->dirty[i])
                continue;
            record->dirty[i] = false;
            uploaded = true;
            if (Texture2D* texture = ResolveAtlasTexture(record->textureIDs[i]))
                texture->Apply(false, false);
        }
    if (m_UpdateManager != nullptr)
        for (auto& [guid, probeSet] : m_ProbeSets)
            m_UpdateManager->WriteProbeSetOutput(probeSet);
    if (uploaded)
        ++m_OutputTextureCount;
}

// Fills each gap with the last element instead of shifting, so order is not kept. i stays put
// after a fill because the moved element is still unchecked: with A, B, C where A and C are
// unreferenced, C lands in slot 0, is deleted there in turn, and B takes its place.
void EnlightenRuntimeManager::CompactAtlasTextureRecords()
{
    size_t i = 0;
    while (i < m_AtlasTextureRecords.size())
    {
        GIAtlasTextures*& slot = m_AtlasTextureRecords[i];
        if (slot != nullptr && slot->referenceCount.load(std::memory_order_acquire) <= 0)
        {
            DeleteGIAtlasTextures(slot);
            slot = nullptr;
        }
        if (slot == nullptr)
        {
            slot = m_AtlasTextureRecords.back();
            m_AtlasTextureRecords.pop_back();
            continue;
        }
        ++i;
    }
}

// ---- Debug textures -----------------------------------------------------------------------------

Hash128 EnlightenRuntimeManager::GetDebugTextureHash(Geo::GeoGuid systemGuid, int type) const
{
    // Types 3, 4 and 7 mix in the counter raised by UploadAndReleaseTextures, so their hash
    // changes after each pass that had dirty textures; 1 and 2 depend on the albedo counter
    // instead. For other types the hash is fixed by system and type.
    Hash128 hash = GIHashFromGuid(systemGuid);
    const int32_t type32 = type;
    HashBytesInto(&type32, sizeof(type32), hash);
    if (type == 1 || type == 2)
        HashBytesInto(&m_AlbedoUploadCount, sizeof(m_AlbedoUploadCount), hash);
    else if (type == 3 || type == 4 || type == 7)
        HashBytesInto(&m_OutputTextureCount, sizeof(m_OutputTextureCount), hash);
    return hash;
}

int EnlightenRuntimeManager::GetInputSampleCount(Geo::GeoGuid systemGuid)
{
    auto found = m_Systems.find(systemGuid);
    if (found == m_Systems.end() || found->second == nullptr || found->second->GetWorkspace() == nullptr)
        return -1;
    int32_t count = 0;
    Enlighten::GetInputSamples(*found->second->GetWorkspace(), count);
    return count;
}

// width and height are left alone when this returns false. Types 1 and 2 also require their buffer
// to exist, and both use the albedo size, as FillDebugImage does when it copies.
bool EnlightenRuntimeManager::GetDebugTextureSize(Geo::GeoGuid systemGuid, int type, int& width, int& height)
{
    auto found = m_Systems.find(systemGuid);
    const Enlighten::CpuSystem* system = found != m_Systems.end() ? found->second : nullptr;
    switch (type)
    {
    case 1:
    case 2: {
        if (system == nullptr || system->GetCore() == nullptr)
            return false;
        auto hash = m_GuidToDataHash.find(systemGuid);
        SystemRadiosityData* data = hash != m_GuidToDataHash.end() ? m_DataStore.FindSystem(hash->second) : nullptr;
        if (data == nullptr || (type == 1 ? data->albedoTextureData : data->emissiveTextureData) == nullptr)
            return false;
        int32_t w = 0, h = 0;
        Enlighten::GetAlbedoSize(*system->GetCore(), w, h);
        width = w;
        height = h;
        return true;
    }
    case 0:
    case 3:
    case 4:
        if (system == nullptr || system->GetCore() == nullptr)
            return false;
        width = Enlighten::GetOutputWidth(*system->GetCore());
        height = Enlighten::GetOutputHeight(*system->GetCore());
        return true;
    case 7: {
        const int n = GetInputSampleCount(systemGuid);
        if (n <= 0)
            return false;
        // A near-square picture with room for all samples: 10 samples give width 3 and height 10 /
        // 3 + 1 = 4, so 12 pixels. The added row takes the remainder; for 9 samples it stays
        // empty.
        width = std::max(1, int(std::sqrt(double(n))));
        height = n / width + 1;
        return true;
    }
    default:
        return false;
    }
}

bool EnlightenRuntimeManager::CopyInputLighting(Geo::GeoGuid systemGuid, dynamic_array<GIInputLightingRecord>& out)
{
    auto found = m_Systems.find(systemGuid);
    if (found == m_Systems.end() || found->second == nullptr || found->second->GetWorkspace() == nullptr ||
        m_UpdateManager == nullptr)
        return false;
    // The command carries the address of this local pointer, so the queue has to be flushed before
    // copy is read and before the function returns.
    float* copy = nullptr;
    m_UpdateManager->Send(Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
        &Enlighten::MultithreadCpuWorker::CopyInputLighting, Enlighten::CopyInputLightingBufferInfo{systemGuid, &copy}));
    m_UpdateManager->FlushCommands();
    int32_t count = 0;
    Enlighten::GetInputSamples(*found->second->GetWorkspace(), count);
    for (int32_t i = 0; i < count && copy != nullptr; ++i)
    {
        GIInputLightingRecord record{};
        // The low 24 bits hold the sample index and bit 24 is set: sample 5 gets 0x1000005.
        record.tag = (uint32_t(i) & 0xFFFFFFu) | 0x1000000u;
        record.color[0] = copy[size_t(i) * 4 + 0];
        record.color[1] = copy[size_t(i) * 4 + 1];
        record.color[2] = copy[size_t(i) * 4 + 2];
        record.color[3] = 1.0f;
        out.push_back(record);
    }
    Geo::GeoAlignedFree(copy, "CopyInputLighting");
    return true;
}

bool EnlightenRuntimeManager::FillDebugImage(Geo::GeoGuid systemGuid, int type, uint32_t* pixels, size_t pixelCount)
{
    if (type == 7)
    {
        dynamic_array<GIInputLightingRecord> records(kMemTempAlloc);
        if (!CopyInputLighting(systemGuid, records))
            return false;
        std::memset(pixels, 0, pixelCount * 4);
        for (size_t i = 0; i < records.size() && i < pixelCount; ++i)
        {
            // Each channel is clamped and then rounded: 0.5 becomes 127.5 and so 128, and 3.0
            // becomes 255. Red goes into the lowest byte.
            const auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            const float* c = records[i].color;
            pixels[i] = byte(c[0]) | (byte(c[1]) << 8) | (byte(c[2]) << 16) | (byte(c[3]) << 24);
        }
        return true;
    }
    if (type != 1 && type != 2)
        return false;
    auto found = m_Systems.find(systemGuid);
    auto hash = m_GuidToDataHash.find(systemGuid);
    if (found == m_Systems.end() || found->second->GetCore() == nullptr || hash == m_GuidToDataHash.end())
        return false;
    SystemRadiosityData* data = m_DataStore.FindSystem(hash->second);
    const uint8_t* buffer = data == nullptr ? nullptr : (type == 1 ? data->albedoTextureData : data->emissiveTextureData);
    if (buffer == nullptr)
        return false;
    int32_t w = 0, h = 0;
    Enlighten::GetAlbedoSize(*found->second->GetCore(), w, h);
    std::memcpy(pixels, buffer, std::min(pixelCount, size_t(w) * size_t(h)) * 4);
    return true;
}

// Builds the picture in CPU memory first and creates the texture last, so the earlier failures
// leave no texture behind. Types 3 and 4 are read back from the output atlas; the others go
// through FillDebugImage, for a terrain one chunk at a time.
Texture2D* EnlightenRuntimeManager::CreateDebugTexture(Geo::GeoGuid systemGuid, int type)
{
    int width = 0, height = 0;
    if (!GetDebugTextureSize(systemGuid, type, width, height))
        return nullptr;
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    const Hash128 systemHash = GIHashFromGuid(systemGuid);
    const int systemIndex = mapping != nullptr ? mapping->FindSystemIndexByHash(systemHash) : -1;
    const EnlightenSystemInformation* info = mapping != nullptr ? mapping->FindSystemInfoByHash(systemHash) : nullptr;
    // A non-null info implies a non-null mapping, which the calls below use without a test.
    if (info == nullptr || width <= 0 || height <= 0)
        return nullptr;
    // A system that heads a terrain's chunk grid shows the whole terrain.
    int tilesX = 0, tilesY = 0;
    const bool chunked = mapping->FindTerrainChunkCountsByHash(systemHash, tilesX, tilesY);
    // Checked in 64 bits before the image is allocated, since the tile counts multiply its size.
    if (chunked && int64_t(tilesX) * tilesY * width * height > int64_t(kMaxTextureEdge) * kMaxTextureEdge)
        return nullptr;

    dynamic_array<ColorRGBA32> image(kMemTempAlloc);
    if (type == 3 || type == 4)
    {
        if (chunked)
        {
            // Neighbouring chunks share their edge texels.
            width = tilesX * (width - 1) + 1;
            // As with the width, four chunks of 33 texels give 4 * 32 + 1 = 129.
            height = tilesY * (height - 1) + 1;
        }
        image.resize_initialized(size_t(width) * size_t(height), ColorRGBA32());
        Texture2D* output = GetOutputTexture(systemGuid, type == 3 ? 0 : 1);
        // One read covers all chunks, so they must lie next to each other in the atlas from this
        // system's offset on.
        if (output == nullptr ||
            !output->GetPixels(info->atlasOffsetX, info->atlasOffsetY, width, height, 0, image.begin(), 0))
            return nullptr;
    }
    else if (chunked)
    {
        const EnlightenRendererInformation* terrain = mapping->GetSystemFirstRenderer(systemIndex);
        if (terrain == nullptr)
            return nullptr;
        const int tileWidth = width;
        const int tileHeight = height;
        width = tilesX * tileWidth;
        height = tilesY * tileHeight;
        image.resize_initialized(size_t(width) * size_t(height), ColorRGBA32());
        dynamic_array<ColorRGBA32> tile(kMemTempAlloc);
        tile.resize_initialized(size_t(tileWidth) * size_t(tileHeight), ColorRGBA32());
        for (int t = 0; t < tilesX * tilesY; ++t)
        {
            // The chunks follow the head system directly in the systems array. Their order there
            // does not decide their place in the picture, which comes from the UV transform below.
            const Hash128 chunkHash = mapping->GetSystems()[size_t(systemIndex + t)].inputSystemHash;
            if (!FillDebugImage(GIGuidFromHash(chunkHash), type, reinterpret_cast<uint32_t*>(tile.begin()), tile.size()))
                return nullptr;
            Vector4f scaleOffset;
            if (!mapping->GetTerrainChunkUVScaleOffset(scaleOffset, terrain->renderer.GetInstanceID(), chunkHash))
                return nullptr;
            // Offset divided by scale is the tile number: scale 0.25 with offset 0.5 gives column
            // 2. Adding 0.5 before floor turns a float result like 1.9999 into 2 rather than 1.
            const int column = int(std::floor(scaleOffset.z / scaleOffset.x + 0.5f));
            const int row = int(std::floor(scaleOffset.w / scaleOffset.y + 0.5f));
            if (column < 0 || column >= tilesX || row < 0 || row >= tilesY)
                return nullptr;
            // With 32 x 32 tiles in 4 columns, the tile at column 2, row 1 starts at pixel 32 *
            // 128 + 64 = 4160.
            for (int y = 0; y < tileHeight; ++y)
                std::memcpy(image.begin() + size_t(row * tileHeight + y) * size_t(width) + size_t(column * tileWidth),
                            tile.begin() + size_t(y) * size_t(tileWidth), size_t(tileWidth) * sizeof(ColorRGBA32));
        }
    }
    else
    {
        image.resize_initialized(size_t(width) * size_t(height), ColorRGBA32());
        if (!FillDebugImage(systemGuid, type, reinterpret_cast<uint32_t*>(image.begin()), image.size()))
            return nullptr;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "Orvex GI textype:%d (%dx%d)", type, width, height);
    Texture2D* texture = CreateGISystemTexture(width, height, kGITextureFormat, (type == 2 || type == 3) ? 2 : 0, name);
    if (texture == nullptr)
        return nullptr;
    if (type != 2 && type != 3)
        texture->SetStoredColorSpace(1);
    texture->SetPixels32(0, image.begin(), int(image.size()));
    texture->Apply(false, false);
    if (type == 0 || type == 1 || type == 2 || type == 7)
        texture->SetFilterMode(0);
    return texture;
}
