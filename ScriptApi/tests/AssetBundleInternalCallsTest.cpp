// OrvexEngine.AssetBundle's queries over a bundle whose container names live objects: the
// requested type decides which entry of a name answers, all entries or the whole container, the
// main asset, and the script-facing refusals.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "ScriptApi/AssetBundleInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using RecordingScripts::EngineApiClass;
using RecordingScripts::RecordingWorld;

// Builds a container entry whose slice of the preload table starts at index and spans size
// elements. The asset is held as an instance ID and not as a pointer, so the object must still be
// alive when a query resolves the entry.
AssetInfo Info(int32_t index, int32_t size, Object& asset)
{
    AssetInfo info;
    info.preloadIndex = index;
    info.preloadSize = size;
    info.asset = PPtr<Object>(asset.GetInstanceID());
    return info;
}

// Turns a scripting class name such as "Transform" into the System.Type object that the internal
// calls take as their type argument.
ScriptingObjectPtr TypeOf(const char* engineClass)
{
    return ScriptingClassGetSystemType(EngineApiClass(engineClass));
}

TEST(AssetBundleInternalCallsRegistration, EveryNameResolves)
{
    RegisterAssetBundleInternalCalls();
    for (const char* name : {"OrvexEngine.AssetBundle::LoadAsset_Internal",
                             "OrvexEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
                             "OrvexEngine.AssetBundle::get_mainAsset"})
        EXPECT_NE(nullptr, FindInternalCall(name)) << name;
    // The scripting side resolves the names with their parameter lists.
    using Query = ScriptingObjectPtr(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr);
    // Here the text carries the parameter list as well, while the loop above looks up the bare
    // names. Both forms have to lead to a registered function.
    EXPECT_NE(nullptr,
              ResolveInternalCall<Query>("OrvexEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)"));
    EXPECT_NE(nullptr, ResolveInternalCall<ScriptingObjectPtr(ScriptingObjectPtr)>(
                           "OrvexEngine.AssetBundle::get_mainAsset()"));
}

// Each test gets a fresh bundle with three entries under two names, so a query's result depends
// only on the name and the type it passes.
class AssetBundleCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::EnsureLoadedManager();
        RegisterAssetBundleInternalCalls();
        m_World = std::make_unique<RecordingWorld>();
        m_Hero = &m_World->MakeGameObject("Hero");
        m_Villain = &m_World->MakeGameObject("Villain");
        // The bundle does not belong to the recording world, so TearDown destroys it separately.
        m_Bundle = AssetBundle::Cast(ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, m_Bundle);
        // The hero's slice names its transform, the villain's slice is empty.
        m_Bundle->m_PreloadTable.push_back(PPtr<Object>(m_Hero->GetTransform().GetInstanceID()));
        // The preload table has one element, so the slice (0, 1) covers the transform and (1, 0)
        // starts at the end and covers nothing. The same name is added twice on purpose, with the
        // game object first: a query that fits both entries is expected to answer with that one.
        m_Bundle->AddContainerEntry("assets/a/hero.prefab", Info(0, 1, *m_Hero));
        m_Bundle->AddContainerEntry("assets/a/hero.prefab", Info(0, 1, m_Hero->GetTransform()));
        m_Bundle->AddContainerEntry("assets/b/villain.prefab", Info(1, 0, *m_Villain));
        // The main asset is the villain although its slice holds the hero's transform, so the
        // getter has to return the asset field and not something taken from the slice.
        m_Bundle->m_MainAsset = Info(0, 1, *m_Villain);
        m_Self = ScriptingWrapperFor(m_Bundle);
        ASSERT_NE(nullptr, m_Self);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Bundle);
        m_World.reset();
    }
    static ScriptingStringPtr Text(const char* text) { return ScriptingStringNew(text); }
    // Gives the native object behind a wrapper, so that results can be compared as plain pointers
    // with the objects made in SetUp.
    static Object* Native(ScriptingObjectPtr wrapper)
    {
        return static_cast<Object*>(GetCachedNativePointer(wrapper));
    }

    std::unique_ptr<RecordingWorld> m_World;
    GameObject* m_Hero = nullptr;
    GameObject* m_Villain = nullptr;
    AssetBundle* m_Bundle = nullptr;
    ScriptingObjectPtr m_Self = nullptr;
};

TEST_F(AssetBundleCallsTest, TheTypeDecidesWhichEntryOfANameAnswers)
{
    struct Case
    {
        const char* name;
        const char* type;
        Object* expected;
    };
    // An entry stored as "assets/a/hero.prefab" answers to "hero" and to "Hero.prefab", so neither
    // the folder, the extension nor the case is needed. The villain as a Transform gives null
    // because only its game object is in the container; a query does not search the components of
    // the object it finds. An empty name matches nothing here.
    const Case cases[] = {
        {"hero", "Object", m_Hero},
        {"Hero.prefab", "GameObject", m_Hero},
        {"hero", "Transform", &m_Hero->GetTransform()},
        {"hero", "Component", &m_Hero->GetTransform()}, // a derived class matches
        {"assets/b/villain.prefab", "Transform", nullptr},
        {"villain", "GameObject", m_Villain},
        {"nobody", "Object", nullptr},
        {"", "Object", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " as " + c.type);
        EXPECT_EQ(c.expected, Native(AssetBundle_LoadAsset_Internal(m_Self, Text(c.name), TypeOf(c.type))));
    }
    // A null type gives null at this level instead of raising, even though the name exists.
    EXPECT_EQ(nullptr, AssetBundle_LoadAsset_Internal(m_Self, Text("hero"), nullptr));
}

TEST_F(AssetBundleCallsTest, WithSubAssetsGivesEveryMatchOrTheWholeContainer)
{
    struct Case
    {
        const char* name;
        const char* type;
        std::vector<Object*> expected;
    };
    // The vectors are compared element by element, so the order counts too: "hero" as Object must
    // give the game object before its transform. An empty name stands for the whole container
    // here, still filtered by type, which leaves one of the three entries for Transform.
    const std::vector<Case> cases = {
        {"hero", "Object", {m_Hero, &m_Hero->GetTransform()}},
        {"hero", "GameObject", {m_Hero}},
        {"", "Object", {m_Hero, &m_Hero->GetTransform(), m_Villain}},
        {"", "Transform", {&m_Hero->GetTransform()}},
        {"nobody", "Object", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " as " + c.type);
        ScriptingArrayPtr found = AssetBundle_LoadAssetWithSubAssets_Internal(m_Self, Text(c.name), TypeOf(c.type));
        // A query without a match gives an array of length zero, never null, as the "nobody" row
        // shows.
        ASSERT_NE(nullptr, found);
        // The array's element class stays Object even when the query asked for GameObject or
        // Transform.
        EXPECT_EQ(ScriptingArrayClassOf(EngineApiClass("Object"), 1),
                  ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(found)));
        std::vector<Object*> natives;
        for (int i = 0; i < ScriptingArrayLength(found); ++i)
            natives.push_back(Native(ScriptingArrayGetElement(found, i)));
        EXPECT_EQ(c.expected, natives);
    }
}

TEST_F(AssetBundleCallsTest, MainAssetAndANullSelf)
{
    EXPECT_EQ(m_Villain, Native(AssetBundle_get_mainAsset(m_Self)));
    // A default AssetInfo names no object, and the getter then gives a null wrapper.
    m_Bundle->m_MainAsset = AssetInfo();
    EXPECT_EQ(nullptr, AssetBundle_get_mainAsset(m_Self));
    const Raised raised = CatchRaise([] { AssetBundle_get_mainAsset(nullptr); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ("NullReferenceException", raised.className);
    // A wrapper of another engine object is no bundle.
    ScriptingObjectPtr other = ScriptingWrapperFor(m_Hero);
    // The self argument is checked for its native type as well as for null. Without that check the
    // game object's memory would be read as a bundle.
    EXPECT_TRUE(CatchRaise([other] { AssetBundle_LoadAsset_Internal(other, Text("hero"), TypeOf("Object")); }).raised);
}
} // namespace
