#pragma once
// The GI runtime's keyed containers: 16-byte keys (kit GUIDs and data hashes) ordered as two
// unsigned little-endian 64-bit halves, first half first; sorted sets that carry a hash of their
// keys, so "did anything change" is one comparison; ordered maps by key. Main thread only.

#include "Platform/GIKit/GIKit.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Hash128.h"

#include <algorithm>
#include <cstring>
#include <map>

// Key order of two 16-byte keys.
inline bool GIKeyLess(const void* a, const void* b)
{
    uint64_t x[2], y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    return x[0] != y[0] ? x[0] < y[0] : x[1] < y[1];
}

inline bool GIKeyEqual(const void* a, const void* b)
{
    return std::memcmp(a, b, 16) == 0;
}

struct GIKeyCompare
{
    template <typename K> bool operator()(const K& a, const K& b) const
    {
        static_assert(sizeof(K) == 16);
        return GIKeyLess(&a, &b);
    }
};

// An ordered map from a 16-byte key.
template <typename K, typename V> using GIGuidMap = std::map<K, V, GIKeyCompare>;

// Entries that start with their 16-byte key (trivially copyable records).
template <typename T> class GISortedSet
{
public:
    explicit GISortedSet(MemLabelIdentifier label = kMemGI) : m_Entries(label) {}

    void Append(const T& entry)
    {
        m_Entries.push_back(entry);
        m_Unsorted = true;
        m_HashStale = true;
    }

    // Sorts by key and keeps the first of each run of equal keys.
    void Normalize()
    {
        if (!m_Unsorted)
            return;
        std::sort(m_Entries.begin(), m_Entries.end(),
                  [](const T& a, const T& b) { return GIKeyLess(&a, &b); });
        size_t kept = 0;
        for (size_t i = 0; i < m_Entries.size(); ++i)
        {
            if (kept > 0 && GIKeyEqual(&m_Entries[kept - 1], &m_Entries[i]))
                continue;
            if (kept != i)
                m_Entries[kept] = m_Entries[i];
            ++kept;
        }
        m_Entries.resize_uninitialized(kept);
        m_Unsorted = false;
    }

    // The entry with the key, or end().
    template <typename K> T* Find(const K& key)
    {
        static_assert(sizeof(K) == 16);
        Normalize();
        T* first = m_Entries.begin();
        size_t count = m_Entries.size();
        while (count > 0)
        {
            const size_t half = count / 2;
            if (GIKeyLess(first + half, &key))
            {
                first += half + 1;
                count -= half + 1;
            }
            else
            {
                count = half;
            }
        }
        return first != m_Entries.end() && GIKeyEqual(first, &key) ? first : m_Entries.end();
    }

    // The last entry takes the erased one's place: the set is unsorted afterwards.
    template <typename K> bool Erase(const K& key)
    {
        T* found = Find(key);
        if (found == m_Entries.end())
            return false;
        *found = m_Entries.back();
        m_Entries.pop_back();
        m_Unsorted = true;
        m_HashStale = true;
        return true;
    }

    Hash128 GetHash()
    {
        if (!m_HashStale)
            return m_Hash;
        Normalize();
        Hash128 hash;
        for (const T& entry : m_Entries)
            HashBytesInto(&entry, 16, hash);
        m_Hash = hash;
        m_HashStale = false;
        return m_Hash;
    }

    bool operator==(GISortedSet& other) { return GetHash() == other.GetHash(); }

    void Clear()
    {
        m_Entries.clear();
        m_Unsorted = true;
        m_HashStale = true;
    }

    // Merge walk of two normalised sets: wanted entries missing from live go to `add`, live entries
    // missing from wanted to `remove`; the answer is the number listed (0 at once when equal).
    template <typename TAdd, typename TRemove>
    static int Diff(GISortedSet& live, GISortedSet<TAdd>& wanted, dynamic_array<TAdd>& add, dynamic_array<TRemove>& remove)
    {
        if (live.GetHash() == wanted.GetHash())
            return 0;
        live.Normalize();
        wanted.Normalize();
        const T* l = live.begin();
        const TAdd* w = wanted.begin();
        while (l != live.end() && w != wanted.end())
        {
            if (GIKeyEqual(l, w))
            {
                ++l;
                ++w;
            }
            else if (GIKeyLess(w, l))
            {
                add.push_back(*w++);
            }
            else
            {
                remove.push_back(ToRemoved<TRemove>(*l++));
            }
        }
        for (; w != wanted.end(); ++w)
            add.push_back(*w);
        for (; l != live.end(); ++l)
            remove.push_back(ToRemoved<TRemove>(*l));
        return int(add.size() + remove.size());
    }

    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    T* begin() { return m_Entries.begin(); }
    T* end() { return m_Entries.end(); }
    const T* begin() const { return m_Entries.begin(); }
    const T* end() const { return m_Entries.end(); }
    T& operator[](size_t i) { return m_Entries[i]; }
    bool IsUnsorted() const { return m_Unsorted; }

private:
    template <typename R> static R ToRemoved(const T& entry)
    {
        if constexpr (std::is_same_v<R, T>)
            return entry;
        else
        {
            static_assert(sizeof(R) <= sizeof(T));
            R removed;
            std::memcpy(static_cast<void*>(&removed), &entry, sizeof(R));
            return removed;
        }
    }

    dynamic_array<T> m_Entries;
    bool m_Unsorted = false;
    Hash128 m_Hash;
    bool m_HashStale = false;
};

// A sorted vector of GUIDs without duplicates (the albedo request lists).
class GIGuidRequestList
{
public:
    GIGuidRequestList() : m_Guids(kMemGI) {}
    // False when the GUID was already listed.
    bool Insert(Geo::GeoGuid guid)
    {
        Geo::GeoGuid* at = std::lower_bound(m_Guids.begin(), m_Guids.end(), guid);
        if (at != m_Guids.end() && *at == guid)
            return false;
        const size_t index = size_t(at - m_Guids.begin());
        m_Guids.push_back(guid);
        std::move_backward(m_Guids.begin() + index, m_Guids.end() - 1, m_Guids.end());
        m_Guids[index] = guid;
        return true;
    }
    bool Contains(Geo::GeoGuid guid) const { return std::binary_search(m_Guids.begin(), m_Guids.end(), guid); }
    void Clear() { m_Guids.clear(); }
    size_t size() const { return m_Guids.size(); }
    const Geo::GeoGuid* begin() const { return m_Guids.begin(); }
    const Geo::GeoGuid* end() const { return m_Guids.end(); }

private:
    dynamic_array<Geo::GeoGuid, 16> m_Guids;
};

// Sends a command record to the kit's worker: through its command stream when the worker runs on
// its own thread, else executed at once on the calling thread.
template <typename TCommand> void SendGICommand(Enlighten::MultithreadCpuWorker& worker, const TCommand& command)
{
    if (worker.IsCommandThreadEnabled())
    {
        Enlighten::CommandStream& stream = worker.GetCommandStream();
        void* slot = stream.Reserve(sizeof(TCommand));
        new (slot) TCommand(command);
        stream.Commit(slot);
        stream.Signal();
    }
    else
    {
        TCommand copy(command);
        copy.Execute(&worker);
    }
}
