/*
 * Tests the player's folder getters and the path-based create and move helpers, on a temporary
 * root from the shared fixture and, for one case, on the memory file system. The getters build on
 * a platform folder interface that a test can replace, so a test that installs its own has to put
 * the default back.
 */
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/tests/FileSystemTestFixture.h"

namespace
{
using PlayerFoldersTest = FileSystemTest;

TEST_F(PlayerFoldersTest, FoldersSitUnderTheRootUntilTheShellInstallsItsOwn)
{
    EXPECT_EQ(GetPlatformFolderRoot(), m_Root);
    EXPECT_EQ(GetApplicationContentsPath(), m_Root);
    EXPECT_EQ(GetDataPath(), PathOf("Data"));
    EXPECT_EQ(GetPersistentDataPath(), PathOf("Documents"));
    // Nothing in this test makes the directory, so it has to be there once the getter has returned
    // its path.
    EXPECT_TRUE(FileSystemIsDirectory(PathOf("Documents")));
    EXPECT_EQ(GetCachesDataPath(), PathOf("Library/Caches"));
    EXPECT_TRUE(FileSystemIsDirectory(PathOf("Library/Caches")));
    EXPECT_EQ(GetPlatformFolders().LibraryPath(), PathOf("Library"));
    EXPECT_FALSE(GetPlatformFolders().SetFileNoBackupFlag(PathOf("Documents").c_str(), true));
}

// With a plain file as the root, no folder can be made below it, and the getters answer "" instead
// of a path that does not work.
TEST_F(PlayerFoldersTest, FoldersThatCannotBeMadeAreEmpty)
{
    WriteFile("blocker", "a file where the root should be");
    SetPlatformFolderRoot(PathOf("blocker"));
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetCachesDataPath(), "");

    struct NoFolders : PlatformFolderInterface
    {
        std::string BundlePath() override { return "/app"; }
        std::string DocumentsPath() override { return ""; }
        std::string LibraryPath() override { return ""; }
        std::string CachesPath() override { return ""; }
        bool SetFileNoBackupFlag(const char*, bool) override { return true; }
    } folders;
    SetPlatformFolderInterface(&folders);
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetApplicationContentsPath(), "/app");
    // The data path follows BundlePath, so it is still available when the writable folders are
    // empty.
    EXPECT_EQ(GetDataPath(), "/app/Data");
    // Null brings back the default folders. It must happen before `folders`, a local object, goes
    // out of scope.
    SetPlatformFolderInterface(nullptr);
    EXPECT_EQ(GetApplicationContentsPath(), PathOf("blocker"));
}

TEST_F(PlayerFoldersTest, CreateDirectoryWithParents)
{
    MakeDirectory("a");
    WriteFile("file", "x");
    struct Case
    {
        const char* name;
        bool created;
    };
    // An existing directory counts as success, hence "a/b/c" twice. A file at the end of the path
    // or in the middle of it fails.
    const Case cases[] = {
        {"a/b/c", true}, {"a/b/c", true}, {"a", true}, {"x/y/z/", true}, {"file", false}, {"file/sub", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CreateDirectoryWithParents(PathOf(c.name)), c.created) << c.name;
        EXPECT_EQ(FileSystemIsDirectory(PathOf(c.name)), c.created) << c.name;
    }
    EXPECT_TRUE(FileSystemIsDirectory(PathOf("a/b")));
    EXPECT_FALSE(CreateDirectoryWithParents(""));

    GetFileSystem()->MountMemoryFileSystem();
    EXPECT_TRUE(CreateDirectoryWithParents("mem:/p/q"));
    EXPECT_TRUE(FileSystemIsDirectory("mem:/p/q"));
}

TEST_F(PlayerFoldersTest, MoveFileOrDirectoryByPath)
{
    WriteFile("f", "F");
    MakeDirectory("dir");
    struct Case
    {
        const char* from;
        const char* to;
        bool moved;
    };
    // The rows run in order on one file, which travels f, dir/f, dir/F, g; a refused move must
    // leave it where it was.
    const Case cases[] = {
        {"f", "missing/f", false},                           // the destination's folder must exist
        {"f", "dir", false},                                 // a directory is not replaced
        {"f", "dir/f", true},      {"dir/f", "dir/F", true}, // only the case changes
        {"dir/F", "g", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveFileOrDirectory(PathOf(c.from), PathOf(c.to)), c.moved) << c.from << " -> " << c.to;
    EXPECT_EQ(ReadFile(PathOf("g")), "F");
    EXPECT_FALSE(ExistsOnDisk(PathOf("dir/F")));

    // Unlike a directory, an existing file at the destination is replaced.
    WriteFile("h", "H");
    EXPECT_TRUE(MoveFileOrDirectory(PathOf("h"), PathOf("g")));
    EXPECT_EQ(ReadFile(PathOf("g")), "H");
}
} // namespace
