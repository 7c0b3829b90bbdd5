/*
 * Exercises the redirect table that maps archive keys to paths of other file systems: adding,
 * replacing, removing and chaining redirects, and the mounting that follows from them. The fixture
 * gives each of its tests a fresh registry, two memory files and an archive object; tests add
 * redirects, then read through ReadFile or inspect a FileEntryData built from the path. An archive
 * path without a redirect ends at the local file system, where no such file exists, so reading it
 * gives "<fail>". The last test uses the shared instance instead and makes and destroys the
 * registry itself.
 */
#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/LocalFileSystem.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Both memory files are cut from this array: 12 is its length without the terminating zero, while
// 6 takes just "bundle", so the text read back tells which target was reached.
char s_Bytes[] = "bundle bytes";

// A registry with one memory file ("mem:/x") and an archive file system of the test's own.
class ArchiveFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry comes first, as GetFileSystem() is used on the next line to mount the
        // memory files.
        CreateFileSystemRegistry();
        MemoryFileSystem* memory = GetFileSystem()->MountMemoryFileSystem();
        ASSERT_TRUE(memory->AddFileFromMemory("mem:/x", s_Bytes, 12, false));
        ASSERT_TRUE(memory->AddFileFromMemory("mem:/y", s_Bytes, 6, false));
        m_Archive = new AssetBundleFileSystem("archive:/");
        SetLogCallback(&CaptureLog, false);
        // Static, so the count of an earlier test would otherwise carry over.
        s_Errors = 0;
    }
    void TearDown() override
    {
        // Order matters: the callback goes first, so clean-up cannot change the count, and the
        // archive is deleted while the registry it may still be mounted in exists.
        SetLogCallback(nullptr, false);
        delete m_Archive;
        DestroyFileSystemRegistry();
    }

    // Static because the log takes a plain function pointer; the counter it raises is static for
    // the same reason.
    static void CaptureLog(const std::string&, const std::string&, int logType)
    {
        if (logType == kLogTypeError)
            ++s_Errors;
    }

    // The whole file, or "<fail>" when it cannot be opened for reading.
    static std::string ReadFile(const char* path)
    {
        FileAccessor accessor;
        if (!accessor.Open(path, kFilePermissionRead))
            return "<fail>";
        std::string text(size_t(accessor.Size()), '\0');
        uint64_t read = 0;
        if (!text.empty() && !accessor.Read(text.size(), text.data(), read))
            return "<read failed>";
        // Cut to what was really read, so a short read shows as a shorter text and not as trailing
        // zeros. An empty file skips the read and comes back as the empty text.
        text.resize(size_t(read));
        return text;
    }

    static inline int s_Errors = 0;
    AssetBundleFileSystem* m_Archive = nullptr;
};

TEST_F(ArchiveFileSystemTest, ARedirectedPathReadsItsTargetThroughTheTargetsFileSystem)
{
    // Creating the object does not mount it; the first redirect does.
    EXPECT_FALSE(m_Archive->IsMounted());
    ASSERT_TRUE(m_Archive->AddRedirect("archive:/CAB-x", "mem:/x"));
    EXPECT_TRUE(m_Archive->IsMounted());

    EXPECT_EQ(ReadFile("archive:/CAB-x"), "bundle bytes");
    // The redirect is resolved while the entry is built: it holds the target's path and handler,
    // and nothing of the archive path remains in it.
    FileEntryData entry("archive:/CAB-x");
    EXPECT_STREQ(entry.m_Path, "mem:/x");
    EXPECT_EQ(entry.m_FileSystem, GetFileSystem()->GetMemoryFileSystem());
    EXPECT_EQ(entry.m_AccessorHandler, GetFileSystem()->GetMemoryFileSystem());
    EXPECT_EQ(entry.Size(), 12u);
}

TEST_F(ArchiveFileSystemTest, KeysKeepLetterCaseAndOnlyArchivePathsReachTheTable)
{
    ASSERT_TRUE(m_Archive->AddRedirect("archive:/CAB-x", "mem:/x"));
    struct Case
    {
        const char* path;
        const char* expect;
    };
    const Case cases[] = {
        {"archive:/CAB-x", "bundle bytes"},
        {"archive://CAB-x", "bundle bytes"}, // leading '/' of the key skipped
        {"archive:/cab-x", "<fail>"},        // case-sensitive: falls through to the local disk
        {"CAB-x", "<fail>"},                 // not an archive path: the registry picks the local disk
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReadFile(c.path), c.expect);
    }
    EXPECT_EQ(GetFileSystem()->Find("CAB-x"), GetFileSystem()->LocalFileSystem());
    // The key of a bare name is the same, so the table itself answers for it.
    std::string target;
    EXPECT_TRUE(m_Archive->GetRedirect("CAB-x", target));
    EXPECT_EQ(target, "mem:/x");
    EXPECT_FALSE(m_Archive->GetRedirect("cab-x", target));

    // Without a redirect the entry keeps the path as given and is bound to the local file system.
    FileEntryData miss("archive:/cab-x");
    EXPECT_EQ(miss.m_FileSystem, GetFileSystem()->LocalFileSystem());
    EXPECT_STREQ(miss.m_Path, "archive:/cab-x");
}

TEST_F(ArchiveFileSystemTest, AddingAKeyAgainKeepsTheLastTarget)
{
    ASSERT_TRUE(m_Archive->AddRedirect("archive:/CAB-x", "mem:/x"));
    // The bare name gives the same key as the prefixed path above, so this replaces mem:/x by
    // mem:/y and the count stays at 1.
    ASSERT_TRUE(m_Archive->AddRedirect("CAB-x", "mem:/y"));
    EXPECT_EQ(m_Archive->GetRedirectCount(), 1u);
    EXPECT_EQ(ReadFile("archive:/CAB-x"), "bundle");
    // Mounted once however often it is added to.
    GetFileSystem()->Unmount(m_Archive);
    EXPECT_FALSE(m_Archive->IsMounted());
}

TEST_F(ArchiveFileSystemTest, RemovingTheLastRedirectUnmounts)
{
    ASSERT_TRUE(m_Archive->AddRedirect("archive:/a", "mem:/x"));
    ASSERT_TRUE(m_Archive->AddRedirect("archive:/b", "mem:/y"));
    m_Archive->RemoveRedirect("archive:/a");
    EXPECT_TRUE(m_Archive->IsMounted());
    // Removing an unknown key changes nothing: archive:/b is still in the table and keeps the
    // mount.
    m_Archive->RemoveRedirect("archive:/missing");
    EXPECT_TRUE(m_Archive->IsMounted());
    m_Archive->RemoveRedirect("archive:/b");
    EXPECT_FALSE(m_Archive->IsMounted());
    EXPECT_EQ(ReadFile("archive:/b"), "<fail>");
    EXPECT_EQ(GetFileSystem()->Find("archive:/b"), GetFileSystem()->LocalFileSystem());

    // Unmounting is not final: the same object mounts again once its table has an entry.
    ASSERT_TRUE(m_Archive->AddRedirect("archive:/b", "mem:/y"));
    EXPECT_TRUE(m_Archive->IsMounted());
    EXPECT_EQ(ReadFile("archive:/b"), "bundle");
}

TEST_F(ArchiveFileSystemTest, ReservedKeysAreRefused)
{
    // Nothing is left of the first two once the prefix and the leading slashes are dropped, and
    // "<>" is refused as a key too. A refused key does not mount the file system either.
    EXPECT_FALSE(m_Archive->AddRedirect("archive:/", "mem:/x"));
    EXPECT_FALSE(m_Archive->AddRedirect("archive://", "mem:/x"));
    EXPECT_FALSE(m_Archive->AddRedirect("<>", "mem:/x"));
    EXPECT_EQ(m_Archive->GetRedirectCount(), 0u);
    EXPECT_FALSE(m_Archive->IsMounted());
}

TEST_F(ArchiveFileSystemTest, ATargetTooLongForAnEntryLeavesTheEntryWithoutAFileSystem)
{
    // Five characters of prefix plus the full maximum make the target longer than the limit.
    // Adding it succeeds; the error is logged only when an entry is built from it.
    const std::string target = "mem:/" + std::string(kFileSystemMaxPathLength, 't');
    ASSERT_TRUE(m_Archive->AddRedirect("archive:/long", target.c_str()));
    FileEntryData entry("archive:/long");
    // Counted before ReadFile below, which opens the path anew and might log again.
    EXPECT_EQ(s_Errors, 1);
    EXPECT_FALSE(entry.HasFileSystem());
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ(entry.Size(), 0u);
    EXPECT_EQ(ReadFile("archive:/long"), "<fail>");
}

TEST_F(ArchiveFileSystemTest, RedirectsMayChainButACycleEndsUnbound)
{
    // The outer redirect is added before its target exists, so targets are not checked on adding.
    // Reading goes archive:/outer, archive:/inner, mem:/x.
    ASSERT_TRUE(m_Archive->AddRedirect("archive:/outer", "archive:/inner"));
    ASSERT_TRUE(m_Archive->AddRedirect("archive:/inner", "mem:/x"));
    EXPECT_EQ(ReadFile("archive:/outer"), "bundle bytes");

    ASSERT_TRUE(m_Archive->AddRedirect("archive:/loop", "archive:/loop"));
    FileEntryData entry("archive:/loop");
    EXPECT_FALSE(entry.HasFileSystem());
}

TEST_F(ArchiveFileSystemTest, NameSpaceAnswers)
{
    EXPECT_TRUE(m_Archive->CanHandlePath("archive:/a"));
    // The prefix counts only at the start of the path.
    EXPECT_FALSE(m_Archive->CanHandlePath("x/archive:/a"));
    EXPECT_EQ(m_Archive->ToAbsolutePath("archive:/a"), "archive:/a");
    EXPECT_EQ(m_Archive->ToAbsolutePath("a"), "archive:/a");
    EXPECT_EQ(m_Archive->KeyOf("archive:///k/l"), "k/l");
    EXPECT_STREQ(m_Archive->LastPathComponent("archive:/a/b"), "");
    EXPECT_STREQ(m_Archive->SchemeName(), "ArchiveRedirect");

    FileEntryData entry;
    // Written in by hand, because building the entry from the path would look it up in the
    // registry and bind it to another handler. The calls below need the archive path itself.
    std::strcpy(entry.m_Path, "archive:/a");
    FileEntryInfoList list;
    EXPECT_FALSE(m_Archive->Enumerate(entry, list, true, nullptr, 0));
    EXPECT_FALSE(m_Archive->Delete(entry, true));
    EXPECT_TRUE(m_Archive->DeleteRecursive(entry)); // nothing is kept here, so nothing is left
    EXPECT_FALSE(m_Archive->Open(entry, kFilePermissionRead, 0));
    EXPECT_TRUE(m_Archive->LastModified(entry).IsZero());
}

TEST(AssetBundleFileSystemInstanceTest, OneInstanceDestroyedByTheStaticCleanUp)
{
    // Works without a registry, which is created further down, just before the first redirect
    // needs one to mount in.
    AssetBundleFileSystem* first = GetAssetBundleFileSystem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, GetAssetBundleFileSystem());
    EXPECT_EQ(first->GetRoot(), "archive:/");
    EXPECT_TRUE(IsStaticInitializerRegistered(nullptr, &DestroyAssetBundleFileSystem));

    // With a registry it mounts itself; destroying it unmounts it.
    CreateFileSystemRegistry();
    ASSERT_TRUE(first->AddRedirect("archive:/k", "mem:/k"));
    EXPECT_TRUE(GetFileSystem()->IsMounted(first));
    DestroyAssetBundleFileSystem();
    // The pointer is dead by now, so the unmounting is checked through a lookup, which falls back
    // to the local file system.
    EXPECT_EQ(GetFileSystem()->Find("archive:/k"), GetFileSystem()->LocalFileSystem());
    DestroyFileSystemRegistry();
}
} // namespace
