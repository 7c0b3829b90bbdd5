/*
 * Keeps text values by key in the native storage, behind a single instance whose virtual methods a
 * managed subclass can override. The static calls turn their strings into managed ones and
 * dispatch on the instance's class; the iOS overrides turn them back and call the bridge. The
 * method records used for this are filled in at class registration, so each static call asks for
 * the class before it uses them.
 */
#include "Game/VirtualGoods/KeyValueStorage.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

#include <cstdlib>

namespace KestroKit
{
namespace
{
// The base class's declarations, null until it is registered. They name the slot to call; which
// body runs depends on the instance's class.
const Managed::MethodRecord* s_GetValueSlot = nullptr;
const Managed::MethodRecord* s_SetValueSlot = nullptr;
const Managed::MethodRecord* s_DeleteKeyValueSlot = nullptr;
// The iOS override itself, kept only so that GetValue can recognise it.
const Managed::MethodRecord* s_IOSGetValue = nullptr;

// The bridge's value as UTF-8 ("" when none).
std::string BridgeValue(const std::string& key)
{
    char* value = nullptr;
    keyValStorage_GetValue(key.c_str(), &value);
    // Copied before the buffer is freed. A missing value and an empty one both come out as "".
    std::string text(value != nullptr ? value : "");
    free(value);
    return text;
}

// Protected (the family access bits) and virtual.
constexpr uint16_t kKeyValueSlot = 0x4 | Managed::kMethodVirtual;
} // namespace

KeyValueStorage* KeyValueStorage::instance()
{
    // An instance already set is returned whatever its class, which is why GetValue checks the
    // class before taking its short way.
    if (_instance == nullptr)
        _instance = static_cast<KeyValueStorage*>(Managed::ObjectNewConstructed(Managed::ClassOf<KeyValueStorageIOS>()));
    return _instance;
}

std::string KeyValueStorage::GetValue(const std::string& key)
{
    // Asks for the iOS class, not the base: its registration asks for the base as parent, so both
    // records compared below are filled. Otherwise a first call could compare nulls.
    Managed::ClassOf<KeyValueStorageIOS>();
    KeyValueStorage* storage = instance();
    // The platform's own override: straight to the bridge, without turning a document of tens of
    // kilobytes into a managed string and back.
    if (Managed::ClassResolveVirtual(Managed::ObjectGetClass(storage), s_GetValueSlot) == s_IOSGetValue)
        return BridgeValue(key);
    // Taken when another class overrides _getValue; its body must run, so the strings are
    // converted.
    void* args[] = {Internal::NewString(key)};
    Managed::ObjectHeader* value = Internal::CallVirtual(storage, s_GetValueSlot, args);
    return Internal::ToUTF8(static_cast<Managed::StringObject*>(value));
}

void KeyValueStorage::SetValue(const std::string& key, const std::string& val)
{
    // The base is enough here, as only its slot is read; dispatch finds the override from the
    // instance.
    Managed::ClassOf<KeyValueStorage>();
    void* args[] = {Internal::NewString(key), Internal::NewString(val)};
    Internal::CallVirtual(instance(), s_SetValueSlot, args);
}

void KeyValueStorage::DeleteKeyValue(const std::string& key)
{
    Managed::ClassOf<KeyValueStorage>();
    void* args[] = {Internal::NewString(key)};
    Internal::CallVirtual(instance(), s_DeleteKeyValueSlot, args);
}

// Scripts pass through the native GetValue, so they get the same choice between bridge and
// override.
Managed::StringObject* KeyValueStorage::GetValueManaged(Managed::StringObject* key)
{
    return Internal::NewString(GetValue(Internal::ToUTF8(key)));
}

void KeyValueStorage::SetValueManaged(Managed::StringObject* key, Managed::StringObject* val)
{
    SetValue(Internal::ToUTF8(key), Internal::ToUTF8(val));
}

void KeyValueStorage::DeleteKeyValueManaged(Managed::StringObject* key)
{
    DeleteKeyValue(Internal::ToUTF8(key));
}

void KeyValueStorage::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    ClassRecord* record =
        ClassBuilder<KeyValueStorage>(kGameAssemblyFileName, Internal::kStoreNamespace, "KeyValueStorage")
            .StaticField("_instance", &KeyValueStorage::_instance, kFieldPrivate)
            .Method<&KeyValueStorage::_getValue>("_getValue", kKeyValueSlot)
            .Method<&KeyValueStorage::_setValue>("_setValue", kKeyValueSlot)
            .Method<&KeyValueStorage::_deleteKeyValue>("_deleteKeyValue", kKeyValueSlot)
            .Method<&KeyValueStorage::GetValueManaged>("GetValue", s)
            .Method<&KeyValueStorage::SetValueManaged>("SetValue", s)
            .Method<&KeyValueStorage::DeleteKeyValueManaged>("DeleteKeyValue", s)
            .Done();
    // Looked up in the record that Done() returns, by the names registered above; a rename must be
    // made in both places.
    s_GetValueSlot = Internal::DeclaredMethod(record, "_getValue");
    s_SetValueSlot = Internal::DeclaredMethod(record, "_setValue");
    s_DeleteKeyValueSlot = Internal::DeclaredMethod(record, "_deleteKeyValue");
}

// GetValue skips this body for a plain iOS instance and calls BridgeValue itself, so a change made
// only here would not show there.
Managed::StringObject* KeyValueStorageIOS::_getValue(Managed::StringObject* key)
{
    return Internal::NewString(BridgeValue(Internal::ToUTF8(key)));
}

void KeyValueStorageIOS::_setValue(Managed::StringObject* key, Managed::StringObject* val)
{
    // The temporary UTF-8 strings live until the call returns, so the pointers are valid only
    // during it.
    keyValStorage_SetValue(Internal::ToUTF8(key).c_str(), Internal::ToUTF8(val).c_str());
}

void KeyValueStorageIOS::_deleteKeyValue(Managed::StringObject* key)
{
    keyValStorage_DeleteKeyValue(Internal::ToUTF8(key).c_str());
}

void KeyValueStorageIOS::RegisterManagedClass()
{
    using namespace Managed;
    // The names and signatures repeat the base's, which makes these methods overrides of its
    // slots.
    ClassRecord* record =
        ClassBuilder<KeyValueStorageIOS>(kGameAssemblyFileName, Internal::kStoreNamespace, "KeyValueStorageIOS",
                                         ClassOf<KeyValueStorage>())
            .Method<&KeyValueStorageIOS::_getValue>("_getValue", kKeyValueSlot)
            .Method<&KeyValueStorageIOS::_setValue>("_setValue", kKeyValueSlot)
            .Method<&KeyValueStorageIOS::_deleteKeyValue>("_deleteKeyValue", kKeyValueSlot)
            .Done();
    s_IOSGetValue = Internal::DeclaredMethod(record, "_getValue");
}
} // namespace KestroKit
