/*
 * Shared helpers that report bad input as managed exceptions: typed reads from JSON records,
 * virtual calls, checked casts and string conversions. The required readers first go through
 * RequiredField, which rejects a missing value, and then check the type before they convert. That
 * order matters because JSONObject's own conversions answer a wrong type with 0 or "" instead of
 * an error. FindItemOrNull works the other way round and turns one kind of exception into null.
 */
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"

#include "Game/VirtualGoods/JSONObject.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

#include <cassert>
#include <cstring>

namespace KestroKit::Internal
{
namespace
{
// Does not return, so callers can use the value right after their check without an else branch.
[[noreturn]] void RaiseMissing(const char* key)
{
    const std::string message = std::string("The record has no \"") + key + "\".";
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, message.c_str()));
}

// The wanted type is set into the sentence as it is, so it carries its own article: "an array"
// gives: The record's "x" is not an array.
[[noreturn]] void RaiseWrongType(const char* key, const char* wanted)
{
    const std::string message = std::string("The record's \"") + key + "\" is not " + wanted + ".";
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidCastException, message.c_str()));
}
} // namespace

// Looks through the class's own methods and not those of its bases, and compares names only, so
// the first of several overloads is returned. The caller must name a method that exists: with
// asserts compiled out, the result for an unknown name is null.
const Managed::MethodRecord* DeclaredMethod(const Managed::ClassRecord* klass, const char* name)
{
    for (const Managed::MethodRecord* method : klass->m_Methods)
        if (std::strcmp(method->m_Name, name) == 0)
            return method;
    assert(false && "no such declared method");
    return nullptr;
}

Managed::ObjectHeader* CallVirtual(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration,
                                   void** args)
{
    // This check has to come first, since the next step reads the object's runtime class.
    if (self == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
    const Managed::MethodRecord* method = Managed::ClassResolveVirtual(Managed::ObjectGetClass(self), declaration);
    // The message takes the form Class.Method, with the runtime class of the object and not the
    // class that declares the slot.
    if (method == nullptr || method->m_Invoker == nullptr)
    {
        const std::string message = std::string(Managed::ObjectGetClass(self)->m_Name) + "." + declaration->m_Name;
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_MissingMethodException, message.c_str()));
    }
    return method->m_Invoker(*method, self, args);
}

std::string ToUTF8(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// The cast to KestroEntity is unchecked, so the caller must pass an entity of the catalogue.
std::string ItemIdOf(Managed::ObjectHeader* entity)
{
    if (entity == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
    return static_cast<KestroEntity*>(entity)->ID();
}

Managed::StringObject* NewString(const std::string& text)
{
    // The length counts UTF-8 bytes, not characters.
    return Managed::StringNewLength(text.data(), static_cast<int>(text.size()));
}

// GetField answers with null for an absent key, for an explicit JSON null and for a record that is
// no object, so all three raise the same exception. The result refers into the record and must not
// outlive it or a change to it.
const JSONObject& RequiredField(const JSONObject& record, const char* key)
{
    const JSONObject& value = record.GetField(key);
    if (value.IsNull())
        RaiseMissing(key);
    return value;
}

std::string RequiredString(const JSONObject& record, const char* key)
{
    const JSONObject& value = RequiredField(record, key);
    if (!value.IsString())
        RaiseWrongType(key, "a string");
    return value.AsString();
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RequiredRoundedNumber(const JSONObject& record, const char* key)
{
    const JSONObject& value = RequiredField(record, key);
    if (!value.IsNumber())
        RaiseWrongType(key, "a number");
    return value.AsFloatRounded();
}

// Fractions are cut off and large values clamped: 2.9 gives 2 and 3000000000 gives 2147483647.
int32_t RequiredExactNumber(const JSONObject& record, const char* key)
{
    const JSONObject& value = RequiredField(record, key);
    if (!value.IsNumber())
        RaiseWrongType(key, "a number");
    return value.AsInt32Exact();
}

Managed::ObjectHeader* CastOrRaise(Managed::ObjectHeader* object, const Managed::ClassRecord* klass)
{
    // Null passes through, as it does in a managed reference cast.
    if (object == nullptr || Managed::ObjectIsInstance(object, klass) != nullptr)
        return object;
    const std::string message = std::string("Specified cast is not valid: ") + Managed::ObjectGetClass(object)->m_Name +
                                " is not " + klass->m_Name + ".";
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidCastException, message.c_str()));
}

const JSONObject& RequiredArray(const JSONObject& record, const char* key)
{
    const JSONObject& value = RequiredField(record, key);
    if (!value.IsArray())
        RaiseWrongType(key, "an array");
    return value;
}

const JSONObject& RequiredObject(const JSONObject& record, const char* key)
{
    const JSONObject& value = RequiredField(record, key);
    if (!value.IsObject())
        RaiseWrongType(key, "an object");
    return value;
}

std::string OptionalString(const JSONObject& record, const char* key)
{
    // Reads through GetField because RequiredField would raise for the very absence that is
    // allowed here.
    const JSONObject& value = record.GetField(key);
    if (value.IsNull())
        return std::string();
    if (!value.IsString())
        RaiseWrongType(key, "a string");
    return value.AsString();
}
VirtualItem* FindItemOrNull(const std::string& itemId)
{
    try
    {
        return StoreInfo::GetItemByItemId(itemId);
    }
    catch (const Managed::ManagedException& raised)
    {
        // Managed raises of different classes arrive as the same C++ type, so the class of the
        // carried object decides. The bare throw passes the original exception on unchanged.
        if (Managed::ObjectIsInstance(raised.Get(), Managed::ClassOf<VirtualItemNotFoundException>()) == nullptr)
            throw;
        return nullptr;
    }
}
} // namespace KestroKit::Internal
