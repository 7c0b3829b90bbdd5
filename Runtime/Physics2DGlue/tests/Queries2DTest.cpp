// The 2D queries: rays (start inside, infinite and finite distances, nearest hit per collider,
// depth bounds, triggers, zero directions), the point overlap, the 3D ray against the colliders'
// planes as the camera's picking uses it, and the module's picking calls.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include "Runtime/ObjectModel/Physics2DModuleInterface.h"
#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/PolygonCollider2D.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
// Serves both as a ray length without end and, with its negative, as depth bounds that leave no
// collider out.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// -1 has every bit set, so each layer's bit passes the mask.
constexpr int kAllLayers = -1;

class Queries2DTest : public Physics2DFixture
{
protected:
    // Size and trigger flag are set before activation, so the collider starts out with them. The z
    // of the position is the depth that the queries' bounds are compared with.
    BoxCollider2D& MakeBox(const char* name, const Vector3f& position, const Vector2f& size, bool trigger = false)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        auto& box = static_cast<BoxCollider2D&>(AddComponent(gameObject, BoxCollider2D::kClassID));
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        Activate(gameObject);
        return box;
    }
    // With the default depth bounds a collider at any z can be hit; tests that care about depth
    // pass their own pair.
    std::vector<RaycastHit2D> RayAll(const Vector2f& origin, const Vector2f& direction, float distance,
                                     float minDepth = -kInfinity, float maxDepth = kInfinity)
    {
        std::vector<RaycastHit2D> hits;
        Manager().RaycastAll(origin, direction, distance, kAllLayers, minDepth, maxDepth, hits);
        return hits;
    }
};
} // namespace

TEST_F(Queries2DTest, ARayStartingInsideABoxHitsItAtTheStartUnlessTheSettingsSayNo)
{
    BoxCollider2D& box = MakeBox("Around", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
    std::vector<RaycastHit2D> hits = RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, &box);
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(hits[0].centroid, Vector2f(0.0f, 0.0f));
    // There is no surface at a start inside the box, so the normal is the ray's direction turned
    // round: (1, 0) gives (-1, 0).
    EXPECT_EQ(hits[0].normal, Vector2f(-1.0f, 0.0f));

    // The box and the ray stay the same, so the empty result comes from the setting alone, which
    // takes effect for the next query without rebuilding anything.
    m_Settings->SetRaycastsStartInColliders(false);
    EXPECT_TRUE(RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f).empty());
}

TEST_F(Queries2DTest, FractionsAreDistancesForAnInfiniteRayAndPartsOfAFiniteOne)
{
    // Centred at x 11 and 2 wide, the box has its near face at x 10, the distance expected from
    // both rays.
    BoxCollider2D& box = MakeBox("Ahead", Vector3f(11.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
    RaycastHit2D hit;
    // The direction has length 3 on purpose: it is only a direction, so the hit is still 10 away
    // and not 10 / 3.
    ASSERT_EQ(Manager().Raycast(Vector2f(0.0f, 0.0f), Vector2f(3.0f, 0.0f), kInfinity, kAllLayers, -kInfinity,
                                kInfinity, &hit, 1),
              1);
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.fraction, 10.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 10.0f, 1e-4f);
    EXPECT_EQ(hit.normal, Vector2f(-1.0f, 0.0f));

    ASSERT_EQ(Manager().Raycast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, kAllLayers, -kInfinity,
                                kInfinity, &hit, 1),
              1);
    // For a finite ray the fraction is the share of its length, 10 / 20, while the distance stays
    // in world units.
    EXPECT_NEAR(hit.fraction, 0.5f, 1e-5f);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);
    // The box is in reach, but a capacity of 0 leaves no room for it, so the count is 0 and not
    // the number of colliders met.
    EXPECT_EQ(Manager().Raycast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, kAllLayers, -kInfinity,
                                kInfinity, &hit, 0),
              0);
    // This ray ends at x 5, well before the face at x 10.
    EXPECT_TRUE(RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 5.0f).empty());
}

TEST_F(Queries2DTest, TwoPiecesOfOnePolygonGiveOneHitTheNearer)
{
    GameObject& gameObject = MakeGameObject("L");
    auto& polygon = static_cast<PolygonCollider2D&>(AddComponent(gameObject, PolygonCollider2D::kClassID));
    // A foot from x 2 to 6 below y 0 and a leg from x 2 to 3 up to y 3. The inner corner at (3, 0)
    // makes the outline concave, and since the library's polygons are convex it takes at least two
    // of them.
    const Vector2f outline[6] = {{2, -1}, {6, -1}, {6, 0}, {3, 0}, {3, 3}, {2, 3}};
    Polygon2D::Path path(kMemPhysics2D);
    path.assign(outline, outline + 6);
    polygon.GetPolygon().SetPath(0, path);
    Activate(gameObject);
    // With a single fixture the test would pass without any merging of hits, so the split is
    // checked first.
    ASSERT_GE(polygon.GetFixtures().size(), 2u);
    // Along y = -0.5 the ray crosses the foot, which may be cut into several pieces.
    const std::vector<RaycastHit2D> hits = RayAll(Vector2f(0.0f, -0.5f), Vector2f(1.0f, 0.0f), 10.0f);
    ASSERT_EQ(hits.size(), 1u);
    // The hit that is kept is the one on the outer left edge at x 2, not an entry into a piece
    // further along the foot.
    EXPECT_NEAR(hits[0].point.x, 2.0f, 1e-4f);
}

TEST_F(Queries2DTest, DepthBoundsComeInEitherOrderAndIncludeTheirEnds)
{
    MakeBox("Near", Vector3f(5.0f, 0.0f, 2.0f), Vector2f(1.0f, 1.0f));
    MakeBox("Far", Vector3f(8.0f, 0.0f, 3.0f), Vector2f(1.0f, 1.0f));
    MakeBox("Deep", Vector3f(11.0f, 0.0f, 7.0f), Vector2f(1.0f, 1.0f));
    // The bounds 5 and 1 are given high first and still mean 1 to 5: the depths 2 and 3 are inside
    // and 7 is not. The swapped call after it has to agree.
    EXPECT_EQ(RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, 5.0f, 1.0f).size(), 2u);
    EXPECT_EQ(RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, 1.0f, 5.0f).size(), 2u);
    // Equal bounds leave a range of a single depth, which still takes in the box at exactly z 2
    // because both ends count.
    const std::vector<RaycastHit2D> exact = RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, 2.0f, 2.0f);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_STREQ(exact[0].collider->GetName(), "Near");
    // Hits come nearest first.
    const std::vector<RaycastHit2D> all = RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f);
    ASSERT_EQ(all.size(), 3u);
    // The boxes start at x 4.5, 7.5 and 10.5, so on a ray of length 20 the fractions are about
    // 0.225, 0.375 and 0.525.
    EXPECT_LT(all[0].fraction, all[1].fraction);
    EXPECT_LT(all[1].fraction, all[2].fraction);
}

TEST_F(Queries2DTest, TriggersAreHitOnlyWhenTheSettingsLetRaysHitThem)
{
    BoxCollider2D& zone = MakeBox("Zone", Vector3f(5.0f, 0.0f, 0.0f), Vector2f(1.0f, 1.0f), true);
    std::vector<Collider2D*> inside;
    EXPECT_EQ(RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f).size(), 1u);
    // The point overlap obeys the same trigger setting as the rays, so both queries are tried
    // before and after it is switched off.
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(5.0f, 0.0f), kAllLayers, -kInfinity, kInfinity, inside), 1);
    EXPECT_EQ(inside, std::vector<Collider2D*>{&zone});
    m_Settings->SetRaycastsHitTriggers(false);
    EXPECT_TRUE(RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f).empty());
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(5.0f, 0.0f), kAllLayers, -kInfinity, kInfinity, inside), 0);
}

TEST_F(Queries2DTest, AZeroDirectionGivesOnlyTheStartHitsWithoutANormal)
{
    MakeBox("Around", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
    MakeBox("Elsewhere", Vector3f(5.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
    // A zero direction cannot be scaled to the length of 10, so the query shrinks to its start
    // point: the box around the origin is found, the one from x 4 to 6 is not.
    const std::vector<RaycastHit2D> hits = RayAll(Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), 10.0f);
    ASSERT_EQ(hits.size(), 1u);
    // The normal of a start hit is the reversed direction, and here there is none to reverse, so
    // it stays zero.
    EXPECT_EQ(hits[0].normal, Vector2f(0.0f, 0.0f));
    EXPECT_STREQ(hits[0].collider->GetName(), "Around");
}

TEST_F(Queries2DTest, LayerMasksPickTheColliders)
{
    BoxCollider2D& box = MakeBox("Layered", Vector3f(5.0f, 0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    // The layer is changed after activation, and the query has to use the new one: bit 9 finds the
    // box and bit 8 does not.
    box.GetGameObject().SetLayer(9);
    std::vector<RaycastHit2D> hits;
    EXPECT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10.0f, 1 << 9, -kInfinity, kInfinity, hits), 1);
    EXPECT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10.0f, 1 << 8, -kInfinity, kInfinity, hits), 0);
}

TEST_F(Queries2DTest, ACameraRayReturnsTheNearerPlaneFirstAndAParallelRayNothing)
{
    BoxCollider2D& front = MakeBox("Front", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
    // Shifted by 0.5, this box covers x from -0.5 to 1.5, so the ray at x 0.2 and y 0.1 passes
    // through both boxes.
    BoxCollider2D& back = MakeBox("Back", Vector3f(0.5f, 0.0f, 5.0f), Vector2f(2.0f, 2.0f));
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(Manager().GetRayIntersectionAll(Vector3f(0.2f, 0.1f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f), kInfinity,
                                              kAllLayers, hits),
              2);
    EXPECT_EQ(hits[0].collider, &front);
    EXPECT_EQ(hits[1].collider, &back);
    // Each collider counts as a flat shape in the plane at its own z. From z -10 the planes at 0
    // and 5 are 10 and 15 away.
    EXPECT_NEAR(hits[0].distance, 10.0f, 1e-4f);
    EXPECT_NEAR(hits[1].distance, 15.0f, 1e-4f);
    // This ray lies in the front box's own plane and would cross its outline seen in 2D, but it
    // never passes through a plane, so there is no hit.
    EXPECT_EQ(Manager().GetRayIntersectionAll(Vector3f(-5.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), kInfinity,
                                              kAllLayers, hits),
              0);

    // The module's picking: the first hit and the game object it names.
    IPhysics2D& module = *GetPhysics2DModule();
    RaycastHit2D first;
    ASSERT_TRUE(module.RayIntersectFirst(Ray{Vector3f(0.2f, 0.1f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)}, kInfinity,
                                         kAllLayers, first));
    EXPECT_EQ(module.GetHitGameObject(first), front.GetGameObjectPtr());
    // A hit that names no collider is a valid question and answers null, which lets a caller pass
    // on the record of a ray that met nothing.
    EXPECT_EQ(module.GetHitGameObject(RaycastHit2D()), nullptr);
}

// The collider sits on the child while the Rigidbody2D is on the parent. The hit has to be
// credited to the object that owns the body, not to the one with the shape.
TEST_F(Queries2DTest, AHitOnABodysColliderNamesTheBodysGameObject)
{
    GameObject& parent = MakeGameObject("Body");
    AddComponent(parent, Rigidbody2D::kClassID);
    GameObject& child = MakeGameObject("Shape");
    Attach(child, parent);
    auto& box = static_cast<BoxCollider2D&>(AddComponent(child, BoxCollider2D::kClassID));
    Activate(child);
    Activate(parent);
    RaycastHit2D hit;
    // The hit is filled in by hand with a collider alone, so the answer cannot depend on a point,
    // a distance or a query having run.
    hit.collider = &box;
    EXPECT_EQ(Manager().GetHitGameObject(hit), &parent);
}

// A ray through many colliders, several pairs at the same distance (ties), and one collider the ray
// starts in: the nearest n hits a capped query returns are the first n of the whole list, ties in
// the same order, for a finite and an infinite ray.
TEST_F(Queries2DTest, ACappedRayGivesTheFirstHitsOfTheWholeListTiesIncluded)
{
    // Reaching from x -0.5 to 0.5, this box holds the ray's start and comes first in the list with
    // fraction 0.
    MakeBox("Around", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    for (int i = 0; i < 30; ++i)
    {
        // Every third box has a twin at the same x, above and below the ray: both are met at once.
        const float x = 3.0f + float(29 - i) * 1.5f;
        // The boxes are made from far to near: x is 46.5 for i = 0 and 3 for i = 29, so creation
        // order cannot pass for distance order. Half a unit high at y 0.2, a box reaches down to
        // -0.05 and just crosses the ray at y 0.
        MakeBox("Ahead", Vector3f(x, 0.2f, 0.0f), Vector2f(0.5f, 0.5f));
        if (i % 3 == 0)
            MakeBox("Twin", Vector3f(x, -0.2f, 0.0f), Vector2f(0.5f, 0.5f));
    }
    for (float distance : {100.0f, kInfinity})
    {
        const std::vector<RaycastHit2D> all = RayAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), distance);
        // One box at the start, 30 ahead and 10 twins, for i = 0, 3 and so on up to 27, make 41.
        // The finite length of 100 reaches past the furthest at 46.5, so both rays meet the same
        // set.
        ASSERT_EQ(all.size(), 41u);
        // The capacities run from a single hit over the exact total of 41 to 60, where the buffer
        // is larger than the list and the count has to stop at 41.
        for (int capacity : {1, 2, 5, 17, 41, 60})
        {
            std::vector<RaycastHit2D> capped(static_cast<size_t>(capacity));
            const int count = Manager().Raycast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), distance, kAllLayers,
                                                -kInfinity, kInfinity, capped.data(), capacity);
            ASSERT_EQ(count, std::min(capacity, 41)) << capacity;
            for (int i = 0; i < count; ++i)
            {
                // The collider is what tells twins apart: the ray meets both at the same distance,
                // so a swapped pair could go unnoticed in the fraction and the point.
                EXPECT_EQ(capped[size_t(i)].collider, all[size_t(i)].collider) << "hit " << i << " of " << capacity;
                EXPECT_EQ(capped[size_t(i)].fraction, all[size_t(i)].fraction) << "hit " << i << " of " << capacity;
                EXPECT_EQ(capped[size_t(i)].point, all[size_t(i)].point) << "hit " << i << " of " << capacity;
            }
        }
    }
}
