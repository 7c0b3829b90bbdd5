/*
 * Feeds archives, stored or LZMA-compressed, to the two file stream kinds and checks what lands in
 * the memory file system. An archive is built in memory, compressed if need be, and handed over by
 * FeedData in pieces; Finish then ends the stream, and entries, paths and error text are compared.
 * The stream owns what it writes, so the emptiness checks come after it is destroyed. The
 * parameterized tests run once for each kind, while the plain ones create and destroy the file
 * system registry themselves where they need it.
 */
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace WebStreamTest;

namespace
{
// The stored kind must be told the archive's size up front, since nothing in its data gives it.
// The compressed kind ignores archiveSize, so callers can pass the uncompressed size for both.
std::unique_ptr<FileStream> MakeStream(bool compressed, uint32_t archiveSize)
{
    if (compressed)
        return std::make_unique<CompressedFileStreamMemory>();
    return std::make_unique<UncompressedFileStream>(archiveSize);
}

// The bool parameter picks the kind: true for LZMA, false for stored. A test builds one plain
// archive and passes it through Data(), so both kinds are held to the same results.
class WebStreamFileTest : public WebStreamFixture
{
protected:
    bool Compressed() const { return GetParam(); }
    std::vector<uint8_t> Data(const std::vector<uint8_t>& archive) const
    {
        return Compressed() ? LzmaCompress(archive) : archive;
    }

    // The first name starts with "CAB-" and so gives the folder its name. The others cover a name
    // with folders, an entry of zero bytes, which must still become a readable file, and a short
    // last entry.
    std::vector<Entry> SomeEntries() const
    {
        return {{"CAB-0123abcd", PatternBytes(300000, 1)},
                {"sub/dir/file.resS", PatternBytes(70000, 2)},
                {"empty", {}},
                {"last", PatternBytes(5, 3)}};
    }
};
} // namespace

TEST_P(WebStreamFileTest, RandomPiecesWriteEveryEntryExactly)
{
    const std::vector<Entry> entries = SomeEntries();
    const std::vector<uint8_t> archive = BuildArchive(entries);
    const std::vector<uint8_t> data = Data(archive);
    for (uint32_t seed = 1; seed <= 3; ++seed)
    {
        SCOPED_TRACE(seed);
        std::unique_ptr<FileStream> stream = MakeStream(Compressed(), uint32_t(archive.size()));
        FeedInPieces(*stream, data, seed);
        // Progress has to be complete from the data alone, before Finish is called.
        EXPECT_EQ(stream->GetTotalSize(), stream->GetProcessedSize());
        stream->Finish();
        ASSERT_EQ("", stream->GetError());
        EXPECT_EQ("mem:/CAB-0123abcd", stream->GetCacheDirectory());
        ASSERT_EQ(entries.size(), stream->GetEntries().size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const WebStreamFileEntry& entry = stream->GetEntries()[i];
            EXPECT_EQ(stream->GetCacheDirectory() + "/" + entries[i].name, entry.path);
            EXPECT_EQ(entries[i].bytes, ReadWhole(entry.path)) << entries[i].name;
        }
        // Copied before the reset, because the folder is looked up once the stream is gone. Each
        // round expects the same folder name again, which also relies on the previous round's
        // stream having removed its own.
        const std::string directory = stream->GetCacheDirectory();
        stream.reset();
        EXPECT_FALSE(FileSystemIsDirectory(directory));
    }
}

TEST_P(WebStreamFileTest, Crc)
{
    const std::vector<Entry> entries = {{"x", PatternBytes(1000, 7)}, {"y", PatternBytes(3000, 8)}};
    const std::vector<uint8_t> archive = BuildArchive(entries);
    // The checksum runs over the entries' contents in archive order, 1000 bytes and then 3000,
    // without the directory in front of them.
    std::vector<uint8_t> covered = entries[0].bytes;
    covered.insert(covered.end(), entries[1].bytes.begin(), entries[1].bytes.end());
    const uint32_t right = Crc32Compute(covered.data(), covered.size());
    struct Case
    {
        uint32_t expected;
        bool passes;
    };
    // One flipped bit is enough to fail. An expected value of 0 turns the check off, so it passes
    // although the computed checksum differs.
    const Case cases[] = {{right, true}, {right ^ 1, false}, {0, true}};
    for (const Case& c : cases)
    {
        std::unique_ptr<FileStream> stream = MakeStream(Compressed(), uint32_t(archive.size()));
        stream->SetExpectedCRC(c.expected);
        FeedInPieces(*stream, Data(archive), c.expected);
        stream->Finish();
        if (c.passes)
            EXPECT_EQ("", stream->GetError());
        else
        {
            char text[160];
            std::snprintf(text, sizeof(text),
                          "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                          c.expected, right);
            EXPECT_EQ(text, stream->GetError());
        }
    }
}

TEST_P(WebStreamFileTest, HostileDirectories)
{
    struct Case
    {
        std::string name;
        std::vector<uint8_t> archive;
        const char* error;
    };
    std::vector<Case> cases;
    // The bad name comes second, behind a good entry, so the whole directory has to be checked
    // before the first file is made. The backslash rows show that both separators count when
    // looking for ".." or a leading root.
    for (const char* name : {"../x", "/abs", "a/./b", "", "a/..", "a\\..\\..\\x", "..\\x", "\\abs"})
        cases.push_back({std::string("name ") + name, BuildArchive({{"ok", {1, 2}}, {name, {3, 4}}}),
                         "Invalid Orvex Web File (Bad entry name)."});
    const char* bad = "Invalid Orvex Web File (Bad directory).";
    {
        // A count of 0xFFFFFFFF could never fit in 64 bytes, so it has to be refused as it stands
        // instead of waiting for more data.
        std::vector<uint8_t> archive(64, 0);
        archive[0] = archive[1] = archive[2] = archive[3] = 0xFF;
        cases.push_back({"count 0xFFFFFFFF", archive, bad});
    }
    // Writes a directory with spans given as offset and size, under the names "a", "b" and so on,
    // without BuildArchive's consistent layout. The result is always padded to 200 bytes, which is
    // the limit the spans are judged against.
    auto rawDirectory = [](std::vector<std::pair<uint32_t, uint32_t>> spans) {
        std::vector<uint8_t> out;
        PutUInt32(out, uint32_t(spans.size()));
        for (size_t i = 0; i < spans.size(); ++i)
        {
            PutString(out, std::string(1, char('a' + i)));
            PutUInt32(out, spans[i].first);
            PutUInt32(out, spans[i].second);
        }
        out.resize(200, 9);
        return out;
    };
    // The first span ends at 50 + 20 = 70, past the second one's start at 60.
    cases.push_back({"overlapping", rawDirectory({{50, 20}, {60, 20}}), bad});
    cases.push_back({"unordered", rawDirectory({{100, 20}, {50, 20}}), bad});
    // In 32 bits 50 + 0xFFFFFFF0 wraps round to 34, which would look like an end well inside the
    // 200 bytes.
    cases.push_back({"overflowing", rawDirectory({{50, 0xFFFFFFF0u}}), bad});
    // 50 + 151 = 201, one byte more than the archive has.
    cases.push_back({"past the end", rawDirectory({{50, 151}}), bad});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FileStream> stream = MakeStream(Compressed(), uint32_t(c.archive.size()));
        FeedInPieces(*stream, Data(c.archive), 4);
        // The error is there before Finish, and Finish must not replace it with another.
        EXPECT_EQ(c.error, stream->GetError());
        stream->Finish();
        EXPECT_EQ(c.error, stream->GetError());
        EXPECT_TRUE(stream->GetCacheDirectory().empty());
    }
    // Nothing was written anywhere in memory.
    MemoryFileSystem* memory = GetFileSystem()->GetMemoryFileSystem();
    EXPECT_TRUE(memory == nullptr || memory->IsEmpty());
}

TEST_P(WebStreamFileTest, TakenDirectoryNumberGoesToTheNext)
{
    // The memory file system may not be mounted yet, and the folder that takes number 1 needs it.
    GetFileSystem()->MountMemoryFileSystem();
    ASSERT_TRUE(GetFileSystem()->CreateDirectoryRecursive("mem:/OrvexWebStream-1"));
    const std::vector<uint8_t> archive = BuildArchive({{"plain", {1, 2, 3}}});
    std::unique_ptr<FileStream> stream = MakeStream(Compressed(), uint32_t(archive.size()));
    const std::vector<uint8_t> data = Data(archive);
    stream->FeedData(data.data(), uint32_t(data.size()));
    // "plain" does not start with "CAB-", so the folder gets a number. The check needs no Finish:
    // the folder is settled once the directory has been read.
    EXPECT_EQ("mem:/OrvexWebStream-2", stream->GetCacheDirectory());
}

// A backslash inside a name is a folder separator to the file systems; a path too long for them
// fails the entry. Either way, once the stream is gone nothing is left in memory.
TEST_P(WebStreamFileTest, BackslashAndOverlongNamesLeaveNothingBehind)
{
    const std::vector<Entry> entries = {{"CAB-slash", PatternBytes(1000, 4)}, {"sub\\file", PatternBytes(2000, 5)}};
    const std::vector<uint8_t> archive = BuildArchive(entries);
    {
        std::unique_ptr<FileStream> stream = MakeStream(Compressed(), uint32_t(archive.size()));
        FeedInPieces(*stream, Data(archive), 9);
        stream->Finish();
        ASSERT_EQ("", stream->GetError());
        ASSERT_EQ(2u, stream->GetEntries().size());
        // The reported path keeps the backslash as the archive spells it, while the file is found
        // under a forward slash.
        EXPECT_EQ("mem:/CAB-slash/sub\\file", stream->GetEntries()[1].path);
        EXPECT_EQ(entries[1].bytes, ReadWhole("mem:/CAB-slash/sub/file"));
    }
    // The folder takes the first name's last component, of either separator.
    {
        const std::vector<uint8_t> nested = BuildArchive({{"CAB-a\\CAB-b", PatternBytes(10, 6)}});
        std::unique_ptr<FileStream> stream = MakeStream(Compressed(), uint32_t(nested.size()));
        FeedInPieces(*stream, Data(nested), 10);
        EXPECT_EQ("", stream->GetError());
        EXPECT_EQ("mem:/CAB-b", stream->GetCacheDirectory());
    }
    // The folder takes the first name, the file path then names it twice: past what paths may be.
    const std::string longName = "CAB-" + std::string(714, 'a');
    const std::vector<uint8_t> longArchive = BuildArchive({{longName, PatternBytes(100, 6)}});
    {
        std::unique_ptr<FileStream> stream = MakeStream(Compressed(), uint32_t(longArchive.size()));
        FeedInPieces(*stream, Data(longArchive), 11);
        EXPECT_EQ(Compressed() ? "Couldn't open the cache file!" : "Couldn't create cache file in memory!",
                  stream->GetError());
    }
    // Too long again, with folders in the name that would fit on their own.
    const std::string longNested = "CAB-" + std::string(300, 'c') + "/CAB-" + std::string(300, 'd') + "\\" +
                                   std::string(100, 'e') + "/CAB-" + std::string(300, 'f');
    const std::vector<uint8_t> nestedArchive = BuildArchive({{longNested, PatternBytes(100, 7)}});
    {
        std::unique_ptr<FileStream> stream = MakeStream(Compressed(), uint32_t(nestedArchive.size()));
        FeedInPieces(*stream, Data(nestedArchive), 12);
        EXPECT_NE("", stream->GetError());
    }
    MemoryFileSystem* memory = GetFileSystem()->GetMemoryFileSystem();
    EXPECT_TRUE(memory == nullptr || memory->IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebStreamFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Lzma" : "Stored"; });

TEST(WebStreamStoredFileTest, DirectoryStraddlingTwoPieces)
{
    CreateFileSystemRegistry();
    const std::vector<uint8_t> archive = BuildArchive({{"a", PatternBytes(40, 5)}, {"b", PatternBytes(40, 6)}});
    std::unique_ptr<FileStream> stream = MakeStream(false, uint32_t(archive.size()));
    stream->FeedData(archive.data(), 7); // inside the first name
    EXPECT_TRUE(stream->GetCacheDirectory().empty());
    // Stops ten bytes before the end, inside the contents of "b". So "a" is complete and has its
    // path, while the path of "b" stays empty until the last piece arrives.
    stream->FeedData(archive.data() + 7, uint32_t(archive.size() - 7 - 10));
    ASSERT_EQ(2u, stream->GetEntries().size());
    EXPECT_EQ("mem:/OrvexWebStream-1/a", stream->GetEntries()[0].path);
    EXPECT_TRUE(stream->GetEntries()[1].path.empty());
    stream->FeedData(archive.data() + archive.size() - 10, 10);
    EXPECT_EQ(PatternBytes(40, 6), ReadWhole(stream->GetEntries()[1].path));
    // The stream removes its files when destroyed, so it has to go before the registry does.
    stream.reset();
    DestroyFileSystemRegistry();
}

TEST(WebStreamCompressedFileTest, ShortLzmaHeader)
{
    // An LZMA header takes 13 bytes: one of properties, four of dictionary size and eight of
    // uncompressed size.
    CompressedFileStreamMemory stream;
    const uint8_t bytes[12] = {0x5d};
    stream.FeedData(bytes, 12);
    EXPECT_EQ("Invalid Orvex Web File (LZMA header to short, got 12, needed 13).", stream.GetError());
}

TEST(WebStreamCompressedFileTest, BadPropertiesAndBadData)
{
    CreateFileSystemRegistry();
    {
        CompressedFileStreamMemory stream;
        // A valid properties byte is below 9 * 5 * 5 = 225, so 0xFF is refused. The message shows
        // the first five bytes in hex.
        const uint8_t bytes[13] = {0xFF, 1, 2, 3, 4};
        stream.FeedData(bytes, 13);
        EXPECT_EQ("Invalid Orvex Web File (Couldn't Decode LZMA Header, Error 4, props: ff01020304)", stream.GetError());
    }
    {
        std::vector<uint8_t> data = LzmaCompress(BuildArchive({{"a", PatternBytes(5000, 9)}}));
        // The 13 header bytes and the first seven after them stay intact, so decoding does start.
        // Every later byte changes: x * 7 + 3 equals x modulo 256 only if 6x + 3 is a multiple of
        // 256, and 6x + 3 is odd.
        for (size_t i = 20; i < data.size(); ++i)
            data[i] = uint8_t(data[i] * 7 + 3);
        CompressedFileStreamMemory stream;
        stream.FeedData(data.data(), uint32_t(data.size()));
        // Garbage either fails to decode or decodes to no valid directory.
        EXPECT_NE("", stream.GetError());
    }
    DestroyFileSystemRegistry();
}

TEST(WebStreamCompressedFileTest, TwoStreamsAtOnceGetTwoDictionaries)
{
    CreateFileSystemRegistry();
    const std::vector<uint8_t> data = LzmaCompress(BuildArchive({{"a", PatternBytes(100, 1)}}));
    // The counter is compared with its value at the start because earlier tests may have raised
    // it.
    const int before = GetWebStreamDictionaryExtraAllocations();
    {
        CompressedFileStreamMemory first;
        CompressedFileStreamMemory second;
        // Twenty bytes go past the 13-byte header, so each decoder takes its dictionary and keeps
        // it while unfinished. The first gets the shared buffer and the second needs an allocation
        // of its own.
        first.FeedData(data.data(), 20);
        second.FeedData(data.data(), 20);
        EXPECT_EQ(before + 1, GetWebStreamDictionaryExtraAllocations());
    }
    {
        // Both released: the shared buffer serves the next one again.
        CompressedFileStreamMemory third;
        third.FeedData(data.data(), 20);
        EXPECT_EQ(before + 1, GetWebStreamDictionaryExtraAllocations());
    }
    DestroyFileSystemRegistry();
}

// Damaged copies of a good stored archive: every one ends in an error or a finished stream whose
// files all lie inside its own folder below "mem:/".
TEST(WebStreamStoredFileTest, DamagedArchivesStayInsideTheirFolder)
{
    CreateFileSystemRegistry();
    const std::vector<uint8_t> good = BuildArchive({{"CAB-aa", PatternBytes(300, 1)}, {"b/c", PatternBytes(200, 2)}});
    // A fixed seed gives the same damage on each run, so the round number in a failure is enough
    // to find it again.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> archive = good;
        const int flips = 1 + int(random() % 4);
        // Only the first 40 bytes are hit, where the count, names and spans sit. Positions can
        // repeat and a byte can get its old value back, so a round may do less damage than its
        // flips suggest.
        for (int i = 0; i < flips; ++i)
            archive[random() % 40] = uint8_t(random());
        {
            UncompressedFileStream stream(uint32_t(archive.size()));
            FeedInPieces(stream, archive, uint32_t(round));
            stream.Finish();
            for (const WebStreamFileEntry& entry : stream.GetEntries())
                if (!entry.path.empty())
                {
                    // rfind with position 0 matches only at the start, which makes this a prefix
                    // test.
                    EXPECT_EQ(0u, entry.path.rfind(stream.GetCacheDirectory() + "/", 0)) << entry.path;
                    EXPECT_EQ(std::string::npos, entry.path.find("/../"));
                }
        }
        MemoryFileSystem* memory = GetFileSystem()->GetMemoryFileSystem();
        ASSERT_TRUE(memory == nullptr || memory->IsEmpty()) << round;
    }
    DestroyFileSystemRegistry();
}
