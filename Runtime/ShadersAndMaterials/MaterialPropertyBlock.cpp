/*
 * Stores per-draw shader values as two flat arrays: small records holding a name, a shape and an
 * offset, and one buffer of float words the offsets point into. Adds append words and then a
 * record, sets overwrite the first record of the name, and the device reads the result through the
 * hook functions at the end. Either array may start as foreign memory; the values are copied into
 * an owned buffer before they are written or grown. An owned value buffer is followed by three
 * zero words that its size doesn't count, so code that changes the size has to zero them again.
 * The stored hash follows none of the edits: ComputeHash or SetKnownHash has to run after the last
 * one.
 */
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/MurmurHash.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace
{
// The device reads every non-matrix property as a whole vector (four words), so an owned value
// buffer keeps three zero words past its end: a float at the very end still reads in bounds.
constexpr size_t kBlockValueSlack = 3;
// Blocks are rebuilt for every object of every frame: their arrays grow by doubling from these
// (four vectors, four records), so a block built one property at a time grows a few times.
constexpr size_t kBlockFirstValueWords = 16;
constexpr size_t kBlockFirstProperties = 4;

// Doubling, but never less than asked for: a 16-word buffer that needs 19 goes to 32, one that
// needs 100 goes straight to 100.
size_t BlockGrownCapacity(size_t capacity, size_t needed, size_t first)
{
    return std::max(needed, std::max(first, capacity * 2));
}

const char kBlockShapeMismatch[] = "The material property is different from already stored property.";

bool BlockIsLinear()
{
    return PlayerSettingsValue() == kLinearColorSpace;
}

// A negative arraySize counts as zero; cast to size_t it would become a huge count. A matrix gives
// 4 x 4 x 1 = 16 words, an array of three vectors 1 x 4 x 3 = 12.
size_t BlockPropertyWords(const MaterialPropertyBlockProperty& property)
{
    return size_t(property.rows) * size_t(property.columns) * size_t(std::max(property.arraySize, 0));
}

// What the device walk reads from a property's first word on.
size_t BlockDeviceReadWords(const MaterialPropertyBlockProperty& property)
{
    // A single float owns 1 word but is read as 4; an array of three vectors owns 12 and stays at
    // 12.
    return std::max(BlockPropertyWords(property), property.rows == 4 ? size_t(16) : size_t(4) * property.rows);
}

// Writes past size() but inside the capacity, so the caller must have reserved the three extra
// words first. Hash and value count go by size() and don't see them.
void ZeroBlockSlack(dynamic_array<float>& values)
{
    assert(values.capacity() >= values.size() + kBlockValueSlack);
    std::fill_n(values.data() + values.size(), kBlockValueSlack, 0.0f);
}

// The flag is separate because any number, zero included, can be a valid hash.
uint32_t s_EmptyBlockHash = 0;
bool s_EmptyBlockHashReady = false;
} // namespace

void MaterialPropertyBlock::InitEmptyHash()
{
    // Same seed as ComputeHash, so hashing a block without value words gives exactly this number.
    s_EmptyBlockHash = MurmurHash2(nullptr, 0, kMurmurSeedPropertyValues);
    s_EmptyBlockHashReady = true;
}

uint32_t MaterialPropertyBlock::GetEmptyHash()
{
    // Covers blocks constructed before InstallDeviceHooks has run.
    if (!s_EmptyBlockHashReady)
        InitEmptyHash();
    return s_EmptyBlockHash;
}

MaterialPropertyBlock::MaterialPropertyBlock()
    : m_Properties(kMemShader), m_Values(kMemShader), m_Hash(GetEmptyHash())
{
}

// The hash starts as the empty one whatever the arrays hold, until ComputeHash or SetKnownHash is
// called.
MaterialPropertyBlock::MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values,
                                             size_t valueCount)
    : m_Properties(properties, propertyCount, kMemShader), m_Values(values, valueCount, kMemShader),
      m_Hash(GetEmptyHash())
{
    // Foreign memory has no slack past its end: when a property's vector read would leave it,
    // the values are copied once into a buffer that has.
    bool needsSlack = false;
    // Example: a float at offset 8 of a 9-word array is read up to word 12, so the array is
    // copied; at offset 4 of 8 words the read ends at 8 and the array is used in place. Negative
    // offsets are passed over here because IsPropertyInRange refuses them later.
    for (size_t i = 0; i < propertyCount && !needsSlack; ++i)
        needsSlack = properties[i].offset >= 0 && size_t(properties[i].offset) + BlockDeviceReadWords(properties[i]) >
                                                      valueCount;
    if (!needsSlack)
        return;
    dynamic_array<float> owned(kMemShader);
    if (!owned.reserve(valueCount + kBlockValueSlack))
        return; // out of memory (reported); the walk then skips what it cannot read
    owned.resize_uninitialized(valueCount);
    if (valueCount)
        std::memcpy(owned.data(), values, valueCount * sizeof(float));
    ZeroBlockSlack(owned);
    // Only the values become owned; the records still lie in the caller's array, which must
    // outlive their use here.
    m_Values = std::move(owned);
}

MaterialPropertyBlock::MaterialPropertyBlock(const MaterialPropertyBlock& other)
    : m_Properties(kMemShader), m_Values(kMemShader), m_Hash(other.m_Hash)
{
    CopyFrom(other);
}

MaterialPropertyBlock& MaterialPropertyBlock::operator=(const MaterialPropertyBlock& other)
{
    // CopyFrom empties the values before it reads the other block's, so copying a block onto
    // itself would lose them.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void MaterialPropertyBlock::CopyFrom(const MaterialPropertyBlock& other)
{
    m_Hash = other.m_Hash;
    // A destination over foreign arrays lets go of them first; otherwise the copy would be written
    // into memory that belongs to someone else.
    if (!m_Properties.owns_data())
        m_Properties = dynamic_array<Property>(kMemShader);
    if (!m_Values.owns_data())
        m_Values = dynamic_array<float>(kMemShader);
    m_Values.resize_uninitialized(0);
    // Zeroed already here because both early returns below leave the buffer empty, with old values
    // still where the slack now begins.
    if (m_Values.data())
        ZeroBlockSlack(m_Values);
    m_Properties.assign(other.m_Properties.begin(), other.m_Properties.end());
    const size_t count = other.m_Values.size();
    if (count == 0)
        return;
    if (!m_Values.reserve(count + kBlockValueSlack))
    {
        m_Properties.resize_uninitialized(0); // no values, so no records that point into them
        return;
    }
    m_Values.resize_uninitialized(count);
    std::memcpy(m_Values.data(), other.m_Values.data(), count * sizeof(float));
    ZeroBlockSlack(m_Values);
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.resize_uninitialized(0);
    m_Values.resize_uninitialized(0);
    // Foreign words are left as they are; the next append copies to an owned buffer.
    if (m_Values.owns_data() && m_Values.data())
        ZeroBlockSlack(m_Values);
    m_Hash = GetEmptyHash();
}

void MaterialPropertyBlock::Swap(MaterialPropertyBlock& other)
{
    std::swap(m_Properties, other.m_Properties);
    std::swap(m_Values, other.m_Values);
    std::swap(m_Hash, other.m_Hash);
}

// The new words are uninitialized and the caller must fill them. A count of 0 is how the set
// methods turn foreign values into owned ones. On failure the size is unchanged. Example: a matrix
// in an empty block needs 0 + 16 + 3 = 19 words and reserves 19; a vector after it needs 23 and
// reserves 38.
float* MaterialPropertyBlock::AppendValueWords(size_t count)
{
    const size_t start = m_Values.size();
    const size_t needed = start + count + kBlockValueSlack;
    // foreign storage is always copied out here: its capacity has no room for the slack
    if (m_Values.capacity() < needed || !m_Values.owns_data())
    {
        if (!m_Values.owns_data())
        {
            dynamic_array<float> owned(kMemShader);
            if (!owned.reserve(BlockGrownCapacity(0, needed, kBlockFirstValueWords)))
                return nullptr;
            owned.resize_uninitialized(start);
            if (start)
                std::memcpy(owned.data(), m_Values.data(), start * sizeof(float));
            m_Values = std::move(owned);
        }
        else if (!m_Values.reserve(BlockGrownCapacity(m_Values.capacity(), needed, kBlockFirstValueWords)))
            return nullptr;
    }
    m_Values.resize_uninitialized(start + count);
    // The former slack is now part of the new words, so the three words past the new end need
    // zeroing.
    ZeroBlockSlack(m_Values);
    return m_Values.data() + start;
}

// The name isn't checked: adding it twice leaves two records, of which the set methods reach only
// the first. The values must not point into this block, since its buffer may move before they are
// read.
void MaterialPropertyBlock::AddProperty(int32_t name, const float* values, uint8_t rows, uint8_t columns,
                                        int32_t arraySize)
{
    assert(arraySize >= 0);
    const size_t words = size_t(rows) * columns * size_t(arraySize);
    const size_t offset = m_Values.size();
    // Words come before the record, so that a record never exists without its words.
    float* target = AppendValueWords(words);
    if (target == nullptr)
        return; // out of memory, reported by the memory manager
    if (m_Properties.owns_data() && m_Properties.size() == m_Properties.capacity())
        m_Properties.reserve(BlockGrownCapacity(m_Properties.capacity(), m_Properties.size() + 1, kBlockFirstProperties));
    Property* record = m_Properties.push_back_slot();
    if (record == nullptr)
    {
        // Takes back the words just appended, so a failed add leaves the block's contents as they
        // were.
        m_Values.resize_uninitialized(offset);
        ZeroBlockSlack(m_Values);
        return;
    }
    record->nameIndex = name;
    record->rows = rows;
    record->columns = columns;
    record->textureDimension = 0;
    record->reserved = 0;
    record->arraySize = arraySize;
    // An offset, not a pointer, stays right when the value buffer moves.
    record->offset = int32_t(offset);
    if (words)
        std::memcpy(target, values, words * sizeof(float));
}

void MaterialPropertyBlock::AddPropertyFloat(int32_t name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddPropertyVector(int32_t name, const float vector[4])
{
    AddProperty(name, vector, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyColor(int32_t name, const ColorRGBAf& color)
{
    const ColorRGBAf value = BlockIsLinear() ? color.GammaToLinearSpace() : color;
    AddProperty(name, value.GetPtr(), 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyMatrix(int32_t name, const float matrix[16])
{
    AddProperty(name, matrix, 4, 4, 1);
}

void MaterialPropertyBlock::AddPropertyTexture(int32_t name, int32_t textureDimension, uint32_t textureID)
{
    float word;
    // The ID travels as raw bits in a float word. A numeric conversion would round IDs above
    // 16777216.
    std::memcpy(&word, &textureID, sizeof(word));
    const size_t before = m_Properties.size();
    AddProperty(name, &word, 1, 1, 1);
    // AddProperty fails silently; without this test the dimension would land on an earlier
    // property, or on none at all.
    if (m_Properties.size() > before)
        m_Properties.back().textureDimension = uint8_t(textureDimension);
}

// The pointer holds only until the next add, which may move the records.
MaterialPropertyBlock::Property* MaterialPropertyBlock::FindProperty(int32_t name)
{
    for (Property& property : m_Properties)
        if (property.nameIndex == name)
            return &property;
    return nullptr;
}

void MaterialPropertyBlock::SetFloat(int32_t name, float value)
{
    SetFloatComponent(name, value, 1, 0);
}

// With no record yet, the other components start at zero: setting component 2 of 4 to 0.5 appends
// 0, 0, 0.5, 0, and setting component 0 to 1 afterwards gives 1, 0, 0.5, 0.
void MaterialPropertyBlock::SetFloatComponent(int32_t name, float value, int32_t columns, int32_t component)
{
    assert(columns >= 1 && columns <= 4 && component >= 0 && component < columns);
    // Repeats the assert's test for builds without asserts, where a bad component would write
    // outside the local array below.
    if (columns < 1 || columns > 4 || component < 0 || component >= columns)
        return;
    if (Property* property = FindProperty(name))
    {
        if (property->rows != 1 || property->columns != columns || property->arraySize != 1)
        {
            ErrorString(kBlockShapeMismatch);
            return;
        }
        // Records from foreign arrays may point outside the values.
        if (!IsPropertyInRange(*property))
            return;
        if (!m_Values.owns_data() && !AppendValueWords(0))
            return; // foreign words are never written
        m_Values[size_t(property->offset) + size_t(component)] = value;
        return;
    }
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    values[component] = value;
    AddProperty(name, values, 1, uint8_t(columns), 1);
}

void MaterialPropertyBlock::SetColorComponent(int32_t name, float value, int32_t columns, int32_t component)
{
    SetFloatComponent(name, BlockIsLinear() ? GammaToLinearSpace(value) : value, columns, component);
}

void MaterialPropertyBlock::SetVector(int32_t name, const float vector[4])
{
    if (Property* property = FindProperty(name))
    {
        if (property->rows != 1 || property->columns != 4 || property->arraySize != 1)
        {
            ErrorString(kBlockShapeMismatch);
            return;
        }
        if (!IsPropertyInRange(*property))
            return;
        if (!m_Values.owns_data() && !AppendValueWords(0))
            return;
        // The address is taken after the possible copy above, which replaces the value buffer. The
        // record pointer survives it, as records live in the other array.
        std::memcpy(m_Values.data() + property->offset, vector, 4 * sizeof(float));
        return;
    }
    AddPropertyVector(name, vector);
}

void MaterialPropertyBlock::SetTexture(int32_t name, int32_t textureDimension, uint32_t textureID)
{
    if (Property* property = FindProperty(name))
    {
        // A float record has this same 1 x 1 shape, so it is accepted and becomes a texture
        // through the dimension stored below.
        if (property->rows != 1 || property->columns != 1 || property->arraySize != 1)
        {
            ErrorString(kBlockShapeMismatch);
            return;
        }
        if (!IsPropertyInRange(*property))
            return;
        if (!m_Values.owns_data() && !AppendValueWords(0))
            return;
        std::memcpy(m_Values.data() + property->offset, &textureID, sizeof(textureID));
        property->textureDimension = uint8_t(textureDimension);
        return;
    }
    AddPropertyTexture(name, textureDimension, textureID);
}

bool MaterialPropertyBlock::IsPropertyInRange(const Property& property) const
{
    // The sign of arraySize needs its own test because BlockPropertyWords counts a negative one as
    // zero words.
    return property.offset >= 0 && property.arraySize >= 0 &&
           size_t(property.offset) + BlockPropertyWords(property) <= m_Values.size();
}

size_t MaterialPropertyBlock::GetReadableValueCount() const
{
    // One float in an owned buffer gives 4 readable words, in a foreign one just 1.
    return m_Values.size() + (m_Values.owns_data() && m_Values.data() ? kBlockValueSlack : 0);
}

// Unlike FindProperty, this passes over records of the name with another shape. arraySize isn't
// compared, so the result may be the start of an array. The pointer holds until the block next
// changes.
const float* MaterialPropertyBlock::FindValues(int32_t name, int32_t rows, int32_t columns) const
{
    for (const Property& property : m_Properties)
        if (property.nameIndex == name && property.rows == rows && property.columns == columns)
            return IsPropertyInRange(property) ? m_Values.data() + property.offset : nullptr;
    return nullptr;
}

bool MaterialPropertyBlock::GetColor(int32_t name, ColorRGBAf& out) const
{
    const float* values = GetVector(name);
    if (values == nullptr)
        return false;
    const ColorRGBAf stored(values[0], values[1], values[2], values[3]);
    out = BlockIsLinear() ? stored.LinearToGammaSpace() : stored;
    return true;
}

uint32_t MaterialPropertyBlock::ComputeHash()
{
    // Names, shapes and texture dimensions don't go in: equal words under different names hash
    // alike.
    m_Hash = MurmurHash2(m_Values.data(), m_Values.size() * sizeof(float), kMurmurSeedPropertyValues);
    return m_Hash;
}

void MaterialPropertyBlock::SetKnownHash(uint32_t hash)
{
    // The check costs a full hash, and only in builds with asserts; elsewhere the number is stored
    // unchecked.
    assert(hash == MurmurHash2(m_Values.data(), m_Values.size() * sizeof(float), kMurmurSeedPropertyValues));
    m_Hash = hash;
}

namespace
{
// Counts the records BlockHookProperty refuses too, so a false answer for one index says nothing
// about the next.
int32_t BlockHookPropertyCount(const MaterialPropertyBlock& block)
{
    return int32_t(block.GetPropertyCount());
}

bool BlockHookProperty(const MaterialPropertyBlock& block, int32_t index, MaterialBlockProperty* out)
{
    if (index < 0 || size_t(index) >= block.GetPropertyCount())
        return false;
    const MaterialPropertyBlockProperty& property = block.GetProperties()[index];
    if (!block.IsPropertyInRange(property) || BlockPropertyWords(property) == 0)
        return false;
    // IsPropertyInRange covers only the property's own words; this covers the whole vector read. A
    // float in the last of 5 owned words reads up to 4 + 4 = 8, which 5 + 3 just allows.
    if (size_t(property.offset) + BlockDeviceReadWords(property) > block.GetReadableValueCount())
        return false;
    const float* words = block.GetValues() + property.offset;
    *out = MaterialBlockProperty();
    out->nameID = property.nameIndex;
    out->isTexture = property.textureDimension != 0;
    out->rows = property.rows;
    // Points into the block, so it is valid only while the block stays unchanged.
    out->value = words;
    if (out->isTexture)
    {
        std::memcpy(&out->texture, words, sizeof(out->texture));
        out->textureDimension = property.textureDimension;
    }
    return true;
}

// What travelled through the command stream comes back as vectors (4 words a row) and textures.
MaterialPropertyBlock* BlockHookCreate(const MaterialBlockProperty* properties, int32_t count)
{
    // The caller owns the block and gives it back through BlockHookDestroy, which frees it under
    // the same memory label.
    MaterialPropertyBlock* block = ORVEX_NEW(MaterialPropertyBlock, kMemShader);
    if (block == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        // A float comes back as a 1 x 4 record, so GetVector finds it and GetFloat doesn't. The
        // value must have 16 readable words for four rows, otherwise 4.
        const MaterialBlockProperty& property = properties[i];
        if (property.isTexture)
            block->AddPropertyTexture(property.nameID, property.textureDimension, property.texture);
        else if (property.value == nullptr)
            continue; // its words were not in the stream
        else if (property.rows == 4)
            block->AddPropertyMatrix(property.nameID, property.value);
        else
            block->AddPropertyVector(property.nameID, property.value);
    }
    return block;
}

void BlockHookDestroy(MaterialPropertyBlock* block)
{
    ORVEX_DELETE(block, kMemShader);
}
} // namespace

void MaterialPropertyBlock::InstallDeviceHooks()
{
    // Done up front, so blocks created later through the hooks only read the finished hash.
    InitEmptyHash();
    // Starts from the current table and replaces four entries, which keeps the hooks other code
    // has installed.
    GfxDeviceEngineHooks hooks = GetGfxDeviceEngineHooks();
    hooks.GetMaterialPropertyCount = &BlockHookPropertyCount;
    hooks.GetMaterialProperty = &BlockHookProperty;
    hooks.CreateMaterialPropertyBlock = &BlockHookCreate;
    hooks.DestroyMaterialPropertyBlock = &BlockHookDestroy;
    SetGfxDeviceEngineHooks(&hooks);
}
