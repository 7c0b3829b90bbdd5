// The layer's GPU thread: committed command buffers complete here, one at a time in commit order.

#include "Platform/Metal/Internal/Objects.h"
#include "Platform/Metal/Internal/PixelFormats.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace Metal
{
namespace Internal
{
namespace
{
// Owns the worker thread and the queue of committed buffers. Enqueue adds a buffer at the back,
// Run takes buffers from the front, and the hold methods decide when Run may take the next.
// Everything but the two atomics and the thread handle's join is touched under m_Mutex.
class Executor
{
public:
    ~Executor()
    {
        {
            // Stopping drains the queue instead of dropping it: Run returns once m_Stop is set and
            // m_Pending is empty, so buffers still queued are executed, and their waiters woken,
            // before the join returns.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
            m_Held = false;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    void Enqueue(CommandBufferImpl* buffer)
    {
        // Taken before the buffer becomes visible to the thread, which could otherwise finish and
        // release it first. Run drops this reference.
        Retain(buffer); // until it has completed
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The thread starts with the first commit. The test is under m_Mutex, so two threads
        // committing at once cannot both start one.
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
        m_Pending.push_back(buffer);
        // Counted under the same lock as the push. Run needs that lock to pop, so its decrement
        // cannot come before this increment.
        m_Uncompleted.fetch_add(1);
        m_Wake.notify_all();
    }

    // Lets the GPU catch up to the buffer when it is held, then waits for it.
    void WaitFor(CommandBufferImpl* buffer)
    {
        {
            // Waiting on a held buffer must not deadlock, so the wait itself grants the permission
            // to run. A buffer no longer in the queue is running or done and needs none. The lock
            // is dropped before the wait below, because Run needs it to reach the buffer.
            std::lock_guard<std::mutex> lock(m_Mutex);
            auto found = std::find(m_Pending.begin(), m_Pending.end(), buffer);
            if (found != m_Pending.end())
            {
                // Buffers complete in order, so those in front must be let through too: a buffer
                // at index 2 needs an allowance of 3. The maximum keeps a larger allowance granted
                // earlier.
                m_Releasable = std::max(m_Releasable, static_cast<int>(found - m_Pending.begin()) + 1);
                m_Wake.notify_all();
            }
        }
        std::unique_lock<std::mutex> lock(buffer->doneMutex);
        // The flag stays set, so waiting for a completed buffer returns at once. It is set after
        // the handlers have run, so a handler that waits for its own buffer would block forever.
        buffer->doneCondition.wait(lock, [buffer] { return buffer->done; });
    }

    void Hold()
    {
        // A buffer that Run has already taken still finishes; the hold applies from the next one.
        // No wake is needed, since this can only make Run's condition stricter.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Held = true;
    }

    void ReleaseAll()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Held = false;
        // A leftover allowance would otherwise let buffers slip through the next hold.
        m_Releasable = 0;
        m_Wake.notify_all();
    }

    void ReleaseSome(int count)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Allowances add up, and a negative count adds nothing. One larger than the queue carries
        // over: releasing 2 with one buffer pending lets the next committed buffer complete as
        // well.
        m_Releasable += std::max(0, count);
        m_Wake.notify_all();
    }

    // Includes the buffer being executed, so a completion handler still sees its own buffer
    // counted.
    int PendingCount() const { return m_Uncompleted.load(); }

    void WaitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // An empty queue is not enough, because Run pops a buffer before executing it. While
        // completions are held this blocks until another thread releases them, and from a handler
        // it would never return, as m_Running is then true.
        m_Idle.wait(lock, [this] { return m_Pending.empty() && !m_Running; });
    }

    // Before the first commit m_ThreadId holds the default id, which equals that of no running
    // thread, so the answer is false.
    bool OnThread() const { return std::this_thread::get_id() == m_ThreadId.load(); }

private:
    void Run()
    {
        m_ThreadId.store(std::this_thread::get_id());
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            // Stopping overrides a hold. Otherwise there must be a buffer, and either no hold or
            // some allowance left.
            m_Wake.wait(lock, [this] { return m_Stop || (!m_Pending.empty() && (!m_Held || m_Releasable > 0)); });
            if (m_Pending.empty() && m_Stop)
                return;
            if (m_Pending.empty())
                continue;
            CommandBufferImpl* buffer = m_Pending.front();
            m_Pending.pop_front();
            // Spent even when nothing is held, so the allowance granted by WaitFor is used up by
            // the time its buffer is taken.
            if (m_Releasable > 0)
                --m_Releasable;
            // Set in the same locked section as the pop, so WaitUntilIdle cannot see an empty
            // queue while this buffer has yet to run.
            m_Running = true;
            // Execute calls user handlers, which may commit, hold or release, and each of those
            // takes m_Mutex.
            lock.unlock();
            Execute(buffer);
            // Counted as completed before its waiters wake; idle only once its reference is gone.
            m_Uncompleted.fetch_sub(1);
            {
                // Setting the flag under doneMutex keeps a waiter from testing it, missing the
                // notification and then sleeping for good.
                std::lock_guard<std::mutex> done(buffer->doneMutex);
                buffer->done = true;
            }
            buffer->doneCondition.notify_all();
            // Balances the Retain in Enqueue. Until here that reference keeps the condition
            // variable alive, even if a woken waiter has already dropped its own.
            Release(buffer);
            lock.lock();
            m_Running = false;
            m_Idle.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<CommandBufferImpl*> m_Pending;
    int m_Releasable = 0; // held buffers that may still complete
    bool m_Held = false;
    bool m_Running = false;
    std::atomic<int> m_Uncompleted{0};
    bool m_Stop = false;
    std::thread m_Thread;
    std::atomic<std::thread::id> m_ThreadId{};
};

Executor& TheExecutor()
{
    // Built on first use by whichever call comes first, and destroyed at program exit, which joins
    // the thread.
    static Executor executor;
    return executor;
}

void FillImage(TextureImpl& texture, uint32_t level, uint32_t slice, uint32_t z, const double values[6])
{
    // Writes one clear value over a whole image of a level. An unknown or compressed format, or an
    // index out of range, leaves the texture as it was. The caller holds TextureMutex.
    const PixelFormatInfo* info = GetPixelFormatInfo(texture.format);
    if (info == nullptr || IsCompressed(*info) || level >= texture.levelCount || slice >= texture.SliceCount() ||
        z >= texture.LevelDepth(level))
        return;
    // Sixteen bytes hold the largest uncompressed pixel in the format table, RGBA32Float.
    unsigned char pixel[16];
    EncodeClearPixel(*info, values, pixel);
    unsigned char* image = texture.Image(level, slice, z);
    const size_t pixels = texture.LevelImageBytes(level) / info->blockBytes;
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(image + i * info->blockBytes, pixel, info->blockBytes);
}

void ApplyLoad(const RecordedAttachment& attachment, const double values[6])
{
    // Other load actions keep the bytes the texture already has.
    if (attachment.loadAction != LoadAction::Clear || !attachment.texture)
        return;
    FillImage(*static_cast<TextureImpl*>(attachment.texture.Get()), attachment.level, attachment.slice,
              attachment.depthPlane, values);
}

// Multisampled storage keeps one value per pixel, so a resolve is a copy of the image.
void ApplyStore(const RecordedAttachment& attachment)
{
    const bool resolves = attachment.storeAction == StoreAction::MultisampleResolve ||
                          attachment.storeAction == StoreAction::StoreAndMultisampleResolve;
    if (!resolves || !attachment.texture || !attachment.resolveTexture)
        return;
    TextureImpl& from = *static_cast<TextureImpl*>(attachment.texture.Get());
    TextureImpl& to = *static_cast<TextureImpl*>(attachment.resolveTexture.Get());
    // Mismatches were reported when the encoder began.
    if (!ResolveFits(attachment))
        return;
    // The byte count comes from the source, so the ResolveFits test above must come first. The
    // target is plane 0 of the resolve slice.
    std::memcpy(to.Image(attachment.resolveLevel, attachment.resolveSlice, 0),
                from.Image(attachment.level, attachment.slice, attachment.depthPlane),
                from.LevelImageBytes(attachment.level));
}

void ApplyCopy(const RecordedCommand& command)
{
    TextureImpl& from = *static_cast<TextureImpl*>(static_cast<Texture*>(command.object.Get()));
    TextureImpl& to = *static_cast<TextureImpl*>(static_cast<Texture*>(command.second.Get()));
    // Origins and sizes are in pixels and are turned into blocks here. The source's block shape
    // serves the destination offsets too, so both formats must share it. Copying 10x6 pixels of a
    // 4x4, 8-byte format to origin (4, 8) moves 2 rows of 3 blocks, 24 bytes each, starting at
    // block row 2 and byte 8.
    const PixelFormatInfo& info = *GetPixelFormatInfo(from.format);
    const size_t rowBytes = BlockCount(info, command.size.width, false) * info.blockBytes;
    const size_t rows = BlockCount(info, command.size.height, true);
    for (uint32_t z = 0; z < command.size.depth; ++z)
    {
        const unsigned char* source = from.Image(command.sourceLevel, command.sourceSlice, command.sourceOrigin.z + z);
        unsigned char* destination = to.Image(command.destinationLevel, command.destinationSlice,
                                              command.destinationOrigin.z + z);
        // The two sides have their own row strides, hence row by row, and memmove allows a row to
        // overlap itself when both name the same image.
        for (size_t row = 0; row < rows; ++row)
            std::memmove(destination + (command.destinationOrigin.y / info.blockHeight + row) * to.LevelRowBytes(command.destinationLevel) +
                             command.destinationOrigin.x / info.blockWidth * info.blockBytes,
                         source + (command.sourceOrigin.y / info.blockHeight + row) * from.LevelRowBytes(command.sourceLevel) +
                             command.sourceOrigin.x / info.blockWidth * info.blockBytes,
                         rowBytes);
    }
}

void ApplyMipmaps(TextureImpl& texture)
{
    const PixelFormatInfo& info = *GetPixelFormatInfo(texture.format);
    // Levels go in ascending order because each is averaged from the one just written above it.
    // Plane z reads plane 2z of that level, clamped to its last plane.
    for (uint32_t slice = 0; slice < texture.SliceCount(); ++slice)
        for (uint32_t level = 1; level < texture.levelCount; ++level)
            for (uint32_t z = 0; z < texture.LevelDepth(level); ++z)
                AverageLevel(info, texture.Image(level - 1, slice, std::min(2 * z, texture.LevelDepth(level - 1) - 1)),
                             texture.LevelWidth(level - 1), texture.LevelHeight(level - 1),
                             texture.Image(level, slice, z), texture.LevelWidth(level), texture.LevelHeight(level));
}

void CheckHazards(const CommandBufferImpl& buffer)
{
    // Hashes the bytes each draw read once more and reports a range whose hash differs from the
    // one taken at encoding. Rewriting a range with identical bytes is therefore not reported.
    for (const DrawCheck& check : buffer.drawChecks)
        for (const ReadRange& range : check.ranges)
        {
            const unsigned char* bytes = static_cast<unsigned char*>(GetContents(range.buffer.Get()));
            if (HashBytes(bytes + range.offset, range.length) == range.hash)
                continue;
            AddValidationError(ValidationRule::Hazard,
                               Format("the draw at command %zu of encoder %zu of command buffer %s: the %s it read "
                                      "(bytes %zu..%zu of buffer '%s') changed before the command buffer completed",
                                      check.command, check.encoder, buffer.committedName.c_str(), range.what, range.offset,
                                      range.offset + range.length, range.label.c_str()));
        }
}
} // namespace

void Enqueue(CommandBufferImpl* buffer)
{
    TheExecutor().Enqueue(buffer);
}

void WaitFor(CommandBufferImpl* buffer)
{
    TheExecutor().WaitFor(buffer);
}

void Execute(CommandBufferImpl* buffer)
{
    // Draws leave no pixels here: a render encoder's effect on textures is its clears followed by
    // its resolves.
    buffer->status.store(CommandBufferStatus::Scheduled);
    {
        // Held across all encoders, so an upload or read-back under this lock falls before or
        // after the whole buffer. It is released before the handlers run, as the mutex is not
        // recursive and they may want texture bytes.
        std::lock_guard<std::mutex> lock(TextureMutex());
        for (const RecordedEncoder& encoder : buffer->record.encoders)
        {
            if (encoder.kind == EncoderKind::Render)
            {
                for (const RecordedAttachment& attachment : encoder.colorAttachments)
                {
                    // All clear values share one six-slot layout: red, green, blue, alpha, depth,
                    // stencil. EncodeClearPixel picks the slots the format uses.
                    const double values[6] = {attachment.clearColor.red, attachment.clearColor.green,
                                              attachment.clearColor.blue, attachment.clearColor.alpha, 0.0, 0.0};
                    ApplyLoad(attachment, values);
                }
                const double depth[6] = {0, 0, 0, 0, encoder.depthAttachment.clearDepth, 0};
                ApplyLoad(encoder.depthAttachment, depth);
                const double stencil[6] = {0, 0, 0, 0, 0, static_cast<double>(encoder.stencilAttachment.clearStencil)};
                ApplyLoad(encoder.stencilAttachment, stencil);
                // Comes after the clears, so a resolve copies the cleared image and not the
                // earlier contents.
                for (const RecordedAttachment& attachment : encoder.colorAttachments)
                    ApplyStore(attachment);
                continue;
            }
            for (const RecordedCommand& command : encoder.commands)
            {
                if (command.kind == CommandKind::CopyFromTexture)
                    ApplyCopy(command);
                else if (command.kind == CommandKind::GenerateMipmaps)
                    ApplyMipmaps(*static_cast<TextureImpl*>(static_cast<Texture*>(command.object.Get())));
            }
        }
    }
    // Checked before the status changes and the handlers run, because from then on the program may
    // reuse its buffers.
    CheckHazards(*buffer);
    buffer->status.store(CommandBufferStatus::Completed);
    for (const Ref<Drawable>& drawable : buffer->record.presentedDrawables)
        static_cast<DrawableImpl*>(drawable.Get())->presented.store(true);
    // Handlers find the status Completed and the drawables presented, while threads in WaitFor are
    // still asleep.
    for (const auto& handler : buffer->handlers)
        handler(buffer);
}
} // namespace Internal

void HoldCompletions()
{
    Internal::TheExecutor().Hold();
}

void ReleaseCompletions()
{
    Internal::TheExecutor().ReleaseAll();
}

void ReleaseCompletions(int count)
{
    Internal::TheExecutor().ReleaseSome(count);
}

int GetPendingCompletionCount()
{
    return Internal::TheExecutor().PendingCount();
}

void WaitUntilAllCompleted()
{
    Internal::TheExecutor().WaitUntilIdle();
}

bool IsOnLayerThread()
{
    return Internal::TheExecutor().OnThread();
}
} // namespace Metal
