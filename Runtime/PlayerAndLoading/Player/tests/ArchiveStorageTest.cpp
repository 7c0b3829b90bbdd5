// Listing and destroying an archive storage record built by hand.
#include "Runtime/PlayerAndLoading/Player/ArchiveStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
ArchiveStorage* MakeStorage(const std::vector<std::string>& names)
{
    ArchiveStorage* storage = new ArchiveStorage();
    for (const std::string& name : names)
        storage->m_Entries.push_back(ArchiveStorage::Entry{name, 0, 0, 0});
    return storage;
}

std::vector<std::string> Paths(const FileEntryInfoList& list)
{
    std::vector<std::string> paths;
    for (const FileEntryInfo& info : list)
    {
        EXPECT_FALSE(info.m_IsDirectory);
        EXPECT_FALSE(info.m_IsSymLink);
        EXPECT_FALSE(info.m_IsHidden);
        EXPECT_EQ(0u, info.m_LastModified.m_Seconds);
        paths.push_back(info.m_Path);
    }
    return paths;
}

TEST(ArchiveStorage, ListingTable)
{
    // Sorted, as the loader keeps the table; "zz/a" after the run would match "zz" but is not reached
    // once the "b/" run has ended.
    ArchiveStorage* storage =
        MakeStorage({"a/one", "b/.hidden", "b/two", "b/x.y/.z", "c/three", "zz/b/four"});
    struct Case
    {
        const char* prefix;
        uint32_t filter;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"", 0, {"a/one", "b/.hidden", "b/two", "b/x.y/.z", "c/three", "zz/b/four"}},
        {nullptr, 0, {"a/one", "b/.hidden", "b/two", "b/x.y/.z", "c/three", "zz/b/four"}},
        {"b/", 0, {"b/.hidden", "b/two", "b/x.y/.z"}},
        {"b/", kFileFilterDotNames, {"b/two"}},
        {"", kFileFilterVisibleFiles, {}},
        {"q", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.prefix != nullptr ? c.prefix : "(null)");
        FileEntryInfoList list;
        EXPECT_TRUE(ArchiveStorageListEntries(storage, c.prefix, &list, c.filter));
        EXPECT_EQ(c.paths, Paths(list));
    }
    EXPECT_FALSE(ArchiveStorageListEntries(storage, "", nullptr, 0));
    ArchiveStorageDestroy(storage);
}

TEST(ArchiveStorage, ListingStopsAfterThePrefixRun)
{
    // Out of order on purpose: a later name with the prefix is past the run and is not listed.
    ArchiveStorage* storage = MakeStorage({"a", "p/1", "p/2", "q", "p/3"});
    FileEntryInfoList list;
    EXPECT_TRUE(ArchiveStorageListEntries(storage, "p/", &list, 0));
    EXPECT_EQ((std::vector<std::string>{"p/1", "p/2"}), Paths(list));
    ArchiveStorageDestroy(storage);
}

TEST(ArchiveStorage, EmptyStorageListsNothingAndLongNamesAreCut)
{
    ArchiveStorage* storage = MakeStorage({});
    FileEntryInfoList list;
    EXPECT_TRUE(ArchiveStorageListEntries(storage, "", &list, 0));
    EXPECT_TRUE(list.empty());
    storage->m_Entries.push_back(ArchiveStorage::Entry{std::string(2000, 'n'), 0, 0, 0});
    EXPECT_TRUE(ArchiveStorageListEntries(storage, "", &list, 0));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(kFileSystemMaxPathLength, std::string(list[0].m_Path).size());
    ArchiveStorageDestroy(storage);
    ArchiveStorageDestroy(nullptr);
}

TEST(ArchiveStorage, DestroyFreesBlocksAndAllocators)
{
    // Under the address sanitizer a leak of any part fails the run.
    ArchiveStorage* storage = MakeStorage({"x"});
    storage->m_Blocks.resize(3);
    for (ArchiveStorage::BlockRecord& block : storage->m_Blocks)
    {
        block.compressed.resize(100);
        block.uncompressed.resize(200);
    }
    storage->m_Path = "mem:/archive";
    ArchiveStorageDestroy(storage);
}
} // namespace
