// Colliders: which body their fixtures sit on and in which frame, when they rebuild, the shapes
// each class makes from its geometry (one table), and the stored forms they read.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/CircleCollider2D.h"
#include "Runtime/Physics2DGlue/EdgeCollider2D.h"
#include "Runtime/Physics2DGlue/PolygonCollider2D.h"
#include "Runtime/Physics3DGlue/tests/OlderFormTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
// Checks colliders by looking at the Box2D fixtures they produce: the body that owns them, their
// vertices or radius, and whether an event rebuilt them. Most tests make an object, set up its
// components while it is inactive, activate it and then read the fixtures. The shape rows go
// through one parameterised test that does the same with a setup and a check function for each
// row. Other tests call the polygon acceptance function directly, or write an older stored form
// and load it as the current class.
constexpr float kHalfTurnTwice = 3.14159265f;

// The angle is in radians and turns counterclockwise.
Quaternionf TurnAboutZ(float angle)
{
    return AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), angle);
}

// The library vertices of a polygon fixture.
std::vector<b2Vec2> VerticesOf(const b2Fixture& fixture)
{
    // The cast is unchecked, so this is only for fixtures with a polygon shape, as boxes and
    // polygon colliders have. A circle or edge fixture must not be passed.
    const auto& polygon = static_cast<const b2PolygonShape&>(*fixture.GetShape());
    return std::vector<b2Vec2>(polygon.m_vertices, polygon.m_vertices + polygon.m_count);
}

// The centroid is in the frame of the body that owns the fixture, not in world space. It needs a
// polygon shape too.
b2Vec2 CentroidOf(const b2Fixture& fixture)
{
    return static_cast<const b2PolygonShape&>(*fixture.GetShape()).m_centroid;
}

// Looks for the point anywhere in the list, because Box2D may store the vertices in another order
// than they were given. The tolerance applies to each axis separately.
bool HasVertexNear(const std::vector<b2Vec2>& vertices, const b2Vec2& p, float tolerance = 1e-4f)
{
    for (const b2Vec2& v : vertices)
        if (std::fabs(v.x - p.x) <= tolerance && std::fabs(v.y - p.y) <= tolerance)
            return true;
    return false;
}

class Collider2DTest : public Physics2DFixture
{
protected:
    // Taking the id from T keeps the produced class and the cast in step.
    template <class T> T& AddCollider(GameObject& gameObject)
    {
        return static_cast<T&>(AddComponent(gameObject, T::kClassID));
    }
    // A collider of the class on a new object at the position, set up, then activated.
    template <class T> T& MakeCollider(const char* name, const Vector3f& position, const std::function<void(T&)>& setup = {})
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        T& collider = AddCollider<T>(gameObject);
        // The default argument is an empty function, and calling that would throw.
        if (setup)
            setup(collider);
        // Activation comes after the position and the setup, so the first fixtures are already
        // built from both.
        Activate(gameObject);
        return collider;
    }
};
} // namespace

// ---- placement

TEST_F(Collider2DTest, WithoutARigidbodyTheFixturesSitOnTheGroundBodyInWorldSpace)
{
    auto& box = MakeCollider<BoxCollider2D>("Ground box", Vector3f(3.0f, 4.0f, 1.0f));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // The ground body takes colliders that have no Rigidbody2D above them. Its fixtures hold world
    // coordinates, so a unit box at (3, 4) has corners at 2.5 and 3.5 in x and at 3.5 and 4.5 in
    // y.
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), GetGroundBody());
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    const std::vector<b2Vec2> vertices = VerticesOf(*box.GetFixtures()[0]);
    EXPECT_TRUE(HasVertexNear(vertices, b2Vec2(2.5f, 3.5f)));
    EXPECT_TRUE(HasVertexNear(vertices, b2Vec2(3.5f, 4.5f)));
    EXPECT_EQ(box.GetReferenceScale(), Vector3f(1.0f, 1.0f, 1.0f));
    // Defaults without any material: friction 0.4, no bounce; density 1.
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetDensity(), 1.0f);
}

TEST_F(Collider2DTest, AChildOfATurnedBodyIsMappedIntoTheBodysFrame)
{
    GameObject& parent = MakeGameObject("Turned body");
    parent.GetTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // Half of the constant is a quarter turn.
    parent.GetTransform().SetRotation(TurnAboutZ(kHalfTurnTwice * 0.5f));
    auto& body = static_cast<Rigidbody2D&>(AddComponent(parent, Rigidbody2D::kClassID));
    GameObject& child = MakeGameObject("Child box");
    Attach(child, parent);
    child.GetTransform().SetPosition(Vector3f(6.0f, 0.0f, 0.0f));
    auto& box = AddCollider<BoxCollider2D>(child);
    Activate(child);
    Activate(parent);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), body.GetBody());
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
    // The child is 1 unit along world x from the body. Undoing the body's quarter turn maps (1, 0)
    // to (0, -1), which is where the centroid must be.
    const b2Vec2 centre = CentroidOf(*box.GetFixtures()[0]);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, -1.0f, 1e-5f);
}

TEST_F(Collider2DTest, MovingOrTurningTheSharedObjectRebuildsNothingButScalingDoes)
{
    GameObject& gameObject = MakeGameObject("Shared");
    AddComponent(gameObject, Rigidbody2D::kClassID);
    auto& box = AddCollider<BoxCollider2D>(gameObject);
    Activate(gameObject);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // A mark the library keeps on the fixture; a rebuilt fixture starts from the material again.
    box.GetFixtures()[0]->SetFriction(0.123f);
    // The body sits on the same object, so it moves and turns together with the collider. The
    // box's place in the body's frame stays the same and the marked fixture survives.
    gameObject.GetTransform().SetPosition(Vector3f(2.0f, 3.0f, 0.0f));
    gameObject.GetTransform().SetRotation(TurnAboutZ(0.7f));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.123f);

    // Scale is built into the vertices, so this has to rebuild. The friction returns to 0.4, and
    // the corner moves from (0.5, 0.5) to (1, 1).
    gameObject.GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_TRUE(HasVertexNear(VerticesOf(*box.GetFixtures()[0]), b2Vec2(1.0f, 1.0f)));
    EXPECT_EQ(box.GetReferenceScale(), Vector3f(2.0f, 2.0f, 1.0f));
}

TEST_F(Collider2DTest, ABodyGoingAwayMovesAChildsFixturesUpOrToTheGround)
{
    GameObject& top = MakeGameObject("Top");
    auto& topBody = static_cast<Rigidbody2D&>(AddComponent(top, Rigidbody2D::kClassID));
    GameObject& middle = MakeGameObject("Middle");
    Attach(middle, top);
    auto& middleBody = static_cast<Rigidbody2D&>(AddComponent(middle, Rigidbody2D::kClassID));
    GameObject& child = MakeGameObject("Child");
    Attach(child, middle);
    auto& circle = AddCollider<CircleCollider2D>(child);
    Activate(child);
    Activate(middle);
    Activate(top);
    // With two bodies above the circle, the nearest one owns it.
    ASSERT_EQ(circle.GetAttachedRigidbody(), &middleBody);
    std::vector<Collider2D*> attached;
    EXPECT_EQ(middleBody.GetAttachedColliders(attached), 1);
    EXPECT_EQ(attached, std::vector<Collider2D*>{&circle});

    // Each body that goes away hands the circle on to the next one above, and the ground takes it
    // when none is left.
    middleBody.Deactivate(0);
    EXPECT_EQ(circle.GetAttachedRigidbody(), &topBody);
    topBody.Deactivate(0);
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    EXPECT_EQ(circle.GetFixtures()[0]->GetBody(), GetGroundBody());
    EXPECT_EQ(circle.GetAttachedRigidbody(), nullptr);
}

TEST_F(Collider2DTest, DisablingDropsTheFixturesAndEnablingBuildsThemOnTheCurrentBody)
{
    GameObject& gameObject = MakeGameObject("Toggled");
    auto& box = AddCollider<BoxCollider2D>(gameObject);
    Activate(gameObject);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    box.SetEnabled(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    // The ground's own list must be empty too, which shows that the fixture was destroyed and not
    // merely forgotten by the collider.
    EXPECT_EQ(GetGroundBody()->GetFixtureList(), nullptr);
    // A body added while the collider is off: the collider lands on it when it comes back.
    auto& body = static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
    ASSERT_NE(body.GetBody(), nullptr);
    // Enabling looks for the body afresh, so the box does not return to the ground where it was
    // before.
    box.SetEnabled(true);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
}

TEST_F(Collider2DTest, ATriggerMakesSensorsThatTakeNoPartInTheMass)
{
    GameObject& gameObject = MakeGameObject("Trigger body");
    auto& body = static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
    auto& box = AddCollider<BoxCollider2D>(gameObject);
    box.SetSize(Vector2f(2.0f, 2.0f));
    box.SetOffset(Vector2f(3.0f, 0.0f));
    box.SetIsTrigger(true);
    Activate(gameObject);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_TRUE(box.GetFixtures()[0]->IsSensor());
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 1.0f);
    // The box lies 3 units to the side. Had it counted towards the mass, the centre would have
    // moved away from the origin.
    EXPECT_EQ(body.GetBody()->GetLocalCenter(), b2Vec2(0.0f, 0.0f));
}

// ---- shapes, one table

namespace
{
// One row of the table. The class id must match the type that the setup casts to.
struct ShapeCase
{
    // This also becomes the name of the test, so it has to be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    int classID;
    // Sets the collider up on its (inactive) object; the test activates it afterwards.
    std::function<void(Collider2D&, GameObject&)> setup;
    std::function<void(const Collider2D&)> check;
};

// Gives a braced list of points a type, so that several paths can be written inline in one call.
std::vector<Vector2f> Path(std::initializer_list<Vector2f> points)
{
    return std::vector<Vector2f>(points);
}

// Replaces all paths of the collider, including the one it starts with. The count is set first so
// that every index passed to SetPath has its place.
void SetPaths(PolygonCollider2D& polygon, const std::vector<std::vector<Vector2f>>& paths)
{
    Polygon2D& p = polygon.GetPolygon();
    p.SetPathCount(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        Polygon2D::Path path(kMemPhysics2D);
        path.assign(paths[i].data(), paths[i].data() + paths[i].size());
        p.SetPath(int(i), path);
    }
}

// Points run counterclockwise from (radius, 0), and the first is not repeated at the end. Nine
// points stand 40 degrees apart.
std::vector<Vector2f> Circle(int points, float radius)
{
    std::vector<Vector2f> out;
    for (int i = 0; i < points; ++i)
    {
        const float a = 2.0f * kHalfTurnTwice * float(i) / float(points);
        out.push_back(Vector2f(radius * std::cos(a), radius * std::sin(a)));
    }
    return out;
}

void ExpectNoFixtures(const Collider2D& collider)
{
    EXPECT_TRUE(collider.GetFixtures().empty());
}

// The setup of a collider of class T.
template <class T> std::function<void(Collider2D&, GameObject&)> As(std::function<void(T&, GameObject&)> setup)
{
    // The setup is captured by value, because the function passed in is gone once the table has
    // been built. The cast is unchecked and relies on the row naming T's class id.
    return [setup](Collider2D& c, GameObject& g) { setup(static_cast<T&>(c), g); };
}

// The table is filled before main runs, so its rows hold only functions. Engine objects are made
// when a row's test calls them.
const ShapeCase kShapeCases[] = {
    {"BoxOfZeroWidthIsRepairedAndStillRefused",
     BoxCollider2D::kClassID, As<BoxCollider2D>([](BoxCollider2D& box, GameObject&) {
             box.SetSize(Vector2f(0.0f, 5.0f));
             box.CheckConsistency();
             // The repair raises the zero width to 0.0001. That still leaves the two long sides
             // almost on top of each other, so no fixture is built.
             EXPECT_EQ(box.GetSize(), Vector2f(0.0001f, 5.0f));
         }),
     &ExpectNoFixtures},
    {"BoxScaledAndTurnedGivesItsWorldCorners",
     BoxCollider2D::kClassID, As<BoxCollider2D>([](BoxCollider2D&, GameObject& o) {
             o.GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
             o.GetTransform().SetRotation(TurnAboutZ(kHalfTurnTwice / 6.0f));
         }),
     [](const Collider2D& c) {
         ASSERT_EQ(c.GetFixtures().size(), 1u);
         EXPECT_EQ(c.GetFixtures()[0]->GetBody(), GetGroundBody());
         const std::vector<b2Vec2> v = VerticesOf(*c.GetFixtures()[0]);
         const float cs = std::cos(kHalfTurnTwice / 6.0f), sn = std::sin(kHalfTurnTwice / 6.0f);
         // The scale makes the half extents 1 and 0.5, and the turn is 30 degrees. The corner (1,
         // 0.5) goes to (0.866 - 0.25, 0.5 + 0.433), about (0.616, 0.933).
         for (const Vector2f local : {Vector2f(-1.0f, -0.5f), Vector2f(1.0f, -0.5f), Vector2f(1.0f, 0.5f), Vector2f(-1.0f, 0.5f)})
             EXPECT_TRUE(HasVertexNear(v, b2Vec2(cs * local.x - sn * local.y, sn * local.x + cs * local.y)))
                 << local.x << ", " << local.y;
     }},
    {"CircleTakesTheLargerMirroredScale",
     CircleCollider2D::kClassID, As<CircleCollider2D>([](CircleCollider2D&, GameObject& o) { o.GetTransform().SetLocalScale(Vector3f(-3.0f, 1.0f, 1.0f)); }),
     [](const Collider2D& c) {
         ASSERT_EQ(c.GetFixtures().size(), 1u);
         // The sign of the scale is dropped and the larger axis wins: the default radius 0.5 times
         // 3 gives 1.5.
         EXPECT_FLOAT_EQ(c.GetFixtures()[0]->GetShape()->m_radius, 1.5f);
     }},
    {"CircleOfZeroScaleKeepsTheSmallestRadius",
     CircleCollider2D::kClassID, As<CircleCollider2D>([](CircleCollider2D&, GameObject& o) { o.GetTransform().SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f)); }),
     [](const Collider2D& c) {
         ASSERT_EQ(c.GetFixtures().size(), 1u);
         // Unlike a box without width, a circle scaled to nothing keeps its fixture, with the
         // radius held at a lower limit.
         EXPECT_FLOAT_EQ(c.GetFixtures()[0]->GetShape()->m_radius, 0.0001f);
     }},
    {"EdgeWeldsARepeatedPointIntoOneSegment",
     EdgeCollider2D::kClassID, As<EdgeCollider2D>([](EdgeCollider2D& edge, GameObject&) {
             const Vector2f points[3] = {Vector2f(0, 0), Vector2f(0, 0), Vector2f(1, 0)};
             EXPECT_TRUE(edge.SetPoints(points, 3));
         }),
     [](const Collider2D& c) {
         // The first two points coincide, so only the segment from (0, 0) to (1, 0) is left.
         ASSERT_EQ(c.GetFixtures().size(), 1u);
         const auto& edge = static_cast<const b2EdgeShape&>(*c.GetFixtures()[0]->GetShape());
         EXPECT_EQ(edge.m_vertex1, b2Vec2(0.0f, 0.0f));
         EXPECT_EQ(edge.m_vertex2, b2Vec2(1.0f, 0.0f));
         // A two-sided edge collides from either side, whatever the order of its points.
         EXPECT_FALSE(edge.m_oneSided);
     }},
    {"EdgeTooShortHasNoFixtures",
     EdgeCollider2D::kClassID, As<EdgeCollider2D>([](EdgeCollider2D& edge, GameObject&) {
             // SetPoints accepts these because it is given two points. Their distance of 0.001
             // matters only later, when the fixtures are built and none results.
             const Vector2f points[2] = {Vector2f(0, 0), Vector2f(0.001f, 0)};
             EXPECT_TRUE(edge.SetPoints(points, 2));
             // A single point is refused, and the two points set before must remain.
             EXPECT_FALSE(edge.SetPoints(points, 1));
             EXPECT_EQ(edge.GetPoints().size(), 2u);
         }),
     &ExpectNoFixtures},
    {"PentagonIsOnePiece",
     PolygonCollider2D::kClassID, As<PolygonCollider2D>([](PolygonCollider2D&, GameObject&) {}),
     [](const Collider2D& c) {
         // Nothing is set up here, so this is the path a new collider starts with. It is convex
         // and has five points, few enough for one Box2D polygon.
         ASSERT_EQ(c.GetFixtures().size(), 1u);
         EXPECT_EQ(VerticesOf(*c.GetFixtures()[0]).size(), 5u);
     }},
    {"LShapeIsTwoOrMorePieces",
     PolygonCollider2D::kClassID, As<PolygonCollider2D>([](PolygonCollider2D& p, GameObject&) {
             // The corner at (1, 1) turns inwards, and a Box2D polygon must be convex, so one
             // piece cannot cover the shape. The check leaves open how it is cut.
             SetPaths(p, {Path({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})});
         }),
     [](const Collider2D& c) { EXPECT_GE(c.GetFixtures().size(), 2u); }},
    {"RingLeavesItsHoleEmpty",
     PolygonCollider2D::kClassID, As<PolygonCollider2D>([](PolygonCollider2D& p, GameObject&) {
             SetPaths(p, {Path({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}), Path({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})});
         }),
     [](const Collider2D& c) {
         EXPECT_GE(c.GetFixtures().size(), 2u);
         // The second path lies inside the first and cuts a hole from -1 to 1. The origin is in
         // the hole, while (1.5, 0) is in the wall between 1 and 2.
         EXPECT_FALSE(c.OverlapPoint(Vector2f(0.0f, 0.0f)));
         EXPECT_TRUE(c.OverlapPoint(Vector2f(1.5f, 0.0f)));
     }},
    {"NinePointCircleIsCutIntoPiecesOfAtMostEight",
     PolygonCollider2D::kClassID, As<PolygonCollider2D>([](PolygonCollider2D& p, GameObject&) { SetPaths(p, {Circle(9, 1.0f)}); }),
     [](const Collider2D& c) {
         // The shape is convex, but a Box2D polygon holds at most eight vertices, so nine points
         // need a second piece.
         EXPECT_GE(c.GetFixtures().size(), 2u);
         for (const b2Fixture* f : c.GetFixtures())
             EXPECT_LE(VerticesOf(*f).size(), 8u);
     }},
    {"CollinearPathHasNoPieces",
     PolygonCollider2D::kClassID, As<PolygonCollider2D>([](PolygonCollider2D& p, GameObject&) {
             // Four points are enough in number, but on one line they enclose no area.
             SetPaths(p, {Path({{0, 0}, {1, 0}, {2, 0}, {3, 0}})});
         }),
     &ExpectNoFixtures},
    {"AFirstPathOfTwoPointsDecidesForAll",
     PolygonCollider2D::kClassID, As<PolygonCollider2D>([](PolygonCollider2D& p, GameObject&) {
             // The second path alone would be a good triangle. The short first path still leaves
             // the whole collider without fixtures.
             SetPaths(p, {Path({{0, 0}, {1, 0}}), Path({{0, 0}, {1, 0}, {0, 1}})});
         }),
     &ExpectNoFixtures},
    {"APointAtAMillionIsKept",
     PolygonCollider2D::kClassID, As<PolygonCollider2D>([](PolygonCollider2D& p, GameObject&) {
             // The limit itself is allowed. A float holds both 1000000 and 1000001 exactly, so
             // this row and the next test the two sides of the limit without rounding.
             SetPaths(p, {Path({{0, 0}, {1000000, 0}, {0, 1}})});
         }),
     [](const Collider2D& c) { EXPECT_EQ(c.GetFixtures().size(), 1u); }},
    {"APointPastAMillionDropsItsPath",
     PolygonCollider2D::kClassID, As<PolygonCollider2D>([](PolygonCollider2D& p, GameObject&) {
             SetPaths(p, {Path({{0, 0}, {1000001, 0}, {0, 1}})});
         }),
     &ExpectNoFixtures},
    {"ATinyTriangleIsWeldedAway",
     PolygonCollider2D::kClassID, As<PolygonCollider2D>([](PolygonCollider2D& p, GameObject&) {
             // The sides are about 0.01 long, so near that the corners merge and no triangle
             // remains.
             SetPaths(p, {Path({{0, 0}, {0.01f, 0}, {0.005f, 0.0086f}})});
         }),
     &ExpectNoFixtures},
};
} // namespace

// Adds the row as a parameter to the fixture class, so the table's test can use the same helpers
// as the others.
class Collider2DShapeTest : public Collider2DTest, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P(Collider2DShapeTest, BuildsTheExpectedFixtures)
{
    const ShapeCase& shape = GetParam();
    GameObject& gameObject = MakeGameObject(shape.name);
    auto& collider = static_cast<Collider2D&>(AddComponent(gameObject, shape.classID));
    // Runs before activation, so the first build sees the row's geometry and scale. Expectations
    // inside a setup check the collider's stored values and not its fixtures.
    shape.setup(collider, gameObject);
    Activate(gameObject);
    shape.check(collider);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Collider2DShapeTest, ::testing::ValuesIn(kShapeCases),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// ---- the acceptance test and stored forms

TEST(IsValidPolygon2DTest, RefusesTooFewTooManyWeldedAndFlatPointSets)
{
    const Vector2f square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(IsValidPolygon2D(square, 4));
    EXPECT_FALSE(IsValidPolygon2D(square, 2));
    // Nine points are one more than a Box2D polygon may have, so the count alone must refuse them.
    Vector2f nine[9];
    for (int i = 0; i < 9; ++i)
        nine[i] = Vector2f(std::cos(float(i)), std::sin(float(i)));
    EXPECT_FALSE(IsValidPolygon2D(nine, 9));
    // This is a real triangle with sides of 0.04, 0.04 and about 0.057. Its points are close
    // enough to be merged, which leaves fewer than three.
    const Vector2f welded[3] = {{0, 0}, {0.04f, 0}, {0.0f, 0.04f}};
    EXPECT_FALSE(IsValidPolygon2D(welded, 3));
    const Vector2f flat[3] = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_FALSE(IsValidPolygon2D(flat, 3));
    // Every ordered comparison with NaN is false, so a check for points that are too near or too
    // flat could let it through. This case holds the function to refusing it.
    const Vector2f nan[3] = {{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0, 1}};
    EXPECT_FALSE(IsValidPolygon2D(nan, 3));
}

namespace
{
// Version 1 of the box: its offset under "m_Center".
class BoxCollider2DVersion1 : public OlderStoredObject<BoxCollider2DVersion1>
{
public:
    // The record is stored under the current class name, so loading it makes a BoxCollider2D that
    // reads the older fields.
    static constexpr const char* kStoredClassName = "BoxCollider2D";
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The flag before this takes a single byte, so the stream is aligned before the floats
        // that follow.
        transfer.Align();
        transfer.Transfer(size, "m_Size");
        // Only the field name differs from what the current class calls its offset, and the loader
        // has to match it.
        transfer.Transfer(center, "m_Center");
    }
    PPtr<GameObject> gameObject;
    bool enabled = true;
    Vector2f size{2.0f, 3.0f};
    Vector2f center{1.0f, 2.0f};
};

// The polygon's paths under their former name.
class PolygonCollider2DWithPoly : public OlderStoredObject<PolygonCollider2DWithPoly>
{
public:
    // As with the older box, the current class name makes the loader produce a PolygonCollider2D.
    static constexpr const char* kStoredClassName = "PolygonCollider2D";
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(poly, "m_Poly");
    }
    PPtr<GameObject> gameObject;
    bool enabled = true;
    Polygon2D poly;
};
} // namespace

TEST_F(Collider2DTest, AVersion1BoxReadsItsCentreAsTheOffsetUnlessItIsNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vector2f centre : {Vector2f(1.0f, 2.0f), Vector2f(nan, 2.0f)})
    {
        // A fresh older object for each centre, so the two loads share nothing.
        BoxCollider2DVersion1 older;
        older.center = centre;
        LoadedFile loaded(OlderFormFile(older, BoxCollider2D::kClassID));
        ASSERT_TRUE(loaded.Ok());
        // The checked cast also proves that the loaded object is of the current class.
        auto* box = dynamic_cast<BoxCollider2D*>(loaded.At(1));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetSize(), Vector2f(2.0f, 3.0f));
        // One NaN coordinate discards the whole centre: (NaN, 2) must load as (0, 0) and not as
        // (0, 2). The expected value is picked by hand because NaN does not equal itself.
        EXPECT_EQ(box->GetOffset(), std::isnan(centre.x) ? Vector2f(0.0f, 0.0f) : centre);
    }
}

TEST_F(Collider2DTest, PathsStoredAsPolyLoadIntoThePoints)
{
    PolygonCollider2DWithPoly older;
    Polygon2D::Path triangle(kMemPhysics2D);
    const Vector2f points[3] = {Vector2f(0, 0), Vector2f(3, 0), Vector2f(0, 3)};
    triangle.assign(points, points + 3);
    // No path count is set first, so this relies on a new Polygon2D already having a path 0.
    older.poly.SetPath(0, triangle);
    LoadedFile loaded(OlderFormFile(older, PolygonCollider2D::kClassID));
    ASSERT_TRUE(loaded.Ok());
    auto* polygon = dynamic_cast<PolygonCollider2D*>(loaded.At(1));
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(polygon->GetPolygon().GetPathCount(), 1u);
    // Three points instead of the five a new collider starts with show that the stored path
    // replaced the default.
    ASSERT_EQ(polygon->GetPolygon().GetPath(0).size(), 3u);
    EXPECT_EQ(polygon->GetPolygon().GetPath(0)[1], Vector2f(3.0f, 0.0f));
}

TEST_F(Collider2DTest, ABodyDestroyedUnderItsCollidersLeavesNoneHoldingAFreedFixture)
{
    GameObject& gameObject = MakeGameObject("Doomed body");
    auto& body = static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
    auto& box = AddCollider<BoxCollider2D>(gameObject);
    Activate(gameObject);
    ASSERT_EQ(box.GetAttachedRigidbody(), &body);
    // Box2D frees the fixtures of a body together with the body, so the collider has to let go of
    // its pointers at this moment.
    body.PrepareForDestroy();
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_EQ(box.GetBody(), nullptr);
    // The point is the centre of the box, so a collider still holding its old fixture would read
    // freed memory here or answer true.
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.0f, 0.0f)));
}

TEST_F(Collider2DTest, ABodyAddedFromCodeTakesTheCollidersOfItsObjectAndItsChildren)
{
    GameObject& parent = MakeGameObject("Later body");
    auto& own = AddCollider<BoxCollider2D>(parent);
    GameObject& child = MakeGameObject("Child");
    Attach(child, parent);
    auto& childBox = AddCollider<BoxCollider2D>(child);
    Activate(child);
    Activate(parent);
    // Both boxes must begin on the ground, or the later checks would not show that they moved.
    ASSERT_EQ(own.GetBody(), GetGroundBody());
    ASSERT_EQ(childBox.GetBody(), GetGroundBody());
    auto& body = static_cast<Rigidbody2D&>(AddComponent(parent, Rigidbody2D::kClassID));
    // The mode scripts' AddComponent uses: added from code.
    body.AfterLoad(4);
    EXPECT_EQ(own.GetAttachedRigidbody(), &body);
    EXPECT_EQ(childBox.GetAttachedRigidbody(), &body);
    std::vector<Collider2D*> attached;
    EXPECT_EQ(body.GetAttachedColliders(attached), 2);
    // The attached colliders are expected in rising order of instance id, whichever of the two was
    // found first.
    EXPECT_EQ(attached[0]->GetInstanceID() < attached[1]->GetInstanceID(), true);
    // An empty ground list shows that the fixtures moved to the new body and left no duplicates
    // behind.
    EXPECT_EQ(GetGroundBody()->GetFixtureList(), nullptr);
}
