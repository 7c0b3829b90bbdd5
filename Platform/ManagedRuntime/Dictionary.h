#pragma once
// System.Collections.Generic.Dictionary`2 in its least form: the one instantiation the game's
// database sync passes around, string keys to object values, in insertion order (nothing is
// removed). Lookups are linear: the dictionaries hold a handful of entries.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject : ObjectHeader
{
    Array<StringObject*>* m_Keys;
    Array<ObjectHeader*>* m_Values;
    int32_t m_Count;
    int32_t m_Version;

    static void RegisterManagedClass();
};

DictionaryObject* DictionaryNew();
// Adds or replaces the entry; a null key raises System.ArgumentNullException.
void DictionarySet(DictionaryObject* dictionary, StringObject* key, ObjectHeader* value);
// True with the value when the key is there (compared by characters).
bool DictionaryTryGetValue(const DictionaryObject* dictionary, const StringObject* key, ObjectHeader** value);
bool DictionaryTryGetValue(const DictionaryObject* dictionary, const char* key, ObjectHeader** value);
} // namespace Managed
