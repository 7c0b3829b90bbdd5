/*
 * Tests the in-memory file system that serves "mem:/" paths. Each test gets a new registry with
 * that file system mounted, creates files through the helpers or AddFileFromMemory, and then
 * reads, lists or deletes them by path. The helpers resolve the path afresh on each call through
 * FileAccessor or FileEntryData, while m_Memory is used where a call has to reach the file system
 * directly. Several tests turn on the difference between a directory with a node of its own and
 * one that is only implied by the paths of files below it.
 */
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A fresh registry with the memory file system mounted, as the web-stream loader leaves it.
class MemoryFileSystemTest : public ::testing::Test
{
protected:
    // The registry has to exist first, since the mount goes through GetFileSystem().
    void SetUp() override
    {
        CreateFileSystemRegistry();
        m_Memory = GetFileSystem()->MountMemoryFileSystem();
    }
    void TearDown() override { DestroyFileSystemRegistry(); }

    // True only when the open, a complete write and the close all succeed. What happens to older
    // content depends on the permission; the default one truncates.
    static bool WriteFile(const char* path, const std::string& text,
                          FilePermission permission = kFilePermissionWrite)
    {
        FileAccessor accessor;
        if (!accessor.Open(path, permission))
            return false;
        uint64_t written = 0;
        return accessor.Write(text.size(), text.data(), written) && written == text.size() &&
               accessor.Close();
    }

    // The whole file, or "<fail>" when it cannot be opened for reading.
    static std::string ReadFile(const char* path)
    {
        FileAccessor accessor;
        if (!accessor.Open(path, kFilePermissionRead))
            return "<fail>";
        std::string text(size_t(accessor.Size()), '\0');
        uint64_t read = 0;
        // An empty file skips the read and gives "", so "<fail>" stays distinct from a file that
        // exists without content.
        if (!text.empty() && !accessor.Read(text.size(), text.data(), read))
            return "<read failed>";
        text.resize(size_t(read));
        return text;
    }

    // Directories come back with a trailing "/", and the order is the one Enumerate produced, so
    // expectations check order as well as content. `ok`, when given, receives Enumerate's answer,
    // which tells an empty directory from a path that is no directory.
    static std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0,
                                         bool* ok = nullptr)
    {
        FileEntryInfoList list;
        FileEntryData entry(path);
        const bool answer = entry.m_FileSystem->Enumerate(entry, list, recursive, nullptr, flags);
        if (ok)
            *ok = answer;
        std::vector<std::string> paths;
        for (const FileEntryInfo& info : list)
            paths.push_back(std::string(info.m_Path) + (info.m_IsDirectory ? "/" : ""));
        return paths;
    }

    // Builds a new entry each time, so the answer reflects the file system now and not an entry
    // made before a delete.
    static bool Exists(const char* path)
    {
        FileEntryData entry(path);
        return entry.Exists();
    }

    MemoryFileSystem* m_Memory = nullptr;
};

// A key is what follows the "mem:/" root, without leading slashes and in lower case. Two spellings
// that differ only in case therefore name one file: it is written as "Data/File.bin" and read back
// as "data/file.bin".
TEST_F(MemoryFileSystemTest, KeysIgnoreLetterCaseAndLeadingSlashes)
{
    EXPECT_EQ(m_Memory->KeyOf("mem:/Data/File.bin"), "data/file.bin");
    EXPECT_EQ(m_Memory->KeyOf("mem:///Data"), "data");
    EXPECT_EQ(m_Memory->KeyOf("mem:/"), "");
    EXPECT_EQ(m_Memory->KeyOf(""), "");
    EXPECT_EQ(m_Memory->KeyOf("/x/mem:/A"), "a"); // the root may occur anywhere

    ASSERT_TRUE(WriteFile("mem:/Data/File.bin", "hello"));
    EXPECT_EQ(ReadFile("mem:/data/file.bin"), "hello");
    FileEntryData entry("mem:/DATA/FILE.BIN");
    EXPECT_EQ(entry.m_FileSystem, m_Memory);
    EXPECT_EQ(entry.Size(), 5u);
}

TEST_F(MemoryFileSystemTest, OpeningAMissingFileForReadingFailsAndWritingCreatesIt)
{
    EXPECT_EQ(ReadFile("mem:/missing"), "<fail>");
    EXPECT_FALSE(Exists("mem:/missing"));

    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("mem:/created", kFilePermissionWrite));
    EXPECT_EQ(accessor.Size(), 0u);
    EXPECT_TRUE(accessor.Close());
    EXPECT_TRUE(Exists("mem:/created"));
    EXPECT_EQ(ReadFile("mem:/created"), "");

    // A permission value that Open refuses must be rejected before the file is created, otherwise
    // the failed open would leave "mem:/other" behind.
    FileAccessor badPermission;
    EXPECT_FALSE(badPermission.Open("mem:/other", FilePermission(4)));
    EXPECT_FALSE(Exists("mem:/other"));
}

// Writing "XY" over "abcdef" shows the three modes: write truncates first and leaves "XY",
// read-write starts at 0 and replaces two bytes to give "XYcdef", and append starts at the end.
// Each row writes "abcdef" again, so no row depends on the one before.
TEST_F(MemoryFileSystemTest, PermissionsTruncateKeepOrAppend)
{
    struct Case
    {
        FilePermission permission;
        const char* expect;
    };
    const Case cases[] = {{kFilePermissionWrite, "XY"},
                          {kFilePermissionReadWrite, "XYcdef"},
                          {kFilePermissionAppend, "abcdefXY"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.permission);
        ASSERT_TRUE(WriteFile("mem:/f", "abcdef"));
        ASSERT_TRUE(WriteFile("mem:/f", "XY", c.permission));
        EXPECT_EQ(ReadFile("mem:/f"), c.expect);
    }
}

// Locked means open for writing; readers alone do not lock. The writer opens with read-write
// permission because plain write would truncate, and the last line expects "abc" to be intact.
TEST_F(MemoryFileSystemTest, AWriteOpenBlocksReadOpensAndOtherWriteOpens)
{
    ASSERT_TRUE(WriteFile("mem:/f", "abc"));
    FileEntryData probe("mem:/f");

    {
        FileAccessor reader;
        ASSERT_TRUE(reader.Open("mem:/f", kFilePermissionRead));
        EXPECT_FALSE(probe.IsLocked());
        FileAccessor writer; // a write open while read-opened is allowed
        ASSERT_TRUE(writer.Open("mem:/f", kFilePermissionReadWrite));
        EXPECT_TRUE(probe.IsLocked());
        EXPECT_TRUE(reader.Close());
        EXPECT_TRUE(probe.IsLocked()); // the writer still holds it
        EXPECT_EQ(ReadFile("mem:/f"), "<fail>");
        // The refused open asks for plain write, so the final "abc" also shows that a refusal does
        // not truncate the file.
        FileAccessor second;
        EXPECT_FALSE(second.Open("mem:/f", kFilePermissionWrite));
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_FALSE(probe.IsLocked());
    EXPECT_EQ(ReadFile("mem:/f"), "abc");
}

// Covers a directory with its own node and the root, which is a directory without anyone creating
// it.
TEST_F(MemoryFileSystemTest, DirectoriesCannotBeOpenedForWriting)
{
    FileEntryData dir("mem:/dir");
    ASSERT_TRUE(dir.CreateAsDirectory());
    EXPECT_FALSE(dir.CreateAsDirectory()); // already there
    EXPECT_TRUE(dir.IsExistingDirectory());
    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open("mem:/dir", kFilePermissionWrite));
    EXPECT_FALSE(accessor.Open("mem:/", kFilePermissionAppend));
}

// Writing 10 bytes at 5000 into an empty file makes it 5010 long, and the gap before them reads as
// zeros.
TEST_F(MemoryFileSystemTest, AWriteFarOutLeavesAHoleAndSetLengthCuts)
{
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("mem:/hole", kFilePermissionReadWrite));
    uint64_t count = 0;
    ASSERT_TRUE(accessor.WriteAt(5000, 10, "0123456789", count));
    EXPECT_EQ(accessor.Size(), 5010u);
    // Prefilled with 'x', so the zeros counted below must have come from the read and not from the
    // buffer.
    std::vector<char> block(4096, 'x');
    ASSERT_TRUE(accessor.ReadAt(0, block.size(), block.data(), count));
    EXPECT_EQ(count, 4096u);
    EXPECT_EQ(std::count(block.begin(), block.end(), '\0'), 4096);

    ASSERT_TRUE(accessor.GetEntry().m_AccessorHandler->SetLength(accessor.GetEntry(), 5005));
    EXPECT_EQ(accessor.Size(), 5005u);
    char tail[10] = {};
    // Ten bytes are asked for but only 5000 to 5004 remain after the cut, so the read succeeds
    // with a count of 5.
    ASSERT_TRUE(accessor.ReadAt(5000, 10, tail, count));
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(std::string(tail, 5), "01234");
}

// The target is size plus offset and must stay within 0 to size. With 8 bytes, -3 gives 5 and -8
// gives 0, while -9 and 1 are refused and leave the position of the freshly opened file at 0.
TEST_F(MemoryFileSystemTest, SeekFromTheEnd)
{
    ASSERT_TRUE(WriteFile("mem:/s", "abcdefgh"));
    struct Case
    {
        int64_t offset;
        bool ok;
        uint64_t position;
    };
    const Case cases[] = {{0, true, 8}, {-3, true, 5}, {-8, true, 0}, {-9, false, 0}, {1, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open("mem:/s", kFilePermissionRead));
        EXPECT_EQ(accessor.Seek(c.offset, kFileSeekEnd), c.ok);
        EXPECT_EQ(accessor.Position(), c.position);
    }

    FileAccessor appender;
    ASSERT_TRUE(appender.Open("mem:/s", kFilePermissionAppend));
    EXPECT_EQ(appender.Position(), 8u);
}

// "ab" starts with the same letter as directory "a" but is not below it. A recursive delete that
// compared bare prefixes, without the separator, would take it along.
TEST_F(MemoryFileSystemTest, DeleteKeepsSiblingsAndNeedsRecursiveForNonEmptyDirectories)
{
    ASSERT_TRUE(FileEntryData("mem:/a").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/a/x", "1"));
    ASSERT_TRUE(WriteFile("mem:/ab", "2"));

    FileEntryData a("mem:/a");
    EXPECT_FALSE(m_Memory->Delete(a, false));
    EXPECT_TRUE(Exists("mem:/a"));
    EXPECT_TRUE(Exists("mem:/a/x"));

    EXPECT_TRUE(m_Memory->Delete(a, true));
    EXPECT_FALSE(Exists("mem:/a"));
    EXPECT_FALSE(Exists("mem:/a/x"));
    EXPECT_EQ(ReadFile("mem:/ab"), "2");

    EXPECT_FALSE(m_Memory->Delete(a, true)); // gone already
    FileEntryData root("mem:/");
    EXPECT_FALSE(m_Memory->Delete(root, true));
    EXPECT_TRUE(Exists("mem:/"));
}

// Unlike Delete, which answers false for a path that is already gone, DeleteRecursive reports
// success when there was nothing to remove. The root is refused by both.
TEST_F(MemoryFileSystemTest, DeleteRecursiveAnswersWhetherNothingIsLeft)
{
    ASSERT_TRUE(WriteFile("mem:/d/x", "1"));
    FileEntryData d("mem:/d");
    EXPECT_TRUE(m_Memory->DeleteRecursive(d)); // no node "d" of its own: nothing to delete, nothing left
    FileEntryData x("mem:/d/x");
    EXPECT_TRUE(m_Memory->DeleteRecursive(x));
    EXPECT_FALSE(x.Exists());
    EXPECT_TRUE(m_Memory->DeleteRecursive(x)); // missing: still nothing left
    FileEntryData root("mem:/");
    EXPECT_FALSE(m_Memory->DeleteRecursive(root));
}

// The delete goes through the registry here, because the registry is what drops the mount once the
// file system is empty. m_Memory is still queried afterwards, so the object has to outlive its
// unmounting.
TEST_F(MemoryFileSystemTest, DeletingTheLastFileUnmountsTheFileSystem)
{
    ASSERT_TRUE(WriteFile("mem:/only", "1"));
    EXPECT_FALSE(m_Memory->IsEmpty());
    FileEntryData only("mem:/only");
    EXPECT_TRUE(GetFileSystem()->Delete(only, false));
    EXPECT_TRUE(m_Memory->IsEmpty());
    EXPECT_FALSE(GetFileSystem()->IsMounted(m_Memory));
    EXPECT_NE(GetFileSystem()->Find("mem:/only"), m_Memory);
}

// Only nodes are listed. Writing "a/b" does not create a node "a", so "a" shows up after
// CreateAsDirectory, and "a/d" never appears although the recursive listing does give "a/d/e".
TEST_F(MemoryFileSystemTest, ListingsGiveChildrenInKeyOrder)
{
    ASSERT_TRUE(WriteFile("mem:/a/b", "1"));
    ASSERT_TRUE(WriteFile("mem:/c", "2"));
    ASSERT_TRUE(WriteFile("mem:/a/d/e", "3"));

    // No node "a": only "c" is a child of the root; the root itself is never listed.
    EXPECT_EQ(List("mem:/", false), (std::vector<std::string>{"mem:/c"}));
    ASSERT_TRUE(FileEntryData("mem:/a").CreateAsDirectory());
    EXPECT_EQ(List("mem:/", false), (std::vector<std::string>{"mem:/a/", "mem:/c"}));
    EXPECT_EQ(List("mem:/A/", false), (std::vector<std::string>{"mem:/a/b"}));
    EXPECT_EQ(List("mem:/", true), (std::vector<std::string>{"mem:/a/", "mem:/a/b", "mem:/a/d/e", "mem:/c"}));

    bool ok = false;
    List("mem:/a/d", false, 0, &ok);
    EXPECT_TRUE(ok); // a directory by its descendants alone
    // `ok` is true from the call before, so the false expected next is a real answer and not a
    // leftover initial value.
    List("mem:/missing", false, 0, &ok);
    EXPECT_FALSE(ok);
    List("mem:/c", false, 0, &ok);
    EXPECT_FALSE(ok); // a file is no directory
}

// Each flag names what is left out. ".hidden" is dropped by the dot-name filter only among the
// name-based ones: the hidden-file filter keeps it and the visible-file filter removes it, so a
// leading dot does not make a file hidden here.
TEST_F(MemoryFileSystemTest, ListingFilters)
{
    ASSERT_TRUE(WriteFile("mem:/.hidden", "1"));
    ASSERT_TRUE(WriteFile("mem:/file", "2"));
    ASSERT_TRUE(FileEntryData("mem:/dir").CreateAsDirectory());
    struct Case
    {
        uint32_t flags;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {0, {"mem:/.hidden", "mem:/dir/", "mem:/file"}},
        {kFileFilterDotNames, {"mem:/dir/", "mem:/file"}},
        {kFileFilterHiddenFiles | kFileFilterHiddenDirectories, {"mem:/.hidden", "mem:/dir/", "mem:/file"}},
        {kFileFilterVisibleFiles, {"mem:/dir/"}},
        {kFileFilterVisibleDirectories, {"mem:/.hidden", "mem:/file"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(List("mem:/", false, c.flags), c.expect);
    }
}

// The root prefix plus kFileSystemMaxPathLength characters exceeds the limit. AddFileFromMemory
// takes the path directly and accepts it, so the listing is where it has to be skipped, without
// losing the short file.
TEST_F(MemoryFileSystemTest, ListingsLeaveOutPathsTooLongForARecord)
{
    const std::string longPath = "mem:/" + std::string(kFileSystemMaxPathLength, 'x');
    static char bytes[] = "data";
    ASSERT_TRUE(m_Memory->AddFileFromMemory(longPath.c_str(), bytes, 4, false));
    ASSERT_TRUE(WriteFile("mem:/short", "1"));
    EXPECT_EQ(List("mem:/", false), (std::vector<std::string>{"mem:/short"}));

    // An entry for it is refused outright: it serves nothing.
    FileEntryData entry(longPath);
    EXPECT_FALSE(entry.HasFileSystem());
    EXPECT_FALSE(entry.Exists());
}

TEST_F(MemoryFileSystemTest, AddedFilesReadTheCallersBytes)
{
    // Static because the last argument of AddFileFromMemory is false: the bytes stay the caller's
    // and must remain valid while the file refers to them.
    static char bytes[] = "downloaded";
    ASSERT_TRUE(m_Memory->AddFileFromMemory("mem:/web/file", bytes, 10, false));
    EXPECT_EQ(ReadFile("mem:/web/file"), "downloaded");

    // New content for an open file: the open file keeps reading the old one.
    FileAccessor reader;
    ASSERT_TRUE(reader.Open("mem:/web/file", kFilePermissionRead));
    // Passing true below hands this block to the file system, which is why it is allocated under
    // the file system's own memory label. "WEB" and "web" give the same key, so this replaces the
    // earlier file.
    void* owned = MallocWithLabel(3, 16, MemoryFileSystem::kMemoryLabel, 0, __FILE__, __LINE__);
    std::memcpy(owned, "new", 3);
    ASSERT_TRUE(m_Memory->AddFileFromMemory("mem:/WEB/file", owned, 3, true));
    char out[16] = {};
    uint64_t count = 0;
    ASSERT_TRUE(reader.Read(sizeof(out), out, count));
    EXPECT_EQ(std::string(out, size_t(count)), "downloaded");
    EXPECT_TRUE(reader.Close());
    EXPECT_EQ(ReadFile("mem:/web/file"), "new");

    // The root cannot be turned into a file, and the failed attempt must leave it a directory.
    EXPECT_FALSE(m_Memory->AddFileFromMemory("mem:/", bytes, 10, false));
    EXPECT_TRUE(FileEntryData("mem:/").IsExistingDirectory());
}

// ParentPath fills in the parent in both cases and returns whether it exists: "mem:/p" was
// created, "mem:/z" was not.
TEST_F(MemoryFileSystemTest, NameSpaceAnswers)
{
    ASSERT_TRUE(FileEntryData("mem:/p").CreateAsDirectory());
    std::string parent;
    EXPECT_TRUE(m_Memory->ParentPath("mem:/p/q", parent));
    EXPECT_EQ(parent, "mem:/p");
    EXPECT_FALSE(m_Memory->ParentPath("mem:/z/q", parent));
    EXPECT_EQ(parent, "mem:/z");

    EXPECT_STREQ(m_Memory->LastPathComponent("mem:/p/q"), "q");
    EXPECT_STREQ(m_Memory->LastPathComponent("a\\b"), "b");
    EXPECT_STREQ(m_Memory->LastPathComponent("name"), "name");
    EXPECT_EQ(m_Memory->ToAbsolutePath("x/y"), "mem:/x/y");
    // MatchesRoot wants the root at the very start, while CanHandlePath also accepts it further
    // along the path.
    EXPECT_TRUE(m_Memory->MatchesRoot("mem:/x"));
    EXPECT_FALSE(m_Memory->MatchesRoot("/tmp/mem:/x"));
    EXPECT_TRUE(m_Memory->CanHandlePath("/tmp/mem:/x"));
    EXPECT_STREQ(m_Memory->SchemeName(), "Memory");

    FileEntryData file("mem:/p/f");
    EXPECT_TRUE(m_Memory->CreateAsFile(file));
    // Creating a file that already exists is a failure, not a silent success.
    EXPECT_FALSE(m_Memory->CreateAsFile(file));
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.SetFlags(kFileFlagExcludeFromBackupMask, 1));
    EXPECT_TRUE(m_Memory->LastModified(file).IsZero());

    // The file exists, but this entry never opened it, so Close has nothing to release.
    FileEntryData closed("mem:/p/f");
    EXPECT_FALSE(m_Memory->Close(closed)); // nothing open
}
} // namespace
