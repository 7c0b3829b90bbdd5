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
#include <unordered_map>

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
        if (m_Dictionary.find(item) != m_Dictionary.end())
            return;
        m_List.push_back(item);
        m_Dictionary.emplace(item, static_cast<int32_t>(m_List.size()) - 1);
    }

    bool Remove(T* item)
    {
        auto found = m_Dictionary.find(item);
        if (found == m_Dictionary.end())
            return false;
        RemoveAt(found->second);
        return true;
    }

    void RemoveAt(int32_t index)
    {
        CheckIndex(index);
        T* item = m_List[static_cast<size_t>(index)];
        EraseKeyOf(item, index);
        const int32_t last = get_Count() - 1;
        if (index != last)
        {
            T* moved = m_List[static_cast<size_t>(last)];
            m_List[static_cast<size_t>(index)] = moved;
            m_Dictionary[moved] = index;
        }
        m_List.pop_back();
    }

    bool Contains(T* item) const { return m_Dictionary.find(item) != m_Dictionary.end(); }

    int32_t IndexOf(T* item) const
    {
        auto found = m_Dictionary.find(item);
        return found != m_Dictionary.end() ? found->second : -1;
    }

    void Clear()
    {
        m_List.clear();
        m_Dictionary.clear();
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
        m_Dictionary.erase(m_List[static_cast<size_t>(index)]);
        m_List[static_cast<size_t>(index)] = value;
        m_Dictionary[value] = index;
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
        for (size_t i = 0; i < m_List.size(); ++i)
            m_Dictionary[m_List[i]] = static_cast<int32_t>(i);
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
    // An element whose hash changed while stored (a destroyed engine object may answer another
    // hash) is still found by its index.
    void EraseKeyOf(T* item, int32_t index)
    {
        if (m_Dictionary.erase(item) != 0)
            return;
        for (auto it = m_Dictionary.begin(); it != m_Dictionary.end(); ++it)
            if (it->second == index)
            {
                m_Dictionary.erase(it);
                return;
            }
    }

    void CheckIndex(int32_t index) const
    {
        if (index < 0 || index >= get_Count())
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentOutOfRangeException, nullptr));
    }

    TracedVector<T*> m_List;
    struct ManagedHash
    {
        size_t operator()(T* item) const
        {
            return item != nullptr
                       ? static_cast<size_t>(static_cast<uint32_t>(ManagedHashCode(item)))
                       : 0u;
        }
    };
    struct ManagedEqual
    {
        bool operator()(T* a, T* b) const { return Managed::ObjectStaticEquals(a, b); }
    };
    // Keys are the list's own references, which the traced list keeps alive: the index map needs no
    // scanning and takes the plain allocator.
    std::unordered_map<T*, int32_t, ManagedHash, ManagedEqual> m_Dictionary;
};
} // namespace Collections
} // namespace UI
} // namespace OrvexEngine
