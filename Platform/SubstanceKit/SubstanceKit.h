#pragma once
// The procedural-texture kit: a linker that turns package graphs into linked binaries with the
// chosen outputs, and a renderer that computes a binary's outputs on a handle. Every call answers
// 0 on success and a failure code otherwise. Packages are our own format (SubstanceKitWriter.h);
// graphs compute flat colours, checkers sized by "$outputsize", tints of an image input and
// colours moving with "$time". Outputs are RGBA with 8 bits a channel (pixel format 0) only.
//
// A renderer handle is used by one thread at a time; the callbacks of a start run on the thread
// that called it, before it returns.

#include <cstddef>
#include <cstdint>

namespace SubstanceKit
{
enum Result : unsigned
{
    kOk = 0,
    kErrorInvalidArgument = 1,
    kErrorInvalidPackage = 2,
    kErrorUnknownUID = 3,
    kErrorUnsupportedFormat = 4,
    kErrorOutOfMemory = 5,
    kErrorIndexOutOfRange = 6,
    kErrorNothingSelected = 7,
    kErrorFailedByTest = 99,
};

// Value types of inputs: 0-3 float with 1-4 components, 4 integer, 5 image, 6 and 7 strings (not
// pushable), 8-10 integer with 2-4 components.
enum InputType : unsigned
{
    kInputFloat = 0,
    kInputFloat2 = 1,
    kInputFloat3 = 2,
    kInputFloat4 = 3,
    kInputInt = 4,
    kInputImage = 5,
    kInputString = 6,
    kInputFont = 7,
    kInputInt2 = 8,
    kInputInt3 = 9,
    kInputInt4 = 10,
};

// Image pixel formats: bit 4 means 16 bits a channel, bits 2-3 equal to 3 mean luminance.
enum PixelFormat : unsigned
{
    kPixelRGBA8 = 0,
    kPixelRGB8 = 8,
    kPixelL8 = 12,
    kPixelRGBA16 = 16,
    kPixelRGB16 = 24,
    kPixelL16 = 28,
};

// One output image or one image input: the pixels (mip levels one after the other) and their form.
struct Texture
{
    void* buffer = nullptr;
    uint16_t level0Width = 0;
    uint16_t level0Height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelsOrder = 0;
    uint8_t mipmapCount = 0;
};

// What the kit wants of an image input.
struct TextureInputDesc
{
    uint32_t level0Width = 0;
    uint32_t level0Height = 0;
    uint32_t pixelFormat = 0;
    uint32_t mipmapCount = 1;
};

struct InputDesc
{
    uint32_t inputId = 0; // the input's UID
    uint32_t inputType = 0;
    float defaultValue[4] = {};
};

struct OutputDesc
{
    uint32_t outputId = 0; // the output's UID
    uint32_t level0Width = 0;
    uint32_t level0Height = 0;
    uint32_t pixelFormat = 0;
};

// The 68-byte channel description of a shuffled output: one record per destination slot, then
// whether the levels are applied.
struct ChannelRecord
{
    uint32_t outputUID = 0;
    uint32_t channelIndex = 0;
    float levelMin = 0.0f; // the value a source 0 becomes
    float levelMax = 1.0f; // the value a source 1 becomes
};
struct ShuffleDesc
{
    ChannelRecord channels[4];
    uint32_t useLevels = 0;
};
static_assert(sizeof(ShuffleDesc) == 68);

// Processor use and memory budget, 88 bytes: byte 4 + n is processor n's code (9: usable), bytes
// 68-71 the budget in bytes (0: no limit).
struct HardResources
{
    uint8_t bytes[88] = {};
};

struct LinkerContext;
struct LinkerHandle;
struct Context;
struct Handle;

// Linker callbacks (kind 4): an output (kind 0) or input (kind 1) UID was renamed.
enum LinkerCallbackKind : unsigned
{
    kLinkerCallbackUIDCollision = 4,
};
using UIDCollisionCallback = void (*)(void* userData, unsigned kind, uint32_t oldUID, uint32_t newUID);

// Renderer callbacks.
enum CallbackKind : unsigned
{
    kCallbackOutputCompleted = 2,   // (handle, output index, user data)
    kCallbackRaiseMemoryBudget = 3, // (handle): the computation wants more working memory
    kCallbackMalloc = 5,            // (bytes, alignment) -> block or null
    kCallbackFree = 6,              // (block)
    kCallbackInputImageLock = 9,    // (handle, user data, input index, texture slot, description)
    kCallbackInputImageUnlock = 10, // (handle, user data, input index, texture slot)
};
using OutputCompletedCallback = void (*)(Handle* handle, unsigned outputIndex, size_t userData);
using RaiseMemoryBudgetCallback = void (*)(Handle* handle);
using MallocCallback = void* (*)(size_t bytes, size_t alignment);
using FreeCallback = void (*)(void* block);
using InputImageLockCallback = void (*)(Handle* handle, size_t userData, unsigned inputIndex, Texture** slot,
                                        const TextureInputDesc* desc);
using InputImageUnlockCallback = void (*)(Handle* handle, size_t userData, unsigned inputIndex, Texture* slot);
using GenericCallback = void (*)();

// Flags of pushes.
constexpr unsigned kPushHint = 0x800;
constexpr unsigned kPushOutputsAreUIDs = 2;

// Output selection modes.
constexpr unsigned kSelectClear = 2;
constexpr unsigned kSelectSelect = 1;

// Linker.
unsigned LinkerContextInit(LinkerContext** context, unsigned options, unsigned version);
unsigned LinkerContextSetCallback(LinkerContext* context, unsigned kind, GenericCallback callback, void* userData);
unsigned LinkerContextRelease(LinkerContext* context);
unsigned LinkerHandleInit(LinkerHandle** handle, LinkerContext* context);
unsigned LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const void* bytes, size_t size);
unsigned LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t inputUID, const int32_t values[4]);
unsigned LinkerHandleCreateShuffledOutput(LinkerHandle* handle, uint32_t* newOutputUID, unsigned pixelFormat,
                                          unsigned mipmaps, unsigned version, const ShuffleDesc* desc);
unsigned LinkerHandleSelectOutputs(LinkerHandle* handle, unsigned mode, uint32_t outputUID);
// The binary stays valid until the handle is released.
unsigned LinkerHandleLink(LinkerHandle* handle, const void** binary, size_t* size);
unsigned LinkerHandleRelease(LinkerHandle* handle);

// Renderer.
unsigned ContextInit(Context** context, void* device, unsigned version, unsigned options);
unsigned ContextSetCallback(Context* context, unsigned kind, GenericCallback callback);
unsigned ContextRelease(Context* context);
// The binary is copied; size must be the binary's exact size.
unsigned HandleInit(Handle** handle, Context* context, const void* binary, size_t size, unsigned options);
unsigned HandleRelease(Handle* handle);
unsigned HandleGetInputDesc(Handle* handle, unsigned index, InputDesc* desc);
unsigned HandleGetOutputDesc(Handle* handle, unsigned index, OutputDesc* desc);
// value: floats for types 0-3, int32 for 4 and 8-10, a Texture* for 5; null with the hint flag.
unsigned HandlePushSetInput(Handle* handle, unsigned flags, unsigned inputIndex, unsigned inputType,
                            const void* value, size_t userData);
unsigned HandlePushOutputs(Handle* handle, unsigned flags, const uint32_t* outputUIDs, unsigned count,
                           size_t userData);
// Synchronous: computes the pushed outputs; image locks and output completions arrive before it
// returns. With nothing pushed it computes nothing.
unsigned HandleStart(Handle* handle, unsigned options);
// Ends the push batch: forgets what was pushed.
unsigned HandleFlush(Handle* handle);
unsigned HandleSetHardResources(Handle* handle, unsigned options, const HardResources* resources,
                                const HardResources* second, unsigned reserved);
// The computed output's image; its buffer came from the malloc callback and is the caller's.
unsigned HandleGetOutputs(Handle* handle, unsigned flags, uint32_t outputUID, unsigned count, Texture* out);
} // namespace SubstanceKit
