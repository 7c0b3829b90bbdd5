// Downloaded bundle streams over the real platform request: a server on 127.0.0.1 serves the
// stream, the URL connection (pumped by the main run loop, as in the player) hands the bytes to the
// web stream that start-up installed, and its worker unpacks them into "mem:/" or the disk cache
// while the frame update counts the levels.

#include "Runtime/IosPlayerGlue/WWWConnection.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "PlayerData/Writer/WebStreamWriter.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamSeam.h"

#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<uint8_t> Pattern(size_t count, uint32_t seed)
{
    std::vector<uint8_t> out(count);
    uint32_t state = seed * 2654435761u + 7;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1103515245u + 12345u;
        // Half noise, half runs: compresses somewhat, still shows every misplaced byte.
        out[i] = (i / 64) % 2 == 0 ? uint8_t(state >> 16) : uint8_t(seed + i / 64);
    }
    return out;
}

struct StreamFixture
{
    std::vector<uint8_t> bytes;
    uint32_t crc = 0; // of the entries' bytes: what a download expects
};

// Stands for the archive's size in a level table.
constexpr uint32_t kArchiveEnd = uint32_t(-1);

// A whole stream of the entries with the given level table (ends into the archive), repeated
// headerLevelCopies times.
StreamFixture MakeStream(const std::vector<WebStreamWriterEntry>& entries, bool compressed,
                         const std::vector<uint32_t>& levelEnds, uint32_t levelsBefore, uint32_t headerLevelCopies = 1)
{
    StreamFixture out;
    std::vector<uint8_t> archive;
    std::string error;
    EXPECT_TRUE(WebStreamWriter::WriteArchive(entries, archive, nullptr, &error)) << error;
    std::vector<uint8_t> data = archive;
    if (compressed)
    {
        EXPECT_TRUE(WebStreamWriter::LzmaCompress(archive.data(), archive.size(), data, 1, &error)) << error;
    }
    WebStreamWriterHeader header;
    header.compressed = compressed;
    header.version = 3;
    header.levelsBeforeStreaming = levelsBefore;
    for (uint32_t copy = 0; copy < headerLevelCopies; ++copy)
    {
        for (uint32_t end : levelEnds)
            header.levelEnds.push_back(end == kArchiveEnd ? uint32_t(archive.size()) : end);
    }
    header.levelCompressedEnds.assign(header.levelEnds.size(), 0);
    header.dataSize = uint32_t(data.size());
    out.bytes = WebStreamWriter::WriteHeader(header);
    out.bytes.insert(out.bytes.end(), data.begin(), data.end());
    std::vector<uint8_t> covered;
    for (const WebStreamWriterEntry& entry : entries)
        covered.insert(covered.end(), entry.bytes.begin(), entry.bytes.end());
    out.crc = Crc32Compute(covered.data(), covered.size());
    return out;
}

std::vector<WebStreamWriterEntry> BundleEntries()
{
    return {{"CAB-download", Pattern(300000, 1)}, {"CAB-download.resS", Pattern(50000, 2)}, {"sub/extra.bin", Pattern(999, 3)}};
}

std::vector<uint8_t> ReadAll(const std::string& path, size_t size)
{
    std::vector<uint8_t> read(size);
    if (!ReadFromFile(path, read.data(), 0, read.size()))
        read.clear();
    return read;
}

class WebStreamDownloadTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        CreateFileSystemRegistry();
        // As start-up does: the platform request, the stream seam and the disk-cache streams.
        InstallIPhoneWWW();
    }
    void TearDown() override
    {
        for (WWW* request : m_Requests)
            request->Release();
        EXPECT_EQ(Foundation::URLConnection::ActiveCount(), 0);
        EXPECT_EQ(GetListedWebStreamCount(), 0);
        if (!m_CacheTop.empty())
        {
            GetDiskCacheManager().Cleanup();
            SetDiskCacheRoot(std::string());
            std::error_code ignored;
            fs::remove_all(m_CacheTop, ignored);
        }
        DestroyFileSystemRegistry();
    }

    WWW* Get(const std::string& path, uint32_t expectedCRC = 0, bool useCache = false)
    {
        static const uint32_t kVersion[4] = {3, 0, 0, 0};
        WWW* request = CreateWWWRequest(m_Server.Url(path).c_str(), nullptr, 0, {}, useCache, kVersion, expectedCRC);
        EXPECT_NE(request, nullptr);
        m_Requests.push_back(request);
        return request;
    }
    // Pumps the run loop and the frame's stream update until the predicate holds (bounded).
    template <typename Predicate>
    static bool RunUntil(Predicate done)
    {
        for (int i = 0; i < 6000; ++i)
        {
            if (done())
                return true;
            Foundation::RunLoop::Main().RunOnce(0.005);
            UpdateAllWebStreams();
        }
        return done();
    }
    static const char* StreamError(WWW* request)
    {
        return request->GetWebStream() != nullptr ? GetWebStreamSeam().getError(*request->GetWebStream()) : nullptr;
    }
    fs::path UseDiskCache()
    {
        char pattern[] = "/tmp/orvex-download-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        m_CacheTop = pattern;
        SetDiskCacheRoot((m_CacheTop / "OrvexCache").string());
        GetDiskCacheManager().Initialize();
        GetCurrentCache().WaitForIndex();
        return m_CacheTop / "OrvexCache";
    }

    LoopbackHttpServer m_Server;
    std::vector<WWW*> m_Requests;
    fs::path m_CacheTop;
};

std::string KindName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Lzma" : "Stored";
}
} // namespace

TEST_P(WebStreamDownloadTest, StreamLoadsWithEveryEntryExact)
{
    const std::vector<WebStreamWriterEntry> entries = BundleEntries();
    const StreamFixture stream = MakeStream(entries, GetParam(), {kArchiveEnd}, 1);
    m_Server.Serve("/bundle.orvex3d", {stream.bytes});
    WWW* request = Get("/bundle.orvex3d");
    ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }));
    // Done once the level is in; the worker may still be finishing.
    request->BlockUntilDone();
    ASSERT_EQ(request->GetError(), nullptr) << request->GetError();
    WebStream* webStream = request->GetWebStream();
    ASSERT_NE(webStream, nullptr);
    EXPECT_EQ(webStream->GetTotalSize(), stream.bytes.size());
    EXPECT_EQ(request->GetExpectedSize(), stream.bytes.size());
    EXPECT_FALSE(request->IsCached());
    FileStream* files = webStream->GetFileStream();
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->GetEntries().size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const WebStreamFileEntry& entry = files->GetEntries()[i];
        EXPECT_EQ(entry.path, "mem:/CAB-download/" + entries[i].name);
        EXPECT_EQ(ReadAll(entry.path, entries[i].bytes.size()), entries[i].bytes) << entry.name;
    }
}

// A download that asked for the cache ends with its files in the URL's entry folder.
TEST_P(WebStreamDownloadTest, CachedStreamEndsInItsEntryFolder)
{
    const fs::path root = UseDiskCache();
    const std::vector<WebStreamWriterEntry> entries = BundleEntries();
    const StreamFixture stream = MakeStream(entries, GetParam(), {kArchiveEnd}, 1);
    m_Server.Serve("/cached.orvex3d", {stream.bytes});
    WWW* request = Get("/cached.orvex3d", stream.crc, true);
    ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }));
    ASSERT_EQ(request->GetError(), nullptr) << request->GetError();
    EXPECT_TRUE(request->IsCached());
    const uint32_t version[4] = {3, 0, 0, 0};
    const fs::path folder =
        root / "Shared" / CacheFolderName(GetCurrentCache(), m_Server.Url("/cached.orvex3d"), version);
    for (const WebStreamWriterEntry& entry : entries)
        EXPECT_EQ(ReadAll((folder / entry.name).string(), entry.bytes.size()), entry.bytes) << entry.name;
    std::vector<std::string> names;
    EXPECT_TRUE(DiskCacheReadInfoFile(folder.string(), nullptr, &names));
    EXPECT_EQ(names.size(), entries.size());
    EXPECT_TRUE(fs::is_empty(root / "Temp"));
}

// A download that ends short fails with the length text, whether the file itself was short or the
// connection closed before the announced length.
TEST_P(WebStreamDownloadTest, CutDownloadIsABadFileLength)
{
    const std::vector<WebStreamWriterEntry> entries = BundleEntries();
    const StreamFixture stream = MakeStream(entries, GetParam(), {kArchiveEnd}, 1);
    const std::vector<uint8_t> cut(stream.bytes.begin(), stream.bytes.end() - 2000);
    m_Server.Serve("/short.orvex3d", {cut});
    m_Server.Serve("/closed.orvex3d", {cut, stream.bytes.size()});

    WWW* shortFile = Get("/short.orvex3d");
    ASSERT_TRUE(RunUntil([&] { return shortFile->IsDone(); }));
    ASSERT_NE(shortFile->GetError(), nullptr);
    EXPECT_EQ(std::string(shortFile->GetError()), "Bad file length. URL: " + m_Server.Url("/short.orvex3d"));

    WWW* closed = Get("/closed.orvex3d");
    ASSERT_TRUE(RunUntil([&] { return closed->IsDone(); }));
    EXPECT_NE(closed->GetError(), nullptr); // the connection's own text
    ASSERT_NE(StreamError(closed), nullptr);
    EXPECT_STREQ(StreamError(closed), "Bad file length.");
}

// The first 128 KiB block must hold the whole header, even when the rest of it arrives later.
TEST_P(WebStreamDownloadTest, HeaderOverOneBlockFails)
{
    const std::vector<WebStreamWriterEntry> entries = {{"CAB-x", Pattern(100, 4)}};
    // 20000 level pairs make a header of about 160 KiB.
    const StreamFixture stream = MakeStream(entries, GetParam(), {kArchiveEnd}, 1, 20000);
    ASSERT_GT(stream.bytes.size(), size_t(WebStream::kBlockSize));
    m_Server.Serve("/header.orvex3d", {stream.bytes});
    WWW* request = Get("/header.orvex3d");
    ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }));
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_EQ(std::string(request->GetError()),
              "Invalid Orvex Web File (Can't parse header). URL: " + m_Server.Url("/header.orvex3d"));
}

// The first level is in long before the download ends: without a CRC the request is done then,
// with one only once the whole download is written and compared.
TEST_P(WebStreamDownloadTest, WithACrcDoneWaitsForTheEnd)
{
    const std::vector<WebStreamWriterEntry> entries = {{"CAB-level", Pattern(20000, 5)}, {"CAB-level.resS", Pattern(700000, 6)}};
    std::vector<uint8_t> archive;
    ASSERT_TRUE(WebStreamWriter::WriteArchive(entries, archive));
    const uint32_t firstEnd = uint32_t(archive.size() - entries[1].bytes.size());
    const StreamFixture stream = MakeStream(entries, GetParam(), {firstEnd}, 1);
    struct Case
    {
        const char* name;
        bool withCrc;
        bool wrongCrc;
    } cases[] = {{"no CRC", false, false}, {"right CRC", true, false}, {"wrong CRC", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        LoopbackHttpServer::Route route{stream.bytes};
        route.holdAt = stream.bytes.size() - 50;
        server.Serve("/level.orvex3d", route);
        const uint32_t crc = !c.withCrc ? 0 : c.wrongCrc ? stream.crc ^ 0x5a5a5a5au : stream.crc;
        const std::string url = server.Url("/level.orvex3d");
        WWW* request = CreateWWWRequest(url.c_str(), nullptr, 0, {}, false, nullptr, crc);
        m_Requests.push_back(request);
        ASSERT_TRUE(RunUntil([&] { return request->GetWebStream() != nullptr && request->GetWebStream()->IsReady(); }));
        EXPECT_EQ(request->IsDone(), !c.withCrc);
        // A few more frames change nothing while the tail is held back.
        for (int i = 0; i < 5; ++i)
        {
            Foundation::RunLoop::Main().RunOnce(0.005);
            UpdateAllWebStreams();
        }
        EXPECT_EQ(request->IsDone(), !c.withCrc);
        server.ReleaseHold();
        ASSERT_TRUE(RunUntil([&] { return request->IsDone() && request->IsTransferDone(); }));
        request->BlockUntilDone();
        if (c.wrongCrc)
        {
            ASSERT_NE(request->GetError(), nullptr);
            char expected[160];
            std::snprintf(expected, sizeof(expected),
                          "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                          crc, stream.crc);
            EXPECT_EQ(std::string(request->GetError()), std::string(expected) + " URL: " + url);
        }
        else
        {
            EXPECT_EQ(request->GetError(), nullptr) << request->GetError();
        }
        m_Requests.pop_back();
        request->Release();
    }
}

// A stream without levels is done once it has finished.
TEST_P(WebStreamDownloadTest, StreamWithoutLevelsFinishes)
{
    const std::vector<WebStreamWriterEntry> entries = {{"CAB-nolevels", Pattern(200000, 7)}};
    const StreamFixture stream = MakeStream(entries, GetParam(), {}, 0);
    m_Server.Serve("/nolevels.orvex3d", {stream.bytes});
    WWW* request = Get("/nolevels.orvex3d");
    ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }));
    ASSERT_NE(request->GetWebStream(), nullptr);
    // Done means finished here: no level could have made it ready earlier.
    EXPECT_TRUE(request->GetWebStream()->IsFinished());
    request->BlockUntilDone();
    ASSERT_EQ(request->GetError(), nullptr) << request->GetError();
    FileStream* files = request->GetWebStream()->GetFileStream();
    ASSERT_EQ(files->GetEntries().size(), 1u);
    EXPECT_EQ(ReadAll(files->GetEntries()[0].path, entries[0].bytes.size()), entries[0].bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebStreamDownloadTest, ::testing::Bool(), KindName);
