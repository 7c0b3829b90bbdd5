// Broken bundle streams through the player's own download path (the request's header check, the
// data in pieces, the frame updates): each ends with the request done and reporting the stream's
// text, nothing mounted, and the stream off the live list. The rows that are not broken, only
// unusual, load exactly.

#include "Runtime/PlayerAndLoading/Player/WebStream.h"

#include "PlayerData/Writer/WebStreamWriter.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

using namespace WebStreamTest;

namespace
{

enum Damage
{
    kIntact,
    kLevelPastEnd,     // the last level ends one byte past the archive, and must be in to be ready
    kEndlessDirectory, // a count the data could hold, a first name that never ends
    kSizeHighBits,     // the LZMA size with bit 32 set
    kUnknownSize,      // the LZMA size all ones
    kHugeDictionary,   // the LZMA dictionary field 0xFFFFFFFF; the data itself is sound
    kCut,              // the last 1000 bytes never come
};

struct BrokenStream
{
    const char* name;
    bool compressed;
    uint32_t version;
    Damage damage;
};

void PrintTo(const BrokenStream& row, std::ostream* out)
{
    *out << row.name;
}

// Names without a serialized file's extension: a mounted entry shows as a redirect.
const std::vector<Entry> kEntries = {{"CAB-broken.resS", PatternBytes(300000, 31)},
                                     {"CAB-broken.resource", PatternBytes(5000, 32)}};

struct Stream
{
    std::vector<uint8_t> bytes;
    uint32_t archiveSize = 0;
    std::string error; // empty: the stream loads
};

Stream MakeStream(const BrokenStream& row)
{
    Stream out;
    std::vector<uint8_t> archive;
    if (row.damage == kEndlessDirectory)
    {
        archive.assign(300000, 'a');
        archive[0] = archive[1] = archive[2] = 0;
        archive[3] = 20;
    }
    else
        archive = BuildArchive(kEntries);
    out.archiveSize = uint32_t(archive.size());
    std::vector<uint8_t> data = row.compressed ? LzmaCompress(archive) : archive;
    const uint32_t firstEnd = uint32_t(archive.size() - kEntries[1].bytes.size());
    HeaderFields fields;
    fields.compressed = row.compressed;
    fields.version = row.version;
    fields.levelEnds = {firstEnd, out.archiveSize};
    fields.levelsBefore = 2;
    fields.dataSize = uint32_t(data.size());
    char text[160];
    switch (row.damage)
    {
    case kIntact:
        break;
    case kLevelPastEnd:
        fields.levelEnds[1] = out.archiveSize + 1;
        std::snprintf(text, sizeof(text), "Invalid Orvex Web File (A level ends at %u, past the data's %u bytes).",
                      out.archiveSize + 1, out.archiveSize);
        out.error = text;
        break;
    case kEndlessDirectory:
        fields.levelEnds[0] = out.archiveSize;
        out.error = "Invalid Orvex Web File (Bad directory).";
        break;
    case kSizeHighBits:
        data[9] = 1;
        std::snprintf(text, sizeof(text), "Invalid Orvex Web File (LZMA size %llu does not fit 32 bits).",
                      (1ull << 32) + out.archiveSize);
        out.error = text;
        break;
    case kUnknownSize:
        std::fill(data.begin() + 5, data.begin() + 13, 0xFF);
        out.error = "Invalid Orvex Web File (LZMA stream of unknown size).";
        break;
    case kHugeDictionary:
        std::fill(data.begin() + 1, data.begin() + 5, 0xFF);
        break;
    case kCut:
        // Only a stored stream without a file size: its size is what came.
        data.resize(data.size() - 1000);
        std::snprintf(text, sizeof(text), "Invalid Orvex Web File (A level ends at %u, past the data's %u bytes).",
                      out.archiveSize, out.archiveSize - 1000);
        out.error = text;
        break;
    }
    out.bytes = BuildHeader(fields);
    out.bytes.insert(out.bytes.end(), data.begin(), data.end());
    return out;
}

class WebStreamBrokenStreamsTest : public WebStreamFixtureOf<BrokenStream>
{
protected:
    ScopedWebStreams m_Streams;
};
} // namespace

TEST_P(WebStreamBrokenStreamsTest, EndsAsTheRequestReportsIt)
{
    const Stream stream = MakeStream(GetParam());
    ASSERT_TRUE(GetParam().damage != kCut || (!GetParam().compressed && GetParam().version < 2));
    for (uint32_t seed : {1u, 2u, 0u})
    {
        SCOPED_TRACE(seed == 0 ? std::string("at once") : "pieces, seed " + std::to_string(seed));
        RequestHolder request(new PiecewiseDownload(stream.bytes));
        ASSERT_TRUE(RunDownload(*request, seed, true)) << "never done";
        WebStream* web = request->GetWebStream();
        ASSERT_NE(nullptr, web);
        EXPECT_TRUE(request->IsDone());
        // Off the live list while the request still holds it.
        EXPECT_EQ(0, GetListedWebStreamCount());
        std::string target;
        if (!stream.error.empty())
        {
            ASSERT_NE(nullptr, request->GetError());
            EXPECT_EQ(stream.error + " URL: " + request->GetUrl(), request->GetError());
            EXPECT_FALSE(web->IsReady());
            for (const Entry& entry : kEntries)
                EXPECT_FALSE(GetAssetBundleFileSystem()->GetRedirect(entry.name.c_str(), target)) << entry.name;
            // Refused before a byte was written.
            MemoryFileSystem* memory = GetFileSystem()->GetMemoryFileSystem();
            EXPECT_TRUE(memory == nullptr || memory->IsEmpty());
        }
        else
        {
            ASSERT_EQ(nullptr, request->GetError()) << request->GetError();
            EXPECT_TRUE(web->IsReady());
            EXPECT_EQ(2, web->GetLevelsComplete());
            FileStream* files = web->GetFileStream();
            ASSERT_NE(nullptr, files);
            ASSERT_EQ(kEntries.size(), files->GetEntries().size());
            for (size_t i = 0; i < kEntries.size(); ++i)
            {
                const WebStreamFileEntry& entry = files->GetEntries()[i];
                EXPECT_EQ(kEntries[i].bytes, ReadWhole(entry.path)) << entry.name;
                EXPECT_TRUE(GetAssetBundleFileSystem()->GetRedirect(entry.name.c_str(), target)) << entry.name;
                EXPECT_EQ(entry.path, target);
                GetAssetBundleFileSystem()->RemoveRedirect(entry.name.c_str());
            }
            if (GetParam().compressed)
            {
                // The dictionary follows the data (or is the shared one), not the header's field.
                const uint32_t dictionary = static_cast<CompressedFileStream*>(files)->GetDictionarySize();
                EXPECT_TRUE(dictionary == kWebStreamDictionarySize || dictionary <= stream.archiveSize) << dictionary;
                if (GetParam().damage == kHugeDictionary)
                {
                    EXPECT_EQ(stream.archiveSize, dictionary);
                }
            }
        }
        request.reset();
        MemoryFileSystem* memory = GetFileSystem()->GetMemoryFileSystem();
        EXPECT_TRUE(memory == nullptr || memory->IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WebStreamBrokenStreamsTest,
    ::testing::Values(BrokenStream{"LevelPastEndStored", false, 3, kLevelPastEnd},
                      BrokenStream{"LevelPastEndLzma", true, 3, kLevelPastEnd},
                      BrokenStream{"LevelPastEndStoredV1", false, 1, kLevelPastEnd},
                      BrokenStream{"EndlessDirectoryStored", false, 3, kEndlessDirectory},
                      BrokenStream{"EndlessDirectoryLzma", true, 3, kEndlessDirectory},
                      BrokenStream{"EndlessDirectoryStoredV0", false, 0, kEndlessDirectory},
                      BrokenStream{"SizeHighBits", true, 3, kSizeHighBits},
                      BrokenStream{"UnknownSize", true, 3, kUnknownSize},
                      BrokenStream{"CutStoredV1", false, 1, kCut},
                      // Not broken: a dictionary field larger than the data, stored streams that
                      // carry no file size.
                      BrokenStream{"HugeDictionaryLoads", true, 3, kHugeDictionary},
                      BrokenStream{"StoredV0Loads", false, 0, kIntact},
                      BrokenStream{"StoredV1Loads", false, 1, kIntact},
                      BrokenStream{"StoredV1LzmaLoads", true, 1, kIntact}),
    [](const ::testing::TestParamInfo<BrokenStream>& info) { return std::string(info.param.name); });
