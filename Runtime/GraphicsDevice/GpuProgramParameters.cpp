/*
 * Collects a program's parameters and copies their current property values into one packed buffer.
 * The Add calls grow the lists and the byte count and mark the object changed; finalizing then
 * sorts the value lists and builds the index that FindParam searches. PrepareValues finalizes
 * first when needed and writes the lists in a fixed order, so a reader walking the finalized lists
 * the same way finds each value. On the way, the Record functions note in a patch table which
 * property the bytes at an offset came from.
 */
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
int32_t ParamNameID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

bool IsOrdinaryParamProperty(int32_t nameID)
{
    // The unset ID -1 and IDs from the built-in vector tag upward are not ordinary, so they stay
    // out of a shader's used-property set.
    return nameID >= 0 && uint32_t(nameID) < kFastPropertyBuiltinVectorTag;
}

void SortParamsByName(GpuProgramParameters::ValueParams& params)
{
    // The sort is stable, so parameters with the same name ID keep the order they were added in,
    // and the buffer layout stays predictable.
    std::stable_sort(params.begin(), params.end(),
                     [](const GpuProgramValueParam& a, const GpuProgramValueParam& b) { return a.nameID < b.nameID; });
}

// The values buffer has no alignment of its own: every value goes in and out by copy.
uint8_t* PutValue(uint8_t* out, const void* data, size_t size)
{
    std::memcpy(out, data, size);
    return out + size;
}

uint32_t ValueOffsetFrom(const uint8_t* at, const uint8_t* start)
{
    return static_cast<uint32_t>(at - start);
}

void AddPatchEntry(std::vector<PatchEntry>& list, int32_t nameID, const void* source, int32_t dimension, uint32_t offset)
{
    PatchEntry entry;
    entry.nameID = nameID;
    entry.source = source;
    entry.dimension = dimension;
    entry.offset = offset;
    list.push_back(entry);
}

// A value that fell back to the default is recorded with a null source, so the entry does not
// point at the fallback's storage as if a property had supplied it.
const void* PatchSourceOf(int32_t source, const void* value)
{
    return source == kPropertySourceDefault ? nullptr : value;
}
} // namespace

bool GpuProgramUsedProperties::Insert(int32_t nameID)
{
    // Binary search keeps the list sorted and free of duplicates: inserting 5 into {3, 9} lands
    // before 9, and a second 5 returns false without changing anything.
    auto at = std::lower_bound(names.begin(), names.end(), nameID);
    if (at != names.end() && *at == nameID)
        return false;
    names.insert(at, nameID);
    return true;
}

void PatchTable::Clear()
{
    floats.clear();
    vectors.clear();
    matrices.clear();
    buffers.clear();
    texEnvs.clear();
}

void RecordFloatValue(PatchTable& table, int32_t nameID, int32_t source, const float* value, uint32_t offset)
{
    if (IsPatchablePropertySource(source))
        AddPatchEntry(table.floats, nameID, PatchSourceOf(source, value), 0, offset);
}

void RecordVectorValue(PatchTable& table, int32_t nameID, int32_t source, const float* value, uint32_t offset,
                       const int32_t* componentIDs, const int32_t* componentSources)
{
    if (!componentIDs)
    {
        if (IsPatchablePropertySource(source))
            AddPatchEntry(table.vectors, nameID, PatchSourceOf(source, value), 0, offset);
        return;
    }
    // Each component may come from a different property, so each is recorded under its own name
    // and source. With offset 32 the four entries get offsets 32, 36, 40 and 44.
    for (int i = 0; i < 4; ++i)
    {
        const int32_t componentSource = componentSources ? componentSources[i] : source;
        // A null vector must stay null for all four components; adding i to it would give a bogus
        // source address.
        RecordFloatValue(table, componentIDs[i], componentSource, value ? value + i : nullptr,
                         offset + uint32_t(i * sizeof(float)));
    }
}

bool RecordTextureBinding(PatchTable* table, const ShaderLab::TexEnv* env, int32_t nameID, int32_t source,
                          int32_t dimension, TexEnvBindingData& binding, float* scaleOffset, uint32_t offset)
{
    // Reset before the early return, so a missing texture still leaves a defined binding for the
    // caller to copy out.
    binding = TexEnvBindingData();
    if (!env)
        return false;
    EngineGetTexEnvBinding(*env, &binding);
    if (scaleOffset)
        EngineGetTexEnvScaleOffset(*env, scaleOffset);
    // The entry keeps the environment itself as its source, and this point is reached only with a
    // non-null one; missing textures get no entry.
    if (table && (source == kPropertySourceSheet || source == kPropertySourceBuiltin))
        AddPatchEntry(table->texEnvs, nameID, env, dimension, offset);
    return true;
}

GpuProgramParameters::GpuProgramParameters() = default;

GpuProgramParameters::ValueParams& GpuProgramParameters::ListFor(int32_t constantBuffer)
{
    // Any negative index selects the top-level list. The returned reference points into member
    // vectors, so use it before another constant buffer is added.
    if (constantBuffer < 0)
        return m_ValueParams;
    assert(size_t(constantBuffer) < m_ConstantBuffers.size() && "constant buffer added before its parameters");
    return m_ConstantBuffers[size_t(constantBuffer)].params;
}

void GpuProgramParameters::Grow(int32_t bytes, int32_t nameID, GpuProgramUsedProperties* used)
{
    // The buffer size counts each parameter, while the used set counts an ordinary name's bytes
    // once: two programs sharing one set and both reading the same vector add 16 bytes to it, not
    // 32.
    m_ValuesSize += bytes;
    m_State = kChanged;
    if (used && IsOrdinaryParamProperty(nameID) && used->Insert(nameID))
        used->valueBytes += bytes;
}

void GpuProgramParameters::AddVectorParam(int32_t index, int32_t type, int32_t columns, const char* name,
                                          int32_t constantBuffer, GpuProgramUsedProperties* used)
{
    GpuProgramValueParam param;
    param.nameID = ParamNameID(name);
    param.index = index;
    param.type = type;
    param.rows = 1;
    // The column count later picks the lookup: 1 is fetched as a float, anything else as a vector.
    // Both take 16 bytes in the buffer.
    param.columns = static_cast<uint8_t>(columns);
    param.isMatrix = 0;
    ListFor(constantBuffer).push_back(param);
    Grow(kGpuProgramVectorValueSize, param.nameID, used);
}

void GpuProgramParameters::AddMatrixParam(int32_t index, int32_t type, const char* name, int32_t rows,
                                          int32_t columns, int32_t constantBuffer, GpuProgramUsedProperties* used)
{
    int32_t word = 0;
    if (constantBuffer >= 0)
    {
        const GpuProgramConstantBuffer& buffer = m_ConstantBuffers[size_t(constantBuffer)];
        // Packs the owning buffer's name ID into the low bits and its byte size into the upper
        // half: name ID 5 and size 64 give 0x00400005. At the top level the word stays 0.
        word = int32_t(uint32_t(buffer.nameID) | (uint32_t(buffer.size) << 16));
    }
    // The per-object matrices are the device's to upload, not gathered values.
    if (SetBuiltinObjectMatrixSlot(m_ObjectMatrixBindings, name, index, int16_t(rows), int16_t(columns), word))
    {
        // Leaving here keeps the matrix out of the value lists, the byte count and the used set,
        // so PrepareValues writes nothing for it.
        m_State = kChanged;
        return;
    }
    GpuProgramValueParam param;
    param.nameID = ParamNameID(name);
    param.index = index;
    param.type = type;
    param.rows = static_cast<uint8_t>(rows);
    param.columns = static_cast<uint8_t>(columns);
    param.isMatrix = 1;
    ListFor(constantBuffer).push_back(param);
    Grow(kGpuProgramMatrixValueSize, param.nameID, used);
}

void GpuProgramParameters::AddTextureParam(int32_t index, int32_t samplerIndex, const char* name, int32_t dimension,
                                           GpuProgramUsedProperties* used)
{
    GpuProgramTextureParam param;
    param.nameID = ParamNameID(name);
    param.index = index;
    param.samplerIndex = samplerIndex;
    param.dimension = dimension;
    m_TextureParams.push_back(param);
    Grow(kGpuProgramTextureValueSize, param.nameID, used);
}

void GpuProgramParameters::AddBufferParam(int32_t index, const char* name, GpuProgramUsedProperties* used)
{
    GpuProgramBufferParam param;
    param.nameID = ParamNameID(name);
    param.index = index;
    m_BufferParams.push_back(param);
    Grow(kGpuProgramBufferValueSize, param.nameID, used);
}

void GpuProgramParameters::AddConstantBuffer(int32_t nameID, int32_t size, int32_t bindIndex)
{
    // The new buffer adds no bytes to the values size; its parameters do that one by one as they
    // are added with its index.
    GpuProgramConstantBuffer buffer;
    buffer.nameID = nameID;
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    m_ConstantBuffers.push_back(std::move(buffer));
    m_State = kChanged;
}

void GpuProgramParameters::MakeReady()
{
    // An object still in the empty state has nothing to sort or index, so it is left alone.
    if (m_State == kChanged)
        Finalize();
}

void GpuProgramParameters::Finalize()
{
    // The index stores positions within the lists, so each list must be sorted before its entries
    // are pushed, and the whole index is rebuilt whenever a list changes.
    m_NameIndex.clear();
    SortParamsByName(m_ValueParams);
    for (size_t i = 0; i < m_ValueParams.size(); ++i)
        m_NameIndex.push_back({m_ValueParams[i].nameID, kGpuProgramTopLevel, uint16_t(i)});
    for (size_t b = 0; b < m_ConstantBuffers.size(); ++b)
    {
        ValueParams& params = m_ConstantBuffers[b].params;
        SortParamsByName(params);
        for (size_t i = 0; i < params.size(); ++i)
            m_NameIndex.push_back({params[i].nameID, uint16_t(b), uint16_t(i)});
    }
    // Top-level entries were pushed first and the sort is stable, so for a name found in several
    // lists FindParam returns the top-level one, then the one in the lowest constant buffer.
    std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(),
                     [](const GpuProgramNameIndexEntry& a, const GpuProgramNameIndexEntry& b) {
                         return a.nameID < b.nameID;
                     });
    m_State = kFinalized;
}

const GpuProgramValueParam* GpuProgramParameters::FindParam(int32_t nameID, int32_t* constantBuffer) const
{
    // Relies on the index being sorted and current, so call MakeReady after the last Add and
    // before looking anything up. The pointer returned goes stale when the lists change.
    auto at = std::lower_bound(
        m_NameIndex.begin(), m_NameIndex.end(), nameID,
        [](const GpuProgramNameIndexEntry& entry, int32_t id) { return entry.nameID < id; });
    if (at == m_NameIndex.end() || at->nameID != nameID)
        return nullptr;
    if (constantBuffer)
        *constantBuffer = at->constantBuffer == kGpuProgramTopLevel ? -1 : int32_t(at->constantBuffer);
    const ValueParams& list = at->constantBuffer == kGpuProgramTopLevel
                                  ? m_ValueParams
                                  : m_ConstantBuffers[at->constantBuffer].params;
    return &list[at->position];
}

const GpuProgramTextureParam* GpuProgramParameters::FindTextureParam(int32_t nameID, int32_t dimension) const
{
    // Textures are neither sorted nor indexed, hence the linear search; the dimension is compared
    // too, because one name may be bound with different dimensions.
    for (const GpuProgramTextureParam& param : m_TextureParams)
        if (param.nameID == nameID && param.dimension == dimension)
            return &param;
    return nullptr;
}

namespace
{
uint8_t* PrepareParamValueList(const GpuProgramParameters::ValueParams& params, PropertyBlockPtr block,
                          PropertySheetPtr sheet, uint8_t* out, const uint8_t* start, PatchTable* patches)
{
    for (const GpuProgramValueParam& param : params)
    {
        int32_t source = kPropertySourceDefault;
        if (param.isMatrix || param.arraySize > 1)
        {
            const Matrix4x4f* value = EngineGetMatrixValueProp(block, sheet, param.nameID, &source);
            const int32_t words = 16;
            out = PutValue(out, &words, sizeof(words));
            // The offset is taken after the count word, so a patch rewrites just the floats. For a
            // matrix at the buffer's start the word fills bytes 0 to 3, the entry says 4, and the
            // next value begins at 68.
            if (patches && IsPatchablePropertySource(source))
                AddPatchEntry(patches->matrices, param.nameID, PatchSourceOf(source, value), 0, ValueOffsetFrom(out, start));
            out = PutValue(out, value->GetPtr(), 16 * sizeof(float));
        }
        else if (param.columns == 1)
        {
            const float* value = EngineGetFloatValueProp(block, sheet, param.nameID, &source);
            // The float is padded with zeros to a full 16-byte slot; its patch offset addresses
            // the first word.
            const float words[4] = {*value, 0.0f, 0.0f, 0.0f};
            if (patches)
                RecordFloatValue(*patches, param.nameID, source, value, ValueOffsetFrom(out, start));
            out = PutValue(out, words, sizeof(words));
        }
        else
        {
            const float* value = EngineGetVectorValueProp(block, sheet, param.nameID, &source);
            if (patches)
                RecordVectorValue(*patches, param.nameID, source, value, ValueOffsetFrom(out, start));
            out = PutValue(out, value, 4 * sizeof(float));
        }
    }
    return out;
}
} // namespace

uint8_t* GpuProgramParameters::PrepareValues(PropertyBlockPtr block, PropertySheetPtr sheet, uint8_t* out,
                                             const uint8_t* bufferStart, PatchTable* patches, bool* missing)
{
    // Must come before any writing, since sorting changes the order in which values are laid out.
    MakeReady();
    // Without a buffer start, offsets count from this call's own output; pass one when these
    // values follow other data in a larger buffer.
    if (!bufferStart)
        bufferStart = out;
    out = PrepareParamValueList(m_ValueParams, block, sheet, out, bufferStart, patches);
    for (const GpuProgramConstantBuffer& buffer : m_ConstantBuffers)
        out = PrepareParamValueList(buffer.params, block, sheet, out, bufferStart, patches);

    for (const GpuProgramTextureParam& param : m_TextureParams)
    {
        int32_t source = kPropertySourceDefault;
        const ShaderLab::TexEnv* env = EngineGetTexEnvValueProp(block, sheet, param.nameID, &source);
        TexEnvBindingData binding;
        // The recording call stands first in the condition because it also fills the binding and
        // must run even when missing is null. The flag is only ever set here, so the caller has to
        // clear it beforehand.
        if (!RecordTextureBinding(patches, env, param.nameID, source, param.dimension, binding, nullptr,
                                  ValueOffsetFrom(out, bufferStart)) &&
            missing)
            *missing = true;
        // Written even for a missing texture, which keeps the offsets of everything after it
        // unchanged.
        out = PutValue(out, &binding, sizeof(binding));
    }

    for (const GpuProgramBufferParam& param : m_BufferParams)
    {
        int32_t source = kPropertySourceDefault;
        const intptr_t* handle = EngineGetBufferValueProp(block, sheet, param.nameID, &source);
        if (patches && IsPatchablePropertySource(source))
            AddPatchEntry(patches->buffers, param.nameID, PatchSourceOf(source, handle), 0, ValueOffsetFrom(out, bufferStart));
        out = PutValue(out, handle, sizeof(intptr_t));
    }
    return out;
}
