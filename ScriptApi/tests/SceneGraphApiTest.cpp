// The scene graph as scripts see it: component queries through the wrapper members (the script
// layer's walks over the natives), adding script components, and the Transform's computed members.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Ref;

// Two script component classes of the game's image, as the queries' T and U.
struct SceneQueryT : OrvexEngine::MonoBehaviour
{
    // Naming MonoBehaviour's class as the parent makes this a script component class that the
    // queries and AddBehaviour can work with.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<SceneQueryT>(RecordingScripts::kRecordingImage, "", "SceneQueryT",
                                           Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Done();
    }
};
struct SceneQueryU : OrvexEngine::MonoBehaviour
{
    // Shares only the MonoBehaviour parent with SceneQueryT, so a query for one cannot be
    // satisfied by the other.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<SceneQueryU>(RecordingScripts::kRecordingImage, "", "SceneQueryU",
                                           Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Done();
    }
};

// The cast is unchecked: T has to be the script class that belongs to the object's engine class.
template <typename T> T* WrapperOf(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperFor(&object));
}

// Common ground for the component queries and the Transform tests: the registered natives and a
// recording world, which is created anew for each test.
class SceneGraphApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The results are not used; the calls make sure that both classes exist before the manager
        // is loaded.
        Managed::ClassOf<SceneQueryT>();
        Managed::ClassOf<SceneQueryU>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        RegisterValueTypeInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
    }
    void TearDown() override { m_World.reset(); }

    // Without a parent the object stays at the top of the hierarchy.
    GameObject& Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject& made = m_World->MakeGameObject(name);
        if (parent != nullptr)
            made.GetTransform().SetParent(&parent->GetTransform());
        return made;
    }
    void Add(GameObject& gameObject, Managed::ClassRecord* klass) { m_World->AddBehaviour(gameObject, klass); }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
};

// Active root with a U > inactive child with a T and a U > grandchild, active itself, with a T.
class ComponentQueryApiTest : public SceneGraphApiTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because Make and Add work through the world it creates.
        SceneGraphApiTest::SetUp();
        m_Root = &Make("Root");
        m_Child = &Make("Child", m_Root);
        m_Grandchild = &Make("Grandchild", m_Child);
        Add(*m_Root, Managed::ClassOf<SceneQueryU>());
        Add(*m_Child, Managed::ClassOf<SceneQueryT>());
        Add(*m_Child, Managed::ClassOf<SceneQueryU>());
        Add(*m_Grandchild, Managed::ClassOf<SceneQueryT>());
        // Grandchild keeps its own active state but becomes inactive in the hierarchy through
        // this, which is the difference the queries below depend on.
        m_Child->SetActiveState(0);
    }
    // The wrapper is fetched at each call, so the tests work with script objects while the fixture
    // stores only native pointers.
    OrvexEngine::GameObject* Root() { return WrapperOf<OrvexEngine::GameObject>(*m_Root); }
    OrvexEngine::GameObject* Child() { return WrapperOf<OrvexEngine::GameObject>(*m_Child); }
    OrvexEngine::GameObject* Grandchild() { return WrapperOf<OrvexEngine::GameObject>(*m_Grandchild); }

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    GameObject* m_Grandchild = nullptr;
};

TEST_F(ComponentQueryApiTest, InChildrenSkipsWhatIsInactiveInTheHierarchy)
{
    // Both T components sit on Child or below it, so from the active Root there is nothing to
    // find.
    EXPECT_FALSE(Root()->GetComponentInChildren<SceneQueryT>());
    // Child has a T itself, yet an inactive starting object is skipped like any other.
    EXPECT_FALSE(Child()->GetComponentInChildren<SceneQueryT>());
    // Through a component the same walk starts at its game object.
    Ref<OrvexEngine::Transform> rootTransform = Root()->get_transform();
    EXPECT_FALSE(rootTransform->GetComponentInChildren<SceneQueryT>());
    // Finding Root's own U shows that the walk includes its starting object and that the null
    // results above come from inactivity.
    EXPECT_TRUE(rootTransform->GetComponentInChildren<SceneQueryU>());

    // Passing true lets inactive objects in. The order matters to callers: a parent's component
    // comes before those of its children.
    Managed::Array<SceneQueryT*>* all = Root()->GetComponentsInChildren<SceneQueryT>(true);
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(2, all->m_Length);
    EXPECT_EQ(Child()->GetComponent<SceneQueryT>().Get(), (*all)[0]);
    EXPECT_EQ(Grandchild()->GetComponent<SceneQueryT>().Get(), (*all)[1]);
    // Without the flag the result is an empty array and not null, so its length can be read
    // directly.
    EXPECT_EQ(0, Root()->GetComponentsInChildren<SceneQueryT>()->m_Length);
}

TEST_F(ComponentQueryApiTest, InParentSkipsAnInactiveAncestorAndGoesOnAboveIt)
{
    // Going up from Grandchild, the nearest U is on Child. It is passed over because Child is
    // inactive, but the walk does not end there and reaches Root.
    Ref<SceneQueryU> found = Grandchild()->get_transform()->GetComponentInParent<SceneQueryU>();
    ASSERT_TRUE(found);
    EXPECT_EQ(Root()->GetComponent<SceneQueryU>(), found);
    EXPECT_NE(Child()->GetComponent<SceneQueryU>(), found);
}

TEST_F(ComponentQueryApiTest, FastPathGivesNullForAMissingTypeAndRaisesOnADestroyedObject)
{
    // Root has only a U, so a missing type gives null without raising.
    EXPECT_EQ(nullptr, Root()->GetComponent<SceneQueryT>().Get());
    // The Transform is the first component, found without a scan.
    EXPECT_EQ(Root()->get_transform(), Root()->GetComponent<OrvexEngine::Transform>());

    // The wrapper is fetched before the native object is destroyed, so the script side is left
    // holding an object whose native part is gone.
    OrvexEngine::GameObject* leaf = WrapperOf<OrvexEngine::GameObject>(Make("Leaf"));
    RecordingScripts::RecordingWorld::Destroy(*static_cast<::Object*>(GetCachedNativePointer(leaf)));
    // A destroyed object raises where a missing component gives null, so a script can tell the two
    // apart.
    const Raised raised = CatchRaise([leaf] { leaf->GetComponent<SceneQueryT>(); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ("NullReferenceException", raised.className);
}

TEST_F(ComponentQueryApiTest, AddingAScriptClassGivesABoundComponent)
{
    OrvexEngine::GameObject* target = WrapperOf<OrvexEngine::GameObject>(Make("Target"));
    Ref<SceneQueryT> added = target->AddComponent<SceneQueryT>();
    ASSERT_TRUE(added);
    // The new component has exactly the requested class and not just a base of it.
    EXPECT_EQ(Managed::ClassOf<SceneQueryT>(), Managed::ObjectGetClass(added.Get()));
    // A later query returns the same wrapper, so state a script keeps in it is not lost.
    EXPECT_EQ(added, target->GetComponent<SceneQueryT>());
    // The link back to the owner shows that the component is attached and not merely constructed.
    EXPECT_EQ(target, added->get_gameObject().Get());
}

// --- Transform

constexpr float kTolerance = 1e-4f;

void ExpectNear(OrvexEngine::Vector3 expected, OrvexEngine::Vector3 actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

// Rotations equal up to the sign of the quaternion.
void ExpectSameRotation(OrvexEngine::Quaternion expected, OrvexEngine::Quaternion actual)
{
    // A rotation q and its negative describe the same turn, and their dot product is -1, so the
    // absolute value is compared with 1.
    EXPECT_NEAR(1.0f, std::fabs(OrvexEngine::Quaternion::Dot(expected, actual)), kTolerance);
}

using TransformApiTest = SceneGraphApiTest;

TEST_F(TransformApiTest, EulerAnglesAndForwardComeFromTheWorldRotation)
{
    OrvexEngine::Transform* t = WrapperOf<OrvexEngine::Transform>(Make("Turned").GetTransform());
    // A quarter turn about y carries z onto x and x onto -z and leaves y alone, which gives the
    // three directions checked below.
    t->set_eulerAngles({0.0f, 90.0f, 0.0f});
    ExpectNear({0.0f, 90.0f, 0.0f}, t->get_eulerAngles());
    ExpectNear({1.0f, 0.0f, 0.0f}, t->get_forward());
    ExpectNear({0.0f, 1.0f, 0.0f}, t->get_up());
    ExpectNear({0.0f, 0.0f, -1.0f}, t->get_right());
}

TEST_F(TransformApiTest, RotateTurnsAboutWorldAxesOrItsOwn)
{
    GameObject& parent = Make("Parent");
    OrvexEngine::Transform* p = WrapperOf<OrvexEngine::Transform>(parent.GetTransform());
    OrvexEngine::Transform* world = WrapperOf<OrvexEngine::Transform>(Make("World", &parent).GetTransform());
    OrvexEngine::Transform* self = WrapperOf<OrvexEngine::Transform>(Make("Self", &parent).GetTransform());
    // Turned after the children joined, so it turns them too.
    p->set_rotation(OrvexEngine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    const OrvexEngine::Quaternion turn = OrvexEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f);
    // Both children are turned by the same parent and have no turn of their own, so this start
    // value serves for self as well.
    const OrvexEngine::Quaternion start = world->get_rotation();

    world->Rotate({0.0f, 90.0f, 0.0f}, OrvexEngine::Space::World);
    self->Rotate({0.0f, 90.0f, 0.0f});
    // A turn about world axes multiplies from the left, one about the object's own axes from the
    // right. With these two quarter turns the products are (0.5, 0.5, -0.5, 0.5) and (0.5, 0.5,
    // 0.5, 0.5), whose dot product is only 0.5.
    ExpectSameRotation(turn * start, world->get_rotation());
    ExpectSameRotation(start * turn, self->get_rotation());
    // The two differ here, so each test above tells the spaces apart.
    EXPECT_LT(std::fabs(OrvexEngine::Quaternion::Dot(turn * start, start * turn)), 0.99f);
}

TEST_F(TransformApiTest, ParentingKeepsLocalOrWorldPlacement)
{
    GameObject& parent = Make("Parent");
    OrvexEngine::Transform* p = WrapperOf<OrvexEngine::Transform>(parent.GetTransform());
    // The parent is moved away from the origin before anything joins it; at the origin, keeping
    // local or world placement would look the same.
    p->set_position({10.0f, 0.0f, 0.0f});
    OrvexEngine::Transform* keepsLocal = WrapperOf<OrvexEngine::Transform>(Make("Local").GetTransform());
    OrvexEngine::Transform* keepsWorld = WrapperOf<OrvexEngine::Transform>(Make("World").GetTransform());
    keepsLocal->set_position({1.0f, 2.0f, 3.0f});
    keepsWorld->set_position({1.0f, 2.0f, 3.0f});

    // With false the local position stays (1, 2, 3), so the world position becomes 10 + 1 = 11 in
    // x.
    keepsLocal->SetParent(p, false);
    // The property setter keeps the world position instead, so the local x has to become 1 - 10 =
    // -9.
    keepsWorld->set_parent(p);
    ExpectNear({1.0f, 2.0f, 3.0f}, keepsLocal->get_localPosition());
    ExpectNear({11.0f, 2.0f, 3.0f}, keepsLocal->get_position());
    ExpectNear({1.0f, 2.0f, 3.0f}, keepsWorld->get_position());
    EXPECT_EQ(p, keepsWorld->get_parent().Get());
}

TEST_F(TransformApiTest, ChildrenEnumeratorAndPathSearch)
{
    GameObject& a = Make("a");
    GameObject& b = Make("b", &a);
    GameObject& c = Make("c", &b);
    OrvexEngine::Transform* top = WrapperOf<OrvexEngine::Transform>(a.GetTransform());
    OrvexEngine::Transform* leaf = WrapperOf<OrvexEngine::Transform>(c.GetTransform());

    OrvexEngine::Transform::Enumerator* none = leaf->GetEnumerator();
    // With no children the first step already ends the enumeration.
    EXPECT_FALSE(none->MoveNext());

    OrvexEngine::Transform::Enumerator* children = top->GetEnumerator();
    ASSERT_TRUE(children->MoveNext());
    // Only the direct child is enumerated; c, one level further down, does not appear.
    EXPECT_EQ(WrapperOf<OrvexEngine::Transform>(b.GetTransform()), children->get_Current().Get());
    EXPECT_FALSE(children->MoveNext());
    // Reset puts the enumerator back before the first child, so the next step succeeds again.
    children->Reset();
    EXPECT_TRUE(children->MoveNext());

    // The path is relative to the searching transform and does not contain its own name, a.
    Managed::StringObject* path = Managed::StringNew("b/c");
    EXPECT_EQ(leaf, top->Find(path).Get());
    EXPECT_EQ(leaf, top->FindChild(path).Get());
    // The whole path has to match: b exists, but a missing last part still gives null and not b.
    EXPECT_EQ(nullptr, top->Find(Managed::StringNew("b/x")).Get());
}

// The parent setter's warning, with its context object.
struct LoggedWithContext
{
    std::string message;
    int instanceID;
};
std::vector<LoggedWithContext>& ParentWarnings()
{
    // Static because the recording function carries no state; the test clears it before use.
    static std::vector<LoggedWithContext> entries;
    return entries;
}
// Keeps the text and the last argument, the instance ID of the object the message is about.
void RecordParentWarning(const std::string& message, std::string&, std::string&, int, std::string&, int*, int,
                         int instanceID)
{
    ParentWarnings().push_back({message, instanceID});
}
// Takes the console output and drops it, so the expected warning does not clutter the test's
// output.
int SwallowSceneGraphConsole(int, const char*, va_list)
{
    return 0;
}

TEST_F(TransformApiTest, ARectTransformsParentSetterWarnsWithTheTransformAsContext)
{
    GameObject& canvas = Make("Canvas");
    // Made outside the recording world because it needs a RectTransform in place of a plain
    // Transform, so the test destroys it itself at the end.
    GameObject* element = CreateGameObject("Element", 1, 0, "RectTransform", nullptr);
    ASSERT_NE(nullptr, element);
    OrvexEngine::Transform* rect = WrapperOf<OrvexEngine::Transform>(element->GetTransform());
    // The C++ pointer type says only Transform, so this confirms that the managed object really is
    // a RectTransform, the condition for the warning.
    ASSERT_NE(nullptr, Managed::ObjectIsInstance(rect, Managed::ClassOf<OrvexEngine::RectTransform>()));
    OrvexEngine::Transform* plain = WrapperOf<OrvexEngine::Transform>(Make("Plain").GetTransform());
    OrvexEngine::Transform* parent = WrapperOf<OrvexEngine::Transform>(canvas.GetTransform());

    ParentWarnings().clear();
    // The hooks are in place only around the two setters, so messages from creating the objects
    // are not counted.
    SetLogMessageHook(&RecordParentWarning);
    SetPrintConsoleHook(&SwallowSceneGraphConsole);
    // The control case: a plain transform given the same parent in the same way must not warn,
    // which leaves the single entry below to the RectTransform.
    plain->set_parent(parent);
    rect->set_parent(parent);
    SetPrintConsoleHook(nullptr);
    SetLogMessageHook(nullptr);

    // Stops on a wrong count, since the entry is indexed next.
    ASSERT_EQ(1u, ParentWarnings().size());
    EXPECT_EQ("Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, "
              "with the worldPositionStays argument set to false. This will retain local orientation and scale "
              "rather than world orientation and scale, which can prevent common UI scaling issues.",
              ParentWarnings()[0].message);
    // The context is the transform component and not its game object, which has a different
    // instance ID.
    EXPECT_EQ(element->GetTransform().GetInstanceID(), ParentWarnings()[0].instanceID);
    // The re-parenting happens as for any transform.
    EXPECT_EQ(parent, rect->get_parent().Get());
    DestroyObjectChecked(element, false);
}
} // namespace
