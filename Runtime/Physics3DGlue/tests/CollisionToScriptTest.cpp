/*
 * Builds a collision record by hand, converts it to a managed object and reads that object's
 * fields back through C++ structs registered as managed classes. The fixture owns one record whose
 * contact list starts empty; a test links its contacts in, then converts the record for one side
 * or the other. The two structs work only while their layout agrees with what the converter
 * writes, since the results are read by plain casts. The last tests cover the calls that have to
 * give no object.
 */
#include "Runtime/Physics3DGlue/CollisionToScript.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ObjectServicesTestSupport.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/Physics3DGlue/CollisionRecord.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace
{
// Stand-ins of the scripting API's two classes, in a namespace of their own.
// Plain floats: the runtime knows no class of the engine's vector.
struct TestContactPoint
{
    float px, py, pz;
    float nx, ny, nz;
    // Instance IDs rather than references. A contact whose collider is null is expected to carry 0
    // here, as the second contact of the side test does.
    int32_t thisCollider;
    int32_t otherCollider;

    Vector3f Point() const { return Vector3f(px, py, pz); }
    Vector3f Normal() const { return Vector3f(nx, ny, nz); }
    static void RegisterManagedClass();
};
struct TestCollision : Managed::ObjectHeader
{
    float vx, vy, vz;
    // Stays null when the body being described has no rigidbody; the collider reference is
    // expected in either case.
    Managed::ObjectHeader* rigidbody;
    Managed::ObjectHeader* collider;
    Managed::ArrayObject* contacts;
    static void RegisterManagedClass();
};
// Same offsets as ScriptingCollisionFields after the header; the conversion test reads them back.

void TestContactPoint::RegisterManagedClass()
{
    Managed::ClassBuilder<TestContactPoint>("PhysicsGlueTests.dll", "PhysicsGlueTests", "ContactPoint", nullptr,
                                            Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Field("px", &TestContactPoint::px)
        .Field("py", &TestContactPoint::py)
        .Field("pz", &TestContactPoint::pz)
        .Field("nx", &TestContactPoint::nx)
        .Field("ny", &TestContactPoint::ny)
        .Field("nz", &TestContactPoint::nz)
        .Field("m_ThisColliderInstanceID", &TestContactPoint::thisCollider)
        .Field("m_OtherColliderInstanceID", &TestContactPoint::otherCollider)
        .Done();
}

void TestCollision::RegisterManagedClass()
{
    // The references are fields, so the collector follows them.
    Managed::ClassBuilder<TestCollision>("PhysicsGlueTests.dll", "PhysicsGlueTests", "Collision")
        .Field("vx", &TestCollision::vx)
        .Field("vy", &TestCollision::vy)
        .Field("vz", &TestCollision::vz)
        .Field("m_Rigidbody", &TestCollision::rigidbody)
        .Field("m_Collider", &TestCollision::collider)
        .Field("m_Contacts", &TestCollision::contacts)
        .Done();
}

class CollisionToScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services come up before the class lookups and the probes below, which use them.
        ObjectServicesTest::EnsureServicesSetUp();
        ObjectServicesTest::InstallProbeHooks();
        m_CollisionClass = Managed::ClassOf<TestCollision>();
        m_ContactPointClass = Managed::ClassOf<TestContactPoint>();

        m_RigidbodyA = MakeProbe();
        m_ColliderA = MakeProbe();
        m_ColliderB = MakeProbe();
        m_Record = CollisionRecord{};
        m_Record.eventFlags = kCollisionEnter;
        m_Record.rigidbodyA = m_RigidbodyA;
        m_Record.rigidbodyB = nullptr; // body B is static
        m_Record.colliderA = m_ColliderA;
        m_Record.colliderB = m_ColliderB;
        m_Record.relativeVelocity = Vector3f(1, 2, 3);
        // An empty list is a head that points at itself both ways. Append relies on this: it has
        // no branch for the first contact and would write through null pointers if the links were
        // left zeroed.
        m_Record.contacts.head.previous = m_Record.contacts.head.next = &m_Record.contacts.head;
        m_Record.contacts.count = 0;
    }
    void TearDown() override
    {
        // The probes are destroyed while the hooks are still installed; the hooks are taken away
        // last.
        for (Object* object : m_Objects)
            DestroyObjectChecked(object, false);
        SetScriptingManagerHooks(nullptr);
    }

    // Makes a plain engine object to stand for a rigidbody or a collider, and notes it in
    // m_Objects so that TearDown destroys it.
    Object* MakeProbe()
    {
        auto* probe = static_cast<ServicesProbe*>(
            ProduceObject(ServicesProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        probe->Reset();
        m_Objects.push_back(probe);
        return probe;
    }

    // Links the contact in just before the head, which is the tail of the ring, so contacts
    // convert in the order they were appended. On an empty list head.previous is the head itself,
    // and the contact becomes both first and last. The node is linked, not copied, so the caller's
    // contact must outlive every conversion that follows.
    void Append(CollisionContact& contact)
    {
        CollisionListNode& head = m_Record.contacts.head;
        contact.previous = head.previous;
        contact.next = &head;
        head.previous->next = &contact;
        head.previous = &contact;
        ++m_Record.contacts.count;
    }

    // Converts the shared record for one side: 0 tells body A, 1 tells body B. Only sideFlag
    // changes between calls, so one record can serve both sides.
    TestCollision& Convert(uint8_t side)
    {
        m_Record.sideFlag = side;
        ScriptingObjectPtr object = ConvertCollisionToScript(m_Record, m_CollisionClass, m_ContactPointClass);
        // EXPECT and not ASSERT: the fatal macros leave by a plain return, which a function with a
        // return value cannot have.
        EXPECT_NE(nullptr, object);
        EXPECT_EQ(m_CollisionClass, ScriptingObjectGetClass(object));
        return *static_cast<TestCollision*>(object);
    }

    // The elements lie inline in the managed array, so the stride is the struct's own size. For
    // index 1 the address is one whole TestContactPoint past the first.
    static TestContactPoint& ContactAt(TestCollision& collision, int index)
    {
        return *static_cast<TestContactPoint*>(
            ScriptingArrayElementAddress(collision.contacts, index, sizeof(TestContactPoint)));
    }

    ScriptingClassPtr m_CollisionClass = nullptr;
    ScriptingClassPtr m_ContactPointClass = nullptr;
    Object* m_RigidbodyA = nullptr;
    Object* m_ColliderA = nullptr;
    Object* m_ColliderB = nullptr;
    CollisionRecord m_Record{};
    std::vector<Object*> m_Objects;
};

TEST_F(CollisionToScriptTest, EachSideIsToldAboutTheOtherBody)
{
    CollisionContact first{};
    first.colliderA = m_ColliderA;
    first.colliderB = m_ColliderB;
    first.point = Vector3f(4, 5, 6);
    first.normal = Vector3f(0, 1, 0);
    CollisionContact second{};
    second.colliderA = m_ColliderA;
    // A missing collider on one side only, so that the 0 shows up as "other" for body A and as
    // "this" for body B.
    second.colliderB = nullptr;
    second.point = Vector3f(-1, 0, 0);
    second.normal = Vector3f(1, 0, 0);
    Append(first);
    Append(second);

    const int idA = m_ColliderA->GetInstanceID();
    const int idB = m_ColliderB->GetInstanceID();
    // One row for each receiver of the same record. The points are not in the table because they
    // must be equal for both sides.
    const struct
    {
        uint8_t side;
        Vector3f velocity;
        Object* rigidbody;
        Object* collider;
        Vector3f firstNormal, secondNormal;
        int firstThis, firstOther, secondThis, secondOther;
    } cases[] = {
        // To body A: about body B (no rigidbody), the velocity negated, normals as recorded.
        {0, {-1, -2, -3}, nullptr, m_ColliderB, {0, 1, 0}, {1, 0, 0}, idA, idB, idA, 0},
        // To body B: about body A, the velocity as recorded, normals negated, colliders swapped.
        {1, {1, 2, 3}, m_RigidbodyA, m_ColliderA, {0, -1, 0}, {-1, 0, 0}, idB, idA, 0, idA},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.side));
        TestCollision& collision = Convert(c.side);
        EXPECT_EQ(c.velocity, Vector3f(collision.vx, collision.vy, collision.vz));
        // Two null wrappers would compare equal in the next check, so presence is compared on its
        // own first.
        EXPECT_EQ(c.rigidbody != nullptr, collision.rigidbody != nullptr);
        EXPECT_EQ(ScriptingWrapperFor(c.rigidbody), collision.rigidbody);
        EXPECT_EQ(ScriptingWrapperFor(c.collider), collision.collider);
        EXPECT_NE(nullptr, collision.collider);
        // Fatal, because elements 0 and 1 are read below and must exist.
        ASSERT_EQ(2, ScriptingArrayLength(collision.contacts));
        EXPECT_EQ(m_ContactPointClass, ScriptingObjectGetClass(collision.contacts)->m_ElementClass);
        const TestContactPoint& a = ContactAt(collision, 0);
        const TestContactPoint& b = ContactAt(collision, 1);
        EXPECT_EQ(Vector3f(4, 5, 6), a.Point());
        EXPECT_EQ(c.firstNormal, a.Normal());
        EXPECT_EQ(c.firstThis, a.thisCollider);
        EXPECT_EQ(c.firstOther, a.otherCollider);
        EXPECT_EQ(Vector3f(-1, 0, 0), b.Point());
        EXPECT_EQ(c.secondNormal, b.Normal());
        EXPECT_EQ(c.secondThis, b.thisCollider);
        EXPECT_EQ(c.secondOther, b.otherCollider);
    }
}

TEST_F(CollisionToScriptTest, NoContactsGiveAnEmptyArrayAndEveryCallANewObject)
{
    TestCollision& first = Convert(0);
    // No contacts means an array of length 0, not a null reference, so a script can loop over it
    // without a null test.
    ASSERT_NE(nullptr, first.contacts);
    EXPECT_EQ(0, ScriptingArrayLength(first.contacts));
    TestCollision& second = Convert(0);
    // The record is the same in both calls, yet neither the collision nor its contact array may be
    // reused; a script that keeps the first one must not see it overwritten.
    EXPECT_NE(&first, &second);
    EXPECT_NE(first.contacts, second.contacts);
}

TEST_F(CollisionToScriptTest, WithoutTheClassesThereIsNoObject)
{
    // Either class missing is enough to give up, so each is left out in turn.
    EXPECT_EQ(nullptr, ConvertCollisionToScript(m_Record, nullptr, m_ContactPointClass));
    EXPECT_EQ(nullptr, ConvertCollisionToScript(m_Record, m_CollisionClass, nullptr));
    // No script manager in these tests: the common table is not there to ask.
    EXPECT_EQ(nullptr, ConvertCollisionToScript(m_Record));
}
TEST_F(CollisionToScriptTest, TheHookWithoutARecordGivesNoObject)
{
    EXPECT_EQ(nullptr, MakeScriptCollision(nullptr));
}
} // namespace
