/*
 * Turns the terrain's per-patch detail counts into meshes and keeps the texture atlas those meshes
 * sample. Prototypes are first expanded into plain vertex arrays, their textures are packed into
 * one atlas, and their UVs are then moved into the atlas rectangles. Packing may start on the
 * loading thread, in which case the main thread finishes it; m_AtlasRegistered and the preloaded
 * rectangles carry that state across. BuildPatchMesh reads the prepared prototypes and scatters
 * copies of them with a random sequence seeded per sample, so a patch rebuilt from the same data
 * comes out the same.
 */
#include "Runtime/TerrainSystem/DetailDatabase.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/TextureAtlas.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlatformServices/PerlinNoise.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TerrainSystem/Heightmap.h"
#include "Runtime/TerrainSystem/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace
{
constexpr int kDetailHideFlags = 61;
// Stays below 65536 so that vertex numbers in a patch fit the 16-bit index buffer.
constexpr int kMaximumPatchVertices = 50000;
constexpr int kAtlasMaximumSize = 2048;
constexpr float kPi = 3.14159265358979323846f;

// Ordered dither, D[a][b] with a = k mod 8 and b = j mod 8.
constexpr uint8_t kDither[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
    {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22},
};

// Results run from 0.5/64 to 63.5/64, strictly between 0 and 1. Added before truncation, a whole
// number therefore stays as it is, while 2.5 becomes 3 in half of the 64 cells and 2 in the rest.
// Both arguments must not be negative.
float Dither(int k, int j)
{
    return (float(kDither[k % 8][j % 8]) - 0.5f) / 64.0f;
}

uint8_t ColorByte(float value)
{
    // Clamping comes first because the blended tint can leave the 0 to 1 range, and casting an
    // out-of-range float to a byte is undefined. Adding 0.5 rounds to nearest: 0.5 gives 127.5 +
    // 0.5 = 128.
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

uint8_t MultiplyByte(uint8_t a, uint8_t b)
{
    // Adding 1 to b lets a shift replace the division by 255 while full white still changes
    // nothing: 160 with 255 gives 160 * 256 >> 8 = 160, and 160 with 127 gives 80.
    return uint8_t((uint32_t(a) * (uint32_t(b) + 1)) >> 8);
}

Texture2D* MakeAtlasTexture(bool loadingThread)
{
    Object* made = Object::Produce(Texture2D::kClassID, 0, kMemBaseObject,
                                   loadingThread ? kCreateObjectFromNonMainThread : kCreateObjectDefault);
    auto* atlas = dynamic_cast<Texture2D*>(made);
    if (atlas == nullptr)
    {
        // An object of another class can't serve as the atlas, so it is destroyed here instead of
        // leaking.
        if (made != nullptr)
            DestroySingleObject(made);
        return nullptr;
    }
    atlas->Reset();
    atlas->InitTexture(2, 2, kTexFormatARGB32, kTextureCreateMipMaps, 1, 0);
    atlas->SetHideFlags(kDetailHideFlags);
    return atlas;
}

// How many objects a sample gets: the count capped by the room left for vertices, scaled by the
// density, with the fraction resolved by the dither.
int ObjectCount(int count, int sourceVertices, int verticesSoFar, float density, int k, int j)
{
    // sourceVertices must not be 0; callers ensure this by skipping prototypes without vertices.
    // With 49990 vertices placed and 4 per object, room is 10 / 4 = 2, so a count of 5 drops to 2.
    // For densities up to 1 the result can't exceed room, since the dither stays below 1.
    const int room = (kMaximumPatchVertices - verticesSoFar) / sourceVertices;
    return int(float(std::min(count, room)) * density + Dither(k, j));
}
} // namespace

void DetailRandom::Seed(uint32_t seed)
{
    // The multiplications wrap modulo 2^32 on purpose. The added 1 keeps the state from being all
    // zero, which a xorshift generator could never leave: seed 0 gives y = 1.
    x = seed;
    y = x * 1812433253u + 1u;
    z = y * 1812433253u + 1u;
    w = z * 1812433253u + 1u;
}

uint32_t DetailRandom::Next()
{
    // A xorshift step over four words: the oldest word is mixed with the newest, and the others
    // move down one place.
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

float DetailRandom::NextFloat()
{
    // Keeps the low 23 bits and scales them by about 1/8388607, so the result runs from 0 to 1
    // with both ends possible.
    return float(Next() & 0x007FFFFFu) * 1.1920930376e-7f;
}

// Empty vertices also mark a prototype as unusable: BuildPatchMesh skips it.
void DetailPrototype::ClearGeometry()
{
    vertices.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    triangles.clear();
}

DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Owner(owner), m_TreeDatabase(trees) {}

DetailDatabase::~DetailDatabase()
{
    if (m_Atlas != nullptr)
        DestroySingleObject(m_Atlas);
}

int DetailDatabase::OwnerID() const
{
    return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
}

// Returns a description of the first mismatch, or an empty string if the sizes agree. The range
// checks come first so the products below are built from sane values. With 16 samples a side and 2
// layers, a patch must hold 2 * 256 = 512 counts.
std::string DetailDatabase::CheckLoadedLayout() const
{
    if (m_PatchCount < 0 || m_PatchCount > 4096)
        return "m_PatchCount is " + std::to_string(m_PatchCount);
    if (m_PatchSamples < 1 || m_PatchSamples > 4096)
        return "m_PatchSamples is " + std::to_string(m_PatchSamples);
    const uint64_t cells = uint64_t(m_PatchCount) * uint64_t(m_PatchCount);
    if (m_Patches.size() != cells)
        return "m_Patches holds " + std::to_string(m_Patches.size()) + " patches, not " + std::to_string(cells);
    const uint64_t square = uint64_t(m_PatchSamples) * uint64_t(m_PatchSamples);
    for (size_t i = 0; i < m_Patches.size(); ++i)
    {
        const DetailPatch& patch = m_Patches[i];
        if (patch.numberOfObjects.size() != patch.layerIndices.size() * square)
            return "numberOfObjects of patch " + std::to_string(i) + " holds " +
                   std::to_string(patch.numberOfObjects.size()) + " counts, not " +
                   std::to_string(patch.layerIndices.size() * square);
    }
    return std::string();
}

void DetailDatabase::RefreshPrototypes(std::vector<Texture2D*>& outTextures)
{
    static const FastPropertyName kMainTex("_MainTex");
    // One entry per prototype, including those skipped below, because rectangle i is later applied
    // to prototype i.
    outTextures.assign(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& proto = m_DetailPrototypes[i];
        // Clearing before the checks means that each early continue leaves the prototype empty and
        // so undrawn. It also brings the UVs back to their source values, which RemapUVs depends
        // on.
        proto.ClearGeometry();
        auto* gameObject = dynamic_cast<GameObject*>(PPtrDereference(proto.prototype.GetInstanceID()));
        if (proto.usePrototypeMesh != 0 && gameObject != nullptr)
        {
            auto* renderer = static_cast<Renderer*>(gameObject->QueryComponentByClassID(Renderer::kClassID));
            auto* filter = static_cast<MeshFilter*>(gameObject->QueryComponentByClassID(MeshFilter::kClassID));
            // A prototype gets a single atlas rectangle, so a renderer with several materials
            // can't be represented.
            if (renderer == nullptr || renderer->GetMaterialCount() != 1 || filter == nullptr)
                continue;
            auto* material = dynamic_cast<Material*>(PPtrDereference(renderer->GetMaterial(0).GetInstanceID()));
            auto* mesh = dynamic_cast<Mesh*>(PPtrDereference(filter->GetMeshReference().GetInstanceID()));
            if (material == nullptr || mesh == nullptr)
                continue;
            const uint32_t count = mesh->GetVertexCount();
            const uint32_t channels = mesh->GetAvailableChannels();
            if (count == 0 || (channels & (1u << kShaderChannelVertex)) == 0 ||
                (channels & (1u << kShaderChannelTexCoord0)) == 0)
                continue;
            std::vector<uint32_t> triangles;
            mesh->GetTriangles(triangles);
            if (triangles.empty())
                continue;
            proto.vertices.resize(count);
            mesh->GetVerticesFloat3(proto.vertices.data());
            // White is the neutral value for the tint multiply, so a mesh without vertex colours
            // takes the tint unchanged.
            proto.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
            if ((channels & (1u << kShaderChannelColor)) != 0)
                mesh->GetColors32(proto.colors.data());
            proto.normals.assign(count, Vector3f(0.0f, 1.0f, 0.0f));
            if ((channels & (1u << kShaderChannelNormal)) != 0)
                mesh->GetNormals(proto.normals.data());
            proto.uvs.resize(count);
            // Writes two floats per vertex straight into the array, which relies on Vector2f being
            // exactly two packed floats.
            mesh->GetUVs(0, reinterpret_cast<float*>(proto.uvs.data()), 2);
            proto.triangles.reserve(triangles.size());
            // Narrowing would turn index 70000 into 4464, but BuildPatchMesh ignores prototypes of
            // more than 50000 vertices, so such indices don't reach a patch mesh.
            for (uint32_t index : triangles)
                proto.triangles.push_back(uint16_t(index));
            // This may be null if the material has no 2D main texture. The geometry is still kept,
            // and PackAtlas gives it an empty rectangle.
            outTextures[i] = dynamic_cast<Texture2D*>(material->GetTexture(kMainTex.index));
        }
        else if (proto.usePrototypeMesh == 0 &&
                 PPtrDereference(proto.prototypeTexture.GetInstanceID()) != nullptr)
        {
            auto* texture = dynamic_cast<Texture2D*>(PPtrDereference(proto.prototypeTexture.GetInstanceID()));
            if (texture == nullptr)
                continue;
            // A quad one unit wide standing on y = 0, ordered bottom left, top left, top right,
            // bottom right. The corner selection for billboards in BuildPatchMesh assumes this
            // same order.
            proto.vertices = {Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(-0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f),
                              Vector3f(0.5f, 0.0f, 0.0f)};
            proto.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                            ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
            proto.uvs = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f)};
            proto.triangles = {0, 1, 2, 2, 3, 0};
            outTextures[i] = texture;
        }
    }
}

void DetailDatabase::PackAtlas(const std::vector<Texture2D*>& textures, std::vector<Rectf>& rects, bool upload)
{
    // Callers index rects by prototype, so it has the full length on every way out, including a
    // missing atlas and failed packing.
    rects.assign(textures.size(), Rectf());
    if (m_Atlas == nullptr)
        return;
    // The atlas has one colour space setting for its whole surface, so a single texture with a
    // nonzero one switches it for all of them.
    bool linear = false;
    std::vector<AtlasTexture*> inputs(textures.size(), nullptr);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        inputs[i] = textures[i];
        if (textures[i] != nullptr && textures[i]->GetStoredColorSpace() != 0)
            linear = true;
    }
    m_Atlas->SetStoredColorSpaceNoApply(linear ? 1 : 0);
    if (inputs.empty())
        return;
    if (!PackTextureAtlas(*m_Atlas, kAtlasMaximumSize, int(inputs.size()), inputs.data(), rects.data(), 0, upload,
                          false))
        rects.assign(textures.size(), Rectf());
    // A prototype without texture has an empty rectangle.
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i] == nullptr)
            rects[i] = Rectf();
}

// Works in place and must run once per refresh, as a second run would squeeze the UVs again. With
// a rectangle at (0.5, 0) sized 0.25 by 0.5, the UV (1, 1) becomes (0.75, 0.5).
void DetailDatabase::RemapUVs(const std::vector<Rectf>& rects)
{
    for (size_t i = 0; i < m_DetailPrototypes.size() && i < rects.size(); ++i)
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(rects[i].x + rects[i].width * uv.x, rects[i].y + rects[i].height * uv.y);
}

void DetailDatabase::AfterLoadOnLoadingThread()
{
    // Set before the early returns, so the prototypes are still rebuilt later however far the
    // loading thread gets.
    m_PrototypesDirty = true;
    std::vector<Texture2D*> textures;
    for (const PPtr<Texture2D>& reference : m_PreloadTextureAtlasData)
    {
        auto* texture = dynamic_cast<Texture2D*>(ObjectFromInstanceIDLocked(reference.GetInstanceID(), true));
        if (texture == nullptr)
            return; // the main thread builds the atlas
        textures.push_back(texture);
    }
    if (m_Atlas != nullptr)
        return;
    m_Atlas = MakeAtlasTexture(true);
    m_AtlasRegistered = false;
    // The prototypes have no geometry to remap yet, so the rectangles are kept until
    // SetupPrototypes. The preload list has to be in prototype order, because rectangles are
    // matched to prototypes by position.
    PackAtlas(textures, m_PreloadedAtlasRects, false);
    m_HasPreloadedAtlasRects = true;
}

void DetailDatabase::AfterLoad()
{
    SetupPrototypes();
}

void DetailDatabase::UpdatePrototypesIfDirty()
{
    if (m_PrototypesDirty)
        SetupPrototypes();
}

void DetailDatabase::SetupPrototypes()
{
    std::vector<Texture2D*> textures;
    // Has to come before the branches: each of them remaps UVs in place and needs fresh, unscaled
    // ones.
    RefreshPrototypes(textures);
    std::vector<Rectf> rects;
    if (m_Atlas == nullptr)
    {
        m_Atlas = MakeAtlasTexture(false);
        if (m_Atlas != nullptr)
            m_Atlas->SetWrapMode(1);
        m_AtlasRegistered = true;
        PackAtlas(textures, rects, true);
        RemapUVs(rects);
    }
    else if (!m_AtlasRegistered && m_HasPreloadedAtlasRects)
    {
        // The loading thread packed it: finish it here.
        m_AtlasRegistered = true;
        m_Atlas->SetWrapMode(1);
        RemapUVs(m_PreloadedAtlasRects);
        m_PreloadedAtlasRects.clear();
        m_HasPreloadedAtlasRects = false;
        // Mip levels are rebuilt from pixel data just for uncompressed formats; a compressed atlas
        // keeps the levels it has.
        if (!IsCompressedTextureFormat(m_Atlas->GetTextureFormat()))
            m_Atlas->RebuildMipMap();
        m_Atlas->AfterLoad(0);
    }
    else
    {
        // An atlas already in use is repacked into the same texture object, so existing pointers
        // to it stay valid.
        m_AtlasRegistered = true;
        PackAtlas(textures, rects, true);
        RemapUVs(rects);
    }
    m_PrototypesDirty = false;
}

void DetailDatabase::PrepareForDestroy()
{
    if (m_Atlas != nullptr)
        DestroySingleObject(m_Atlas);
    // Without this the destructor would destroy the atlas a second time. A later SetupPrototypes
    // also sees null and makes a new one.
    m_Atlas = nullptr;
}

void DetailDatabase::CheckConsistency()
{
    const size_t square = size_t(std::max(m_PatchSamples, 0)) * size_t(std::max(m_PatchSamples, 0));
    // A set, so an invalid layer found in many patches is reported once.
    std::set<int> removed;
    for (DetailPatch& patch : m_Patches)
    {
        // Walks backwards because erasing a slot shifts the ones after it, which have already been
        // visited.
        for (size_t slot = patch.layerIndices.size(); slot-- > 0;)
        {
            const int index = patch.layerIndices[slot];
            // The cast turns a negative index into a huge value, so one comparison rejects both
            // ends of the range.
            if (size_t(index) < m_DetailPrototypes.size())
                continue;
            removed.insert(index);
            patch.layerIndices.erase(patch.layerIndices.begin() + ptrdiff_t(slot));
            // The layer's counts must go together with its index, or the following layers would
            // read the wrong block. With 256 counts per layer, slot 1 owns elements 256 to 511.
            const size_t begin = slot * square;
            if (begin < patch.numberOfObjects.size())
            {
                const size_t end = std::min(begin + square, patch.numberOfObjects.size());
                patch.numberOfObjects.erase(patch.numberOfObjects.begin() + ptrdiff_t(begin),
                                            patch.numberOfObjects.begin() + ptrdiff_t(end));
            }
            patch.dirty = true;
        }
    }
    for (int index : removed)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Detail removed: invalid detail layer %d", index);
        ErrorStringObject(text, OwnerID());
    }
}

bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    // Bad coordinates count as empty here and as not dirty in IsPatchDirty, so neither answer asks
    // the caller to build anything. Patches are stored row by row: (2, 1) in a grid of 4 is
    // element 2 + 1 * 4 = 6.
    if (!m_LayoutValid || x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return true;
    const DetailPatch& patch = m_Patches[size_t(x) + size_t(y) * size_t(m_PatchCount)];
    return std::all_of(patch.numberOfObjects.begin(), patch.numberOfObjects.end(), [](uint8_t n) { return n == 0; });
}

bool DetailDatabase::IsPatchDirty(int x, int y) const
{
    if (!m_LayoutValid || x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return false;
    return m_Patches[size_t(x) + size_t(y) * size_t(m_PatchCount)].dirty;
}

// Builds one mesh for one render mode, or returns null if that mode has nothing to place. It
// counts first and places second; both passes must filter slots and call ObjectCount the same way,
// or the reserved sizes and the vertex cap would no longer match what is written.
Mesh* DetailDatabase::BuildPatchMesh(int x, int y, const Vector3f& terrainSize, int renderMode, float density) const
{
    if (!m_LayoutValid || m_Owner == nullptr || x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return nullptr;
    const DetailPatch& patch = m_Patches[size_t(x) + size_t(y) * size_t(m_PatchCount)];
    const int P = m_PatchCount;
    const int S = m_PatchSamples;
    const size_t square = size_t(S) * size_t(S);
    auto usable = [&](size_t slot) -> const DetailPrototype* {
        const size_t index = patch.layerIndices[slot];
        if (index >= m_DetailPrototypes.size())
            return nullptr;
        const DetailPrototype& proto = m_DetailPrototypes[index];
        if (proto.renderMode != renderMode || proto.vertices.empty() || proto.vertices.size() > kMaximumPatchVertices)
            return nullptr;
        return &proto;
    };

    // Counting pass.
    int vertexCount = 0;
    size_t indexCount = 0;
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        const DetailPrototype* proto = usable(slot);
        if (proto == nullptr)
            continue;
        const int m = int(proto->vertices.size());
        for (int j = 0; j < S; ++j)
            for (int k = 0; k < S; ++k)
            {
                // Counts are ordered by layer, then row j along v, then column k along u. With S =
                // 16, slot 1, j = 2 and k = 3 give 256 + 32 + 3 = 291.
                const int c = patch.numberOfObjects[slot * square + size_t(j) * size_t(S) + size_t(k)];
                const int n = ObjectCount(c, m, vertexCount, density, k, j);
                if (n <= 0)
                    continue;
                vertexCount += n * m;
                indexCount += size_t(n) * proto->triangles.size();
            }
    }
    if (indexCount == 0)
        return nullptr;

    const Heightmap& heightmap = m_Owner->GetHeightmap();
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0;
    std::vector<Vector2f> uv1;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;
    positions.reserve(size_t(vertexCount));
    normals.reserve(size_t(vertexCount));
    colors.reserve(size_t(vertexCount));
    uv0.reserve(size_t(vertexCount));
    uv1.reserve(size_t(vertexCount));
    if (renderMode == kDetailBillboard)
        tangents.reserve(size_t(vertexCount));
    indices.reserve(indexCount);
    float maxHeight = 0.0f;
    float maxHalfWidth = 0.0f;

    DetailRandom random;
    int placed = 0;
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        const DetailPrototype* proto = usable(slot);
        if (proto == nullptr)
            continue;
        const int m = int(proto->vertices.size());
        for (int j = 0; j < S; ++j)
            for (int k = 0; k < S; ++k)
            {
                const size_t sample = slot * square + size_t(j) * size_t(S) + size_t(k);
                const int c = patch.numberOfObjects[sample];
                if (c <= 0)
                    continue;
                const int n = ObjectCount(c, m, placed, density, k, j);
                // Reseeding for each sample makes placement independent of the other samples.
                // Lowering the density drops the last objects of a sample and leaves the earlier
                // ones where they were.
                random.Seed((uint32_t(P) * uint32_t(x) + uint32_t(y)) * 1013u + uint32_t(sample));
                for (int object = 0; object < n; ++object)
                {
                    const float r1 = random.NextFloat();
                    const float r2 = random.NextFloat();
                    // Maps patch, sample and jitter to the terrain's 0 to 1 range. With P = 4, S =
                    // 16, x = 1, k = 8 and r1 = 0.5, u is (1 + 8.5 / 16) / 4 = 0.3828125.
                    const float u = (float(x) + (float(k) + r1) / float(S)) / float(P);
                    const float v = (float(y) + (float(j) + r2) / float(S)) / float(P);
                    const float h = heightmap.GetInterpolatedHeight(u, v);
                    const Vector3f p(u * terrainSize.x, h, v * terrainSize.z);
                    const float q = PerlinNoise2D(p.x * proto->noiseSpread, p.z * proto->noiseSpread);
                    // Maps noise of -0.69 to 0 and 0.793 to 1. The same t drives tint and size, so
                    // objects near the healthy colour are also near their maximum width and
                    // height.
                    const float t = (q + 0.69f) / 1.483f;
                    const ColorRGBAf tint(proto->healthyColor.r * t + proto->dryColor.r * (1.0f - t),
                                          proto->healthyColor.g * t + proto->dryColor.g * (1.0f - t),
                                          proto->healthyColor.b * t + proto->dryColor.b * (1.0f - t),
                                          proto->healthyColor.a * t + proto->dryColor.a * (1.0f - t));
                    const ColorRGBA32 colour(ColorByte(tint.r), ColorByte(tint.g), ColorByte(tint.b), ColorByte(tint.a));
                    const float w = proto->minWidth * (1.0f - t) + proto->maxWidth * t;
                    const float H = proto->minHeight * (1.0f - t) + proto->maxHeight * t;
                    const uint16_t first = uint16_t(positions.size());
                    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
                    if (renderMode != kDetailBillboard)
                    {
                        // The quaternion takes half the angle, so r3 * pi covers a full turn about
                        // the vertical axis: r3 = 0.25 turns the object by 90 degrees.
                        const float r3 = random.NextFloat();
                        rotation = Quaternionf(0.0f, std::sin(r3 * kPi), 0.0f, std::cos(r3 * kPi));
                    }
                    const Vector3f groundNormal = renderMode != kDetailMeshLit ? heightmap.GetInterpolatedNormal(u, v)
                                                                               : Vector3f(0.0f, 1.0f, 0.0f);
                    for (int i = 0; i < m; ++i)
                    {
                        const Vector3f& source = proto->vertices[size_t(i)];
                        if (renderMode == kDetailBillboard)
                        {
                            // All corners share the ground point, and the offset to each corner
                            // travels in the tangent. For w = 2 and H = 1, the corners are (-1,
                            // 0), (-1, 1), (1, 1) and (1, 0).
                            positions.push_back(p);
                            const int corner = i % 4;
                            const float cx = corner < 2 ? -w * 0.5f : w * 0.5f;
                            const float cy = corner == 1 || corner == 2 ? H : 0.0f;
                            tangents.emplace_back(cx, cy, 0.0f, 0.0f);
                        }
                        else
                            positions.push_back(
                                p + RotateVectorByQuat(rotation, Vector3f(source.x * w, source.y * H, source.z * w)));
                        const ColorRGBA32& sc = proto->colors.size() > size_t(i) ? proto->colors[size_t(i)]
                                                                                 : ColorRGBA32(255, 255, 255, 255);
                        colors.emplace_back(MultiplyByte(sc.r, colour.r), MultiplyByte(sc.g, colour.g),
                                            MultiplyByte(sc.b, colour.b), MultiplyByte(sc.a, colour.a));
                        if (renderMode == kDetailMeshLit)
                        {
                            const Vector3f sourceNormal = proto->normals.size() > size_t(i) ? proto->normals[size_t(i)]
                                                                                            : Vector3f(0.0f, 1.0f, 0.0f);
                            // Lit meshes turn their own normals with the object; the other modes
                            // use the ground normal, so they shade like the terrain beneath.
                            normals.push_back(RotateVectorByQuat(rotation, sourceNormal));
                        }
                        else
                            normals.push_back(groundNormal);
                        uv0.push_back(proto->uvs.size() > size_t(i) ? proto->uvs[size_t(i)] : Vector2f(0.0f, 0.0f));
                        // The terrain coordinate of the object's origin, equal for all its
                        // vertices.
                        uv1.emplace_back(u, v);
                    }
                    if (renderMode == kDetailBillboard)
                    {
                        maxHeight = std::max(maxHeight, H);
                        maxHalfWidth = std::max(maxHalfWidth, w * 0.5f);
                    }
                    // Prototype indices start at 0, so they are moved to this object's first
                    // vertex: for the third quad, first is 8 and the indices become 8, 9, 10, 10,
                    // 11, 8.
                    for (uint16_t index : proto->triangles)
                        indices.push_back(uint16_t(first + index));
                    // Advances per object just as vertexCount did per sample, so ObjectCount sees
                    // the same remaining room in both passes.
                    placed += m;
                }
            }
    }

    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(kDetailHideFlags);
    mesh->Clear(false);
    const uint32_t count = uint32_t(positions.size());
    mesh->SetVertices(positions.data(), count);
    mesh->SetNormals(normals.data(), count);
    mesh->SetColors32(colors.data(), count);
    mesh->SetUVs(0, uv0.data(), count);
    mesh->SetUVs(1, uv1.data(), count);
    if (renderMode == kDetailBillboard)
        mesh->SetTangents(tangents.data(), count);
    mesh->SetTrianglesUInt16(0, indices.data(), uint32_t(indices.size()));
    // Must follow SetVertices, since the bounds come from the positions.
    mesh->RecalculateBounds();
    if (renderMode == kDetailBillboard)
    {
        // Room for the camera-facing quads the shader opens up.
        AABB bounds = mesh->GetLocalAABB();
        // Raising centre and extent by the same half height keeps the bottom in place and lifts
        // the top: a maximum height of 2 adds 1 to each, moving the top up by 2.
        bounds.m_Center.y += maxHeight * 0.5f;
        bounds.m_Extent.y += maxHeight * 0.5f;
        const float grow = std::max(maxHalfWidth, maxHeight);
        bounds.m_Extent.x += grow;
        bounds.m_Extent.z += grow;
        mesh->SetBounds(bounds);
    }
    return mesh;
}
