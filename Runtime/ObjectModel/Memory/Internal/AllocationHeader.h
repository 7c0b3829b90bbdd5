#pragma once
// The word in front of a heap block's user pointer: (requested size << 1) | padded. When padded,
// the word before it holds the padding byte count and the padding in front of that reads 0xAA.
// The raw block is requested as size + alignment + 7 bytes, so the aligned header always fits.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct AllocationHeader
{
    static constexpr size_t kSize = sizeof(uint64_t);
    static constexpr unsigned char kPaddingByte = 0xAA;

    // Raw bytes to request for a block; 0 when the size cannot be represented.
    static size_t RawSize(size_t size, size_t alignment)
    {
        if (size > (SIZE_MAX >> 1) - alignment - kSize)
            return 0;
        return size + alignment + kSize - 1;
    }

    // Smallest count that makes (raw + padding + header) a multiple of the alignment.
    static size_t Padding(const void* raw, size_t alignment)
    {
        return (0 - reinterpret_cast<uintptr_t>(raw) - kSize) & (alignment - 1);
    }

    // Writes padding and header into a raw block of RawSize bytes; returns the user pointer.
    static void* Write(void* raw, size_t size, size_t alignment)
    {
        assert(alignment != 0 && (alignment & (alignment - 1)) == 0);
        // The system heap returns at least 8-byte-aligned memory, so any padding holds the count word.
        assert((reinterpret_cast<uintptr_t>(raw) & (kSize - 1)) == 0);
        const size_t padding = Padding(raw, alignment);
        unsigned char* header = static_cast<unsigned char*>(raw) + padding;
        if (padding)
        {
            // The system heap's usual 16-byte blocks need exactly the count word, nothing to fill.
            if (padding > kSize)
                std::memset(raw, kPaddingByte, padding - kSize);
            const uint64_t count = padding;
            std::memcpy(header - kSize, &count, kSize);
        }
        const uint64_t word = (uint64_t(size) << 1) | (padding ? 1u : 0u);
        std::memcpy(header, &word, kSize);
        return header + kSize;
    }

    static uint64_t Word(const void* user)
    {
        uint64_t word;
        std::memcpy(&word, static_cast<const unsigned char*>(user) - kSize, kSize);
        return word;
    }
    // Replaces the size of a written header and keeps its layout.
    static void SetSize(void* user, size_t size)
    {
        const uint64_t word = (uint64_t(size) << 1) | (Word(user) & 1);
        std::memcpy(static_cast<unsigned char*>(user) - kSize, &word, kSize);
    }
    static size_t GetSize(const void* user) { return size_t(Word(user) >> 1); }
    static bool IsPadded(const void* user) { return (Word(user) & 1) != 0; }
    static size_t GetPadding(const void* user)
    {
        if (!IsPadded(user))
            return 0;
        uint64_t count;
        std::memcpy(&count, static_cast<const unsigned char*>(user) - 2 * kSize, kSize);
        return size_t(count);
    }
    static void* GetRaw(const void* user)
    {
        return const_cast<unsigned char*>(static_cast<const unsigned char*>(user)) - kSize - GetPadding(user);
    }
};
