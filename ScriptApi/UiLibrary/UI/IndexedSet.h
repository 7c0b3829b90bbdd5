#pragma once
// OrvexEngine.UI.Collections.IndexedSet<T>: a list without duplicates with constant-time Add (its
// duplicate check included), Contains and Remove. Removal moves the last element into the freed
// place, so the order is not kept. Elements are managed references compared by their own Equals
// and GetHashCode (identity unless the class overrides them; a boxed request value compares by what
// it refers to), so the hash of a stored element must not change while it is stored. Callers iterate by index
// and Count: enumeration and Insert raise, as the set keeps no order an insertion could honour. Main thread
// only.

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/TracedContainers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace OrvexEngine
{
namespace UI
{
namespace Collections
{
template <typename T> class IndexedSet
{
public:
    void Add(T* item)
    {
        const uint32_t hash = HashOf(item);
        if (m_Index.Find(m_List, item, hash) != nullptr)
            return;
        m_List.push_back(item);
        m_Index.Insert(hash, static_cast<int32_t>(m_List.size()) - 1);
    }

    bool Remove(T* item)
    {
        if (m_Index.Empty())
            return false;
        const uint32_t hash = HashOf(item);
        const Entry* found = m_Index.Find(m_List, item, hash);
        if (found == nullptr)
            return false;
        const int32_t index = found->index;
        CheckIndex(index);
        // Found by the item's present hash: that entry goes, without a second lookup.
        m_Index.Erase(found);
        MoveLastInto(index);
        return true;
    }

    void RemoveAt(int32_t index)
    {
        CheckIndex(index);
        T* item = m_List[static_cast<size_t>(index)];
        EraseKeyOf(item, index);
        MoveLastInto(index);
    }

    bool Contains(T* item) const
    {
        return !m_Index.Empty() && m_Index.Find(m_List, item, HashOf(item)) != nullptr;
    }

    int32_t IndexOf(T* item) const
    {
        if (m_Index.Empty())
            return -1;
        const Entry* found = m_Index.Find(m_List, item, HashOf(item));
        return found != nullptr ? found->index : -1;
    }

    void Clear()
    {
        m_List.clear();
        m_Index.Clear();
    }

    int32_t get_Count() const { return static_cast<int32_t>(m_List.size()); }
    bool get_IsReadOnly() const { return false; }

    T* get_Item(int32_t index) const
    {
        CheckIndex(index);
        return m_List[static_cast<size_t>(index)];
    }

    void set_Item(int32_t index, T* value)
    {
        CheckIndex(index);
        T* old = m_List[static_cast<size_t>(index)];
        if (const Entry* stored = m_Index.Find(m_List, old, HashOf(old)))
            m_Index.Erase(stored);
        m_List[static_cast<size_t>(index)] = value;
        SetIndex(value, index);
    }

    void CopyTo(T** array, int32_t arrayIndex) const
    {
        std::copy(m_List.begin(), m_List.end(), array + arrayIndex);
    }

    // Removes every element the predicate holds for; the element moved into a freed place is
    // tested next.
    template <typename Predicate> void RemoveAll(Predicate match)
    {
        int32_t i = 0;
        while (i < get_Count())
        {
            T* item = m_List[static_cast<size_t>(i)];
            if (match(item))
                RemoveAt(i);
            else
                ++i;
        }
    }

    // `comparison` returns negative, zero or positive, as a list sort's comparison does; elements
    // that compare equal keep their order, so a pass over the sorted set is deterministic.
    template <typename Comparison> void Sort(Comparison comparison)
    {
        std::stable_sort(m_List.begin(), m_List.end(), [&](T* a, T* b) { return comparison(a, b) < 0; });
        // The entries name their keys by place, which the sort changed: the map is made again.
        m_Index.Clear();
        for (size_t i = 0; i < m_List.size(); ++i)
            SetIndex(m_List[i], static_cast<int32_t>(i));
    }

    [[noreturn]] void Insert(int32_t, T*)
    {
        Managed::Raise(Managed::ExceptionNew(
            Managed::Corlib().m_NotSupportedException,
            "Random Insertion is semantically invalid, since this structure does not guarantee ordering."));
    }

    [[noreturn]] void GetEnumerator() const
    {
        Managed::RaiseFromName("System", "NotImplementedException", nullptr);
    }

private:
    struct Entry
    {
        int32_t index; // of the key in the list; -1: an empty slot
        uint32_t hash; // the key's managed hash when stored
    };

    // The element-to-index map: open addressing with linear probing over entries that keep their
    // key's place in the list and its hash, so a lookup compares hashes before it asks the managed Equals, growing never
    // asks for a hash again, and a removal shifts the following entries back (no tombstones).
    class IndexTable
    {
    public:
        bool Empty() const { return m_Count == 0; }

        const Entry* Find(const TracedVector<T*>& list, T* key, uint32_t hash) const
        {
            if (m_Count == 0)
                return nullptr;
            for (size_t slot = Home(hash);; slot = (slot + 1) & m_Mask)
            {
                const Entry& e = m_Slots[slot];
                if (e.index < 0)
                    return nullptr;
                if (e.hash != hash)
                    continue;
                T* stored = list[static_cast<size_t>(e.index)];
                if (stored == key || Managed::ObjectStaticEquals(key, stored))
                    return &e;
            }
        }

        // The key at `index` is not stored yet.
        void Insert(uint32_t hash, int32_t index)
        {
            if ((m_Count + 1) * 4 > m_Slots.size() * 3)
                Grow();
            size_t slot = Home(hash);
            while (m_Slots[slot].index >= 0)
                slot = (slot + 1) & m_Mask;
            m_Slots[slot] = Entry{index, hash};
            ++m_Count;
        }

        void Erase(const Entry* entry)
        {
            size_t hole = static_cast<size_t>(entry - m_Slots.data());
            for (size_t next = (hole + 1) & m_Mask; m_Slots[next].index >= 0; next = (next + 1) & m_Mask)
            {
                // An entry may fill the hole when the hole lies between its home and its place.
                const size_t home = Home(m_Slots[next].hash);
                if (((next - home) & m_Mask) >= ((next - hole) & m_Mask))
                {
                    m_Slots[hole] = m_Slots[next];
                    hole = next;
                }
            }
            m_Slots[hole] = Entry{-1, 0};
            --m_Count;
        }

        // The entry holding `index` (null when none does).
        const Entry* FindIndex(int32_t index) const
        {
            for (const Entry& e : m_Slots)
                if (e.index == index)
                    return &e;
            return nullptr;
        }

        void Clear()
        {
            m_Slots.clear();
            m_Mask = 0;
            m_Count = 0;
        }

    private:
        size_t Home(uint32_t hash) const { return static_cast<size_t>(hash * 0x9E3779B9u) & m_Mask; }

        void Grow()
        {
            std::vector<Entry> old;
            old.swap(m_Slots);
            const size_t capacity = old.empty() ? 16 : old.size() * 2;
            m_Slots.assign(capacity, Entry{-1, 0});
            m_Mask = capacity - 1;
            for (const Entry& e : old)
                if (e.index >= 0)
                {
                    size_t slot = Home(e.hash);
                    while (m_Slots[slot].index >= 0)
                        slot = (slot + 1) & m_Mask;
                    m_Slots[slot] = e;
                }
        }

        std::vector<Entry> m_Slots;
        size_t m_Mask = 0;
        size_t m_Count = 0;
    };

    static uint32_t HashOf(T* item)
    {
        return item != nullptr ? static_cast<uint32_t>(ManagedHashCode(item)) : 0u;
    }

    // The index map's entry of `item` set to `index` (added when it has none).
    void SetIndex(T* item, int32_t index)
    {
        const uint32_t hash = HashOf(item);
        if (const Entry* stored = m_Index.Find(m_List, item, hash))
            const_cast<Entry*>(stored)->index = index;
        else
            m_Index.Insert(hash, index);
    }

    // The element at `index` has left the map: the last element takes its place.
    void MoveLastInto(int32_t index)
    {
        const int32_t last = get_Count() - 1;
        if (index != last)
        {
            T* moved = m_List[static_cast<size_t>(last)];
            m_List[static_cast<size_t>(index)] = moved;
            SetIndex(moved, index);
        }
        m_List.pop_back();
    }

    // An element whose hash changed while stored (a destroyed engine object may answer another
    // hash) is still found by its index.
    void EraseKeyOf(T* item, int32_t index)
    {
        const Entry* stored = m_Index.Find(m_List, item, HashOf(item));
        if (stored == nullptr)
            stored = m_Index.FindIndex(index);
        if (stored != nullptr)
            m_Index.Erase(stored);
    }

    void CheckIndex(int32_t index) const
    {
        if (index < 0 || index >= get_Count())
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentOutOfRangeException, nullptr));
    }

    TracedVector<T*> m_List;
    // Keys are the list's own references, which the traced list keeps alive: the index map needs no
    // scanning and takes the plain allocator.
    IndexTable m_Index;
};
} // namespace Collections
} // namespace UI
} // namespace OrvexEngine
