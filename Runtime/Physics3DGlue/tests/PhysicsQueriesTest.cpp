// Ray and segment queries: what they see (layers, triggers, starts inside), what they hand back,
// and the raycast interface's lifetime.
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/Physics3DGlue/MeshCollider.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/PhysicsQueries.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Builds small collider scenes and casts rays and segments through them, partly on the manager and
// partly through the raycast interface. PlaceBox puts named unit boxes at known places, so
// expected distances follow from a box's centre less its half extent of 0.5. The manager takes its
// trigger rule from a setting and returns a vector it uses again, while the interface writes into
// the caller's storage. The mesh tests add a physics module around the same fixture and check face
// numbers and winding.
constexpr uint32_t kEveryLayer = 0xFFFFFFFFu;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Turns a missing collider into the text none, so hits and misses can be compared in the same way.
std::string QueryTestName(const Collider* collider)
{
    return collider != nullptr ? std::string(collider->GetGameObject().GetName()) : std::string("none");
}
} // namespace

class PhysicsQueriesTest : public ColliderFixture
{
protected:
    // Position, layer and trigger flag are set before activation, so the shape is expected to
    // exist, with these settings, once ActivateObject returns.
    BoxCollider& PlaceBox(const char* name, const Vector3f& position, int layer = 0, bool trigger = false)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        gameObject.SetLayer(layer);
        BoxCollider& box = AddTo<BoxCollider>(gameObject);
        box.SetIsTrigger(trigger);
        ActivateObject(gameObject);
        EXPECT_NE(box.GetShape(), nullptr);
        return box;
    }

    // Looks the interface up on each call, because stopping and starting the kit replaces it.
    // EXPECT is used since a gtest ASSERT cannot stand in a function that returns a value.
    IRaycast& Interface()
    {
        IRaycast* raycast = GetPhysicsRaycastInterface();
        EXPECT_NE(raycast, nullptr);
        return *raycast;
    }
};

TEST_F(PhysicsQueriesTest, RaycastTable)
{
    PlaceBox("Near", Vector3f(0, 0, 5));
    PlaceBox("Trigger", Vector3f(0, 0, 10), 0, true);
    PlaceBox("Layered", Vector3f(0, 0, 15), 8);
    // This box lies off the z axis, so it plays no part in the cases that cast along z.
    PlaceBox("Far", Vector3f(1e6f, 0, 0));

    struct Case
    {
        const char* what;
        Vector3f origin;
        Vector3f direction;
        float distance;
        uint32_t mask;
        bool hitTriggers;
        const char* closest;
        std::vector<std::string> all; // sorted
    };
    const Vector3f z(0, 0, 1);
    // Near spans z 4.5 to 5.5, so a ray of length 4 from the origin stops short of it. A start at
    // z 12 is already past Trigger, which ends at 10.5, and meets Layered first. A start at z 5
    // lies inside Near, and a shape that holds the start is not reported. Infinity and the largest
    // finite float must both reach the box a million units away.
    const Case cases[] = {
        {"everything along +z", Vector3f(0, 0, 0), z, 100.0f, kEveryLayer, true, "Near", {"Layered", "Near", "Trigger"}},
        {"triggers hidden", Vector3f(0, 0, 0), z, 100.0f, kEveryLayer, false, "Near", {"Layered", "Near"}},
        {"between trigger and layered", Vector3f(0, 0, 12), z, 100.0f, kEveryLayer, true, "Layered", {"Layered"}},
        {"layer bit clear", Vector3f(0, 0, 12), z, 100.0f, ~(1u << 8), true, "none", {}},
        {"mask 0", Vector3f(0, 0, 0), z, 100.0f, 0u, true, "none", {}},
        {"start inside, triggers shown", Vector3f(0, 0, 5), z, 100.0f, kEveryLayer, true, "Trigger", {"Layered", "Trigger"}},
        {"start inside, triggers hidden", Vector3f(0, 0, 5), z, 100.0f, kEveryLayer, false, "Layered", {"Layered"}},
        {"too short", Vector3f(0, 0, 0), z, 4.0f, kEveryLayer, true, "none", {}},
        {"unbounded", Vector3f(0, 0, 0), Vector3f(1, 0, 0), kInfinity, kEveryLayer, true, "Far", {"Far"}},
        {"largest finite float", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 3.4028235e38f, kEveryLayer, true, "Far", {"Far"}},
        {"backwards", Vector3f(0, 0, -1), Vector3f(0, 0, -1), kInfinity, kEveryLayer, true, "none", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The trigger rule is a setting of the manager and not an argument of the query, so each
        // case sets it again or it would carry over from the one before.
        m_ColliderManager->SetRaycastsHitTriggers(c.hitTriggers);
        const Ray ray{c.origin, c.direction};
        RaycastHit hit{};
        // A mark that tells a miss from a hit: a miss must leave the caller's hit as it was, while
        // a hit on a box writes -1, as a box has no triangles to number.
        hit.m_FaceID = 1234;
        const bool found = m_ColliderManager->Raycast(ray, c.distance, hit, c.mask);
        EXPECT_EQ(found ? QueryTestName(hit.m_Collider) : std::string("none"), c.closest);
        if (!found)
            EXPECT_EQ(hit.m_FaceID, 1234); // untouched
        else
            EXPECT_EQ(hit.m_FaceID, -1);
        std::vector<std::string> names;
        for (const RaycastHit& h : m_ColliderManager->RaycastAll(ray, c.distance, c.mask))
            names.push_back(QueryTestName(h.m_Collider));
        // Sorted, because the test relies on no particular order of the hits.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.all);
    }
}

TEST_F(PhysicsQueriesTest, ClosestHitCarriesPointNormalAndDistance)
{
    PlaceBox("Near", Vector3f(0, 0, 5));
    PlaceBox("Far", Vector3f(1e6f, 0, 0));
    RaycastHit hit{};
    ASSERT_TRUE(m_ColliderManager->Raycast(Ray{Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, 100.0f, hit, kEveryLayer));
    // The near face is at 5 - 0.5 = 4.5, and its normal points back toward the ray's start.
    EXPECT_NEAR(hit.m_Distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.m_Point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.m_Normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.m_FaceID, -1);

    ASSERT_TRUE(m_ColliderManager->Raycast(Ray{Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, kInfinity, hit, kEveryLayer));
    // Near a million, neighbouring floats are 0.0625 apart, so the small tolerance used for the
    // near box would be too strict here.
    EXPECT_NEAR(hit.m_Distance, 1e6f - 0.5f, 1.0f);
    EXPECT_NEAR(hit.m_Normal.x, -1.0f, 1e-3f);
}

TEST_F(PhysicsQueriesTest, MovedCollidersAreFoundWhereTheyAreNow)
{
    BoxCollider& box = PlaceBox("Moving", Vector3f(0, 0, 5));
    // The box moves after its shape was made and no simulation step follows, so the query itself
    // has to see the new position: 50 - 0.5 = 49.5.
    box.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, 50));
    RaycastHit hit{};
    ASSERT_TRUE(m_ColliderManager->Raycast(Ray{Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, 100.0f, hit, kEveryLayer));
    EXPECT_NEAR(hit.m_Distance, 49.5f, 1e-3f);
}

TEST_F(PhysicsQueriesTest, RaycastAllReusesTheManagersVectorAndTheInterfaceAppends)
{
    PlaceBox("A", Vector3f(0, 0, 5));
    PlaceBox("B", Vector3f(0, 0, 10));
    const Ray ray{Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    const dynamic_array<RaycastHit>& first = m_ColliderManager->RaycastAll(ray, 100.0f, kEveryLayer);
    EXPECT_EQ(first.size(), 2u);
    // The second call overwrites what the first returned, as both references name the same vector;
    // a caller must copy what it wants to keep. A length of 7 reaches A at 4.5 but not B at 9.5.
    const dynamic_array<RaycastHit>& second = m_ColliderManager->RaycastAll(ray, 7.0f, kEveryLayer);
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(QueryTestName(second[0].m_Collider), "A");

    dynamic_array<RaycastHit> out;
    RaycastHit earlier{};
    earlier.m_FaceID = 77;
    out.push_back(earlier);
    // The interface adds to the caller's vector without clearing it, so the earlier entry stays
    // first and the two hits bring the size to 3.
    Interface().RaycastAll(ray, 100.0f, kEveryLayer, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].m_FaceID, 77);

    RaycastHit hit{};
    // The interface takes the mask before the hit; the manager's Raycast takes them the other way
    // round.
    EXPECT_TRUE(Interface().Raycast(ray, 100.0f, kEveryLayer, hit));
    EXPECT_EQ(QueryTestName(hit.m_Collider), "A");
}

TEST_F(PhysicsQueriesTest, HitGameObjectOfABodysChildColliderIsTheBodys)
{
    GameObject& parent = MakeGameObject("Body");
    AddTo<Rigidbody>(parent).SetIsKinematic(true);
    GameObject& child = MakeGameObject("Child");
    child.GetTransform().SetPosition(Vector3f(0, 0, 5));
    BoxCollider& box = AddTo<BoxCollider>(child);
    // The child is attached before either object is activated, so its collider can join the
    // parent's body when its shape is made.
    Attach(child, parent);
    ActivateObject(child);
    ActivateObject(parent);
    ASSERT_NE(box.GetShape(), nullptr);
    PlaceBox("Alone", Vector3f(5, 0, 0));

    RaycastHit hit{};
    ASSERT_TRUE(Interface().Raycast(Ray{Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, 100.0f, kEveryLayer, hit));
    EXPECT_EQ(hit.m_Collider, &box);
    // The hit still names the child's collider; only the lookup of the game object goes on to the
    // body.
    EXPECT_EQ(Interface().GetHitGameObject(hit), &parent);
    ASSERT_TRUE(Interface().Raycast(Ray{Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, 100.0f, kEveryLayer, hit));
    // With no body above it, the collider's own game object is returned.
    EXPECT_EQ(QueryTestName(Interface().GetHitGameObject(hit)->QueryComponent<BoxCollider>()), "Alone");
    hit.m_Collider = nullptr;
    EXPECT_EQ(Interface().GetHitGameObject(hit), nullptr);
}

TEST_F(PhysicsQueriesTest, CastSegmentsKeepsIndicesAndSkipsTriggersShortSegmentsAndBodiesWhenStaticOnly)
{
    BoxCollider& wall = PlaceBox("Wall", Vector3f(0, 0, 5));
    PlaceBox("Trigger", Vector3f(5, 0, 5), 0, true);
    GameObject& moving = MakeGameObject("Moving");
    moving.GetTransform().SetPosition(Vector3f(10, 0, 5));
    AddTo<Rigidbody>(moving).SetIsKinematic(true);
    BoxCollider& movingBox = AddTo<BoxCollider>(moving);
    ActivateObject(moving);
    ASSERT_NE(movingBox.GetShape(), nullptr);

    dynamic_array<SegmentCast> segments;
    // The first member is 0 in each segment, yet the results carry 1 and 3: the reported index is
    // the segment's place in the array.
    auto add = [&](const Vector3f& a, const Vector3f& b) { segments.push_back(SegmentCast{0, a, b}); };
    add(Vector3f(0, 3, 0), Vector3f(0, 3, 10));          // 0: misses everything
    add(Vector3f(0, 0, 0), Vector3f(0, 0, 10));          // 1: the wall
    add(Vector3f(5, 0, 0), Vector3f(5, 0, 10));          // 2: the trigger only
    add(Vector3f(10, 0, 0), Vector3f(10, 0, 10));        // 3: the body's box
    // Near 4.5, floats are about 4.8e-7 apart, so adding 1e-7 rounds back to 4.5 and the two ends
    // are equal.
    add(Vector3f(0, 0, 4.5f), Vector3f(0, 0, 4.5f + 1e-7f)); // 4: too short

    // The call gets a bare pointer with no size, so the caller makes room for one hit per segment.
    std::vector<SegmentCastHit> out(segments.size());
    const uint32_t count = Interface().CastSegments(segments, out.data(), kEveryLayer, false);
    // Results are packed: segments 0, 2 and 4 give no entry at all, so a result must be matched to
    // its segment by index and not by position.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(out[0].m_SegmentIndex, 1);
    EXPECT_EQ(out[0].m_ColliderInstanceID, wall.GetInstanceID());
    EXPECT_NEAR(out[0].m_Point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(out[0].m_Normal.z, -1.0f, 1e-3f);
    // For a collider without a body the body ID repeats the collider's ID; with a body, as in the
    // next result, it is the ID of the actor's data.
    EXPECT_EQ(out[0].m_BodyInstanceID, out[0].m_ColliderInstanceID);
    EXPECT_EQ(out[1].m_SegmentIndex, 3);
    EXPECT_EQ(out[1].m_ColliderInstanceID, movingBox.GetInstanceID());
    EXPECT_EQ(out[1].m_BodyInstanceID, movingBox.GetActorData()->GetInstanceID());

    // With static only, segment 3 drops out because its box belongs to a body, even though that
    // body is kinematic.
    EXPECT_EQ(Interface().CastSegments(segments, out.data(), kEveryLayer, true), 1u);
    EXPECT_EQ(out[0].m_SegmentIndex, 1);
    // Clearing bit 0 hides layer 0, where these boxes all are.
    EXPECT_EQ(Interface().CastSegments(segments, out.data(), ~1u, false), 0u);
    segments.clear();
    EXPECT_EQ(Interface().CastSegments(segments, out.data(), kEveryLayer, false), 0u);
}

TEST_F(PhysicsQueriesTest, CastSegmentsConsidersAtMost256Shapes)
{
    // 300 small boxes in a row; one long segment through all of them hits the nearest of the 256
    // the overlap reports, which is not the first box when the overlap stopped early.
    for (int i = 0; i < 300; ++i)
        PlaceBox("Row", Vector3f(0, 0, 2.0f * float(i) + 2.0f));
    dynamic_array<SegmentCast> segments;
    segments.push_back(SegmentCast{0, Vector3f(0, 0, 0), Vector3f(0, 0, 700)});
    // One short segment for each box, coming down from y 2 to that box's centre. The boxes are 2
    // apart and 1 wide, so each segment can meet only its own box and the hits count the shapes
    // that were considered.
    for (int i = 0; i < 300; ++i)
    {
        const float z = 2.0f * float(i) + 2.0f;
        segments.push_back(SegmentCast{0, Vector3f(0, 2, z), Vector3f(0, 0, z)});
    }
    std::vector<SegmentCastHit> out(segments.size());
    const uint32_t count = Interface().CastSegments(segments, out.data(), kEveryLayer, false);
    // The long segment hits something whichever shapes were kept, and each kept shape adds the hit
    // of its own short segment: 1 + 256 = 257 hits from 301 segments.
    EXPECT_EQ(count, 1u + PhysXRaycast::kMaxSegmentShapes);
}

TEST_F(PhysicsQueriesTest, InterfaceLivesFromStartUpToShutdownAndAFailedStartUpFindsNothing)
{
    EXPECT_NE(dynamic_cast<PhysXRaycast*>(GetPhysicsRaycastInterface()), nullptr);
    StopColliderKit();
    EXPECT_EQ(GetPhysicsRaycastInterface(), nullptr);

    // Armed between stop and start, because the physics object is made anew in StartColliderKit.
    PxTestDevice::failNext(PxTestDevice::ePHYSICS);
    StartColliderKit();
    ASSERT_EQ(GetPhysicsScene(), nullptr);
    // The interface exists even though the scene does not, so its queries have to cope with a null
    // scene and report nothing.
    IRaycast& raycast = Interface();
    const Ray ray{Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    RaycastHit hit{};
    EXPECT_FALSE(raycast.Raycast(ray, 100.0f, kEveryLayer, hit));
    dynamic_array<RaycastHit> out;
    raycast.RaycastAll(ray, 100.0f, kEveryLayer, out);
    EXPECT_TRUE(out.empty());
    dynamic_array<SegmentCast> segments;
    segments.push_back(SegmentCast{0, Vector3f(0, 0, 0), Vector3f(0, 0, 10)});
    SegmentCastHit result{};
    EXPECT_EQ(raycast.CastSegments(segments, &result, kEveryLayer, false), 0u);
    EXPECT_TRUE(m_ColliderManager->RaycastAll(ray, 100.0f, kEveryLayer).empty());
}

class PhysicsMeshQueriesTest : public PhysicsQueriesTest
{
protected:
    // The module is created once the base fixture is up.
    void SetUp() override
    {
        PhysicsQueriesTest::SetUp();
        CreatePhysicsModule();
    }
    // The mesh goes first and the module last, so the module is still there while the base fixture
    // tears down.
    void TearDown() override
    {
        if (m_Mesh != nullptr)
            DestroySingleObject(m_Mesh);
        PhysicsQueriesTest::TearDown();
        DestroyPhysicsModule();
    }
    // Stays null until a test makes its mesh, which is why TearDown checks it.
    Mesh* m_Mesh = nullptr;
};

TEST_F(PhysicsMeshQueriesTest, FaceIdIsTheSourceTriangleAfterADroppedDegenerateOne)
{
    m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Mesh->Reset();
    m_Mesh->SetName("Floor");
    const Vector3f points[] = {{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}};
    // Triangle 0 has no area and is dropped by cooking.
    const uint16_t triangles[] = {0, 0, 1, 0, 2, 1, 1, 2, 3};
    // The four corners form a floor 20 units wide at y 0; triangles 1 and 2 share the diagonal
    // where x + z is 0.
    m_Mesh->SetVertices(points, 4);
    m_Mesh->SetIndices(0, triangles, 9, kPrimitiveTriangles, kMeshIndices16Bit);
    GameObject& holder = MakeGameObject("Floor");
    MeshCollider& collider = AddTo<MeshCollider>(holder);
    collider.SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
    ActivateObject(holder);
    ASSERT_NE(collider.GetShape(), nullptr);

    // The side the stored winding faces; the other side is not hit.
    RaycastHit above{}, below{};
    // Exactly one of the two rays may hit. The side found here sets the start height and direction
    // of the later rays, so the test does not depend on which winding counts as the front.
    const bool fromAbove = m_ColliderManager->Raycast(Ray{Vector3f(5, 1, 5), Vector3f(0, -1, 0)}, 10.0f, above, kEveryLayer);
    const bool fromBelow = m_ColliderManager->Raycast(Ray{Vector3f(5, -1, 5), Vector3f(0, 1, 0)}, 10.0f, below, kEveryLayer);
    EXPECT_NE(fromAbove, fromBelow);
    const Vector3f down = fromAbove ? Vector3f(0, -1, 0) : Vector3f(0, 1, 0);
    const float y = fromAbove ? 1.0f : -1.0f;
    RaycastHit hit{};
    ASSERT_TRUE(m_ColliderManager->Raycast(Ray{Vector3f(5, y, 5), down}, 10.0f, hit, kEveryLayer));
    // At (5, 5) the sum x + z is positive, which is triangle 2. After the empty triangle is
    // dropped it is only the second one left, so an index into the cooked mesh would be 1; the
    // query must map it back to the source number.
    EXPECT_EQ(hit.m_FaceID, 2);
    EXPECT_EQ(hit.m_Collider, &collider);
    ASSERT_TRUE(m_ColliderManager->Raycast(Ray{Vector3f(-5, y, -5), down}, 10.0f, hit, kEveryLayer));
    // The point (-5, -5) lies on the other side of the diagonal, in triangle 1.
    EXPECT_EQ(hit.m_FaceID, 1);
    // The query for all hits has to map face numbers in the same way as the one for the closest
    // hit.
    const dynamic_array<RaycastHit>& all = m_ColliderManager->RaycastAll(Ray{Vector3f(-5, y, -5), down}, 10.0f, kEveryLayer);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_FaceID, 1);
}

// A closed tetrahedron wound outward, under plain and mirrored scales: the mirrored ones bake their
// own mesh with the winding turned back, so each axis face is still hit from outside (at the
// distance to that face, not at the far face seen from inside).
TEST_F(PhysicsMeshQueriesTest, AMirroredBakeIsHitFromOutside)
{
    m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Mesh->Reset();
    m_Mesh->SetName("Wedge");
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    const uint16_t triangles[] = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    m_Mesh->SetVertices(points, 4);
    m_Mesh->SetIndices(0, triangles, 12, kPrimitiveTriangles, kMeshIndices16Bit);

    struct MirrorCase
    {
        const char* name;
        Vector3f scale;
        // Whether the collider is expected to use the mesh's shared bake instead of one of its
        // own.
        bool shared;
    };
    // In the last case two mirrored axes cancel out, so the shape is only turned and its winding
    // stays correct; it is still expected to have its own bake. Choosing the bake and turning the
    // winding are therefore separate decisions.
    const MirrorCase cases[] = {
        {"plain", {1, 1, 1}, true},
        {"mirrored x", {-1, 1, 1}, false},
        {"mirrored y, stretched", {1, -2, 1}, false},
        {"mirrored x and z", {-1, 1, -1}, false},
    };
    for (const MirrorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& holder = MakeGameObject("Wedge");
        holder.GetTransform().SetLocalScale(c.scale);
        MeshCollider& collider = AddTo<MeshCollider>(holder);
        collider.SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        ActivateObject(holder);
        ASSERT_NE(collider.GetShape(), nullptr);
        EXPECT_EQ(collider.UsesSharedMesh(), c.shared);
        // The three faces on the axis planes; each face's outside is away from the other corners.
        for (int axis = 0; axis < 3; ++axis)
        {
            SCOPED_TRACE(axis);
            // With one coordinate set to 0 the point lies on that axis face, and inside its
            // triangle, since 0.2 + 0.2 is less than 1.
            Vector3f onFace(0.2f, 0.2f, 0.2f);
            onFace[axis] = 0.0f;
            const Vector3f worldOnFace(onFace.x * c.scale.x, onFace.y * c.scale.y, onFace.z * c.scale.z);
            Vector3f inward(0, 0, 0);
            // A mirrored axis puts the wedge on the negative side, so inward changes sign with the
            // scale: for x scaled by -1 it is -1.
            inward[axis] = c.scale[axis] > 0.0f ? 1.0f : -1.0f;
            RaycastHit hit{};
            // The ray starts 5 units outside the face. If the face were wound the wrong way the
            // ray would go through it and stop at the slanted far face: unscaled, x there is 1 -
            // 0.2 - 0.2 = 0.6, giving 5.6 in place of 5.
            ASSERT_TRUE(m_ColliderManager->Raycast(Ray{worldOnFace - inward * 5.0f, inward}, 100.0f, hit,
                                                   kEveryLayer));
            EXPECT_NEAR(hit.m_Distance, 5.0f, 1e-3f);
            EXPECT_NEAR(Dot(hit.m_Normal, inward), -1.0f, 1e-3f);
        }
        // Each wedge sits at the origin, so the last one must leave the scene before the next case
        // or its faces would be hit too.
        holder.Deactivate(0);
    }
}
