#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/LocalFileSystem.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Files/tests/FileSystemTestFixture.h"

#include <atomic>
#include <thread>

namespace
{
using FileSystemRegistryThreadsTest = FileSystemTest;

// The read threads resolve paths while the main thread mounts and unmounts: every answer must be
// one of the live handlers, and the sanitizers must see no race on the mounted list.
TEST_F(FileSystemRegistryThreadsTest, MountAndUnmountAgainstLookups)
{
    FileSystemRegistry& registry = *GetFileSystem();
    ScriptedFileSystem scripted[4];
    FileSystemHandler* local = registry.LocalFileSystem();
    FileSystemHandler* memory = registry.GetMemoryFileSystem();

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> started{0};
    std::atomic<int> lookupsDone{0};
    auto lookups = [&]
    {
        started.fetch_add(1);
        while (!stop.load(std::memory_order_relaxed))
        {
            FileSystemHandler* found = registry.Find("fake:/x");
            bool known = found == local;
            for (ScriptedFileSystem& handler : scripted)
                known = known || found == &handler;
            FileEntryData entry("mem:/y");
            if (!known || (entry.m_FileSystem != local && entry.m_FileSystem != memory))
                wrong.fetch_add(1);
            registry.IsAbsolutePath("mem:/z");
            lookupsDone.fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::thread first(lookups);
    std::thread second(lookups);
    while (started.load() < 2)
        std::this_thread::yield();

    for (int round = 0; round < 500; ++round)
    {
        // Enough handlers that the list grows past its first blocks.
        for (ScriptedFileSystem& handler : scripted)
            registry.Mount(&handler);
        registry.MountMemoryFileSystem();
        for (ScriptedFileSystem& handler : scripted)
            registry.Unmount(&handler);
        registry.Unmount(memory);
    }
    // Keep going until the readers have done a fair share of lookups alongside.
    while (lookupsDone.load() < 2000)
    {
        registry.MountMemoryFileSystem();
        registry.Unmount(memory);
    }
    stop.store(true);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}
} // namespace
