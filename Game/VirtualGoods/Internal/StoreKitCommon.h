#pragma once
// What the store kit's script classes share inside the folder: their managed namespace, method
// lookup for the virtual slots, text conversions and the raises of record readers.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <string>

class JSONObject;

namespace KestroKit
{
struct VirtualItem;
}

namespace KestroKit::Internal
{
// The managed namespace of every class of the kit (the exceptions too).
inline constexpr const char* kStoreNamespace = "Kestro.Store";

// A protected (the family access bits) virtual slot.
inline constexpr uint16_t kProtectedSlot = 0x4 | Managed::kMethodVirtual;

// The method `name` declared by `klass` itself; asserts that there is one.
const Managed::MethodRecord* DeclaredMethod(const Managed::ClassRecord* klass, const char* name);
// Calls the override of `declaration` for `self`'s runtime class; a managed raise passes through.
// An abstract slot without override raises System.MissingMethodException.
Managed::ObjectHeader* CallVirtual(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration,
                                   void** args);

std::string ToUTF8(const Managed::StringObject* text); // "" for null
// The item id of a catalogue entity; null raises System.NullReferenceException.
std::string ItemIdOf(Managed::ObjectHeader* entity);
Managed::StringObject* NewString(const std::string& text);
using Managed::IsNullOrEmpty;

// Record readers: a required key that is missing raises System.NullReferenceException naming
// it; a value of the wrong type raises System.InvalidCastException.
const JSONObject& RequiredField(const JSONObject& record, const char* key);
std::string RequiredString(const JSONObject& record, const char* key);
int32_t RequiredRoundedNumber(const JSONObject& record, const char* key);
// An integer read exactly (clamped to 32 bits), as the store events carry balances.
int32_t RequiredExactNumber(const JSONObject& record, const char* key);
const JSONObject& RequiredArray(const JSONObject& record, const char* key);
const JSONObject& RequiredObject(const JSONObject& record, const char* key);
// A string that may be missing ("" then, and for null); another type raises as above.
std::string OptionalString(const JSONObject& record, const char* key);

// The registered item with this id, or null where the registry raises its not-found exception
// (any other raise passes through).
VirtualItem* FindItemOrNull(const std::string& itemId);

// The object as an instance of `klass`; null stays null, another class raises
// System.InvalidCastException.
Managed::ObjectHeader* CastOrRaise(Managed::ObjectHeader* object, const Managed::ClassRecord* klass);
template <typename T>
T* CastTo(Managed::ObjectHeader* object)
{
    return static_cast<T*>(CastOrRaise(object, Managed::ClassOf<T>()));
}
} // namespace KestroKit::Internal
