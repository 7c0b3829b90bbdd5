/*
 * Lists an archive's sorted name table by prefix and frees the archive together with the block
 * allocators it owns.
 */
#include "Runtime/PlayerAndLoading/Player/ArchiveStorage.h"

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"

#include <algorithm>
#include <cstring>

ArchiveStorage::ArchiveStorage() = default;

ArchiveStorage::~ArchiveStorage()
{
    for (BaseAllocator*& allocator : m_BlockAllocators)
    {
        delete allocator;
        allocator = nullptr;
    }
}

// Appends to list without clearing it; a null list fails, while a null storage counts as an empty
// archive and succeeds.
bool ArchiveStorageListEntries(ArchiveStorage* storage, const char* prefix, FileEntryInfoList* list,
                               uint32_t filterFlags)
{
    if (list == nullptr)
        return false;
    if (storage == nullptr)
        return true;
    const size_t prefixLength = prefix != nullptr ? std::strlen(prefix) : 0;
    bool inRun = false;
    for (const ArchiveStorage::Entry& entry : storage->m_Entries)
    {
        // The match is plain, case-sensitive text, so "ab" also takes "abc/d"; a null or empty
        // prefix takes every name.
        if (prefixLength != 0 && entry.name.compare(0, prefixLength, prefix, prefixLength) != 0)
        {
            // The table is sorted by name: the matching names form one run.
            if (inRun)
                break;
            continue;
        }
        inRun = true;
        // Each entry counts as a visible file, so this flag leaves nothing to list.
        if ((filterFlags & kFileFilterVisibleFiles) != 0)
            continue;
        if ((filterFlags & kFileFilterDotNames) != 0)
        {
            // Just the last path component is tested: "a/.b" is skipped, "a/.b/c" is kept.
            const size_t slash = entry.name.rfind('/');
            const size_t start = slash == std::string::npos ? 0 : slash + 1;
            if (start < entry.name.size() && entry.name[start] == '.')
                continue;
        }
        FileEntryInfo info;
        const size_t length = std::min(entry.name.size(), kFileSystemMaxPathLength);
        info.Set(entry.name.c_str(), length, false, false, false, FileDateTime());
        list->push_back(info);
    }
    return true;
}

// Null is accepted, since delete ignores it.
void ArchiveStorageDestroy(ArchiveStorage* storage)
{
    delete storage;
}
