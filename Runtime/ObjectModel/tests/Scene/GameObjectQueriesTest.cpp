/*
 * Tests queries over game object hierarchies: the message broadcast, component searches down and
 * up the tree, path and description texts, and lookups by script type. The broadcast tests install
 * RecordPause as the probe callback, which logs deliveries into file-level state and can change
 * another game object in the middle of a broadcast. The script tests install hooks that answer
 * from a table of component IDs and small linked class records. That state outlives a single test,
 * so SetUp resets it, and a test fills in its callback, hooks or table afterwards.
 */
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using SceneTest::kLight;
using SceneTest::kScriptComponent;

// What each pause receiver saw: its game object and the data.
struct Delivery
{
    int32_t gameObjectID;
    int type;
    intptr_t data;
    intptr_t extra;
};
// Kept in order of arrival, since the tests compare the sequence as well as the set of receivers.
std::vector<Delivery> s_Deliveries;

// The broadcast's meddling receiver: when the game object `s_MeddlerID` receives the message it
// applies s_Meddle to the game object `s_VictimID`.
int32_t s_MeddlerID = 0;
int32_t s_VictimID = 0;
// Null means that RecordPause just records.
void (*s_Meddle)(GameObject& victim) = nullptr;

// Destruction is not built in this layer yet: unlink by hand as the fixture's tear-down does.
void DestroyGameObjectByHand(GameObject& gameObject)
{
    GameObject::Container& components = gameObject.GetComponentContainerInternal();
    for (ComponentPair& pair : components)
    {
        Component* component = pair.component;
        // The slot is emptied before its component is destroyed, so the container never holds a
        // pointer to a freed component.
        pair.component = nullptr;
        if (component == nullptr)
            continue;
        if (component->IsDerivedFromClassID(Transform::kClassID))
        {
            Transform* transform = static_cast<Transform*>(component);
            // Only this transform's own links are cut; a father or child would keep its side. That
            // is enough for the victims here, which are never attached to anything.
            transform->GetChildrenInternal().clear();
            transform->SetFatherInternal(nullptr);
        }
        DestroySingleObject(component);
    }
    components.clear();
    DestroySingleObject(&gameObject);
}

// Probe callback for the broadcast tests. It returns void because ASSERT_NE leaves the function
// with a plain return.
void RecordPause(Component& receiver, int messageIndex, MessageData& data)
{
    if (messageIndex != kApplicationPause.messageID)
        return;
    GameObject* owner = receiver.GetGameObjectPtr();
    ASSERT_NE(owner, nullptr);
    // Recorded before meddling, so the meddler's own delivery is logged whatever happens to the
    // victim.
    s_Deliveries.push_back({owner->GetInstanceID(), data.type, data.data, data.extra});
    if (s_Meddle != nullptr && owner->GetInstanceID() == s_MeddlerID)
    {
        // The victim is looked up by ID instead of through a stored pointer, so one that is
        // already destroyed gives null and is skipped.
        if (GameObject* victim = DereferenceAs<GameObject>(s_VictimID))
            s_Meddle(*victim);
    }
}

// Fake script classes for the script-component queries.
struct QueryScriptClass
{
    // A null base ends the inheritance chain, and an empty nameSpace means the class has none.
    // Identity is the record's address; names are never compared.
    const char* name;
    const char* nameSpace;
    const QueryScriptClass* base;
};
const QueryScriptClass kBaseScript{"Mover", "Game.Motion", nullptr};
const QueryScriptClass kDerivedScript{"FastMover", "", &kBaseScript};
const QueryScriptClass kOtherScript{"Jumper", "Game", nullptr};

// The opaque pointer is just a disguised QueryScriptClass pointer. It has to be turned back with
// AsQueryScriptClass before it is read, and nothing in these helpers writes through it, so
// dropping const is harmless.
Managed::ClassRecord* QueryClassRecord(const QueryScriptClass* c)
{
    return reinterpret_cast<Managed::ClassRecord*>(const_cast<QueryScriptClass*>(c));
}
const QueryScriptClass* AsQueryScriptClass(Managed::ClassRecord* c)
{
    return reinterpret_cast<const QueryScriptClass*>(c);
}

// Script component instance ID -> its class (absent: no script instance).
std::vector<std::pair<int32_t, const QueryScriptClass*>> s_ScriptOf;

// Linear search by instance ID. A component without an entry gives null, which is how a test
// expresses a script component that has no instance.
Managed::ClassRecord* QueryClassOfComponent(const Component& component)
{
    for (const auto& entry : s_ScriptOf)
    {
        if (entry.first == component.GetInstanceID())
            return QueryClassRecord(entry.second);
    }
    return nullptr;
}
// A class counts as a subclass of itself, because the walk starts at c. For FastMover against
// Mover the first level differs and the second matches, giving true; Jumper has no base, so
// against Mover the loop ends after one level with false.
bool QueryIsSubclassOf(Managed::ClassRecord* c, Managed::ClassRecord* base)
{
    for (const QueryScriptClass* level = AsQueryScriptClass(c); level != nullptr; level = level->base)
    {
        if (level == AsQueryScriptClass(base))
            return true;
    }
    return false;
}
const char* QueryClassName(Managed::ClassRecord* c)
{
    return AsQueryScriptClass(c)->name;
}
const char* QueryClassNamespace(Managed::ClassRecord* c)
{
    return AsQueryScriptClass(c)->nameSpace;
}
// The system type handle in these tests is the class record's own address, as made by
// AsSystemType, so the conversion is a cast and null stays null.
Managed::ClassRecord* QueryClassFromSystemType(Object::ScriptingObjectPtr systemType)
{
    return reinterpret_cast<Managed::ClassRecord*>(systemType);
}
Object::ScriptingObjectPtr AsSystemType(const QueryScriptClass* c)
{
    return reinterpret_cast<Object::ScriptingObjectPtr>(const_cast<QueryScriptClass*>(c));
}

class GameObjectQueriesTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        s_Deliveries.clear();
        s_Meddle = nullptr;
        s_MeddlerID = s_VictimID = 0;
        s_ScriptOf.clear();
    }
    void TearDown() override
    {
        // Hooks and meddler are removed before the base tear-down, so the objects it cleans up are
        // handled without calling back into the script functions above.
        SetSceneScriptingHooks(nullptr);
        s_Meddle = nullptr;
        SceneFixture::TearDown();
    }

    // The answers depend on s_ScriptOf, which is keyed by instance ID and can therefore be filled
    // only after the components exist. The order of installing hooks and filling the table does
    // not matter, because the table is read at query time.
    static void InstallScriptHooks()
    {
        SceneScriptingHooks hooks;
        hooks.scriptClassOfComponent = &QueryClassOfComponent;
        hooks.isSubclassOf = &QueryIsSubclassOf;
        hooks.scriptClassName = &QueryClassName;
        hooks.scriptClassNamespace = &QueryClassNamespace;
        hooks.classFromSystemType = &QueryClassFromSystemType;
        SetSceneScriptingHooks(&hooks);
    }

    // A game object with a probe; switched on and activated when active.
    GameObject& MakeProbed(const char* name, bool active)
    {
        GameObject& gameObject = MakeGameObject(name);
        AddComponent(gameObject, MessageProbe::kClassID);
        if (active)
            gameObject.Activate();
        return gameObject;
    }

    // root(on) -> {A(off) -> {A1(on)}, B(on)}; probes everywhere, a probe child on B too.
    struct Tree
    {
        // A1 is on but sits below A, which is off, so its own switch and its state in the
        // hierarchy differ. The queries are checked against exactly this difference.
        GameObject* root;
        GameObject* a;
        GameObject* a1;
        GameObject* b;
        std::vector<Component*> probes;  // root, A, A1, B, B's probe child
    };
    Tree MakeTree()
    {
        Tree tree{};
        tree.root = &MakeGameObject("Root");
        tree.a = &MakeGameObject("A");
        tree.a1 = &MakeGameObject("A1");
        tree.b = &MakeGameObject("B");
        Attach(*tree.a, *tree.root);
        Attach(*tree.a1, *tree.a);
        Attach(*tree.b, *tree.root);
        // The loop order fixes the indices the tests rely on: 0 root, 1 A, 2 A1, 3 B. The derived
        // probe added next becomes 4 and shares B with probe 3.
        for (GameObject* gameObject : {tree.root, tree.a, tree.a1, tree.b})
            tree.probes.push_back(&AddComponent(*gameObject, MessageProbe::kClassID));
        tree.probes.push_back(&AddComponent(*tree.b, MessageProbeChild::kClassID));
        // The switches of A1 and B are set first and the root is activated last, so that
        // activation finds B already on. A is deliberately left untouched and stays off.
        tree.a1->SetActiveInternal(true);
        tree.b->SetActiveInternal(true);
        tree.root->Activate();
        return tree;
    }
};

TEST_F(GameObjectQueriesTest, PauseBroadcastReachesActiveGameObjectsInAscendingInstanceID)
{
    GameObject& first = MakeProbed("First", true);
    GameObject& inactive = MakeProbed("Off", false);
    GameObject& second = MakeProbed("Second", true);
    GameObject& third = MakeProbed("Third", true);
    SceneTest::SetProbeCallback(&RecordPause);

    // Distinct field values let the loop below confirm that the data arrives unchanged.
    MessageData data{100001, 1, 0};
    SendMessageToAllGameObjects(kApplicationPause, data);

    // Runtime IDs are negative and count down: the newest game object comes first.
    std::vector<int32_t> expected{third.GetInstanceID(), second.GetInstanceID(), first.GetInstanceID()};
    std::vector<int32_t> reached;
    for (const Delivery& delivery : s_Deliveries)
    {
        reached.push_back(delivery.gameObjectID);
        EXPECT_EQ(delivery.type, 100001);
        EXPECT_EQ(delivery.data, 1);
        EXPECT_EQ(delivery.extra, 0);
    }
    // Comparing whole lists checks the order, and also that the inactive game object received
    // nothing.
    EXPECT_EQ(reached, expected);
    // Guards the premise of the expected order: IDs that count down from below zero make the
    // newest the smallest.
    EXPECT_LT(third.GetInstanceID(), 0);
    (void)inactive;
}

TEST_F(GameObjectQueriesTest, ReceiverThatRemovesALaterGameObjectStopsItsDelivery)
{
    struct Case
    {
        const char* name;
        void (*meddle)(GameObject& victim);
    };
    // Two ways for a receiver to drop out after the broadcast has begun: the object is gone
    // altogether, or it still exists but is no longer active.
    const Case cases[] = {
        {"destroyed", [](GameObject& victim) { DestroyGameObjectByHand(victim); }},
        {"deactivated", [](GameObject& victim) { victim.Deactivate(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Deliveries.clear();
        // Created first, so it has the highest ID and is reached last.
        GameObject& victim = MakeProbed("Victim", true);
        GameObject& middle = MakeProbed("Middle", true);
        // Created last, so it has the lowest ID and is reached first. Without meddling the order
        // would be meddler, middle, victim; the change must therefore take effect before the
        // victim's turn.
        GameObject& meddler = MakeProbed("Meddler", true);
        const int32_t victimID = victim.GetInstanceID();
        s_MeddlerID = meddler.GetInstanceID();
        s_VictimID = victimID;
        s_Meddle = c.meddle;
        SceneTest::SetProbeCallback(&RecordPause);

        MessageData data{100001, 0, 0};
        SendMessageToAllGameObjects(kApplicationPause, data);

        std::vector<int32_t> reached;
        for (const Delivery& delivery : s_Deliveries)
            reached.push_back(delivery.gameObjectID);
        // The middle one shows that the broadcast carries on after the meddling and leaves out
        // just the victim.
        EXPECT_EQ(reached, (std::vector<int32_t>{meddler.GetInstanceID(), middle.GetInstanceID()}));
        // Callback and meddler are cleared before the clean-up below, which changes activation and
        // should not reach them.
        SceneTest::SetProbeCallback(nullptr);
        s_Meddle = nullptr;
        // Leave no active game object behind for the next row.
        for (GameObject* gameObject : {&middle, &meddler})
            gameObject->Deactivate();
        // In the destroyed row the ID no longer resolves, and the victim reference must not be
        // used any more; hence the lookup.
        if (GameObject* left = DereferenceAs<GameObject>(victimID))
            left->Deactivate();
    }
}

TEST_F(GameObjectQueriesTest, ComponentsInChildrenWalkDepthFirst)
{
    Tree tree = MakeTree();
    // The ActiveOnly rows depend on both states, so a wrong tree stops the test here instead of
    // producing misleading list differences.
    ASSERT_FALSE(tree.a1->IsActiveInHierarchy());
    ASSERT_TRUE(tree.b->IsActiveInHierarchy());

    const std::vector<Component*>& p = tree.probes;
    struct Case
    {
        const char* name;
        void (*query)(GameObject& root, int classID, dynamic_array<Component*>& out);
        int classID;
        std::vector<Component*> expected;
    };
    // Expected lists follow the walk root, A, A1, B, with a game object's own components in list
    // order. Probe 4 is of a class derived from MessageProbe, so the plain queries include it
    // while the exact query for the base leaves it out. The lambdas only bind the includeInactive
    // flag, to give all rows one signature.
    const std::vector<Case> cases = {
        // A is off, so A and its whole subtree drop out although A1's own switch is on.
        {"ActiveOnly",
         [](GameObject& r, int id, dynamic_array<Component*>& out) { GetComponentsInChildren(r, false, id, out); },
         MessageProbe::kClassID,
         {p[0], p[3], p[4]}},
        {"IncludeInactive",
         [](GameObject& r, int id, dynamic_array<Component*>& out) { GetComponentsInChildren(r, true, id, out); },
         MessageProbe::kClassID,
         {p[0], p[1], p[2], p[3], p[4]}},
        {"All", &GetComponentsInChildrenAll, MessageProbe::kClassID, {p[0], p[1], p[2], p[3], p[4]}},
        {"ExactLeavesDerivedOut", &GetComponentsInChildrenExact, MessageProbe::kClassID, {p[0], p[1], p[2], p[3]}},
        {"ExactDerived", &GetComponentsInChildrenExact, MessageProbeChild::kClassID, {p[4]}},
        {"ActiveOnlyTransforms",
         [](GameObject& r, int id, dynamic_array<Component*>& out) { GetComponentsInChildren(r, false, id, out); },
         Transform::kClassID,
         {&tree.root->GetTransform(), &tree.b->GetTransform()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Component*> out;
        out.push_back(nullptr);  // appended to, never cleared
        c.query(*tree.root, c.classID, out);
        std::vector<Component*> got(out.begin(), out.end());
        std::vector<Component*> expected{nullptr};
        // The leading null matches the one already in out, so a query that cleared or overwrote
        // its output would fail.
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(got, expected);
    }
}

TEST_F(GameObjectQueriesTest, ExactClassInParentsClimbsToTheRoot)
{
    Tree tree = MakeTree();
    // The search begins at the game object itself: A1's own probe wins over those on A and the
    // root.
    EXPECT_EQ(ComponentOfExactClassInParents(*tree.a1, MessageProbe::kClassID), tree.probes[2]);
    EXPECT_EQ(ComponentOfExactClassInParents(*tree.b, MessageProbeChild::kClassID), tree.probes[4]);
    Component& light = AddComponent(*tree.root, kLight);
    // The climb is A1, A, root, and neither A being off nor A1 being inactive in the hierarchy
    // ends it.
    EXPECT_EQ(ComponentOfExactClassInParents(*tree.a1, kLight), &light);
    // Exact only: a derived class on the way does not answer for its base.
    EXPECT_EQ(ComponentOfExactClassInParents(*tree.a1, Behaviour::kClassID), nullptr);
    // The derived probe sits on B, below the root, and the search never goes downwards.
    EXPECT_EQ(ComponentOfExactClassInParents(*tree.root, MessageProbeChild::kClassID), nullptr);
}

TEST_F(GameObjectQueriesTest, SceneHierarchyPath)
{
    GameObject& root = MakeGameObject("A");
    GameObject& child = MakeGameObject("B");
    Attach(child, root);
    Component& probe = AddComponent(child, MessageProbe::kClassID);
    Component& loose = MakeComponent(MessageProbe::kClassID);
    struct Case
    {
        const char* name;
        Object* object;
        std::string expected;
    };
    // A component is given the path of its game object, with names joined by slashes from the root
    // down. Without a game object, or for null, the whole text is empty, prefix included.
    const Case cases[] = {
        {"Child", &child, "Scene hierarchy path \"A/B\""},
        {"ComponentOfChild", &probe, "Scene hierarchy path \"A/B\""},
        {"Root", &root, "Scene hierarchy path \"A\""},
        {"ComponentOnNoGameObject", &loose, ""},
        {"Null", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetSceneHierarchyPath(c.object), c.expected);
    }
}

TEST_F(GameObjectQueriesTest, ObjectDescriptionNamesEngineAndScriptClasses)
{
    InstallScriptHooks();
    GameObject& sun = MakeGameObject("Sun");
    Component& light = AddComponent(sun, kLight);
    GameObject& actor = MakeGameObject("Actor");
    Component& mover = AddComponent(actor, kScriptComponent);
    Component& fast = AddComponent(actor, kScriptComponent);
    // Both components have the same engine class, so only this table makes their descriptions
    // differ.
    s_ScriptOf = {{mover.GetInstanceID(), &kBaseScript}, {fast.GetInstanceID(), &kDerivedScript}};

    struct Case
    {
        const char* name;
        Object* object;
        std::string expected;
    };
    // A component is described by its game object's name, followed by the class in parentheses.
    // Script components show the class name from the hooks in place of the engine class, and an
    // empty namespace adds no leading dot.
    const Case cases[] = {
        {"Null", nullptr, "null"},
        {"Light", &light, "Sun (OrvexEngine.Light)"},
        {"GameObject", &sun, "Sun (OrvexEngine.GameObject)"},
        {"ScriptWithNamespace", &mover, "Actor (Game.Motion.Mover)"},
        {"ScriptWithoutNamespace", &fast, "Actor (FastMover)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ObjectDescription(c.object), c.expected);
    }
}

TEST_F(GameObjectQueriesTest, ComponentOfClassOrScript)
{
    InstallScriptHooks();
    GameObject& actor = MakeGameObject("Actor");
    // First in the component list but absent from s_ScriptOf, so its script class is null. It can
    // answer for an engine base class, yet has to be passed over when a script type is asked for.
    Component& noInstance = AddComponent(actor, kScriptComponent);
    Component& other = AddComponent(actor, kScriptComponent);
    Component& fast = AddComponent(actor, kScriptComponent);
    Component& mover = AddComponent(actor, kScriptComponent);
    Component& light = AddComponent(actor, kLight);
    s_ScriptOf = {{other.GetInstanceID(), &kOtherScript},
                  {fast.GetInstanceID(), &kDerivedScript},
                  {mover.GetInstanceID(), &kBaseScript}};
    (void)noInstance;

    struct Case
    {
        const char* name;
        int classID;
        const QueryScriptClass* type;
        Component* expected;
    };
    // For the Mover type the list is tried in order: noInstance has no class, Jumper has no base
    // and fails, and FastMover reaches Mover through its base, so fast is returned before mover is
    // looked at. Asking for the script component class without a type gives null, although the
    // actor has four such components.
    const Case cases[] = {
        {"EngineClass", kLight, nullptr, &light},
        {"EngineBaseClass", Behaviour::kClassID, nullptr, &noInstance},
        {"ScriptWithoutType", kScriptComponent, nullptr, nullptr},
        // The first in list order whose class derives from the type: the derived one comes first.
        {"BaseTypeTakesFirstDerived", kScriptComponent, &kBaseScript, &fast},
        {"ExactType", kScriptComponent, &kOtherScript, &other},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComponentOfClassOrScript(actor, c.classID, c.type != nullptr ? AsSystemType(c.type) : nullptr),
                  c.expected);
    }
    // No component's chain contains this record's address, so the search runs through the whole
    // list and ends with null.
    const QueryScriptClass unrelated{"Unrelated", "", nullptr};
    EXPECT_EQ(ComponentOfClassOrScript(actor, kScriptComponent, AsSystemType(&unrelated)), nullptr);
}

TEST_F(GameObjectQueriesTest, ScriptComponentCastAndLookup)
{
    GameObject& actor = MakeGameObject("Actor");
    Component& script = AddComponent(actor, kScriptComponent);
    Component& light = AddComponent(actor, kLight);
    // The cast goes by the component's class: no hooks are installed here, and the script
    // component is still accepted.
    EXPECT_EQ(AsMonoBehaviour(&script), &script);
    EXPECT_EQ(AsMonoBehaviour(&light), nullptr);
    EXPECT_EQ(AsMonoBehaviour(nullptr), nullptr);
    // ID 0 refers to no object, so the lookup gives null, while the ID of a live object gives back
    // that same object.
    EXPECT_EQ(InstanceIDToObjectOrLoad(0), nullptr);
    EXPECT_EQ(InstanceIDToObjectOrLoad(light.GetInstanceID()), &light);
}
} // namespace
