/*
 * Gives scripts a key-value store by forwarding to natives through slots, with the failure policy
 * kept on this side. A native setter reports refusal as false, which the public setters turn into
 * a PlayerPrefsException; reads and DeleteKey pass straight through and add no error of their own.
 * The one-argument getters only supply a default and call the two-argument forms, so each value
 * type has a single read path.
 */
#include "ScriptApi/PlayerPrefs.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using Managed::StringObject;

InternalCallSlot<bool(StringObject*, int32_t)> s_TrySetInt{"OrvexEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)"};
// The doubled "Set" is spelled the same here and in the registration below; a rename has to touch
// both.
InternalCallSlot<bool(StringObject*, StringObject*)> s_TrySetSetString{
    "OrvexEngine.PlayerPrefs::TrySetSetString(System.String,System.String)"};
InternalCallSlot<int32_t(StringObject*, int32_t)> s_GetInt{"OrvexEngine.PlayerPrefs::GetInt(System.String,System.Int32)"};
InternalCallSlot<StringObject*(StringObject*, StringObject*)> s_GetString{
    "OrvexEngine.PlayerPrefs::GetString(System.String,System.String)"};
InternalCallSlot<bool(StringObject*)> s_HasKey{"OrvexEngine.PlayerPrefs::HasKey(System.String)"};
InternalCallSlot<void(StringObject*)> s_DeleteKey{"OrvexEngine.PlayerPrefs::DeleteKey(System.String)"};

// Shared by both setters, so integers and strings fail with the same type and text. It does not
// return, so a refused store never looks like a normal end of the setter.
[[noreturn]] void RaiseNotStored()
{
    Managed::Raise(PlayerPrefsException::New("Could not store preference value"));
}
} // namespace

PlayerPrefsException* PlayerPrefsException::New(const char* error)
{
    // The downcast holds because the object is created from PlayerPrefsException's own class.
    return static_cast<PlayerPrefsException*>(Managed::ExceptionNew(Managed::ClassOf<PlayerPrefsException>(), error));
}

void PlayerPrefsException::RegisterManagedClass()
{
    // With the core library's Exception as parent, a script's catch of the general type also takes
    // this one.
    Managed::ClassBuilder<PlayerPrefsException>(kEngineAssemblyFileName, kEngine, "PlayerPrefsException",
                                                Managed::Corlib().m_Exception, kSealed)
        .Done();
}

bool PlayerPrefs::TrySetInt(StringObject* key, int32_t value) { return s_TrySetInt(key, value); }
bool PlayerPrefs::TrySetSetString(StringObject* key, StringObject* value) { return s_TrySetSetString(key, value); }

// The native's false is the only sign of failure this checks. Scripts see the exception rather
// than the bool, because TrySetInt is registered private.
void PlayerPrefs::SetInt(StringObject* key, int32_t value)
{
    if (!TrySetInt(key, value))
        RaiseNotStored();
}

void PlayerPrefs::SetString(StringObject* key, StringObject* value)
{
    if (!TrySetSetString(key, value))
        RaiseNotStored();
}

int32_t PlayerPrefs::GetInt(StringObject* key, int32_t defaultValue) { return s_GetInt(key, defaultValue); }
// With 0 as the default, a missing key, a key that holds no integer and a stored 0 all read alike;
// HasKey tells a missing key from a stored 0.
int32_t PlayerPrefs::GetInt(StringObject* key) { return GetInt(key, 0); }
StringObject* PlayerPrefs::GetString(StringObject* key, StringObject* defaultValue) { return s_GetString(key, defaultValue); }
StringObject* PlayerPrefs::GetString(StringObject* key) { return GetString(key, Managed::StringNew("")); }
bool PlayerPrefs::HasKey(StringObject* key) { return s_HasKey(key); }
void PlayerPrefs::DeleteKey(StringObject* key) { s_DeleteKey(key); }

void PlayerPrefs::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    const uint16_t p = kMethodPrivate | kMethodStatic;
    // The casts pick one overload each, since the bare address of GetInt or GetString is ambiguous
    // as a template argument.
    ClassBuilder<PlayerPrefs>(kEngineAssemblyFileName, kEngine, "PlayerPrefs", nullptr, kSealed)
        .Method<&PlayerPrefs::TrySetInt>("TrySetInt", p)
        .Method<&PlayerPrefs::TrySetSetString>("TrySetSetString", p)
        .Method<&PlayerPrefs::SetInt>("SetInt", s)
        .Method<&PlayerPrefs::SetString>("SetString", s)
        .Method<static_cast<int32_t (*)(StringObject*, int32_t)>(&PlayerPrefs::GetInt)>("GetInt", s)
        .Method<static_cast<int32_t (*)(StringObject*)>(&PlayerPrefs::GetInt)>("GetInt", s)
        .Method<static_cast<StringObject* (*)(StringObject*, StringObject*)>(&PlayerPrefs::GetString)>("GetString", s)
        .Method<static_cast<StringObject* (*)(StringObject*)>(&PlayerPrefs::GetString)>("GetString", s)
        .Method<&PlayerPrefs::HasKey>("HasKey", s)
        .Method<&PlayerPrefs::DeleteKey>("DeleteKey", s)
        .Done();
}
} // namespace OrvexEngine
