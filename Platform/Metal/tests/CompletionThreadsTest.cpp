// Completions on the layer's thread: commit order, handlers, held completions released, and
// waits that block until a buffer has completed.

#include "Platform/Metal/tests/MetalFixture.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using MetalTest::MetalFixture;

// What handlers report from the layer's thread.
struct Completions
{
    // Guards order and the flag below: handlers write them on the layer's thread while the test
    // thread waits for and copies the order.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> order;
    // Starts true and is only ever ANDed in a handler, so one handler on another thread, or one
    // that sees a buffer not yet Completed, leaves it false for good. Tests read it without the
    // lock, so they must first have waited for the handlers they count on.
    bool allOnLayerThread = true;

    // The returned handler keeps a pointer to this object, which must therefore outlive the
    // handler's run; tests wait for their buffers before the local Completions goes out of scope.
    std::function<void(Metal::CommandBuffer*)> Handler(int index)
    {
        return [this, index](Metal::CommandBuffer* buffer)
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The status is part of the check: a buffer must already read Completed while its own
            // handlers are running.
            allOnLayerThread = allOnLayerThread && Metal::IsOnLayerThread() &&
                               Metal::GetStatus(buffer) == Metal::CommandBufferStatus::Completed;
            order.push_back(index);
            // Notifying with the lock held keeps a woken waiter from getting past its wait, and
            // perhaps destroying this object, before the notify call has returned.
            changed.notify_all();
        };
    }

    // Blocks until at least count handlers have reported. The predicate is tested before sleeping,
    // so handlers that ran earlier are not missed. There is no timeout: a handler that never runs
    // hangs the test.
    void WaitForCount(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return order.size() >= count; });
    }

    // Returns a copy taken under the lock, so the caller can compare it while handlers go on
    // reporting.
    std::vector<int> Order()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    }
};

class CompletionThreadsTest : public MetalFixture
{
public:
    // Commits a buffer without encoders, on the fixture's queue unless another is given. The
    // handler is added before the commit, since with no hold in place the layer's thread may
    // complete the buffer right after it. The caller owns the returned buffer and releases it.
    Metal::CommandBuffer* CommitEmpty(Completions& completions, int index, Metal::CommandQueue* on = nullptr)
    {
        Metal::CommandBuffer* buffer = Metal::NewCommandBuffer(on != nullptr ? on : queue);
        Metal::AddCompletedHandler(buffer, completions.Handler(index));
        Metal::Commit(buffer);
        return buffer;
    }
};

// Even indices go to the fixture's queue and odd ones to a second queue, yet the expected order is
// 0 to 19: commit order holds across queues, not just within one.
TEST_F(CompletionThreadsTest, BuffersCompleteInCommitOrderOnTheLayersThread)
{
    Metal::CommandQueue* second = Metal::NewCommandQueue(device);
    Completions completions;
    std::vector<Metal::CommandBuffer*> buffers;
    for (int i = 0; i < 20; ++i)
        buffers.push_back(CommitEmpty(completions, i, i % 2 == 0 ? queue : second));
    Metal::WaitUntilAllCompleted();

    std::vector<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(completions.Order(), expected);
    EXPECT_TRUE(completions.allOnLayerThread);
    // The counterpart of the handlers' check: the test's own thread must not pass for the layer's.
    EXPECT_FALSE(Metal::IsOnLayerThread());
    EXPECT_EQ(Metal::GetPendingCompletionCount(), 0);
    for (Metal::CommandBuffer* buffer : buffers)
    {
        EXPECT_EQ(Metal::GetStatus(buffer), Metal::CommandBufferStatus::Completed);
        // Committing did not use up the caller's reference, so the status could still be read
        // above and the release is due here.
        Metal::Release(buffer);
    }
    Metal::Release(second);
}

TEST_F(CompletionThreadsTest, HeldCompletionsWaitUntilReleasedInOrder)
{
    Completions completions;
    // The hold comes before the first commit; otherwise the layer's thread could complete some
    // buffers before the count of 3 and the empty order are checked.
    Metal::HoldCompletions();
    Metal::CommandBuffer* buffers[3];
    for (int i = 0; i < 3; ++i)
        buffers[i] = CommitEmpty(completions, i);
    EXPECT_EQ(Metal::GetPendingCompletionCount(), 3);
    EXPECT_TRUE(completions.Order().empty());
    for (Metal::CommandBuffer* buffer : buffers)
        EXPECT_EQ(Metal::GetStatus(buffer), Metal::CommandBufferStatus::Committed);

    // One frame's worth: the oldest completes, the other two stay behind.
    Metal::ReleaseCompletions(1);
    // Handler 0 runs on the layer's thread, so reading the order straight after the release would
    // race with it.
    completions.WaitForCount(1);
    EXPECT_EQ(completions.Order(), (std::vector<int>{0}));
    EXPECT_EQ(Metal::GetStatus(buffers[1]), Metal::CommandBufferStatus::Committed);

    // The hold stays: a buffer committed now waits behind the others.
    Metal::CommandBuffer* late = CommitEmpty(completions, 3);
    // Without a count this lets go what is left: buffers 1 and 2 and the late one.
    Metal::ReleaseCompletions();
    // Waiting for the last committed buffer is enough to have seen the others, because completions
    // follow commit order.
    Metal::WaitUntilCompleted(late);
    EXPECT_EQ(completions.Order(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(completions.allOnLayerThread);
    for (Metal::CommandBuffer* buffer : buffers)
        Metal::Release(buffer);
    Metal::Release(late);
}

// With 0, 1 and 2 held, waiting for 1 must complete 0 as well, as it was committed earlier, and
// leave 2 alone: the pending count goes from 3 to 1 without a call to ReleaseCompletions.
TEST_F(CompletionThreadsTest, WaitingForAHeldBufferLetsTheGpuCatchUpToIt)
{
    Completions completions;
    Metal::HoldCompletions();
    Metal::CommandBuffer* buffers[3];
    for (int i = 0; i < 3; ++i)
        buffers[i] = CommitEmpty(completions, i);
    // The wait returns only once the buffer's handler has run; the later buffer stays held.
    Metal::WaitUntilCompleted(buffers[1]);
    EXPECT_EQ(completions.Order(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Metal::GetStatus(buffers[2]), Metal::CommandBufferStatus::Committed);
    EXPECT_EQ(Metal::GetPendingCompletionCount(), 1);
    Metal::ReleaseCompletions();
    Metal::WaitUntilCompleted(buffers[2]);
    EXPECT_EQ(completions.Order(), (std::vector<int>{0, 1, 2}));
    for (Metal::CommandBuffer* buffer : buffers)
        Metal::Release(buffer);
}

// The handler blocks on a gate the test opens late, so a wait that returned when the buffer was
// merely done, without its handlers, would be caught with handlerDone still false.
TEST_F(CompletionThreadsTest, AWaitOnAnotherThreadReturnsOnlyAfterTheHandlersHaveRun)
{
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool gateOpen = false;
    std::atomic<bool> handlerDone{false};
    Metal::CommandBuffer* buffer = Metal::NewCommandBuffer(queue);
    Metal::AddCompletedHandler(buffer,
                               [&](Metal::CommandBuffer*)
                               {
                                   std::unique_lock<std::mutex> lock(gateMutex);
                                   // The predicate covers both orders of events: if the gate was
                                   // opened before the handler got here, it goes straight through.
                                   gateChanged.wait(lock, [&] { return gateOpen; });
                                   handlerDone = true;
                               });
    // No hold is set, so the layer's thread may enter the handler at once and stay blocked in it
    // until the gate opens.
    Metal::Commit(buffer);
    std::atomic<bool> doneWhenWaitReturned{false};
    std::thread waiter(
        [&]
        {
            Metal::WaitUntilCompleted(buffer);
            // The flag is sampled the moment the wait returns. Reading handlerDone after the join
            // would prove nothing, as the handler could have finished in between.
            doneWhenWaitReturned = handlerDone.load();
        });
    {
        // Changing gateOpen under the mutex means the handler cannot check it, find it false and
        // then miss the notification before it sleeps.
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpen = true;
    }
    gateChanged.notify_all();
    // The waiter uses this function's locals by reference, so it must be joined before they are
    // read or destroyed.
    waiter.join();
    EXPECT_TRUE(doneWhenWaitReturned.load());
    Metal::Release(buffer);
}

TEST_F(CompletionThreadsTest, ThreeFramesBehindDrawFromTheirOwnBytesWithoutHazard)
{
    // A ring of per-frame constant blocks: each held frame reads its own block, and the CPU writes
    // the next frame's block while the earlier ones are in flight.
    Completions completions;
    Metal::Drawable* drawables[3];
    Metal::HoldCompletions();
    Metal::CommandBuffer* frames[3];
    for (int frame = 0; frame < 3; ++frame)
    {
        // The offset here counts floats: 20 floats are the 80 bytes of kUniformBytes. Frame 2
        // starts at float 40, byte 160, well inside the 320-byte buffer.
        float* block = static_cast<float*>(Metal::GetContents(constants)) + frame * 20;
        block[0] = static_cast<float>(frame + 1);
        frames[frame] = Metal::NewCommandBuffer(queue);
        Metal::RenderPassDescriptor pass;
        Metal::ColorAttachment(&pass, 0)->texture.Reset(target);
        Metal::RenderCommandEncoder* frameEncoder = Metal::NewRenderCommandEncoder(frames[frame], &pass);
        Metal::SetRenderPipelineState(frameEncoder, pipeline);
        Metal::SetVertexBuffer(frameEncoder, vertexBuffer, 0, 1);
        // The same block as above, this time given as a byte offset: 0, 80 and 160 for the three
        // frames.
        Metal::SetVertexBuffer(frameEncoder, constants, frame * MetalTest::kUniformBytes, 0);
        Metal::DrawPrimitives(frameEncoder, Metal::PrimitiveType::Triangle, 0, 3);
        Metal::EndEncoding(frameEncoder);
        drawables[frame] = Metal::NewDrawable(target);
        // The present is attached before the commit and takes effect with completion: while frame
        // 0 is held, its drawable still reads as not presented.
        Metal::PresentDrawable(frames[frame], drawables[frame]);
        Metal::AddCompletedHandler(frames[frame], completions.Handler(frame));
        Metal::Commit(frames[frame]);
        Metal::Release(frameEncoder);
    }
    EXPECT_EQ(Metal::GetPendingCompletionCount(), 3);
    EXPECT_FALSE(Metal::IsPresented(drawables[0]));
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    EXPECT_EQ(completions.Order(), (std::vector<int>{0, 1, 2}));
    // The point of the ring: the CPU wrote blocks 1 and 2 while earlier frames were in flight, and
    // as no frame shares a block, no error may be listed.
    EXPECT_EQ(Metal::GetValidationErrorCount(), 0u) << ValidationText();
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_TRUE(Metal::IsPresented(drawables[frame]));
        EXPECT_EQ(Metal::GetTexture(drawables[frame]), target);
        Metal::Release(drawables[frame]);
        Metal::Release(frames[frame]);
    }
}

// Commits from inside a completion handler, on the layer's thread. Index 1 must still be reported
// after index 0, although follow is committed while the handlers of first are being run.
TEST_F(CompletionThreadsTest, AHandlerMayCommitAnotherBuffer)
{
    Completions completions;
    Metal::CommandBuffer* follow = Metal::NewCommandBuffer(queue);
    Metal::AddCompletedHandler(follow, completions.Handler(1));
    Metal::CommandBuffer* first = Metal::NewCommandBuffer(queue);
    Metal::AddCompletedHandler(first, [&](Metal::CommandBuffer*) { Metal::Commit(follow); });
    Metal::AddCompletedHandler(first, completions.Handler(0));
    Metal::Commit(first);
    // Counts handlers instead of waiting on follow, which may not even be committed yet when this
    // thread gets here.
    completions.WaitForCount(2);
    EXPECT_EQ(completions.Order(), (std::vector<int>{0, 1}));
    // Handler 1 may still be returning after it has reported, so the layer is given time to finish
    // with both buffers before they are released.
    Metal::WaitUntilAllCompleted();
    Metal::Release(first);
    Metal::Release(follow);
}
} // namespace
