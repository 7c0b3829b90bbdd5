// Redirects and memory files change on the loader's thread while other threads build entries and
// read through them: every read sees a whole file or a clean failure.

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/LocalFileSystem.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The texts differ in wording and in length, 13 and 22 characters, so a read that mixed the two
// would equal neither.
char s_First[] = "first content";
char s_Second[] = "second, longer content";

// "<fail>" when the path cannot be opened for reading.
std::string ReadFile(const char* path)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFilePermissionRead))
        return "<fail>";
    // A fixed size instead of the file's own: another thread may replace the file between asking
    // for its size and reading. 64 bytes hold either text whole, and the resize below cuts the
    // rest.
    std::string text(64, '\0');
    uint64_t read = 0;
    if (!accessor.Read(text.size(), text.data(), read))
        return "<read failed>";
    text.resize(size_t(read));
    return text;
}

class ArchiveAndMemoryThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystemRegistry();
        m_Memory = GetFileSystem()->MountMemoryFileSystem();
        // The size leaves out the terminating zero, which would otherwise become part of the file.
        ASSERT_TRUE(m_Memory->AddFileFromMemory("mem:/target", s_First, sizeof(s_First) - 1, false));
    }
    void TearDown() override { DestroyFileSystemRegistry(); }

    // Runs the readers until the writer body returns; answers the readers' unexpected results.
    template <typename Reader, typename Writer>
    std::vector<std::string> Race(int readers, Reader read, Writer write)
    {
        std::atomic<bool> stop{false};
        // One list for each reader, all made before the threads start. Each thread touches its own
        // list alone, so no lock is needed; they are merged after the joins.
        std::vector<std::vector<std::string>> bad(static_cast<size_t>(readers));
        std::vector<std::thread> threads;
        // The index is captured by value, since the loop changes it while the threads already run.
        for (int i = 0; i < readers; ++i)
            threads.emplace_back(
                [&, i]
                {
                    // Every reader gets at least one pass, however quickly the writer finishes.
                    do
                    {
                        std::string unexpected;
                        if (!read(unexpected))
                            bad[size_t(i)].push_back(unexpected);
                    } while (!stop.load(std::memory_order_acquire));
                });
        // The writer runs on the calling thread, and the readers overlap with it until the flag is
        // set.
        write();
        stop.store(true, std::memory_order_release);
        for (std::thread& thread : threads)
            thread.join();
        std::vector<std::string> all;
        for (const auto& list : bad)
            all.insert(all.end(), list.begin(), list.end());
        return all;
    }

    MemoryFileSystem* m_Memory = nullptr;
};

TEST_F(ArchiveAndMemoryThreadsTest, RedirectsComeAndGoWhileOtherThreadsResolveThem)
{
    // Lives on the stack of the test: Race joins its readers before returning, and the object is
    // gone before TearDown destroys the registry.
    AssetBundleFileSystem archive("archive:/");
    const std::vector<std::string> bad = Race(
        3,
        [](std::string& unexpected)
        {
            // Failing to open is fine, as the redirect is missing between two passes. "<read
            // failed>" is not: a file that did open must be readable.
            unexpected = ReadFile("archive:/CAB-k");
            return unexpected == "first content" || unexpected == "<fail>";
        },
        [&]
        {
            // The second key cycles through 17 names, so i = 20 gives archive:/other3. Each pass
            // empties the table again, so the archive is also mounted and unmounted under the
            // readers.
            for (int i = 0; i < 300; ++i)
            {
                // Other keys grow and shrink the table under the readers.
                const std::string other = "archive:/other" + std::to_string(i % 17);
                archive.AddRedirect("archive:/CAB-k", "mem:/target");
                archive.AddRedirect(other.c_str(), "mem:/target");
                archive.RemoveRedirect(other.c_str());
                archive.RemoveRedirect("archive:/CAB-k");
            }
        });
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(bad.empty()) << bad.front();
    EXPECT_FALSE(archive.IsMounted());
}

TEST_F(ArchiveAndMemoryThreadsTest, MemoryFilesChangeWhileOtherThreadsReadAndList)
{
    const std::vector<std::string> bad = Race(
        2,
        [](std::string& unexpected)
        {
            unexpected = ReadFile("mem:/target");
            // Here "<fail>" counts as an error: the file is replaced but not removed, so it must
            // be there at any moment.
            if (unexpected != "first content" && unexpected != "second, longer content")
                return false;
            // Only the success of the listing is checked, because which scratch files it meets
            // depends on timing.
            FileEntryInfoList list;
            if (!GetFileSystem()->Enumerate("mem:/", list, true, 0))
            {
                unexpected = "<listing failed>";
                return false;
            }
            return true;
        },
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                // Even passes store the second text and odd ones the first, so the content changes
                // every time. The length must be chosen by the same condition.
                char* text = (i % 2) ? s_First : s_Second;
                const size_t length = (i % 2) ? sizeof(s_First) - 1 : sizeof(s_Second) - 1;
                m_Memory->AddFileFromMemory("mem:/target", text, length, false);
                const std::string scratch = "mem:/scratch/" + std::to_string(i);
                FileAccessor writer;
                if (writer.Open(scratch, kFilePermissionWrite))
                {
                    uint64_t written = 0;
                    writer.Write(4, "data", written);
                    // Closed before the delete below, so this thread no longer has the scratch
                    // file open when it goes.
                    writer.Close();
                }
                FileEntryData entry(scratch);
                m_Memory->Delete(entry, false);
            }
        });
    EXPECT_TRUE(bad.empty()) << bad.front();
}

TEST_F(ArchiveAndMemoryThreadsTest, TheMemoryFileSystemIsMountedAndUnmountedUnderLookups)
{
    FileSystemRegistry* registry = GetFileSystem();
    const std::vector<std::string> bad = Race(
        2,
        [&](std::string& unexpected)
        {
            FileSystemHandler* handler = registry->Find("mem:/target");
            // Either answer is right, depending on whether the lookup falls before or after an
            // unmount. Comparing with m_Memory also demands that mounting again brings back the
            // same object.
            if (handler != m_Memory && handler != registry->LocalFileSystem())
            {
                unexpected = "<wrong handler>";
                return false;
            }
            unexpected = ReadFile("mem:/target");
            // While unmounted, the path goes to the local file system, which has no such file.
            // Once mounted again, the old content must still be there.
            return unexpected == "first content" || unexpected == "<fail>";
        },
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                // Each pass ends mounted, as SetUp left it.
                registry->Unmount(m_Memory);
                registry->MountMemoryFileSystem();
            }
        });
    EXPECT_TRUE(bad.empty()) << bad.front();
}
} // namespace
