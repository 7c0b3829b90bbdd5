/*
 * Computes the size a tile header implies and reverses the byte order of the header and of the
 * sections in place. The two conversions are separate steps because the section pass takes its
 * counts from a header in platform order. A blob arriving in the other order therefore needs its
 * header converted first, while one leaving in the other order needs its sections converted first.
 */
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"

#include <cstring>

namespace
{
constexpr size_t kHeaderWords = sizeof(NavTileHeader) / 4;

void Swap16(unsigned char* p)
{
    const unsigned char t = p[0];
    p[0] = p[1];
    p[1] = t;
}

void Swap32(unsigned char* p)
{
    unsigned char t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

// Copying the bytes out means p needs no particular alignment.
uint32_t ReadWord(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void SwapWords(unsigned char* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Swap32(p + i * 4);
}
} // namespace

// Each count is widened before it is multiplied, so counts near 2^31 cannot overflow the sum. With
// 4 vertices, 1 polygon, 1 detail mesh, 2 detail triangles and 1 BV node the result is 72 + 48 +
// 32 + 12 + 16 + 16 = 196.
int64_t navTileDataSize(const NavTileHeader& h)
{
    if (h.polyCount < 0 || h.vertCount < 0 || h.detailMeshCount < 0 || h.detailVertCount < 0 ||
        h.detailTriCount < 0 || h.bvNodeCount < 0)
        return -1;
    return int64_t(sizeof(NavTileHeader)) + 12 * int64_t(h.vertCount) + 32 * int64_t(h.polyCount) +
           12 * int64_t(h.detailMeshCount) + 12 * int64_t(h.detailVertCount) + 8 * int64_t(h.detailTriCount) +
           16 * int64_t(h.bvNodeCount);
}

bool dtNavMeshHeaderSwapEndian(unsigned char* data, size_t dataSize)
{
    if (data == nullptr || dataSize < sizeof(NavTileHeader))
        return false;
    const uint32_t magic = ReadWord(data);
    const uint32_t version = ReadWord(data + 4);
    const bool native = magic == kNavMeshMagic && version == uint32_t(kNavMeshVersion);
    // The same pair with its bytes reversed: version 16 is 0x00000010 and reads as 0x10000000.
    const bool swapped = magic == 0x56414E44u && version == 0x10000000u;
    if (!native && !swapped)
        return false;
    SwapWords(data, kHeaderWords);
    return true;
}

bool dtNavMeshDataSwapEndian(unsigned char* data, size_t dataSize)
{
    if (data == nullptr || dataSize < sizeof(NavTileHeader))
        return false;
    NavTileHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kNavMeshMagic || header.version != kNavMeshVersion)
        return false;
    // Negative counts could meet the size rule and send the swaps outside the blob.
    const int64_t expected = navTileDataSize(header);
    if (expected < 0 || uint64_t(expected) != uint64_t(dataSize))
        return false;

    unsigned char* p = data + sizeof(NavTileHeader);
    SwapWords(p, size_t(header.vertCount) * 3);
    p += size_t(header.vertCount) * 12;
    for (int32_t i = 0; i < header.polyCount; ++i, p += sizeof(NavPoly))
    {
        // Six vertex indices and six neighbour codes, 2 bytes each, fill bytes 0-23; the flags
        // follow.
        for (int k = 0; k < 12; ++k)
            Swap16(p + k * 2);
        Swap32(p + 24);
        // Bytes 28-31 are single bytes.
    }
    for (int32_t i = 0; i < header.detailMeshCount; ++i, p += sizeof(NavDetailMesh))
    {
        Swap32(p);
        Swap32(p + 4);
        Swap16(p + 8);
        Swap16(p + 10);
    }
    SwapWords(p, size_t(header.detailVertCount) * 3);
    p += size_t(header.detailVertCount) * 12;
    for (int32_t i = 0; i < header.detailTriCount; ++i, p += sizeof(NavDetailTri))
        for (int k = 0; k < 4; ++k)
            Swap16(p + k * 2);
    for (int32_t i = 0; i < header.bvNodeCount; ++i, p += sizeof(NavBVNode))
    {
        for (int k = 0; k < 6; ++k)
            Swap16(p + k * 2);
        Swap32(p + 12);
    }
    return true;
}
