// The stream backends (native and swapped, both directions), the reference transfers through the
// instance-ID hook, the stored-count checks and the reference-visiting backend.

#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/FakeInstanceIDRemapHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Serves only as the type argument of PPtr; no Target object is created in these tests.
struct Target
{
    static const char* GetClassStringStatic() { return "Target"; }
};

struct Inner
{
    SInt16 s = 0;
    PPtr<Target> ref;
    bool operator==(const Inner&) const = default;
    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(s, "s");
        // The two bytes of s are padded to four here, so ref begins on a four-byte boundary.
        transfer.Align();
        transfer.Transfer(ref, "ref", kStrongPPtrMask);
    }
};

struct Sample
{
    bool flag = false;
    UInt8 byte = 0;
    SInt32 i = 0;
    UInt64 big = 0;
    double d = 0;
    // Unlike the std::vector members, this container is given a memory label when constructed.
    dynamic_array<float> floats{kMemDefault};
    std::vector<SInt16> shorts;
    std::vector<Inner> inners;
    PPtr<Target> ref;
    std::vector<PPtr<Target>> refs;

    // Floating-point members are compared exactly, which works because a round trip has to return
    // the same values without any rounding. The float arrays are copied into vectors for the
    // comparison.
    bool operator==(const Sample& o) const
    {
        return flag == o.flag && byte == o.byte && i == o.i && big == o.big && d == o.d &&
               std::vector<float>(floats.begin(), floats.end()) == std::vector<float>(o.floats.begin(), o.floats.end()) &&
               shorts == o.shorts && inners == o.inners && ref == o.ref && refs == o.refs;
    }
    static const char* GetTypeString() { return "Sample"; }
    // The write, read and remap backends all run through this one function, so the order of calls
    // is the stored layout. Reordering fields changes the byte offsets checked by the round-trip
    // test and the visiting order expected by the remap test.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "m_Flag");
        transfer.Transfer(byte, "m_Byte");
        transfer.Align();
        transfer.Transfer(i, "m_I");
        transfer.Transfer(big, "m_Big");
        transfer.Transfer(d, "m_D");
        transfer.Transfer(floats, "m_Floats");
        transfer.Transfer(shorts, "m_Shorts");
        // Three SInt16 elements take 6 bytes after the count, so two bytes of padding are needed
        // before the next field.
        transfer.Align();
        transfer.Transfer(inners, "m_Inners");
        // Passed without the strong mask, unlike m_Refs, so that the remap test can tell flagged
        // references from unflagged ones.
        transfer.Transfer(ref, "m_Ref");
        transfer.Transfer(refs, "m_Refs", kStrongPPtrMask);
    }
};

// The values are chosen to expose mistakes: every byte of big differs, so a wrong byte order
// shows, negative numbers test sign handling, and the second Inner holds reference 0. The remap
// test lists these instance IDs literally, so both must change together.
Sample MakeSample()
{
    Sample s;
    s.flag = true;
    s.byte = 0xAB;
    s.i = -123456;
    s.big = 0x0102030405060708ull;
    s.d = 2.5;
    for (float f : {1.5f, -2.0f, 3.25f})
        s.floats.push_back(f);
    s.shorts = {1, -2, 300};
    s.inners = {Inner{7, PPtr<Target>(3)}, Inner{-8, PPtr<Target>(0)}};
    s.ref = PPtr<Target>(42);
    s.refs = {PPtr<Target>(5), PPtr<Target>(6)};
    return s;
}

// Joins the writer's separate blocks into one contiguous vector. The quotient selects the block
// and the remainder the offset in it, so index kBlockSize is byte 0 of block 1.
std::vector<uint8_t> Flatten(const BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Writes one value as the root and returns its bytes. Flatten runs only after CompleteWriting, and
// a failed completion is recorded without stopping the test.
template <class Writer, class T> std::vector<uint8_t> WriteBytes(T& value, UInt32 flags)
{
    BlockMemoryCacheWriter memory(kMemSerialization);
    Writer writer(flags);
    writer.SetupWrite(memory);
    writer.Transfer(value, "Base");
    EXPECT_TRUE(writer.CompleteWriting());
    return Flatten(memory);
}

// Reads `bytes` with Reader; returns the position reached.
template <class Reader, class T> size_t ReadBytes(std::vector<uint8_t> bytes, T& value, UInt32 flags)
{
    const size_t length = bytes.size();
    // The block is one byte larger than the data, while the cacher is still told the real length.
    // For 16 bytes the block size is 17, so the data ends inside the block, and even an empty
    // input has a block to point at. The vector is taken by value, so the caller's bytes keep
    // their size.
    bytes.resize(length + 1);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, length + 1);
    Reader reader(flags);
    reader.SetupRead(cacher, 0, length);
    reader.Transfer(value, "Base");
    return reader.EndRead();
}

// Collects log messages while an instance is in scope. The list is static because the callback is
// a plain function without an object, so two captures must not overlap; the constructor clears
// what an earlier test left.
struct StreamLogCapture
{
    static inline std::vector<std::string> messages;
    StreamLogCapture()
    {
        messages.clear();
        SetLogCallback(&Capture, true);
    }
    ~StreamLogCapture() { SetLogCallback(nullptr, true); }
    static void Capture(const std::string& message, const std::string&, int) { messages.push_back(message); }
};

// The swapped member selects the writer and reader pair, and the same flags go to both sides.
struct RoundTripCase
{
    const char* name;
    bool swapped;
    UInt32 flags;
};
class StreamRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};
} // namespace

TEST_P(StreamRoundTrip, WrittenAndReadBackEqual)
{
    // Has to stay alive across both the write and the read: in the serialized cases references are
    // mapped through the hook, and without one they would come back as 0.
    FakeInstanceIDRemapHook hook;
    const RoundTripCase& c = GetParam();
    Sample original = MakeSample();
    Sample read;
    size_t end = 0;
    std::vector<uint8_t> bytes;
    if (c.swapped)
    {
        bytes = WriteBytes<StreamWriteSwappedTransfer>(original, c.flags);
        end = ReadBytes<StreamReadSwappedTransfer>(bytes, read, c.flags);
    }
    else
    {
        bytes = WriteBytes<StreamWriteTransfer>(original, c.flags);
        end = ReadBytes<StreamReadTransfer>(bytes, read, c.flags);
    }
    // Equal values alone could hide leftover bytes; this also requires the reader to stop exactly
    // where the writer did.
    EXPECT_EQ(end, bytes.size());
    EXPECT_TRUE(read == original);
    // bool, UInt8, two bytes of padding, then m_I in the stream's byte order.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0xAB);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 0);
    // The value -123456 is 0xFFFE1DC0, so the native stream has 0xC0 at offset 4 and 0xFF at
    // offset 7, and the swapped stream has them the other way round. The native expectation
    // assumes a little-endian host.
    const UInt32 i = UInt32(original.i);
    EXPECT_EQ(bytes[4], c.swapped ? UInt8(i >> 24) : UInt8(i));
    EXPECT_EQ(bytes[7], c.swapped ? UInt8(i) : UInt8(i >> 24));
}

INSTANTIATE_TEST_SUITE_P(Backends, StreamRoundTrip,
                         testing::Values(RoundTripCase{"Native", false, 0},
                                         RoundTripCase{"NativeSerialized", false, kReadWriteFromSerializedFile},
                                         RoundTripCase{"Swapped", true, kSwapEndianess},
                                         RoundTripCase{"SwappedSerialized", true, kSwapEndianess | kReadWriteFromSerializedFile}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(StreamTransferReferences, MappedThroughTheHookAndZeroWithoutIt)
{
    PPtr<Target> ref(42);
    {
        FakeInstanceIDRemapHook hook;
        std::vector<uint8_t> bytes = WriteBytes<StreamWriteTransfer>(ref, kReadWriteFromSerializedFile);
        // Four bytes of file ID followed directly by eight of path ID, with no padding between
        // them.
        ASSERT_EQ(bytes.size(), 12u);
        SInt32 fileID;
        SInt64 pathID;
        std::memcpy(&fileID, bytes.data(), 4);
        std::memcpy(&pathID, bytes.data() + 4, 8);
        EXPECT_EQ(fileID, 0);
        EXPECT_EQ(pathID, 420);

        // Object copies store the instance ID itself.
        bytes = WriteBytes<StreamWriteTransfer>(ref, 0);
        // Here fileID is just a four-byte buffer for the instance ID.
        std::memcpy(&fileID, bytes.data(), 4);
        EXPECT_EQ(fileID, 42);
    }
    // No hook: writes {0, 0}, reads 0.
    std::vector<uint8_t> bytes = WriteBytes<StreamWriteTransfer>(ref, kReadWriteFromSerializedFile);
    EXPECT_EQ(bytes, std::vector<uint8_t>(12, 0));
    // Sets the low byte of the path ID, making the stored reference nonzero. The result 0 below
    // then comes from the absent hook, and the starting value 99 shows that the destination was
    // overwritten.
    bytes[4] = 10;
    PPtr<Target> read(99);
    ReadBytes<StreamReadTransfer>(bytes, read, kReadWriteFromSerializedFile);
    EXPECT_EQ(read.GetInstanceID(), 0);
}

TEST(StreamTransferTypeless, NullDestinationSkipsAndAlignsSizeZeroDoesNothing)
{
    // count 5, five bytes, three of padding, then an int 77.
    std::vector<uint8_t> bytes = {5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 77, 0, 0, 0};
    bytes.push_back(0);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, 16, 17);
    // Both passes must end at the same place: the count moves the position to 4, five data bytes
    // to 9, and the alignment to 12, where 77 is stored.
    for (bool skip : {true, false})
    {
        StreamReadTransfer reader;
        reader.SetupRead(cacher, 0, 16);
        UInt32 size = 0;
        reader.TransferTypeless(&size, "m_Data");
        // Fatal on mismatch, because the buffer below has room for exactly five bytes.
        ASSERT_EQ(size, 5u);
        uint8_t data[5] = {};
        reader.TransferTypelessData(size, skip ? nullptr : data);
        if (!skip)
        {
            EXPECT_EQ(data[4], 5);
        }
        reader.TransferTypelessData(0, nullptr); // no align, no move
        SInt32 after = 0;
        reader.Transfer(after, "m_After");
        EXPECT_EQ(after, 77);
        EXPECT_EQ(reader.EndRead(), 16u);
    }

    // Size 0 after an odd position must not align.
    StreamReadTransfer reader;
    reader.SetupRead(cacher, 0, 16);
    UInt8 first = 0;
    reader.Transfer(first, "m_First");
    reader.TransferTypelessData(0, nullptr);
    // Alignment would have moved the position from 1 to 4.
    EXPECT_EQ(reader.GetCachedReader().GetPosition(), 1u);
    reader.EndRead();
}

namespace
{
// The count is signed so that -1 can be given directly; it is stored as 0xFFFFFFFF.
struct CountCase
{
    const char* name;
    SInt32 count;
    bool swapped;
};
class StoredCounts : public testing::TestWithParam<CountCase>
{
};
} // namespace

TEST_P(StoredCounts, ImpossibleCountsReadAsEmptyWithOneMessage)
{
    const CountCase& c = GetParam();
    StreamLogCapture log;
    // A vector<SInt32> whose stored count claims more than the 12 bytes after it could hold.
    std::vector<uint8_t> bytes(16, 0);
    UInt32 count = UInt32(c.count);
    // The count is swapped by hand so that the swapped reader sees the intended number. The rest
    // of the buffer is zero and needs no swapping.
    if (c.swapped)
        count = __builtin_bswap32(count);
    std::memcpy(bytes.data(), &count, 4);
    // Starts with elements so that the empty result proves the reader cleared the vector.
    std::vector<SInt32> values = {1, 2, 3};
    if (c.swapped)
        ReadBytes<StreamReadSwappedTransfer>(bytes, values, kSwapEndianess);
    else
        ReadBytes<StreamReadTransfer>(bytes, values, 0);
    EXPECT_TRUE(values.empty());
    // Fatal on mismatch, since the next check indexes the first message.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0],
              "The file 'none' is corrupted! Remove it and launch orvex again!\n[Position out of bounds!]");
}

// JustTooMany is the boundary: 4 elements need 16 bytes and only 12 follow the count. The passing
// side, 3 elements in 12 bytes, is tested below.
INSTANTIATE_TEST_SUITE_P(Counts, StoredCounts,
                         testing::Values(CountCase{"Huge", 0x7FFFFFFF, false}, CountCase{"Negative", -1, false},
                                         CountCase{"JustTooMany", 4, false}, CountCase{"HugeSwapped", 0x7FFFFFFF, true},
                                         CountCase{"NegativeSwapped", -1, true}),
                         [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

TEST(StoredCounts, CountThatFitsExactlyIsRead)
{
    StreamLogCapture log;
    std::vector<uint8_t> bytes = {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    std::vector<SInt32> values;
    EXPECT_EQ(ReadBytes<StreamReadTransfer>(bytes, values, 0), 16u);
    EXPECT_EQ(values, (std::vector<SInt32>{1, 2, 3}));
    EXPECT_TRUE(log.messages.empty());

    // A typeless count past the range is refused the same way.
    std::vector<uint8_t> typeless = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    typeless.push_back(0);
    uint8_t* block = typeless.data();
    MemoryCacherReadBlocks cacher(&block, 8, 9);
    StreamReadTransfer reader;
    reader.SetupRead(cacher, 0, 8);
    // Starts at 1 so that the 0 expected below must have been written by the reader. The stored
    // count is 0x7FFFFFFF with only four bytes after it.
    UInt32 size = 1;
    reader.TransferTypeless(&size, "m_Data");
    EXPECT_EQ(size, 0u);
    reader.EndRead();
    // The capture is shared with the first half, which was checked to log nothing, so this one
    // message belongs to the typeless read.
    EXPECT_EQ(log.messages.size(), 1u);
}

namespace
{
// Adds 1000 to every ID and records the meta flags it saw.
class OffsetFunctor : public GenerateIDFunctor
{
public:
    std::vector<std::pair<SInt32, UInt32>> seen;
    // Returns a changed ID for every call, including ID 0; whether that result reaches the object
    // depends on the writeBack argument of the transfer.
    SInt32 RemapInstanceID(SInt32 id, TransferMetaFlags flags) override
    {
        seen.emplace_back(id, UInt32(flags));
        return id + 1000;
    }
};
} // namespace

TEST(RemapPPtrTransfer, VisitsEveryReferenceWithItsFlagsAndWritesBack)
{
    for (bool writeBack : {false, true})
    {
        // Built anew for each pass, because the pass with write-back changes the IDs in it.
        Sample sample = MakeSample();
        OffsetFunctor functor;
        RemapPPtrTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        remap.Transfer(sample, "Base");
        // inners[0].ref, inners[1].ref (strong), m_Ref, m_Refs[0..1] (strong).
        const std::vector<std::pair<SInt32, UInt32>> expected = {
            {3, 0x40}, {0, 0x40}, {42, 0}, {5, 0x40}, {6, 0x40}};
        // The order is that of Sample::Transfer, with the elements of m_Inners before m_Ref. The
        // null reference is visited too, and 0x40 appears only for references passed with
        // kStrongPPtrMask.
        EXPECT_EQ(functor.seen, expected);
        EXPECT_EQ(sample.ref.GetInstanceID(), writeBack ? 1042 : 42);
        EXPECT_EQ(sample.refs[1].GetInstanceID(), writeBack ? 1006 : 6);
        EXPECT_EQ(sample.inners[0].ref.GetInstanceID(), writeBack ? 1003 : 3);
        // The flags pushed for each field must have been popped again by the end of the transfer.
        EXPECT_EQ(remap.GetMetaFlags(), 0u);
    }
}

TEST(RemapPPtrTransfer, MetaFlagStackOrsWithItsTop)
{
    RemapPPtrTransfer remap(0, false);
    remap.PushMetaFlag(0x40);
    remap.PushMetaFlag(0x1);
    // Each push stores the new flag combined with the current top, so 0x40 followed by 0x1 gives
    // 0x41. A pop therefore only has to drop the top entry to restore the earlier flags.
    EXPECT_EQ(remap.GetMetaFlags(), 0x41u);
    remap.PopMetaFlag();
    EXPECT_EQ(remap.GetMetaFlags(), 0x40u);
    remap.PopMetaFlag();
    EXPECT_EQ(remap.GetMetaFlags(), 0u);
}
