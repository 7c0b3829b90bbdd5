/*
 * Sends whole web streams through the threaded loader and checks the files that come out, for
 * stored and LZMA data, in memory and with a disk cache that fails. MakeStreamBytes builds the
 * bytes, Download queues them as a transfer would, and a worker unpacks them while the test polls
 * or sits in WaitForCompletion. Several tests hold back the last 10 bytes to look at a stream
 * before its end, calling UpdateAllWebStreams in place of the player's frame. The file-system
 * registry, the disk cache and the stream hooks are shared by the process, so fixtures and tests
 * take down what they set up.
 */
#include "Runtime/PlayerAndLoading/Player/WebStream.h"

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/DiskCacheFileStreams.h"
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamSeam.h"
#include "Runtime/PlayerAndLoading/Player/tests/LevelFileTestSupport.h"
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace WebStreamTest;

namespace
{
// Level ends are offsets in the unpacked archive for both kinds, so the same numbers serve the
// stored and the LZMA stream.
std::vector<uint8_t> MakeStreamBytes(const std::vector<uint8_t>& archive, bool compressed,
                                     std::vector<uint32_t> levelEnds, uint32_t levelsBefore, uint32_t version = 3)
{
    const std::vector<uint8_t> data = compressed ? LzmaCompress(archive) : archive;
    HeaderFields fields;
    fields.compressed = compressed;
    fields.version = version;
    fields.levelEnds = std::move(levelEnds);
    fields.levelsBefore = levelsBefore;
    // The size of the data as sent, so the packed size for LZMA; from version 2 on the header adds
    // its own size to it to give the complete file size.
    fields.dataSize = uint32_t(data.size());
    std::vector<uint8_t> out = BuildHeader(fields);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Hands the bytes over as a download would: in pieces, the last call marking the end.
void Download(WebStream& stream, const std::vector<uint8_t>& bytes, size_t piece, bool finish = true)
{
    // With 25 bytes and a piece of 10 the calls carry 10, 10 and 5 bytes, and only the third has
    // the end mark. The piece must not be 0, or the loop never advances; empty bytes make no call
    // and so mark no end.
    for (size_t at = 0; at < bytes.size(); at += piece)
    {
        const size_t count = std::min(piece, bytes.size() - at);
        stream.QueueData(bytes.data() + at, count, finish && at + count == bytes.size());
    }
}

class WebStreamThreadsTest : public WebStreamFixture
{
protected:
    // The sizes and seeds differ, so that a wrong offset or swapped entries show up in the
    // comparison of the bytes.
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
    // Pieces of 50000 cut the stored stream, with its 490000 entry bytes, into at least ten calls;
    // the second round brings everything in one call that is both the first and the last.
    for (size_t piece : {size_t(50000), bytes.size()})
    {
        SCOPED_TRACE(piece);
        WebStream* stream = new WebStream(nullptr, nullptr, 0);
        Download(*stream, bytes, piece);
        // The worker may still be unpacking when the last piece is queued, so the error, the
        // counts and the entries are read only after this returns.
        stream->WaitForCompletion();
        ASSERT_EQ(nullptr, stream->GetError());
        EXPECT_TRUE(stream->IsDone());
        EXPECT_TRUE(stream->IsReady());
        // The single level ends at the archive's last byte, so counting it means that the whole
        // archive was unpacked.
        EXPECT_EQ(1, stream->GetLevelsComplete());
        // This total is that of the file as sent, header included and LZMA data still packed,
        // unlike the file stream's own total, which counts the unpacked archive.
        EXPECT_EQ(uint32_t(bytes.size()), stream->GetTotalSize());
        FileStream* files = stream->GetFileStream();
        ASSERT_NE(nullptr, files);
        ASSERT_EQ(2u, files->GetEntries().size());
        const std::string path = files->GetEntries()[1].path;
        // Both entries live in one folder, which here bears the first entry's name; the check
        // after Release looks for that same folder.
        EXPECT_EQ("mem:/CAB-feed/CAB-feed.resS", path);
        std::vector<uint8_t> read(entries[1].bytes.size());
        ASSERT_TRUE(ReadFromFile(path, read.data(), 0, read.size()));
        EXPECT_EQ(entries[1].bytes, read);
        stream->Release();
        // Releasing the stream must take its memory files along, and the next round mounts the
        // same folder name again.
        EXPECT_FALSE(FileSystemIsDirectory("mem:/CAB-feed"));
    }
    EXPECT_EQ(0, GetListedWebStreamCount());
}

TEST_P(WebStreamThreadsTest, CutDownloadIsABadFileLength)
{
    const std::vector<uint8_t> archive = BuildArchive(Entries());
    std::vector<uint8_t> bytes = MakeStreamBytes(archive, GetParam(), {uint32_t(archive.size())}, 1);
    // The header keeps the size of the full file, so the stream ends 1000 bytes short of what it
    // announced. That is an error in itself, whatever was unpacked before the cut.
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
    // More than a block, so that the worker starts before the download ends.
    const std::vector<uint8_t> archive = BuildArchive({{"x", PatternBytes(400000, 1)}});
    // No level ends and none required before streaming: there is no level whose completion could
    // make the stream ready, so only the end of the download can.
    const std::vector<uint8_t> bytes = MakeStreamBytes(archive, GetParam(), {}, 0);
    WebStream* stream = new WebStream(nullptr, nullptr, 0);
    // Until the download has ended and been written, the stream is not done.
    Download(*stream, std::vector<uint8_t>(bytes.begin(), bytes.end() - 10), 30000, false);
    // The file stream is made on the way, not by the constructor, so the test polls for it, at
    // most 200 times, and the assertion below reports a worker that never got there.
    for (int i = 0; i < 200 && stream->GetFileStream() == nullptr; ++i)
        Thread::Sleep(0.005);
    ASSERT_NE(nullptr, stream->GetFileStream());
    // One frame update by hand gives the stream its chance to turn done too early; with 10 bytes
    // missing it must not.
    UpdateAllWebStreams();
    EXPECT_FALSE(stream->IsDone());
    EXPECT_FALSE(stream->IsReady());
    stream->QueueData(bytes.data() + bytes.size() - 10, 10, true);
    stream->WaitForCompletion();
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_TRUE(stream->IsDone());
    // Checked before Release: a finished stream has left the list by itself and does not stay
    // there until its owner lets go.
    EXPECT_EQ(0, GetListedWebStreamCount());
    stream->Release();
}

TEST_P(WebStreamThreadsTest, WithACrcDoneWaitsForTheEnd)
{
    const std::vector<Entry> entries = {{"CAB-small", PatternBytes(50000, 3)}, {"big", PatternBytes(600000, 4)}};
    const std::vector<uint8_t> archive = BuildArchive(entries);
    // The one level is complete after the first entry; the download stays open after it.
    const uint32_t firstEnd = uint32_t(archive.size() - entries[1].bytes.size());
    // The archive is 4 bytes of count, directory rows of 18 and 12 bytes, then 50000 and 600000
    // bytes, 650034 in all. The level therefore ends at 50034, just behind the first entry.
    const std::vector<uint8_t> bytes = MakeStreamBytes(archive, GetParam(), {firstEnd}, 1);
    // The digest covers the entries' bytes joined in order, without the count and the directory in
    // front of them.
    std::vector<uint8_t> covered = entries[0].bytes;
    covered.insert(covered.end(), entries[1].bytes.begin(), entries[1].bytes.end());
    // A CRC of 0 asks for no check; the other round passes the right digest, so that the stream
    // can still finish without an error.
    for (uint32_t crc : {0u, Crc32Compute(covered.data(), covered.size())})
    {
        SCOPED_TRACE(crc);
        WebStream* stream = new WebStream(nullptr, nullptr, crc);
        const size_t held = 10;
        Download(*stream, std::vector<uint8_t>(bytes.begin(), bytes.end() - long(held)), 65536, false);
        // Wait (bounded) for the worker to pass the level.
        for (int i = 0; i < 2000 && stream->GetLevelsComplete() == 0; ++i)
        {
            // The levels are polled with the update running, as in a real frame loop; after 2000
            // rounds the assertion fails instead of the test hanging.
            UpdateAllWebStreams();
            Thread::Sleep(0.005);
        }
        ASSERT_EQ(1, stream->GetLevelsComplete());
        // Being ready depends on the levels alone, so the pending CRC does not delay it.
        EXPECT_TRUE(stream->IsReady());
        // Without a CRC the stream is done once its levels are; with one it has to wait, since the
        // digest cannot be known before the last held bytes are in.
        EXPECT_EQ(crc == 0, stream->IsDone());
        stream->QueueData(bytes.data() + bytes.size() - held, held, true);
        stream->WaitForCompletion();
        EXPECT_EQ(nullptr, stream->GetError());
        EXPECT_TRUE(stream->IsDone());
        stream->Release();
    }
}

// Runs the frame update until the stream has counted the levels (bounded).
bool WaitForLevels(WebStream& stream, int levels)
{
    for (int i = 0; i < 2000 && stream.GetLevelsComplete() < levels; ++i)
    {
        UpdateAllWebStreams();
        Thread::Sleep(0.005);
    }
    // Compared afresh, so a level that completes during the last round still counts, and a caller
    // can tell success from running out of rounds.
    return stream.GetLevelsComplete() >= levels;
}

bool HasRedirect(const std::string& name, std::string& target)
{
    // The name is looked up bare, without the "archive:/" prefix; callers use the target only
    // where they expect a redirect to exist.
    return GetAssetBundleFileSystem()->GetRedirect(name.c_str(), target);
}

// With mount files set, an in-memory stream makes its finished files visible as levels complete:
// serialized files as external streams under their bare names, the rest as "archive:/" redirects.
TEST_P(WebStreamThreadsTest, MountFilesRegistersFinishedEntriesAsLevelsComplete)
{
    // The manager is one per process and may already exist, so the test makes one only when there
    // is none and destroys only its own.
    const bool ownManager = GetPersistentManagerInstance() == nullptr;
    if (ownManager)
        CreatePersistentManager();
    PersistentManager& manager = GetPersistentManager();
    // The two entries expected in the manager carry real level file bytes, the two expected as
    // redirects carry plain pattern bytes.
    const std::vector<uint8_t> level = LevelFileTestSupport::MakeFileBytes({{}});
    const std::vector<Entry> entries = {{"CAB-mount", level},
                                        {"CAB-mount.resS", PatternBytes(3000, 5)},
                                        {"late.resource", PatternBytes(500000, 6)},
                                        {"sharedassets1.assets", level}};
    const std::vector<uint8_t> archive = BuildArchive(entries);
    // Taking the last two entries off the archive's size leaves the end of "CAB-mount.resS". The
    // first level thus covers the first two entries and the second level all four.
    const uint32_t firstLevelEnd = uint32_t(archive.size() - entries[3].bytes.size() - entries[2].bytes.size());
    const std::vector<uint8_t> bytes =
        MakeStreamBytes(archive, GetParam(), {firstLevelEnd, uint32_t(archive.size())}, 1);
    // The round without mounting is the control: the same stream must load equally well and leave
    // the manager and the redirects untouched.
    for (const bool mount : {false, true})
    {
        SCOPED_TRACE(mount);
        WebStream* stream = new WebStream(nullptr, nullptr, 0);
        // Set before any byte is queued, so that it already holds when the first level completes.
        stream->SetMountFiles(mount);
        EXPECT_EQ(mount, stream->GetMountFiles());
        const size_t held = 10; // keeps the last entry incomplete
        Download(*stream, std::vector<uint8_t>(bytes.begin(), bytes.end() - long(held)), 65536, false);
        ASSERT_TRUE(WaitForLevels(*stream, 1));
        EXPECT_TRUE(stream->IsReady());
        std::vector<WebStreamFileEntry> seen;
        {
            // A copy, so that the manager is never asked with the entries locked (the mount takes
            // the two the other way round).
            FileStream* files = stream->GetFileStream();
            MutexAutoLock lock(files->GetMutex());
            seen = files->GetEntries();
        }
        // All four entries are listed after the first level, because the directory comes first in
        // the archive; being listed does not mean that an entry's bytes are there.
        ASSERT_EQ(4u, seen.size());
        std::string target;
        EXPECT_EQ(mount, manager.IsStreamLoaded("CAB-mount"));
        EXPECT_EQ(mount, manager.IsExternalStream("CAB-mount"));
        EXPECT_EQ(mount, HasRedirect("CAB-mount.resS", target));
        if (mount)
        {
            EXPECT_EQ(seen[1].path, target);
        }
        // Even with mounting on, this entry must stay out of the manager: its last bytes are among
        // those held back, and a half-filled file must not be registered.
        EXPECT_FALSE(manager.IsStreamLoaded("sharedassets1.assets"));
        EXPECT_FALSE(HasRedirect("CAB-mount", target)); // serialized files get no redirect

        stream->QueueData(bytes.data() + bytes.size() - held, held, true);
        stream->WaitForCompletion();
        ASSERT_EQ(nullptr, stream->GetError());
        EXPECT_EQ(2, stream->GetLevelsComplete());
        EXPECT_EQ(mount, manager.IsStreamLoaded("sharedassets1.assets"));
        EXPECT_EQ(mount, HasRedirect("late.resource", target));
        if (mount)
        {
            // The worker has finished by now, so the entries are read here without taking the lock
            // that the look at the running stream needed.
            EXPECT_EQ(stream->GetFileStream()->GetEntries()[2].path, target);
            std::vector<uint8_t> read(entries[2].bytes.size());
            // Reads by the redirected name and not by the memory path, which shows that the file
            // systems follow the redirect to the right bytes.
            ASSERT_TRUE(ReadFromFile("archive:/late.resource", read.data(), 0, read.size()));
            EXPECT_EQ(entries[2].bytes, read);
            // The registrations name files that vanish with the stream, so they go before Release.
            // Left behind, they would also meet the same names in the other kind's run, where an
            // existing manager is shared.
            for (const char* name : {"CAB-mount", "sharedassets1.assets"})
                manager.UnloadStream(name, true);
            for (const char* name : {"CAB-mount.resS", "late.resource"})
                GetAssetBundleFileSystem()->RemoveRedirect(name);
        }
        stream->Release();
    }
    if (ownManager)
        DestroyPersistentManager();
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebStreamThreadsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Lzma" : "Stored"; });

TEST(WebStreamHeaderThreadsTest, HeaderLongerThanTheFirstBlockFails)
{
    // These are plain tests without the fixture, so each makes and destroys the registry itself.
    CreateFileSystemRegistry();
    const std::vector<uint8_t> archive = BuildArchive({{"x", {1}}});
    // Every level ends at the same valid offset, 15 for this archive (4 bytes of count, a 10-byte
    // directory row and 1 byte of data). Only the length of the 20000-row table is wrong.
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

// Version 1 carries no file size: a stored stream's size is what the download brought, held until
// it has ended; a download that brought too little cannot reach the level's end.
TEST(WebStreamHeaderThreadsTest, StoredVersionOneTakesItsSizeFromTheDownload)
{
    CreateFileSystemRegistry();
    const std::vector<uint8_t> entry = PatternBytes(300000, 1);
    const std::vector<uint8_t> archive = BuildArchive({{"x", entry}});
    // The last two arguments are one level before streaming and version 1.
    const std::vector<uint8_t> bytes = MakeStreamBytes(archive, false, {uint32_t(archive.size())}, 1, 1);
    // The sizes go from thousands of tiny calls to a single one, since the size must come out the
    // same however the bytes arrive.
    for (size_t piece : {size_t(64), size_t(70000), bytes.size()})
    {
        SCOPED_TRACE(piece);
        WebStream* stream = new WebStream(nullptr, nullptr, 0);
        Download(*stream, bytes, piece);
        stream->WaitForCompletion();
        ASSERT_EQ(nullptr, stream->GetError()) << stream->GetError();
        EXPECT_TRUE(stream->IsDone());
        ASSERT_NE(nullptr, stream->GetFileStream());
        // The archive is 300014 bytes: 4 of count, 10 of directory and 300000 of data. The
        // header's bytes are not part of what the download is taken to have brought.
        EXPECT_EQ(uint32_t(archive.size()), stream->GetFileStream()->GetTotalSize());
        ASSERT_EQ(1u, stream->GetFileStream()->GetEntries().size());
        EXPECT_EQ(entry, ReadWhole(stream->GetFileStream()->GetEntries()[0].path));
        stream->Release();

        stream = new WebStream(nullptr, nullptr, 0);
        // The same stream without its last 10 bytes. With no announced size to compare, the cut
        // cannot show as a bad file length and has to be found through the level table.
        Download(*stream, std::vector<uint8_t>(bytes.begin(), bytes.end() - 10), piece);
        stream->WaitForCompletion();
        ASSERT_NE(nullptr, stream->GetError());
        // With the numbers of this test, the level ends at 300014 and the data has 300004 bytes.
        EXPECT_EQ("Invalid Orvex Web File (A level ends at " + std::to_string(archive.size()) + ", past the data's " +
                      std::to_string(archive.size() - 10) + " bytes).",
                  std::string(stream->GetError()));
        stream->Release();
    }
    // The file system for memory files may not exist at all; if it does, neither the good nor the
    // failed streams may leave anything in it.
    MemoryFileSystem* memory = GetFileSystem()->GetMemoryFileSystem();
    EXPECT_TRUE(memory == nullptr || memory->IsEmpty());
    DestroyFileSystemRegistry();
}

TEST(WebStreamHeaderThreadsTest, InstallFillsTheSeamAndTheFrameEntry)
{
    InstallWebStreams();
    // A reference to the shared seam, so the assignment at the end of the test resets the real
    // one.
    WebStreamSeam& seam = GetWebStreamSeam();
    ASSERT_NE(nullptr, seam.parseHeader);
    const std::vector<uint8_t> bytes = MakeStreamBytes(BuildArchive({}), false, {}, 0);
    EXPECT_EQ(WebStreamSeam::kStreamHeader, seam.parseHeader(bytes.data(), bytes.size()));
    // Three bytes are too few to decide on, and the answer must be to wait for more, not to refuse
    // the data.
    EXPECT_EQ(WebStreamSeam::kNeedMoreBytes, seam.parseHeader(bytes.data(), 3));
    EXPECT_EQ(&UpdateAllWebStreams, GetPlayerLoopNeighbours().updateAllWebStreams);
    // Both hooks go back to their empty state, so that tests running later in this process do not
    // find them filled.
    seam = WebStreamSeam();
    GetPlayerLoopNeighbours().updateAllWebStreams = nullptr;
}

namespace
{
namespace fs = std::filesystem;

// The stream's constructor and CacheFolderName get these same words; with different ones the
// planted old copy would lie in a folder the stream never looks at.
const uint32_t kNoVersion[4] = {0, 0, 0, 0};

// Makes a folder's contents undeletable: read-only for an ordinary user, the immutable flag on its
// file for root (who ignores permissions). False when neither can be had here.
bool ProtectFolder(const fs::path& folder, const fs::path& file, bool on)
{
    // Without write permission on the folder, an ordinary user can neither remove nor add entries
    // in it, so the file itself needs no change. Switching it off gives the owner full access
    // again.
    if (geteuid() != 0)
        return ::chmod(folder.c_str(), on ? 0500 : 0700) == 0;
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    if (descriptor < 0)
        return false;
    // The flags are read first and only the immutable bit is changed, so others set on the file
    // survive. If reading fails nothing is written, and a file system without such flags ends in
    // false.
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return done;
}

// Entries whose directory is larger than the first block (names of random letters, so that even
// the compressed directory straddles it), or a small directory.
std::vector<Entry> FallbackEntries(bool bigDirectory)
{
    if (!bigDirectory)
        return {{"CAB-fallback", PatternBytes(200000, 21)}, {"CAB-fallback.resS", PatternBytes(7000, 22)}};
    // Exactly 64 letters, to match the modulo below. Each random letter carries 6 of its 8 bits,
    // so 3000 names of 110 letters cannot shrink much below 247500 bytes.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    std::vector<Entry> entries;
    uint32_t state = 12345;
    for (int i = 0; i < 3000; ++i)
    {
        // The running number keeps the names distinct, whatever the letters turn out to be.
        std::string name = "CAB-" + std::to_string(i) + "/";
        for (int c = 0; c < 110; ++c)
        {
            // A fixed start value gives the same names on every run. The letter is taken from the
            // upper bits because the low bits of such a generator repeat after a few steps.
            state = state * 1103515245u + 12345u;
            name += kLetters[(state >> 16) % 64];
        }
        entries.push_back({name, PatternBytes(4, uint32_t(i))});
    }
    return entries;
}

// A download that asked for the disk cache but cannot have it carries on in memory, whether the
// cache fails on the first block or only once the directory is in, several blocks later.
class WebStreamDiskFallbackTest : public WebStreamFixture
{
protected:
    void SetUp() override
    {
        WebStreamFixture::SetUp();
        char pattern[] = "/tmp/orvex-fallback-XXXXXX";
        // mkdtemp writes the chosen name into its argument, which is why the pattern is a local
        // array and not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Top = pattern;
        InstallDiskCacheFileStreams();
    }
    void TearDown() override
    {
        // Still set when an assertion left the test halfway; the protection must go first, or the
        // folder could not be deleted below.
        if (!m_Protected.empty())
            ProtectFolder(m_Protected.parent_path(), m_Protected, false);
        SetWebStreamDiskCacheFactory(nullptr);
        GetDiskCacheManager().Cleanup();
        SetDiskCacheRoot(std::string());
        std::error_code ignored;
        fs::remove_all(m_Top, ignored);
        WebStreamFixture::TearDown();
    }
    void UseRoot(const fs::path& root)
    {
        // The root has to be set before the manager starts on it, and the index must be complete
        // before a test plants files or starts a stream.
        SetDiskCacheRoot(root.string());
        GetDiskCacheManager().Initialize();
        GetCurrentCache().WaitForIndex();
    }

    fs::path m_Top;
    // The protected file, its parent being the protected folder; empty while nothing is protected.
    fs::path m_Protected;
};
} // namespace

// Each case breaks the cache in its own way and then expects the ordinary result: no error, every
// entry readable from memory, nothing left in the cache folder.
TEST_P(WebStreamDiskFallbackTest, LoadsFromMemoryWhenTheCacheFails)
{
    enum Cause
    {
        kUncreatableRoot,
        kOldCopyStays,
        kNoSpace,
    };
    struct Case
    {
        const char* name;
        Cause cause;
        bool bigDirectory;
    } cases[] = {
        {"root below a file, small directory", kUncreatableRoot, false},
        {"root below a file, directory past the first block", kUncreatableRoot, true},
        {"old copy that will not go", kOldCopyStays, false},
        {"old copy that will not go, directory past the first block", kOldCopyStays, true},
        {"cache too small, directory past the first block", kNoSpace, true},
    };
    // Indexed by the bigDirectory flag, so the costly big stream is built once and shared by its
    // three cases.
    struct Stream
    {
        std::vector<Entry> entries;
        std::vector<uint8_t> bytes;
    } streams[2];
    for (const bool bigDirectory : {false, true})
    {
        Stream& stream = streams[bigDirectory];
        stream.entries = FallbackEntries(bigDirectory);
        const std::vector<uint8_t> archive = BuildArchive(stream.entries);
        stream.bytes = MakeStreamBytes(archive, GetParam(), {uint32_t(archive.size())}, 1);
        if (bigDirectory)
        {
            // The cases are only worth their names when even the compressed directory outgrows a block.
            size_t directorySize = 4;
            // A row is the name, its terminating zero and two 4-byte words: 116 + 1 + 8 = 125
            // bytes for entry 0. With the count in front, the 3000 rows come to 382894 bytes.
            for (const Entry& entry : stream.entries)
                directorySize += entry.name.size() + 1 + 8;
            const std::vector<uint8_t> directory(archive.begin(), archive.begin() + long(directorySize));
            ASSERT_GT(LzmaCompress(directory).size(), size_t(WebStream::kBlockSize));
        }
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string url = std::string("http://127.0.0.1/b/") + (c.bigDirectory ? "big" : "small") + ".orvex3d";
        fs::path root = m_Top / "OrvexCache";
        if (c.cause == kUncreatableRoot)
        {
            // A regular file takes the place of a parent folder, so no directory can be created
            // below it, not even by root.
            std::ofstream(m_Top / "file") << "x";
            root = m_Top / "file" / "OrvexCache";
        }
        UseRoot(root);
        if (c.cause == kNoSpace)
        {
            // A limit of 1000 is far below the 12000 bytes of the big stream's entries, not
            // counting their names.
            GetDiskCacheManager().SetUpCache("Shared", 1000, false);
            GetCurrentCache().WaitForIndex();
        }
        if (c.cause == kOldCopyStays)
        {
            // The old copy sits exactly where the cache would put this download, so storing the
            // new one means removing it first.
            const fs::path old = root / "Shared" / CacheFolderName(GetCurrentCache(), url, kNoVersion);
            fs::create_directories(old);
            std::ofstream(old / "data") << "old";
            if (!ProtectFolder(old, old / "data", true))
            {
                std::printf("skipped: no way to make a folder undeletable here\n");
                continue;
            }
            // Recorded only once the protection holds, so that TearDown can lift it if an
            // assertion ends the test early.
            m_Protected = old / "data";
        }
        const std::vector<Entry>& entries = streams[c.bigDirectory].entries;
        const std::vector<uint8_t>& bytes = streams[c.bigDirectory].bytes;
        WebStream* stream = new WebStream(url.c_str(), kNoVersion, 0);
        // Before any data the stream still counts on the cache; the same question after loading
        // must answer no, which proves that it fell back on the way.
        EXPECT_TRUE(stream->UsesCache());
        Download(*stream, bytes, 50000);
        stream->WaitForCompletion();
        ASSERT_EQ(nullptr, stream->GetError()) << stream->GetError();
        EXPECT_TRUE(stream->IsDone());
        EXPECT_FALSE(stream->UsesCache());
        FileStream* files = stream->GetFileStream();
        ASSERT_NE(nullptr, files);
        EXPECT_TRUE(files->GetCacheKind() == kWebStreamCompressedMemory || files->GetCacheKind() == kWebStreamStoredMemory);
        ASSERT_EQ(entries.size(), files->GetEntries().size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const WebStreamFileEntry& entry = files->GetEntries()[i];
            // rfind with position 0 tests for a prefix: the entry must have a memory path, not one
            // in the cache folder.
            ASSERT_EQ(0u, entry.path.rfind("mem:/", 0)) << entry.path;
            std::vector<uint8_t> read(entries[i].bytes.size());
            ASSERT_TRUE(ReadFromFile(entry.path, read.data(), 0, read.size())) << entry.name;
            ASSERT_EQ(entries[i].bytes, read) << entry.name;
        }
        stream->Release();
        // Nothing of the attempt is left in the cache; the old copy is as it was.
        EXPECT_TRUE(!fs::exists(root / "Temp") || fs::is_empty(root / "Temp"));
        if (c.cause == kOldCopyStays)
        {
            EXPECT_TRUE(fs::exists(m_Protected));
            // Lifted before the folders are deleted below, and the field is cleared so that
            // TearDown does not try it again.
            ProtectFolder(m_Protected.parent_path(), m_Protected, false);
            m_Protected.clear();
        }
        // The manager lets go of the root before its folders disappear, and the next case starts
        // with a new one.
        GetDiskCacheManager().Cleanup();
        std::error_code ignored;
        fs::remove_all(m_Top / "file", ignored);
        fs::remove_all(m_Top / "OrvexCache", ignored);
    }
    EXPECT_EQ(0, GetListedWebStreamCount());
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebStreamDiskFallbackTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Lzma" : "Stored"; });
