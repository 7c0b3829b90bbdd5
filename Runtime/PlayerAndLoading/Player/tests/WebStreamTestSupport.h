#pragma once
// Builds bundle streams for the tests: packed archives, headers of every version and LZMA data.

#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamSeam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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

// A download whose bytes arrive as the test says, through the web request's own path: the header
// check, the stream it makes, the data queued as it comes.
class PiecewiseDownload final : public WWW
{
public:
    explicit PiecewiseDownload(std::vector<uint8_t> bytes, uint32_t expectedCRC = 0)
        : WWW(false, nullptr, expectedCRC), m_Bytes(std::move(bytes))
    {
    }
    // The next count bytes arrive (finished: the transfer ends with them).
    void Arrive(size_t count, bool finished);
    size_t GetArrived() const { return m_Arrived; }

    const uint8_t* GetData() override { return m_Bytes.data(); }
    const uint8_t* GetPartialData() override { return m_Bytes.data(); }
    size_t GetSize() override { return m_Arrived; }
    size_t GetPartialSize() override { return m_Arrived; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return m_Finished ? 1.0f : 0.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return "http://127.0.0.1/b/stream.orvex3d"; }
    bool IsTransferDone() override { return m_Finished; }
    int GetRequestKind() override { return 1; }
    bool IsDownloadFinished() override { return m_Finished; }
    uint32_t GetExpectedSize() override { return uint32_t(m_Bytes.size()); }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Arrived = 0;
    bool m_Finished = false;
};

// Releases a request when the test leaves, however it leaves.
struct ReleaseRequest
{
    void operator()(WWW* request) const { request->Release(); }
};
using RequestHolder = std::unique_ptr<PiecewiseDownload, ReleaseRequest>;

// Runs the download to its end, a frame (every stream's update) after each piece: pieces of 1 byte
// to 64 KiB drawn from the seed, small ones more often, or everything at once for seed 0. The
// stream mounts its finished files when mountFiles is set. Then frames until the request is done
// (bounded) and the worker has ended; false when the request never was done.
bool RunDownload(PiecewiseDownload& download, uint32_t seed, bool mountFiles);

// The web request's stream seam and the frame entry, filled for the scope and restored after.
class ScopedWebStreams
{
public:
    ScopedWebStreams();
    ~ScopedWebStreams();
    ScopedWebStreams(const ScopedWebStreams&) = delete;
    ScopedWebStreams& operator=(const ScopedWebStreams&) = delete;

private:
    WebStreamSeam m_Seam;
    void (*m_Update)() = nullptr;
};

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
