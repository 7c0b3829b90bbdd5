// Loading and checking "OCK2" blobs. Every count is bounded and every read is checked against the
// blob's size before it happens, so hostile bytes are refused rather than read past.

#include "Platform/OcclusionKit/Internal/OckFormat.h"

#include <cstring>
#include <limits>
#include <new>

namespace
{
// Reads little-endian values from a bounded span; any read past the end sets `failed`.
class OckBlobReader
{
public:
    // The bytes are not copied, so the buffer must outlive the reader.
    OckBlobReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

    uint32_t U32()
    {
        // The offset never passes the size, so this subtraction cannot wrap. A failure sticks:
        // later reads return 0 and consume nothing, so a caller may read several values and test
        // Failed() once.
        if (m_Failed || m_Size - m_Offset < 4)
        {
            m_Failed = true;
            return 0;
        }
        const uint8_t* p = m_Bytes + m_Offset;
        m_Offset += 4;
        // Built byte by byte, so host byte order and alignment do not matter: bytes 01 02 00 00
        // give 513.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    OckBox Box()
    {
        OckBox box;
        // Braced initialisers are evaluated left to right, which is what keeps the reads in x, y,
        // z order.
        box.min = {F32(), F32(), F32()};
        box.max = {F32(), F32(), F32()};
        return box;
    }
    // An int32 value stored unsigned; anything above INT32_MAX fails the read.
    int32_t Index()
    {
        const uint32_t value = U32();
        if (value > uint32_t(std::numeric_limits<int32_t>::max()))
            m_Failed = true;
        // The mask keeps the result non-negative even when the read has just failed; callers learn
        // of the failure from Failed().
        return int32_t(value & 0x7FFFFFFFu);
    }
    // Zero after a failure, so a non-zero count compared with it is refused.
    size_t Remaining() const { return m_Failed ? 0 : m_Size - m_Offset; }
    size_t Offset() const { return m_Offset; }
    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
    bool m_Failed = false;
};

// Fills `data` from its own copy of the blob, in the order OckWriteData wrote it. On false the
// fields may be half filled, so the caller must discard the object. The caller has already checked
// that the header fits.
bool DecodeOckBlob(OckData& data)
{
    const uint8_t* bytes = data.bytes.data();
    const size_t size = data.bytes.size();
    OckBlobReader reader(bytes, size);
    reader.U32(); // the magic, checked by the caller
    // The order of the two tests matters: each consumes a header field, the size first and then
    // the checksum.
    if (reader.U32() != size || reader.U32() != ock::BlobChecksum(bytes, size))
        return false;
    data.objectCount = reader.U32();
    data.cellCount = reader.U32();
    data.portalCount = reader.U32();
    // The limits come before the size arithmetic and the allocations below, which rely on these
    // counts.
    if (data.cellCount > ock::kMaxCells || data.objectCount > ock::kMaxObjects ||
        data.portalCount > ock::kMaxPortals)
        return false;
    data.rowWords = ock::RowWords(data.cellCount);
    // The least the counts need, before anything is allocated for them.
    const uint64_t least = uint64_t(ock::kHeaderSize) + uint64_t(data.cellCount) * ock::kBoxSize +
                           uint64_t(data.objectCount) * ock::kMinObjectSize +
                           uint64_t(data.portalCount) * ock::kPortalSize +
                           uint64_t(data.cellCount) * data.rowWords * 4;
    // Without this, a tiny blob with large counts would make the resizes below allocate far more
    // than it could fill.
    if (least > size)
        return false;

    data.bounds = reader.Box();
    if (!ock::BoxIsValid(data.bounds))
        return false;
    data.cellBoxes.resize(data.cellCount);
    for (OckBox& box : data.cellBoxes)
    {
        box = reader.Box();
        if (!ock::BoxIsValid(box))
            return false;
    }

    data.objectIndices.resize(data.objectCount);
    data.objectBoxes.resize(data.objectCount);
    // Object i owns objectCells from start[i] up to start[i + 1], hence the extra entry. Lists of
    // 2, 0 and 3 cells give starts 0, 2, 2, 5.
    data.objectCellStart.assign(data.objectCount + 1, 0);
    for (uint32_t i = 0; i < data.objectCount; ++i)
    {
        data.objectIndices[i] = reader.Index();
        data.objectBoxes[i] = reader.Box();
        const uint32_t cells = reader.U32();
        // Tests the count against the bytes left before looping over it: with 40 bytes left, 10
        // cells pass and 11 are refused.
        if (reader.Failed() || !ock::BoxIsValid(data.objectBoxes[i]) || cells > reader.Remaining() / 4)
            return false;
        for (uint32_t k = 0; k < cells; ++k)
        {
            const uint32_t cell = reader.U32();
            // Queries use these numbers to index the visible bits without checking them again.
            if (cell >= data.cellCount)
                return false;
            data.objectCells.push_back(cell);
        }
        data.objectCellStart[i + 1] = uint32_t(data.objectCells.size());
    }

    data.portalUserNumbers.resize(data.portalCount);
    data.portalCells.resize(size_t(data.portalCount) * 2);
    std::vector<uint32_t> portalsPerCell(data.cellCount, 0);
    for (uint32_t p = 0; p < data.portalCount; ++p)
    {
        data.portalUserNumbers[p] = reader.Index();
        const uint32_t a = reader.U32();
        const uint32_t b = reader.U32();
        // The walk in OckRunQuery takes the end that is not the current cell, so the two ends must
        // be real and distinct.
        if (reader.Failed() || a >= data.cellCount || b >= data.cellCount || a == b)
            return false;
        data.portalCells[p * 2] = a;
        data.portalCells[p * 2 + 1] = b;
        ++portalsPerCell[a];
        ++portalsPerCell[b];
    }

    data.visibleSets.resize(size_t(data.cellCount) * data.rowWords);
    const uint32_t tailBits = data.cellCount % 32;
    // Bits of a row's last word that stand for no cell. With 35 cells, tailBits is 3 and the mask
    // is 0xFFFFFFF8. A full last word needs the special case, as the formula would give all ones
    // and refuse valid rows.
    const uint32_t tailMask = tailBits == 0 ? 0 : ~((1u << tailBits) - 1);
    for (size_t w = 0; w < data.visibleSets.size(); ++w)
    {
        data.visibleSets[w] = reader.U32();
        if (w % data.rowWords == data.rowWords - 1 && (data.visibleSets[w] & tailMask) != 0)
            return false;
    }
    // Catches a failed read in the loop above, and also bytes left over after the last row.
    if (reader.Failed() || reader.Offset() != size)
        return false;

    // Each cell's portals, so that the walk through open portals never scans them all.
    data.cellPortalStart.assign(data.cellCount + 1, 0);
    // Running totals turn counts into starts: 1, 2 and 1 portals give 0, 1, 3, 4.
    for (uint32_t c = 0; c < data.cellCount; ++c)
        data.cellPortalStart[c + 1] = data.cellPortalStart[c] + portalsPerCell[c];
    data.cellPortals.resize(size_t(data.portalCount) * 2);
    // A separate write position per cell, so that the starts themselves stay intact while the
    // lists are filled. Each portal goes into the lists of both its cells, in ascending order.
    std::vector<uint32_t> fill(data.cellPortalStart.begin(), data.cellPortalStart.end() - 1);
    for (uint32_t p = 0; p < data.portalCount; ++p)
    {
        data.cellPortals[fill[data.portalCells[p * 2]]++] = p;
        data.cellPortals[fill[data.portalCells[p * 2 + 1]]++] = p;
    }
    return true;
}
} // namespace

// Returns an object the caller must hand to OckReleaseData, or null with the reason in `status`,
// which may itself be null.
OckData* OckLoadData(const void* bytes, size_t size, OckLoadStatus* status)
{
    OckLoadStatus ignored;
    OckLoadStatus& result = status ? *status : ignored;
    if (bytes == nullptr || size == 0)
    {
        result = OckLoadStatus::kEmpty;
        return nullptr;
    }
    // Tested before the header size, so that a deprecated blob shorter than the current header is
    // still reported as deprecated.
    if (size >= 4 && std::memcmp(bytes, ock::kDeprecatedMagic, 4) == 0)
    {
        result = OckLoadStatus::kDeprecated;
        return nullptr;
    }
    // Set in advance for the failing returns below, a failed allocation of the object included.
    result = OckLoadStatus::kCorrupt;
    if (size < ock::kHeaderSize || std::memcmp(bytes, ock::kMagic, 4) != 0)
        return nullptr;
    OckData* data = new (std::nothrow) OckData;
    if (data == nullptr)
        return nullptr;
    const auto* begin = static_cast<const uint8_t*>(bytes);
    // The object keeps its own copy, so the caller's buffer is not needed after the call.
    data->bytes.assign(begin, begin + size);
    if (!DecodeOckBlob(*data))
    {
        delete data;
        return nullptr;
    }
    result = OckLoadStatus::kLoaded;
    return data;
}

// Null is accepted. Results of earlier queries point into the data and must not be used
// afterwards.
void OckReleaseData(OckData* data)
{
    delete data;
}

size_t OckGetDataSize(const OckData& data)
{
    return data.bytes.size();
}

const uint8_t* OckGetDataBytes(const OckData& data)
{
    return data.bytes.data();
}

int OckGetStaticObjectCount(const OckData& data)
{
    return int(data.objectCount);
}

// -1 cannot be mistaken for a stored index, because the loader refuses values above INT32_MAX.
int OckGetObjectIndex(const OckData& data, int object)
{
    if (object < 0 || uint32_t(object) >= data.objectCount)
        return -1;
    return data.objectIndices[size_t(object)];
}

bool OckGetObjectBox(const OckData& data, int object, OckBox* box)
{
    if (object < 0 || uint32_t(object) >= data.objectCount || box == nullptr)
        return false;
    *box = data.objectBoxes[size_t(object)];
    return true;
}

int OckGetPortalCount(const OckData& data)
{
    return int(data.portalCount);
}

int OckGetPortalUserNumber(const OckData& data, int portal)
{
    if (portal < 0 || uint32_t(portal) >= data.portalCount)
        return -1;
    return data.portalUserNumbers[size_t(portal)];
}

int OckGetCellCount(const OckData& data)
{
    return int(data.cellCount);
}

OckBox OckGetBounds(const OckData& data)
{
    return data.bounds;
}

// The size in bytes, rounded up to whole 32-bit words.
size_t OckGetGateStateSize(const OckData& data)
{
    return size_t(ock::RowWords(data.portalCount)) * 4;
}

// `gateState` must hold OckGetGateStateSize bytes, as its length cannot be checked here. Portal 10
// is bit 2 of byte 1. The byte is read, changed and written back, so concurrent calls on one state
// need outside locking.
bool OckSetGate(const OckData& data, void* gateState, int portal, bool open)
{
    if (gateState == nullptr || portal < 0 || uint32_t(portal) >= data.portalCount)
        return false;
    auto* bits = static_cast<uint8_t*>(gateState);
    const uint8_t bit = uint8_t(1u << (portal % 8));
    bits[portal / 8] = open ? uint8_t(bits[portal / 8] | bit) : uint8_t(bits[portal / 8] & ~bit);
    return true;
}

bool OckIsGateOpen(const OckData& data, const void* gateState, int portal)
{
    if (portal < 0 || uint32_t(portal) >= data.portalCount)
        return false;
    // No gate state means that the portals are open, as in OckRunQuery. A portal out of range has
    // been answered with false by then.
    if (gateState == nullptr)
        return true;
    return (static_cast<const uint8_t*>(gateState)[portal / 8] >> (portal % 8)) & 1;
}
