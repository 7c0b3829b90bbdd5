/*
 * Computes the outputs of a linked binary on the CPU, texel by texel. Initialising a handle parses
 * the binary and fills the input values with their defaults; pushes then change values and queue
 * outputs, a start computes the queue into blocks from the malloc callback, and each result waits
 * in the handle until it is fetched, replaced or dropped. The context supplies the callbacks and
 * is borrowed by its handles, so it must be released after them. Input indexes given by callers
 * count the visible inputs, which leave out constants, and are translated to positions in the
 * binary before use.
 */
#include "Platform/SubstanceKit/Internal/KitFormat.h"
#include "Platform/SubstanceKit/Internal/KitTestControl.h"
#include "Platform/SubstanceKit/SubstanceKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

namespace SubstanceKit
{
struct Context
{
    // Indexed by callback kind, 0 to 10; a null entry means not set. Get does no range check and
    // must be asked for the type that belongs to the kind, since the pointer is called through
    // that type.
    GenericCallback callbacks[11] = {};
    template <class F> F Get(unsigned kind) const { return reinterpret_cast<F>(callbacks[kind]); }
};

struct Handle
{
    Context* context = nullptr;
    Internal::LinkedBinary binary;
    std::vector<size_t> visibleInputs; // binary input positions the descriptions list
    // This list and images run parallel to binary.inputs, not to visibleInputs, so constants have
    // an entry too.
    std::vector<std::array<float, 4>> values;
    std::vector<Texture*> images;
    std::vector<uint32_t> pushedOutputs;
    // Finished outputs by UID. The handle owns these buffers until HandleGetOutputs passes one on.
    std::map<uint32_t, Texture> results;
    uint32_t budget = 0;
};

namespace
{
void* KitMalloc(const Context* context, size_t bytes, size_t alignment)
{
    if (MallocCallback allocate = context->Get<MallocCallback>(kCallbackMalloc); allocate != nullptr)
        return allocate(bytes, alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 become 32.
    return std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
}

void KitFree(const Context* context, void* block)
{
    if (block == nullptr)
        return;
    // Must mirror KitMalloc: a block from the malloc callback has to go back to the free callback,
    // and one from aligned_alloc to std::free. So the two callbacks should be set together, before
    // the first block is requested.
    if (FreeCallback release = context->Get<FreeCallback>(kCallbackFree); release != nullptr)
        release(block);
    else
        std::free(block);
}

int InputPosition(const Handle& handle, uint32_t uid)
{
    for (size_t i = 0; i < handle.binary.inputs.size(); ++i)
        if (handle.binary.inputs[i].input.uid == uid)
            return int(i);
    return -1;
}

std::array<float, 4> InputValue(const Handle& handle, uint32_t uid)
{
    const int at = InputPosition(handle, uid);
    // An input the binary doesn't hold reads as opaque black.
    if (at < 0)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    const Internal::LinkedInput& input = handle.binary.inputs[size_t(at)];
    // A linked constant takes precedence over the stored value, which for such an input stays at
    // its default because pushes can't reach it.
    if (input.constant)
        return {float(input.constantValue[0]), float(input.constantValue[1]), float(input.constantValue[2]),
                float(input.constantValue[3])};
    return handle.values[size_t(at)];
}

float Fract(float v)
{
    // Wraps into the 0 to 1 range, also for negative values: 1.25 gives 0.25 and -0.25 gives 0.75.
    // A full 1.0 wraps to 0.
    return v - std::floor(v);
}

// One channel of an image input at a normalised place, 0 to 1; (0, 0, 0, 0) without pixels.
std::array<float, 4> SampleImage(const Texture* image, float u, float v)
{
    if (image == nullptr || image->buffer == nullptr || image->level0Width == 0 || image->level0Height == 0)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // The format bits give the layout: 24 has bit 4 set, so 16 bits a channel, and is 8 without
    // it, so three channels; 28 has bits 2-3 equal to 3, so one channel. Rows are taken as tightly
    // packed, and mip levels after the first are not read.
    const unsigned format = image->pixelFormat;
    const bool wide = (format & 16) != 0;
    const bool luminance = ((format >> 2) & 3) == 3;
    const int channels = luminance ? 1 : ((format & ~16u) == kPixelRGB8 ? 3 : 4);
    // Nearest texel. The minimum matters at u = 1, where the product equals the width and would
    // point one texel past the row.
    const int x = std::min(int(u * float(image->level0Width)), int(image->level0Width) - 1);
    const int y = std::min(int(v * float(image->level0Height)), int(image->level0Height) - 1);
    const size_t pixel = size_t(y) * image->level0Width + size_t(x);
    // Alpha starts at 1, so formats without an alpha channel read as opaque.
    std::array<float, 4> out = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int c = 0; c < channels; ++c)
    {
        float value;
        if (wide)
            value = float(static_cast<const uint16_t*>(image->buffer)[pixel * size_t(channels) + size_t(c)]) / 65535.0f;
        else
            value = float(static_cast<const uint8_t*>(image->buffer)[pixel * size_t(channels) + size_t(c)]) / 255.0f;
        out[size_t(c)] = value;
    }
    if (luminance)
        out[1] = out[2] = out[0];
    return out;
}

// One source of an output with its size and time inputs, where 0 means none. The pointer reaches
// into the handle's binary and is used during a single ComputeOutput.
struct SourceImage
{
    const WriterOutput* output;
    uint32_t sizeInput;
    uint32_t timeInput;
};

std::array<float, 4> EvaluateSource(const Handle& handle, const SourceImage& source, int x, int y, int width,
                                    int height)
{
    const std::array<float, 4> color = InputValue(handle, source.output->colorInputUID);
    switch (source.output->kind)
    {
    case kOutputChecker:
    {
        // Eight squares along each side, whatever the size. At 256 x 256, texel (40, 0) gives 40 *
        // 8 / 256 = 1 plus 0, which is odd, so it takes the second colour. At 4 x 4 the terms are
        // 0, 2, 4 and 6, so the sum is even throughout and the image is flat.
        const bool odd = ((x * 8 / std::max(1, width)) + (y * 8 / std::max(1, height))) % 2 == 1;
        return odd ? InputValue(handle, source.output->secondInputUID) : color;
    }
    case kOutputTint:
    {
        const int at = InputPosition(handle, source.output->secondInputUID);
        const Texture* image = at >= 0 ? handle.images[size_t(at)] : nullptr;
        // Half a texel is added to sample at texel centres, so an image of the same size as the
        // output maps one to one. Without an image the texel is all zeros, and the tint comes out
        // transparent black.
        const std::array<float, 4> texel =
            SampleImage(image, (float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
        return {texel[0] * color[0], texel[1] * color[1], texel[2] * color[2], texel[3] * color[3]};
    }
    case kOutputTimeColor:
    {
        const float t = source.timeInput != 0 ? InputValue(handle, source.timeInput)[0] : 0.0f;
        // Time shifts the three colour channels and wraps them; alpha stays fixed. A graph without
        // a time input behaves as at time 0.
        return {Fract(color[0] + t), Fract(color[1] + t), Fract(color[2] + t), color[3]};
    }
    default:
        return color;
    }
}

uint8_t ToByte(float v)
{
    // Written as a negation so that NaN also lands here; it would fail a plain v <= 0 test and
    // reach the cast below, where converting it is undefined.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
    return uint8_t(v * 255.0f + 0.5f);
}

void OutputSize(const Handle& handle, const Internal::LinkedOutput& output, int& width, int& height)
{
    // The first source alone sets the size, and that is the one read by slot 0, because the linker
    // collects sources in slot order. Other sources are evaluated at this size too. The list must
    // not be empty.
    const WriterOutput& first = output.sources.front();
    uint32_t log2W = first.log2Width, log2H = first.log2Height;
    if (output.sourceSizeInputs.front() != 0)
    {
        // The size input holds base-2 logarithms, not texels: (3, 2) means 8 x 4. Values are
        // clamped before the shift, as a negative or very large shift count would be undefined.
        const std::array<float, 4> size = InputValue(handle, output.sourceSizeInputs.front());
        log2W = uint32_t(std::clamp(int(size[0]), 0, int(Internal::kMaxLog2Size)));
        log2H = uint32_t(std::clamp(int(size[1]), 0, int(Internal::kMaxLog2Size)));
    }
    width = 1 << log2W;
    height = 1 << log2H;
}

int MipCount(int width, int height)
{
    int levels = 1;
    // Halves the longer side down to 1, so 256 x 64 gives 9 levels; the shorter side stays at 1
    // once it gets there.
    for (int size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

size_t ChainBytes(int width, int height, int levels)
{
    size_t bytes = 0;
    // Four bytes a texel, levels one after the other: 4 x 2 with 3 levels takes 32 + 8 + 4 = 44
    // bytes. ComputeOutput's mip loop must step through the same sizes, or it would write outside
    // the block.
    for (int i = 0; i < levels; ++i)
        bytes += size_t(std::max(1, width >> i)) * size_t(std::max(1, height >> i)) * 4;
    return bytes;
}

// Computes one output into a buffer of the malloc callback; false when it could not be had.
bool ComputeOutput(const Handle& handle, const Internal::LinkedOutput& output, Texture& result)
{
    int width = 1, height = 1;
    OutputSize(handle, output, width, height);
    // Any nonzero mipmaps value asks for the full chain, not for that number of levels.
    const int levels = output.mipmaps != 0 ? MipCount(width, height) : 1;
    auto* pixels = static_cast<uint8_t*>(KitMalloc(handle.context, ChainBytes(width, height, levels), 16));
    if (pixels == nullptr)
        return false;
    std::vector<SourceImage> sources;
    for (size_t i = 0; i < output.sources.size(); ++i)
        sources.push_back({&output.sources[i], output.sourceSizeInputs[i], output.sourceTimeInputs[i]});
    std::vector<std::array<float, 4>> sourceValues(sources.size());
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Sources are evaluated once a texel, before the slots, since several slots often read
            // different channels of the same source.
            for (size_t s = 0; s < sources.size(); ++s)
                sourceValues[s] = EvaluateSource(handle, sources[s], x, y, width, height);
            uint8_t* texel = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            for (int slot = 0; slot < 4; ++slot)
            {
                const ChannelRecord& channel = output.shuffle.channels[slot];
                size_t s = 0;
                // Stops at the last source without comparing its UID. The linker has entered each
                // channel's source in the list, so the search ends at the right one.
                while (s + 1 < sources.size() && sources[s].output->uid != channel.outputUID)
                    ++s;
                float v = sourceValues[s][channel.channelIndex];
                if (output.shuffle.useLevels != 0)
                    v = channel.levelMin + (channel.levelMax - channel.levelMin) * v;
                texel[slot] = ToByte(v);
            }
        }
    }
    // Further levels: 2 x 2 box averages of the level above.
    uint8_t* above = pixels;
    int w = width, h = height;
    for (int level = 1; level < levels; ++level)
    {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        uint8_t* next = above + size_t(w) * size_t(h) * 4;
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    // The second column and row are clamped for sides that are already 1 long:
                    // going from 4 x 1 to 2 x 1, y1 becomes 0 and the single row is counted twice
                    // instead of reading past the level.
                    const int x1 = std::min(w - 1, 2 * x + 1), y1 = std::min(h - 1, 2 * y + 1);
                    const int sum = above[(size_t(2 * y) * size_t(w) + size_t(2 * x)) * 4 + size_t(c)] +
                                    above[(size_t(2 * y) * size_t(w) + size_t(x1)) * 4 + size_t(c)] +
                                    above[(size_t(y1) * size_t(w) + size_t(2 * x)) * 4 + size_t(c)] +
                                    above[(size_t(y1) * size_t(w) + size_t(x1)) * 4 + size_t(c)];
                    // Adding 2 before the division rounds to nearest: 10, 10, 11 and 11 sum to 42,
                    // and 44 / 4 is 11.
                    next[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
                }
        above = next;
        w = nw;
        h = nh;
    }
    // The result is filled in last, so a failed allocation leaves the caller's texture untouched.
    // The block now belongs to whoever holds the result.
    result.buffer = pixels;
    result.level0Width = uint16_t(width);
    result.level0Height = uint16_t(height);
    result.pixelFormat = uint8_t(output.pixelFormat);
    result.channelsOrder = 0;
    result.mipmapCount = uint8_t(levels);
    return true;
}

// Frees through the context's callbacks, so the context must still exist when a handle is flushed
// or released.
void DropResults(Handle& handle)
{
    for (auto& [uid, texture] : handle.results)
        KitFree(handle.context, texture.buffer);
    handle.results.clear();
}
} // namespace

unsigned ContextInit(Context** context, void*, unsigned, unsigned)
{
    if (unsigned r = Internal::EnterCall("ContextInit"); r != kOk)
        return r;
    if (context == nullptr)
        return kErrorInvalidArgument;
    *context = new Context();
    return kOk;
}

unsigned ContextSetCallback(Context* context, unsigned kind, GenericCallback callback)
{
    if (unsigned r = Internal::EnterCall("ContextSetCallback"); r != kOk)
        return r;
    if (context == nullptr || kind >= 11)
        return kErrorInvalidArgument;
    context->callbacks[kind] = callback;
    return kOk;
}

unsigned ContextRelease(Context* context)
{
    Internal::EnterCall("ContextRelease");
    delete context;
    return kOk;
}

unsigned HandleInit(Handle** handle, Context* context, const void* binary, size_t size, unsigned)
{
    if (unsigned r = Internal::EnterCall("HandleInit"); r != kOk)
        return r;
    if (handle == nullptr || context == nullptr)
        return kErrorInvalidArgument;
    auto* created = new Handle();
    created->context = context;
    // A binary without outputs is refused along with unreadable ones. The new handle is handed out
    // and counted after this point, so a failure leaves the caller's pointer and the live count
    // unchanged.
    if (!Internal::ReadBinary(binary, size, created->binary) || created->binary.outputs.empty())
    {
        delete created;
        return kErrorInvalidPackage;
    }
    for (size_t i = 0; i < created->binary.inputs.size(); ++i)
    {
        const Internal::LinkedInput& input = created->binary.inputs[i];
        std::array<float, 4> value;
        std::copy(input.input.defaultValue, input.input.defaultValue + 4, value.begin());
        created->values.push_back(value);
        created->images.push_back(nullptr);
        // Constants are left out here, which shifts the indexes callers see: with inputs A
        // (constant), B and C, index 0 is B.
        if (!input.constant)
            created->visibleInputs.push_back(i);
    }
    *handle = created;
    Internal::CountHandle(1);
    return kOk;
}

unsigned HandleRelease(Handle* handle)
{
    // An armed failure is counted but doesn't stop the release. A null handle is refused before
    // the live count is lowered, so the count stays matched with successful inits.
    Internal::EnterCall("HandleRelease");
    if (handle == nullptr)
        return kErrorInvalidArgument;
    DropResults(*handle);
    delete handle;
    Internal::CountHandle(-1);
    return kOk;
}

unsigned HandleGetInputDesc(Handle* handle, unsigned index, InputDesc* desc)
{
    if (unsigned r = Internal::EnterCall("HandleGetInputDesc"); r != kOk)
        return r;
    if (handle == nullptr || desc == nullptr)
        return kErrorInvalidArgument;
    if (index >= handle->visibleInputs.size())
        return kErrorIndexOutOfRange;
    const WriterInput& input = handle->binary.inputs[handle->visibleInputs[index]].input;
    desc->inputId = input.uid;
    desc->inputType = input.type;
    std::copy(input.defaultValue, input.defaultValue + 4, desc->defaultValue);
    return kOk;
}

unsigned HandleGetOutputDesc(Handle* handle, unsigned index, OutputDesc* desc)
{
    if (unsigned r = Internal::EnterCall("HandleGetOutputDesc"); r != kOk)
        return r;
    if (handle == nullptr || desc == nullptr)
        return kErrorInvalidArgument;
    if (index >= handle->binary.outputs.size())
        return kErrorIndexOutOfRange;
    const Internal::LinkedOutput& output = handle->binary.outputs[index];
    int width = 1, height = 1;
    // Computed from the current input values, so the answer changes after a new size has been
    // pushed.
    OutputSize(*handle, output, width, height);
    desc->outputId = output.uid;
    desc->level0Width = uint32_t(width);
    desc->level0Height = uint32_t(height);
    desc->pixelFormat = output.pixelFormat;
    return kOk;
}

unsigned HandlePushSetInput(Handle* handle, unsigned flags, unsigned inputIndex, unsigned inputType,
                            const void* value, size_t)
{
    if (unsigned r = Internal::EnterCall("HandlePushSetInput"); r != kOk)
        return r;
    if (handle == nullptr || inputIndex >= handle->visibleInputs.size())
        return kErrorIndexOutOfRange;
    const size_t at = handle->visibleInputs[inputIndex];
    // The type must match the binary's exactly; nothing is converted between types. The check also
    // runs for hints, which then return without reading the value or storing anything.
    if (handle->binary.inputs[at].input.type != inputType || inputType == kInputString || inputType == kInputFont)
        return kErrorInvalidArgument;
    if ((flags & kPushHint) != 0)
        return kOk;
    if (value == nullptr)
        return kErrorInvalidArgument;
    std::array<float, 4>& stored = handle->values[at];
    // Stores the pointer, not the pixels: the Texture and its buffer must stay alive until the
    // starts that read them are over, unless a lock callback supplies another one.
    if (inputType == kInputImage)
        handle->images[at] = const_cast<Texture*>(static_cast<const Texture*>(value));
    else if (inputType <= kInputFloat4)
        std::copy(static_cast<const float*>(value), static_cast<const float*>(value) + inputType + 1, stored.begin());
    else
    {
        // Types 8, 9 and 10 less 6 give 2, 3 and 4 components. Values are kept as floats, so
        // integers beyond 2^24 may be rounded. Components the type doesn't have keep their earlier
        // values.
        const int count = inputType == kInputInt ? 1 : int(inputType) - 6;
        for (int i = 0; i < count; ++i)
            stored[size_t(i)] = float(static_cast<const int32_t*>(value)[i]);
    }
    return kOk;
}

unsigned HandlePushOutputs(Handle* handle, unsigned flags, const uint32_t* outputUIDs, unsigned count, size_t)
{
    if (unsigned r = Internal::EnterCall("HandlePushOutputs"); r != kOk)
        return r;
    if (handle == nullptr || (count != 0 && outputUIDs == nullptr))
        return kErrorInvalidArgument;
    // All UIDs are checked before any is queued, so one unknown UID leaves the queue as it was. A
    // hint ends after this check.
    for (unsigned i = 0; i < count; ++i)
    {
        const bool known = std::any_of(handle->binary.outputs.begin(), handle->binary.outputs.end(),
                                       [&](const Internal::LinkedOutput& o) { return o.uid == outputUIDs[i]; });
        if (!known)
            return kErrorUnknownUID;
    }
    if ((flags & kPushHint) != 0)
        return kOk;
    // Queues an output once even if it is pushed repeatedly, so its size isn't counted twice.
    for (unsigned i = 0; i < count; ++i)
        if (std::find(handle->pushedOutputs.begin(), handle->pushedOutputs.end(), outputUIDs[i]) ==
            handle->pushedOutputs.end())
            handle->pushedOutputs.push_back(outputUIDs[i]);
    return kOk;
}

unsigned HandleStart(Handle* handle, unsigned)
{
    if (unsigned r = Internal::EnterCall("HandleStart"); r != kOk)
        return r;
    if (handle == nullptr)
        return kErrorInvalidArgument;
    // A test can hold the start here, before any memory is requested or callback made, and this
    // also applies to a start with an empty queue.
    Internal::HoldStartIfAsked();
    if (handle->pushedOutputs.empty())
        return kOk;
    const Context* context = handle->context;

    // Working memory: as many raises as the budget needs, each answered by a new budget.
    size_t needed = 0;
    // Adds up the bytes of all queued outputs at their current sizes, mip chains included.
    for (const Internal::LinkedOutput& output : handle->binary.outputs)
        if (std::find(handle->pushedOutputs.begin(), handle->pushedOutputs.end(), output.uid) !=
            handle->pushedOutputs.end())
        {
            int width = 1, height = 1;
            OutputSize(*handle, output, width, height);
            needed += ChainBytes(width, height, output.mipmaps != 0 ? MipCount(width, height) : 1);
        }
    RaiseMemoryBudgetCallback raise = context->Get<RaiseMemoryBudgetCallback>(kCallbackRaiseMemoryBudget);
    // The callback is expected to set a new budget on this handle, which the condition reads again
    // each round; 0 means no limit and ends the loop. After eight rounds the start goes on with
    // the budget it has, so a callback that never raises it can't block the start forever.
    for (int tries = 0; raise != nullptr && handle->budget != 0 && handle->budget < needed && tries < 8; ++tries)
        raise(handle);
    // Requested before any image is locked, so a null answer can return at once with nothing to
    // unlock. The queue is kept in that case.
    void* scratch = KitMalloc(context, 256, 16);
    if (scratch == nullptr)
        return kErrorOutOfMemory;

    // Image inputs are locked once a start, for the outputs that read them.
    InputImageLockCallback lock = context->Get<InputImageLockCallback>(kCallbackInputImageLock);
    InputImageUnlockCallback unlock = context->Get<InputImageUnlockCallback>(kCallbackInputImageUnlock);
    std::vector<unsigned> locked;
    for (unsigned visible = 0; visible < handle->visibleInputs.size(); ++visible)
    {
        const size_t at = handle->visibleInputs[visible];
        const WriterInput& input = handle->binary.inputs[at].input;
        if (input.type != kInputImage || lock == nullptr)
            continue;
        TextureInputDesc desc;
        desc.level0Width = input.imageWidth;
        desc.level0Height = input.imageHeight;
        desc.pixelFormat = input.imageFormat;
        desc.mipmapCount = 1;
        // The callback receives the address of the slot, which holds the pushed image or null, and
        // may put another Texture there. Whatever it leaves is what sampling reads and what unlock
        // gets back.
        Texture* slot = handle->images[at];
        lock(handle, 0, visible, &slot, &desc);
        handle->images[at] = slot;
        locked.push_back(visible);
    }

    unsigned result = kOk;
    OutputCompletedCallback completed = context->Get<OutputCompletedCallback>(kCallbackOutputCompleted);
    // Goes through the outputs in the binary's order, not in the order they were pushed.
    for (size_t index = 0; index < handle->binary.outputs.size(); ++index)
    {
        const Internal::LinkedOutput& output = handle->binary.outputs[index];
        if (std::find(handle->pushedOutputs.begin(), handle->pushedOutputs.end(), output.uid) ==
            handle->pushedOutputs.end())
            continue;
        Texture texture;
        if (!ComputeOutput(*handle, output, texture))
        {
            // One failed output doesn't stop the others: those that succeed are stored and
            // reported, and the start still answers out of memory at the end.
            result = kErrorOutOfMemory;
            continue;
        }
        // A result from an earlier start that was not fetched is freed first; overwriting the
        // entry would leak its buffer.
        if (auto old = handle->results.find(output.uid); old != handle->results.end())
            KitFree(context, old->second.buffer);
        handle->results[output.uid] = texture;
        // Called after the result is stored, so the callback can already fetch it with
        // HandleGetOutputs.
        if (completed != nullptr)
            completed(handle, unsigned(index), 0);
    }
    // Runs after the last output, because all of them may sample the locked images, and is reached
    // even when an output failed, so locks stay paired with unlocks.
    for (unsigned visible : locked)
        if (unlock != nullptr)
            unlock(handle, 0, visible, handle->images[handle->visibleInputs[visible]]);
    KitFree(context, scratch);
    handle->pushedOutputs.clear();
    return result;
}

unsigned HandleFlush(Handle* handle)
{
    if (unsigned r = Internal::EnterCall("HandleFlush"); r != kOk)
        return r;
    if (handle == nullptr)
        return kErrorInvalidArgument;
    handle->pushedOutputs.clear();
    // Results that were not fetched are freed here, so HandleGetOutputs has to come before the
    // flush. Input values and images stay as pushed.
    DropResults(*handle);
    return kOk;
}

unsigned HandleSetHardResources(Handle* handle, unsigned, const HardResources* resources, const HardResources*,
                                unsigned)
{
    if (unsigned r = Internal::EnterCall("HandleSetHardResources"); r != kOk)
        return r;
    if (handle == nullptr || resources == nullptr)
        return kErrorInvalidArgument;
    const uint8_t* b = resources->bytes + 68;
    // Assembled byte by byte, lowest first, so the result doesn't depend on the processor's byte
    // order or on alignment: 00 00 10 00 gives 16 << 16 = 1048576 bytes.
    handle->budget = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    Internal::RecordBudget(handle->budget);
    return kOk;
}

unsigned HandleGetOutputs(Handle* handle, unsigned, uint32_t outputUID, unsigned count, Texture* out)
{
    if (unsigned r = Internal::EnterCall("HandleGetOutputs"); r != kOk)
        return r;
    if (handle == nullptr || out == nullptr || count != 1)
        return kErrorInvalidArgument;
    auto it = handle->results.find(outputUID);
    if (it == handle->results.end())
        return kErrorUnknownUID;
    *out = it->second;
    // Removing the entry without freeing the buffer is what passes ownership to the caller. A
    // second fetch of the same output answers kErrorUnknownUID until another start computes it.
    handle->results.erase(it);
    return kOk;
}
} // namespace SubstanceKit
