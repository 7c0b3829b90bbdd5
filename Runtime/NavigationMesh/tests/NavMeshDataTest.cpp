// The baked navigation asset through every reader: round trips, the type tree's flags, stored
// data of the other byte order (good, damaged and empty blobs) and stored counts too large for
// the bytes left.

#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds navigation assets in memory, writes them to bytes and reads them back, then compares the
// result with an asset that was never serialised. DataHolder owns one asset for a scope. Fill
// gives it content, Write turns it into bytes in either byte order, and Read takes those bytes
// through one of four readers into a second holder. The reader has to match the order the bytes
// were written in, and the tile blobs have to be built in that order as well. ExpectSame compares
// field by field, while the size, type tree and damage tests look at the bytes, the tree or the
// log directly.
class DataHolder
{
public:
    DataHolder()
    {
        // The static local runs the lambda once per process, however many holders are made, and
        // registration has to come before Produce can make an object from the class ID.
        static const bool s_Registered = []
        {
            ObjectRegistryStaticInitialize();
            NavMeshData::RegisterClass();
            return true;
        }();
        (void)s_Registered;
        m_Data = static_cast<NavMeshData*>(
            Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    ~DataHolder() { DestroySingleObject(m_Data); }
    NavMeshData* operator->() const { return m_Data; }
    NavMeshData& operator*() const { return *m_Data; }

private:
    NavMeshData* m_Data;
};

// Flattens the writer's blocks into one vector. Byte i sits in block i / kBlockSize at offset i %
// kBlockSize. Tile blobs go out as they stand even when swapped is true, so the caller fills the
// asset with blobs already in the other order.
std::vector<uint8_t> Write(NavMeshData& data, bool swapped)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        data.Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        data.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    // Both branches have called CompleteWriting by now, so the length covers the whole stream.
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] =
            writer
                .GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// kNative and kSafe take bytes from an unswapped Write; kSwapped and kSafeSwapped take bytes from
// a swapped one.
enum class Reader
{
    kNative,
    kSwapped,
    kSafe,
    kSafeSwapped
};

// Describes the layout of the asset's class. The safe readers use the tree to find the stored
// fields, so it must match what Write produced.
void BuildTree(NavMeshData& data, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, &data, sizeof(NavMeshData));
    data.TransferTypeTree(transfer);
}

// Returns what EndRead reports for the two stream readers, but the input length itself for the
// safe ones, so comparing the result with the input size tells something only about the first two.
size_t Read(NavMeshData& data, const std::vector<uint8_t>& bytes, Reader reader)
{
    std::vector<uint8_t> copy(bytes);
    // The single block is one byte longer than the stream, so the end position still falls inside
    // it: for 40 stored bytes the block has 41, and offset 40 is still in block 0. It also keeps
    // the buffer from being empty.
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (reader == Reader::kNative)
    {
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, bytes.size());
        data.TransferStreamRead(transfer);
        return transfer.EndRead();
    }
    if (reader == Reader::kSwapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        data.TransferStreamReadSwapped(transfer);
        return transfer.EndRead();
    }
    TypeTree tree;
    // The tree comes from the object that is about to be filled, so stored and current layout
    // agree and no field is skipped or converted for its type.
    BuildTree(data, tree);
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(),
                             reader == Reader::kSafeSwapped ? kSwapEndianess : 0);
    data.TransferSafeRead(transfer);
    transfer.EndReadObject();
    return bytes.size();
}

// One 10 x 10 square with a bounding volume tree, for tile x, y. Equal arguments give equal bytes,
// which lets a test build the expected blob afresh instead of keeping a copy.
std::vector<unsigned char> TileBlob(int x, int y, bool otherOrder)
{
    NavMeshTileWriter writer(x, y, 10.0f);
    writer.addPolygon({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, 0);
    writer.setBVTree(true, 4.0f);
    writer.setOtherByteOrder(otherOrder);
    return writer.write();
}

// Two tiles, one empty; a height mesh with nodes and one without; a terrain; two links.
void Fill(NavMeshData& data, bool otherOrderBlobs)
{
    data.SetName("Baked");
    for (int i = 0; i < 2; ++i)
    {
        NavMeshTileData tile;
        const std::vector<unsigned char> blob = TileBlob(i, 3, otherOrderBlobs);
        tile.m_MeshData.assign(blob.begin(), blob.end());
        data.GetNavMeshTiles().push_back(tile);
    }
    // This third tile has no bytes at all, so the swapping readers also meet a blob without a
    // header.
    data.GetNavMeshTiles().push_back(NavMeshTileData{});
    data.SetNavMeshParams(NavMeshParams{12.0f, 2.5f, 0.75f, 0.5f, 0.25f});
    data.GetHeightmaps().push_back(HeightmapData{Vector3f(1, 2, 3), PPtr<Object>(41)});
    HeightMeshData mesh;
    mesh.m_Vertices = {Vector3f(0, 1, 0), Vector3f(0, 1, 4), Vector3f(4, 1.5f, 0)};
    mesh.m_Indices = {0, 1, 2};
    // Centre and extent span (0, 1, 0) to (4, 1.5, 4), the same box as the node below.
    mesh.m_Bounds = AABB(Vector3f(2, 1.25f, 2), Vector3f(2, 0.25f, 2));
    mesh.m_Nodes = {HeightMeshBVNode{Vector3f(0, 1, 0), Vector3f(4, 1.5f, 4), 0, 1}};
    data.GetHeightMeshes().push_back(mesh);
    // push_back copied the mesh, so clearing the nodes here changes only the second entry.
    mesh.m_Nodes.clear();
    data.GetHeightMeshes().push_back(mesh);
    // The link type 7 reads as 1792 if its two bytes stay unswapped, whereas the 65535 of the next
    // link looks the same in both orders and checks the upper end of the range instead.
    data.GetOffMeshLinks().push_back(
        AutoOffMeshLinkData{Vector3f(1, 0, 1), Vector3f(3, 1, 1), 0.5f, 7, 3, 1});
    data.GetOffMeshLinks().push_back(
        AutoOffMeshLinkData{Vector3f(-1, 0, 2), Vector3f(-3, 0, 2), 0.25f, 65535, 31, 0});
}

// Floats are compared exactly, because a round trip moves bits and computes nothing. The sizes are
// asserted before each loop since a mismatch would index past the shorter list; such an assertion
// leaves this helper only, and the calling test goes on.
void ExpectSame(const NavMeshData& a, const NavMeshData& b)
{
    EXPECT_STREQ(a.GetName(), b.GetName());
    ASSERT_EQ(a.GetNavMeshTiles().size(), b.GetNavMeshTiles().size());
    for (size_t i = 0; i < a.GetNavMeshTiles().size(); ++i)
        EXPECT_EQ(a.GetNavMeshTiles()[i].m_MeshData, b.GetNavMeshTiles()[i].m_MeshData) << i;
    // Comparing raw memory works because the parameters are five floats with no padding between
    // them.
    EXPECT_TRUE(std::memcmp(&a.GetNavMeshParams(), &b.GetNavMeshParams(), sizeof(NavMeshParams)) == 0);
    ASSERT_EQ(a.GetHeightmaps().size(), b.GetHeightmaps().size());
    for (size_t i = 0; i < a.GetHeightmaps().size(); ++i)
    {
        EXPECT_EQ(a.GetHeightmaps()[i].position, b.GetHeightmaps()[i].position);
        EXPECT_EQ(a.GetHeightmaps()[i].terrainData, b.GetHeightmaps()[i].terrainData);
    }
    ASSERT_EQ(a.GetHeightMeshes().size(), b.GetHeightMeshes().size());
    for (size_t i = 0; i < a.GetHeightMeshes().size(); ++i)
    {
        const HeightMeshData& x = a.GetHeightMeshes()[i];
        const HeightMeshData& y = b.GetHeightMeshes()[i];
        EXPECT_EQ(x.m_Vertices, y.m_Vertices);
        EXPECT_EQ(x.m_Indices, y.m_Indices);
        EXPECT_EQ(x.m_Bounds.m_Center, y.m_Bounds.m_Center);
        EXPECT_EQ(x.m_Bounds.m_Extent, y.m_Bounds.m_Extent);
        ASSERT_EQ(x.m_Nodes.size(), y.m_Nodes.size());
        for (size_t n = 0; n < x.m_Nodes.size(); ++n)
        {
            EXPECT_EQ(x.m_Nodes[n].min, y.m_Nodes[n].min);
            EXPECT_EQ(x.m_Nodes[n].max, y.m_Nodes[n].max);
            EXPECT_EQ(x.m_Nodes[n].i, y.m_Nodes[n].i);
            EXPECT_EQ(x.m_Nodes[n].n, y.m_Nodes[n].n);
        }
    }
    ASSERT_EQ(a.GetOffMeshLinks().size(), b.GetOffMeshLinks().size());
    for (size_t i = 0; i < a.GetOffMeshLinks().size(); ++i)
    {
        const AutoOffMeshLinkData& x = a.GetOffMeshLinks()[i];
        const AutoOffMeshLinkData& y = b.GetOffMeshLinks()[i];
        EXPECT_EQ(x.m_Start, y.m_Start);
        EXPECT_EQ(x.m_End, y.m_End);
        EXPECT_EQ(x.m_Radius, y.m_Radius);
        EXPECT_EQ(x.m_LinkType, y.m_LinkType);
        EXPECT_EQ(x.m_Area, y.m_Area);
        EXPECT_EQ(x.m_LinkDirection, y.m_LinkDirection);
    }
}

// The source is filled in native order and never written, so it is the expected result for all
// four cases. Each case stores its own asset, whose blobs follow the byte order of the write.
TEST(NavMeshDataTest, RoundTripsThroughEveryReader)
{
    DataHolder source;
    Fill(*source, false);
    EXPECT_EQ(source->GetClassID(), 238);
    EXPECT_STREQ(NavMeshData::GetClassStringStatic(), "NavMeshData");
    struct Case
    {
        const char* name;
        bool swappedWrite;
        Reader reader;
    };
    const Case cases[] = {{"native", false, Reader::kNative},
                          {"swapped", true, Reader::kSwapped},
                          {"safe", false, Reader::kSafe},
                          {"safe swapped", true, Reader::kSafeSwapped}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The other byte order's player data holds its blobs in that order too.
        DataHolder stored;
        Fill(*stored, c.swappedWrite);
        const std::vector<uint8_t> bytes = Write(*stored, c.swappedWrite);
        DataHolder copy;
        // Capture starts after the write, so the errors checked below come from reading alone.
        ThreadLogCapture log;
        EXPECT_EQ(Read(*copy, bytes, c.reader), bytes.size());
        EXPECT_TRUE(log.Errors().empty());
        ExpectSame(*source, *copy);
    }
}

TEST(NavMeshDataTest, StreamedSizesOfTheRecords)
{
    // Name, tiles, five floats and the three lists, then one more entry of each kind.
    DataHolder data;
    const size_t empty = Write(*data, false).size();
    EXPECT_EQ(empty, 4u + 4u + 20u + 4u + 4u + 4u);
    // The list's count is already part of the empty size, so an entry adds only itself: two
    // positions of 12 bytes, a radius of 4, and 4 for link type, area and direction together.
    data->GetOffMeshLinks().push_back(AutoOffMeshLinkData{});
    EXPECT_EQ(Write(*data, false).size(), empty + 32);
    // 12 bytes of position and 12 for the terrain reference.
    data->GetHeightmaps().push_back(HeightmapData{});
    EXPECT_EQ(Write(*data, false).size(), empty + 32 + 24);
    // Three counts of 4 bytes for vertices, indices and nodes, plus 24 for the bounds.
    data->GetHeightMeshes().push_back(HeightMeshData{});
    EXPECT_EQ(Write(*data, false).size(), empty + 32 + 24 + 36);
    // Two corners of 12 bytes and two integers of 4.
    data->GetHeightMeshes()[0].m_Nodes.push_back(HeightMeshBVNode{});
    EXPECT_EQ(Write(*data, false).size(), empty + 32 + 24 + 36 + 32);
    // A tile of 5 bytes is padded to 8.
    data->GetNavMeshTiles().push_back(NavMeshTileData{{1, 2, 3, 4, 5}});
    // The 4 is the blob's own count, and the 8 are its five bytes with three of padding.
    EXPECT_EQ(Write(*data, false).size(), empty + 32 + 24 + 36 + 32 + 4 + 8);
}

// An empty asset is enough here, because the tree describes the element of a list once, whatever
// number of entries the list holds.
TEST(NavMeshDataTest, TypeTreeFlagsVectorsAndAlignsTheBlob)
{
    DataHolder data;
    TypeTree tree;
    BuildTree(*data, tree);
    int vectorNodes = 0;
    bool blobAligned = false;
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().FirstChild(); !field.IsNull(); field = field.NextSibling())
        fields.push_back(field.Name());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name", "m_NavMeshTiles", "m_NavMeshParams", "m_Heightmaps",
                                                "m_HeightMeshes", "m_OffMeshLinks"}));
    // Walks the whole tree with an explicit stack. The order of visits doesn't matter, since the
    // loop only counts nodes and tests flags.
    std::vector<TypeTreeIterator> stack{tree.Root()};
    while (!stack.empty())
    {
        const TypeTreeIterator node = stack.back();
        stack.pop_back();
        if (std::string(node.Type()) == "Vector3f")
        {
            ++vectorNodes;
            // Only this one bit has to be set; other flags on the node are ignored.
            EXPECT_NE(node.Node().m_MetaFlag & 0x200000u, 0u) << node.Name();
        }
        if (std::string(node.Name()) == "m_MeshData")
            blobAligned = (node.Node().m_MetaFlag & kAlignBytesFlag) != 0;
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            stack.push_back(child);
    }
    // position; vertices, centre, extent; min, max; start, end.
    EXPECT_EQ(vectorNodes, 8);
    EXPECT_TRUE(blobAligned);
}

TEST(NavMeshDataTest, OtherOrderBlobsArriveInPlatformOrder)
{
    DataHolder native;
    Fill(*native, false);
    DataHolder stored;
    Fill(*stored, true);
    // Without this difference the test would pass even if the reader left the blobs alone.
    ASSERT_NE(stored->GetNavMeshTiles()[0].m_MeshData, native->GetNavMeshTiles()[0].m_MeshData);
    const std::vector<uint8_t> bytes = Write(*stored, true);
    DataHolder copy;
    ThreadLogCapture log;
    Read(*copy, bytes, Reader::kSwapped);
    // Taken is checked rather than Errors, so a successful conversion may not log even a warning.
    EXPECT_TRUE(log.Taken().empty());
    // Writing both assets natively compares every stored field and blob in one step.
    EXPECT_EQ(Write(*copy, false), Write(*native, false));
}

// A tile that can't be converted must not spoil the rest of the asset: its bytes stay as stored
// and its neighbours are still converted.
TEST(NavMeshDataTest, DamagedBlobLogsBothStepsAndKeepsItsBytes)
{
    for (Reader reader : {Reader::kSwapped, Reader::kSafeSwapped})
    {
        DataHolder stored;
        Fill(*stored, true);
        std::vector<UInt8>& blob = stored->GetNavMeshTiles()[1].m_MeshData;
        // XOR with a nonzero value changes the byte whatever it held before.
        blob[0] ^= 0x5a; // the magic
        // Copied before writing, as the expected bytes after the failed conversion.
        const std::vector<UInt8> damaged = blob;
        const std::vector<uint8_t> bytes = Write(*stored, true);
        DataHolder copy;
        ThreadLogCapture log;
        Read(*copy, bytes, reader);
        // One bad blob gives two errors, first from the header and then from the data, in that
        // order. The empty tile adds none.
        EXPECT_EQ(log.Errors(),
                  (std::vector<std::string>{"!dtNavMeshHeaderSwapEndian (&data[0])",
                                            "!dtNavMeshDataSwapEndian (&data[0], data.size ())"}));
        EXPECT_EQ(copy->GetNavMeshTiles()[1].m_MeshData, damaged);
        // The good tile beside it and the empty one are as the native build has them.
        EXPECT_EQ(copy->GetNavMeshTiles()[0].m_MeshData, TileBlob(0, 3, false));
        EXPECT_TRUE(copy->GetNavMeshTiles()[2].m_MeshData.empty());
    }
}

TEST(NavMeshDataTest, HugeStoredCountReadsEmptyWithOneReport)
{
    DataHolder stored;
    std::vector<uint8_t> bytes = Write(*stored, false);
    // Guards the fixed offset below: name 4, tiles 4, parameters 20 and height maps 4 put the next
    // count at byte 32.
    ASSERT_EQ(bytes.size(), 40u);
    const int32_t huge = 2147483647;
    // The largest signed 32-bit count, with only the 4 bytes of the link count left behind it.
    std::memcpy(&bytes[32], &huge, 4); // the m_HeightMeshes count
    DataHolder copy;
    // Three entries beforehand show that the reader empties the list instead of leaving old
    // content in place.
    copy->GetHeightMeshes().resize(3);
    ThreadLogCapture log;
    Read(*copy, bytes, Reader::kNative);
    EXPECT_TRUE(copy->GetHeightMeshes().empty());
    // The capacity of 3 comes from the resize above, so no memory was taken for the stored count.
    EXPECT_EQ(copy->GetHeightMeshes().capacity(), 3u); // shrunk, never grown
    EXPECT_EQ(log.Errors().size(), 1u);
}
} // namespace
