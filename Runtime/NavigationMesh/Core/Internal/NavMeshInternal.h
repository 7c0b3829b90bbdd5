#pragma once
// What the mesh's sources share: the cell hash, the side table and pool limits.

#include <cstdint>

namespace navmesh
{
inline uint32_t TileHash(int x, int y, int mask)
{
    const uint32_t h1 = 0x8da6b343u;
    const uint32_t h2 = 0xd8163841u;
    const uint32_t n = h1 * uint32_t(x) + h2 * uint32_t(y);
    return n & uint32_t(mask);
}

inline int OppositeSide(int side)
{
    return (side + 4) & 7;
}

inline void SideOffset(int side, int& dx, int& dy)
{
    static const int kOffsets[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    dx = kOffsets[side & 7][0];
    dy = kOffsets[side & 7][1];
}

inline uint32_t NextSalt(uint32_t salt)
{
    const uint32_t next = (salt + 1) & 0xffffu;
    return next == 0 ? 1 : next;
}

// A tile index has 28 bits, a connection index 16.
constexpr int32_t kMaxTileSlots = 1 << 28;
constexpr int32_t kMaxOffMeshSlots = 1 << 16;
constexpr int32_t kMaxLinkSlots = 1 << 30;
constexpr int kMaxPolysPerTile = 1 << 16;
} // namespace navmesh
