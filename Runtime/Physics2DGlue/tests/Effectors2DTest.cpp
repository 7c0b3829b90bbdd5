// The effectors on real steps: the per-effector generator, area and point force fields, drag,
// the collider mask, one-way platforms, side friction and bounce, conveyor surfaces; and the
// stored forms of their fields.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"
#include "Runtime/Physics2DGlue/tests/StoredForms2D.h"

#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/Effectors2D.h"

#include <cmath>
#include <functional>
#include <string>

namespace
{
// Builds small scenes of boxes with MakeBox, runs whole fixed steps through the manager, then
// reads velocities, positions and contacts back from the library bodies. An effector reaches a
// body in two stages: one step begins the contact and records it in the effector, and the next
// applies the force from that record. The force tests therefore run one step first and take the
// second as the one that acts. MakeBox sets up its components before it activates the object, and
// EffectorOf finds the way back from a box to its effector. The stored-form test at the end runs
// no steps: it reads old layouts into fresh components.
class Effectors2DTest : public Physics2DFixture
{
public:
    struct Made
    {
        GameObject* gameObject;
        BoxCollider2D* box;
        // Null when the box was made with kNoBody, so a test that reads velocities has to ask for
        // one of the other two kinds.
        Rigidbody2D* body;
    };
    // MakeBox compares its body kind with kNoBody and kKinematic alone, so any other value gives a
    // dynamic body. With kNoBody no Rigidbody2D is added and the collider is static.
    static constexpr int kNoBody = 0;
    static constexpr int kDynamic = 1;
    static constexpr int kKinematic = 2;

    // A box on a new object: optionally a body, optionally an effector of the class set up
    // before activation (its colliders then take part).
    Made MakeBox(const char* name, const Vector3f& position, const Vector2f& size, int bodyKind, bool trigger = false,
                 int effectorClass = 0, std::function<void(Effector2D&)> setup = {})
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        Rigidbody2D* body = nullptr;
        if (bodyKind != kNoBody)
        {
            body = &static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
            body->SetIsKinematic(bodyKind == kKinematic);
            // With no gravity and no angular drag, a change of velocity that a test measures comes
            // from the effector or from a contact.
            body->SetGravityScale(0.0f);
            body->SetAngularDrag(0.0f);
        }
        if (effectorClass != 0)
        {
            // The cast is unchecked, so the class must derive from Effector2D. An empty setup
            // leaves the effector at its defaults, which several tests rely on.
            auto& effector = static_cast<Effector2D&>(AddComponent(gameObject, effectorClass));
            if (setup)
                setup(effector);
        }
        auto& box = static_cast<BoxCollider2D&>(AddComponent(gameObject, BoxCollider2D::kClassID));
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        // The flag follows the effector class: a box made with class 0 stays an ordinary collider.
        box.SetUsedByEffector(effectorClass != 0);
        // Last, so that activation sees the final size, trigger flag and effector flag.
        Activate(gameObject);
        return Made{&gameObject, &box, body};
    }
    // The cast is unchecked and the pointer is dereferenced, so E must be the class that was given
    // to MakeBox, and the box must have been made with an effector.
    template <class E> static E& EffectorOf(const Made& made)
    {
        return *static_cast<E*>(made.box->GetEffector());
    }
    // Within one step the effectors act first and the world moves afterwards, which is why a new
    // overlap is not felt until the step after it begins.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedStep();
    }
};

// The draws are compared bit for bit. The area variation test computes its expected force from a
// generator made in the same way, so a change of seeding or of the sequence shows here first.
TEST(XorshiftRandomTest, DrawsFollowTheEnginesSeedZeroState)
{
    XorshiftRandom random;
    EXPECT_EQ(random.Get(), 1900725526u);
    EXPECT_EQ(random.Get(), 1900725046u);
    EXPECT_EQ(random.Get(), 559298752u);
    // The three values fit keeping the low 23 bits and dividing by 0x7FFFFF: 1900725526 leaves
    // 4900118, and 4900118 / 8388607 is about 0.58414. So 1.0 can be reached, and 0x800000, whose
    // low 23 bits are zero, gives 0.
    EXPECT_NEAR(XorshiftRandom::Value01(1900725526u), 0.58414f, 1e-5f);
    EXPECT_EQ(XorshiftRandom::Value01(0x7FFFFFu), 1.0f);
    EXPECT_EQ(XorshiftRandom::Value01(0x800000u), 0.0f);
}

// ---- area and point

TEST_F(Effectors2DTest, AreaForceFollowsItsAngle)
{
    struct Case
    {
        const char* name;
        bool global;
        // The direction of the gained velocity as a unit vector; the checks scale it by the gain
        // of one step.
        float expectedX, expectedY;
    };
    const float dt = m_Time->GetFixedDeltaTime();
    float x = 0.0f;
    // Both areas are turned by 90 degrees and push at an angle of 90. Read globally, the turn is
    // ignored and the push is (0, 1); read locally, the two add up to 180 and the push is (-1, 0).
    for (const Case& c : {Case{"global 90", true, 0.0f, 1.0f}, Case{"local 90 under a 90 turn", false, -1.0f, 0.0f}})
    {
        SCOPED_TRACE(c.name);
        Made area = MakeBox("Area", Vector3f(x, 0, 0), Vector2f(4, 4), kNoBody, true, AreaEffector2D::kClassID,
                            [&c](Effector2D& e) {
                                auto& a = static_cast<AreaEffector2D&>(e);
                                a.m_ForceAngle = 90.0f;
                                a.m_UseGlobalAngle = c.global;
                                a.m_ForceMagnitude = 10.0f;
                            });
        // A quaternion holds half the turn: the sine and cosine of pi/4 in z and w make a turn of
        // pi/2 about z.
        area.gameObject->GetTransform().SetRotation(Quaternionf(0, 0, std::sin(0.25f * b2_pi), std::cos(0.25f * b2_pi)));
        Made ball = MakeBox("Ball", Vector3f(x, 0, 0), Vector2f(1, 1), kDynamic);
        Steps(1); // the contact begins
        ASSERT_EQ(EffectorOf<AreaEffector2D>(area).GetContacts().size(), 1u);
        // The gain is taken as a difference over the second step, so whatever the first step left
        // in the velocity does not count.
        const b2Vec2 before = ball.body->GetBody()->GetLinearVelocity();
        Steps(1);
        const b2Vec2 after = ball.body->GetBody()->GetLinearVelocity();
        const float dv = 10.0f * dt; // force 10 on mass 1 for one step
        EXPECT_NEAR(after.x - before.x, c.expectedX * dv, 1e-4f);
        EXPECT_NEAR(after.y - before.y, c.expectedY * dv, 1e-4f);
        // Both cases live in one world, so the next pair is placed 20 units away, out of reach of
        // the 4 by 4 area before it.
        x += 20.0f;
    }
}

// With the base magnitude at zero and the angle left at its default, along +x, the velocity shows
// the drawn variation alone. Both bodies must show the same one, so the draw belongs to the step
// and not to the contact.
TEST_F(Effectors2DTest, AreaVariationGivesOneMagnitudePerStepForEveryBody)
{
    Made area = MakeBox("Area", Vector3f(0, 0, 0), Vector2f(10, 4), kNoBody, true, AreaEffector2D::kClassID,
                        [](Effector2D& e) {
                            auto& a = static_cast<AreaEffector2D&>(e);
                            a.m_UseGlobalAngle = true;
                            a.m_ForceMagnitude = 0.0f;
                            a.m_ForceVariation = 10.0f;
                        });
    Made first = MakeBox("First", Vector3f(-3, 0, 0), Vector2f(1, 1), kDynamic);
    Made second = MakeBox("Second", Vector3f(3, 0, 0), Vector2f(1, 1), kDynamic);
    Steps(1);
    // Both contacts are recorded by now, and no draw may have been spent yet, or the reference
    // below would be one draw behind.
    ASSERT_EQ(EffectorOf<AreaEffector2D>(area).GetContacts().size(), 2u);
    Steps(1);
    const float dt = m_Time->GetFixedDeltaTime();
    // The effector's own generator: its first draw is the variation of the first step it acts in.
    XorshiftRandom reference;
    // A first draw of 0.58414 makes the force about 5.84 out of a possible 10.
    const float magnitude = 10.0f * reference.GetValue01();
    EXPECT_NEAR(first.body->GetBody()->GetLinearVelocity().x, magnitude * dt, 1e-4f);
    // Exact, unlike the line before: equal masses under the same force end with equal velocities,
    // while two separate draws would differ.
    EXPECT_EQ(first.body->GetBody()->GetLinearVelocity().x, second.body->GetBody()->GetLinearVelocity().x);
}

// Disabling takes the effector out of the manager's list, yet its contacts are still recorded.
// That matters on enabling: the overlap is already there and will not begin a second time, so
// without the record the ball would never be pushed.
TEST_F(Effectors2DTest, ADisabledEffectorKeepsRecordingAndResumesWhenEnabled)
{
    Made area = MakeBox("Area", Vector3f(0, 0, 0), Vector2f(4, 4), kNoBody, true, AreaEffector2D::kClassID,
                        [](Effector2D& e) {
                            static_cast<AreaEffector2D&>(e).m_UseGlobalAngle = true;
                            e.SetEnabled(false);
                        });
    auto& effector = EffectorOf<AreaEffector2D>(area);
    Made ball = MakeBox("Ball", Vector3f(0, 0, 0), Vector2f(1, 1), kDynamic);
    // The first step begins the contact and the second is one in which an enabled effector would
    // have pushed.
    Steps(2);
    ASSERT_EQ(effector.GetContacts().size(), 1u);
    EXPECT_EQ(ball.body->GetBody()->GetLinearVelocity().x, 0.0f);
    EXPECT_TRUE(Manager().GetEffectors().empty());

    effector.SetEnabled(true);
    ASSERT_EQ(Manager().GetEffectors().size(), 1u);
    Steps(1);
    // One step is enough here because the record already exists. The check needs a default
    // magnitude above zero.
    EXPECT_GT(ball.body->GetBody()->GetLinearVelocity().x, 0.0f);

    // Leaving the area ends the contact and its record.
    ball.body->GetBody()->SetTransform(b2Vec2(50, 0), 0.0f);
    Steps(2);
    EXPECT_TRUE(effector.GetContacts().empty());
}

TEST_F(Effectors2DTest, DragSlowsAKinematicBodyThatGetsNoForce)
{
    // The library pairs a kinematic body only with a dynamic one: the area rides on a weightless body.
    MakeBox("Area", Vector3f(0, 0, 0), Vector2f(10, 10), kDynamic, true, AreaEffector2D::kClassID, [](Effector2D& e) {
        auto& a = static_cast<AreaEffector2D&>(e);
        a.m_ForceMagnitude = 100.0f;
        a.m_Drag = 5.0f;
        a.m_AngularDrag = 5.0f;
    });
    Made mover = MakeBox("Mover", Vector3f(0, 0, 0), Vector2f(1, 1), kKinematic);
    mover.body->GetBody()->SetLinearVelocity(b2Vec2(1, 0));
    mover.body->GetBody()->SetAngularVelocity(2.0f);
    // This step must only begin the contact: drag applied here as well would divide the speed
    // twice.
    Steps(1);
    const float dt = m_Time->GetFixedDeltaTime();
    Steps(1);
    // Drag divides the speed once by 1 + drag * dt. With a dt of 0.02 that is 1 / 1.1, about
    // 0.909, and the spin goes from 2 to about 1.818. The force of 100 would show at once if it
    // reached the body.
    EXPECT_NEAR(mover.body->GetBody()->GetLinearVelocity().x, 1.0f / (1.0f + 5.0f * dt), 1e-5f);
    EXPECT_EQ(mover.body->GetBody()->GetLinearVelocity().y, 0.0f);
    EXPECT_NEAR(mover.body->GetBody()->GetAngularVelocity(), 2.0f / (1.0f + 5.0f * dt), 1e-5f);
}

TEST_F(Effectors2DTest, PointSourceFallOff)
{
    struct Case
    {
        const char* name;
        float bodyX;
        // As the cases use it, 1 falls off with the distance and 2 with its square.
        uint8_t mode;
        float expected; // velocity gained along +x over one step, per dt
    };
    const float dt = m_Time->GetFixedDeltaTime();
    float y = 0.0f;
    // At distance 2 a force of 10 becomes 10 / 2 = 5 or 10 / 4 = 2.5. At 0.5 the plain square rule
    // would give 40, but the expected 10 is the value at distance 1, so the force does not grow
    // closer in. At the source itself there is no direction to push in, and the result must be
    // zero and finite.
    for (const Case& c : {Case{"at the source", 0.0f, 2, 0.0f}, Case{"inverse squared at 0.5", 0.5f, 2, 10.0f},
                          Case{"inverse linear at 2", 2.0f, 1, 5.0f}, Case{"inverse squared at 2", 2.0f, 2, 2.5f}})
    {
        SCOPED_TRACE(c.name);
        // A body for the source, so the source is that body's position.
        MakeBox("Point", Vector3f(0, y, 0), Vector2f(6, 2), kKinematic, true, PointEffector2D::kClassID,
                [&c](Effector2D& e) {
                    auto& p = static_cast<PointEffector2D&>(e);
                    p.m_ForceMagnitude = 10.0f;
                    p.m_ForceMode = c.mode;
                });
        // The area reaches 3 units to each side, so a ball at 2 is still inside. A positive
        // magnitude pushes away from the source, which for these balls is along +x.
        Made ball = MakeBox("Ball", Vector3f(c.bodyX, y, 0), Vector2f(0.5f, 0.5f), kDynamic);
        Steps(1);
        Steps(1);
        const b2Vec2 v = ball.body->GetBody()->GetLinearVelocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        // The ball is only 0.5 wide, so its mass is taken from the library and not assumed to be
        // 1.
        EXPECT_NEAR(v.x, c.expected * dt / ball.body->GetBody()->GetMass(), 1e-4f);
        y += 20.0f;
    }
}

TEST_F(Effectors2DTest, AStaticColliderNeverTouchesAMaskedEffector)
{
    Made area = MakeBox("Area", Vector3f(0, 0, 0), Vector2f(4, 4), kNoBody, true, AreaEffector2D::kClassID);
    MakeBox("Wall", Vector3f(0, 0, 0), Vector2f(1, 1), kNoBody);
    Made ball = MakeBox("Ball", Vector3f(0, 0, 0), Vector2f(1, 1), kDynamic);
    Steps(2);
    const auto& contacts = EffectorOf<AreaEffector2D>(area).GetContacts();
    // The wall is missing from the record because the area and the wall are both static, and the
    // library makes a contact only when at least one of the two bodies is dynamic.
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].otherCollider, ball.box);

    // A layer cleared in the mask keeps out a moving body too.
    EffectorOf<AreaEffector2D>(area).m_ColliderMask.m_Bits = ~1u;
    // Existing contacts are not filtered again by themselves, so a changed mask has to be followed
    // by this call. The mask ~1u clears bit 0 alone, which must be the ball's layer for it to drop
    // out.
    area.box->RefilterFixtures();
    Steps(2);
    EXPECT_TRUE(EffectorOf<AreaEffector2D>(area).GetContacts().empty());
}

// ---- platforms

TEST_F(Effectors2DTest, OneWayPlatformLetsBodiesThroughFromBelowOnly)
{
    for (bool turned : {false, true})
    {
        SCOPED_TRACE(turned ? "turned 180" : "upright");
        const float x = turned ? 20.0f : 0.0f;
        Made platform = MakeBox("Platform", Vector3f(x, 0, 0), Vector2f(4, 0.5f), kNoBody, false,
                                PlatformEffector2D::kClassID);
        // A z of 1 and a w of 0 is a half turn, so the platform's up points down, and the side
        // that lets bodies through turns with it.
        if (turned)
            platform.gameObject->GetTransform().SetRotation(Quaternionf(0, 0, 1, 0));
        // Upright: a body rises from below; turned: it falls from above.
        const float start = turned ? 1.0f : -1.0f;
        Made ball = MakeBox("Ball", Vector3f(x, start, 0), Vector2f(0.5f, 0.5f), kDynamic);
        ball.body->GetBody()->SetLinearVelocity(b2Vec2(0, turned ? -8.0f : 8.0f));
        Steps(20);
        // Half the platform's thickness, 0.25, and half the ball, 0.25, make 0.5, the distance at
        // which the ball is clear of it. With a dt of 0.02, 20 steps at speed 8 cover 3.2 units,
        // for example from -1 to 2.2.
        const float y = ball.body->GetBody()->GetPosition().y;
        EXPECT_TRUE(turned ? y < -0.5f : y > 0.5f) << y;

        // Coming back the other way it lands and is held.
        ball.body->GetBody()->SetLinearVelocity(b2Vec2(0, turned ? 3.0f : -3.0f));
        // For the turned platform gravity is reversed, so that it presses the ball against the
        // side that holds.
        ball.body->SetGravityScale(turned ? -1.0f : 1.0f);
        Steps(60);
        const float held = ball.body->GetBody()->GetPosition().y;
        // The ball rests at +0.5 on the upright platform and at -0.5 under the turned one; the
        // margin leaves room for the small overlap the library allows in a resting contact.
        EXPECT_NEAR(std::fabs(held), 0.5f, 0.05f);
    }
}

TEST_F(Effectors2DTest, SideContactsLoseFrictionAndBounceTheTopOneMixes)
{
    // One-way is off so that both contacts stay solid whatever their direction.
    Made platform = MakeBox("Platform", Vector3f(0, 0, 0), Vector2f(2, 2), kNoBody, false, PlatformEffector2D::kClassID,
                            [](Effector2D& e) { static_cast<PlatformEffector2D&>(e).m_UseOneWay = false; });
    b2Fixture* platformFixture = platform.box->GetFixtures()[0];
    platformFixture->SetFriction(0.2f);
    platformFixture->SetRestitution(0.3f);
    // Centres 1.45 apart with half widths of 1 and 0.5 overlap by 0.05, so the boxes touch in the
    // first step without having to move.
    Made side = MakeBox("Side", Vector3f(1.45f, 0, 0), Vector2f(1, 1), kDynamic);
    Made top = MakeBox("Top", Vector3f(5, 1.45f, 0), Vector2f(1, 1), kDynamic);
    top.gameObject->GetTransform().SetPosition(Vector3f(0, 1.45f, 0));
    // Set before the first step, because the library mixes the two fixtures' values when it
    // creates a contact and does not look at them again by itself.
    for (Made* m : {&side, &top})
    {
        m->box->GetFixtures()[0]->SetFriction(0.8f);
        m->box->GetFixtures()[0]->SetRestitution(0.1f);
    }
    Steps(1);
    // The list also holds pairs whose bounds overlap without the shapes touching, hence the check.
    // The result is null when nothing touches.
    auto contactWith = [&](const Made& m) -> b2Contact* {
        for (b2ContactEdge* e = m.body->GetBody()->GetContactList(); e != nullptr; e = e->next)
            if (e->contact->IsTouching())
                return e->contact;
        return nullptr;
    };
    b2Contact* sideContact = contactWith(side);
    b2Contact* topContact = contactWith(top);
    ASSERT_NE(sideContact, nullptr);
    ASSERT_NE(topContact, nullptr);
    EXPECT_EQ(sideContact->GetFriction(), 0.0f);
    EXPECT_EQ(sideContact->GetRestitution(), 0.0f);
    // The top contact keeps the library's own mixing: friction is sqrt(0.2 * 0.8) = 0.4 and
    // restitution the larger of 0.3 and 0.1. The side contact gets plain zeros, with the
    // effector's side settings left at their defaults.
    EXPECT_FLOAT_EQ(topContact->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(topContact->GetRestitution(), 0.3f);
}

// ---- surfaces

TEST_F(Effectors2DTest, SurfaceDrivesDynamicBodiesToItsSpeed)
{
    Made belt = MakeBox("Belt", Vector3f(0, 0, 0), Vector2f(10, 1), kNoBody, false, SurfaceEffector2D::kClassID,
                        [](Effector2D& e) {
                            auto& s = static_cast<SurfaceEffector2D&>(e);
                            s.m_Speed = 3.0f;
                            s.m_ForceScale = 1.0f;
                        });
    Made box = MakeBox("Box", Vector3f(0, 0.99f, 0), Vector2f(1, 1), kDynamic);
    Made cart = MakeBox("Cart", Vector3f(3, 0.99f, 0), Vector2f(1, 1), kKinematic);
    cart.body->GetBody()->SetLinearVelocity(b2Vec2(0.5f, 0));
    Steps(1);
    // The box alone is recorded: the cart is kinematic and the belt static, a pair for which the
    // library makes no contact.
    ASSERT_EQ(EffectorOf<SurfaceEffector2D>(belt).GetContacts().size(), 1u);
    // The effector acts before the world step: read the velocity it leaves, as the step starts.
    box.body->GetBody()->SetLinearVelocity(b2Vec2(0, 0.25f));
    EffectorOf<SurfaceEffector2D>(belt).UpdateEffector(m_Time->GetFixedDeltaTime());
    // The normal runs from the belt to the box, (0, 1), whichever fixture the belt is: tangent (1, 0).
    const b2Vec2 v = box.body->GetBody()->GetLinearVelocity();
    // With a force scale of 1 a single call closes the whole gap from 0 to the belt's speed. The
    // 0.25 along the normal must survive, as the drive acts along the tangent.
    EXPECT_NEAR(v.x, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(v.y, 0.25f);
    EXPECT_EQ(cart.body->GetBody()->GetLinearVelocity().x, 0.5f);
}

TEST_F(Effectors2DTest, SurfaceSkipsPointlessTriggerContactsWithoutADraw)
{
    Made belt = MakeBox("Belt", Vector3f(0, 0, 0), Vector2f(10, 1), kNoBody, true, SurfaceEffector2D::kClassID,
                        [](Effector2D& e) { static_cast<SurfaceEffector2D&>(e).m_ForceScale = 1.0f; });
    Made box = MakeBox("Box", Vector3f(0, 0, 0), Vector2f(1, 1), kDynamic);
    Steps(1);
    auto& surface = EffectorOf<SurfaceEffector2D>(belt);
    ASSERT_EQ(surface.GetContacts().size(), 1u);
    // The belt is a trigger here, and the library computes no manifold for sensors, so the
    // recorded contact has no normal from which to take a tangent.
    EXPECT_EQ(surface.GetContacts()[0].contact->GetManifold()->pointCount, 0);
    Steps(3);
    const b2Vec2 v = box.body->GetBody()->GetLinearVelocity();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    // A fresh generator to compare with: a draw in any of the steps above would have moved the
    // belt's generator away from this state.
    XorshiftRandom untouched;
    EXPECT_EQ(surface.m_Random.w, untouched.w);
}

// ---- stored forms


struct OldArea
{
    float direction = 45.0f;
    static const char* GetTypeString() { return "AreaEffector2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version marks the data as an older layout. The reader is expected to respond by
        // turning the global angle on as well as by filling the renamed field.
        transfer.SetVersion(1);
        transfer.Transfer(direction, "m_ForceDirection");
    }
};
struct OldPlatform
{
    // Each value is the reverse of the default that the platform tests above rely on, so a flag
    // that failed to load under its old name would be noticed.
    bool oneWay = false, sideFriction = true, sideBounce = true;
    static const char* GetTypeString() { return "PlatformEffector2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(oneWay, "m_OneWay");
        transfer.Transfer(sideFriction, "m_SideFriction");
        transfer.Transfer(sideBounce, "m_SideBounce");
        transfer.Align();
    }
};

TEST_F(Effectors2DTest, StoredFormsAndClamps)
{
    // Class initialization comes before the loads, which have to match old field names to new
    // ones.
    AreaEffector2D::InitializeClass();
    PlatformEffector2D::InitializeClass();
    auto& area = static_cast<AreaEffector2D&>(MakeComponent(AreaEffector2D::kClassID));
    OldArea oldArea;
    SafeReadStoredForm(oldArea, area);
    EXPECT_TRUE(area.m_UseGlobalAngle);
    EXPECT_EQ(area.m_ForceAngle, 45.0f);

    auto& platform = static_cast<PlatformEffector2D&>(MakeComponent(PlatformEffector2D::kClassID));
    OldPlatform oldPlatform;
    SafeReadStoredForm(oldPlatform, platform);
    EXPECT_FALSE(platform.m_UseOneWay);
    EXPECT_TRUE(platform.m_UseSideFriction);
    EXPECT_TRUE(platform.m_UseSideBounce);

    // set writes the field directly and get returns it as a float, so that integer and float
    // fields fit in one table.
    struct ClampCase
    {
        const char* name;
        int classID;
        std::function<void(Effector2D&)> set;
        std::function<float(Effector2D&)> get;
        float expected;
    };
    // Out-of-range values do not all go to the nearest end: mode 7 becomes 2, but target 5 becomes
    // 0. The angle of 400 is cut to 359.9999 and not wrapped round to 40.
    const std::vector<ClampCase> cases = {
        {"point mode 7", PointEffector2D::kClassID, [](Effector2D& e) { static_cast<PointEffector2D&>(e).m_ForceMode = 7; },
         [](Effector2D& e) { return float(static_cast<PointEffector2D&>(e).m_ForceMode); }, 2.0f},
        {"point target 5", PointEffector2D::kClassID,
         [](Effector2D& e) { static_cast<PointEffector2D&>(e).m_ForceTarget = 5; },
         [](Effector2D& e) { return float(static_cast<PointEffector2D&>(e).m_ForceTarget); }, 0.0f},
        {"point distance scale 0", PointEffector2D::kClassID,
         [](Effector2D& e) { static_cast<PointEffector2D&>(e).m_DistanceScale = 0.0f; },
         [](Effector2D& e) { return static_cast<PointEffector2D&>(e).m_DistanceScale; }, 0.0001f},
        {"area angle 400", AreaEffector2D::kClassID,
         [](Effector2D& e) { static_cast<AreaEffector2D&>(e).m_ForceAngle = 400.0f; },
         [](Effector2D& e) { return static_cast<AreaEffector2D&>(e).m_ForceAngle; }, 359.9999f},
        {"side variance 120", PlatformEffector2D::kClassID,
         [](Effector2D& e) { static_cast<PlatformEffector2D&>(e).m_SideAngleVariance = 120.0f; },
         [](Effector2D& e) { return static_cast<PlatformEffector2D&>(e).m_SideAngleVariance; }, 89.9999f},
        {"force scale -1", SurfaceEffector2D::kClassID,
         [](Effector2D& e) { static_cast<SurfaceEffector2D&>(e).m_ForceScale = -1.0f; },
         [](Effector2D& e) { return static_cast<SurfaceEffector2D&>(e).m_ForceScale; }, 0.0f},
        {"force scale 2", SurfaceEffector2D::kClassID,
         [](Effector2D& e) { static_cast<SurfaceEffector2D&>(e).m_ForceScale = 2.0f; },
         [](Effector2D& e) { return static_cast<SurfaceEffector2D&>(e).m_ForceScale; }, 1.0f},
    };
    for (const ClampCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new component for each case, so that no value set by an earlier one can carry over.
        auto& effector = static_cast<Effector2D&>(MakeComponent(c.classID));
        c.set(effector);
        effector.CheckConsistency();
        // Exact on purpose: the field must hold the limit itself and not something close to it.
        EXPECT_EQ(c.get(effector), c.expected);
    }
}
} // namespace
