/*
 * Checks that behaviour managers visit their members by ascending key, then by join order, and
 * that members may leave, join or be destroyed while a pass runs. PassProbe joins the manager
 * chosen by its pass field and writes each visit to the shared Visits() list, which the tests read
 * back as tags. A probe's onVisit callback changes other probes in the middle of a pass. Further
 * tests cover when a behaviour is a member, the stored form of its enabled switch, and nodes that
 * outlive their manager.
 */
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The order matters: the first three values equal the operation numbers recorded in Visit, and all
// four index the name table in PassCaseName.
enum PassKind
{
    kRegularPass,
    kFixedPass,
    kLatePass,
    kLaterUpdatePass,
};

// Each call fetches the manager again from its getter; a value outside the three cases gives the
// regular manager.
BaseBehaviourManager& ManagerOf(int pass)
{
    switch (pass)
    {
    case kFixedPass:
        return GetFixedBehaviourManager();
    case kLatePass:
        return GetLateBehaviourManager();
    case kLaterUpdatePass:
        return GetUpdateManager();
    default:
        return GetBehaviourManager();
    }
}

struct Visit
{
    int tag;
    int operation; // 0 Update, 1 FixedUpdate, 2 LateUpdate
};

// One static list for the whole test program, in visit order. BehaviourTest::SetUp empties it, and
// tests that run two passes clear it in between.
std::vector<Visit>& Visits()
{
    static std::vector<Visit> visits;
    return visits;
}
} // namespace

// A behaviour of one chosen manager and key that records its visits and can act during them.
class PassProbe : public Behaviour
{
    ORVEX_OBJECT_CLASS(PassProbe, Behaviour, 291, false)
public:
    PassProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}

    void Update() override { Record(0); }
    void FixedUpdate() override { Record(1); }
    void LateUpdate() override { Record(2); }
    // Reads pass and sortKey at the moment of joining, so both must be set before the probe
    // becomes active and enabled; changing them later does not move the node.
    void AddToManager() override
    {
        ++adds;
        ManagerOf(pass).AddBehaviour(m_Node, sortKey);
    }
    void RemoveFromManager() override
    {
        ++removes;
        // The node unlinks itself, so leaving needs neither the manager nor the key.
        m_Node.RemoveFromList();
    }

    // A PassKind value that selects the manager.
    int pass = kRegularPass;
    int sortKey = 0;
    int tag = 0;
    // Counts of AddToManager and RemoveFromManager calls, which reveal a double join or a needless
    // removal that the membership flag alone would hide.
    int adds = 0;
    int removes = 0;
    std::function<void(PassProbe&)> onVisit;

private:
    void Record(int operation)
    {
        // Recorded before the callback runs, so a probe that disables itself during its visit
        // still shows up in that pass.
        Visits().push_back({tag, operation});
        if (onVisit)
            onVisit(*this);
    }

    // The link held in the manager's list. It is built with a pointer to its owner, which is how a
    // pass gets from the node to the behaviour.
    BehaviourListNode m_Node;
};
inline void PassProbe::RegisterClass()
{
    RegisterClassT<PassProbe>();
}
inline Object* PassProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<PassProbe>(label, mode);
}

namespace
{
// The initializer does the work: it adds the class while the program's statics are set up, before
// a fixture needs to create one.
const bool s_PassProbeAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(PassProbe));

class BehaviourTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Visits().clear();
    }

    // A probe on the game object (joins at once when the game object is active and it is enabled).
    PassProbe& AddProbe(GameObject& gameObject, int tag, int pass, int sortKey, bool enabled = true)
    {
        // The fields are set before AddComponentEntry, because on an active game object that call
        // makes an enabled probe join at once, using the pass and key it finds.
        PassProbe& probe = static_cast<PassProbe&>(MakeComponent(PassProbe::kClassID));
        probe.tag = tag;
        probe.pass = pass;
        probe.sortKey = sortKey;
        probe.SetEnabled(enabled);
        gameObject.AddComponentEntry(probe);
        return probe;
    }

    // Returns the tags in visit order and, on the way, checks that each visit came through the
    // expected callback, such as 1 for FixedUpdate.
    static std::vector<int> VisitedTags(int expectedOperation)
    {
        std::vector<int> tags;
        for (const Visit& visit : Visits())
        {
            EXPECT_EQ(visit.operation, expectedOperation);
            tags.push_back(visit.tag);
        }
        return tags;
    }
};

// What one probe does when it is visited in the first pass.
struct PassAction
{
    enum Kind
    {
        kDisable,
        kEnable,
    };
    // Actor and target are probe indices, which equal the tags. The action runs inside the actor's
    // own visit.
    int actor;
    Kind kind;
    int target;
};

struct PassCase
{
    const char* name;
    // One entry per probe, parallel to enabled. The two pass lists hold the expected tags in
    // order.
    std::vector<int> keys;
    std::vector<bool> enabled;
    std::vector<PassAction> firstPassActions;
    std::vector<int> firstPass;
    std::vector<int> secondPass;
};

// Removal takes effect at once, while a join waits for the next pass even at a key not yet
// reached: with keys 0 and 5, enabling the second during the first's visit gives {0}, then {0, 1}.
// Removing and re-adding a probe puts it behind its equals, so {0, 1, 2} becomes {0, 2} and then
// {0, 2, 1}.
const PassCase kPassCases[] = {
    {"KeysAscending", {100, -1, -100}, {true, true, true}, {}, {2, 1, 0}, {2, 1, 0}},
    {"JoinOrderWithinKey", {0, 0, 0}, {true, true, true}, {}, {0, 1, 2}, {0, 1, 2}},
    {"DisablesItself", {0, 0}, {true, true}, {{0, PassAction::kDisable, 0}}, {0, 1}, {1}},
    {"RemovesNext", {0, 0, 0}, {true, true, true}, {{0, PassAction::kDisable, 1}}, {0, 2}, {0, 2}},
    {"RemovesPrevious", {0, 0}, {true, true}, {{1, PassAction::kDisable, 0}}, {0, 1}, {1}},
    {"RemovesNextKey", {0, 5}, {true, true}, {{0, PassAction::kDisable, 1}}, {0}, {0}},
    {"EnabledDuringPassRunsNextAfterItsKey",
     {0, 0, 0},
     {true, true, false},
     {{0, PassAction::kEnable, 2}},
     {0, 1},
     {0, 1, 2}},
    {"EnabledAtEarlierKeyRunsNextFirst", {0, -5}, {true, false}, {{0, PassAction::kEnable, 1}}, {0}, {1, 0}},
    {"EnabledAtLaterKeyWaitsForNextPass", {0, 5}, {true, false}, {{0, PassAction::kEnable, 1}}, {0}, {0, 1}},
    {"RemovedAndReaddedGoesLast",
     {0, 0, 0},
     {true, true, true},
     {{0, PassAction::kDisable, 1}, {0, PassAction::kEnable, 1}},
     {0, 2},
     {0, 2, 1}},
};

// GoogleTest picks this up by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* os)
{
    *os << c.name;
}

using PassParam = std::tuple<PassCase, int>;

class BehaviourPassTest : public BehaviourTest, public ::testing::WithParamInterface<PassParam>
{
};

TEST_P(BehaviourPassTest, VisitsInKeyAndJoinOrder)
{
    const PassCase& c = std::get<0>(GetParam());
    const int pass = std::get<1>(GetParam());
    // The later update pass calls Update just as the regular one does, so its value 3 maps to
    // operation 0; the other passes already equal their operation.
    const int operation = pass == kLaterUpdatePass ? 0 : pass;
    GameObject& gameObject = MakeGameObject();
    // Active before the probes are added, so the enabled ones join in index order.
    gameObject.Activate();

    std::vector<PassProbe*> probes;
    for (size_t i = 0; i < c.keys.size(); ++i)
        probes.push_back(&AddProbe(gameObject, int(i), pass, c.keys[i], c.enabled[i]));
    bool firstPass = true;
    for (PassProbe* probe : probes)
    {
        // Captured by reference, so clearing firstPass below switches the actions off for the
        // second pass without touching the callbacks.
        probe->onVisit = [&](PassProbe& visited)
        {
            if (!firstPass)
                return;
            // The actions run in the listed order; the remove and re-add case depends on its
            // disable coming first.
            for (const PassAction& action : c.firstPassActions)
            {
                if (action.actor == visited.tag)
                    probes[size_t(action.target)]->SetEnabled(action.kind == PassAction::kEnable);
            }
        };
    }

    ManagerOf(pass).Update();
    EXPECT_EQ(VisitedTags(operation), c.firstPass);
    firstPass = false;
    Visits().clear();
    ManagerOf(pass).Update();
    EXPECT_EQ(VisitedTags(operation), c.secondPass);
}

std::string PassCaseName(const ::testing::TestParamInfo<PassParam>& info)
{
    // Indexed by PassKind, so a new kind needs a name at the same position.
    static const char* const kPassNames[] = {"Regular", "Fixed", "Late", "LaterUpdate"};
    return std::string(std::get<0>(info.param).name) + "_" + kPassNames[std::get<1>(info.param)];
}

// Ten cases on four managers give forty tests, named like KeysAscending_Fixed.
INSTANTIATE_TEST_SUITE_P(AllManagers, BehaviourPassTest,
                         ::testing::Combine(::testing::ValuesIn(kPassCases),
                                            ::testing::Values(kRegularPass, kFixedPass, kLatePass,
                                                              kLaterUpdatePass)),
                         &PassCaseName);

// Follows the two counters through each change of the switch and of the game object. Membership
// needs both to be on, and only a real change of the combined state calls AddToManager or
// RemoveFromManager.
TEST_F(BehaviourTest, InManagersExactlyWhileEnabledAndActive)
{
    GameObject& gameObject = MakeGameObject();
    PassProbe& probe = AddProbe(gameObject, 0, kRegularPass, 0);
    EXPECT_FALSE(probe.IsAddedToManager()) << "inactive game object";

    probe.SetEnabled(true);
    probe.SetEnabled(false);
    probe.SetEnabled(false);
    EXPECT_EQ(probe.adds, 0);
    EXPECT_EQ(probe.removes, 0) << "disabling a behaviour never added calls nothing";

    // Enabled while the game object is still inactive, so the join happens in Activate on the next
    // line.
    probe.SetEnabled(true);
    gameObject.Activate();
    EXPECT_TRUE(probe.IsAddedToManager());
    EXPECT_EQ(probe.adds, 1) << "activation adds the enabled behaviour";

    probe.SetEnabled(true);
    // Loading an object that is already a member is another route to joining and must not add it
    // twice.
    probe.AfterLoad(0);
    EXPECT_EQ(probe.adds, 1) << "enabling twice adds once";

    GetBehaviourManager().Update();
    ASSERT_EQ(Visits().size(), 1u);

    gameObject.Deactivate();
    EXPECT_FALSE(probe.IsAddedToManager());
    EXPECT_EQ(probe.removes, 1);
    Visits().clear();
    GetBehaviourManager().Update();
    EXPECT_TRUE(Visits().empty());

    // The switch stayed on through the deactivation, so activating again makes the second join;
    // disabling then makes the second removal.
    gameObject.Activate();
    probe.SetEnabled(false);
    EXPECT_EQ(probe.adds, 2);
    EXPECT_EQ(probe.removes, 2);
}

TEST_F(BehaviourTest, DestroyedDuringPassIsNotVisited)
{
    GameObject& gameObject = MakeGameObject();
    gameObject.Activate();
    PassProbe& first = AddProbe(gameObject, 0, kRegularPass, 0);
    PassProbe& second = AddProbe(gameObject, 1, kRegularPass, 0);
    AddProbe(gameObject, 2, kRegularPass, 0);
    // The callback keeps the ID and not a reference, so a repeated visit would look it up, get
    // null and return.
    const int32_t secondID = second.GetInstanceID();
    first.onVisit = [&](PassProbe&)
    {
        Object* object = PPtrDereference(secondID);
        if (object == nullptr)
            return;
        // The component list entry goes first, so the game object is not left holding a pointer to
        // the destroyed component. The destroyed probe is the next one in the list, the hardest
        // place for a running pass.
        gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(static_cast<Component*>(object)));
        DestroySingleObject(object);
    };
    GetBehaviourManager().Update();
    EXPECT_EQ(VisitedTags(0), (std::vector<int>{0, 2}));
}

// The engine behaviours whose membership is fixed join their manager at key -1, and the fixed pass
// runs them between the scripts ordered below and above it.
struct EngineMembershipCase
{
    const char* name;
    int classID;
    // Also used as the expected operation number, so a row must use one of the first three pass
    // kinds.
    int pass;
};

void PrintTo(const EngineMembershipCase& c, std::ostream* os)
{
    *os << c.name;
}

class EngineBehaviourTest : public BehaviourTest, public ::testing::WithParamInterface<EngineMembershipCase>
{
};

TEST_P(EngineBehaviourTest, JoinsItsManagerWhileEnabled)
{
    const EngineMembershipCase& c = GetParam();
    GameObject& gameObject = MakeGameObject();
    gameObject.Activate();
    BaseBehaviourManager& manager = ManagerOf(c.pass);
    // Taken before anything is added, so the later counts hold even if the manager already had
    // members.
    const int before = manager.CountBehaviours();

    // Neighbours at -2 and 0 in the same manager show where key -1 runs.
    AddProbe(gameObject, 0, c.pass, 0);
    // Added after the probe at key 0, so that seeing it first proves the key order and not the
    // join order.
    AddProbe(gameObject, 1, c.pass, -2);
    Behaviour& engine = static_cast<Behaviour&>(AddComponent(gameObject, c.classID));
    EXPECT_TRUE(engine.IsAddedToManager());
    EXPECT_EQ(manager.CountBehaviours(), before + 3);
    for (int other : {kRegularPass, kFixedPass, kLatePass, kLaterUpdatePass})
    {
        if (&ManagerOf(other) != &manager)
        {
            EXPECT_EQ(ManagerOf(other).CountBehaviours(), 0) << "joins no other manager";
        }
    }

    manager.Update();
    // The engine behaviour leaves no visit of its own, so the list holds just the two neighbours:
    // tag 1 from key -2, then tag 0 from key 0.
    EXPECT_EQ(VisitedTags(c.pass), (std::vector<int>{1, 0}));

    engine.SetEnabled(false);
    EXPECT_EQ(manager.CountBehaviours(), before + 2);
}

INSTANTIATE_TEST_SUITE_P(Placeholders, EngineBehaviourTest,
                         ::testing::Values(EngineMembershipCase{"ConstantForce", 75, kFixedPass},
                                           EngineMembershipCase{"ConstantForce2D", 247, kFixedPass},
                                           EngineMembershipCase{"Cloth", 183, kLatePass}),
                         [](const ::testing::TestParamInfo<EngineMembershipCase>& info)
                         { return info.param.name; });

// Each probe's tag equals its key, so the expected list reads as the key order. They are added
// from high to low to rule out join order.
TEST_F(BehaviourTest, FixedPassRunsScriptOrdersAroundConstantForce)
{
    GameObject& gameObject = MakeGameObject();
    gameObject.Activate();
    AddProbe(gameObject, 100, kFixedPass, 100);
    AddComponent(gameObject, 75);
    AddProbe(gameObject, -100, kFixedPass, -100);
    // The -1 key holds ConstantForce alone, between the two scripts.
    EXPECT_EQ(GetFixedBehaviourManager().CountBehaviours(), 3);
    GetFixedBehaviourManager().Update();
    EXPECT_EQ(VisitedTags(1), (std::vector<int>{-100, 100}));
}

TEST_F(BehaviourTest, NewBehaviourIsOnButInNoManager)
{
    GameObject& gameObject = MakeGameObject();
    PassProbe& probe = AddProbe(gameObject, 0, kRegularPass, 0, false);
    EXPECT_FALSE(probe.GetEnabled());
    // Never attached to a game object, so it shows the state straight after creation.
    PassProbe& fresh = static_cast<PassProbe&>(MakeComponent(PassProbe::kClassID));
    EXPECT_TRUE(fresh.GetEnabled()) << "a new behaviour is switched on";
    EXPECT_FALSE(fresh.IsAddedToManager()) << "and in no manager";
}
// The stored form: the Component part, then the switch as one byte padded to 4.
TEST_F(BehaviourTest, StoresTheSwitchAfterTheComponentPart)
{
    // Writes one object to memory and returns the number of bytes; the transfer is completed
    // before the length is read.
    auto write = [](Object& object, BlockMemoryCacheWriter& writer)
    {
        StreamWriteTransfer transfer;
        transfer.SetupWrite(writer);
        object.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
        return writer.FileLength();
    };
    // A component without the switch gives the size of the Component part, and so the offset at
    // which the switch must start.
    Component& plain = MakeComponent(TransformChangeProbe::kClassID);
    BlockMemoryCacheWriter plainWriter(kMemSerialization);
    const size_t componentBytes = write(plain, plainWriter);

    PassProbe& stored = static_cast<PassProbe&>(MakeComponent(PassProbe::kClassID));
    stored.SetEnabled(false);
    BlockMemoryCacheWriter writer(kMemSerialization);
    // The switch is one byte plus three of padding, hence four bytes more than the plain
    // component.
    ASSERT_EQ(write(stored, writer), componentBytes + 4);
    // The storage is split into fixed blocks, so the byte offset becomes a block index and a
    // position in that block. The value 0 is the disabled switch.
    EXPECT_EQ(writer.GetBlocks()[componentBytes / BlockMemoryCacheWriter::kBlockSize]
                                [componentBytes % BlockMemoryCacheWriter::kBlockSize],
              0);

    PassProbe& loaded = static_cast<PassProbe&>(MakeComponent(PassProbe::kClassID));
    // A new behaviour starts enabled, so the false seen after the read can only come from the
    // stored data.
    ASSERT_TRUE(loaded.GetEnabled());
    MemoryCacherReadBlocks cacher(writer.GetBlocks(), writer.FileLength(),
                                  BlockMemoryCacheWriter::kBlockSize);
    StreamReadTransfer transfer;
    transfer.SetupRead(cacher, 0, writer.FileLength());
    loaded.TransferStreamRead(transfer);
    EXPECT_FALSE(loaded.GetEnabled());
    EXPECT_FALSE(loaded.IsAddedToManager()) << "reading alone joins nothing";

    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(loaded), tree, 0);
    TypeTreeIterator field = FindTypeTreeNodeByPath(tree.Root(), "m_Enabled");
    ASSERT_FALSE(field.IsNull());
    EXPECT_STREQ(field.Type(), "UInt8");
    EXPECT_EQ(field.Node().m_MetaFlag & 0x101u, 0x101u);
    EXPECT_TRUE(field.NextSibling().IsNull()) << "the last field";
}
// A manager that goes away before its behaviours leaves their nodes unlinked, so a later removal
// (the behaviour's disable or destruction) touches no freed list head.
TEST(BehaviourManagerLifetimeTest, DestroyedManagerReleasesItsNodes)
{
    // Declared outside the inner scope so that the nodes outlive the manager.
    BehaviourListNode active;
    BehaviourListNode pending;
    BehaviourListNode stillPending;
    {
        BehaviourManager manager;
        manager.AddBehaviour(active, 3);
        // Moves the first node into the main list, while the two added afterwards are still
        // waiting when the manager is destroyed or the node removed. Both kinds of membership are
        // thus covered.
        manager.IntegratePending();
        manager.AddBehaviour(pending, 3);
        manager.AddBehaviour(stillPending, -7);
        // Waiting nodes count as members, and key -7 counts at once though its node was never
        // integrated, giving three nodes under two keys.
        EXPECT_EQ(manager.CountBehaviours(), 3);
        EXPECT_EQ(manager.GetKeyCount(), 2);
        pending.RemoveFromList();
        EXPECT_EQ(manager.CountBehaviours(), 2);
        EXPECT_EQ(manager.GetKeyCount(), 2) << "keys are never removed";
    }
    EXPECT_FALSE(active.IsInList());
    EXPECT_FALSE(stillPending.IsInList());
    // Removing a node that is in no list has to do nothing.
    active.RemoveFromList();
    stillPending.RemoveFromList();
}
} // namespace
