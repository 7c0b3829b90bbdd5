/*
 * Checks the services that scripts use on engine objects: finding or making the managed wrapper of
 * a native object, mapping a managed class to an engine class ID, searching objects by type, and
 * destroying or unloading them. ObjectServicesFixture installs hooks and an error log for each
 * test and remembers created objects by instance ID, so that TearDown can remove whatever a test
 * has left. DestroyFromScriptFixture adds a DelayedCallManager, in which scheduled destructions
 * are counted. Most checks use ServicesProbe, a component that can sit on a game object or stand
 * alone.
 */
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ObjectServicesTestSupport.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using ObjectServicesTest::EnsureServicesSetUp;
using ObjectServicesTest::InstallProbeHooks;

// The slot in which DestroyFromScriptFixture places its manager. It has to be the slot where the
// code under test looks for it, or no scheduled call would be counted.
constexpr int kDelayedCallManagerIndex = 8;

std::vector<std::string> g_Errors;
// Keeps errors only, so that warnings and plain messages can't upset tests that compare the whole
// list.
void CaptureLog(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        g_Errors.push_back(message);
}

// Its name collides with the engine's Transform on purpose. A class lookup that went by the bare
// name would answer Transform::kClassID, while the table in EngineClassOfAScriptingClass expects
// 114.
struct UserScript : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass()
    {
        // A behaviour named like an engine class is still a behaviour.
        Managed::ClassBuilder<UserScript>("Assembly-CSharp.dll", "", "Transform", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Done();
    }
};
struct UserAsset : OrvexEngine::ScriptableObject
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<UserAsset>("Assembly-CSharp.dll", "", "UserAsset", Managed::ClassOf<OrvexEngine::ScriptableObject>())
            .Done();
    }
};

// The answer that AnswerScriptableObject gives for every object. The fixture does not reset it, so
// a test that sets it must also clear it.
bool g_TreatAsScriptableObject = false;
bool AnswerScriptableObject(const Object&)
{
    return g_TreatAsScriptableObject;
}

class ObjectServicesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureServicesSetUp();
        InstallProbeHooks();
        g_Errors.clear();
        SetLogCallback(&CaptureLog, false);
    }
    // Capturing stops first, so errors logged during the cleanup don't reach g_Errors. Objects are
    // looked up by ID because a test may have destroyed them already, and a kept pointer would
    // then dangle. The hooks go last, after the objects that were made under them.
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        SetScriptableObjectQuery(nullptr);
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (Object* object = InstanceIDExists(*it) ? PPtrDereference(*it) : nullptr)
                DestroyObjectChecked(object, false);
        for (int id : m_Loose)
            if (Object* object = InstanceIDExists(id) ? PPtrDereference(id) : nullptr)
                DestroyObjectChecked(object, false);
        SetScriptingManagerHooks(nullptr);
    }

    // Only an object without a father is listed for cleanup. A child is left to the destruction of
    // its father's hierarchy.
    GameObject& MakeGameObject(bool active, GameObject* father = nullptr)
    {
        GameObject* gameObject = CreateGameObject("Services", active ? 1 : 0, 0, "Transform", nullptr);
        if (father != nullptr)
            gameObject->GetTransform().SetParent(&father->GetTransform());
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // A probe on a game object goes away with that object. One made with null belongs to nobody,
    // so its ID is kept in m_Loose.
    ServicesProbe& AddProbe(GameObject* gameObject)
    {
        auto* probe = static_cast<ServicesProbe*>(ProduceObject(ServicesProbe::kClassID, 0, kMemBaseObject,
                                                               kCreateObjectDefault));
        probe->Reset();
        if (gameObject != nullptr)
            gameObject->AddComponentEntry(*probe);
        else
            m_Loose.push_back(probe->GetInstanceID());
        return *probe;
    }

    static ScriptingObjectPtr SystemTypeOf(ScriptingClassPtr klass) { return ScriptingClassGetSystemType(klass); }

    // Keeps the order of the array, so comparing the result with a list checks the order of a
    // search as well as its content.
    static std::vector<int> IDsOf(ScriptingArrayPtr array)
    {
        std::vector<int> ids;
        for (int i = 0; i < ScriptingArrayLength(array); ++i)
            ids.push_back(ScriptingObjectInstanceID(ScriptingArrayGetElement(array, i)));
        return ids;
    }

    std::vector<int> m_Roots;
    std::vector<int> m_Loose;
};

TEST_F(ObjectServicesFixture, AWrapperIsMadeOnceAndBoundToItsObject)
{
    EXPECT_EQ(nullptr, ScriptingWrapperFor(nullptr));
    ServicesProbe& probe = AddProbe(nullptr);
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(&probe);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(Managed::ClassOf<ServicesProbeWrapper>(), ScriptingObjectGetClass(wrapper));
    // The link is checked in both directions: the wrapper knows its object by pointer and by ID,
    // and the object knows its wrapper. The last line shows that a second request returns the same
    // wrapper.
    EXPECT_EQ(&probe, GetCachedNativePointer(wrapper));
    EXPECT_EQ(probe.GetInstanceID(), ScriptingObjectInstanceID(wrapper));
    EXPECT_EQ(wrapper, probe.GetManagedWrapper());
    EXPECT_EQ(wrapper, ScriptingWrapperFor(&probe));
}

TEST_F(ObjectServicesFixture, ClassesWithoutAWrapperClassAndScriptBehavioursGetNone)
{
    // The Transform's chain (Component, EditorExtension) has no wrapper class in the probe hooks.
    GameObject& gameObject = MakeGameObject(false);
    EXPECT_EQ(nullptr, ScriptingWrapperFor(&gameObject.GetTransform()));
    EXPECT_NE(nullptr, ScriptingWrapperFor(&gameObject));

    // Hooks that would give class 114 a wrapper class: a script behaviour's wrapper is its
    // instance, which only the behaviour makes.
    ScriptingManagerHooks hooks{};
    // Answers with a wrapper class for any ID, so a missing class can't be the cause of the null
    // result below. It has to come from the rule for script behaviours.
    hooks.classForClassID = [](int) { return Managed::ClassOf<OrvexEngine::MonoBehaviour>(); };
    hooks.parentClassID = &SuperClassIDOf;
    SetScriptingManagerHooks(&hooks);
    Object* behaviour = ProduceObject(114, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, behaviour);
    m_Loose.push_back(behaviour->GetInstanceID());
    EXPECT_EQ(nullptr, ScriptingWrapperFor(behaviour));
}

TEST_F(ObjectServicesFixture, BindingKeepsTheFirstWrapper)
{
    ServicesProbe& probe = AddProbe(nullptr);
    ScriptingObjectPtr first = ScriptingObjectNew(Managed::ClassOf<ServicesProbeWrapper>());
    ScriptingObjectPtr second = ScriptingObjectNew(Managed::ClassOf<ServicesProbeWrapper>());
    EXPECT_EQ(first, BindScriptingObject(first, &probe));
    // Binding returns the wrapper that is in force, which need not be the one passed in. Callers
    // must go on with the result: the second wrapper stays unbound, with no native pointer and ID
    // 0.
    EXPECT_EQ(first, BindScriptingObject(second, &probe));
    EXPECT_EQ(nullptr, GetCachedNativePointer(second));
    EXPECT_EQ(0, ScriptingObjectInstanceID(second));
}

TEST_F(ObjectServicesFixture, WrappersByInstanceID)
{
    ServicesProbe& probe = AddProbe(nullptr);
    // Both ways of reading must agree: null for ID 0, the existing wrapper for an object in
    // memory, and null for an unknown ID.
    for (bool directRead : {false, true})
    {
        EXPECT_EQ(nullptr, ScriptingWrapperForInstanceID(0, directRead));
        EXPECT_EQ(ScriptingWrapperFor(&probe), ScriptingWrapperForInstanceID(probe.GetInstanceID(), directRead));
        // Not in memory and no persistent manager to read it from.
        EXPECT_EQ(nullptr, ScriptingWrapperForInstanceID(123456, directRead));
    }
}

TEST_F(ObjectServicesFixture, ATrackedRecordKeepsOneWrapperThatPointsBack)
{
    EXPECT_EQ(nullptr, TrackedReferenceWrapperFor(nullptr, Managed::ClassOf<OrvexEngine::Object>()));
    TrackedReferenceBase record;
    ScriptingObjectPtr wrapper = TrackedReferenceWrapperFor(&record, Managed::ClassOf<OrvexEngine::Object>());
    ASSERT_NE(nullptr, wrapper);
    EXPECT_NE(0u, record.m_MonoObjectReference);
    void* back = nullptr;
    // The record's address is stored right after the object header, as the first field of the
    // wrapper. The copy reads it from the raw memory without needing a declared type for the
    // wrapper.
    std::memcpy(&back, reinterpret_cast<char*>(wrapper) + Managed::kObjectHeaderSize, sizeof(back));
    EXPECT_EQ(&record, back);
    EXPECT_EQ(wrapper, TrackedReferenceWrapperFor(&record, Managed::ClassOf<OrvexEngine::Object>()));
    // The record refers to its wrapper through this handle, so it is freed only after the last
    // lookup.
    ScriptingGCHandleFree(record.m_MonoObjectReference);
}

TEST_F(ObjectServicesFixture, EngineClassOfAScriptingClass)
{
    struct Case
    {
        const char* what;
        ScriptingClassPtr klass;
        int expected;
    };
    // Classes below MonoBehaviour and ScriptableObject have no engine class of their own and end
    // at 114. The ID alone therefore can't tell a behaviour from a scriptable object. A null class
    // and a class outside the engine objects both give -1.
    const Case cases[] = {
        {"own wrapper", Managed::ClassOf<ServicesProbeWrapper>(), ServicesProbe::kClassID},
        {"game object", Managed::ClassOf<OrvexEngine::GameObject>(), GameObject::kClassID},
        {"transform", Managed::ClassOf<OrvexEngine::Transform>(), Transform::kClassID},
        {"script behaviour", Managed::ClassOf<OrvexEngine::MonoBehaviour>(), 114},
        {"scriptable object reads as a script behaviour", Managed::ClassOf<OrvexEngine::ScriptableObject>(), 114},
        {"user behaviour named like an engine class", Managed::ClassOf<UserScript>(), 114},
        {"user scriptable object", Managed::ClassOf<UserAsset>(), 114},
        {"not an engine object", Managed::Corlib().m_String, -1},
        {"no class", nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetClassIDForScriptingClass(c.klass)) << c.what;
}

TEST_F(ObjectServicesFixture, FindAllObjectsOfTypeRefusesTypesThatAreNotEngineObjects)
{
    EXPECT_EQ(nullptr, FindAllObjectsOfType(nullptr, 0));
    EXPECT_EQ(nullptr, FindAllObjectsOfType(SystemTypeOf(Managed::Corlib().m_String), 0));
    // Comparing the whole list also shows that each call logged exactly one error, in call order.
    // The type appears by its bare name, "String", without a namespace.
    const std::vector<std::string> expected = {
        "FindAllObjectsOfType: Invalid Type",
        "FindAllObjectsOfType: The type has to be derived from OrvexEngine.Object. Type is String."};
    EXPECT_EQ(expected, g_Errors);
}

// Around the stack-kept limit: mode 1 leaves out the components of inactive game objects and
// orders by instance ID; mode 0 keeps them; hidden objects only mode 2 finds.
TEST_F(ObjectServicesFixture, FindAllObjectsOfTypeByMode)
{
    struct Case
    {
        int activeCount;
        int inactiveCount;
    };
    // With N as the stack limit, the first case expects N objects in mode 1, N + 3 in mode 0 (two
    // inactive, one persistent) and N + 4 in mode 2, which adds the hidden one. The second case
    // has N + 1 active probes, so even mode 1 goes past the limit.
    for (const Case& c : {Case{kFindAllObjectsStackEntries, 2}, Case{kFindAllObjectsStackEntries + 1, 3}})
    {
        GameObject& active = MakeGameObject(true);
        GameObject& inactive = MakeGameObject(false);
        std::vector<int> activeIDs, allIDs;
        // Interleaved, so that sorting is needed and both kinds are spread over the ID range.
        for (int i = 0; i < std::max(c.activeCount, c.inactiveCount); ++i)
        {
            if (i < c.inactiveCount)
                allIDs.push_back(AddProbe(&inactive).GetInstanceID());
            if (i < c.activeCount)
            {
                const int id = AddProbe(&active).GetInstanceID();
                activeIDs.push_back(id);
                allIDs.push_back(id);
            }
        }
        // Sits on the active object, so only its hide flags can keep it out of modes 0 and 1. The
        // value 4 is stored 14 bits up in the flags word: 4 << 14 is 0x10000.
        ServicesProbe& hidden = AddProbe(&active);
        hidden.SetHideFlags(4); // bit 0x10000 of the flags word
        // A persistent object is an asset, not part of the running scene.
        ServicesProbe& persistent = AddProbe(&active);
        Object::SetPersistentFlag(&persistent, true);
        // Added to allIDs but not to activeIDs: mode 1 leaves a persistent object out even when
        // its game object is active.
        allIDs.push_back(persistent.GetInstanceID());
        std::sort(activeIDs.begin(), activeIDs.end());
        std::sort(allIDs.begin(), allIDs.end());
        std::vector<int> allWithHidden = allIDs;
        allWithHidden.push_back(hidden.GetInstanceID());
        std::sort(allWithHidden.begin(), allWithHidden.end());

        ScriptingObjectPtr type = SystemTypeOf(Managed::ClassOf<ServicesProbeWrapper>());
        // The three expected lists are sorted and the results are not, so ascending order is
        // required in modes 0 and 2 too.
        EXPECT_EQ(activeIDs, IDsOf(FindAllObjectsOfType(type, 1))) << c.activeCount;
        EXPECT_EQ(allIDs, IDsOf(FindAllObjectsOfType(type, 0))) << c.activeCount;
        EXPECT_EQ(allWithHidden, IDsOf(FindAllObjectsOfType(type, 2))) << c.activeCount;
        // A base class of the wrapper finds them too.
        EXPECT_EQ(allIDs, IDsOf(FindAllObjectsOfType(SystemTypeOf(Managed::ClassOf<OrvexEngine::Behaviour>()), 0)));
        EXPECT_TRUE(g_Errors.empty());
        // Cleared before the cleanup, so that the probe is destroyed like an ordinary object of
        // the scene.
        Object::SetPersistentFlag(&persistent, false);
        // The search covers all loaded objects, so the probes of this round must be gone before
        // the next one counts its own. The old IDs stay in m_Roots, which does no harm because
        // TearDown skips IDs that no longer exist.
        TearDown();
        SetUp();
    }
}

TEST_F(ObjectServicesFixture, FindAllObjectsOfTypeKeepsScriptableObjectsWithoutAGameObject)
{
    ServicesProbe& loose = AddProbe(nullptr);
    ScriptingObjectPtr type = SystemTypeOf(Managed::ClassOf<ServicesProbeWrapper>());
    // Mode 1 normally wants an active game object, and this probe has none. Once the query calls
    // it a scriptable object, the same search returns it.
    EXPECT_TRUE(IDsOf(FindAllObjectsOfType(type, 1)).empty());
    SetScriptableObjectQuery(&AnswerScriptableObject);
    g_TreatAsScriptableObject = true;
    EXPECT_EQ(std::vector<int>{loose.GetInstanceID()}, IDsOf(FindAllObjectsOfType(type, 1)));
    g_TreatAsScriptableObject = false;
}

class DestroyFromScriptFixture : public ObjectServicesFixture
{
protected:
    void SetUp() override
    {
        ObjectServicesFixture::SetUp();
        SetManagerPtrByIndex(kDelayedCallManagerIndex, &m_Manager);
    }
    // The slot is emptied first, because the manager is a member and dies with the fixture.
    // ClearAll then drops the destructions still waiting, before the base class destroys the
    // objects they refer to.
    void TearDown() override
    {
        SetManagerPtrByIndex(kDelayedCallManagerIndex, nullptr);
        m_Manager.ClearAll();
        ObjectServicesFixture::TearDown();
    }
    DelayedCallManager m_Manager{kMemBaseObject, kCreateObjectDefault};
};

TEST_F(DestroyFromScriptFixture, ZeroDelayStopsTheBehavioursOfTheObjectAndItsChildrenButNotGrandchildren)
{
    struct Case
    {
        float delay;
        bool stopsAtOnce;
    };
    // A negative delay counts as no delay. With 2.0 the behaviours must stay enabled, since the
    // object lives on until the call is due.
    for (const Case& c : {Case{0.0f, true}, Case{-1.0f, true}, Case{2.0f, false}})
    {
        GameObject& root = MakeGameObject(true);
        GameObject& child = MakeGameObject(true, &root);
        GameObject& grandchild = MakeGameObject(true, &child);
        ServicesProbe& onRoot = AddProbe(&root);
        ServicesProbe& onChild = AddProbe(&child);
        ServicesProbe& onGrandchild = AddProbe(&grandchild);
        // Taken anew in each round, because the call scheduled by the round before is still
        // waiting. Only the growth by one is checked.
        const size_t pending = m_Manager.GetPendingCallCount();

        DestroyObjectFromScript(root.GetInstanceID(), c.delay);
        EXPECT_EQ(!c.stopsAtOnce, onRoot.GetEnabled()) << c.delay;
        EXPECT_EQ(!c.stopsAtOnce, onChild.GetEnabled()) << c.delay;
        // Stopping reaches one level below the destroyed object. The grandchild stays enabled even
        // with zero delay, although it belongs to the same hierarchy.
        EXPECT_TRUE(onGrandchild.GetEnabled()) << c.delay;
        EXPECT_EQ(pending + 1, m_Manager.GetPendingCallCount()) << "the destruction is scheduled";
    }
}

TEST_F(DestroyFromScriptFixture, ABehaviourStopsAtOnceAndAMissingObjectSchedulesNothing)
{
    ServicesProbe& probe = AddProbe(nullptr);
    // The ID may name a component as well as a game object. The behaviour is disabled at once, but
    // its destruction still waits in the manager.
    DestroyObjectFromScript(probe.GetInstanceID(), 0.0f);
    EXPECT_FALSE(probe.GetEnabled());
    EXPECT_EQ(1u, m_Manager.GetPendingCallCount());
    // ID 0 and an ID that no object has are both ignored without an error, and the count stays at
    // the one call made for the probe.
    DestroyObjectFromScript(0, 0.0f);
    DestroyObjectFromScript(-987654, 0.0f);
    EXPECT_EQ(1u, m_Manager.GetPendingCallCount());
    EXPECT_TRUE(g_Errors.empty());
}

TEST_F(ObjectServicesFixture, UnloadAndImmediateDestroyFromScript)
{
    UnloadAssetFromScript(nullptr);
    DestroyObjectImmediateFromScript(nullptr);
    // Only the ID is kept, because a pointer could not be used after the unload. Both calls act at
    // once: the object is gone when they return, and this fixture installs no DelayedCallManager.
    const int unloaded = AddProbe(nullptr).GetInstanceID();
    UnloadAssetFromScript(PPtrDereference(unloaded));
    EXPECT_FALSE(InstanceIDExists(unloaded));
    const int destroyed = AddProbe(nullptr).GetInstanceID();
    DestroyObjectImmediateFromScript(PPtrDereference(destroyed));
    EXPECT_FALSE(InstanceIDExists(destroyed));
}

// The arguments may be null C strings. Building a std::string from a null pointer is undefined, so
// each side needs its own check before the two are joined.
TEST(ObjectServicesStrings, StringConcatJoinsAndTreatsNullAsEmpty)
{
    EXPECT_EQ("ab", StringConcat("a", "b"));
    EXPECT_EQ("b", StringConcat(nullptr, "b"));
    EXPECT_EQ("a", StringConcat("a", nullptr));
}
} // namespace
