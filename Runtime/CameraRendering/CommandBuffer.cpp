/*
 * Commands are recorded into a flat byte stream that Execute replays later. Each recording method
 * writes a kind at an aligned offset and then a payload whose size is not stored, so the matching
 * case in Execute must read the same fields in the same order. Objects are recorded as instance
 * IDs and looked up at replay, so a draw whose material is gone is skipped. Temporary textures
 * taken during replay stay in m_TempRTs until a command, ReleaseTemporaryRTs or the destructor
 * returns them. CameraCommandBuffers holds counted references in per-event lists, which
 * ExecuteCommandBuffers runs.
 */
#include "Runtime/CameraRendering/CommandBuffer.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t kCommandAlignment = 4;
// The kind a buffer's first command reports as its predecessor.
constexpr int32_t kNoPreviousCommand = 12;
constexpr int kCommandLogMode = kLogScriptingError;
constexpr int kTargetLogMode = kLogWarning;

// Rounds up to a multiple of the alignment; the mask works only while that is a power of two.
// Offset 12 stays 12, and 13 becomes (13 + 3) & ~3 = 16.
size_t AlignCommandOffset(size_t offset)
{
    return (offset + kCommandAlignment - 1) & ~(kCommandAlignment - 1);
}

// The recorded ID already is a property index, so it is wrapped as it stands without a lookup by
// name.
FastPropertyName PropertyNameFromID(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}

// Reads a recorded stream; a read past the end can only be a recording fault.
class CommandStreamReader
{
public:
    CommandStreamReader(const std::vector<uint8_t>& stream, size_t offset)
        : m_Stream(stream), m_Offset(offset)
    {
    }
    // T must be trivially copyable, since the value is filled from raw bytes. Its width also
    // decides how far the offset moves, so it has to be the same type that was recorded.
    template <typename T> T Read()
    {
        T value;
        ReadBytes(&value, sizeof(T));
        return value;
    }
    // Copying with memcpy puts no alignment demand on the source position. The offset moves by
    // exactly the bytes taken, which is how Execute learns where a command ends.
    void ReadBytes(void* out, size_t size)
    {
        assert(m_Offset + size <= m_Stream.size() && "command payload past the stream's end");
        std::memcpy(out, m_Stream.data() + m_Offset, size);
        m_Offset += size;
    }
    // The field order mirrors AppendTarget and takes 12 bytes.
    RenderTargetIdentifier ReadTarget()
    {
        RenderTargetIdentifier id;
        id.instanceID = Read<int32_t>();
        id.builtinType = Read<int32_t>();
        id.nameID = Read<int32_t>();
        return id;
    }
    size_t GetOffset() const { return m_Offset; }

private:
    // Held by reference, so the stream must outlive the reader; Execute makes a fresh reader for
    // each command.
    const std::vector<uint8_t>& m_Stream;
    size_t m_Offset;
};

// The format has to agree with the strings given: with d it takes one integer and two strings,
// with c alone two integers and a string, and with neither a single integer. Text beyond 511
// characters is cut off.
void LogCommandOnce(const char* format, int mode, int a, int b, const char* c, const char* d)
{
    char text[512];
    if (d != nullptr)
        std::snprintf(text, sizeof(text), format, a, c, d);
    else if (c != nullptr)
        std::snprintf(text, sizeof(text), format, a, b, c);
    else
        std::snprintf(text, sizeof(text), format, a);
    LogStringOnce(text, mode, 0);
}

// The passes a draw applies: every pass for -1, else the one valid pass (or none).
bool CommandPassRange(int pass, int passCount, const char* invalidFormat, int& first, int& last)
{
    // The result is a half-open range. With three passes, -1 gives 0 to 3 and pass 1 gives 1 to 2,
    // while pass 3 is logged and refused with first and last left untouched.
    if (pass == -1)
    {
        first = 0;
        last = passCount;
        return true;
    }
    if (pass < 0 || pass >= passCount)
    {
        LogCommandOnce(invalidFormat, kCommandLogMode, pass, 0, nullptr, nullptr);
        return false;
    }
    first = pass;
    last = pass + 1;
    return true;
}
} // namespace

RenderingCommandBuffer::RenderingCommandBuffer(std::string name) : m_Name(std::move(name)) {}

// Textures that a replay took and never gave back return to the pool here.
RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseTemporaryRTs();
}

void RenderingCommandBuffer::AddRef()
{
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

void RenderingCommandBuffer::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference has gone.
    // The acquire-release order lets the deleting thread see what other threads wrote before they
    // released theirs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void RenderingCommandBuffer::Append(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Stream.insert(m_Stream.end(), bytes, bytes + size);
}

void RenderingCommandBuffer::BeginCommand(int32_t kind)
{
    // Execute rounds its offset up the same way before it reads a kind, so the two must use the
    // same alignment. A raw command with 5 payload bytes at the stream's start ends at 9; the next
    // kind is then written at 12, with three zero bytes between.
    m_Stream.resize(AlignCommandOffset(m_Stream.size()), 0);
    AppendValue(kind);
}

// All three fields are written whichever one is in use. On replay a built-in type goes before a
// name, and a name before the instance ID; type 0 with name -1 leaves the instance ID to decide.
void RenderingCommandBuffer::AppendTarget(const RenderTargetIdentifier& target)
{
    AppendValue(target.instanceID);
    AppendValue(target.builtinType);
    AppendValue(target.nameID);
}

void RenderingCommandBuffer::DrawRenderer(int32_t rendererID, int32_t materialID, int16_t subMesh,
                                          int16_t shaderPass)
{
    BeginCommand(kRenderCommandDrawRenderer);
    AppendValue(rendererID);
    AppendValue(materialID);
    // The sub-mesh and pass are 16 bits each and together fill four bytes, so the command is 16
    // bytes long and needs no padding after it.
    AppendValue(subMesh);
    AppendValue(shaderPass);
}

void RenderingCommandBuffer::DrawMesh(const Matrix4x4f& matrix, int32_t meshID, int32_t materialID,
                                      int16_t subMesh, int16_t shaderPass,
                                      const MaterialPropertyBlock* properties)
{
    BeginCommand(kRenderCommandDrawMesh);
    Append(matrix.GetPtr(), 16 * sizeof(float));
    AppendValue(meshID);
    AppendValue(materialID);
    AppendValue(subMesh);
    AppendValue(shaderPass);
    const int32_t propertyCount = properties != nullptr ? int32_t(properties->GetPropertyCount()) : 0;
    const int32_t valueCount = properties != nullptr ? int32_t(properties->GetValueCount()) : 0;
    // When either count is zero both are written as zero, and Execute tests both before it reads
    // any arrays. Such a command takes 88 bytes: 4 for the kind, 64 for the matrix, 8 for the IDs,
    // 4 for sub-mesh and pass, and 8 for the counts.
    const bool withRecords = propertyCount != 0 && valueCount != 0;
    AppendValue(withRecords ? propertyCount : 0);
    AppendValue(withRecords ? valueCount : 0);
    if (withRecords)
    {
        // The records and values are copied into the stream, so later changes to the caller's
        // block do not reach this command.
        Append(properties->GetProperties(), size_t(propertyCount) * sizeof(MaterialPropertyBlockProperty));
        Append(properties->GetValues(), size_t(valueCount) * sizeof(float));
    }
}

void RenderingCommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target)
{
    BeginCommand(kRenderCommandSetRenderTarget);
    AppendTarget(target);
}

void RenderingCommandBuffer::SetRenderTarget(int count, const RenderTargetIdentifier* colors,
                                             const RenderTargetIdentifier& depth)
{
    assert(count >= 1 && count <= kMaxSupportedRenderTargets);
    BeginCommand(kRenderCommandSetRenderTargetMulti);
    AppendValue(int32_t(count));
    // The colours are stored as three arrays, one per field, each filled up to the maximum count
    // so that Execute can read them as one fixed-size block. With a count of 2, entries from index
    // 2 on hold 0, 0 and -1, the pattern for no built-in type and no name.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        AppendValue(i < count ? colors[i].instanceID : int32_t(0));
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        AppendValue(i < count ? colors[i].builtinType : int32_t(0));
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        AppendValue(i < count ? colors[i].nameID : int32_t(-1));
    AppendTarget(depth);
}

void RenderingCommandBuffer::Blit(const RenderTargetIdentifier& source,
                                  const RenderTargetIdentifier& destination, int32_t materialID,
                                  int16_t shaderPass)
{
    BeginCommand(kRenderCommandBlit);
    AppendTarget(source);
    AppendTarget(destination);
    AppendValue(materialID);
    AppendValue(shaderPass);
    // Fills the 16-bit pass up to four bytes; Execute reads this value and drops it, so the two
    // sides must change together.
    AppendValue(int16_t(0));
}

void RenderingCommandBuffer::ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                                               uint32_t stencil)
{
    BeginCommand(kRenderCommandClearRenderTarget);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    Append(rgba, sizeof(rgba));
    AppendValue(clearFlags);
    AppendValue(depth);
    AppendValue(stencil);
}

void RenderingCommandBuffer::GetTemporaryRT(int32_t nameID, int32_t width, int32_t height,
                                            int32_t colorFormat, int32_t depthBuffer, int32_t filterMode,
                                            int32_t readWrite, int32_t antiAliasing)
{
    BeginCommand(kRenderCommandGetTemporaryRT);
    // Execute picks these out by position, p[0] to p[7], so a new order here needs the same change
    // there.
    const int32_t payload[8] = {nameID,      width,      height,    colorFormat,
                                depthBuffer, filterMode, readWrite, antiAliasing};
    Append(payload, sizeof(payload));
}

void RenderingCommandBuffer::ReleaseTemporaryRT(int32_t nameID)
{
    BeginCommand(kRenderCommandReleaseTemporaryRT);
    AppendValue(nameID);
}

void RenderingCommandBuffer::SetGlobalFloat(int32_t nameID, float value)
{
    BeginCommand(kRenderCommandSetGlobalFloat);
    AppendValue(nameID);
    AppendValue(value);
}

void RenderingCommandBuffer::SetGlobalVector(int32_t nameID, const Vector4f& value)
{
    BeginCommand(kRenderCommandSetGlobalVector);
    AppendValue(nameID);
    const float v[4] = {value.x, value.y, value.z, value.w};
    Append(v, sizeof(v));
}

void RenderingCommandBuffer::SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value)
{
    BeginCommand(kRenderCommandSetGlobalMatrix);
    AppendValue(nameID);
    Append(value.GetPtr(), 16 * sizeof(float));
}

void RenderingCommandBuffer::SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture)
{
    BeginCommand(kRenderCommandSetGlobalTexture);
    AppendValue(nameID);
    AppendTarget(texture);
}

// Neither the kind nor the payload is checked here. For a kind that Execute knows, the payload
// must have exactly the layout its case reads; any other kind ends the replay at that point.
void RenderingCommandBuffer::AppendRaw(int32_t kind, const void* payload, size_t payloadSize)
{
    BeginCommand(kind);
    if (payloadSize != 0)
        Append(payload, payloadSize);
}

// Drops the recorded commands only; temporary textures from an earlier replay stay held until they
// are released.
void RenderingCommandBuffer::Clear()
{
    m_Stream.clear();
}

// Turns the built-in type or name of a target into a texture. The caller first puts the texture
// looked up by instance ID into inOutTexture, and it stays there when neither of the other two is
// in use. A return of true does not promise a texture: null can also be a valid answer, standing
// for the back buffer.
bool RenderingCommandBuffer::FindTemporaryRT(int32_t builtinType, int32_t nameID, const char* commandName,
                                             RenderTexture*& inOutTexture)
{
    if (builtinType >= kBuiltinRTCurrentActive && builtinType < kBuiltinRTCount)
    {
        // Built-in types are answered by the current camera, so the same recorded command can give
        // different textures under different cameras.
        RenderManagerCamera* current = GetRenderManager().GetCurrentCamera();
        Camera* camera = current != nullptr ? DereferenceAs<Camera>(current->GetInstanceID()) : nullptr;
        RenderTexture* found = camera != nullptr ? camera->GetBuiltinRenderTexture(builtinType) : nullptr;
        inOutTexture = found;
        // types 1 and 2 stand for the back buffer when no texture answers
        if (found != nullptr || builtinType == kBuiltinRTCurrentActive ||
            builtinType == kBuiltinRTCameraTarget)
            return true;
        char text[512];
        std::snprintf(text, sizeof(text),
                      "CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                      builtinType, commandName, m_Name.c_str());
        LogStringOnce(text, kTargetLogMode, 0);
        return false;
    }
    // No name was recorded, so the caller's texture, null or not, is the answer.
    if (nameID == -1)
        return true;
    for (const TempRT& entry : m_TempRTs)
    {
        if (entry.nameID == nameID && entry.texture != nullptr)
        {
            inOutTexture = entry.texture;
            return true;
        }
        // The entry exists but its texture could not be obtained, so the search ends and the name
        // is reported as not found.
        if (entry.nameID == nameID)
            break;
    }
    char text[512];
    std::snprintf(text, sizeof(text),
                  "CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                  FastPropertyName::GetName(nameID), commandName, m_Name.c_str());
    LogStringOnce(text, kTargetLogMode, 0);
    return false;
}

// Safe to repeat: the list is emptied at the end, so a second call finds nothing to return and no
// texture goes back to the pool twice.
void RenderingCommandBuffer::ReleaseTemporaryRTs()
{
    if (!m_TempRTs.empty())
        for (const TempRT& entry : m_TempRTs)
            if (entry.texture != nullptr)
                GetTempBufferPool().ReleaseTempBuffer(entry.texture);
    m_TempRTs.clear();
}

// Replays the stream in order, then puts back the matrices, the stencil switch and, where a
// command changed them, the render targets. The stream is left as it is, so the buffer can be run
// again. Each case must read its whole payload before it can break, because the next command is
// found from the reader's offset.
void RenderingCommandBuffer::Execute(GlobalShaderState& passContext)
{
    if (m_Stream.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMatricesState matrices;
    matrices.Capture(device);
    RenderTexture* oldActive = GetActiveRenderTexture();
    RenderSurfaceHandle oldColors[kMaxSupportedRenderTargets];
    // Kept between 1 and the array size, so at least the first colour surface is saved even if the
    // device reports none.
    const int oldColorCount =
        std::max(1, std::min<int>(device.GetActiveRenderTargetCount(), kMaxSupportedRenderTargets));
    for (int i = 0; i < oldColorCount; ++i)
        oldColors[i] = device.GetActiveRenderColorSurface(i);
    const RenderSurfaceHandle oldDepth = device.GetActiveRenderDepthSurface();
    const int oldFace = device.GetActiveCubeFace();
    // This switch is shared beyond the buffer, so the old value is kept and put back at the end.
    // Leaving the loop by a return would skip that, which is why the cases use break.
    const bool oldStencilEnabled = PassStencilStateEnabled;
    PassStencilStateEnabled = true;

    bool targetsChanged = false;
    int32_t previous = kNoPreviousCommand;
    size_t offset = 0;
    while (offset < m_Stream.size())
    {
        // The previous payload may have ended off a multiple of four, so the offset is rounded up
        // to where BeginCommand wrote the next kind.
        CommandStreamReader reader(m_Stream, AlignCommandOffset(offset));
        const int32_t kind = reader.Read<int32_t>();
        switch (kind)
        {
        case kRenderCommandDrawRenderer:
        {
            const int32_t rendererID = reader.Read<int32_t>();
            const int32_t materialID = reader.Read<int32_t>();
            const int16_t subMesh = reader.Read<int16_t>();
            const int16_t pass = reader.Read<int16_t>();
            Material* material = DereferenceAs<Material>(materialID);
            Renderer* renderer = DereferenceAs<Renderer>(rendererID);
            Shader* shader = material != nullptr ? material->GetShader() : nullptr;
            // A missing renderer, material or shader skips this draw alone; the payload has been
            // read, so the replay goes on with the next command.
            if (renderer == nullptr || shader == nullptr)
                break;
            const TransformInfo& info = renderer->GetTransformInfo();
            device.SetWorldMatrixAndType(info.worldMatrix, info.transformType);
            const int subShader = shader->GetActiveSubShaderIndex();
            int first = 0, last = 0;
            if (!CommandPassRange(pass, material->GetPassCount(),
                                  "RenderingCommandBuffer: invalid pass index %i in DrawRenderer", first,
                                  last))
                break;
            // SetPass returns null for a pass that cannot be drawn, and that pass is skipped while
            // the others still run.
            for (int p = first; p < last; ++p)
                if (const VertexChannelBindings* channels = material->SetPass(p, passContext, subShader))
                    renderer->Render(renderer->GetSubsetIndex(subMesh), *channels);
            break;
        }
        case kRenderCommandDrawMesh:
        {
            Matrix4x4f matrix;
            reader.ReadBytes(matrix.GetPtr(), 16 * sizeof(float));
            const int32_t meshID = reader.Read<int32_t>();
            const int32_t materialID = reader.Read<int32_t>();
            const int16_t subMesh = reader.Read<int16_t>();
            const int16_t pass = reader.Read<int16_t>();
            const int32_t propertyCount = reader.Read<int32_t>();
            const int32_t valueCount = reader.Read<int32_t>();
            MaterialPropertyBlock block;
            // The arrays are in the stream only when both counts are non-zero. They have to be
            // read before the checks on material and mesh, or a skipped draw would leave the
            // reader in the middle of the payload.
            if (propertyCount != 0 && valueCount != 0)
            {
                std::vector<MaterialPropertyBlockProperty> records(static_cast<size_t>(propertyCount));
                std::vector<float> values(static_cast<size_t>(valueCount));
                reader.ReadBytes(records.data(), records.size() * sizeof(MaterialPropertyBlockProperty));
                reader.ReadBytes(values.data(), values.size() * sizeof(float));
                block = MaterialPropertyBlock(records.data(), records.size(), values.data(), values.size());
            }
            Material* material = DereferenceAs<Material>(materialID);
            Mesh* mesh = DereferenceAs<Mesh>(meshID);
            if (material == nullptr || mesh == nullptr)
                break;
            device.SetWorldMatrixAndType(matrix, 1);
            int first = 0, last = 0;
            if (!CommandPassRange(pass, material->GetPassCount(),
                                  "RenderingCommandBuffer: invalid pass index %i in DrawMesh", first, last))
                break;
            Shader* shader = material->GetShader();
            const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
            for (int p = first; p < last; ++p)
            {
                if (const VertexChannelBindings* channels = material->SetPass(p, passContext, subShader))
                {
                    // Set after SetPass and inside the loop, so the block is applied again for
                    // each pass that is drawn.
                    device.SetMaterialProperties(block);
                    DrawMeshWithChannels(*channels, *mesh, subMesh);
                }
            }
            break;
        }
        case kRenderCommandSetRenderTarget:
        {
            const RenderTargetIdentifier id = reader.ReadTarget();
            RenderTexture* texture = DereferenceAs<RenderTexture>(id.instanceID);
            // If the target is not found, the one already active stays and later commands draw
            // into it. A null texture with a true result selects the back buffer.
            if (FindTemporaryRT(id.builtinType, id.nameID, "SetRenderTarget", texture))
            {
                RenderTexture::SetActive(texture, 0, -1, 0);
                targetsChanged = true;
            }
            break;
        }
        case kRenderCommandSetRenderTargetMulti:
        {
            const int32_t count = reader.Read<int32_t>();
            // Row 0 holds instance IDs, row 1 built-in types and row 2 name IDs, in the order the
            // recording wrote them.
            int32_t ids[3][kMaxSupportedRenderTargets];
            reader.ReadBytes(ids, sizeof(ids));
            const RenderTargetIdentifier depthID = reader.ReadTarget();
            // Bounds the recorded count before it is used as an index limit: 0 becomes 1, and a
            // value above the maximum becomes the maximum.
            const int colorCount = std::max(1, std::min<int>(count, kMaxSupportedRenderTargets));
            bool resolved = true;
            RenderSurfaceHandle colors[kMaxSupportedRenderTargets];
            RenderTexture* firstTexture = nullptr;
            for (int i = 0; i < colorCount; ++i)
            {
                RenderTexture* texture = DereferenceAs<RenderTexture>(ids[0][i]);
                // The &= does not short-circuit, so each target that cannot be found gets its own
                // log entry, and a single failure keeps the whole set from being applied.
                resolved &= FindTemporaryRT(ids[1][i], ids[2][i], "SetRenderTarget color buffer", texture);
                if (texture != nullptr)
                    RenderTexture::EnsureCreated(texture);
                // A target without a valid colour surface falls back to the back buffer's surface.
                colors[i] = texture != nullptr && texture->GetColorSurfaceHandle().IsValid()
                                ? texture->GetColorSurfaceHandle()
                                : device.GetBackBufferColorSurface();
                if (i == 0)
                    firstTexture = texture;
            }
            RenderTexture* depthTexture = DereferenceAs<RenderTexture>(depthID.instanceID);
            resolved &= FindTemporaryRT(depthID.builtinType, depthID.nameID, "SetRenderTarget depth buffer",
                                        depthTexture);
            if (depthTexture != nullptr)
                RenderTexture::EnsureCreated(depthTexture);
            const RenderSurfaceHandle depth =
                depthTexture != nullptr && depthTexture->GetDepthSurfaceHandle().IsValid()
                    ? depthTexture->GetDepthSurfaceHandle()
                    : device.GetBackBufferDepthSurface();
            if (resolved)
            {
                // The surfaces are switched in one call after all of them have been resolved, so
                // the device is not left with half of the new set.
                RenderTexture::SetActiveSurfaces(colorCount, colors, depth, firstTexture, 0, -1, 0);
                targetsChanged = true;
            }
            break;
        }
        case kRenderCommandBlit:
        {
            const RenderTargetIdentifier sourceID = reader.ReadTarget();
            const RenderTargetIdentifier destinationID = reader.ReadTarget();
            const int32_t materialID = reader.Read<int32_t>();
            const int16_t pass = reader.Read<int16_t>();
            reader.Read<int16_t>();
            Texture* source = DereferenceAs<Texture>(sourceID.instanceID);
            RenderTexture* sourceRT = nullptr;
            bool resolved = true;
            // An instance ID may name any kind of texture, but built-in types and names give
            // render textures only. That is why the lookup goes through sourceRT and its result
            // then replaces source.
            if (sourceID.builtinType != 0 || sourceID.nameID != -1)
            {
                resolved = FindTemporaryRT(sourceID.builtinType, sourceID.nameID, "Blit source", sourceRT);
                source = sourceRT;
            }
            RenderTexture* destination = DereferenceAs<RenderTexture>(destinationID.instanceID);
            // The && skips the destination lookup when the source has already failed, so only the
            // source is logged.
            resolved = resolved && FindTemporaryRT(destinationID.builtinType, destinationID.nameID,
                                                   "Blit destination", destination);
            if (!resolved)
                break;
            Material* material = DereferenceAs<Material>(materialID);
            if (material == nullptr)
                ::Blit(source, destination);
            else
                BlitWithMaterial(source, destination, *material, pass, true, -1);
            // A blit switches the active target itself, so the old targets have to be put back at
            // the end.
            targetsChanged = true;
            break;
        }
        case kRenderCommandClearRenderTarget:
        {
            float color[4];
            reader.ReadBytes(color, sizeof(color));
            const uint32_t flags = reader.Read<uint32_t>();
            const float depth = reader.Read<float>();
            const uint32_t stencil = reader.Read<uint32_t>();
            device.Clear(flags, color, depth, int32_t(stencil));
            break;
        }
        case kRenderCommandGetTemporaryRT:
        {
            int32_t p[8];
            reader.ReadBytes(p, sizeof(p));
            // The pool takes the depth buffer before the colour format, the reverse of the
            // recorded order, hence p[4] ahead of p[3].
            RenderTexture* texture = GetTempBufferPool().GetTempBuffer(p[1], p[2], p[4], p[3], 0, p[6], p[7]);
            if (texture != nullptr)
            {
                texture->SetFilterMode(p[5]);
                // The texture is also published as a global shader property under its own name, so
                // shaders can sample it without a SetGlobalTexture command.
                passContext.sheet.SetTexture(PropertyNameFromID(p[0]), texture);
            }
            // Entered even when the pool gave no texture; a later use of the name is then logged
            // as not found, and a release command still removes the entry.
            m_TempRTs.push_back({p[0], texture});
            break;
        }
        case kRenderCommandReleaseTemporaryRT:
        {
            const int32_t nameID = reader.Read<int32_t>();
            for (size_t i = 0; i < m_TempRTs.size(); ++i)
            {
                if (m_TempRTs[i].nameID != nameID)
                    continue;
                if (m_TempRTs[i].texture != nullptr)
                    GetTempBufferPool().ReleaseTempBuffer(m_TempRTs[i].texture);
                // The last entry fills the gap, so the order of the list is not kept. Only the
                // first match is released, and a name that is not in the list is passed over
                // without a message.
                m_TempRTs[i] = m_TempRTs.back();
                m_TempRTs.pop_back();
                break;
            }
            break;
        }
        case kRenderCommandSetGlobalFloat:
        {
            const int32_t nameID = reader.Read<int32_t>();
            passContext.sheet.SetFloat(PropertyNameFromID(nameID), reader.Read<float>());
            break;
        }
        case kRenderCommandSetGlobalVector:
        {
            const int32_t nameID = reader.Read<int32_t>();
            float v[4];
            reader.ReadBytes(v, sizeof(v));
            passContext.sheet.SetVector(PropertyNameFromID(nameID), Vector4f(v[0], v[1], v[2], v[3]));
            break;
        }
        case kRenderCommandSetGlobalMatrix:
        {
            const int32_t nameID = reader.Read<int32_t>();
            Matrix4x4f m;
            reader.ReadBytes(m.GetPtr(), 16 * sizeof(float));
            passContext.sheet.SetMatrix(PropertyNameFromID(nameID), m);
            break;
        }
        case kRenderCommandSetGlobalTexture:
        {
            const int32_t nameID = reader.Read<int32_t>();
            const RenderTargetIdentifier id = reader.ReadTarget();
            Texture* texture = DereferenceAs<Texture>(id.instanceID);
            if (id.builtinType != 0 || id.nameID != -1)
            {
                RenderTexture* found = nullptr;
                // On failure the property keeps the texture it had before.
                if (!FindTemporaryRT(id.builtinType, id.nameID, "SetGlobalTexture", found))
                    break;
                texture = found;
            }
            passContext.sheet.SetTexture(PropertyNameFromID(nameID), texture);
            break;
        }
        default:
        {
            char text[512];
            std::snprintf(text, sizeof(text),
                          "Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", kind,
                          previous, m_Name.c_str());
            LogStringOnce(text, kCommandLogMode, 0);
            // Payload sizes are not in the stream, so the start of any command after an unknown
            // one cannot be found and the rest is dropped. The continue leaves the switch for the
            // loop test, which then fails, and the clean-up below still runs.
            offset = m_Stream.size();
            continue;
        }
        }
        // Kept for the message about an unknown kind, where the last good command helps to find
        // the place in the stream.
        previous = kind;
        offset = reader.GetOffset();
    }

    // Surfaces are restored rather than just the active texture, so a set of several colour
    // targets comes back whole, together with its cube face.
    if (targetsChanged)
        RenderTexture::SetActiveSurfaces(oldColorCount, oldColors, oldDepth, oldActive, 0, oldFace, 0);
    PassStencilStateEnabled = oldStencilEnabled;
    matrices.Restore();
}

// The same buffer may be added more than once; it then runs once per entry and holds one reference
// for each.
void CameraCommandBuffers::Add(int event, RenderingCommandBuffer& buffer)
{
    if (event < 0 || event >= kCameraEventCount)
        return;
    buffer.AddRef();
    m_Lists[event].push_back(&buffer);
}

void CameraCommandBuffers::Remove(int event, RenderingCommandBuffer& buffer)
{
    if (event < 0 || event >= kCameraEventCount)
        return;
    std::vector<RenderingCommandBuffer*>& list = m_Lists[event];
    for (size_t i = 0; i < list.size();)
    {
        if (list[i] == &buffer)
        {
            // The entry leaves the list before its reference is dropped, since Release may delete
            // the buffer. Other entries of the same buffer hold their own references, so it lives
            // until the last match is gone. The index stays put because the next entry has moved
            // into this place.
            list.erase(list.begin() + std::ptrdiff_t(i));
            buffer.Release();
        }
        else
            ++i;
    }
}

void CameraCommandBuffers::RemoveEvent(int event)
{
    if (event < 0 || event >= kCameraEventCount)
        return;
    std::vector<RenderingCommandBuffer*> list;
    // The member list is already empty when the releases begin, so it never holds a pointer to a
    // buffer that one of them deletes.
    list.swap(m_Lists[event]);
    for (RenderingCommandBuffer* buffer : list)
        buffer->Release();
}

void CameraCommandBuffers::RemoveAll()
{
    for (int event = 0; event < kCameraEventCount; ++event)
        RemoveEvent(event);
}

// A buffer listed at several events is visited once per entry; after the first visit the rest find
// nothing to release.
void CameraCommandBuffers::ReleaseTemporaryRTs()
{
    for (const std::vector<RenderingCommandBuffer*>& list : m_Lists)
        for (RenderingCommandBuffer* buffer : list)
            buffer->ReleaseTemporaryRTs();
}

bool CameraCommandBuffers::IsEmpty() const
{
    for (const std::vector<RenderingCommandBuffer*>& list : m_Lists)
        if (!list.empty())
            return false;
    return true;
}

void ExecuteCommandBuffers(const CameraCommandBuffers& buffers, int event, GlobalShaderState& passContext)
{
    if (event < 0 || event >= kCameraEventCount)
        return;
    // a buffer may remove itself from the list while it runs
    const std::vector<RenderingCommandBuffer*> list = buffers.Get(event);
    for (RenderingCommandBuffer* buffer : list)
        buffer->Execute(passContext);
}
