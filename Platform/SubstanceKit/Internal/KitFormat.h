#pragma once
// The byte layouts of packages ("OSKP") and linked binaries ("OSKB"): little-endian words,
// strings as a word count then the bytes. A reader checks every length against what is left.

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Platform/SubstanceKit/SubstanceKitWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace SubstanceKit::Internal
{
constexpr uint32_t kPackageMagic = 0x504B534F; // "OSKP"
constexpr uint32_t kBinaryMagic = 0x424B534F;  // "OSKB"
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kMaxLog2Size = 11;

struct ByteWriter
{
    std::vector<uint8_t> bytes;
    void Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void Float(float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        Word(word);
    }
    void Text(const std::string& text)
    {
        Word(uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
};

struct ByteReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool ok = true;
    bool Word(uint32_t& value)
    {
        if (!ok || size - at < 4)
            return ok = false;
        value = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                uint32_t(data[at + 3]) << 24;
        at += 4;
        return true;
    }
    bool Float(float& value)
    {
        uint32_t word = 0;
        if (!Word(word))
            return false;
        std::memcpy(&value, &word, 4);
        return true;
    }
    bool Text(std::string& text)
    {
        uint32_t length = 0;
        if (!Word(length) || size - at < length)
            return ok = false;
        text.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return true;
    }
};

// A linked input: a package input with the constant the linker may have fixed.
struct LinkedInput
{
    WriterInput input;
    bool constant = false;
    int32_t constantValue[4] = {};
};

// A linked output: the shuffle of base outputs it shows.
struct LinkedOutput
{
    uint32_t uid = 0;
    uint32_t pixelFormat = 0;
    uint32_t mipmaps = 0;
    ShuffleDesc shuffle;
    std::vector<WriterOutput> sources;
    // Per source: the UIDs of its graph's "$outputsize" and "$time" inputs (0: none).
    std::vector<uint32_t> sourceSizeInputs;
    std::vector<uint32_t> sourceTimeInputs;
};

struct LinkedBinary
{
    std::vector<LinkedInput> inputs;
    std::vector<LinkedOutput> outputs;
};

std::vector<uint8_t> WriteBinary(const LinkedBinary& binary);
bool ReadBinary(const void* bytes, size_t size, LinkedBinary& binary);
bool ReadPackage(const void* bytes, size_t size, std::vector<WriterGraph>& graphs);
} // namespace SubstanceKit::Internal
