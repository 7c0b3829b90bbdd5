/*
 * Turns a canvas's ordered instruction list into meshes that need few material changes. A rebuild
 * empties the old entries, gives each instruction a depth from what it overlaps, sorts by depth,
 * material and texture, and joins equal neighbours into batches. Runs of batches are then written
 * into the map's entries, where sub-mesh, material, property block and nested mark share one index
 * per batch. Property blocks travel in a circle: emptying an entry hands them to a shared spare
 * pool, and filling one takes them out again. The pool has no lock, so both ends have to stay on
 * the main thread.
 */
#include "Runtime/TextAndCanvas/CanvasBatching.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/StackDynamicArray.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace UI
{
namespace
{
// The same mask sizes the vertex buffer and marks the channels dirty, so a channel written in
// BuildCanvasBatches needs its bit here.
constexpr uint32_t kBatchChannels = 0x9F; // position, normal, colour, uv0, uv1, tangent
constexpr int kBatchMeshHideFlags = 61;
// Instructions per bounding rectangle in ComputeBatchDepths. It sets how much work one failed
// overlap test skips; members of an overlapping group are still tested one by one.
constexpr size_t kGroupSize = 16;

// Works on the far edges, since widths cannot be combined directly: x 0 width 10 with x 5 width 20
// gives x 0 width 25.
Rectf UnionRects(const Rectf& a, const Rectf& b)
{
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width);
    const float y1 = std::max(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

// A marked instruction supplies no vertices here, yet it gets a depth and a batch of its own,
// which keeps its place between the drawn batches.
bool IsPlaceholder(const UIInstruction& instruction)
{
    return instruction.nested != 0;
}

// A placeholder counts even without vertices or material. Anything else needs both, or it gets
// depth -1 and is left out of the sorted list.
bool IsDrawn(const UIInstruction& instruction)
{
    return IsPlaceholder(instruction) || (instruction.vertexCount != 0 && instruction.material != 0);
}

// Without player settings the colours stay unconverted.
bool ProjectIsLinear()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->m_ActiveColorSpace == 1;
}

// Truncates instead of rounding: 0.5 gives 127.5 and is stored as 127. The range tests come first
// because converting an out-of-range float to a byte is undefined.
uint8_t ColorChannelToByte(float value)
{
    if (!(value >= 0.0f)) // NaN too
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f);
}

Mesh* CreateBatchMesh()
{
    Mesh* mesh = CreateMeshObject(0, kMemBaseObject);
    mesh->SetName("BatchedMesh");
    mesh->SetHideFlags(kBatchMeshHideFlags);
    return mesh;
}

// Blocks of emptied entries, kept with their storage for the next rebuild's batches: a canvas whose
// text changes rebuilds every frame. Main thread (rebuilds and Empty run there).
constexpr size_t kSpareBlockCapacity = 64;

// Owns the blocks below count; slots at or above it may still hold old pointers that now belong to
// a batch. Copying is deleted because two copies would delete the same blocks.
struct SpareBlocks
{
    MaterialPropertyBlock* blocks[kSpareBlockCapacity] = {};
    size_t count = 0;
    SpareBlocks() = default;
    SpareBlocks(const SpareBlocks&) = delete;
    SpareBlocks& operator=(const SpareBlocks&) = delete;
    ~SpareBlocks()
    {
        for (size_t i = 0; i < count; ++i)
            ORVEX_DELETE(blocks[i], kMemDynamicArray);
    }
};

SpareBlocks& GetSpareBlocks()
{
    static SpareBlocks s_Spares;
    return s_Spares;
}

// Takes over the block: after the call it is either in the pool or deleted, so the caller has to
// drop its pointer.
void ReleasePropertyBlock(MaterialPropertyBlock* block)
{
    if (block == nullptr)
        return;
    SpareBlocks& spares = GetSpareBlocks();
    if (spares.count == kSpareBlockCapacity)
    {
        ORVEX_DELETE(block, kMemDynamicArray);
        return;
    }
    // Cleared on the way in, because MakePropertyBlock adds its texture without clearing;
    // otherwise the last batch's properties would carry over.
    block->Clear();
    spares.blocks[spares.count++] = block;
}

// The usual instruction and batch counts of a canvas fit on the stack.
constexpr size_t kStackBatchingEntries = 256;

// The batch's property block: "_MainTex" when the first instruction's texture is a Texture.
MaterialPropertyBlock* MakePropertyBlock(int32_t textureInstanceID)
{
    Texture* texture = DereferenceAs<Texture>(textureInstanceID);
    if (texture == nullptr)
        return nullptr;
    static const FastPropertyName kMainTex("_MainTex");
    SpareBlocks& spares = GetSpareBlocks();
    // Lowering count before the read takes the last spare and gives its slot free in one step; the
    // block then belongs to the caller.
    auto* block = spares.count > 0 ? spares.blocks[--spares.count] : ORVEX_NEW(MaterialPropertyBlock, kMemDynamicArray);
    block->AddPropertyTexture(kMainTex.index, texture->GetDimension(), texture->GetTextureID());
    return block;
}

// Fills one entry from a run of batches. The batches pointer may start in the middle of the list,
// but firstInstruction counts from the start of sorted, so sorted is passed whole. The entry's
// arrays are appended to and must be empty on entry.
void BuildCanvasBatches(const UIBatch* batches, const UIInstruction* const* sorted, BatchedMeshData& entry,
                        size_t batchCount, float canvasAlpha)
{
    // Summed in 64 bits so that large counts cannot wrap round to a value below the limit.
    uint64_t total = 0;
    for (size_t b = 0; b < batchCount; ++b)
        total += batches[b].vertexCount;

    // The caller splits runs between batches, so a run above the limit is a single batch that is
    // too large by itself. Its mesh is left unfilled, but its slots are still appended below.
    if (total > kMaxCanvasBatchVertices)
    {
        char text[128];
        std::snprintf(text, sizeof(text),
                      "Canvas element contains more than %d vertices. This is not supported",
                      int(kMaxCanvasBatchVertices));
        ErrorString(text);
    }
    else
    {
        Mesh& mesh = *entry.mesh;
        mesh.ResizeVertices(uint32_t(total), kBatchChannels);
        mesh.SetSubMeshCount(uint32_t(batchCount), false);
        // Reserves six indices for each four vertices without passing data; the values are written
        // further down. A batch of 10 vertices gets 12 indices, and its last two vertices belong
        // to no triangle. Bounds are set by hand at the end, hence the flag.
        for (size_t b = 0; b < batchCount; ++b)
            mesh.SetIndices(int(b), nullptr, (batches[b].vertexCount / 4) * 6, kPrimitiveTriangles,
                            kMeshIndices16Bit | kMeshIndicesDontCopy | kMeshIndicesDontRecalculateBounds);

        const bool linear = ProjectIsLinear();
        // The canvas alpha is brought to a byte step before use: 0.5 becomes 128, so the factor is
        // 128 / 255, about 0.502.
        const float alphaByte = float(CanvasAlphaByte(canvasAlpha));
        const ColorRGBAf base(1.0f, 1.0f, 1.0f, alphaByte / 255.0f);

        // Channel pointers are taken after the resize, so they refer to storage with room for the
        // whole run.
        VertexData& data = mesh.GetVertexDataRecord();
        uint8_t* positions = data.GetChannelPointer(kShaderChannelVertex);
        uint8_t* normals = data.GetChannelPointer(kShaderChannelNormal);
        uint8_t* colors = data.GetChannelPointer(kShaderChannelColor);
        uint8_t* uv0s = data.GetChannelPointer(kShaderChannelTexCoord0);
        uint8_t* uv1s = data.GetChannelPointer(kShaderChannelTexCoord1);
        uint8_t* tangents = data.GetChannelPointer(kShaderChannelTangent);
        const size_t positionStride = data.GetChannelStride(kShaderChannelVertex);
        const size_t normalStride = data.GetChannelStride(kShaderChannelNormal);
        const size_t colorStride = data.GetChannelStride(kShaderChannelColor);
        const size_t uv0Stride = data.GetChannelStride(kShaderChannelTexCoord0);
        const size_t uv1Stride = data.GetChannelStride(kShaderChannelTexCoord1);
        const size_t tangentStride = data.GetChannelStride(kShaderChannelTangent);

        // Inverted infinities let the first vertex replace both corners without a special case.
        const float inf = std::numeric_limits<float>::infinity();
        Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
        size_t out = 0;
        for (size_t b = 0; b < batchCount; ++b)
        {
            // Placeholder batches have a vertex count of 0, so skipping them keeps out in step
            // with the vertex offsets used for the indices.
            if (!batches[b].drawable)
                continue;
            for (uint32_t k = 0; k < batches[b].instructionCount; ++k)
            {
                const UIInstruction& instruction = *sorted[batches[b].firstInstruction + k];
                if (instruction.vertexCount == 0)
                    continue;
                // Tint and vertex colours are both converted before they are multiplied, so the
                // product is formed in linear space. Alpha is not converted.
                ColorRGBAf own = instruction.color;
                if (linear)
                    own = ColorRGBAf(CanvasGammaToLinear(own.r), CanvasGammaToLinear(own.g),
                                     CanvasGammaToLinear(own.b), own.a);
                const ColorRGBAf tint(base.r * own.r, base.g * own.g, base.b * own.b,
                                      base.a * own.a * instruction.alpha);

                const Matrix4x4f& m = instruction.matrix;
                // Normals and tangents are divided by the length of the matrix's X axis, which
                // undoes a uniform scale: at scale 2, (0, 0, 1) becomes (0, 0, 2) and then (0, 0,
                // 1) again. A length near zero uses 1 to avoid a huge or infinite factor.
                const float scale = Magnitude(m.GetAxisX());
                const float inverseScale = scale > 0.000001f ? 1.0f / scale : 1.0f;
                for (size_t v = 0; v < instruction.vertexCount; ++v, ++out)
                {
                    const UIVertex& source = instruction.vertices[v];
                    const Vector3f position = m.MultiplyPoint3(source.position);
                    const Vector3f normal = m.MultiplyVector3(source.normal) * inverseScale;
                    const Vector3f tangent =
                        m.MultiplyVector3(Vector3f(source.tangent[0], source.tangent[1], source.tangent[2])) *
                        inverseScale;
                    float channels[4] = {source.color.r / 255.0f, source.color.g / 255.0f,
                                         source.color.b / 255.0f, source.color.a / 255.0f};
                    if (linear)
                        for (int c = 0; c < 3; ++c)
                            channels[c] = CanvasGammaToLinear(channels[c]);
                    const ColorRGBA32 color(
                        ColorChannelToByte(channels[0] * tint.r), ColorChannelToByte(channels[1] * tint.g),
                        ColorChannelToByte(channels[2] * tint.b), ColorChannelToByte(channels[3] * tint.a));
                    // The fourth tangent component is a handedness sign, not a direction, so it
                    // skips the matrix.
                    const float tangent4[4] = {tangent.x, tangent.y, tangent.z, source.tangent[3]};
                    std::memcpy(positions + out * positionStride, &position, sizeof(Vector3f));
                    std::memcpy(normals + out * normalStride, &normal, sizeof(Vector3f));
                    std::memcpy(colors + out * colorStride, &color, sizeof(ColorRGBA32));
                    std::memcpy(uv0s + out * uv0Stride, source.uv0, sizeof(source.uv0));
                    std::memcpy(uv1s + out * uv1Stride, source.uv1, sizeof(source.uv1));
                    std::memcpy(tangents + out * tangentStride, tangent4, sizeof(tangent4));
                    lo = Vector3f(std::min(lo.x, position.x), std::min(lo.y, position.y),
                                  std::min(lo.z, position.z));
                    hi = Vector3f(std::max(hi.x, position.x), std::max(hi.y, position.y),
                                  std::max(hi.z, position.z));
                }
            }
        }

        // Each complete quad of a batch's vertex range gives two triangles.
        uint32_t first = 0;
        for (size_t b = 0; b < batchCount; ++b)
        {
            auto* indices = const_cast<uint16_t*>(mesh.GetSubMeshIndexPointer(uint32_t(b)));
            const uint32_t quads = batches[b].vertexCount / 4;
            if (indices != nullptr)
                for (uint32_t q = 0; q < quads; ++q)
                {
                    // All sub-meshes share one vertex buffer, so indices count from the start of
                    // the mesh. After a first batch of 8 vertices, the second batch's first quad
                    // is 8, 9, 10, 10, 11, 8.
                    const uint16_t v = uint16_t(first + q * 4);
                    const uint16_t six[6] = {
                        v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 3), v};
                    std::memcpy(indices + q * 6, six, sizeof(six));
                }
            first += batches[b].vertexCount;
            mesh.RecalculateSubMeshVertexRange(uint32_t(b));
        }

        // With no vertex written the corners are still infinite and their sum would be NaN, so the
        // box is set to zero. Otherwise it takes centre and half size: 0 to 10 gives 5 and 5.
        if (out == 0)
            mesh.SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        else
            mesh.SetBounds(AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f));
        mesh.SetChannelsDirty(kBatchChannels, true);
    }

    // Each batch appends to all three arrays, with 0 or null where it has nothing, so index b
    // means the same batch everywhere.
    for (size_t b = 0; b < batchCount; ++b)
    {
        // The first instruction can speak for the batch because only equal material and texture
        // are merged.
        const UIInstruction& head = *sorted[batches[b].firstInstruction];
        const bool drawable = batches[b].drawable;
        entry.materials.push_back(drawable ? head.material : 0);
        entry.propertyBlocks.push_back(drawable ? MakePropertyBlock(head.texture) : nullptr);
        entry.nested.push_back(drawable ? 0 : 1);
    }
}
} // namespace

BatchedMeshData::BatchedMeshData()
    : materials(kMemDynamicArray), propertyBlocks(kMemDynamicArray), nested(kMemDynamicArray)
{
}

// Blocks are deleted here instead of going to the spare pool. The mesh pointer is just dropped, so
// an entry that still has a mesh must go through Empty first.
BatchedMeshData::~BatchedMeshData()
{
    // Meshes are destroyed by Empty on the main thread; here only the blocks and arrays go.
    for (MaterialPropertyBlock* block : propertyBlocks)
        ORVEX_DELETE(block, kMemDynamicArray);
}

// Can be called repeatedly: the mesh pointer is reset, and a null mesh tells the next rebuild to
// create one.
void BatchedMeshData::Empty()
{
    if (mesh != nullptr)
    {
        DestroySingleObject(mesh);
        mesh = nullptr;
    }
    // The blocks change owner here, so the array has to be emptied afterwards; the destructor
    // would otherwise delete blocks that the pool holds.
    for (MaterialPropertyBlock* block : propertyBlocks)
        ReleasePropertyBlock(block);
    // Emptied with their storage kept for the rebuild that follows.
    propertyBlocks.resize_uninitialized(0);
    materials.resize_uninitialized(0);
    nested.resize_uninitialized(0);
}

bool CanvasRectsOverlap(const Rectf& a, const Rectf& b)
{
    // Touching edges count as overlap: x 0 width 10 meets x 10, since 10 < 10 is false. A NaN edge
    // fails its comparisons too and so cannot separate the rectangles.
    return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
}

// An instruction's depth is the highest among the earlier drawn ones it overlaps, plus one where
// material or texture differs. Take A with material 1, B over A with material 2, and C with
// material 1: A gets 0 and B gets 1. C gets 2 if it overlaps B, but 0 if it overlaps only A, and
// can then join A's batch. keys needs room for count entries.
void ComputeBatchDepths(const UIInstruction* instructions, size_t count, BatchingKey* keys)
{
    StackDynamicArray<Rectf, kStackBatchingEntries> groupSlots(kMemTempAlloc);
    dynamic_array<Rectf>& groups = *groupSlots;
    groups.reserve((count + kGroupSize - 1) / kGroupSize);
    for (size_t i = 0; i < count; ++i)
    {
        const UIInstruction& instruction = instructions[i];
        const size_t group = i / kGroupSize;
        // Index 16 opens the second group. Undrawn instructions widen a group's rectangle as well,
        // which can cost extra tests but does not change a depth.
        if (group == groups.size())
            groups.push_back(instruction.rect);
        else
            groups[group] = UnionRects(groups[group], instruction.rect);

        BatchingKey& key = keys[i];
        key.instructionIndex = int32_t(i);
        key.sortIndex = instruction.sortIndex;
        key.material = instruction.material;
        key.texture = instruction.texture;
        if (!IsDrawn(instruction))
        {
            key.depth = -1;
            continue;
        }
        int32_t depth = 0;
        for (size_t g = 0; g <= group; ++g)
        {
            if (!CanvasRectsOverlap(groups[g], instruction.rect))
                continue;
            // Stops before i, because the keys from there on are not filled yet. For i = 20 the
            // second group covers only 16 to 19.
            const size_t end = std::min(g * kGroupSize + kGroupSize, i);
            for (size_t j = g * kGroupSize; j < end; ++j)
            {
                const BatchingKey& earlier = keys[j];
                if (earlier.depth < 0 || !CanvasRectsOverlap(instructions[j].rect, instruction.rect))
                    continue;
                const bool differs = earlier.material != key.material || earlier.texture != key.texture;
                depth = std::max(depth, earlier.depth + (differs ? 1 : 0));
            }
        }
        key.depth = depth;
    }
}

// Depth leads the order so that overlapping instructions of different materials keep their order;
// material and texture follow to bring mergeable ones side by side.
void SortInstructionsForBatching(const UIInstruction* instructions, size_t count,
                                 dynamic_array<const UIInstruction*>& sorted)
{
    StackDynamicArray<BatchingKey, kStackBatchingEntries> keySlots(kMemTempAlloc);
    dynamic_array<BatchingKey>& keys = *keySlots;
    keys.resize_uninitialized(count);
    ComputeBatchDepths(instructions, count, keys.data());
    // The instruction index ends the key, so equal keys never depend on where the sort put them.
    std::sort(keys.begin(), keys.end(),
              [](const BatchingKey& a, const BatchingKey& b)
              {
                  if (a.depth != b.depth)
                      return a.depth < b.depth;
                  if (a.material != b.material)
                      return a.material < b.material;
                  if (a.texture != b.texture)
                      return a.texture < b.texture;
                  if (a.sortIndex != b.sortIndex)
                      return a.sortIndex < b.sortIndex;
                  return a.instructionIndex < b.instructionIndex;
              });
    // The result points into the instructions array, so it is valid only while that array stays in
    // place. Undrawn entries are dropped here.
    sorted.resize_uninitialized(0);
    for (const BatchingKey& key : keys)
        if (key.depth != -1)
            sorted.push_back(&instructions[key.instructionIndex]);
}

// Entries stay in the map with their array storage. Those a smaller rebuild does not reach keep a
// null mesh and empty arrays.
void EmptyCanvasBatches(CanvasBatchMap& map)
{
    for (auto& entry : map)
        entry.second.Empty();
}

void RebuildCanvasBatches(const UIInstruction* instructions, size_t count, float canvasAlpha,
                          CanvasBatchMap& map)
{
    EmptyCanvasBatches(map);

    StackDynamicArray<const UIInstruction*, kStackBatchingEntries> sortedSlots(kMemTempAlloc);
    dynamic_array<const UIInstruction*>& sorted = *sortedSlots;
    SortInstructionsForBatching(instructions, count, sorted);

    StackDynamicArray<UIBatch, kStackBatchingEntries> batchSlots(kMemTempAlloc);
    dynamic_array<UIBatch>& batches = *batchSlots;
    for (size_t i = 0; i < sorted.size();)
    {
        const UIInstruction& head = *sorted[i];
        UIBatch batch{uint32_t(head.vertexCount), uint32_t(i), 1, !IsPlaceholder(head)};
        // A placeholder claims no vertices in the mesh and never takes in neighbours.
        if (!batch.drawable)
            batch.vertexCount = 0;
        else
            while (i + batch.instructionCount < sorted.size())
            {
                const UIInstruction& next = *sorted[i + batch.instructionCount];
                // Only neighbours in sorted order merge, and depth is not compared: materials 3, 5
                // at depth 0 followed by 5 at depth 1 give two batches, 3 and 5.
                if (IsPlaceholder(next) || next.material != head.material || next.texture != head.texture)
                    break;
                batch.vertexCount += uint32_t(next.vertexCount);
                ++batch.instructionCount;
            }
        batches.push_back(batch);
        i += batch.instructionCount;
    }

    int meshIndex = 0;
    // The first entry gets a mesh even when there is nothing to draw.
    BatchedMeshData* entry = &map[meshIndex];
    if (entry->mesh == nullptr)
        entry->mesh = CreateBatchMesh();
    uint64_t sum = 0;
    size_t runStart = 0;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        sum += batches[b].vertexCount;
        // A batch is never split between meshes. With a limit of 100 and batches of 60, 30 and 20,
        // the third brings the sum to 110, so the first two fill one mesh and the third starts the
        // next with a sum of 20.
        if (sum < uint64_t(kMaxCanvasBatchVertices) + 1)
            continue;
        BuildCanvasBatches(batches.data() + runStart, sorted.data(), *entry, b - runStart, canvasAlpha);
        entry = &map[++meshIndex];
        if (entry->mesh == nullptr)
            entry->mesh = CreateBatchMesh();
        runStart = b;
        sum = batches[b].vertexCount;
    }
    // The loop writes a run only when a later batch overflows it, so the last run is still open
    // here.
    if (!batches.empty())
        BuildCanvasBatches(batches.data() + runStart, sorted.data(), *entry, batches.size() - runStart,
                           canvasAlpha);
}

uint8_t CanvasAlphaByte(float canvasAlpha)
{
    // A script may store a group alpha above 1: the byte is clamped, never wrapped.
    const float rounded = std::round(canvasAlpha * 255.0f);
    // Written as a negation so that NaN gives 0 as well.
    if (!(rounded > 0.0f))
        return 0;
    return rounded >= 255.0f ? 255 : uint8_t(rounded);
}

// The sRGB curve up to 1, so 0.5 gives about 0.214, and a plain 2.2 power from 1 upwards. Negative
// input takes the linear branch, which keeps it away from pow, where a fractional exponent would
// give NaN.
float CanvasGammaToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.2f);
}
} // namespace UI
