#pragma once
// Interned shader property names. Every value a shader reads is addressed by one 32-bit id made
// once from the name: ordinary names get sequential ids from 0; the device's built-in parameters
// get tagged ids whose top two bits name the table (01 vectors, 10 matrices, 11 textures) and
// whose low 30 bits are the index in it, so the id doubles as a slot of the built-in value block.

#include <cstdint>

enum : uint32_t
{
    kFastPropertyBuiltinVectorTag = 0x40000000u,
    kFastPropertyBuiltinMatrixTag = 0x80000000u,
    kFastPropertyBuiltinTextureTag = 0xC0000000u,
    kFastPropertyTagMask = 0xC0000000u,
    kFastPropertyIndexMask = 0x3fffffffu,
};

struct FastPropertyName
{
    int32_t index = -1; // -1: never interned

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Sets the id from a NUL-terminated name, interning it on first sight. Never fails.
    void Init(const char* name);

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && uint32_t(index) >= kFastPropertyBuiltinVectorTag; }
    bool IsBuiltinVector() const { return (uint32_t(index) & kFastPropertyTagMask) == kFastPropertyBuiltinVectorTag; }
    bool IsBuiltinMatrix() const { return (uint32_t(index) & kFastPropertyTagMask) == kFastPropertyBuiltinMatrixTag; }
    bool IsBuiltinTexture() const
    {
        return index != -1 && (uint32_t(index) & kFastPropertyTagMask) == kFastPropertyBuiltinTextureTag;
    }
    int BuiltinIndex() const { return int(uint32_t(index) & kFastPropertyIndexMask); }
    const char* GetName() const { return GetName(index); }

    friend bool operator==(FastPropertyName a, FastPropertyName b) { return a.index == b.index; }
    friend bool operator<(FastPropertyName a, FastPropertyName b) { return a.index < b.index; }

    // The canonical name of an id: aliases are never answered; "<noninit>" for -1 and unknown ids.
    static const char* GetName(int32_t id);
    // The 28-bit hash of a name (CRC-32 with the top four bits cleared), as animation bindings store it.
    static uint32_t NameHash(const char* name);
    // The interned name with that hash (the last in strcmp order when several share it), or -1.
    static int32_t FindByNameHash(uint32_t hash);
    // Creates the name table and the built-in lookups; the first Init does the same.
    static void InitializeRegistry();
    // Frees every interned name and then the built-in lookups (engine shutdown).
    static void Cleanup();
};
