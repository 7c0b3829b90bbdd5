// Off-mesh connections: which sides link, the endpoint limits, surviving tile swaps, the change
// stamp, stale references, and the refusals (an empty mesh, area 32).

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Area 32 is passed on purpose by one test; its flags become 0 because shifting a 32-bit value by
// 32 is undefined. The default area 2 gives flags 1 << 2 = 4.
OffMeshConnectionParams Connection(std::array<float, 3> start, std::array<float, 3> end, uint8_t flags = 0,
                                   uint8_t area = 2)
{
    OffMeshConnectionParams params;
    for (int k = 0; k < 3; ++k)
    {
        params.startPos[k] = start[size_t(k)];
        params.endPos[k] = end[size_t(k)];
    }
    params.flags = flags;
    params.area = area;
    params.polyFlags = area < 32 ? 1u << area : 0u;
    params.radius = 0.5f;
    params.userId = 77;
    return params;
}

// Two tiles side by side, each a single polygon at height 1: m_A covers x from 0 to 10 and m_B
// from 10 to 20. Each tile's reference doubles as the reference of its only polygon.
class NavMeshConnectionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_A = m_Fixture.add(NavGridTile(0, 0, 10.0f, 1, false, 1.0f));
        m_B = m_Fixture.add(NavGridTile(1, 0, 10.0f, 1, false, 1.0f));
        ASSERT_NE(m_A, 0u);
        ASSERT_NE(m_B, 0u);
    }
    dtNavMesh& mesh() { return m_Fixture.mesh(); }

    // Declared before the mesh, so it is destroyed after the mesh has released its memory.
    NavCountingAllocator m_Allocator;
    NavMeshTestMesh m_Fixture;
    NavPolyRef m_A = 0;
    NavPolyRef m_B = 0;
};

TEST_F(NavMeshConnectionsTest, OneWayIsLinkedFromItsStartOnly)
{
    // The tiles' own border links come first in each list; count the connection's.
    const size_t ownA = NavLinksOf(mesh(), m_A).size();
    const size_t ownB = NavLinksOf(mesh(), m_B).size();
    // The ends are given slightly off the surface, at 1.2 and 0.9, to show that they are mapped
    // onto it.
    const NavPolyRef con = mesh().addOffMeshConnection(Connection({2, 1.2f, 2}, {15, 0.9f, 5}));
    ASSERT_NE(con, 0u);
    EXPECT_EQ(NavDecodePolyIdType(con), 1u);
    EXPECT_EQ(NavLinksOf(mesh(), m_A).size(), ownA + 1);
    // New links go to the front of a polygon's list, so the connection is found at index 0, ahead
    // of the border link.
    EXPECT_EQ(NavLinksOf(mesh(), m_A)[0]->ref, con);
    EXPECT_EQ(NavLinksOf(mesh(), m_B).size(), ownB);
    const std::vector<const NavLink*> own = NavLinksOf(mesh(), con);
    // One-way limits only the links that lead into the connection. The connection itself links to
    // the polygons at both ends.
    ASSERT_EQ(own.size(), 2u);
    const OffMeshConnection* record = mesh().getOffMeshConnectionByRef(con);
    ASSERT_NE(record, nullptr);
    // The height comes from the polygon, 1.0, and not from the 1.2 that was passed in.
    EXPECT_EQ(record->endPoints[0].mapped[1], 1.0f);
    EXPECT_EQ(record->endPoints[1].mapped[0], 15.0f);
    EXPECT_TRUE(record->endPoints[0].connected && record->endPoints[1].connected);

    float start[3], end[3];
    ASSERT_EQ(mesh().getOffMeshConnectionPolyEndPoints(m_A, con, start, end), kNavSuccess);
    EXPECT_EQ(start[0], 2.0f);
    EXPECT_EQ(end[0], 15.0f);
    // The ends are ordered as seen from the polygon that is asked about: from m_B the start is the
    // end at x = 15, even though the connection is one-way.
    ASSERT_EQ(mesh().getOffMeshConnectionPolyEndPoints(m_B, con, start, end), kNavSuccess);
    EXPECT_EQ(start[0], 15.0f);
    // m_A is a valid reference but not a connection, so the call is refused.
    EXPECT_EQ(mesh().getOffMeshConnectionPolyEndPoints(m_B, m_A, start, end), kNavFailure | kNavInvalidParam);
    uint32_t user = 0;
    EXPECT_EQ(mesh().getOffMeshConnectionUserId(con, &user), kNavSuccess);
    EXPECT_EQ(user, 77u);
    EXPECT_EQ(mesh().getPolyArea(con), 2);
    EXPECT_EQ(mesh().getPolyFlags(con), 4u);

    const NavPolyRef both = mesh().addOffMeshConnection(Connection({3, 1, 3}, {16, 1, 6}, kNavOffMeshBidirectional));
    EXPECT_EQ(NavLinksOf(mesh(), m_B).size(), ownB + 1);
    EXPECT_EQ(NavLinksOf(mesh(), m_B)[0]->ref, both);
    // The link from m_B carries edge 1, the index of the end that lies on it.
    EXPECT_EQ(NavLinksOf(mesh(), m_B)[0]->edge, 1);
}

TEST_F(NavMeshConnectionsTest, EndTwoRadiiAwayStaysUnconnected)
{
    NavMeshTestMesh other;
    NavMeshTileWriter writer(0, 0, 10.0f);
    // A triangle whose bounds hold the end, its hypotenuse x + z = 10 one unit (two radii) away.
    writer.addPolygon({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}});
    ASSERT_NE(other.add(writer.write()), 0u);
    // Moving d along both axes from (5, 5), a point on the hypotenuse, moves sqrt(d * d + d * d) =
    // 1 away from it.
    const float d = 1.0f / std::sqrt(2.0f);
    const NavPolyRef con = other.mesh().addOffMeshConnection(Connection({1, 0, 1}, {5 + d, 0, 5 + d}));
    // An end that finds no polygon does not stop the connection from being added; it only stays
    // without a link.
    ASSERT_NE(con, 0u);
    const OffMeshConnection* record = other.mesh().getOffMeshConnectionByRef(con);
    EXPECT_TRUE(record->endPoints[0].connected);
    EXPECT_FALSE(record->endPoints[1].connected);
    EXPECT_EQ(NavLinksOf(other.mesh(), con).size(), 1u);
    // The box query does see the triangle there.
    const float extents[3] = {0.5f, 0.4f, 0.5f};
    // The box reaches down to about (5.21, 5.21), where x + z is 10.41, so it misses the triangle
    // itself and overlaps only its bounds. The end therefore stays unconnected because of its
    // distance, not because the lookup found nothing.
    const float at[3] = {5 + d, 0, 5 + d};
    EXPECT_NE(other.mesh().findNearestPoly(at, extents, nullptr), 0u);
}

TEST_F(NavMeshConnectionsTest, ReAddingTheTileUnderAnEndReconnectsTheSameReference)
{
    const NavPolyRef con = mesh().addOffMeshConnection(Connection({2, 1, 2}, {15, 1, 5}, kNavOffMeshBidirectional));
    ASSERT_EQ(NavLinksOf(mesh(), con).size(), 2u);
    const int32_t stamp = mesh().getChangeStamp();
    // Removing the tile drops the link at that end only. The connection keeps its slot and its
    // reference, ready for a tile to come back.
    ASSERT_EQ(mesh().removeTile(m_B, nullptr, nullptr), kNavSuccess);
    EXPECT_EQ(NavLinksOf(mesh(), con).size(), 1u);
    EXPECT_FALSE(mesh().getOffMeshConnectionByRef(con)->endPoints[1].connected);
    const NavPolyRef b = m_Fixture.add(NavGridTile(1, 0, 10.0f, 1, false, 1.0f));
    ASSERT_NE(b, 0u);
    EXPECT_TRUE(mesh().isValidPolyRef(con));
    const std::vector<const NavLink*> links = NavLinksOf(mesh(), con);
    ASSERT_EQ(links.size(), 2u);
    // The restored link is put at the front, so the end that was reconnected now comes first.
    EXPECT_EQ(links[0]->ref, b);
    EXPECT_EQ(NavLinksOf(mesh(), b)[0]->ref, con);
    // Tile swaps are not connection changes.
    EXPECT_EQ(mesh().getChangeStamp(), stamp);
}

// The local stamp is raised along with each successful change, so a change that moved the mesh's
// stamp twice or not at all would show up at once.
TEST_F(NavMeshConnectionsTest, ChangesMoveTheStampAndReusedSlotsRejectOldReferences)
{
    int32_t stamp = mesh().getChangeStamp();
    EXPECT_EQ(stamp, 1);
    const NavPolyRef con = mesh().addOffMeshConnection(Connection({2, 1, 2}, {15, 1, 5}));
    EXPECT_EQ(mesh().getChangeStamp(), ++stamp);
    EXPECT_EQ(mesh().setOffMeshConnectionCostModifier(con, -0.5f), kNavSuccess);
    // A negative modifier is stored as -1, whatever its size.
    EXPECT_EQ(mesh().getOffMeshConnectionByRef(con)->costModifier, -1.0f);
    EXPECT_EQ(mesh().getChangeStamp(), ++stamp);
    EXPECT_EQ(mesh().setOffMeshConnectionCostModifier(con, 3.0f), kNavSuccess);
    EXPECT_EQ(mesh().getChangeStamp(), ++stamp);
    EXPECT_EQ(mesh().setOffMeshConnectionFlags(con, 0), kNavSuccess);
    EXPECT_EQ(mesh().getChangeStamp(), ++stamp);
    EXPECT_EQ(mesh().getPolyFlags(con), 0u);

    dtQueryFilter filter;
    filter.setAreaCost(2, 5.0f);
    // A modifier of zero or more replaces the area's cost: the result is 3, not 5 and not 15. The
    // plain polygon m_A still pays its area's cost of 1.
    EXPECT_EQ(dtNavMeshQuery::getCost(&mesh(), &filter, con), 3.0f);
    EXPECT_EQ(dtNavMeshQuery::getCost(&mesh(), &filter, m_A), 1.0f);

    const size_t ownA = NavLinksOf(mesh(), m_A).size();
    EXPECT_EQ(mesh().removeOffMeshConnection(con), kNavSuccess);
    EXPECT_EQ(mesh().getChangeStamp(), ++stamp);
    EXPECT_EQ(NavLinksOf(mesh(), m_A).size(), ownA - 1);
    const NavPolyRef reused = mesh().addOffMeshConnection(Connection({2, 1, 2}, {15, 1, 5}));
    // The freed slot is used again, so the index is the same, but the reference as a whole
    // differs. That is how the old one can be told apart.
    EXPECT_EQ(NavDecodePolyIdPoly(reused), NavDecodePolyIdPoly(con));
    EXPECT_NE(reused, con);
    EXPECT_EQ(mesh().getOffMeshConnectionByRef(con), nullptr);
    EXPECT_FALSE(mesh().isValidPolyRef(con));
    EXPECT_EQ(mesh().removeOffMeshConnection(con), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(mesh().setOffMeshConnectionFlags(con, 1), kNavFailure | kNavInvalidParam);
    // The one step is the connection added again above; the two refused calls did not move the
    // stamp.
    EXPECT_EQ(mesh().getChangeStamp(), stamp + 1);
    EXPECT_NE(mesh().getOffMeshConnectionByRef(reused), nullptr);
}

// Both refusals return 0 and leave the stamp at 1. Area 31, the last valid one, is accepted.
TEST_F(NavMeshConnectionsTest, EmptyMeshAndArea32AreNotAdded)
{
    NavMeshTestMesh empty;
    EXPECT_EQ(empty.mesh().addOffMeshConnection(Connection({2, 1, 2}, {15, 1, 5})), 0u);
    EXPECT_EQ(mesh().addOffMeshConnection(Connection({2, 1, 2}, {15, 1, 5}, 0, 32)), 0u);
    EXPECT_EQ(mesh().getChangeStamp(), 1);
    EXPECT_NE(mesh().addOffMeshConnection(Connection({2, 1, 2}, {15, 1, 5}, 0, 31)), 0u);
}

TEST_F(NavMeshConnectionsTest, PointQueriesOnAConnection)
{
    dtNavMeshQuery query;
    ASSERT_EQ(query.init(&mesh(), 16), kNavSuccess);
    const NavPolyRef con = mesh().addOffMeshConnection(Connection({2, 1, 2}, {15, 1, 5}, kNavOffMeshBidirectional));
    float closest[3];
    const float nearEnd[3] = {14, 1, 5};
    ASSERT_EQ(query.closestPointOnPoly(con, nearEnd, closest), kNavSuccess);
    // The result is the nearer end, not a point along the line; projecting onto the segment would
    // give x of about 14.05.
    EXPECT_EQ(closest[0], 15.0f);
    float left[3], right[3];
    ASSERT_EQ(query.getPortalPoints(m_A, con, left, right), kNavSuccess);
    // The portal between a polygon and a connection is a single point, so left and right agree.
    EXPECT_EQ(left[0], 2.0f);
    EXPECT_EQ(right[0], 2.0f);
    ASSERT_EQ(query.getPortalPoints(con, m_B, left, right), kNavSuccess);
    EXPECT_EQ(left[0], 15.0f);

    // Both ends on one point, asked at that point: endpoint 0's height, not 0 / 0.
    const NavPolyRef same = mesh().addOffMeshConnection(Connection({4, 1, 4}, {4, 1, 4}));
    const float at[3] = {4, 1, 4};
    float h = -5.0f;
    ASSERT_EQ(query.getPolyHeight(same, at, &h), kNavSuccess);
    EXPECT_EQ(h, 1.0f);
    // Halfway between the ends (2, 2) and (15, 5). Both ends are at height 1, so the interpolated
    // height is 1 as well.
    const float between[3] = {8.5f, 1, 3.5f};
    ASSERT_EQ(query.getPolyHeight(con, between, &h), kNavSuccess);
    EXPECT_FLOAT_EQ(h, 1.0f);
    ASSERT_EQ(mesh().removeOffMeshConnection(same), kNavSuccess);
    EXPECT_EQ(query.getPolyHeight(same, at, &h), kNavFailure | kNavInvalidParam);
}
} // namespace
