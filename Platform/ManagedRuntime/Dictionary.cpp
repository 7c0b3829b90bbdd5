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
int IndexOf(const DictionaryObject* dictionary, const std::string& key)
{
    for (int32_t i = 0; i < dictionary->m_Count; ++i)
        if (StringToUTF8((*dictionary->m_Keys)[i]) == key)
            return i;
    return -1;
}
} // namespace

DictionaryObject* DictionaryNew()
{
    auto* dictionary = static_cast<DictionaryObject*>(ObjectNew(ClassOf<DictionaryObject>()));
    dictionary->m_Keys = static_cast<Array<StringObject*>*>(ArrayNew(Corlib().m_String, 4));
    dictionary->m_Values = static_cast<Array<ObjectHeader*>*>(ArrayNew(Corlib().m_Object, 4));
    return dictionary;
}

void DictionarySet(DictionaryObject* dictionary, StringObject* key, ObjectHeader* value)
{
    if (key == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: key");
    const int index = IndexOf(dictionary, StringToUTF8(key));
    if (index >= 0)
    {
        (*dictionary->m_Values)[index] = value;
        ++dictionary->m_Version;
        return;
    }
    if (dictionary->m_Count == dictionary->m_Keys->m_Length)
    {
        const int capacity = dictionary->m_Count * 2;
        auto* keys = static_cast<Array<StringObject*>*>(ArrayNew(Corlib().m_String, capacity));
        auto* values = static_cast<Array<ObjectHeader*>*>(ArrayNew(Corlib().m_Object, capacity));
        std::memcpy(keys->Elements(), dictionary->m_Keys->Elements(), sizeof(StringObject*) * static_cast<size_t>(dictionary->m_Count));
        std::memcpy(values->Elements(), dictionary->m_Values->Elements(), sizeof(ObjectHeader*) * static_cast<size_t>(dictionary->m_Count));
        dictionary->m_Keys = keys;
        dictionary->m_Values = values;
    }
    (*dictionary->m_Keys)[dictionary->m_Count] = key;
    (*dictionary->m_Values)[dictionary->m_Count] = value;
    ++dictionary->m_Count;
    ++dictionary->m_Version;
}

bool DictionaryTryGetValue(const DictionaryObject* dictionary, const char* key, ObjectHeader** value)
{
    const int index = dictionary != nullptr && key != nullptr ? IndexOf(dictionary, key) : -1;
    if (index < 0)
        return false;
    *value = (*dictionary->m_Values)[index];
    return true;
}

bool DictionaryTryGetValue(const DictionaryObject* dictionary, const StringObject* key, ObjectHeader** value)
{
    return key != nullptr && DictionaryTryGetValue(dictionary, StringToUTF8(key).c_str(), value);
}

void DictionaryObject::RegisterManagedClass()
{
    ClassBuilder<DictionaryObject> builder("mscorlib.dll", "System.Collections.Generic", "Dictionary`2", nullptr,
                                           kTypeAttrPublic | kTypeAttrSerializable);
    builder.Record()->m_GenericArguments = {Corlib().m_String, Corlib().m_Object};
    builder.Record()->m_Interfaces.push_back(Corlib().m_IDictionary);
    builder.Field("_keys", &DictionaryObject::m_Keys, kFieldPrivate)
        .Field("_values", &DictionaryObject::m_Values, kFieldPrivate)
        .Field("_count", &DictionaryObject::m_Count, kFieldPrivate)
        .Field("_version", &DictionaryObject::m_Version, kFieldPrivate)
        .Done();
}
} // namespace Managed
