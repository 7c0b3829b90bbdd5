// The tile blob's two byte-order conversions: what they refuse (changing nothing) and that a tile
// written in the other order comes back to the native tile's bytes exactly.

#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Builds a tile in either byte order and checks how the header and section conversions change or
// refuse it. The tile sits at a negative cell and has detail vertices, a BV tree and a reserved
// word of four different bytes, so a missed or misplaced swap shows. Sections can be converted
// only while the header is in platform order: an incoming foreign tile needs its header swapped
// first and its sections second. Detail index 4 means the first detail vertex, after the square's
// four corners.
std::vector<unsigned char> DetailedTile(bool swapped)
{
    NavMeshTileWriter writer(2, -3, 10.0f);
    NavAddGrid(writer, 2, -3, 10.0f, 3, 1.5f);
    NavTileWriterPolygon& first = writer.polygon(0);
    first.area = 5;
    first.detailVerts = {{21.0f, 1.75f, -28.0f}};
    first.detailTris = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    writer.setBVTree(true, 6.0f);
    writer.setReserved(0x01020304);
    writer.setOtherByteOrder(swapped);
    return writer.write();
}

void SetWord(std::vector<unsigned char>& blob, size_t offset, int32_t value)
{
    // Copies the bytes in platform order, as the spoiled header must still read as a native one.
    std::memcpy(blob.data() + offset, &value, 4);
}

TEST(NavMeshTileFormatTest, HeaderSwappedTwiceIsByteIdenticalInEitherOrder)
{
    for (bool swapped : {false, true})
    {
        std::vector<unsigned char> blob = DetailedTile(swapped);
        const std::vector<unsigned char> before = blob;
        ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
        // Without this check, a conversion that did nothing would pass the round trip.
        EXPECT_NE(blob, before);
        ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
        EXPECT_EQ(blob, before) << "swapped " << swapped;
    }
}

TEST(NavMeshTileFormatTest, HeaderOfNeitherOrderOrTooShortIsRefused)
{
    std::vector<unsigned char> blob = DetailedTile(false);
    // One changed bit in the leading word makes it match neither byte order.
    blob[0] ^= 1;
    const std::vector<unsigned char> spoiled = blob;
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
    EXPECT_EQ(blob, spoiled);
    std::vector<unsigned char> shortBlob = DetailedTile(false);
    // One byte less than the 72-byte header.
    shortBlob.resize(71);
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(shortBlob.data(), shortBlob.size()));
}

TEST(NavMeshTileFormatTest, SectionConversionRefusalsChangeNoByte)
{
    struct Case
    {
        const char* name;
        void (*spoil)(std::vector<unsigned char>&);
        // Applied after the spoiler, so a size case leaves the header and its counts intact.
        int sizeChange;
    };
    const Case cases[] = {
        {"header still swapped", [](std::vector<unsigned char>& b) { dtNavMeshHeaderSwapEndian(b.data(), b.size()); }, 0},
        {"one byte longer", [](std::vector<unsigned char>&) {}, 1},
        {"one byte shorter", [](std::vector<unsigned char>&) {}, -1},
        // 24 vertices fewer (8 below 0) and 9 polygons more: the counts still meet the size.
        {"negative count",
         [](std::vector<unsigned char>& b) {
             // The tile has 16 vertices. Taking 24 away removes 24 * 12 = 288 bytes and adding 9
             // polygons gives back 9 * 32 = 288, so a check of the total size alone would accept
             // the count of -8.
             NavTileHeader h;
             std::memcpy(&h, b.data(), sizeof(h));
             SetWord(b, 24, h.vertCount - 24);
             SetWord(b, 20, h.polyCount + 9);
         },
         0},
        // 2^27 more polygons add 32 * 2^27 = 2^32 bytes: nothing in 32 bits.
        {"wrapping count",
         [](std::vector<unsigned char>& b) {
             NavTileHeader h;
             std::memcpy(&h, b.data(), sizeof(h));
             // The new count is still positive, so a sign check does not catch it; the size has to
             // be summed in more than 32 bits.
             SetWord(b, 20, h.polyCount + 0x08000000);
         },
         0},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> blob = DetailedTile(false);
        c.spoil(blob);
        blob.resize(size_t(int(blob.size()) + c.sizeChange));
        // Taken after the spoiling and resizing, so the comparison covers the refused call alone.
        const std::vector<unsigned char> before = blob;
        EXPECT_FALSE(dtNavMeshDataSwapEndian(blob.data(), blob.size())) << c.name;
        EXPECT_EQ(blob, before) << c.name;
    }
}

TEST(NavMeshTileFormatTest, EmptyBlobIs72BytesAndConverts)
{
    NavMeshTileWriter writer(0, 0, 10.0f);
    std::vector<unsigned char> blob = writer.write();
    // With no polygons there are no sections, and the header is the whole blob.
    ASSERT_EQ(blob.size(), 72u);
    EXPECT_TRUE(dtNavMeshDataSwapEndian(blob.data(), blob.size()));
}

TEST(NavMeshTileFormatTest, PolygonBytes28To31NeverChange)
{
    std::vector<unsigned char> blob = DetailedTile(false);
    NavTileHeader h;
    std::memcpy(&h, blob.data(), sizeof(h));
    // Polygons follow the header and the 12-byte vertices: 72 + 16 * 12 = 264. Their last four
    // bytes are single-byte fields, which have no order to swap.
    const size_t polys = sizeof(NavTileHeader) + size_t(h.vertCount) * 12;
    std::vector<unsigned char> before = blob;
    ASSERT_TRUE(dtNavMeshDataSwapEndian(blob.data(), blob.size()));
    for (int i = 0; i < h.polyCount; ++i)
        for (size_t b = 28; b < 32; ++b)
            EXPECT_EQ(blob[polys + size_t(i) * 32 + b], before[polys + size_t(i) * 32 + b]);
    // Shows that the conversion did change other bytes.
    EXPECT_NE(blob, before);
}

TEST(NavMeshTileFormatTest, OtherOrderTileConvertsIntoTheNativeBytes)
{
    const std::vector<unsigned char> native = DetailedTile(false);
    std::vector<unsigned char> other = DetailedTile(true);
    ASSERT_EQ(other.size(), native.size());
    // If the writer ignored the byte order, the conversions would have nothing to prove.
    ASSERT_NE(other, native);
    // Sections need the header in platform order: they refuse first.
    EXPECT_FALSE(dtNavMeshDataSwapEndian(other.data(), other.size()));
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(other.data(), other.size()));
    ASSERT_TRUE(dtNavMeshDataSwapEndian(other.data(), other.size()));
    EXPECT_EQ(other, native);
}
} // namespace
