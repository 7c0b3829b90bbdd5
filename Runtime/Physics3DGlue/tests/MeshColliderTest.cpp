// Mesh colliders: the refused concave cases and their deferred message, sharing the mesh's cooked
// mesh by scale or baking their own, the trigger rule and the mesh going away.
#include "Platform/PhysicsKit/PxMesh.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/Physics3DGlue/MeshCollider.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Gives each test a physics module and a small mesh of its own. "Concave" in these tests refers to
// the collider's convex flag being off, which asks for a triangle mesh; the tetrahedron itself is
// a convex solid.
class MeshColliderTest : public ColliderFixture
{
protected:
    void SetUp() override
    {
        ColliderFixture::SetUp();
        // A module left over from an earlier test would make the one created next a second one, so
        // the test stops here.
        ASSERT_EQ(GetPhysicsModule(), nullptr);
        CreatePhysicsModule();
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
        m_Mesh->SetName("Ramp");
        // A closed tetrahedron, so that both kinds cook.
        const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
        // Four triangles in which each of the six edges is shared by two faces, so the surface has
        // no open border.
        const uint16_t triangles[] = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
        m_Mesh->SetVertices(points, 4);
        m_Mesh->SetIndices(0, triangles, 12, kPrimitiveTriangles, kMeshIndices16Bit);
    }
    void TearDown() override
    {
        // The mesh goes first and the module last, so the module still exists while the mesh and
        // whatever the base fixture tears down are going away.
        DestroyMesh();
        ColliderFixture::TearDown();
        DestroyPhysicsModule();
    }
    // Can be called twice: a test may destroy the mesh itself, and the cleared pointer then keeps
    // TearDown from destroying it again.
    void DestroyMesh()
    {
        if (m_Mesh != nullptr)
            DestroySingleObject(m_Mesh);
        m_Mesh = nullptr;
    }
    // Sets the kind before the mesh. The tests add the collider while the holder is inactive, so
    // its shape is first looked for after activation. The mesh is referred to by instance ID, not
    // by pointer.
    MeshCollider& AddMeshCollider(GameObject& holder, bool convex = false)
    {
        MeshCollider& collider = AddTo<MeshCollider>(holder);
        collider.SetConvex(convex);
        collider.SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        return collider;
    }
    // Asks the shape for each kind of geometry in turn, since a getter returns false for a shape
    // of the other kind. Without a shape it returns the default scale, which looks like an
    // unscaled mesh, so check for the shape before calling it.
    static PxMeshScale ScaleOf(const MeshCollider& collider)
    {
        PxTriangleMeshGeometry triangles;
        if (collider.GetShape() != nullptr && collider.GetShape()->getTriangleMeshGeometry(triangles))
            return triangles.scale;
        PxConvexMeshGeometry convex;
        if (collider.GetShape() != nullptr && collider.GetShape()->getConvexMeshGeometry(convex))
            return convex.scale;
        return PxMeshScale();
    }
    Mesh* m_Mesh = nullptr;
};

// The fixed start of the message. The hierarchy path, the asset path and the mesh name are added
// when it is logged, so the tests append them.
const std::string kConcaveBodyText =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Orvex 5.\nIf you want to use a "
    "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";

TEST_F(MeshColliderTest, ConcaveUnderABodyWaitsForKinematic)
{
    GameObject& holder = MakeGameObject("Ramp");
    Rigidbody& body = AddTo<Rigidbody>(holder);
    MeshCollider& collider = AddMeshCollider(holder);
    ActivateObject(holder);
    // Activation refuses the shape but logs nothing yet; the reason waits on the collider until
    // the next simulation.
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_NE(collider.GetPendingMessage(), nullptr);
    // Cleared so that the count below covers what Simulate writes and nothing before it.
    SceneTest::Logged().clear();
    m_ColliderManager->Simulate();
    EXPECT_EQ(CountLogged(kConcaveBodyText + " Scene hierarchy path \"Ramp\", Mesh asset path \"\" Mesh name \"Ramp\""), 1);
    // Once logged, the message is dropped, so later steps do not repeat it.
    EXPECT_EQ(collider.GetPendingMessage(), nullptr);

    // The change on the body alone must make the collider build its shape; nothing activates the
    // object again.
    body.SetIsKinematic(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_NE(collider.GetShape()->getFlags() & PxShapeFlag::eSIMULATION_SHAPE, 0);
    EXPECT_TRUE(collider.UsesSharedMesh());
}

TEST_F(MeshColliderTest, TheDeferredMessageOfADestroyedMeshKeepsTheHierarchyOnly)
{
    GameObject& holder = MakeGameObject("Ramp");
    AddTo<Rigidbody>(holder);
    MeshCollider& collider = AddMeshCollider(holder);
    ActivateObject(holder);
    ASSERT_NE(collider.GetPendingMessage(), nullptr);
    // A message queued for a mesh that is gone by the step names the hierarchy only.
    PendingColliderMessage stale;
    // Queued by hand with the mesh's ID. When it is logged the ID no longer leads to a mesh, so
    // the asset path and mesh name cannot be given.
    stale.message = "Stale.";
    stale.collider = &collider;
    stale.meshInstanceID = m_Mesh->GetInstanceID();
    m_ColliderManager->QueueColliderMessage(stale);
    // The collider's own message leaves with its mesh.
    DestroyMesh();
    EXPECT_EQ(collider.GetPendingMessage(), nullptr);
    SceneTest::Logged().clear();
    m_ColliderManager->Simulate();
    // Exactly one entry: it shows that the collider's own message did not come out as well, and it
    // guards the index below.
    ASSERT_EQ(SceneTest::Logged().size(), 1u);
    EXPECT_EQ(SceneTest::Logged()[0].message, "Stale. Scene hierarchy path \"Ramp\"");
}

TEST_F(MeshColliderTest, ConcaveTriggersAreRefused)
{
    GameObject& holder = MakeGameObject("Ramp");
    MeshCollider& collider = AddMeshCollider(holder);
    ActivateObject(holder);
    ASSERT_NE(collider.GetShape(), nullptr);
    SceneTest::Logged().clear();
    // The refusal leaves the flag off instead of storing it, and it is logged at once, with no
    // step needed.
    collider.SetIsTrigger(true);
    EXPECT_FALSE(collider.GetIsTrigger());
    EXPECT_EQ(CountLogged("Triggers on concave MeshColliders are not supported"), 1);

    // The order matters: the collider must be convex before it is accepted as a trigger.
    collider.SetConvex(true);
    collider.SetIsTrigger(true);
    EXPECT_TRUE(collider.GetIsTrigger());
    // The same rule from the other side: a trigger may not become concave, so the convex flag
    // stays on. The log was not cleared in between, which is why the count is now 2.
    collider.SetConvex(false);
    EXPECT_TRUE(collider.GetConvex());
    EXPECT_EQ(CountLogged("Triggers on concave MeshColliders are not supported"), 2);
}

// A parent scale, an optional turned child, and the outcome: whether the mesh's own cooked mesh is
// used, and the scale that the kit geometry carries.
struct ScaleCase
{
    const char* name;
    Vector3f parentScale;
    float childTurnDegrees; // about z; 0: the collider sits on the parent itself
    bool shared;
    PxVec3 meshScale;
};

// A scale along the collider's own axes can be given to the geometry, so the cooked mesh is
// shared. A child turned by 45 degrees under (1, 2, 1) is skewed, which three axis factors cannot
// express; the scale is then baked into the vertices and the geometry's scale stays (1, 1, 1).
const ScaleCase kScaleCases[] = {
    {"uniform", {2, 2, 2}, 0.0f, true, {2, 2, 2}},
    {"own non-uniform", {1, 2, 1}, 0.0f, true, {1, 2, 1}},
    {"skewed child", {1, 2, 1}, 45.0f, false, {1, 1, 1}},
};

TEST_F(MeshColliderTest, ScaleSharesOrBakes)
{
    for (const ScaleCase& c : kScaleCases)
    {
        SCOPED_TRACE(c.name);
        GameObject& parent = MakeGameObject("Parent");
        parent.GetComponent<Transform>().SetLocalScale(c.parentScale);
        GameObject* holder = &parent;
        if (c.childTurnDegrees != 0.0f)
        {
            holder = &MakeGameObject("Child");
            Attach(*holder, parent);
            // Sets the child's own active flag beforehand, so that activating the parent below
            // brings the child up with it.
            holder->SetActiveInternal(true);
            holder->GetComponent<Transform>().SetLocalRotation(
                AxisAngleToQuaternion(Vector3f(0, 0, 1), c.childTurnDegrees * 3.14159265f / 180.0f));
        }
        MeshCollider& collider = AddMeshCollider(*holder, false);
        ActivateObject(parent);
        ASSERT_NE(collider.GetShape(), nullptr);
        EXPECT_EQ(collider.UsesSharedMesh(), c.shared);
        const PxMeshScale scale = ScaleOf(collider);
        EXPECT_NEAR(scale.scale.x, c.meshScale.x, 1e-5f);
        EXPECT_NEAR(scale.scale.y, c.meshScale.y, 1e-5f);
        EXPECT_NEAR(scale.scale.z, c.meshScale.z, 1e-5f);
        // Takes this row's collider out of the scene before the next row builds its own.
        parent.Deactivate(0);
    }
}

TEST_F(MeshColliderTest, TwoUnscaledCollidersShareOneCookedMesh)
{
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    MeshCollider& first = AddMeshCollider(a, true);
    MeshCollider& second = AddMeshCollider(b, true);
    ActivateObject(a);
    ActivateObject(b);
    PxConvexMeshGeometry g1, g2;
    // The null test comes first, and the getter then both checks the kind of shape and fills the
    // geometry compared below.
    ASSERT_TRUE(first.GetShape() != nullptr && first.GetShape()->getConvexMeshGeometry(g1));
    ASSERT_TRUE(second.GetShape() != nullptr && second.GetShape()->getConvexMeshGeometry(g2));
    // Pointer equality is meant: two equal but separately cooked meshes would fail here.
    EXPECT_EQ(g1.convexMesh, g2.convexMesh);
    EXPECT_EQ(ToKitConvexMesh(m_Mesh->GetPhysicsData().convexMesh), g1.convexMesh);
}

TEST_F(MeshColliderTest, TheMeshDestroyedDropsTheShape)
{
    GameObject& holder = MakeGameObject("Ramp");
    MeshCollider& collider = AddMeshCollider(holder);
    ActivateObject(holder);
    ASSERT_NE(collider.GetShape(), nullptr);
    // Read before the mesh goes, since DestroyMesh clears m_Mesh.
    const int32_t meshID = m_Mesh->GetInstanceID();
    DestroyMesh();
    EXPECT_EQ(collider.GetShape(), nullptr);
    // The collider drops its shape but keeps the reference, which still holds the ID of the mesh
    // that is gone.
    EXPECT_EQ(collider.GetSharedMesh().GetInstanceID(), meshID);
}

TEST_F(MeshColliderTest, AFlattenedBakeWarnsAndKeepsTheShape)
{
    GameObject& parent = MakeGameObject("Parent");
    parent.GetComponent<Transform>().SetLocalScale(Vector3f(1, 2, 1));
    GameObject& holder = MakeGameObject("Child");
    Attach(holder, parent);
    holder.SetActiveInternal(true);
    // 0.7853982 radians is 45 degrees, the same skew as in the scale table, so this collider has
    // to bake a mesh of its own.
    holder.GetComponent<Transform>().SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7853982f));
    MeshCollider& collider = AddMeshCollider(holder, true);
    ActivateObject(parent);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.UsesSharedMesh());
    SceneTest::Logged().clear();
    // The baked hull of a flattened, skewed scale has no volume.
    parent.GetComponent<Transform>().SetLocalScale(Vector3f(1, 0, 1));
    // The zero scale makes the new bake fail. The collider then has to keep the shape it had
    // instead of being left with none, and it says so in the log.
    EXPECT_NE(collider.GetShape(), nullptr);
    EXPECT_GE(CountLogged("Setting scale failed, ignoring request. Please check all scaling axes are non-zero."), 1);
}
TEST_F(MeshColliderTest, ALoadedConcaveTriggerWaitsWithItsMessage)
{
    GameObject& holder = MakeGameObject("Ramp");
    MeshCollider& collider = AddMeshCollider(holder);
    // As loading writes it: the base setter, past the collider's own refusal.
    collider.Collider::SetIsTrigger(true);
    ActivateObject(holder);
    // The flag is already set when the shape would be made, so the shape is refused here and the
    // reason waits for the next Simulate, unlike the setter's refusal, which logs at once.
    EXPECT_EQ(collider.GetShape(), nullptr);
    SceneTest::Logged().clear();
    m_ColliderManager->Simulate();
    EXPECT_EQ(CountLogged("Non-convex MeshCollider cannot be used as a trigger in Orvex 5.\nIf you want to use this mesh as "
                          "a trigger you have to make the MeshCollider convex. Scene hierarchy path \"Ramp\", Mesh asset "
                          "path \"\" Mesh name \"Ramp\""),
              1);
}

TEST_F(MeshColliderTest, ABakedColliderBakesAgainWhenItsScaleChanges)
{
    GameObject& parent = MakeGameObject("Parent");
    parent.GetComponent<Transform>().SetLocalScale(Vector3f(1, 2, 1));
    GameObject& holder = MakeGameObject("Child");
    Attach(holder, parent);
    holder.SetActiveInternal(true);
    holder.GetComponent<Transform>().SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7853982f));
    MeshCollider& collider = AddMeshCollider(holder);
    ActivateObject(parent);
    PxTriangleMeshGeometry before;
    ASSERT_TRUE(collider.GetShape() != nullptr && collider.GetShape()->getTriangleMeshGeometry(before));
    // The bounds are copied out now, because the old baked mesh does not outlive the rescale and
    // before.triangleMesh must not be read after it.
    const PxBounds3 oldBounds = before.triangleMesh->getLocalBounds();
    parent.GetComponent<Transform>().SetLocalScale(Vector3f(1, 3, 1));
    PxTriangleMeshGeometry after;
    ASSERT_TRUE(collider.GetShape()->getTriangleMeshGeometry(after));
    // The rescaled collider is still skewed, so it must have a fresh bake of its own and not fall
    // back to the mesh's shared one.
    EXPECT_FALSE(collider.UsesSharedMesh());
    // The new bake is taller; the old one is released (the fixture checks the kit's live count).
    EXPECT_GT(after.triangleMesh->getLocalBounds().maximum.y - after.triangleMesh->getLocalBounds().minimum.y,
              oldBounds.maximum.y - oldBounds.minimum.y);
}

TEST_F(MeshColliderTest, AnEditedMeshCooksPerCollider)
{
    GameObject& first = MakeGameObject("First");
    MeshCollider& shared = AddMeshCollider(first);
    ActivateObject(first);
    ASSERT_NE(shared.GetShape(), nullptr);
    EXPECT_TRUE(shared.UsesSharedMesh());
    // The address of the cooked mesh made from the original vertices, kept to show that the second
    // collider does not get it.
    PhysicsMesh* sharedMesh = m_Mesh->GetPhysicsData().triangleMesh;
    ASSERT_NE(sharedMesh, nullptr);

    // Twice as tall after its collision data was built.
    const Vector3f taller[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 2, 0}};
    // The first collider has already caused the shared mesh to be cooked, so from here on that one
    // no longer matches the vertices.
    m_Mesh->SetVertices(taller, 4);
    GameObject& second = MakeGameObject("Second");
    MeshCollider& edited = AddMeshCollider(second);
    ActivateObject(second);
    PxTriangleMeshGeometry geometry;
    ASSERT_TRUE(edited.GetShape() != nullptr && edited.GetShape()->getTriangleMeshGeometry(geometry));
    EXPECT_FALSE(edited.UsesSharedMesh());
    EXPECT_NE(geometry.triangleMesh, ToKitTriangleMesh(sharedMesh));
    // The top vertex now lies at y = 2. The cooked mesh from before the edit would give 1, so this
    // proves that the new vertices were used.
    EXPECT_NEAR(geometry.triangleMesh->getLocalBounds().maximum.y, 2.0f, 1e-5f);
    // The first collider keeps the mesh's shared cooked mesh.
    EXPECT_TRUE(shared.UsesSharedMesh());
}
} // namespace
