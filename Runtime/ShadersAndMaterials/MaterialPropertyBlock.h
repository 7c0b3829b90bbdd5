#pragma once
// Extra shader property values applied on top of a material's for one draw: a renderer's
// per-object overrides, animated values, canvas textures, light and shadow parameters. Blocks
// are rebuilt every frame, so adding is an append to two flat arrays with no lookup; the set
// operations replace a stored value and keep names unique. Main thread; a block is not shared.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct ColorRGBAf;

// One property: rows x columns x arraySize value words from offset on (16 bytes, no pointers).
struct MaterialPropertyBlockProperty
{
    int32_t nameIndex;       // FastPropertyName id (built-in ids allowed)
    uint8_t rows;            // 1 floats and vectors, 4 matrices
    uint8_t columns;         // 1 floats and textures, 4 vectors, colours and matrices
    uint8_t textureDimension; // a texture property's dimension, else 0
    uint8_t reserved;
    int32_t arraySize;
    int32_t offset;          // first value word
};
static_assert(sizeof(MaterialPropertyBlockProperty) == 16, "property records are 16 bytes");

class MaterialPropertyBlock
{
public:
    using Property = MaterialPropertyBlockProperty;

    MaterialPropertyBlock();
    // A block over arrays it does not own (a command stream, a recorded command buffer): they are
    // never freed and are copied before they grow.
    MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount);
    // Copies own their arrays.
    MaterialPropertyBlock(const MaterialPropertyBlock& other);
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock& other);
    ~MaterialPropertyBlock() = default;

    // Empties the block, keeping its storage.
    void Clear();
    // Exchanges contents and storage with another block.
    void Swap(MaterialPropertyBlock& other);

    // Appends, without looking for the name.
    void AddProperty(int32_t name, const float* values, uint8_t rows, uint8_t columns, int32_t arraySize);
    void AddPropertyFloat(int32_t name, float value);
    void AddPropertyVector(int32_t name, const float vector[4]);
    // r, g, b to linear in a linear colour space.
    void AddPropertyColor(int32_t name, const ColorRGBAf& color);
    void AddPropertyMatrix(int32_t name, const float matrix[16]);
    void AddPropertyTexture(int32_t name, int32_t textureDimension, uint32_t textureID);

    // Replace the first record of the name when its shape fits; log and keep it when not;
    // append when there is none.
    void SetFloat(int32_t name, float value);
    void SetFloatComponent(int32_t name, float value, int32_t columns, int32_t component);
    // The value to linear in a linear colour space, whatever the component.
    void SetColorComponent(int32_t name, float value, int32_t columns, int32_t component);
    void SetVector(int32_t name, const float vector[4]);
    void SetTexture(int32_t name, int32_t textureDimension, uint32_t textureID);

    // The words of the first record of that name, rows and columns; null when none.
    const float* FindValues(int32_t name, int32_t rows, int32_t columns) const;
    const float* GetFloat(int32_t name) const { return FindValues(name, 1, 1); }
    const float* GetVector(int32_t name) const { return FindValues(name, 1, 4); }
    // False without a 1 x 4 record; r, g, b back from linear in a linear colour space.
    bool GetColor(int32_t name, ColorRGBAf& out) const;

    // MurmurHash2 of the value words, stored and returned.
    uint32_t ComputeHash();
    // Stores the hash ComputeHash would: the caller hashed these very words before.
    void SetKnownHash(uint32_t hash);
    uint32_t GetHash() const { return m_Hash; }
    // The hash of an empty block, which stands for no block at all.
    static void InitEmptyHash();
    static uint32_t GetEmptyHash();

    size_t GetPropertyCount() const { return m_Properties.size(); }
    const Property* GetProperties() const { return m_Properties.data(); }
    size_t GetValueCount() const { return m_Values.size(); }
    const float* GetValues() const { return m_Values.data(); }
    // True when the record's words lie inside the value buffer (always, unless foreign arrays
    // were handed in broken).
    bool IsPropertyInRange(const Property& property) const;
    // How many words from the start may be read: an owned buffer's zeroed slack included.
    size_t GetReadableValueCount() const;

    // The device's walk over a block, and blocks the render worker rebuilds, as its calls up.
    static void InstallDeviceHooks();

private:
    Property* FindProperty(int32_t name);
    // Grows the value buffer by count words and returns the first of them; null when memory ran out.
    float* AppendValueWords(size_t count);
    void CopyFrom(const MaterialPropertyBlock& other);

    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Values;
    uint32_t m_Hash;
};
