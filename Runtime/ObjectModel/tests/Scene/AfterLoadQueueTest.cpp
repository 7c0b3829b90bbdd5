/*
 * Checks the order in which AfterLoadQueue calls its objects, when it drops one, and how it
 * registers them. Recorders with a chosen class ID are put in a queue, the queue is run, and each
 * call lands in the shared Events() list that the tests compare with the expected sequence. Script
 * execution order comes from a hook that reads the ScriptOrders() table, so the fixture installs
 * the hook and empties the table before a test body starts. Instance IDs fall as objects are made,
 * and several expected orders rest on that.
 */
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include <map>

using SceneTest::Event;
using SceneTest::Events;

namespace
{
// Keyed by instance ID. The table is one static shared by the whole test program, so entries would
// leak into the next test without the clear() in SetUp.
std::map<int32_t, int>& ScriptOrders()
{
    static std::map<int32_t, int> orders;
    return orders;
}

int FakeExecutionOrder(Object& behaviour)
{
    // Looks up with find, not operator[], so asking about an unknown behaviour adds no entry and
    // gives 0.
    auto found = ScriptOrders().find(behaviour.GetInstanceID());
    return found != ScriptOrders().end() ? found->second : 0;
}

// An object that answers any class ID and records its calls; its AfterLoad may destroy another.
class Recorder final : public EditorExtension
{
public:
    Recorder(int classID) : EditorExtension(kMemBaseObject, kCreateObjectDefault), m_ClassID(classID) {}
    // The queue sorts by class ID, so reporting the number given to the constructor is enough to
    // place a plain recorder in any bucket.
    int GetClassID() const override { return m_ClassID; }
    void AfterLoad(int mode) override
    {
        Events().push_back({Event::kAfterLoad, GetInstanceID(), mode});
        if (m_Victim != 0)
        {
            // The victim is held by ID and looked up at call time, so one that is already gone
            // gives null and is left alone.
            if (Object* victim = PPtrDereference(m_Victim))
                DestroySingleObject(victim);
        }
    }
    void CheckConsistency() override { Events().push_back({Event::kCheckConsistency, GetInstanceID(), 0}); }

    // Instance ID of the object to destroy during AfterLoad; 0 means none.
    int32_t m_Victim = 0;

private:
    int m_ClassID;
};

class AfterLoadQueueTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ScriptOrders().clear();
        SceneScriptingHooks hooks;
        hooks.scriptExecutionOrderOf = &FakeExecutionOrder;
        SetSceneScriptingHooks(&hooks);
    }
    void TearDown() override
    {
        SetSceneScriptingHooks(nullptr);
        for (int32_t id : m_Recorders)
        {
            // A test may already have destroyed a recorder, so the list holds IDs and each is
            // looked up again before it is destroyed.
            if (Object* object = LiveObject(id))
                DestroySingleObject(object);
        }
        SceneFixture::TearDown();
    }

    Recorder& MakeRecorder(int classID)
    {
        Recorder* recorder = new (AllocateObjectMemory(sizeof(Recorder), kMemBaseObject)) Recorder(classID);
        // The ID must be assigned before the next line stores it for the clean-up.
        Object::AllocateInstanceID(recorder);
        m_Recorders.push_back(recorder->GetInstanceID());
        return *recorder;
    }

    std::vector<int32_t> m_Recorders;
};

struct BucketCase
{
    // For example, class 5 goes to bucket 0 and class 114 to bucket 8, so the first runs before
    // the second in a full run.
    int classID;
    int bucket;
};

TEST_F(AfterLoadQueueTest, BucketsFollowTheClassRules)
{
    const BucketCase cases[] = {
        {95, 6},  {114, 8}, {156, 7}, {50, 2}, {54, 2},  {61, 3}, {1, 5},
        {223, 4}, {4, 5},   {224, 5}, {5, 0},  {78, 0},  {28, 1}, {21, 1},
    };
    for (const BucketCase& c : cases)
        EXPECT_EQ(AfterLoadQueue::BucketOf(c.classID), c.bucket) << c.classID;
}

enum class Run
{
    kAll,
    kAllSorted,
};

struct OrderCase
{
    const char* name;
    std::vector<int> classIDs;      // objects are made in this order (so with falling instance IDs)
    // Parallel to classIDs: scriptOrders[i] belongs to the object made from classIDs[i], so both
    // lists need the same length.
    std::vector<int> scriptOrders;  // per object
    Run run;
    std::vector<int> expected;      // indices into classIDs, in call order
};

class AfterLoadOrderTest : public AfterLoadQueueTest, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(AfterLoadOrderTest, CallsInBucketAndScriptOrder)
{
    const OrderCase& c = GetParam();
    std::vector<Recorder*> made;
    for (size_t i = 0; i < c.classIDs.size(); ++i)
    {
        made.push_back(&MakeRecorder(c.classIDs[i]));
        ScriptOrders()[made.back()->GetInstanceID()] = c.scriptOrders[i];
    }
    // Built after the script orders are filled in, so they are in place whenever the queue asks
    // for them.
    AfterLoadQueue queue(kMemTempAlloc);
    // Added back to front so that no order comes from the adding.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        queue.Add(**it);

    if (c.run == Run::kAll)
        queue.AfterLoadAll(8, false);
    else
        queue.AfterLoadAllSorted();

    std::vector<int32_t> expected;
    for (int index : c.expected)
        expected.push_back(made[size_t(index)]->GetInstanceID());
    std::vector<int32_t> called;
    for (const Event& event : Events())
    {
        called.push_back(event.instanceID);
        // The mode given to AfterLoadAll reaches each object unchanged, while the sorted run uses
        // mode 3. A consistency check would record 0 and fail here, so this also shows that
        // neither run makes one.
        EXPECT_EQ(event.value, c.run == Run::kAll ? 8 : 3);
    }
    EXPECT_EQ(called, expected);
}

// In the first case classes 114, 4, 28 and 5 fall in buckets 8, 5, 1 and 0, so the calls run from
// index 3 back to 0. Objects in one bucket with equal script order go from the highest ID down,
// which is creation order; the sorted run goes from the lowest ID up, so the object made last
// comes first.
const OrderCase kOrderCases[] = {
    {"ManagerTextureTransformBehaviour", {114, 4, 28, 5}, {0, 0, 0, 0}, Run::kAll, {3, 2, 1, 0}},
    {"RigidbodyBeforeCollider2D", {61, 54}, {0, 0}, Run::kAll, {1, 0}},
    {"ExecutionOrderLowerFirst", {114, 114}, {0, -100}, Run::kAll, {1, 0}},
    {"EqualOrderHigherIDFirst", {114, 114, 114}, {5, 5, 5}, Run::kAll, {0, 1, 2}},
    {"SortedRunAscendingIDs", {4, 4, 28}, {0, 0, 0}, Run::kAllSorted, {2, 1, 0}},
};

INSTANTIATE_TEST_SUITE_P(Batches, AfterLoadOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// All three share class 4 and so one bucket, where the falling IDs put the killer first and its
// victim next. The victim dies before its turn, leaving two events.
TEST_F(AfterLoadQueueTest, ObjectDestroyedByAnEarlierCallIsSkipped)
{
    Recorder& killer = MakeRecorder(4);
    Recorder& victim = MakeRecorder(4);
    Recorder& survivor = MakeRecorder(4);
    killer.m_Victim = victim.GetInstanceID();
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Add(killer);
    queue.Add(victim);
    queue.Add(survivor);
    const int32_t survivorID = survivor.GetInstanceID();
    const int32_t killerID = killer.GetInstanceID();
    queue.AfterLoadAll(4, false);
    // An assertion, because the next two lines index the list.
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].instanceID, killerID);
    EXPECT_EQ(Events()[1].instanceID, survivorID);
}

// The manager is added last but its class 5 is in bucket 0, so both its check and its AfterLoad
// come before anything in bucket 5. Within bucket 5 both checks run before the first AfterLoad.
TEST_F(AfterLoadQueueTest, ChecksOfABucketComeBeforeItsAfterLoads)
{
    Recorder& manager = MakeRecorder(5);
    Recorder& first = MakeRecorder(4);
    Recorder& second = MakeRecorder(4);
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Add(first);
    queue.Add(second);
    queue.Add(manager);
    queue.AfterLoadAll(0, true);
    const std::vector<std::pair<Event::Kind, int32_t>> expected = {
        {Event::kCheckConsistency, manager.GetInstanceID()}, {Event::kAfterLoad, manager.GetInstanceID()},
        {Event::kCheckConsistency, first.GetInstanceID()},   {Event::kCheckConsistency, second.GetInstanceID()},
        {Event::kAfterLoad, first.GetInstanceID()},          {Event::kAfterLoad, second.GetInstanceID()},
    };
    std::vector<std::pair<Event::Kind, int32_t>> seen;
    for (const Event& event : Events())
        seen.emplace_back(event.kind, event.instanceID);
    EXPECT_EQ(seen, expected);
}

TEST_F(AfterLoadQueueTest, RegisterObjectsEntersTheMapAndClearEmpties)
{
    Recorder* loose = new (AllocateObjectMemory(sizeof(Recorder), kMemBaseObject)) Recorder(28);
    // Gives the object an ID without entering it in the ID map, which is why InstanceIDExists is
    // still false after Add.
    loose->SetInstanceIDUnregistered(-999998);
    m_Recorders.push_back(loose->GetInstanceID());
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Reserve(4);
    queue.Add(*loose);
    EXPECT_FALSE(InstanceIDExists(-999998));
    queue.RegisterObjects();
    EXPECT_EQ(PPtrDereference(-999998), loose);
    // Registration also leaves the class ID cached on the object.
    EXPECT_EQ(loose->GetCachedClassID(), 28);
    queue.Clear();
    EXPECT_EQ(queue.GetTotalSize(), 0u);
}

TEST_F(AfterLoadQueueTest, DefaultExecutionOrderIsZero)
{
    // Without hooks the order is 0 even though the table holds 50 for this behaviour; once the
    // hook is back the same call gives 50.
    SetSceneScriptingHooks(nullptr);
    Recorder& behaviour = MakeRecorder(114);
    ScriptOrders()[behaviour.GetInstanceID()] = 50;
    EXPECT_EQ(ScriptExecutionOrderOf(behaviour.GetInstanceID()), 0);
    Recorder& other = MakeRecorder(4);
    SceneScriptingHooks hooks;
    hooks.scriptExecutionOrderOf = &FakeExecutionOrder;
    SetSceneScriptingHooks(&hooks);
    EXPECT_EQ(ScriptExecutionOrderOf(behaviour.GetInstanceID()), 50);
    EXPECT_EQ(ScriptExecutionOrderOf(other.GetInstanceID()), 0);
}
} // namespace
