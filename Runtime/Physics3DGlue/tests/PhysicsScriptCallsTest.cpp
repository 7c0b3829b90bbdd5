// The physics internal calls: too short a direction finds nothing (and clears the collider), hits
// come back as values with the collider's wrapper, every hit as a new array; the member calls
// reach their colliders and bodies, and a wrapper without a live native raises before any of them.
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <functional>
#include <string>

namespace
{
// A stand-in of the scripting API's value, in a namespace of its own.
struct ScriptCallsTestHit
{
    // Ten four-byte values fill bytes 0 to 39, so on a 64-bit build the collider pointer sits at
    // offset 40 without padding and the struct takes 48 bytes.
    float px, py, pz, nx, ny, nz;
    int32_t faceID;
    float distance;
    float u, v;
    Managed::ObjectHeader* collider;
    static void RegisterManagedClass();
};
// The array tests below step through the elements with this size. If the two structs differed in
// size, every element after the first would be read from the wrong address. The check covers the
// total size, not the order of the fields.
static_assert(sizeof(ScriptCallsTestHit) == sizeof(ScriptingRaycastHit));

// Makes the struct known to the managed runtime, so that the tests can pass its class as the
// element type of a RaycastAll result. Fields are bound by member pointer, so reordering the
// struct needs no change here, but a new member needs its own Field line.
void ScriptCallsTestHit::RegisterManagedClass()
{
    Managed::ClassBuilder<ScriptCallsTestHit>("PhysicsGlueTests.dll", "PhysicsGlueTests", "RaycastHit",
                                              nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Field("px", &ScriptCallsTestHit::px)
        .Field("py", &ScriptCallsTestHit::py)
        .Field("pz", &ScriptCallsTestHit::pz)
        .Field("nx", &ScriptCallsTestHit::nx)
        .Field("ny", &ScriptCallsTestHit::ny)
        .Field("nz", &ScriptCallsTestHit::nz)
        .Field("m_FaceID", &ScriptCallsTestHit::faceID)
        .Field("m_Distance", &ScriptCallsTestHit::distance)
        .Field("u", &ScriptCallsTestHit::u)
        .Field("v", &ScriptCallsTestHit::v)
        .Field("m_Collider", &ScriptCallsTestHit::collider)
        .Done();
}

// Every engine component gets the scripting API's Component as its wrapper class.
ScriptingClassPtr ScriptCallsTestClassForClassID(int classID)
{
    // A derived class such as BoxCollider gets null from this function. The parentClassID hook set
    // in SetUp supplies the superclasses, by which a lookup can climb to Component and find its
    // class.
    return classID == Component::kClassID ? Managed::ClassOf<OrvexEngine::Component>() : nullptr;
}
} // namespace

// Extends the collider fixture with what wrappers need: the script API classes are registered
// first, then the hooks that choose a wrapper class for a native one are installed. Tests can then
// go from a native collider or body to its wrapper and hand that to the internal calls.
class PhysicsScriptCallsTest : public ColliderFixture
{
protected:
    void SetUp() override
    {
        ColliderFixture::SetUp();
        RegisterScriptApiClasses();
        // Value-initialised, so each hook not assigned below is null instead of indeterminate.
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &ScriptCallsTestClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
    }
    void TearDown() override
    {
        // The base fixture is torn down while the hooks are still installed, so its clean-up sees
        // the same setup as the test did. Clearing them afterwards keeps them from reaching the
        // next test.
        ColliderFixture::TearDown();
        SetScriptingManagerHooks(nullptr);
    }

    static ScriptingObjectPtr Wrap(Object& object)
    {
        // The check is a non-fatal EXPECT because gtest's ASSERT macros can't be used in a
        // function that returns a value. After a failure the null wrapper is still returned to the
        // test.
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(&object);
        EXPECT_NE(wrapper, nullptr);
        return wrapper;
    }

    // Places a box of default size, one unit along each axis: at z = 5 it spans 4.5 to 5.5, which
    // is where the expected ray distances come from. The position is set before activation, so the
    // collider comes alive already in place.
    BoxCollider& PlaceBox(const Vector3f& position)
    {
        GameObject& gameObject = MakeGameObject("Box");
        gameObject.GetTransform().SetPosition(position);
        BoxCollider& box = AddTo<BoxCollider>(gameObject);
        ActivateObject(gameObject);
        return box;
    }
};

TEST_F(PhysicsScriptCallsTest, ShortDirectionsFindNothingAndClearTheCollider)
{
    // The box lies straight along +z, so the second direction below, (0, 0, 1e-5), would hit it if
    // it were normalised. An empty result therefore comes from the length of the direction and not
    // from an empty scene.
    PlaceBox(Vector3f(0, 0, 5));
    const Vector3f origin(0, 0, 0);
    ScriptingRaycastHit hit{};
    // Any non-null value will do, since the test compares the pointer and doesn't follow it. A
    // miss that left the field alone would leave this value for the script to use.
    hit.collider =
        reinterpret_cast<ScriptingObjectPtr>(uintptr_t(0x10)); // stale contents of the script's value
    for (const Vector3f& direction : {Vector3f(0, 0, 0), Vector3f(0, 0, 1e-5f)})
    {
        EXPECT_FALSE(Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, 100.0f, -1));
        EXPECT_EQ(hit.collider, nullptr);
        ScriptingArrayPtr all =
            PhysicsRaycastAllToScript(origin, direction, 100.0f, -1, Managed::ClassOf<ScriptCallsTestHit>());
        // No hits means an empty array, not null, so a script can loop over the result without a
        // check. The assertion is fatal because the next line reads the array's length.
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(ScriptingArrayLength(all), 0);
    }
}

TEST_F(PhysicsScriptCallsTest, HitsComeBackWithTheCollidersWrapper)
{
    BoxCollider& near = PlaceBox(Vector3f(0, 0, 5));
    PlaceBox(Vector3f(0, 0, 10));
    const Vector3f origin(0, 0, 0);
    // With length 3 the direction also tests the scale of the distance: the near face is 4.5 units
    // away, and a ray parameter left unscaled would come out as 4.5 / 3 = 1.5.
    const Vector3f direction(0, 0, 3); // normalised by the call
    ScriptingRaycastHit hit{};
    ASSERT_TRUE(Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, 100.0f, -1));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_EQ(hit.faceID, -1);
    EXPECT_NE(hit.collider, nullptr);
    // Compares identity, not content: asking again for the box's wrapper must give the very object
    // stored in the hit, so a script can compare a hit's collider with a reference it already
    // holds.
    EXPECT_EQ(hit.collider, ScriptingWrapperFor(&near));
    // Layer 0 only, as a script's signed mask passes it.
    EXPECT_FALSE(
        Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, 100.0f, int32_t(0xFFFFFFFEu)));

    ScriptingArrayPtr all =
        PhysicsRaycastAllToScript(origin, direction, 100.0f, -1, Managed::ClassOf<ScriptCallsTestHit>());
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(ScriptingArrayLength(all), 2);
    // The distances are summed because the order of the hits is not part of what is tested: 4.5 +
    // 9.5 and 9.5 + 4.5 both give 14.
    float distances = 0.0f;
    for (int i = 0; i < 2; ++i)
        distances +=
            static_cast<ScriptCallsTestHit*>(ScriptingArrayElementAddress(all, i, sizeof(ScriptCallsTestHit)))
                ->distance;
    EXPECT_NEAR(distances, 4.5f + 9.5f, 1e-3f);
}

TEST_F(PhysicsScriptCallsTest, CallsAreRegisteredUnderTheirScriptNamesAndTypes)
{
    using Self = ScriptingObjectPtr;
    // Pairs each script name with a lambda that resolves it under the exact native signature. The
    // signatures differ, so each result is cast to the common InternalCallFunction type. That
    // pointer is only compared with null; calling through it would use the wrong type.
    const std::pair<const char*, std::function<InternalCallFunction(const char*)>> calls[] = {
        {"OrvexEngine.Physics::INTERNAL_CALL_Internal_Raycast",
         [](const char* n)
         {
             return reinterpret_cast<InternalCallFunction>(
                 ResolveInternalCall<bool(const Vector3f*, const Vector3f*, ScriptingRaycastHit*, float,
                                          int32_t)>(n));
         }},
        {"OrvexEngine.Physics::INTERNAL_CALL_RaycastAll",
         [](const char* n)
         {
             return reinterpret_cast<InternalCallFunction>(
                 ResolveInternalCall<ScriptingArrayPtr(const Vector3f*, const Vector3f*, float, int32_t)>(n));
         }},
        {"OrvexEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds",
         [](const char* n)
         {
             return reinterpret_cast<InternalCallFunction>(
                 ResolveInternalCall<void(Vector3f*, Self, const Vector3f*)>(n));
         }},
        {"OrvexEngine.Rigidbody::set_collisionDetectionMode", [](const char* n)
         { return reinterpret_cast<InternalCallFunction>(ResolveInternalCall<void(Self, int32_t)>(n)); }},
        {"OrvexEngine.Collider::set_enabled", [](const char* n)
         { return reinterpret_cast<InternalCallFunction>(ResolveInternalCall<void(Self, bool)>(n)); }},
        {"OrvexEngine.BoxCollider::INTERNAL_get_center", [](const char* n)
         { return reinterpret_cast<InternalCallFunction>(ResolveInternalCall<void(Self, Vector3f*)>(n)); }},
        {"OrvexEngine.BoxCollider::INTERNAL_set_center", [](const char* n)
         { return reinterpret_cast<InternalCallFunction>(ResolveInternalCall<void(Self, Vector3f*)>(n)); }},
        {"OrvexEngine.BoxCollider::INTERNAL_get_size", [](const char* n)
         { return reinterpret_cast<InternalCallFunction>(ResolveInternalCall<void(Self, Vector3f*)>(n)); }},
        {"OrvexEngine.CapsuleCollider::get_height", [](const char* n)
         { return reinterpret_cast<InternalCallFunction>(ResolveInternalCall<float(Self)>(n)); }},
        {"OrvexEngine.CapsuleCollider::set_height", [](const char* n)
         { return reinterpret_cast<InternalCallFunction>(ResolveInternalCall<void(Self, float)>(n)); }},
    };
    for (const auto& call : calls)
    {
        // Resolving runs inside CatchRaise, so a managed exception for one name is reported with
        // that name and its class, and the loop goes on to the remaining entries.
        const Raised raised = CatchRaise([&] { EXPECT_NE(call.second(call.first), nullptr) << call.first; });
        EXPECT_FALSE(raised.raised) << call.first << ": " << raised.className;
    }
}

TEST_F(PhysicsScriptCallsTest, SetEnabledFalseTwiceReleasesOnce)
{
    BoxCollider& box = PlaceBox(Vector3f(0, 0, 5));
    ScriptingObjectPtr wrapper = Wrap(box);
    ASSERT_NE(box.GetShape(), nullptr);
    // Baseline for the allocator's live count. Disabling must bring it down, a second disable must
    // leave it at the lower figure, and enabling must bring it back to exactly this number, which
    // shows that a full cycle neither leaks nor frees twice.
    const auto withShape = GetPhysicsAllocator().GetLiveCount();

    Collider_set_enabled(wrapper, false);
    EXPECT_FALSE(box.GetEnabled());
    EXPECT_EQ(box.GetShape(), nullptr);
    const auto released = GetPhysicsAllocator().GetLiveCount();
    EXPECT_LT(released, withShape);
    Collider_set_enabled(wrapper, false);
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_EQ(GetPhysicsAllocator().GetLiveCount(), released);

    Collider_set_enabled(wrapper, true);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(GetPhysicsAllocator().GetLiveCount(), withShape);
    const Vector3f origin(0, 0, 0), direction(0, 0, 1);
    ScriptingRaycastHit hit{};
    // A live shape alone would satisfy the checks above; the ray shows that it is also back in the
    // scene and can be found by queries.
    EXPECT_TRUE(Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, 100.0f, -1));
}

TEST_F(PhysicsScriptCallsTest, MemberCallsReachTheirCollidersAndBodies)
{
    GameObject& boxHolder = MakeGameObject("Box");
    BoxCollider& box = AddTo<BoxCollider>(boxHolder);
    ActivateObject(boxHolder);
    box.SetSize(Vector3f(2, 3, 4));
    ScriptingObjectPtr boxWrapper = Wrap(box);
    // Filled with a value that no expected result uses, so a getter that writes nothing fails the
    // comparison.
    Vector3f value(9, 9, 9);
    BoxCollider_INTERNAL_get_size(boxWrapper, &value);
    EXPECT_EQ(value, Vector3f(2, 3, 4));
    // The centre is local to the object, which was left at its default position, so local z = 10
    // is world z = 10 too. The size of 4 along z set above puts the near face 2 units before it.
    Vector3f center(0, 0, 10);
    BoxCollider_INTERNAL_set_center(boxWrapper, &center);
    BoxCollider_INTERNAL_get_center(boxWrapper, &value);
    EXPECT_EQ(value, Vector3f(0, 0, 10));
    // The shape moved with its centre: a ray finds its near face at 10 - 2.
    const Vector3f origin(0, 0, 0), direction(0, 0, 1);
    ScriptingRaycastHit hit{};
    ASSERT_TRUE(Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, 100.0f, -1));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);

    GameObject& capsuleHolder = MakeGameObject("Capsule");
    capsuleHolder.GetTransform().SetPosition(Vector3f(20, 0, 0));
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(capsuleHolder);
    ActivateObject(capsuleHolder);
    ScriptingObjectPtr capsuleWrapper = Wrap(capsule);
    EXPECT_EQ(CapsuleCollider_get_height(capsuleWrapper), capsule.GetHeight());
    CapsuleCollider_set_height(capsuleWrapper, 3.0f);
    EXPECT_EQ(CapsuleCollider_get_height(capsuleWrapper), 3.0f);
    PxCapsuleGeometry geometry;
    ASSERT_TRUE(capsule.GetShape() != nullptr && capsule.GetShape()->getCapsuleGeometry(geometry));
    // The collider's height includes both round ends while the geometry's halfHeight covers half
    // of the straight part only. With a radius of 0.5 a height of 3 gives (3 - 1) / 2 = 1.
    EXPECT_NEAR(geometry.halfHeight, (3.0f - 2.0f * capsule.GetRadius()) * 0.5f, 1e-5f);

    GameObject& bodyHolder = MakeGameObject("Body");
    bodyHolder.GetTransform().SetPosition(Vector3f(-20, 0, 0));
    Rigidbody& body = AddTo<Rigidbody>(bodyHolder);
    AddTo<BoxCollider>(bodyHolder);
    ActivateObject(bodyHolder);
    ASSERT_NE(body.GetActor(), nullptr);
    // The mode is checked in two places: as the value stored on the body and as the CCD flag on
    // its actor. The actor is fetched again after the call, not kept from before it.
    Rigidbody_set_collisionDetectionMode(Wrap(body), 1);
    EXPECT_EQ(body.GetCollisionDetectionMode(), 1);
    // The body's colliders were re-created for the new mode.
    EXPECT_NE(body.GetActor()->getRigidBodyFlags() & PxRigidBodyFlag::eENABLE_CCD, 0);
}

// A member call with a wrapper whose native is gone (or of another class): the raise comes first,
// so nothing is written and no physics is touched.
TEST_F(PhysicsScriptCallsTest, AWrapperWithoutItsNativeRaisesTheNullReferenceFirst)
{
    // All three components sit on one object, so a single destroy later removes every native
    // behind the three wrappers at once.
    GameObject& holder = MakeGameObject("Doomed");
    BoxCollider& box = AddTo<BoxCollider>(holder);
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(holder);
    Rigidbody& body = AddTo<Rigidbody>(holder);
    ActivateObject(holder);
    ScriptingObjectPtr boxWrapper = Wrap(box);
    ScriptingObjectPtr capsuleWrapper = Wrap(capsule);
    ScriptingObjectPtr bodyWrapper = Wrap(body);

    // Shared target of the getters in the table. It is never reset between calls, so a write by
    // any of them stays visible to the checks that follow. The height getter assigns its return
    // value to out.x, which a raise prevents.
    Vector3f out(7, 7, 7);
    const Vector3f position(0, 0, 0);
    struct MemberCall
    {
        const char* name;
        // Takes all three wrappers although each entry uses just one, so the same table can be run
        // with null, mismatched and destroyed wrappers.
        std::function<void(ScriptingObjectPtr box, ScriptingObjectPtr capsule, ScriptingObjectPtr body)> call;
    };
    const MemberCall calls[] = {
        {"ClosestPointOnBounds", [&](ScriptingObjectPtr b, ScriptingObjectPtr, ScriptingObjectPtr)
         { Collider_INTERNAL_CALL_ClosestPointOnBounds(&out, b, &position); }},
        {"set_enabled", [](ScriptingObjectPtr b, ScriptingObjectPtr, ScriptingObjectPtr)
         { Collider_set_enabled(b, false); }},
        {"set_collisionDetectionMode", [](ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr r)
         { Rigidbody_set_collisionDetectionMode(r, 2); }},
        {"get_center", [&](ScriptingObjectPtr b, ScriptingObjectPtr, ScriptingObjectPtr)
         { BoxCollider_INTERNAL_get_center(b, &out); }},
        {"set_center",
         [&](ScriptingObjectPtr b, ScriptingObjectPtr, ScriptingObjectPtr)
         {
             Vector3f center(1, 2, 3);
             BoxCollider_INTERNAL_set_center(b, &center);
         }},
        {"get_size", [&](ScriptingObjectPtr b, ScriptingObjectPtr, ScriptingObjectPtr)
         { BoxCollider_INTERNAL_get_size(b, &out); }},
        {"get_height", [&](ScriptingObjectPtr, ScriptingObjectPtr c, ScriptingObjectPtr)
         { out.x = CapsuleCollider_get_height(c); }},
        {"set_height", [](ScriptingObjectPtr, ScriptingObjectPtr c, ScriptingObjectPtr)
         { CapsuleCollider_set_height(c, 5.0f); }},
    };
    // Runs one entry and checks both halves of the rule: the exception is a
    // NullReferenceException, and the out value still holds its sevens. The text in `how` tells
    // the three rounds apart in a failure message.
    auto expectRaise = [&](const MemberCall& c, const char* how, ScriptingObjectPtr b, ScriptingObjectPtr cap,
                           ScriptingObjectPtr r)
    {
        const Raised raised = CatchRaise([&] { c.call(b, cap, r); });
        EXPECT_EQ(raised.className, "NullReferenceException") << c.name << " " << how;
        EXPECT_EQ(out, Vector3f(7, 7, 7)) << c.name << " " << how;
    };
    for (const MemberCall& c : calls)
    {
        // Null stands for a wrapper that was never bound. In the round after it, box calls get the
        // body's wrapper, and capsule and body calls get the box's, so a native does exist but has
        // the wrong class.
        expectRaise(c, "unbound", nullptr, nullptr, nullptr);
        // Each call handed a live wrapper of a class it does not belong to.
        expectRaise(c, "other class", bodyWrapper, boxWrapper, boxWrapper);
    }
    // The mismatched round included set_enabled(false), set_center(1, 2, 3) and a change to mode
    // 2. Unchanged defaults show that none of them reached a component. These checks must come
    // before the destroy, after which the references to box and body are dangling.
    EXPECT_TRUE(box.GetEnabled());
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(body.GetCollisionDetectionMode(), 0);

    // From here on only the wrappers may be used. They outlive their natives, and each call has to
    // notice that the native is gone before it touches it.
    DestroyObjectChecked(&holder, false);
    for (const MemberCall& c : calls)
        expectRaise(c, "destroyed", boxWrapper, capsuleWrapper, bodyWrapper);
}

TEST_F(PhysicsScriptCallsTest, ClosestPointOnBoundsWithoutAShapeIsTheTransformsPosition)
{
    BoxCollider& box = PlaceBox(Vector3f(0, 0, 5));
    // The query point is the origin and the box spans z from 4.5 to 5.5, so the nearest point lies
    // on the near face.
    const Vector3f onBounds = ColliderClosestPointOnBoundsForScript(box, Vector3f(0, 0, 0));
    EXPECT_NEAR(onBounds.z, 4.5f, 1e-3f);
    // Disabling releases the shape and with it the bounds, so the answer falls back to the
    // object's own position: z = 5 instead of 4.5 for the same query.
    box.SetEnabled(false);
    ASSERT_EQ(box.GetShape(), nullptr);
    const Vector3f point = ColliderClosestPointOnBoundsForScript(box, Vector3f(0, 0, 0));
    EXPECT_EQ(point, Vector3f(0, 0, 5));

    // An unbound wrapper raises before anything is written.
    Vector3f result(7, 7, 7);
    const Vector3f position(0, 0, 0);
    // The position argument is valid, so the null wrapper is the only reason to raise.
    // EXPECT_THROW catches the C++ exception type itself, where the tests above go through
    // CatchRaise and look at the managed class name.
    EXPECT_THROW(Collider_INTERNAL_CALL_ClosestPointOnBounds(&result, nullptr, &position),
                 Managed::ManagedException);
    EXPECT_EQ(result, Vector3f(7, 7, 7));
}
