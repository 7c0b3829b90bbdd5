/*
 * These tests destroy objects through the checked, delayed and batch entry points and compare what
 * is left: live instance IDs, log entries, probe steps and submitted batches. Probes on the game
 * objects write each deactivation, will-destroy and destructor to a shared list, and an observer
 * notes the size of each batch. To destroy something in the middle of another operation, a test
 * puts a callback in a probe's slot and passes the target through the fixture's static pointer.
 * Refusals and delayed destructions are tables of cases, each run by one common test body. The
 * delayed tests also swap in their own clock and register their own call manager for the length of
 * a test.
 */
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/ObjectModel/tests/FakePersistentManager.h"
#include "Runtime/ObjectModel/tests/Scene/DestructionProbe.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Runs during static initialisation, so the class is on the list before a fixture is set up. SetUp
// mentions the variable only to keep it used.
const bool s_ProbeAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(DestructionProbe));

using SceneTest::kHingeJoint;
using SceneTest::kRigidbody;
// The two assets behave differently: a bundle refuses direct destruction, while a manifest is
// freed like other plain objects.
constexpr int kAssetBundle = 142;
constexpr int kAssetBundleManifest = 290;

// Compared with the log entry character by character, so any change of wording in the engine has
// to be repeated here.
const char* const kTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kGameObjectActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

// Pairs of slots and objects. The slots are the size the batch was begun with and the objects are
// those really put in, so the two differ for a part-filled batch or a missing object.
std::vector<std::pair<int, int>>& SubmittedBatches()
{
    static std::vector<std::pair<int, int>> batches;
    return batches;
}

void RecordBatch(int slotCount, int objectCount)
{
    SubmittedBatches().emplace_back(slotCount, objectCount);
}

// Holds the hooks and helpers shared by the tests. Test bodies build objects with it, then read
// the outcome back through StepsOf, TagsOf, Alive and SubmittedBatches.
class DestructionTest : public SceneTest::SceneFixture
{
public: // the case table and the callbacks reach the fixture from outside
    using SceneFixture::AddComponent;
    using SceneFixture::Attach;
    using SceneFixture::MakeComponent;
    using SceneFixture::MakeGameObject;

    void SetUp() override
    {
        SceneFixture::SetUp();
        (void)s_ProbeAdded;
        s_Current = this;
        // Empties the lists that outlive a test, so that counts and orders start from nothing. It
        // also takes the current thread as the main one, the only thread whose destructors are
        // recorded.
        DestructionProbe::ResetRecords();
        SubmittedBatches().clear();
        // Lets the destruction code ask a test script component whether its will-destroy step has
        // run, which is how a repeated destruction of a script is noticed.
        SetScriptWillDestroyQuery(&DestructionProbe::ScriptWillDestroyRan);
        SetBatchDeleteSubmitObserver(&RecordBatch);
    }

    void TearDown() override
    {
        // Some cases leave immediate destruction disallowed when they end. The switch is global,
        // so it is cleared here before it can affect the tear-down below or the next test.
        SetDisallowDestroyImmediate(false);
        SetBatchDeleteSubmitObserver(nullptr);
        SetScriptWillDestroyQuery(nullptr);
        s_Current = nullptr;
        SceneFixture::TearDown();
    }

    // The tag is what later identifies the probe in the records, since the object itself may be
    // gone by then. Probes made without this helper keep tag 0.
    DestructionProbe& AddProbe(GameObject& gameObject, int tag)
    {
        auto& probe = static_cast<DestructionProbe&>(AddComponent(gameObject, DestructionProbe::kClassID));
        probe.m_Tag = tag;
        return probe;
    }

    // A game object whose first component is a RectTransform.
    GameObject& MakeRectGameObject(const char* name)
    {
        // Built by hand because MakeGameObject supplies a plain Transform, and the RectTransform
        // has to be the first component.
        auto* gameObject =
            static_cast<GameObject*>(ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName(name);
        // Puts the object on the fixture's list of made game objects, where MakeGameObject is not
        // there to do it.
        m_MadeGameObjects.push_back(gameObject->GetInstanceID());
        AddComponent(*gameObject, RectTransform::kClassID);
        return *gameObject;
    }

    // The ID must exist and still lead to this very object. The pointer is only compared, not
    // read, so a caller can pass one whose object may be gone if it took the ID earlier.
    static bool Alive(const Object* object, int32_t instanceID)
    {
        return InstanceIDExists(instanceID) && PPtrDereference(instanceID) == object;
    }

    // The life of one probe in order, such as deactivated, will-destroy, destructed. Use TagsOf
    // for the opposite view, the order in which several probes reach one step.
    std::vector<DestructionProbe::Step> StepsOf(int tag) const
    {
        std::vector<DestructionProbe::Step> steps;
        for (const DestructionProbe::Record& record : DestructionProbe::Records())
        {
            if (record.tag == tag)
                steps.push_back(record.step);
        }
        return steps;
    }

    std::vector<int> TagsOf(DestructionProbe::Step step) const
    {
        std::vector<int> tags;
        for (const DestructionProbe::Record& record : DestructionProbe::Records())
        {
            if (record.step == step)
                tags.push_back(record.tag);
        }
        return tags;
    }

    // Set only between SetUp and TearDown. Callbacks that capture nothing use it to find m_Victim.
    static inline DestructionTest* s_Current = nullptr;
    // The object a callback is to destroy. A test sets it before it starts the operation that
    // fires the callback.
    Object* m_Victim = nullptr;
};

// ---- refusals ----

// What a refusal case arranged: the one error it must log (with its ID) and the object that must
// still be there afterwards (null when the case's object goes anyway).
struct RefusalOutcome
{
    std::string message;
    // The ID expected on the matching log entry. It is not always the survivor's: a component
    // refused during a pass is logged under its game object, and the repeated destructions log 0.
    int32_t instanceID;
    Object* survivor;
};

struct RefusalCase
{
    const char* name;
    // Builds the scene, attempts the destruction and returns what to expect. The common test body
    // does the comparing.
    RefusalOutcome (*run)(DestructionTest& test);
};

std::string TransformText(const char* name)
{
    return std::string("Can't destroy Transform component of '") + name +
           "'. If you want to destroy the game object, please call 'Destroy' on the game object instead. "
           "Destroying the transform component is not allowed.";
}

// Differs from the Transform text in its last sentence as well as in the type name, so the two
// cannot share one pattern.
std::string RectTransformText(const char* name)
{
    return std::string("Can't destroy RectTransform component of '") + name +
           "'. If you want to destroy the game object, please call 'Destroy' on the game object instead. "
           "Destroying the RectTransform component is not allowed.";
}

// Run with forced both off and on: forcing skips the dependency test for other components but does
// not open the way to removing a Transform.
RefusalOutcome DestroyTransform(DestructionTest& test, bool forced)
{
    GameObject& gameObject = test.MakeGameObject("Holder");
    Transform& transform = gameObject.GetTransform();
    DestroyObjectChecked(&transform, forced);
    // Being alive is not enough here: the game object must still hold the same Transform, so the
    // refusal has to come before anything is detached.
    EXPECT_EQ(gameObject.QueryTransform(), &transform);
    return {TransformText("Holder"), transform.GetInstanceID(), &transform};
}

RefusalOutcome DestroyRectTransform(DestructionTest& test, bool forced)
{
    GameObject& gameObject = test.MakeRectGameObject("Panel");
    Transform& transform = gameObject.GetTransform();
    DestroyObjectChecked(&transform, forced);
    EXPECT_EQ(gameObject.QueryTransform(), &transform);
    return {RectTransformText("Panel"), transform.GetInstanceID(), &transform};
}

// Destroys the victim from inside a deactivation pass of the game object (its probe's Deactivate).
void DestroyVictimDuringDeactivation(DestructionTest& test, GameObject& passRoot)
{
    SceneTest::DeactivateCallbackSlot() = [](Component&, int) {
        // Emptied before the destruction, so that a further Deactivate during the pass does not
        // start a second attempt and log the error twice.
        SceneTest::DeactivateCallbackSlot() = nullptr;
        DestroyObjectChecked(DestructionTest::s_Current->m_Victim, false);
    };
    // The callback fires only if a MessageProbe in this hierarchy is deactivated, so callers add
    // one and activate the game object beforehand.
    passRoot.Deactivate();
    (void)test;
}

// Each row must produce its message exactly once. The name becomes part of the test's name.
const RefusalCase kRefusalCases[] = {
    {"Transform", [](DestructionTest& t) { return DestroyTransform(t, false); }},
    {"TransformForced", [](DestructionTest& t) { return DestroyTransform(t, true); }},
    {"RectTransform", [](DestructionTest& t) { return DestroyRectTransform(t, false); }},
    {"RectTransformForced", [](DestructionTest& t) { return DestroyRectTransform(t, true); }},
    {"RigidbodyNeededByHingeJoint",
     [](DestructionTest& t) {
         GameObject& gameObject = t.MakeGameObject("Door");
         Component& body = t.AddComponent(gameObject, kRigidbody);
         t.AddComponent(gameObject, kHingeJoint);
         DestroyObjectChecked(&body, false);
         // Index 0 is the Transform, so the body keeps the place it was added at.
         EXPECT_EQ(gameObject.GetComponentIndex(&body), 1);
         return RefusalOutcome{"Can't remove Rigidbody because HingeJoint depends on it", body.GetInstanceID(), &body};
     }},
    {"ComponentWhileImmediateDisallowed",
     [](DestructionTest& t) {
         GameObject& gameObject = t.MakeGameObject();
         DestructionProbe& probe = t.AddProbe(gameObject, 1);
         // Set after the objects are built and left on, as TearDown clears it.
         SetDisallowDestroyImmediate(true);
         DestroyObjectChecked(&probe, false);
         return RefusalOutcome{"Destroying components immediately is not permitted during physics trigger/contact, "
                               "animation event callbacks or OnValidate. You must use Destroy instead.",
                               probe.GetInstanceID(), &probe};
     }},
    {"GameObjectWhileImmediateDisallowed",
     [](DestructionTest& t) {
         GameObject& gameObject = t.MakeGameObject();
         SetDisallowDestroyImmediate(true);
         DestroyObjectChecked(&gameObject, false);
         return RefusalOutcome{"Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                               "animation event callbacks or OnValidate. You must use Destroy instead.",
                               gameObject.GetInstanceID(), &gameObject};
     }},
    {"ComponentWhileGameObjectDeactivates",
     [](DestructionTest& t) {
         GameObject& gameObject = t.MakeGameObject();
         t.AddComponent(gameObject, MessageProbe::kClassID);
         DestructionProbe& probe = t.AddProbe(gameObject, 1);
         // Game objects start inactive here. Without this step the deactivation would have nothing
         // to do and the callback would not run.
         gameObject.Activate();
         t.m_Victim = &probe;
         DestroyVictimDuringDeactivation(t, gameObject);
         // The message is about the component, but the entry carries the game object's ID.
         return RefusalOutcome{"Cannot destroy Component while GameObject is being activated or deactivated.",
                               gameObject.GetInstanceID(), &probe};
     }},
    {"GameObjectWhileItDeactivates",
     [](DestructionTest& t) {
         GameObject& gameObject = t.MakeGameObject();
         t.AddComponent(gameObject, MessageProbe::kClassID);
         gameObject.Activate();
         t.m_Victim = &gameObject;
         DestroyVictimDuringDeactivation(t, gameObject);
         return RefusalOutcome{kGameObjectActivating, gameObject.GetInstanceID(), &gameObject};
     }},
    {"GameObjectWhoseParentDeactivates",
     [](DestructionTest& t) {
         GameObject& parent = t.MakeGameObject("Parent");
         GameObject& child = t.MakeGameObject("Child");
         DestructionTest::Attach(child, parent);
         t.AddComponent(parent, MessageProbe::kClassID);
         // The parent comes first, so the child is active in the hierarchy once it is activated
         // itself.
         parent.Activate();
         child.Activate();
         t.m_Victim = &child;
         // The child's pass is over when the parent's probe deactivates; the parent's is not.
         DestroyVictimDuringDeactivation(t, parent);
         return RefusalOutcome{kGameObjectActivating, child.GetInstanceID(), &child};
     }},
    {"ScriptAgainFromItsOwnWillDestroy",
     [](DestructionTest& t) {
         GameObject& gameObject = t.MakeGameObject();
         DestructionProbe& probe = t.AddProbe(gameObject, 1);
         probe.m_IsScript = true;
         // The probe marks its will-destroy as run before it calls this, so the nested call finds
         // the mark and is refused. The outer destruction then goes on, which is why no survivor
         // is expected.
         DestructionProbe::WillDestroyCallbackSlot() = [](DestructionProbe& self) { DestroyObjectChecked(&self, false); };
         DestroyObjectChecked(&probe, false);
         return RefusalOutcome{kTwice, 0, nullptr};
     }},
    {"ComponentOfGameObjectBeingDestroyed",
     [](DestructionTest& t) {
         GameObject& gameObject = t.MakeGameObject();
         DestructionProbe& probe = t.AddProbe(gameObject, 1);
         // Destroyed by its sibling's will-destroy while the whole game object is going. As a
         // MessageProbe it does not fire the callback itself, so one attempt is made and one error
         // is expected.
         t.m_Victim = &t.AddComponent(gameObject, MessageProbe::kClassID);
         DestructionProbe::WillDestroyCallbackSlot() = [](DestructionProbe&) {
             DestroyObjectChecked(DestructionTest::s_Current->m_Victim, false);
         };
         (void)probe;
         DestroyObjectChecked(&gameObject, false);
         return RefusalOutcome{kTwice, 0, nullptr};
     }},
    {"GameObjectFromItsOwnWillDestroy",
     [](DestructionTest& t) {
         GameObject& gameObject = t.MakeGameObject();
         t.AddProbe(gameObject, 1);
         t.m_Victim = &gameObject;
         // The nested call targets the game object that the outer call is already destroying. It
         // must log and return, leaving the outer call to finish the job.
         DestructionProbe::WillDestroyCallbackSlot() = [](DestructionProbe&) {
             DestroyObjectChecked(DestructionTest::s_Current->m_Victim, false);
         };
         DestroyObjectChecked(&gameObject, false);
         return RefusalOutcome{kTwice, 0, nullptr};
     }},
    {"AssetBundle",
     [](DestructionTest&) {
         Object* bundle = ProduceObject(kAssetBundle, 0, kMemBaseObject, kCreateObjectDefault);
         EXPECT_NE(bundle, nullptr);
         DestroyObjectChecked(bundle, false);
         // The bundle outlives the case, since the refusal left it in memory. The test body frees
         // it after its checks.
         return RefusalOutcome{"Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                               "destroy an AssetBundle.",
                               bundle->GetInstanceID(), bundle};
     }},
};

class DestructionRefusalTest : public DestructionTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Runs the case, then searches the log for its text. Entries with other texts do not fail the
// test, but a missing or repeated match does.
TEST_P(DestructionRefusalTest, LogsItsReasonOnceAndKeepsTheObject)
{
    const RefusalOutcome outcome = GetParam().run(*this);
    int matching = 0;
    for (const SceneTest::LoggedEntry& entry : SceneTest::Logged())
    {
        if (entry.message == outcome.message)
        {
            ++matching;
            EXPECT_EQ(entry.instanceID, outcome.instanceID);
        }
    }
    // On a mismatch the first logged message is printed, which usually shows at once how the
    // wording or the reason differs.
    EXPECT_EQ(matching, 1) << (SceneTest::Logged().empty() ? "nothing logged" : SceneTest::Logged()[0].message);
    if (outcome.survivor != nullptr)
    {
        // Reading the ID from the survivor relies on the refusal having worked. Cases whose object
        // goes anyway return null and skip this block.
        const int32_t id = outcome.survivor->GetInstanceID();
        EXPECT_TRUE(Alive(outcome.survivor, id));
        // No game object owns the bundle, so it is freed here through the unchecked call, which
        // does not apply the refusal.
        if (outcome.survivor->GetClassID() == kAssetBundle)
            DestroySingleObject(outcome.survivor);
    }
}

// gtest requires these names to be unique within the suite and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DestructionRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// ---- components ----

TEST_F(DestructionTest, RigidbodyWithATwinGoesAheadDespiteTheJoint)
{
    GameObject& gameObject = MakeGameObject("Door");
    Component& body = AddComponent(gameObject, kRigidbody);
    AddComponent(gameObject, kRigidbody);
    AddComponent(gameObject, kHingeJoint);

    // Starts with text in it to show that success empties the string, not merely leaves it alone.
    std::string error = "stale";
    EXPECT_TRUE(CanDestroyComponent(body, &error));
    EXPECT_EQ(error, "");
    const int32_t id = body.GetInstanceID();
    DestroyObjectChecked(&body, false);
    EXPECT_TRUE(SceneTest::Logged().empty());
    EXPECT_FALSE(InstanceIDExists(id));
    // Four components less one: the Transform, the second Rigidbody and the joint stay. One
    // Rigidbody is enough to satisfy the joint.
    EXPECT_EQ(gameObject.GetComponentCount(), 3);
    EXPECT_EQ(gameObject.CountDerivedComponents(kRigidbody), 1);
}

TEST_F(DestructionTest, ForcedSkipsTheDependencyTest)
{
    GameObject& gameObject = MakeGameObject("Door");
    Component& body = AddComponent(gameObject, kRigidbody);
    AddComponent(gameObject, kHingeJoint);
    const int32_t id = body.GetInstanceID();
    // The same scene without the forced flag is refused in the table above. Here the body goes and
    // the Transform and the joint remain.
    DestroyObjectChecked(&body, true);
    EXPECT_TRUE(SceneTest::Logged().empty());
    EXPECT_FALSE(InstanceIDExists(id));
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
}

TEST_F(DestructionTest, CanDestroyComponentRefusesAComponentItsGameObjectDoesNotList)
{
    GameObject& gameObject = MakeGameObject();
    Component& loose = MakeComponent(DestructionProbe::kClassID);
    std::string error = "untouched";
    EXPECT_FALSE(CanDestroyComponent(loose, &error));
    // Sets only the component's own pointer, and the game object still does not list it. The
    // answer stays false, as it was with no game object at all, and neither case writes an error
    // text.
    loose.SetGameObjectInternal(&gameObject);
    EXPECT_FALSE(CanDestroyComponent(loose, &error));
    EXPECT_EQ(error, "untouched");
    // Undone so that tear-down does not meet a component that claims a game object which does not
    // know it.
    loose.SetGameObjectInternal(nullptr);
}

TEST_F(DestructionTest, ComponentOfAnActiveGameObjectIsDeactivatedToldRemovedThenFreed)
{
    GameObject& gameObject = MakeGameObject();
    Component& watcher = AddComponent(gameObject, MessageProbe::kClassID);
    DestructionProbe& probe = AddProbe(gameObject, 7);
    gameObject.Activate();
    // Drops the events of building and activating the scene, so that only messages sent by the
    // destruction are counted.
    SceneTest::Events().clear();

    // Taken before the call, since the probe can no longer be asked afterwards.
    const int32_t id = probe.GetInstanceID();
    DestroyObjectChecked(&probe, false);

    using S = DestructionProbe::Step;
    EXPECT_EQ(StepsOf(7), (std::vector<S>{S::kDeactivated, S::kWillDestroy, S::kDestructed}));
    // Losing a single component deactivates it with mode 1. When the whole game object goes, the
    // mode is 2, as the hierarchy test checks.
    EXPECT_EQ(DestructionProbe::Records()[0].mode, 1);
    EXPECT_FALSE(InstanceIDExists(id));
    // The probe is freed by now, and its address serves only as a value to look for in the list.
    EXPECT_EQ(gameObject.GetComponentIndex(&probe), -1);
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
    int removals = 0;
    // Counts the removal messages that reached the remaining component. The destroyed probe's
    // neighbour must hear of the removal exactly once.
    for (const SceneTest::Event& event : EventsOf(SceneTest::Event::kMessage))
        removals += event.instanceID == watcher.GetInstanceID() && event.value == kDidRemoveComponent.messageID;
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(SceneTest::Logged().empty());
}

TEST_F(DestructionTest, ComponentOfAnInactiveGameObjectIsNotDeactivated)
{
    GameObject& gameObject = MakeGameObject();
    AddProbe(gameObject, 7);
    // Index 1 is the probe, after the Transform. The game object was not activated, so the steps
    // start with will-destroy.
    DestroyObjectChecked(gameObject.GetComponentPtrAtIndex(1), false);
    using S = DestructionProbe::Step;
    EXPECT_EQ(StepsOf(7), (std::vector<S>{S::kWillDestroy, S::kDestructed}));
}

TEST_F(DestructionTest, ComponentWithoutGameObjectIsToldThenFreed)
{
    auto& probe = static_cast<DestructionProbe&>(MakeComponent(DestructionProbe::kClassID));
    probe.m_Tag = 3;
    SetDisallowDestroyImmediate(true); // not consulted without a game object
    DestroyObjectChecked(&probe, false);
    using S = DestructionProbe::Step;
    EXPECT_EQ(StepsOf(3), (std::vector<S>{S::kWillDestroy, S::kDestructed}));
    EXPECT_TRUE(SceneTest::Logged().empty());
}

TEST_F(DestructionTest, ComponentWithoutGameObjectThatDestroysItselfInWillDestroyIsFreedOnce)
{
    auto& probe = static_cast<DestructionProbe&>(MakeComponent(DestructionProbe::kClassID));
    DestructionProbe::WillDestroyCallbackSlot() = [](DestructionProbe& self) {
        // Emptied first, since the nested destruction may run will-destroy again and would
        // otherwise come straight back here.
        DestructionProbe::WillDestroyCallbackSlot() = nullptr;
        DestroyObjectChecked(&self, false);
    };
    DestroyObjectChecked(&probe, false);
    // The probe is not marked as a script, so this is not the refusal of the table. The outer call
    // has to notice that the nested one has already freed the object.
    EXPECT_EQ(TagsOf(DestructionProbe::kDestructed).size(), 1u);
}

TEST_F(DestructionTest, ComponentWhoseDeactivateDestroysItEndsQuietly)
{
    GameObject& gameObject = MakeGameObject();
    Component& probe = AddComponent(gameObject, MessageProbe::kClassID);
    gameObject.Activate();
    // Fired by the Deactivate that the outer destruction makes for this one component. The game
    // object itself is not in a pass, so the nested call is allowed and the outer one finds its
    // object gone.
    SceneTest::DeactivateCallbackSlot() = [](Component& self, int) {
        SceneTest::DeactivateCallbackSlot() = nullptr;
        DestroyObjectChecked(&self, false);
    };
    const int32_t id = probe.GetInstanceID();
    DestroyObjectChecked(&probe, false);
    EXPECT_FALSE(InstanceIDExists(id));
    EXPECT_TRUE(SceneTest::Logged().empty());
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
    // Only the component was deactivated. Its game object must come out of this still active and
    // holding just its Transform.
    EXPECT_TRUE(gameObject.IsActiveInHierarchy());
}

TEST_F(DestructionTest, OtherObjectsAreFreedWithoutWillDestroy)
{
    // An asset that is not an asset bundle.
    Object* manifest = ProduceObject(kAssetBundleManifest, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(manifest, nullptr);
    const int32_t id = manifest->GetInstanceID();
    DestroyObjectChecked(manifest, false);
    EXPECT_FALSE(InstanceIDExists(id));
    // Null is accepted and logs nothing.
    DestroyObjectChecked(nullptr, false);
    EXPECT_TRUE(SceneTest::Logged().empty());
}

// ---- game objects ----

// R { A { A1 }, B }, each with a probe tagged 1..4 in that order.
struct SmallHierarchy
{
    GameObject* root;
    GameObject* a;
    GameObject* a1;
    GameObject* b;
};

TEST_F(DestructionTest, HierarchyGoesInTheFixedOrder)
{
    SmallHierarchy h{&MakeGameObject("R"), &MakeGameObject("A"), &MakeGameObject("A1"), &MakeGameObject("B")};
    GameObject& parent = MakeGameObject("Parent");
    Attach(*h.root, parent);
    Attach(*h.a, *h.root);
    Attach(*h.a1, *h.a);
    Attach(*h.b, *h.root);
    AddProbe(*h.root, 1);
    AddProbe(*h.a, 2);
    AddProbe(*h.a1, 3);
    AddProbe(*h.b, 4);
    // Activated from the top down, so each object becomes active in the hierarchy and has
    // something to deactivate later.
    parent.Activate();
    for (GameObject* g : {h.root, h.a, h.a1, h.b})
        g->Activate();
    DestructionProbe::Records().clear();

    // The IDs are collected while the objects still exist: two components and the game object
    // itself for each of the four, twelve in total.
    std::vector<int32_t> ids;
    for (GameObject* g : {h.root, h.a, h.a1, h.b})
    {
        ids.push_back(g->GetInstanceID());
        for (int i = 0; i < g->GetComponentCount(); ++i)
            ids.push_back(g->GetComponentPtrAtIndex(i)->GetInstanceID());
    }

    DestroyObjectChecked(h.root, false);

    // Deactivation goes children first: A1 (3), A (2), B (4), then R (1).
    EXPECT_EQ(TagsOf(DestructionProbe::kDeactivated), (std::vector<int>{3, 2, 4, 1}));
    for (const DestructionProbe::Record& record : DestructionProbe::Records())
    {
        if (record.step == DestructionProbe::kDeactivated)
        {
            EXPECT_EQ(record.mode, 2);
        }
    }
    // Will-destroy goes the other way, parents first: R, A, A1, B. It is a separate walk, so a
    // probe's will-destroy runs after the whole hierarchy has been deactivated.
    EXPECT_EQ(TagsOf(DestructionProbe::kWillDestroy), (std::vector<int>{1, 2, 3, 4}));
    // Probes are freed in the children-first order again. A destructor on another thread leaves no
    // record, so four tags also show that these ran on the main thread.
    EXPECT_EQ(TagsOf(DestructionProbe::kDestructed), (std::vector<int>{3, 2, 4, 1}));
    for (int32_t id : ids)
        EXPECT_FALSE(InstanceIDExists(id)) << id;
    // The parent lies outside the destroyed hierarchy and must not keep a link to the freed root.
    EXPECT_EQ(parent.GetTransform().GetChildrenCount(), 0u);
    // Four game objects with a Transform and a probe each make 12 objects, and the batch was begun
    // with just that many slots.
    EXPECT_EQ(SubmittedBatches(), (std::vector<std::pair<int, int>>{{12, 12}}));
    EXPECT_TRUE(SceneTest::Logged().empty());
}

TEST_F(DestructionTest, ThreeHundredObjectsGoInBatchesOf256And44)
{
    GameObject& root = MakeGameObject("Root");
    std::vector<int32_t> ids{root.GetInstanceID(), root.GetTransform().GetInstanceID()};
    // With the root this makes 150 game objects, each with a Transform, so 300 objects.
    for (int i = 0; i < 149; ++i)
    {
        GameObject& child = MakeGameObject("Child");
        Attach(child, root);
        ids.push_back(child.GetInstanceID());
        ids.push_back(child.GetTransform().GetInstanceID());
    }
    ASSERT_EQ(ids.size(), 300u);

    DestroyObjectChecked(&root, false);

    // The first batch fills up at 256 and the next is begun at the full size again, although only
    // 44 objects are left for it.
    EXPECT_EQ(SubmittedBatches(), (std::vector<std::pair<int, int>>{{256, 256}, {256, 44}}));
    for (int32_t id : ids)
        EXPECT_FALSE(InstanceIDExists(id)) << id;
}

TEST_F(DestructionTest, DescendantBeingActivatedSurvivesWithItsSubtree)
{
    GameObject& root = MakeGameObject("R");
    GameObject& a = MakeGameObject("A");
    GameObject& a1 = MakeGameObject("A1");
    Attach(a, root);
    Attach(a1, a);
    AddProbe(root, 1);
    AddProbe(a, 2);
    AddProbe(a1, 3);
    // This one carries the callback. It sits on A1, so it fires while A's pass is working through
    // its child.
    Component& trigger = AddComponent(a1, MessageProbe::kClassID);
    for (GameObject* g : {&root, &a, &a1})
        g->Activate();
    m_Victim = &root;
    const int32_t rootID = root.GetInstanceID();

    // A1's probe destroys R while A's deactivation pass is running.
    DestroyVictimDuringDeactivation(*this, a);

    // R itself is not in a pass, so it goes. A is, so it is refused, and A1 stays because it hangs
    // below A.
    EXPECT_FALSE(InstanceIDExists(rootID));
    EXPECT_TRUE(Alive(&a, a.GetInstanceID()));
    EXPECT_TRUE(Alive(&a1, a1.GetInstanceID()));
    EXPECT_TRUE(Alive(&trigger, trigger.GetInstanceID()));
    // A loses its parent along with R, but the link between A and A1 is untouched.
    EXPECT_EQ(a.GetTransform().GetParent(), nullptr);
    EXPECT_EQ(a1.GetTransform().GetParent(), &a.GetTransform());
    // Only R's probe is told and freed. A survivor must not get a will-destroy for a destruction
    // that does not reach it.
    EXPECT_EQ(TagsOf(DestructionProbe::kWillDestroy), (std::vector<int>{1}));
    EXPECT_EQ(TagsOf(DestructionProbe::kDestructed), (std::vector<int>{1}));
    int refusals = 0;
    for (const SceneTest::LoggedEntry& entry : SceneTest::Logged())
    {
        if (entry.message == kGameObjectActivating)
        {
            ++refusals;
            EXPECT_EQ(entry.instanceID, a.GetInstanceID());
        }
    }
    // At least one, since the number of times A is refused is not fixed here. Each such entry must
    // carry A's ID, not that of R or A1.
    EXPECT_GE(refusals, 1);
    // The interrupted pass still completes after R has gone.
    EXPECT_FALSE(a.IsActiveInHierarchy());
}

TEST_F(DestructionTest, PersistentObjectsAreMadeUnpersistentBeforeTheyAreFreed)
{
    FakePersistentManager persistent;
    GameObject& gameObject = MakeGameObject();
    // Only the game object gets the flag, so the fake must see one call for it and none for its
    // Transform, although both are freed.
    Object::SetPersistentFlag(&gameObject, true);
    const int32_t id = gameObject.GetInstanceID();
    const int32_t transformID = gameObject.GetTransform().GetInstanceID();
    DestroyObjectChecked(&gameObject, false);
    EXPECT_EQ(persistent.unpersistCalls, (std::vector<std::pair<int32_t, int>>{{id, 1}}));
    EXPECT_FALSE(InstanceIDExists(id));
    EXPECT_FALSE(InstanceIDExists(transformID));
}

// ---- unloading by instance ID ----

TEST_F(DestructionTest, ByInstanceIDsFreesWhatIsInMemoryInChunksOf256)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 299; ++i)
        ids.push_back(MakeComponent(DestructionProbe::kClassID).GetInstanceID());
    // The extra ID lands at index 100, inside the first chunk, and brings the total to 300.
    ids.insert(ids.begin() + 100, 1234567); // not in memory: a null slot

    BatchDeleteByInstanceIDs(ids.data(), int(ids.size()));

    // The first chunk has 256 slots but 255 objects because of the missing ID. The second is begun
    // with the 44 that remain, unlike a hierarchy's last batch, which has 256 slots.
    EXPECT_EQ(SubmittedBatches(), (std::vector<std::pair<int, int>>{{256, 255}, {44, 44}}));
    EXPECT_EQ(TagsOf(DestructionProbe::kDestructed).size(), 299u);
    // Unloading by ID frees objects without telling them first, in contrast to
    // DestroyObjectChecked.
    EXPECT_EQ(TagsOf(DestructionProbe::kWillDestroy).size(), 0u);
    for (int32_t id : ids)
        EXPECT_FALSE(InstanceIDExists(id));
    // A null array is ignored even with a count of 5, and so is a count of 0. Neither may submit a
    // batch.
    BatchDeleteByInstanceIDs(nullptr, 5);
    BatchDeleteByInstanceIDs(ids.data(), 0);
    EXPECT_EQ(SubmittedBatches().size(), 2u);
}

TEST_F(DestructionTest, BatchBegunForFewerObjectsStartsA256BatchWhenFull)
{
    DeleteBatch batch;
    // Room for two objects only. Adding the third submits the full batch and begins a new one of
    // 256, which the final submit sends with one object in it.
    BatchDeleteBegin(batch, 2);
    for (int i = 0; i < 3; ++i)
        BatchDeleteAdd(batch, &MakeComponent(DestructionProbe::kClassID));
    BatchDeleteSubmit(batch);
    EXPECT_EQ(SubmittedBatches(), (std::vector<std::pair<int, int>>{{2, 2}, {256, 1}}));

    // An empty batch writes nothing (a zero count would stop the worker).
    BatchDeleteBegin(batch, 0);
    BatchDeleteSubmit(batch);
    EXPECT_EQ(SubmittedBatches().size(), 2u);
}

// ---- after a delay ----

class ManualClock final : public TimeSource
{
public:
    // One value serves the three clocks, so fixed and frame passes judge a due time alike.
    double GetFixedTime() const override { return time; }
    double GetFrameTime() const override { return time; }
    double GetCurrentTime() const override { return time; }
    int32_t GetFrameCount() const override { return frame; }
    double time = 5.0;
    int32_t frame = 1;
};

// Puts its own clock and call manager in place of the registered ones, which is where
// DestroyObjectDelayed finds its manager.
class DelayedDestructionTest : public DestructionTest
{
protected:
    void SetUp() override
    {
        DestructionTest::SetUp();
        m_PreviousClock = SetTimeSource(&m_Clock);
        m_PreviousManager = ManagerPtrByIndex(kManagerIndexDelayedCallManager);
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, &m_Manager);
    }
    void TearDown() override
    {
        // Comes before the scene is torn down, because clearing still carries out pending
        // destructions, as in the NotYetDue case. The old manager and clock are then put back
        // before the fixture's own ones are destroyed.
        m_Manager.ClearAll();
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_PreviousManager);
        SetTimeSource(m_PreviousClock);
        DestructionTest::TearDown();
    }

    ManualClock m_Clock;
    DelayedCallManager m_Manager{kMemBaseObject, kCreateObjectDefault};
    TimeSource* m_PreviousClock = nullptr;
    Object* m_PreviousManager = nullptr;
};

struct DelayedCase
{
    const char* name;
    float delay;
    // Added to the clock, which starts at 5. A delay of 1 is due at 6, so an advance of 0.5 is too
    // little and 1.5 is enough.
    double advance;
    // The pass to run after the advance. With 0 the test makes no Update at all, and only clearing
    // can carry out the destruction.
    int mask;
    bool clearAll;
    bool destroyed;
};

class DelayedDestructionCaseTest : public DelayedDestructionTest, public ::testing::WithParamInterface<DelayedCase>
{
};

// Besides time, the pass matters: startup and end-of-frame passes leave a destruction pending even
// when it is due. A NaN delay is not reached after 1e9 seconds, yet clearing still destroys the
// object.
const DelayedCase kDelayedCases[] = {
    {"NotYetDue", 1.0f, 0.5, kRunDynamicFrameRate, false, false},
    {"DueInAFramePass", 1.0f, 1.5, kRunDynamicFrameRate, false, true},
    {"DueInAFixedPass", 1.0f, 1.5, kRunFixedFrameRate, false, true},
    {"NotInAStartupPass", 0.0f, 1.0, kRunStartupFrame, false, false},
    {"NotInAnEndOfFramePass", 0.0f, 1.0, kAfterEverythingFrame, false, false},
    {"ClearedBeforeDue", 100.0f, 0.0, 0, true, true},
    {"NaNNeverDue", std::numeric_limits<float>::quiet_NaN(), 1e9, kRunDynamicFrameRate, false, false},
    {"NaNStillGoesWhenCleared", std::numeric_limits<float>::quiet_NaN(), 0.0, 0, true, true},
};

TEST_P(DelayedDestructionCaseTest, DestroysWhenItsPassComes)
{
    const DelayedCase& c = GetParam();
    GameObject& gameObject = MakeGameObject();
    // The only handle used after the passes, since the object may have been freed.
    const int32_t id = gameObject.GetInstanceID();
    DestroyObjectDelayed(&gameObject, c.delay);
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 1u);
    m_Clock.time += c.advance;
    // The frame moves along with the time, so a call held until the next frame would not be
    // mistaken for one that is not due.
    ++m_Clock.frame;
    if (c.mask != 0)
        m_Manager.Update(c.mask);
    if (c.clearAll)
        m_Manager.ClearAll();
    EXPECT_EQ(InstanceIDExists(id), !c.destroyed);
    EXPECT_TRUE(SceneTest::Logged().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayedDestructionCaseTest, ::testing::ValuesIn(kDelayedCases),
                         [](const ::testing::TestParamInfo<DelayedCase>& info) { return info.param.name; });

TEST_F(DelayedDestructionTest, TargetDestroyedMeanwhileIsSkippedAndNullIsHarmless)
{
    GameObject& gameObject = MakeGameObject();
    DestroyObjectDelayed(&gameObject, 0.5f);
    DestroyObjectDelayed(nullptr, 0.5f);
    // The scheduled destruction now points at an object that is gone. When it comes due at 5.5 it
    // must be dropped without logging a repeated destruction.
    DestroyObjectChecked(&gameObject, false);
    m_Clock.time += 1.0;
    ++m_Clock.frame;
    m_Manager.Update(kRunDynamicFrameRate);
    // Nothing may stay behind, neither the call with the dead target nor anything left from the
    // null request.
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 0u);
    EXPECT_TRUE(SceneTest::Logged().empty());
}

TEST_F(DelayedDestructionTest, WithoutAManagerNothingIsScheduled)
{
    // Taken away only for the one call and put back right after, so that the count can be read and
    // TearDown finds the usual state.
    SetManagerPtrByIndex(kManagerIndexDelayedCallManager, nullptr);
    GameObject& gameObject = MakeGameObject();
    DestroyObjectDelayed(&gameObject, 0.0f);
    SetManagerPtrByIndex(kManagerIndexDelayedCallManager, &m_Manager);
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 0u);
    // With no manager the request is dropped. It does not fall back to destroying the object at
    // once, even with a delay of 0.
    EXPECT_TRUE(InstanceIDExists(gameObject.GetInstanceID()));
}
} // namespace
