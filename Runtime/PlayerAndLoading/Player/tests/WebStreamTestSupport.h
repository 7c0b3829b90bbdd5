#pragma once
// Builds bundle streams for the tests: packed archives, headers of every version and LZMA data.

#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class FileStream;

namespace WebStreamTest
{
struct Entry
{
    std::string name;
    std::vector<uint8_t> bytes;
};

void PutUInt32(std::vector<uint8_t>& out, uint32_t value);
void PutString(std::vector<uint8_t>& out, const std::string& text);

// Count, directory, then the entries' bytes back to back.
std::vector<uint8_t> BuildArchive(const std::vector<Entry>& entries);
// The bytes pattern of entry i (varied so misplaced bytes show).
std::vector<uint8_t> PatternBytes(size_t count, uint32_t seed);

struct HeaderFields
{
    bool compressed = true;
    uint32_t version = 3;
    uint32_t levelsBefore = 1;
    std::vector<uint32_t> levelEnds; // uncompressed ends
    uint32_t dataSize = 0;           // complete file size = header size + this (version >= 2)
};
std::vector<uint8_t> BuildHeader(const HeaderFields& fields);

// A standard 13-byte LZMA header followed by the stream, with an 8 MiB dictionary.
std::vector<uint8_t> LzmaCompress(const std::vector<uint8_t>& data);

// A whole web stream of the archive: one level ending at the archive's end.
std::vector<uint8_t> BuildWebStream(const std::vector<uint8_t>& archive, bool compressed, uint32_t version = 3);
// Feeds the bytes in random pieces of 1 byte to 64 KiB (small pieces more often); the first piece
// holds the 13 bytes an LZMA stream must start with, as the web stream's first block always does.
void FeedInPieces(FileStream& stream, const uint8_t* data, size_t size, uint32_t seed);
inline void FeedInPieces(FileStream& stream, const std::vector<uint8_t>& data, uint32_t seed)
{
    FeedInPieces(stream, data.data(), data.size(), seed);
}
// A file's whole contents through the file systems; empty when it cannot be read.
std::vector<uint8_t> ReadWhole(const std::string& path);

// A fresh file-system registry and a silent log for each case.
template <class Param> class WebStreamFixtureOf : public ::testing::TestWithParam<Param>
{
protected:
    void SetUp() override
    {
        CreateFileSystemRegistry();
        SetLogCallback(&IgnoreLog, false);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        DestroyFileSystemRegistry();
    }
    static void IgnoreLog(const std::string&, const std::string&, int) {}
};
// The parameter says whether the stream is the compressed kind.
using WebStreamFixture = WebStreamFixtureOf<bool>;

} // namespace WebStreamTest
