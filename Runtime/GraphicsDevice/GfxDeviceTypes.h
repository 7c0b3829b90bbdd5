#pragma once
// The records, enumerations and handles that cross the GfxDevice interface. Plain values: the
// back ends compare and hash the state descriptions whole, so keep them free of hidden members.

#include <cstddef>
#include <cstdint>

// Renderer type values of the base device's renderer word.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNone = 4,     // no usable device
    kGfxRendererGLES20 = 8,   // OpenGL ES 2.0
    kGfxRendererGLES30 = 11,  // OpenGL ES 3.0
    kGfxRendererMetal = 16,
};

// Renderers that could run behind the threaded client (bit index = renderer value).
constexpr uint32_t kGfxThreadableRendererMask = 0x7047u;

enum CompareFunction : uint8_t
{
    kFuncDisabled = 0, // acts as always
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum BlendMode : uint8_t
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendCount
};

// 5 to 20 are logical operations; no back end of ours has an equivalent for them.
enum BlendOp : uint8_t
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpLogicalFirst = 5,
    kBlendOpLogicalLast = 20,
    kBlendOpCount
};

enum StencilOp : uint8_t
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap,
    kStencilOpCount
};

enum CullMode : int32_t
{
    kCullUnknown = -1, // "not forced" for SetForcedCullMode
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

// Colour write mask bits.
enum ColorWriteMask : uint32_t
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15,
};

enum BufferUsageMode : int32_t
{
    kBufferUsageStatic = 0,
    kBufferUsageDynamic = 1,
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitive count of n vertices or indices drawn as the given type (quads: as drawn triangles).
int GetPrimitiveCount(int count, GfxPrimitiveType type, bool quadsAsTriangles);

enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDimAny = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
};

// Clear flags of GfxDevice::Clear.
enum ClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearDepthStencil = kGfxClearDepth | kGfxClearStencil,
    kGfxClearAll = kGfxClearColor | kGfxClearDepthStencil,
};

// Shader stages (six: the per-stage tables of the base are indexed by these).
enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

using TextureID = uint32_t;
// Render-texture format numbers (defined with the capability record).
enum RenderTextureFormat : int;
using DepthBufferFormat = int32_t;
using CPUFence = uint32_t;

struct GfxBlendState
{
    uint32_t renderTargetWriteMask = kColorWriteAll;
    uint8_t srcBlend = kBlendOne;
    uint8_t dstBlend = kBlendZero;
    uint8_t srcBlendAlpha = kBlendOne;
    uint8_t dstBlendAlpha = kBlendZero;
    uint8_t blendOp = kBlendOpAdd;
    uint8_t blendOpAlpha = kBlendOpAdd;
    uint8_t alphaTest = kFuncDisabled;
    // one byte of padding follows: interning compares a zeroed copy
};

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = kFuncLEqual;
};

struct GfxStencilState
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t padding = 0; // read by no back end
    uint8_t stencilFuncFront = kFuncAlways;
    uint8_t stencilPassOpFront = kStencilOpKeep;
    uint8_t stencilFailOpFront = kStencilOpKeep;
    uint8_t stencilZFailOpFront = kStencilOpKeep;
    uint8_t stencilFuncBack = kFuncAlways;
    uint8_t stencilPassOpBack = kStencilOpKeep;
    uint8_t stencilFailOpBack = kStencilOpKeep;
    uint8_t stencilZFailOpBack = kStencilOpKeep;
};

struct GfxRasterState
{
    int32_t cullMode = kCullBack;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

struct GfxFogParams
{
    int32_t mode = 0; // 0 disabled
    float color[4] = {0, 0, 0, 0};
    float start = 0.0f;
    float end = 0.0f;
    float density = 0.0f;
};

struct GfxMaterialParams
{
    float ambient[4] = {0, 0, 0, 0};
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float shininess = 0.0f;
};

// Vertex light record of SetLight.
struct GfxVertexLight
{
    float position[4] = {0, 0, 0, 1}; // x, y, z read
    float spotDirection[4] = {0, 0, 1, 0}; // x, y, z read
    float color[4] = {0, 0, 0, 0};
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = 0.0f; // degrees; <= 0 is not a spot
    int32_t type = 0;       // 1 directional
};
enum { kGfxLightDirectional = 1 };

// Opaque device-owned state objects returned by the create-state operations.
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

// Common part of a back end's colour or depth surface record.
struct RenderSurfaceBase
{
    TextureID textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    uint32_t flags = 0;       // kSurfaceCreate* bits
    uint8_t loadAction = 0;   // 2 = contents not needed, 0 = contents valid
    uint8_t shouldDiscard = 0;
    uint8_t colorSurface = 0; // 1 colour, 0 depth
    uint8_t backBuffer = 0;   // belongs to the shell's view; never destroyed by the device
};

enum SurfaceCreateFlags : uint32_t
{
    kSurfaceCreateMipmap = 0x02,
    kSurfaceCreateDummy = 0x40,
    kSurfaceCreateAutoGenMips = 0x80,
};

struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;

    RenderSurfaceHandle() = default;
    RenderSurfaceHandle(RenderSurfaceBase* o) : object(o) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
    bool operator==(const RenderSurfaceHandle& o) const { return object == o.object; }
    bool operator!=(const RenderSurfaceHandle& o) const { return object != o.object; }
};

enum { kMaxSupportedRenderTargets = 8 };

struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 1;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1; // -1 none, 0..5 a face
    uint32_t flags = 0;       // caller flags; not read by the back ends
    uint8_t colorLoadAction[kMaxSupportedRenderTargets] = {};
    uint8_t colorDiscard[kMaxSupportedRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthDiscard = 0;
};

// True when the surface is the setup's depth or one of its colour targets.
bool RenderTargetSetupUses(const RenderTargetSetup& setup, const RenderSurfaceBase* surface);

// Buffers owned by the device; the device keeps one intrusive list per kind.
struct GfxBuffer
{
    GfxBuffer* listPrev = nullptr;
    GfxBuffer* listNext = nullptr;
    int32_t usageMode = kBufferUsageStatic;
    int32_t kind = 0;
    uint32_t size = 0; // bytes
    virtual ~GfxBuffer() = default;
};
struct VertexBuffer : GfxBuffer
{
};
struct IndexBuffer : GfxBuffer
{
};

struct VertexStream
{
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// One range of DrawBuffers: six int32.
struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;
    int32_t firstIndexByte = 0; // byte offset into the index buffer
    int32_t indexCount = 0;
    int32_t baseVertex = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
};

// Mesh vertex channels.
enum ShaderChannel : int32_t
{
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTexCoord2,
    kShaderChannelTexCoord3,
    kShaderChannelTangent,
    kShaderChannelCount
};

// One channel of a vertex layout; a channel is present when its dimension is not 0.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0; // 0 float
    uint8_t dimension = 0;
};

// The 8-channel layout; keys of the vertex declaration caches, ordered bytewise.
struct VertexChannelLayout
{
    ChannelInfo channels[kShaderChannelCount];
};
static_assert(sizeof(VertexChannelLayout) == 32, "layouts are compared bytewise as 32 bytes");
bool operator<(const VertexChannelLayout& a, const VertexChannelLayout& b);
bool operator==(const VertexChannelLayout& a, const VertexChannelLayout& b);

// Which mesh channel feeds each shader vertex input slot.
struct VertexChannelBindings
{
    enum { kSlotCount = 28, kNone = 255 };
    uint32_t inputMask = 0;   // bit i: input slot i bound
    uint32_t channelMask = 0; // bit c: mesh channel c feeds some input
    uint8_t slots[kSlotCount];

    VertexChannelBindings() { Clear(); }
    void Clear();
    // Binds mesh channel c to input slot (or only marks the channel when slot is -1).
    void Bind(int channel, int slot);
    void Unbind(int slot);
};

// Mesh channel index from a vertex-input semantic name (case-insensitive ASCII); -1 when none.
int VertexChannelIndexFromName(const char* name);

// Device-side vertex layout description, owned by the back end's declaration cache.
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

// Texture-combiner record {stage count, stage bindings}.
struct TextureCombinersHandle
{
    void* object = nullptr;
    bool IsValid() const { return object != nullptr; }
};

// Opaque handles of the compute and constant-buffer operations.
struct ComputeProgramHandle
{
    void* object = nullptr;
};
struct ConstantBufferHandle
{
    void* object = nullptr;
};

// Native texture map entry {native object, extra word}.
struct TextureMapEntry
{
    uintptr_t nativeObject = 0;
    uintptr_t extra = 0;
};

// Deferred device work item argument (skinning and the like): the base locks the record's vertex
// buffer range and stores the write pointer before scheduling the function.
struct AsyncCommandArgs
{
    uint32_t handle = 0; // 24-bit id
    VertexBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    void* writePointer = nullptr; // output slot
    void* userData = nullptr;
};
using AsyncCommandFunction = void (*)(AsyncCommandArgs* args);
