// Colliders: where their shapes live, the filter words and flags they write, the sizes their
// geometry gets under scale, and the bounds queries.
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/CharacterController.h"
#include "Runtime/Physics3DGlue/HingeJoint.h"
#include "Runtime/Physics3DGlue/SphereCollider.h"

#include <cmath>
#include <limits>

namespace
{
// Reads the live kit shape with no null check, so a caller has to assert that GetShape() is not
// null first.
bool ShapeFlagSet(const Collider& collider, uint8_t flag)
{
    return (collider.GetShape()->getFlags() & flag) != 0;
}
} // namespace

using ColliderPlacementTest = ColliderFixture;

// The child holds the collider and the parent the body. The shape is created when the child
// becomes active in the hierarchy, and it goes onto the actor of the body found above it.
TEST_F(ColliderPlacementTest, ShapeAppearsWithTheActiveParentOnItsBody)
{
    GameObject& parent = MakeGameObject("Parent");
    Rigidbody& body = AddTo<Rigidbody>(parent);
    GameObject& child = MakeGameObject("Child");
    BoxCollider& box = AddTo<BoxCollider>(child);
    Attach(child, parent);
    ActivateObject(child); // active itself, but not in the hierarchy
    EXPECT_EQ(box.GetShape(), nullptr);

    // Activating the parent makes the already active child active in the hierarchy too, so this
    // one call brings up both the body's actor and the box's shape.
    ActivateObject(parent);
    ASSERT_NE(box.GetShape(), nullptr);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_EQ(ActorOf(box), body.GetActor());
    EXPECT_EQ(box.GetActorData(), &body);
    // The low two bits of word2 are compared here; the mask keeps the check independent of
    // whatever the higher bits hold.
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2 & 3u, Collider::kWord2Dynamic);
}

// The search for a body climbs past a parent that has none: middle carries no Rigidbody, so leaf's
// box ends up on top's actor.
TEST_F(ColliderPlacementTest, GrandparentBodyTakesTheShapeUntilItIsIgnored)
{
    GameObject& top = MakeGameObject("Top");
    Rigidbody& body = AddTo<Rigidbody>(top);
    GameObject& middle = MakeGameObject("Middle");
    GameObject& leaf = MakeGameObject("Leaf");
    BoxCollider& box = AddTo<BoxCollider>(leaf);
    Attach(middle, top);
    Attach(leaf, middle);
    // Activation runs from the bottom up, so leaf and middle are both active themselves while top
    // still keeps them inactive in the hierarchy.
    ActivateObject(leaf);
    ActivateObject(middle);
    EXPECT_EQ(box.GetShape(), nullptr);
    ActivateObject(top);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(ActorOf(box), body.GetActor());

    // Rebuilds the shape as if this body were not there. With no other body above it, the box gets
    // a static actor of its own in the scene, with no userData, and the body's actor is left with
    // no shapes.
    box.ReCreateIgnoring(&body);
    ASSERT_NE(box.GetShape(), nullptr);
    PxRigidActor* actor = ActorOf(box);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getType(), PxActorType::eRIGID_STATIC);
    EXPECT_EQ(actor->userData, nullptr);
    EXPECT_EQ(actor->getScene(), GetPhysicsScene());
    EXPECT_EQ(box.GetActorData(), nullptr);
    EXPECT_EQ(body.GetActor()->getNbShapes(), 0u);
}

// Both ways of losing a shape are covered: the collider's own enabled flag and the game object's
// active state.
TEST_F(ColliderPlacementTest, DisablingAndDeactivatingTakeTheShapeAway)
{
    GameObject& gameObject = MakeGameObject("Static");
    SphereCollider& sphere = AddTo<SphereCollider>(gameObject);
    ActivateObject(gameObject);
    ASSERT_NE(sphere.GetShape(), nullptr);
    PxScene* scene = GetPhysicsScene();
    // Counted after activation, so the number includes the sphere's own static actor. Disabling
    // must therefore lower it by exactly one, which shows that the actor leaves the scene along
    // with its shape.
    const uint32_t actors = scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC);
    sphere.SetEnabled(false);
    EXPECT_EQ(sphere.GetShape(), nullptr);
    EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC), actors - 1);
    sphere.SetEnabled(true);
    EXPECT_NE(sphere.GetShape(), nullptr);
    // The sphere is enabled again by now, so the missing shape below can come from nothing but the
    // deactivation.
    gameObject.Deactivate(0);
    EXPECT_EQ(sphere.GetShape(), nullptr);
}

TEST_F(ColliderPlacementTest, ContactOffsetComesFromTheManagerPresentAtConstruction)
{
    // Built while no manager exists: offset 0 for every shape it makes.
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
    // The manager itself stays alive in m_ColliderManager; just its slot is empty while this
    // collider is constructed.
    GameObject& early = MakeGameObject("Early");
    BoxCollider& before = AddTo<BoxCollider>(early);
    // The slot is filled again before either object is activated. Both shapes are then made under
    // the same conditions, and the offsets differ purely by when the colliders were constructed.
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_ColliderManager);
    GameObject& late = MakeGameObject("Late");
    BoxCollider& after = AddTo<BoxCollider>(late);
    ActivateObject(early);
    ActivateObject(late);
    ASSERT_NE(before.GetShape(), nullptr);
    ASSERT_NE(after.GetShape(), nullptr);
    EXPECT_EQ(before.GetShape()->getContactOffset(), 0.0f);
    EXPECT_FLOAT_EQ(after.GetShape()->getContactOffset(), m_ColliderManager->GetDefaultContactOffset());
    EXPECT_EQ(before.GetShape()->getRestOffset(), 0.0f);
}

using ColliderFilterTest = ColliderFixture;

// word0 holds the layer in its low byte and the report request above it. For a collider without a
// body, the request follows the collider's own message mask.
TEST_F(ColliderFilterTest, MessageMaskSetsTheReportRequestOfAStaticShape)
{
    GameObject& gameObject = MakeGameObject("Reporter");
    gameObject.SetLayer(5);
    BoxCollider& box = AddTo<BoxCollider>(gameObject);
    ActivateObject(gameObject);
    ASSERT_NE(box.GetShape(), nullptr);
    struct Case
    {
        int mask;
        uint32_t word0;
    };
    // All cases run on the same shape, so a later one must also clear bits set by an earlier one.
    // Masks 1 and 3 give the same word: bit 0 alone brings 0x21C00, which is the 0x21400 of mask 2
    // plus 0x800. Mask 0x20 asks for no report and leaves just layer 5.
    const Case cases[] = {{2, 5u | 0x21400u}, {3, 5u | 0x21C00u}, {1, 5u | 0x21C00u}, {0, 5u}, {0x20, 5u}};
    for (const Case& c : cases)
    {
        box.SetMessageInterest(c.mask);
        EXPECT_EQ(box.GetShape()->getSimulationFilterData().word0, c.word0) << c.mask;
    }
    // word1 carries the collider's address as an integer, the same layout the ignore-list test
    // below builds by hand.
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word1, reinterpret_cast<uintptr_t>(&box));
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2, Collider::kWord2Static);
}

// When the shape sits on a body, the body's mask decides the report request and the collider's own
// mask has no effect on it.
TEST_F(ColliderFilterTest, BodyShapesTakeTheMaskFromTheBody)
{
    GameObject& gameObject = MakeGameObject("Body");
    Rigidbody& body = AddTo<Rigidbody>(gameObject);
    BoxCollider& box = AddTo<BoxCollider>(gameObject);
    ActivateObject(gameObject);
    ASSERT_NE(box.GetShape(), nullptr);
    box.SetMessageInterest(1);
    // Masking off the low byte drops the layer, so the comparison sees the report bits alone.
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word0 & ~0xFFu, 0u);
    body.SetMessageInterest(1);
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word0 & ~0xFFu, Collider::kReportStay);
}

// A layer change edits the filter words of the existing shape in place. The test keeps one shape
// pointer throughout, so it also relies on the shape not being replaced.
TEST_F(ColliderFilterTest, LayerChangeRewritesTheLayerByteAndKeepsWord2)
{
    GameObject& gameObject = MakeGameObject("Layered");
    gameObject.SetLayer(3);
    BoxCollider& box = AddTo<BoxCollider>(gameObject);
    ActivateObject(gameObject);
    PxShape* shape = box.GetShape();
    ASSERT_NE(shape, nullptr);
    box.SetMessageInterest(2);
    // Read, change and write back, so that word2 is the one word that differs from what the
    // collider wrote.
    PxFilterData query = shape->getQueryFilterData();
    query.word2 = 0x00070000u; // a vehicle id
    shape->setQueryFilterData(query);

    // Going from 3 to 9 shows that the low byte is replaced and not merged: 3 | 9 would give 11.
    // The report bits 0x21400 from mask 2 must survive the change.
    gameObject.SetLayer(9);
    box.LayerChanged();
    EXPECT_EQ(shape->getSimulationFilterData().word0, 9u | 0x21400u);
    EXPECT_EQ(shape->getQueryFilterData().word0, 9u | 0x21400u);
    EXPECT_EQ(shape->getSimulationFilterData().word2, Collider::kWord2Static);
    // The simulation and query data have different word2 values at this point. Copying one whole
    // record over the other would lose the id, so word2 must be kept separately for each.
    EXPECT_EQ(shape->getQueryFilterData().word2, 0x00070000u);
}

TEST_F(ColliderFilterTest, TriggerOnABodyOnlyQueriesAndGivesSimulationBack)
{
    GameObject& gameObject = MakeGameObject("Trigger");
    Rigidbody& body = AddTo<Rigidbody>(gameObject);
    BoxCollider& box = AddTo<BoxCollider>(gameObject);
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    // Set before activation, so the shape is created as a trigger; the later SetIsTrigger(false)
    // covers the switch on a live shape.
    box.SetIsTrigger(true);
    ActivateObject(gameObject);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_TRUE(ShapeFlagSet(box, PxShapeFlag::eTRIGGER_SHAPE));
    EXPECT_TRUE(ShapeFlagSet(box, PxShapeFlag::eSCENE_QUERY_SHAPE));
    EXPECT_FALSE(ShapeFlagSet(box, PxShapeFlag::eSIMULATION_SHAPE));
    // Only triggers: a unit body centred on its origin.
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1.0f, 1.0f, 1.0f));

    // The kit does not let a shape be a trigger and a simulation shape at once, so the trigger
    // flag has to be cleared before the simulation flag is raised. The scene query flag is set in
    // both states.
    box.SetIsTrigger(false);
    EXPECT_FALSE(ShapeFlagSet(box, PxShapeFlag::eTRIGGER_SHAPE));
    EXPECT_TRUE(ShapeFlagSet(box, PxShapeFlag::eSIMULATION_SHAPE));
    EXPECT_TRUE(ShapeFlagSet(box, PxShapeFlag::eSCENE_QUERY_SHAPE));
    // The mass is spread over the box again: a unit cube of mass 1 at its centre.
    const Vector3f center = body.GetCenterOfMass();
    // The centre of mass moves to the box's centre, which SetCenter placed one unit up.
    EXPECT_NEAR(center.y, 1.0f, 1e-6f);
    // A solid cube has inertia m(a² + b²)/12, here (1 + 1)/12 = 1/6. It is taken about the centre
    // of mass, so the offset of 1 adds nothing; about the body's origin it would be 7/6.
    EXPECT_NEAR(body.GetInertiaTensor().x, 1.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(body.GetInertiaTensor().z, 1.0f / 6.0f, 1e-5f);
}

// The colliders are never activated: the query works from the filter words alone and needs no
// shapes.
TEST_F(ColliderFilterTest, IgnoreListAnswersTheFilterShader)
{
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    BoxCollider& first = AddTo<BoxCollider>(a);
    BoxCollider& second = AddTo<BoxCollider>(b);
    const PxFilterData data0(0, reinterpret_cast<uintptr_t>(&first), 1, 0);
    const PxFilterData data1(0, reinterpret_cast<uintptr_t>(&second), 1, 0);
    EXPECT_FALSE(first.IsIgnoring(&second));
    EXPECT_FALSE(m_ColliderManager->AreCollidersIgnoring(data0, data1));
    // A default PxFilterData has a zero word1 and so names no collider; the answer must still be
    // false.
    EXPECT_FALSE(m_ColliderManager->AreCollidersIgnoring(data0, PxFilterData()));
}

struct ScaledSizeRow
{
    // Serves as the game object's name and as the gtest parameter name, so it must be unique
    // within the suite and free of spaces and punctuation.
    const char* name;
    int kind; // 0 box, 1 sphere, 2 capsule
    Vector3f scale;
    Vector3f dimensions; // box: size; sphere: (radius); capsule: (radius, height, direction)
    Vector3f expected;   // box: half extents; sphere: (radius); capsule: (radius, cylinder)
};

// Used by TEST_P and by TEST_F alike. The TEST_F cases have no row, so they must not call
// GetParam().
class ColliderScaledSizeTest : public ColliderFixture, public ::testing::WithParamInterface<ScaledSizeRow>
{
};

TEST_P(ColliderScaledSizeTest, GeometryFollowsTheWorldScale)
{
    const ScaledSizeRow& row = GetParam();
    GameObject& gameObject = MakeGameObject(row.name);
    gameObject.GetTransform().SetLocalScale(row.scale);
    if (row.kind == 0)
    {
        BoxCollider& box = AddTo<BoxCollider>(gameObject);
        box.SetSize(row.dimensions);
        // The scaled sizes are worked out from the settings and the transform, so they can be read
        // before activation, while there is no shape.
        const Vector3f half = box.GetScaledHalfExtents();
        EXPECT_FLOAT_EQ(half.x, row.expected.x);
        EXPECT_FLOAT_EQ(half.y, row.expected.y);
        EXPECT_FLOAT_EQ(half.z, row.expected.z);
        ActivateObject(gameObject);
        PxBoxGeometry geometry;
        ASSERT_TRUE(box.GetShape()->getBoxGeometry(geometry));
        EXPECT_FLOAT_EQ(geometry.halfExtents.y, row.expected.y);
    }
    else if (row.kind == 1)
    {
        SphereCollider& sphere = AddTo<SphereCollider>(gameObject);
        sphere.SetRadius(row.dimensions.x);
        EXPECT_FLOAT_EQ(sphere.GetScaledRadius(), row.expected.x);
    }
    else
    {
        CapsuleCollider& capsule = AddTo<CapsuleCollider>(gameObject);
        capsule.SetRadius(row.dimensions.x);
        capsule.SetHeight(row.dimensions.y);
        capsule.SetDirection(int(row.dimensions.z));
        const CapsuleCollider::ScaledDimensions dimensions = capsule.GetScaledDimensions();
        EXPECT_FLOAT_EQ(dimensions.radius, row.expected.x);
        EXPECT_FLOAT_EQ(dimensions.cylinder, row.expected.y);
        EXPECT_EQ(capsule.GetDirection(), int(row.dimensions.z)); // the stored value is kept
    }
}

// Box: 4 * |-1| / 2 = 2, so the sign of the scale drops out. The sphere takes the largest axis:
// 0.5 * 3 = 1.5. A capsule scales its height along its direction and its radius by the larger of
// the other two axes; the cylinder is the height less two radii. CapsuleAlongZ: 2 * 3 - 2 * 0.5 =
// 5. CapsuleSphereLike: 1 - 2 * 1 is negative, so the cylinder stops at a small positive floor, as
// do a zero box size and a zero sphere radius.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ColliderScaledSizeTest,
    ::testing::Values(ScaledSizeRow{"BoxNegativeScale", 0, {1, -1, 0.5f}, {2, 4, 6}, {1, 2, 1.5f}},
                      ScaledSizeRow{"BoxZeroSize", 0, {1, 1, 1}, {0, 1, 1}, {1.1920929e-7f, 0.5f, 0.5f}},
                      ScaledSizeRow{"SphereLargestAxis", 1, {1, 3, 2}, {0.5f, 0, 0}, {1.5f, 0, 0}},
                      ScaledSizeRow{"SphereZeroScale", 1, {0, 0, 0}, {0.5f, 0, 0}, {1e-5f, 0, 0}},
                      ScaledSizeRow{"CapsuleSphereLike", 2, {2, 1, 1}, {0.5f, 1, 1}, {1.0f, 1e-5f, 0}},
                      ScaledSizeRow{"CapsuleAlongZ", 2, {1, 1, 3}, {0.5f, 2, 2}, {0.5f, 5.0f, 0}},
                      // Direction 7 reads the scale as direction 0 does (X), not past it.
                      ScaledSizeRow{"CapsuleBadDirection", 2, {3, 1, 1}, {0.5f, 2, 7}, {0.5f, 5.0f, 0}}),
    [](const ::testing::TestParamInfo<ScaledSizeRow>& info) { return std::string(info.param.name); });

// The height includes both caps, so halfHeight is (height - 2 * radius) / 2: (2 - 0.5) / 2 = 0.75.
// Changing the radius alone must therefore rewrite both kit values.
TEST_F(ColliderScaledSizeTest, CapsuleRadiusChangeReshapesTheKitCapsule)
{
    GameObject& gameObject = MakeGameObject("Capsule");
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(gameObject);
    capsule.SetRadius(0.25f);
    capsule.SetHeight(2.0f);
    ActivateObject(gameObject);
    PxCapsuleGeometry geometry;
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry));
    EXPECT_FLOAT_EQ(geometry.radius, 0.25f);
    EXPECT_FLOAT_EQ(geometry.halfHeight, 0.75f);
    capsule.SetRadius(0.5f);
    // Fetched again because the geometry is a copy; the second radius gives (2 - 1) / 2 = 0.5.
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry));
    EXPECT_FLOAT_EQ(geometry.radius, 0.5f);
    EXPECT_FLOAT_EQ(geometry.halfHeight, 0.5f);
}

TEST_F(ColliderScaledSizeTest, CapsuleBadDirectionBoundsActAsX)
{
    GameObject& gameObject = MakeGameObject("Capsule");
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(gameObject);
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3.0f);
    capsule.SetDirection(7);
    ActivateObject(gameObject);
    ASSERT_NE(capsule.GetShape(), nullptr);
    const AABB bounds = capsule.GetBounds();
    // Along X the bounds reach half the full height, 3 / 2 = 1.5; across it they reach the radius.
    EXPECT_FLOAT_EQ(bounds.GetExtent().x, 1.5f);
    EXPECT_FLOAT_EQ(bounds.GetExtent().y, 0.5f);
    EXPECT_FLOAT_EQ(bounds.GetExtent().z, 0.5f);
    // The fallback to X applies when the direction is used; the stored 7 is neither clamped nor
    // rewritten.
    EXPECT_EQ(capsule.GetDirection(), 7);
}

// The resets fit the renderer's local bounds, or take the defaults without a renderer.
class ColliderResetTest : public ColliderFixture
{
protected:
    void TearDown() override
    {
        // The base goes first, so the game objects that refer to the mesh are gone before the mesh
        // is. The kit allocator's count is also checked inside this call, so the mesh must hold no
        // kit memory by then.
        ColliderFixture::TearDown();
        if (m_Mesh != nullptr)
            DestroySingleObject(m_Mesh);
        m_Mesh = nullptr;
    }

    // A game object whose renderer's mesh spans (-1, 0, -0.5) to (3, 4, 0.5): centre (1, 2, 0),
    // extents (2, 2, 0.5).
    GameObject& MakeRenderedObject()
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
        m_Mesh->AfterLoad(4);
        // Between them the three points touch all six faces of the box: x from -1 to 3, y from 0
        // to 4, z from -0.5 to 0.5. The centre is off the origin on purpose of the checks, so that
        // centre and reach give different numbers.
        const Vector3f vertices[] = {Vector3f(-1, 0, -0.5f), Vector3f(3, 0, 0.5f), Vector3f(0, 4, 0)};
        m_Mesh->SetVertices(vertices, 3);
        m_Mesh->SetSubMeshCount(1);
        const int32_t indices[] = {0, 1, 2};
        m_Mesh->SetTrianglesInt(0, indices, 3);
        GameObject& gameObject = MakeGameObject("Rendered");
        // The filter and the renderer each get their own reference to the mesh, and ReleaseMesh
        // clears both.
        AddTo<MeshFilter>(gameObject).SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        m_Renderer = &AddTo<MeshRenderer>(gameObject);
        m_Renderer->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        return gameObject;
    }

    // The renderer lets go of the mesh before either is destroyed.
    void ReleaseMesh()
    {
        // Does nothing when no renderer was made, so the tests can call it in the bare pass as
        // well.
        if (m_Renderer != nullptr)
            m_Renderer->SetSharedMesh(PPtr<Mesh>());
        // The filter is used without a null check, which holds because MakeRenderedObject adds one
        // to the same object as the renderer.
        if (GameObject* gameObject = m_Renderer != nullptr ? m_Renderer->GetGameObjectPtr() : nullptr)
            gameObject->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>());
        // Without this, the next pass of the loop would act on the previous pass's renderer.
        m_Renderer = nullptr;
    }

    // Owned by the fixture and destroyed in TearDown. There is room for one mesh, so
    // MakeRenderedObject can be called once per test.
    Mesh* m_Mesh = nullptr;
    // Borrowed: the component belongs to its game object. Null means there is nothing for
    // ReleaseMesh to clear.
    MeshRenderer* m_Renderer = nullptr;
};

TEST_F(ColliderResetTest, ResetsFitTheRendererBoundsOrTakeTheDefaults)
{
    for (const bool rendered : {true, false})
    {
        SCOPED_TRACE(rendered ? "rendered" : "without a renderer");
        GameObject& gameObject = rendered ? MakeRenderedObject() : MakeGameObject("Bare");
        BoxCollider& box = AddTo<BoxCollider>(gameObject);
        SphereCollider& sphere = AddTo<SphereCollider>(gameObject);
        CapsuleCollider& capsule = AddTo<CapsuleCollider>(gameObject);
        // These values match neither expected result, so a reset that left them alone would fail
        // in both passes.
        box.SetSize(Vector3f(7, 7, 7));
        box.SetCenter(Vector3f(5, 5, 5));
        sphere.SetRadius(9.0f);
        capsule.SetDirection(0);
        capsule.SetRadius(0.1f);
        box.ResetWithContext();
        sphere.ResetWithContext();
        capsule.ResetWithContext();
        const Vector3f center = rendered ? Vector3f(1, 2, 0) : Vector3f(0, 0, 0);
        // The size is twice the bounds' extents: (2, 2, 0.5) becomes (4, 4, 1).
        EXPECT_EQ(box.GetSize(), rendered ? Vector3f(4, 4, 1) : Vector3f(1, 1, 1));
        EXPECT_EQ(box.GetCenter(), center);
        // The radius is the largest single extent, 2, and not the half diagonal of the box, which
        // would be about 2.87.
        EXPECT_FLOAT_EQ(sphere.GetRadius(), rendered ? 2.0f : 0.5f);
        EXPECT_EQ(sphere.GetCenter(), center);
        // The capsule stands along Y: its radius from X and Z, its height from Y.
        EXPECT_FLOAT_EQ(capsule.GetRadius(), rendered ? 2.0f : 0.5f);
        // The height is twice the Y extent, caps included. With radius 2 and height 4 the rendered
        // capsule has no cylinder left between its caps.
        EXPECT_FLOAT_EQ(capsule.GetHeight(), rendered ? 4.0f : 1.0f);
        EXPECT_EQ(capsule.GetCenter(), center);
        EXPECT_EQ(capsule.GetDirection(), 1);
        ReleaseMesh();
    }
}

// A joint's anchor goes to the top of the renderer's bounds (else the origin); a character
// controller's capsule takes the bounds' reach (else radius 0.5, height 2).
TEST_F(ColliderResetTest, JointAndControllerResetsFitTheRendererBounds)
{
    for (const bool rendered : {true, false})
    {
        SCOPED_TRACE(rendered ? "rendered" : "without a renderer");
        GameObject& gameObject = rendered ? MakeRenderedObject() : MakeGameObject("Bare");
        HingeJoint& joint = AddTo<HingeJoint>(gameObject);
        joint.SetAnchor(Vector3f(5, 5, 5));
        joint.SetAxis(Vector3f(0, 0, 1));
        joint.Reset();
        // Just the height comes from the bounds: centre 2 plus extent 2 gives 4. X stays 0
        // although the bounds are centred on x = 1.
        EXPECT_EQ(joint.GetAnchor(), rendered ? Vector3f(0, 4, 0) : Vector3f(0, 0, 0));
        EXPECT_EQ(joint.GetAxis(), Vector3f(1, 0, 0));
        CharacterController& controller = AddTo<CharacterController>(gameObject);
        controller.ResetWithContext();
        // Reach is measured from the object's origin, not from the bounds' centre: |1| + 2 = 3 in
        // X. The height is twice the reach in Y: 2 * (2 + 2) = 8.
        EXPECT_FLOAT_EQ(controller.GetRadius(), rendered ? 3.0f : 0.5f);
        EXPECT_FLOAT_EQ(controller.GetHeight(), rendered ? 8.0f : 2.0f);
        ReleaseMesh();
    }
}

using ColliderBoundsTest = ColliderFixture;

// The object is never activated, so the collider has no shape and the query falls back to the
// transform.
TEST_F(ColliderBoundsTest, ClosestPointWithoutAShapeIsTheTransformPosition)
{
    GameObject& gameObject = MakeGameObject("Loose");
    gameObject.GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    BoxCollider& box = AddTo<BoxCollider>(gameObject);
    Vector3f point;
    float distance = 0.0f;
    box.ClosestPointOnBounds(Vector3f(4.0f, 6.0f, 3.0f), point, distance);
    EXPECT_EQ(point, Vector3f(1.0f, 2.0f, 3.0f));
    // The distance is squared: the offset (3, 4, 0) gives 9 + 16 = 25, not 5.
    EXPECT_FLOAT_EQ(distance, 25.0f);
}

TEST_F(ColliderBoundsTest, ClosestPointWithAShapeUsesItsWorldBox)
{
    GameObject& gameObject = MakeGameObject("Placed");
    gameObject.GetTransform().SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    BoxCollider& box = AddTo<BoxCollider>(gameObject);
    box.SetSize(Vector3f(2.0f, 2.0f, 2.0f));
    ActivateObject(gameObject);
    ASSERT_NE(box.GetShape(), nullptr);
    Vector3f point;
    // Starts at a value the query cannot return, so the 0 expected below proves that it was
    // written.
    float distance = -1.0f;
    // A point inside the box is its own closest point, at distance 0.
    box.ClosestPointOnBounds(Vector3f(10.5f, 0.0f, 0.0f), point, distance);
    EXPECT_EQ(distance, 0.0f);
    EXPECT_EQ(point, Vector3f(10.5f, 0.0f, 0.0f));
    box.ClosestPointOnBounds(Vector3f(20.0f, 0.0f, 0.0f), point, distance);
    // The box spans x from 9 to 11, so the nearest point is at 11 and the squared distance is (20
    // - 11)² = 81. The tolerances leave room for world bounds slightly larger than the geometry.
    EXPECT_NEAR(point.x, 11.0f, 0.05f);
    EXPECT_NEAR(distance, 81.0f, 1.0f);
}

// A pose that is not finite must never reach the kit: the collider logs the problem and leaves the
// shape where it was.
TEST_F(ColliderBoundsTest, NonFiniteRelativePoseLogsAndKeepsTheLocalPose)
{
    GameObject& parent = MakeGameObject("Parent");
    AddTo<Rigidbody>(parent);
    GameObject& child = MakeGameObject("Child");
    BoxCollider& box = AddTo<BoxCollider>(child);
    Attach(child, parent);
    child.GetTransform().SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    ActivateObject(child);
    ActivateObject(parent);
    ASSERT_NE(box.GetShape(), nullptr);
    // A copy of the last good pose, relative to the parent's body; its y of 1 is the child's local
    // offset.
    const PxTransform before = box.GetShape()->getLocalPose();
    EXPECT_FLOAT_EQ(before.p.y, 1.0f);
    // The infinite centre goes into the shape's pose relative to the body, so the update is
    // refused on a live shape. It must log exactly once.
    box.SetCenter(Vector3f(std::numeric_limits<float>::infinity(), 0.0f, 0.0f));
    EXPECT_EQ(CountLogged("Infinity or nan floating point numbers appear when calculating matrices for collider."), 1);
    EXPECT_EQ(box.GetShape()->getLocalPose(), before);
}
