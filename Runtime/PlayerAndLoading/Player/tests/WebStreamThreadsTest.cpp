#include "Runtime/PlayerAndLoading/Player/WebStream.h"

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamSeam.h"
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

using namespace WebStreamTest;

namespace
{
const bool s_Environment = MainThreadAllocatorsEnvironment::Register();

std::vector<uint8_t> MakeStreamBytes(const std::vector<uint8_t>& archive, bool compressed,
                                     std::vector<uint32_t> levelEnds, uint32_t levelsBefore, uint32_t version = 3)
{
    const std::vector<uint8_t> data = compressed ? LzmaCompress(archive) : archive;
    HeaderFields fields;
    fields.compressed = compressed;
    fields.version = version;
    fields.levelEnds = std::move(levelEnds);
    fields.levelsBefore = levelsBefore;
    fields.dataSize = uint32_t(data.size());
    std::vector<uint8_t> out = BuildHeader(fields);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Hands the bytes over as a download would: in pieces, the last call marking the end.
void Download(WebStream& stream, const std::vector<uint8_t>& bytes, size_t piece, bool finish = true)
{
    for (size_t at = 0; at < bytes.size(); at += piece)
    {
        const size_t count = std::min(piece, bytes.size() - at);
        stream.QueueData(bytes.data() + at, count, finish && at + count == bytes.size());
    }
}

class WebStreamThreadsTest : public WebStreamFixture
{
protected:
    std::vector<Entry> Entries() const
    {
        return {{"CAB-feed", PatternBytes(400000, 11)}, {"CAB-feed.resS", PatternBytes(90000, 12)}};
    }
};
} // namespace

TEST_P(WebStreamThreadsTest, LoadsInPieces)
{
    const std::vector<Entry> entries = Entries();
    const std::vector<uint8_t> archive = BuildArchive(entries);
    const std::vector<uint8_t> bytes = MakeStreamBytes(archive, GetParam(), {uint32_t(archive.size())}, 1);
    for (size_t piece : {size_t(50000), bytes.size()})
    {
        SCOPED_TRACE(piece);
        WebStream* stream = new WebStream(nullptr, nullptr, 0);
        Download(*stream, bytes, piece);
        stream->WaitForCompletion();
        ASSERT_EQ(nullptr, stream->GetError());
        EXPECT_TRUE(stream->IsDone());
        EXPECT_TRUE(stream->IsReady());
        EXPECT_EQ(1, stream->GetLevelsComplete());
        EXPECT_EQ(uint32_t(bytes.size()), stream->GetTotalSize());
        FileStream* files = stream->GetFileStream();
        ASSERT_NE(nullptr, files);
        ASSERT_EQ(2u, files->GetEntries().size());
        const std::string path = files->GetEntries()[1].path;
        EXPECT_EQ("mem:/CAB-feed/CAB-feed.resS", path);
        std::vector<uint8_t> read(entries[1].bytes.size());
        ASSERT_TRUE(ReadFromFile(path, read.data(), 0, read.size()));
        EXPECT_EQ(entries[1].bytes, read);
        stream->Release();
        EXPECT_FALSE(FileSystemIsDirectory("mem:/CAB-feed"));
    }
    EXPECT_EQ(0, GetListedWebStreamCount());
}

TEST_P(WebStreamThreadsTest, CutDownloadIsABadFileLength)
{
    const std::vector<uint8_t> archive = BuildArchive(Entries());
    std::vector<uint8_t> bytes = MakeStreamBytes(archive, GetParam(), {uint32_t(archive.size())}, 1);
    bytes.erase(bytes.end() - 1000, bytes.end());
    WebStream* stream = new WebStream(nullptr, nullptr, 0);
    Download(*stream, bytes, 70000);
    stream->WaitForCompletion();
    ASSERT_NE(nullptr, stream->GetError());
    EXPECT_STREQ("Bad file length.", stream->GetError());
    EXPECT_TRUE(stream->IsDone());
    stream->Release();
}

TEST_P(WebStreamThreadsTest, NoLevelsFinishes)
{
    const std::vector<uint8_t> archive = BuildArchive({{"x", PatternBytes(1000, 1)}});
    const std::vector<uint8_t> bytes = MakeStreamBytes(archive, GetParam(), {}, 0);
    WebStream* stream = new WebStream(nullptr, nullptr, 0);
    Download(*stream, bytes, 300);
    stream->WaitForCompletion();
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_TRUE(stream->IsDone());
    EXPECT_EQ(0, GetListedWebStreamCount());
    stream->Release();
}

TEST_P(WebStreamThreadsTest, WithACrcDoneWaitsForTheEnd)
{
    const std::vector<Entry> entries = {{"CAB-small", PatternBytes(50000, 3)}, {"big", PatternBytes(600000, 4)}};
    const std::vector<uint8_t> archive = BuildArchive(entries);
    // The one level is complete after the first entry; the download stays open after it.
    const uint32_t firstEnd = uint32_t(archive.size() - entries[1].bytes.size());
    const std::vector<uint8_t> bytes = MakeStreamBytes(archive, GetParam(), {firstEnd}, 1);
    std::vector<uint8_t> covered = entries[0].bytes;
    covered.insert(covered.end(), entries[1].bytes.begin(), entries[1].bytes.end());
    for (uint32_t crc : {0u, Crc32Compute(covered.data(), covered.size())})
    {
        SCOPED_TRACE(crc);
        WebStream* stream = new WebStream(nullptr, nullptr, crc);
        const size_t held = 10;
        Download(*stream, std::vector<uint8_t>(bytes.begin(), bytes.end() - long(held)), 65536, false);
        // Wait (bounded) for the worker to pass the level.
        for (int i = 0; i < 2000 && stream->GetLevelsComplete() == 0; ++i)
        {
            UpdateAllWebStreams();
            Thread::Sleep(0.005);
        }
        ASSERT_EQ(1, stream->GetLevelsComplete());
        EXPECT_TRUE(stream->IsReady());
        EXPECT_EQ(crc == 0, stream->IsDone());
        stream->QueueData(bytes.data() + bytes.size() - held, held, true);
        stream->WaitForCompletion();
        EXPECT_EQ(nullptr, stream->GetError());
        EXPECT_TRUE(stream->IsDone());
        stream->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebStreamThreadsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Lzma" : "Stored"; });

TEST(WebStreamHeaderThreadsTest, HeaderLongerThanTheFirstBlockFails)
{
    CreateFileSystemRegistry();
    const std::vector<uint8_t> archive = BuildArchive({{"x", {1}}});
    const std::vector<uint32_t> levels(20000, uint32_t(archive.size()));
    const std::vector<uint8_t> bytes = MakeStreamBytes(archive, true, levels, 1);
    WebStream* stream = new WebStream(nullptr, nullptr, 0);
    Download(*stream, bytes, 4096);
    stream->WaitForCompletion();
    EXPECT_STREQ("Invalid Orvex Web File (Can't parse header).", stream->GetError());
    EXPECT_TRUE(stream->IsDone());
    stream->Release();
    DestroyFileSystemRegistry();
}

TEST(WebStreamHeaderThreadsTest, StoredVersionOneHasNoFileLength)
{
    CreateFileSystemRegistry();
    const std::vector<uint8_t> archive = BuildArchive({{"x", PatternBytes(200, 1)}});
    const std::vector<uint8_t> bytes = MakeStreamBytes(archive, false, {uint32_t(archive.size())}, 1, 1);
    for (size_t piece : {size_t(64), bytes.size()})
    {
        WebStream* stream = new WebStream(nullptr, nullptr, 0);
        Download(*stream, bytes, piece);
        stream->WaitForCompletion();
        EXPECT_STREQ("Bad file length.", stream->GetError());
        stream->Release();
    }
    MemoryFileSystem* memory = GetFileSystem()->GetMemoryFileSystem();
    EXPECT_TRUE(memory == nullptr || memory->IsEmpty());
    DestroyFileSystemRegistry();
}

TEST(WebStreamHeaderThreadsTest, InstallFillsTheSeamAndTheFrameEntry)
{
    InstallWebStreams();
    WebStreamSeam& seam = GetWebStreamSeam();
    ASSERT_NE(nullptr, seam.parseHeader);
    const std::vector<uint8_t> bytes = MakeStreamBytes(BuildArchive({}), false, {}, 0);
    EXPECT_EQ(WebStreamSeam::kStreamHeader, seam.parseHeader(bytes.data(), bytes.size()));
    EXPECT_EQ(WebStreamSeam::kNeedMoreBytes, seam.parseHeader(bytes.data(), 3));
    EXPECT_EQ(&UpdateAllWebStreams, GetPlayerLoopNeighbours().updateAllWebStreams);
    seam = WebStreamSeam();
    GetPlayerLoopNeighbours().updateAllWebStreams = nullptr;
}
