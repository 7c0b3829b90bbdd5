// The render worker driven with hand-written command streams over the recording device: bad
// buffer ranges, an unknown code, display lists nested past the playback levels.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedBuffers.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
int32_t Code(GfxCommand command) { return int32_t(command); }

// A worker thread over a recording device, fed through a small ring by the test thread.
class WorkerThreadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGfxDeviceGlobals();
        ASSERT_TRUE(m_Ring.Create(ThreadedStreamBuffer::kModeThreaded, 1u << 16, kMemGfxThread));
        m_Device = new RecordingGfxDevice;
        m_Device->StartCallLog();
        m_Worker = new GfxDeviceWorker(GfxDeviceWorker::kDefaultPlaybackLevels, &m_Ring);
        ASSERT_EQ(m_Worker->StartWithDevice(m_Device, true), m_Device);
        Sync();
        m_Device->ClearCallLog();
    }

    void TearDown() override
    {
        if (m_Worker)
        {
            Write(Code(kGfxCmd_Quit));
            m_Ring.SubmitWrites();
            m_Worker->WaitForSignal();
            delete m_Worker; // joins the thread and destroys the device
        }
        m_Ring.Destroy();
        ResetGfxDeviceGlobals();
    }

    template <typename T> void Write(const T& value) { m_Ring.WriteValueType(value); }

    // Returns once the worker has executed everything written so far.
    void Sync()
    {
        Write(Code(kGfxCmd_FinishRendering));
        m_Ring.SubmitWrites();
        m_Worker->WaitForSignal();
    }

    // The device's calls, less the synchronising FinishRendering.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls = m_Device->GetCallLog();
        calls.erase(std::remove(calls.begin(), calls.end(), "FinishRendering()"), calls.end());
        return calls;
    }

    void WriteViewport(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        Write(Code(kGfxCmd_SetViewport));
        Write(GfxCmdRect{{a, b, c, d}});
    }

    ThreadedStreamBuffer m_Ring;
    RecordingGfxDevice* m_Device = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
};

// ---- buffer writes whose range does not fit the real buffer ------------------------------------

struct BufferRangeCase
{
    const char* name;
    bool indices;
    uint32_t offset;
    uint32_t size;
    bool fits;
};

class WorkerBufferRangeThreadsTest : public WorkerThreadFixture, public ::testing::WithParamInterface<BufferRangeCase>
{
};

constexpr uint32_t kBufferBytes = 16;

TEST_P(WorkerBufferRangeThreadsTest, WriteOutsideTheRealBufferIsDroppedOnceAndTheStreamGoesOn)
{
    const BufferRangeCase& c = GetParam();
    ThreadLogCapture log;
    std::vector<uint8_t> initial(kBufferBytes, 0xAA);
    std::vector<uint8_t> written(c.size, 0x55);

    GfxBuffer* proxy = nullptr;
    if (c.indices)
    {
        ThreadedIndexBuffer* buffer = NewThreadedIndexBuffer();
        proxy = buffer;
        Write(Code(kGfxCmd_CreateIndexBuffer));
        Write(static_cast<IndexBuffer*>(buffer));
    }
    else
    {
        ThreadedVertexBuffer* buffer = NewThreadedVertexBuffer();
        proxy = buffer;
        Write(Code(kGfxCmd_CreateVertexBuffer));
        Write(static_cast<VertexBuffer*>(buffer));
    }
    Write(Code(c.indices ? kGfxCmd_UpdateIndexBuffer : kGfxCmd_UpdateVertexBuffer));
    Write(GfxCmdUpdateBuffer{proxy, kBufferUsageDynamic, 0, kBufferBytes, 0, 1});
    WriteGfxBulkData(m_Ring, initial.data(), kBufferBytes, false);

    Write(Code(c.indices ? kGfxCmd_EndWriteIndices : kGfxCmd_EndWriteVertices));
    Write(GfxCmdEndWriteBuffer{proxy, c.offset, c.size});
    WriteGfxBulkData(m_Ring, written.data(), c.size, false);
    // the command after the refused one must still be read from the right word
    WriteViewport(1, 2, 3, 4);
    Sync();

    const std::vector<uint8_t>& contents =
        c.indices ? static_cast<MemoryIndexBuffer*>(RealOf(static_cast<IndexBuffer*>(proxy)))->data
                  : static_cast<MemoryVertexBuffer*>(RealOf(static_cast<VertexBuffer*>(proxy)))->data;
    std::vector<uint8_t> expected = initial;
    if (c.fits)
        std::fill(expected.begin() + c.offset, expected.begin() + c.offset + c.size, 0x55);
    EXPECT_EQ(contents, expected);

    const std::string message =
        c.indices ? "Illegal offset/size in BeginWriteIndices()" : "Illegal offset/size in BeginWriteVertices()";
    const std::vector<std::string> errors = log.Errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), message), c.fits ? 0 : 1);
    EXPECT_EQ(errors.size(), c.fits ? 0u : 1u);
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "SetViewport(1,2,3,4)");
    const std::string begin = c.indices ? "BeginWriteIndices(" : "BeginWriteVertices(";
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(begin, 0) == 0; }),
              c.fits ? 1 : 0);

    Write(Code(c.indices ? kGfxCmd_DeleteIndexBuffer : kGfxCmd_DeleteVertexBuffer));
    if (c.indices)
        Write(static_cast<IndexBuffer*>(proxy));
    else
        Write(static_cast<VertexBuffer*>(proxy));
    Sync();
    EXPECT_EQ(m_Device->m_LiveBuffers, 0);
}

const BufferRangeCase kBufferRangeCases[] = {
    {"VerticesWhole", false, 0, 16, true},
    {"VerticesTail", false, 8, 8, true},
    {"VerticesPastTheEnd", false, 8, 16, false},
    {"VerticesLongerThanTheBuffer", false, 0, 17, false},
    {"VerticesOffsetPastTheEnd", false, 17, 4, false},
    // offset + size wraps to 8 in 32 bits
    {"VerticesSumWrapsIn32Bits", false, 0xFFFFFFF8u, 16, false},
    {"IndicesWhole", true, 0, 16, true},
    {"IndicesPastTheEnd", true, 12, 8, false},
    {"IndicesSumWrapsIn32Bits", true, 0xFFFFFFFCu, 8, false},
};

INSTANTIATE_TEST_SUITE_P(Ranges, WorkerBufferRangeThreadsTest, ::testing::ValuesIn(kBufferRangeCases),
                         [](const ::testing::TestParamInfo<BufferRangeCase>& info) { return info.param.name; });

// ---- display lists nested past the playback levels ---------------------------------------------

// A list's bytes are written with the stream's own writer, as the client records them.
ThreadedDisplayList* MakeList(void (*write)(ThreadedStreamBuffer&, void*), void* context, const PatchTable& patches)
{
    ThreadedStreamBuffer recording;
    recording.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    write(recording, context);
    recording.WriteValueType(Code(kGfxCmd_DisplayListEnd));
    ThreadedDisplayList::Recorded recorded;
    recorded.data = recording.GetBuffer();
    recorded.size = recording.GetCurrentSize();
    recorded.patches = &patches;
    ThreadedDisplayList* list = ORVEX_NEW(ThreadedDisplayList, ThreadedDisplayList::kLabel, nullptr, recorded);
    recording.Destroy();
    return list;
}

// Level k sets the viewport to k, sets the LOD fade from its float patch, calls level k + 1 with
// the value k + 1.5, then sets the scissor rectangle to k. The innermost list only sets the fade.
struct NestedLists
{
    static constexpr int kCount = 5;
    ThreadedDisplayList* lists[kCount] = {};
    PatchTable patches;
    int level = 0;

    NestedLists()
    {
        // after the fade's code, past the viewport command (4 + 16 bytes)
        PatchEntry fade;
        fade.nameID = 7;
        fade.offset = 24;
        patches.floats.push_back(fade);
        PatchTable innermost;
        PatchEntry innerFade = fade;
        innerFade.offset = 4;
        innermost.floats.push_back(innerFade);
        lists[kCount - 1] = MakeList(
            [](ThreadedStreamBuffer& s, void*) {
                s.WriteValueType(Code(kGfxCmd_SetLODFade));
                s.WriteValueType(-1.0f);
            },
            nullptr, innermost);
        for (level = kCount - 2; level >= 0; --level)
            lists[level] = MakeList(
                [](ThreadedStreamBuffer& s, void* context) {
                    NestedLists& self = *static_cast<NestedLists*>(context);
                    const int k = self.level;
                    s.WriteValueType(Code(kGfxCmd_SetViewport));
                    s.WriteValueType(GfxCmdRect{{k, k, k, k}});
                    s.WriteValueType(Code(kGfxCmd_SetLODFade));
                    s.WriteValueType(-1.0f); // patched at every call
                    self.lists[k + 1]->AddRef(); // the outer list's, as recording takes it
                    s.WriteValueType(Code(kGfxCmd_DisplayList));
                    s.WriteValueType(self.lists[k + 1]);
                    s.WriteValueType(float(k) + 1.5f);
                    s.WriteValueType(Code(kGfxCmd_SetScissorRect));
                    s.WriteValueType(GfxCmdRect{{k, k, k, k}});
                },
                this, patches);
    }
    ~NestedLists()
    {
        for (int k = 0; k < kCount; ++k)
        {
            if (k > 0) // the reference list k - 1 holds
                lists[k]->Release(ThreadedDisplayList::kLabel);
            lists[k]->Release(ThreadedDisplayList::kLabel);
        }
    }
    // Each list's own reference plus the outer list's.
    static int32_t HeldReferences(int k) { return k > 0 ? 2 : 1; }
};

TEST_F(WorkerThreadFixture, FifthNestedListIsRefusedAndTheOuterListsFinish)
{
    ThreadLogCapture log;
    NestedLists nested;
    nested.lists[0]->AddRef();
    Write(Code(kGfxCmd_DisplayList));
    Write(nested.lists[0]);
    Write(0.5f); // list 0's fade
    WriteViewport(9, 9, 9, 9);
    Sync();

    const std::vector<std::string> expected = {
        "SetViewport(0,0,0,0)", "SetLODFade(0.5)", "SetViewport(1,1,1,1)", "SetLODFade(1.5)",
        "SetViewport(2,2,2,2)", "SetLODFade(2.5)", "SetViewport(3,3,3,3)", "SetLODFade(3.5)",
        // level 4 would be the fifth: refused, its value 4.5 read and dropped
        "SetScissorRect(3,3,3,3)", "SetScissorRect(2,2,2,2)", "SetScissorRect(1,1,1,1)", "SetScissorRect(0,0,0,0)",
        "SetViewport(9,9,9,9)",
    };
    EXPECT_EQ(Calls(), expected);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Display list not played: display lists nest at most 4 deep");
    EXPECT_EQ(m_Worker->GetPlaybackDepth(), 0);
    // every playback's reference went back, the ring call's and the refused one's included
    for (int k = 0; k < NestedLists::kCount; ++k)
        EXPECT_EQ(nested.lists[k]->GetRefCount(), NestedLists::HeldReferences(k)) << k;
}

TEST(GfxDeviceWorkerDirectTest, ListPlayedOnTheCallingThreadRunsItsDataAndReturns)
{
    // A worker without a thread, as a direct client has: the list's data is patched by the caller.
    ResetGfxDeviceGlobals();
    ThreadedStreamBuffer unused;
    RecordingGfxDevice* device = new RecordingGfxDevice;
    device->StartCallLog();
    {
        GfxDeviceWorker worker(GfxDeviceWorker::kDefaultPlaybackLevels, &unused);
        worker.StartWithDevice(device, false);
        NestedLists nested;
        const float fade = 0.25f;
        std::memcpy(nested.lists[3]->GetData() + 24, &fade, sizeof(fade));
        worker.RunDisplayList(nested.lists[3]);

        const std::vector<std::string> expected = {"SetViewport(3,3,3,3)", "SetLODFade(0.25)", "SetLODFade(4.5)",
                                                   "SetScissorRect(3,3,3,3)"};
        EXPECT_EQ(device->GetCallLog(), expected);
        EXPECT_EQ(worker.GetPlaybackDepth(), 0);
        for (int k = 0; k < NestedLists::kCount; ++k)
            EXPECT_EQ(nested.lists[k]->GetRefCount(), NestedLists::HeldReferences(k)) << k;
    }
    ResetGfxDeviceGlobals();
}

// ---- a code the worker does not know -----------------------------------------------------------

void LogToStandardError(const std::string& message, const std::string&, int)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

TEST(GfxDeviceWorkerDeathTest, UnknownCodeDiesWithItsTextAndTheLastCommand)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetLogCallback(&LogToStandardError, true);
            ThreadedStreamBuffer writer;
            writer.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
            writer.WriteValueType(Code(kGfxCmd_DisableScissor));
            writer.WriteValueType(int32_t(10002)); // never written by the client
            writer.WriteValueType(Code(kGfxCmd_DisableScissor));
            ThreadedStreamBuffer reader;
            reader.InitFixed(writer.GetBuffer(), writer.GetCurrentSize());
            GfxDeviceWorker worker(GfxDeviceWorker::kDefaultPlaybackLevels, &reader);
            worker.StartWithDevice(new RecordingGfxDevice, false);
            for (int i = 0; i < 3; ++i)
                worker.RunCommand(reader);
        },
        "Gfx command not handled: 10002 \\(Last command: 10029\\)");
}
} // namespace
