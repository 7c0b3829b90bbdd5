// The manager's side of the kit's reports: what it records during a fetch and the trigger and
// collision messages it sends afterwards, to which game objects and with which argument. Scenes
// are stepped through the kit (simulate, fetch) and then ProcessReports, as the fixed step ends.

#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"

#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/CollisionRecord.h"
#include "Runtime/Physics3DGlue/CollisionToScript.h"
#include "Runtime/Physics3DGlue/Internal/PhysicsReports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// One message a probe heard: receiver's game object, message, the argument's game object (the
// other collider's, or for collisions the receiving side and the record's colliders).
struct Heard
{
    std::string receiver;
    std::string message;
    std::string argument;
    int side = -1;

    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& heard)
{
    out << heard.receiver << " " << heard.message << " " << heard.argument;
    if (heard.side >= 0)
        out << " side " << heard.side;
    return out;
}

std::vector<Heard>& HeardMessages()
{
    static std::vector<Heard> heard;
    return heard;
}

std::string NameOfComponent(const Object* object)
{
    const auto* component = static_cast<const Component*>(object);
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetName()
                                                                             : "null";
}

void RecordReportMessage(Component& receiver, int messageIndex, MessageData& data)
{
    const MessageIdentifier message = MessageIdentifierOfIndex(messageIndex);
    const std::string name = message.messageName != nullptr ? message.messageName : "";
    if (name.rfind("OnTrigger", 0) != 0 && name.rfind("OnCollision", 0) != 0)
        return;
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "2D") == 0)
        return;
    Heard heard{receiver.GetGameObject().GetName(), name, "", -1};
    if (message.parameterClassId == kMessageParameterCollision)
    {
        const auto* record = reinterpret_cast<const CollisionRecord*>(data.data);
        heard.side = record->sideFlag;
        heard.argument = NameOfComponent(record->sideFlag == 0 ? record->colliderB : record->colliderA);
    }
    else
        heard.argument = NameOfComponent(reinterpret_cast<const Object*>(data.data));
    HeardMessages().push_back(heard);
}

class PhysicsReportsTest : public ColliderFixture
{
protected:
    void SetUp() override
    {
        ColliderFixture::SetUp();
        HeardMessages().clear();
        SceneTest::SetProbeCallback(&RecordReportMessage);
    }

    // A game object with a probe that records its trigger and collision messages.
    GameObject& MakeProbed(const char* name, const Vector3f& position, GameObject* parent = nullptr)
    {
        GameObject& gameObject = MakeGameObject(name);
        AddComponent(gameObject, MessageProbe::kClassID);
        if (parent != nullptr)
            Attach(gameObject, *parent);
        gameObject.GetTransform().SetPosition(position);
        return gameObject;
    }

    BoxCollider& AddBox(GameObject& gameObject, bool trigger, const Vector3f& size = Vector3f(1.0f, 1.0f, 1.0f))
    {
        BoxCollider& box = AddTo<BoxCollider>(gameObject);
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }

    Rigidbody& AddKinematicBody(GameObject& gameObject)
    {
        Rigidbody& body = AddTo<Rigidbody>(gameObject);
        body.SetIsKinematic(true);
        body.SetUseGravity(false);
        return body;
    }

    // One fixed step's physics: the kit's step and fetch, then the reports.
    void Step()
    {
        PxScene* scene = GetPhysicsScene();
        scene->simulate(0.02f);
        scene->fetchResults(true);
        m_ColliderManager->ProcessReports();
    }

    // The messages heard since the last call.
    static std::vector<Heard> TakeHeard()
    {
        std::vector<Heard> heard;
        heard.swap(HeardMessages());
        return heard;
    }

    TriggerStayMap& Stays() { return m_ColliderManager->GetReports().triggerStays; }
};

// Started physics converts collision messages for scripts; stopped, it leaves the hook empty.
TEST_F(PhysicsReportsTest, PhysicsStartInstallsTheCollisionHook)
{
    EXPECT_EQ(GetScriptingModuleHooks().createManagedCollision, &MakeScriptCollision);
    StopColliderKit();
    EXPECT_EQ(GetScriptingModuleHooks().createManagedCollision, nullptr);
    StartColliderKit();
}

// A kinematic body's trigger capsule, moved by its Transform, sweeps through a static box.
TEST_F(PhysicsReportsTest, TriggerEntersStaysEveryStepAndExits)
{
    GameObject& box = MakeProbed("Box", Vector3f(0.0f, 0.0f, 0.0f));
    AddBox(box, false);
    GameObject& mover = MakeProbed("Mover", Vector3f(-3.0f, 0.0f, 0.0f));
    AddKinematicBody(mover);
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(mover);
    capsule.SetIsTrigger(true);
    ActivateObject(box);
    ActivateObject(mover);

    // Each message reaches the trigger's object (with the box) and the box (with the capsule).
    auto both = [](const char* message) {
        return std::vector<Heard>{{"Mover", message, "Box", -1}, {"Box", message, "Mover", -1}};
    };
    std::vector<std::string> perStep;
    int enters = 0, exits = 0, stays = 0;
    bool entered = false, left = false;
    for (int step = 0; step < 24 && !left; ++step)
    {
        Step();
        std::vector<Heard> heard = TakeHeard();
        if (!entered && !heard.empty())
        {
            // The step of the enter sends the enter, then the first stay.
            std::vector<Heard> expected = both("OnTriggerEnter");
            const std::vector<Heard> stay = both("OnTriggerStay");
            expected.insert(expected.end(), stay.begin(), stay.end());
            EXPECT_EQ(heard, expected);
            entered = true;
            ++enters;
            ++stays;
            EXPECT_EQ(Stays().size(), 1u);
        }
        else if (entered && heard == both("OnTriggerStay"))
            ++stays;
        else if (entered)
        {
            EXPECT_EQ(heard, both("OnTriggerExit"));
            left = true;
            ++exits;
            EXPECT_TRUE(Stays().empty());
        }
        mover.GetTransform().SetPosition(mover.GetTransform().GetPosition() + Vector3f(0.25f, 0.0f, 0.0f));
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    // The capsule (radius 0.5, 2 long along y) overlaps the unit box for about 2 m of its path.
    EXPECT_GE(stays, 6);
    Step();
    EXPECT_TRUE(TakeHeard().empty()) << "nothing once it is out";
}

TEST_F(PhysicsReportsTest, DestroyingTheOtherInsideSendsNoExitAndDropsTheStay)
{
    GameObject& box = MakeProbed("Box", Vector3f(0.0f, 0.0f, 0.0f));
    AddBox(box, false);
    GameObject& mover = MakeProbed("Mover", Vector3f(0.0f, 0.0f, 0.0f));
    AddKinematicBody(mover);
    AddBox(mover, true, Vector3f(2.0f, 2.0f, 2.0f));
    ActivateObject(box);
    ActivateObject(mover);
    Step();
    ASSERT_EQ(TakeHeard().size(), 4u) << "enter and stay, to both";
    ASSERT_EQ(Stays().size(), 1u);

    DestroyObjectChecked(&box, false);
    Step();
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_TRUE(Stays().empty());
    Step();
    EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(PhysicsReportsTest, DisablingAndEnablingTheTriggerEntersAgain)
{
    GameObject& box = MakeProbed("Box", Vector3f(0.0f, 0.0f, 0.0f));
    AddBox(box, false);
    GameObject& mover = MakeProbed("Mover", Vector3f(0.0f, 0.0f, 0.0f));
    AddKinematicBody(mover);
    BoxCollider& trigger = AddBox(mover, true, Vector3f(2.0f, 2.0f, 2.0f));
    ActivateObject(box);
    ActivateObject(mover);
    Step();
    TakeHeard();
    const uint64_t firstSerial = trigger.GetShape()->getSerial();

    trigger.SetEnabled(false);
    trigger.SetEnabled(true);
    ASSERT_NE(trigger.GetShape()->getSerial(), firstSerial) << "a new shape";
    Step();
    const std::vector<Heard> expected = {{"Mover", "OnTriggerEnter", "Box", -1},
                                         {"Box", "OnTriggerEnter", "Mover", -1},
                                         {"Mover", "OnTriggerStay", "Box", -1},
                                         {"Box", "OnTriggerStay", "Mover", -1}};
    EXPECT_EQ(TakeHeard(), expected);
    ASSERT_EQ(Stays().size(), 1u);
    EXPECT_EQ(Stays().begin()->first.triggerSerial, trigger.GetShape()->getSerial());
}

// Who hears a trigger report, by where the trigger and the other collider sit.
struct RoutingCase
{
    const char* name;
    bool triggerOnChildOfBody; // else the trigger is a static object of its own
    bool otherIsTrigger;
    bool otherOnChildOfBody;   // else the other is a static object of its own
    std::vector<Heard> expected;
};

class PhysicsTriggerRoutingTest : public PhysicsReportsTest, public ::testing::WithParamInterface<RoutingCase>
{
};

TEST_P(PhysicsTriggerRoutingTest, ReceiversAndArguments)
{
    const RoutingCase& c = GetParam();
    // Trigger side: "T" (on "TBody" when it is a child of a body); other side: "O" (on "OBody").
    GameObject* triggerBody = nullptr;
    if (c.triggerOnChildOfBody)
    {
        triggerBody = &MakeProbed("TBody", Vector3f(0.0f, 0.0f, 0.0f));
        AddKinematicBody(*triggerBody);
    }
    GameObject& t = MakeProbed("T", Vector3f(0.0f, 0.0f, 0.0f), triggerBody);
    BoxCollider& trigger = AddBox(t, true);
    GameObject* otherBody = nullptr;
    if (c.otherOnChildOfBody)
    {
        otherBody = &MakeProbed("OBody", Vector3f(5.0f, 0.0f, 0.0f));
        AddKinematicBody(*otherBody);
    }
    GameObject& o = MakeProbed("O", Vector3f(5.0f, 0.0f, 0.0f), otherBody);
    BoxCollider& other = AddBox(o, c.otherIsTrigger);
    for (GameObject* gameObject : {triggerBody, &t, otherBody, &o})
        if (gameObject != nullptr)
            ActivateObject(*gameObject);
    ASSERT_NE(trigger.GetShape(), nullptr);
    ASSERT_NE(other.GetShape(), nullptr);

    // The pair as the kit reports it (built: the kit itself never pairs two triggers).
    PxTriggerPair pair;
    pair.triggerShape = trigger.GetShape();
    pair.otherShape = other.GetShape();
    pair.status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    m_ColliderManager->onTrigger(&pair, 1);
    m_ColliderManager->ProcessTriggers();
    std::vector<Heard> expected = c.expected;
    for (Heard& heard : expected)
        heard.message = "OnTriggerEnter";
    EXPECT_EQ(TakeHeard(), expected);
    EXPECT_EQ(Stays().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsTriggerRoutingTest,
    ::testing::Values(
        // The trigger's object and its body's object hear it with the other collider.
        RoutingCase{"TriggerChildOfBody", true, false, false, {{"T", "", "O", -1}, {"O", "", "T", -1}, {"TBody", "", "O", -1}}},
        // A solid child of a body: only the body's object hears it, with the trigger.
        RoutingCase{"SolidChildOfBody", false, false, true, {{"T", "", "O", -1}, {"OBody", "", "T", -1}}},
        // The same child as a trigger hears it on its own object too.
        RoutingCase{"TriggerChildOfBodyAsOther", false, true, true,
                    {{"T", "", "O", -1}, {"OBody", "", "T", -1}, {"O", "", "T", -1}}},
        // Two objects of their own: each hears it once.
        RoutingCase{"StaticPair", false, false, false, {{"T", "", "O", -1}, {"O", "", "T", -1}}}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsReportsTest, ReportsOfCollidersWithoutAShapeAreDropped)
{
    GameObject& t = MakeProbed("T", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& trigger = AddBox(t, true);
    GameObject& o = MakeProbed("O", Vector3f(5.0f, 0.0f, 0.0f));
    BoxCollider& other = AddBox(o, false);
    ActivateObject(t);
    ActivateObject(o);
    PxTriggerPair pair;
    pair.triggerShape = trigger.GetShape();
    pair.otherShape = other.GetShape();
    m_ColliderManager->onTrigger(&pair, 1);
    other.SetEnabled(false); // the shape goes before the reports are sent
    m_ColliderManager->ProcessTriggers();
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_TRUE(Stays().empty());
    EXPECT_TRUE(m_ColliderManager->GetReports().triggerPairs.empty());
}

// Stays go out in the order of the pairs' shape serials, whatever order the pairs entered in and
// wherever the shapes were allocated.
TEST_F(PhysicsReportsTest, StaysGoInSerialOrder)
{
    GameObject& o = MakeProbed("O", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& other = AddBox(o, false);
    ActivateObject(o);
    const char* names[] = {"T0", "T1", "T2", "T3"};
    std::vector<BoxCollider*> triggers;
    for (const char* name : names)
    {
        GameObject& t = MakeProbed(name, Vector3f(0.0f, 0.0f, 0.0f));
        triggers.push_back(&AddBox(t, true));
        ActivateObject(t);
    }
    // T0 gets a new shape, now the newest: its serial is the highest, its address anywhere.
    triggers[0]->SetEnabled(false);
    triggers[0]->SetEnabled(true);

    std::vector<BoxCollider*> bySerial = triggers;
    std::sort(bySerial.begin(), bySerial.end(),
              [](BoxCollider* a, BoxCollider* b) { return a->GetShape()->getSerial() < b->GetShape()->getSerial(); });
    // Entered newest first.
    for (auto it = bySerial.rbegin(); it != bySerial.rend(); ++it)
    {
        PxTriggerPair pair;
        pair.triggerShape = (*it)->GetShape();
        pair.otherShape = other.GetShape();
        m_ColliderManager->onTrigger(&pair, 1);
    }
    m_ColliderManager->ProcessTriggers();
    TakeHeard();
    m_ColliderManager->ProcessTriggerStays();
    std::vector<std::string> order;
    for (const Heard& heard : TakeHeard())
        if (heard.receiver != "O")
            order.push_back(heard.receiver);
    std::vector<std::string> expected;
    for (BoxCollider* trigger : bySerial)
        expected.push_back(trigger->GetGameObject().GetName());
    EXPECT_EQ(order, expected);

    // The map's order never looks at addresses: keys whose addresses run against their serials.
    TriggerStayMap map;
    auto* low = reinterpret_cast<PxShape*>(uintptr_t(0x1000));
    auto* high = reinterpret_cast<PxShape*>(uintptr_t(0x2000));
    map[TriggerStayKey{high, low, 1, 7}] = {};
    map[TriggerStayKey{low, high, 2, 7}] = {};
    EXPECT_EQ(map.begin()->first.triggerShape, high);
}

// Contact pairs, built as the kit hands them over, for a dynamic body A and a static B.
class PhysicsContactReportTest : public PhysicsReportsTest
{
protected:
    void SetUp() override
    {
        PhysicsReportsTest::SetUp();
        m_A = &MakeProbed("A", Vector3f(0.0f, 2.0f, 0.0f));
        m_Body = &AddTo<Rigidbody>(*m_A);
        m_Body->SetUseGravity(false);
        m_BoxA = &AddBox(*m_A, false);
        m_B = &MakeProbed("B", Vector3f(0.0f, 0.0f, 0.0f));
        m_BoxB = &AddBox(*m_B, false);
        ActivateObject(*m_A);
        ActivateObject(*m_B);
        m_Body->SetVelocity(Vector3f(1.0f, -2.0f, 3.0f));
        m_Header.actors[0] = m_BoxA->GetShape()->getActor();
        m_Header.actors[1] = m_BoxB->GetShape()->getActor();
        m_Pair.shapes[0] = m_BoxA->GetShape();
        m_Pair.shapes[1] = m_BoxB->GetShape();
    }

    // `count` points, point i at (i, 0, 0) with normal (0, 1, 0) and impulse (0, i + 1, 0).
    void SetPoints(uint32_t count)
    {
        m_Points.assign(count, PxContactPairPoint{});
        for (uint32_t i = 0; i < count; ++i)
        {
            m_Points[i].position = PxVec3(float(i), 0.0f, 0.0f);
            m_Points[i].normal = PxVec3(0.0f, 1.0f, 0.0f);
            m_Points[i].impulse = PxVec3(0.0f, float(i + 1), 0.0f);
        }
        m_Pair.points = m_Points.data();
        m_Pair.contactCount = count;
    }

    std::deque<ContactPairRecord>& Records() { return m_ColliderManager->GetReports().contactPairs; }

    GameObject* m_A = nullptr;
    GameObject* m_B = nullptr;
    Rigidbody* m_Body = nullptr;
    BoxCollider* m_BoxA = nullptr;
    BoxCollider* m_BoxB = nullptr;
    PxContactPairHeader m_Header;
    PxContactPair m_Pair;
    std::vector<PxContactPairPoint> m_Points;
};

TEST_F(PhysicsContactReportTest, FoundAndPersistsSendEnterToBothThenStayToBoth)
{
    m_Pair.events = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
    SetPoints(1);
    m_ColliderManager->onContact(m_Header, &m_Pair, 1);
    m_ColliderManager->ProcessCollisions();
    // Side 0 is A (told about B), side 1 is B (told about A); the body is A's target.
    const std::vector<Heard> expected = {{"A", "OnCollisionEnter", "B", 0},
                                         {"B", "OnCollisionEnter", "A", 1},
                                         {"A", "OnCollisionStay", "B", 0},
                                         {"B", "OnCollisionStay", "A", 1}};
    EXPECT_EQ(TakeHeard(), expected);
    EXPECT_TRUE(Records().empty());

    m_Pair.events = PxPairFlag::eNOTIFY_TOUCH_LOST;
    m_ColliderManager->onContact(m_Header, &m_Pair, 1);
    m_ColliderManager->ProcessCollisions();
    const std::vector<Heard> lost = {{"A", "OnCollisionExit", "B", 0}, {"B", "OnCollisionExit", "A", 1}};
    EXPECT_EQ(TakeHeard(), lost);
}

TEST_F(PhysicsContactReportTest, TwentyPointsKeepSixteenWithTheirImpulsesSummed)
{
    m_Pair.events = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    SetPoints(20);
    m_ColliderManager->onContact(m_Header, &m_Pair, 1);
    ASSERT_EQ(Records().size(), 1u);
    const ContactPairRecord& record = Records()[0];
    EXPECT_EQ(record.eventFlags, kCollisionEnter);
    EXPECT_EQ(record.rigidbodyA, m_Body);
    EXPECT_EQ(record.rigidbodyB, nullptr) << "a static actor has no body";
    EXPECT_EQ(record.colliderA, m_BoxA);
    EXPECT_EQ(record.colliderB, m_BoxB);
    ASSERT_EQ(record.contacts.count, 16);
    // 1 + 2 + ... + 16.
    EXPECT_FLOAT_EQ(record.impulse.y, 136.0f);
    EXPECT_FLOAT_EQ(record.impulse.x, 0.0f);
    EXPECT_EQ(record.reserved.x, 0.0f);
    EXPECT_EQ(record.reserved.y, 0.0f);
    EXPECT_EQ(record.reserved.z, 0.0f);
    // A's velocity minus the static B's zero.
    EXPECT_FLOAT_EQ(record.relativeVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(record.relativeVelocity.y, -2.0f);
    EXPECT_FLOAT_EQ(record.relativeVelocity.z, 3.0f);
    int i = 0;
    for (const CollisionListNode* node = record.contacts.head.next; node != &record.contacts.head; node = node->next, ++i)
    {
        const auto& point = *static_cast<const CollisionContact*>(node);
        EXPECT_EQ(point.point.x, float(i)) << "extraction order";
        EXPECT_EQ(point.normal.y, 1.0f);
        EXPECT_EQ(point.colliderA, m_BoxA);
        EXPECT_EQ(point.colliderB, m_BoxB);
    }
    EXPECT_EQ(i, 16);
    m_ColliderManager->ProcessCollisions();
    EXPECT_TRUE(Records().empty());
}

TEST_F(PhysicsContactReportTest, PairsWithADeletedShapeOrActorRecordNothing)
{
    m_Pair.events = PxPairFlag::eNOTIFY_TOUCH_LOST;
    SetPoints(2);
    const struct
    {
        uint16_t pairFlags;
        uint16_t headerFlags;
        uint32_t count;
    } cases[] = {{PxContactPairFlag::eDELETED_SHAPE_0, 0, 1},
                 {PxContactPairFlag::eDELETED_SHAPE_1, 0, 1},
                 {0, PxContactPairHeaderFlag::eDELETED_ACTOR_1, 1},
                 {0, 0, 0}};
    for (const auto& c : cases)
    {
        m_Pair.flags = c.pairFlags;
        m_Header.flags = c.headerFlags;
        m_ColliderManager->onContact(m_Header, &m_Pair, c.count);
        EXPECT_TRUE(Records().empty()) << c.pairFlags << " " << c.headerFlags << " " << c.count;
    }
    m_ColliderManager->ProcessCollisions();
    EXPECT_TRUE(TakeHeard().empty());
}

// The kit's own reports of a body resting on a static box reach both objects' collision messages
// once the objects ask for them.
TEST_F(PhysicsReportsTest, ADroppedBodyHearsItsCollisionFromTheKit)
{
    GameObject& floor = MakeProbed("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(floor, false, Vector3f(4.0f, 1.0f, 4.0f));
    GameObject& box = MakeProbed("Box", Vector3f(0.0f, 0.6f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(box);
    AddBox(box, false);
    ActivateObject(floor);
    ActivateObject(box);
    // What a script with "OnCollisionEnter" asks of its object's colliders (the body passes it on).
    body.SetMessageInterest(0x2);
    int enters = 0;
    for (int step = 0; step < 30; ++step)
    {
        Step();
        for (const Heard& heard : TakeHeard())
        {
            EXPECT_NE(heard.message, "OnCollisionStay") << "not asked for";
            if (heard.message == "OnCollisionEnter")
            {
                ++enters;
                EXPECT_EQ(heard.argument, heard.receiver == "Box" ? "Floor" : "Box");
            }
        }
    }
    EXPECT_EQ(enters, 2) << "once to each object";
}
} // namespace
