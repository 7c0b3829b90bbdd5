#pragma once
// ProximityGrid: the crowd's neighbour finder, refilled every update. Items are boxes on the
// ground plane entered into every cell they cover, in a hash of cells over a fixed pool; queries
// return ids ring by ring from the middle of the box outwards, each once. No allocation after init.

#include <cstdint>

class ProximityGrid
{
public:
    ProximityGrid() = default;
    ~ProximityGrid();
    ProximityGrid(const ProximityGrid&) = delete;
    ProximityGrid& operator=(const ProximityGrid&) = delete;

    // A grid in hook memory, and its release; null when out of memory.
    static ProximityGrid* create();
    static void destroy(ProximityGrid* grid);

    // At most 65535 items. False when out of memory.
    bool init(int poolSize);
    void clear(float cellSizeX, float cellSizeZ);
    // Stops silently when the pool is full.
    void addItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    int queryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int capacity) const;

    // Minimum cell x, y, maximum cell x, y of everything added since the last clear.
    const int32_t* getBounds() const { return m_Bounds; }
    int getPoolHead() const { return m_PoolHead; }
    int getPoolSize() const { return m_PoolSize; }
    int getBucketCount() const { return m_BucketCount; }

    // floor(coordinate * inverse cell size) within +-32767; a non-finite coordinate counts as 0.
    static int16_t CellOf(float coordinate, float inverseCellSize);

private:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t y;
    };

    uint32_t hashCell(int x, int y) const;

    float m_InvCellSizeX = 1.0f;
    float m_InvCellSizeZ = 1.0f;
    Item* m_Pool = nullptr;
    int32_t m_PoolHead = 0;
    int32_t m_PoolSize = 0;
    uint16_t* m_Buckets = nullptr;
    int32_t m_BucketCount = 0;
    int32_t m_Bounds[4] = {65535, 65535, -65535, -65535};
};
