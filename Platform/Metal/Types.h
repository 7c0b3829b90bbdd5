/*
 * Gives the layer its shared vocabulary: enums with a uint32_t base for formats, pass actions and
 * pipeline state, compile-time limits, and plain aggregates for regions, colours and rectangles.
 * It holds no state, and its one function just builds a Region. Enumerators carry explicit
 * numbers, so moving a line is harmless while renumbering one changes what every user of the value
 * means.
 */
#pragma once
// Enumerations and small value types of the Metal layer. The numeric values are the platform
// API's own, so tables that map engine values to them can be written with the numbers.

#include <cstddef>
#include <cstdint>

namespace Metal
{
// Each _sRGB value is its linear partner plus one, as with BGRA8Unorm 80 and 81. The reverse does
// not hold: B5G6R5Unorm is 40, but 41 is a different format, so adding one is no general
// conversion.
enum class PixelFormat : uint32_t
{
    Invalid = 0,
    A8Unorm = 1,
    R8Unorm = 10,
    R8Unorm_sRGB = 11,
    R16Unorm = 20,
    R16Float = 25,
    B5G6R5Unorm = 40,
    A1BGR5Unorm = 41,
    ABGR4Unorm = 42,
    R32Sint = 53,
    R32Float = 55,
    RG16Float = 65,
    RGBA8Unorm = 70,
    RGBA8Unorm_sRGB = 71,
    BGRA8Unorm = 80,
    BGRA8Unorm_sRGB = 81,
    RGB10A2Unorm = 90,
    RG11B10Float = 92,
    RG32Sint = 103,
    RG32Float = 105,
    RGBA16Float = 115,
    RGBA32Sint = 123,
    RGBA32Float = 125,
    PVRTC_RGB_2BPP = 160,
    PVRTC_RGB_2BPP_sRGB = 161,
    PVRTC_RGB_4BPP = 162,
    PVRTC_RGB_4BPP_sRGB = 163,
    PVRTC_RGBA_2BPP = 164,
    PVRTC_RGBA_2BPP_sRGB = 165,
    PVRTC_RGBA_4BPP = 166,
    PVRTC_RGBA_4BPP_sRGB = 167,
    EAC_R11Unorm = 170,
    EAC_R11Snorm = 172,
    EAC_RG11Unorm = 174,
    EAC_RG11Snorm = 176,
    EAC_RGBA8 = 178,
    EAC_RGBA8_sRGB = 179,
    ETC2_RGB8 = 180,
    ETC2_RGB8_sRGB = 181,
    ETC2_RGB8A1 = 182,
    ETC2_RGB8A1_sRGB = 183,
    Depth32Float = 252,
    Stencil8 = 253,
};

enum class TextureType : uint32_t
{
    Type1D = 0,
    Type1DArray = 1,
    Type2D = 2,
    Type2DArray = 3,
    Type2DMultisample = 4,
    TypeCube = 5,
    TypeCubeArray = 6,
    Type3D = 7,
};

enum class LoadAction : uint32_t
{
    DontCare = 0,
    Load = 1,
    Clear = 2,
};

// The two resolve actions write the averaged samples to the resolve texture; only
// StoreAndMultisampleResolve also keeps the multisampled contents. Its value is the sum of the
// other two, 1 + 2 = 3.
enum class StoreAction : uint32_t
{
    DontCare = 0,
    Store = 1,
    MultisampleResolve = 2,
    StoreAndMultisampleResolve = 3,
};

// The type decides how many primitives a vertex count gives: 6 vertices make 2 triangles as
// Triangle but 4 as TriangleStrip.
enum class PrimitiveType : uint32_t
{
    Point = 0,
    Line = 1,
    LineStrip = 2,
    Triangle = 3,
    TriangleStrip = 4,
};

// The value is not the index size. UInt16 takes 2 bytes and UInt32 takes 4, which is 2 << value.
enum class IndexType : uint32_t
{
    UInt16 = 0,
    UInt32 = 1,
};

enum class CompareFunction : uint32_t
{
    Never = 0,
    Less = 1,
    Equal = 2,
    LessEqual = 3,
    Greater = 4,
    NotEqual = 5,
    GreaterEqual = 6,
    Always = 7,
};

// Clamp and Wrap differ at the ends of the range: in an 8-bit stencil, incrementing 255 stays at
// 255 or becomes 0.
enum class StencilOperation : uint32_t
{
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementClamp = 3,
    DecrementClamp = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7,
};

// For ordinary transparency, SourceAlpha with OneMinusSourceAlpha at alpha 0.25 gives a quarter of
// the source plus three quarters of the destination.
enum class BlendFactor : uint32_t
{
    Zero = 0,
    One = 1,
    SourceColor = 2,
    OneMinusSourceColor = 3,
    SourceAlpha = 4,
    OneMinusSourceAlpha = 5,
    DestinationColor = 6,
    OneMinusDestinationColor = 7,
    DestinationAlpha = 8,
    OneMinusDestinationAlpha = 9,
    SourceAlphaSaturated = 10,
};

// Subtract is source minus destination and ReverseSubtract the opposite. Min and Max ignore the
// blend factors.
enum class BlendOperation : uint32_t
{
    Add = 0,
    Subtract = 1,
    ReverseSubtract = 2,
    Min = 3,
    Max = 4,
};

// Bits of a colour write mask.
enum ColorWriteMask : uint32_t
{
    // Red is the highest bit and alpha the lowest, the reverse of what RGBA order suggests. All is
    // 8 + 4 + 2 + 1 = 15.
    kColorWriteMaskNone = 0,
    kColorWriteMaskAlpha = 1,
    kColorWriteMaskBlue = 2,
    kColorWriteMaskGreen = 4,
    kColorWriteMaskRed = 8,
    kColorWriteMaskAll = 15,
};

enum class CullMode : uint32_t
{
    None = 0,
    Front = 1,
    Back = 2,
};

enum class Winding : uint32_t
{
    Clockwise = 0,
    CounterClockwise = 1,
};

enum class TriangleFillMode : uint32_t
{
    Fill = 0,
    Lines = 1,
};

enum class SamplerMinMagFilter : uint32_t
{
    Nearest = 0,
    Linear = 1,
};

// Shifted by one against SamplerMinMagFilter: Nearest is 0 there and 1 here, so a cast between the
// two picks the wrong filter.
enum class SamplerMipFilter : uint32_t
{
    NotMipmapped = 0,
    Nearest = 1,
    Linear = 2,
};

enum class SamplerAddressMode : uint32_t
{
    ClampToEdge = 0,
    MirrorClampToEdge = 1,
    Repeat = 2,
    MirrorRepeat = 3,
    ClampToZero = 4,
};

// UChar4Normalized maps bytes 0 to 255 onto 0.0 to 1.0; the plain UChar formats deliver integers.
enum class VertexFormat : uint32_t
{
    Invalid = 0,
    UChar2 = 1,
    UChar3 = 2,
    UChar4 = 3,
    UChar4Normalized = 9,
    Half2 = 25,
    Half3 = 26,
    Half4 = 27,
    Float = 28,
    Float2 = 29,
    Float3 = 30,
    Float4 = 31,
};

enum class VertexStepFunction : uint32_t
{
    Constant = 0,
    PerVertex = 1,
    PerInstance = 2,
};

enum class FunctionType : uint32_t
{
    None = 0, // what a null function answers
    Vertex = 1,
    Fragment = 2,
};

// Values rise along a buffer's life, and Error sits above Completed, so a test for >= Completed
// also accepts failed buffers.
enum class CommandBufferStatus : uint32_t
{
    NotEnqueued = 0,
    Enqueued = 1,
    Committed = 2,
    Scheduled = 3,
    Completed = 4,
    Error = 5,
};

// Buffer storage options; the layer has one kind of memory, shared by the CPU and the GPU.
enum ResourceOptions : uint32_t
{
    kResourceStorageModeShared = 0,
};

// Binding slots per stage.
constexpr uint32_t kMaxBufferBindings = 31;
constexpr uint32_t kMaxTextureBindings = 31;
// Valid sampler slots are 0 to 15, fewer than for buffers and textures.
constexpr uint32_t kMaxSamplerBindings = 16;
constexpr uint32_t kMaxColorAttachments = 8;
constexpr uint32_t kMaxVertexAttributes = 31;

// Largest objects the device makes; larger requests answer null.
constexpr size_t kMaxBufferLength = 256u * 1024u * 1024u;
constexpr uint32_t kMaxTextureSize = 16384;
constexpr uint32_t kMax3DTextureSize = 2048; // also the longest texture array

struct Origin
{
    uint32_t x = 0, y = 0, z = 0;
};

// The default is empty in every dimension, including depth; a 2D size needs depth 1.
struct Size
{
    uint32_t width = 0, height = 0, depth = 0;
};

struct Region
{
    Origin origin;
    Size size;
};

// A 2D region (depth 1) at z = 0.
inline Region MakeRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    // MakeRegion(8, 4, 16, 16) covers x 8 to 23 and y 4 to 19.
    return Region{{x, y, 0}, {width, height, 1}};
}

// Defaults to opaque black, since alpha starts at 1.
struct ClearColor
{
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
};

// Defaults to the full 0 to 1 depth range but an empty area, so width and height must be set.
struct Viewport
{
    double originX = 0.0, originY = 0.0, width = 0.0, height = 0.0, znear = 0.0, zfar = 1.0;
};

struct ScissorRect
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
};
} // namespace Metal
