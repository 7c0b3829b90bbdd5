// Every stream the writer writes is one the player reads back exactly, as the player reads it: both
// kinds, versions 0 to 3 (below 2 a stored stream's size is what the download brings), through the
// web request's header check and its web stream, the data in random pieces, the entries' files
// compared byte for byte and the reported CRC accepted as the expected one.

#include "PlayerData/Writer/WebStreamWriter.h"

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace WebStreamTest;

namespace
{

class WebStreamWriterRoundTripTest : public WebStreamFixtureOf<std::tuple<bool, uint32_t>>
{
protected:
    bool Compressed() const { return std::get<0>(GetParam()); }
    uint32_t Version() const { return std::get<1>(GetParam()); }
    ScopedWebStreams m_Streams;
};
} // namespace

TEST_P(WebStreamWriterRoundTripTest, PlayerReadsBackEveryEntryExactly)
{
    // The entries cover a nested path, a zero-length file and a 9-byte one, 270009 bytes of data
    // in all. Order matters: the cache directory expected below carries the name of the first
    // entry, and the entries are later compared by index.
    const std::vector<WebStreamWriterEntry> entries = {{"CAB-0123abcd", PatternBytes(200000, 1)},
                                                       {"sub/dir/file.resS", PatternBytes(70000, 2)},
                                                       {"empty", {}},
                                                       {"BuildPlayer-level1.sharedAssets", PatternBytes(9, 3)}};
    WebStreamWriter writer(Compressed(), Version());
    for (const WebStreamWriterEntry& entry : entries)
        writer.AddEntry(entry);
    std::vector<uint8_t> bytes;
    WebStreamLayout layout;
    std::string error;
    // A failed write ends the test here, because every round below needs both the bytes and the
    // layout.
    ASSERT_TRUE(writer.Write(bytes, &layout, &error)) << error;
    // One written image is downloaded three times, each round with its own request. The trace puts
    // the seed in a failure message, so the round can be repeated.
    for (uint32_t seed : {1u, 2u, 0u})
    {
        SCOPED_TRACE(seed);
        // The CRC the writer reported goes in as the expected one, so the null error asserted
        // below covers the checksum as well.
        RequestHolder request(new PiecewiseDownload(bytes, layout.crc));
        ASSERT_TRUE(RunDownload(*request, seed, false));
        // The message operand is evaluated only on failure, when GetError is not null, so a null
        // string is never streamed.
        ASSERT_EQ(nullptr, request->GetError()) << request->GetError();
        WebStream* stream = request->GetWebStream();
        ASSERT_NE(nullptr, stream);
        EXPECT_TRUE(stream->IsReady());
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_EQ(0, GetListedWebStreamCount());
        FileStream* files = stream->GetFileStream();
        ASSERT_NE(nullptr, files);
        EXPECT_EQ(layout.archiveSize, files->GetTotalSize());
        EXPECT_EQ(files->GetTotalSize(), files->GetProcessedSize());
        EXPECT_EQ("mem:/CAB-0123abcd", files->GetCacheDirectory());
        // Fatal on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(entries.size(), files->GetEntries().size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const WebStreamFileEntry& entry = files->GetEntries()[i];
            EXPECT_EQ(entries[i].name, entry.name);
            EXPECT_EQ(layout.entries[i].start, entry.start);
            // For the second entry this expects "mem:/CAB-0123abcd/sub/dir/file.resS": directories
            // inside a name are kept below the cache directory.
            EXPECT_EQ(files->GetCacheDirectory() + "/" + entries[i].name, entry.path);
            EXPECT_EQ(entries[i].bytes, ReadWhole(entry.path)) << entries[i].name;
        }
        // The request has to go before the memory file system is checked, as the files just read
        // are expected to vanish with it. A file system that does not exist passes as empty.
        request.reset();
        MemoryFileSystem* memory = GetFileSystem()->GetMemoryFileSystem();
        EXPECT_TRUE(memory == nullptr || memory->IsEmpty());
    }
}

// Two kinds times four versions make 8 tests, each with three rounds.
INSTANTIATE_TEST_SUITE_P(KindsAndVersions, WebStreamWriterRoundTripTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0u, 1u, 2u, 3u)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, uint32_t>>& info) {
                             // The parameters (true, 2) give "LzmaV2". Test names must be unique
                             // and hold only letters, digits and underscores.
                             return std::string(std::get<0>(info.param) ? "Lzma" : "Stored") + "V" +
                                    std::to_string(std::get<1>(info.param));
                         });
