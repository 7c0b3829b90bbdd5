#pragma once
// The two-way table between stored objects ({serialized file index, path ID}) and the positive,
// even instance IDs by which the rest of the engine names them. Both maps take their nodes from
// one fixed-size pool. Not locked: the persistent manager's file lock guards it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class MemoryPool;

// The pool behind RemapperPoolAllocator; a failed allocation is fatal (like any allocator's).
void* RemapperPoolAllocate(MemoryPool* pool, size_t size);
void RemapperPoolDeallocate(MemoryPool* pool, void* block);

// An object as the persistent manager names it: the manager's file index (-1 none) and the
// object's key in that file. Ordered by index, then by path ID as a signed number.
struct GlobalSerializedIdentifier
{
    int32_t serializedFileIndex = -1;
    int64_t pathID = 0;

    friend bool operator<(const GlobalSerializedIdentifier& a, const GlobalSerializedIdentifier& b)
    {
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.pathID < b.pathID;
    }
    friend bool operator==(const GlobalSerializedIdentifier& a, const GlobalSerializedIdentifier& b)
    {
        return a.serializedFileIndex == b.serializedFileIndex && a.pathID == b.pathID;
    }
};

// Hands the maps' nodes out of the remapper's pool. Every node of both maps fits one block.
template <typename T> class RemapperPoolAllocator
{
public:
    using value_type = T;

    explicit RemapperPoolAllocator(MemoryPool* pool) : m_Pool(pool) {}
    template <typename U> RemapperPoolAllocator(const RemapperPoolAllocator<U>& other) : m_Pool(other.m_Pool)
    {
    }

    T* allocate(size_t count);
    void deallocate(T* block, size_t) { RemapperPoolDeallocate(m_Pool, block); }

    template <typename U> bool operator==(const RemapperPoolAllocator<U>& other) const
    {
        return m_Pool == other.m_Pool;
    }

    MemoryPool* m_Pool;
};

class Remapper
{

public:
    // The pool's block: an ordered-map node of either map (four pointer-sized words of tree links
    // and colour, then the 24-byte entry). The 32-bit original used 32-byte blocks.
    static constexpr int kNodeBlockSize = int(4 * sizeof(void*) + 24);
    static constexpr int kPoolBubbleSize = 16384;

    Remapper();
    ~Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // The instance ID of the identifier, handed out (2 above the last one) when new; 0 for file
    // index -1. For a path ID the preallocated range covers the ID is computed and no entry is made.
    int32_t GetOrCreateInstanceID(const GlobalSerializedIdentifier& identifier);
    // The identifier of an instance ID; false (and {-1, 0}) when it has none.
    bool InstanceIDToIdentifier(int32_t instanceID, GlobalSerializedIdentifier& outIdentifier) const;
    // The ID's mapping, when it has one, is forgotten both ways.
    void Remove(int32_t instanceID);
    // Forgets every mapping of a file; the IDs that had one are appended in identifier order.
    void RemoveFileIndex(int32_t fileIndex, std::vector<int32_t>& outInstanceIDs);
    // Inserts the instance ID of every mapping of the file whose object is live in the registry.
    void CollectLoadedInstanceIDs(int32_t fileIndex, std::set<int32_t>& outInstanceIDs) const;
    bool HasMapping(const GlobalSerializedIdentifier& identifier) const
    {
        return m_IdentifierToInstanceID.find(identifier) != m_IdentifierToInstanceID.end();
    }
    // Whether any object of the file has a mapping.
    bool HasMappingsInFile(int32_t fileIndex) const;

    // A level load's instance IDs as one range: path ID p of the file is first + 2 p. With
    // keepMapped an object of the file that has a mapping keeps its ID instead.
    void SetPreallocatedRange(int32_t first, int32_t last, int32_t fileIndex, bool keepMapped = false);
    void ClearPreallocatedRange();

    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(int32_t id) { m_HighestInstanceID = id; }
    size_t GetMappingCount() const { return m_InstanceIDToIdentifier.size(); }

private:
    using IdentifierToIDMap =
        std::map<GlobalSerializedIdentifier, int32_t, std::less<GlobalSerializedIdentifier>,
                 RemapperPoolAllocator<std::pair<const GlobalSerializedIdentifier, int32_t>>>;
    using IDToIdentifierMap =
        std::map<int32_t, GlobalSerializedIdentifier, std::less<int32_t>,
                 RemapperPoolAllocator<std::pair<const int32_t, GlobalSerializedIdentifier>>>;

    // Made first and destroyed last: both maps hand their nodes back to it.
    MemoryPool* m_Pool;
    IdentifierToIDMap m_IdentifierToInstanceID;
    IDToIdentifierMap m_InstanceIDToIdentifier;
    int32_t m_HighestInstanceID = 0;
    int32_t m_RangeFirst = 0;
    int32_t m_RangeLast = 0;
    int32_t m_RangeFileIndex = -1;
    bool m_RangeKeepsMapped = false;
};

template <typename T> T* RemapperPoolAllocator<T>::allocate(size_t count)
{
    static_assert(sizeof(T) <= size_t(Remapper::kNodeBlockSize), "a map node must fit one pool block");
    (void)count;
    return static_cast<T*>(RemapperPoolAllocate(m_Pool, sizeof(T) * count));
}
