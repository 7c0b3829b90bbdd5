/*
 * Keeps a recorded run of commands and replays it with fresh property values. Each call packs a
 * block of values from the patch table and the sheet; with a serializing client the block travels
 * in the stream behind the list's pointer, otherwise it is patched into the recorded bytes and the
 * worker is told to run them. Packing and unpacking walk the table in the same order, which is all
 * that ties a value to its place. After either path the client's mirror of fog, shader kinds and
 * stencil reference takes the state the list leaves behind.
 */
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"

#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"

#include <cstring>

namespace
{
// Picks the patches that begin in [start, end) and makes their offsets relative to start. With
// start 100 and end 140, an entry at 108 is kept as 8 and one at 140 is left out.
void CopyInRange(const std::vector<PatchEntry>& from, std::vector<PatchEntry>& to, uint32_t start, uint32_t end)
{
    for (const PatchEntry& entry : from)
    {
        if (entry.offset < start || entry.offset >= end)
            continue;
        PatchEntry rebased = entry;
        rebased.offset -= start;
        to.push_back(rebased);
    }
}

// Writes one float per entry and returns the position after the last, where the next kind begins.
// An entry with a source is read through that pointer at call time, so the source must outlive the
// list; the others are looked up by name in the sheet.
uint8_t* PutFloats(uint8_t* out, const std::vector<PatchEntry>& entries, PropertySheetPtr props)
{
    for (const PatchEntry& entry : entries)
    {
        float value = 0.0f;
        if (entry.source)
            value = *static_cast<const float*>(entry.source);
        else
        {
            int32_t source = kPropertySourceDefault;
            const float* found = EngineGetFloatValueProp(nullptr, props, entry.nameID, &source);
            // source starts as the default, so a lookup that leaves it alone counts as not found
            // and 0 goes out.
            if (found && source != kPropertySourceDefault)
                value = found[0];
        }
        std::memcpy(out, &value, kGfxPatchFloatBytes);
        out += kGfxPatchFloatBytes;
    }
    return out;
}

uint8_t* PutVectors(uint8_t* out, const std::vector<PatchEntry>& entries, PropertySheetPtr props)
{
    for (const PatchEntry& entry : entries)
    {
        float value[4] = {0, 0, 0, 0};
        if (entry.source)
            std::memcpy(value, entry.source, sizeof(value));
        else
        {
            int32_t source = kPropertySourceDefault;
            const float* found = EngineGetVectorValueProp(nullptr, props, entry.nameID, &source);
            if (found && source != kPropertySourceDefault)
                std::memcpy(value, found, sizeof(value));
        }
        std::memcpy(out, value, kGfxPatchVectorBytes);
        out += kGfxPatchVectorBytes;
    }
    return out;
}

uint8_t* PutMatrices(uint8_t* out, const std::vector<PatchEntry>& entries, PropertySheetPtr props)
{
    for (const PatchEntry& entry : entries)
    {
        // Without a source or a value in the sheet the identity goes out, not zeros as for floats
        // and vectors.
        Matrix4x4f value;
        value.SetIdentity();
        if (entry.source)
            std::memcpy(&value, entry.source, sizeof(value));
        else
        {
            int32_t source = kPropertySourceDefault;
            const Matrix4x4f* found = EngineGetMatrixValueProp(nullptr, props, entry.nameID, &source);
            if (found && source != kPropertySourceDefault)
                value = *found;
        }
        std::memcpy(out, &value, kGfxPatchMatrixBytes);
        out += kGfxPatchMatrixBytes;
    }
    return out;
}

uint8_t* PutTexEnvs(uint8_t* out, const std::vector<PatchEntry>& entries, PropertySheetPtr props)
{
    for (const PatchEntry& entry : entries)
    {
        // The stage resolved again against the call's sheet, so a texture changed since
        // recording is used.
        TexEnvBindingData binding;
        if (entry.source)
        {
            FixedFunctionStageValues resolved;
            EngineResolveFixedFunctionStage(static_cast<const FixedFunctionStageBinding*>(entry.source), props,
                                            &resolved);
            binding.textureID = resolved.texture;
            binding.mipBias = resolved.mipBias;
            // Only the low four bits of the dimension are kept: 0x12 becomes 2.
            binding.dimension = uint8_t(resolved.dimension & 0x0F);
        }
        std::memcpy(out, &binding, kGfxPatchTexEnvBytes);
        out += kGfxPatchTexEnvBytes;
    }
    return out;
}

uint8_t* PutBuffers(uint8_t* out, const std::vector<PatchEntry>& entries, PropertySheetPtr props)
{
    for (const PatchEntry& entry : entries)
    {
        intptr_t value = 0;
        if (entry.source)
            value = *static_cast<const intptr_t*>(entry.source);
        else
        {
            int32_t source = kPropertySourceDefault;
            const intptr_t* found = EngineGetBufferValueProp(nullptr, props, entry.nameID, &source);
            if (found && source != kPropertySourceDefault)
                value = *found;
        }
        std::memcpy(out, &value, kGfxPatchBufferBytes);
        out += kGfxPatchBufferBytes;
    }
    return out;
}

// Steps through the values by bytes but writes only the first copied of them at each offset, and
// returns where the next kind begins.
const uint8_t* Apply(const uint8_t* values, const std::vector<PatchEntry>& entries, uint32_t bytes, uint32_t copied,
                     uint8_t* data)
{
    for (const PatchEntry& entry : entries)
    {
        std::memcpy(data + entry.offset, values, copied);
        values += bytes;
    }
    return values;
}
} // namespace

// The bytes and patches are copied, so the recorder's buffers can go afterwards. The called lists
// are taken without AddRef, as their references pass to this list and end in the destructor.
ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient* client, const Recorded& recorded)
    : m_Client(client),
      m_Data(static_cast<const uint8_t*>(recorded.data), static_cast<const uint8_t*>(recorded.data) + recorded.size),
      m_HasShaderState(recorded.hasShaderState), m_StencilRef(recorded.stencilRef),
      m_CalledLists(recorded.calledLists)
{
    if (recorded.patches)
        m_Patches = *recorded.patches;
    std::memcpy(m_ActiveKinds, recorded.activeKinds, sizeof(m_ActiveKinds));
    m_FogState = recorded.fogPosition;
    // A fog record that lies whole within the bytes gets its own copy with its patches, so the
    // client can work out the fog without touching m_Data, which the worker may be playing.
    if (recorded.fogPosition >= 0 && uint32_t(recorded.fogPosition) + sizeof(GfxFogParams) <= recorded.size)
    {
        const uint32_t start = uint32_t(recorded.fogPosition);
        const uint32_t end = start + uint32_t(sizeof(GfxFogParams));
        m_FogBlock.assign(m_Data.begin() + start, m_Data.begin() + end);
        CopyInRange(m_Patches.floats, m_FogPatches.floats, start, end);
        CopyInRange(m_Patches.vectors, m_FogPatches.vectors, start, end);
        CopyInRange(m_Patches.matrices, m_FogPatches.matrices, start, end);
        CopyInRange(m_Patches.buffers, m_FogPatches.buffers, start, end);
        m_FogState = 0;
    }
    else if (recorded.fogPosition >= 0)
        m_FogState = -1;
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (GfxDisplayList* list : m_CalledLists)
        list->Release(kLabel);
}

void ThreadedDisplayList::ComputePatchValues(const PatchTable& table, const ShaderLab::PropertySheet* props,
                                             uint8_t* out)
{
    out = PutFloats(out, table.floats, props);
    out = PutVectors(out, table.vectors, props);
    out = PutMatrices(out, table.matrices, props);
    out = PutTexEnvs(out, table.texEnvs, props);
    PutBuffers(out, table.buffers, props);
}

// The order of kinds must match ComputePatchValues: with one float and one vector, the vector is
// read kGfxPatchFloatBytes into the values.
void ThreadedDisplayList::ApplyPatchValues(const PatchTable& table, const uint8_t* values, uint8_t* data)
{
    values = Apply(values, table.floats, kGfxPatchFloatBytes, kGfxPatchFloatBytes, data);
    values = Apply(values, table.vectors, kGfxPatchVectorBytes, kGfxPatchVectorBytes, data);
    values = Apply(values, table.matrices, kGfxPatchMatrixBytes, kGfxPatchMatrixBytes, data);
    values = Apply(values, table.texEnvs, kGfxPatchTexEnvBytes, kGfxPatchTexEnvCopiedBytes, data);
    Apply(values, table.buffers, kGfxPatchBufferBytes, kGfxPatchBufferBytes, data);
}

void ThreadedDisplayList::Call(const ShaderLab::PropertySheet* props)
{
    if (!m_Client)
        return;
    const uint32_t size = GfxPatchValuesSize(m_Patches);
    if (m_Client->IsSerializing())
    {
        // The reference is taken before the pointer enters the stream, or the worker could meet a
        // list its owner has already let go.
        AddRef();
        if (m_Client->GetRecordingDepth() > 0)
        {
            // The list being recorded keeps this one alive; each playback takes its own
            // reference on the worker.
            m_Client->GetCurrentContext().calledLists.push_back(this);
        }
        // Otherwise the worker's end-of-list command drops this reference.
        ThreadedStreamBuffer& stream = m_Client->GetCurrentStream();
        // The reader must take these in the order written: code, pointer, then the values, with
        // nothing after the pointer when size is 0.
        stream.WriteValueType(int32_t(kGfxCmd_DisplayList));
        stream.WriteValueType(this);
        if (size > 0)
            ComputePatchValues(m_Patches, props, static_cast<uint8_t*>(stream.GetWritePointer(size)));
        stream.SubmitWrites();
    }
    else if (GfxDeviceWorker* worker = m_Client->GetWorker())
    {
        if (size > 0)
        {
            // Every entry is written again on each call, so no patched value from the call before
            // stays in m_Data.
            std::vector<uint8_t> values(size);
            ComputePatchValues(m_Patches, props, values.data());
            ApplyPatchValues(m_Patches, values.data(), m_Data.data());
        }
        worker->RunDisplayList(this);
    }
    UpdateClientMirror(props);
}

void ThreadedDisplayList::UpdateClientMirror(const ShaderLab::PropertySheet* props)
{
    if (!m_FogBlock.empty())
    {
        const uint32_t size = GfxPatchValuesSize(m_FogPatches);
        if (size > 0)
        {
            std::vector<uint8_t> values(size);
            ComputePatchValues(m_FogPatches, props, values.data());
            ApplyPatchValues(m_FogPatches, values.data(), m_FogBlock.data());
        }
    }
    // -2 sets the mirrored fog mode to 0, while -1 leaves the mirrored fog as it was.
    if (m_FogState == -2)
        m_Client->SetMirroredFogMode(0);
    else if (m_FogState >= 0 && m_FogBlock.size() >= sizeof(GfxFogParams))
    {
        GfxFogParams fog;
        std::memcpy(&fog, m_FogBlock.data() + m_FogState, sizeof(fog));
        m_Client->SetMirroredFog(fog);
    }
    // The kinds are replaced only when the recording had shader state; the stencil reference below
    // is taken over on every call.
    if (m_HasShaderState)
        std::memcpy(m_Client->GetCurrentContext().activeKinds, m_ActiveKinds, sizeof(m_ActiveKinds));
    m_Client->SetStencilRefOnly(m_StencilRef);
}
