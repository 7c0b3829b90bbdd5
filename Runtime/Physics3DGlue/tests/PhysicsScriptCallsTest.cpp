// The scripts' raycasts: too short a direction finds nothing (and clears the collider), hits come
// back as values with the collider's wrapper, every hit as a new array.
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"

namespace
{
// A stand-in of the scripting API's value, in a namespace of its own.
struct ScriptCallsTestHit
{
    float px, py, pz, nx, ny, nz;
    int32_t faceID;
    float distance;
    float u, v;
    Managed::ObjectHeader* collider;
    static void RegisterManagedClass();
};
static_assert(sizeof(ScriptCallsTestHit) == sizeof(ScriptingRaycastHit));

void ScriptCallsTestHit::RegisterManagedClass()
{
    Managed::ClassBuilder<ScriptCallsTestHit>("PhysicsGlueTests.dll", "PhysicsGlueTests", "RaycastHit", nullptr,
                                              Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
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
} // namespace

class PhysicsScriptCallsTest : public ColliderFixture
{
protected:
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
    PlaceBox(Vector3f(0, 0, 5));
    const Vector3f origin(0, 0, 0);
    ScriptingRaycastHit hit{};
    hit.collider = reinterpret_cast<ScriptingObjectPtr>(uintptr_t(0x10)); // stale contents of the script's value
    for (const Vector3f& direction : {Vector3f(0, 0, 0), Vector3f(0, 0, 1e-5f)})
    {
        EXPECT_FALSE(Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, 100.0f, -1));
        EXPECT_EQ(hit.collider, nullptr);
        ScriptingArrayPtr all =
            PhysicsRaycastAllToScript(origin, direction, 100.0f, -1, Managed::ClassOf<ScriptCallsTestHit>());
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(ScriptingArrayLength(all), 0);
    }
}

TEST_F(PhysicsScriptCallsTest, HitsComeBackWithTheCollidersWrapper)
{
    BoxCollider& near = PlaceBox(Vector3f(0, 0, 5));
    PlaceBox(Vector3f(0, 0, 10));
    const Vector3f origin(0, 0, 0);
    const Vector3f direction(0, 0, 3); // normalised by the call
    ScriptingRaycastHit hit{};
    ASSERT_TRUE(Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, 100.0f, -1));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_EQ(hit.faceID, -1);
    EXPECT_EQ(hit.collider, ScriptingWrapperFor(&near));
    // Layer 0 only, as a script's signed mask passes it.
    EXPECT_FALSE(Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, 100.0f, int32_t(0xFFFFFFFEu)));

    ScriptingArrayPtr all = PhysicsRaycastAllToScript(origin, direction, 100.0f, -1, Managed::ClassOf<ScriptCallsTestHit>());
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(ScriptingArrayLength(all), 2);
    float distances = 0.0f;
    for (int i = 0; i < 2; ++i)
        distances += static_cast<ScriptCallsTestHit*>(ScriptingArrayElementAddress(all, i, sizeof(ScriptCallsTestHit)))->distance;
    EXPECT_NEAR(distances, 4.5f + 9.5f, 1e-3f);
}

TEST_F(PhysicsScriptCallsTest, CallsAreRegisteredUnderTheirScriptNames)
{
    EXPECT_NE(FindInternalCall("OrvexEngine.Physics::INTERNAL_CALL_Internal_Raycast"), nullptr);
    EXPECT_NE(FindInternalCall("OrvexEngine.Physics::INTERNAL_CALL_RaycastAll"), nullptr);
    EXPECT_NE(FindInternalCall("OrvexEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds"), nullptr);
}

TEST_F(PhysicsScriptCallsTest, ClosestPointOnBoundsWithoutAShapeIsTheTransformsPosition)
{
    BoxCollider& box = PlaceBox(Vector3f(0, 0, 5));
    const Vector3f onBounds = ColliderClosestPointOnBoundsForScript(box, Vector3f(0, 0, 0));
    EXPECT_NEAR(onBounds.z, 4.5f, 1e-3f);
    box.SetEnabled(false);
    ASSERT_EQ(box.GetShape(), nullptr);
    const Vector3f point = ColliderClosestPointOnBoundsForScript(box, Vector3f(0, 0, 0));
    EXPECT_EQ(point, Vector3f(0, 0, 5));

    // An unbound wrapper raises before anything is written.
    Vector3f result(7, 7, 7);
    const Vector3f position(0, 0, 0);
    EXPECT_THROW(Collider_INTERNAL_CALL_ClosestPointOnBounds(&result, nullptr, &position), Managed::ManagedException);
    EXPECT_EQ(result, Vector3f(7, 7, 7));
}
