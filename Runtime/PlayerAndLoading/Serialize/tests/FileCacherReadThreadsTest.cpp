/*
 * Runs the cached reader against a real temporary file, through the file cacher and the engine's
 * asynchronous read manager. The fixture writes patterned bytes to disk and keeps them in memory
 * too, so tests compare what comes back with what was written. Reads go forward, backward, in
 * jumps and through two readers on one cacher, then past the file's end; a last test checks
 * offsets into a resource image of the file. The registry and manager set up by the fixture must
 * outlive the cachers.
 */
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/AsyncReadManager.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/Serialize/CachedReader.h"
#include "Runtime/PlayerAndLoading/Serialize/FileCacherRead.h"
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t kBlockSize = 7168;
// 29672 bytes, a multiple of four, so a walk in 4-byte values stops exactly at the end of the
// file.
constexpr size_t kFileSize = 4 * kBlockSize + 1000; // the last block is short

// A local file of patterned bytes and the engine's read manager over a fresh registry.
class FileCacherReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-filecacher-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        m_Path = pattern;
        m_Bytes.resize(kFileSize);
        // A block is 28 * 256 bytes, so i * 13 alone would be the same at the same offset of every
        // block. The shift tells them apart: offset 0 holds 0 in block 0 and 14 in block 1.
        for (size_t i = 0; i < kFileSize; ++i)
            m_Bytes[i] = static_cast<uint8_t>((i * 13) ^ (i >> 9));
        CreateFileSystemRegistry();
        ASSERT_TRUE(WriteBytesToFile(m_Bytes.data(), m_Bytes.size(), m_Path));
        CreateAsyncReadManager();
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the manager goes while the registry still exists, and the file
        // is deleted last.
        DestroyAsyncReadManager();
        DestroyFileSystemRegistry();
        std::remove(m_Path.c_str());
    }

    std::vector<uint8_t> Slice(size_t from, size_t n) const
    {
        return std::vector<uint8_t>(m_Bytes.begin() + static_cast<ptrdiff_t>(from),
                                    m_Bytes.begin() + static_cast<ptrdiff_t>(from + n));
    }

    std::string m_Path;
    std::vector<uint8_t> m_Bytes;
};

TEST_F(FileCacherReadTest, ReadsValuesAcrossBlocksWithReadAhead)
{
    ThreadLogCapture log;
    FileCacherRead cacher(m_Path, kBlockSize);
    EXPECT_EQ(cacher.FileLength(), kFileSize);
    EXPECT_EQ(cacher.PathName(), m_Path);
    CachedReader reader;
    reader.InitRead(cacher, 0, kFileSize);
    // Small values one after another walk every block, the short last one included.
    std::vector<uint8_t> out(kFileSize);
    for (size_t at = 0; at + 4 <= kFileSize; at += 4)
    {
        uint32_t value;
        reader.Read(value);
        std::memcpy(out.data() + at, &value, 4);
    }
    EXPECT_EQ(out, m_Bytes);
    EXPECT_EQ(reader.End(), kFileSize);
    EXPECT_TRUE(log.Taken().empty());
}

// A file several read windows long: values read forward, backward and by jumps across window
// borders, and held blocks of two readers, all give the file's bytes.
TEST_F(FileCacherReadTest, ReadsAcrossReadWindowsInAnyOrder)
{
    const size_t size = 30 * kBlockSize + 123;
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7) ^ (i >> 11));
    // A second file beside the fixture's; TearDown does not know it, so the test removes it
    // itself.
    const std::string path = m_Path + "-windows";
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
    ThreadLogCapture log;
    {
        FileCacherRead cacher(path, kBlockSize);
        CachedReader reader;
        reader.InitRead(cacher, 0, size);
        std::vector<size_t> positions;
        // The forward walk ends with the value at 215156 and leaves three bytes over; the backward
        // walk starts at size - 4 and covers them.
        for (size_t at = 0; at + 4 <= size; at += 4)
            positions.push_back(at);
        // Steps back by three blocks and four bytes, 21508 at a time, from 215159 down to 79. The
        // break comes before the subtraction would wrap the unsigned position below zero.
        for (size_t at = size - 4;; at -= 3 * kBlockSize + 4)
        {
            positions.push_back(at);
            if (at < 3 * kBlockSize + 4)
                break;
        }
        // Scattered but repeatable jumps: k = 1 gives 164548, in block 22. The remainder by size -
        // 4 keeps the value's four bytes inside the file.
        for (size_t k = 0; k < 64; ++k)
            positions.push_back((k * 40503u * kBlockSize / 7 + k * 4) % (size - 4));
        for (size_t at : positions)
        {
            uint32_t value = 0;
            reader.ReadAt(value, at);
            uint32_t expected;
            std::memcpy(&expected, bytes.data() + at, 4);
            ASSERT_EQ(value, expected) << "at " << at;
        }
        reader.End();

        // Two readers at once, far apart, then each read on.
        CachedReader first;
        CachedReader second;
        // One reader is still open near the start while the other loads block 25, so neither may
        // disturb the other's block. The first read also straddles blocks 0 and 1.
        first.InitRead(cacher, kBlockSize - 2, 100);
        second.InitRead(cacher, 25 * kBlockSize + 10, 100);
        uint8_t a[8];
        uint8_t b[8];
        first.Read(a, 8);
        second.Read(b, 8);
        EXPECT_EQ(std::vector<uint8_t>(a, a + 8), std::vector<uint8_t>(bytes.begin() + kBlockSize - 2, bytes.begin() + kBlockSize + 6));
        EXPECT_EQ(std::vector<uint8_t>(b, b + 8),
                  std::vector<uint8_t>(bytes.begin() + 25 * kBlockSize + 10, bytes.begin() + 25 * kBlockSize + 18));
        first.End();
        second.End();
    }
    GetAsyncReadManager()->CloseFile(path);
    std::remove(path.c_str());
    EXPECT_TRUE(log.Taken().empty());
}

TEST_F(FileCacherReadTest, LargeAndBackwardReadsGiveTheFileBytes)
{
    FileCacherRead cacher(m_Path, kBlockSize);
    CachedReader reader;
    reader.InitRead(cacher, 0, kFileSize);
    reader.SetPosition(kBlockSize - 100);
    std::vector<uint8_t> out(20000);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, Slice(kBlockSize - 100, 20000));
    // Back to the first block after the cache blocks moved on.
    uint8_t straddle[4];
    reader.SetPosition(kBlockSize - 2);
    reader.Read(straddle, 4);
    EXPECT_EQ(std::vector<uint8_t>(straddle, straddle + 4), Slice(kBlockSize - 2, 4));
    reader.End();

    std::vector<uint8_t> ranged(3000);
    // Goes to the cacher without a reader: 2000 bytes from block 3 and the 1000 of the short
    // block.
    cacher.ReadRanged(ranged.data(), kFileSize - 3000, 3000);
    EXPECT_EQ(ranged, Slice(kFileSize - 3000, 3000));
}

TEST_F(FileCacherReadTest, DirectReadPastTheEndIsReported)
{
    ThreadLogCapture log;
    FileCacherRead cacher(m_Path, kBlockSize);
    std::vector<uint8_t> out(200, 0xCD);
    // 100 bytes remain and 200 are asked. The reported check subtracts instead of adding position
    // and size, so no sum can wrap.
    cacher.ReadDirect(out.data(), kFileSize - 100, 200);
    EXPECT_TRUE(log.HasError("m_FileSize - position < size"));
}

TEST_F(FileCacherReadTest, ReadPastTheFileIsCorruption)
{
    ThreadLogCapture log;
    FileCacherRead cacher(m_Path, kBlockSize);
    CachedReader reader;
    // The range claims 64 bytes where the file has 8 left. The first value is the file's last 8
    // bytes; the second is still inside the range, so the file's length is what stops it.
    reader.InitRead(cacher, kFileSize - 8, 64);
    uint64_t last = 0;
    reader.Read(last);
    uint64_t beyond = 1;
    reader.Read(beyond);
    EXPECT_EQ(beyond, 0u);
    EXPECT_TRUE(log.HasError("The file '" + m_Path +
                             "' is corrupted! Remove it and launch orvex again!\n[Position out of bounds!]"));
    reader.End();
}

TEST_F(FileCacherReadTest, ResourceImageHoldsTheFile)
{
    ThreadLogCapture log;
    ResourceImage image(m_Path, false);
    ASSERT_EQ(image.GetSize(), kFileSize);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 16, 0u);
    EXPECT_EQ(std::vector<uint8_t>(image.GetData(), image.GetData() + kFileSize), m_Bytes);

    FileCacherRead cacher(m_Path, kBlockSize);
    CachedReader reader;
    reader.InitRead(cacher, 0, 16);
    reader.SetActiveResourceImage(&image);
    // Offsets are measured against the image, not the reader's range, which ends at 16 here.
    EXPECT_EQ(reader.ResourceImageAt(100, 8), image.GetData() + 100);
    // Ends exactly at the image's last byte; asking for one byte more from the same offset is
    // refused below.
    EXPECT_EQ(reader.ResourceImageAt(kFileSize - 8, 8), image.GetData() + kFileSize - 8);
    EXPECT_TRUE(log.Taken().empty());
    // A stored offset past the image, or one whose sum would wrap in 32 bits.
    EXPECT_EQ(reader.ResourceImageAt(kFileSize - 8, 9), nullptr);
    EXPECT_EQ(reader.ResourceImageAt(0xFFFFFFF0u, 0x20), nullptr);
    EXPECT_EQ(log.Taken().size(), 2u);
    reader.End();
}
} // namespace
