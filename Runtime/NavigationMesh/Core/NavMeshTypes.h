#pragma once
// The navigation mesh's shared vocabulary: polygon references, status words and mesh parameters.

#include <cstdint>

// A polygon or off-mesh connection: salt in bits 48-63, tile index in bits 20-47, kind in bits
// 16-19 (0 polygon, 1 off-mesh connection), polygon or connection index in bits 0-15. 0 is none.
using NavPolyRef = uint64_t;

// Status word: failure, success or in progress in the top bits, details in the low 24 bits.
using NavStatus = uint32_t;

constexpr NavStatus kNavFailure = 0x80000000u;
constexpr NavStatus kNavSuccess = 0x40000000u;
constexpr NavStatus kNavInProgress = 0x20000000u;
constexpr NavStatus kNavStatusDetailMask = 0x00ffffffu;
constexpr NavStatus kNavWrongMagic = 0x00000001u;
constexpr NavStatus kNavWrongVersion = 0x00000002u;
constexpr NavStatus kNavOutOfMemory = 0x00000004u;
constexpr NavStatus kNavInvalidParam = 0x00000008u;
constexpr NavStatus kNavBufferTooSmall = 0x00000010u;
constexpr NavStatus kNavOutOfNodes = 0x00000020u;
constexpr NavStatus kNavPartialResult = 0x00000040u;

inline bool NavStatusFailed(NavStatus status)
{
    return (status & kNavFailure) != 0;
}
inline bool NavStatusSucceed(NavStatus status)
{
    return (status & kNavSuccess) != 0;
}
inline bool NavStatusInProgress(NavStatus status)
{
    return (status & kNavInProgress) != 0;
}
inline bool NavStatusDetail(NavStatus status, NavStatus detail)
{
    return (status & detail) != 0;
}

constexpr unsigned kNavPolyTypeGround = 0;
constexpr unsigned kNavPolyTypeOffMeshConnection = 1;

// Most vertices of one polygon.
constexpr int kNavVertsPerPoly = 6;
// A border edge's neighbour code: this bit and the side in the low byte.
constexpr uint16_t kNavExtLink = 0x8000;
// A link's side inside a tile or to and from a connection.
constexpr uint8_t kNavLinkInternal = 0xff;
constexpr int kNavMaxAreas = 32;

inline NavPolyRef NavEncodePolyId(uint32_t salt, uint32_t tileIndex, uint32_t type, uint32_t polyIndex)
{
    return (NavPolyRef(salt & 0xffffu) << 48) | (NavPolyRef(tileIndex & 0x0fffffffu) << 20) |
           (NavPolyRef(type & 0xfu) << 16) | NavPolyRef(polyIndex & 0xffffu);
}
inline uint32_t NavDecodePolyIdSalt(NavPolyRef ref)
{
    return uint32_t(ref >> 48);
}
inline uint32_t NavDecodePolyIdTile(NavPolyRef ref)
{
    const uint32_t high = uint32_t(ref >> 32);
    const uint32_t low = uint32_t(ref);
    return ((high & 0xffffu) << 12) | (low >> 20);
}
inline uint32_t NavDecodePolyIdType(NavPolyRef ref)
{
    return uint32_t(ref >> 16) & 0xfu;
}
inline uint32_t NavDecodePolyIdPoly(NavPolyRef ref)
{
    return uint32_t(ref) & 0xffffu;
}

// The mesh's parameters, as the loaded navigation data gives them.
struct NavMeshParams
{
    float tileSize = 0.0f;       // edge of a square tile cell, world units
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
    float walkableClimb = 0.0f;
    float cellSize = 0.0f;
};

// True when tile size, walkable height, radius and climb each differ by at most 1e-5.
bool paramsMatch(const NavMeshParams& a, const NavMeshParams& b);
