/*
 * Checks the whole-file helpers, copying and moving, and the File class over disk, memory and
 * scripted files. Failed copies are judged by what they leave behind: the old destination must be
 * intact and the ".copying~" name gone. The scripted handler is mounted for each test and supplies
 * failures on demand, such as a read that breaks off midway or a write that falls short. Paths
 * alone choose the file system, so the same helpers serve copies within one and between two.
 */
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/File.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Files/tests/FileSystemTestFixture.h"

namespace
{
class FileSystemUtilityTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        // The base class creates the registry, so it must run before the mount.
        FileSystemTest::SetUp();
        GetFileSystem()->Mount(&m_Scripted);
    }
    void TearDown() override
    {
        // Unmounted while the registry still exists; the handler is a member of this fixture and
        // goes away with it.
        GetFileSystem()->Unmount(&m_Scripted);
        FileSystemTest::TearDown();
    }

    bool Copy(const std::string& from, const std::string& to)
    {
        // Entries are made anew for each call, so they bind to whatever is mounted at that moment.
        FileEntryData source(from);
        FileEntryData destination(to);
        return CopyFileOrDirectory(source, destination);
    }
    bool Move(const std::string& from, const std::string& to)
    {
        FileEntryData source(from);
        FileEntryData destination(to);
        return MoveFileOrDirectory(source, destination);
    }
    std::set<std::string> Listing(const std::string& path)
    {
        std::set<std::string> names;
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The names come back as full paths.
        EXPECT_TRUE(FileSystemEnumerateDirectory(path, names));
        return names;
    }

    ScriptedFileSystem m_Scripted;
};

TEST_F(FileSystemUtilityTest, ReadFileToString)
{
    WriteFile("empty", "");
    WriteFile("text", "hello");
    struct Case
    {
        const char* name;
        bool read;
        const char* text;
    };
    for (const Case& c :
         {Case{"empty", true, ""}, Case{"text", true, "hello"}, Case{"missing", false, "untouched"}})
    {
        // The starting text tells the outcomes apart: an empty file must clear it, and a missing
        // one must leave it alone.
        TempString text("untouched");
        EXPECT_EQ(ReadFileToString(text, PathOf(c.name)), c.read) << c.name;
        EXPECT_EQ(std::string(text.data(), text.size()), c.text) << c.name;
    }
}

TEST_F(FileSystemUtilityTest, WholeFileHelpers)
{
    EXPECT_TRUE(WriteBytesToFile("0123456789", 10, PathOf("digits")));
    EXPECT_EQ(FileSystemFileSize(PathOf("digits")), 10u);
    char buffer[4] = {};
    // Offset 6 and length 4 select "6789" from the ten digits.
    EXPECT_TRUE(ReadFromFile(PathOf("digits"), buffer, 6, 4));
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_FALSE(ReadFromFile(PathOf("missing"), buffer, 0, 4));
    // Writing a file does not create its missing parent folders.
    EXPECT_FALSE(WriteBytesToFile("x", 1, PathOf("no/such/folder/file")));

    EXPECT_TRUE(FileSystemIsFile(PathOf("digits")));
    EXPECT_FALSE(FileSystemIsDirectory(PathOf("digits")));
    EXPECT_TRUE(FileSystemIsDirectory(m_Root));
    // Relative paths complete with the current directory.
    EXPECT_TRUE(FileSystemIsFile("digits"));

    std::set<std::string> names;
    EXPECT_FALSE(FileSystemEnumerateDirectory(PathOf("missing"), names));
    EXPECT_EQ(Listing(m_Root), std::set<std::string>{PathOf("digits")});
}

TEST_F(FileSystemUtilityTest, DeleteRecursiveAnswersWhetherAnythingIsLeft)
{
    MakeDirectory("tree");
    MakeDirectory("tree/sub");
    WriteFile("tree/sub/leaf", "x");
    EXPECT_TRUE(FileSystemDeleteRecursive(PathOf("tree")));
    EXPECT_FALSE(ExistsOnDisk(PathOf("tree")));
    // Nothing is there any more and the answer is still true: it means that nothing is left, not
    // that something was deleted.
    EXPECT_TRUE(FileSystemDeleteRecursive(PathOf("tree")));

    GetFileSystem()->MountMemoryFileSystem();
    ASSERT_TRUE(WriteBytesToFile("x", 1, "mem:/dir/file"));
    EXPECT_TRUE(FileSystemDeleteRecursive("mem:/dir/file"));
    EXPECT_FALSE(FileSystemIsFile("mem:/dir/file"));
}

TEST_F(FileSystemUtilityTest, CreateDirectoryIfMissing)
{
    MakeDirectory("there");
    WriteFile("file", "x");
    struct Case
    {
        const char* name;
        bool created;
        bool message;
    };
    // An existing folder is a success and an existing file a silent failure; only the missing
    // parent is logged.
    const Case cases[] = {
        {"there", true, false}, {"file", false, false}, {"new", true, false}, {"no/parent", false, true}};
    for (const Case& c : cases)
    {
        // Cleared for each row, so a message from an earlier one cannot satisfy the check.
        Messages().clear();
        EXPECT_EQ(CreateDirectoryIfMissing(PathOf(c.name)), c.created) << c.name;
        EXPECT_EQ(SawMessage("CreateDirectory '" + PathOf(c.name) + "' failed: \n"), c.message) << c.name;
    }
    EXPECT_TRUE(FileSystemIsDirectory(PathOf("new")));
}

TEST_F(FileSystemUtilityTest, CopyOntoOrIntoItselfIsRefused)
{
    MakeDirectory("src");
    MakeDirectory("src/sub");
    WriteFile("src/a", "a");
    // The folder itself, the same with a trailing slash, an existing child, and a descendant whose
    // parent exists but which does not exist itself.
    const char* destinations[] = {"src", "src/", "src/sub", "src/sub/deeper"};
    for (const char* destination : destinations)
    {
        EXPECT_FALSE(Copy(PathOf("src"), PathOf(destination))) << destination;
        // Replacing the destination here would destroy the source, so the source is checked after
        // each refusal.
        EXPECT_EQ(ReadFile(PathOf("src/a")), "a") << destination;
        EXPECT_TRUE(FileSystemIsDirectory(PathOf("src/sub"))) << destination;
    }
    // Relative and absolute spellings of the same file.
    EXPECT_FALSE(Copy(PathOf("src/a"), "src/a"));
    EXPECT_EQ(ReadFile(PathOf("src/a")), "a");
    // A sibling that only shares the prefix is not inside.
    EXPECT_TRUE(Copy(PathOf("src"), PathOf("src2")));
    EXPECT_EQ(ReadFile(PathOf("src2/a")), "a");

    GetFileSystem()->MountMemoryFileSystem();
    ASSERT_TRUE(WriteBytesToFile("m", 1, "mem:/Dir/x"));
    EXPECT_FALSE(Copy("mem:/Dir", "mem:/dir/inside"));
    EXPECT_FALSE(Copy("mem:/DIR/", "mem://dir"));
    // The root contains every memory path, so any destination there lies inside the source.
    EXPECT_FALSE(Copy("mem:/", "mem:/elsewhere"));
    EXPECT_TRUE(FileSystemIsFile("mem:/dir/x"));
}

TEST_F(FileSystemUtilityTest, AFailedCopyLeavesTheDestinationWhole)
{
    m_Scripted.m_Files["fake:/big"] = std::string(200000, 'b');
    WriteFile("keep", "precious");
    MakeDirectory("folder");
    WriteFile("folder/inside", "also precious");

    // The file takes four reads of up to 65,536 bytes, so the third fails after 131,072 bytes have
    // been delivered.
    m_Scripted.m_FailReadNumber = 3;
    EXPECT_FALSE(Copy("fake:/big", PathOf("keep")));
    EXPECT_EQ(ReadFile(PathOf("keep")), "precious");
    EXPECT_FALSE(ExistsOnDisk(PathOf("keep.copying~")));

    // A missing source is found out before the destination is touched.
    EXPECT_FALSE(Copy(PathOf("missing"), PathOf("keep")));
    EXPECT_EQ(ReadFile(PathOf("keep")), "precious");
    EXPECT_FALSE(Copy(PathOf("missing"), PathOf("folder")));
    EXPECT_EQ(ReadFile(PathOf("folder/inside")), "also precious");

    // A folder copy with one unreadable file leaves the old folder.
    MakeDirectory("tree");
    WriteFile("tree/ok", "ok");
    // The link is listed as a child of the folder but leads nowhere, so reading it fails even when
    // the test runs with full permissions.
    ASSERT_EQ(symlink("fake:/nothing", PathOf("tree/dangling").c_str()), 0);
    EXPECT_FALSE(Copy(PathOf("tree"), PathOf("folder")));
    EXPECT_EQ(ReadFile(PathOf("folder/inside")), "also precious");
    EXPECT_FALSE(ExistsOnDisk(PathOf("folder.copying~")));
}

TEST_F(FileSystemUtilityTest, CopiesThroughSixtyFourKilobyteReads)
{
    std::string content(200000, '\0');
    // 31 is odd, so the content runs through all 256 byte values, zero included.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 31);
    m_Scripted.m_Files["fake:/big"] = content;
    m_Scripted.m_Files["fake:/empty"] = "";
    WriteFile("old", "old");

    EXPECT_TRUE(Copy("fake:/big", PathOf("old")));
    // No fifth read is made to discover the end of the file.
    EXPECT_EQ(m_Scripted.m_ReadCount, 4); // 65,536 x 3 and 3,392
    EXPECT_EQ(ReadFile(PathOf("old")), content);

    EXPECT_TRUE(Copy("fake:/empty", PathOf("zero")));
    EXPECT_EQ(ReadFile(PathOf("zero")), "");

    // And back the other way, into the scripted file system, whose writes fall short.
    m_Scripted.m_ShortWriteBy = 1;
    // The scripted Write returns true with a count one too low, so the copy must check the count
    // to notice.
    EXPECT_FALSE(Copy(PathOf("old"), "fake:/back"));
}

TEST_F(FileSystemUtilityTest, CopiesTreesAcrossFileSystems)
{
    MakeDirectory("tree");
    MakeDirectory("tree/sub");
    WriteFile("tree/a", "A");
    WriteFile("tree/sub/b", "B");
    MakeDirectory("target");
    // Copying onto a folder replaces it and does not merge, so this file must be gone afterwards.
    WriteFile("target/stale", "stale");

    EXPECT_TRUE(Copy(PathOf("tree"), PathOf("target")));
    EXPECT_EQ(ReadFile(PathOf("target/a")), "A");
    EXPECT_EQ(ReadFile(PathOf("target/sub/b")), "B");
    EXPECT_FALSE(ExistsOnDisk(PathOf("target/stale")));
    EXPECT_FALSE(ExistsOnDisk(PathOf("target.retired~")));
    EXPECT_FALSE(ExistsOnDisk(PathOf("target.copying~")));

    GetFileSystem()->MountMemoryFileSystem();
    EXPECT_TRUE(Copy(PathOf("tree"), "mem:/tree"));
    EXPECT_TRUE(FileSystemIsDirectory("mem:/tree/sub"));
    TempString text;
    EXPECT_TRUE(ReadFileToString(text, "mem:/tree/sub/b"));
    EXPECT_EQ(std::string(text.data(), text.size()), "B");

    // Memory onto memory, replacing what is there.
    ASSERT_TRUE(WriteBytesToFile("new", 3, "mem:/single"));
    ASSERT_TRUE(WriteBytesToFile("older", 5, "mem:/other"));
    EXPECT_TRUE(Copy("mem:/single", "mem:/other"));
    EXPECT_TRUE(ReadFileToString(text, "mem:/other"));
    EXPECT_EQ(std::string(text.data(), text.size()), "new");
    EXPECT_FALSE(FileSystemIsFile("mem:/other.copying~"));

    EXPECT_TRUE(Copy("mem:/tree", PathOf("back")));
    EXPECT_EQ(ReadFile(PathOf("back/sub/b")), "B");
}

TEST_F(FileSystemUtilityTest, MoveRenamesOrCopiesAndDeletes)
{
    WriteFile("a", "A");
    EXPECT_TRUE(Move(PathOf("a"), PathOf("b")));
    EXPECT_EQ(ReadFile(PathOf("b")), "A");
    EXPECT_FALSE(ExistsOnDisk(PathOf("a")));

    GetFileSystem()->MountMemoryFileSystem();
    ASSERT_TRUE(WriteBytesToFile("M", 1, "mem:/m"));
    // Keeps memory from becoming empty: deleting its last file through the registry unmounts it,
    // and "mem:/m" would then be looked up on disk.
    ASSERT_TRUE(WriteBytesToFile("keep", 4, "mem:/stay"));
    EXPECT_TRUE(Move("mem:/m", PathOf("fromMemory")));
    EXPECT_EQ(ReadFile(PathOf("fromMemory")), "M");
    EXPECT_FALSE(FileSystemIsFile("mem:/m"));

    EXPECT_FALSE(Move(PathOf("missing"), PathOf("b")));
    EXPECT_EQ(ReadFile(PathOf("b")), "A");
}

TEST_F(FileSystemUtilityTest, FileOpenReadWriteClose)
{
    File file;
    EXPECT_FALSE(file.Open(PathOf("missing"), kFilePermissionRead));
    EXPECT_FALSE(file.IsOpen());
    // A missing file is an ordinary answer when opening for reading and logs nothing.
    EXPECT_TRUE(Messages().empty());

    ASSERT_TRUE(file.Open(PathOf("data"), kFilePermissionWrite));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("hello", 5));
    // File takes position, data, size here, whereas FileAccessor takes the size before the data.
    // The position ends at 10 + 5 = 15.
    EXPECT_TRUE(file.WriteAt(10, "world", 5));
    EXPECT_EQ(file.GetPosition(), 15);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());

    ASSERT_TRUE(file.Open(PathOf("data"), kFilePermissionRead, kFileFlagRetryOpen));
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 5), 5);
    EXPECT_EQ(file.GetPosition(), 5);
    // Asks for 16 bytes where 5 remain: the result is the count actually read, and the position
    // moves by that count.
    EXPECT_EQ(file.ReadAt(10, buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(file.GetPosition(), 15);
    // At the end of the file the count is 0.
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_STREQ(file.GetPath(), PathOf("data").c_str());
}

TEST_F(FileSystemUtilityTest, FileReportsShortWritesAndFailedCloses)
{
    File file;
    ASSERT_TRUE(file.Open("fake:/short", kFilePermissionWrite));
    m_Scripted.m_ShortWriteBy = 1;
    EXPECT_FALSE(file.Write("0123456789", 10));
    // The position follows the bytes really written: 9 of 10 here, and 20 + 1 = 21 after the next
    // write.
    EXPECT_EQ(file.GetPosition(), 9);
    EXPECT_FALSE(file.WriteAt(20, "ab", 2));
    EXPECT_EQ(file.GetPosition(), 21);

    m_Scripted.m_FailClose = true;
    // The failure is reported and logged, yet the File counts as closed, so closing again
    // succeeds.
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(SawMessage("Closing file fake:/short"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Close()); // nothing left to close
}
} // namespace
