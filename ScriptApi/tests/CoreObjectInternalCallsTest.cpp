/*
 * Exercises the natives behind the engine's object, component and behaviour classes the way a
 * script reaches them: a name is resolved to a typed function, which is then called with wrappers.
 * The registration test checks the names alone; the others run on a small world, built anew for
 * each test, of three nested game objects carrying recording scripts. Results are read from
 * returned wrappers, from the native objects behind them, from the call log or from the exception
 * raised. Natives must be registered before a name is resolved. The call log, the tag manager and
 * the loaded level's data outlive a test, so tests that use them clear or restore them.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "ScriptApi/ComponentQuery.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace RecordingScripts;
using WrapperPtr = ScriptingObjectPtr;

// The signature has to be the one the native was registered with. Asking for another one raises
// MissingMethodException instead of returning a function of the wrong type.
template <typename Signature> Signature* Call(const char* name)
{
    return ResolveInternalCall<Signature>(name);
}

// Runs again for each test, so registering the same names repeatedly has to be harmless.
void RegisterAll()
{
    RegisterObjectInternalCalls();
    RegisterGameObjectInternalCalls();
    RegisterBehaviourInternalCalls();
}

// --- Registration

const char* const kCoreObjectCallNames[] = {
    "OrvexEngine.Object::Internal_CloneSingle",
    "OrvexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
    "OrvexEngine.Object::Destroy",
    "OrvexEngine.Object::DestroyImmediate",
    "OrvexEngine.Object::FindObjectsOfType",
    "OrvexEngine.Object::get_name",
    "OrvexEngine.Object::set_name",
    "OrvexEngine.Object::DontDestroyOnLoad",
    "OrvexEngine.Object::set_hideFlags",
    "OrvexEngine.Object::ToString",
    "OrvexEngine.GameObject::GetComponent",
    "OrvexEngine.GameObject::GetComponentFastPath",
    "OrvexEngine.GameObject::GetComponentsInternal",
    "OrvexEngine.GameObject::get_transform",
    "OrvexEngine.GameObject::get_layer",
    "OrvexEngine.GameObject::set_layer",
    "OrvexEngine.GameObject::SetActive",
    "OrvexEngine.GameObject::get_activeSelf",
    "OrvexEngine.GameObject::get_activeInHierarchy",
    "OrvexEngine.GameObject::get_tag",
    "OrvexEngine.GameObject::set_tag",
    "OrvexEngine.GameObject::CompareTag",
    "OrvexEngine.GameObject::FindGameObjectWithTag",
    "OrvexEngine.GameObject::SendMessage",
    "OrvexEngine.GameObject::Internal_AddComponentWithType",
    "OrvexEngine.GameObject::Internal_CreateGameObject",
    "OrvexEngine.Component::get_transform",
    "OrvexEngine.Component::get_gameObject",
    "OrvexEngine.Component::GetComponentFastPath",
    "OrvexEngine.Component::GetComponentsForListInternal",
    "OrvexEngine.Component::CompareTag",
    "OrvexEngine.Behaviour::get_enabled",
    "OrvexEngine.Behaviour::set_enabled",
    "OrvexEngine.Behaviour::get_isActiveAndEnabled",
    "OrvexEngine.MonoBehaviour::Internal_CancelInvokeAll",
    "OrvexEngine.MonoBehaviour::Invoke",
    "OrvexEngine.MonoBehaviour::InvokeRepeating",
    "OrvexEngine.MonoBehaviour::StartCoroutine_Auto",
    "OrvexEngine.MonoBehaviour::StartCoroutine",
    "OrvexEngine.MonoBehaviour::StopCoroutine",
    "OrvexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
    "OrvexEngine.MonoBehaviour::StopCoroutine_Auto",
};

// Covers three ways to ask for a native: by bare name, by name with a parameter list, and by name
// together with a C++ signature.
TEST(CoreObjectInternalCallsRegistration, EveryNameResolvesAndAMisspeltOneFails)
{
    RegisterAll();
    // Pins the size of the table, so a name added or dropped there needs this number changed too.
    EXPECT_EQ(42u, std::size(kCoreObjectCallNames));
    for (const char* name : kCoreObjectCallNames)
        EXPECT_NE(nullptr, FindInternalCall(name)) << name;
    // A plain lookup answers an unknown name with null; only the typed resolve raises.
    EXPECT_EQ(nullptr, FindInternalCall("OrvexEngine.GameObject::GetComponnet"));
    // The scripting side resolves the name with its parameter list.
    EXPECT_NE(nullptr, Call<bool(WrapperPtr)>("OrvexEngine.Behaviour::get_enabled()"));
    // Another C++ type is a different method.
    const Raised wrongType = CatchRaise([] { Call<int(WrapperPtr)>("OrvexEngine.Behaviour::get_enabled"); });
    // The name exists, but its native returns bool, so asking for int must fail. Otherwise the
    // caller would read a return value of the wrong type.
    EXPECT_TRUE(wrongType.raised);
    EXPECT_EQ("MissingMethodException", wrongType.className);
}

// --- Fixture: a loaded script manager and recording scripts.

// A script interface (an object type of its own, so no C++ type's class is replaced).
struct QueryTargetInterface : Managed::ObjectHeader
{
};

// Built once and kept in a static. Queries match on the class record itself, so a second record of
// the same name would be a different interface to them.
Managed::ClassRecord* QueryInterface()
{
    static Managed::ClassRecord* const klass =
        Managed::ClassBuilder<QueryTargetInterface>(kRecordingImage, "", "IQueryTarget", nullptr,
                                                    Managed::kTypeAttrPublic | Managed::kTypeAttrInterface |
                                                        Managed::kTypeAttrAbstract)
            .Done();
    return klass;
}
// Called afresh by many queries below, which count on getting the same class back each time.
Managed::ClassRecord* QueryBaseClass()
{
    return MakeRecordingClass("QueryBase", {});
}
Managed::ClassRecord* QueryDerivedClass()
{
    // The static makes the block run once; on every further run push_back would add the interface
    // to the class another time.
    static Managed::ClassRecord* const klass = []
    {
        Managed::ClassRecord* made =
            MakeRecordingClass("QueryDerived", {}, RecordingBase::kMonoBehaviour, QueryBaseClass());
        made->m_Interfaces.push_back(QueryInterface());
        return made;
    }();
    return klass;
}

// Queries take the type object that a script gets from typeof, not the class record, so each class
// is converted here first.
ScriptingObjectPtr TypeOf(ScriptingClassPtr klass)
{
    return ScriptingClassGetSystemType(klass);
}

class CoreObjectCallsTest : public ::testing::Test
{
protected:
    // The order matters: classes first, then the loaded manager, then the natives, and only then a
    // world whose behaviours use all of them.
    void SetUp() override
    {
        // Making the derived class also makes its base and the interface, so this one call
        // prepares all the query types.
        QueryDerivedClass();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterAll();
        m_World = std::make_unique<RecordingWorld>();
        // Root (active) > Child (inactive) > Leaf (active itself).
        m_Root = &m_World->MakeGameObject("Root");
        m_Child = &m_World->MakeGameObject("Child");
        m_Leaf = &m_World->MakeGameObject("Leaf");
        m_Child->GetTransform().SetParent(&m_Root->GetTransform());
        m_Leaf->GetTransform().SetParent(&m_Child->GetTransform());
        // Each object already has its Transform at index 0, so its behaviour lands at index 1,
        // which is where the tests look for it.
        m_World->AddBehaviour(*m_Root, QueryBaseClass(), "R");
        m_World->AddBehaviour(*m_Child, QueryDerivedClass(), "C");
        m_World->AddBehaviour(*m_Leaf, QueryDerivedClass(), "L");
        // Child is switched off only after everything is attached. Leaf keeps its own active flag
        // but is now inactive in the hierarchy, which gives the tests an object whose two answers
        // differ.
        m_Child->SetActiveState(0);
    }
    void TearDown() override { m_World.reset(); }

    // An object has one wrapper for as long as it lives, so the tests can compare results by
    // pointer.
    static WrapperPtr Wrap(Object* object) { return ScriptingWrapperFor(object); }

    std::unique_ptr<RecordingWorld> m_World;
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    GameObject* m_Leaf = nullptr;
};

using GetComponentsInternal = WrapperPtr(WrapperPtr, WrapperPtr, bool, bool, bool, bool, WrapperPtr);

// One search and the number of matches it must give in the fixture's world.
struct QueryCase
{
    const char* label;
    int from; // 0 root, 1 child, 2 leaf
    // A function instead of the record itself: the table is initialised before any test runs, and
    // the class should be made only when a case asks for it.
    Managed::ClassRecord* (*type)();
    bool recursive;
    bool includeInactive;
    bool upwards;
    int expected;
};

Managed::ClassRecord* ComponentClass()
{
    return EngineApiClass("Component");
}
Managed::ClassRecord* TransformClass()
{
    return EngineApiClass("Transform");
}

// The counts follow from the fixture. A recursive search from Root for QueryBase finds R, C and L,
// so 3; leaving out inactive objects drops Child and Leaf with it, so 1. The interface is
// implemented by the derived class alone, so C and L give 2. Going upwards from Leaf passes three
// Transforms, while Root has only its own.
const QueryCase kQueryCases[] = {
    {"Component on the object: every component, the Transform too", 0, &ComponentClass, false, true, false,
     2},
    {"a script base class finds derived scripts, inactive included", 0, &QueryBaseClass, true, true, false,
     3},
    {"without include inactive the inactive subtree is skipped", 0, &QueryBaseClass, true, false, false, 1},
    {"an interface matches the scripts implementing it", 0, &QueryInterface, true, true, false, 2},
    {"the ancestors of the leaf", 2, &TransformClass, true, true, true, 3},
    {"the ancestors of a root are itself", 0, &TransformClass, true, true, true, 1},
    {"an inactive object alone without include inactive", 1, &ComponentClass, false, false, false, 0},
};

TEST_F(CoreObjectCallsTest, ComponentsByManagedTypeIntoArrays)
{
    auto* call = Call<GetComponentsInternal>("OrvexEngine.GameObject::GetComponentsInternal");
    GameObject* from[] = {m_Root, m_Child, m_Leaf};
    for (const QueryCase& c : kQueryCases)
    {
        SCOPED_TRACE(c.label);
        // With null in place of a list, the matches come back as a new array.
        WrapperPtr result = call(Wrap(from[c.from]), TypeOf(c.type()), true, c.recursive, c.includeInactive,
                                 c.upwards, nullptr);
        ScriptingArrayPtr array = ScriptingObjectAsArray(result);
        // No match still gives an array, of length 0, so a script can loop over the result without
        // a null check. The case of the inactive Child alone relies on this.
        ASSERT_NE(nullptr, array);
        EXPECT_EQ(c.expected, ScriptingArrayLength(array));
        // The array must be filled to its end, without null entries for components that were
        // skipped.
        for (int i = 0; i < ScriptingArrayLength(array); ++i)
            EXPECT_NE(nullptr, ScriptingArrayGetElement(array, i));
    }
}

TEST_F(CoreObjectCallsTest, ComponentSearchEdges)
{
    // Walk order: the root's behaviour first, then the child's and the leaf's (pre-order).
    ComponentQuery query;
    query.gameObject = m_Root;
    query.type = TypeOf(QueryBaseClass());
    query.recursive = true;
    query.includeInactive = true;
    // With firstOnly the result is the component's wrapper itself, not an array holding one
    // element.
    query.firstOnly = true;
    EXPECT_EQ(Wrap(m_Root->GetComponentPtrAtIndex(1)), GetComponentsImplementation(query));
    // Direction 2 matches nothing, although the type and the object would. The empty answer
    // depends on the form of the result: null for a single component, an array of length 0
    // otherwise.
    query.direction = 2;
    EXPECT_EQ(nullptr, GetComponentsImplementation(query));
    query.firstOnly = false;
    EXPECT_EQ(0, ScriptingArrayLength(ScriptingObjectAsArray(GetComponentsImplementation(query))));

    // Goes back to a direction that finds something, so that the missing type is the one reason
    // left for the exception.
    query.direction = 0;
    query.type = nullptr;
    const Raised raised = CatchRaise([&] { GetComponentsImplementation(query); });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_EQ("Type cannot be null.", raised.message);

    // The untyped result's elements are of the Component class.
    query.type = TypeOf(QueryBaseClass());
    // All matches here are scripts, yet the array's class is the one for Component, so the element
    // type must not be taken from the type searched for.
    ScriptingArrayPtr array = ScriptingObjectAsArray(GetComponentsImplementation(query));
    EXPECT_EQ(ScriptingArrayClassOf(ComponentClass(), 1),
              ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(array)));
}

// A caller's list is reused: matches overwrite its items from the front, the rest is cleared, and
// size and version are brought up to date.
TEST_F(CoreObjectCallsTest, AListIsRefilledInPlace)
{
    auto* list = Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::Component*>>(), 8);
    ScriptingArrayPtr items = list->m_Items;
    ASSERT_EQ(8, ScriptingArrayLength(items));
    WrapperPtr filler = Wrap(&m_Root->GetTransform());
    // Every slot gets a wrapper that is not a match, so a slot the native fails to overwrite or
    // clear shows up below.
    for (int i = 0; i < 8; ++i)
        ScriptingArraySetElement(items, i, filler);
    list->m_Version = 5;

    auto* call = Call<GetComponentsInternal>("OrvexEngine.GameObject::GetComponentsInternal");
    // The return value is null because the result goes into the list.
    EXPECT_EQ(nullptr, call(Wrap(m_Root), TypeOf(QueryBaseClass()), false, true, true, false,
                            reinterpret_cast<WrapperPtr>(list)));
    // Three matches fit into eight slots, so the items array must stay the same object.
    EXPECT_EQ(items, list->m_Items);
    EXPECT_EQ(3, list->m_Size);
    // The version moves from 5 to 6. Enumerators of a managed list compare it to notice that the
    // list changed under them.
    EXPECT_EQ(6, list->m_Version);
    EXPECT_EQ(Wrap(m_Root->GetComponentPtrAtIndex(1)), ScriptingArrayGetElement(items, 0));
    EXPECT_EQ(Wrap(m_Child->GetComponentPtrAtIndex(1)), ScriptingArrayGetElement(items, 1));
    EXPECT_EQ(Wrap(m_Leaf->GetComponentPtrAtIndex(1)), ScriptingArrayGetElement(items, 2));
    // Slots 3 to 7 lie beyond the new size, but a wrapper left there would still be referenced by
    // the array, so they must be null.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(nullptr, ScriptingArrayGetElement(items, i)) << i;

    // Too short an items array is replaced by one of exactly the match count.
    auto* shortList = Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::Component*>>(), 1);
    auto* forList = Call<WrapperPtr(WrapperPtr, WrapperPtr, WrapperPtr)>(
        "OrvexEngine.Component::GetComponentsForListInternal");
    // Root holds two components, its Transform and R, but the list has room for one. The call is
    // made on the Transform and still finds both, as it searches the game object that component
    // belongs to.
    forList(Wrap(&m_Root->GetTransform()), TypeOf(ComponentClass()), reinterpret_cast<WrapperPtr>(shortList));
    EXPECT_EQ(2, shortList->m_Size);
    EXPECT_EQ(2, ScriptingArrayLength(shortList->m_Items));
}

// The caller passes the address one pointer beyond the place for the result, and the native writes
// just below it. Here that is &slots[1] for a result in slots[0].
TEST_F(CoreObjectCallsTest, FastPathWritesTheSlotBelowTheAddress)
{
    using FastPath = WrapperPtr(WrapperPtr, WrapperPtr, void*);
    auto* fast = Call<FastPath>("OrvexEngine.GameObject::GetComponentFastPath");
    // Slot 0 starts with a wrapper other than the one expected, so the comparison below cannot
    // pass unless the native writes to it.
    WrapperPtr slots[2] = {Wrap(m_Root), nullptr};
    WrapperPtr transform = Wrap(&m_Root->GetTransform());
    // The result is both returned and stored, and the two must agree.
    EXPECT_EQ(transform, fast(Wrap(m_Root), TypeOf(TransformClass()), &slots[1]));
    EXPECT_EQ(transform, slots[0]);
    // Script types go through the full search.
    EXPECT_EQ(Wrap(m_Root->GetComponentPtrAtIndex(1)),
              fast(Wrap(m_Root), TypeOf(QueryBaseClass()), &slots[1]));

    // A missing object: null into the slot first, then the raise.
    slots[0] = transform;
    // The slot was refilled just before, so finding null there shows that it was cleared even
    // though the call ended in an exception. A caller that catches it does not read an old
    // component.
    const Raised raised = CatchRaise([&] { fast(nullptr, TypeOf(TransformClass()), &slots[1]); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ(nullptr, slots[0]);

    slots[0] = transform;
    EXPECT_EQ("Type cannot be null.", CatchRaise([&] { fast(Wrap(m_Root), nullptr, &slots[1]); }).message);
    EXPECT_EQ(nullptr, slots[0]);

    auto* viaComponent = Call<FastPath>("OrvexEngine.Component::GetComponentFastPath");
    // An interface is found through any component of the object, here the Transform. Leaf is
    // inactive in the hierarchy, which does not hide its components from this search.
    EXPECT_EQ(Wrap(m_Leaf->GetComponentPtrAtIndex(1)),
              viaComponent(Wrap(&m_Leaf->GetTransform()), TypeOf(QueryInterface()), &slots[1]));
}

TEST_F(CoreObjectCallsTest, GameObjectsAreMadeNamedAndDescribed)
{
    auto* create =
        Call<void(WrapperPtr, ScriptingStringPtr)>("OrvexEngine.GameObject::Internal_CreateGameObject");
    auto* toString = Call<ScriptingStringPtr(WrapperPtr)>("OrvexEngine.Object::ToString");
    auto* getName = Call<ScriptingStringPtr(WrapperPtr)>("OrvexEngine.Object::get_name");
    auto* setName = Call<void(WrapperPtr, ScriptingStringPtr)>("OrvexEngine.Object::set_name");

    // This wrapper has no native object yet; the create call makes one and ties the two together.
    WrapperPtr wrapper = ScriptingObjectNew(EngineApiClass("GameObject"));
    create(wrapper, nullptr);
    auto* made = static_cast<GameObject*>(GetCachedNativePointer(wrapper));
    ASSERT_NE(nullptr, made);
    // A null name is accepted and replaced by the default one.
    EXPECT_EQ("New Game Object", ScriptingStringToCpp(getName(wrapper)));
    EXPECT_NE(nullptr, made->QueryTransform());
    // The link must work in both directions: the wrapper leads to the object, and the object back
    // to this same wrapper, not a second one.
    EXPECT_EQ(wrapper, Wrap(made));

    setName(wrapper, ScriptingStringNew("Player"));
    // The text is the object's name followed by its full class name in brackets.
    EXPECT_EQ("Player (OrvexEngine.GameObject)", ScriptingStringToCpp(toString(wrapper)));
    // ToString accepts a missing object and describes it as null, unlike get_name, which raises
    // for one.
    EXPECT_EQ("null", ScriptingStringToCpp(toString(nullptr)));

    // Destroyed: the wrapper stays but describes nothing; required calls raise.
    DestroyObjectChecked(made, false);
    EXPECT_EQ("null", ScriptingStringToCpp(toString(wrapper)));
    EXPECT_EQ("NullReferenceException", CatchRaise([&] { getName(wrapper); }).className);
}

TEST_F(CoreObjectCallsTest, ActivationLayerAndTransform)
{
    WrapperPtr root = Wrap(m_Root);
    WrapperPtr leaf = Wrap(m_Leaf);
    auto* activeSelf = Call<bool(WrapperPtr)>("OrvexEngine.GameObject::get_activeSelf");
    auto* activeInHierarchy = Call<bool(WrapperPtr)>("OrvexEngine.GameObject::get_activeInHierarchy");
    auto* setActive = Call<void(WrapperPtr, bool)>("OrvexEngine.GameObject::SetActive");
    // Leaf's own flag is on, but its parent Child is off, so only the first of the two getters
    // answers true.
    EXPECT_TRUE(activeSelf(leaf));
    EXPECT_FALSE(activeInHierarchy(leaf));
    // Only Child is switched. Leaf becomes active in the hierarchy without its own flag being
    // touched.
    setActive(Wrap(m_Child), true);
    EXPECT_TRUE(activeInHierarchy(leaf));

    auto* setLayer = Call<void(WrapperPtr, int32_t)>("OrvexEngine.GameObject::set_layer");
    auto* getLayer = Call<int32_t(WrapperPtr)>("OrvexEngine.GameObject::get_layer");
    setLayer(root, 5);
    EXPECT_EQ(5, getLayer(root));

    auto* goTransform = Call<WrapperPtr(WrapperPtr)>("OrvexEngine.GameObject::get_transform");
    auto* componentTransform = Call<WrapperPtr(WrapperPtr)>("OrvexEngine.Component::get_transform");
    auto* componentGameObject = Call<WrapperPtr(WrapperPtr)>("OrvexEngine.Component::get_gameObject");
    WrapperPtr behaviour = Wrap(m_Root->GetComponentPtrAtIndex(1));
    EXPECT_EQ(Wrap(&m_Root->GetTransform()), goTransform(root));
    // The behaviour and its game object must hand out the same Transform wrapper.
    EXPECT_EQ(goTransform(root), componentTransform(behaviour));
    EXPECT_EQ(root, componentGameObject(behaviour));
}

TEST_F(CoreObjectCallsTest, RaisesIntoTheScript)
{
    ::MonoBehaviour& loose = m_World->MakeUnattached(QueryBaseClass(), "U", true);
    // A behaviour that belongs to no game object, for the calls that have to go through one.
    WrapperPtr unattached = Wrap(&loose);
    WrapperPtr transform = Wrap(&m_Root->GetTransform());
    WrapperPtr behaviour = Wrap(m_Root->GetComponentPtrAtIndex(1));
    WrapperPtr routine = Wrap(m_Root); // any non-null object stands for the enumerator here

    auto* componentTransform = Call<WrapperPtr(WrapperPtr)>("OrvexEngine.Component::get_transform");
    auto* componentCompareTag =
        Call<bool(WrapperPtr, ScriptingStringPtr)>("OrvexEngine.Component::CompareTag");
    auto* compareTag = Call<bool(WrapperPtr, ScriptingStringPtr)>("OrvexEngine.GameObject::CompareTag");
    auto* setTag = Call<void(WrapperPtr, ScriptingStringPtr)>("OrvexEngine.GameObject::set_tag");
    auto* start = Call<WrapperPtr(WrapperPtr, WrapperPtr)>("OrvexEngine.MonoBehaviour::StartCoroutine_Auto");
    auto* startByName = Call<WrapperPtr(WrapperPtr, ScriptingStringPtr, WrapperPtr)>(
        "OrvexEngine.MonoBehaviour::StartCoroutine");
    auto* stop =
        Call<void(WrapperPtr, WrapperPtr)>("OrvexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto");
    auto* stopRecord = Call<void(WrapperPtr, WrapperPtr)>("OrvexEngine.MonoBehaviour::StopCoroutine_Auto");
    auto* getEnabled = Call<bool(WrapperPtr)>("OrvexEngine.Behaviour::get_enabled");

    // One failing call with the exact class and message the script must see.
    struct RaiseCase
    {
        const char* label;
        std::function<void()> call;
        const char* className;
        const char* message;
    };
    // The lambdas hold the natives and wrappers above by reference, so the table must not outlive
    // this test. Each case breaks a single condition: the calls on a Transform pass a routine that
    // is not null, because a null routine has an exception of its own. A missing object is also
    // not treated alike everywhere: starting a coroutine on it gives an ArgumentException, reading
    // the enabled flag a NullReferenceException with an empty message.
    const std::vector<RaiseCase> cases = {
        {"transform of an unattached component", [&] { componentTransform(unattached); }, "OrvexException",
         "The component is not attached to any game object!"},
        {"tag of an unattached component",
         [&] { componentCompareTag(unattached, ScriptingStringNew("Untagged")); }, "OrvexException",
         "The component is not attached to any game object!"},
        {"an unknown tag name", [&] { compareTag(Wrap(m_Root), ScriptingStringNew("Nope")); },
         "OrvexException", "Tag: Nope is not defined."},
        {"a null tag name", [&] { setTag(Wrap(m_Root), nullptr); }, "NullReferenceException",
         "Tag: tag name is null."},
        {"start with a null routine", [&] { start(behaviour, nullptr); }, "NullReferenceException", "(null)"},
        {"start with a null name", [&] { startByName(behaviour, nullptr, nullptr); },
         "NullReferenceException", "(null)"},
        {"start on a Transform", [&] { start(transform, routine); }, "ArgumentException",
         "Coroutines can only be started from a MonoBehaviour"},
        {"start by name on a missing object",
         [&] { startByName(nullptr, ScriptingStringNew("Run"), nullptr); }, "ArgumentException",
         "Coroutines can only be started from a MonoBehaviour"},
        {"stop with a null routine", [&] { stop(behaviour, nullptr); }, "NullReferenceException", "(null)"},
        {"stop on a Transform", [&] { stop(transform, routine); }, "ArgumentException",
         "Coroutines can only be stopped on a MonoBehaviour"},
        {"stop a record on a Transform", [&] { stopRecord(transform, routine); }, "ArgumentException",
         "Coroutines can only be stopped on a MonoBehaviour"},
        {"a required self that is missing", [&] { getEnabled(nullptr); }, "NullReferenceException", ""},
    };
    for (const RaiseCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Catching each raise separately lets the loop go on, so one run reports every case that
        // differs.
        const Raised raised = CatchRaise(c.call);
        EXPECT_TRUE(raised.raised);
        EXPECT_EQ(c.className, raised.className);
        EXPECT_EQ(c.message, raised.message);
    }
}

TEST_F(CoreObjectCallsTest, BehaviourSwitch)
{
    WrapperPtr behaviour = Wrap(m_Root->GetComponentPtrAtIndex(1));
    auto* getEnabled = Call<bool(WrapperPtr)>("OrvexEngine.Behaviour::get_enabled");
    auto* setEnabled = Call<void(WrapperPtr, bool)>("OrvexEngine.Behaviour::set_enabled");
    auto* activeAndEnabled = Call<bool(WrapperPtr)>("OrvexEngine.Behaviour::get_isActiveAndEnabled");
    EXPECT_TRUE(getEnabled(behaviour));
    EXPECT_TRUE(activeAndEnabled(behaviour));
    // Root is active, so the switch alone decides both answers here; for Child's behaviour below
    // it is the inactive object that decides the second one.
    setEnabled(behaviour, false);
    EXPECT_FALSE(getEnabled(behaviour));
    EXPECT_FALSE(activeAndEnabled(behaviour));
    // Enabled on an inactive object: on, but not in the manager.
    WrapperPtr childBehaviour = Wrap(m_Child->GetComponentPtrAtIndex(1));
    EXPECT_TRUE(getEnabled(childBehaviour));
    EXPECT_FALSE(activeAndEnabled(childBehaviour));
}
} // namespace

namespace
{
// Its one method, Ping, is written to the call log with the behaviour's label in front, so a
// behaviour labelled T leaves T.Ping.
Managed::ClassRecord* MessageTargetClass()
{
    return MakeRecordingClass("CoreCallsMessageTarget", {{"Ping"}});
}

TEST_F(CoreObjectCallsTest, MessagesClonesAndDestruction)
{
    MessageTargetClass();
    // The class above may be newer than the manager loaded in SetUp, so the manager is ensured
    // again before a behaviour of that class is added.
    ScriptComponentTest::EnsureLoadedManager();
    GameObject& target = m_World->MakeGameObject("Target");
    m_World->AddBehaviour(target, MessageTargetClass(), "T");
    auto* sendMessage = Call<void(WrapperPtr, ScriptingStringPtr, WrapperPtr, int32_t)>(
        "OrvexEngine.GameObject::SendMessage");
    // Drops what was recorded while the behaviour was being added, so the log holds only what the
    // messages cause.
    CallLog().clear();
    // The options (1: require a receiver) change nothing, and a missing receiver is not reported.
    sendMessage(Wrap(&target), ScriptingStringNew("Ping"), nullptr, 1);
    sendMessage(Wrap(&target), ScriptingStringNew("Missing"), nullptr, 1);
    // Two messages were sent but one entry is expected: the object has no method called Missing,
    // and that message passes without a trace.
    EXPECT_EQ(std::vector<std::string>{"T.Ping"}, CallLog());
    target.SetActiveState(0);
    sendMessage(Wrap(&target), ScriptingStringNew("Ping"), nullptr, 0);
    // Still the single entry from before, because an inactive object does not receive messages.
    EXPECT_EQ(std::vector<std::string>{"T.Ping"}, CallLog());

    auto* clone = Call<WrapperPtr(WrapperPtr)>("OrvexEngine.Object::Internal_CloneSingle");
    // Leaf has no children, so this clone is a single object; the copy is told apart by the suffix
    // on its name.
    WrapperPtr copy = clone(Wrap(m_Leaf));
    auto* copied = static_cast<GameObject*>(GetCachedNativePointer(copy));
    ASSERT_NE(nullptr, copied);
    EXPECT_STREQ("Leaf(Clone)", copied->GetName());
    EXPECT_EQ("NullReferenceException", CatchRaise([&] { clone(nullptr); }).className);

    auto* instantiate = Call<WrapperPtr(WrapperPtr, Vector3f*, Quaternionf*)>(
        "OrvexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle");
    // The position and rotation are passed by address, as the signature asks; the rotation is the
    // identity.
    Vector3f position(1.0f, 2.0f, 3.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    auto* placed =
        static_cast<GameObject*>(GetCachedNativePointer(instantiate(Wrap(m_Root), &position, &rotation)));
    ASSERT_NE(nullptr, placed);
    // Root has no parent and neither has its copy, so the world position must be the one passed
    // in.
    const Vector3f placedAt = placed->GetTransform().GetPosition();
    EXPECT_FLOAT_EQ(2.0f, placedAt.y);
    EXPECT_EQ(1u, placed->GetTransform().GetChildrenCount()); // the hierarchy came along
    // The placed copy is destroyed by the test itself once it has been checked.
    DestroyObjectChecked(placed, false);

    auto* destroyImmediate = Call<void(WrapperPtr, bool)>("OrvexEngine.Object::DestroyImmediate");
    auto* destroy = Call<void(WrapperPtr, float)>("OrvexEngine.Object::Destroy");
    // The ID is read while the object still exists; after the next call the copied pointer must
    // not be used, and the ID is the only way left to ask for it.
    const int32_t copyID = copied->GetInstanceID();
    destroyImmediate(copy, false);
    EXPECT_EQ(nullptr, FindObjectInMemory(copyID));
    // A wrapper whose object is gone, and a null reference: nothing is raised.
    EXPECT_FALSE(CatchRaise([&] { destroyImmediate(copy, true); }).raised);
    EXPECT_FALSE(CatchRaise([&] { destroy(nullptr, 0.0f); }).raised);
}
TEST_F(CoreObjectCallsTest, DelayedCallsAndCoroutinesByName)
{
    MessageTargetClass();
    ScriptComponentTest::EnsureLoadedManager();
    GameObject& target = m_World->MakeGameObject("Target");
    // The wrapper is taken from the behaviour, not from its game object, because these calls act
    // on one script.
    WrapperPtr behaviour = Wrap(&m_World->AddBehaviour(target, MessageTargetClass(), "T"));
    auto* invoke = Call<void(WrapperPtr, ScriptingStringPtr, float)>("OrvexEngine.MonoBehaviour::Invoke");
    auto* cancelAll = Call<void(WrapperPtr)>("OrvexEngine.MonoBehaviour::Internal_CancelInvokeAll");
    auto* startByName = Call<WrapperPtr(WrapperPtr, ScriptingStringPtr, WrapperPtr)>(
        "OrvexEngine.MonoBehaviour::StartCoroutine");

    CallLog().clear();
    // Even with a delay of zero the call waits for a frame. The cancel case below depends on that:
    // if Ping ran at once there would be nothing left to cancel.
    invoke(behaviour, ScriptingStringNew("Ping"), 0.0f);
    m_World->Driver().RunFrames(2);
    EXPECT_EQ(std::vector<std::string>{"T.Ping"}, CallLog());

    CallLog().clear();
    invoke(behaviour, ScriptingStringNew("Ping"), 0.0f);
    cancelAll(behaviour);
    // The same two frames that were enough above, so an empty log means the call was cancelled and
    // not merely late.
    m_World->Driver().RunFrames(2);
    EXPECT_TRUE(CallLog().empty());

    // A method that is no coroutine runs at once and starts nothing.
    EXPECT_EQ(nullptr, startByName(behaviour, ScriptingStringNew("Ping"), nullptr));
    // No frame has run since the call, so the entry shows that Ping was executed directly.
    EXPECT_EQ(std::vector<std::string>{"T.Ping"}, CallLog());
}
TEST_F(CoreObjectCallsTest, TagsByName)
{
    // A tag manager of our own with one user tag, the previous one restored after.
    Object* previous = ManagerPtrByIndex(kManagerIndexTagManager);
    // Produced as an engine object, so at the end it is destroyed through DestroySingleObject and
    // not with delete.
    auto* tags = static_cast<TagManager*>(
        ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The defaults go in first and the user tag is added to them; the comparison with Untagged
    // below needs a default tag to be known.
    tags->ResetDefaults();
    tags->RegisterTag(20000, "Enemy");
    // From here on, tag names resolve through this manager, so it has to stay in place until the
    // last tag call.
    SetManagerPtrByIndex(kManagerIndexTagManager, tags);

    WrapperPtr root = Wrap(m_Root);
    auto* getTag = Call<ScriptingStringPtr(WrapperPtr)>("OrvexEngine.GameObject::get_tag");
    auto* setTag = Call<void(WrapperPtr, ScriptingStringPtr)>("OrvexEngine.GameObject::set_tag");
    auto* compareTag = Call<bool(WrapperPtr, ScriptingStringPtr)>("OrvexEngine.GameObject::CompareTag");
    auto* componentCompareTag =
        Call<bool(WrapperPtr, ScriptingStringPtr)>("OrvexEngine.Component::CompareTag");
    auto* findWithTag = Call<WrapperPtr(ScriptingStringPtr)>("OrvexEngine.GameObject::FindGameObjectWithTag");

    setTag(root, ScriptingStringNew("Enemy"));
    EXPECT_EQ("Enemy", ScriptingStringToCpp(getTag(root)));
    EXPECT_TRUE(compareTag(root, ScriptingStringNew("Enemy")));
    EXPECT_FALSE(compareTag(root, ScriptingStringNew("Untagged")));
    // The tag is set on the game object and compared through its Transform, so a component answers
    // with the tag of its owner.
    EXPECT_TRUE(componentCompareTag(Wrap(&m_Root->GetTransform()), ScriptingStringNew("Enemy")));
    EXPECT_EQ(root, findWithTag(ScriptingStringNew("Enemy")));

    // 20001 is one past the only user tag registered, so the object now carries a number that has
    // no name.
    m_Root->SetTag(20001);
    const Raised undefined = CatchRaise([&] { getTag(root); });
    EXPECT_EQ("OrvexException", undefined.className);
    EXPECT_EQ("GameObject has undefined tag!", undefined.message);
    // Puts back a tag number that does not depend on this test's manager.
    m_Root->SetTag(0);

    // The previous manager is restored before this one is destroyed, so the context does not hold
    // a dangling pointer in between.
    SetManagerPtrByIndex(kManagerIndexTagManager, previous);
    DestroySingleObject(tags);
}
TEST_F(CoreObjectCallsTest, ComponentsAddedByType)
{
    // The component rules and the script for the class are prepared before the manager is ensured
    // and before the type is added by a script call.
    InitializeComponentRules();
    RecordingWorld::ScriptFor(MessageTargetClass());
    ScriptComponentTest::EnsureLoadedManager();
    auto* add =
        Call<WrapperPtr(WrapperPtr, WrapperPtr)>("OrvexEngine.GameObject::Internal_AddComponentWithType");
    GameObject& target = m_World->MakeGameObject("Target");
    WrapperPtr added = add(Wrap(&target), TypeOf(MessageTargetClass()));
    ASSERT_NE(nullptr, added);
    // The Transform and the new script make two. A count of 3 would mean that the component was
    // attached twice.
    EXPECT_EQ(2, target.GetComponentCount());
    EXPECT_EQ(GetCachedNativePointer(added), target.GetComponentPtrAtIndex(1));
    auto* getComponent = Call<WrapperPtr(WrapperPtr, WrapperPtr)>("OrvexEngine.GameObject::GetComponent");
    EXPECT_EQ(added, getComponent(Wrap(&target), TypeOf(MessageTargetClass())));
    // A type that the object does not carry gives null, without an exception.
    EXPECT_EQ(nullptr, getComponent(Wrap(&target), TypeOf(QueryBaseClass())));
}
TEST_F(CoreObjectCallsTest, DontDestroyOnLoadKeepsTheInstanceID)
{
    auto* keep = Call<void(WrapperPtr)>("OrvexEngine.Object::DontDestroyOnLoad");
    // A reference to the live list of the loaded level, not a copy, so the entries made by the
    // native are visible here.
    std::vector<int32_t>& kept = GetLoadedLevelInfo().dontDestroyOnLoad;
    // Earlier entries may already be in the list, so the test compares with this size and not with
    // zero.
    const size_t before = kept.size();
    keep(nullptr); // nothing for a null reference
    EXPECT_EQ(before, kept.size());
    keep(Wrap(m_Root));
    ASSERT_EQ(before + 1, kept.size());
    EXPECT_EQ(m_Root->GetInstanceID(), kept.back());
    // The list outlives the test while Root does not, so its ID is taken out again.
    kept.pop_back();
}
} // namespace
