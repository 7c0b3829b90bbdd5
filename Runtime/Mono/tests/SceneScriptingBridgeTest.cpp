/*
 * Drives the scene-to-script bridge from its callers' side: adding components by name or by
 * managed type, reading execution order, cloning, destroying, and binding a loaded behaviour to
 * its script. The suite set-up registers the managed classes, then loads the script manager so
 * that its tables include them, and last makes script assets for two of them; the others stay
 * without one to reach the remaining look-up routes. Each test builds objects in its own recording
 * world and judges the component, its managed instance and the recorded calls. Classes and script
 * assets are shared by the whole suite.
 */
#include "Runtime/Mono/SceneScriptingBridge.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/CloneObject.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace RecordingScripts;

// The checks compare this result by address with the class a behaviour reports, so every call has
// to yield the same record.
Managed::ClassRecord* AddedClass()
{
    return MakeRecordingClass("BridgeAdded", {{"Awake"}, {"OnEnable"}});
}
// Never given a script asset by the test: found only through its type.
Managed::ClassRecord* UnlistedClass()
{
    return MakeRecordingClass("BridgeUnlisted", {{"Awake"}});
}
// Bound by class alone (no script asset anywhere).
Managed::ClassRecord* ClassOnlyClass()
{
    return MakeRecordingClass("BridgeClassOnly", {{"Awake"}});
}

// The engine assembly's RectTransform as far as the reapply call needs it; registered by the test
// while the scripting API has none of its own.
struct RectTransformProbe : OrvexEngine::Transform
{
    // Native pointers of the rectangles passed in, oldest first, with null for a null wrapper.
    // Being static it outlives a test, so a check has to clear it first.
    static inline std::vector<void*> s_Reapplied;
    static void SendReapplyDrivenProperties(RectTransformProbe* driven)
    {
        s_Reapplied.push_back(driven != nullptr ? driven->m_CachedPtr : nullptr);
    }
    static void RegisterManagedClass()
    {
        // Registers under the same assembly, namespace and class name that the suite set-up looks
        // up, and derives from the engine's Transform class.
        Managed::ClassBuilder<RectTransformProbe>(kEngineAssemblyFileName, "OrvexEngine", "RectTransform",
                                                  Managed::ClassOf<OrvexEngine::Transform>())
            .Method<&RectTransformProbe::SendReapplyDrivenProperties>("SendReapplyDrivenProperties",
                                                                      Managed::kMethodPrivate)
            .Done();
    }
};

// Whether the engine assembly's RectTransform is the probe (false: the scripting API has its own).
bool s_ProbeRectTransform = false;

// Gives null when the object has no script component, which the refusal cases below rely on.
MonoBehaviour* ScriptComponentOf(GameObject& gameObject)
{
    return static_cast<MonoBehaviour*>(gameObject.QueryComponentByClassID(MonoBehaviour::kClassID));
}

class SceneScriptingBridgeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterScriptApiClasses();
        AddedClass();
        UnlistedClass();
        ClassOnlyClass();
        RecordingAssetClass();
        // Only fills a gap: if the scripting API already has a RectTransform, the flag stays false
        // and the reapply test skips itself.
        if (ScriptingClassFromName(ScriptingImageFromName(kEngineAssemblyFileName), "OrvexEngine",
                                   "RectTransform") == nullptr)
        {
            Managed::ClassOf<RectTransformProbe>();
            s_ProbeRectTransform = true;
        }
        // After the registrations: the class tables are rebuilt from what is there now.
        ScriptComponentTest::EnsureLoadedManager();
        // UnlistedClass and ClassOnlyClass get no asset here. One for UnlistedClass would defeat
        // the by-type test, which begins by asserting that the registry has no script for it.
        RecordingWorld::ScriptFor(AddedClass());
        RecordingWorld::ScriptFor(RecordingAssetClass());
    }

    RecordingWorld m_World;
};
} // namespace

TEST_F(SceneScriptingBridgeTest, AddingByNameSetsUpTheScriptOrRefuses)
{
    // One row succeeds and two are refused for different reasons: a name that matches nothing, and
    // a script whose class exists but is not a behaviour.
    const struct
    {
        const char* name;
        const char* error; // "" when the add succeeds
    } cases[] = {
        {"BridgeAdded", ""},
        {"NoSuchScriptOrClass", "Can't add component because class 'NoSuchScriptOrClass' doesn't exist!"},
        {"RecordingAsset",
         "Can't add script behaviour RecordingAsset. The script needs to derive from MonoBehaviour!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log is compared as a whole further down, so calls left from an earlier row would
        // make it fail.
        ResetRecording();
        GameObject& gameObject = m_World.MakeGameObject("Target");
        std::string error;
        Component* added = AddComponentByScriptType(gameObject, c.name, &error);
        // The string starts empty, so the success row also shows that no error text is written.
        EXPECT_EQ(c.error, error);
        if (c.error[0] != '\0')
        {
            EXPECT_EQ(nullptr, added);
            // A refused add must leave the object as it was, with no half-made script component
            // attached.
            EXPECT_EQ(nullptr, ScriptComponentOf(gameObject));
            continue;
        }
        ASSERT_NE(nullptr, added);
        ASSERT_EQ(MonoBehaviour::kClassID, added->GetClassID());
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*added);
        EXPECT_EQ(AddedClass(), behaviour.GetScriptClass());
        // The add has to reuse the asset made in the suite set-up, not bind to another script for
        // the same class.
        EXPECT_EQ(RecordingWorld::ScriptFor(AddedClass()), behaviour.GetScript());
        EXPECT_TRUE(behaviour.IsInstanceAlive());
        // Both messages have been delivered, in this order and once each, by the time the add
        // returns.
        EXPECT_EQ(CallLog(), (std::vector<std::string>{"Awake", "OnEnable"}));
    }
}

TEST_F(SceneScriptingBridgeTest, AddingByTypeRegistersTheClassAndReturnsTheScriptObject)
{
    // Guards the premise: with the class already registered, the look-up at the end would succeed
    // whatever the add did.
    ASSERT_EQ(nullptr, ScriptRegistryFindByClass(UnlistedClass()));
    GameObject& gameObject = m_World.MakeGameObject("Target");
    ScriptingObjectPtr wrapper =
        AddComponentByClassName(gameObject, ScriptingClassGetSystemType(UnlistedClass()));
    MonoBehaviour* behaviour = ScriptComponentOf(gameObject);
    ASSERT_NE(nullptr, behaviour);
    // The by-type add hands back the behaviour's own managed instance, not a second object for the
    // same component.
    EXPECT_EQ(behaviour->GetInstance(), wrapper);
    EXPECT_EQ(UnlistedClass(), ScriptingObjectGetClass(wrapper));
    MonoScript* script = ScriptRegistryFindByClass(UnlistedClass());
    ASSERT_NE(nullptr, script) << "the class joined the script cache";
    EXPECT_EQ(script, behaviour->GetScript());
}

TEST_F(SceneScriptingBridgeTest, ExecutionOrderComesFromTheScriptAsset)
{
    GameObject& gameObject = m_World.MakeGameObject("Ordered");
    MonoBehaviour& behaviour = m_World.AddBehaviour(gameObject, AddedClass());
    MonoScript* script = RecordingWorld::ScriptFor(AddedClass());
    // Changed after the behaviour was bound, so an order copied at bind time would fail the next
    // check.
    script->SetExecutionOrder(-25);
    EXPECT_EQ(-25, ScriptingExecutionOrderOf(behaviour));
    script->SetExecutionOrder(0);
    EXPECT_EQ(0, ScriptingExecutionOrderOf(behaviour));
    // Not a script behaviour, and a script behaviour without a script asset: 0.
    EXPECT_EQ(0, ScriptingExecutionOrderOf(gameObject));
    MonoBehaviour& classOnly = m_World.AddBehaviour(m_World.MakeGameObject("ClassOnly"), nullptr);
    // With null as the script, the behaviour has a class but no asset that could hold an order.
    classOnly.SetScriptClass(ClassOnlyClass(), nullptr);
    EXPECT_EQ(0, ScriptingExecutionOrderOf(classOnly));
}

TEST_F(SceneScriptingBridgeTest, ACloneGetsTheSourcesScriptAndAnInstanceOfItsOwn)
{
    const struct
    {
        const char* label;
        Managed::ClassRecord* (*klass)();
        // Picks the binding route and with it the expected script ID: nonzero with an asset, 0
        // without.
        bool byScriptAsset;
    } cases[] = {
        {"bound to a script asset", &AddedClass, true},
        {"bound by class alone", &ClassOnlyClass, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameObject& source = m_World.MakeGameObject("Source");
        std::string error;
        // With no script object the set-up binds by class (ClassOnly has no asset to prefer).
        Object* asset = c.byScriptAsset ? RecordingWorld::ScriptFor(c.klass()) : nullptr;
        Component* added = AddComponentChecked(source, MonoBehaviour::kClassID, c.klass(), asset, &error);
        ASSERT_NE(nullptr, added) << error;
        MonoBehaviour& original = static_cast<MonoBehaviour&>(*added);
        ASSERT_EQ(c.klass(), original.GetScriptClass());
        // Confirms that the two rows really differ before the clone is made.
        EXPECT_EQ(c.byScriptAsset, original.GetScriptInstanceID() != 0);

        Object* copy = CloneObject(&source);
        ASSERT_NE(nullptr, copy);
        ASSERT_TRUE(copy->IsDerivedFromClassID(GameObject::kClassID));
        MonoBehaviour* cloned = ScriptComponentOf(static_cast<GameObject&>(*copy));
        ASSERT_NE(nullptr, cloned);
        // In the class-only row both IDs are 0, so there it is the class check below that shows
        // the binding was carried over.
        EXPECT_EQ(original.GetScriptInstanceID(), cloned->GetScriptInstanceID());
        EXPECT_EQ(c.klass(), cloned->GetScriptClass());
        ASSERT_NE(nullptr, cloned->GetInstance());
        EXPECT_NE(original.GetInstance(), cloned->GetInstance());
        // The new instance must lead back to the clone; an instance still tied to the source would
        // report the source's ID.
        EXPECT_EQ(cloned->GetInstanceID(), ScriptingObjectInstanceID(cloned->GetInstance()));
        // The clone was not made through m_World, so the test destroys it itself.
        DestroyObjectChecked(copy, false);
    }
}

TEST_F(SceneScriptingBridgeTest, ARectTransformAsksTheScriptsToReapplyDrivenValues)
{
    if (!s_ProbeRectTransform)
        GTEST_SKIP() << "the scripting API defines RectTransform itself";
    RectTransformProbe::s_Reapplied.clear();
    GameObject& gameObject = m_World.MakeGameObject("Panel");
    std::string error;
    Component* added = AddComponentByScriptType(gameObject, "RectTransform", &error);
    ASSERT_NE(nullptr, added) << error;
    ASSERT_FALSE(RectTransformProbe::s_Reapplied.empty()) << "loading the rectangle asks for a reapply";
    // Loading may ask more than once, so just the latest request has to name this component.
    EXPECT_EQ(static_cast<void*>(added), RectTransformProbe::s_Reapplied.back());

    // From here the list must hold exactly one entry, the one from the direct call.
    RectTransformProbe::s_Reapplied.clear();
    ScriptingSendReapplyDrivenProperties(static_cast<RectTransform*>(added));
    EXPECT_EQ(std::vector<void*>{added}, RectTransformProbe::s_Reapplied);
}

TEST_F(SceneScriptingBridgeTest, DestroyingTwiceDuringOnDestroyIsRefusedByTheObjectModel)
{
    // The object model asks the bridge whether a script's own will-destroy step already ran.
    MonoBehaviour& behaviour =
        m_World.AddBehaviour(m_World.MakeGameObject("Twice"), RecordingBehaviourClass(), "T");
    // Taken now because the behaviour cannot be asked for its ID once it is destroyed.
    const int32_t id = behaviour.GetInstanceID();
    // The action below captures nothing, so it can reach this list only because the list is
    // static. It is cleared in case the test runs again in the same process.
    static std::vector<std::string> s_Refusals;
    s_Refusals.clear();
    SetAction("T.OnDestroy",
              [](RecordingCall& call) -> Managed::ObjectHeader*
              {
                  LogCapture capture;
                  // Runs inside OnDestroy, while the outer call is still destroying this same
                  // behaviour. The nested call has to log its refusal and return without
                  // destroying anything.
                  DestroyObjectChecked(call.Behaviour(), false);
                  s_Refusals = LogCapture::Messages(kLogTypeError);
                  return nullptr;
              });
    DestroyObjectChecked(&behaviour, false);
    // Only the nested call is refused: the outer destroy still completes, and the ID no longer
    // resolves.
    EXPECT_EQ(nullptr, FindObjectInMemory(id));
    EXPECT_EQ(s_Refusals,
              (std::vector<std::string>{"Destroying object multiple times. Don't use DestroyImmediate on "
                                        "the same object in OnDisable or OnDestroy."}));
}

TEST_F(SceneScriptingBridgeTest, LoadingBindsAProducedBehaviourToTheScriptItIsGiven)
{
    ScriptBindingHook hook = GetScriptBindingHook();
    ASSERT_NE(nullptr, hook) << "the script manager installs the loading hook";
    // The script is handed over, not looked up: during a threaded read it is not registered yet.
    MonoScript* script = RecordingWorld::ScriptFor(AddedClass());
    // Adding with a null class leaves the behaviour unbound, so the script and instance checked
    // below come from the hook.
    MonoBehaviour& bound = m_World.AddBehaviour(m_World.MakeGameObject("Loaded"), nullptr);
    hook(bound, script->GetInstanceID(), script);
    EXPECT_EQ(script->GetInstanceID(), bound.GetScriptInstanceID());
    EXPECT_EQ(AddedClass(), bound.GetScriptClass());
    EXPECT_TRUE(bound.IsInstanceAlive());

    // A script that cannot be found keeps the reference and makes no instance.
    MonoBehaviour& missing = m_World.AddBehaviour(m_World.MakeGameObject("Missing"), nullptr);
    // The ID names a script while the pointer is null, as for a lost reference. The ID must
    // survive even though class and instance stay null.
    hook(missing, 12345, nullptr);
    EXPECT_EQ(12345, missing.GetScriptInstanceID());
    EXPECT_EQ(nullptr, missing.GetScriptClass());
    EXPECT_EQ(nullptr, missing.GetInstance());
}
