// Box queries (the BV walk against the linear scan), nearest polygons with and without the
// filter, closest points and heights, node pools, and every out-of-memory path of the core.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/NavNodePool.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace
{
// Checks box queries, nearest polygons, closest points, node storage and allocation failure,
// mostly on small meshes whose answers can be worked out by hand. Box results flow from
// queryPolygons through process, which gathers polygon indices in a set, so the tree walk and the
// linear scan compare equal whatever order they visit in. The open list is compared pop by pop
// with a second heap over the same nodes. The counting allocator is declared ahead of the objects
// in each test, so it is destroyed after them, and two tests require its live blocks to return to
// zero.
class Collect final : public dtQueryCallback
{
public:
    void process(const dtMeshTile*, const NavPolyRef* refs, const NavPoly* const*, int count) override
    {
        largestBatch = std::max(largestBatch, count);
        smallestBatch = std::min(smallestBatch, count);
        for (int i = 0; i < count; ++i)
            found.insert(uint32_t(NavDecodePolyIdPoly(refs[i])));
    }
    std::set<uint32_t> found;
    int largestBatch = 0;
    // Starts above the batch limit of 32, so the first batch replaces it; it stays at 1000 if no
    // batch arrives.
    int smallestBatch = 1000;
};

// Returns a copy of the indices found. Pass a collector to read the batch sizes afterwards; it is
// not cleared here, so reusing one would merge the results of several boxes.
std::set<uint32_t> Query(const dtNavMesh& mesh, const float* center, const float* extents, Collect* collect = nullptr)
{
    Collect local;
    Collect& c = collect != nullptr ? *collect : local;
    EXPECT_EQ(mesh.queryPolygons(center, extents, &c), kNavSuccess);
    return c.found;
}

TEST(NavMeshQueryTest, BVWalkAndLinearScanFindTheSamePolygonsInBatchesOf32)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh withTree;
    NavMeshTestMesh linear;
    ASSERT_NE(withTree.add(NavGridTile(0, 0, 10.0f, 10, true)), 0u);
    ASSERT_NE(linear.add(NavGridTile(0, 0, 10.0f, 10, false)), 0u);
    ASSERT_NE(withTree.mesh().getTile(0)->bvTree, nullptr);
    ASSERT_EQ(linear.mesh().getTile(0)->bvTree, nullptr);

    // The fixed seed repeats the same boxes in each run. Quarter steps are exact in a float, so
    // box faces often land exactly on the edges of the one-unit squares, where the two searches
    // could most easily disagree.
    std::mt19937 random(179);
    std::uniform_int_distribution<int> quarter(0, 40);
    // Zero is included, so some boxes are flat in x, in z or in both.
    std::uniform_int_distribution<int> size(0, 12);
    for (int i = 0; i < 300; ++i)
    {
        const float center[3] = {0.25f * float(quarter(random)), 0.0f, 0.25f * float(quarter(random))};
        const float extents[3] = {0.25f * float(size(random)), 0.5f, 0.25f * float(size(random))};
        Collect fromTree;
        const std::set<uint32_t> a = Query(withTree.mesh(), center, extents, &fromTree);
        const std::set<uint32_t> b = Query(linear.mesh(), center, extents);
        EXPECT_EQ(a, b) << "box " << i;
        EXPECT_LE(fromTree.largestBatch, 32);
    }
    // The box covers the whole ten by ten grid: 100 polygons arrive as three batches of 32 and a
    // last one of 4, which shows that the remainder is delivered too.
    const float everything[3] = {5, 0, 5}, large[3] = {6, 1, 6};
    Collect whole;
    EXPECT_EQ(Query(withTree.mesh(), everything, large, &whole).size(), 100u);
    EXPECT_EQ(whole.largestBatch, 32);
    EXPECT_EQ(whole.smallestBatch, 4);

    // A box touching x = 2 from both sides' squares, and one touching the tile's face x = 0.
    const float touch[3] = {2, 0, 5.5f}, thin[3] = {0, 0.5f, 0.25f};
    // Squares are numbered along x first, ten to a row. The box at x = 2 with z from 5.25 to 5.75
    // lies in row 5 and touches squares 1 and 2 of it: 5 * 10 + 1 and 5 * 10 + 2.
    const std::set<uint32_t> expected = {51, 52};
    EXPECT_EQ(Query(withTree.mesh(), touch, thin), expected);
    EXPECT_EQ(Query(linear.mesh(), touch, thin), expected);
    const float face[3] = {-0.5f, 0, 0.5f}, half[3] = {0.5f, 0.5f, 0.25f};
    EXPECT_EQ(Query(withTree.mesh(), face, half), std::set<uint32_t>{0});
    EXPECT_EQ(Query(linear.mesh(), face, half), std::set<uint32_t>{0});
    // A box beyond the tile still answers success, checked inside Query, with nothing found.
    const float away[3] = {30, 0, 30};
    EXPECT_TRUE(Query(withTree.mesh(), away, half).empty());
}

TEST(NavMeshQueryTest, QueryNearestSkipsFilteredPolygonsAndTheMeshDoesNot)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    NavMeshTileWriter writer(0, 0, 10.0f);
    writer.addPolygon({{0, 0, 0}, {0, 0, 10}, {5, 0, 10}, {5, 0, 0}}, 0);  // flags 1
    writer.addPolygon({{5, 0, 0}, {5, 0, 10}, {10, 0, 10}, {10, 0, 0}}, 3); // flags 8
    const NavPolyRef tile = fixture.add(writer.write());
    ASSERT_NE(tile, 0u);
    dtNavMeshQuery query;
    ASSERT_EQ(query.init(&fixture.mesh(), 64), kNavSuccess);
    // The box spans x from 2 to 6 and so reaches both polygons, while its centre at x = 4 lies
    // over the first.
    const float center[3] = {4, 0.2f, 5}, extents[3] = {2, 1, 2};
    dtQueryFilter filter;
    // Flag 8 belongs to the second polygon alone, so the nearer first one is passed over and the
    // answer is clamped to the shared edge at x = 5.
    filter.setIncludeFlags(8);
    NavPolyRef ref = 0;
    float nearest[3];
    ASSERT_EQ(query.findNearestPoly(center, extents, &filter, &ref, nearest), kNavSuccess);
    EXPECT_EQ(ref, tile | 1u);
    EXPECT_FLOAT_EQ(nearest[0], 5.0f);
    EXPECT_FLOAT_EQ(nearest[1], 0.0f);
    // This overload takes no filter and so returns polygon 0, which lies under the centre. The
    // tile reference doubles as the reference of its polygon 0, and an index is added with a
    // bitwise or.
    EXPECT_EQ(fixture.mesh().findNearestPoly(center, extents, nearest), tile | 0u);
    // Neither polygon carries this flag. Finding nothing is a success with a zero reference, so
    // callers must test the reference as well as the status.
    filter.setIncludeFlags(0x10);
    ASSERT_EQ(query.findNearestPoly(center, extents, &filter, &ref, nearest), kNavSuccess);
    EXPECT_EQ(ref, 0u);
}

TEST(NavMeshQueryTest, ClosestPointsAndHeights)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    NavMeshTileWriter writer(0, 0, 10.0f);
    // A slope: y = x / 10.
    writer.addPolygon({{0, 0, 0}, {0, 0, 10}, {10, 1, 10}, {10, 1, 0}});
    const NavPolyRef ref = fixture.add(writer.write());
    ASSERT_NE(ref, 0u);
    dtNavMeshQuery query;
    // With zero nodes the query has no main pool and no open list, yet the tiny pool exists and
    // the geometric calls below still work.
    ASSERT_EQ(query.init(&fixture.mesh(), 0), kNavSuccess);
    EXPECT_EQ(query.getNodePool(), nullptr);
    EXPECT_EQ(query.getOpenList(), nullptr);
    ASSERT_NE(query.getTinyNodePool(), nullptr);

    float closest[3];
    // A point exactly on an edge must keep its x and z bit for bit, hence the exact comparisons;
    // only the height is worked out, with a small tolerance.
    const float onEdge[3] = {0, 3, 4};
    ASSERT_EQ(query.closestPointOnPoly(ref, onEdge, closest), kNavSuccess);
    EXPECT_EQ(closest[0], 0.0f);
    EXPECT_EQ(closest[2], 4.0f);
    EXPECT_NEAR(closest[1], 0.0f, 1e-6f);
    const float inside[3] = {5, 3, 5};
    ASSERT_EQ(query.closestPointOnPoly(ref, inside, closest), kNavSuccess);
    EXPECT_NEAR(closest[1], 0.5f, 1e-5f);
    // The boundary version leaves the height alone: for a point inside the outline y stays at 3,
    // where closestPointOnPoly gave the surface height 5 / 10 = 0.5.
    ASSERT_EQ(query.closestPointOnPolyBoundary(ref, inside, closest), kNavSuccess);
    EXPECT_EQ(closest[1], 3.0f);
    // Four units past the edge at x = 10, so x is clamped to 10 and the height is taken there: 10
    // / 10 = 1.
    const float beyond[3] = {14, 3, 5};
    ASSERT_EQ(query.closestPointOnPoly(ref, beyond, closest), kNavSuccess);
    EXPECT_FLOAT_EQ(closest[0], 10.0f);
    EXPECT_FLOAT_EQ(closest[1], 1.0f);

    // Outside every detail triangle: the height of the nearest detail edge, success.
    float h = 0;
    ASSERT_EQ(query.getPolyHeight(ref, beyond, &h), kNavSuccess);
    EXPECT_FLOAT_EQ(h, 1.0f);
    // The nearest point of the slope is its corner at x = 0, z = 10, where the height is 0.
    const float corner[3] = {-3, 0, 12};
    ASSERT_EQ(query.getPolyHeight(ref, corner, &h), kNavSuccess);
    EXPECT_FLOAT_EQ(h, 0.0f);

    // Flips the lowest salt bit, so the slot and polygon are right but the generation is not. The
    // reference with index 5 below has the right salt and names a polygon this one-polygon tile
    // does not have.
    const NavPolyRef stale = ref ^ (NavPolyRef(1) << 48);
    EXPECT_EQ(query.getPolyHeight(stale, inside, &h), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(query.closestPointOnPoly(stale, inside, closest), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(query.closestPointOnPolyBoundary(ref | 5u, inside, closest), kNavFailure | kNavInvalidParam);
}

TEST(NavMeshQueryTest, NodePoolsBucketsAndLimits)
{
    NavCountingAllocator allocator;
    {
        dtNavMeshQuery query;
        // Pools can be set up without a mesh. The main pool gets a quarter as many buckets as
        // nodes, 4096 / 4 = 1024, and for the 6 nodes below 6 / 4 rounds down to 1.
        ASSERT_EQ(query.init(nullptr, 4096), kNavSuccess);
        EXPECT_EQ(query.getNodePool()->getMaxNodes(), 4096);
        EXPECT_EQ(query.getNodePool()->getHashSize(), 1024);
        EXPECT_EQ(query.getTinyNodePool()->getMaxNodes(), 64);
        EXPECT_EQ(query.getTinyNodePool()->getHashSize(), 32);
        EXPECT_EQ(query.getOpenList()->getCapacity(), 4096);
        // A node count of 65536 is refused, and the same query can still be initialised again with
        // another size.
        EXPECT_EQ(query.init(nullptr, 65536), kNavFailure | kNavInvalidParam);
        ASSERT_EQ(query.init(nullptr, 6), kNavSuccess);
        EXPECT_EQ(query.getNodePool()->getHashSize(), 1);
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0);

    NavNodePool pool;
    // Three nodes in two buckets mean that at least two share one, so the lookups below also have
    // to follow a chain.
    ASSERT_TRUE(pool.init(3, 2));
    NavNode* a = pool.getNode(101);
    NavNode* b = pool.getNode(202);
    NavNode* c = pool.getNode(303);
    ASSERT_TRUE(a && b && c);
    a->cost = 7.0f;
    // A full pool returns null for a new reference, but must still find the existing ones with
    // their contents untouched.
    EXPECT_EQ(pool.getNode(404), nullptr);
    EXPECT_EQ(pool.getNode(101), a);
    EXPECT_EQ(pool.findNode(202), b);
    EXPECT_EQ(a->cost, 7.0f);
    EXPECT_EQ(pool.getNodeCount(), 3);
    EXPECT_EQ(pool.getNodeAtIdx(pool.getNodeIdx(c)), c);
    // Clearing forgets the references but not the memory, so a, b and c serve below as plain nodes
    // for the queue.
    pool.clear();
    EXPECT_EQ(pool.findNode(101), nullptr);

    NavNodeQueue queue;
    ASSERT_TRUE(queue.init(3));
    a->total = 3;
    b->total = 1;
    c->total = 2;
    queue.push(a);
    queue.push(b);
    queue.push(c);
    a->total = 0.5f;
    // The queue does not watch the totals: after a changes from 3 to 0.5, modify has to move it up
    // before the next pop.
    queue.modify(a);
    EXPECT_EQ(queue.pop(), a);
    EXPECT_EQ(queue.pop(), b);
    EXPECT_EQ(queue.pop(), c);
    EXPECT_TRUE(queue.empty());
}

// The open list's order, ties included, against the plain heap taken one level at a time
// (bubble up while the parent is strictly greater; trickle down to the left child unless the
// right one is strictly smaller, to the bottom, then bubble up), with and without tracked
// positions, over sizes where whole levels are skipped two at a time.
struct PlainHeap
{
    // Children of slot i sit at 2i + 1 and 2i + 2, its parent at (i - 1) / 2.
    std::vector<NavNode*> heap;
    // Moves a hole up from i and writes the node once at the end. Equal totals stop the climb, so
    // a newcomer stays below an equal parent.
    void bubbleUp(size_t i, NavNode* node)
    {
        while (i > 0 && heap[(i - 1) / 2]->total > node->total)
        {
            heap[i] = heap[(i - 1) / 2];
            i = (i - 1) / 2;
        }
        heap[i] = node;
    }
    void push(NavNode* node)
    {
        // This only makes room; bubbleUp writes the final slot.
        heap.push_back(node);
        bubbleUp(heap.size() - 1, node);
    }
    // The heap must not be empty. With totals 1, 2 and a later 2, popping the 1 moves the earlier
    // 2 to the root, and the later one stays under it because a tie does not climb.
    NavNode* pop()
    {
        NavNode* result = heap[0];
        NavNode* last = heap.back();
        heap.pop_back();
        // The popped node was the sole one, so there is no hole to fill.
        if (heap.empty())
            return result;
        size_t i = 0;
        for (size_t child = 1; child < heap.size(); child = i * 2 + 1)
        {
            if (child + 1 < heap.size() && heap[child]->total > heap[child + 1]->total)
                ++child;
            heap[i] = heap[child];
            i = child;
        }
        bubbleUp(i, last);
        return result;
    }
};

TEST(NavMeshQueryTest, OpenListOrderMatchesThePlainHeapTiesIncluded)
{
    NavCountingAllocator allocator;
    for (const bool tracked : {false, true})
    {
        NavNodePool pool;
        ASSERT_TRUE(pool.init(600, 128));
        NavNodeQueue queue;
        ASSERT_TRUE(queue.init(600));
        // Tracking takes the start of the node array and its length; the pool's indices begin at
        // 1. The queue must already be initialised.
        if (tracked)
            ASSERT_TRUE(queue.trackPositions(pool.getNodeAtIdx(1), 600));
        PlainHeap plain;
        // Seeded inside the loop, so the tracked and the scanned run see the same totals and the
        // same pops.
        std::mt19937 random(211);
        // Few distinct totals, so most comparisons meet a tie.
        std::uniform_int_distribution<int> total(0, 7);
        std::vector<NavNode*> fromQueue, fromPlain;
        for (int i = 0; i < 600; ++i)
        {
            // One is added because zero is not a valid reference.
            NavNode* node = pool.getNode(NavPolyRef(i + 1));
            ASSERT_NE(node, nullptr);
            node->total = float(total(random));
            queue.push(node);
            plain.push(node);
            // Pops now and then, so the list grows and shrinks through many sizes.
            if (i % 3 == 2)
            {
                // Each group of three pushes is followed by one pop, so 200 nodes leave here and
                // 400 are drained after the loop.
                fromQueue.push_back(queue.pop());
                fromPlain.push_back(plain.pop());
            }
        }
        while (!queue.empty())
        {
            fromQueue.push_back(queue.pop());
            fromPlain.push_back(plain.pop());
        }
        EXPECT_TRUE(plain.heap.empty());
        // Compares node pointers rather than totals, so two equal nodes popped in a different
        // order fail the test.
        EXPECT_EQ(fromQueue, fromPlain) << (tracked ? "tracked" : "scanned");
    }
}

// Every allocation of a mesh's life fails in turn: each failure is reported or skipped, and
// nothing leaks.
TEST(NavMeshQueryTest, EveryOutOfMemoryPathFreesAllBlocks)
{
    NavCountingAllocator allocator;
    const std::vector<unsigned char> tiles[] = {NavGridTile(0, 0, 10.0f, 2, true), NavGridTile(1, 0, 10.0f, 2, false),
                                                NavGridTile(0, 1, 10.0f, 3, true)};
    int total = 0;
    for (int failAt = 1;; ++failAt)
    {
        allocator.FailAt(failAt);
        // Calls are counted from here, so each pass knows how many allocations it made itself.
        const int before = allocator.Calls();
        dtNavMesh* mesh = dtAllocNavMesh();
        if (mesh != nullptr && NavStatusSucceed(mesh->init(NavTestParams())))
        {
            for (const auto& blob : tiles)
            {
                unsigned char* owned = NavCopyToHookMemory(blob);
                // The copy itself may be the failing allocation; the pass goes on without this
                // tile.
                if (owned == nullptr)
                    continue;
                const NavStatus status = mesh->addTile(owned, int(blob.size()), kNavTileFreeData, 0, nullptr);
                EXPECT_TRUE(status == kNavSuccess || status == (kNavFailure | kNavOutOfMemory)) << failAt;
                // A refused tile still belongs to the caller despite the free flag. After a
                // success the mesh owns it, and freeing it here would release it twice.
                if (NavStatusFailed(status))
                    navFree(owned);
            }
            OffMeshConnectionParams params;
            const float a[3] = {2, 0, 2}, b[3] = {12, 0, 12};
            std::copy(a, a + 3, params.startPos);
            std::copy(b, b + 3, params.endPos);
            params.flags = kNavOffMeshBidirectional;
            const NavPolyRef con = mesh->addOffMeshConnection(params);
            dtNavMeshQuery* query = dtAllocNavMeshQuery();
            if (query != nullptr)
            {
                const NavStatus status = query->init(mesh, 128);
                EXPECT_TRUE(status == kNavSuccess || status == (kNavFailure | kNavOutOfMemory));
            }
            // Freed before the mesh it was initialised with. A null query, from a failed
            // allocation, passes through here too.
            dtFreeNavMeshQuery(query);
            if (con != 0)
                mesh->removeOffMeshConnection(con);
        }
        dtFreeNavMesh(mesh);
        EXPECT_EQ(allocator.LiveBlocks(), 0) << "failing call " << failAt;
        const int calls = allocator.Calls() - before;
        allocator.FailAt(0);
        // The failing call lay beyond the last one made, so this pass ran undisturbed. If a full
        // pass makes 40 calls, passes 1 to 40 each lose one and pass 41 ends the loop.
        if (failAt > calls)
        {
            total = calls;
            break;
        }
    }
    // Guards against a loop that ends at once because the allocations bypass the counter.
    EXPECT_GT(total, 20);
}
} // namespace
