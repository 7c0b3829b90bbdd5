/*
 * Bakes a terrain's splat layers into a base colour map and a smaller specular-metallic map, and
 * manages the alphamap textures that hold the layer weights. RebuildBaseMap runs the whole bake:
 * it sizes the maps, makes a sampler from each splat texture, collects the weights through
 * GetAlphamaps, then blends and writes the pixels. On the loading thread it stops short of
 * registering the maps, which AfterLoad does later; until then the getters return null. Changed
 * settings only set m_Dirty, and UpdateBaseMapIfDirty turns that into a rebuild.
 */
#include "Runtime/TerrainSystem/SplatDatabase.h"

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/TerrainSystem/Heightmap.h"
#include "Runtime/TerrainSystem/Internal/BaseMapBlend.h"
#include "Runtime/TerrainSystem/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int kTerrainHideFlags = 61;
constexpr int kWrapClamp = 1;

// Returns null for ID 0 and for an object of another type, so callers need just one null test. The
// locked flag is handed on to the lookup; the loading-thread paths pass true.
Texture2D* ResolveTexture(int32_t instanceID, bool locked)
{
    if (instanceID == 0)
        return nullptr;
    return dynamic_cast<Texture2D*>(ObjectFromInstanceIDLocked(instanceID, locked));
}

uint8_t ToByte(float value)
{
    // Rounds to nearest after clamping: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Texture2D* ProduceTexture(bool loadingThread)
{
    // The creation mode has to match the calling thread. An object of the wrong type is destroyed
    // here, so a null return leaves nothing for the caller to release.
    Object* made = Object::Produce(Texture2D::kClassID, 0, kMemBaseObject,
                                   loadingThread ? kCreateObjectFromNonMainThread : kCreateObjectDefault);
    auto* texture = dynamic_cast<Texture2D*>(made);
    if (texture == nullptr)
    {
        if (made != nullptr)
            DestroySingleObject(made);
        return nullptr;
    }
    texture->Reset();
    return texture;
}

// Takes the pointer by reference and clears it, which makes a second call harmless: the destructor
// may follow PrepareForDestroy.
void DestroyTexture(Texture2D*& texture)
{
    if (texture != nullptr)
        DestroySingleObject(texture);
    texture = nullptr;
}

// The format must hold exactly one integer conversion, which receives the index. Text beyond 255
// characters is cut.
void LogWithIndex(const char* format, int index, int ownerID, bool warning)
{
    char text[256];
    std::snprintf(text, sizeof(text), format, index);
    if (warning)
        WarningStringObject(text, ownerID);
    else
        ErrorStringObject(text, ownerID);
}
} // namespace

SplatDatabase::SplatDatabase(TerrainData* owner) : m_Owner(owner) {}

SplatDatabase::~SplatDatabase()
{
    DestroyTexture(m_BaseMap);
    DestroyTexture(m_SpecularMetallicMap);
}

int SplatDatabase::OwnerID() const
{
    return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
}

void SplatDatabase::AfterLoadOnLoadingThread()
{
    RebuildBaseMap(true);
}

void SplatDatabase::AfterLoad()
{
    // Comes first because creating a missing alphamap sets m_Dirty, and maps baked without it must
    // then be rebuilt rather than just registered.
    EnsureAlphamapTextures();
    // True when the loading thread has finished the bake and only the registration is left.
    if (m_BaseMap != nullptr && !m_BaseMapsRegistered && !m_Dirty)
        RegisterBaseMaps();
    else
        RebuildBaseMap(false);
}

void SplatDatabase::PrepareForDestroy()
{
    DestroyTexture(m_BaseMap);
    DestroyTexture(m_SpecularMetallicMap);
    m_BaseMapsRegistered = false;
}

void SplatDatabase::EnsureAlphamapTextures()
{
    // Four layers share one texture, one per channel, rounded up: 5 layers need (5 + 3) / 4 = 2
    // textures. The list grows but is never shrunk here.
    const size_t needed = (m_Splats.size() + 3) / 4;
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize(needed);
    for (size_t i = 0; i < needed; ++i)
    {
        if (GetAlphaTexture(int(i)) != nullptr)
            continue;
        // The first map gives all weight to layer 0.
        const float red = i == 0 ? 1.0f : 0.0f;
        Texture2D* texture = CreateAlphamapTexture(red, 0.0f, 0.0f, 0.0f, unsigned(i));
        // A failed creation stores ID 0, so the slot reads as missing and the next call tries
        // again.
        m_AlphaTextures[i] = PPtr<Texture2D>(texture != nullptr ? texture->GetInstanceID() : 0);
        m_Dirty = true;
    }
}

Texture2D* SplatDatabase::CreateAlphamapTexture(float r, float g, float b, float a, unsigned nameNumber)
{
    Texture2D* texture = ProduceTexture(false);
    if (texture == nullptr)
        return nullptr;
    const int size = m_AlphamapResolution;
    if (!texture->InitTexture(size, size, kTexFormatARGB32, kTextureCreateMipMaps, 1, 0))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetWrapMode(kWrapClamp);
    ImageReference image;
    if (!texture->GetWritableImageReference(&image, 0, 0))
        ErrorStringObject("Unable to retrieve image reference", OwnerID());
    else
    {
        // Byte order alpha, red, green, blue.
        const uint8_t pixel[4] = {ToByte(a), ToByte(r), ToByte(g), ToByte(b)};
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            for (int x = 0; x < image.GetWidth(); ++x)
                std::copy(pixel, pixel + 4, row + size_t(x) * 4);
        }
        texture->UpdateImageData();
    }
    char name[32];
    std::snprintf(name, sizeof(name), "SplatAlpha %u", nameNumber);
    texture->SetName(name);
    return texture;
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || size_t(index) >= m_AlphaTextures.size())
        return nullptr;
    return dynamic_cast<Texture2D*>(PPtrDereference(m_AlphaTextures[size_t(index)].GetInstanceID()));
}

// Fills out with one byte per layer and texel, layer fastest, as the blend functions expect. The
// first pass may correct m_AlphamapResolution, so it has to finish before anything is sized from
// that value. The second pass copies the channels.
void SplatDatabase::GetAlphamaps(std::vector<uint8_t>& out, bool locked)
{
    const int ownerID = OwnerID();
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = ResolveTexture(m_AlphaTextures[i].GetInstanceID(), locked);
        if (texture == nullptr)
        {
            LogWithIndex("splatdatabase alphamap %d is null", int(i), ownerID, false);
            continue;
        }
        if (texture->GetDataWidth() != m_AlphamapResolution)
        {
            if (i > 0)
                LogWithIndex("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", int(i),
                             ownerID, false);
            else
            {
                LogWithIndex("splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please "
                             "resave the terrain asset.",
                             0, ownerID, true);
                // The first texture decides the resolution; later ones that differ from it are
                // reported and skipped in the second pass.
                m_AlphamapResolution = texture->GetDataWidth();
            }
        }
    }

    const size_t layers = m_Splats.size();
    const int size = std::max(m_AlphamapResolution, 0);
    const size_t texels = size_t(size) * size_t(size);
    // The zero fill gives layers of a missing or mismatched alphamap no weight.
    out.assign(layers * texels, 0);
    std::vector<ColorRGBA32> pixels;
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = ResolveTexture(m_AlphaTextures[i].GetInstanceID(), locked);
        const bool valid = texture != nullptr && texture->GetDataWidth() == size && texture->GetDataHeight() == size;
        if (!valid)
        {
            LogWithIndex("splatdatabase alphamap %d is invalid", int(i), ownerID, false);
            continue; // its layers weigh 0
        }
        pixels.assign(texels, ColorRGBA32());
        if (!texture->GetPixels32(0, pixels.data(), int(texels)))
            pixels.assign(texels, ColorRGBA32());
        for (int c = 0; c < 4; ++c)
        {
            const size_t layer = i * 4 + size_t(c);
            // The last texture may have spare channels: with 5 layers the second one supplies only
            // red, as layer 4.
            if (layer >= layers)
                break;
            for (size_t t = 0; t < texels; ++t)
            {
                const ColorRGBA32& p = pixels[t];
                // With 5 layers, layer 4 of texel 2 lands at 2 * 5 + 4 = 14.
                out[t * layers + layer] = c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a;
            }
        }
    }
}

Texture2D* SplatDatabase::GetBaseMap()
{
    // The choice between 8-bit and linear blending depends on this setting, so a change calls for
    // a new bake. A rebuild that returns early leaves m_ColorSpace as it was, and the next call
    // tries again.
    if (m_ColorSpace != PlayerSettingsValue())
        RebuildBaseMap(false);
    if (m_BaseMap == nullptr || !m_BaseMapsRegistered)
        return nullptr;
    return m_BaseMap;
}

// Unlike GetBaseMap this never triggers a rebuild; it returns the map of the last bake.
Texture2D* SplatDatabase::GetSpecularMetallicMap() const
{
    if (m_SpecularMetallicMap == nullptr || !m_BaseMapsRegistered)
        return nullptr;
    return m_SpecularMetallicMap;
}

void SplatDatabase::SetMaterialRequiresMetallic(bool value)
{
    // Only a real change marks the maps dirty, so setting the same value repeatedly costs no
    // rebuild.
    if (m_MaterialRequiresMetallic != value)
        m_Dirty = true;
    m_MaterialRequiresMetallic = value;
}

void SplatDatabase::SetMaterialRequiresSmoothness(bool value)
{
    if (m_MaterialRequiresSmoothness != value)
        m_Dirty = true;
    m_MaterialRequiresSmoothness = value;
}

void SplatDatabase::UpdateBaseMapIfDirty()
{
    if (m_Dirty)
        RebuildBaseMap(false);
}

bool SplatDatabase::AreTexturesLoaded() const
{
    // An unassigned splat (ID 0) also counts as not loaded. The loading-thread bake is then
    // skipped and AfterLoad does the work.
    for (const SplatPrototype& splat : m_Splats)
        if (ResolveTexture(splat.texture.GetInstanceID(), true) == nullptr)
            return false;
    for (const PPtr<Texture2D>& alpha : m_AlphaTextures)
        if (ResolveTexture(alpha.GetInstanceID(), true) == nullptr)
            return false;
    return true;
}

// Leaves map with the wanted size, format and mipmaps, or returns false. A matching texture is
// kept, another one is resized in place, and a null one is created. A failed creation leaves map
// null, while a failed resize keeps the old texture.
bool SplatDatabase::PrepareGeneratedMap(Texture2D*& map, int size, bool loadingThread)
{
    if (map == nullptr)
    {
        map = ProduceTexture(loadingThread);
        if (map == nullptr || size <= 0 ||
            !map->InitTexture(size, size, kTexFormatRGBA32, kTextureCreateMipMaps, 1, 0))
        {
            DestroyTexture(map);
            ErrorStringObject("Unable to create base map", OwnerID());
            return false;
        }
        // A new texture has not been through RegisterBaseMaps yet, so the getters must hold it
        // back.
        if (!loadingThread)
            m_BaseMapsRegistered = false;
        return true;
    }
    if (map->GetDataWidth() == size && map->GetDataHeight() == size && map->GetTextureFormat() == kTexFormatRGBA32 &&
        map->HasMipMap())
        return true;
    if (size <= 0 || !map->Resize(size, size, kTexFormatRGBA32, true))
    {
        ErrorStringObject("Unable to create base map", OwnerID());
        return false;
    }
    return true;
}

namespace
{
// A float to an integer, truncated; stored tile sizes of 0 or infinity give a bounded value
// rather than an undefined conversion.
int64_t TruncateBounded(float value)
{
    // Only NaN differs from itself. The clamp below would let it through to the conversion.
    if (!(value == value))
        return 0;
    return int64_t(std::clamp(value, -1.0e12f, 1.0e12f));
}

// One layer's sampler over the texels of the mip level that gives about one texel per pixel.
void BuildLayerSampler(BaseMapLayerSampler& sampler, const SplatPrototype& splat, Texture2D* texture, int baseSize,
                       const Vector3f& terrainSize, bool requiresSmoothness, int ownerID)
{
    sampler = BaseMapLayerSampler();
    if (texture == nullptr)
    {
        // One white texel with the default zero step and one-texel mask, so every pixel reads
        // white and a missing texture still takes part in the blend.
        sampler.texels.assign(1, 0xFFFFFFFFu);
        return;
    }
    const int w = texture->GetDataWidth();
    const int h = texture->GetDataHeight();
    // How often the texture repeats across the terrain. A size of 1000 with tiles of 10 gives 100;
    // tileSize.y applies to the z axis.
    const float tx = terrainSize.x / splat.tileSize.x;
    const float tz = terrainSize.z / splat.tileSize.y;
    // Base map pixels per tile, at least 1 because the product is a divisor: 1024 / 100 gives 10.
    const int64_t px = std::max<int64_t>(TruncateBounded(float(baseSize) / tx), 1);
    const int64_t pz = std::max<int64_t>(TruncateBounded(float(baseSize) / tz), 1);
    const int64_t ratio = (int64_t(w) * int64_t(h)) / (px * pz);
    // Each mip level quarters the texel count, hence half the base-2 logarithm. A 512 x 512
    // texture over 10 x 10 pixels has ratio 2621, which gives mip 5 and 16 x 16 texels. Ratio 0
    // has no logarithm and means mip 0.
    int mip = ratio > 0 ? int(0.5 * std::log2(double(ratio))) : 0;
    mip = std::clamp(mip, 0, std::max(texture->GetMipmapCount() - 1, 0));
    const int format = int(texture->GetTextureFormat());
    const int minimum = std::max(TextureFormatMinimumMipSize(format), 1);
    const int mw = std::max(w >> mip, minimum);
    const int mh = std::max(h >> mip, minimum);
    sampler.width = mw;
    sampler.height = mh;
    std::vector<ColorRGBA32> pixels(size_t(mw) * size_t(mh));
    if (!texture->GetPixels32(mip, pixels.data(), int(pixels.size())))
    {
        ErrorStringObject("Failed to get pixels of splat texture", ownerID);
        pixels.assign(pixels.size(), ColorRGBA32());
    }
    // A texture without alpha gets the layer's smoothness as a constant alpha, but only when the
    // material asks for it.
    const bool smoothnessAlpha = requiresSmoothness && !TextureFormatHasAlpha(format);
    const uint8_t smoothness = uint8_t(std::clamp(splat.smoothness, 0.0f, 1.0f) * 255.0f);
    sampler.texels.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const ColorRGBA32& p = pixels[i];
        sampler.texels[i] = PackRGBA(p.r, p.g, p.b, smoothnessAlpha ? smoothness : p.a);
    }
    // Texels per pixel in 16.16: 100 repeats of 16 texels over 1024 pixels are 1.5625 texels,
    // stored as 102400.
    sampler.stepX = TruncateBounded(tx * float(mw) / float(baseSize) * 65536.0f);
    sampler.stepZ = TruncateBounded(tz * float(mh) / float(baseSize) * 65536.0f);
    // The terrain size cancels out, leaving the offset in tiles: offset 5 with tile size 10 is
    // half a tile, or 8 of 16 texels.
    const int64_t offX = TruncateBounded(tx * splat.tileOffset.x / terrainSize.x * float(mw) * 65536.0f);
    const int64_t offZ = TruncateBounded(tz * splat.tileOffset.y / terrainSize.z * float(mh) * 65536.0f);
    // The masks wrap exactly for power-of-two sizes only, as stored textures are.
    sampler.maskX = int64_t(mw) * 65536 - 1;
    sampler.maskZ = int64_t(mh) * 65536 - 1;
    // Half a step moves the sample to the pixel's centre. The mask also brings negative offsets
    // into range: -1 texel at width 16 becomes texel 15.
    sampler.startX = (offX + sampler.stepX / 2) & sampler.maskX;
    sampler.startZ = (offZ + sampler.stepZ / 2) & sampler.maskZ;
}

void WriteMapPixels(Texture2D& map, const std::vector<uint32_t>& pixels, int size)
{
    ImageReference image;
    if (!map.GetWritableImageReference(&image, 0, 0))
        return;
    for (int y = 0; y < size && y < image.GetHeight(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < size && x < image.GetWidth(); ++x)
        {
            // Split by shifts, so the bytes land as red, green, blue, alpha whatever the host's
            // byte order.
            const uint32_t p = pixels[size_t(y) * size_t(size) + size_t(x)];
            row[x * 4 + 0] = uint8_t(p);
            row[x * 4 + 1] = uint8_t(p >> 8);
            row[x * 4 + 2] = uint8_t(p >> 16);
            row[x * 4 + 3] = uint8_t(p >> 24);
        }
    }
}
} // namespace

void SplatDatabase::RebuildBaseMap(bool loadingThread)
{
    // The loading thread bakes only when every texture can be resolved; m_Dirty stays untouched
    // otherwise.
    if (loadingThread && !AreTexturesLoaded())
        return;
    const int B = m_BaseMapResolution;
    if (!PrepareGeneratedMap(m_BaseMap, B, loadingThread))
        return;

    const int ownerID = OwnerID();
    const Vector3f terrainSize =
        m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
    const size_t layerCount = m_Splats.size();
    std::vector<BaseMapLayerSampler> samplers(layerCount);
    bool anyLinearTexture = false;
    for (size_t i = 0; i < layerCount; ++i)
    {
        Texture2D* texture = ResolveTexture(m_Splats[i].texture.GetInstanceID(), loadingThread);
        if (texture == nullptr)
            LogWithIndex("TerrainData is missing splat texture %d.", int(i), ownerID, false);
        else if (texture->GetStoredColorSpace() != 0)
            anyLinearTexture = true;
        BuildLayerSampler(samplers[i], m_Splats[i], texture, B, terrainSize, m_MaterialRequiresSmoothness, ownerID);
    }
    m_BaseMap->SetStoredColorSpaceNoApply(anyLinearTexture ? 1 : 0);
    // Linear blending needs both a texture stored with a non-zero colour space and the project set
    // to linear.
    const bool linear = anyLinearTexture && PlayerSettingsValue() == kLinearColorSpace;

    std::vector<uint8_t> weights;
    // Must run before the resolution is read on the next line.
    GetAlphamaps(weights, loadingThread);
    const int R = m_AlphamapResolution;
    // The alphamap's size may have changed with the first map's warning.
    const int S = std::min(R, B / 4);
    // The side is the smaller of the alphamap's and a quarter of the base map's: 512 and 1024 give
    // 256. A side of 0 fails here and ends the rebuild with m_Dirty unchanged.
    if (!PrepareGeneratedMap(m_SpecularMetallicMap, S, loadingThread))
        return;

    std::vector<uint32_t> pixels(size_t(B) * size_t(B));
    if (layerCount == 0)
        std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    else if (R <= 0)
        std::fill(pixels.begin(), pixels.end(), 0u);
    else if (linear)
    {
        for (BaseMapLayerSampler& sampler : samplers)
        {
            // The float copies are made just for this branch; the 8-bit blend reads the packed
            // texels.
            sampler.linearTexels.resize(sampler.texels.size() * 4);
            for (size_t t = 0; t < sampler.texels.size(); ++t)
                for (int k = 0; k < 4; ++k)
                    sampler.linearTexels[t * 4 + size_t(k)] = float((sampler.texels[t] >> (8 * k)) & 0xFFu) / 255.0f;
        }
        std::vector<float> linearWeights(weights.size());
        for (size_t i = 0; i < weights.size(); ++i)
            linearWeights[i] = float(weights[i]) / 255.0f;
        BlendBaseMapLinear(pixels.data(), B, samplers.data(), int(layerCount), linearWeights.data(), R);
    }
    else
        BlendBaseMap8(pixels.data(), B, samplers.data(), int(layerCount), weights.data(), R);
    WriteMapPixels(*m_BaseMap, pixels, B);

    // The specular-metallic map: one flat colour per layer, always blended in 8 bits.
    std::vector<BaseMapLayerSampler> flat(layerCount);
    for (size_t i = 0; i < layerCount; ++i)
    {
        const Vector4f& sm = m_Splats[i].specularMetallic;
        // With metallic required, w fills all three colour channels; otherwise x, y and z are
        // used. Alpha is 255 in both cases.
        const uint32_t colour = m_MaterialRequiresMetallic
                                    ? PackRGBA(ToByte(sm.w), ToByte(sm.w), ToByte(sm.w), 255)
                                    : PackRGBA(ToByte(sm.x), ToByte(sm.y), ToByte(sm.z), 255);
        // A single texel suffices, as the sampler's default step of 0 never leaves it.
        flat[i].texels.assign(1, colour);
    }
    std::vector<uint32_t> specular(size_t(S) * size_t(S));
    if (layerCount == 0)
        std::fill(specular.begin(), specular.end(), 0xFFFFFFFFu);
    else if (R > 0)
        BlendBaseMap8(specular.data(), S, flat.data(), int(layerCount), weights.data(), R);
    WriteMapPixels(*m_SpecularMetallicMap, specular, S);

    // The mipmaps derive from the top level, so they follow the pixel writes and precede
    // registration, which uploads the maps.
    m_BaseMap->RebuildMipMap();
    m_SpecularMetallicMap->RebuildMipMap();
    if (!loadingThread)
        RegisterBaseMaps();
    // Recorded last, so any early return above leaves the previous state and the rebuild is still
    // due.
    m_ColorSpace = PlayerSettingsValue();
    m_Dirty = false;
}

void SplatDatabase::RegisterBaseMaps()
{
    // Loading-thread maps took their instance IDs when made; here they become the terrain's own
    // and are uploaded.
    Texture2D* maps[2] = {m_BaseMap, m_SpecularMetallicMap};
    // Flags and wrap mode are set on both maps before either goes through AfterLoad below. Maps
    // already registered pass through here again after each rebuild outside the loading thread.
    for (Texture2D* map : maps)
        if (map != nullptr)
        {
            map->SetHideFlags(kTerrainHideFlags);
            map->SetWrapMode(kWrapClamp);
        }
    for (Texture2D* map : maps)
        if (map != nullptr)
            map->AfterLoad(0);
    // From here on GetBaseMap and GetSpecularMetallicMap hand the maps out.
    m_BaseMapsRegistered = true;
}
