// The area table: its defaults, the bounds of GetAreaCost, stored lists of other lengths, the old
// name of area 0, and round trips through the native, swapped and safe reads.

#include "Runtime/NavigationMesh/NavMeshAreas.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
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
// Owns one table for the length of a test and destroys it at the end. Holders are used in place
// and not copied, since each destroys the table it points to.
class AreasHolder
{
public:
    AreasHolder()
    {
        static const bool s_Registered = [] {
            ObjectRegistryStaticInitialize();
            NavMeshAreas::RegisterClass();
            return true;
        }();
        (void)s_Registered;
        m_Areas = static_cast<NavMeshAreas*>(Object::Produce(NavMeshAreas::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Puts the table into its default state, which the tests rely on for every area they do
        // not set themselves.
        m_Areas->Reset();
    }
    ~AreasHolder() { DestroySingleObject(m_Areas); }
    NavMeshAreas* operator->() const { return m_Areas; }
    NavMeshAreas& operator*() const { return *m_Areas; }

private:
    NavMeshAreas* m_Areas;
};

std::vector<uint8_t> CollectBlocks(BlockMemoryCacheWriter& writer)
{
    // The length is that of the whole stream, which may end partway through a block. The division
    // below picks the block and the remainder the byte within it. Call this after CompleteWriting.
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// What a stored table of any length looks like: the object header's fields as the manager writes
// them, then the list.
template <class Object> std::vector<uint8_t> Write(Object& object, bool swapped)
{
    // Object is the template parameter here and hides the class of that name, so a plain struct
    // with a Transfer method, such as StoredAreas, can be written as well as the real table.
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        object.Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        object.Transfer(transfer);
        transfer.CompleteWriting();
    }
    return CollectBlocks(writer);
}

size_t Read(NavMeshAreas& areas, const std::vector<uint8_t>& bytes, bool swapped)
{
    // The cacher takes a pointer to writable bytes, so the const input is copied. The extra byte
    // makes the single block longer than the stream, while the cacher is still told the true
    // length.
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        areas.TransferStreamReadSwapped(transfer);
        // The tests compare this with the stream's length to show that the read used up everything
        // that was written.
        return transfer.EndRead();
    }
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    areas.TransferStreamRead(transfer);
    return transfer.EndRead();
}

// A stored list of any length, written the way the manager writes its own.
struct StoredAreas
{
    // Unlike the real table, this can hold any number of entries. The field name and element type
    // match, so the table can read it as its own list.
    std::vector<NavMeshAreaData> areas;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(areas, "areas"); }
};

std::vector<uint8_t> StoredList(size_t count, const std::string& firstName)
{
    // Entry i costs 10 + i, so a cost tells which stored entry it came from: entry 2 costs 12 and
    // entry 31 costs 41. The first entry takes the given name and the others are called "Stored"
    // and their number.
    StoredAreas stored;
    for (size_t i = 0; i < count; ++i)
        stored.areas.push_back(NavMeshAreaData{i == 0 ? firstName : "Stored " + std::to_string(i), 10.0f + float(i)});
    return Write(stored, false);
}

TEST(NavMeshAreasTest, ResetGivesJump2AndEveryOtherArea1)
{
    AreasHolder areas;
    EXPECT_EQ(areas->GetArea(0).name, "Walkable");
    EXPECT_EQ(areas->GetArea(1).name, "Not Walkable");
    EXPECT_EQ(areas->GetArea(2).name, "Jump");
    EXPECT_EQ(areas->GetArea(3).name, "");
    // Goes over the whole table, so the unnamed areas from 3 up are checked too, and "Not
    // Walkable" is seen to cost 1 like the rest.
    for (int i = 0; i < NavMeshAreas::kAreaCount; ++i)
        EXPECT_EQ(areas->GetAreaCost(i), i == 2 ? 2.0f : 1.0f) << i;
    EXPECT_EQ(areas->GetClassID(), 126);
    EXPECT_STREQ(NavMeshAreas::GetClassStringStatic(), "NavMeshAreas");
}

TEST(NavMeshAreasTest, OutOfRangeIndicesLogAndGiveZero)
{
    AreasHolder areas;
    // 32 and -1 are the nearest indices outside 0 to 31, where an off-by-one in either bound would
    // show. The other two lie far out.
    for (int index : {32, -1, 1000, -1000})
    {
        ThreadLogCapture log;
        EXPECT_EQ(areas->GetAreaCost(index), 0.0f) << index;
        // Comparing the whole list demands exactly one error per call, and the new capture for
        // each index keeps earlier ones out.
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Index out of bounds"}) << index;
    }
}

TEST(NavMeshAreasTest, StoredListsOfOtherLengthsAndTheOldName)
{
    struct Case
    {
        size_t count;
        const char* firstName;
        const char* expectedFirst;
    };
    // One list is longer than the table, one shorter and one of equal length. The old name
    // "Default" is replaced on an exact match: with a space after it, it is kept as stored.
    const Case cases[] = {{40, "Default", "Walkable"}, {3, "Lava", "Lava"}, {32, "Default ", "Default "}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        AreasHolder areas;
        // Set before the read as a marker. A list of 3 does not reach area 20, so the 7 must
        // survive, while the longer lists overwrite it.
        areas->GetArea(20).cost = 7.0f;
        const std::vector<uint8_t> bytes = StoredList(c.count, c.firstName);
        // The manager's own header fields are none, so the list alone is a stored table.
        EXPECT_EQ(Read(*areas, bytes, false), bytes.size());
        EXPECT_EQ(areas->GetArea(0).name, c.expectedFirst);
        // Area 2 lies inside all three lists, so its stored cost of 12 replaces the default of 2
        // in each case.
        EXPECT_EQ(areas->GetAreaCost(2), 12.0f);
        if (c.count >= 32)
        {
            EXPECT_EQ(areas->GetAreaCost(31), 41.0f);
            EXPECT_EQ(areas->GetArea(20).name, "Stored 20");
        }
        else
        {
            // Areas past the end of a short list keep what they held before the read: the marker
            // here, and the defaults for area 3 below.
            EXPECT_EQ(areas->GetAreaCost(20), 7.0f);
            EXPECT_EQ(areas->GetAreaCost(3), 1.0f);
            EXPECT_EQ(areas->GetArea(3).name, "");
        }
        // Written back it holds exactly 32 entries.
        const std::vector<uint8_t> written = Write(*areas, false);
        EXPECT_EQ(written.size(), Write(*areas, false).size());
        int32_t stored = 0;
        // The stream opens with the list's element count as a 32-bit integer. It was written
        // without swapping, so the bytes can be copied straight into one.
        std::memcpy(&stored, written.data(), 4);
        EXPECT_EQ(stored, 32);
    }
}

TEST(NavMeshAreasTest, RoundTripsInTheNativeSwappedAndSafeReads)
{
    AreasHolder source;
    for (int i = 0; i < NavMeshAreas::kAreaCount; ++i)
    {
        // The names run from "Area 0" to "Area 217", so their lengths differ, and every area
        // differs from its default in name and cost. None is "Default", which the read would
        // rename.
        source->GetArea(i).name = "Area " + std::to_string(i * 7);
        source->GetArea(i).cost = 0.5f + float(i);
    }
    auto expectSource = [&](NavMeshAreas& copy) {
        for (int i = 0; i < NavMeshAreas::kAreaCount; ++i)
        {
            EXPECT_EQ(copy.GetArea(i).name, source->GetArea(i).name) << i;
            EXPECT_EQ(copy.GetAreaCost(i), source->GetAreaCost(i)) << i;
        }
    };
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        const std::vector<uint8_t> bytes = Write(*source, swapped);
        // A new holder starts from the defaults, so a match with the source must have come from
        // the bytes.
        AreasHolder copy;
        EXPECT_EQ(Read(*copy, bytes, swapped), bytes.size());
        expectSource(*copy);
    }
    TypeTree tree;
    {
        // Records the table's layout in the tree, by which the safe read matches stored fields to
        // the object. The inner block ends this transfer before the tree is used.
        TypeTreeTransfer transfer(tree, 0, &*source, sizeof(NavMeshAreas));
        source->TransferTypeTree(transfer);
    }
    // The stream and the tree both come from the same source object, so the layout describes
    // exactly these bytes.
    const std::vector<uint8_t> bytes = Write(*source, false);
    std::vector<uint8_t> copyBytes(bytes);
    // The same arrangement as in Read: one block, a byte longer than the stream.
    copyBytes.resize(bytes.size() + 1);
    uint8_t* block = copyBytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copyBytes.size());
    AreasHolder safe;
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    safe->TransferSafeRead(transfer);
    transfer.EndReadObject();
    expectSource(*safe);
}
} // namespace
