/*
 * Looks up store settings by name and turns their texts into values, with a default for each
 * setting that is absent. The getters go through Setting, which takes the live asset from
 * KestroEditorScript::Instance and searches its dictionary. An absent setting comes back as an
 * empty optional and a setting without a value as an empty text; only the first one brings in the
 * default.
 */
#include "Game/VirtualGoods/CoreSettings.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Resources.h"

#include <algorithm>
#include <cctype>

namespace KestroKit
{
namespace
{
// The caller keeps the index below the list's m_Size. The element may be null, which ToUTF8 then
// reads as "".
Managed::StringObject* ListText(Managed::ListObject* list, int index)
{
    return *static_cast<Managed::StringObject**>(Managed::ListElementAddress(list, index));
}

// "True" or "False" in any letter case; anything else is false.
bool ReadBool(const std::string& text)
{
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "true";
}

// A missing dictionary, as in a newly created asset, gives the same empty result as an unknown
// key, so the getters need just one fallback.
std::optional<std::string> Setting(const char* key)
{
    KestroEditorScript* settings = KestroEditorScript::Instance();
    if (settings == nullptr || settings->KestroSettings == nullptr)
        return std::nullopt;
    return settings->KestroSettings->Find(key);
}
} // namespace

// Searches from the front, so the first match wins. With keys A, B, A and the single value "1", A
// gives "1", B gives "" and C gives nothing.
std::optional<std::string> KestroSettingsDictionary::Find(const std::string& key) const
{
    if (keys == nullptr)
        return std::nullopt;
    const int count = keys->m_Size;
    for (int i = 0; i < count; ++i)
    {
        if (Internal::ToUTF8(ListText(keys, i)) != key)
            continue;
        // The value list may be shorter than the key list. The key still counts as present, which
        // keeps the caller's default out.
        if (values == nullptr || i >= values->m_Size)
            return std::string();
        return Internal::ToUTF8(ListText(values, i));
    }
    return std::nullopt;
}

void KestroSettingsDictionary::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<KestroSettingsDictionary>(kGameAssemblyFileName, Internal::kStoreNamespace, "KestroSettingsDictionary",
                                           nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("keys", &KestroSettingsDictionary::keys)
        .Field("values", &KestroSettingsDictionary::values)
        .Done();
}

KestroEditorScript* KestroEditorScript::Instance()
{
    // The test goes through Ref because a destroyed asset leaves the raw pointer set; such an
    // asset is loaded anew.
    if (OrvexEngine::Ref<KestroEditorScript>(instance))
        return instance;
    // Cleared so that the null check further down reports on this load and not on the stale
    // pointer.
    instance = nullptr;
    OrvexEngine::Ref<OrvexEngine::Object> loaded =
        OrvexEngine::Resources::Load(Managed::StringNew("KestroEditorScript"));
    // The class check is what makes the cast valid; a resource of this name but of another class
    // is passed over.
    if (loaded && Managed::ObjectIsInstance(loaded.Get(), Managed::ClassOf<KestroEditorScript>()) != nullptr)
        instance = static_cast<KestroEditorScript*>(loaded.Get());
    if (instance == nullptr)
        instance = OrvexEngine::ScriptableObject::CreateInstance<KestroEditorScript>().Get();
    return instance;
}

void KestroEditorScript::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<KestroEditorScript>(kGameAssemblyFileName, Internal::kStoreNamespace, "KestroEditorScript",
                                     ClassOf<OrvexEngine::ScriptableObject>())
        .Field("KestroSettings", &KestroEditorScript::KestroSettings)
        .StaticField("instance", &KestroEditorScript::instance, kFieldPrivate)
        .Method<&KestroEditorScript::InstanceManaged>("get_Instance", kMethodPublic | kMethodStatic)
        .Done();
}

std::string CoreSettings::KestroSecret()
{
    // value_or looks at presence only: an entry with an empty text gives "", not the default.
    return Setting("KestroSecret").value_or(ONLY_ONCE_DEFAULT);
}

bool CoreSettings::DebugMessages()
{
    const std::optional<std::string> text = Setting("DebugMessages");
    return text ? ReadBool(*text) : false;
}

bool CoreSettings::DebugOrvexMessages()
{
    const std::optional<std::string> text = Setting("DebugOrvexMessages");
    // True applies to an absent entry only. A present text such as "" or "yes" goes through
    // ReadBool and gives false.
    return text ? ReadBool(*text) : true;
}

Managed::StringObject* CoreSettings::get_KestroSecret()
{
    return Internal::NewString(KestroSecret());
}

void CoreSettings::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // Abstract together with sealed is how managed metadata marks a static class.
    ClassBuilder<CoreSettings>(kGameAssemblyFileName, Internal::kStoreNamespace, "CoreSettings", nullptr,
                               kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed)
        .Method<&CoreSettings::get_KestroSecret>("get_KestroSecret", s)
        .Method<&CoreSettings::get_DebugMessages>("get_DebugMessages", s)
        .Method<&CoreSettings::get_DebugOrvexMessages>("get_DebugOrvexMessages", s)
        .Done();
}
} // namespace KestroKit
