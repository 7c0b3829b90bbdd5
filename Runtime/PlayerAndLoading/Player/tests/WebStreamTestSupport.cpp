#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define _7ZIP_ST
extern "C" {
#include <lzma/LzFind.c>
#include <lzma/LzmaEnc.c>
}
#pragma GCC diagnostic pop

#include <cassert>
#include <cstdlib>

namespace WebStreamTest
{
void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<uint8_t> BuildArchive(const std::vector<Entry>& entries)
{
    size_t directorySize = 4;
    for (const Entry& entry : entries)
        directorySize += entry.name.size() + 1 + 8;
    std::vector<uint8_t> out;
    PutUInt32(out, uint32_t(entries.size()));
    uint32_t offset = uint32_t(directorySize);
    for (const Entry& entry : entries)
    {
        PutString(out, entry.name);
        PutUInt32(out, offset);
        PutUInt32(out, uint32_t(entry.bytes.size()));
        offset += uint32_t(entry.bytes.size());
    }
    for (const Entry& entry : entries)
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    return out;
}

std::vector<uint8_t> PatternBytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> out(count);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1103515245u + 12345u;
        // Half noise, half runs: compresses somewhat, still shows every misplaced byte.
        out[i] = (i / 64) % 2 == 0 ? uint8_t(state >> 16) : uint8_t(seed + i / 64);
    }
    return out;
}

std::vector<uint8_t> BuildHeader(const HeaderFields& fields)
{
    std::vector<uint8_t> out;
    PutString(out, fields.compressed ? "OrvexWeb" : "OrvexRaw");
    PutUInt32(out, fields.version);
    PutString(out, "3.x.x");
    PutString(out, "rev");
    PutUInt32(out, 0);
    const size_t headerSizeAt = out.size();
    PutUInt32(out, 0);
    PutUInt32(out, fields.levelsBefore);
    PutUInt32(out, uint32_t(fields.levelEnds.size()));
    for (uint32_t end : fields.levelEnds)
    {
        PutUInt32(out, end);
        PutUInt32(out, end);
    }
    const size_t fileSizeAt = out.size();
    if (fields.version >= 2)
        PutUInt32(out, 0);
    if (fields.version >= 3)
        PutUInt32(out, 0);
    const uint32_t headerSize = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[headerSizeAt + size_t(i)] = uint8_t(headerSize >> (24 - 8 * i));
    if (fields.version >= 2)
    {
        const uint32_t fileSize = headerSize + fields.dataSize;
        for (int i = 0; i < 4; ++i)
            out[fileSizeAt + size_t(i)] = uint8_t(fileSize >> (24 - 8 * i));
    }
    return out;
}

namespace
{
void* Alloc(void*, size_t size) { return std::malloc(size); }
void Free(void*, void* address) { std::free(address); }
ISzAlloc g_Alloc = {Alloc, Free};
} // namespace

std::vector<uint8_t> LzmaCompress(const std::vector<uint8_t>& data)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 1;
    props.dictSize = 1u << 23;
    std::vector<uint8_t> out(13 + data.size() + data.size() / 2 + 1024);
    SizeT destLen = out.size() - 13;
    SizeT propsSize = 5;
    const SRes result = LzmaEncode(out.data() + 13, &destLen, data.data(), data.size(), &props, out.data(), &propsSize,
                                   0, nullptr, &g_Alloc, &g_Alloc);
    assert(result == SZ_OK);
    (void)result;
    const uint64_t size = data.size();
    for (int i = 0; i < 8; ++i)
        out[5 + size_t(i)] = uint8_t(size >> (8 * i));
    out.resize(13 + destLen);
    return out;
}

std::vector<uint8_t> BuildWebStream(const std::vector<uint8_t>& archive, bool compressed, uint32_t version)
{
    const std::vector<uint8_t> data = compressed ? LzmaCompress(archive) : archive;
    HeaderFields fields;
    fields.compressed = compressed;
    fields.version = version;
    fields.levelEnds = {uint32_t(archive.size())};
    fields.dataSize = uint32_t(data.size());
    std::vector<uint8_t> out = BuildHeader(fields);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
} // namespace WebStreamTest
