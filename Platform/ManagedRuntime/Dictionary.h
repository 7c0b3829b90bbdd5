#pragma once
// System.Collections.Generic.Dictionary`2 in its least form: the instantiation the game's
// database sync and the GUI skins' style caches pass around, string keys to object values, in
// insertion order (nothing is removed; a replaced value keeps its slot and its first key).
// Keys compare ordinally, or ordinally ignoring case (ASCII letters folded) for a dictionary made
// with that comparer. Lookups are linear: the dictionaries hold a few dozen entries at most.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
enum class DictionaryKeyComparison : int32_t
{
    Ordinal = 0,
    OrdinalIgnoreCase = 1,
};

struct DictionaryObject : ObjectHeader
{
    Array<StringObject*>* m_Keys;
    Array<ObjectHeader*>* m_Values;
    int32_t m_Count;
    int32_t m_Version;
    int32_t m_Comparison; // a DictionaryKeyComparison

    static void RegisterManagedClass();
};

// Enumerates a dictionary's values in entry order; raises System.InvalidOperationException when
// the dictionary changed since the enumerator was made.
struct DictionaryValueEnumerator : ObjectHeader
{
    DictionaryObject* m_Dictionary;
    int32_t m_Index; // -1 before the first MoveNext
    int32_t m_Version;

    static DictionaryValueEnumerator* New(DictionaryObject* dictionary);
    bool MoveNext();
    ObjectHeader* get_Current();
    void Reset();

    static void RegisterManagedClass();
};

// Dictionary`2 of Int32 keys to object values (the GUI layout caches): the same insertion-order
// entries, nothing removed.
struct IntDictionaryObject : ObjectHeader
{
    Array<int32_t>* m_Keys;
    Array<ObjectHeader*>* m_Values;
    int32_t m_Count;
    int32_t m_Version;

    static void RegisterManagedClass();
};
// The closed class, made on first use.
ClassRecord* IntDictionaryClass();
IntDictionaryObject* IntDictionaryNew();
void IntDictionarySet(IntDictionaryObject* dictionary, int32_t key, ObjectHeader* value);
bool IntDictionaryTryGetValue(const IntDictionaryObject* dictionary, int32_t key, ObjectHeader** value);

DictionaryObject* DictionaryNew(DictionaryKeyComparison comparison = DictionaryKeyComparison::Ordinal);
// Adds or replaces the entry; a null key raises System.ArgumentNullException.
void DictionarySet(DictionaryObject* dictionary, StringObject* key, ObjectHeader* value);
// True with the value when the key is there (compared by characters).
bool DictionaryTryGetValue(const DictionaryObject* dictionary, const StringObject* key, ObjectHeader** value);
bool DictionaryTryGetValue(const DictionaryObject* dictionary, const char* key, ObjectHeader** value);
// As above, but a null key raises System.ArgumentNullException, as the class library's does.
bool DictionaryTryGetValueChecked(const DictionaryObject* dictionary, const StringObject* key, ObjectHeader** value);
} // namespace Managed
