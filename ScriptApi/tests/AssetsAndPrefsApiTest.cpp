// Scripts' assets by path and from bundles, and their preferences: case-insensitive paths, a
// prefab's component by type, requests read at once, the bundle's argument checks in order, the
// bundle-creation request without an operation, and the preference store's defaults and refusal.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/AssetBundleInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
using Managed::StringNew;

// The manager table slot that SetUp replaces and TearDown restores.
constexpr int kResourceManagerIndex = 12;

Managed::ObjectHeader* SystemTypeOf(Managed::ClassRecord* klass)
{
    return Managed::ClassGetSystemType(klass);
}

// Puts a ResourceManager with two known paths into the global manager table for the length of a
// test, so that Resources calls find live objects without any file. The bundle tests below build
// on the same setup.
class AssetsApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::EnsureLoadedManager();
        RegisterObjectInternalCalls();
        RegisterAssetBundleInternalCalls();
        RegisterResourcesInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();

        m_Text = static_cast<TextAsset*>(ProduceObject(TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Text->SetScriptText("Hello from the resources");
        m_Prefab = &m_World->MakeGameObject("Prefab");

        // Entries name live objects by instance ID, as data not read from a file does.
        StoredBytes bytes(false);
        // The 2 counts the path and reference pairs that follow, so an added entry needs a higher
        // count. The paths are stored in lower case, while the tests also ask with capitals.
        bytes.U32(2);
        bytes.Text("boot/greeting").Reference(m_Text->GetInstanceID(), 0);
        bytes.Text("ui/prefab").Reference(m_Prefab->GetInstanceID(), 0);
        bytes.U32(0);
        m_Manager = static_cast<ResourceManager*>(
            ProduceObject(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ReadStoredBytes(*m_Manager, bytes.Get(), false);
        // The manager already in the slot is remembered before it is replaced, because the table
        // is shared by the whole process and later tests expect it back.
        m_Previous = ManagerPtrByIndex(kResourceManagerIndex);
        SetManagerPtrByIndex(kResourceManagerIndex, m_Manager);
    }
    void TearDown() override
    {
        // A load a request queued goes with the test: there is no player loop here to run it, and
        // the objects it names go below.
        DestroyPreloadManager();
        // The old manager goes back into the table before this one is destroyed, so the slot never
        // points at a dead object. The text asset and the world follow, since the manager's
        // entries name them.
        SetManagerPtrByIndex(kResourceManagerIndex, m_Previous);
        DestroySingleObject(m_Manager);
        DestroySingleObject(m_Text);
        m_World.reset();
    }

    // Owns the prefab's game object, so m_Prefab is valid only until this is reset.
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    TextAsset* m_Text = nullptr;
    GameObject* m_Prefab = nullptr;
    ResourceManager* m_Manager = nullptr;
    // Not owned by the fixture; it is only kept to be put back.
    Object* m_Previous = nullptr;
};

TEST_F(AssetsApiTest, PathsMatchWithoutRegardToAsciiCase)
{
    namespace Api = OrvexEngine;
    Api::Ref<Api::TextAsset> upper = Api::Resources::Load<Api::TextAsset>(StringNew("Boot/Greeting"));
    Api::Ref<Api::TextAsset> lower = Api::Resources::Load<Api::TextAsset>(StringNew("boot/greeting"));
    ASSERT_TRUE(upper);
    // Both spellings must give the very same wrapper object, not two wrappers with equal text.
    EXPECT_EQ(upper.Get(), lower.Get());
    EXPECT_EQ("Hello from the resources", Managed::StringToUTF8(upper->get_text()));
    // A text asset's ToString gives its text, not its object name.
    EXPECT_EQ("Hello from the resources", Managed::StringToUTF8(upper->ToString()));
    EXPECT_FALSE(Api::Resources::Load(StringNew("boot/nothing")));
}

TEST_F(AssetsApiTest, APrefabPathWithAComponentTypeGivesTheRootsComponent)
{
    namespace Api = OrvexEngine;
    // The path names a game object, yet the requested type is a component, so the load has to go
    // on from the root object to its component of that type.
    Api::Ref<Api::Transform> transform = Api::Resources::Load<Api::Transform>(StringNew("UI/Prefab"));
    ASSERT_TRUE(transform);
    // Relies on the transform being the first component of an object made by MakeGameObject.
    EXPECT_EQ(m_Prefab->GetComponentPtrAtIndex(0)->GetInstanceID(), transform->GetInstanceID());
    EXPECT_FALSE(Api::Resources::Load<Api::Camera>(StringNew("ui/prefab"))) << "a type the root lacks gives null";
    // TextAsset is not a component type at all, so neither the object found nor its components can
    // satisfy it; the result is null although the path exists.
    EXPECT_FALSE(Api::Resources::Load<Api::TextAsset>(StringNew("ui/prefab")));
}

TEST_F(AssetsApiTest, ANullPathRaisesTheNullText)
{
    // The message is the literal text "(null)", so a test of the exception class alone would not
    // be enough.
    const Raised raised = CatchRaise([] { OrvexEngine::Resources::Load(nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("(null)", raised.message);
}

TEST_F(AssetsApiTest, ARequestsAssetReadAtOnceCompletesTheLoad)
{
    namespace Api = OrvexEngine;
    // No player loop runs in this test, so nothing else can finish the queued load: get_asset has
    // to complete it when it is called.
    Api::ResourceRequest* request = Api::Resources::LoadAsync(StringNew("Boot/Greeting"),
                                                    SystemTypeOf(Managed::ClassOf<Api::TextAsset>()));
    ASSERT_NE(nullptr, request);
    ASSERT_NE(nullptr, request->m_Ptr);
    // The request keeps the path as the script wrote it, with its capitals, although the lookup
    // ignores case.
    EXPECT_EQ("Boot/Greeting", Managed::StringToUTF8(request->m_Path));
    // The request's asset is the same wrapper that a direct load of the path gives.
    EXPECT_EQ(Api::Resources::Load(StringNew("boot/greeting")).Get(), request->get_asset());
}

// One row of the argument checks. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct BundleCheckCase
{
    const char* name;
    const char* assetName; // null: no string
    // False passes a null type.
    bool withType;
    const char* exceptionClass;
    const char* message;
};

class BundleArgumentTest : public AssetsApiTest, public ::testing::WithParamInterface<BundleCheckCase>
{
};

TEST_P(BundleArgumentTest, ChecksInOrder)
{
    const BundleCheckCase& c = GetParam();
    // The bundle has no entries, so whatever is raised comes from the argument checks and not from
    // a lookup.
    AssetBundle* native = AssetBundle::Cast(ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto* bundle = static_cast<OrvexEngine::AssetBundle*>(ScriptingWrapperFor(native));
    Managed::StringObject* name = c.assetName != nullptr ? StringNew(c.assetName) : nullptr;
    Managed::ObjectHeader* type = c.withType ? SystemTypeOf(Managed::ClassOf<OrvexEngine::TextAsset>()) : nullptr;
    // The call is made through the script-facing class, where the checks with these texts apply,
    // and not through the internal call, which gives null for a null type.
    const Raised raised = CatchRaise([bundle, name, type] { bundle->LoadAsset(name, type); });
    EXPECT_EQ(c.exceptionClass, raised.className);
    EXPECT_EQ(c.message, raised.message);
    DestroySingleObject(native);
}

// The order shows in rows with two wrong arguments. The first two rows also pass a null type, yet
// must report the name. The last row has a usable name, so the type check is reached; "Greeting"
// is not in the bundle, which shows that the type is refused before the name is looked up.
INSTANTIATE_TEST_SUITE_P(
    Checks, BundleArgumentTest,
    ::testing::Values(
        BundleCheckCase{"NullName", nullptr, false, "NullReferenceException", "The input asset name cannot be null."},
        BundleCheckCase{"EmptyNameBeforeTheType", "", false, "ArgumentException", "The input asset name cannot be empty."},
        BundleCheckCase{"NullType", "Greeting", false, "NullReferenceException", "The input type cannot be null."}),
    [](const ::testing::TestParamInfo<BundleCheckCase>& info) { return std::string(info.param.name); });

TEST_F(AssetsApiTest, BundleCreationRequestWithoutAnOperationRaisesGetRef)
{
    using OrvexEngine::AssetBundleCreateRequest;
    // An object made by its plain constructor has no native operation behind it, which is the
    // state both members must refuse.
    auto* constructed =
        static_cast<AssetBundleCreateRequest*>(Managed::ObjectNewConstructed(Managed::ClassOf<AssetBundleCreateRequest>()));
    // The unary plus turns each lambda into a plain function pointer. Without it the two lambdas
    // have different types and the braced list has no common element type to loop over.
    for (auto call : {+[](AssetBundleCreateRequest* r) { r->get_assetBundle(); },
                      +[](AssetBundleCreateRequest* r) { r->DisableCompatibilityChecks(); }})
    {
        const Raised raised = CatchRaise([&] { call(constructed); });
        EXPECT_EQ("NullReferenceException", raised.className);
        EXPECT_EQ("GetRef", raised.message);
    }

    AssetBundle* native = AssetBundle::Cast(ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The test holds its own reference to the operation until Release below, so it can read the
    // native flag after the wrapper has been made.
    auto* operation = new AssetBundleCreateOperation();
    // The operation names its bundle by instance ID. Setting the ID by hand stands for a finished
    // creation, and get_assetBundle only has to resolve it to the bundle's wrapper.
    operation->m_AssetBundleInstanceID = native->GetInstanceID();
    auto* request = static_cast<AssetBundleCreateRequest*>(
        OrvexEngine::AsyncOperation::Wrap(operation, Managed::ClassOf<AssetBundleCreateRequest>()));
    EXPECT_EQ(ScriptingWrapperFor(native), request->get_assetBundle());
    // The checks are on by default. The flag is read on the native operation before and after the
    // call, so the test sees that the script's call reaches it.
    EXPECT_TRUE(operation->m_EnableCompatibilityChecks);
    request->DisableCompatibilityChecks();
    EXPECT_FALSE(operation->m_EnableCompatibilityChecks);
    operation->Release();
    DestroySingleObject(native);
}

TEST(ResourcesInternalCallsRegistration, TheEightNamesRegisterOnceAndResolve)
{
    // AssetsApiTest registers the same names for each of its tests, so in a full run this repeats
    // the registration and must be accepted.
    RegisterResourcesInternalCalls();
    // One registration function also covers names of TextAsset, AssetBundle and
    // AssetBundleCreateRequest, not just those of Resources.
    for (const char* name : {"OrvexEngine.Resources::Load", "OrvexEngine.Resources::LoadAsync",
                             "OrvexEngine.Resources::UnloadAsset", "OrvexEngine.Resources::UnloadUnusedAssets",
                             "OrvexEngine.TextAsset::get_text", "OrvexEngine.AssetBundle::Unload",
                             "OrvexEngine.AssetBundleCreateRequest::get_assetBundle",
                             "OrvexEngine.AssetBundleCreateRequest::DisableCompatibilityChecks"})
        EXPECT_NE(nullptr, FindInternalCall(name)) << name;
}

// --- Preferences ---------------------------------------------------------------------------------

bool RefuseToStore(Managed::StringObject*, int32_t)
{
    return false;
}

// Walks the linked list of call slots and compares the whole text, parameter list included. A bare
// method name finds nothing and gives null.
InternalCallSlotBase* SlotNamed(const char* text)
{
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}

class PlayerPrefsApiTest : public ::testing::Test
{
protected:
    // Gives every test its own temporary folder and defaults file, so stored values cannot pass
    // from one test to the next or touch the user's real preferences.
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-prefsapi-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        // Only a raw pointer is handed over; m_Defaults keeps the ownership and must outlive its
        // use as the standard defaults.
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        RegisterDeviceServicesInternalCalls();
    }
    void TearDown() override
    {
        // The store goes first, then the standard pointer, then the object itself, so that no
        // global still refers to m_Defaults when it is freed. The folder is removed last, once
        // nothing holds its file.
        SetPreferencesStore(nullptr);
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        const std::string command = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }
    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};

TEST_F(PlayerPrefsApiTest, MissingKeysGiveTheDefaultsAndKindsStaySeparate)
{
    using OrvexEngine::PlayerPrefs;
    // Without a default argument a missing integer reads as 0 and a missing string as the empty
    // string, not null.
    EXPECT_EQ(0, PlayerPrefs::GetInt(StringNew("missing")));
    EXPECT_EQ("", Managed::StringToUTF8(PlayerPrefs::GetString(StringNew("missing"))));
    PlayerPrefs::SetString(StringNew("name"), StringNew("runner"));
    // The default -3 differs from the built-in 0, so the result can only come from the argument
    // passed.
    EXPECT_EQ(-3, PlayerPrefs::GetInt(StringNew("name"), -3)) << "a string read as an integer gives the default";
    // The value 40 is stored under "coins@1" and read back under "coins_1": the at sign is
    // replaced by an underscore in the stored key, so these two spellings share one value.
    PlayerPrefs::SetInt(StringNew("coins@1"), 40);
    EXPECT_EQ(40, PlayerPrefs::GetInt(StringNew("coins_1")));
    EXPECT_TRUE(PlayerPrefs::HasKey(StringNew("name")));
    PlayerPrefs::DeleteKey(StringNew("name"));
    EXPECT_FALSE(PlayerPrefs::HasKey(StringNew("name")));
}

TEST_F(PlayerPrefsApiTest, AStoreThatRefusesRaisesThePreferenceException)
{
    using OrvexEngine::PlayerPrefs;
    InternalCallSlotBase* slot = SlotNamed("OrvexEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
    ASSERT_NE(nullptr, slot);
    // Exchange installs the refusing function and returns the real one, which has to be kept
    // because the slot is shared by the whole process.
    const InternalCallFunction real =
        slot->Exchange(reinterpret_cast<InternalCallFunction>(&RefuseToStore));
    const Raised raised = CatchRaise([] { PlayerPrefs::SetInt(StringNew("coins"), 1); });
    // CatchRaise turns the exception into a value, so this line is reached after the raise. The
    // real function is back before the checks, and HasKey below runs against the normal store.
    slot->Exchange(real);
    EXPECT_EQ("PlayerPrefsException", raised.className);
    EXPECT_EQ("Could not store preference value", raised.message);
    // A refused write must leave no key behind.
    EXPECT_FALSE(PlayerPrefs::HasKey(StringNew("coins")));
}
} // namespace
