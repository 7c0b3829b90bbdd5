#pragma once
// The fourteen descriptor classes of the Metal layer and the class objects they are made from.
//
// Descriptors are plain records: the caller fills their fields and hands them to a New...
// function, which copies what it needs (a state never changes when its descriptor does). Each is
// reference counted like every object. Nested descriptors (attachments, attributes, layouts) are
// held through Refs; the element functions below make a default one on first use.

#include "Platform/Metal/Object.h"
#include "Platform/Metal/Types.h"

namespace QuartzCore
{
class FrameworkBundle;
}

namespace Metal
{
class Descriptor : public Object
{
public:
    // A deep copy with one reference for the caller.
    virtual Descriptor* Copy() const = 0;
};

class StencilDescriptor final : public Descriptor
{
public:
    CompareFunction stencilCompareFunction = CompareFunction::Always;
    StencilOperation stencilFailureOperation = StencilOperation::Keep;
    StencilOperation depthFailureOperation = StencilOperation::Keep;
    StencilOperation depthStencilPassOperation = StencilOperation::Keep;
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;

    Descriptor* Copy() const override;
};

class DepthStencilDescriptor final : public Descriptor
{
public:
    CompareFunction depthCompareFunction = CompareFunction::Always;
    bool depthWriteEnabled = false;
    Ref<StencilDescriptor> frontFaceStencil; // null: stencil testing off for the face
    Ref<StencilDescriptor> backFaceStencil;
    std::string label;

    Descriptor* Copy() const override;
};

class RenderPipelineColorAttachmentDescriptor final : public Descriptor
{
public:
    PixelFormat pixelFormat = PixelFormat::Invalid;
    bool blendingEnabled = false;
    BlendFactor sourceRGBBlendFactor = BlendFactor::One;
    BlendFactor destinationRGBBlendFactor = BlendFactor::Zero;
    BlendOperation rgbBlendOperation = BlendOperation::Add;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::One;
    BlendFactor destinationAlphaBlendFactor = BlendFactor::Zero;
    BlendOperation alphaBlendOperation = BlendOperation::Add;
    uint32_t writeMask = kColorWriteMaskAll;

    Descriptor* Copy() const override;
};

class VertexAttributeDescriptor final : public Descriptor
{
public:
    VertexFormat format = VertexFormat::Invalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;

    Descriptor* Copy() const override;
};

class VertexBufferLayoutDescriptor final : public Descriptor
{
public:
    uint32_t stride = 0;
    VertexStepFunction stepFunction = VertexStepFunction::PerVertex;
    uint32_t stepRate = 1;

    Descriptor* Copy() const override;
};

class VertexDescriptor final : public Descriptor
{
public:
    // Indexed by attribute number and by buffer index; null entries read as defaults.
    Ref<VertexAttributeDescriptor> attributes[kMaxVertexAttributes];
    Ref<VertexBufferLayoutDescriptor> layouts[kMaxBufferBindings];

    Descriptor* Copy() const override;
};

class RenderPipelineDescriptor final : public Descriptor
{
public:
    Ref<Function> vertexFunction;
    Ref<Function> fragmentFunction;
    Ref<VertexDescriptor> vertexDescriptor;
    Ref<RenderPipelineColorAttachmentDescriptor> colorAttachments[kMaxColorAttachments];
    PixelFormat depthAttachmentPixelFormat = PixelFormat::Invalid;
    PixelFormat stencilAttachmentPixelFormat = PixelFormat::Invalid;
    uint32_t sampleCount = 1;
    std::string label;

    Descriptor* Copy() const override;
};

class RenderPassAttachmentDescriptor : public Descriptor
{
public:
    Ref<Texture> texture;
    uint32_t level = 0;
    uint32_t slice = 0;
    uint32_t depthPlane = 0;
    LoadAction loadAction = LoadAction::DontCare;
    StoreAction storeAction = StoreAction::DontCare;
    // Where MultisampleResolve writes.
    Ref<Texture> resolveTexture;
    uint32_t resolveLevel = 0;
    uint32_t resolveSlice = 0;

    Descriptor* Copy() const override;
};

class RenderPassColorAttachmentDescriptor final : public RenderPassAttachmentDescriptor
{
public:
    RenderPassColorAttachmentDescriptor() { storeAction = StoreAction::Store; }
    ClearColor clearColor;

    Descriptor* Copy() const override;
};

class RenderPassDepthAttachmentDescriptor final : public RenderPassAttachmentDescriptor
{
public:
    RenderPassDepthAttachmentDescriptor() { loadAction = LoadAction::Clear; }
    double clearDepth = 1.0;

    Descriptor* Copy() const override;
};

class RenderPassStencilAttachmentDescriptor final : public RenderPassAttachmentDescriptor
{
public:
    RenderPassStencilAttachmentDescriptor() { loadAction = LoadAction::Clear; }
    uint32_t clearStencil = 0;

    Descriptor* Copy() const override;
};

class RenderPassDescriptor final : public Descriptor
{
public:
    Ref<RenderPassColorAttachmentDescriptor> colorAttachments[kMaxColorAttachments];
    Ref<RenderPassDepthAttachmentDescriptor> depthAttachment;
    Ref<RenderPassStencilAttachmentDescriptor> stencilAttachment;

    Descriptor* Copy() const override;
};

class SamplerDescriptor final : public Descriptor
{
public:
    SamplerMinMagFilter minFilter = SamplerMinMagFilter::Nearest;
    SamplerMinMagFilter magFilter = SamplerMinMagFilter::Nearest;
    SamplerMipFilter mipFilter = SamplerMipFilter::NotMipmapped;
    uint32_t maxAnisotropy = 1;
    SamplerAddressMode sAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode tAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode rAddressMode = SamplerAddressMode::ClampToEdge;
    std::string label;

    Descriptor* Copy() const override;
};

class TextureDescriptor final : public Descriptor
{
public:
    TextureType textureType = TextureType::Type2D;
    PixelFormat pixelFormat = PixelFormat::RGBA8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t sampleCount = 1;
    uint32_t arrayLength = 1;

    Descriptor* Copy() const override;
};

// Nested elements, made with defaults when the entry is empty; null for a null descriptor or an
// index out of range.
RenderPipelineColorAttachmentDescriptor* ColorAttachment(RenderPipelineDescriptor* descriptor, uint32_t index);
RenderPassColorAttachmentDescriptor* ColorAttachment(RenderPassDescriptor* descriptor, uint32_t index);
RenderPassDepthAttachmentDescriptor* DepthAttachment(RenderPassDescriptor* descriptor);
RenderPassStencilAttachmentDescriptor* StencilAttachment(RenderPassDescriptor* descriptor);
VertexAttributeDescriptor* Attribute(VertexDescriptor* descriptor, uint32_t index);
VertexBufferLayoutDescriptor* Layout(VertexDescriptor* descriptor, uint32_t index);

// A class of the framework, found by name.
class Class;

// The class of that name in the framework's bundle: one of the fourteen descriptor classes
// ("MTLTextureDescriptor" and so on). Null unless the bundle is the loaded Metal framework of the
// system frameworks (RegisterWithSystemFrameworksForTesting, Device.h) and the name is known.
const Class* ClassNamed(const QuartzCore::FrameworkBundle* bundle, const char* name);
const char* GetClassName(const Class* cls);
// A new default instance of the class (alloc and init), owned by the caller; null for null.
Descriptor* NewObject(const Class* cls);

// NewObject typed: null when the class is null or makes another kind of descriptor.
template <class T>
T* NewDescriptor(const Class* cls)
{
    Descriptor* object = NewObject(cls);
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr)
        Release(object);
    return typed;
}
} // namespace Metal
