#pragma once
// The device of the Metal layer and what it makes: buffers, textures, samplers, depth-stencil and
// pipeline states, libraries of shading-language functions. Buffers and textures hold real bytes
// in memory that the CPU and the (recording) GPU share.

#include "Platform/Metal/Descriptors.h"
#include "Platform/Metal/Object.h"
#include "Platform/Metal/Types.h"

#include <vector>

namespace Metal
{
// --- The system frameworks -------------------------------------------------------------------
// The framework path and the device-creating symbol the rendering-API probe looks up.
extern const char* const kFrameworkPath;          // "/System/Library/Frameworks/Metal.framework"
extern const char* const kCreateDeviceSymbolName; // "MTLCreateSystemDefaultDevice"

// Makes the system frameworks answer for Metal: the framework path becomes loadable and the
// symbol finds CreateSystemDefaultDevice. Nothing registers it outside tests, so the shell's probe
// never picks Metal. Unregister (or QuartzCore's reset) takes both away again.
void RegisterWithSystemFrameworksForTesting();
void UnregisterFromSystemFrameworksForTesting();

// A new device, owned by the caller; what the symbol answers (as void*(*)()).
Device* CreateSystemDefaultDevice();

// --- Device ---------------------------------------------------------------------------------
const char* GetName(const Device* device);
CommandQueue* NewCommandQueue(Device* device);
// Zero-filled; null for length 0 or over kMaxBufferLength.
Buffer* NewBuffer(Device* device, size_t length, uint32_t options);
Buffer* NewBufferWithBytes(Device* device, const void* bytes, size_t length, uint32_t options);
// Null for an invalid format, a zero size, a size over the limits of Types.h, or a type the
// format or sample count cannot have. Contents are zero.
Texture* NewTexture(Device* device, const TextureDescriptor* descriptor);
SamplerState* NewSamplerState(Device* device, const SamplerDescriptor* descriptor);
DepthStencilState* NewDepthStencilState(Device* device, const DepthStencilDescriptor* descriptor);
// Checks the stages and that every attribute the vertex function reads is in the vertex
// descriptor; on failure answers null, sets *error (owned by the caller) when error is not null,
// and adds the failure to the validation list.
RenderPipelineState* NewRenderPipelineState(Device* device, const RenderPipelineDescriptor* descriptor, Error** error);
// Checks the text's shape (balanced brackets, "#include <metal_stdlib>", no "#error" line) and
// finds its entries, the functions declared `vertex` or `fragment`. On failure answers null and
// sets *error as above.
Library* NewLibraryWithSource(Device* device, const char* source, Error** error);

// --- Buffer ---------------------------------------------------------------------------------
void* GetContents(Buffer* buffer);
size_t GetLength(const Buffer* buffer);

// --- Texture --------------------------------------------------------------------------------
TextureType GetTextureType(const Texture* texture);
PixelFormat GetPixelFormat(const Texture* texture);
uint32_t GetWidth(const Texture* texture);
uint32_t GetHeight(const Texture* texture);
uint32_t GetDepth(const Texture* texture);
uint32_t GetMipmapLevelCount(const Texture* texture);
uint32_t GetSampleCount(const Texture* texture);
uint32_t GetArrayLength(const Texture* texture);
// Writes the region of one level and slice (cube faces and array elements are slices; a 3D
// texture's region has a z range). Row and image byte counts of 0 mean tightly packed (what the
// compressed formats pass). A region outside the level is a bounds error and writes nothing.
void ReplaceRegion(Texture* texture, Region region, uint32_t level, uint32_t slice, const void* bytes,
                   size_t bytesPerRow, size_t bytesPerImage);
void ReplaceRegion(Texture* texture, Region region, uint32_t level, const void* bytes, size_t bytesPerRow);
// Reads a region of slice 0 (or of the given slice) into bytes.
void GetBytes(const Texture* texture, void* bytes, size_t bytesPerRow, Region region, uint32_t level);
void GetBytes(const Texture* texture, void* bytes, size_t bytesPerRow, size_t bytesPerImage, Region region,
              uint32_t level, uint32_t slice);
// Bytes of one row of `width` pixels of the format (of block rows for compressed formats); 0 for
// an invalid format.
size_t GetRowBytes(PixelFormat format, uint32_t width);

// --- States ---------------------------------------------------------------------------------
// The copy of the descriptor each state was made from; its label is the state's label.
const SamplerDescriptor* GetDescriptor(const SamplerState* state);
const DepthStencilDescriptor* GetDescriptor(const DepthStencilState* state);
const RenderPipelineDescriptor* GetDescriptor(const RenderPipelineState* state);

// --- Libraries and functions -----------------------------------------------------------------
// The entry of that name, owned by the caller; null when the library has none.
Function* NewFunction(Library* library, const char* name);
int GetFunctionCount(const Library* library);
const char* GetFunctionName(const Library* library, int index);
const char* GetSource(const Library* library);

// What the layer read from a function's declaration.
struct FunctionInfo
{
    std::string name;
    FunctionType type = FunctionType::None;
    std::vector<uint32_t> attributes;      // [[attribute(n)]] of the [[stage_in]] struct, ascending
    size_t constantBlockSize = 0;          // size of the [[buffer(0)]] struct, 0 without one
    std::string constantBlockType;         // its struct name
    std::vector<uint32_t> buffers;         // every [[buffer(n)]] parameter, ascending
    std::vector<uint32_t> textures;        // [[texture(n)]] parameters, ascending
    std::vector<uint32_t> samplers;        // [[sampler(n)]] parameters, ascending
};
FunctionType GetFunctionType(const Function* function);
const char* GetName(const Function* function);
const FunctionInfo* GetFunctionInfo(const Function* function);

// --- Errors ---------------------------------------------------------------------------------
const char* GetLocalizedDescription(const Error* error);
// Null when the error has no reason.
const char* GetLocalizedFailureReason(const Error* error);
} // namespace Metal
