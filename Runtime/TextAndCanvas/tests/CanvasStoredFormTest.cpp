// The stored forms of Canvas, CanvasGroup and CanvasRenderer: field order and flags, native and
// byte-swapped streams, the converting read and the reference visits.

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Drives the transfers of canvas, group and renderer objects directly and checks what each one
// stores, reads back or visits. Stored owns one reset object for the length of a test, and
// AsLayout lets such an object be stored under its own class name. The layout test reads names,
// types and flags from a type tree. The stream tests fill one object, write it, read the bytes
// into a second and compare the two, once per byte order. The last test swaps references through a
// recorder and looks at both the visits and the value left in the field.
template <class T> class Stored
{
public:
    Stored()
    {
        CanvasTest::EnsureClassesRegistered();
        m_Object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Object->Reset();
    }
    ~Stored() { DestroySingleObject(m_Object); }
    // The destructor destroys the object behind the raw pointer, so a copy would destroy the same
    // object twice.
    Stored(const Stored&) = delete;
    Stored& operator=(const Stored&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }

private:
    T* m_Object;
};

// An object seen as a stored layout: its class name and its own transfer.
template <class T> struct AsLayout
{
    // Borrowed from a Stored, which has to outlive this wrapper.
    T* object;
    // Gives the name of T, not of the wrapper, so the root of the stored tree is the canvas class
    // itself.
    static const char* GetTypeString() { return T::GetClassStringStatic(); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { object->Transfer(transfer); }
};

struct StoredField
{
    std::string name;
    std::string type;
    uint32_t metaFlags;
};

// Builds a type tree from the object and keeps the nodes one level below the root. Deeper nodes,
// such as the parts of a reference, are passed over, so a PPtr<Camera> counts as one field. The
// strings are copied into the result, which therefore outlives the local tree.
template <class T> std::vector<StoredField> TopLevelFields(T& object, std::string* rootType)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &object, sizeof(T));
    object.TransferTypeTree(transfer);
    std::vector<StoredField> fields;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.NodeAt(i);
        if (node.m_Level == 0)
            *rootType = tree.GetString(node.m_TypeStrOffset);
        if (node.m_Level == 1)
            fields.push_back({tree.GetString(node.m_NameStrOffset), tree.GetString(node.m_TypeStrOffset), node.m_MetaFlag});
    }
    return fields;
}

// The floats used here and in the group tests are exact in binary, so they can be compared with
// plain equality after a round trip. m_ReceivesEvents is set to false because a new canvas has it
// true; a read that skipped it would show.
void SetNonDefaultFields(UI::Canvas& canvas)
{
    canvas.m_RenderMode = UI::ScreenSpaceCamera;
    canvas.m_Camera = PPtr<Camera>(71);
    canvas.m_PlaneDistance = 12.5f;
    canvas.m_PixelPerfect = true;
    canvas.m_ReceivesEvents = false;
    canvas.m_OverrideSorting = true;
    canvas.m_OverridePixelPerfect = true;
    // Four different bytes, so a missed or doubled swap changes the value.
    canvas.m_SortingLayerID = 0x12345678;
    canvas.m_SortingOrder = -2;
}

void ExpectSameFields(const UI::Canvas& read, const UI::Canvas& written)
{
    EXPECT_EQ(read.m_RenderMode, written.m_RenderMode);
    EXPECT_EQ(read.m_Camera.GetInstanceID(), written.m_Camera.GetInstanceID());
    EXPECT_EQ(read.m_PlaneDistance, written.m_PlaneDistance);
    EXPECT_EQ(read.m_PixelPerfect, written.m_PixelPerfect);
    EXPECT_EQ(read.m_ReceivesEvents, written.m_ReceivesEvents);
    EXPECT_EQ(read.m_OverrideSorting, written.m_OverrideSorting);
    EXPECT_EQ(read.m_OverridePixelPerfect, written.m_OverridePixelPerfect);
    EXPECT_EQ(read.m_SortingLayerID, written.m_SortingLayerID);
    EXPECT_EQ(read.m_SortingOrder, written.m_SortingOrder);
}

TEST(CanvasStoredForm, FieldsInOrderWithTheirFlags)
{
    Stored<UI::Canvas> canvas;
    std::string root;
    std::vector<StoredField> fields = TopLevelFields(*canvas, &root);
    EXPECT_EQ(root, "Canvas");
    // Two fields from the base and nine of the canvas. The assertion also guards the indexing
    // below, which reaches fields[10].
    ASSERT_EQ(fields.size(), 11u);
    EXPECT_EQ(fields[0].name, "m_GameObject");
    EXPECT_EQ(fields[1].name, "m_Enabled");
    const StoredField expected[] = {{"m_RenderMode", "int", 0},         {"m_Camera", "PPtr<Camera>", 2048},
                                    {"m_PlaneDistance", "float", 0},    {"m_PixelPerfect", "bool", 0},
                                    {"m_ReceivesEvents", "bool", 0},    {"m_OverrideSorting", "bool", 0},
                                    {"m_OverridePixelPerfect", "bool", 0}, {"m_SortingLayerID", "int", 1},
                                    {"m_SortingOrder", "SInt16", 1}};
    for (size_t i = 0; i < 9; ++i)
    {
        const StoredField& field = fields[i + 2];
        EXPECT_EQ(field.name, expected[i].name);
        EXPECT_EQ(field.type, expected[i].type) << field.name;
        // The alignment flag is masked out here and checked on its own below: among the canvas's
        // nine fields, just the last of the four bools may carry it.
        EXPECT_EQ(field.metaFlags & ~uint32_t(kAlignBytesFlag), expected[i].metaFlags) << field.name;
        EXPECT_EQ((field.metaFlags & kAlignBytesFlag) != 0, field.name == "m_OverridePixelPerfect") << field.name;
    }

    Stored<UI::CanvasGroup> group;
    fields = TopLevelFields(*group, &root);
    EXPECT_EQ(root, "CanvasGroup");
    ASSERT_EQ(fields.size(), 6u);
    const char* const groupNames[] = {"m_Alpha", "m_Interactable", "m_BlocksRaycasts", "m_IgnoreParentGroups"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(fields[i + 2].name, groupNames[i]);
    // The group has three bools in a row, and the flag on the last one pads them to four bytes.
    EXPECT_NE(fields[5].metaFlags & kAlignBytesFlag, 0u);

    Stored<UI::CanvasRenderer> renderer;
    fields = TopLevelFields(*renderer, &root);
    EXPECT_EQ(root, "CanvasRenderer");
    // A single field: unlike the other two classes, the renderer stores no m_Enabled.
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].name, "m_GameObject");
}

// The parameter picks the byte order: true writes and reads swapped streams, false native ones.
class CanvasStreamTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(CanvasStreamTest, EveryFieldRoundTripsAndTheOrderEndsUnaligned)
{
    Stored<UI::Canvas> written;
    SetNonDefaultFields(*written);
    Stored<UI::Canvas> read;
    const std::vector<uint8_t> bytes =
        GetParam() ? StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*written, *read)
                   : StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*written, *read);
    ExpectSameFields(*read, *written);
    // The base's reference and padded flag, int, reference, float, four bools, int, then the
    // 16-bit order with no padding after it.
    ASSERT_EQ(bytes.size(), 16u + 4u + 12u + 4u + 4u + 4u + 2u);
    // The 16-bit form of -2, the order set above. Its bytes differ, so the end of the stream shows
    // the byte order: FF FE when swapped, FE FF when native on a little-endian host.
    const uint16_t order = 0xFFFE;
    const uint8_t high = uint8_t(order >> 8);
    const uint8_t low = uint8_t(order & 0xFF);
    const uint8_t* last = bytes.data() + bytes.size() - 2;
    if (GetParam())
        EXPECT_TRUE(last[0] == high && last[1] == low);
    else
        EXPECT_TRUE(last[0] == low && last[1] == high);
    // The bools start after 16 bytes of base, 4 of mode, 12 of camera reference and 4 of plane
    // distance, which makes 36. In stored order they are pixel perfect, receives events, override
    // sorting and override pixel perfect.
    const std::vector<uint8_t> bools(bytes.begin() + 36, bytes.begin() + 40);
    EXPECT_EQ(bools, std::vector<uint8_t>({1, 0, 1, 1}));
}

TEST_P(CanvasStreamTest, TheGroupRoundTrips)
{
    Stored<UI::CanvasGroup> written;
    written->m_Alpha = 0.375f;
    written->m_Interactable = false;
    written->m_BlocksRaycasts = false;
    written->m_IgnoreParentGroups = true;
    Stored<UI::CanvasGroup> read;
    const std::vector<uint8_t> bytes =
        GetParam() ? StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*written, *read)
                   : StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*written, *read);
    EXPECT_EQ(read->m_Alpha, 0.375f);
    EXPECT_FALSE(read->m_Interactable);
    EXPECT_FALSE(read->m_BlocksRaycasts);
    EXPECT_TRUE(read->m_IgnoreParentGroups);
    ASSERT_EQ(bytes.size(), 16u + 4u + 4u);
    // Skips 16 bytes of base and 4 of alpha. The three bools give 0, 0, 1, and the fourth byte is
    // the padding that the alignment adds.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()), std::vector<uint8_t>({0, 0, 1, 0}));
}

// Reads through the stored type tree instead of assuming the current layout, with the tree and the
// bytes both taken from the same Store call.
TEST_P(CanvasStreamTest, TheConvertingReadTakesEveryField)
{
    Stored<UI::Canvas> written;
    SetNonDefaultFields(*written);
    Stored<UI::Canvas> read;
    AsLayout<UI::Canvas> layout{&*written};
    SafeReadTest::StoredObject stored = SafeReadTest::Store(layout, GetParam());
    std::vector<uint8_t> copy(stored.bytes);
    copy.resize(stored.bytes.size() + 1);
    // The cacher is given the address of this pointer, so the vector must not be resized from here
    // until the read has ended.
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), copy.size());
    SafeReadTransfer transfer;
    // The swap flag has to match the byte order passed to Store, or multi-byte values would come
    // out reversed.
    transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(),
                             GetParam() ? UInt32(kSwapEndianess) : 0u);
    read->TransferSafeRead(transfer);
    transfer.EndReadObject();
    ExpectSameFields(*read, *written);

    Stored<UI::CanvasGroup> group;
    group->m_Alpha = 0.625f;
    group->m_IgnoreParentGroups = true;
    Stored<UI::CanvasGroup> groupRead;
    AsLayout<UI::CanvasGroup> groupLayout{&*group};
    SafeReadTest::StoredObject groupStored = SafeReadTest::Store(groupLayout, GetParam());
    std::vector<uint8_t> groupCopy(groupStored.bytes);
    groupCopy.resize(groupStored.bytes.size() + 1);
    uint8_t* groupBlock = groupCopy.data();
    MemoryCacherReadBlocks groupCacher(&groupBlock, groupStored.bytes.size(), groupCopy.size());
    SafeReadTransfer groupTransfer;
    groupTransfer.SetupReadObject(groupCacher, groupStored.tree.Root(), 0, groupStored.bytes.size(),
                                  GetParam() ? UInt32(kSwapEndianess) : 0u);
    groupRead->TransferSafeRead(groupTransfer);
    groupTransfer.EndReadObject();
    EXPECT_EQ(groupRead->m_Alpha, 0.625f);
    EXPECT_TRUE(groupRead->m_IgnoreParentGroups);
}

// Bool() yields false and true, so each TEST_P above runs twice.
INSTANTIATE_TEST_SUITE_P(ByteOrders, CanvasStreamTest, ::testing::Bool());

// Notes each reference in the order it is visited and answers with a shifted ID. A null reference
// stays null.
class CanvasReferenceRecorder : public GenerateIDFunctor
{
public:
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        m_Seen.push_back(oldInstanceID);
        return oldInstanceID == 0 ? 0 : oldInstanceID + 100;
    }
    std::vector<SInt32> m_Seen;
};

TEST(CanvasStoredForm, TheRemapperVisitsOnlyTheCamera)
{
    Stored<UI::Canvas> canvas;
    canvas->m_Camera = PPtr<Camera>(81);
    CanvasReferenceRecorder recorder;
    RemapPPtrTransfer transfer(0, true);
    // The transfer works through this pointer, so the recorder must live until the remap is done.
    transfer.SetGenerateIDFunctor(&recorder);
    canvas->TransferRemapPPtr(transfer);
    // The base's game object reference (none here) first.
    EXPECT_EQ(recorder.m_Seen, (std::vector<SInt32>{0, 81}));
    // The answer is written back into the field: 81 + 100.
    EXPECT_EQ(canvas->m_Camera.GetInstanceID(), 181);
}
} // namespace
