// The kit on its own: packages and binaries are checked, colliding UIDs are renamed through the
// callback, shuffles and levels place channels, and starts call back as they should.
#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Platform/SubstanceKit/SubstanceKitTestControl.h"
#include "Platform/SubstanceKit/SubstanceKitWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using namespace SubstanceKit;

// Makes a one-graph package whose flat output shows the colour input, by default red at half
// alpha: (1, 0, 0, 0.5). The size is a log2, so the default of 1 gives a 2 x 2 texture.
std::vector<uint8_t> FlatPackage(uint32_t inputUID, uint32_t outputUID, uint32_t log2Size = 1)
{
    WriterGraph graph{"Flat", {}, {}};
    WriterInput color;
    color.uid = inputUID;
    color.type = kInputFloat4;
    color.name = "color";
    color.defaultValue[0] = 1.0f;
    color.defaultValue[3] = 0.5f;
    graph.inputs.push_back(color);
    WriterOutput output;
    output.uid = outputUID;
    output.colorInputUID = inputUID;
    output.log2Width = output.log2Height = log2Size;
    graph.outputs.push_back(output);
    return WritePackage({graph});
}

// Sends each channel of the output to the slot of the same number, with the level range 0 to 1
// that leaves values as they are. Tests change single slots from here.
ShuffleDesc Identity(uint32_t uid)
{
    ShuffleDesc desc;
    for (uint32_t c = 0; c < 4; ++c)
        desc.channels[c] = {uid, c, 0.0f, 1.0f};
    return desc;
}

struct Renames
{
    std::vector<std::vector<uint32_t>> calls;
};
// The kit calls this through a GenericCallback cast, so the compiler can't check the signature:
// the parameters must stay as the kit passes them.
void RecordRename(void* userData, unsigned kind, uint32_t oldUID, uint32_t newUID)
{
    static_cast<Renames*>(userData)->calls.push_back({kind, oldUID, newUID});
}

// GrabOutput gets no user pointer, so its results go to file scope. SetUp empties the list, which
// keeps one test's textures out of the next.
std::vector<Texture> g_Completed;
Handle* g_CompletedHandle = nullptr;
// Turns the completed index into the output's id and takes that one texture. Tests read the list
// right after HandleStart without waiting, so they rely on this having run before the start
// returns.
void GrabOutput(Handle* handle, unsigned index, size_t)
{
    OutputDesc desc;
    ASSERT_EQ(HandleGetOutputDesc(handle, index, &desc), 0u);
    Texture texture;
    ASSERT_EQ(HandleGetOutputs(handle, 2, desc.outputId, 1, &texture), 0u);
    // From here the fixture owns the pixel buffer; TearDown frees it.
    g_Completed.push_back(texture);
    g_CompletedHandle = handle;
}

class SubstanceKitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the first kit call: a failure or hold left by an earlier test would
        // otherwise hit the set-up itself.
        TestControl::Reset();
        g_Completed.clear();
        ASSERT_EQ(LinkerContextInit(&m_LinkerContext, 0x10001, 0x13), 0u);
        // The address of m_Renames goes along as user data and comes back as RecordRename's first
        // argument, so the fixture must outlive the linker context.
        ASSERT_EQ(LinkerContextSetCallback(m_LinkerContext, kLinkerCallbackUIDCollision,
                                           reinterpret_cast<GenericCallback>(&RecordRename), &m_Renames),
                  0u);
        ASSERT_EQ(LinkerHandleInit(&m_Linker, m_LinkerContext), 0u);
        ASSERT_EQ(ContextInit(&m_Context, nullptr, 0x10004, 0), 0u);
        ContextSetCallback(m_Context, kCallbackOutputCompleted, reinterpret_cast<GenericCallback>(&GrabOutput));
    }
    void TearDown() override
    {
        for (Texture& texture : g_Completed)
            std::free(texture.buffer);
        g_Completed.clear();
        // Stays null in tests that never reach LinkOne's HandleInit. The handle goes before the
        // context it was made in.
        if (m_Handle != nullptr)
            HandleRelease(m_Handle);
        LinkerHandleRelease(m_Linker);
        LinkerContextRelease(m_LinkerContext);
        ContextRelease(m_Context);
        // Checked last, after the fixture's own handle is released, so that a count above 0 means
        // a leaked handle.
        EXPECT_EQ(TestControl::LiveHandleCount(), 0);
    }
    // Links the shuffle of one output and makes the handle.
    void LinkOne(uint32_t outputUID, const ShuffleDesc& desc)
    {
        uint32_t shuffled = 0;
        ASSERT_EQ(LinkerHandleCreateShuffledOutput(m_Linker, &shuffled, kPixelRGBA8, 0, 2, &desc), 0u);
        // The selection is emptied first, so the linked binary carries the new shuffle and no
        // output selected earlier.
        ASSERT_EQ(LinkerHandleSelectOutputs(m_Linker, kSelectClear, 0), 0u);
        ASSERT_EQ(LinkerHandleSelectOutputs(m_Linker, kSelectSelect, shuffled), 0u);
        const void* binary = nullptr;
        size_t size = 0;
        ASSERT_EQ(LinkerHandleLink(m_Linker, &binary, &size), 0u);
        ASSERT_EQ(HandleInit(&m_Handle, m_Context, binary, size, 0), 0u);
        // The shuffled output has a UID of its own; tests push this one, not the UID of the
        // package's output.
        m_Shuffled = shuffled;
        (void)outputUID;
    }

    LinkerContext* m_LinkerContext = nullptr;
    LinkerHandle* m_Linker = nullptr;
    Context* m_Context = nullptr;
    Handle* m_Handle = nullptr;
    uint32_t m_Shuffled = 0;
    Renames m_Renames;
};

TEST_F(SubstanceKitTest, FlatColourComputesWithTheShuffleAndLevels)
{
    const std::vector<uint8_t> package = FlatPackage(1, 10);
    ASSERT_EQ(LinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), 0u);
    ShuffleDesc desc = Identity(10);
    // Slot 0 now reads channel 3 and slot 3 reads channel 0.
    std::swap(desc.channels[0], desc.channels[3]); // alpha into slot 0
    // The range runs from 1 down to 0, so red 1 becomes 1 + 1 * (0 - 1) = 0.
    desc.channels[1] = {10, 0, 1.0f, 0.0f};        // inverted red
    desc.useLevels = 1;
    LinkOne(10, desc);
    const uint32_t uids[1] = {m_Shuffled};
    ASSERT_EQ(HandlePushOutputs(m_Handle, kPushOutputsAreUIDs, uids, 1, 0), 0u);
    ASSERT_EQ(HandleStart(m_Handle, 0), 0u);
    ASSERT_EQ(g_Completed.size(), 1u);
    // log2 size 1 gives a width of 2.
    EXPECT_EQ(g_Completed[0].level0Width, 2);
    const uint8_t* texel = static_cast<const uint8_t*>(g_Completed[0].buffer);
    // 0.5 * 255 = 127.5, which has to round up to 128.
    EXPECT_EQ(texel[0], 128); // alpha 0.5
    EXPECT_EQ(texel[1], 0);   // 1 - red
    EXPECT_EQ(texel[3], 255); // red
}

// The same package pushed twice brings UIDs 1 and 10 in again. The first push must rename nothing,
// the second both.
TEST_F(SubstanceKitTest, SecondPushRenamesEveryUIDThroughTheCallback)
{
    const std::vector<uint8_t> package = FlatPackage(1, 10);
    ASSERT_EQ(LinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), 0u);
    EXPECT_TRUE(m_Renames.calls.empty());
    ASSERT_EQ(LinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), 0u);
    ASSERT_EQ(m_Renames.calls.size(), 2u);
    // Each record is kind, old UID, new UID. Inputs (kind 1) are reported before outputs (kind 0).
    EXPECT_EQ(m_Renames.calls[0][0], 1u); // input
    EXPECT_EQ(m_Renames.calls[0][1], 1u);
    EXPECT_EQ(m_Renames.calls[1][0], 0u); // output
    EXPECT_EQ(m_Renames.calls[1][1], 10u);
    EXPECT_NE(m_Renames.calls[1][2], 10u);
}

TEST_F(SubstanceKitTest, BrokenInputsAreRefused)
{
    std::vector<uint8_t> package = FlatPackage(1, 10);
    // One byte short of the whole package.
    EXPECT_EQ(LinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size() - 1), unsigned(kErrorInvalidPackage));
    package[8] = 0xFF; // a graph count far beyond the bytes
    EXPECT_EQ(LinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), unsigned(kErrorInvalidPackage));
    uint32_t shuffled = 0;
    const ShuffleDesc desc = Identity(10);
    // UID 10 is unknown here too, so this also fixes the order of checks: format before UID.
    EXPECT_EQ(LinkerHandleCreateShuffledOutput(m_Linker, &shuffled, 7, 0, 2, &desc), unsigned(kErrorUnsupportedFormat));
    // The graph has an output 10, but both pushes were refused, so nothing of them may have stayed
    // in the linker.
    EXPECT_EQ(LinkerHandleCreateShuffledOutput(m_Linker, &shuffled, kPixelRGBA8, 0, 2, &desc), unsigned(kErrorUnknownUID));
    const void* binary = nullptr;
    size_t size = 0;
    EXPECT_EQ(LinkerHandleLink(m_Linker, &binary, &size), unsigned(kErrorNothingSelected));

    const std::vector<uint8_t> good = FlatPackage(1, 10);
    ASSERT_EQ(LinkerHandlePushAssemblyMemory(m_Linker, good.data(), good.size()), 0u);
    LinkOne(10, Identity(10));
    // A handle needs the binary's exact size.
    OutputDesc out;
    ASSERT_EQ(HandleGetOutputDesc(m_Handle, 0, &out), 0u);
    // LinkOne's selection still stands, so a second link needs no new one.
    ASSERT_EQ(LinkerHandleLink(m_Linker, &binary, &size), 0u);
    Handle* other = nullptr;
    EXPECT_EQ(HandleInit(&other, m_Context, binary, 0, 0), unsigned(kErrorInvalidPackage));
    EXPECT_EQ(HandleInit(&other, m_Context, binary, size - 4, 0), unsigned(kErrorInvalidPackage));
}

TEST_F(SubstanceKitTest, InputsAreCheckedByIndexAndType)
{
    const std::vector<uint8_t> package = FlatPackage(1, 10);
    ASSERT_EQ(LinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), 0u);
    LinkOne(10, Identity(10));
    InputDesc desc;
    ASSERT_EQ(HandleGetInputDesc(m_Handle, 0, &desc), 0u);
    EXPECT_EQ(desc.inputId, 1u);
    // The graph has one input, so index 1 is the first one out of range.
    EXPECT_EQ(HandleGetInputDesc(m_Handle, 1, &desc), unsigned(kErrorIndexOutOfRange));
    const float green[4] = {0, 1, 0, 1};
    // The input is a float4; a float3 is refused, not widened.
    EXPECT_EQ(HandlePushSetInput(m_Handle, 0, 0, kInputFloat3, green, 0), unsigned(kErrorInvalidArgument));
    // With the hint flag no value is needed, so null is accepted.
    EXPECT_EQ(HandlePushSetInput(m_Handle, kPushHint, 0, kInputFloat4, nullptr, 0), 0u);
    ASSERT_EQ(HandlePushSetInput(m_Handle, 0, 0, kInputFloat4, green, 0), 0u);
    const uint32_t uids[1] = {m_Shuffled};
    ASSERT_EQ(HandlePushOutputs(m_Handle, kPushOutputsAreUIDs, uids, 1, 0), 0u);
    ASSERT_EQ(HandleStart(m_Handle, 0), 0u);
    ASSERT_EQ(g_Completed.size(), 1u);
    // Green is 0 by default, so 255 can only come from the pushed value.
    EXPECT_EQ(static_cast<const uint8_t*>(g_Completed[0].buffer)[1], 255);
    // Nothing pushed: nothing computed.
    ASSERT_EQ(HandleFlush(m_Handle), 0u);
    // The first start used up the pushed outputs; without a new push this one succeeds but
    // completes nothing, and the count stays 1.
    ASSERT_EQ(HandleStart(m_Handle, 0), 0u);
    EXPECT_EQ(g_Completed.size(), 1u);
}

TEST_F(SubstanceKitTest, TestControlFailsTheChosenCallAndLogs)
{
    TestControl::SetRecording(true);
    // Only the next link answers 77; the one after it works normally.
    TestControl::FailCall("LinkerHandleLink", 1, 77);
    const std::vector<uint8_t> package = FlatPackage(1, 10);
    ASSERT_EQ(LinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), 0u);
    uint32_t shuffled = 0;
    const ShuffleDesc desc = Identity(10);
    ASSERT_EQ(LinkerHandleCreateShuffledOutput(m_Linker, &shuffled, kPixelRGBA8, 0, 2, &desc), 0u);
    ASSERT_EQ(LinkerHandleSelectOutputs(m_Linker, kSelectSelect, shuffled), 0u);
    const void* binary = nullptr;
    size_t size = 0;
    EXPECT_EQ(LinkerHandleLink(m_Linker, &binary, &size), 77u);
    EXPECT_EQ(LinkerHandleLink(m_Linker, &binary, &size), 0u);
    const std::vector<std::string> log = TestControl::TakeCallLog();
    // The call that was made to fail is logged like the one that worked.
    EXPECT_EQ(TestControl::CountCalls(log, "LinkerHandleLink"), 2);
    EXPECT_EQ(TestControl::CountCalls(log, "LinkerHandlePushAssemblyMemory"), 1);
}
} // namespace
