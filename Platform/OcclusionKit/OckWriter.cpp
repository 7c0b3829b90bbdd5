// Writes "OCK2" blobs (layout in Internal/OckFormat.h). The writer checks what the loader checks,
// so a blob it writes always loads.

#include "Platform/OcclusionKit/OckWriter.h"

#include "Platform/OcclusionKit/Internal/OckFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Appends little-endian values to a vector it does not own, mirroring OckBlobReader field by
// field.
class OckBlobWriter
{
public:
    explicit OckBlobWriter(std::vector<uint8_t>& out) : m_Out(out) {}
    void U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Out.push_back(uint8_t(value >> (8 * i)));
    }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    void Box(const OckBox& box)
    {
        for (float v : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
            F32(v);
    }
    // Overwrites four bytes already written; the offset must lie within the output.
    void PatchU32(size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Out[offset + size_t(i)] = uint8_t(value >> (8 * i));
    }

private:
    std::vector<uint8_t>& m_Out;
};

OckBox OckUnion(const OckBox& a, const OckBox& b)
{
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

// Returns false so that a check can store its message and leave in one statement.
bool OckFail(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}
} // namespace

// Checks the whole source first and writes afterwards, so a source refused by those checks leaves
// `blob` as it was. On success `error` is not touched, so the return value is what tells the
// outcome.
bool OckWriteData(const OckSource& source, std::vector<uint8_t>& blob, std::string& error)
{
    const size_t cellCount = source.cells.size();
    if (cellCount > ock::kMaxCells || source.objects.size() > ock::kMaxObjects ||
        source.portals.size() > ock::kMaxPortals)
        return OckFail(error, "too many cells, objects or portals");
    // The sign is tested before the cast, which would turn -1 into a huge number.
    auto cellInRange = [cellCount](int cell) { return cell >= 0 && size_t(cell) < cellCount; };

    OckBox bounds = source.bounds;
    bool haveBounds = source.hasBounds;
    for (size_t c = 0; c < cellCount; ++c)
    {
        const OckCellSource& cell = source.cells[c];
        if (!ock::BoxIsValid(cell.box))
            return OckFail(error, "cell " + std::to_string(c) + ": the box is not finite with min <= max");
        for (int other : cell.visibleCells)
            if (!cellInRange(other))
                return OckFail(error, "cell " + std::to_string(c) + ": visible cell " +
                                          std::to_string(other) + " does not exist");
        // The first box replaces the bounds instead of being merged with them, so the starting
        // value of `bounds` does not leak into the union. Cells from x = 0 to 4 and from 3 to 9
        // give 0 to 9. Bounds given by the source are kept as they are, even if a box sticks out.
        if (!source.hasBounds)
            bounds = haveBounds ? OckUnion(bounds, cell.box) : cell.box;
        haveBounds = true;
    }
    for (size_t i = 0; i < source.objects.size(); ++i)
    {
        const OckObjectSource& object = source.objects[i];
        // The index is stored unsigned, and the loader refuses what a negative one would become.
        if (object.index < 0)
            return OckFail(error, "object " + std::to_string(i) + ": negative index");
        if (!ock::BoxIsValid(object.box))
            return OckFail(error, "object " + std::to_string(i) + ": the box is not finite with min <= max");
        for (int cell : object.cells)
            if (!cellInRange(cell))
                return OckFail(error, "object " + std::to_string(i) + ": cell " + std::to_string(cell) +
                                          " does not exist");
        if (!source.hasBounds)
            bounds = haveBounds ? OckUnion(bounds, object.box) : object.box;
        haveBounds = true;
    }
    if (!ock::BoxIsValid(bounds))
        return OckFail(error, "the bounds are not finite with min <= max");
    for (size_t p = 0; p < source.portals.size(); ++p)
    {
        const OckPortalSource& portal = source.portals[p];
        if (portal.userNumber < 0)
            return OckFail(error, "portal " + std::to_string(p) + ": negative user number");
        if (!cellInRange(portal.cellA) || !cellInRange(portal.cellB))
            return OckFail(error, "portal " + std::to_string(p) + ": a cell does not exist");
        // The loader refuses such a portal as well.
        if (portal.cellA == portal.cellB)
            return OckFail(error, "portal " + std::to_string(p) + ": joins a cell to itself");
    }

    blob.clear();
    OckBlobWriter out(blob);
    // Goes straight into the vector that `out` also appends to. From here on, the order of the
    // writes must match the reads in DecodeOckBlob.
    blob.insert(blob.end(), ock::kMagic, ock::kMagic + 4);
    out.U32(0); // size, patched below
    out.U32(0); // checksum, patched below
    // Objects come before cells in the header, although the cell boxes are written before the
    // objects.
    out.U32(uint32_t(source.objects.size()));
    out.U32(uint32_t(cellCount));
    out.U32(uint32_t(source.portals.size()));
    out.Box(haveBounds ? bounds : OckBox{});
    for (const OckCellSource& cell : source.cells)
        out.Box(cell.box);
    for (const OckObjectSource& object : source.objects)
    {
        out.U32(uint32_t(object.index));
        out.Box(object.box);
        std::vector<uint32_t> cells;
        // The blob has no notion of a default, so an empty list is resolved here into explicit
        // cell numbers. If the box touches no cell, a count of 0 is written.
        if (object.cells.empty())
        {
            for (size_t c = 0; c < cellCount; ++c)
                if (ock::BoxesTouch(object.box, source.cells[c].box))
                    cells.push_back(uint32_t(c));
        }
        else
        {
            // Already checked against the cell count above, so the conversion to unsigned keeps
            // the values.
            cells.assign(object.cells.begin(), object.cells.end());
        }
        out.U32(uint32_t(cells.size()));
        for (uint32_t cell : cells)
            out.U32(cell);
    }
    for (const OckPortalSource& portal : source.portals)
    {
        out.U32(uint32_t(portal.userNumber));
        out.U32(uint32_t(portal.cellA));
        out.U32(uint32_t(portal.cellB));
    }
    const uint32_t rowWords = ock::RowWords(uint32_t(cellCount));
    // One row reused for each cell, which is why it is cleared at the top of the loop.
    std::vector<uint32_t> row(rowWords);
    for (size_t c = 0; c < cellCount; ++c)
    {
        const OckCellSource& cell = source.cells[c];
        std::fill(row.begin(), row.end(), 0u);
        // Bit 35 is bit 3 of word 1.
        auto set = [&row](size_t bit) { row[bit / 32] |= 1u << (bit % 32); };
        if (cell.seesAllCells)
            for (size_t other = 0; other < cellCount; ++other)
                set(other);
        // Adds nothing when seesAllCells is set. The cell's own bit follows whatever the source
        // lists.
        for (int other : cell.visibleCells)
            set(size_t(other));
        set(c);
        // Only bits below cellCount are set, so the unused tail of the last word stays zero, as
        // the loader demands.
        for (uint32_t word : row)
            out.U32(word);
    }
    // The size field has 32 bits. The length is known only now, so this failure, unlike the
    // earlier ones, empties the blob.
    if (blob.size() > UINT32_MAX)
    {
        blob.clear();
        return OckFail(error, "the data does not fit in 4 GiB");
    }
    // The size goes in before the checksum is computed, because the loader computes its checksum
    // over a blob with the size in place.
    out.PatchU32(4, uint32_t(blob.size()));
    out.PatchU32(ock::kChecksumOffset, ock::BlobChecksum(blob.data(), blob.size()));
    return true;
}
