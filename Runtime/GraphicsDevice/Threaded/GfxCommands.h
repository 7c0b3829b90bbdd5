#pragma once
// The threaded device's command stream: a 32-bit code, then the command's record, then any
// variable-size data (GfxCommandStream.h). The client writes it, the render worker reads it, and a
// display list is a saved piece of it. There is no length field: writer and reader must reserve
// exactly the same blocks in the same order, so every record here is a fixed layout.
//
// Records are packed to 4 bytes: the stream only guarantees 4-byte alignment and its blocks are
// copied in and out with memcpy. A pointer field is a full pointer-sized slot (8 bytes on 64-bit),
// so records holding pointers are 4 bytes longer per pointer than on a 32-bit build; records
// without pointers keep their sizes (checked below).

#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>
#include <utility>

class GpuProgram;
class GpuProgramParameters;
class GPUSkinPoseBuffer;
class ThreadSharedObject;
class ImageReference;
namespace ShaderLab
{
class TexEnv;
class SubProgram;
} // namespace ShaderLab

enum GfxCommand : int32_t
{
    kGfxCmd_InvalidateState = 10001,
    kGfxCmd_StoreIntSetting = 10003,
    kGfxCmd_Clear = 10004,
    kGfxCmd_SetInvertProjectionMatrix = 10005,
    kGfxCmd_SetForcedCullMode = 10006,
    kGfxCmd_SetProjectionFlipY = 10007,
    kGfxCmd_CreateBlendState = 10009,
    kGfxCmd_CreateDepthState = 10010,
    kGfxCmd_CreateStencilState = 10011,
    kGfxCmd_CreateRasterState = 10012,
    kGfxCmd_SetBlendState = 10013,
    kGfxCmd_SetDepthState = 10014,
    kGfxCmd_SetStencilState = 10015,
    kGfxCmd_SetRasterState = 10016,
    kGfxCmd_SetSRGBWrite = 10017,
    kGfxCmd_SetWorldMatrix = 10018,
    kGfxCmd_SetViewMatrix = 10019,
    kGfxCmd_SetProjectionMatrix = 10020,
    kGfxCmd_SetLODFade = 10021,
    kGfxCmd_SetLightmapST = 10022,
    kGfxCmd_SetUserBackfaceMode = 10023,
    kGfxCmd_SetFFLighting = 10024,
    kGfxCmd_SetMaterial = 10025,
    kGfxCmd_SetColor = 10026,
    kGfxCmd_SetViewport = 10027,
    kGfxCmd_SetScissorRect = 10028,
    kGfxCmd_DisableScissor = 10029,
    kGfxCmd_CreateTextureCombiners = 10030,
    kGfxCmd_DeleteTextureCombiners = 10031,
    kGfxCmd_SetTextureCombiners = 10032,
    kGfxCmd_SetTexture = 10033,
    kGfxCmd_SetTextureParams = 10034,
    kGfxCmd_SetMaterialProperties = 10035,
    kGfxCmd_CreateGpuProgram = 10036,
    kGfxCmd_SetShadersMainThread = 10037,
    kGfxCmd_DestroySubProgram = 10038,
    kGfxCmd_GetOrCreateConstantBuffer = 10039,
    kGfxCmd_DisableLights = 10040,
    kGfxCmd_SetLight = 10041,
    kGfxCmd_SetAmbient = 10042,
    kGfxCmd_EnableFog = 10043,
    kGfxCmd_DisableFog = 10044,
    kGfxCmd_FlushAsyncCommands = 10045,
    kGfxCmd_ReleaseAsyncCommand = 10046,
    kGfxCmd_ExecuteAsync = 10047,
    kGfxCmd_BeginDynamicBatching = 10048,
    kGfxCmd_AddStaticBatchStats = 10049,
    kGfxCmd_DynamicBatchMesh = 10050,
    kGfxCmd_DynamicBatchItems = 10051,
    kGfxCmd_DynamicBatchRawData = 10052,
    kGfxCmd_EndDynamicBatching = 10053,
    kGfxCmd_AddBatchingStats = 10054,
    kGfxCmd_AddSetPassCallStat = 10055,
    kGfxCmd_ReleaseSharedMeshData = 10056,
    kGfxCmd_ReleaseSharedTextureData = 10057,
    kGfxCmd_CreateGPUSkinPoseBuffer = 10058,
    kGfxCmd_DeleteGPUSkinPoseBuffer = 10059,
    kGfxCmd_UpdateSkinPoseBuffer = 10060,
    kGfxCmd_SkinOnGPU = 10061,
    kGfxCmd_CreateRenderColorSurface = 10062,
    kGfxCmd_CreateRenderDepthSurface = 10063,
    kGfxCmd_DestroyRenderSurface = 10064,
    kGfxCmd_DiscardContents = 10065,
    kGfxCmd_SetRenderTargets = 10066,
    kGfxCmd_ResolveColorSurface = 10067,
    kGfxCmd_BindSurfaceForReading = 10068,
    kGfxCmd_SetSurfaceFlags = 10069,
    kGfxCmd_RegisterNativeTexture = 10070,
    kGfxCmd_UnregisterNativeTexture = 10071,
    kGfxCmd_UploadTexture2D = 10072,
    kGfxCmd_UploadTextureSubData2D = 10073,
    kGfxCmd_UploadTextureCube = 10074,
    kGfxCmd_UploadTexture3D = 10075,
    kGfxCmd_DeleteTexture = 10076,
    kGfxCmd_ReservedPairQuery = 10077,
    kGfxCmd_ReservedDataCommand = 10078,
    kGfxCmd_BeginFrame = 10079,
    kGfxCmd_EndFrame = 10080,
    kGfxCmd_PresentFrame = 10081,
    kGfxCmd_HandleInvalidState = 10082,
    kGfxCmd_FinishRendering = 10083,
    kGfxCmd_InsertCPUFence = 10084,
    kGfxCmd_ImmediateVertex = 10085,
    kGfxCmd_ImmediateNormal = 10086,
    kGfxCmd_ImmediateColor = 10087,
    kGfxCmd_ImmediateTexCoordAll = 10088,
    kGfxCmd_ImmediateTexCoord = 10089,
    kGfxCmd_ImmediateBegin = 10090,
    kGfxCmd_ImmediateEnd = 10091,
    kGfxCmd_CaptureScreenshot = 10092,
    kGfxCmd_ReadbackImage = 10093,
    kGfxCmd_GrabIntoRenderTexture = 10094,
    kGfxCmd_ReservedIntCommand = 10095,
    kGfxCmd_ResetFrameStats = 10096,
    kGfxCmd_BeginFrameStats = 10097,
    kGfxCmd_EndFrameStats = 10098,
    kGfxCmd_SaveStats = 10099,
    kGfxCmd_RestoreStats = 10100,
    kGfxCmd_SynchronizeStats = 10101,
    kGfxCmd_SetGlobalDepthBias = 10102,
    kGfxCmd_SetWireframe = 10104,
    kGfxCmd_Quit = 10105,
    kGfxCmd_CreateIndexBuffer = 10106,
    kGfxCmd_UpdateIndexBuffer = 10107,
    kGfxCmd_EndWriteIndices = 10108,
    kGfxCmd_DeleteIndexBuffer = 10109,
    kGfxCmd_CreateVertexBuffer = 10110,
    kGfxCmd_UpdateVertexBuffer = 10111,
    kGfxCmd_EndWriteVertices = 10112,
    kGfxCmd_DeleteVertexBuffer = 10113,
    kGfxCmd_GetVertexDeclaration = 10114,
    kGfxCmd_DrawBuffers = 10115,
    kGfxCmd_DynVBOReleaseChunk = 10116,
    kGfxCmd_DynVBODrawChunk = 10117,
    kGfxCmd_DisplayList = 10118,
    kGfxCmd_DisplayListEnd = 10119,
    kGfxCmd_ReleaseThreadOwnership = 10126, // the worker takes the device back
    kGfxCmd_AcquireThreadOwnership = 10127, // the worker gives the device up
    kGfxCmd_InsertPluginEvent = 10137,
    kGfxCmd_ReservedChunkedData = 10138,
    kGfxCmd_ReservedForwardA = 10139,
    kGfxCmd_ReservedForwardB = 10140,
    kGfxCmd_ReservedForwardC = 10141,
    kGfxCmd_ReservedForwardD = 10142,
    kGfxCmd_ReservedForwardE = 10143,
    kGfxCmd_CreateComputeProgram = 10144,
    kGfxCmd_DestroyComputeProgram = 10145,
    kGfxCmd_CreateComputeConstantBuffers = 10146,
    kGfxCmd_DestroyComputeConstantBuffers = 10147,
    kGfxCmd_ReservedComputeA = 10148,
    kGfxCmd_ReservedComputeB = 10149,
    kGfxCmd_ReservedComputeC = 10150,
    kGfxCmd_ReservedComputeE = 10151,
    kGfxCmd_ReservedComputeD = 10152,
    kGfxCmd_ReservedComputeF = 10153,
    kGfxCmd_ReservedComputeG = 10154,
    kGfxCmd_ReservedComputeH = 10155,
    kGfxCmd_SetStereoTarget = 10158,
    kGfxCmd_SetTextureName = 10159,
    kGfxCmd_SetRenderSurfaceName = 10160,
    kGfxCmd_SetVertexBufferName = 10161,
    kGfxCmd_SetIndexBufferName = 10162,
    kGfxCmd_SetGpuProgramName = 10163,
    kGfxCmd_ReservedIntCall = 10164,
};

// Bit 0 of the upload flags of the texture and buffer commands: the caller keeps the data
// unchanged until the worker has consumed the command, so only its address travels.
enum { kGfxUploadPassPointer = 1 };
// Present flags of kGfxCmd_PresentFrame.
enum { kGfxPresentSignalFrame = 1, kGfxPresentHasArg = 0x100 };
// Most compute holder cells one 10146 or 10150 command carries.
enum { kGfxMaxComputeBuffers = 16 };

// ---- objects on the writer's side that records point to -----------------------------------

// The client's cached state: the descriptor as passed, then the real device's state object,
// which the worker (or the direct path) fills in.
struct ClientDeviceBlendState
{
    GfxBlendState sourceState;
    const DeviceBlendState* internalState = nullptr;
};
struct ClientDeviceDepthState
{
    GfxDepthState sourceState;
    const DeviceDepthState* internalState = nullptr;
};
struct ClientDeviceStencilState
{
    GfxStencilState sourceState;
    const DeviceStencilState* internalState = nullptr;
};
struct ClientDeviceRasterState
{
    GfxRasterState sourceState;
    const DeviceRasterState* internalState = nullptr;
};

// The client's texture-combiner record. `stages` are the stages resolved at creation (the worker
// takes their combiner words and overwrites texture, transform and colour with what 10032
// carries); `bindings` are the pass's stages (which outlive the record), handed to the real
// creation.
struct ClientDeviceTextureCombiners
{
    TextureCombinersHandle internalHandle; // written by the worker
    FixedFunctionStageValues* stages = nullptr;
    int32_t count = 0;
    const FixedFunctionStageBinding* bindings = nullptr;
};
// One allocation holding the record and both arrays; the worker's 10031 (or the direct path)
// deletes it with DeleteClientTextureCombiners.
ClientDeviceTextureCombiners* NewClientTextureCombiners(int32_t count);
void DeleteClientTextureCombiners(ClientDeviceTextureCombiners* combiners);

// The client's render surface: what the engine holds as the surface (40 bytes on 64-bit).
// The creation arguments live in the base part.
struct ClientDeviceRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* internalHandle = nullptr; // the real surface, written by the worker
    int32_t pendingState = 0;                    // 0 to 3, the client's surface tracking
};
static_assert(sizeof(ClientDeviceRenderSurface) == 40, "the client surface record is 40 bytes on 64-bit");

// Holder cells of compute objects, allocated with new by the client; the worker fills the handle
// and deletes a cell when its object is destroyed.
struct ClientComputeProgram
{
    ComputeProgramHandle handle;
};
struct ClientConstantBuffer
{
    ConstantBufferHandle handle;
    uint32_t size = 0;
};

// ---- records, in the order written after the code ------------------------------------------

#pragma pack(push, 4)

struct GfxCmdClear
{
    uint32_t clearFlags;
    float color[4];
    float depth;
    int32_t stencil;
};

struct GfxCmdSetBlendState
{
    const ClientDeviceBlendState* state;
    float alphaRef; // patched at playback when recorded through RecordSetBlendState
};

struct GfxCmdSetStencilState
{
    const ClientDeviceStencilState* state;
    int32_t stencilRef;
};

struct GfxCmdVector
{
    float v[4];
};

struct GfxCmdRect
{
    int32_t rect[4];
};

struct GfxCmdSetFFLighting
{
    uint8_t lightingOn;
    uint8_t separateSpecular;
    uint8_t zero[2];
    int32_t colorMaterialMode;
};

struct GfxCmdCreateTextureCombiners
{
    ClientDeviceTextureCombiners* combiners;
    int32_t count;
    uint32_t flags; // as passed to CreateTextureCombiners
};

// 10032: the record, then three blocks for the record's `count` stages, reserved in this order:
// count TexEnvBindingData (12 bytes) at 16-byte alignment, count transforms (4 floats) right
// after, count colours (4 floats) again at 16-byte alignment.
struct GfxCmdSetTextureCombiners
{
    ClientDeviceTextureCombiners* combiners;
};

struct GfxCmdSetTexture
{
    int32_t shaderType;
    int32_t unit;
    int32_t samplerUnit;
    TextureID texture;
    int32_t dimension;
    float mipBias;
};

struct GfxCmdSetTextureParams
{
    TextureID texture;
    int32_t dimension;
    int32_t filter;
    int32_t wrap;
    int32_t anisoLevel;
    uint8_t hasMipMaps;
    uint8_t zero[3];
    int32_t lastParam; // reserved, 0
};

// 10035: the header, then two blocks: vectorCount GfxCmdMaterialProperty, floatCount value words.
struct GfxCmdSetMaterialProperties
{
    int32_t vectorCount;
    int32_t floatCount;
};
// One property of the block the worker rebuilds.
struct GfxCmdMaterialProperty
{
    int32_t nameID;
    int32_t rows;       // 1 float or vector, 4 matrix, 0 texture
    int32_t value;      // index of the first value word; textures: the texture ID
    int32_t dimension;  // textures: the texture dimension
};

struct GfxCmdCreateGpuProgram
{
    const char* source; // NUL-terminated, in the writer's memory
    GpuProgramParameters* outParams;
    GpuProgram** result; // reply cell
};

// 10037: the header, then for each kind whose size is above 0 its prepared values (rounded to 4).
struct GfxCmdSetShaders
{
    const GpuProgramParameters* params[6];
    GpuProgram* programs[6];
    int32_t paramsBufferSize[6];
};

struct GfxCmdGetOrCreateConstantBuffer
{
    int32_t nameID;
    int32_t size;
};

struct GfxCmdSetLight
{
    int32_t index;
    GfxVertexLight light;
};

// 10047: the header, then one block of `count` pointers to the caller's argument records.
struct GfxCmdExecuteAsync
{
    AsyncCommandFunction function;
    int32_t count;
};

struct GfxCmdBeginDynamicBatching
{
    VertexChannelBindings channels;
    uint32_t channelMask;
    uint32_t stride;
    VertexDeclaration* declaration; // proxy
    uint32_t maxVertices;
    uint32_t maxIndices;
    int32_t topology;
};

struct GfxCmdStats
{
    int32_t primitives;
    int32_t vertices;
    int32_t drawCalls;
};

// 10050: the mesh's batch record travels by value; its data pointers stay valid because the
// caller holds the shared mesh data until 10056 releases it.
struct GfxCmdDynamicBatchMesh
{
    Matrix4x4f transform;
    BatchVertexData mesh;
    int32_t firstVertex;
    int32_t vertexCount;
    const uint16_t* indices;
    int32_t indexCount;
    uint32_t transformFlags;
};

// 10051: int32 slot count (the item kind: the billboard batch's table of entry slots), one block
// of that many pointers, then this tail, then the itemCount 32-bit words of vertex data copied
// (ThreadedStreamBuffer::WriteData): the caller reuses its words once the call returns.
struct GfxCmdDynamicBatchItems
{
    int32_t itemKind;
    int32_t itemCount;
};

struct GfxCmdDynamicBatchRawData
{
    BatchRawDataTransform transform;
    const void* vertexData;
    int32_t vertexCount;
    const uint16_t* indices;
    int32_t indexCount;
    uint32_t flags;
};

struct GfxCmdUpdateSkinPoseBuffer
{
    GPUSkinPoseBuffer* buffer; // proxy
    int32_t boneCount;         // then boneCount matrices as bulk data, never by pointer
};

struct GfxCmdSkinOnGPU
{
    VertexBuffer* sourceBuffer; // proxy
    int32_t vertexCount;
    VertexBuffer* skinBuffer;   // proxy
    GPUSkinPoseBuffer* poses;   // proxy
    VertexBuffer* destination;  // proxy
    int32_t sourceStride;
    int32_t bonesPerVertex;
    uint32_t sourceChannelMask;
    uint8_t flush;
    uint8_t zero[3];
};

struct GfxCmdCreateRenderColorSurface
{
    ClientDeviceRenderSurface* surface;
    TextureID texture;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t depth;
    int32_t dimension;
    int32_t format;
    uint32_t createFlags;
};

struct GfxCmdCreateRenderDepthSurface
{
    ClientDeviceRenderSurface* surface;
    TextureID texture;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t dimension;
    int32_t format;
    uint32_t createFlags;
};

// 10066: the setup with client surface records in place of the real surfaces.
struct GfxCmdSetRenderTargets
{
    ClientDeviceRenderSurface* color[kMaxSupportedRenderTargets];
    ClientDeviceRenderSurface* depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t cubemapFace;
    uint32_t flags;
    uint8_t colorLoadAction[kMaxSupportedRenderTargets];
    uint8_t colorDiscard[kMaxSupportedRenderTargets];
    uint8_t depthLoadAction;
    uint8_t depthDiscard;
    uint8_t zero[2];
};

// 10067 (source, destination), 10068 (colour, depth).
struct GfxCmdSurfacePair
{
    ClientDeviceRenderSurface* first;
    ClientDeviceRenderSurface* second;
};

struct GfxCmdSetSurfaceFlags
{
    ClientDeviceRenderSurface* surface;
    int32_t flags;
    int32_t mask;
};

struct GfxCmdRegisterNativeTexture
{
    TextureID texture;
    intptr_t nativeTexture;
    int32_t zero;
};

// The uploads: the record, then dataSize bytes as bulk data.
struct GfxCmdUploadTexture2D
{
    TextureID texture;
    int32_t dimension;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
    int32_t usage;
};

struct GfxCmdUploadTextureSubData2D
{
    TextureID texture;
    int32_t dataSize;
    int32_t mipLevel;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t colorSpace;
};

struct GfxCmdUploadTextureCube
{
    TextureID texture;
    int32_t dataSize;
    int32_t faceDataSize;
    int32_t size;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};

struct GfxCmdUploadTexture3D
{
    TextureID texture;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};

struct GfxCmdReservedPairQuery
{
    intptr_t args[6];
    std::pair<int32_t, int32_t>* result; // reply cell
};

struct GfxCmdPresentFrame
{
    uint32_t flags;  // kGfxPresentSignalFrame, kGfxPresentHasArg
    int32_t presentCounter;
    intptr_t arg;    // PresentFrameWithArg's argument when kGfxPresentHasArg is set
};

struct GfxCmdImmediateVector
{
    float x, y, z;
};

struct GfxCmdImmediateTexCoord
{
    int32_t unit;
    float x, y, z;
};

struct GfxCmdImmediateColor
{
    float r, g, b, a;
};

// 10090: the record, then the channel bindings when hasChannels is 1.
struct GfxCmdImmediateBegin
{
    int32_t type;
    int32_t hasChannels;
};

struct GfxCmdCaptureScreenshot
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t* rgba32;
    bool* result; // reply cell
};

struct GfxCmdReadbackImage
{
    ImageReference* image;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t destX;
    int32_t destY;
    bool* result; // reply cell
};

struct GfxCmdGrabIntoRenderTexture
{
    ClientDeviceRenderSurface* color;
    ClientDeviceRenderSurface* ignored;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct GfxCmdSetGlobalDepthBias
{
    float bias;
    float slopeBias;
};

// 10107 and 10111: the record, then `size` bytes as bulk data when dataFollows is 1.
struct GfxCmdUpdateBuffer
{
    GfxBuffer* buffer; // ThreadedIndexBuffer or ThreadedVertexBuffer
    int32_t usageMode;
    int32_t kind;
    uint32_t size;
    uint32_t uploadFlags;
    int32_t dataFollows;
};

// 10108 and 10112: the record, then `size` bytes as bulk data, never by pointer.
struct GfxCmdEndWriteBuffer
{
    GfxBuffer* buffer; // proxy
    uint32_t offset;
    uint32_t size;
};

struct GfxCmdGetVertexDeclaration
{
    VertexDeclaration* declaration; // ThreadedVertexDeclaration
    VertexChannelLayout layout;
};

// 10115: the record, then two blocks: streamCount GfxCmdVertexStream, rangeCount DrawBuffersRange.
struct GfxCmdDrawBuffers
{
    IndexBuffer* indexBuffer; // proxy or null
    int32_t streamCount;
    int32_t rangeCount;
    VertexDeclaration* declaration; // proxy
    VertexChannelBindings channels;
};
struct GfxCmdVertexStream
{
    VertexBuffer* buffer; // proxy
    uint32_t stride;
};

// 10116: the record, then vertexCount * stride vertex bytes chunked, then (indexCount > 0)
// indexCount * 2 index bytes chunked (ThreadedStreamBuffer::WriteData).
struct GfxCmdDynVBOReleaseChunk
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t renderMode;
};

struct GfxCmdDynVBODrawChunk
{
    VertexChannelBindings channels;
    VertexDeclaration* declaration; // proxy
};

// The reserved operations of the interface take three pointer-sized arguments, which their
// commands carry unchanged: 10138, 10140 to 10143, 10148 to 10155 (10139 below). 10078
// (ReservedDataCommand) takes none and writes nothing after its code.
struct GfxCmdReservedArgs
{
    intptr_t a, b, c;
};
// 10139 keeps its written order: first, third, second argument.
struct GfxCmdReservedForwardA
{
    intptr_t first, third, second;
};

// 10146 and 10147: int32 count (at most kGfxMaxComputeBuffers), then one block of count holder
// pointers (ClientConstantBuffer*).

// 10144: the record, then codeSize bytes chunked.
struct GfxCmdCreateComputeProgram
{
    ClientComputeProgram* holder;
    uint32_t codeSize;
};

#pragma pack(pop)

// What the commands without a record struct carry after their code (each value written with
// ThreadedStreamBuffer::WriteValueType, so a pointer takes an 8-byte slot):
// - nothing: 10001, 10029, 10044, 10055, 10078, 10079, 10080, 10083, 10084, 10091, 10096 to 10101,
//   10105, 10119, 10126, 10127, 10143;
// - int32_t: 10003, 10005, 10006, 10007, 10017, 10023 (0 or 1), 10040, 10046, 10053 (transform
//   type), 10071, 10076, 10095, 10104, 10137, 10158, 10164; float: 10021;
// - Matrix4x4f: 10018 to 10020; GfxCmdVector: 10022, 10026, 10042; GfxCmdRect: 10027, 10028;
//   GfxMaterialParams: 10025; GfxFogParams: 10043; GfxCmdImmediateVector: 10085, 10086, 10088;
//   GfxCmdImmediateColor: 10087; GfxCmdImmediateTexCoord: 10089;
// - one pointer: 10009 to 10012 (ClientDevice*State*), 10014 (ClientDeviceDepthState*), 10016
//   (ClientDeviceRasterState*), 10031 (ClientDeviceTextureCombiners*), 10038
//   (ShaderLab::SubProgram*), 10056, 10057 (ThreadSharedObject*), 10058, 10059
//   (GPUSkinPoseBuffer*), 10064, 10065 (ClientDeviceRenderSurface*), 10082 (bool* reply cell),
//   10106, 10109 (IndexBuffer*), 10110, 10113 (VertexBuffer*), 10145 (ClientComputeProgram*);
// - names: 10159 TextureID, 10160 ClientDeviceRenderSurface*, 10161 VertexBuffer*, 10162
//   IndexBuffer*, 10163 GpuProgram*, each followed by WriteGfxString;
// - 10118: ThreadedDisplayList*, then the call's patch values (GfxCommandStream.h);
// - 10090: GfxCmdImmediateBegin, then VertexChannelBindings when hasChannels is 1;
// - 10138, 10140 to 10142, 10148 to 10155: GfxCmdReservedArgs; 10139: GfxCmdReservedForwardA;
// - 10144: GfxCmdCreateComputeProgram, then ThreadedStreamBuffer::WriteData of the code.

static_assert(sizeof(GfxCmdClear) == 28);
static_assert(sizeof(GfxCmdSetBlendState) == 12);
static_assert(sizeof(GfxMaterialParams) == 68, "the material record keeps its 68 bytes");
static_assert(sizeof(GfxFogParams) == 32, "the fog record keeps its 32 bytes");
static_assert(sizeof(VertexChannelBindings) == 36, "the channel assignment keeps its 36 bytes");
static_assert(sizeof(FixedFunctionStageBinding) == 52, "a combiner stage keeps its 52 bytes");
static_assert(sizeof(GfxVertexLight) == 64);
static_assert(sizeof(GfxCmdSetShaders) == 120, "six descriptions, six programs (8 bytes each), six sizes");
static_assert(sizeof(GfxCmdSetRenderTargets) == 108);
static_assert(sizeof(GfxCmdDrawBuffers) == 60);
static_assert(sizeof(GfxCmdEndWriteBuffer) == 16);
