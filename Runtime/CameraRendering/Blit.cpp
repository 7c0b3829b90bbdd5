/*
 * Draws a texture over the whole current target with a four-vertex strip, on GLES 2, GLES 3 or
 * Metal devices. Blit checks the device and the texture, then fetches the program and quad buffer
 * from one of two file-level caches. It sets fixed render states, writes the texture's binding
 * into a values buffer, and hands everything to DrawBlitQuad. The caches are built on first use
 * and rebuilt when the GL share group or the device changes. A failed build is remembered, so it
 * is neither retried nor logged again until then.
 */
#include "Runtime/CameraRendering/Blit.h"

#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One textured quad in clip space; the texture coordinates come from the mesh's first set.
const char* const kBlitProgramText = "#ifdef VERTEX\n"
                                     "attribute vec4 _glesVertex;\n"
                                     "attribute vec4 _glesMultiTexCoord0;\n"
                                     "varying vec2 v_uv;\n"
                                     "void main() {\n"
                                     "  v_uv = _glesMultiTexCoord0.xy;\n"
                                     "  gl_Position = _glesVertex;\n"
                                     "}\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "uniform sampler2D _MainTex;\n"
                                     "varying vec2 v_uv;\n"
                                     "void main() { gl_FragColor = texture2D(_MainTex, v_uv); }\n"
                                     "#endif\n";

// The same quad for the Metal device. Its textures start at the top row, so the vertex program
// turns v over: the copy stays upright.
const char* const kBlitMetalVertexText = "metal_vs\n"
                                         "#include <metal_stdlib>\n"
                                         "using namespace metal;\n"
                                         "struct VertexInput\n"
                                         "{\n"
                                         "    float2 position [[attribute(0)]];\n"
                                         "    float2 uv [[attribute(1)]];\n"
                                         "};\n"
                                         "struct VertexOutput\n"
                                         "{\n"
                                         "    float4 position [[position]];\n"
                                         "    float2 uv;\n"
                                         "};\n"
                                         "vertex VertexOutput xlatMtlMain(VertexInput in [[stage_in]])\n"
                                         "{\n"
                                         "    VertexOutput out;\n"
                                         "    out.position = float4(in.position, 0.0, 1.0);\n"
                                         "    out.uv = float2(in.uv.x, 1.0 - in.uv.y);\n"
                                         "    return out;\n"
                                         "}\n";
// The VertexOutput struct has to match the one in the vertex text, since it carries the values
// between the stages. Texture and sampler index 0 match the parameter registered in
// MetalResourcesForDevice.
const char* const kBlitMetalFragmentText = "metal_fs\n"
                                           "#include <metal_stdlib>\n"
                                           "using namespace metal;\n"
                                           "struct VertexOutput\n"
                                           "{\n"
                                           "    float4 position [[position]];\n"
                                           "    float2 uv;\n"
                                           "};\n"
                                           "fragment float4 xlatMtlMain(VertexOutput in [[stage_in]],\n"
                                           "                            texture2d<float> _MainTex [[texture(0)]],\n"
                                           "                            sampler _MainTexSampler [[sampler(0)]])\n"
                                           "{\n"
                                           "    return _MainTex.sample(_MainTexSampler, in.uv);\n"
                                           "}\n";
// Where the Metal device reads a program's inputs: input slots from 12 are attributes 0, 1, ...
constexpr int kMetalFirstAttributeSlot = 12;

// x, y, u, v of a triangle strip over the whole target.
const float kBlitQuad[16] = {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f,
                             -1.0f, 1.0f,  0.0f, 1.0f, 1.0f, 1.0f,  1.0f, 1.0f};
// Bytes from one vertex to the next: four floats of 4 bytes, so 16.
constexpr uint32_t kBlitStride = 4 * sizeof(float);

// What the GLES path keeps between calls. The raw pointers are not freed by the struct itself, so
// ReleaseBlitResources has to run before a filled record is overwritten.
struct BlitResources
{
    // The share group the GL objects were made in: they live per group, so a new group (a new
    // context and device) makes them again.
    QuartzCore::GLESShareGroup* group = nullptr;
    // Compared together with group; a change in either one leads to a rebuild.
    GfxDevice* device = nullptr;
    // Kept for as long as the program, because each draw reads the values size, the texture list
    // and the channel bindings from it.
    std::unique_ptr<GpuProgramParameters> params;
    GpuProgram* program = nullptr;
    VertexBuffer* vertices = nullptr;
    // Set when the build for this group and device did not succeed, so later calls give up at
    // once.
    bool failed = false;
};

BlitResources s_Blit;
// Counts the quads drawn by both paths.
int s_BlitCount = 0;

// The Metal device's objects: they belong to the device that made them (its serial).
struct MetalBlitResources
{
    // Zero stands for an empty record. The lookup compares serials only, so it relies on a real
    // device's serial not being zero.
    uint32_t deviceSerial = 0;
    std::unique_ptr<GpuProgramParameters> vertexParams;
    std::unique_ptr<GpuProgramParameters> fragmentParams;
    GpuProgram* vertexProgram = nullptr;
    GpuProgram* fragmentProgram = nullptr;
    VertexBuffer* vertices = nullptr;
    bool failed = false;
};

MetalBlitResources s_MetalBlit;

// Compares addresses along the device's own list and never reads through buffer, so it can be
// asked about a pointer whose buffer may already be gone.
bool DeviceOwnsVertexBuffer(GfxDevice& device, const VertexBuffer* buffer)
{
    for (const GfxBuffer* at = device.GetVertexBufferList(); at; at = at->listNext)
        if (at == buffer)
            return true;
    return false;
}

// Lets go of the previous group's objects. Those of a device that is gone went with it; a
// program whose context is gone must not delete its names in the current one.
void ReleaseBlitResources(GfxDevice& current)
{
    // An address can be reused by a newer device, so matching pointers alone do not prove
    // ownership. The list check on the next line settles it before the buffer is deleted.
    const bool sameDevice = s_Blit.device == &current;
    if (s_Blit.vertices && sameDevice && DeviceOwnsVertexBuffer(current, s_Blit.vertices))
        current.DeleteVertexBuffer(s_Blit.vertices);
    if (s_Blit.program)
    {
        // The kind is checked before the cast, as only a GLSL program has GL names to forget. That
        // has to happen before the delete.
        if (s_Blit.program->GetKind() == kGpuProgramKindGLSL)
            static_cast<GlslGpuProgramGLES*>(s_Blit.program)->ForgetGLObjects();
        delete s_Blit.program;
    }
    // Gives back the reference taken when this record was filled.
    if (s_Blit.group)
        s_Blit.group->Release();
    // Empties the record and frees the parameters, which therefore outlive the program that was
    // created with them.
    s_Blit = BlitResources();
}

// Returns the cached objects for the current GL context, building them if the group or the device
// is new. It gives null without a current context, without a share group, or after a failed build.
BlitResources* ResourcesForCurrentContext(GfxDevice& device)
{
    QuartzCore::GLESContext* context = QuartzCore::GLESContext::GetCurrent();
    QuartzCore::GLESShareGroup* group = context ? context->GetShareGroup() : nullptr;
    if (!group)
        return nullptr;
    if (s_Blit.group == group && s_Blit.device == &device)
        return s_Blit.failed ? nullptr : &s_Blit;

    // The group is held while its objects are kept: a new group at the same address must not
    // find them.
    group->Retain();
    // The retain has to come before this call. If only the device changed, the old and the new
    // group are the same object, and releasing first could drop its last reference.
    ReleaseBlitResources(device);
    // The key is stored before anything is built, so a failure is remembered for this pair as
    // well.
    s_Blit.group = group;
    s_Blit.device = &device;
    s_Blit.params = std::make_unique<GpuProgramParameters>();
    s_Blit.params->SetShaderName("Blit");
    // The same program text serves both renderers; only the tag put in front of it differs.
    const std::string tag = device.GetRenderer() == kGfxRendererGLES30 ? "!!GLES3" : "!!GLES";
    s_Blit.program = device.CreateGpuProgram(tag + kBlitProgramText, *s_Blit.params);
    // No buffer is made for a program that cannot be used.
    if (s_Blit.program && s_Blit.program->IsSupported())
    {
        s_Blit.vertices = device.CreateVertexBuffer();
        if (s_Blit.vertices)
            device.UpdateVertexBuffer(s_Blit.vertices, kBufferUsageStatic, 0, sizeof(kBlitQuad), kBlitQuad);
    }
    // Covers a missing program, an unsupported one and a missing buffer. Whatever was created
    // stays in the record until the next release.
    s_Blit.failed = !s_Blit.program || !s_Blit.program->IsSupported() || !s_Blit.vertices;
    if (s_Blit.failed)
    {
        ErrorString("Blit: the textured-quad program did not build");
        return nullptr;
    }
    return &s_Blit;
}

// Empties the Metal record. On an unused record the pointers are null and each step is skipped.
void ReleaseMetalBlitResources(GfxDevice& current)
{
    // The objects of a device that is gone went with it; only the programs' own records stay.
    const bool sameDevice = s_MetalBlit.deviceSerial == current.GetDeviceSerial();
    if (sameDevice && s_MetalBlit.vertices && DeviceOwnsVertexBuffer(current, s_MetalBlit.vertices))
        current.DeleteVertexBuffer(s_MetalBlit.vertices);
    for (GpuProgram* program : {s_MetalBlit.vertexProgram, s_MetalBlit.fragmentProgram})
    {
        if (!program)
            continue;
        // A device destroys its own programs. Those of another device are deleted directly,
        // because current has no part in them.
        if (sameDevice)
            current.DestroyGpuProgram(program);
        else
            delete program;
    }
    s_MetalBlit = MetalBlitResources();
}

// Works like ResourcesForCurrentContext but is keyed by the device's serial alone. Unlike an
// address, the serial is not mistaken for that of an earlier device at the same place.
MetalBlitResources* MetalResourcesForDevice(GfxDevice& device)
{
    if (s_MetalBlit.deviceSerial == device.GetDeviceSerial())
        return s_MetalBlit.failed ? nullptr : &s_MetalBlit;
    ReleaseMetalBlitResources(device);
    s_MetalBlit.deviceSerial = device.GetDeviceSerial();
    s_MetalBlit.vertexParams = std::make_unique<GpuProgramParameters>();
    s_MetalBlit.fragmentParams = std::make_unique<GpuProgramParameters>();
    s_MetalBlit.vertexParams->SetShaderName("Blit");
    s_MetalBlit.fragmentParams->SetShaderName("Blit");
    s_MetalBlit.vertexProgram = device.CreateGpuProgram(kBlitMetalVertexText, *s_MetalBlit.vertexParams);
    s_MetalBlit.fragmentProgram = device.CreateGpuProgram(kBlitMetalFragmentText, *s_MetalBlit.fragmentParams);
    // Position goes to slot 12 and the texture coordinates to slot 13, which the vertex text reads
    // as attributes 0 and 1.
    s_MetalBlit.vertexParams->GetChannelBindings().Bind(kShaderChannelVertex, kMetalFirstAttributeSlot);
    s_MetalBlit.vertexParams->GetChannelBindings().Bind(kShaderChannelTexCoord0, kMetalFirstAttributeSlot + 1);
    // Registers _MainTex as a 2D texture at index 0. BlitMetal takes the size of its values buffer
    // from this same parameter object.
    s_MetalBlit.fragmentParams->AddTextureParam(0, 0, "_MainTex", kTexDim2D, nullptr);
    // The null checks come first in each pair, so IsSupported is not called on a program that was
    // not created.
    const bool built = s_MetalBlit.vertexProgram && s_MetalBlit.vertexProgram->IsSupported() &&
                       s_MetalBlit.fragmentProgram && s_MetalBlit.fragmentProgram->IsSupported();
    if (built)
    {
        s_MetalBlit.vertices = device.CreateVertexBuffer();
        if (s_MetalBlit.vertices)
            device.UpdateVertexBuffer(s_MetalBlit.vertices, kBufferUsageStatic, 0, sizeof(kBlitQuad), kBlitQuad);
    }
    // A device that built both programs but gave no vertex buffer counts as failed too.
    s_MetalBlit.failed = !built || !s_MetalBlit.vertices;
    if (s_MetalBlit.failed)
    {
        ErrorString("Blit: the textured-quad program did not build");
        return nullptr;
    }
    return &s_MetalBlit;
}

// No blending, no depth or stencil test, no culling, no scissor: the copy covers the target.
// Binds the programs with their values and draws the quad's strip (position and UV, two floats each).
void DrawBlitQuad(GfxDevice& device, GpuProgram* const* programs, const GpuProgramParameters* const* lists,
                  const uint8_t* const* buffers, VertexBuffer* vertices, const VertexChannelBindings& bindings)
{
    // The cast is unchecked, so device must really be a GfxThreadableDevice. The three arrays are
    // indexed by shader type, and unused stages stay null.
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, lists, buffers);
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 2};
    // The coordinates start 8 bytes into each vertex, after the two position floats, and are two
    // floats wide. This has to follow the layout of kBlitQuad.
    layout.channels[kShaderChannelTexCoord0] = {0, 8, 0, 2};
    VertexStream stream;
    stream.buffer = vertices;
    stream.stride = kBlitStride;
    DrawBuffersRange range;
    // Four strip vertices give two triangles: lower left, lower right, upper left, and then lower
    // right, upper left, upper right. Together they fill clip space from -1 to 1.
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = 4;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), bindings);
    // Only reached when a draw was issued, so refused blits are not counted.
    ++s_BlitCount;
}

// Sets every state that could mask or alter the copy. The earlier states are not saved or put
// back, so whoever draws next has to set its own.
void SetBlitStates(GfxDevice& device)
{
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    GfxDepthState depth;
    // Writing is switched off as well as testing, so the quad leaves the target's depth values as
    // they were.
    depth.depthWrite = 0;
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    device.SetStencilState(device.CreateStencilState(GfxStencilState()), 0);
    device.DisableScissor();
}

// The Metal path. It returns false before touching any render state if the texture has no native
// object or the resources did not build.
bool BlitMetal(GfxDevice& device, TextureID texture)
{
    if (device.GetNativeTexturePointer(texture) == nullptr)
        return false;
    MetalBlitResources* blit = MetalResourcesForDevice(device);
    if (!blit)
        return false;

    SetBlitStates(device);

    const GpuProgramParameters& fragmentParams = *blit->fragmentParams;
    // Starts zeroed, so bytes that the binding does not cover have a defined value.
    std::vector<uint8_t> values(size_t(fragmentParams.GetValuesSize()), 0);
    TexEnvBindingData binding;
    binding.textureID = texture;
    binding.dimension = kTexDim2D;
    // The binding goes to the start of the buffer, so the values size must be at least that of the
    // binding.
    std::memcpy(values.data(), &binding, sizeof(binding));
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* lists[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    // Metal has a separate program for each stage, and only the fragment stage gets values; the
    // vertex text reads nothing but its attributes.
    programs[kShaderVertex] = blit->vertexProgram;
    programs[kShaderFragment] = blit->fragmentProgram;
    lists[kShaderVertex] = blit->vertexParams.get();
    lists[kShaderFragment] = &fragmentParams;
    buffers[kShaderFragment] = values.data();
    DrawBlitQuad(device, programs, lists, buffers, blit->vertices, blit->vertexParams->GetChannelBindings());
    return true;
}
} // namespace

// Returns true once the quad has been submitted. It returns false, with nothing drawn, if there is
// no device, the renderer is not handled, the texture has no native object, or the resources are
// not available.
bool Blit(TextureID texture)
{
    if (!GfxDeviceExists())
        return false;
    GfxDevice& device = GetGfxDevice();
    const int renderer = device.GetRenderer();
    if (renderer == kGfxRendererMetal)
        return BlitMetal(device, texture);
    if (renderer != kGfxRendererGLES20 && renderer != kGfxRendererGLES30)
        return false;
    // Name 0 is GL's way of saying no texture, so there would be nothing to copy.
    if (GetGLESTextureName(texture) == 0)
        return false;
    BlitResources* blit = ResourcesForCurrentContext(device);
    if (!blit)
        return false;

    // Comes after the last early return, so a refused blit leaves the render states alone.
    SetBlitStates(device);

    // The values buffer holds nothing but the texture's binding.
    const GpuProgramParameters& params = *blit->params;
    std::vector<uint8_t> values(size_t(params.GetValuesSize()), 0);
    TexEnvBindingData binding;
    binding.textureID = texture;
    binding.dimension = kTexDim2D;
    // Texture values sit behind the other values and ahead of the buffer values, so the offset is
    // found by counting back from the end. With one texture, no buffers and nothing else, the size
    // equals one texture value and the offset is 0.
    const size_t textureOffset = values.size() - params.GetTextureParams().size() * kGpuProgramTextureValueSize -
                                 params.GetBufferParams().size() * kGpuProgramBufferValueSize;
    // With no texture parameter in the list there is no room reserved for a binding, so the copy
    // is skipped.
    if (!params.GetTextureParams().empty())
        std::memcpy(values.data() + textureOffset, &binding, sizeof(binding));
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* lists[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    // The single GLSL program contains both stages and goes into the vertex slot with its
    // parameters and values; the fragment slot stays null.
    programs[kShaderVertex] = blit->program;
    lists[kShaderVertex] = &params;
    buffers[kShaderVertex] = values.data();
    DrawBlitQuad(device, programs, lists, buffers, blit->vertices, params.GetChannelBindings());
    return true;
}

// The total since the program started: neither releasing nor rebuilding the resources resets it.
int GetBlitCount()
{
    return s_BlitCount;
}

// Returns the GLES text without the renderer tag that is put in front of it when the program is
// created.
const char* GetBlitProgramText()
{
    return kBlitProgramText;
}
