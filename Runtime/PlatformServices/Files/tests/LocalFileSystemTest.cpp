/*
 * Runs the local file system against real files on disk, checking each answer together with what
 * is left on disk afterwards. Most tests walk a table of cases in a loop, so a case must first
 * undo what the one before it left behind. FileEntryData objects carry the path, and after an open
 * also the handle, between calls, while FileAccessor covers reads and seeks with a stream
 * position. Two tests change state beyond their own files, namely the platform folder interface
 * and the HOME variable. The seek test runs the same cases on a memory file, so both kinds of file
 * must agree there.
 */
#include "Runtime/PlatformServices/Files/LocalFileSystem.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Files/tests/FileSystemTestFixture.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>

namespace
{
class LocalFileSystemTest : public FileSystemTest
{
protected:
    LocalFileSystemPosix& Local() { return *GetFileSystem()->LocalFileSystem(); }

    // Returns paths relative to the directory, so "list/dir/inner" comes back as "dir/inner".
    // Sorting makes the result independent of the order in which the disk hands out its entries,
    // which is why expected lists must be written in sorted order too.
    std::vector<std::string> ListNames(const std::string& directory, bool recursive, uint32_t flags)
    {
        FileEntryData entry(PathOf(directory));
        FileEntryInfoList list(kMemFile);
        int counter = 0;
        EXPECT_TRUE(Local().Enumerate(entry, list, recursive, &counter, flags));
        std::vector<std::string> names;
        // The extra 1 drops the slash after the directory, so the directory must be passed without
        // a trailing slash.
        for (const FileEntryInfo& info : list)
            names.push_back(std::string(info.m_Path).substr(PathOf(directory).size() + 1));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Both calls deliver zero bytes at the end of the file, and the return value is the one
// difference. Callers that loop until false can do so with Read but not with ReadAt, where the
// count has to be tested.
TEST_F(LocalFileSystemTest, ReadAnswersFalseAtTheEndWhileReadAtAnswersTrue)
{
    WriteFile("abc", "abc");
    struct Case
    {
        bool useReadAt;
        bool expected;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}})
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(PathOf("abc"), kFilePermissionRead));
        char buffer[8];
        // Starts at a value no read here can produce, so the 3 below must have been stored by the
        // call.
        uint64_t count = 99;
        ASSERT_TRUE(accessor.Read(3, buffer, count));
        EXPECT_EQ(count, 3u);
        // Offset 3 is exactly the size of "abc", so either call starts at the end with nothing
        // left to deliver.
        const bool result =
            c.useReadAt ? accessor.ReadAt(3, 4, buffer, count) : accessor.Read(4, buffer, count);
        EXPECT_EQ(result, c.expected) << "ReadAt " << c.useReadAt;
        EXPECT_EQ(count, 0u);
    }
}

TEST_F(LocalFileSystemTest, OpenPermissions)
{
    struct Case
    {
        int permission;
        bool existsBefore;
        bool opens;
        const char* written; // appended after opening, when it opens
        const char* contentAfter;
    };
    // Permission 0 needs an existing file. 1 creates or empties it. 2 creates it or keeps the
    // content and starts at the front, so "J" over "hello" gives "Jello". 3 starts at the end,
    // giving "helloX". 7 is refused and leaves the file as it was. "<missing>" is the text
    // ReadFile yields when there is no file.
    const Case cases[] = {
        {0, false, false, "", "<missing>"}, {0, true, true, "", "hello"},
        {1, false, true, "x", "x"},         {1, true, true, "", ""},
        {2, false, true, "new", "new"},     {2, true, true, "J", "Jello"},
        {3, true, true, "X", "helloX"},     {3, false, true, "X", "X"},
        {7, true, false, "", "hello"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "permission " << c.permission << " exists " << c.existsBefore);
        // Each case needs a known start, since the previous one may have created or changed the
        // file. The result is ignored because there may be nothing to remove.
        unlink(PathOf("f").c_str());
        if (c.existsBefore)
            WriteFile("f", "hello");
        FileEntryData entry(PathOf("f"));
        EXPECT_EQ(Local().Open(entry, FilePermission(c.permission), 0), c.opens);
        // The entry is bound to its file system even when the open is refused; the handle is what
        // tells success from failure.
        EXPECT_EQ(entry.m_FileSystem, &Local());
        EXPECT_EQ(entry.m_OpenHandle != nullptr, c.opens);
        if (c.opens && *c.written)
        {
            uint64_t written = 0;
            EXPECT_TRUE(Local().Write(entry, std::strlen(c.written), c.written, written));
            EXPECT_EQ(written, std::strlen(c.written));
        }
        // Closing an entry that never opened is fine.
        EXPECT_TRUE(Local().Close(entry));
        EXPECT_EQ(ReadFile(PathOf("f")), c.contentAfter);
    }
}

TEST_F(LocalFileSystemTest, ParentPathAndLastPathComponent)
{
    struct Case
    {
        const char* path;
        bool hasParent;
        const char* parent;
        const char* last;
    };
    // A trailing slash leaves an empty last component, so "/a/b/" has the parent "/a" and not
    // "/a/b". Backslashes count as separators and come back as forward slashes in the parent.
    const Case cases[] = {
        {"/a/b/", true, "/a", ""}, {"file", false, "", "file"}, {"C:\\x\\y", true, "C:/x", "y"},
        {"/a", true, "", "a"},     {"a/b", true, "a", "b"},     {"name", false, "", "name"},
    };
    for (const Case& c : cases)
    {
        std::string parent = "untouched";
        EXPECT_EQ(Local().ParentPath(c.path, parent), c.hasParent) << c.path;
        // The parent text matters just when one is reported: for "/a" the empty string is a real
        // answer, for "file" it is a placeholder.
        if (c.hasParent)
        {
            EXPECT_EQ(parent, c.parent) << c.path;
        }
        EXPECT_STREQ(Local().LastPathComponent(c.path), c.last) << c.path;
    }
}

TEST_F(LocalFileSystemTest, EnumerateFilters)
{
    MakeDirectory("list");
    WriteFile("list/.hidden", "h");
    MakeDirectory("list/dir");
    WriteFile("list/a.txt", "a");
    WriteFile("list/dir/inner", "i");
    struct Case
    {
        // Each flag names a kind of entry to leave out, so 0 lists everything.
        uint32_t flags;
        bool recursive;
        std::vector<std::string> expected;
    };
    // A leading dot is what makes ".hidden" hidden. Dropping the visible kinds therefore leaves it
    // alone in the list, while dropping hidden kinds or dot names removes it and keeps the other
    // two. Only the recursive case with no flags reaches "dir/inner".
    const Case cases[] = {
        {0, false, {".hidden", "a.txt", "dir"}},
        {kFileFilterHiddenFiles | kFileFilterHiddenDirectories, false, {"a.txt", "dir"}},
        {kFileFilterDotNames, false, {"a.txt", "dir"}},
        {kFileFilterVisibleFiles | kFileFilterVisibleDirectories, false, {".hidden"}},
        {0, true, {".hidden", "a.txt", "dir", "dir/inner"}},
        // A dropped directory is not descended into.
        {kFileFilterVisibleDirectories, true, {".hidden", "a.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListNames("list", c.recursive, c.flags), c.expected) << "flags " << c.flags;

    // The second pass looks at the attributes stored with each entry instead of the names.
    FileEntryData entry(PathOf("list"));
    FileEntryInfoList list(kMemFile);
    int counter = 0;
    ASSERT_TRUE(Local().Enumerate(entry, list, false, &counter, 0));
    for (const FileEntryInfo& info : list)
    {
        const std::string name = Local().LastPathComponent(info.m_Path);
        EXPECT_EQ(info.m_IsDirectory, name == "dir") << name;
        EXPECT_EQ(info.m_IsHidden, name == ".hidden") << name;
        EXPECT_FALSE(info.m_LastModified.IsZero()) << name;
    }

    FileEntryData missing(PathOf("missing"));
    EXPECT_FALSE(Local().Enumerate(missing, list, false, &counter, 0));
}

TEST_F(LocalFileSystemTest, SeekFromTheEndLocalAndMemory)
{
    WriteFile("ten", "0123456789");
    // The mount has to come before the write below, which addresses the file through the "mem:"
    // scheme.
    GetFileSystem()->MountMemoryFileSystem();
    ASSERT_TRUE(WriteBytesToFile("0123456789", 10, "mem:/ten"));
    struct Case
    {
        int64_t offset;
        uint64_t position;
        const char* rest;
    };
    // The offset is added to the size: 10 - 3 gives position 7, from which "789" remains. An
    // offset of -10 lands exactly on the start.
    const Case cases[] = {{0, 10, ""}, {-3, 7, "789"}, {-10, 0, "0123456789"}};
    for (const std::string& path : {PathOf("ten"), std::string("mem:/ten")})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << path << " offset " << c.offset);
            FileAccessor accessor;
            ASSERT_TRUE(accessor.Open(path, kFilePermissionRead));
            ASSERT_TRUE(accessor.Seek(c.offset, kFileSeekEnd));
            EXPECT_EQ(accessor.Position(), c.position);
            char buffer[16] = {};
            uint64_t count = 0;
            // The result is not checked because at offset 0 nothing remains, and Read on a local
            // file answers false there. The count and the bytes carry the answer.
            accessor.Read(sizeof(buffer), buffer, count);
            EXPECT_EQ(std::string(buffer, count), c.rest);
        }
    }
}

// Relies on the disk storing holes without filling them; otherwise the single byte written here
// would cost more than four gigabytes.
TEST_F(LocalFileSystemTest, SeeksPastFourGigabytes)
{
    // Equals 4294979641, which does not fit in 32 bits and whose low half is 12345.
    const uint64_t far = (uint64_t(1) << 32) + 12345;
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(PathOf("sparse"), kFilePermissionReadWrite));
    // The file is still empty, so this also shows that a local stream may be moved beyond its end.
    ASSERT_TRUE(accessor.Seek(int64_t(far), kFileSeekBegin));
    EXPECT_EQ(accessor.Position(), far);
    uint64_t written = 0;
    ASSERT_TRUE(accessor.Write(1, "Z", written));
    char byte = 0;
    uint64_t count = 0;
    ASSERT_TRUE(accessor.ReadAt(far, 1, &byte, count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(byte, 'Z');
    // The low 32 bits alone would have landed at 12345, where the sparse file holds a zero.
    ASSERT_TRUE(accessor.ReadAt(12345, 1, &byte, count));
    EXPECT_EQ(byte, 0);
    // A position the stream cannot reach neither reads nor writes where the stream stands.
    const uint64_t unreachable = uint64_t(1) << 63;
    EXPECT_FALSE(accessor.ReadAt(unreachable, 1, &byte, count));
    EXPECT_FALSE(accessor.WriteAt(unreachable, 1, "Q", written));
    EXPECT_TRUE(accessor.Close());
    FileEntryData entry(PathOf("sparse"));
    EXPECT_EQ(entry.Size(), far + 1);
}

TEST_F(LocalFileSystemTest, DeleteAndDeleteRecursive)
{
    MakeDirectory("tree");
    MakeDirectory("tree/sub");
    WriteFile("tree/sub/leaf", "x");
    WriteFile("tree/top", "y");

    FileEntryData tree(PathOf("tree"));
    // Plain Delete refuses a directory that still has content and must not remove part of it on
    // the way.
    EXPECT_FALSE(Local().Delete(tree, false));
    EXPECT_TRUE(ExistsOnDisk(PathOf("tree/sub/leaf")));

    EXPECT_TRUE(Local().DeleteRecursive(tree));
    EXPECT_FALSE(ExistsOnDisk(PathOf("tree")));
    // Nothing there to delete: nothing is left either, so clean-up stays idempotent.
    EXPECT_TRUE(Local().DeleteRecursive(tree));

    WriteFile("file", "z");
    FileEntryData file(PathOf("file"));
    EXPECT_TRUE(Local().Delete(file, false));
    // A second Delete reports failure, unlike DeleteRecursive, which counts an absent path as
    // done.
    EXPECT_FALSE(Local().Delete(file, false));

    // A link to a directory goes, its target stays.
    MakeDirectory("target");
    WriteFile("target/kept", "k");
    // If the recursive delete followed the link, "target/kept" would be lost.
    ASSERT_EQ(symlink(PathOf("target").c_str(), PathOf("link").c_str()), 0);
    FileEntryData link(PathOf("link"));
    EXPECT_TRUE(Local().IsSymLink(link));
    EXPECT_TRUE(Local().DeleteRecursive(link));
    EXPECT_FALSE(ExistsOnDisk(PathOf("link")));
    EXPECT_TRUE(ExistsOnDisk(PathOf("target/kept")));
}

TEST_F(LocalFileSystemTest, IsLockedSeesAnotherHoldersFlock)
{
    MakeDirectory("folder");
    WriteFile("folder/a", "a");
    WriteFile("folder/b", "b");
    FileEntryData file(PathOf("folder/b"));
    FileEntryData folder(PathOf("folder"));
    EXPECT_FALSE(Local().IsLocked(file));
    EXPECT_FALSE(Local().IsLocked(folder));

    // flock belongs to the open file description, so a separate open() conflicts with the check
    // even inside one process.
    const int holder = open(PathOf("folder/b").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_TRUE(Local().IsLocked(file));
    // One locked file is enough for the folder to count as locked, although "a" beside it is free.
    EXPECT_TRUE(Local().IsLocked(folder));
    EXPECT_TRUE(FileSystemIsLocked(PathOf("folder")));
    flock(holder, LOCK_UN);
    close(holder);
    EXPECT_FALSE(Local().IsLocked(file));

    FileEntryData missing(PathOf("missing"));
    EXPECT_FALSE(Local().IsLocked(missing));
}

// Stands in for the platform's folders with fixed answers and notes each backup request as path
// plus "=1" or "=0", so a test can compare whole calls as strings.
class RecordingFolders : public PlatformFolderInterface
{
public:
    std::string BundlePath() override { return "/bundle"; }
    std::string DocumentsPath() override { return ""; }
    std::string LibraryPath() override { return ""; }
    std::string CachesPath() override { return "/caches"; }
    bool SetFileNoBackupFlag(const char* path, bool flag) override
    {
        m_Calls.push_back(std::string(path) + (flag ? "=1" : "=0"));
        return true;
    }
    // Grows with each request; a test has to clear it between cases to see the calls of one case
    // alone.
    std::vector<std::string> m_Calls;
};

TEST_F(LocalFileSystemTest, SetFlagsGoesToTheBackupCall)
{
    WriteFile("f", "x");
    FileEntryData entry(PathOf("f"));
    // The folders under the root cannot exclude anything from a backup.
    EXPECT_FALSE(entry.SetFlags(kFileFlagExcludeFromBackupMask, 1));
    // A mask that does not touch the backup bits succeeds even though the backup request above was
    // refused.
    EXPECT_TRUE(entry.SetFlags(0x2, 0x2));

    RecordingFolders folders;
    // Registers a pointer to a local object, so it must be taken back before this function
    // returns.
    SetPlatformFolderInterface(&folders);
    struct Case
    {
        uint32_t mask;
        uint32_t value;
        const char* call;
    };
    // Bits 1 and 8 in the mask trigger the call, bit 2 does not. The flag passed on is whether
    // value sets one of the triggering bits: mask 10 with value 10 includes 8 and gives "=1",
    // while mask 3 with value 2 selects bit 1 but leaves it clear, giving "=0".
    const Case cases[] = {{1, 1, "=1"},   {8, 8, "=1"}, {9, 0, "=0"},
                          {10, 10, "=1"}, {3, 2, "=0"}, {2, 2, nullptr}};
    for (const Case& c : cases)
    {
        folders.m_Calls.clear();
        EXPECT_TRUE(entry.SetFlags(c.mask, c.value));
        if (c.call)
        {
            EXPECT_EQ(folders.m_Calls, std::vector<std::string>{PathOf("f") + c.call}) << c.mask;
        }
        else
        {
            EXPECT_TRUE(folders.m_Calls.empty());
        }
    }
    // The application path comes from the registered interface, and the data and managed folders
    // are built by appending to it.
    EXPECT_EQ(GetFileSystem()->ApplicationPath(), "/bundle");
    EXPECT_EQ(Local().DataFolder(), "/bundle/Data");
    EXPECT_EQ(Local().ManagedFolder(), "/bundle/Data/Managed");
    EXPECT_EQ(Local().CachesFolder(), "/caches");
    // The registered object dies with this scope; leaving it in place would give later callers a
    // dangling pointer.
    SetPlatformFolderInterface(nullptr);
}

TEST_F(LocalFileSystemTest, UserConfigFolder)
{
    // The parent exists beforehand, so a single directory is left for the call to create.
    MakeDirectory(".config");
    const std::string expected = PathOf(".config/Orvex");
    EXPECT_EQ(Local().UserConfigFolder(), expected);
    EXPECT_TRUE(SawMessage("Creating user config folder: " + expected + "\n"));
    EXPECT_TRUE(FileSystemIsDirectory(expected));
    // Emptied so that the check below sees just the second lookup, which finds the folder in place
    // and has nothing to announce.
    Messages().clear();
    EXPECT_EQ(Local().ConfigFolder(), expected);
    EXPECT_TRUE(Messages().empty());

    // With an empty HOME there is no base to build on, and the answer is an empty string. The
    // change affects the whole process, so it comes last.
    setenv("HOME", "", 1);
    EXPECT_EQ(Local().UserConfigFolder(), "");
}

TEST_F(LocalFileSystemTest, CreateLinkMoveAndCopy)
{
    FileEntryData file(PathOf("made"));
    EXPECT_TRUE(Local().CreateAsFile(file));
    EXPECT_EQ(ReadFile(PathOf("made")), "");
    // Directory creation makes one level at a time: "no/parent" fails until "no" exists, then
    // succeeds once, and fails again because it is already there.
    FileEntryData nested(PathOf("no/parent"));
    EXPECT_FALSE(Local().CreateAsDirectory(nested));
    FileEntryData directory(PathOf("no"));
    EXPECT_TRUE(Local().CreateAsDirectory(directory));
    EXPECT_TRUE(Local().CreateAsDirectory(nested));
    EXPECT_FALSE(Local().CreateAsDirectory(nested));

    WriteFile("source", "payload");
    ASSERT_EQ(symlink(PathOf("source").c_str(), PathOf("pointer").c_str()), 0);
    FileEntryData pointer(PathOf("pointer"));
    FileEntryData target;
    ASSERT_TRUE(Local().ReadLink(pointer, target));
    EXPECT_STREQ(target.m_Path, PathOf("source").c_str());
    FileEntryData plain(PathOf("source"));
    // A path that is not a link resolves to itself, so callers need not test for a link first.
    ASSERT_TRUE(Local().ReadLink(plain, target));
    EXPECT_STREQ(target.m_Path, PathOf("source").c_str());
    EXPECT_EQ(target.m_FileSystem, &Local());

    // Longer than "payload", so a copy that overwrote without shortening the file would leave a
    // visible tail.
    WriteFile("destination", "old content");
    FileEntryData destination(PathOf("destination"));
    EXPECT_TRUE(Local().CopyFile(plain, destination));
    EXPECT_EQ(ReadFile(PathOf("destination")), "payload");
    // No file under the temporary name may remain beside the destination after a successful copy.
    EXPECT_FALSE(ExistsOnDisk(PathOf("destination.copying~")));

    FileEntryData missing(PathOf("missing"));
    // A source that cannot be read must leave the existing destination intact.
    EXPECT_FALSE(Local().CopyFile(missing, destination));
    EXPECT_EQ(ReadFile(PathOf("destination")), "payload");

    FileEntryData moved(PathOf("moved"));
    EXPECT_TRUE(Local().Move(destination, moved));
    EXPECT_EQ(ReadFile(PathOf("moved")), "payload");
    EXPECT_FALSE(ExistsOnDisk(PathOf("destination")));
}

TEST_F(LocalFileSystemTest, AnswersOfTheQueries)
{
    WriteFile("f", "1234");
    FileEntryData entry(PathOf("f"));
    EXPECT_STREQ(Local().SchemeName(), "Local");
    EXPECT_TRUE(Local().Exists(entry));
    // The second argument switches the answer off: with true, even an existing file is reported as
    // absent.
    EXPECT_TRUE(Local().ExistsUnlessFlag(entry, false));
    EXPECT_FALSE(Local().ExistsUnlessFlag(entry, true));
    EXPECT_TRUE(Local().IsOnPhysicalDisk(entry));
    EXPECT_FALSE(Local().IsDirectory(entry));
    EXPECT_EQ(Local().Size(entry), 4u);
    EXPECT_FALSE(Local().LastModified(entry).IsZero());
    // Shortening keeps the front, so "1234" becomes "12".
    EXPECT_TRUE(Local().SetLength(entry, 2));
    EXPECT_EQ(ReadFile(PathOf("f")), "12");
    FileEntryData missing(PathOf("missing"));
    // A missing file answers with zeros, so a size of 0 alone does not tell an empty file from an
    // absent one.
    EXPECT_EQ(Local().Size(missing), 0u);
    EXPECT_TRUE(Local().LastModified(missing).IsZero());
    EXPECT_EQ(Local().ToAbsolutePath("rel/x"), PathOf("rel/x"));
    EXPECT_EQ(Local().ToAbsolutePath("/abs"), "/abs");
    EXPECT_EQ(GetFileSystem()->LastErrorText(), "");
}
} // namespace
