#pragma once
// The "OCK2" blob, all little-endian:
//   0  "OCK2"
//   4  u32 byte size of the whole blob
//   8  u32 CRC-32 of the whole blob with these four bytes taken as zero
//   12 u32 object count S, 16 u32 cell count C, 20 u32 portal count P
//   24 bounds: 6 f32 (min x, y, z, max x, y, z)
//   48 C cell boxes (6 f32 each)
//      S objects: u32 index, box (6 f32), u32 cell count n, n u32 cells
//      P portals: u32 user number, u32 cell a, u32 cell b
//      C rows of the potentially visible sets: ceil(C / 32) u32 each, bit c of row r set when cell c
//      may be seen from cell r (bits beyond C clear)
// The blob ends there. Indices and user numbers fit in int32; boxes are finite with min <= max.

#include "Platform/OcclusionKit/OcclusionKit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ock
{
constexpr char kMagic[4] = {'O', 'C', 'K', '2'};
constexpr char kDeprecatedMagic[4] = {'O', 'C', 'K', '1'};
constexpr size_t kHeaderSize = 48;
constexpr size_t kChecksumOffset = 8;
constexpr size_t kBoxSize = 24;
constexpr size_t kPortalSize = 12;
constexpr size_t kMinObjectSize = 4 + kBoxSize + 4;
// Far beyond any level; keeps every size computation well inside 64 bits.
constexpr uint32_t kMaxCells = 1u << 20;
constexpr uint32_t kMaxObjects = 1u << 24;
constexpr uint32_t kMaxPortals = 1u << 24;

inline uint32_t RowWords(uint32_t cellCount)
{
    return (cellCount + 31) / 32;
}

// CRC-32 (the reflected 0xEDB88320 polynomial) of the blob, its checksum field read as zero.
uint32_t BlobChecksum(const uint8_t* bytes, size_t size);

bool BoxIsValid(const OckBox& box);
bool BoxesTouch(const OckBox& a, const OckBox& b);
} // namespace ock

// What a loaded blob holds, decoded once so that queries never parse.
class OckData
{
public:
    std::vector<uint8_t> bytes;
    uint32_t objectCount = 0;
    uint32_t cellCount = 0;
    uint32_t portalCount = 0;
    uint32_t rowWords = 0;
    OckBox bounds;
    std::vector<OckBox> cellBoxes;
    std::vector<int32_t> objectIndices;
    std::vector<OckBox> objectBoxes;
    std::vector<uint32_t> objectCellStart; // S + 1 entries into objectCells
    std::vector<uint32_t> objectCells;
    std::vector<int32_t> portalUserNumbers;
    std::vector<uint32_t> portalCells;     // two per portal
    std::vector<uint32_t> visibleSets;     // C rows of rowWords
    std::vector<uint32_t> cellPortalStart; // C + 1 entries into cellPortals
    std::vector<uint32_t> cellPortals;
};
