// The OpenGL ES device's buffers on the recording table: GL buffers swapped and pooled by frame,
// pool reuse and trimming, the staging and mapped write paths, and declarations.

#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESDeviceFixture.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestSupport.h"

#include <cstring>
#include <vector>

namespace
{
using GLESTest::CaptureConsole;
using GLESTest::s_Console;

// Each test updates, draws or deletes buffers through m_Device, then checks the result in two
// places: the recorded GL calls, read with Count() or GL().FindLast(), and the buffer pool behind
// the device, read through Manager(). Pool state moves on only when a frame ends, so tests that
// care about reuse end frames by hand, with either m_Device->EndFrame() or Manager().EndOfFrame().
// The caps flags and entry points are globals, so a test that needs mapping or labels switches
// them on in its own body, after SetUp.
class BuffersGLESTest : public GLESDeviceFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the flag cleared below holds whatever that set-up wrote
        // to the caps.
        GLESDeviceFixture::SetUp();
        // the recording table maps nothing: these tests write through the staging copy unless
        // they install a mapping of their own
        gGraphicsCaps.gles.hasMapBufferRange = false;
    }

    // One draw of the buffer's first vertex, as a mesh draws.
    void Draw(VertexBuffer* buffer)
    {
        VertexChannelLayout layout;
        // The entry reads as stream 0, byte offset 0, format 0, three components. That is 12 bytes
        // of floats, which matches the stride given to the stream below.
        layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        VertexChannelBindings channels;
        channels.Bind(kShaderChannelVertex, 0);
        VertexStream stream{buffer, 12};
        DrawBuffersRange range;
        range.vertexCount = 1;
        // A null index buffer makes this a draw from the vertices alone. Its side effect is what
        // the tests need: the GL buffer behind the vertex buffer now counts as used in the current
        // frame.
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(layout), channels);
    }

    // The GL name can change with an update, so read it again after each one rather than keeping
    // it.
    static uint32_t Name(VertexBuffer* buffer) { return static_cast<VertexBufferGLES*>(buffer)->GetGLName(); }
    BufferManagerGLES& Manager() { return GetBufferManagerGLES(); }

};

// Follows one GL buffer through its whole life: drawn, replaced by an update, pending while frames
// end, free, then handed to another vertex buffer.
TEST_F(BuffersGLESTest, UpdatingABufferDrawnThisFrameMovesItToAnotherGLBuffer)
{
    const uint8_t data[120] = {};
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    m_Device->UpdateVertexBuffer(buffer, kBufferUsageDynamic, 0, sizeof(data), data);
    const uint32_t first = Name(buffer);
    Draw(buffer);
    // The draw above makes this update take a second GL buffer instead of writing over the first.
    // Without the draw the name would stay the same, as
    // WholeUpdatesOfABufferWithStorageTakeFreshStorage checks.
    m_Device->UpdateVertexBuffer(buffer, kBufferUsageDynamic, 0, sizeof(data), data);
    const uint32_t second = Name(buffer);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first) << "the GPU may still read the first";
    EXPECT_EQ(Manager().GetPendingCount(), 1u);

    m_Device->EndFrame();
    EXPECT_EQ(Manager().GetPendingCount(), 1u) << "drawn in the previous frame: still in use";
    m_Device->EndFrame();
    EXPECT_EQ(Manager().GetPendingCount(), 0u);
    // The argument is a binding kind, not a size or usage. Kind 1 is the one these dynamic vertex
    // buffers get.
    EXPECT_EQ(Manager().GetFreeCount(1), 1u) << "pooled two frames after its last draw";

    VertexBuffer* other = m_Device->CreateVertexBuffer();
    m_Device->UpdateVertexBuffer(other, kBufferUsageDynamic, 0, sizeof(data), data);
    // The request is for the same 120 bytes, so the free buffer fits exactly. The second GL buffer
    // still belongs to `buffer` and cannot be the one handed out.
    EXPECT_EQ(Name(other), first) << "the pooled GL buffer serves the next request";
    m_Device->DeleteVertexBuffer(other);
    m_Device->DeleteVertexBuffer(buffer);
}

// A free buffer of 1000 bytes serves requests from 500 to 1000. So 600 and 1000 reuse it, 400
// would waste more than half of it, and 1200 does not fit.
TEST_F(BuffersGLESTest, PooledBufferServesRequestsFromHalfUpToItsSize)
{
    const struct
    {
        int32_t request;
        bool reused;
    } cases[] = {{600, true}, {1000, true}, {400, false}, {1200, false}};
    for (const auto& c : cases)
    {
        DataBufferGLES* pooled = Manager().Acquire(1000, 1);
        Manager().Release(pooled);
        // Two frame ends carry the released buffer from pending to free; Acquire could not return
        // it before that.
        Manager().EndOfFrame();
        Manager().EndOfFrame();
        ASSERT_EQ(Manager().GetFreeCount(1), 1u);
        DataBufferGLES* got = Manager().Acquire(c.request, 1);
        EXPECT_EQ(got == pooled, c.reused) << "request " << c.request;
        Manager().Release(got);
        // Empties the pool between cases. In the cases without reuse the 1000-byte buffer is still
        // free here, and it would upset the count of one that the next case asserts.
        Manager().ReleaseAll();
    }
}

// Idle buffers are dropped only on frames whose number divides by ten, once they have been idle
// long enough: 9 frames for the 600000-byte buffer, 59 for the 100-byte one.
TEST_F(BuffersGLESTest, IdleFreeBuffersGoAtATenthFrameLargeOnesSooner)
{
    DataBufferGLES* large = Manager().Acquire(600000, 1);
    DataBufferGLES* small = Manager().Acquire(100, 1);
    large->MarkUsed();
    small->MarkUsed();
    // Both buffers were marked in this frame, so one number serves as the start of idleness for
    // both.
    const uint32_t lastUse = Manager().GetFrame();
    Manager().Release(large);
    Manager().Release(small);

    // the large one goes first, so the free list's count tells which one went when
    uint32_t largeGoneAt = 0, smallGoneAt = 0;
    // Eighty frames are enough: 59 idle frames plus at most 9 more to reach a multiple of ten make
    // 68. Zero stands for "not gone yet", which is unambiguous because the frame has moved past
    // lastUse by the first check.
    for (int frame = 0; frame < 80 && !smallGoneAt; ++frame)
    {
        Manager().EndOfFrame();
        // Pending buffers are counted too, since a released buffer waits there before it is free.
        // Counting the free list alone would make both look gone in the first frames.
        const size_t free = Manager().GetFreeCount(1) + Manager().GetPendingCount();
        if (free <= 1 && !largeGoneAt)
            largeGoneAt = Manager().GetFrame() - lastUse;
        if (free == 0)
            smallGoneAt = Manager().GetFrame() - lastUse;
    }
    // Rounds lastUse + idle up to a multiple of ten and returns the distance from lastUse. With
    // lastUse 5, an idle time of 9 gives frame 14, rounded to 20, so 15; an idle time of 59 gives
    // 64, rounded to 70, so 65.
    auto firstTenthFrameAfter = [&](uint32_t idle) {
        uint32_t f = lastUse + idle;
        while (f % 10 != 0)
            ++f;
        return f - lastUse;
    };
    EXPECT_EQ(largeGoneAt, firstTenthFrameAfter(9));
    EXPECT_EQ(smallGoneAt, firstTenthFrameAfter(59));
}

TEST_F(BuffersGLESTest, InvalidBindingKindSaysSoAndStillMakesABuffer)
{
    s_Console.clear();
    SetPrintConsoleHook(&CaptureConsole);
    // The arguments are the size, 16, and the binding kind, 7. The GL target and the GL usage are
    // each chosen from the kind, so one bad kind reports two errors, and each choice has its own
    // fallback.
    DataBufferGLES* buffer = DataBufferGLES::Create(Manager(), 16, 7);
    // The hook comes off before the checks, so the captured text holds just what Create printed.
    // The two messages run together because neither ends in a newline.
    SetPrintConsoleHook(nullptr);
    EXPECT_EQ(s_Console, "ERROR: Invalid DataBufferGLES binding: 7ERROR: Invalid DataBufferGLES usage: 7");
    EXPECT_EQ(buffer->GetTarget(), static_cast<uint32_t>(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(buffer->GetUsage(), static_cast<uint32_t>(GL_DYNAMIC_DRAW));
    EXPECT_NE(buffer->GetName(), 0u);
    // This buffer was created directly rather than through Acquire, so the test destroys it
    // instead of releasing it to the pool.
    buffer->Destroy();
}

// Vertex and index buffers map the same usage code to different kinds. Only the vertex side gives
// code 3 a kind of its own, for transform feedback; an index buffer treats it like 1 and 2. The
// unknown code 9 also falls in with 1 and 2 on both sides.
TEST_F(BuffersGLESTest, UsageCodesPickTheBindingKind)
{
    const struct
    {
        int usage;
        int vertexKind;
        int indexKind;
        GLenum vertexTarget;
    } cases[] = {{0, 0, 3, GL_ARRAY_BUFFER},
                 {1, 1, 4, GL_ARRAY_BUFFER},
                 {2, 1, 4, GL_ARRAY_BUFFER},
                 {3, 2, 4, GL_TRANSFORM_FEEDBACK_BUFFER},
                 {9, 1, 4, GL_ARRAY_BUFFER}};
    for (const auto& c : cases)
    {
        VertexBuffer* vb = m_Device->CreateVertexBuffer();
        IndexBuffer* ib = m_Device->CreateIndexBuffer();
        GL().ClearCalls();
        // Null data with a size asks for 64 bytes of storage without contents. The 5 is the
        // separate kind word, which has no effect on the binding kind.
        m_Device->UpdateVertexBuffer(vb, c.usage, 5, 64, nullptr);
        m_Device->UpdateIndexBuffer(ib, c.usage, 5, 64, nullptr);
        EXPECT_EQ(static_cast<VertexBufferGLES*>(vb)->GetBindingKind(), c.vertexKind) << "usage " << c.usage;
        EXPECT_EQ(static_cast<IndexBufferGLES*>(ib)->GetBindingKind(), c.indexKind) << "usage " << c.usage;
        EXPECT_EQ(vb->kind, 5) << "the kind word is kept as given";
        // every kind has storage after an update; transform feedback needs it before any use
        const DataBufferGLES* data = static_cast<VertexBufferGLES*>(vb)->GetDataBuffer();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->HasStorage());
        EXPECT_EQ(data->GetTarget(), static_cast<uint32_t>(c.vertexTarget)) << "usage " << c.usage;
        m_Device->DeleteVertexBuffer(vb);
        m_Device->DeleteIndexBuffer(ib);
    }
}

// The first upload hands the caller's own pointer to glBufferData, so storage and contents arrive
// in one call with no staging copy between. Recorded arguments count from 0 in GL's order: target,
// size, data, usage.
TEST_F(BuffersGLESTest, FirstWholeUploadIsOneBufferData)
{
    const uint8_t data[48] = {1, 2, 3};
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    m_Device->UpdateVertexBuffer(buffer, kBufferUsageStatic, 0, sizeof(data), data);
    EXPECT_EQ(Count("glBufferData"), 1);
    EXPECT_EQ(Count("glBufferSubData"), 0);
    const GLESRecordedCall* call = GL().FindLast("glBufferData");
    EXPECT_EQ(call->Int(1), 48);
    EXPECT_EQ(call->Int(2), reinterpret_cast<intptr_t>(data));
    EXPECT_EQ(call->Int(3), GL_STATIC_DRAW);
    m_Device->DeleteVertexBuffer(buffer);
}

// A whole update of a buffer that already has storage (not drawn since, so the same GL buffer)
// gives that storage up first: written over in place, the driver stages the data through a copy
// of its own, a path on which Mesa's threaded no-op driver overruns its transfer pool.
TEST_F(BuffersGLESTest, WholeUpdatesOfABufferWithStorageTakeFreshStorage)
{
    // The 96-byte update covers the storage, so one glBufferData both renews and fills it. The
    // 40-byte one renews all 96 bytes with a null pointer, then writes bytes 0 to 39 with
    // glBufferSubData. Although 40 is less than half of 96, the buffer is kept: the half-size
    // limit applies to requests to the pool, not to a buffer already held.
    const struct
    {
        uint32_t second;
        int subDataCalls;
    } cases[] = {{96, 0}, {40, 1}};
    const uint8_t data[96] = {5};
    for (const auto& c : cases)
    {
        VertexBuffer* buffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateVertexBuffer(buffer, kBufferUsageDynamic, 0, 96, data);
        const uint32_t name = Name(buffer);
        GL().ClearCalls();
        m_Device->UpdateVertexBuffer(buffer, kBufferUsageDynamic, 0, c.second, data);
        ASSERT_EQ(Name(buffer), name) << "not drawn: the same GL buffer takes the update";
        const GLESRecordedCall* storage = GL().FindLast("glBufferData");
        ASSERT_NE(storage, nullptr) << "size " << c.second;
        EXPECT_EQ(storage->Int(1), 96) << "the pooled buffer keeps its size";
        EXPECT_EQ(storage->Int(2), c.subDataCalls == 0 ? reinterpret_cast<intptr_t>(data) : 0);
        EXPECT_EQ(Count("glBufferSubData"), c.subDataCalls) << "size " << c.second;
        if (const GLESRecordedCall* upload = GL().FindLast("glBufferSubData"))
        {
            EXPECT_EQ(upload->Int(1), 0);
            EXPECT_EQ(upload->Int(2), 40);
        }
        m_Device->DeleteVertexBuffer(buffer);
    }
}

TEST_F(BuffersGLESTest, StagedWritesUploadTheirRangeAndStaticBuffersDropTheCopy)
{
    for (int usage : {kBufferUsageStatic, kBufferUsageDynamic})
    {
        VertexBuffer* buffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateVertexBuffer(buffer, usage, 0, 256, nullptr);
        GL().ClearCalls();
        // Offset 64, size 32: the pointer returned is for the range itself, so the test writes
        // from its start, and the upload must land at byte 64 of the GL buffer.
        uint8_t* out = static_cast<uint8_t*>(m_Device->BeginWriteVertices(buffer, 64, 32));
        ASSERT_NE(out, nullptr);
        std::memset(out, 7, 32);
        m_Device->EndWriteVertices(buffer, 32);
        const GLESRecordedCall* upload = GL().FindLast("glBufferSubData");
        ASSERT_NE(upload, nullptr) << "usage " << usage;
        EXPECT_EQ(upload->Int(1), 64);
        EXPECT_EQ(upload->Int(2), 32);
        const size_t staging = static_cast<VertexBufferGLES*>(buffer)->GetStagingCapacity();
        // The dynamic buffer's copy has room for all 256 bytes, not just the 32 written.
        if (usage == kBufferUsageStatic)
            EXPECT_EQ(staging, 0u) << "a static buffer keeps no CPU copy";
        else
            EXPECT_GE(staging, 256u);
        m_Device->DeleteVertexBuffer(buffer);
    }
}

uint8_t s_Mapped[1024];
// Stands in for glMapBufferRange. It records its own call, because replacing the table's entry
// also bypasses the recording there. It ignores the offset and length, so a test must stay within
// the 1024 bytes of s_Mapped.
void* GL_APIENTRY MapIntoMemory(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    GLESRecordingEntryPoints::Get().Record(
        "glMapBufferRange", {{(long long)target, 0}, {(long long)offset, 0}, {(long long)length, 0}, {(long long)access, 0}});
    return s_Mapped;
}

TEST_F(BuffersGLESTest, MappedWritesOfSizeZeroMapTheWholeBufferAndFlushWhatWasWritten)
{
    // The flag and the function are set together: the flag selects the mapped path, and the entry
    // point gives that path real memory to return.
    gGraphicsCaps.gles.hasMapBufferRange = true;
    GLESEntryPoints.glMapBufferRange = &MapIntoMemory;
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    m_Device->UpdateVertexBuffer(buffer, kBufferUsageDynamic, 0, 512, nullptr);
    GL().ClearCalls();
    EXPECT_EQ(m_Device->BeginWriteVertices(buffer, 0, 0), s_Mapped);
    const GLESRecordedCall* map = GL().FindLast("glMapBufferRange");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Int(2), 512) << "size 0 is the whole buffer";
    // In GL's access bits this is write (0x02), invalidate buffer (0x08), flush explicit (0x10)
    // and unsynchronized (0x20). Explicit flushing is why EndWriteVertices has to flush the
    // written bytes before it unmaps.
    EXPECT_EQ(map->Int(3), 0x3A);
    m_Device->EndWriteVertices(buffer, 100);
    const GLESRecordedCall* flush = GL().FindLast("glFlushMappedBufferRange");
    ASSERT_NE(flush, nullptr);
    EXPECT_EQ(flush->Int(1), 0);
    EXPECT_EQ(flush->Int(2), 100);
    EXPECT_EQ(Count("glUnmapBuffer"), 1);
    EXPECT_EQ(static_cast<VertexBufferGLES*>(buffer)->GetStagingCapacity(), 0u) << "the two paths never mix";
    m_Device->DeleteVertexBuffer(buffer);
}

// Declarations are shared by layout contents: equal layouts give the same pointer, and one more
// channel gives another.
TEST_F(BuffersGLESTest, OneLayoutOneDeclaration)
{
    VertexChannelLayout a;
    a.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    VertexChannelLayout b = a;
    b.channels[kShaderChannelColor] = {0, 12, 2, 4};
    VertexDeclaration* first = m_Device->GetVertexDeclaration(a);
    EXPECT_EQ(m_Device->GetVertexDeclaration(a), first);
    EXPECT_NE(m_Device->GetVertexDeclaration(b), first);
    EXPECT_EQ(static_cast<VertexDeclarationGLES*>(first)->GetLayout(), a);
    EXPECT_TRUE(Calls().empty()) << "a declaration makes no GL object";
}

TEST_F(BuffersGLESTest, IndexBufferWithoutDataDrawsNothing)
{
    // The index buffer is never updated, so it has no GL buffer behind it when the draw asks for
    // three indices.
    IndexBuffer* indices = m_Device->CreateIndexBuffer();
    VertexChannelBindings channels;
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    m_Device->DrawBuffers(indices, nullptr, 0, &range, 1, m_Device->GetVertexDeclaration(VertexChannelLayout()),
                          channels);
    EXPECT_EQ(Count("glDrawElements"), 0) << "no GL buffer: the offset would be read as a client pointer";
    m_Device->DeleteIndexBuffer(indices);
}

TEST_F(BuffersGLESTest, ReleasingAllResourcesEmptiesThePoolAndRemakesTheDynamicVBO)
{
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    m_Device->UpdateVertexBuffer(buffer, kBufferUsageDynamic, 0, 64, nullptr);
    m_Device->DeleteVertexBuffer(buffer);
    DynamicVBO* before = m_Device->GetDynamicVBO();
    ASSERT_NE(before, nullptr);
    // The deleted buffer may be pending or already free, so the sum shows that the pool holds
    // something to release.
    EXPECT_GT(Manager().GetPendingCount() + Manager().GetFreeCount(1), 0u);
    m_Device->ReleaseAllResources();
    // Only non-null is checked, as a remade VBO may have the same address as `before`.
    EXPECT_NE(m_Device->GetDynamicVBO(), nullptr);
    EXPECT_EQ(Manager().GetFreeCount(1), 0u);
}

TEST_F(BuffersGLESTest, LabelsNameTheGLBufferBehindABuffer)
{
    gGraphicsCaps.gles.hasDebugLabel = true;
    GL().AddFunction("glLabelObjectEXT");
    // The function is looked up through the recording source it was just added to, so calls
    // through this pointer show up in Count() and FindLast().
    GLESExtensionFunctions.glLabelObjectEXT = reinterpret_cast<decltype(GLESExtensionFunctions.glLabelObjectEXT)>(
        LookupGLESFunction(GL().Source(), "glLabelObjectEXT"));
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    m_Device->SetVertexBufferName(buffer, "mesh");
    EXPECT_EQ(Count("glLabelObjectEXT"), 0) << "no GL buffer yet";
    m_Device->UpdateVertexBuffer(buffer, kBufferUsageStatic, 0, 64, nullptr);
    // The first update has created the GL buffer by now, so this naming has an object to label.
    // The label must carry that buffer's current GL name.
    m_Device->SetVertexBufferName(buffer, "mesh");
    const GLESRecordedCall* label = GL().FindLast("glLabelObjectEXT");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Int(0), GL_BUFFER_OBJECT_EXT);
    EXPECT_EQ(label->Int(1), static_cast<long long>(Name(buffer)));
    m_Device->DeleteVertexBuffer(buffer);
}
} // namespace
