/*
 * Implements two dictionaries, one keyed by string and one by int32, as parallel key and value
 * arrays searched from the front, without hashing. Slots 0 to m_Count - 1 are in use, in order of
 * insertion; a set overwrites a match or appends at m_Count, doubling both arrays when they are
 * full. Each set also raises m_Version, which the value enumerator checks to notice changes made
 * during a walk. The string dictionary's class record is the model from which the int-keyed one is
 * built by hand.
 */
#include "Platform/ManagedRuntime/Dictionary.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <cstring>
#include <string>

namespace Managed
{
namespace
{
// Only A to Z are folded, so 'Q' becomes 'q' while 'É' and 'é' stay different keys.
char16_t DictionaryFoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool DictionaryKeysEqual(int32_t comparison, const char16_t* a, int32_t aLength, const char16_t* b,
                         int32_t bLength)
{
    // Folding maps one code unit to one, so keys of different length cannot match in either mode.
    // The check also keeps the loop and the memcmp inside both strings.
    if (aLength != bLength)
        return false;
    if (comparison == static_cast<int32_t>(DictionaryKeyComparison::OrdinalIgnoreCase))
    {
        for (int32_t i = 0; i < aLength; ++i)
            if (DictionaryFoldAscii(a[i]) != DictionaryFoldAscii(b[i]))
                return false;
        return true;
    }
    // Any comparison value other than OrdinalIgnoreCase ends up here, as an exact match of code
    // units.
    return std::memcmp(a, b, sizeof(char16_t) * static_cast<size_t>(aLength)) == 0;
}

// Returns the first match or -1. DictionarySet searches before it appends, so a key has at most
// one slot.
int IndexOf(const DictionaryObject* dictionary, const char16_t* key, int32_t length)
{
    for (int32_t i = 0; i < dictionary->m_Count; ++i)
    {
        const StringObject* entry = (*dictionary->m_Keys)[i];
        if (DictionaryKeysEqual(dictionary->m_Comparison, entry->Chars(), entry->m_Length, key, length))
            return i;
    }
    return -1;
}

// The key must not be null; callers test it first.
int IndexOf(const DictionaryObject* dictionary, const StringObject* key)
{
    return IndexOf(dictionary, key->Chars(), key->m_Length);
}

// Callers use the key right after their null test, so this must not return.
[[noreturn]] void RaiseNullKey()
{
    RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: key");
}
} // namespace

DictionaryObject* DictionaryNew(DictionaryKeyComparison comparison)
{
    auto* dictionary = static_cast<DictionaryObject*>(ObjectNew(ClassOf<DictionaryObject>()));
    // Fixed before any key goes in. A later change could make two stored keys equal, and the
    // second would then never be found.
    dictionary->m_Comparison = static_cast<int32_t>(comparison);
    // The starting capacity must not be 0, since growth doubles the count and would stay at 0.
    // Both arrays need the same length because only the keys' length is tested when growing.
    dictionary->m_Keys = static_cast<Array<StringObject*>*>(ArrayNew(Corlib().m_String, 4));
    dictionary->m_Values = static_cast<Array<ObjectHeader*>*>(ArrayNew(Corlib().m_Object, 4));
    return dictionary;
}

void DictionarySet(DictionaryObject* dictionary, StringObject* key, ObjectHeader* value)
{
    if (key == nullptr)
        RaiseNullKey();
    // On a match the stored key object stays: when case is ignored, setting "KEY" over "key"
    // replaces the value and keeps "key".
    const int index = IndexOf(dictionary, key);
    if (index >= 0)
    {
        (*dictionary->m_Values)[index] = value;
        // Replacing a value counts as a modification too, so an enumerator already under way will
        // raise on its next MoveNext.
        ++dictionary->m_Version;
        return;
    }
    // The fifth key finds m_Count at 4 and a length of 4, so both arrays move to 8 slots before it
    // is stored in slot 4.
    if (dictionary->m_Count == dictionary->m_Keys->m_Length)
    {
        const int capacity = dictionary->m_Count * 2;
        auto* keys = static_cast<Array<StringObject*>*>(ArrayNew(Corlib().m_String, capacity));
        auto* values = static_cast<Array<ObjectHeader*>*>(ArrayNew(Corlib().m_Object, capacity));
        std::memcpy(keys->Elements(), dictionary->m_Keys->Elements(), sizeof(StringObject*) * static_cast<size_t>(dictionary->m_Count));
        std::memcpy(values->Elements(), dictionary->m_Values->Elements(), sizeof(ObjectHeader*) * static_cast<size_t>(dictionary->m_Count));
        // Swapped in only after both arrays are allocated and filled, so an exception from either
        // allocation leaves the dictionary as it was.
        dictionary->m_Keys = keys;
        dictionary->m_Values = values;
    }
    (*dictionary->m_Keys)[dictionary->m_Count] = key;
    (*dictionary->m_Values)[dictionary->m_Count] = value;
    ++dictionary->m_Count;
    ++dictionary->m_Version;
}

// A miss leaves *value untouched, so callers must set it beforehand if they read it regardless. A
// null dictionary or key is simply a miss.
bool DictionaryTryGetValue(const DictionaryObject* dictionary, const char* key, ObjectHeader** value)
{
    if (dictionary == nullptr || key == nullptr)
        return false;
    // Each lookup by C string allocates a managed string; callers that already hold a StringObject
    // avoid this with the other overload.
    const StringObject* text = StringNew(key);
    const int index = IndexOf(dictionary, text);
    if (index < 0)
        return false;
    *value = (*dictionary->m_Values)[index];
    return true;
}

bool DictionaryTryGetValue(const DictionaryObject* dictionary, const StringObject* key, ObjectHeader** value)
{
    const int index = dictionary != nullptr && key != nullptr ? IndexOf(dictionary, key) : -1;
    if (index < 0)
        return false;
    *value = (*dictionary->m_Values)[index];
    return true;
}

// The key is tested before the dictionary, so a null key raises even when the dictionary is null,
// while a null dictionary with a real key is a miss.
bool DictionaryTryGetValueChecked(const DictionaryObject* dictionary, const StringObject* key, ObjectHeader** value)
{
    if (key == nullptr)
        RaiseNullKey();
    return DictionaryTryGetValue(dictionary, key, value);
}

// Accepts a null dictionary and then enumerates nothing. The version is remembered here and not
// refreshed afterwards.
DictionaryValueEnumerator* DictionaryValueEnumerator::New(DictionaryObject* dictionary)
{
    auto* e = static_cast<DictionaryValueEnumerator*>(ObjectNew(ClassOf<DictionaryValueEnumerator>()));
    e->m_Dictionary = dictionary;
    e->m_Index = -1;
    e->m_Version = dictionary != nullptr ? dictionary->m_Version : 0;
    return e;
}

bool DictionaryValueEnumerator::MoveNext()
{
    if (m_Dictionary == nullptr)
        return false;
    // Tested before the position, so a change raises even when the walk has already reached the
    // end.
    if (m_Version != m_Dictionary->m_Version)
        RaiseFromName("System", "InvalidOperationException",
                      "Collection was modified; enumeration operation may not execute.");
    // The index runs from -1 (before the first) to m_Count (past the last) and stops there. With
    // three entries it goes 0, 1, 2, 3, and further calls stay at 3 and return false.
    if (m_Index < m_Dictionary->m_Count)
        ++m_Index;
    return m_Index < m_Dictionary->m_Count;
}

ObjectHeader* DictionaryValueEnumerator::get_Current()
{
    // Before the first MoveNext and after the end this gives null instead of raising.
    if (m_Dictionary == nullptr || m_Index < 0 || m_Index >= m_Dictionary->m_Count)
        return nullptr;
    return (*m_Dictionary->m_Values)[m_Index];
}

void DictionaryValueEnumerator::Reset()
{
    // m_Version keeps its old value, so an enumerator outdated by a change still raises after a
    // Reset.
    m_Index = -1;
}

void DictionaryValueEnumerator::RegisterManagedClass()
{
    ClassBuilder<DictionaryValueEnumerator> builder("mscorlib.dll", "System.Collections.Generic",
                                                    "Dictionary`2/ValueCollection/Enumerator", nullptr,
                                                    kTypeAttrPublic | kTypeAttrSealed);
    // The interface is put on the record directly, past the builder, hence the explicit
    // ClassGraphChanged.
    builder.Record()->m_Interfaces.push_back(Corlib().m_IEnumerator);
    Detail::ClassGraphChanged();
    builder.Field("_dictionary", &DictionaryValueEnumerator::m_Dictionary, kFieldPrivate)
        .Field("_index", &DictionaryValueEnumerator::m_Index, kFieldPrivate)
        .Field("_version", &DictionaryValueEnumerator::m_Version, kFieldPrivate)
        .Method<&DictionaryValueEnumerator::MoveNext>("MoveNext")
        .Method<&DictionaryValueEnumerator::get_Current>("get_Current")
        .Method<&DictionaryValueEnumerator::Reset>("Reset")
        .Done();
}

// Returns the same record on each call after the first, so all int-keyed dictionaries share one
// class identity.
ClassRecord* IntDictionaryClass()
{
    // Built like the runtime's closed lists: the definition's name and interfaces, this layout.
    static ClassRecord* s_Class = nullptr;
    if (s_Class != nullptr)
        return s_Class;
    ClassRecord* def = ClassOf<DictionaryObject>();
    auto* c = new ClassRecord{};
    c->m_Name = def->m_Name;
    c->m_Namespace = def->m_Namespace;
    c->m_Image = def->m_Image;
    c->m_Parent = Corlib().m_Object;
    c->m_Flags = def->m_Flags;
    c->m_Kind = ClassKind::Class;
    c->m_HasReferences = true;
    c->m_InstanceSize = sizeof(IntDictionaryObject);
    // A variable of this class holds a reference, so its value size is that of a reference, not of
    // the instance.
    c->m_ValueSize = kReferenceSize;
    c->m_Type = {c, kTypeGenericInstance, false};
    c->m_ByRefType = {c, kTypeGenericInstance, true};
    // The name and namespace are the definition's, so these arguments are what tells this class
    // from the string-keyed one.
    c->m_GenericArguments = {Corlib().m_Int32, Corlib().m_Object};
    // Copied at this moment: an interface added to the definition later does not reach this
    // record.
    c->m_Interfaces = def->m_Interfaces;
    // The offsets come from the C++ struct, so access through the field records and the C++ code
    // here touch the same memory.
    Detail::AddField(c, "_keys", &ArrayClassOf(Corlib().m_Int32)->m_Type,
                     Detail::MemberOffset<IntDictionaryObject>(&IntDictionaryObject::m_Keys), kFieldPrivate, nullptr,
                     {}, {});
    Detail::AddField(c, "_values", &ArrayClassOf(Corlib().m_Object)->m_Type,
                     Detail::MemberOffset<IntDictionaryObject>(&IntDictionaryObject::m_Values), kFieldPrivate,
                     nullptr, {}, {});
    Detail::AddField(c, "_count", &Corlib().m_Int32->m_Type,
                     Detail::MemberOffset<IntDictionaryObject>(&IntDictionaryObject::m_Count), kFieldPrivate,
                     nullptr, {}, {});
    Detail::AddField(c, "_version", &Corlib().m_Int32->m_Type,
                     Detail::MemberOffset<IntDictionaryObject>(&IntDictionaryObject::m_Version), kFieldPrivate,
                     nullptr, {}, {});
    Detail::ClassEnd(c, nullptr);
    // Stored only after ClassEnd, so the early return above never hands out a half-built record.
    s_Class = c;
    return c;
}

void IntDictionaryObject::RegisterManagedClass()
{
    // Points the slot at the shared record, so ClassOf and IntDictionaryNew agree on the class.
    ManagedClassSlot<IntDictionaryObject>::s_Record = IntDictionaryClass();
}

IntDictionaryObject* IntDictionaryNew()
{
    auto* dictionary = static_cast<IntDictionaryObject*>(ObjectNew(IntDictionaryClass()));
    // The same rule as in DictionaryNew: equal lengths, and not zero, for the doubling to work.
    dictionary->m_Keys = static_cast<Array<int32_t>*>(ArrayNew(Corlib().m_Int32, 4));
    dictionary->m_Values = static_cast<Array<ObjectHeader*>*>(ArrayNew(Corlib().m_Object, 4));
    return dictionary;
}

namespace
{
// The result is a slot, not a key: -1 means not found, although -1 is also a valid key to look up.
int IntDictionaryIndexOf(const IntDictionaryObject* dictionary, int32_t key)
{
    for (int32_t i = 0; i < dictionary->m_Count; ++i)
        if ((*dictionary->m_Keys)[i] == key)
            return i;
    return -1;
}
} // namespace

// Follows DictionarySet step by step, without a null test because the key is a plain integer.
void IntDictionarySet(IntDictionaryObject* dictionary, int32_t key, ObjectHeader* value)
{
    const int index = IntDictionaryIndexOf(dictionary, key);
    if (index >= 0)
    {
        (*dictionary->m_Values)[index] = value;
        ++dictionary->m_Version;
        return;
    }
    if (dictionary->m_Count == dictionary->m_Keys->m_Length)
    {
        const int capacity = dictionary->m_Count * 2;
        auto* keys = static_cast<Array<int32_t>*>(ArrayNew(Corlib().m_Int32, capacity));
        auto* values = static_cast<Array<ObjectHeader*>*>(ArrayNew(Corlib().m_Object, capacity));
        std::memcpy(keys->Elements(), dictionary->m_Keys->Elements(), sizeof(int32_t) * static_cast<size_t>(dictionary->m_Count));
        std::memcpy(values->Elements(), dictionary->m_Values->Elements(), sizeof(ObjectHeader*) * static_cast<size_t>(dictionary->m_Count));
        // Both arrays are replaced together so that their lengths stay equal.
        dictionary->m_Keys = keys;
        dictionary->m_Values = values;
    }
    (*dictionary->m_Keys)[dictionary->m_Count] = key;
    (*dictionary->m_Values)[dictionary->m_Count] = value;
    ++dictionary->m_Count;
    ++dictionary->m_Version;
}

// On a miss, including a null dictionary, *value is left as it was.
bool IntDictionaryTryGetValue(const IntDictionaryObject* dictionary, int32_t key, ObjectHeader** value)
{
    const int index = dictionary != nullptr ? IntDictionaryIndexOf(dictionary, key) : -1;
    if (index < 0)
        return false;
    *value = (*dictionary->m_Values)[index];
    return true;
}

// IntDictionaryClass copies this record's name, flags and interfaces, so a change to them here
// carries over to the int-keyed class; the fields are listed separately there.
void DictionaryObject::RegisterManagedClass()
{
    ClassBuilder<DictionaryObject> builder("mscorlib.dll", "System.Collections.Generic", "Dictionary`2", nullptr,
                                           kTypeAttrPublic | kTypeAttrSerializable);
    // The record carries the definition's name but is already closed over String and Object,
    // matching the key and value arrays of the C++ layout.
    builder.Record()->m_GenericArguments = {Corlib().m_String, Corlib().m_Object};
    builder.Record()->m_Interfaces.push_back(Corlib().m_IDictionary);
    Detail::ClassGraphChanged();
    builder.Field("_keys", &DictionaryObject::m_Keys, kFieldPrivate)
        .Field("_values", &DictionaryObject::m_Values, kFieldPrivate)
        .Field("_count", &DictionaryObject::m_Count, kFieldPrivate)
        .Field("_version", &DictionaryObject::m_Version, kFieldPrivate)
        .Field("_comparison", &DictionaryObject::m_Comparison, kFieldPrivate)
        .Done();
}
} // namespace Managed
