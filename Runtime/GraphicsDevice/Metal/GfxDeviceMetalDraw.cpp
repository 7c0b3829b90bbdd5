// The Metal device's state caches and draw submission: the description maps, the pipeline and
// depth-stencil caches, raster state, program binding, per-draw constants and DrawBuffers.

#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Descriptors.h"
#include "Platform/Metal/Device.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsResources/Images/HalfConversion.h"
#include "Runtime/PlatformServices/Log.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// Object-matrix binding order.
enum
{
    // These values index the slot array that GetBuiltinObjectMatrixBindings returns, and
    // BeforeDrawCall uses them to pair each matrix with its byte offset. Renumbering one without
    // changing the code that fills the slots would send a matrix to another matrix's place.
    kObjectMatrixMVP = 0,
    kObjectMatrixModelView = 1,
    kObjectMatrixObject2World = 2,
    kObjectMatrixWorld2Object = 3,
    kObjectMatrixTransposeModelView = 4,
    kObjectMatrixInvTransModelView = 5,
    kObjectMatrixNormal = 6,
};

// Both tables are indexed by the engine's own enum value and hold the raw Metal enum value. The
// order of the entries is therefore the mapping itself, and their lengths must agree with the
// bounds tested in the functions below.
const uint8_t kBlendFactors[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
const uint8_t kCompareFunctions[9] = {7, 0, 1, 2, 3, 4, 5, 6, 7};

// A factor of 11 or more yields 0 instead of reading past the table.
Metal::BlendFactor BlendFactorToMetal(uint8_t factor)
{
    return Metal::BlendFactor(factor < 11 ? kBlendFactors[factor] : 0);
}

// The engine's operations 0 to 4 share their numbers with Metal, so they pass straight through.
// Anything higher becomes 0.
Metal::BlendOperation BlendOpToMetal(uint8_t op)
{
    return Metal::BlendOperation(op <= 4 ? op : 0);
}

// An out-of-range function gives 7, the same result as entries 0 and 8 of the table.
Metal::CompareFunction CompareToMetal(uint8_t function)
{
    return Metal::CompareFunction(function < 9 ? kCompareFunctions[function] : 7);
}

// Quads have no case of their own and fall to Triangle, so their index data must already be laid
// out as triangles.
Metal::PrimitiveType TopologyToMetal(int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return Metal::PrimitiveType::TriangleStrip;
    case kPrimitiveLines: return Metal::PrimitiveType::Line;
    case kPrimitiveLineStrip: return Metal::PrimitiveType::LineStrip;
    case kPrimitivePoints: return Metal::PrimitiveType::Point;
    default: return Metal::PrimitiveType::Triangle;
    }
}

// Used for the statistics alone. Incomplete primitives are dropped by the integer division: 10
// indices of a triangle list count as 3, a strip of 10 counts as 8, and 10 quad vertices make 2
// quads, counted as 4 triangles.
int32_t PrimitiveCount(int32_t topology, int32_t n)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return n / 3;
    case kPrimitiveTriangleStrip: return n > 2 ? n - 2 : 0;
    case kPrimitiveQuads: return (n / 4) * 2;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n > 1 ? n - 1 : 0;
    case kPrimitivePoints: return n;
    default: return 0;
    }
}

// Descriptions are keyed by their bytes: padding is zeroed, not copied from the caller.
template <class State>
size_t MeaningfulBytes()
{
    return sizeof(State);
}
// For blend states the copied bytes end right after alphaTest, so tail padding cannot make two
// equal states look different. A field added behind alphaTest would stay zero in the stored copy,
// and states that differ only there would share one handle.
template <>
size_t MeaningfulBytes<GfxBlendState>()
{
    return offsetof(GfxBlendState, alphaTest) + 1;
}

// Returns one shared copy for equal descriptions. The setters depend on this: they compare handles
// by pointer, and the pipeline and depth-stencil keys store the pointers too. The map owns the
// copy through a unique_ptr, so the address stays valid when the map grows.
template <class Map, class State>
const State* Intern(Map& map, const State& state)
{
    State zeroed;
    std::memset(static_cast<void*>(&zeroed), 0, sizeof(zeroed));
    std::memcpy(static_cast<void*>(&zeroed), &state, MeaningfulBytes<State>());
    auto it = map.find(zeroed);
    if (it != map.end())
        return it->second.get();
    auto stored = std::make_unique<State>(zeroed);
    const State* handle = stored.get();
    map.emplace(zeroed, std::move(stored));
    return handle;
}

// The affine inverse: the upper 3x3 inverted through its determinant, the translation carried.
Matrix4x4f AffineInverse(const Matrix4x4f& m)
{
    // The bottom row of m is never read, so m must be affine, with 0, 0, 0, 1 there. A projection
    // matrix would give a wrong result.
    const float* a = m.GetPtr();
    // column-major: element (row r, column c) at a[c * 4 + r]
    auto e = [a](int r, int c) { return a[c * 4 + r]; };
    // These cofactors of the first row serve twice: they give the determinant, and after scaling
    // they form the first column of the inverse.
    const float c00 = e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1);
    const float c01 = e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2);
    const float c02 = e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0);
    const float det = e(0, 0) * c00 + e(0, 1) * c01 + e(0, 2) * c02;
    Matrix4x4f out;
    float* o = out.GetPtr();
    std::memset(o, 0, 16 * sizeof(float));
    // A nearly singular matrix returns all zeros, o[15] included, rather than infinities. The
    // limit is a determinant of about 3.2e-13: a uniform scale of 1e-5 has determinant 1e-15 and
    // gives zeros, while 1e-4 has 1e-12 and is still inverted.
    if (det * det < 1e-25f)
        return out;
    const float inv = 1.0f / det;
    float r[3][3];
    r[0][0] = c00 * inv;
    r[0][1] = (e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2)) * inv;
    r[0][2] = (e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1)) * inv;
    r[1][0] = c01 * inv;
    r[1][1] = (e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0)) * inv;
    r[1][2] = (e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2)) * inv;
    r[2][0] = c02 * inv;
    r[2][1] = (e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1)) * inv;
    r[2][2] = (e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0)) * inv;
    for (int row = 0; row < 3; ++row)
    {
        // The inverse translation is the negated translation passed through the inverted 3x3. With
        // a scale of 2 and an x translation of 6, r[0][0] is 0.5 and t becomes -3, so the point 6
        // maps back to 0.
        float t = 0.0f;
        for (int col = 0; col < 3; ++col)
        {
            o[col * 4 + row] = r[row][col];
            t -= r[row][col] * e(col, 3);
        }
        o[12 + row] = t;
    }
    o[15] = 1.0f;
    return out;
}

Matrix4x4f Transposed(const Matrix4x4f& m)
{
    Matrix4x4f out;
    const float* a = m.GetPtr();
    float* o = out.GetPtr();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            o[c * 4 + r] = a[r * 4 + c];
    return out;
}
} // namespace

// Turns a channel's format and component count into the raw Metal vertex format number. Format 0
// with dimension 3 gives 30, and format 1 with dimension 3 gives 26. Format 2 ignores the
// dimension. Combinations without an entry give 0.
uint32_t MetalVertexFormat(int format, int dimension)
{
    switch (format)
    {
    case 0: return dimension >= 1 && dimension <= 4 ? uint32_t(27 + dimension) : 0u;
    case 1: return dimension >= 2 && dimension <= 4 ? uint32_t(23 + dimension) : 0u;
    case 2: return 9;
    case 3: return dimension >= 2 && dimension <= 4 ? uint32_t(dimension - 1) : 0u;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Description maps and setters

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    // The handle is the address of the interned description under an opaque type, and
    // SetBlendState casts it back. It belongs to m_BlendStates, so callers must not delete it. The
    // three functions below work the same way with their own maps.
    return reinterpret_cast<DeviceBlendState*>(const_cast<GfxBlendState*>(Intern(m_BlendStates, state)));
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<DeviceDepthState*>(const_cast<GfxDepthState*>(Intern(m_DepthStates, state)));
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<DeviceStencilState*>(const_cast<GfxStencilState*>(Intern(m_StencilStates, state)));
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<DeviceRasterState*>(const_cast<GfxRasterState*>(Intern(m_RasterStates, state)));
}

// No dirty flag is needed here: DrawBuffers puts the blend pointer into the pipeline key on each
// draw, so a new state selects another pipeline by itself. The alpha reference travels separately,
// as a built-in shader vector with the value in all four components.
void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_BlendState = reinterpret_cast<const GfxBlendState*>(state);
    m_BuiltinParamValues.vectors[kShaderVecAlphaTestReference] = Vector4f(alphaRef, alphaRef, alphaRef, alphaRef);
}

// Comparing pointers is enough because Intern returns the same address for equal descriptions. The
// change reaches the encoder at the next draw, in ApplyRasterState.
void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    const GfxRasterState* raster = reinterpret_cast<const GfxRasterState*>(state);
    if (raster != m_RasterState)
    {
        m_RasterState = raster;
        m_RasterDirty = true;
    }
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    const GfxDepthState* depth = reinterpret_cast<const GfxDepthState*>(state);
    if (depth != m_DepthState)
    {
        m_DepthState = depth;
        m_DepthStencilDirty = true;
    }
}

// Metal takes the reference value apart from the state object, so a change of the reference alone
// must also mark the state dirty. DrawBuffers then sends both together.
void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    const GfxStencilState* stencil = reinterpret_cast<const GfxStencilState*>(state);
    if (stencil != m_StencilState || stencilRef != m_StencilRefValue)
    {
        m_StencilState = stencil;
        m_StencilRefValue = stencilRef;
        m_StencilRef = stencilRef;
        m_DepthStencilDirty = true;
    }
}

// The flag is one of three inputs to the winding choice in ApplyRasterState, which is why a change
// marks the raster state dirty. Nothing is recomputed in the projection matrix here.
void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if ((m_InvertProjectionMatrix != 0) == enable)
        return;
    m_InvertProjectionMatrix = enable ? 1 : 0;
    m_RasterDirty = true;
}

// A value of -1 means no override, and the raster state's own cull mode applies again.
void GfxDeviceMetal::SetForcedCullMode(int32_t cullMode)
{
    if (cullMode == m_ForcedCullMode)
        return;
    m_ForcedCullMode = cullMode;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetWireframe(bool enable)
{
    if (enable == m_Wireframe)
        return;
    m_Wireframe = enable;
    m_RasterDirty = true;
}

bool GfxDeviceMetal::GetWireframe() const
{
    return m_Wireframe;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackface)
        return;
    m_UserBackface = enable;
    m_RasterDirty = true;
}

bool GfxDeviceMetal::IsShaderActive(ShaderType stage) const
{
    // the generated fixed-function programs are not the caller's
    return !m_UsingFixedFunction && stage >= 0 && stage < kShaderTypeCount && m_CurrentPrograms[stage] != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pipeline and depth-stencil caches

Metal::RenderPipelineState* GfxDeviceMetal::GetPipelineState(const MetalPipelineKey& key)
{
    // The returned pointer is owned by the cache. On a miss the build also reads device state that
    // is not passed in, such as m_ActiveTargets, m_CurrentPrograms and m_DefaultChannel, so call
    // this while the state that filled the key is still current.
    auto found = m_PipelineStates.find(key);
    if (found != m_PipelineStates.end())
        return found->second.Get();
    Metal::RenderPipelineDescriptor* descriptor = Metal::NewDescriptor<Metal::RenderPipelineDescriptor>(m_Classes[2]);
    if (!descriptor)
        descriptor = new Metal::RenderPipelineDescriptor();
    descriptor->depthAttachmentPixelFormat = Metal::PixelFormat(key.depthFormat);
    descriptor->stencilAttachmentPixelFormat = Metal::PixelFormat(key.stencilFormat);
    descriptor->sampleCount = key.sampleCount;
    const GfxBlendState* blend = static_cast<const GfxBlendState*>(key.blendState);
    for (int32_t i = 0; i < m_ActiveTargets.colorCount && i < 8; ++i)
    {
        Metal::RenderPipelineColorAttachmentDescriptor* attachment = Metal::ColorAttachment(descriptor, uint32_t(i));
        attachment->pixelFormat = Metal::PixelFormat(key.colorFormats[i]);
        // A slot whose format is 0 has no texture behind it and keeps the descriptor's default
        // blending.
        if (blend && key.colorFormats[i] != 0)
        {
            // One, Zero and Add with a full write mask produce the same pixels as no blending, so
            // blending is switched off for that case. The write mask is part of the test because
            // it is set only in the other branch: a One/Zero state that masks a channel has to go
            // through there.
            const bool opaque = blend->srcBlend == kBlendOne && blend->dstBlend == kBlendZero &&
                                blend->srcBlendAlpha == kBlendOne && blend->dstBlendAlpha == kBlendZero &&
                                blend->blendOp == kBlendOpAdd && blend->blendOpAlpha == kBlendOpAdd &&
                                blend->renderTargetWriteMask == kColorWriteAll;
            attachment->blendingEnabled = !opaque;
            if (!opaque)
            {
                attachment->rgbBlendOperation = BlendOpToMetal(blend->blendOp);
                attachment->alphaBlendOperation = BlendOpToMetal(blend->blendOpAlpha);
                attachment->sourceRGBBlendFactor = BlendFactorToMetal(blend->srcBlend);
                attachment->sourceAlphaBlendFactor = BlendFactorToMetal(blend->srcBlendAlpha);
                attachment->destinationRGBBlendFactor = BlendFactorToMetal(blend->dstBlend);
                attachment->destinationAlphaBlendFactor = BlendFactorToMetal(blend->dstBlendAlpha);
                attachment->writeMask = blend->renderTargetWriteMask;
            }
        }
    }
    const GpuProgramMetal* vertex = static_cast<const GpuProgramMetal*>(key.vertexProgram);
    const GpuProgramMetal* fragment = static_cast<const GpuProgramMetal*>(key.fragmentProgram);
    descriptor->vertexFunction.Reset(vertex ? vertex->GetFunction() : nullptr);
    descriptor->fragmentFunction.Reset(fragment ? fragment->GetFunction() : nullptr);
    if (fragment && !fragment->GetLabel().empty())
        descriptor->label = fragment->GetLabel();

    Metal::VertexDescriptor* vertexDescriptor = Metal::NewDescriptor<Metal::VertexDescriptor>(m_Classes[10]);
    if (!vertexDescriptor)
        vertexDescriptor = new Metal::VertexDescriptor();
    const VertexDeclarationMetal* declaration = static_cast<const VertexDeclarationMetal*>(key.declaration);
    bool streamUsed[5] = {};
    // Describes one shader attribute. If the input has no channel, or the declaration has no data
    // for it, the attribute reads from m_DefaultChannel instead. Buffer indices are the stream
    // number plus one, matching the s + 1 that DrawBuffers uses when it binds the streams.
    auto addAttribute = [&](uint32_t attribute, int input) {
        const int channel = key.bindings.slots[input];
        ChannelInfo info = m_DefaultChannel;
        if (channel != VertexChannelBindings::kNone && channel < kShaderChannelCount && declaration &&
            declaration->layout.channels[channel].dimension != 0)
            info = declaration->layout.channels[channel];
        Metal::VertexAttributeDescriptor* element = Metal::Attribute(vertexDescriptor, attribute);
        element->format = Metal::VertexFormat(MetalVertexFormat(info.format, info.dimension));
        element->offset = info.offset;
        element->bufferIndex = uint32_t(info.stream) + 1u;
        if (info.stream < 5)
            streamUsed[info.stream] = true;
    };
    // There are three ways to number attributes, and each must agree with the vertex function in
    // use. This one applies when the key's vertex program is the current one and fixed-function
    // preparation has left a list of inputs.
    if (key.fixedFunctionInputs && vertex == static_cast<const GpuProgramMetal*>(m_CurrentPrograms[kShaderVertex]) &&
        m_FFAttributeCount > 0)
    {
        // the generated vertex program numbers its attributes itself
        for (int n = 0; n < m_FFAttributeCount; ++n)
            addAttribute(uint32_t(n), m_FFAttributeInputs[n]);
    }
    else if (key.fixedFunctionInputs)
    {
        // Here attributes are packed: if only inputs 0 and 3 are in the mask, they become
        // attributes 0 and 1.
        uint32_t attribute = 0;
        for (int input = 0; input < 12; ++input)
            if (key.bindings.inputMask & (1u << input))
                addAttribute(attribute++, input);
    }
    else
    {
        // Here gaps are kept: input 14 is attribute 2 whether or not inputs 12 and 13 are present.
        for (int input = 12; input < 28; ++input)
            if (key.bindings.inputMask & (1u << input))
                addAttribute(uint32_t(input - 12), input);
    }
    // A stream gets a layout only if an attribute reads it and it has a stride. Stream 4 is left
    // out because it is handled separately below.
    for (int s = 0; s < 4; ++s)
    {
        if (streamUsed[s] && key.strides[s] != 0)
        {
            Metal::VertexBufferLayoutDescriptor* layout = Metal::Layout(vertexDescriptor, uint32_t(s + 1));
            layout->stride = key.strides[s];
            layout->stepFunction = Metal::VertexStepFunction::PerVertex;
            layout->stepRate = 1;
        }
    }
    // Stream 4 supplies the default attributes. The Constant step function with rate 0 makes every
    // vertex read the same 16 bytes. Buffer index 5 must stay equal to the index at which
    // DrawBuffers binds m_DefaultAttributeBuffer.
    if (streamUsed[4])
    {
        Metal::VertexBufferLayoutDescriptor* layout = Metal::Layout(vertexDescriptor, 5);
        layout->stride = 16;
        layout->stepFunction = Metal::VertexStepFunction::Constant;
        layout->stepRate = 0;
    }
    // The descriptor takes over the reference created above, so the vertex descriptor has no
    // Release of its own here.
    descriptor->vertexDescriptor = Metal::Ref<Metal::VertexDescriptor>::Adopt(vertexDescriptor);

    Metal::Error* error = nullptr;
    Metal::RenderPipelineState* state = Metal::NewRenderPipelineState(m_Device.Get(), descriptor, &error);
    if (error)
    {
        const char* description = Metal::GetLocalizedDescription(error);
        const char* reason = Metal::GetLocalizedFailureReason(error);
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", description ? description : "",
                     reason ? reason : "");
        Metal::Release(error);
    }
    Metal::Release(descriptor);
    // The result is stored even when it is null. A key that failed to build then returns null from
    // the cache, so the failure is neither retried nor logged again at each draw.
    m_PipelineStates.emplace(key, Metal::Ref<Metal::RenderPipelineState>::Adopt(state));
    return state;
}

Metal::DepthStencilState* GfxDeviceMetal::GetDepthStencilState(const MetalDepthStencilKey& key)
{
    auto found = m_DepthStencilStates.find(key);
    if (found != m_DepthStencilStates.end())
        return found->second.Get();
    const GfxStencilState* stencil = static_cast<const GfxStencilState*>(key.stencilState);
    const GfxDepthState* depth = static_cast<const GfxDepthState*>(key.depthState);
    Metal::Ref<Metal::StencilDescriptor> front, back;
    // Reads the masks through the captured stencil pointer, so it may be called only when stencil
    // is not null. Both faces share one read mask and one write mask. The & 7 keeps each operation
    // within the eight values Metal defines.
    auto makeFace = [&](uint8_t function, uint8_t fail, uint8_t depthFail, uint8_t pass) {
        Metal::StencilDescriptor* face = Metal::NewDescriptor<Metal::StencilDescriptor>(m_Classes[1]);
        if (!face)
            face = new Metal::StencilDescriptor();
        face->stencilCompareFunction = CompareToMetal(function);
        face->stencilFailureOperation = Metal::StencilOperation(fail & 7);
        face->depthFailureOperation = Metal::StencilOperation(depthFail & 7);
        face->depthStencilPassOperation = Metal::StencilOperation(pass & 7);
        face->readMask = stencil->readMask;
        face->writeMask = stencil->writeMask;
        return Metal::Ref<Metal::StencilDescriptor>::Adopt(face);
    };
    // A face whose function is 0 gets no descriptor and its reference stays empty, as do both
    // faces when there is no stencil state.
    if (stencil)
    {
        if (stencil->stencilFuncFront != 0)
            front = makeFace(stencil->stencilFuncFront, stencil->stencilFailOpFront, stencil->stencilZFailOpFront,
                             stencil->stencilPassOpFront);
        if (stencil->stencilFuncBack != 0)
            back = makeFace(stencil->stencilFuncBack, stencil->stencilFailOpBack, stencil->stencilZFailOpBack,
                            stencil->stencilPassOpBack);
    }
    Metal::DepthStencilDescriptor* descriptor = Metal::NewDescriptor<Metal::DepthStencilDescriptor>(m_Classes[0]);
    if (!descriptor)
        descriptor = new Metal::DepthStencilDescriptor();
    // Without a depth state the test always passes and depth is not written.
    descriptor->depthCompareFunction = CompareToMetal(depth ? depth->depthFunc : uint8_t(kFuncAlways));
    descriptor->depthWriteEnabled = depth && depth->depthWrite;
    // On systems older than 8.1 a flipped projection needs the two faces exchanged. This is why
    // flip is part of the key: the same depth and stencil pair can need two different Metal
    // objects.
    if (!ShellOSVersionAtLeast81() && key.flip)
    {
        descriptor->frontFaceStencil = back;
        descriptor->backFaceStencil = front;
    }
    else
    {
        descriptor->frontFaceStencil = front;
        descriptor->backFaceStencil = back;
    }
    char label[32];
    // The number is the cache size before insertion, so the first state is labelled DepthState_#0.
    std::snprintf(label, sizeof(label), "DepthState_#%i", int(m_DepthStencilStates.size()));
    descriptor->label = label;
    Metal::DepthStencilState* state = Metal::NewDepthStencilState(m_Device.Get(), descriptor);
    Metal::SetLabel(state, label);
    Metal::Release(descriptor);
    m_DepthStencilStates.emplace(key, Metal::Ref<Metal::DepthStencilState>::Adopt(state));
    return state;
}

// Sends cull mode, winding, depth bias and fill mode together whenever one of them may have
// changed. If no raster state is set yet, it returns with the dirty flag still up, so the pending
// change is not lost. The global biases are not compared here: code that changes them has to set
// m_RasterDirty.
void GfxDeviceMetal::ApplyRasterState()
{
    // the raster switch is a plain byte of the base device: a change is seen here, at the draw
    if (m_RasterSwitch != m_AppliedRasterSwitch)
        m_RasterDirty = true;
    if (!m_RasterDirty || !m_RasterState)
        return;
    m_RasterDirty = false;
    m_AppliedRasterSwitch = m_RasterSwitch;
    Metal::RenderCommandEncoder* encoder = m_Encoder.Get();
    const int32_t cull = m_ForcedCullMode != -1 ? m_ForcedCullMode : m_RasterState->cullMode;
    Metal::SetCullMode(encoder, Metal::CullMode(cull >= 0 && cull <= 2 ? cull : 0));
    // Each of the three flags reverses the winding, so two of them cancel out. With none set, the
    // inner comparison is true and the outer one false, giving Clockwise; with only
    // m_ProjectionFlipped set, both are true, giving CounterClockwise. With culling off the
    // winding stays Clockwise.
    const bool ccw =
        cull != 0 && (((m_InvertProjectionMatrix != 0) == m_UserBackface) == (m_ProjectionFlipped != 0));
    Metal::SetFrontFacingWinding(encoder, ccw ? Metal::Winding::CounterClockwise : Metal::Winding::Clockwise);
    Metal::SetDepthBias(encoder, float(m_RasterState->depthBias) + m_GlobalDepthBias,
                        m_RasterState->slopeScaledDepthBias + m_GlobalSlopeDepthBias, 0.0f);
    // the switch (the GI meta pass's second draw, the debug view's charts) draws triangle edges
    const bool lines = m_Wireframe || m_RasterSwitch != 0;
    Metal::SetTriangleFillMode(encoder, lines ? Metal::TriangleFillMode::Lines : Metal::TriangleFillMode::Fill);
}

// ---------------------------------------------------------------------------------------------
// Programs and constants

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                          const GpuProgramParameters* const params[kShaderTypeCount],
                                          const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    // The steps follow the ring's order: open a block, reserve space for the stages, align it, and
    // only then write constants. Calls to SetMaterialProperties and DrawBuffers that rely on these
    // programs must come afterwards.
    EnsureCommandBuffer();
    EnsureRenderPass();
    m_Ring.BeginBlock();
    m_UsingFixedFunction = false;
    // Index 0 is skipped in all the stage loops of this file. A null programs or params array
    // clears the remaining stages.
    for (int type = 1; type < kShaderTypeCount; ++type)
    {
        m_CurrentPrograms[type] = programs ? static_cast<GpuProgramMetal*>(programs[type]) : nullptr;
        m_CurrentParams[type] = params ? params[type] : nullptr;
        // Space is reserved for the first constant buffer only, which is why SetMaterialProperties
        // ignores parameters found in any other buffer.
        if (m_CurrentPrograms[type] && m_CurrentParams[type] && !m_CurrentParams[type]->GetConstantBuffers().empty())
            m_Ring.ReserveStage(type, m_CurrentParams[type]->GetConstantBuffers()[0].size);
        // Passing null when a stage has no parameters removes the previous program's offsets;
        // otherwise BeforeDrawCall could write matrices at places that mean something else now.
        SetBuiltinObjectMatrixBindings(ShaderType(type),
                                       m_CurrentParams[type] ? m_CurrentParams[type]->GetObjectMatrixBindings()
                                                             : nullptr);
    }
    m_Ring.AlignBlock();
    // A second loop is needed because constants may be written only once all stages are reserved
    // and the block is aligned.
    for (int type = 1; type < kShaderTypeCount; ++type)
        if (m_CurrentPrograms[type] && m_CurrentParams[type])
            m_CurrentPrograms[type]->ApplyGpuProgram(*m_CurrentParams[type],
                                                     paramsBuffer ? paramsBuffer[type] : nullptr);
}

namespace
{
// Stores floats in the component type the shader expects, 4 bytes apart for types 0 and the
// default, 2 bytes apart for 3 and 4. Three components of type 3 fill 6 bytes. Integer types
// truncate toward zero, so 2.9 becomes 2, and the value must fit the target type. The copies
// through memcpy put no alignment demand on address.
void WriteComponents(uint8_t* address, int32_t type, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        switch (type)
        {
        case 0: std::memcpy(address + 4 * i, &values[i], 4); break;
        case 3:
        {
            const uint16_t half = FloatToHalf(values[i]);
            std::memcpy(address + 2 * i, &half, 2);
            break;
        }
        case 4:
        {
            const int16_t value = int16_t(values[i]);
            std::memcpy(address + 2 * i, &value, 2);
            break;
        }
        default:
        {
            const int32_t value = int32_t(values[i]);
            std::memcpy(address + 4 * i, &value, 4);
            break;
        }
        }
    }
}
} // namespace

// Overwrites single constants in the block opened by SetShadersThreadable, so it has to run after
// that call and before the draw, where BeforeDrawCall advances the ring.
void GfxDeviceMetal::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    const int32_t count = EngineGetMaterialPropertyCount(block);
    for (int32_t i = 0; i < count; ++i)
    {
        MaterialBlockProperty property;
        if (!EngineGetMaterialProperty(block, i, &property))
            continue;
        for (int type = 1; type < kShaderTypeCount; ++type)
        {
            const GpuProgramParameters* params = m_CurrentParams[type];
            if (!m_CurrentPrograms[type] || !params)
                continue;
            if (property.isTexture)
            {
                // A stage that does not declare the texture is passed over; the other stages are
                // still tried.
                const GpuProgramTextureParam* texture = params->FindTextureParam(property.nameID, -1);
                if (texture)
                    SetTexture(ShaderType(type), texture->index, texture->samplerIndex, property.texture,
                               TextureDimension(texture->dimension), std::numeric_limits<float>::infinity());
                continue;
            }
            int32_t constantBuffer = -1;
            const GpuProgramValueParam* param = params->FindParam(property.nameID, &constantBuffer);
            uint8_t* base = m_Ring.StageAddress(type);
            // The property is skipped for this stage if the program does not use it, if it lies
            // outside the first constant buffer, or if there is no reserved space or no value to
            // copy.
            if (!param || constantBuffer != 0 || !base || !property.value)
                continue;
            uint8_t* address = base + param->index;
            if (property.rows == 4 || param->isMatrix)
            {
                // Matrices are written as 16 values: 64 bytes for type 0, and 32 bytes of halves
                // for any other type.
                WriteComponents(address, param->type == 0 ? 0 : 3, property.value, 16);
                continue;
            }
            // The vector starts as (x, 0, 0, 0), and a property with one row then replaces all
            // four components. The count written follows the shader's columns, at most 4, so a
            // narrower parameter does not spill into its neighbour.
            float vector[4] = {property.value[0], 0, 0, 0};
            if (property.rows == 1)
                std::memcpy(vector, property.value, sizeof(vector));
            WriteComponents(address, param->type, vector, std::min<int>(param->columns, 4));
        }
    }
}

// Completes the constants that depend on the transforms, binds each stage's block and moves the
// ring on. It runs once for each DrawBuffers call that gets this far, so all ranges of one call
// share the same matrices.
void GfxDeviceMetal::BeforeDrawCall()
{
    // The world-view product is computed only after one of the two low dirty bits was raised, and
    // those bits alone are cleared.
    if (m_TransformDirty & 3)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrix(kShaderMatView), &m_WorldMatrix, &m_WorldViewMatrix);
        m_TransformDirty &= ~3u;
    }
    EnsureRenderPass();
    for (int type = 1; type < kShaderTypeCount; ++type)
    {
        if (!m_CurrentPrograms[type])
            continue;
        uint8_t* base = m_Ring.StageAddress(type);
        const BuiltinObjectMatrixSlot* slots = GetBuiltinObjectMatrixBindings(ShaderType(type));
        if (base && slots)
        {
            // A negative index means the program does not use that matrix. Otherwise the index is
            // a byte offset into the stage's block.
            auto write = [&](int slot, const Matrix4x4f& matrix) {
                if (slots[slot].index >= 0)
                    std::memcpy(base + slots[slot].index, matrix.GetPtr(), 16 * sizeof(float));
            };
            Matrix4x4f mvp;
            MultiplyMatrices4x4(&m_DeviceProjectionMatrix, &m_WorldViewMatrix, &mvp);
            write(kObjectMatrixMVP, mvp);
            write(kObjectMatrixModelView, m_WorldViewMatrix);
            write(kObjectMatrixObject2World, m_WorldMatrix);
            write(kObjectMatrixWorld2Object, AffineInverse(m_WorldMatrix));
            write(kObjectMatrixTransposeModelView, Transposed(m_WorldViewMatrix));
            // The inverse transpose keeps normals perpendicular to their surface under uneven
            // scaling: stretching x by 2 multiplies the normal's x by 0.5.
            const Matrix4x4f invTrans = Transposed(AffineInverse(m_WorldViewMatrix));
            write(kObjectMatrixInvTransModelView, invTrans);
            Matrix4x4f normal = invTrans;
            float* n = normal.GetPtr();
            // Transposing moved the inverse's translation into elements 3, 7 and 11. Clearing them
            // and 12 to 14 leaves a pure 3x3 matrix, and element 15 is set to 1 even when the
            // inverse came back as zeros.
            n[3] = n[7] = n[11] = n[12] = n[13] = n[14] = 0.0f;
            n[15] = 1.0f;
            write(kObjectMatrixNormal, normal);
        }
        m_Ring.BindStage(m_Encoder.Get(), type);
    }
    m_Ring.AdvanceBlock();
}

// ---------------------------------------------------------------------------------------------
// Draws

void GfxDeviceMetal::DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                                 const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                 const VertexChannelBindings& channels)
{
    EnsureCommandBuffer();
    // Both fixed-function fields are set before PrepareFixedFunction runs. The count must restart
    // at 0, since a leftover from an earlier draw would select the generated attribute numbering
    // for a draw that does not use it.
    m_FF.vertexColorUnbound = !BindingsReadVertexColor(channels);
    m_FFAttributeCount = 0;
    // Missing either the vertex or the fragment program is enough to use the fixed-function path.
    const bool fixedFunction =
        m_UsingFixedFunction || !m_CurrentPrograms[kShaderVertex] || !m_CurrentPrograms[kShaderFragment];
    if (fixedFunction && !PrepareFixedFunction(channels))
        return;
    if (!declaration)
        return;
    if (!m_Ring.IsBlockValid())
    {
        // the constants were rejected; drawing would read another draw's block
        return;
    }
    const VertexDeclarationMetal* metalDeclaration = static_cast<const VertexDeclarationMetal*>(declaration);
    MetalPipelineKey key;
    // Clearing the key first gives padding, unused strides and unused colour formats a fixed
    // value, so equal draws build equal keys.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    // The programs are read after the fixed-function step, so the key holds whatever that step
    // left current.
    key.vertexProgram = m_CurrentPrograms[kShaderVertex];
    key.fragmentProgram = m_CurrentPrograms[kShaderFragment];
    key.declaration = declaration;
    key.blendState = m_BlendState;
    std::memcpy(static_cast<void*>(&key.bindings), &channels, sizeof(VertexChannelBindings));
    // The stride must fit in a byte: 255 is kept, but 256 would become 0, and GetPipelineState
    // makes no layout for a stride of 0.
    for (int32_t s = 0; s < streamCount && s < 4; ++s)
        key.strides[s] = uint8_t(streams[s].buffer ? streams[s].stride : 0);
    for (int32_t i = 0; i < m_ActiveTargets.colorCount && i < 8; ++i)
    {
        RenderSurfaceMetal* surface = m_ActiveTargets.color[i];
        key.colorFormats[i] = surface && surface->texture ? uint32_t(Metal::GetPixelFormat(surface->texture.Get())) : 0;
    }
    RenderSurfaceMetal* depthSurface = m_ActiveTargets.depth;
    key.depthFormat = depthSurface ? uint32_t(Metal::GetPixelFormat(depthSurface->texture.Get())) : 0;
    key.stencilFormat = depthSurface ? uint32_t(Metal::GetPixelFormat(depthSurface->extraTexture.Get())) : 0;
    key.sampleCount = m_ActiveTargets.color[0] ? uint32_t(m_ActiveTargets.color[0]->samples) : 1u;
    key.depthWrite = m_DepthState ? m_DepthState->depthWrite : 0;
    key.hasStencil = depthSurface && depthSurface->extraTexture ? 1 : 0;
    // One bound input among 0 to 11 with a slot below 8 is enough to choose fixed-function
    // numbering.
    for (int input = 0; input < 12; ++input)
        if ((channels.inputMask & (1u << input)) && channels.slots[input] < 8)
            key.fixedFunctionInputs = 1;
    // Mirrors the fallback test in addAttribute. The two must agree, or the pipeline would read
    // buffer 5 without the default attributes being bound there.
    auto inputNeedsDefault = [&](int input) {
        if (!(channels.inputMask & (1u << input)))
            return false;
        const uint8_t channel = channels.slots[input];
        return channel >= kShaderChannelCount || metalDeclaration->layout.channels[channel].dimension == 0;
    };
    if (key.fixedFunctionInputs && m_FFAttributeCount > 0)
    {
        for (int n = 0; n < m_FFAttributeCount; ++n)
        {
            const int input = m_FFAttributeInputs[n];
            const uint8_t channel = channels.slots[input];
            // An input missing from the mask also counts here, because the generated vertex
            // program still has an attribute for it.
            if (!(channels.inputMask & (1u << input)) || channel >= kShaderChannelCount ||
                metalDeclaration->layout.channels[channel].dimension == 0)
                key.needsDefaultAttributes = 1;
        }
    }
    else
    {
        for (int input = key.fixedFunctionInputs ? 0 : 12; input < (key.fixedFunctionInputs ? 12 : 28); ++input)
            if (inputNeedsDefault(input))
                key.needsDefaultAttributes = 1;
    }

    // BeforeDrawCall runs before the null test, so the ring block is advanced even when the draw
    // is dropped.
    Metal::RenderPipelineState* pipeline = GetPipelineState(key);
    BeforeDrawCall();
    if (!pipeline)
    {
        // a pipeline that failed to build was reported once; drawing without it is invalid
        return;
    }
    // Fetched only now because BeforeDrawCall calls EnsureRenderPass, and the state below has to
    // go to the encoder of the current pass.
    Metal::RenderCommandEncoder* encoder = m_Encoder.Get();
    // A Metal encoder starts with no pipeline or buffers bound, so m_CurrentPipeline, the bound
    // vertex buffers and the dirty flags must be reset whenever a new encoder begins.
    if (pipeline != m_CurrentPipeline)
    {
        Metal::SetRenderPipelineState(encoder, pipeline);
        m_CurrentPipeline = pipeline;
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        MetalDepthStencilKey dsKey;
        std::memset(&dsKey, 0, sizeof(dsKey));
        dsKey.depthState = m_DepthState;
        dsKey.stencilState = m_StencilState;
        dsKey.flip = m_ProjectionFlipped;
        Metal::SetDepthStencilState(encoder, GetDepthStencilState(dsKey));
        // the reference last asked for: invalidation only forces it to be set again
        Metal::SetStencilReferenceValue(encoder, uint32_t(m_StencilRef));
    }
    ApplyRasterState();
    // Binds every remembered texture again, with the same number for texture and sampler. An entry
    // of 0 means nothing is bound there.
    if (m_TexturesDirty)
    {
        for (int stage = 0; stage < 6; ++stage)
            for (int index = 0; index < 32; ++index)
                if (m_BoundTextures[stage][index] != 0)
                    BindTexture(stage, index, index, m_BoundTextures[stage][index]);
        m_TexturesDirty = false;
    }
    for (int32_t s = 0; s < streamCount && s < 4; ++s)
        MarkBufferUsed(streams[s].buffer);
    if (indexBuffer)
        MarkBufferUsed(indexBuffer);
    Metal::Buffer* indexMetal = GetMetalBuffer(indexBuffer);
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // Streams are looked at again only when the base vertex differs from the previous range's,
        // since nothing else here moves their offsets.
        if (r == 0 || range.baseVertex != ranges[r - 1].baseVertex)
        {
            for (int32_t s = 0; s < streamCount && s < 4; ++s)
            {
                Metal::Buffer* buffer = GetMetalBuffer(streams[s].buffer);
                // The base vertex is applied through the buffer offset, not in the draw call: base
                // vertex 100 with a stride of 32 binds at byte 3200, and index 0 then reads vertex
                // 100.
                const int32_t offset = range.baseVertex * int32_t(streams[s].stride);
                if (buffer != m_BoundVertexBuffers[s] || offset != m_BoundVertexOffsets[s])
                {
                    m_BoundVertexBuffers[s] = buffer;
                    m_BoundVertexOffsets[s] = offset;
                    Metal::SetVertexBuffer(encoder, buffer, size_t(offset), uint32_t(s + 1));
                }
            }
        }
        if (key.needsDefaultAttributes)
            Metal::SetVertexBuffer(encoder, m_DefaultAttributeBuffer.Get(), 0, 5);
        int32_t used = 0;
        if (indexBuffer)
        {
            // Indices are 16 bits wide, so one range reaches at most 65536 vertices from its base
            // vertex. The start is a byte offset, not an index number.
            Metal::DrawIndexedPrimitives(encoder, TopologyToMetal(range.topology), uint32_t(range.indexCount),
                                         Metal::IndexType::UInt16, indexMetal, size_t(range.firstIndexByte));
            used = range.indexCount;
        }
        else
        {
            Metal::DrawPrimitives(encoder, TopologyToMetal(range.topology), uint32_t(range.firstVertex),
                                  uint32_t(range.vertexCount));
            used = range.vertexCount;
        }
        const int32_t primitives = PrimitiveCount(range.topology, used);
        // Draw calls count ranges while batches count DrawBuffers calls: three ranges add 3 draw
        // calls and 1 batch. Vertices come from the range's vertexCount even for indexed draws,
        // where the primitive count uses indexCount.
        ++m_Stats.m_DrawCalls;
        m_Stats.m_Primitives += primitives;
        m_Stats.m_PrimitivesAgain += primitives;
        m_Stats.m_Vertices += range.vertexCount;
        if (r == 0)
            ++m_Stats.m_Batches;
    }
}
