/*
 * Builds small game object hierarchies, changes their activation, tags, layers or component lists,
 * and checks the outcome against two shared records: the events that probe components leave in
 * Events() and the text collected in Logged(). Both records grow while a scene is being set up, so
 * several tests clear them just before the step they measure. Repair tests damage a component list
 * by hand and then run CheckConsistency on it. Stream tests write an object into a byte vector
 * through one pair of helpers and read it back, relying on components being found again by their
 * IDs. Set-up order matters throughout, because list position, awake order and search results all
 * follow it.
 */
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/ObjectModel/tests/FakePersistentManager.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <algorithm>
#include <cstring>

using SceneTest::Event;
using SceneTest::Events;

namespace
{
class GameObjectTest : public SceneTest::SceneFixture
{
protected:
    // Keeps the order in which events were recorded, so comparing the result with an expected
    // vector checks the call order as well as which components were reached.
    std::vector<int32_t> IDsOf(Event::Kind kind) const
    {
        std::vector<int32_t> ids;
        for (const Event& event : EventsOf(kind))
            ids.push_back(event.instanceID);
        return ids;
    }

    // Counts only events that match both the receiver and the message. For kMessage events the
    // value field holds the message ID, while for other kinds it holds something else, such as the
    // awake mode or the deactivation argument.
    int MessagesTo(const Component& component, const MessageIdentifier& message) const
    {
        int count = 0;
        for (const Event& event : EventsOf(Event::kMessage))
            count += event.instanceID == component.GetInstanceID() && event.value == message.messageID ? 1 : 0;
        return count;
    }

    // Looks for the object by walking the list itself instead of asking the object for its state.
    // As the tag tests show, list 0 holds active objects with a tag and list 1 holds active
    // objects with tag 0.
    static bool IsListed(const GameObject& gameObject, int list)
    {
        const GameObjectListNode& head = GetActiveGameObjectList(list);
        // The list is circular and the head is only a sentinel without an object of interest, so
        // the walk starts behind it and ends on coming back to it. A null link also ends the walk.
        for (const GameObjectListNode* node = head.next; node != nullptr && node != &head; node = node->next)
        {
            if (node->owner == &gameObject)
                return true;
        }
        return false;
    }
};

// ---- activation ----

TEST_F(GameObjectTest, ChildUnderInactiveParentAwakesOnlyWithTheParent)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    Attach(child, parent);
    Component& parentProbe = AddComponent(parent, MessageProbe::kClassID);
    Component& childProbe = AddComponent(child, MessageProbe::kClassID);
    Events().clear();

    // With the parent still inactive this sets only the child's own flag: no component awakes and
    // the child is not linked into the active list. Both follow when the parent is activated.
    child.Activate();
    EXPECT_TRUE(child.IsActive());
    EXPECT_FALSE(child.IsActiveInHierarchy());
    EXPECT_EQ(child.GetActiveCacheInternal(), 0);
    EXPECT_TRUE(EventsOf(Event::kAfterLoad).empty());
    EXPECT_FALSE(IsListed(child, 1));

    parent.Activate();
    const std::vector<Event> awakes = EventsOf(Event::kAfterLoad);
    // This has to be a fatal check, since the lines below index the first two elements.
    ASSERT_EQ(awakes.size(), 2u);
    for (const Event& event : awakes)
        EXPECT_EQ(event.value, 8);
    // One pass: the child finished its part before the parent, and both were called from one queue.
    EXPECT_EQ(awakes[0].instanceID, childProbe.GetInstanceID());
    EXPECT_EQ(awakes[1].instanceID, parentProbe.GetInstanceID());
    EXPECT_TRUE(child.IsActiveInHierarchy());
    EXPECT_TRUE(IsListed(child, 1));
    EXPECT_TRUE(IsListed(parent, 1));
}

TEST_F(GameObjectTest, DeactivationReachesTheDeepestComponentsFirst)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& middle = MakeGameObject("Middle");
    GameObject& leaf = MakeGameObject("Leaf");
    Attach(middle, root);
    Attach(leaf, middle);
    Component& rootFirst = AddComponent(root, MessageProbe::kClassID);
    Component& rootSecond = AddComponent(root, MessageProbe::kClassID);
    Component& middleProbe = AddComponent(middle, MessageProbe::kClassID);
    Component& leafProbe = AddComponent(leaf, MessageProbe::kClassID);
    // Going from the leaf upwards, the first two calls only set flags, because an ancestor is
    // still inactive. The last call, on the root, is the one that makes all three active in the
    // hierarchy.
    for (GameObject* gameObject : {&leaf, &middle, &root})
        gameObject->Activate();
    ASSERT_TRUE(leaf.IsActiveInHierarchy());
    Events().clear();

    // The argument is handed on to each component and shows up as the event value. Descendants
    // come before their ancestors, while components of one object keep their list order: leaf,
    // middle, then the root's first and second probe.
    root.Deactivate(3);
    const std::vector<int32_t> expected = {leafProbe.GetInstanceID(), middleProbe.GetInstanceID(),
                                           rootFirst.GetInstanceID(), rootSecond.GetInstanceID()};
    EXPECT_EQ(IDsOf(Event::kDeactivate), expected);
    for (const Event& event : EventsOf(Event::kDeactivate))
        EXPECT_EQ(event.value, 3);
    EXPECT_FALSE(leaf.IsActiveInHierarchy());
    // Deactivating the root leaves the leaf's own flag set, so activating the root again would
    // bring the leaf back without a separate call.
    EXPECT_TRUE(leaf.IsActive());
    EXPECT_FALSE(IsListed(leaf, 1));
    EXPECT_FALSE(IsListed(root, 1));
}

TEST_F(GameObjectTest, NestedPassLogsAndChangesNothing)
{
    GameObject& gameObject = MakeGameObject();
    AddComponent(gameObject, MessageProbe::kClassID);
    gameObject.Activate();
    // Runs while the outer Deactivate is still in progress and asks for a second state change on
    // the same object. That request must be refused: it logs one message and leaves its queue
    // empty, and the outer pass then finishes as usual.
    SceneTest::DeactivateCallbackSlot() = [](Component& component, int) {
        AfterLoadQueue queue(kMemTempAlloc);
        component.GetGameObject().ChangeActiveState(0, queue);
        EXPECT_EQ(queue.GetTotalSize(), 0u);
    };
    gameObject.Deactivate(0);
    EXPECT_EQ(CountLogged("GameObject is already being activated or deactivated."), 1);
    ASSERT_FALSE(SceneTest::Logged().empty());
    EXPECT_EQ(SceneTest::Logged()[0].instanceID, gameObject.GetInstanceID());
    EXPECT_FALSE(gameObject.IsActiveInHierarchy());
    // The marker that refused the nested call must be gone once the outer pass ends; if it stayed
    // set, later activations of this object would be refused too.
    EXPECT_FALSE(gameObject.IsActivating());
}

TEST_F(GameObjectTest, PersistentObjectIsNeverActiveInHierarchy)
{
    GameObject& gameObject = MakeGameObject();
    // The flag must be set before Activate for this check: the object's own active flag is then
    // still stored, but it is kept out of both active lists and does not count as active in the
    // hierarchy.
    Object::SetPersistentFlag(&gameObject, true);
    gameObject.Activate();
    EXPECT_TRUE(gameObject.IsActive());
    EXPECT_FALSE(gameObject.IsActiveInHierarchy());
    EXPECT_FALSE(IsListed(gameObject, 0));
    EXPECT_FALSE(IsListed(gameObject, 1));
    // Puts the object back into its ordinary state before the fixture's clean-up runs.
    Object::SetPersistentFlag(&gameObject, false);
}

TEST_F(GameObjectTest, AddedComponentAwakesByTheActiveState)
{
    GameObject& gameObject = MakeGameObject();
    Component& watcher = AddComponent(gameObject, MessageProbe::kClassID);
    Events().clear();
    Component& inactiveAdd = AddComponent(gameObject, MessageProbe::kClassID);
    gameObject.Activate();
    // Drops the awake events caused by Activate. What remains afterwards can only come from the
    // next AddComponent, which awakes its component at once because the object is already active.
    Events().clear();
    Component& activeAdd = AddComponent(gameObject, MessageProbe::kClassID);

    const std::vector<Event> awakes = EventsOf(Event::kAfterLoad);
    ASSERT_EQ(awakes.size(), 1u);
    EXPECT_EQ(awakes[0].instanceID, activeAdd.GetInstanceID());
    EXPECT_EQ(awakes[0].value, 8);
    EXPECT_EQ(MessagesTo(watcher, kDidAddComponent), 1);
    EXPECT_EQ(inactiveAdd.GetGameObjectPtr(), &gameObject);

    const int index = gameObject.GetComponentIndex(&inactiveAdd);
    // GetComponentIndex gives -1 for a component that is not listed, and index 0 belongs to the
    // transform. The fatal check keeps both from reaching RemoveComponentAtIndex.
    ASSERT_GT(index, 0);
    // Removal unlinks the component without destroying it, which is why inactiveAdd can still be
    // used below. With no game object to take a name from, it reports its class name.
    gameObject.RemoveComponentAtIndex(index);
    EXPECT_EQ(gameObject.GetComponentIndex(&inactiveAdd), -1);
    EXPECT_EQ(inactiveAdd.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(MessagesTo(watcher, kDidRemoveComponent), 1);
    EXPECT_STREQ(inactiveAdd.GetName(), "MessageProbe");
}

// ---- layer, tag and the active lists ----

TEST_F(GameObjectTest, LayerOutOfRangeChangesNothing)
{
    GameObject& gameObject = MakeGameObject();
    Component& probe = AddComponent(gameObject, MessageProbe::kClassID);
    gameObject.SetLayer(5);
    EXPECT_EQ(gameObject.GetLayer(), 5u);
    EXPECT_EQ(MessagesTo(probe, kLayersChanged), 1);

    // 32 is the first value past the range 0 to 31. The message count staying at 1 shows that the
    // value is rejected before components are notified, not after.
    gameObject.SetLayer(32);
    EXPECT_EQ(gameObject.GetLayer(), 5u);
    EXPECT_EQ(MessagesTo(probe, kLayersChanged), 1);
    EXPECT_EQ(CountLogged("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 1);
}

TEST_F(GameObjectTest, TagsMoveObjectsBetweenListsAndSearchesFindTheEarliest)
{
    GameObject& inactive = MakeGameObject("Inactive");
    Component& probe = AddComponent(inactive, MessageProbe::kClassID);
    // A tag change is announced with the same message as a layer change. The tag is stored on an
    // inactive object too, but the object joins a list only on activation, so later searches for
    // tag 7 do not find this one.
    inactive.SetTag(7);
    EXPECT_EQ(MessagesTo(probe, kLayersChanged), 1);
    EXPECT_FALSE(IsListed(inactive, 0));
    EXPECT_FALSE(IsListed(inactive, 1));

    GameObject& first = MakeGameObject("First");
    GameObject& second = MakeGameObject("Second");
    GameObject& untagged = MakeGameObject("Untagged");
    first.Activate();
    second.Activate();
    untagged.Activate();
    EXPECT_TRUE(IsListed(first, 1));
    // The tags are set in the opposite order to the activations. Since a search returns second
    // before first, the order within the tagged list comes from the moment of tagging and not from
    // activation or creation.
    second.SetTag(7);
    first.SetTag(7);
    EXPECT_TRUE(IsListed(second, 0));
    EXPECT_FALSE(IsListed(second, 1));

    EXPECT_EQ(FindGameObjectWithTag(7), &second);
    // Objects with tag 0 are on the other list, so searching for 0 finds nothing even though an
    // active object with tag 0 exists.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    std::vector<GameObject*> found;
    FindGameObjectsWithTag(7, found);
    EXPECT_EQ(found, (std::vector<GameObject*>{&second, &first}));

    second.SetTag(0);
    EXPECT_TRUE(IsListed(second, 1));
    EXPECT_EQ(FindGameObjectWithTag(7), &first);
}

// A re-tag always relinks at the tail, also within the tagged list: the object re-tagged last is
// found last among its tag.
TEST_F(GameObjectTest, ReTaggingAnActiveObjectLinksItAfterTheOthers)
{
    struct ReTagCase
    {
        uint16_t firstTag;  // A's tag before, A linked first
        uint16_t secondTag; // B's tag
        uint16_t newTag;    // A's tag after
    };
    // Tags of their own per case: the objects of earlier cases stay listed.
    const ReTagCase cases[] = {{7, 8, 8}, {9, 9, 9}, {0, 10, 10}};
    // The first case moves A from one tag to another inside the tagged list, the second sets the
    // tag A already has, and the third brings A over from the untagged list. In each, A is linked
    // before B and must end up behind it, so the search gives B, then A.
    for (const ReTagCase& c : cases)
    {
        // Adds the tag change to failure messages, since the checks below are shared by all cases.
        SCOPED_TRACE(testing::Message() << c.firstTag << " -> " << c.newTag);
        GameObject& a = MakeGameObject("A");
        GameObject& b = MakeGameObject("B");
        a.SetTag(c.firstTag);
        b.SetTag(c.secondTag);
        a.Activate();
        b.Activate();
        a.SetTag(c.newTag);
        EXPECT_EQ(FindGameObjectWithTag(c.newTag), &b);
        std::vector<GameObject*> found;
        FindGameObjectsWithTag(c.newTag, found);
        EXPECT_EQ(found, (std::vector<GameObject*>{&b, &a}));
    }
}

// ---- dispatch ----

TEST_F(GameObjectTest, SubclassInheritsItsBaseHandler)
{
    GameObject& gameObject = MakeGameObject();
    Component& child = AddComponent(gameObject, MessageProbeChild::kClassID);
    Events().clear();
    // The receiver's class derives from MessageProbe, and the message must reach the handler of
    // that base class exactly once. WillHandleMessage has to agree with what is really dispatched,
    // both for a handled message and for an unhandled one.
    gameObject.SendMessage(kLayersChanged);
    EXPECT_EQ(MessagesTo(child, kLayersChanged), 1);
    EXPECT_TRUE(gameObject.WillHandleMessage(kLayersChanged));
    EXPECT_FALSE(gameObject.WillHandleMessage(kTransformChanged));
}

TEST_F(GameObjectTest, HandlerRemovingLaterComponentsEndsTheLoop)
{
    GameObject& gameObject = MakeGameObject();
    Component& remover = AddComponent(gameObject, MessageProbe::kClassID);
    Component& second = AddComponent(gameObject, MessageProbe::kClassID);
    Component& third = AddComponent(gameObject, MessageProbe::kClassID);
    Events().clear();
    static Component* s_Remover;
    // Assigned apart from the declaration, because a static initialiser runs only once per process
    // and would leave an old address behind when the test is repeated. Being static, the pointer
    // can be used by the lambda without a capture.
    s_Remover = &remover;
    SceneTest::SetProbeCallback([](Component& receiver, int messageIndex, MessageData&) {
        // Removing a component sends kDidRemoveComponent to those that stay, so without the
        // message check the callback could run again inside its own removals.
        if (&receiver != s_Remover || messageIndex != kOnJointBreak.messageID)
            return;
        GameObject& owner = receiver.GetGameObject();
        // The count is read again for each call. Starting from transform, remover, second and
        // third, it is 4, so index 3 goes; then it is 3, so index 2 goes. Two components stay.
        owner.RemoveComponentAtIndex(owner.GetComponentCount() - 1);
        owner.RemoveComponentAtIndex(owner.GetComponentCount() - 1);
    });
    // The sending loop stands at index 1 when the list shrinks from four entries to two. It must
    // compare with the current size, since a size taken beforehand would lead it to entries that
    // no longer exist.
    gameObject.SendMessage(kOnJointBreak);
    EXPECT_EQ(MessagesTo(remover, kOnJointBreak), 1);
    EXPECT_EQ(MessagesTo(second, kOnJointBreak), 0);
    EXPECT_EQ(MessagesTo(third, kOnJointBreak), 0);
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
}

TEST_F(GameObjectTest, NotifyFlagFollowsTheTransformChangedHandler)
{
    GameObject& gameObject = MakeGameObject();
    Transform& transform = gameObject.GetTransform();
    EXPECT_FALSE(transform.GetNotifyGameObject());
    Component& probe = AddComponent(gameObject, TransformChangeProbe::kClassID);
    // The transform's flag is kept in step by adding and removing components, not by the transform
    // itself. Removal has to withdraw support as well: once the only handler is gone, the flag is
    // off and the message mask is back to 0.
    EXPECT_TRUE(transform.GetNotifyGameObject());
    EXPECT_EQ(gameObject.GetSupportedMessages() & 8, 8);
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&probe));
    EXPECT_FALSE(transform.GetNotifyGameObject());
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0);
}

TEST_F(GameObjectTest, QueriesUseTheStoredClassIDs)
{
    GameObject& gameObject = MakeGameObject();
    Component& child = AddComponent(gameObject, MessageProbeChild::kClassID);
    Component& base = AddComponent(gameObject, MessageProbe::kClassID);
    // The derived class is added first on purpose. A query by class accepts derived classes and
    // returns the first match in list order, so it finds child, while the exact query passes over
    // child and finds base.
    EXPECT_EQ(gameObject.QueryComponentByClassID(MessageProbe::kClassID), &child);
    EXPECT_EQ(gameObject.QueryComponentExactClass(MessageProbe::kClassID), &base);
    EXPECT_EQ(gameObject.CountDerivedComponents(MessageProbe::kClassID), 2);
    // The transform is a component as well, which makes three.
    EXPECT_EQ(gameObject.CountDerivedComponents(Component::kClassID), 3);
    EXPECT_EQ(gameObject.QueryTransform(), gameObject.GetComponentPtrAtIndex(0));
    EXPECT_EQ(base.QueryComponent<MessageProbeChild>(), &child);
}

// ---- load-time repair ----

enum class Damage
{
    kDuplicatePairs,
    kNoTransform,
    kTwoTransforms,
    // The listed component refers to another game object. It is removed from this list, whereas a
    // component with no game object at all is adopted, as in the next case.
    kForeignComponent,
    kNullBackReference,
    kNullPair,
};

struct RepairCase
{
    // Becomes the last part of the test name, so it must be unique and consist of letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    Damage damage;
    const char* message;   // the only text logged
    int times;             // how often it is logged
    int expectedCount;     // components after the repair
};

// Each case starts with a transform and one probe. Two duplicates make four entries and drop back
// to two. Two probes without a transform gain one and become three. A second transform, a foreign
// component or a null pointer makes three and drops to two. A missing back reference is filled in,
// so all three entries stay.
const RepairCase kRepairCases[] = {
    {"Duplicates", Damage::kDuplicatePairs,
     "Object GameObject (named 'Loaded') has multiple entries of the same MessageProbe component. Removing it!", 2, 2},
    {"NoTransform", Damage::kNoTransform, "Transform component could not be found on game object. Adding one!", 1, 3},
    {"TwoTransforms", Damage::kTwoTransforms, "GameObject has multiple Transform components! Merged into single one.",
     1, 2},
    {"Foreign", Damage::kForeignComponent, "Failed to load component (MessageProbe)! Removing it!", 1, 2},
    {"BrokenBackReference", Damage::kNullBackReference,
     "Component (MessageProbe) has a broken GameObject reference. Fixing!", 1, 3},
    {"NullPair", Damage::kNullPair, "Failed to load component (MessageProbe)! Removing it!", 1, 2},
};

class GameObjectRepairTest : public GameObjectTest, public ::testing::WithParamInterface<RepairCase>
{
};

TEST_P(GameObjectRepairTest, RepairsLoadedListsWithOneMessage)
{
    const RepairCase& c = GetParam();
    GameObject& gameObject = MakeGameObject("Loaded");
    Component& probe = AddComponent(gameObject, MessageProbe::kClassID);
    // Changing the container directly skips what AddComponent does, such as setting back
    // references, so each case sets the ones it needs itself and leaves a single kind of damage.
    GameObject::Container& pairs = gameObject.GetComponentContainerInternal();
    switch (c.damage)
    {
    case Damage::kDuplicatePairs:
        pairs.push_back(pairs[1]);
        pairs.push_back(pairs[1]);
        break;
    case Damage::kNoTransform: {
        // The pointer is fetched first because the next line overwrites its entry. The list goes
        // from transform, probe to probe, probe and then to the probe alone; the transform's back
        // reference is cleared so that it no longer claims this object.
        Component* transform = pairs[0].component;
        pairs[0] = pairs[1];
        pairs.pop_back();
        transform->SetGameObjectInternal(nullptr);
        pairs.push_back(ComponentPair{MessageProbe::kClassID, &MakeComponent(MessageProbe::kClassID)});
        // Without this the second probe would also count as having a broken reference and log a
        // second text.
        pairs[1].component->SetGameObjectInternal(&gameObject);
        break;
    }
    case Damage::kTwoTransforms: {
        Component& second = MakeComponent(Transform::kClassID);
        second.SetGameObjectInternal(&gameObject);
        // the second transform sits behind the probe; the first one is moved behind it too
        std::swap(pairs[0], pairs[1]);
        // The list is now probe, first transform, second transform. The repair therefore has to
        // merge the two and also move the one it keeps to index 0.
        pairs.push_back(ComponentPair{Transform::kClassID, &second});
        break;
    }
    case Damage::kForeignComponent: {
        GameObject& other = MakeGameObject("Other");
        Component& foreign = AddComponent(other, MessageProbe::kClassID);
        pairs.push_back(ComponentPair{MessageProbe::kClassID, &foreign});
        break;
    }
    case Damage::kNullBackReference: {
        Component& orphan = MakeComponent(MessageProbe::kClassID);
        pairs.push_back(ComponentPair{MessageProbe::kClassID, &orphan});
        break;
    }
    case Damage::kNullPair:
        pairs.push_back(ComponentPair{MessageProbe::kClassID, nullptr});
        break;
    }
    // Discards whatever the set-up logged, so that the size check below proves the repair wrote
    // its expected text and nothing else.
    SceneTest::Logged().clear();

    gameObject.CheckConsistency();

    EXPECT_EQ(CountLogged(c.message), c.times) << c.message;
    EXPECT_EQ(int(SceneTest::Logged().size()), c.times);
    ASSERT_EQ(gameObject.GetComponentCount(), c.expectedCount);
    // This and the loop below hold after every kind of damage: one transform, at the front, no
    // null entries, each component pointing back here and each stored class ID matching the
    // component's own.
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(0), Transform::kClassID);
    EXPECT_EQ(gameObject.CountDerivedComponents(Transform::kClassID), 1);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        ASSERT_NE(gameObject.GetComponentPtrAtIndex(i), nullptr);
        EXPECT_EQ(gameObject.GetComponentAtIndex(i).GetGameObjectPtr(), &gameObject);
        EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(i), gameObject.GetComponentAtIndex(i).GetClassID());
    }
    EXPECT_NE(gameObject.GetComponentIndex(&probe), -1);
}

INSTANTIATE_TEST_SUITE_P(Damages, GameObjectRepairTest, ::testing::ValuesIn(kRepairCases),
                         [](const ::testing::TestParamInfo<RepairCase>& info) { return std::string(info.param.name); });

TEST_F(GameObjectTest, MergedTransformKeepsTheChildrenOfBoth)
{
    GameObject& gameObject = MakeGameObject("Doubled");
    GameObject& father = MakeGameObject("Father");
    GameObject& childA = MakeGameObject("A");
    Attach(gameObject, father);
    Attach(childA, gameObject);
    Component& second = MakeComponent(Transform::kClassID);
    second.SetGameObjectInternal(&gameObject);
    gameObject.GetComponentContainerInternal().push_back(ComponentPair{Transform::kClassID, &second});
    // Taken before the repair, so that the check afterwards compares identity: the first transform
    // must survive the merge, not a new one with equal values.
    Transform& kept = gameObject.GetTransform();

    gameObject.CheckConsistency();

    ASSERT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_EQ(&gameObject.GetTransform(), &kept);
    EXPECT_EQ(kept.GetParent(), &father.GetTransform());
    ASSERT_EQ(kept.GetChildrenCount(), 1u);
    EXPECT_EQ(&kept.GetChild(0), &childA.GetTransform());
    EXPECT_EQ(father.GetTransform().GetChildrenCount(), 1u);
}

TEST_F(GameObjectTest, ComponentMissingFromItsListAddsItself)
{
    GameObject& gameObject = MakeGameObject();
    // The mirror image of a broken back reference: here the component knows its object, but the
    // object's list does not contain it. The component's own check appends it, which gives index 1
    // behind the transform.
    Component& stray = MakeComponent(MessageProbe::kClassID);
    stray.SetGameObjectInternal(&gameObject);
    stray.CheckConsistency();
    EXPECT_EQ(CountLogged("CheckConsistency: GameObject does not reference component MessageProbe. Fixing."), 1);
    EXPECT_EQ(gameObject.GetComponentIndex(&stray), 1);
}

TEST_F(GameObjectTest, CopiedSettingsResetTheCache)
{
    GameObject& source = MakeGameObject("Source");
    source.SetLayer(4);
    source.SetTag(3);
    source.Activate();
    // The copy is asked for its hierarchy state before the settings arrive, so the last check sees
    // a cache that was reset and not one that was never filled. That check reads the cache
    // directly, as asking for the state again could fill it.
    GameObject& copy = MakeGameObject("Copy");
    (void)copy.IsActiveInHierarchy();
    source.CopySettingsTo(copy);
    EXPECT_EQ(copy.GetLayer(), 4u);
    EXPECT_EQ(copy.GetTag(), 3);
    EXPECT_TRUE(copy.IsActive());
    EXPECT_STREQ(copy.GetName(), "Source");
    EXPECT_EQ(copy.GetActiveCacheInternal(), GameObject::kActiveCacheUnknown);
}
} // namespace

// ---- serialized form ----

namespace
{
// Returns the stream plus one spare zero byte at the end, so the real length is size() - 1. The
// spare byte keeps the vector non-empty, and its data pointer usable, even when the object writes
// nothing.
std::vector<uint8_t> WriteToMemory(Object& object, UInt32 flags)
{
    BlockMemoryCacheWriter memory(kMemSerialization);
    StreamWriteTransfer writer(flags);
    writer.SetupWrite(memory);
    object.TransferStreamWrite(writer);
    // Must come before the length and the blocks are read below, since only then is writing
    // finished.
    EXPECT_TRUE(writer.CompleteWriting());
    std::vector<uint8_t> bytes(memory.FileLength() + 1);
    // Joins the writer's blocks into one run: byte i lies in block i / kBlockSize at offset i %
    // kBlockSize. The loop stops one short of the vector's end to leave the spare byte alone.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = memory.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Expects a vector made by WriteToMemory, including its spare byte, and leaves that byte out of
// the range it reads.
void ReadFromMemory(Object& object, std::vector<uint8_t>& bytes, UInt32 flags)
{
    uint8_t* block = bytes.data();
    // Presents the whole vector as a single block. The block size is one more than the stream
    // length, so every offset falls into block 0 and the size is not zero for an empty stream.
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
    StreamReadTransfer reader(flags);
    reader.SetupRead(cacher, 0, bytes.size() - 1);
    object.TransferStreamRead(reader);
    reader.EndRead();
}

class GameObjectStreamTest : public GameObjectTest
{
};

TEST_F(GameObjectStreamTest, MemoryRoundTripKeepsFieldsAndComponents)
{
    GameObject& written = MakeGameObject("Saved");
    Component& probe = AddComponent(written, MessageProbe::kClassID);
    written.SetLayer(5);
    written.SetTag(3);
    written.SetActiveInternal(true);
    // The stream comes to 55 bytes: 4 for the count, 32 for the pairs, 4 for the layer, 12 for the
    // name, 2 for the tag and 1 for the flag. "Saved" has five letters and is padded to eight; the
    // tag and flag are not padded.
    std::vector<uint8_t> bytes = WriteToMemory(written, 0);
    // count, two pairs of {class ID, file ID, path ID}, layer, name with its padding, tag, active
    EXPECT_EQ(bytes.size() - 1, size_t(4 + 2 * (4 + 12) + 4 + (4 + 5 + 3) + 2 + 1));

    GameObject& read = MakeGameObject("Other");
    read.GetComponentContainerInternal().clear();
    ReadFromMemory(read, bytes, 0);
    EXPECT_STREQ(read.GetName(), "Saved");
    EXPECT_EQ(read.GetLayer(), 5u);
    EXPECT_EQ(read.GetTag(), 3);
    EXPECT_TRUE(read.IsActive());
    ASSERT_EQ(read.GetComponentCount(), 2);
    EXPECT_EQ(read.GetComponentPtrAtIndex(0), &written.GetTransform());
    EXPECT_EQ(read.GetComponentPtrAtIndex(1), &probe);
    EXPECT_EQ(read.GetComponentClassIDAtIndex(1), MessageProbe::kClassID);
    // Both objects now list the same two components. Emptying this list leaves them to the object
    // they were made for before clean-up begins.
    read.GetComponentContainerInternal().clear();
}

// Pairs naming components that are gone: an unregistered class (17) goes quietly after its file
// identity is dropped, any other class with its text.
TEST_F(GameObjectStreamTest, UnloadableComponentsAreRemovedAfterReading)
{
    GameObject& written = MakeGameObject("Saved");
    Component& gone = AddComponent(written, MessageProbe::kClassID);
    Component& unsupported = AddComponent(written, MessageProbe::kClassID);
    const int32_t unsupportedID = unsupported.GetInstanceID();
    std::vector<uint8_t> bytes = WriteToMemory(written, 0);
    // pair 2's class ID sits after the count and two pairs of {class ID, file ID, path ID}
    const int32_t unregisteredClass = 17;
    // Writes at offset 36 and replaces the class ID alone. The file and path IDs still name the
    // component destroyed below, which is how its instance ID reaches the unpersist call.
    std::memcpy(bytes.data() + 4 + 2 * 16, &unregisteredClass, 4);
    // Cuts the list down to the transform before the two probes are destroyed, so the object never
    // holds pointers to destroyed components.
    written.GetComponentContainerInternal().resize_uninitialized(1);
    DestroySingleObject(&gone);
    DestroySingleObject(&unsupported);

    FakePersistentManager manager;
    SetPersistentManager(&manager);
    GameObject& read = written;
    ReadFromMemory(read, bytes, 0);
    // Reading keeps entries whose component cannot be found; dropping them is left to
    // CheckConsistency.
    ASSERT_EQ(read.GetComponentCount(), 3);
    SceneTest::Logged().clear();
    read.CheckConsistency();
    SetPersistentManager(nullptr);

    EXPECT_EQ(CountLogged("Component MessageProbe could not be loaded when loading game object. Cleaning up!"), 1);
    // Two entries are removed but only one text appears. The entry with class 17 goes silently,
    // and its only trace is the unpersist call looked up below.
    EXPECT_EQ(SceneTest::Logged().size(), 1u);
    ASSERT_EQ(read.GetComponentCount(), 1);
    EXPECT_EQ(read.GetComponentPtrAtIndex(0), &written.GetTransform());
    EXPECT_NE(std::find(manager.unpersistCalls.begin(), manager.unpersistCalls.end(),
                        std::make_pair(unsupportedID, 0)),
              manager.unpersistCalls.end());
}

TEST_F(GameObjectStreamTest, LinkSkippingFlagLeavesOutListAndBackReference)
{
    GameObject& written = MakeGameObject("Saved");
    Component& probe = AddComponent(written, MessageProbe::kClassID);
    const std::vector<uint8_t> full = WriteToMemory(written, 0);
    const std::vector<uint8_t> skipped = WriteToMemory(written, 0x4000);
    // The spare bytes cancel out, so the difference is exactly 36 bytes: the count and two pairs.
    // Layer, name, tag and active flag are still written.
    EXPECT_EQ(full.size() - skipped.size(), size_t(4 + 2 * (4 + 12)));

    // The probe's stream is nothing but the reference to its game object, 12 bytes of file and
    // path ID. With the flag set, nothing is left to write.
    EXPECT_EQ(WriteToMemory(probe, 0).size() - 1, 12u);
    EXPECT_EQ(WriteToMemory(probe, 0x4000).size() - 1, 0u);
    std::vector<uint8_t> reference = WriteToMemory(probe, 0);
    Component& read = MakeComponent(MessageProbe::kClassID);
    ReadFromMemory(read, reference, 0);
    EXPECT_EQ(read.GetGameObjectPtr(), &written);
    // The component refers to an object that does not list it, so the reference is cut again
    // before clean-up.
    read.SetGameObjectInternal(nullptr);
}
} // namespace

namespace
{
TEST_F(GameObjectTest, AddedRectTransformTakesOverTheTransform)
{
    GameObject& gameObject = MakeGameObject("Panel");
    GameObject& father = MakeGameObject("Father");
    GameObject& child = MakeGameObject("Child");
    Attach(gameObject, father);
    Attach(child, gameObject);
    Transform& old = gameObject.GetTransform();
    old.SetLocalPosition(Vector3f(1, 2, 3));
    old.SetLocalScale(Vector3f(2, 2, 2));
    AddComponent(gameObject, MessageProbe::kClassID);
    // The transform is destroyed by the merge: the fixture must not destroy it again.
    m_MadeComponents.erase(std::find(m_MadeComponents.begin(), m_MadeComponents.end(), old.GetInstanceID()));
    // The list becomes transform, probe, new transform. Unlike the merge of two equal transforms,
    // this one keeps the later entry and moves it to the front, which leaves two components.
    Component& rect = MakeComponent(224);
    rect.SetGameObjectInternal(&gameObject);
    gameObject.GetComponentContainerInternal().push_back(ComponentPair{224, &rect});

    EXPECT_TRUE(gameObject.EnsureSingleTransform(false, true) == false);  // two were found

    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), &rect);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(1), MessageProbe::kClassID);
    // Fetched again after the merge because old refers to a destroyed object from here on.
    Transform& kept = gameObject.GetTransform();
    EXPECT_EQ(kept.GetParent(), &father.GetTransform());
    // The links are checked from both ends: the father must hold the new transform in place of the
    // old one, not beside it, and the child must name it as its parent.
    ASSERT_EQ(father.GetTransform().GetChildrenCount(), 1u);
    EXPECT_EQ(&father.GetTransform().GetChild(0), &kept);
    ASSERT_EQ(kept.GetChildrenCount(), 1u);
    EXPECT_EQ(child.GetTransform().GetParent(), &kept);
    EXPECT_EQ(kept.GetLocalPosition().x, 1.0f);
    EXPECT_EQ(kept.GetLocalPosition().z, 3.0f);
    EXPECT_EQ(kept.GetLocalScale().y, 2.0f);
}
} // namespace
