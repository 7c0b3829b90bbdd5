// Contacts on real steps: the messages a touching pair sends (Enter, Stay while a body is awake,
// Exit), to whom and with what, the records that fold several fixture contacts, rebuilds and
// disabling, the stop rule, deferred destruction; the contact filter's rule as one table.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/Collision2DToScript.h"
#include "Runtime/Physics2DGlue/Internal/CollisionListener2D.h"
#include "Runtime/Physics2DGlue/PolygonCollider2D.h"

#include <functional>
#include <string>

namespace
{
using SceneTest::Event;


// A contact message as one receiver got it, copied during delivery so a test can read it after the
// step has moved on. RecordContactMessage fills it, and Count, CountAll and the tests' own loops
// read it. The message decides which payload holds anything: a trigger message leaves record
// default constructed, a collision message leaves other null.
struct Heard
{
    int32_t receiver;
    int message;
    ContactRecord2D record; // collision messages
    Collider2D* other;      // trigger messages
};

// The log outlives a single test because it is static, so SetUp has to empty it before the counts
// mean anything.
std::vector<Heard>& HeardMessages()
{
    static std::vector<Heard> heard;
    return heard;
}
// An optional hook that a test runs from inside the delivery, to act as a message handler would.
// Empty means no hook. The lambdas put here capture locals of the test body, so they must not
// survive the test.
std::function<void(Component&, int)>& OnHeard()
{
    static std::function<void(Component&, int)> callback;
    return callback;
}

bool IsContactMessage(int index)
{
    for (const MessageIdentifier* m : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D,
                                       &kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D})
        if (m->messageID == index)
            return true;
    return false;
}

// Installed as the probe callback. The entry is logged before the hook runs, so a hook that sees a
// log of size 1 knows it is handling the first contact message of the test.
void RecordContactMessage(Component& receiver, int index, MessageData& data)
{
    if (!IsContactMessage(index))
        return;
    // The receiver is kept as an instance ID, not a pointer, so comparing it later never touches
    // the component.
    Heard heard{receiver.GetInstanceID(), index, ContactRecord2D(), nullptr};
    // data.type says what data.data points to, and the casts are valid only after this check. The
    // record is copied by value, so later changes to the live record do not reach the log.
    if (data.type == kMessageParameterCollision2D)
        heard.record = *reinterpret_cast<const ContactRecord2D*>(data.data);
    else
        heard.other = reinterpret_cast<Collider2D*>(data.data);
    HeardMessages().push_back(heard);
    if (OnHeard())
        OnHeard()(receiver, index);
}

class Contacts2DTest : public Physics2DFixture
{
protected:
    void SetUp() override
    {
        Physics2DFixture::SetUp();
        HeardMessages().clear();
        OnHeard() = nullptr;
        SceneTest::SetProbeCallback(&RecordContactMessage);
    }
    void TearDown() override
    {
        // The hook goes before the base class tears the scene down, so a message sent during
        // teardown cannot reach a lambda whose captured locals are gone.
        OnHeard() = nullptr;
        Physics2DFixture::TearDown();
    }

    // A box collider on a new object with a probe; optionally a rigidbody (kinematic or not).
    struct Made
    {
        GameObject* gameObject;
        BoxCollider2D* box;
        Rigidbody2D* body;
        MessageProbe* probe;
    };
    // Builds one complete object and activates it last, so body kind, size and trigger flag are
    // already set when the physics side is created. The returned body is null for kNoBody. The
    // probe sits on the collider's own object, so its instance ID identifies that object's
    // messages in the log.
    Made MakeBox(const char* name, const Vector3f& position, const Vector2f& size, int bodyKind,
                 bool trigger = false)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        Rigidbody2D* body = nullptr;
        if (bodyKind != kNoBody)
        {
            body = &static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
            body->SetIsKinematic(bodyKind == kKinematic);
        }
        auto& box = static_cast<BoxCollider2D&>(AddComponent(gameObject, BoxCollider2D::kClassID));
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        auto& probe = static_cast<MessageProbe&>(AddComponent(gameObject, MessageProbe::kClassID));
        Activate(gameObject);
        return Made{&gameObject, &box, body, &probe};
    }

    // Counts log entries of one message. A receiver of 0 means any receiver, so a touching pair
    // with a probe on each side gives 2 for one Enter.
    int Count(const MessageIdentifier& message, int32_t receiver = 0) const
    {
        int n = 0;
        for (const Heard& heard : HeardMessages())
            n += heard.message == message.messageID && (receiver == 0 || heard.receiver == receiver) ? 1 : 0;
        return n;
    }
    int CountAll() const { return int(HeardMessages().size()); }

    // Runs only the physics manager's step, without the fixed behaviours.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedStep();
    }

    // MakeBox tests for kNoBody first and then for kKinematic, so any other value gives a dynamic
    // body.
    static constexpr int kNoBody = 0;
    static constexpr int kDynamic = 1;
    static constexpr int kKinematic = 2;
};
} // namespace

TEST_F(Contacts2DTest, ARestingBoxEntersOnceStaysUntilBothSleepAndExitsOnce)
{
    // The floor gets a kinematic body, not just a collider, so that it too has a sleep state for
    // the test to wait on. Its top is at 0.5 and the box's bottom starts at 1.2 - 0.5 = 0.7, so
    // the box falls 0.2 before the touch begins.
    Made floor = MakeBox("Floor", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f), kKinematic);
    Made box = MakeBox("Box", Vector3f(0.0f, 1.2f, 0.0f), Vector2f(1.0f, 1.0f), kDynamic);
    const int32_t boxID = box.probe->GetInstanceID();
    const int32_t floorID = floor.probe->GetInstanceID();
    int steps = 0;
    // The cap of 400 steps keeps a pair that never sleeps from hanging the test; the assertion
    // after the loop tells the two endings apart.
    while (steps < 400 && !(box.body->IsSleeping() && floor.body->IsSleeping()))
    {
        Manager().FixedStep();
        ++steps;
    }
    ASSERT_TRUE(box.body->IsSleeping() && floor.body->IsSleeping()) << "after " << steps << " steps";
    EXPECT_EQ(Count(kOnCollisionEnter2D, boxID), 1);
    EXPECT_EQ(Count(kOnCollisionEnter2D, floorID), 1);
    EXPECT_GT(Count(kOnCollisionStay2D, boxID), 0);
    // Sampled once both bodies sleep, so any Stay in the next five steps shows up as a difference.
    const int stays = Count(kOnCollisionStay2D);
    Steps(5);
    EXPECT_EQ(Count(kOnCollisionStay2D), stays) << "a pair whose bodies both sleep is not told to stay";

    // Lifts the box's bottom to 4.5, well clear of the floor. The two steps are enough to report
    // the Exit and too few to fall back, which is why the Enter total is still 2 at the end.
    box.gameObject->GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Steps(2);
    EXPECT_EQ(Count(kOnCollisionExit2D, boxID), 1);
    EXPECT_EQ(Count(kOnCollisionExit2D, floorID), 1);
    EXPECT_EQ(Count(kOnCollisionEnter2D), 2);
}

TEST_F(Contacts2DTest, ASleepingBoxOnAColliderWithoutABodyKeepsStaying)
{
    // This collider has no rigidbody, so the pair has just one body component that can sleep.
    // Unlike the kinematic floor above, that is not enough to silence Stay.
    MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f), kNoBody);
    Made box = MakeBox("Box", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(1.0f, 1.0f), kDynamic);
    for (int i = 0; i < 400 && !box.body->IsSleeping(); ++i)
        Manager().FixedStep();
    ASSERT_TRUE(box.body->IsSleeping());
    const int32_t boxID = box.probe->GetInstanceID();
    const int stays = Count(kOnCollisionStay2D, boxID);
    Steps(3);
    // Exactly one Stay per step, with the box asleep throughout.
    EXPECT_EQ(Count(kOnCollisionStay2D, boxID), stays + 3);
}

TEST_F(Contacts2DTest, ATouchEndedBeforeAnyReportSendsNothing)
{
    Made ground = MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f), kNoBody);
    Made box = MakeBox("Box", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(1.0f, 1.0f), kDynamic);
    // The library's own step records the touch; the box leaves before the world reports it.
    GetWorld()->Step(m_Time->GetFixedDeltaTime(), 8, 3);
    // Proves the touch really was recorded. Without it the zero counts at the end would also pass
    // if the boxes had never met.
    ASSERT_NE(GetCollisionListener2D().FindRecord(box.box, ground.box), nullptr);
    box.gameObject->GetTransform().SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    // Ends the contact inside the library, still before the manager has had a chance to report the
    // Enter.
    GetWorld()->Step(m_Time->GetFixedDeltaTime(), 8, 3);
    Steps(2);
    EXPECT_EQ(CountAll(), 0);
    // The record must be dropped as well as kept silent, or it would linger in the map for a pair
    // that no longer touches.
    EXPECT_EQ(GetCollisionListener2D().GetMap().GetCount(), 0u);
}

TEST_F(Contacts2DTest, SeveralFixtureContactsOfTwoCollidersMakeOneRecord)
{
    Made floor = MakeBox("Floor", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f), kNoBody);
    GameObject& comb = MakeGameObject("Comb");
    // The feet start at height 0.55 over a floor whose top is at 0.5, so all three land together
    // after a drop of 0.05.
    comb.GetTransform().SetPosition(Vector3f(0.0f, 0.55f, 0.0f));
    AddComponent(comb, Rigidbody2D::kClassID);
    auto& polygon = static_cast<PolygonCollider2D&>(AddComponent(comb, PolygonCollider2D::kClassID));
    // Three feet under one bar: the cut gives a piece per foot.
    const Vector2f outline[12] = {{-1.5f, 0.0f}, {-1.0f, 0.0f}, {-1.0f, 0.5f}, {-0.25f, 0.5f},
                                  {-0.25f, 0.0f}, {0.25f, 0.0f}, {0.25f, 0.5f},  {1.0f, 0.5f},
                                  {1.0f, 0.0f},  {1.5f, 0.0f},  {1.5f, 1.0f},   {-1.5f, 1.0f}};
    Polygon2D::Path path(kMemPhysics2D);
    // The outline is concave, so one convex fixture cannot hold it. It is set before activation,
    // so the fixtures are cut from this path.
    path.assign(outline, outline + 12);
    polygon.GetPolygon().SetPath(0, path);
    auto& probe = static_cast<MessageProbe&>(AddComponent(comb, MessageProbe::kClassID));
    Activate(comb);
    // The precondition of the test: with fewer than three fixtures there would be nothing to fold
    // into one record.
    ASSERT_GE(polygon.GetFixtures().size(), 3u);
    Steps(20);
    const ContactRecord2D* record = GetCollisionListener2D().FindRecord(&polygon, floor.box);
    ASSERT_NE(record, nullptr);
    // The record counts fixture contacts, at least one per foot, while the probe hears a single
    // Enter for the collider pair.
    EXPECT_GE(record->fixtureContactCount, 3);
    EXPECT_EQ(Count(kOnCollisionEnter2D, probe.GetInstanceID()), 1);
    comb.GetTransform().SetPosition(Vector3f(0.0f, 8.0f, 0.0f));
    Steps(2);
    EXPECT_EQ(Count(kOnCollisionExit2D, probe.GetInstanceID()), 1);
}

TEST_F(Contacts2DTest, RebuildingWhileTouchingSendsNeitherExitNorEnterAndDisablingEndsSilently)
{
    Made floor = MakeBox("Floor", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f), kNoBody);
    Made box = MakeBox("Box", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(1.0f, 1.0f), kDynamic);
    Steps(5);
    ASSERT_EQ(Count(kOnCollisionEnter2D), 2);
    // The height grows from 1.0 to 1.02, which moves the bottom edge down by 0.01. The rebuilt
    // shape therefore still touches the floor, and the touch should carry on across the replaced
    // fixtures.
    box.box->SetSize(Vector2f(1.0f, 1.02f));
    box.box->Recreate(true, nullptr);
    Steps(3);
    EXPECT_EQ(Count(kOnCollisionEnter2D), 2);
    EXPECT_EQ(Count(kOnCollisionExit2D), 0);

    // Disabling ends the touch without an Exit. The Exit count covers the whole log, including the
    // call itself, while the total taken after it shows that the later steps send no Stay either.
    floor.box->SetEnabled(false);
    const int before = CountAll();
    Steps(3);
    EXPECT_EQ(Count(kOnCollisionExit2D), 0);
    EXPECT_EQ(CountAll(), before);
}

TEST_F(Contacts2DTest, EachSideIsToldAboutTheOtherWithTheNormalTowardItself)
{
    Made floor = MakeBox("Floor", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f), kKinematic);
    Made box = MakeBox("Box", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(1.0f, 1.0f), kDynamic);
    Steps(3);
    int checked = 0;
    for (const Heard& heard : HeardMessages())
    {
        if (heard.message != kOnCollisionEnter2D.messageID)
            continue;
        // The stored copy carries enough to work out the receiver's own view after delivery:
        // collider and rigidbody are the other party's, otherCollider is the receiver's.
        const Collision2DSide side = PickCollision2DSide(heard.record);
        const bool toBox = heard.receiver == box.probe->GetInstanceID();
        EXPECT_EQ(side.collider, toBox ? static_cast<Collider2D*>(floor.box) : box.box);
        EXPECT_EQ(side.rigidbody, toBox ? floor.body : box.body);
        EXPECT_EQ(side.otherCollider, toBox ? static_cast<Collider2D*>(box.box) : floor.box);
        // From the other party toward the receiver: up for the box, down for the floor.
        EXPECT_NEAR(side.normal.y, toBox ? 1.0f : -1.0f, 1e-4f);
        // A flat face resting on a flat face gives two contact points, one at each end of the
        // box's lower edge.
        EXPECT_EQ(heard.record.pointCount, 2);
        ++checked;
    }
    // Guards the loop: with no Enter in the log, none of the checks above would have run.
    EXPECT_EQ(checked, 2);
}

TEST_F(Contacts2DTest, ATriggerOnItsRigidbodysObjectIsToldOnce)
{
    MakeBox("Zone", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(4.0f, 1.0f), kNoBody, true);
    // Collider and rigidbody share one object here, so a send to both must not reach the same
    // probe twice. The bottom starts at 1.0, above the zone's top at 0.5, and nothing holds the
    // box up, so it falls in and out again within the 60 steps.
    Made box = MakeBox("Falling", Vector3f(0.0f, 1.5f, 0.0f), Vector2f(1.0f, 1.0f), kDynamic);
    Steps(60);
    EXPECT_EQ(Count(kOnTriggerEnter2D, box.probe->GetInstanceID()), 1);
    EXPECT_EQ(Count(kOnTriggerExit2D, box.probe->GetInstanceID()), 1);
    EXPECT_EQ(Count(kOnCollisionEnter2D), 0);
}

// Runs each case twice; the parameter is the value given to SetChangeStopsCallbacks.
class Contacts2DStopRuleTest : public Contacts2DTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Contacts2DStopRuleTest, AHandlerDisablingTheOtherColliderStopsTheRestOnlyWithTheRule)
{
    m_Settings->SetChangeStopsCallbacks(GetParam());
    // Bodies on the parents, colliders on the children: four receivers per pair.
    auto makePair = [this](const char* name, const Vector3f& position, const Vector2f& size, bool kinematic) {
        GameObject& parent = MakeGameObject(name);
        parent.GetTransform().SetPosition(position);
        auto& body = static_cast<Rigidbody2D&>(AddComponent(parent, Rigidbody2D::kClassID));
        body.SetIsKinematic(kinematic);
        AddComponent(parent, MessageProbe::kClassID);
        GameObject& child = MakeGameObject("Shape");
        Attach(child, parent);
        // Set after attaching, to the parent's own position, so the shape sits exactly on its
        // body.
        child.GetTransform().SetPosition(position);
        auto& box = static_cast<BoxCollider2D&>(AddComponent(child, BoxCollider2D::kClassID));
        box.SetSize(size);
        AddComponent(child, MessageProbe::kClassID);
        Activate(child);
        Activate(parent);
        return &box;
    };
    BoxCollider2D* floor = makePair("Floor", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f), true);
    BoxCollider2D* box = makePair("Box", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(1.0f, 1.0f), false);
    // Confirms that the child's collider found the body on its parent, which the count of four
    // receivers depends on.
    ASSERT_NE(floor->GetAttachedRigidbody(), nullptr);
    OnHeard() = [floor, box](Component& receiver, int message) {
        if (message != kOnCollisionEnter2D.messageID || HeardMessages().size() != 1)
            return;
        // The first receiver turns off the other side's collider.
        Transform* t = receiver.QueryTransform();
        // The first receiver may be the collider's object or the parent with the body, so both
        // transforms are compared before picking the opposite side.
        const bool onFloorSide = t == &floor->GetTransform() || t == floor->GetTransform().GetParent();
        (onFloorSide ? static_cast<Collider2D*>(box) : floor)->SetEnabled(false);
    };
    Steps(2);
    // With the rule on, the first Enter is the only one. With it off, the other three receivers
    // are still told although a collider is already disabled.
    EXPECT_EQ(Count(kOnCollisionEnter2D), GetParam() ? 1 : 4);
}

INSTANTIATE_TEST_SUITE_P(StopRule, Contacts2DStopRuleTest, ::testing::Bool());

TEST_F(Contacts2DTest, ImmediateDestructionFromAHandlerIsDeferred)
{
    MakeBox("Floor", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f), kNoBody);
    MakeBox("Box", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(1.0f, 1.0f), kDynamic);
    int disallowed = 0;
    OnHeard() = [&disallowed](Component&, int) { disallowed += IsDestroyImmediateDisallowed() ? 1 : 0; };
    const bool before = IsDestroyImmediateDisallowed();
    Steps(2);
    // Every logged message must have been delivered while the flag was up. The next check rules
    // out an empty log, for which 0 == 0 would pass.
    EXPECT_EQ(disallowed, CountAll());
    EXPECT_GT(disallowed, 0);
    // The step must put the flag back to what it was, not leave immediate destruction disallowed
    // for later code.
    EXPECT_EQ(IsDestroyImmediateDisallowed(), before);
}

// ---- the filter, one table

namespace
{
// One row of the table. Only side A can be a sensor or disabled; side B is always a plain enabled
// fixture. The name becomes the test's suffix, so it must be unique and made of letters and
// digits.
struct FilterCase
{
    const char* name;
    b2BodyType typeA;
    b2BodyType typeB;
    bool sensorA;
    bool disabledA;
    int layerA;
    int layerB;
    bool expected;
};

// The last two rows hold the same layers in opposite order. The test clears bit 9 of row 8 only,
// so (8, 9) is refused while (9, 8) reads bit 8 of row 9, still set, and passes: the first
// fixture's layer picks the row.
const FilterCase kFilterCases[] = {
    {"StaticAndStatic", b2_staticBody, b2_staticBody, false, false, 0, 0, false},
    {"StaticAndStaticWithASensor", b2_staticBody, b2_staticBody, true, false, 0, 0, true},
    {"KinematicAndStatic", b2_kinematicBody, b2_staticBody, false, false, 0, 0, false},
    {"KinematicAndKinematicWithASensor", b2_kinematicBody, b2_kinematicBody, true, false, 0, 0, true},
    {"DynamicAndStatic", b2_dynamicBody, b2_staticBody, false, false, 0, 0, true},
    {"DisabledCollider", b2_dynamicBody, b2_dynamicBody, false, true, 0, 0, false},
    {"LayersEightAndNineIgnored", b2_dynamicBody, b2_dynamicBody, false, false, 8, 9, false},
    {"LayersNineAndEightReadRowNine", b2_dynamicBody, b2_dynamicBody, false, false, 9, 8, true},
};
} // namespace

class ContactFilter2DTest : public Physics2DFixture, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(ContactFilter2DTest, DecidesAsTheRuleSays)
{
    const FilterCase& c = GetParam();
    // The sample's matrix: row 8 leaves layer 9 out.
    m_Settings->GetLayerCollisionMatrix()[8] &= ~(1u << 9);
    // Makes the library body by hand so that a row can choose any body type. The game object is
    // never activated; its collider only supplies the layer and the enabled state.
    auto makeFixture = [this](b2BodyType type, bool sensor, bool disabled, int layer) {
        GameObject& gameObject = MakeGameObject("Side");
        gameObject.SetLayer(layer);
        auto& box = static_cast<BoxCollider2D&>(AddComponent(gameObject, BoxCollider2D::kClassID));
        if (disabled)
            box.SetEnabled(false);
        b2BodyDef def;
        def.type = type;
        b2Body* body = GetWorld()->CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        // A pointer to a local is enough, because CreateFixture clones the shape.
        fixture.shape = &shape;
        fixture.isSensor = sensor;
        // Links the fixture back to its collider, the way from a bare fixture to the component's
        // state.
        fixture.userData.pointer = reinterpret_cast<uintptr_t>(&box);
        return body->CreateFixture(&fixture);
    };
    b2Fixture* a = makeFixture(c.typeA, c.sensorA, c.disabledA, c.layerA);
    b2Fixture* b = makeFixture(c.typeB, false, false, c.layerB);
    ContactFilter2D filter;
    EXPECT_EQ(filter.ShouldCollide(a, b), c.expected);
    // These bodies belong to no Rigidbody2D, so the test destroys them itself; their fixtures go
    // with them.
    GetWorld()->DestroyBody(a->GetBody());
    GetWorld()->DestroyBody(b->GetBody());
}

INSTANTIATE_TEST_SUITE_P(Filter, ContactFilter2DTest, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });
