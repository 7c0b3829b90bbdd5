/*
 * Draws a run of render items, joining neighbours into shared draws where it can. RunWalker moves
 * a cursor over the run; each step handles one stretch and returns where the next begins. Items of
 * one static batch share a single DrawBuffers call with a record each. Other meshes that qualify
 * are fed one by one to the device between BeginDynamicBatching and EndDynamicBatching, and the
 * rest are drawn singly. Items without a mesh or buffers are passed over. Buffers are fetched with
 * the pass's own channel mask, while dynamic batches are tested and laid out with a gap-filled
 * one.
 */
#include "Runtime/MeshRendering/DynamicBatchRender.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>

namespace
{
// A static run never passes the device's index limit; a dynamic run keeps its indices within
// 32000 (the first mesh within 31999) and its vertices addressable by 16-bit indices.
constexpr uint32_t kDynamicFirstMaxIndices = 31999;
constexpr uint32_t kDynamicMaxIndices = 32000;
constexpr uint32_t kDynamicMaxVertices = 65536;
// Static runs up to this many items keep their draw records on the stack.
constexpr int kStaticRecordsOnStack = 64;

// Ten strip indices count as 11 for the first item and 13 for a later one, 24 together; other
// topologies add nothing.
uint32_t IndexTotal(const BatchSubMesh& sub, bool first)
{
    if (sub.topology != kPrimitiveTriangleStrip)
        return sub.indexCount;
    // A strip joins the batch through degenerate indices.
    return sub.indexCount + (first ? 1 : 3);
}

// The item's mesh with its clamped sub-mesh; null for items that draw nothing.
struct ResolvedItem
{
    RenderNodeMesh node;
    int subMesh = 0;
    // Set exactly when node.mesh is set, so a test of node.mesh covers both.
    const BatchSubMesh* sub = nullptr;
};

ResolvedItem Resolve(const BatchRenderItem& item)
{
    ResolvedItem r;
    r.node = GetRenderNodeMesh(item.node);
    if (!r.node.mesh || r.node.mesh->GetSubMeshCount() <= 0)
    {
        r.node.mesh = nullptr;
        return r;
    }
    r.subMesh = ClampSubMeshIndex(*r.node.mesh, item.subMeshIndex);
    r.sub = &r.node.mesh->GetSubMesh(r.subMesh);
    return r;
}

uint32_t AvailableChannels(const IBatchMesh& mesh)
{
    const BatchVertexData* data = mesh.GetVertexData();
    return data ? data->availableChannels : 0;
}

// Colour and texture coordinates present in the filled mask must match in format and dimension.
bool SameExtraFormats(const IBatchMesh& a, const IBatchMesh& b, uint32_t filledMask)
{
    const BatchVertexData* da = a.GetVertexData();
    const BatchVertexData* db = b.GetVertexData();
    if (!da || !db)
        return false;
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord3; ++c)
    {
        if (!(filledMask & (1u << c)))
            continue;
        if (da->channels[c].format != db->channels[c].format || da->channels[c].dimension != db->channels[c].dimension)
            return false;
    }
    return true;
}

// Keeps references to the device, the run and the bindings, so it must not outlive the call that
// made it.
class RunWalker
{
public:
    RunWalker(GfxDevice& device, const BatchRenderItemRun& run, const VertexChannelBindings& channels)
        : m_Device(device), m_Run(run), m_Channels(channels), m_PassMask(channels.channelMask),
          m_FilledMask(FillBatchChannelMask(channels.channelMask))
    {
        // The first item's block is used for the whole run, so the caller must group items that
        // share it.
        if (run.count > 0 && run.items[0].node)
            m_Properties = run.items[0].node->GetCustomProperties();
    }

    void Walk()
    {
        if (m_Run.count <= 0)
            return;
        if (m_Properties)
            m_Device.SetMaterialProperties(*m_Properties);
        int cursor = 0;
        // DrawFrom answers at least cursor + 1, so the loop ends even when every item is skipped.
        while (cursor < m_Run.count)
            cursor = DrawFrom(cursor);
    }

private:
    // Draws the stretch starting at the cursor; returns the next cursor.
    int DrawFrom(int cursor)
    {
        const BatchRenderItem& item = m_Run.items[cursor];
        const ResolvedItem first = Resolve(item);
        if (!first.node.mesh)
            return cursor + 1;
        BatchMeshBuffers buffers;
        if (!first.node.mesh->GetMeshBuffers(buffers, m_PassMask, first.node.additionalStreams))
            return cursor + 1;
        // Static items take this path whatever batchingAllowed says; that flag is read only for
        // dynamic batches.
        if (first.node.staticBatchMeshID != 0)
            return DrawStaticRun(cursor, first, buffers);
        return DrawDynamicRun(cursor, first);
    }

    int DrawStaticRun(int cursor, const ResolvedItem& first, const BatchMeshBuffers& buffers)
    {
        // The device layer's static-batch index limit (49152).
        const uint32_t limit = uint32_t(GetDynamicBatchingMaxBytes());
        const uint32_t firstChannels = AvailableChannels(*first.node.mesh) & m_PassMask;
        uint32_t total = IndexTotal(*first.sub, true);
        int end = cursor + 1;
        // The first item is taken without a limit check, so end always passes cursor. Later ones
        // must fit: with a limit of 49152, two triangle items of 20000 indices make 40000, and a
        // third would make 60000, so it starts the next stretch.
        for (; end < m_Run.count; ++end)
        {
            const ResolvedItem next = Resolve(m_Run.items[end]);
            if (next.node.staticBatchMeshID != first.node.staticBatchMeshID || !next.node.mesh ||
                next.sub->topology != first.sub->topology)
                break;
            // The shared draw takes mesh and buffers from the first item, so an item with another
            // vertex buffer can't join.
            BatchMeshBuffers nextBuffers;
            if (!next.node.mesh->GetMeshBuffers(nextBuffers, m_PassMask, next.node.additionalStreams) ||
                nextBuffers.vertexBuffer != buffers.vertexBuffer)
                break;
            if ((AvailableChannels(*next.node.mesh) & m_PassMask) != firstChannels)
                break;
            const uint32_t add = IndexTotal(*next.sub, false);
            if (total + add > limit)
                break;
            total += add;
        }
        DrawStaticBatchRun(m_Device, *first.node.mesh, buffers, &m_Run.items[cursor], end - cursor, m_Channels);
        return end;
    }

    // CanDynamicBatchMesh also ensures there is vertex data, which DrawBatch dereferences. A batch
    // hands the device no transform type, so odd negative scales stay out, and so do additional
    // streams, because only the mesh's own vertex data is passed on.
    bool FirstQualifies(const BatchRenderItem& item, const ResolvedItem& first) const
    {
        return m_Run.batchingAllowed &&
               CanDynamicBatchMesh(*first.node.mesh, m_FilledMask, int(first.sub->vertexCount)) &&
               IndexTotal(*first.sub, true) <= kDynamicFirstMaxIndices &&
               !(item.transformType & kItemOddNegativeScale) &&
               first.sub->topology != kPrimitiveLineStrip && !first.node.additionalStreams;
    }

    int DrawDynamicRun(int cursor, const ResolvedItem& first)
    {
        if (!FirstQualifies(m_Run.items[cursor], first))
        {
            DrawSingly(cursor, cursor + 1);
            return cursor + 1;
        }
        const IBatchMesh& firstMesh = *first.node.mesh;
        const uint32_t firstChannels = AvailableChannels(firstMesh) & m_FilledMask;
        uint32_t vertices = first.sub->vertexCount;
        uint32_t indices = IndexTotal(*first.sub, true);
        int end = cursor + 1;
        // Each candidate is compared with the first item, not with its neighbour. The one that
        // fails ends the stretch and is tried again as the start of the next.
        for (; end < m_Run.count; ++end)
        {
            const BatchRenderItem& item = m_Run.items[end];
            if (item.transformType & kItemOddNegativeScale)
                break;
            const ResolvedItem next = Resolve(item);
            if (next.node.staticBatchMeshID != 0 || !next.node.mesh || next.node.additionalStreams ||
                next.sub->topology != first.sub->topology ||
                !CanDynamicBatchMesh(*next.node.mesh, m_FilledMask, int(next.sub->vertexCount)))
                break;
            const uint32_t addIndices = IndexTotal(*next.sub, false);
            // A joined batch can reach 65535 vertices and exactly 32000 indices: 18000 + 14000
            // triangle indices fit, one more triangle doesn't.
            if (vertices + next.sub->vertexCount >= kDynamicMaxVertices || indices + addIndices > kDynamicMaxIndices)
                break;
            BatchMeshBuffers nextBuffers;
            if (!next.node.mesh->GetMeshBuffers(nextBuffers, m_PassMask, nullptr))
                break;
            // The batch has one vertex layout, built from the first mesh, so the others need the
            // same channels and the same colour and texture coordinate formats.
            if (!SameExtraFormats(firstMesh, *next.node.mesh, m_FilledMask) ||
                (AvailableChannels(*next.node.mesh) & m_FilledMask) != firstChannels)
                break;
            vertices += next.sub->vertexCount;
            indices += addIndices;
        }
        // DrawBatch fails only before it has added an item, so falling back to single draws never
        // draws anything twice.
        if (end - cursor < 2 || vertices == 0 || indices == 0 ||
            !DrawBatch(cursor, end, firstChannels, vertices, indices, GfxPrimitiveType(first.sub->topology)))
            DrawSingly(cursor, end);
        return end;
    }

    bool DrawBatch(int begin, int end, uint32_t channelMask, uint32_t vertices, uint32_t indices,
                   GfxPrimitiveType topology)
    {
        const BatchVertexData& firstData = *Resolve(m_Run.items[begin]).node.mesh->GetVertexData();
        VertexChannelLayout layout;
        const uint32_t stride = BuildBatchVertexLayout(firstData, channelMask, layout);
        VertexDeclaration* declaration = m_Device.GetVertexDeclaration(layout);
        // Without a chunk the device has nowhere to put the batch: the items go out singly.
        if (!m_Device.BeginDynamicBatching(m_Channels, channelMask, stride, declaration, vertices, indices, topology))
            return false;
        const bool readsNormals = (m_PassMask & kBatchChannelNormalBit) != 0;
        for (int i = begin; i < end; ++i)
        {
            const BatchRenderItem& item = m_Run.items[i];
            const ResolvedItem r = Resolve(item);
            IBatchMesh& mesh = *r.node.mesh;
            // Non-uniform scale changes the length of normals, which matters only if the pass
            // itself reads them; the filled mask isn't consulted.
            const uint32_t flags =
                readsNormals && (item.transformType & kItemNonUniformScale) ? uint32_t(kBatchTransformRenormalize) : 0u;
            m_Device.DynamicBatchMesh(item.worldMatrix, mesh.GetVertexData(), int32_t(r.sub->firstVertex),
                                      int32_t(r.sub->vertexCount), mesh.GetSubMeshIndices(r.subMesh),
                                      int32_t(r.sub->indexCount), flags);
            m_Device.ReleaseSharedMeshData(mesh.GetSharedMeshData());
        }
        m_Device.EndDynamicBatching(0);
        return true;
    }

    void DrawSingly(int begin, int end)
    {
        // Meshes and buffers are looked up again, because a stretch is passed on only as its two
        // bounds.
        for (int i = begin; i < end; ++i)
        {
            const BatchRenderItem& item = m_Run.items[i];
            const ResolvedItem r = Resolve(item);
            if (!r.node.mesh)
                continue;
            BatchMeshBuffers buffers;
            if (!r.node.mesh->GetMeshBuffers(buffers, m_PassMask, r.node.additionalStreams))
                continue;
            if (m_Properties)
                m_Device.SetMaterialProperties(*m_Properties);
            m_Device.SetWorldMatrixAndType(item.worldMatrix, uint32_t(item.transformType));
            r.node.mesh->DrawSubset(buffers, m_Channels, r.subMesh);
        }
    }

    GfxDevice& m_Device;
    const BatchRenderItemRun& m_Run;
    const VertexChannelBindings& m_Channels;
    const uint32_t m_PassMask;
    const uint32_t m_FilledMask;
    const MaterialPropertyBlock* m_Properties = nullptr;
};
} // namespace

// Only mesh renderers supply a static batch ID, an instance ID and additional streams; custom
// kinds supply just a mesh. A null node or any other kind gives the default result.
RenderNodeMesh GetRenderNodeMesh(const IBatchRenderNode* node)
{
    RenderNodeMesh r;
    if (!node)
        return r;
    const uint8_t kind = node->GetRendererKind();
    if (kind == kRenderNodeMeshRenderer)
    {
        r.mesh = node->GetBatchedMesh();
        r.staticBatchMeshID = node->GetBatchedMeshIDIfBatched();
        r.rendererInstanceID = node->GetRendererInstanceID();
        r.additionalStreams = node->GetAdditionalVertexStreams();
    }
    else if (kind >= kRenderNodeFirstCustomMesh)
        r.mesh = node->GetCustomMesh();
    return r;
}

int ClampSubMeshIndex(const IBatchMesh& mesh, int index)
{
    // Indices come from stored data and scripts: a negative one names the first sub-mesh.
    const int count = mesh.GetSubMeshCount();
    // std::clamp needs low <= high, so a mesh without sub-meshes is answered apart. With three
    // sub-meshes, -1 gives 0 and 7 gives 2.
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

// The second limit is on vertices times channels in the mask: 100 vertices with three channels
// count as 300, so a wider mask allows fewer vertices.
bool CanDynamicBatchMesh(const IBatchMesh& mesh, uint32_t channelMask, int vertexCount)
{
    if (!mesh.GetVertexData() || vertexCount > kDynamicBatchMaxVertices)
        return false;
    return vertexCount * std::popcount(channelMask) <= kDynamicBatchMaxAttributes;
}

uint32_t FillBatchChannelMask(uint32_t passMask)
{
    const uint32_t extra = passMask & kBatchExtraChannelsMask;
    // Without this return high would be -1 and the shift below undefined.
    if (!extra)
        return passMask;
    const int low = std::countr_zero(extra);
    const int high = 31 - std::countl_zero(extra);
    // Sets each bit from low to high, closing gaps between the extra channels: low 3 and high 6
    // give 127 & ~7 = 120, bits 3 to 6.
    const uint32_t span = ((2u << high) - 1u) & ~((1u << low) - 1u);
    return passMask | span;
}

// One world matrix, the first item's, serves the whole run, so the items' vertices must already
// share one space.
void DrawStaticBatchRun(GfxDevice& device, IBatchMesh& mesh, const BatchMeshBuffers& buffers,
                        const BatchRenderItem* firstItem, int count, const VertexChannelBindings& channels)
{
    if (count <= 0)
        return;
    device.SetWorldMatrixAndType(firstItem[0].worldMatrix, 0);
    const bool tessellation = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);

    alignas(16) DrawBuffersRange onStack[kStaticRecordsOnStack];
    DrawBuffersRange* records = onStack;
    if (count > kStaticRecordsOnStack)
    {
        void* block = ORVEX_MALLOC_ALIGNED(kMemBatchedGeometry, sizeof(DrawBuffersRange) * size_t(count), 16);
        if (!block)
            return; // the allocator reported it; nothing is drawn
        // The records are never destroyed, only their block is freed, so DrawBuffersRange has to
        // stay trivially destructible.
        records = new (block) DrawBuffersRange[size_t(count)];
    }

    int primitives = 0;
    int vertices = 0;
    for (int i = 0; i < count; ++i)
    {
        mesh.GetSubMeshDrawInfo(records[i], ClampSubMeshIndex(mesh, firstItem[i].subMeshIndex), tessellation);
        vertices += records[i].vertexCount;
        primitives += GetPrimitiveCount(records[i].indexCount, GfxPrimitiveType(records[i].topology), false);
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, records, count,
                       buffers.vertexDeclaration, channels);
    device.AddStaticBatchStats(primitives, vertices, count);

    // Up to 64 records live on the stack and must not be freed; from 65 on the block goes back to
    // the label it came from.
    if (records != onStack)
        ORVEX_FREE(kMemBatchedGeometry, records);
}

void DynamicBatchRender(GfxDevice& device, const BatchRenderItemRun& run, const VertexChannelBindings& channels)
{
    RunWalker(device, run, channels).Walk();
}

void DynamicBatchRender(const BatchRenderItemRun& run, const VertexChannelBindings& channels)
{
    DynamicBatchRender(GetGfxDevice(), run, channels);
}
