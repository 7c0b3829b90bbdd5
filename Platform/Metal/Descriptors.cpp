/*
 * Implements the copying, on-demand creation and by-name construction of the descriptor objects
 * declared in Descriptors.h. Each Copy allocates a new object, assigns its fields, and then
 * replaces the nested descriptors it has just picked up with copies of their own, so later edits
 * to either tree do not show in the other. The accessors fill empty nested slots on first use,
 * which means asking for a slot changes the descriptor. The class functions work in sequence:
 * ClassNamed finds a table entry while the framework's conditions hold, and NewObject turns that
 * entry into a default-constructed descriptor.
 */
#include "Platform/Metal/Descriptors.h"

#include "Platform/Metal/Device.h"
#include "Platform/QuartzCore/SystemFrameworks.h"

#include <cstring>

namespace Metal
{
namespace
{
// Deep copies of nested descriptors, so a copy shares no record with its original.
template <class T>
void CopyNested(Ref<T>& ref)
{
    // An empty slot stays empty, so copying does not add default records the original never had.
    // The cast is sound because each Copy here allocates exactly its own type.
    if (ref)
        ref = Ref<T>::Adopt(static_cast<T*>(ref->Copy()));
}
} // namespace

// Object is not copyable: each copy is a fresh object whose fields are assigned.
Descriptor* StencilDescriptor::Copy() const
{
    // Fields are listed by hand here and in the other Copy methods. A field added to a descriptor
    // but not assigned in its Copy keeps its default value in the copy, with no compile error.
    StencilDescriptor* copy = new StencilDescriptor;
    copy->stencilCompareFunction = stencilCompareFunction;
    copy->stencilFailureOperation = stencilFailureOperation;
    copy->depthFailureOperation = depthFailureOperation;
    copy->depthStencilPassOperation = depthStencilPassOperation;
    copy->readMask = readMask;
    copy->writeMask = writeMask;
    return copy;
}

Descriptor* DepthStencilDescriptor::Copy() const
{
    DepthStencilDescriptor* copy = new DepthStencilDescriptor;
    copy->depthCompareFunction = depthCompareFunction;
    copy->depthWriteEnabled = depthWriteEnabled;
    copy->frontFaceStencil = frontFaceStencil;
    copy->backFaceStencil = backFaceStencil;
    // The assignments above leave both refs on the original's objects, and these calls swap in
    // separate copies. If front and back were one shared descriptor, the copy ends up with two
    // independent ones.
    CopyNested(copy->frontFaceStencil);
    CopyNested(copy->backFaceStencil);
    copy->label = label;
    return copy;
}

Descriptor* RenderPipelineColorAttachmentDescriptor::Copy() const
{
    RenderPipelineColorAttachmentDescriptor* copy = new RenderPipelineColorAttachmentDescriptor;
    copy->pixelFormat = pixelFormat;
    copy->blendingEnabled = blendingEnabled;
    copy->sourceRGBBlendFactor = sourceRGBBlendFactor;
    copy->destinationRGBBlendFactor = destinationRGBBlendFactor;
    copy->rgbBlendOperation = rgbBlendOperation;
    copy->sourceAlphaBlendFactor = sourceAlphaBlendFactor;
    copy->destinationAlphaBlendFactor = destinationAlphaBlendFactor;
    copy->alphaBlendOperation = alphaBlendOperation;
    copy->writeMask = writeMask;
    return copy;
}

Descriptor* VertexAttributeDescriptor::Copy() const
{
    VertexAttributeDescriptor* copy = new VertexAttributeDescriptor;
    copy->format = format;
    copy->offset = offset;
    copy->bufferIndex = bufferIndex;
    return copy;
}

Descriptor* VertexBufferLayoutDescriptor::Copy() const
{
    VertexBufferLayoutDescriptor* copy = new VertexBufferLayoutDescriptor;
    copy->stride = stride;
    copy->stepFunction = stepFunction;
    copy->stepRate = stepRate;
    return copy;
}

Descriptor* VertexDescriptor::Copy() const
{
    VertexDescriptor* copy = new VertexDescriptor;
    // Slot positions are preserved, empty ones included. An attribute names its buffer by number,
    // not by pointer, so an attribute with bufferIndex 2 finds slot 2 of the copy's own layouts
    // without any fixing up.
    for (uint32_t i = 0; i < kMaxVertexAttributes; ++i)
    {
        copy->attributes[i] = attributes[i];
        CopyNested(copy->attributes[i]);
    }
    for (uint32_t i = 0; i < kMaxBufferBindings; ++i)
    {
        copy->layouts[i] = layouts[i];
        CopyNested(copy->layouts[i]);
    }
    return copy;
}

Descriptor* RenderPipelineDescriptor::Copy() const
{
    RenderPipelineDescriptor* copy = new RenderPipelineDescriptor;
    // Functions are shared with the original, not duplicated; only descriptors are copied deeply.
    copy->vertexFunction = vertexFunction;
    copy->fragmentFunction = fragmentFunction;
    copy->vertexDescriptor = vertexDescriptor;
    // Reaches two levels down: VertexDescriptor::Copy in turn copies its attributes and layouts.
    CopyNested(copy->vertexDescriptor);
    for (uint32_t i = 0; i < kMaxColorAttachments; ++i)
    {
        copy->colorAttachments[i] = colorAttachments[i];
        CopyNested(copy->colorAttachments[i]);
    }
    copy->depthAttachmentPixelFormat = depthAttachmentPixelFormat;
    copy->stencilAttachmentPixelFormat = stencilAttachmentPixelFormat;
    copy->sampleCount = sampleCount;
    copy->label = label;
    return copy;
}

namespace
{
// Copies the fields common to the four attachment types. It sees both sides as the base type, so
// the clear value of a color, depth or stencil attachment is not carried over here and each
// derived Copy must assign it afterwards. The textures themselves are not duplicated: original and
// copy refer to the same ones.
void CopyAttachment(const RenderPassAttachmentDescriptor& from, RenderPassAttachmentDescriptor& to)
{
    to.texture = from.texture;
    to.level = from.level;
    to.slice = from.slice;
    to.depthPlane = from.depthPlane;
    to.loadAction = from.loadAction;
    to.storeAction = from.storeAction;
    to.resolveTexture = from.resolveTexture;
    to.resolveLevel = from.resolveLevel;
    to.resolveSlice = from.resolveSlice;
}
} // namespace

Descriptor* RenderPassAttachmentDescriptor::Copy() const
{
    RenderPassAttachmentDescriptor* copy = new RenderPassAttachmentDescriptor;
    CopyAttachment(*this, *copy);
    return copy;
}

Descriptor* RenderPassColorAttachmentDescriptor::Copy() const
{
    RenderPassColorAttachmentDescriptor* copy = new RenderPassColorAttachmentDescriptor;
    CopyAttachment(*this, *copy);
    copy->clearColor = clearColor;
    return copy;
}

Descriptor* RenderPassDepthAttachmentDescriptor::Copy() const
{
    RenderPassDepthAttachmentDescriptor* copy = new RenderPassDepthAttachmentDescriptor;
    CopyAttachment(*this, *copy);
    copy->clearDepth = clearDepth;
    return copy;
}

Descriptor* RenderPassStencilAttachmentDescriptor::Copy() const
{
    RenderPassStencilAttachmentDescriptor* copy = new RenderPassStencilAttachmentDescriptor;
    CopyAttachment(*this, *copy);
    copy->clearStencil = clearStencil;
    return copy;
}

Descriptor* RenderPassDescriptor::Copy() const
{
    RenderPassDescriptor* copy = new RenderPassDescriptor;
    // Without the nested copies, changing a load action or clear value on the original after
    // copying would also change the copied pass.
    for (uint32_t i = 0; i < kMaxColorAttachments; ++i)
    {
        copy->colorAttachments[i] = colorAttachments[i];
        CopyNested(copy->colorAttachments[i]);
    }
    copy->depthAttachment = depthAttachment;
    CopyNested(copy->depthAttachment);
    copy->stencilAttachment = stencilAttachment;
    CopyNested(copy->stencilAttachment);
    return copy;
}

Descriptor* SamplerDescriptor::Copy() const
{
    SamplerDescriptor* copy = new SamplerDescriptor;
    copy->minFilter = minFilter;
    copy->magFilter = magFilter;
    copy->mipFilter = mipFilter;
    copy->maxAnisotropy = maxAnisotropy;
    copy->sAddressMode = sAddressMode;
    copy->tAddressMode = tAddressMode;
    copy->rAddressMode = rAddressMode;
    copy->label = label;
    return copy;
}

Descriptor* TextureDescriptor::Copy() const
{
    TextureDescriptor* copy = new TextureDescriptor;
    copy->textureType = textureType;
    copy->pixelFormat = pixelFormat;
    copy->width = width;
    copy->height = height;
    copy->depth = depth;
    copy->mipmapLevelCount = mipmapLevelCount;
    copy->sampleCount = sampleCount;
    copy->arrayLength = arrayLength;
    return copy;
}

namespace
{
// Returns the descriptor in a slot, creating a default one if the slot is empty. The slot keeps
// the object, so the caller gets a borrowed pointer that must not outlive the owning descriptor or
// a replacement of that slot. Repeated calls return the same object.
template <class T>
T* Element(Ref<T>& ref)
{
    if (!ref)
        ref = Ref<T>::Adopt(new T);
    return ref.Get();
}
} // namespace

RenderPipelineColorAttachmentDescriptor* ColorAttachment(RenderPipelineDescriptor* descriptor, uint32_t index)
{
    // The bounds test runs before the slot is touched. An index equal to kMaxColorAttachments
    // already answers null, and a negative value passed by mistake wraps to a large unsigned one
    // and is refused as well. Asking for index 3 creates slot 3 alone; slots 0 to 2 stay as they
    // were.
    return descriptor != nullptr && index < kMaxColorAttachments ? Element(descriptor->colorAttachments[index])
                                                                 : nullptr;
}

RenderPassColorAttachmentDescriptor* ColorAttachment(RenderPassDescriptor* descriptor, uint32_t index)
{
    return descriptor != nullptr && index < kMaxColorAttachments ? Element(descriptor->colorAttachments[index])
                                                                 : nullptr;
}

RenderPassDepthAttachmentDescriptor* DepthAttachment(RenderPassDescriptor* descriptor)
{
    return descriptor != nullptr ? Element(descriptor->depthAttachment) : nullptr;
}

RenderPassStencilAttachmentDescriptor* StencilAttachment(RenderPassDescriptor* descriptor)
{
    return descriptor != nullptr ? Element(descriptor->stencilAttachment) : nullptr;
}

VertexAttributeDescriptor* Attribute(VertexDescriptor* descriptor, uint32_t index)
{
    return descriptor != nullptr && index < kMaxVertexAttributes ? Element(descriptor->attributes[index]) : nullptr;
}

VertexBufferLayoutDescriptor* Layout(VertexDescriptor* descriptor, uint32_t index)
{
    return descriptor != nullptr && index < kMaxBufferBindings ? Element(descriptor->layouts[index]) : nullptr;
}

// A name paired with a factory, used as a handle for creating descriptors by name. The entries
// live in a constant table, so pointers to them stay valid for the program's life and are not
// freed.
class Class
{
public:
    const char* name;
    Descriptor* (*make)();
};

namespace
{
// Gives every descriptor type one function signature for the table. The conversion to the base
// pointer happens inside, where the concrete type is known.
template <class T>
Descriptor* Make()
{
    return new T;
}

// Each type with a Copy above has a row; a new descriptor type needs one too before it can be
// created by name.
const Class kClasses[] = {
    {"MTLDepthStencilDescriptor", &Make<DepthStencilDescriptor>},
    {"MTLStencilDescriptor", &Make<StencilDescriptor>},
    {"MTLRenderPipelineDescriptor", &Make<RenderPipelineDescriptor>},
    {"MTLRenderPipelineColorAttachmentDescriptor", &Make<RenderPipelineColorAttachmentDescriptor>},
    {"MTLRenderPassDescriptor", &Make<RenderPassDescriptor>},
    {"MTLRenderPassAttachmentDescriptor", &Make<RenderPassAttachmentDescriptor>},
    {"MTLRenderPassColorAttachmentDescriptor", &Make<RenderPassColorAttachmentDescriptor>},
    {"MTLRenderPassDepthAttachmentDescriptor", &Make<RenderPassDepthAttachmentDescriptor>},
    {"MTLRenderPassStencilAttachmentDescriptor", &Make<RenderPassStencilAttachmentDescriptor>},
    {"MTLSamplerDescriptor", &Make<SamplerDescriptor>},
    {"MTLVertexDescriptor", &Make<VertexDescriptor>},
    {"MTLVertexAttributeDescriptor", &Make<VertexAttributeDescriptor>},
    {"MTLVertexBufferLayoutDescriptor", &Make<VertexBufferLayoutDescriptor>},
    {"MTLTextureDescriptor", &Make<TextureDescriptor>},
};
} // namespace

// Answers null unless the bundle is loaded, its path is the Metal framework's, and the device
// symbol resolves to this layer's function. These conditions are tested on every call, so a name
// found once may later give null; an entry already obtained still works with NewObject.
const Class* ClassNamed(const QuartzCore::FrameworkBundle* bundle, const char* name)
{
    // Order matters: the null tests come first because strcmp and the bundle calls receive these
    // pointers.
    if (bundle == nullptr || name == nullptr || !QuartzCore::IsFrameworkBundleLoaded(bundle) ||
        std::strcmp(QuartzCore::GetFrameworkBundlePath(bundle), kFrameworkPath) != 0)
        return nullptr;
    // The framework answers only while the layer is registered as the system's Metal.
    if (QuartzCore::LookUpProgramSymbol(kCreateDeviceSymbolName) !=
        reinterpret_cast<void*>(&CreateSystemDefaultDevice))
        return nullptr;
    // Names must match exactly, including case: "MTLSamplerDescriptor" is found,
    // "SamplerDescriptor" is not.
    for (const Class& cls : kClasses)
        if (std::strcmp(cls.name, name) == 0)
            return &cls;
    return nullptr;
}

const char* GetClassName(const Class* cls)
{
    return cls != nullptr ? cls->name : nullptr;
}

// Makes a new object on each call and hands it to the caller to own. Null gives null, so the
// result of ClassNamed can be passed straight in.
Descriptor* NewObject(const Class* cls)
{
    return cls != nullptr ? cls->make() : nullptr;
}
} // namespace Metal
