/*
 * Gives each script-side test a fresh kit and a way to see what it did. SetUp clears the kit's
 * static instances, points the log hook at a recorder and puts the test's own build settings and
 * input manager in the manager table; TearDown undoes this. For that, helpers add the engine
 * objects they make to one list by instance id and hold the catalogue with a GC handle in another.
 * Log lines travel from the hook into one shared list, which the line helpers read back, while
 * managed raises become plain values that a test can compare.
 */
#pragma once
// The script side's test set-up over the native store kit's (a temporary container, the kit's
// state reset, the native registry emptied): the script registry and the kit's static instances
// reset, every engine log line recorded with its level, the debug-build flag of a build settings
// object of the test's own, settings assets made in place of the resource, and the native tests'
// small catalogue as a test IStoreAssets.

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/CoreEvents.h"
#include "Game/VirtualGoods/CoreSettings.h"
#include "Game/VirtualGoods/JSONObject.h"
#include "Game/VirtualGoods/KeyValueStorage.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/tests/BridgeTestClasses.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Game/tests/ScriptComponentTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace StoreKitScriptTests
{
struct LoggedLine
{
    std::string m_Text;
    int m_Mode;
};

// A static local of an inline function is one object for the whole program, so test files using
// this header share the list, and lines stay in it until SetUp or a test clears it.
inline std::vector<LoggedLine>& Lines()
{
    static std::vector<LoggedLine> s_Lines;
    return s_Lines;
}

// The parameter list is the one SetLogMessageHook expects; only the text and the mode are kept.
inline void RecordLine(const std::string& message, std::string&, std::string&, int, std::string&, int*, int mode, int)
{
    Lines().push_back({message, mode});
}

// The native tests' catalogue as the game would hand it over: arrays of items made from the
// document's records, in the document's order per kind.
struct TestStoreAssets : Managed::ObjectHeader
{
    int32_t m_Version = 1;
    Managed::Array<KestroKit::VirtualCurrency*>* m_Currencies = nullptr;
    Managed::Array<KestroKit::VirtualGood*>* m_Goods = nullptr;
    Managed::Array<KestroKit::VirtualCategory*>* m_Categories = nullptr;

    int32_t GetVersion() { return m_Version; }
    Managed::Array<KestroKit::VirtualCurrency*>* GetCurrencies() { return m_Currencies; }
    Managed::Array<KestroKit::VirtualGood*>* GetGoods() { return m_Goods; }
    Managed::Array<KestroKit::VirtualCategory*>* GetCategories() { return m_Categories; }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        // Virtual lets calls through the interface reach these methods, and final closes them to
        // overriding, the usual marking in CLI metadata for a plain interface implementation.
        const uint16_t implementation = kMethodPublic | kMethodVirtual | kMethodFinal;
        ClassBuilder<TestStoreAssets>(kGameAssemblyFileName, "", "TestStoreAssets")
            .Interface(ClassOf<KestroKit::IStoreAssets>())
            .Field("m_Version", &TestStoreAssets::m_Version)
            .Field("m_Currencies", &TestStoreAssets::m_Currencies)
            .Field("m_Goods", &TestStoreAssets::m_Goods)
            .Field("m_Categories", &TestStoreAssets::m_Categories)
            .Method<&TestStoreAssets::GetVersion>("GetVersion", implementation)
            .Method<&TestStoreAssets::GetCurrencies>("GetCurrencies", implementation)
            .Method<&TestStoreAssets::GetGoods>("GetGoods", implementation)
            .Method<&TestStoreAssets::GetCategories>("GetCategories", implementation)
            .Done();
    }
};

// The array's element class is T, not the class of the items, so a VirtualGood array can hold
// goods of several kinds. An empty list gives an array of length 0, not null.
template <typename T>
Managed::Array<T*>* ArrayOf(const KestroKit::TracedVector<T*>& items)
{
    auto* array = static_cast<Managed::Array<T*>*>(
        Managed::ArrayNew(Managed::ClassOf<T>(), static_cast<int>(items.size())));
    for (size_t i = 0; i < items.size(); ++i)
        *array->ReferenceAt(static_cast<int>(i)) = items[i];
    return array;
}

inline Managed::StringObject* S(const char* text)
{
    return Managed::StringNew(text);
}

inline JSONObject ParseDocument(const std::string& text)
{
    JSONObject parsed;
    std::string error;
    // A helper that returns a value cannot use ASSERT, so bad text marks the test as failed but
    // the caller still gets the object back and runs on.
    EXPECT_TRUE(JSONObject::Parse(text, parsed, &error)) << error;
    return parsed;
}

// What a managed raise left: its class name and message ("" and "" when nothing was raised).
struct RaisedError
{
    std::string m_Class;
    std::string m_Message;
    Managed::ExceptionObject* m_Exception = nullptr;
    bool Raised() const { return m_Exception != nullptr; }
};

// Only managed exceptions are turned into a RaisedError; a C++ exception of another type passes
// through to the test runner. A call that returns normally ends at the empty result, whose
// m_Exception is null.
template <typename F>
RaisedError CatchRaised(F&& f)
{
    try
    {
        f();
    }
    catch (const Managed::ManagedException& raised)
    {
        RaisedError error;
        error.m_Exception = raised.Get();
        error.m_Class = Managed::ObjectGetClass(error.m_Exception)->m_Name;
        error.m_Message = Managed::StringToUTF8(error.m_Exception->m_Message);
        return error;
    }
    return {};
}
// Reaches the registry's protected steps.
struct StoreInfoProbe : KestroKit::StoreInfo
{
    // Protected static members can be reached from a derived class, so these forwarders need no
    // probe object.
    static void InitializeFromDB() { initializeFromDB(); }
    static void FromJSON(const JSONObject& json) { fromJSONObject(json); }
};
} // namespace StoreKitScriptTests

class StoreKitScriptTest : public StoreKitTest
{
protected:
    // The base set-up comes first, and the classes are registered before the helpers make managed
    // objects. The old managers are saved before their slots are overwritten, because TearDown
    // puts them back.
    void SetUp() override
    {
        StoreKitTest::SetUp();
        EnsureBridgeEngineClasses();
        RegisterGameClasses();
        ResetScriptSide();
        StoreKitScriptTests::Lines().clear();
        SetLogMessageHook(&StoreKitScriptTests::RecordLine);
        m_PreviousBuildSettings = ManagerPtrByIndex(kManagerIndexBuildSettings);
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        m_BuildSettings = Produce<BuildSettings>();
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_BuildSettings);
        m_Input = Produce<InputManager>();
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input);
        SetDebugBuild(true);
    }

    // The order matters. The hook goes first so that lines logged during clean-up are not
    // recorded, and the static instances and manager slots are reset before the objects are
    // destroyed, so that none of them is left pointing at a destroyed object.
    void TearDown() override
    {
        SetLogMessageHook(nullptr);
        ResetScriptSide();
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_PreviousBuildSettings);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        // Newest first: a behaviour added after its game object goes before it. An id that no
        // longer finds an object is skipped, so a test may destroy a tracked object itself.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroySingleObject(object);
        m_Objects.clear();
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
        m_Handles.clear();
        StoreKitTest::TearDown();
    }

    // Runs at both ends of a test: at the start against leftovers, at the end because the
    // instances may point at objects about to be destroyed.
    static void ResetScriptSide()
    {
        KestroKit::StoreInfo::ResetForTesting();
        KestroKit::KeyValueStorage::_instance = nullptr;
        KestroKit::KestroEditorScript::instance = nullptr;
        KestroKit::CoreEvents::instance = nullptr;
    }

    // The id is stored rather than the pointer, because an id can still be looked up after the
    // object is gone.
    template <class T>
    T* Produce()
    {
        auto* object = static_cast<T*>(::Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }

    // A game object with a script behaviour of the kit's class T, woken as a scene load wakes it.
    template <class T>
    GameObject& WithScriptBehaviour(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        int32_t behaviour = 0;
        GameTests::AddScriptComponent<T>(*gameObject, &behaviour);
        m_Objects.push_back(behaviour);
        return *gameObject;
    }

    void SetDebugBuild(bool debug) { m_BuildSettings->isDebugBuild = debug; }
    bool QuitRequested() const { return m_Input->GetQuitRequested(); }

    // A settings asset with these entries, found as the kit's instance.
    KestroKit::KestroEditorScript* UseSettings(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        using KestroKit::KestroEditorScript;
        using KestroKit::KestroSettingsDictionary;
        KestroEditorScript* settings = OrvexEngine::ScriptableObject::CreateInstance<KestroEditorScript>().Get();
        EXPECT_NE(settings, nullptr);
        if (settings == nullptr)
            return nullptr;
        m_Objects.push_back(settings->GetInstanceID());
        auto* dictionary = static_cast<KestroSettingsDictionary*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<KestroSettingsDictionary>()));
        Managed::ClassRecord* listClass = Managed::ClassOf<Managed::List<Managed::StringObject*>>();
        // The two lists are parallel: the value at an index belongs to the key at the same index.
        // They are made even when entries is empty, so the asset has empty lists rather than null
        // ones.
        dictionary->keys = static_cast<Managed::List<Managed::StringObject*>*>(Managed::ListNew(listClass, 4));
        dictionary->values = static_cast<Managed::List<Managed::StringObject*>*>(Managed::ListNew(listClass, 4));
        for (const auto& [key, value] : entries)
        {
            Managed::StringObject* k = Managed::StringNew(key.c_str());
            Managed::StringObject* v = Managed::StringNew(value.c_str());
            Managed::ListAdd(dictionary->keys, &k);
            Managed::ListAdd(dictionary->values, &v);
        }
        settings->KestroSettings = dictionary;
        // Set directly, so a second call in one test replaces the first asset, which stays tracked
        // and is destroyed in TearDown.
        KestroEditorScript::instance = settings;
        return settings;
    }

    // The test catalogue: the native tests' document read into items, version as given.
    StoreKitScriptTests::TestStoreAssets* Assets(const std::string& document, int32_t version = 1)
    {
        using StoreKitScriptTests::ArrayOf;
        const JSONObject parsed = StoreKitScriptTests::ParseDocument(document);
        KestroKit::TracedVector<KestroKit::VirtualCurrency*> currencies;
        KestroKit::TracedVector<KestroKit::VirtualGood*> goods;
        KestroKit::TracedVector<KestroKit::VirtualCategory*> categories;
        const JSONObject& currencyRecords = parsed.GetField("currencies");
        for (size_t i = 0; i < currencyRecords.Count(); ++i)
            currencies.push_back(KestroKit::VirtualCurrency::FromJSON(currencyRecords.At(i)));
        const JSONObject& goodRecords = parsed.GetField("goods");
        // Goods are grouped by kind in this fixed order, whatever their order in the document.
        // With two single-use goods and one lifetime good, the lifetime one lands at index 2 of
        // the array.
        AddGoods<KestroKit::SingleUseVG>(goodRecords.GetField("singleUse"), goods);
        AddGoods<KestroKit::LifetimeVG>(goodRecords.GetField("lifetime"), goods);
        AddGoods<KestroKit::EquippableVG>(goodRecords.GetField("equippable"), goods);
        AddGoods<KestroKit::SingleUsePackVG>(goodRecords.GetField("goodPacks"), goods);
        AddGoods<KestroKit::UpgradeVG>(goodRecords.GetField("goodUpgrades"), goods);
        const JSONObject& categoryRecords = parsed.GetField("categories");
        for (size_t i = 0; i < categoryRecords.Count(); ++i)
            categories.push_back(KestroKit::VirtualCategory::FromJSON(categoryRecords.At(i)));
        return AssetsOf(currencies, goods, categories, version);
    }

    StoreKitScriptTests::TestStoreAssets* AssetsOf(const KestroKit::TracedVector<KestroKit::VirtualCurrency*>& currencies,
                                                   const KestroKit::TracedVector<KestroKit::VirtualGood*>& goods,
                                                   const KestroKit::TracedVector<KestroKit::VirtualCategory*>& categories,
                                                   int32_t version)
    {
        using StoreKitScriptTests::ArrayOf;
        auto* assets = static_cast<StoreKitScriptTests::TestStoreAssets*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<StoreKitScriptTests::TestStoreAssets>()));
        // The handle is taken before the arrays are made, because each ArrayOf call allocates and
        // could start a collection. It keeps the catalogue, and through its fields the arrays,
        // alive until TearDown frees it.
        m_Handles.push_back(Managed::GCHandleNew(assets));
        assets->m_Version = version;
        assets->m_Currencies = ArrayOf(currencies);
        assets->m_Goods = ArrayOf(goods);
        assets->m_Categories = ArrayOf(categories);
        return assets;
    }

    static std::vector<std::string> LineTexts()
    {
        std::vector<std::string> texts;
        for (const StoreKitScriptTests::LoggedLine& line : StoreKitScriptTests::Lines())
            texts.push_back(line.m_Text);
        return texts;
    }
    static int LineCount(const std::string& text)
    {
        int n = 0;
        for (const StoreKitScriptTests::LoggedLine& line : StoreKitScriptTests::Lines())
            n += line.m_Text == text ? 1 : 0;
        return n;
    }
    // A line shorter than the prefix does not match. An empty prefix matches as soon as one line
    // exists.
    static bool LoggedStarting(const std::string& prefix)
    {
        for (const StoreKitScriptTests::LoggedLine& line : StoreKitScriptTests::Lines())
            if (line.m_Text.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }

    std::vector<int32_t> m_Objects;
    std::vector<Managed::GCHandle> m_Handles;
    ::Object* m_PreviousBuildSettings = nullptr;
    ::Object* m_PreviousInput = nullptr;
    BuildSettings* m_BuildSettings = nullptr;
    InputManager* m_Input = nullptr;

private:
    // T fixes the concrete class, so the record's section in the document decides the kind, and
    // each item is stored as a VirtualGood pointer.
    template <typename T>
    static void AddGoods(const JSONObject& records, KestroKit::TracedVector<KestroKit::VirtualGood*>& into)
    {
        for (size_t i = 0; i < records.Count(); ++i)
            into.push_back(T::FromJSON(records.At(i)));
    }
};
