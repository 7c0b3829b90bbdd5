// The runtime manager's albedo and emission inputs: request queues, the meta-pass renders into
// each system's buffers, the animated emission colour and the upload to the kit.
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"

#include "Runtime/GlobalIllumination/GIMetaPass.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/GlobalIllumination/Internal/GIRuntimeHelpers.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <algorithm>
#include <cstring>

namespace
{
// The bit pattern of the float 97, held as an integer because SendSystemAlbedo fills its parameter
// as raw words. It is the same number as kEmissionScale below: one goes to the kit with the
// buffers, the other encodes the bytes, so the two must change together.
constexpr uintptr_t kAlbedoScaleWord = 0x42C20000u; // 97.0f
constexpr float kEmissionScale = 97.0f;

// Null without lightmap settings. RenderSystemAlbedo then takes both of its flags as false, which
// means the emission buffer is cleared instead of rendered.
const GISettings* AlbedoGISettings()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}

// Maps 0..97 to a byte, rounded to nearest. With scale 1, linear 1.0 gives 1 / 97 * 255 + 0.5 =
// 3.1, stored as 3; 97 and above saturate at 255, and values under about 0.19 become 0.
uint8_t EncodeEmissionChannel(float linear, float scale)
{
    const float value = std::clamp(linear * scale / kEmissionScale, 0.0f, 1.0f);
    return uint8_t(value * 255.0f + 0.5f);
}

// Which renderer each albedo texel of the system comes from: every record's meta pass alone,
// undilated, at the albedo render's size; a texel two cover stays the first one's. False without
// a device or when a render fails (no map is kept then).
bool BuildEmissionOwners(EnlightenSceneMapping& mapping, const Hash128& inputSystemHash, SystemRadiosityData& system)
{
    if (!GfxDeviceExists() || GetGfxDevice().GetRenderer() == kGfxRendererNone)
        return false;
    int32_t width = 0, height = 0;
    if (!system.GetAlbedoSize(width, height) || width <= 0 || height <= 0)
        return false;
    GIRendererRecords records(kMemTempAlloc);
    CollectGISystemRendererRecords(mapping, inputSystemHash, records);
    int32_t* owners = system.AllocateEmissionOwners();
    dynamic_array<uint8_t> image(kMemTempAlloc);
    // Four bytes per texel of the width by height buffer, although the render calls below take
    // twice those sizes. On failure the map is released, so emissionOwners is not left pointing at
    // a half-made map that WriteRendererEmission would trust.
    if (owners == nullptr || !image.resize_initialized(size_t(width) * size_t(height) * 4, 0))
    {
        system.ReleaseEmissionOwners();
        return false;
    }
    GIRendererRecords one(kMemTempAlloc);
    // One render per renderer, because a render of all records together could not tell whose texel
    // is whose. The cost grows with the number of renderers in the system, which is why the map is
    // kept until the next albedo render.
    for (const GIRendererRecord& record : records)
    {
        one.clear();
        one.push_back(record);
        if (!RenderGIAlbedo(width * 2, height * 2, one, image.data(), 0, 1, kGIMetaAlbedo, true, nullptr))
        {
            system.ReleaseEmissionOwners();
            return false;
        }
        // Non-zero alpha marks a covered texel, and owner 0 means not yet taken. If records A and
        // B both cover texel 5, A comes first in the record order and keeps it.
        for (size_t i = 0, count = size_t(width) * size_t(height); i < count; ++i)
            if (image[i * 4 + 3] != 0 && owners[i] == 0)
                owners[i] = record.instanceID;
    }
    return true;
}

// The renderer's own texels take the colour: those its meta pass covers when the system has an
// owner map, else those of its rectangle of the system's UV square (scale x, y, offset x, y) that
// the albedo render covered. The intensity is scaled into the buffer's 0..97 range.
bool WriteRendererEmission(const EnlightenRendererInformation& renderer, SystemRadiosityData& system,
                           const ColorRGBAf& color)
{
    int32_t width = 0, height = 0;
    uint8_t* emission = system.GetEmissiveBuffer();
    const uint8_t* albedo = system.GetAlbedoBuffer();
    if (!system.GetAlbedoSize(width, height) || emission == nullptr || albedo == nullptr ||
        system.materialData == nullptr || width <= 0 || height <= 0)
        return false;
    // Converted once for all texels. The colour's own alpha is not used; each written texel gets
    // alpha 255.
    const float linear[3] = {GIGammaToLinear(color.r), GIGammaToLinear(color.g), GIGammaToLinear(color.b)};
    const auto write = [&](size_t texel)
    {
        const size_t at = texel * 4;
        for (int c = 0; c < 3; ++c)
            emission[at + size_t(c)] = EncodeEmissionChannel(linear[c], 1.0f);
        emission[at + 3] = 255;
    };
    if (const int32_t* owners = system.emissionOwners)
    {
        // Charts of other renderers inside this one's rectangle keep their own emission.
        const int32_t id = renderer.renderer.GetInstanceID();
        // A renderer that owns no texel writes nothing and still counts as a success, so the
        // caller queues the upload all the same.
        for (size_t i = 0, count = size_t(width) * size_t(height); i < count; ++i)
            if (owners[i] == id)
                write(i);
        return true;
    }
    // The start is rounded down and the end up, so partly covered border texels are included. At
    // width 64, offset 0.26 and scale 0.5 give 16.64 to 48.64, that is texels 16 to 48. The clamps
    // keep a rectangle that leaves the UV square inside the buffer.
    const Vector4f& st = renderer.dynamicLightmapSTInSystem;
    const int x0 = std::clamp(int(st.z * float(width)), 0, width);
    const int y0 = std::clamp(int(st.w * float(height)), 0, height);
    const int x1 = std::clamp(int((st.z + st.x) * float(width) + 0.999f), 0, width);
    const int y1 = std::clamp(int((st.w + st.y) * float(height) + 0.999f), 0, height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const size_t texel = size_t(y) * size_t(width) + size_t(x);
            if (albedo[texel * 4 + 3] != 0)
                write(texel);
        }
    return true;
}
} // namespace

// Appends to `out` without clearing it, and adds nothing for an unknown system. The record order
// follows the mapping's renderer order, which decides ties in the owner map.
void CollectGISystemRendererRecords(EnlightenSceneMapping& mapping, const Hash128& inputSystemHash,
                                    GIRendererRecords& out)
{
    const EnlightenSystemInformation* system = mapping.FindSystemInfoByHash(inputSystemHash);
    if (system == nullptr)
        return;
    const ITerrainManager* terrains = GetTerrainManager();
    const dynamic_array<EnlightenRendererInformation>& renderers = mapping.GetRenderers();
    const size_t first = system->rendererIndex;
    // The system's renderers are one contiguous run, cut at the end of the array: first 10 and
    // size 5 with 12 renderers visits 10 and 11.
    const size_t end = std::min(renderers.size(), first + size_t(system->rendererSize));
    for (size_t i = first; i < end; ++i)
    {
        const EnlightenRendererInformation& info = renderers[i];
        const int32_t instanceID = info.renderer.GetInstanceID();
        // A mesh whose lightmap UVs do not fill 0..1 is stretched over its own rectangle, else it
        // would draw into part of it or into a neighbour's.
        const Object* object = FindObjectByInstanceID(instanceID);
        // Stays null when the object is not loaded or is not a Renderer, such as a terrain. The
        // scale-offset is then asked for with the mapping's info alone.
        const Renderer* renderer = object != nullptr && object->IsDerivedFromClassID(Renderer::kClassID)
                                       ? static_cast<const Renderer*>(object)
                                       : nullptr;
        Vector4f st;
        EnlightenSceneMapping::GetRendererLightmapST(st, renderer, info);
        GIRendererRecord record{instanceID, {st.x, st.y, st.z, st.w}, {1, 1}, {0, 0}};
        Vector4f chunk;
        if (mapping.GetTerrainChunkUVScaleOffset(chunk, record.instanceID, inputSystemHash))
        {
            record.terrainScale[0] = chunk.x;
            record.terrainScale[1] = chunk.y;
            record.terrainOffset[0] = chunk.z;
            record.terrainOffset[1] = chunk.w;
            // The chunk's rectangle sits inside the terrain's own part of the system's UV square:
            // without it a terrain whose scale-offset is not identity writes elsewhere.
            float t[4];
            if (terrains != nullptr && terrains->GetDynamicLightmapUVScaleOffset(record.instanceID, t))
            {
                // Two scale-offsets combined, the terrain's applied first: (u * t0 + t2) * st.x +
                // st.z. With st scale 0.5 and offset 0.25, and t scale 0.5 and offset 0.5, the
                // result is scale 0.25 and offset 0.25 + 0.5 * 0.5 = 0.5.
                record.lightmapST[0] = st.x * t[0];
                record.lightmapST[1] = st.y * t[1];
                record.lightmapST[2] = st.z + st.x * t[2];
                record.lightmapST[3] = st.w + st.y * t[3];
            }
        }
        out.push_back(record);
    }
}

// Changes the stored emission bytes without rendering the system's emission again, then queues the
// upload. The colour lasts until the next successful render of the system, which rewrites the
// whole emission buffer.
bool EnlightenRuntimeManager::UpdateEmissiveColor(Renderer* renderer, const ColorRGBAf& color)
{
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    if (renderer == nullptr || mapping == nullptr)
        return false;
    const EnlightenRendererInformation* info = mapping->GetRendererInformation(renderer->GetInstanceID());
    if (info == nullptr || info->systemId < 0 || size_t(info->systemId) >= mapping->GetSystems().size())
        return false;
    const EnlightenSystemInformation& system = mapping->GetSystems()[size_t(info->systemId)];
    // Two hashes are in play: the radiosity hash finds the data in the store, while the input hash
    // becomes the GUID that the request lists and the kit use. m_GuidToDataHash leads from the
    // second to the first.
    SystemRadiosityData* data = m_DataStore.FindSystem(system.radiositySystemHash);
    if (data == nullptr)
        return false;
    // Made once per albedo render, when a colour first needs it (without a device the renderer's
    // rectangle stands in).
    if (data->emissionOwners == nullptr)
        BuildEmissionOwners(*mapping, system.inputSystemHash, *data);
    if (!WriteRendererEmission(*info, *data, color))
        return false;
    m_AlbedoUploadRequests.Insert(GIGuidFromHash(system.inputSystemHash));
    return true;
}

// Only queues; the render happens in ProcessAlbedoRequests. Several renderers of one system end up
// as a single request, since the list drops duplicates.
bool EnlightenRuntimeManager::UpdateRendererAlbedo(int instanceID)
{
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    if (mapping == nullptr)
        return false;
    const Hash128 guid = mapping->GetInputSystemHash(instanceID);
    if (guid == Hash128())
        return false;
    m_AlbedoRenderRequests.Insert(GIGuidFromHash(guid));
    return true;
}

bool EnlightenRuntimeManager::RequestAlbedoForAllSystems()
{
    bool result = true;
    // Renders at once and does not go through the render queue. The call stands before `&& result`
    // so that one failed system does not short-circuit the rest.
    for (auto& [guid, system] : m_Systems)
        result = RenderSystemAlbedo(guid) && result;
    return result;
}

bool EnlightenRuntimeManager::ProcessAlbedoRequests()
{
    bool result = true;
    for (const Geo::GeoGuid& guid : m_AlbedoRenderRequests)
        result = RenderSystemAlbedo(guid) && result;
    // Cleared whatever the results were, so a failed system is not tried again from this list.
    // Clearing after the loop is sound because RenderSystemAlbedo inserts into the upload list,
    // not the one being walked.
    m_AlbedoRenderRequests.Clear();
    return result;
}

bool EnlightenRuntimeManager::RenderSystemAlbedo(Geo::GeoGuid systemGuid)
{
    const GISettings* settings = AlbedoGISettings();
    const bool realtime = settings != nullptr && settings->m_EnableRealtimeLightmaps;
    const bool bakedOff = settings != nullptr && !settings->m_EnableBakedLightmaps;
    if (!RenderSystemAlbedoAndEmission(systemGuid, realtime, bakedOff))
        return false;
    // Reached only after a full success, so a failed render queues no upload.
    m_AlbedoUploadRequests.Insert(systemGuid);
    return true;
}

bool EnlightenRuntimeManager::RenderSystemAlbedoAndEmission(Geo::GeoGuid systemGuid, bool renderEmission,
                                                            bool bakedOff)
{
    const auto found = m_GuidToDataHash.find(systemGuid);
    SystemRadiosityData* data = m_DataStore.FindSystem(found != m_GuidToDataHash.end() ? found->second : Hash128());
    if (data == nullptr)
        return false;
    uint8_t* albedo = data->GetAlbedoBuffer();
    uint8_t* emission = data->GetEmissiveBuffer();
    int32_t width = 0, height = 0;
    if (albedo == nullptr || emission == nullptr || !data->GetAlbedoSize(width, height) || width <= 0 || height <= 0)
        return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Scratch image for both passes: a pass is copied over the live buffer only once it has
    // succeeded, so a failed one leaves that buffer's old content.
    uint8_t* image = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemGI, bytes, 16));
    if (image == nullptr)
        return false;

    GIRendererRecords records(kMemTempAlloc);
    if (EnlightenSceneMapping* mapping = GICurrentSceneMapping())
        CollectGISystemRendererRecords(*mapping, GIHashFromGuid(systemGuid), records);

    // The renderers' places may have changed with the mapping: the owner map is made again.
    data->ReleaseEmissionOwners();
    const GIChartMap* chartMap = data->chartMap;
    bool ok = RenderGIAlbedo(width * 2, height * 2, records, image, 1, 1, kGIMetaAlbedo, true, chartMap);
    if (ok)
    {
        std::memcpy(albedo, image, bytes);
        if (renderEmission)
        {
            // With baked lightmaps off, surfaces flagged for baked emission are drawn too and so
            // feed the realtime solution.
            const uint32_t flags = bakedOff ? (kGIMetaRealtimeEmission | kGIMetaBakedEmission) : kGIMetaRealtimeEmission;
            ok = RenderGIEmission(width * 2, height * 2, records, image, 1, 1, flags, true, chartMap);
            if (ok)
                std::memcpy(emission, image, bytes);
        }
        else
            std::memset(emission, 0, bytes);
    }
    FreeWithLabel(image, kMemGI);
    return ok;
}

bool EnlightenRuntimeManager::SendSystemAlbedo(Geo::GeoGuid systemGuid)
{
    const auto found = m_GuidToDataHash.find(systemGuid);
    SystemRadiosityData* data = m_DataStore.FindSystem(found != m_GuidToDataHash.end() ? found->second : Hash128());
    if (data == nullptr)
        return false;
    Enlighten::SystemAlbedoData parameter;
    parameter.m_Words[0] = 0;
    // The command carries the addresses of the store's buffers, not their texels.
    parameter.m_Words[1] = reinterpret_cast<uintptr_t>(data->GetAlbedoBuffer());
    parameter.m_Words[2] = reinterpret_cast<uintptr_t>(data->GetEmissiveBuffer());
    parameter.m_Words[3] = kAlbedoScaleWord;
    if (HLRTManager* manager = GetUpdateManager())
        manager->Send(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
            systemGuid, parameter, &Enlighten::BaseSystem::SetAlbedoData));
    // True means the system's data was found; it does not tell whether there was a manager to send
    // to.
    return true;
}

void EnlightenRuntimeManager::UploadAlbedoRequests()
{
    if (m_AlbedoUploadRequests.size() == 0)
        return;
    for (const Geo::GeoGuid& guid : m_AlbedoUploadRequests)
        SendSystemAlbedo(guid);
    m_AlbedoUploadRequests.Clear();
    // Counts batches, not systems: three queued GUIDs add 1, and a frame with an empty queue
    // returns earlier and adds nothing.
    ++m_AlbedoUploadCount;
}
