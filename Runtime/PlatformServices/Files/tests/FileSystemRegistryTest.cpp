/*
 * Exercises the registry that decides which file system serves a path, and the entries and
 * accessors that depend on that choice. The tests mount scripted or memory handlers beside the
 * local one and then look at which handler a path is bound to. Since mounting changes the answer,
 * they construct a new FileEntryData after a change to see the new binding. The later tests cover
 * the path length limit and what entries do when no registry exists.
 */
#include "Runtime/PlatformServices/Files/File.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/LocalFileSystem.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Files/tests/FileSystemTestFixture.h"

namespace
{
class FileSystemRegistryTest : public FileSystemTest
{
protected:
    FileSystemRegistry& Registry() { return *GetFileSystem(); }
    FileSystemHandler* Local() { return Registry().LocalFileSystem(); }
    FileSystemHandler* Memory() { return Registry().GetMemoryFileSystem(); }
};

TEST_F(FileSystemRegistryTest, FindConsultsTheLastMountedFirst)
{
    // Nothing mounted: even "mem:/" is the local file system's.
    EXPECT_EQ(Registry().Find("mem:/x"), Local());
    // Where Find falls back to the local file system, Contains answers null.
    EXPECT_EQ(Registry().Contains("mem:/x"), nullptr);
    EXPECT_EQ(FileEntryData("mem:/x").m_FileSystem, Local());

    ScriptedFileSystem first;
    ScriptedFileSystem second;
    Registry().Mount(&first);
    // Mounting null must leave the lookups below unaffected.
    Registry().Mount(nullptr);
    Registry().Mount(&second);
    // Both handlers accept "fake:/", so mount order alone decides between them.
    EXPECT_EQ(Registry().Find("fake:/a"), &second);
    EXPECT_EQ(Registry().Contains("fake:/a"), &second);
    EXPECT_EQ(Registry().Find("/other"), Local());
    Registry().Unmount(&second);
    EXPECT_EQ(Registry().Find("fake:/a"), &first);

    // Mounted twice, unmounted once: every occurrence goes.
    Registry().Mount(&first);
    Registry().Unmount(&first);
    EXPECT_FALSE(Registry().IsMounted(&first));
    EXPECT_EQ(Registry().Find("fake:/a"), Local());
}

TEST_F(FileSystemRegistryTest, DeletingTheLastMemoryFileUnmountsIt)
{
    EXPECT_EQ(Registry().MountMemoryFileSystem(), Registry().GetMemoryFileSystem());
    // A second mount in a row; the delete that empties the file system must still leave it
    // unmounted.
    Registry().MountMemoryFileSystem();
    ASSERT_TRUE(WriteBytesToFile("ab", 2, "mem:/a"));
    ASSERT_TRUE(WriteBytesToFile("cd", 2, "mem:/b"));

    FileEntryData a("mem:/a");
    EXPECT_EQ(a.m_FileSystem, Memory());
    EXPECT_TRUE(Registry().Delete(a, false));
    // "mem:/b" is still there, so the first delete must not unmount.
    EXPECT_TRUE(Registry().IsMounted(Memory()));

    FileEntryData b("mem:/b");
    EXPECT_TRUE(Registry().Delete(b, false));
    EXPECT_FALSE(Registry().IsMounted(Memory()));
    // The same text now resolves to the local file system, because no mounted handler claims it.
    EXPECT_EQ(FileEntryData("mem:/b").m_FileSystem, Local());

    Registry().MountMemoryFileSystem();
    EXPECT_EQ(FileEntryData("mem:/b").m_FileSystem, Memory());

    FileEntryData unbound;
    EXPECT_FALSE(Registry().Delete(unbound, true));
}

TEST_F(FileSystemRegistryTest, AbsolutePaths)
{
    // Until the memory file system is mounted, "mem:/x" is an ordinary relative name and is
    // completed with the current directory. Once mounted, the same text is already absolute and
    // comes back unchanged.
    EXPECT_EQ(Registry().ToAbsolutePath("mem:/x"), PathOf("mem:/x"));
    EXPECT_FALSE(Registry().IsAbsolutePath("mem:/x"));
    Registry().MountMemoryFileSystem();
    EXPECT_EQ(Registry().ToAbsolutePath("mem:/x"), "mem:/x");
    EXPECT_TRUE(Registry().IsAbsolutePath("mem:/x"));
    EXPECT_EQ(ResolveFileSystemPath("rel"), PathOf("rel"));
    EXPECT_TRUE(FileSystemIsAbsolutePath("/abs"));
    EXPECT_FALSE(FileSystemIsAbsolutePath("rel"));
}

TEST_F(FileSystemRegistryTest, CreateDirectoryRecursiveAnswersWhatIsThere)
{
    EXPECT_TRUE(Registry().CreateDirectoryRecursive(PathOf("a/b/c").c_str()));
    EXPECT_TRUE(FileSystemIsDirectory(PathOf("a/b/c")));
    // A folder that already exists counts as success; a file in the way, as the target or as a
    // parent, is a failure.
    EXPECT_TRUE(Registry().CreateDirectoryRecursive(PathOf("a/b/c").c_str()));

    WriteFile("file", "x");
    EXPECT_FALSE(Registry().CreateDirectoryRecursive(PathOf("file/below").c_str()));
    EXPECT_FALSE(Registry().CreateDirectoryRecursive(PathOf("file").c_str()));

    Registry().MountMemoryFileSystem();
    EXPECT_TRUE(Registry().CreateDirectoryRecursive("mem:/m/n"));
    EXPECT_TRUE(FileSystemIsDirectory("mem:/m/n"));
}

TEST_F(FileSystemRegistryTest, OverlongPathsAreRefusedNotCut)
{
    // One slash and limit - 1 letters make a path of exactly the limit, the longest an entry
    // accepts.
    const std::string fits = "/" + std::string(kFileSystemMaxPathLength - 1, 'a');
    EXPECT_TRUE(FileEntryData(fits).HasFileSystem());

    // Cut to 1039 characters this path would name the folder "victim".
    MakeDirectory("victim");
    WriteFile("victim/precious", "keep");
    std::string overlong = PathOf("victim");
    overlong += std::string(kFileSystemMaxPathLength + 1 - overlong.size(), '/');
    // Pins the limit at 1039, the figure the expected message below depends on.
    ASSERT_EQ(overlong.size(), 1040u);

    FileEntryData entry(overlong);
    EXPECT_FALSE(entry.HasFileSystem());
    EXPECT_STREQ(entry.m_Path, "");
    EXPECT_TRUE(SawMessageStartingWith("File path refused: 1040 characters"));
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_EQ(entry.Size(), 0u);
    EXPECT_FALSE(entry.CreateAsDirectory());
    // Had the path been cut, these deletes would have reached the folder "victim"; the file read
    // at the end shows they did not.
    EXPECT_FALSE(Registry().Delete(entry, true));
    EXPECT_FALSE(FileSystemDeleteRecursive(overlong));
    EXPECT_FALSE(WriteBytesToFile("x", 1, overlong));
    File file;
    EXPECT_FALSE(file.Open(overlong, kFilePermissionWrite));
    EXPECT_EQ(ReadFile(PathOf("victim/precious")), "keep");

    // The current directory is refused the same way and stays as it was.
    EXPECT_EQ(SetCurrentDirectory(overlong), m_Root);
    EXPECT_EQ(GetCurrentDirectory(), m_Root);
}

TEST_F(FileSystemRegistryTest, ListingsSkipRecordsTooLongForAnEntry)
{
    // Nest folders until a child's path is exactly 1039 or 1040 characters.
    std::string folder = m_Root;
    // Each level adds 101 characters, so the loop ends with a length from 900 to 1000. That leaves
    // 38 to 138 characters for the child's name, within the usual 255-byte limit for one name.
    while (folder.size() < 900)
    {
        folder += "/" + std::string(100, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    const size_t room = kFileSystemMaxPathLength - folder.size() - 1;
    const std::string fitting = folder + "/" + std::string(room, 'f');
    const std::string overlong = folder + "/" + std::string(room + 1, 'g');
    FILE* stream = std::fopen(fitting.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    stream = std::fopen(overlong.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);

    FileEntryInfoList list(kMemFile);
    // The listing still succeeds: the child of 1040 characters is left out, and its shortened name
    // does not appear.
    EXPECT_TRUE(Registry().Enumerate(folder.c_str(), list, false, 0));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::string(list[0].m_Path), fitting);
    unlink(overlong.c_str());
}

TEST_F(FileSystemRegistryTest, EntriesCopyAndForward)
{
    WriteFile("f", "12345");
    MakeDirectory("d");
    {
        // The inner block ends the lives of these entries before the registry that owns their
        // lookup is destroyed below.
        FileEntryData file(PathOf("f"));
        FileEntryData copy(file);
        EXPECT_STREQ(copy.m_Path, file.m_Path);
        EXPECT_EQ(copy.m_FileSystem, Local());
        EXPECT_EQ(copy.m_OpenHandle, nullptr);
        EXPECT_EQ(copy.Size(), 5u);
        EXPECT_FALSE(copy.IsExistingDirectory());
        EXPECT_TRUE(FileEntryData(PathOf("d")).IsExistingDirectory());
        EXPECT_FALSE(FileEntryData(PathOf("missing")).IsExistingDirectory());

        FileEntryData converted("C:\\x\\y");
        EXPECT_STREQ(converted.m_Path, "C:/x/y");
    }

    // Without a registry nothing serves a path.
    DestroyFileSystemRegistry();
    FileEntryData orphan(PathOf("f"));
    EXPECT_FALSE(orphan.HasFileSystem());
    EXPECT_FALSE(orphan.Exists());
    // TearDown resets the current directory and destroys the registry, so one is put back for it.
    CreateFileSystemRegistry();
}

TEST_F(FileSystemRegistryTest, AccessorForwardsAndClosesOnDestruction)
{
    FileAccessor unopened;
    // Closing an accessor that was never opened succeeds, while reading from it fails.
    EXPECT_TRUE(unopened.Close());
    uint64_t count = 0;
    char buffer[4];
    EXPECT_FALSE(unopened.Read(4, buffer, count));

    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(PathOf("w"), kFilePermissionWrite));
        EXPECT_TRUE(accessor.IsOpen());
        ASSERT_TRUE(accessor.WriteAt(2, 2, "zz", count));
        EXPECT_EQ(accessor.Size(), 0u); // still buffered
        // Destruction closes, which flushes.
    }
    // The write put two bytes at offset 2, so offsets 0 and 1 read as zeros. The explicit length 4
    // is needed because the expected text starts with a zero byte.
    EXPECT_EQ(ReadFile(PathOf("w")), std::string("\0\0zz", 4));

    FileAccessor reader;
    EXPECT_FALSE(reader.Open(PathOf("missing"), kFilePermissionRead));
    EXPECT_TRUE(reader.IsOpen()); // marked open whatever the result
    EXPECT_TRUE(reader.Close());
}
} // namespace
