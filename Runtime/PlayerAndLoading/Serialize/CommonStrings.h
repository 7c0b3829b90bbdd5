#pragma once
// The built-in block of common names (one contiguous buffer of NUL-terminated texts) and the
// hashed table that finds a name in it. Type trees store such names as block offsets with the top
// bit set, so names that occur everywhere cost no buffer space.

#include <cstdint>

namespace CommonString
{
// Named pointers into the block for the most used names.
extern const char* const gLiteral_AABB;
extern const char* const gLiteral_Array;
extern const char* const gLiteral_Base;
extern const char* const gLiteral_bool;
extern const char* const gLiteral_char;
extern const char* const gLiteral_data;
extern const char* const gLiteral_double;
extern const char* const gLiteral_first;
extern const char* const gLiteral_float;
extern const char* const gLiteral_int;
extern const char* const gLiteral_map;
extern const char* const gLiteral_pair;
extern const char* const gLiteral_second;
extern const char* const gLiteral_size;
extern const char* const gLiteral_SInt16;
extern const char* const gLiteral_SInt64;
extern const char* const gLiteral_SInt8;
extern const char* const gLiteral_string;
extern const char* const gLiteral_TypelessData;
extern const char* const gLiteral_UInt16;
extern const char* const gLiteral_UInt64;
extern const char* const gLiteral_UInt8;
extern const char* const gLiteral_unsigned_int;
extern const char* const gLiteral_vector;
extern const char* const gLiteral_Empty;
}

// The block's bounds: membership is a pointer-range test.
const char* GetCommonStringBufferBegin();
const char* GetCommonStringBufferEnd();
[[gnu::always_inline]] inline bool IsCommonString(const char* text)
{
    // The block never moves: its bounds are taken once.
    static const char* const begin = GetCommonStringBufferBegin();
    static const char* const end = GetCommonStringBufferEnd();
    return text >= begin && text < end;
}

// ELF (PJW) hash of a NUL-terminated text, bytes taken as signed values.
uint32_t CommonStringHash(const char* text);

class CommonStringTable
{
public:
    static constexpr int kBucketCount = 19;
    // The process-wide table, built from the block on first use.
    static const CommonStringTable& Get();

    // The block's copy of an equal text (a block pointer comes back as it is), or null.
    const char* Find(const char* text) const;

    CommonStringTable();
    ~CommonStringTable();
    CommonStringTable(const CommonStringTable&) = delete;
    CommonStringTable& operator=(const CommonStringTable&) = delete;

private:
    struct Entry;
    struct Bucket;
    Bucket* m_Buckets;
};

// Same as CommonStringTable::Get().Find(text).
const char* FindCommonString(const char* text);
