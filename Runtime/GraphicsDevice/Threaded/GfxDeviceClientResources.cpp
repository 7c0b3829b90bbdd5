// The client's device objects: combiners, textures and programs, buffers and their proxies,
// declarations, draws, batching, skinning, render surfaces and uploads.

#include "Runtime/GraphicsDevice/Threaded/GfxDeviceClient.h"

#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedBuffers.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// A null surface stays null through the cast. Any other pointer must be one of this client's own
// records: static_cast does not check, so a surface made by the real device would be read with the
// wrong layout.
ClientDeviceRenderSurface* ClientSurface(RenderSurfaceBase* surface)
{
    return static_cast<ClientDeviceRenderSurface*>(surface);
}
ClientDeviceRenderSurface* ClientSurface(RenderSurfaceHandle surface) { return ClientSurface(surface.object); }
// Turns a client handle into the real device's handle for the direct paths. A null surface gives
// an empty handle, with no fallback to the back buffer; render target binding needs that fallback
// and uses RealSurfaceOrBackBuffer instead.
RenderSurfaceHandle RealHandle(RenderSurfaceHandle surface)
{
    return RenderSurfaceHandle(surface.object ? ClientSurface(surface)->internalHandle : nullptr);
}
// A plain function with one fixed signature, so that ExecuteAsync can pass its address as the
// callback that maps proxies to real buffers. RealOf itself is called with several proxy types.
VertexBuffer* RealVertexBufferOf(VertexBuffer* proxy) { return RealOf(proxy); }

// One GLSL program is both the vertex and the fragment stage.
void MarkGlslStages(uint8_t activeKinds[kShaderTypeCount])
{
    activeKinds[kShaderVertex] = 1;
    activeKinds[kShaderFragment] = 1;
}
} // namespace

// Both a null surface and a client record that has no real surface behind it resolve to the real
// device's own back buffer, colour or depth as the flag says. It reads internalHandle, so it
// belongs to the direct path, where that field is filled at creation.
RenderSurfaceBase* GfxDeviceClient::RealSurfaceOrBackBuffer(RenderSurfaceBase* surface, bool color) const
{
    RenderSurfaceBase* real = surface ? ClientSurface(surface)->internalHandle : nullptr;
    if (real)
        return real;
    return color ? m_RealDevice->GetBackBufferColorSurface().object : m_RealDevice->GetBackBufferDepthSurface().object;
}

// ---- texture combiners ----

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int32_t stageCount,
                                                               const FixedFunctionStageBinding bindings[],
                                                               const ShaderLab::PropertySheet* props, uint32_t flags)
{
    // An empty handle is the failure result. The checks run before the record is allocated, so a
    // refusal leaves nothing to free and nothing in the stream.
    TextureCombinersHandle handle;
    // Zero stages is accepted and makes a record with no stages. With maxTexUnits at 8, counts 0
    // to 8 pass this test while 9 and -1 return the empty handle.
    if (stageCount < 0 || stageCount > gGraphicsCaps.maxTexUnits)
        return handle;
    if (m_RealDevice && m_RealDevice->IsThreadable())
    {
        // This asks the real device from the client side, without queueing, so the caller learns
        // of an unsupported stage at once and not after the worker reaches the command.
        auto* real = static_cast<GfxThreadableDevice*>(m_RealDevice);
        for (int32_t i = 0; i < stageCount; ++i)
            if (!real->IsTextureCombinerSupported(bindings[i]))
                return handle;
    }
    // The worker makes the set later and without the sheet, which need not live that long: a stage
    // whose texture (by the material's sheet) the device cannot sample is refused here.
    if (m_Serialize)
        for (int32_t i = 0; i < stageCount; ++i)
            if (!EngineTextureStageSupported(&bindings[i], props))
                return handle;
    ClientDeviceTextureCombiners* record = NewClientTextureCombiners(stageCount);
    record->bindings = bindings;
    // The stages resolved here are the base that SetTextureCombiners starts from at each bind. It
    // replaces the fields that depend on the sheet and keeps the others as they were resolved now.
    for (int32_t i = 0; i < stageCount; ++i)
        EngineResolveFixedFunctionStage(&bindings[i], props, &record->stages[i]);
    handle.object = record;
    // The pattern used through most methods here: with m_Serialize set, a command code and its
    // data go into the current stream for the worker; otherwise the real device is called directly
    // and the record's internalHandle or realBuffer is filled before returning.
    if (m_Serialize)
    {
        // A list cannot make the same combiners twice.
        MarkInvalid();
        WriteCode(kGfxCmd_CreateTextureCombiners);
        // The command carries the client record's address, and internalHandle is not set on this
        // path. Client code must therefore not read internalHandle after a queued creation; the
        // queued commands pass the record itself.
        Write(GfxCmdCreateTextureCombiners{record, stageCount, flags});
    }
    else
        record->internalHandle =
            m_RealDevice->CreateTextureCombiners(stageCount, record->bindings, props, flags);
    return handle;
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& handle)
{
    auto* record = static_cast<ClientDeviceTextureCombiners*>(handle.object);
    if (!record)
        return;
    // The record is not freed on this path, because commands written earlier, such as
    // SetTextureCombiners, carry its address and may still be waiting. The direct path has no such
    // commands and frees it at once, after the real combiners.
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_DeleteTextureCombiners);
        WritePointer(record);
    }
    else
    {
        m_RealDevice->DeleteTextureCombiners(record->internalHandle);
        DeleteClientTextureCombiners(record);
    }
    // Clearing the caller's handle makes a second delete through it harmless, since a null record
    // returns early above. Other copies of the handle are not cleared.
    handle.object = nullptr;
}

// Resolves the stages against the sheet on the calling thread, so that the stream holds plain
// values and the sheet itself is never written into it. A null handle is ignored and leaves the
// present combiners as they are.
void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle handle, const ShaderLab::PropertySheet* props)
{
    auto* record = static_cast<ClientDeviceTextureCombiners*>(handle.object);
    if (!record)
        return;
    const int32_t count = record->count;
    std::vector<FixedFunctionStageValues> stages(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
    {
        // Starts from the stage as it was at creation, then overwrites texture, mip bias,
        // dimension, scale/offset and colour with what this call's sheet gives. A field outside
        // those five keeps its creation value even if the sheet would now resolve it otherwise.
        stages[size_t(i)] = record->stages[i];
        FixedFunctionStageValues resolved;
        EngineResolveFixedFunctionStage(&record->bindings[i], props, &resolved);
        stages[size_t(i)].texture = resolved.texture;
        stages[size_t(i)].mipBias = resolved.mipBias;
        stages[size_t(i)].dimension = resolved.dimension;
        std::memcpy(stages[size_t(i)].scaleOffset, resolved.scaleOffset, sizeof(resolved.scaleOffset));
        std::memcpy(stages[size_t(i)].color, resolved.color, sizeof(resolved.color));
    }
    if (!m_Serialize)
    {
        // A threadable device takes the values already resolved above. Any other device gets its
        // own combiner handle and the sheet, and does the resolving itself.
        if (m_RealDevice->IsThreadable())
            static_cast<GfxThreadableDevice*>(m_RealDevice)->SetTextureCombinersThreadable(count, stages.data());
        else
            m_RealDevice->SetTextureCombiners(record->internalHandle, props);
        return;
    }
    // After the record pointer come three blocks of count elements each, in this order: bindings,
    // scale/offsets, colours. For two stages that is 24, 32 and 32 bytes, apart from any alignment
    // padding. The reader has to take them in the same order with the same alignments; with no
    // stages nothing follows the pointer.
    WriteCode(kGfxCmd_SetTextureCombiners);
    WritePointer(record);
    if (count > 0)
    {
        auto* bindings = static_cast<TexEnvBindingData*>(m_CurrentStream->GetWritePointer(uint32_t(12 * count), 16));
        // GetWritePointer has already moved past the bindings, so while recording their size is
        // taken off again to find where they begin. Reading the offset before the call would miss
        // padding added for the 16-byte alignment. Three stages take 36 bytes, so a position of
        // 164 after the call means the bindings start at 128.
        const uint32_t bindingsOffset =
            RecordOffset() - (m_RecordingDepth > 0 ? uint32_t(((12 * count) + 3) & ~3) : 0u);
        for (int32_t i = 0; i < count; ++i)
        {
            TexEnvBindingData binding;
            binding.textureID = stages[size_t(i)].texture;
            binding.mipBias = stages[size_t(i)].mipBias;
            // Only the low four bits of the dimension go into the packed binding, so 0x12 would be
            // stored as 2. The patch entry below keeps the whole value.
            binding.dimension = uint8_t(stages[size_t(i)].dimension & 0x0F);
            std::memcpy(&bindings[i], &binding, sizeof(binding));
            if (PatchTable* patches = RecordingPatches())
            {
                // The stage's texture is resolved again against each call's sheet.
                PatchEntry entry;
                entry.nameID = -1;
                entry.source = &record->bindings[i];
                entry.dimension = stages[size_t(i)].dimension;
                // Bindings are 12 bytes apart, so with the block at offset 128 the third stage (i
                // = 2) is patched at 152. The entry's offset must point at the start of the
                // binding, or playback would write over a neighbour.
                entry.offset = bindingsOffset + uint32_t(12 * i);
                patches->texEnvs.push_back(entry);
            }
        }
        auto* transforms = static_cast<float*>(m_CurrentStream->GetWritePointer(uint32_t(16 * count)));
        for (int32_t i = 0; i < count; ++i)
            std::memcpy(transforms + 4 * i, stages[size_t(i)].scaleOffset, 16);
        auto* colors = static_cast<float*>(m_CurrentStream->GetWritePointer(uint32_t(16 * count), 16));
        for (int32_t i = 0; i < count; ++i)
            std::memcpy(colors + 4 * i, stages[size_t(i)].color, 16);
    }
    Submit();
}

// ---- textures and programs ----

void GfxDeviceClient::SetTexture(ShaderType stage, int32_t unit, int32_t samplerUnit, TextureID texture,
                                 TextureDimension dim, float mipBias)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetTexture);
        Write(GfxCmdSetTexture{int32_t(stage), unit, samplerUnit, texture, int32_t(dim), mipBias});
    }
    else
        m_RealDevice->SetTexture(stage, unit, samplerUnit, texture, dim, mipBias);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap,
                                       int32_t anisoLevel, bool hasMipMaps)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetTextureParams);
        GfxCmdSetTextureParams record = {};
        record.texture = texture;
        record.dimension = int32_t(dim);
        record.filter = filter;
        record.wrap = wrap;
        record.anisoLevel = anisoLevel;
        record.hasMipMaps = hasMipMaps ? 1 : 0;
        Write(record);
        Submit();
    }
    else
        m_RealDevice->SetTextureParams(texture, dim, filter, wrap, anisoLevel, hasMipMaps);
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    // The direct path hands over the block unchanged. The rest flattens it into entries and one
    // shared float array, so the stream holds no pointer into the caller's block.
    if (!m_Serialize)
    {
        m_RealDevice->SetMaterialProperties(block);
        return;
    }
    const int32_t count = EngineGetMaterialPropertyCount(block);
    std::vector<GfxCmdMaterialProperty> entries;
    std::vector<float> words;
    for (int32_t i = 0; i < count; ++i)
    {
        MaterialBlockProperty property;
        // A property that cannot be read is left out, which is why the header below sends
        // entries.size() and not the block's own count.
        if (!EngineGetMaterialProperty(block, i, &property))
            continue;
        GfxCmdMaterialProperty entry = {};
        entry.nameID = property.nameID;
        if (property.isTexture)
        {
            // Zero rows marks a texture entry, and value then holds the texture ID. With one or
            // more rows, value is instead an index into the float array.
            entry.rows = 0;
            entry.value = int32_t(property.texture);
            entry.dimension = property.textureDimension;
        }
        else
        {
            entry.rows = property.rows;
            // The index is taken before this property's floats are appended, so it names its first
            // word. A one-row property followed by a four-row one gets indices 0 and 4, and the
            // array ends at 20 floats. A null value pointer still adds its zeros, which keeps the
            // later indices right.
            entry.value = int32_t(words.size());
            for (int32_t w = 0; w < 4 * property.rows; ++w)
                words.push_back(property.value ? property.value[w] : 0.0f);
        }
        entries.push_back(entry);
    }
    WriteCode(kGfxCmd_SetMaterialProperties);
    // Both counts go first, because the reader cannot tell from the stream alone how many entries
    // and how many floats follow.
    Write(GfxCmdSetMaterialProperties{int32_t(entries.size()), int32_t(words.size())});
    for (const GfxCmdMaterialProperty& entry : entries)
        Write(entry);
    if (!words.empty())
        std::memcpy(m_CurrentStream->GetWritePointer(uint32_t(words.size() * 4)), words.data(), words.size() * 4);
}

// Returns a finished program, so unlike the other create calls here it blocks until the worker has
// run. The direct branch is taken when there is no worker thread or when m_OwnershipNesting is
// above zero, and the base class answers if there is no real device either.
GpuProgram* GfxDeviceClient::CreateGpuProgram(const std::string& source, GpuProgramParameters& outParams)
{
    if (!m_Threaded || m_OwnershipNesting > 0)
        return m_RealDevice ? m_RealDevice->CreateGpuProgram(source, outParams)
                            : GfxDevice::CreateGpuProgram(source, outParams);
    // Always through the ring, even while a list is recorded: the program is needed now.
    GpuProgram* result = nullptr;
    ThreadedStreamBuffer& ring = *m_Contexts[0].stream;
    ring.WriteValueType(int32_t(kGfxCmd_CreateGpuProgram));
    // The command holds addresses of the caller's string, its parameter object and a local
    // variable. That is only valid because this function does not return before the worker has
    // used them.
    ring.WriteValueType(GfxCmdCreateGpuProgram{source.c_str(), &outParams, &result});
    // The submit has to come before the wait: the worker must be given the command before waiting
    // for it can bring a result.
    ring.SubmitWrites();
    WaitForWorker();
    return result;
}

// Works in two passes: the first records the active stages and fills the header with programs,
// parameter lists and value sizes; the second evaluates each list against its sheet, into the
// stream or into local buffers. The sheets are read during this call and are not kept in the
// command.
void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                                           const ShaderLab::PropertySheet* const props[kShaderTypeCount])
{
    RecordingContext& context = *m_CurrentContext;
    // Cleared first, so that a stage bound by an earlier call does not still count as active when
    // this call leaves it empty. IsShaderActive reads the same array.
    std::memset(context.activeKinds, 0, sizeof(context.activeKinds));
    context.hasShaderState = true;
    GfxCmdSetShaders header = {};
    GpuProgramParameters* lists[kShaderTypeCount] = {};
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        GpuProgram* program = programs[kind];
        if (!program)
            continue;
        GpuProgramParameters* params = EngineGetProgramParameters(program);
        // A program normally sits in the slot of its own kind. A GLSL program has a kind of its
        // own that does not equal its slot, and it marks the vertex and fragment stages together.
        if (program->GetKind() == kind)
            context.activeKinds[kind] = 1;
        else if (program->GetKind() == kGpuProgramKindGLSL)
            MarkGlslStages(context.activeKinds);
        // A program whose parameter list nobody knows cannot be given its values: left unbound.
        if (!params)
            continue;
        lists[kind] = params;
        // Finalizing comes before GetValuesSize, because the size goes into the header and sets
        // how many bytes are reserved for the values; both must describe the finished list.
        if (params->GetState() != GpuProgramParameters::kFinalized)
            params->Finalize();
        header.params[kind] = params;
        header.programs[kind] = program;
        header.paramsBufferSize[kind] = params->GetValuesSize();
    }
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetShadersMainThread);
        Write(header);
        // Value blocks follow the header in stage order, and a stage of size zero has no block.
        // The sizes in the header are all a reader has to find where each block ends. A size above
        // zero also implies that lists[kind] was set, so the call below never goes through a null
        // list.
        for (int kind = 0; kind < kShaderTypeCount; ++kind)
        {
            const int32_t size = header.paramsBufferSize[kind];
            if (size <= 0)
                continue;
            const uint32_t start = RecordOffset();
            auto* out = static_cast<uint8_t*>(m_CurrentStream->GetWritePointer(uint32_t(size)));
            bool missing = false;
            PatchTable* patches = RecordingPatches();
            // The array lengths before PrepareValues separate the entries this stage adds from
            // those of earlier commands, whose offsets already refer to the stream and must not be
            // shifted again. The order here has to match the arrays table below.
            const size_t before[5] = {patches ? patches->floats.size() : 0, patches ? patches->vectors.size() : 0,
                                      patches ? patches->matrices.size() : 0, patches ? patches->buffers.size() : 0,
                                      patches ? patches->texEnvs.size() : 0};
            lists[kind]->PrepareValues(nullptr, props ? props[kind] : nullptr, out, out, patches, &missing);
            if (patches)
            {
                // The values' offsets become the stream's, where playback patches them.
                std::vector<PatchEntry>* arrays[5] = {&patches->floats, &patches->vectors, &patches->matrices,
                                                      &patches->buffers, &patches->texEnvs};
                for (int a = 0; a < 5; ++a)
                    for (size_t e = before[a]; e < arrays[a]->size(); ++e)
                        (*arrays[a])[e].offset += start;
            }
            // A value that was missing matters only to a recording: the list is marked invalid.
            // When the command goes straight to the worker, the flag is ignored and the values are
            // used as prepared.
            if (missing && m_RecordingDepth > 0)
                MarkInvalid();
        }
        return;
    }
    // A device that is not threadable receives the caller's arrays untouched, including programs
    // whose parameter list is null and which the header leaves out.
    if (!m_RealDevice->IsThreadable())
    {
        m_RealDevice->SetShadersMainThread(programs, props);
        return;
    }
    const uint8_t* buffers[kShaderTypeCount] = {};
    // The storage vectors own the value bytes and must live until the device call at the end,
    // since buffers only points into them. No patch table is passed, as nothing is recorded on
    // this path.
    std::vector<uint8_t> storage[kShaderTypeCount];
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        const int32_t size = header.paramsBufferSize[kind];
        if (size <= 0)
            continue;
        storage[kind].resize(size_t(size));
        lists[kind]->PrepareValues(nullptr, props ? props[kind] : nullptr, storage[kind].data(), nullptr, nullptr,
                                   nullptr);
        buffers[kind] = storage[kind].data();
    }
    static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersThreadable(header.programs, header.params, buffers);
}

// Takes values that were already evaluated, so no sheet is needed and nothing is patched. The
// active stages are worked out again as in SetShadersMainThread, so IsShaderActive gives the same
// kind of answer after either call.
void GfxDeviceClient::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                           const GpuProgramParameters* const params[kShaderTypeCount],
                                           const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    RecordingContext& context = *m_CurrentContext;
    std::memset(context.activeKinds, 0, sizeof(context.activeKinds));
    context.hasShaderState = true;
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        if (!programs[kind])
            continue;
        if (programs[kind]->GetKind() == kind)
            context.activeKinds[kind] = 1;
        else if (programs[kind]->GetKind() == kGpuProgramKindGLSL)
            MarkGlslStages(context.activeKinds);
    }
    if (!m_Serialize)
    {
        if (m_RealDevice->IsThreadable())
            static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersThreadable(programs, params, paramsBuffer);
        return;
    }
    GfxCmdSetShaders header = {};
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        header.params[kind] = params[kind];
        header.programs[kind] = programs[kind];
        // The size is zero unless both the list and its buffer are present, so the copy below
        // never reads from a null buffer and the header never promises bytes that do not follow.
        header.paramsBufferSize[kind] = params[kind] && paramsBuffer[kind] ? params[kind]->GetValuesSize() : 0;
    }
    // Uses the same command code and layout as SetShadersMainThread: the header, then the values
    // in stage order. A change to either writer must be made in both.
    WriteCode(kGfxCmd_SetShadersMainThread);
    Write(header);
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
        if (header.paramsBufferSize[kind] > 0)
            std::memcpy(m_CurrentStream->GetWritePointer(uint32_t(header.paramsBufferSize[kind])), paramsBuffer[kind],
                        size_t(header.paramsBufferSize[kind]));
}

// Answers from the current context's own record, without asking the device, so it reflects the
// last shader call made through this client even if the worker has not run it. A stage outside the
// range is reported as inactive.
bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    return stage >= 0 && stage < kShaderTypeCount && m_CurrentContext->activeKinds[stage] != 0;
}

void GfxDeviceClient::DestroySubProgram(ShaderLab::SubProgram* subprogram)
{
    if (m_Serialize)
    {
        // A destroy cannot be repeated on the same object, so a list being recorded is marked
        // invalid, as it is for combiner creation.
        MarkInvalid();
        WriteCode(kGfxCmd_DestroySubProgram);
        WritePointer(subprogram);
    }
    else
        m_RealDevice->DestroySubProgram(subprogram);
}

// ---- buffers ----

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    // The caller gets a proxy at once. When serializing, realBuffer is not filled here, so the
    // commands name the buffer by its proxy and only the direct paths go through realBuffer. The
    // proxy stays linked until DeleteIndexBuffer unlinks it.
    ThreadedIndexBuffer* proxy = NewThreadedIndexBuffer();
    LinkIndexBuffer(proxy);
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_CreateIndexBuffer);
        WritePointer(proxy);
        Submit();
    }
    else
        proxy->realBuffer = m_RealDevice->CreateIndexBuffer();
    return proxy;
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    ThreadedVertexBuffer* proxy = NewThreadedVertexBuffer();
    LinkVertexBuffer(proxy);
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_CreateVertexBuffer);
        WritePointer(proxy);
        Submit();
    }
    else
        proxy->realBuffer = m_RealDevice->CreateVertexBuffer();
    return proxy;
}

void GfxDeviceClient::UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                        const void* data)
{
    auto* proxy = static_cast<ThreadedIndexBuffer*>(buffer);
    // Usage, kind and size are kept on the proxy in both modes, so the client knows them without
    // asking the worker. OpenStaging relies on the size when a write asks for the whole buffer.
    proxy->usageMode = usageMode;
    proxy->kind = kind;
    proxy->size = size;
    if (!m_Serialize)
    {
        m_RealDevice->UpdateIndexBuffer(proxy->realBuffer, usageMode, kind, size, data);
        return;
    }
    WriteCode(kGfxCmd_UpdateIndexBuffer);
    // The last field tells the reader whether bulk data follows. With null data the command
    // carries the new size and mode only, and a reader that expected bytes would run into the next
    // command.
    Write(GfxCmdUpdateBuffer{proxy, usageMode, kind, size, 0u, data ? 1 : 0});
    if (data)
        WriteBulkData(data, size, false);
}

void GfxDeviceClient::UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                         const void* data)
{
    auto* proxy = static_cast<ThreadedVertexBuffer*>(buffer);
    // Same bookkeeping as for index buffers. It has to be current before BeginWriteVertices is
    // called with offset and size zero, or the staging block would get the old size.
    proxy->usageMode = usageMode;
    proxy->kind = kind;
    proxy->size = size;
    if (!m_Serialize)
    {
        m_RealDevice->UpdateVertexBuffer(proxy->realBuffer, usageMode, kind, size, data);
        return;
    }
    WriteCode(kGfxCmd_UpdateVertexBuffer);
    Write(GfxCmdUpdateBuffer{proxy, usageMode, kind, size, 0u, data ? 1 : 0});
    if (data)
        WriteBulkData(data, size, false);
}

namespace
{
// Gives the caller client memory to write into, which the matching end call copies into the
// stream. Nothing is read back from the buffer, so the caller must fill every byte it then reports
// as written.
template <typename Proxy> void* OpenStaging(Proxy* proxy, uint32_t offset, uint32_t size)
{
    // Offset and size both zero mean the whole buffer. For a 4096-byte proxy, (0, 0) stages 4096
    // bytes, while (256, 0) keeps size 0 and the end call then accepts only zero bytes.
    if (offset == 0 && size == 0)
        size = proxy->size;
    // One open write per proxy; a second begin drops the first's block.
    if (proxy->stagingData)
        ORVEX_FREE(kMemGfxDevice, proxy->stagingData);
    // At least one byte is requested, so an empty write does not depend on what the allocator does
    // for zero. stagingSize below keeps the true size, which is what the end call checks against.
    proxy->stagingData = ORVEX_MALLOC_ALIGNED(kMemGfxDevice, size > 0 ? size : 1, 32);
    proxy->stagingOffset = offset;
    proxy->stagingSize = size;
    return proxy->stagingData;
}

// May be called with no write open: it then only resets the fields. Clearing the pointer keeps a
// later begin, end or delete from using or freeing the block again.
template <typename Proxy> void CloseStaging(Proxy* proxy)
{
    if (proxy->stagingData)
        ORVEX_FREE(kMemGfxDevice, proxy->stagingData);
    proxy->stagingData = nullptr;
    proxy->stagingOffset = 0;
    proxy->stagingSize = 0;
}
} // namespace

// The pointer comes from the real device or from a staging block, depending on the mode, so the
// matching EndWriteIndices must run in the same mode. It is valid only until that call.
void* GfxDeviceClient::BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t size)
{
    auto* proxy = static_cast<ThreadedIndexBuffer*>(buffer);
    if (!m_Serialize)
        return m_RealDevice->BeginWriteIndices(proxy->realBuffer, offset, size);
    return OpenStaging(proxy, offset, size);
}

void GfxDeviceClient::EndWriteIndices(IndexBuffer* buffer, uint32_t bytesWritten)
{
    auto* proxy = static_cast<ThreadedIndexBuffer*>(buffer);
    if (!m_Serialize)
    {
        m_RealDevice->EndWriteIndices(proxy->realBuffer, bytesWritten);
        return;
    }
    // The length comes from the caller; past the staging block the copy below would read freed or
    // foreign memory, so such a write is refused as the worker refuses one past the buffer.
    if (bytesWritten > proxy->stagingSize)
    {
        ErrorString("Illegal offset/size in BeginWriteIndices()");
        CloseStaging(proxy);
        return;
    }
    // A write of zero bytes, or an end without a begin, sends no command and just closes the
    // staging state.
    if (bytesWritten > 0 && proxy->stagingData)
    {
        WriteCode(kGfxCmd_EndWriteIndices);
        Write(GfxCmdEndWriteBuffer{proxy, proxy->stagingOffset, bytesWritten});
        // The bytes go into the stream before CloseStaging frees the block; the other order would
        // read freed memory. The offset comes from the begin call, since the caller passes only a
        // length here.
        WriteBulkData(proxy->stagingData, bytesWritten, false);
    }
    CloseStaging(proxy);
}

void* GfxDeviceClient::BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t size)
{
    auto* proxy = static_cast<ThreadedVertexBuffer*>(buffer);
    if (!m_Serialize)
        return m_RealDevice->BeginWriteVertices(proxy->realBuffer, offset, size);
    return OpenStaging(proxy, offset, size);
}

void GfxDeviceClient::EndWriteVertices(VertexBuffer* buffer, uint32_t bytesWritten)
{
    auto* proxy = static_cast<ThreadedVertexBuffer*>(buffer);
    if (!m_Serialize)
    {
        m_RealDevice->EndWriteVertices(proxy->realBuffer, bytesWritten);
        return;
    }
    // The length comes from the caller; past the staging block the copy below would read freed or
    // foreign memory, so such a write is refused as the worker refuses one past the buffer.
    if (bytesWritten > proxy->stagingSize)
    {
        ErrorString("Illegal offset/size in BeginWriteVertices()");
        CloseStaging(proxy);
        return;
    }
    if (bytesWritten > 0 && proxy->stagingData)
    {
        WriteCode(kGfxCmd_EndWriteVertices);
        // If fewer bytes were written than staged, only those are sent: a block opened at offset
        // 512 for 1024 bytes and ended with 100 updates bytes 512 to 611.
        Write(GfxCmdEndWriteBuffer{proxy, proxy->stagingOffset, bytesWritten});
        WriteBulkData(proxy->stagingData, bytesWritten, false);
    }
    CloseStaging(proxy);
}

void GfxDeviceClient::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (!buffer)
        return;
    auto* proxy = static_cast<ThreadedIndexBuffer*>(buffer);
    UnlinkIndexBuffer(proxy);
    // A write may still be open when the buffer is deleted, so its staging block is released here;
    // it is client memory and the delete command says nothing of it.
    CloseStaging(proxy);
    // Earlier commands may still name the proxy, so it is not freed here but handed over with the
    // delete command. After the submit it must not be touched on this side.
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_DeleteIndexBuffer);
        WritePointer(proxy);
        Submit();
        return;
    }
    if (proxy->realBuffer)
        m_RealDevice->DeleteIndexBuffer(proxy->realBuffer);
    DeleteThreadedIndexBuffer(proxy);
}

void GfxDeviceClient::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    auto* proxy = static_cast<ThreadedVertexBuffer*>(buffer);
    // Unlinking comes first in both modes, so the client's list never holds a proxy that has been
    // freed or handed to the worker.
    UnlinkVertexBuffer(proxy);
    CloseStaging(proxy);
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_DeleteVertexBuffer);
        WritePointer(proxy);
        Submit();
        return;
    }
    if (proxy->realBuffer)
        m_RealDevice->DeleteVertexBuffer(proxy->realBuffer);
    DeleteThreadedVertexBuffer(proxy);
}

// The cache finds the proxy for a layout, and the created flag ensures that the real declaration
// is requested only once for that proxy. A null from the cache is passed on.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    auto* proxy = static_cast<ThreadedVertexDeclaration*>(m_DeclarationCache->GetVertexDeclaration(layout));
    if (!proxy || proxy->created)
        return proxy;
    if (Threads())
    {
        WriteCode(kGfxCmd_GetVertexDeclaration);
        GfxCmdGetVertexDeclaration record;
        record.declaration = proxy;
        record.layout = layout;
        Write(record);
        Submit();
    }
    else
        proxy->realDeclaration = m_RealDevice->GetVertexDeclaration(layout);
    // Means that the declaration has been requested, not that realDeclaration is filled: on the
    // threaded path the worker may not have run the command yet. Later commands can still use the
    // proxy, as they come after the request.
    proxy->created = 1;
    return proxy;
}

void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                                  const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                  const VertexChannelBindings& channels)
{
    // Runs in both modes and before the draw is issued, so that the active targets are marked as
    // drawn to even when the draw itself is only queued.
    BeforeDrawCall();
    if (!Threads())
    {
        // The real device knows nothing of proxies, so the streams are rebuilt with the real
        // buffers and the same strides. With no streams the array is empty.
        std::vector<VertexStream> real(size_t(streamCount > 0 ? streamCount : 0));
        for (int32_t i = 0; i < streamCount; ++i)
            real[size_t(i)] = VertexStream{RealOf(streams[i].buffer), streams[i].stride};
        m_RealDevice->DrawBuffers(RealOf(indexBuffer), real.data(), streamCount, ranges, rangeCount,
                                  RealOf(declaration), channels);
        return;
    }
    WriteCode(kGfxCmd_DrawBuffers);
    GfxCmdDrawBuffers record;
    // The threaded record keeps the proxies, because the real buffers may not exist yet when the
    // draw is written.
    record.indexBuffer = indexBuffer;
    record.streamCount = streamCount;
    record.rangeCount = rangeCount;
    record.declaration = declaration;
    record.channels = channels;
    Write(record);
    // Streams come first and ranges after them, both sized by the counts in the record. The
    // elements are copied into the stream, so the caller's two arrays are free to go when this
    // returns.
    for (int32_t i = 0; i < streamCount; ++i)
        Write(GfxCmdVertexStream{streams[i].buffer, streams[i].stride});
    for (int32_t i = 0; i < rangeCount; ++i)
        Write(ranges[i]);
    Submit();
}

// ---- deferred work, batching and skinning ----

void GfxDeviceClient::ExecuteAsync(AsyncCommandFunction function, AsyncCommandArgs** args, int32_t count)
{
    if (!Threads())
    {
        m_RealDevice->ExecuteAsyncOnRealBuffers(function, args, count, &RealVertexBufferOf);
        return;
    }
    WriteCode(kGfxCmd_ExecuteAsync);
    Write(GfxCmdExecuteAsync{function, count});
    // Only the addresses of the argument blocks are written, not their contents. The args array
    // may go after the call, but each block has to stay valid until the worker has run the
    // function.
    for (int32_t i = 0; i < count; ++i)
        WritePointer(args[i]);
    Submit();
}

void GfxDeviceClient::ReleaseAsyncCommand(int32_t handle)
{
    if (!Threads())
    {
        if (m_RealDevice)
            m_RealDevice->ReleaseAsyncCommand(handle);
        return;
    }
    WriteCode(kGfxCmd_ReleaseAsyncCommand);
    // Only the low 24 bits are queued, so a handle of 0x05000012 is sent as 0x12. The direct path
    // passes the handle whole.
    Write(int32_t(handle & 0xFFFFFF));
}

void GfxDeviceClient::FlushAsyncCommands()
{
    // Without a real device there is nothing to flush, so no command is written even when a worker
    // is in use.
    if (!Threads() || !m_RealDevice)
    {
        if (m_RealDevice)
            m_RealDevice->FlushAsyncCommands();
        return;
    }
    WriteCode(kGfxCmd_FlushAsyncCommands);
    Submit();
}

void GfxDeviceClient::AddStaticBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls)
{
    if (!Threads())
    {
        m_RealDevice->AddStaticBatchStats(primitives, vertices, drawCalls);
        return;
    }
    WriteCode(kGfxCmd_AddStaticBatchStats);
    Write(GfxCmdStats{primitives, vertices, drawCalls});
    Submit();
}

// On the threaded path the return value carries no news of the worker's success. A caller that
// gets true goes on to send its meshes and EndDynamicBatching as if the chunk had been granted.
bool GfxDeviceClient::BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelMask,
                                           uint32_t stride, VertexDeclaration* declaration, uint32_t maxVertices,
                                           uint32_t maxIndices, GfxPrimitiveType topology)
{
    if (!Threads())
        return m_RealDevice->BeginDynamicBatching(channels, channelMask, stride, RealOf(declaration), maxVertices,
                                                  maxIndices, topology);
    WriteCode(kGfxCmd_BeginDynamicBatching);
    GfxCmdBeginDynamicBatching record;
    record.channels = channels;
    record.channelMask = channelMask;
    record.stride = stride;
    record.declaration = declaration;
    record.maxVertices = maxVertices;
    record.maxIndices = maxIndices;
    record.topology = int32_t(topology);
    Write(record);
    // The worker's chunk is granted or not there; the client cannot know, so it assumes a grant.
    return true;
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& transform, const void* vertexData, int32_t firstVertex,
                                       int32_t vertexCount, const uint16_t* indices, int32_t indexCount,
                                       uint32_t transformFlags)
{
    if (!Threads())
    {
        m_RealDevice->DynamicBatchMesh(transform, vertexData, firstVertex, vertexCount, indices, indexCount,
                                       transformFlags);
        return;
    }
    WriteCode(kGfxCmd_DynamicBatchMesh);
    GfxCmdDynamicBatchMesh record = {};
    record.transform = transform;
    // vertexData must point to a BatchVertexData, which is copied by value into the record. Null
    // leaves the zeroed mesh in place.
    if (vertexData)
        record.mesh = *static_cast<const BatchVertexData*>(vertexData);
    record.firstVertex = firstVertex;
    record.vertexCount = vertexCount;
    // The indices travel as an address, so the array must stay valid and unchanged until the
    // worker has batched the mesh.
    record.indices = indices;
    record.indexCount = indexCount;
    record.transformFlags = transformFlags;
    Write(record);
    Submit();
}

void GfxDeviceClient::EndDynamicBatching(uint32_t transformType)
{
    if (!Threads())
    {
        m_RealDevice->EndDynamicBatching(transformType);
        return;
    }
    // The client's copy of the world matrix is reset to identity and its dirty bit set when a
    // batch ends. Both happen only on the threaded path, since the direct path leaves the client's
    // matrix state alone.
    m_World.SetIdentity();
    m_DirtyMatrices |= 1;
    WriteCode(kGfxCmd_EndDynamicBatching);
    Write(transformType);
    Submit();
}

void GfxDeviceClient::DynamicBatchItems(const void* const items[], int32_t itemKind, const void* vertexData,
                                        int32_t itemCount)
{
    if (!Threads())
    {
        m_RealDevice->DynamicBatchItems(items, itemKind, vertexData, itemCount);
        return;
    }
    // items holds itemKind slots, not itemCount: the count is the vertex data's word count.
    const int32_t slots = items != nullptr ? std::max(itemKind, 0) : 0;
    const int32_t words = vertexData != nullptr ? std::max(itemCount, 0) : 0;
    WriteCode(kGfxCmd_DynamicBatchItems);
    // The pointer count goes ahead of the pointers, and the record with the word count follows
    // them. A null items array or a negative itemKind writes a count of 0, so the reader still
    // finds the record directly after it.
    Write(slots);
    for (int32_t i = 0; i < slots; ++i)
        WritePointer(items[i]);
    Write(GfxCmdDynamicBatchItems{itemKind, words});
    // itemCount is in 4-byte words, so 6 sends 24 bytes. The vertex data is copied, while the
    // items above are passed by address and must outlive the command.
    if (words > 0)
        m_CurrentStream->WriteData(vertexData, uint32_t(words) * 4u, 4, kGfxBulkChunkSize);
}

void GfxDeviceClient::DynamicBatchRawData(const void* transformAndLayout, const void* vertexData,
                                          int32_t vertexCount, const uint16_t* indices, int32_t indexCount,
                                          uint32_t flags)
{
    if (!Threads())
    {
        m_RealDevice->DynamicBatchRawData(transformAndLayout, vertexData, vertexCount, indices, indexCount, flags);
        return;
    }
    WriteCode(kGfxCmd_DynamicBatchRawData);
    GfxCmdDynamicBatchRawData record = {};
    // The transform block is copied by value; null leaves it all zero, which is not an identity
    // transform.
    if (transformAndLayout)
        record.transform = *static_cast<const BatchRawDataTransform*>(transformAndLayout);
    // Vertex data and indices are passed as addresses with no copy. They must stay valid until the
    // worker has processed the record.
    record.vertexData = vertexData;
    record.vertexCount = vertexCount;
    record.indices = indices;
    record.indexCount = indexCount;
    record.flags = flags;
    Write(record);
    Submit();
}

void GfxDeviceClient::AddBatchingStats(int32_t primitives, int32_t vertices, int32_t drawCalls)
{
    if (!Threads())
    {
        m_RealDevice->AddBatchingStats(primitives, vertices, drawCalls);
        return;
    }
    WriteCode(kGfxCmd_AddBatchingStats);
    Write(GfxCmdStats{primitives, vertices, drawCalls});
    Submit();
}

// The command has no data: its code alone tells the worker to count one more.
void GfxDeviceClient::AddSetPassCallStat()
{
    if (!Threads())
    {
        m_RealDevice->AddSetPassCallStat();
        return;
    }
    WriteCode(kGfxCmd_AddSetPassCallStat);
}

// The release goes through the stream in order, so batch commands queued earlier that point into
// the shared data are handled before it. Releasing on the client side instead could free data
// those commands still need.
void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    if (!Threads())
    {
        m_RealDevice->ReleaseSharedMeshData(data);
        return;
    }
    WriteCode(kGfxCmd_ReleaseSharedMeshData);
    WritePointer(data);
}

void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    if (!Threads())
    {
        m_RealDevice->ReleaseSharedTextureData(data);
        return;
    }
    WriteCode(kGfxCmd_ReleaseSharedTextureData);
    WritePointer(data);
}

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    ThreadedGPUSkinPoseBuffer* proxy = NewThreadedSkinPoseBuffer();
    if (Threads())
    {
        WriteCode(kGfxCmd_CreateGPUSkinPoseBuffer);
        WritePointer(proxy);
        Submit();
    }
    else
        proxy->realBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
    return proxy;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!buffer)
        return;
    auto* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    // As with the other proxies, the threaded path hands the proxy over and does not free it,
    // since a queued SkinOnGPU may still name it.
    if (Threads())
    {
        WriteCode(kGfxCmd_DeleteGPUSkinPoseBuffer);
        WritePointer(proxy);
        Submit();
        return;
    }
    if (proxy->realBuffer)
        m_RealDevice->DeleteGPUSkinPoseBuffer(proxy->realBuffer);
    DeleteThreadedSkinPoseBuffer(proxy);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t count)
{
    auto* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    // The bone count is kept on the proxy at once, in both modes, even though the queued matrices
    // arrive later.
    proxy->boneCount = count;
    if (!Threads())
    {
        m_RealDevice->UpdateSkinPoseBuffer(proxy->realBuffer, poses, count);
        return;
    }
    WriteCode(kGfxCmd_UpdateSkinPoseBuffer);
    Write(GfxCmdUpdateSkinPoseBuffer{proxy, count});
    // The matrices are sent as bulk data, so the caller may reuse its pose array afterwards. A
    // negative count is turned into zero bytes, where a plain cast to unsigned would ask for a
    // huge block.
    WriteBulkData(poses, uint32_t(count > 0 ? count : 0) * uint32_t(sizeof(Matrix4x4f)), false);
}

void GfxDeviceClient::SkinOnGPU(const SkinSourceBuffers& source, int32_t vertexCount, GPUSkinPoseBuffer* poses,
                                VertexBuffer* destination, int32_t sourceStride, int32_t bonesPerVertex,
                                uint32_t sourceChannelMask, bool flush)
{
    // Source, skin, pose and destination buffers are all proxies here, and each is mapped to its
    // real object before the direct call. The threaded record keeps the proxies, as the real ones
    // may still be waiting to be created.
    if (!Threads())
    {
        SkinSourceBuffers real;
        real.vertexBuffer = RealOf(source.vertexBuffer);
        real.skinBuffer = RealOf(source.skinBuffer);
        m_RealDevice->SkinOnGPU(real, vertexCount, RealOf(poses), RealOf(destination), sourceStride, bonesPerVertex,
                                sourceChannelMask, flush);
        return;
    }
    WriteCode(kGfxCmd_SkinOnGPU);
    GfxCmdSkinOnGPU record = {};
    record.sourceBuffer = source.vertexBuffer;
    record.vertexCount = vertexCount;
    record.skinBuffer = source.skinBuffer;
    record.poses = poses;
    record.destination = destination;
    record.sourceStride = sourceStride;
    record.bonesPerVertex = bonesPerVertex;
    record.sourceChannelMask = sourceChannelMask;
    record.flush = flush ? 1 : 0;
    Write(record);
    Submit();
}

// ---- render surfaces ----

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                              int32_t samples, int32_t depth, TextureDimension dim,
                                                              RenderTextureFormat format, uint32_t createFlags)
{
    // The record is the surface as the client sees it. Its size and flags are kept here so that
    // later checks, such as the size comparison in SetRenderTargets, need no answer from the
    // worker. The returned handle wraps this record and never the real surface.
    auto* record = new ClientDeviceRenderSurface;
    record->textureID = texture;
    record->width = width;
    record->height = height;
    record->samples = samples;
    record->flags = createFlags;
    record->colorSurface = 1;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_CreateRenderColorSurface);
        Write(GfxCmdCreateRenderColorSurface{record, texture, width, height, samples, depth, int32_t(dim),
                                             int32_t(format), createFlags});
    }
    else
        record->internalHandle =
            m_RealDevice->CreateRenderColorSurface(texture, width, height, samples, depth, dim, format, createFlags)
                .object;
    return RenderSurfaceHandle(record);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                              int32_t samples, TextureDimension dim,
                                                              DepthBufferFormat format, uint32_t createFlags)
{
    auto* record = new ClientDeviceRenderSurface;
    record->textureID = texture;
    record->width = width;
    record->height = height;
    record->samples = samples;
    record->flags = createFlags;
    // This flag is what tells a depth record from a colour one; otherwise both kinds use the same
    // record type and the same destroy call.
    record->colorSurface = 0;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_CreateRenderDepthSurface);
        Write(GfxCmdCreateRenderDepthSurface{record, texture, width, height, samples, int32_t(dim), int32_t(format),
                                             createFlags});
    }
    else
        record->internalHandle =
            m_RealDevice->CreateRenderDepthSurface(texture, width, height, samples, dim, format, createFlags).object;
    return RenderSurfaceHandle(record);
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    ClientDeviceRenderSurface* record = ClientSurface(surface);
    // Back buffer records are not destroyed by this call; the function returns with the caller's
    // handle still set.
    if (!record || record->backBuffer)
        return;
    // The active slots are cleared before the record goes, because BeforeDrawCall and
    // SetRenderTargets write to the records in those slots and would otherwise touch one that has
    // been freed.
    for (auto*& active : m_ActiveColor)
        if (active == record)
            active = nullptr;
    if (m_ActiveDepth == record)
        m_ActiveDepth = nullptr;
    // On the queued path the record outlives this call, as the command and earlier ones carry its
    // address. On the direct path the real surface is destroyed first and the record, which holds
    // the only pointer to it here, afterwards.
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_DestroyRenderSurface);
        WritePointer(record);
    }
    else
    {
        RenderSurfaceHandle real(record->internalHandle);
        if (real.object)
            m_RealDevice->DestroyRenderSurface(real);
        delete record;
    }
    surface.Reset();
}

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
    // Must run before the active slots are overwritten, since it compares the old targets with the
    // new. A target that leaves its slot with a nonzero pendingState gets 3; one at 0 stays at 0.
    // So a surface drawn to and then unbound goes from 2 to 3, and one cleared or discarded first
    // stays at 0.
    if (m_TrackSurfaces)
    {
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            if (m_ActiveColor[i] && m_ActiveColor[i] != ClientSurface(setup.color[i]) && m_ActiveColor[i]->pendingState)
                m_ActiveColor[i]->pendingState = 3;
        if (m_ActiveDepth && m_ActiveDepth != ClientSurface(setup.depth) && m_ActiveDepth->pendingState)
            m_ActiveDepth->pendingState = 3;
    }
    // Slots past colorCount are set to null, so no stale target is left for the destroy, draw and
    // query methods to find.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < setup.colorCount ? ClientSurface(setup.color[i]) : nullptr;
    m_ActiveDepth = ClientSurface(setup.depth);
    m_ActiveColorCount = setup.colorCount;
    SetActiveCubeFace(setup.cubemapFace);

    // Only the first colour target is compared with the depth surface, and a back buffer colour is
    // exempt. A 1024x1024 colour target with a 512x512 depth surface logs the error, but the
    // targets are still set.
    const RenderSurfaceBase* color = setup.color[0];
    if (color && !color->backBuffer && setup.depth &&
        (setup.depth->width != color->width || setup.depth->height != color->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");

    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetRenderTargets);
        GfxCmdSetRenderTargets record = {};
        // The record takes client surfaces, and a null is written as null. The back buffer is
        // filled in on this side only in the direct path below.
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            record.color[i] = i < setup.colorCount ? ClientSurface(setup.color[i]) : nullptr;
        record.depth = ClientSurface(setup.depth);
        record.colorCount = setup.colorCount;
        record.mipLevel = setup.mipLevel;
        record.cubemapFace = setup.cubemapFace;
        record.flags = setup.flags;
        std::memcpy(record.colorLoadAction, setup.colorLoadAction, sizeof(record.colorLoadAction));
        std::memcpy(record.colorDiscard, setup.colorDiscard, sizeof(record.colorDiscard));
        record.depthLoadAction = setup.depthLoadAction;
        record.depthDiscard = setup.depthDiscard;
        Write(record);
        Submit();
        return;
    }
    // Works on a copy, so the caller's setup keeps its client surfaces. Within colorCount a null
    // colour becomes the real back buffer, while slots beyond it stay null; the depth surface gets
    // the same fallback.
    RenderTargetSetup real = setup;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        real.color[i] = i < setup.colorCount ? RealSurfaceOrBackBuffer(setup.color[i], true) : nullptr;
    real.depth = RealSurfaceOrBackBuffer(setup.depth, false);
    m_RealDevice->SetRenderTargets(real);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_ResolveColorSurface);
        Write(GfxCmdSurfacePair{ClientSurface(source), ClientSurface(destination)});
    }
    else
        m_RealDevice->ResolveColorSurface(RealHandle(source), RealHandle(destination));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    // Discarded contents no longer count as pending, so unbinding the surface later will not move
    // it to 3. The flag changes at once, even if the discard itself is queued.
    if (ClientDeviceRenderSurface* record = ClientSurface(surface))
        record->pendingState = 0;
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_DiscardContents);
        WritePointer(ClientSurface(surface));
    }
    else
    {
        // The real device takes a handle by reference, so it is given a local one. The caller's
        // handle keeps pointing at the client record.
        RenderSurfaceHandle real = RealHandle(surface);
        m_RealDevice->DiscardContents(real);
    }
}

// Clears the flag for the bound colour targets and the depth target only. The loop is also held to
// the array size, so a larger count cannot run past it.
void GfxDeviceClient::ClearActiveTargetsPendingFlag()
{
    for (int i = 0; i < m_ActiveColorCount && i < kMaxSupportedRenderTargets; ++i)
        if (m_ActiveColor[i])
            m_ActiveColor[i]->pendingState = 0;
    if (m_ActiveDepth)
        m_ActiveDepth->pendingState = 0;
}

void GfxDeviceClient::ClearSurfacePendingFlag(RenderSurfaceHandle surface)
{
    if (ClientDeviceRenderSurface* record = ClientSurface(surface))
        record->pendingState = 0;
}

// Marks the bound targets as drawn to with pendingState 2, which SetRenderTargets turns into 3
// when they are unbound. Without m_TrackSurfaces the state is left alone. It must run before each
// draw, as a clear or discard in between sets it back to 0.
void GfxDeviceClient::BeforeDrawCall()
{
    if (!m_TrackSurfaces)
        return;
    for (int i = 0; i < m_ActiveColorCount && i < kMaxSupportedRenderTargets; ++i)
        if (m_ActiveColor[i])
            m_ActiveColor[i]->pendingState = 2;
    if (m_ActiveDepth)
        m_ActiveDepth->pendingState = 2;
}

void GfxDeviceClient::BindSurfaceForReading(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_BindSurfaceForReading);
        Write(GfxCmdSurfacePair{ClientSurface(color), ClientSurface(depth)});
    }
    else
        m_RealDevice->BindSurfaceForReading(RealHandle(color), RealHandle(depth));
}

// Answers from the client's own slots, so it shows the last SetRenderTargets call even when the
// worker has not reached it. An index past the active count but inside the array gives an empty
// handle, because those slots are null.
RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int32_t index)
{
    if (index < 0 || index >= kMaxSupportedRenderTargets)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_ActiveColor[index]);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface() { return RenderSurfaceHandle(m_ActiveDepth); }
int32_t GfxDeviceClient::GetActiveRenderTargetCount() { return m_ActiveColorCount; }

// Asks the real device directly, even when commands are otherwise queued, as the answer is needed
// now. The base class answers while there is no real device.
bool GfxDeviceClient::SupportsRenderTextureSize(int32_t width, int32_t height) const
{
    return m_RealDevice ? m_RealDevice->SupportsRenderTextureSize(width, height)
                        : GfxDevice::SupportsRenderTextureSize(width, height);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, int32_t flags, int32_t mask)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_SetSurfaceFlags);
        Write(GfxCmdSetSurfaceFlags{ClientSurface(surface), flags, mask});
    }
    else
        m_RealDevice->SetSurfaceFlags(RealHandle(surface), flags, mask);
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle ignored, int32_t x,
                                            int32_t y, int32_t width, int32_t height)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_GrabIntoRenderTexture);
        Write(GfxCmdGrabIntoRenderTexture{ClientSurface(color), ClientSurface(ignored), x, y, width, height});
        Submit();
    }
    else
        m_RealDevice->GrabIntoRenderTexture(RealHandle(color), RealHandle(ignored), x, y, width, height);
}

// ---- textures ----

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_RegisterNativeTexture);
        Write(GfxCmdRegisterNativeTexture{texture, nativeTexture, 0});
        Submit();
    }
    else
        m_RealDevice->RegisterNativeTexture(texture, nativeTexture);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_UnregisterNativeTexture);
        Write(texture);
        Submit();
    }
    else
        m_RealDevice->UnregisterNativeTexture(texture);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int32_t dataSize,
                                      int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags, int32_t colorSpace, int32_t usage)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags,
                                      colorSpace, usage);
        return;
    }
    // The list being recorded, if any, is marked invalid before the upload is written, as in the
    // other upload methods.
    MarkInvalid();
    WriteCode(kGfxCmd_UploadTexture2D);
    Write(GfxCmdUploadTexture2D{texture, int32_t(dim), dataSize, width, height, format, mipCount, uploadFlags,
                                colorSpace, usage});
    // The last argument follows the kGfxUploadPassPointer bit in the caller's flags. The size goes
    // out twice, as dataSize in the record and as the length of the bulk data, and the two must
    // agree.
    WriteBulkData(data, uint32_t(dataSize), (uploadFlags & kGfxUploadPassPointer) != 0);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t dataSize,
                                             int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t format, int32_t colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                             colorSpace);
        return;
    }
    MarkInvalid();
    WriteCode(kGfxCmd_UploadTextureSubData2D);
    Write(GfxCmdUploadTextureSubData2D{texture, dataSize, mipLevel, x, y, width, height, format, colorSpace});
    // This call has no upload flags, so the last argument is always false here, unlike in the full
    // 2D, cube and 3D uploads.
    WriteBulkData(data, uint32_t(dataSize), false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int32_t dataSize,
                                        int32_t faceDataSize, int32_t size, int32_t format, int32_t mipCount,
                                        uint32_t uploadFlags, int32_t colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                                        colorSpace);
        return;
    }
    MarkInvalid();
    WriteCode(kGfxCmd_UploadTextureCube);
    // Both the total size and the size of one face are sent, since the pixels arrive as a single
    // block. Six faces of 1024 bytes give a dataSize of 6144.
    Write(GfxCmdUploadTextureCube{texture, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace});
    WriteBulkData(data, uint32_t(dataSize), (uploadFlags & kGfxUploadPassPointer) != 0);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t width,
                                      int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    MarkInvalid();
    WriteCode(kGfxCmd_UploadTexture3D);
    Write(GfxCmdUploadTexture3D{texture, dataSize, width, height, depth, format, mipCount, uploadFlags});
    WriteBulkData(data, uint32_t(dataSize), (uploadFlags & kGfxUploadPassPointer) != 0);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (m_Serialize)
    {
        WriteCode(kGfxCmd_DeleteTexture);
        Write(texture);
    }
    else
        m_RealDevice->DeleteTexture(texture);
}

// ---- names ----

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (m_Serialize)
    {
        // WriteString is used below with object pointers, but a texture is known by its ID, so
        // code, ID and string are written one by one in that order.
        WriteCode(kGfxCmd_SetTextureName);
        Write(texture);
        WriteGfxString(*m_CurrentStream, name);
    }
    else
        m_RealDevice->SetTextureName(texture, name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
    if (m_Serialize)
        WriteString(kGfxCmd_SetRenderSurfaceName, surface.object, name);
    else
        m_RealDevice->SetRenderSurfaceName(RealHandle(surface), name);
}

void GfxDeviceClient::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
    if (m_Serialize)
        WriteString(kGfxCmd_SetVertexBufferName, buffer, name);
    else
        m_RealDevice->SetVertexBufferName(RealOf(buffer), name);
}

void GfxDeviceClient::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
    if (m_Serialize)
        WriteString(kGfxCmd_SetIndexBufferName, buffer, name);
    else
        m_RealDevice->SetIndexBufferName(RealOf(buffer), name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (m_Serialize)
        WriteString(kGfxCmd_SetGpuProgramName, program, name);
    else
        m_RealDevice->SetGpuProgramName(program, name);
}

// Returns a new object on each call, of the same type in both modes and built on this client
// rather than on the real device.
DynamicVBO* GfxDeviceClient::CreateDynamicVBO() { return new ThreadedDynamicVBO(*this); }
