#pragma once
// Command buffers: recorded rendering commands (targets, clears, draws, blits, temporary render
// textures, global shader values) a camera runs at its 21 events. The stream keeps one fixed byte
// layout on every platform: each command starts on a 4-byte boundary with a 4-byte kind, and objects
// are named by instance ID (never by pointer). Buffers are shared by reference count; a camera's
// lists hold one reference per entry. Main thread only (the count itself is atomic).

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
class Object;
class RenderTexture;
struct GlobalShaderState;

// The points of a camera's frame where its buffers run.
enum CameraEvent : int
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture = 1,
    kCameraEventBeforeDepthNormalsTexture = 2,
    kCameraEventAfterDepthNormalsTexture = 3,
    kCameraEventBeforeGBuffer = 4,
    kCameraEventAfterGBuffer = 5,
    kCameraEventBeforeLighting = 6,
    kCameraEventAfterLighting = 7,
    kCameraEventBeforeFinalPass = 8,
    kCameraEventAfterFinalPass = 9,
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeImageEffectsOpaque = 12,
    kCameraEventAfterImageEffectsOpaque = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
    kCameraEventCount = 21,
};

enum RenderCommandKind : int32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandSetRenderTarget = 2,
    kRenderCommandSetRenderTargetMulti = 3,
    kRenderCommandBlit = 4,
    kRenderCommandClearRenderTarget = 5,
    kRenderCommandGetTemporaryRT = 6,
    kRenderCommandReleaseTemporaryRT = 7,
    kRenderCommandSetGlobalFloat = 8,
    kRenderCommandSetGlobalVector = 9,
    kRenderCommandSetGlobalMatrix = 10,
    kRenderCommandSetGlobalTexture = 11,
    kRenderCommandKindCount = 12,
};

// A render target named by texture instance ID, built-in render texture type or temporary name.
struct RenderTargetIdentifier
{
    int32_t instanceID = 0;
    int32_t builtinType = 0;
    int32_t nameID = -1;

    static RenderTargetIdentifier Texture(int32_t instanceID) { return {instanceID, 0, -1}; }
    static RenderTargetIdentifier Builtin(int32_t type) { return {0, type, -1}; }
    static RenderTargetIdentifier Temporary(int32_t nameID) { return {0, 0, nameID}; }
};
static_assert(sizeof(RenderTargetIdentifier) == 12, "the stream's target identifier is 12 bytes");

class RenderingCommandBuffer
{
public:
    explicit RenderingCommandBuffer(std::string name = std::string());
    ~RenderingCommandBuffer();
    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    // References: a new buffer holds one (its creator's).
    void AddRef();
    // Deletes the buffer when the count reaches 0.
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }

    // ---- recording: one operation per kind, each appending exactly the stream's payload ----
    void DrawRenderer(int32_t rendererID, int32_t materialID, int16_t subMesh, int16_t shaderPass);
    void DrawMesh(const Matrix4x4f& matrix, int32_t meshID, int32_t materialID, int16_t subMesh,
                  int16_t shaderPass, const MaterialPropertyBlock* properties);
    void SetRenderTarget(const RenderTargetIdentifier& target);
    // count: 1 to 8 colour targets.
    void SetRenderTarget(int count, const RenderTargetIdentifier* colors,
                         const RenderTargetIdentifier& depth);
    // materialID 0: a plain copy.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
              int32_t materialID, int16_t shaderPass);
    // clearFlags: the device's clear bits (colour 1, depth 2, stencil 4).
    void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth = 1.0f, uint32_t stencil = 0);
    // Width and height -1: the camera's pixel size; formats and modes as the temporary pool takes them.
    void GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t colorFormat, int32_t depthBuffer,
                        int32_t filterMode, int32_t readWrite, int32_t antiAliasing);
    void ReleaseTemporaryRT(int32_t nameID);
    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalVector(int32_t nameID, const Vector4f& value);
    void SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value);
    void SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture);
    // Raw kind and payload (tests: a kind the executor does not know).
    void AppendRaw(int32_t kind, const void* payload, size_t payloadSize);
    void Clear();

    const std::vector<uint8_t>& GetStream() const { return m_Stream; }

    // ---- execution ----
    void Execute(GlobalShaderState& passContext);
    // Resolves a target: built-in types through the current camera, temporaries through this
    // buffer's list. True when inTexture (the instance's texture, replaced) can be used.
    bool FindTemporaryRT(int32_t builtinType, int32_t nameID, const char* commandName,
                         RenderTexture*& inOutTexture);
    // Every temporary back to the pool.
    void ReleaseTemporaryRTs();
    int GetTemporaryRTCount() const { return int(m_TempRTs.size()); }

private:
    struct TempRT
    {
        int32_t nameID;
        RenderTexture* texture;
    };
    void Append(const void* data, size_t size);
    template <typename T> void AppendValue(const T& value) { Append(&value, sizeof(T)); }
    void BeginCommand(int32_t kind);
    void AppendTarget(const RenderTargetIdentifier& target);

    std::vector<uint8_t> m_Stream;
    std::vector<TempRT> m_TempRTs;
    std::string m_Name;
    std::atomic<int> m_RefCount{1};
};

// A camera's 21 lists of buffers.
class CameraCommandBuffers
{
public:
    CameraCommandBuffers() = default;
    ~CameraCommandBuffers() { RemoveAll(); }
    CameraCommandBuffers(const CameraCommandBuffers&) = delete;
    CameraCommandBuffers& operator=(const CameraCommandBuffers&) = delete;

    // Takes a reference; an event outside 0..20 is ignored.
    void Add(int event, RenderingCommandBuffer& buffer);
    // Drops the list's references to buffer at event.
    void Remove(int event, RenderingCommandBuffer& buffer);
    void RemoveEvent(int event);
    void RemoveAll();
    void ReleaseTemporaryRTs();
    const std::vector<RenderingCommandBuffer*>& Get(int event) const { return m_Lists[event]; }
    bool IsEmpty() const;

private:
    std::vector<RenderingCommandBuffer*> m_Lists[kCameraEventCount];
};

// Executes every buffer of event in list order.
void ExecuteCommandBuffers(const CameraCommandBuffers& buffers, int event, GlobalShaderState& passContext);
