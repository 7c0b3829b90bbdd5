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

// x, y, u, v of a triangle strip over the whole target.
const float kBlitQuad[16] = {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f,
                             -1.0f, 1.0f,  0.0f, 1.0f, 1.0f, 1.0f,  1.0f, 1.0f};
constexpr uint32_t kBlitStride = 4 * sizeof(float);

struct BlitResources
{
    // The share group the GL objects were made in: they live per group, so a new group (a new
    // context and device) makes them again.
    QuartzCore::GLESShareGroup* group = nullptr;
    GfxDevice* device = nullptr;
    std::unique_ptr<GpuProgramParameters> params;
    GpuProgram* program = nullptr;
    VertexBuffer* vertices = nullptr;
    bool failed = false;
};

BlitResources s_Blit;
int s_BlitCount = 0;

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
    const bool sameDevice = s_Blit.device == &current;
    if (s_Blit.vertices && sameDevice && DeviceOwnsVertexBuffer(current, s_Blit.vertices))
        current.DeleteVertexBuffer(s_Blit.vertices);
    if (s_Blit.program)
    {
        if (s_Blit.program->GetKind() == kGpuProgramKindGLSL)
            static_cast<GlslGpuProgramGLES*>(s_Blit.program)->ForgetGLObjects();
        delete s_Blit.program;
    }
    if (s_Blit.group)
        s_Blit.group->Release();
    s_Blit = BlitResources();
}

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
    ReleaseBlitResources(device);
    s_Blit.group = group;
    s_Blit.device = &device;
    s_Blit.params = std::make_unique<GpuProgramParameters>();
    s_Blit.params->SetShaderName("Blit");
    const std::string tag = device.GetRenderer() == kGfxRendererGLES30 ? "!!GLES3" : "!!GLES";
    s_Blit.program = device.CreateGpuProgram(tag + kBlitProgramText, *s_Blit.params);
    if (s_Blit.program && s_Blit.program->IsSupported())
    {
        s_Blit.vertices = device.CreateVertexBuffer();
        if (s_Blit.vertices)
            device.UpdateVertexBuffer(s_Blit.vertices, kBufferUsageStatic, 0, sizeof(kBlitQuad), kBlitQuad);
    }
    s_Blit.failed = !s_Blit.program || !s_Blit.program->IsSupported() || !s_Blit.vertices;
    if (s_Blit.failed)
    {
        ErrorString("Blit: the textured-quad program did not build");
        return nullptr;
    }
    return &s_Blit;
}

// No blending, no depth or stencil test, no culling, no scissor: the copy covers the target.
void SetBlitStates(GfxDevice& device)
{
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    device.SetStencilState(device.CreateStencilState(GfxStencilState()), 0);
    device.DisableScissor();
}
} // namespace

bool Blit(TextureID texture)
{
    if (!GfxDeviceExists())
        return false;
    GfxDevice& device = GetGfxDevice();
    const int renderer = device.GetRenderer();
    if (renderer != kGfxRendererGLES20 && renderer != kGfxRendererGLES30)
        return false;
    if (GetGLESTextureName(texture) == 0)
        return false;
    BlitResources* blit = ResourcesForCurrentContext(device);
    if (!blit)
        return false;

    SetBlitStates(device);

    // The values buffer holds nothing but the texture's binding.
    const GpuProgramParameters& params = *blit->params;
    std::vector<uint8_t> values(size_t(params.GetValuesSize()), 0);
    TexEnvBindingData binding;
    binding.textureID = texture;
    binding.dimension = kTexDim2D;
    const size_t textureOffset = values.size() - params.GetTextureParams().size() * kGpuProgramTextureValueSize -
                                 params.GetBufferParams().size() * kGpuProgramBufferValueSize;
    if (!params.GetTextureParams().empty())
        std::memcpy(values.data() + textureOffset, &binding, sizeof(binding));
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* lists[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    programs[kShaderVertex] = blit->program;
    lists[kShaderVertex] = &params;
    buffers[kShaderVertex] = values.data();
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, lists, buffers);

    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 2};
    layout.channels[kShaderChannelTexCoord0] = {0, 8, 0, 2};
    VertexStream stream;
    stream.buffer = blit->vertices;
    stream.stride = kBlitStride;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = 4;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout),
                       params.GetChannelBindings());
    ++s_BlitCount;
    return true;
}

int GetBlitCount()
{
    return s_BlitCount;
}

const char* GetBlitProgramText()
{
    return kBlitProgramText;
}
