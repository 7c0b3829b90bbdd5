// The path queue: handles, slicing, keep-alive, collection, staleness, buffer growth, and the
// path-search records it captures.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/NavNodePool.h"
#include "Runtime/NavigationMesh/Core/PathQueue.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Takes path requests through a queue that holds one at a time, over a full grid of unit cells. A
// request returns a handle, updates run the search in slices and age a finished result, and
// collecting copies the result out and frees the slot. While the slot is taken, a new request gets
// handle 0, which the tests use to tell busy from free. Every test starts with its own world and
// queue.
class PathQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        world.addQuadGrid(NavGridShape::Full);
        ASSERT_TRUE(queue.init(4, 512, &world.mesh()));
    }

    // The path runs along the row z = 0 and has toCell + 1 polygons: RequestRow(3) gives 4,
    // exactly the buffer size set in init, while RequestRow(9) gives 10 and makes the buffer grow.
    uint32_t RequestRow(int toCell, bool record = false)
    {
        const float s[3] = {0.5f, 0, 0.5f};
        const float e[3] = {float(toCell) + 0.5f, 0, 0.5f};
        return queue.request(world.cell(0, 0), world.cell(toCell, 0), s, e, &world.filter(), record);
    }

    struct Collected
    {
        NavStatus status = 0;
        std::vector<NavPolyRef> path;
        float end[3] = {0, 0, 0};
        // Starts at -1 so that an unwritten stamp differs from 0, the value of a search marked
        // stale.
        int32_t stamp = -1;
    };

    // Collecting is not a plain read: it frees the slot, so a second call with the same handle
    // fails. The vector is sized to the capacity first and then cut to the count written.
    Collected Collect(uint32_t handle, int capacity = 32, PathSearchRecordHolder* record = nullptr)
    {
        Collected c;
        c.path.assign(size_t(capacity), 0);
        int n = 0;
        c.status = queue.getPathResult(handle, c.path.data(), &n, c.end, &c.stamp, record, capacity);
        c.path.resize(size_t(n));
        return c;
    }

    // Declared before the queue so that the mesh is destroyed after it.
    NavTestWorld world;
    PathQueue queue;
};

TEST_F(PathQueueTest, HandlesSkipZeroWhenTheyWrap)
{
    // The handle after 0xFFFFFFFF would wrap to 0, which means refused, so the counter goes on to
    // 1. The refused request in between uses up no number, otherwise the last handle would be 2.
    queue.setNextHandle(0xFFFFFFFFu);
    const uint32_t last = RequestRow(3);
    EXPECT_EQ(last, 0xFFFFFFFFu);
    EXPECT_EQ(RequestRow(3), 0u) << "the slot is busy";
    queue.update(1000, nullptr);
    EXPECT_EQ(Collect(last).status, kNavSuccess);
    EXPECT_EQ(RequestRow(3), 1u);
}

TEST_F(PathQueueTest, AResultNobodyCollectsIsFreedOnTheThirdUpdateAfterItFinished)
{
    const uint32_t handle = RequestRow(3);
    // Status 0 means queued: no update has touched the request yet.
    EXPECT_EQ(queue.getRequestStatus(handle), 0u);
    int used = -1;
    queue.update(1000, &used);
    EXPECT_GT(used, 0);
    // Exactly the buffer's 4 references: whole, and flagged as filling it.
    EXPECT_EQ(queue.getRequestStatus(handle), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(queue.getPathLength(handle), 4);
    // The first update finished the search, and these two leave the result in place. The next one
    // is the third since then and frees it; asking for the status does not extend its life.
    queue.update(1000, nullptr);
    queue.update(1000, nullptr);
    EXPECT_TRUE(NavStatusSucceed(queue.getRequestStatus(handle)));
    queue.update(1000, nullptr);
    EXPECT_EQ(queue.getRequestStatus(handle), kNavFailure);
    EXPECT_EQ(queue.getPathLength(handle), 0);
    EXPECT_NE(RequestRow(3), 0u);
}

TEST_F(PathQueueTest, ASmallerCapacityCopiesThatManyAndFreesTheSlot)
{
    const uint32_t handle = RequestRow(3);
    queue.update(1000, nullptr);
    // Capacity 2 cuts the four polygons to the first two, but the end point is still the one of
    // the whole path, at x = 3.5.
    const Collected c = Collect(handle, 2);
    EXPECT_EQ(c.status, kNavSuccess);
    EXPECT_EQ(c.path, (std::vector<NavPolyRef>{world.cell(0, 0), world.cell(1, 0)}));
    EXPECT_EQ(c.end[0], 3.5f);
    EXPECT_EQ(c.stamp, world.mesh().getChangeStamp());
    // The slot is freed even though only part of the path was taken, so the rest can't be fetched
    // later.
    EXPECT_EQ(queue.getRequestStatus(handle), kNavFailure);
    EXPECT_EQ(Collect(handle).status, kNavFailure);
}

TEST_F(PathQueueTest, SearchesRunInSlicesAndTheBufferGrowsInGranules)
{
    const uint32_t handle = RequestRow(9);
    int used = 0;
    // A budget of 2 iterations is spent in full and leaves the search unfinished.
    queue.update(2, &used);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(queue.getRequestStatus(handle), kNavInProgress);
    // The limit of 100 rounds turns a search that never ends into a failed check instead of a
    // hang.
    for (int i = 0; i < 100 && queue.getRequestStatus(handle) == kNavInProgress; ++i)
        queue.update(2, nullptr);
    // Ten polygons outgrow the first 4 entries. In steps of 4 the buffer reaches 12, which the
    // path does not fill, so the too-small flag seen with exactly 4 polygons is absent.
    EXPECT_EQ(queue.getRequestStatus(handle), kNavSuccess);
    EXPECT_EQ(queue.getPathLength(handle), 10);
    const Collected c = Collect(handle);
    ASSERT_EQ(c.path.size(), 10u);
    EXPECT_EQ(c.path.back(), world.cell(9, 0));
}

TEST_F(PathQueueTest, MarkStaleZeroesTheStampOfAQueuedOrRunningSearchButNotOfAFinishedOne)
{
    // This search is finished before it is marked, so the stamp it was found under stays.
    uint32_t handle = RequestRow(9);
    queue.update(1000, nullptr);
    queue.markStale(handle);
    EXPECT_EQ(Collect(handle).stamp, world.mesh().getChangeStamp());

    handle = RequestRow(9);
    // One iteration starts the search without finishing it, so the mark reaches it while it runs.
    queue.update(1, nullptr);
    ASSERT_EQ(queue.getRequestStatus(handle), kNavInProgress);
    queue.markStale(handle);
    queue.update(1000, nullptr);
    EXPECT_EQ(Collect(handle).stamp, 0);

    // Queued, not begun: the search that starts later still runs with the filter it was asked with.
    handle = RequestRow(9);
    ASSERT_EQ(queue.getRequestStatus(handle), NavStatus(0));
    queue.markStale(handle);
    queue.update(1000, nullptr);
    ASSERT_EQ(queue.getRequestStatus(handle), kNavSuccess);
    EXPECT_EQ(Collect(handle).stamp, 0);

    // The mark belongs to its request only.
    handle = RequestRow(9);
    queue.update(1000, nullptr);
    EXPECT_EQ(Collect(handle).stamp, world.mesh().getChangeStamp());
}

TEST_F(PathQueueTest, AFailedSearchIsReportedAndFreedByKeepAlive)
{
    const float s[3] = {0.5f, 0, 0.5f};
    // A start reference of 0 is not refused here; the failure shows up in the status after an
    // update.
    const uint32_t handle = queue.request(0, world.cell(1, 0), s, s, &world.filter(), false);
    queue.update(1000, nullptr);
    EXPECT_TRUE(NavStatusFailed(queue.getRequestStatus(handle)));
    for (int i = 0; i < 3; ++i)
        queue.update(1000, nullptr);
    // A freed handle also reports failure, so its status could not show that the slot is free.
    // Only an accepted new request does.
    EXPECT_NE(RequestRow(1), 0u);
}

TEST_F(PathQueueTest, ARecordOfASearchThatTouchedNoNodeIsEmpty)
{
    const float s[3] = {0.5f, 0, 0.5f};
    // Start and end are the same polygon, so the path is known without opening a node.
    const uint32_t handle = queue.request(world.cell(0, 0), world.cell(0, 0), s, s, &world.filter(), true);
    queue.update(1000, nullptr);
    PathSearchRecordHolder* holder = PathSearchRecordHolder::create();
    ASSERT_NE(holder, nullptr);
    const Collected c = Collect(handle, 8, holder);
    EXPECT_EQ(c.path, (std::vector<NavPolyRef>{world.cell(0, 0)}));
    // The record itself exists but its arrays are null, so a reader has to go by nodeCount before
    // touching parents or positions.
    ASSERT_NE(holder->get(), nullptr);
    EXPECT_EQ(holder->get()->nodeCount, 0);
    EXPECT_EQ(holder->get()->parents, nullptr);
    EXPECT_EQ(holder->get()->positions, nullptr);
    EXPECT_EQ(holder->get()->startRef, world.cell(0, 0));
    PathSearchRecordHolder::destroy(holder);
}

TEST_F(PathQueueTest, ARecordHoldsEveryNodeWithPositionsInsideTheirPortals)
{
    const float s[3] = {0.2f, 0, 0.3f};
    const float e[3] = {7.7f, 0, 6.2f};
    const uint32_t handle = queue.request(world.cell(0, 0), world.cell(7, 6), s, e, &world.filter(), true);
    queue.update(1000, nullptr);
    // Taken from the query's pool before collecting, as the number the record has to match.
    const int nodes = queue.getQuery()->getNodePool()->getNodeCount();
    PathSearchRecordHolder* holder = PathSearchRecordHolder::create();
    ASSERT_EQ(Collect(handle, 64, holder).status, kNavSuccess);
    const PathSearchRecord* record = holder->get();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->tag, 0);
    EXPECT_EQ(record->endRef, world.cell(7, 6));
    ASSERT_EQ(record->nodeCount, nodes);
    int roots = 0;
    for (int k = 0; k < record->nodeCount; ++k)
    {
        // A parent is an index into the same record, or -1 for none, and never the node itself.
        EXPECT_GE(record->parents[k], -1);
        EXPECT_LT(record->parents[k], record->nodeCount);
        EXPECT_NE(record->parents[k], k);
        const float* p = &record->positions[k * 3];
        // The start node holds the exact start position. It lies on no portal, so it is counted
        // and left out of the edge check; exactly one such node may exist.
        if (p[0] == s[0] && p[2] == s[2])
        {
            ++roots;
            continue;
        }
        // On a unit grid a portal is a unit edge: one coordinate whole, the other 5-95 % along.
        const bool onX = p[0] == std::floor(p[0]);
        // For a position like (3, 0, 2.4) x is whole, so the portal runs along z and the position
        // is 0.4 of the way along it.
        const float along = onX ? p[2] - std::floor(p[2]) : p[0] - std::floor(p[0]);
        EXPECT_TRUE(onX || p[2] == std::floor(p[2])) << k;
        EXPECT_GE(along, 0.05f - 1e-5f) << k;
        EXPECT_LE(along, 0.95f + 1e-5f) << k;
    }
    EXPECT_EQ(roots, 1);

    holder->setTag(42);
    PathSearchRecordHolder* copy = PathSearchRecordHolder::create();
    copy->copyFrom(*holder);
    ASSERT_NE(copy->get(), nullptr);
    // A copy takes the contents but not the tag, which stays 0 although the source has 42.
    EXPECT_EQ(copy->get()->tag, 0);
    EXPECT_EQ(copy->get()->nodeCount, record->nodeCount);
    // The arrays are duplicated rather than shared, so each holder can be destroyed on its own.
    EXPECT_NE(copy->get()->positions, record->positions);
    EXPECT_EQ(std::vector<float>(copy->get()->positions, copy->get()->positions + 3 * record->nodeCount),
              std::vector<float>(record->positions, record->positions + 3 * record->nodeCount));
    PathSearchRecordHolder empty;
    // Copying from an empty holder empties the target too, instead of leaving the old record in
    // it.
    copy->copyFrom(empty);
    EXPECT_EQ(copy->get(), nullptr);
    copy->setTag(3); // nothing to tag
    PathSearchRecordHolder::destroy(copy);
    PathSearchRecordHolder::destroy(holder);
}

TEST_F(PathQueueTest, PurgeFreesTheSlotAndResetsTheCounter)
{
    RequestRow(3);
    queue.update(1000, nullptr);
    // The result is finished but never collected, so only the purge can have freed the slot by
    // now.
    queue.update(1000, nullptr);
    EXPECT_GT(queue.getUpdateCount(), 0);
    queue.purge();
    EXPECT_EQ(queue.getUpdateCount(), 0);
    EXPECT_NE(RequestRow(3), 0u);
}

TEST_F(PathQueueTest, CancelDropsOnlyTheRequestItNames)
{
    const uint32_t handle = RequestRow(8);
    // Two iterations are too few for nine polygons, so the request is still running when the
    // cancels arrive.
    queue.update(2, nullptr);
    ASSERT_TRUE(NavStatusInProgress(queue.getRequestStatus(handle)));
    // Neither handle + 1 nor 0 names the running request, so both calls must leave it alone; the
    // refused request below proves that the slot is still taken.
    queue.cancelRequest(handle + 1);
    queue.cancelRequest(0);
    EXPECT_EQ(RequestRow(3), 0u); // still busy
    queue.cancelRequest(handle);
    EXPECT_EQ(queue.getRequestStatus(handle), kNavFailure);
    EXPECT_NE(RequestRow(3), 0u);
}
} // namespace
