/*
 * Finds the ids of boxes near a query box through a hash of grid cells. Each cell a box covers
 * takes one pool item, chained from its bucket by 16-bit index, so large boxes use up the pool
 * faster than small ones. Clear empties the chains and sets the cell sizes, which adding and
 * querying then share; it therefore comes before each refill. The bounds of the cells added since
 * then limit how far a query walks.
 */
#include "Runtime/NavigationMesh/Core/ProximityGrid.h"

#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Ends a chain. The pool holds at most 65535 items, so the highest index is 65534 and never equals
// it.
constexpr uint16_t kNoItem = 0xffff;
constexpr float kMaxCell = 32767.0f;
} // namespace

ProximityGrid::~ProximityGrid()
{
    navFree(m_Pool);
    navFree(m_Buckets);
}

ProximityGrid* ProximityGrid::create()
{
    void* memory = navAlloc(sizeof(ProximityGrid));
    return memory == nullptr ? nullptr : new (memory) ProximityGrid();
}

void ProximityGrid::destroy(ProximityGrid* grid)
{
    if (grid == nullptr)
        return;
    grid->~ProximityGrid();
    navFree(grid);
}

int16_t ProximityGrid::CellOf(float coordinate, float inverseCellSize)
{
    if (!std::isfinite(coordinate))
        return 0;
    const float cell = std::floor(coordinate * inverseCellSize);
    // A finite coordinate can still give NaN, as 0 times an infinite inverse does, and NaN would
    // pass through the clamp into the integer cast.
    if (std::isnan(cell))
        return 0;
    // Cells are 16-bit: a far box lands in the outermost cell rather than wrapping.
    return int16_t(std::clamp(cell, -kMaxCell, kMaxCell));
}

bool ProximityGrid::init(int poolSize)
{
    if (poolSize < 1)
        return false;
    const int size = std::min(poolSize, 65535);
    // A power of two, because hashCell masks instead of dividing: 100 items get 128 buckets.
    int buckets = 1;
    while (buckets < size)
        buckets <<= 1;
    Item* pool = static_cast<Item*>(navAlloc(sizeof(Item) * size_t(size)));
    uint16_t* bucketArray = static_cast<uint16_t*>(navAlloc(sizeof(uint16_t) * size_t(buckets)));
    // The old arrays are still untouched here, so a failed init leaves the grid as it was.
    if (pool == nullptr || bucketArray == nullptr)
    {
        navFree(pool);
        navFree(bucketArray);
        return false;
    }
    navFree(m_Pool);
    navFree(m_Buckets);
    m_Pool = pool;
    m_Buckets = bucketArray;
    m_PoolSize = size;
    m_BucketCount = buckets;
    clear(1.0f, 1.0f);
    return true;
}

void ProximityGrid::clear(float cellSizeX, float cellSizeZ)
{
    // Bytes of 0xff make every 16-bit head equal to kNoItem.
    if (m_Buckets != nullptr)
        std::memset(m_Buckets, 0xff, sizeof(uint16_t) * size_t(m_BucketCount));
    m_PoolHead = 0;
    // Minimum above maximum, so the first item sets all four bounds and a query on an empty grid
    // returns at its range test.
    m_Bounds[0] = 65535;
    m_Bounds[1] = 65535;
    m_Bounds[2] = -65535;
    m_Bounds[3] = -65535;
    m_InvCellSizeX = 1.0f / cellSizeX;
    m_InvCellSizeZ = 1.0f / cellSizeZ;
}

uint32_t ProximityGrid::hashCell(int x, int y) const
{
    // Negative cells wrap to unsigned values. Different cells can share a bucket, which is why
    // queries compare an item's x and y as well.
    return ((uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u)) & uint32_t(m_BucketCount - 1);
}

void ProximityGrid::addItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    const int iminx = CellOf(minX, m_InvCellSizeX);
    const int iminy = CellOf(minZ, m_InvCellSizeZ);
    const int imaxx = CellOf(maxX, m_InvCellSizeX);
    const int imaxy = CellOf(maxZ, m_InvCellSizeZ);
    m_Bounds[0] = std::min(m_Bounds[0], iminx);
    m_Bounds[1] = std::min(m_Bounds[1], iminy);
    m_Bounds[2] = std::max(m_Bounds[2], imaxx);
    m_Bounds[3] = std::max(m_Bounds[3], imaxy);
    for (int y = iminy; y <= imaxy; ++y)
        for (int x = iminx; x <= imaxx; ++x)
        {
            // The bounds already cover the whole box, but the item stays only in the cells entered
            // so far. Before init both values are 0, so nothing is written.
            if (m_PoolHead >= m_PoolSize)
                return;
            const uint32_t h = hashCell(x, y);
            const uint16_t index = uint16_t(m_PoolHead++);
            Item& item = m_Pool[index];
            item.id = id;
            item.x = int16_t(x);
            item.y = int16_t(y);
            item.next = m_Buckets[h];
            m_Buckets[h] = index;
        }
}

int ProximityGrid::queryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int capacity) const
{
    if (m_Buckets == nullptr || capacity < 1)
        return 0;
    const int iminx = std::max<int>(CellOf(minX, m_InvCellSizeX), m_Bounds[0]);
    const int iminy = std::max<int>(CellOf(minZ, m_InvCellSizeZ), m_Bounds[1]);
    const int imaxx = std::min<int>(CellOf(maxX, m_InvCellSizeX), m_Bounds[2]);
    const int imaxy = std::min<int>(CellOf(maxZ, m_InvCellSizeZ), m_Bounds[3]);
    if (iminx > imaxx || iminy > imaxy)
        return 0;

    int n = 0;
    // One cell holds an id once per addItem call, so this path skips the duplicate check.
    if (iminx == imaxx && iminy == imaxy)
    {
        for (uint16_t i = m_Buckets[hashCell(iminx, iminy)]; i != kNoItem; i = m_Pool[i].next)
        {
            const Item& item = m_Pool[i];
            if (item.x != iminx || item.y != iminy)
                continue;
            ids[n++] = item.id;
            if (n >= capacity)
                break;
        }
        return n;
    }

    // Ids already taken, for items entered in several cells: a small open-addressed set on the
    // stack (ids are below 0xffff), or a scan of the output for very large capacities.
    constexpr int kSeenSlots = 256;
    uint16_t seen[kSeenSlots];
    // With at most 128 ids in 256 slots the set is never more than half full, so probing always
    // reaches an empty slot and ends.
    const bool hashed = capacity <= kSeenSlots / 2;
    if (hashed)
        std::fill(seen, seen + kSeenSlots, kNoItem);
    auto takeOnce = [&](uint16_t id) {
        if (!hashed)
            return std::find(ids, ids + n, id) == ids + n;
        uint32_t slot = (uint32_t(id) * 40503u) & (kSeenSlots - 1);
        while (seen[slot] != kNoItem)
        {
            if (seen[slot] == id)
                return false;
            slot = (slot + 1) & (kSeenSlots - 1);
        }
        seen[slot] = id;
        return true;
    };

    // A square spiral from the middle cell, ring by ring.
    const int midx = (iminx + imaxx) / 2;
    const int midy = (iminy + imaxy) / 2;
    // Odd, so the spiral reaches equally far on both sides of the middle. For cells 0 to 3 the
    // middle is 1; 4 | 1 gives side 5, offsets -2 to 2, and so cells -1 to 3. Cells outside the
    // box are stepped over. When capacity runs out, the ids from the inner cells are the ones
    // kept.
    const int side = std::max(imaxx - iminx + 1, imaxy - iminy + 1) | 1;
    int ox = 0, oy = 0, dx = 0, dy = -1;
    for (int k = 0; k < side * side; ++k)
    {
        const int x = midx + ox;
        const int y = midy + oy;
        if (x >= iminx && x <= imaxx && y >= iminy && y <= imaxy)
        {
            for (uint16_t i = m_Buckets[hashCell(x, y)]; i != kNoItem; i = m_Pool[i].next)
            {
                const Item& item = m_Pool[i];
                if (item.x != x || item.y != y)
                    continue;
                if (!takeOnce(item.id))
                    continue;
                ids[n++] = item.id;
                if (n >= capacity)
                    return n;
            }
        }
        // Turns at the ring's corners. The walk starts (0,0), (1,0), (1,1), (0,1), (-1,1); the
        // last condition is shifted by one so that a ring ends by stepping out into the next.
        if (ox == oy || (ox < 0 && ox == -oy) || (ox > 0 && ox == 1 - oy))
        {
            const int t = dx;
            dx = -dy;
            dy = t;
        }
        ox += dx;
        oy += dy;
    }
    return n;
}
