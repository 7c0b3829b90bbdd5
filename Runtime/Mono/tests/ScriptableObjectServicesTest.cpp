/*
 * Runs the scriptable-object services against recording script classes and checks the managed
 * object, its native MonoBehaviour and the logged text together. Creation by name and by type, the
 * check that follows a plain new, and the type search are all judged through the cached native
 * pointer and the instance ID that tie the two halves. The recording classes write their calls to
 * a shared log, which is reset before a row that compares it. Results go through Keep, so the
 * fixture can destroy their native objects after the test.
 */
#include "Runtime/Mono/ScriptableObjectServices.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SceneScriptingBridge.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace RecordingScripts;

constexpr int kErrorType = kLogTypeError;
constexpr int kWarningType = kLogTypeWarning;

// A scriptable-object class in a namespace, for the constructor warning's full name.
Managed::ClassRecord* NamespacedAssetClass()
{
    // Built on the first call and kept for the process. Later calls return the same record, which
    // is why tests can compare classes by pointer.
    static Managed::ClassRecord* klass = []
    {
        Managed::ClassBuilder<RecordingAssetObject> builder(
            kRecordingImage, "Game.Data", "NamespacedAsset",
            Managed::ClassOf<OrvexEngine::ScriptableObject>());
        Managed::MethodRecord* awake =
            Managed::Detail::AddMethod(builder.Record(), "Awake", Managed::kMethodPublic, &RecordInvoker);
        awake->m_ReturnType = TypeOfClass(Managed::Corlib().m_Void);
        return builder.Done();
    }();
    return klass;
}

MonoBehaviour* NativeOf(ScriptingObjectPtr instance)
{
    // The cast is unchecked, so the instance must belong to a native MonoBehaviour or to none at
    // all. A null pointer stays null through the cast, and callers test for that.
    return static_cast<MonoBehaviour*>(GetCachedNativePointer(instance));
}

bool Contains(ScriptingArrayPtr array, ScriptingObjectPtr wanted)
{
    // A missing array counts as one that lacks the object, so a search that returns null fails an
    // EXPECT_TRUE instead of crashing.
    if (array == nullptr)
        return false;
    for (int i = 0; i < ScriptingArrayLength(array); ++i)
        if (ScriptingArrayGetElement(array, i) == wanted)
            return true;
    return false;
}

class ScriptableObjectServicesTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The classes are built first, then the manager
    // is loaded, and the scripts are registered last.
    static void SetUpTestSuite()
    {
        RecordingAssetClass();
        NamespacedAssetClass();
        RecordingBehaviourClass();
        ScriptComponentTest::EnsureLoadedManager();
        // Scripts the registry knows by name.
        RecordingWorld::ScriptFor(RecordingAssetClass());
        RecordingWorld::ScriptFor(RecordingBehaviourClass());
    }

    void TearDown() override
    {
        // IDs are looked up again here because a test may already have destroyed the object; one
        // that is gone is skipped, where a stored pointer would dangle.
        for (int32_t id : m_Made)
            if (Object* object = FindObjectInMemory(id))
                DestroyObjectChecked(object, false);
    }

    // Keeps the native object of a creator's result for the tear-down.
    ScriptingObjectPtr Keep(ScriptingObjectPtr instance)
    {
        // Hands its argument back, so it can wrap a creator call in place. An instance without a
        // native object adds nothing to the list.
        if (MonoBehaviour* native = NativeOf(instance))
            m_Made.push_back(native->GetInstanceID());
        return instance;
    }

    RecordingWorld m_World;
    // Filled by Keep and emptied of live objects in TearDown, which runs before the fixture's
    // members, m_World among them, are destroyed.
    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(ScriptableObjectServicesTest, CreatorsMakeAnAwakeScriptObjectWithoutGameObject)
{
    const struct
    {
        const char* label;
        ScriptingObjectPtr (*create)();
    } creators[] = {
        {"by name", [] { return CreateScriptableObjectInstanceFromName("RecordingAsset"); }},
        {"by type",
         [] {
             return CreateScriptableObjectInstanceFromType(
                 ScriptingClassGetSystemType(RecordingAssetClass()));
         }},
    };
    for (const auto& creator : creators)
    {
        SCOPED_TRACE(creator.label);
        // The call log is compared as a whole below, so calls left by the previous creator would
        // make the second row fail.
        ResetRecording();
        ScriptingObjectPtr instance = Keep(creator.create());
        // A failed ASSERT leaves the whole test, not just this row; the lines below need a real
        // instance.
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(RecordingAssetClass(), ScriptingObjectGetClass(instance));
        MonoBehaviour* native = NativeOf(instance);
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(MonoBehaviour::kClassID, native->GetClassID());
        EXPECT_EQ(nullptr, native->GetGameObjectPtr());
        // This and the next check cover both directions of the binding: native to managed by
        // pointer, managed to native by ID.
        EXPECT_EQ(instance, native->GetInstance());
        EXPECT_EQ(native->GetInstanceID(), ScriptingObjectInstanceID(instance));
        EXPECT_LT(native->GetInstanceID(), 0) << "a run-time instance ID";
        EXPECT_EQ(kScriptTypeScriptableObjectDerived, native->GetScriptType());
        EXPECT_EQ(CallLog(), (std::vector<std::string>{"Awake", "OnEnable"}));
    }
}

TEST_F(ScriptableObjectServicesTest, CreateByNameRefusesWithItsMessageAndMakesNothing)
{
    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {
        {"NoSuchScriptAnywhere",
         "Instance of NoSuchScriptAnywhere couldn't be created because there is no script "
         "with that name."},
        {"RecordingBehaviour",
         "Instance of RecordingBehaviour couldn't be created. The the script class needs to "
         "derive from ScriptableObject."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taken before the call so that a behaviour created and left behind by a refusal shows up
        // as a difference.
        const std::vector<int32_t> before = ScriptComponentTest::LiveScriptBehaviours();
        LogCapture capture;
        EXPECT_EQ(nullptr, Keep(CreateScriptableObjectInstanceFromName(c.name)));
        // Comparing the full list demands exactly one error with exactly this text; a second error
        // would fail as well.
        EXPECT_EQ(LogCapture::Messages(kErrorType), (std::vector<std::string>{c.message}));
        EXPECT_EQ(before, ScriptComponentTest::LiveScriptBehaviours());
    }
    // A null type also yields null. This line stands outside the capture, so what it logs is not
    // checked.
    EXPECT_EQ(nullptr, CreateScriptableObjectInstanceFromType(nullptr));
}

TEST_F(ScriptableObjectServicesTest, NewOnAScriptableObjectWarnsAndGetsANativeObject)
{
    const struct
    {
        Managed::ClassRecord* klass;
        const char* warning;
    } cases[] = {
        {RecordingAssetClass(),
         "RecordingAsset must be instantiated using the ScriptableObject.CreateInstance "
         "method instead of new RecordingAsset."},
        {NamespacedAssetClass(), "Game.Data.NamespacedAsset must be instantiated using the "
                                 "ScriptableObject.CreateInstance method instead of new NamespacedAsset."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.warning);
        ResetRecording();
        // What `new` leaves: a managed object the engine has not bound.
        ScriptingObjectPtr instance = ScriptingObjectNew(c.klass);
        // An ID of 0 marks an object with no native side. Were it bound already, the check below
        // would take the path of an engine-made instance.
        ASSERT_EQ(0, ScriptingObjectInstanceID(instance));
        LogCapture capture;
        ScriptableObjectConstructorCheck(instance);
        // Must follow the constructor check: before it there is no native object, and Keep would
        // record nothing for the tear-down.
        Keep(instance);
        EXPECT_EQ(LogCapture::Messages(kWarningType), (std::vector<std::string>{c.warning}));
        MonoBehaviour* native = NativeOf(instance);
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(instance, native->GetInstance()) << "bound to this very object";
        EXPECT_EQ(native->GetInstanceID(), ScriptingObjectInstanceID(instance));
        EXPECT_EQ(c.klass, native->GetScriptClass());
        // Looks at the first call only, so later ones are allowed. The empty test is needed
        // because front() on an empty vector is undefined.
        EXPECT_EQ("Awake", CallLog().empty() ? std::string() : CallLog().front());
    }
}

TEST_F(ScriptableObjectServicesTest, ConstructorCheckLeavesAnEngineMadeInstanceAlone)
{
    ScriptingObjectPtr instance = Keep(CreateScriptableObjectInstanceFromName("RecordingAsset"));
    ASSERT_NE(nullptr, instance);
    const std::vector<int32_t> before = ScriptComponentTest::LiveScriptBehaviours();
    // Starts after the creation, so the log holds just what the constructor check itself writes.
    LogCapture capture;
    ScriptableObjectConstructorCheck(instance);
    EXPECT_TRUE(LogCapture::Entries().empty());
    EXPECT_EQ(before, ScriptComponentTest::LiveScriptBehaviours());
}

TEST_F(ScriptableObjectServicesTest, FindAllObjectsOfTypeModeOneKeepsScriptableObjects)
{
    ScriptingObjectPtr asset = Keep(CreateScriptableObjectInstanceFromName("RecordingAsset"));
    ASSERT_NE(nullptr, asset);
    MonoBehaviour& hidden =
        m_World.AddBehaviour(m_World.MakeGameObject("Inactive", false), RecordingBehaviourClass());
    MonoBehaviour& shown = m_World.AddBehaviour(m_World.MakeGameObject("Active"), RecordingBehaviourClass());
    // Proves that the inactive behaviour has a managed object. Its absence from the result below
    // is then due to the search and not to a missing instance.
    ASSERT_NE(nullptr, hidden.GetInstance());

    ScriptingObjectPtr assetType = ScriptingClassGetSystemType(RecordingAssetClass());
    ScriptingObjectPtr behaviourType = ScriptingClassGetSystemType(RecordingBehaviourClass());
    EXPECT_TRUE(Contains(FindAllObjectsOfType(assetType, 1), asset));
    ScriptingArrayPtr behaviours = FindAllObjectsOfType(behaviourType, 1);
    EXPECT_TRUE(Contains(behaviours, shown.GetInstance()));
    EXPECT_FALSE(Contains(behaviours, hidden.GetInstance()))
        << "components of inactive game objects stay out";

    // Without the bridge's answer a scriptable object would count as a component without scene.
    SetScriptableObjectQuery(nullptr);
    EXPECT_FALSE(Contains(FindAllObjectsOfType(assetType, 1), asset));
    // Puts the query back and searches again, which shows that the query alone made the
    // difference. The check above is an EXPECT, so this line is reached even when it fails.
    InstallSceneScriptingBridge();
    EXPECT_TRUE(Contains(FindAllObjectsOfType(assetType, 1), asset));
}
