/*
 * Checks how OrvexGeoStream buffers reads from a FileAccessor, using a 10000-byte file held in
 * memory. The fixture mounts a file system that counts the reads reaching it, so a test can tell a
 * read served from the stream's 4096-byte window from one that went to the file. Each test builds
 * its own stream over the fixture's open accessor, then checks counts, position and the error
 * state.
 */
#include "Runtime/GlobalIllumination/OrvexGeoStream.h"

#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
// A memory file system that counts the reads that reach it.
class CountingFileSystem : public MemoryFileSystem
{
public:
    CountingFileSystem() : MemoryFileSystem("gistream:/") {}
    bool ReadAt(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        ++reads;
        return MemoryFileSystem::ReadAt(entry, position, size, buffer, bytesRead);
    }
    int reads = 0;
};

class OrvexGeoStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry is global, so it is created only when absent, and TearDown destroys it only
        // if this fixture made it.
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystemRegistry();
            m_OwnsRegistry = true;
        }
        GetFileSystem()->Mount(&m_FileSystem);
        m_Bytes.resize(10000);
        // The uint8_t start value wraps, so the byte at offset n is n % 256: offset 100 holds 100,
        // offset 4096 holds 0.
        std::iota(m_Bytes.begin(), m_Bytes.end(), uint8_t(0));
        ASSERT_TRUE(m_FileSystem.AddFileFromMemory("gistream:/file", m_Bytes.data(), m_Bytes.size(), false));
        ASSERT_TRUE(m_Accessor.Open("gistream:/file", kFilePermissionRead, 3));
        // Drops whatever reads Open caused, so the tests count only those of the stream.
        m_FileSystem.reads = 0;
    }
    void TearDown() override
    {
        m_Accessor.Close();
        GetFileSystem()->Unmount(&m_FileSystem);
        if (m_OwnsRegistry)
            DestroyFileSystemRegistry();
    }

    CountingFileSystem m_FileSystem;
    std::vector<uint8_t> m_Bytes;
    FileAccessor m_Accessor;
    bool m_OwnsRegistry = false;
};
} // namespace

TEST_F(OrvexGeoStreamTest, SmallReadsShareOnePageRead)
{
    OrvexGeoStream stream(&m_Accessor);
    uint8_t first[8];
    uint8_t second[8];
    EXPECT_EQ(stream.Read(first, 1, 8), 8u);
    // Read returns whole items, not bytes: two items of 4 bytes give 2, while the position moves
    // from 8 to 16.
    EXPECT_EQ(stream.Read(second, 4, 2), 2u);
    EXPECT_EQ(m_FileSystem.reads, 1);
    EXPECT_EQ(first[7], 7);
    EXPECT_EQ(second[0], 8);
    EXPECT_EQ(stream.Tell(), 16u);
    EXPECT_TRUE(stream.IsOk());
}

TEST_F(OrvexGeoStreamTest, ReadAcrossThePageEndGoesDirectAndKeepsTheWindow)
{
    OrvexGeoStream stream(&m_Accessor);
    uint8_t byte = 0;
    ASSERT_EQ(stream.Read(&byte, 1, 1), 1u);
    ASSERT_EQ(m_FileSystem.reads, 1);
    // 4094 + 4 = 4098, two bytes beyond the window's end at 4096.
    stream.Seek(4094);
    uint32_t value = 0;
    EXPECT_EQ(stream.Read(&value, 4, 1), 1u);
    EXPECT_EQ(m_FileSystem.reads, 2);
    EXPECT_EQ(stream.GetWindowStart(), 0u);
    EXPECT_EQ(stream.GetWindowLength(), 4096u);
    const uint8_t expected[4] = {m_Bytes[4094], m_Bytes[4095], m_Bytes[4096], m_Bytes[4097]};
    EXPECT_EQ(std::memcmp(&value, expected, 4), 0);
    // Back inside the window: no further read.
    stream.Seek(100);
    EXPECT_EQ(stream.Read(&byte, 1, 1), 1u);
    EXPECT_EQ(m_FileSystem.reads, 2);
    EXPECT_EQ(byte, 100);
}

TEST_F(OrvexGeoStreamTest, ReadingPastTheEndGivesAShortCountAndFails)
{
    OrvexGeoStream stream(&m_Accessor);
    stream.Seek(9996);
    uint32_t values[2] = {};
    // Only 10000 - 9996 = 4 bytes remain, enough for one of the two items.
    EXPECT_EQ(stream.Read(values, 4, 2), 1u);
    EXPECT_FALSE(stream.IsOk());
    // The error stays.
    stream.Seek(0);
    uint8_t byte = 0;
    stream.Read(&byte, 1, 1);
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(OrvexGeoStreamTest, SeekPastTheEndSucceedsAndTheNextReadFails)
{
    OrvexGeoStream stream(&m_Accessor);
    EXPECT_TRUE(stream.Seek(20000));
    EXPECT_EQ(stream.Tell(), 20000u);
    EXPECT_TRUE(stream.IsOk());
    uint16_t value = 0;
    EXPECT_EQ(stream.Read(&value, 2, 1), 0u);
    EXPECT_FALSE(stream.IsOk());
    // The position is 10000 bytes beyond the end, yet the remainder is 0 and does not wrap; being
    // beyond the end does not count as being at it.
    EXPECT_EQ(stream.BytesLeft(), 0u);
    EXPECT_FALSE(stream.IsAtEnd());
}
