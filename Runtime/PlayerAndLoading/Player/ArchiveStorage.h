#pragma once
// The archive storage record of the asset-bundle loader: a bundle archive's entry table (sorted by
// name), its file accessor, its texts, its two locks, its five per-kind block allocators and its
// block records. Nothing builds one yet besides the tests; the file systems list it by name and the
// clean-up destroys it through the two routines below.

#include "Runtime/PlatformServices/Files/FileSystemHandler.h"
#include "Runtime/PlatformServices/Mutex.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BaseAllocator;
class FileAccessor;

class ArchiveStorage
{
public:
    struct Entry
    {
        std::string name;
        uint64_t offset = 0;
        uint64_t size = 0;
        uint32_t flags = 0;
    };
    struct BlockRecord
    {
        std::vector<uint8_t> compressed;
        std::vector<uint8_t> uncompressed;
    };
    static constexpr int kBlockAllocatorKinds = 5;

    ArchiveStorage();
    ~ArchiveStorage();
    ArchiveStorage(const ArchiveStorage&) = delete;
    ArchiveStorage& operator=(const ArchiveStorage&) = delete;

    std::vector<Entry> m_Entries; // sorted by name
    std::unique_ptr<FileAccessor> m_File;
    std::string m_Name;
    std::string m_Signature;
    std::string m_Version;
    std::string m_Path;
    Mutex m_EntryLock;
    Mutex m_BlockLock;
    // Each owned; null for a kind that never got one.
    std::array<BaseAllocator*, kBlockAllocatorKinds> m_BlockAllocators{};
    std::vector<BlockRecord> m_Blocks;
    std::vector<uint32_t> m_BlockOffsets;
    std::vector<uint32_t> m_EntryBlocks;
};

// Appends one record per entry (name as path, cut to the listing's limit; no time, no directory,
// no link, not hidden). With a prefix, only the names that begin with it, and the walk stops once
// their run has ended. Filters: 0x08 drops every entry (entries are visible files), 0x20 those
// whose last name component begins with '.'. No list: false; otherwise true.
bool ArchiveStorageListEntries(ArchiveStorage* storage, const char* prefix, FileEntryInfoList* list,
                               uint32_t filterFlags);

// Releases and frees the block allocators, the block records, the locks, the file accessor, the
// texts and the tables, then the record itself. Null does nothing.
void ArchiveStorageDestroy(ArchiveStorage* storage);
