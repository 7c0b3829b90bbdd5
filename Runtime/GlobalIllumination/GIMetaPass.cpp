/*
 * Renders the albedo or emission of a set of renderers into an image laid out by their lightmap
 * coordinates, then fills the gaps around the charts and shrinks the result. RenderGIAlbedo and
 * RenderGIEmission pass the work to GIAtlasUpload, which draws the records with their materials'
 * Meta pass into a temporary target and reads it back. PostProcessGIImage then dilates and
 * downsamples, or copies. Between these steps images are RGBA bytes, with alpha telling whether a
 * texel is covered. Drawing goes through the global shader state, which GIAtlasUpload saves and
 * restores around it.
 */
#include "Runtime/GlobalIllumination/GIMetaPass.h"

#include "Runtime/CameraRendering/CameraRenderOldState.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/GlobalIllumination/RadiosityDataStore.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <cstring>
#include <utility>

namespace
{
FastPropertyName gOneOverOutputBoost;
FastPropertyName gMaxOutputValue;
FastPropertyName gUseLinearSpace;
bool gMetaPassIDsReady = false;

constexpr BuiltinShaderVectorParam kMetaDynamicLightmapST = BuiltinShaderVectorParam(60);

// An unusable map is not an error: callers then dilate without charts, and colours may spread from
// one chart into another.
bool UsableChartMap(const GIChartMap* map)
{
    return map != nullptr && map->indices != nullptr && map->width > 0 && map->height > 0;
}

// Where image texels fall in the chart map (it may be of another size than the image): a row
// offset per image row and a column per image column, computed once per image.
struct ChartLookup
{
    // Borrowed pointers into the chart map and a ChartTables; both must outlive the lookup.
    const int32_t* indices = nullptr;
    const size_t* rows = nullptr;
    const int32_t* columns = nullptr;
    int32_t At(int x, int y) const { return indices[rows[y] + size_t(columns[x])]; }
};

// Owns the arrays that a ChartLookup points into, so it has to be declared in the same scope or an
// outer one.
struct ChartTables
{
    dynamic_array<size_t> rows{kMemTempAlloc};
    dynamic_array<int32_t> columns{kMemTempAlloc};

    bool Build(const GIChartMap& map, int width, int height, ChartLookup& out)
    {
        if (!rows.resize_uninitialized(size_t(height)) || !columns.resize_uninitialized(size_t(width)))
            return false;
        // Scales the row down to the map and stores it as an index offset. With image height 4 and
        // a map 8 wide and 2 high, row 3 gives 3 * 2 / 4 = 1, then 1 * 8 = 8. The product is
        // 64-bit so that large sizes cannot overflow.
        for (int y = 0; y < height; ++y)
            rows[size_t(y)] = size_t(int64_t(y) * map.height / height) * size_t(map.width);
        for (int x = 0; x < width; ++x)
            columns[size_t(x)] = int32_t(int64_t(x) * map.width / width);
        out.indices = map.indices;
        out.rows = rows.data();
        out.columns = columns.data();
        return true;
    }
};

// Averages the covered texels of the 3 x 3 block around (x, y), colours weighted by alpha, so that
// faint texels pull less. With a chart lookup, texels of another chart do not count. Returns false
// and leaves `out` unwritten when nothing qualifies.
bool AverageNeighbours(const uint8_t* image, int width, int height, int x, int y, const ChartLookup* charts,
                       uint8_t out[4])
{
    constexpr float kByte = 1.0f / 255.0f;
    const int32_t chart = charts != nullptr ? charts->At(x, y) : 0;
    float sumR = 0.0f, sumG = 0.0f, sumB = 0.0f, sumA = 0.0f, count = 0.0f;
    // The block is cut at the image edges and does not wrap: a corner texel looks at 2 x 2 texels.
    const int x0 = x > 0 ? x - 1 : 0, x1 = x + 1 < width ? x + 1 : width - 1;
    const int y0 = y > 0 ? y - 1 : 0, y1 = y + 1 < height ? y + 1 : height - 1;
    for (int ny = y0; ny <= y1; ++ny)
    {
        const uint8_t* row = image + size_t(ny) * size_t(width) * 4;
        for (int nx = x0; nx <= x1; ++nx)
        {
            const uint8_t* texel = row + size_t(nx) * 4;
            // Alpha 0 means that nothing was drawn there. This also leaves out the centre texel
            // when dilation asks about an empty one.
            if (texel[3] == 0)
                continue;
            if (charts != nullptr && charts->At(nx, ny) != chart)
                continue;
            const float a = float(texel[3]) / 255.0f;
            sumR += float(texel[0]) * kByte * a;
            sumG += float(texel[1]) * kByte * a;
            sumB += float(texel[2]) * kByte * a;
            sumA += a;
            count += 1.0f;
        }
    }
    // count holds whole numbers, so this means at least one texel. Each of those had alpha above
    // 0, so sumA is not zero in the divisions below.
    if (!(count > 0.5f))
        return false;
    // Red 200 at alpha 255 and red 100 at alpha 50 give (200 * 255 + 100 * 50) / 305 = 183.6,
    // stored as 183. Alpha is the mean over the covered texels alone, here 152.5, stored as 152.
    out[0] = uint8_t(sumR / sumA * 255.0f);
    out[1] = uint8_t(sumG / sumA * 255.0f);
    out[2] = uint8_t(sumB / sumA * 255.0f);
    out[3] = uint8_t(sumA / count * 255.0f);
    return true;
}

// One dilation pass. A texel left unfilled keeps what the destination held, or becomes zero
// with `zeroUnfilled` (the destination then need not be cleared first).
void DilateInto(const uint8_t* source, uint8_t* destination, int width, int height, const GIChartMap* chartMap,
                bool zeroUnfilled)
{
    // The source is only read, so texels filled in this pass do not feed their neighbours and the
    // border grows by one texel per pass. Source and destination must therefore be separate
    // buffers.
    ChartTables tables;
    ChartLookup lookup;
    // When the tables cannot be allocated the pass still runs, without chart limits.
    const ChartLookup* charts =
        UsableChartMap(chartMap) && tables.Build(*chartMap, width, height, lookup) ? &lookup : nullptr;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = source + size_t(y) * size_t(width) * 4;
        uint8_t* out = destination + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            // Covered texels are copied unchanged; dilation writes new colours only where alpha is
            // 0.
            if (in[size_t(x) * 4 + 3] != 0)
            {
                std::memcpy(out + size_t(x) * 4, in + size_t(x) * 4, 4);
                continue;
            }
            uint8_t average[4];
            if (AverageNeighbours(source, width, height, x, y, charts, average))
                std::memcpy(out + size_t(x) * 4, average, 4);
            else if (zeroUnfilled)
                std::memset(out + size_t(x) * 4, 0, 4);
        }
    }
}

// Writes to the sheet of the same global state that SetPass is given later, so it has to run
// before the first draw.
void SetMetaPassGlobals(uint32_t flags, int mode)
{
    InitMetaPassPropertyIDs();
    ShaderLab::PropertySheet& sheet = GetGlobalShaderState().sheet;
    const bool vertexFirst = (flags & kGIMetaVertexControl) != 0;
    // Exactly one of x and y is 1, depending on the vertex control flag.
    sheet.SetVector(FastPropertyName("orvex_MetaVertexControl"),
                    vertexFirst ? Vector4f(1.0f, 0.0f, 0.0f, 0.0f) : Vector4f(0.0f, 1.0f, 0.0f, 0.0f));
    // Albedo mode switches albedo on even without its flag, whereas emission depends on the flags
    // alone. Both can be on in one draw.
    const float albedo = ((flags & kGIMetaAlbedo) != 0 || mode == kGIMetaModeAlbedo) ? 1.0f : 0.0f;
    const float emission = (flags & (kGIMetaRealtimeEmission | kGIMetaBakedEmission)) != 0 ? 1.0f : 0.0f;
    sheet.SetVector(FastPropertyName("orvex_MetaFragmentControl"), Vector4f(albedo, emission, 0.0f, 0.0f));
    // Without lightmap settings the boost is 1. The shader receives the reciprocal, so a boost of
    // 2 is passed as 0.5.
    float boost = 1.0f;
    if (const LightmapSettings* settings = GetLightmapSettingsPtr())
        boost = settings->GetGISettings().m_AlbedoBoost;
    sheet.SetFloat(gOneOverOutputBoost, 1.0f / boost);
    sheet.SetFloat(gMaxOutputValue, 0.97f);
    sheet.SetFloat(gUseLinearSpace, PlayerSettingsValue() == 1 ? 1.0f : 0.0f);
}

// One draw of a record. The material is borrowed and may be null, in which case the draw loop puts
// the default material in its place.
struct MetaDrawPair
{
    Material* material;
    int subMesh;
};
} // namespace

// Creates the three property names on first use and does nothing afterwards. SetMetaPassGlobals
// calls it itself, so callers need not.
void InitMetaPassPropertyIDs()
{
    if (gMetaPassIDsReady)
        return;
    gOneOverOutputBoost = FastPropertyName("orvex_OneOverOutputBoost");
    gMaxOutputValue = FastPropertyName("orvex_MaxOutputValue");
    gUseLinearSpace = FastPropertyName("orvex_UseLinearSpace");
    gMetaPassIDsReady = true;
}

// ---- Materials ----------------------------------------------------------------------------------

int FindMetaPassIndex(const Material* material)
{
    if (material == nullptr)
        return -1;
    Shader* shader = material->GetShader();
    if (shader == nullptr || shader->GetCompiledShader() == nullptr)
        return -1;
    const ShaderLab::SubShader& subShader = shader->GetCompiledShader()->GetActiveSubShader();
    // Searches from the end, so the last Meta pass wins when a sub-shader has several. Callers
    // take -1 as the sign to use the default material.
    for (int i = subShader.GetPassCount() - 1; i >= 0; --i)
        if (subShader.GetPass(i) != nullptr && subShader.GetPass(i)->GetPassType() == ShaderLab::kPassMeta)
            return i;
    return -1;
}

// Needs bit 1 set and bit 4 clear: flags 1 and 3 pass, flags 5 do not.
bool MaterialHasRealtimeEmission(const Material& material)
{
    const uint32_t flags = material.GetLightmapFlags();
    return (flags & 1u) != 0 && (flags & 4u) == 0;
}

// The same test with bit 2. Flags 3 make a material count as both realtime and baked, and bit 4
// vetoes either.
bool MaterialHasBakedEmission(const Material& material)
{
    const uint32_t flags = material.GetLightmapFlags();
    return (flags & 2u) != 0 && (flags & 4u) == 0;
}

// ---- Drawing ------------------------------------------------------------------------------------

void MetaPassAlbedoRender(uint32_t renderFlags, const GIRendererRecords& records, int mode)
{
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    Material* defaultMaterial = Material::GetDefaultMaterial();
    const int defaultPass = FindMetaPassIndex(defaultMaterial);
    SetMetaPassGlobals(renderFlags, mode);
    ITerrainManager* terrains = GetTerrainManager();

    dynamic_array<MetaDrawPair> pairs(kMemTempAlloc);
    for (const GIRendererRecord& record : records)
    {
        // The list is reused across records, so it must be emptied or a record would draw the
        // previous one's materials again.
        pairs.clear();
        Mesh* mesh = nullptr;
        const Mesh* streams = nullptr;
        Material* terrainMaterial = nullptr;
        int32_t splatID = -1;
        if (Object* object = GIObjectAsMeshRenderer(record.instanceID))
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(object);
            mesh = renderer->GetCachedMesh();
            streams = renderer->GetAdditionalVertexStreamsMesh();
            // One draw per material slot, each with the sub-mesh its slot maps to. A slot whose
            // material does not resolve still gets an entry and is drawn with the default
            // material.
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
                pairs.push_back(MetaDrawPair{DereferenceAs<Material>(renderer->GetMaterial(slot).GetInstanceID()),
                                             renderer->GetSubsetIndex(slot)});
        }
        else if (Object* terrainObject = GIObjectAsTerrain(record.instanceID); terrainObject != nullptr && terrains)
        {
            Component& terrain = *static_cast<Component*>(terrainObject);
            terrainMaterial = terrains->GetBaseMapMaterial(terrain);
            if (terrainMaterial != nullptr)
            {
                if (const int32_t* id = terrains->GetMainTexPropertyID())
                    splatID = *id;
                // The record's scale and offset choose which part of the base map this terrain
                // quad shows. They are written into the material itself and so have to be reset
                // after the draw.
                if (splatID >= 0)
                {
                    terrainMaterial->SetTextureScale(splatID, Vector2f(record.terrainScale[0], record.terrainScale[1]));
                    terrainMaterial->SetTextureOffset(splatID,
                                                      Vector2f(record.terrainOffset[0], record.terrainOffset[1]));
                }
                pairs.push_back(MetaDrawPair{terrainMaterial, 0});
            }
            mesh = terrains->GetTerrainQuadMesh(terrain);
        }

        // No `continue` here: a terrain without a quad mesh must still reach the reset below.
        if (!pairs.empty() && mesh != nullptr)
        {
            // The lightmap scale and offset place the renderer in its own part of the atlas. They
            // go to the device and to the dynamic lightmap parameter alike, so either one read by
            // a shader gives the same place.
            device.SetLightmapST(record.lightmapST);
            device.GetBuiltinParamValues().GetVector(kMetaDynamicLightmapST) =
                Vector4f(record.lightmapST[0], record.lightmapST[1], record.lightmapST[2], record.lightmapST[3]);
            for (const MetaDrawPair& pair : pairs)
            {
                Material* material = pair.material;
                int pass = FindMetaPassIndex(material);
                // A null material yields pass -1, so both tests lead to the default. Without a
                // usable default either, just this draw is skipped and a message printed.
                if (material == nullptr || pass < 0)
                {
                    material = defaultMaterial;
                    pass = defaultPass;
                }
                if (material == nullptr || pass < 0)
                {
                    PrintConsole("GI: material does not have Meta pass, and could not find default material. "
                                 "Object will not be affecting GI.\n");
                    continue;
                }
                // In emission mode a material is drawn only if it emits in a way the flags ask
                // for: a baked-only emitter is skipped when just realtime emission is wanted. The
                // test follows the substitution, so the default material must pass it too.
                if (mode == kGIMetaModeEmission &&
                    !(((renderFlags & kGIMetaRealtimeEmission) != 0 && MaterialHasRealtimeEmission(*material)) ||
                      ((renderFlags & kGIMetaBakedEmission) != 0 && MaterialHasBakedEmission(*material))))
                    continue;
                // SetPass has to precede the draw, since it also yields the vertex channels the
                // mesh is bound with. Without channels there is nothing to draw.
                const VertexChannelBindings* channels =
                    material->SetPass(pass, state, material->GetShader()->GetActiveSubShaderIndex());
                if (channels != nullptr)
                    DrawMeshWithChannels(*channels, *mesh, pair.subMesh, streams);
            }
        }
        // Sets the scale and offset to 1 and 0, not to what the material held before, so values
        // set elsewhere do not survive this pass.
        if (terrainMaterial != nullptr && splatID >= 0)
        {
            terrainMaterial->SetTextureScale(splatID, Vector2f(1.0f, 1.0f));
            terrainMaterial->SetTextureOffset(splatID, Vector2f(0.0f, 0.0f));
        }
    }
}

// Draws the records into a temporary target and reads it into `image`, which must hold width *
// height * 4 bytes. It returns false when there is no device or target or when the readback fails.
bool GIAtlasUpload(int mode, int width, int height, const GIRendererRecords& records, uint32_t renderFlags,
                   uint8_t* image)
{
    if (width <= 0 || height <= 0 || image == nullptr || !GfxDeviceExists())
        return false;
    GfxDevice& device = GetGfxDevice();
    const int readWrite = mode == kGIMetaModeEmission ? 1 : 2;
    RenderTexture* target = GetTempBufferPool().GetTempBuffer(width, height, 0, kRTFormatARGB32, 0, readWrite, 1);
    if (target == nullptr)
        return false;

    // Captured before the target and matrices change, so that Restore can undo all of that.
    CameraRenderOldState oldState;
    oldState.Capture(device);
    RenderTexture::SetActive(target);
    const int32_t viewport[4] = {0, 0, width, height};
    device.SetViewport(viewport);
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(1 | 2 | 4, clearColor, 1.0f, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    Matrix4x4f projection;
    // Maps the unit square to the full viewport, so positions given as atlas coordinates in 0..1
    // land on their texels.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);

    // The records are drawn twice, the second time over the first with raster switch 1. The scope
    // object ends before the readback.
    MetaPassAlbedoRender(renderFlags, records, mode);
    {
        DeviceByteStateScope rasterSwitch(device);
        device.SetRasterSwitch(1);
        MetaPassAlbedoRender(renderFlags, records, mode);
    }

    ImageReference reference(width, height, width * 4, kTexFormatARGB32, image);
    // Must come before the restore and the release, while the target is still active and holds the
    // picture.
    const bool read = device.ReadbackImage(reference, 0, 0, width, height, 0, 0);
    // The target delivers alpha first, but the image steps look for coverage in byte 3. A failed
    // read is left unswizzled and reported as false.
    if (read)
        SwizzleARGBToRGBA(image, size_t(width) * size_t(height));
    oldState.Restore(GetGlobalShaderState());
    GetTempBufferPool().ReleaseTempBuffer(target);
    return read;
}

bool RenderGIAlbedo(int width, int height, const GIRendererRecords& records, uint8_t* destination, int dilationPasses,
                    int downsampleSteps, uint32_t renderFlags, bool postProcess, const GIChartMap* chartMap)
{
    // Albedo reports a missing graphics device as an error; RenderGIEmission just returns false
    // through GIAtlasUpload.
    if (!GfxDeviceExists() || GetGfxDevice().GetRenderer() == kGfxRendererNone)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    dynamic_array<uint8_t> image(kMemTempAlloc);
    // The tests run in this order, so the sizes are known to be positive before they are
    // multiplied for the allocation.
    if (width <= 0 || height <= 0 || !image.resize_initialized(size_t(width) * size_t(height) * 4, 0) ||
        !GIAtlasUpload(kGIMetaModeAlbedo, width, height, records, renderFlags, image.data()))
        return false;
    PostProcessGIImage(image.data(), width, height, destination, dilationPasses, downsampleSteps, postProcess,
                       chartMap);
    return true;
}

// Works as RenderGIAlbedo does, but draws only the materials whose emission matches renderFlags.
// With none matching, the image keeps the clear colour and the call still succeeds.
bool RenderGIEmission(int width, int height, const GIRendererRecords& records, uint8_t* destination,
                      int dilationPasses, int downsampleSteps, uint32_t renderFlags, bool postProcess,
                      const GIChartMap* chartMap)
{
    dynamic_array<uint8_t> image(kMemTempAlloc);
    if (width <= 0 || height <= 0 || !image.resize_initialized(size_t(width) * size_t(height) * 4, 0) ||
        !GIAtlasUpload(kGIMetaModeEmission, width, height, records, renderFlags, image.data()))
        return false;
    PostProcessGIImage(image.data(), width, height, destination, dilationPasses, downsampleSteps, postProcess,
                       chartMap);
    return true;
}

// ---- Image steps --------------------------------------------------------------------------------

void PostProcessGIImage(const uint8_t* image, int width, int height, uint8_t* destination, int dilationPasses,
                        int downsampleSteps, bool postProcess, const GIChartMap* chartMap)
{
    if (postProcess)
        DilateAndDownsampleGIImage(image, width, height, dilationPasses, downsampleSteps, destination, chartMap);
    else
        std::memcpy(destination, image, size_t(width) * size_t(height) * 4);
}

void DilateAndDownsampleGIImage(const uint8_t* image, int width, int height, int dilationPasses, int downsampleSteps,
                                uint8_t* destination, const GIChartMap* chartMap)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Two work images, at most once per call: the first a copy of the image, the second zeroed.
    // The first pass reads the image itself and writes zeros where the zeroed image would have
    // kept them, so the copy and the clearing are only made when a later pass reads them.
    dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
    uint8_t* current = nullptr;
    // Downsampling works in place, so even without dilation a copy is needed to keep the caller's
    // image unchanged.
    if (dilationPasses <= 0)
    {
        if (!first.resize_uninitialized(bytes))
            return;
        std::memcpy(first.data(), image, bytes);
        current = first.data();
    }
    else
    {
        if (!second.resize_uninitialized(bytes))
            return;
        // `second` was allocated without clearing, so the pass has to write zeros itself wherever
        // it finds no neighbour.
        DilateInto(image, second.data(), width, height, chartMap, true);
        current = second.data();
        if (dilationPasses > 1)
        {
            if (!first.resize_uninitialized(bytes))
                return;
            // The second pass writes into this copy and leaves unfilled texels alone, so they must
            // hold the image's own bytes beforehand.
            std::memcpy(first.data(), image, bytes);
            uint8_t* other = first.data();
            for (int pass = 1; pass < dilationPasses; ++pass)
            {
                // The two buffers trade places after each pass, so `current` is the newest result.
                // With three passes it ends up in `second` again.
                DilateInto(current, other, width, height, chartMap, false);
                std::swap(current, other);
            }
        }
    }
    int w = width, h = height;
    for (int step = 0; step < downsampleSteps; ++step)
    {
        // Halves in place. With an even w the halved pitch equals the next step's w * 4: 8 texels
        // at pitch 32 become 4 at pitch 16. A side of 1 becomes 0, and the final copy then writes
        // nothing.
        DownsampleGIImage(current, w, h, w * 4);
        w /= 2;
        h /= 2;
    }
    std::memcpy(destination, current, size_t(w) * size_t(h) * 4);
}

// Unfilled texels keep what `destination` held, so the caller must initialise it first.
void DilateGIImage(const uint8_t* source, uint8_t* destination, int width, int height, const GIChartMap* chartMap)
{
    DilateInto(source, destination, width, height, chartMap, false);
}

bool AverageCoveredNeighbours(const uint8_t* image, int width, int height, int x, int y, uint8_t out[4])
{
    return AverageNeighbours(image, width, height, x, y, nullptr, out);
}

// Builds tables for the whole image to answer for one texel. DilateInto builds them once per pass
// instead, which suits whole images better.
bool AverageCoveredNeighboursInChart(const uint8_t* image, int width, int height, int x, int y,
                                     const GIChartMap& chartMap, uint8_t out[4])
{
    ChartTables tables;
    ChartLookup lookup;
    const ChartLookup* charts =
        UsableChartMap(&chartMap) && tables.Build(chartMap, width, height, lookup) ? &lookup : nullptr;
    return AverageNeighbours(image, width, height, x, y, charts, out);
}

// Averages 2 x 2 blocks in place, alpha like any other channel. An odd last row or column is
// dropped, and the output rows are rowPitch / 2 apart.
void DownsampleGIImage(uint8_t* data, int width, int height, int rowPitch)
{
    const int outWidth = width / 2, outHeight = height / 2;
    const int outPitch = rowPitch / 2;
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x)
        {
            // Blocks are read at twice the coordinates they are written to, so a write never lands
            // on texels that are still to be read.
            const uint8_t* top = data + size_t(2 * y) * size_t(rowPitch) + size_t(2 * x) * 4;
            const uint8_t* bottom = top + rowPitch;
            uint8_t* out = data + size_t(y) * size_t(outPitch) + size_t(x) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((unsigned(top[c]) + top[4 + c] + bottom[c] + bottom[4 + c]) / 4);
        }
}

void SwizzleARGBToRGBA(uint8_t* data, size_t texelCount)
{
    for (size_t i = 0; i < texelCount; ++i)
    {
        uint8_t* texel = data + i * 4;
        // Saved first because the shift overwrites byte 0: {255, 10, 20, 30} becomes {10, 20, 30,
        // 255}.
        const uint8_t alpha = texel[0];
        texel[0] = texel[1];
        texel[1] = texel[2];
        texel[2] = texel[3];
        texel[3] = alpha;
    }
}
