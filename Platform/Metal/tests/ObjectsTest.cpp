// Objects of the layer: calls on null objects, reference counts, the classes found through the
// framework bundle, and descriptor copies.

#include "Platform/Metal/tests/MetalFixture.h"

#include "Platform/QuartzCore/SystemFrameworks.h"

namespace
{
using MetalTest::MetalFixture;

// Uses no fixture, so no device is made and the list is cleared by hand. Besides not crashing,
// each getter must give its neutral answer: null, zero, Invalid, None or NotEnqueued.
TEST(MetalNullObjectTest, EveryCallOnANullObjectDoesNothingAndAnswersZero)
{
    Metal::ClearValidationErrors();
    Metal::Retain(nullptr);
    Metal::Release(nullptr);
    EXPECT_EQ(Metal::GetRetainCount(nullptr), 0);
    Metal::SetLabel(nullptr, "x");
    EXPECT_EQ(Metal::GetLabel(nullptr), nullptr);

    // The cast picks the overload: GetName takes a device or a function, and a bare nullptr would
    // be ambiguous.
    EXPECT_EQ(Metal::GetName(static_cast<const Metal::Device*>(nullptr)), nullptr);
    EXPECT_EQ(Metal::NewCommandQueue(nullptr), nullptr);
    EXPECT_EQ(Metal::NewBuffer(nullptr, 16, 0), nullptr);
    EXPECT_EQ(Metal::NewBufferWithBytes(nullptr, "abc", 3, 0), nullptr);
    // The descriptors passed here and below are real objects, which leaves the null device as the
    // reason for the null result.
    Metal::TextureDescriptor texture;
    EXPECT_EQ(Metal::NewTexture(nullptr, &texture), nullptr);
    Metal::SamplerDescriptor sampler;
    EXPECT_EQ(Metal::NewSamplerState(nullptr, &sampler), nullptr);
    Metal::DepthStencilDescriptor depth;
    EXPECT_EQ(Metal::NewDepthStencilState(nullptr, &depth), nullptr);
    // A bogus non-null value, never dereferenced, so that the check after the call proves the out
    // parameter was written and not just left alone.
    Metal::Error* error = reinterpret_cast<Metal::Error*>(1);
    Metal::RenderPipelineDescriptor pipeline;
    EXPECT_EQ(Metal::NewRenderPipelineState(nullptr, &pipeline, &error), nullptr);
    EXPECT_EQ(error, nullptr);
    // This text would be accepted with a device, so the null result comes from the missing device
    // and not from the source.
    EXPECT_EQ(Metal::NewLibraryWithSource(nullptr, "#include <metal_stdlib>\n", nullptr), nullptr);

    EXPECT_EQ(Metal::GetContents(nullptr), nullptr);
    EXPECT_EQ(Metal::GetLength(nullptr), 0u);
    EXPECT_EQ(Metal::GetPixelFormat(nullptr), Metal::PixelFormat::Invalid);
    EXPECT_EQ(Metal::GetWidth(nullptr), 0u);
    EXPECT_EQ(Metal::GetHeight(nullptr), 0u);
    EXPECT_EQ(Metal::GetDepth(nullptr), 0u);
    EXPECT_EQ(Metal::GetMipmapLevelCount(nullptr), 0u);
    EXPECT_EQ(Metal::GetSampleCount(nullptr), 0u);
    EXPECT_EQ(Metal::GetArrayLength(nullptr), 0u);
    unsigned char bytes[4] = {1, 2, 3, 4};
    Metal::ReplaceRegion(nullptr, Metal::MakeRegion(0, 0, 1, 1), 0, bytes, 4);
    Metal::GetBytes(nullptr, bytes, 4, Metal::MakeRegion(0, 0, 1, 1), 0);
    // The bytes were 1, 2, 3, 4 before the read; a null texture must leave the destination as it
    // was, not clear it.
    EXPECT_EQ(bytes[0], 1);
    // As with GetName, the casts choose between overloads, here one for each kind of state object.
    EXPECT_EQ(Metal::GetDescriptor(static_cast<const Metal::SamplerState*>(nullptr)), nullptr);
    EXPECT_EQ(Metal::GetDescriptor(static_cast<const Metal::DepthStencilState*>(nullptr)), nullptr);
    EXPECT_EQ(Metal::GetDescriptor(static_cast<const Metal::RenderPipelineState*>(nullptr)), nullptr);
    EXPECT_EQ(Metal::NewFunction(nullptr, "main"), nullptr);
    EXPECT_EQ(Metal::GetFunctionCount(nullptr), 0);
    EXPECT_EQ(Metal::GetFunctionName(nullptr, 0), nullptr);
    EXPECT_EQ(Metal::GetSource(nullptr), nullptr);
    EXPECT_EQ(Metal::GetFunctionType(nullptr), Metal::FunctionType::None);
    EXPECT_EQ(Metal::GetName(static_cast<const Metal::Function*>(nullptr)), nullptr);
    EXPECT_EQ(Metal::GetFunctionInfo(nullptr), nullptr);
    EXPECT_EQ(Metal::GetLocalizedDescription(nullptr), nullptr);
    EXPECT_EQ(Metal::GetLocalizedFailureReason(nullptr), nullptr);

    EXPECT_EQ(Metal::NewCommandBuffer(nullptr), nullptr);
    Metal::RenderPassDescriptor pass;
    EXPECT_EQ(Metal::NewRenderCommandEncoder(nullptr, &pass), nullptr);
    EXPECT_EQ(Metal::NewBlitCommandEncoder(nullptr), nullptr);
    // Stays false if the handler is dropped. Running it at once for a null buffer would be caught
    // at the end of the test.
    bool ran = false;
    Metal::AddCompletedHandler(nullptr, [&](Metal::CommandBuffer*) { ran = true; });
    Metal::PresentDrawable(nullptr, nullptr);
    Metal::Commit(nullptr);
    // Must return at once: there is no buffer that could ever complete, so a real wait would hang
    // here.
    Metal::WaitUntilCompleted(nullptr);
    EXPECT_EQ(Metal::GetStatus(nullptr), Metal::CommandBufferStatus::NotEnqueued);
    EXPECT_EQ(Metal::GetRecord(nullptr), nullptr);
    EXPECT_EQ(Metal::CountCommands(nullptr, Metal::CommandKind::DrawPrimitives), 0);

    Metal::EndEncoding(nullptr);
    Metal::SetRenderPipelineState(nullptr, nullptr);
    Metal::SetDepthStencilState(nullptr, nullptr);
    Metal::SetStencilReferenceValue(nullptr, 1);
    Metal::SetCullMode(nullptr, Metal::CullMode::Back);
    Metal::SetFrontFacingWinding(nullptr, Metal::Winding::CounterClockwise);
    Metal::SetDepthBias(nullptr, 1, 1, 0);
    Metal::SetTriangleFillMode(nullptr, Metal::TriangleFillMode::Lines);
    Metal::SetViewport(nullptr, Metal::Viewport{});
    Metal::SetScissorRect(nullptr, Metal::ScissorRect{});
    // The null encoder has to be noticed before the index or the null resource is looked at, since
    // the test ends by checking that nothing was listed.
    Metal::SetVertexBuffer(nullptr, nullptr, 0, 99);
    Metal::SetFragmentBuffer(nullptr, nullptr, 0, 99);
    Metal::SetVertexTexture(nullptr, nullptr, 99);
    Metal::SetFragmentTexture(nullptr, nullptr, 99);
    Metal::SetVertexSamplerState(nullptr, nullptr, 99);
    Metal::SetFragmentSamplerState(nullptr, nullptr, 99);
    Metal::DrawPrimitives(nullptr, Metal::PrimitiveType::Triangle, 0, 3);
    Metal::DrawIndexedPrimitives(nullptr, Metal::PrimitiveType::Triangle, 3, Metal::IndexType::UInt16, nullptr, 0);
    Metal::CopyFromTexture(nullptr, nullptr, 0, 0, {}, {}, nullptr, 0, 0, {});
    Metal::GenerateMipmaps(nullptr, nullptr);
    EXPECT_EQ(Metal::GetTexture(nullptr), nullptr);
    EXPECT_FALSE(Metal::IsPresented(nullptr));

    // The cast is needed because ColorAttachment also takes a pipeline descriptor.
    EXPECT_EQ(Metal::ColorAttachment(static_cast<Metal::RenderPassDescriptor*>(nullptr), 0), nullptr);
    // The pass is real here and the index is the first one past the end, as valid slots run from 0
    // to kMaxColorAttachments - 1. The answer is null, not a pointer beyond the slots.
    EXPECT_EQ(Metal::ColorAttachment(&pass, Metal::kMaxColorAttachments), nullptr);
    EXPECT_EQ(Metal::Attribute(nullptr, 0), nullptr);
    EXPECT_EQ(Metal::Layout(nullptr, 0), nullptr);
    EXPECT_EQ(Metal::NewObject(nullptr), nullptr);
    EXPECT_EQ(Metal::NewDescriptor<Metal::TextureDescriptor>(nullptr), nullptr);
    EXPECT_EQ(Metal::GetClassName(nullptr), nullptr);

    // Checked last, so that the commit and the wait above had their chance to run the handler.
    EXPECT_FALSE(ran);
    // Null objects are not misuse: the validation list stays empty.
    EXPECT_EQ(Metal::GetValidationErrorCount(), 0u);
}

// Follows one buffer through the references taken by the caller, the encoder and the command
// buffer's record, then does the same in small with Ref.
TEST_F(MetalFixture, ReferencesKeepObjectsAliveAndTheLastReleaseFreesThem)
{
    // The fixture's own objects are already alive, so later counts are compared with this baseline
    // and not with zero.
    const int before = Metal::GetLiveObjectCount();
    Metal::Buffer* buffer = Metal::NewBuffer(device, 32, 0);
    EXPECT_EQ(Metal::GetRetainCount(buffer), 1);
    EXPECT_EQ(Metal::GetLength(buffer), 32u);
    // Byte 31 is the last of the 32: a new buffer is expected to be zero-filled to its end.
    EXPECT_EQ(static_cast<unsigned char*>(Metal::GetContents(buffer))[31], 0);
    EXPECT_EQ(Metal::GetLiveObjectCount(), before + 1);
    Metal::SetLabel(buffer, "ConstBuffer_3");
    EXPECT_STREQ(Metal::GetLabel(buffer), "ConstBuffer_3");
    // A length of zero is refused with null; no empty buffer is made.
    EXPECT_EQ(Metal::NewBuffer(device, 0, 0), nullptr);

    // A command buffer keeps what it encodes alive after the caller lets go.
    Begin();
    BindScene();
    // Becomes command 3 of the encoder, after the three recorded by BindScene; the label check
    // further down relies on that index.
    Metal::SetFragmentBuffer(encoder, buffer, 0, 2);
    // The caller's reference is gone, but the raw pointer may still be used below while the
    // encoder and the command buffer are alive and hold theirs.
    Metal::Release(buffer);
    EXPECT_EQ(Metal::GetRetainCount(buffer), 2); // the record's command and the encoder's binding
    EndAndCommit();
    Metal::WaitUntilAllCompleted(); // the layer's thread has let go of the buffer too
    // Reads the label through the record, which shows that the object is still usable after
    // encoding has ended and the buffer has completed. The std::string on the right makes this a
    // comparison of text, not of pointers.
    EXPECT_EQ(Metal::GetLabel(Metal::GetRecord(commandBuffer)->encoders[0].commands[3].object.Get()),
              std::string("ConstBuffer_3"));
    // Both owners have to go before the buffer can be freed: the encoder holds it through its
    // binding, the command buffer through its record. Setting the members to null keeps TearDown
    // from releasing them again.
    Metal::Release(encoder);
    encoder = nullptr;
    Metal::Release(commandBuffer);
    commandBuffer = nullptr;
    // Back at the baseline: the buffer, the encoder and the command buffer are all gone.
    EXPECT_EQ(Metal::GetLiveObjectCount(), before);

    // Adds a reference of its own to the fixture's one, hence 2. The record no longer counts, as
    // its command buffer was released above.
    Metal::Ref<Metal::Texture> held(target);
    EXPECT_EQ(Metal::GetRetainCount(target), 2);
    // A move hands the reference over, so the count stays at 2; a copy would have made it 3.
    Metal::Ref<Metal::Texture> moved = std::move(held);
    EXPECT_EQ(Metal::GetRetainCount(target), 2);
    // Dropping the reference leaves the fixture's, which TearDown still needs.
    moved.Reset();
    EXPECT_EQ(Metal::GetRetainCount(target), 1);
}

// Classes are found by these strings at run time. Each must resolve in the loaded bundle, report
// the same name back and be able to make an object, the general attachment class included.
const char* const kClassNames[] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};

// Registration is state shared by the whole process, so it is reset after the test even when an
// ASSERT leaves the body early.
class SystemFrameworkClassTest : public ::testing::Test
{
protected:
    void TearDown() override { QuartzCore::ResetSystemFrameworksForTesting(); }
};

// Walks through the states in order: not registered, registered but not loaded, loaded, and
// unregistered again while the first bundle is still held. Classes may be found in the loaded
// state alone.
TEST_F(SystemFrameworkClassTest, TheFourteenClassesAreFoundThroughTheLoadedBundleOnlyWhenRegistered)
{
    // Not registered: the system has no Metal.
    EXPECT_EQ(QuartzCore::CreateFrameworkBundle(Metal::kFrameworkPath), nullptr);
    // The symbol that makes devices must be absent too, so a program probing for it finds no
    // Metal.
    EXPECT_EQ(QuartzCore::LookUpProgramSymbol(Metal::kCreateDeviceSymbolName), nullptr);

    Metal::RegisterWithSystemFrameworksForTesting();
    QuartzCore::FrameworkBundle* bundle = QuartzCore::CreateFrameworkBundle(Metal::kFrameworkPath);
    ASSERT_NE(bundle, nullptr);
    // Having a bundle is not enough: until it has been loaded, lookups answer null.
    EXPECT_EQ(Metal::ClassNamed(bundle, "MTLTextureDescriptor"), nullptr) << "the bundle is not loaded yet";
    ASSERT_TRUE(QuartzCore::LoadFrameworkBundle(bundle));

    for (const char* name : kClassNames)
    {
        const Metal::Class* cls = Metal::ClassNamed(bundle, name);
        // Fatal, because the lines below use the class; the streamed name tells which of the
        // strings failed.
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_STREQ(Metal::GetClassName(cls), name);
        // The object comes back as the base Descriptor with one reference, which belongs to the
        // caller.
        Metal::Descriptor* object = Metal::NewObject(cls);
        EXPECT_NE(object, nullptr);
        EXPECT_EQ(Metal::GetRetainCount(object), 1);
        Metal::Release(object);
    }
    // In Metal, MTLDevice is a protocol and not a class, so there is nothing to instantiate under
    // that name.
    EXPECT_EQ(Metal::ClassNamed(bundle, "MTLDevice"), nullptr);
    const Metal::Class* textureClass = Metal::ClassNamed(bundle, "MTLTextureDescriptor");
    // The typed form gives the object only if the class really makes that type; the same class
    // asked for a SamplerDescriptor below gives null instead of a miscast pointer.
    Metal::TextureDescriptor* texture = Metal::NewDescriptor<Metal::TextureDescriptor>(textureClass);
    ASSERT_NE(texture, nullptr);
    // A texture descriptor made from its class starts out with this format without anyone setting
    // it.
    EXPECT_EQ(texture->pixelFormat, Metal::PixelFormat::RGBA8Unorm);
    EXPECT_EQ(Metal::NewDescriptor<Metal::SamplerDescriptor>(textureClass), nullptr);
    // The depth attachment class is also an attachment descriptor.
    Metal::RenderPassAttachmentDescriptor* attachment = Metal::NewDescriptor<Metal::RenderPassAttachmentDescriptor>(
        Metal::ClassNamed(bundle, "MTLRenderPassDepthAttachmentDescriptor"));
    // Asking for a base type succeeds: the object made is a depth attachment, handed out as a
    // general attachment.
    EXPECT_NE(attachment, nullptr);
    Metal::Release(attachment);
    Metal::Release(texture);

    // The probe's symbol makes devices.
    using CreateDevice = void* (*)();
    // The lookup returns an untyped address, so it is cast to the signature of a function that
    // takes nothing and returns the device as void*.
    auto create = reinterpret_cast<CreateDevice>(QuartzCore::LookUpProgramSymbol(Metal::kCreateDeviceSymbolName));
    ASSERT_NE(create, nullptr);
    Metal::Device* device = static_cast<Metal::Device*>(create());
    EXPECT_NE(Metal::GetName(device), nullptr);
    // The device made through the symbol carries a reference that belongs to the caller, just like
    // one made directly.
    Metal::Release(device);

    Metal::UnregisterFromSystemFrameworksForTesting();
    // The old bundle was loaded and is still held, yet it stops finding classes as soon as the
    // registration is gone.
    EXPECT_EQ(Metal::ClassNamed(bundle, "MTLTextureDescriptor"), nullptr);
    EXPECT_EQ(QuartzCore::LookUpProgramSymbol(Metal::kCreateDeviceSymbolName), nullptr);
    QuartzCore::FrameworkBundle* again = QuartzCore::CreateFrameworkBundle(Metal::kFrameworkPath);
    // The test does not say whether a bundle comes back this time; it requires that loading it
    // fails either way.
    EXPECT_FALSE(QuartzCore::LoadFrameworkBundle(again));
    QuartzCore::ReleaseFrameworkBundle(again);
    QuartzCore::ReleaseFrameworkBundle(bundle);
}

// Changes each descriptor after making a state from it. The state must keep the old values, nested
// descriptors included, so that callers can reuse one descriptor for several states.
TEST_F(MetalFixture, StatesKeepACopyOfTheirDescriptor)
{
    Metal::SamplerDescriptor sampler;
    sampler.maxAnisotropy = 16;
    sampler.label = "Sampler_flt1_wrap0";
    Metal::SamplerState* samplerState = Metal::NewSamplerState(device, &sampler);
    // Touches the caller's descriptor alone: the state must still answer 16.
    sampler.maxAnisotropy = 2;
    EXPECT_EQ(Metal::GetDescriptor(samplerState)->maxAnisotropy, 16u);
    EXPECT_STREQ(Metal::GetLabel(samplerState), "Sampler_flt1_wrap0");

    Metal::DepthStencilDescriptor depth;
    depth.depthWriteEnabled = true;
    // A nested object held by reference. Copying just the outer descriptor would leave the state
    // sharing this one with the caller.
    depth.frontFaceStencil = Metal::Ref<Metal::StencilDescriptor>::Adopt(new Metal::StencilDescriptor);
    depth.frontFaceStencil->stencilCompareFunction = Metal::CompareFunction::Equal;
    depth.label = "DepthState_#0";
    Metal::DepthStencilState* depthState = Metal::NewDepthStencilState(device, &depth);
    // Changes the stencil descriptor in place, so a shared one would now read Never in the state
    // as well.
    depth.frontFaceStencil->stencilCompareFunction = Metal::CompareFunction::Never;
    const Metal::DepthStencilDescriptor* kept = Metal::GetDescriptor(depthState);
    ASSERT_NE(kept->frontFaceStencil.Get(), nullptr);
    // Different addresses show a deep copy; the value check after it shows that the copy was taken
    // before the change.
    EXPECT_NE(kept->frontFaceStencil.Get(), depth.frontFaceStencil.Get());
    EXPECT_EQ(kept->frontFaceStencil->stencilCompareFunction, Metal::CompareFunction::Equal);
    // A face that was never set stays null in the copy; no default descriptor is put in its place.
    EXPECT_EQ(kept->backFaceStencil.Get(), nullptr);
    EXPECT_TRUE(kept->depthWriteEnabled);
    EXPECT_STREQ(Metal::GetLabel(depthState), "DepthState_#0");

    const Metal::RenderPipelineDescriptor* pipelineDescriptor = Metal::GetDescriptor(pipeline);
    // Functions are the exception to the copying: the state refers to the very same function
    // object.
    EXPECT_EQ(pipelineDescriptor->vertexFunction.Get(), vertexFunction);
    ASSERT_NE(pipelineDescriptor->colorAttachments[0].Get(), nullptr);
    // NewPipeline sets neither blending nor the write mask, so this and the next check pin the
    // defaults: no blending, all channels written.
    EXPECT_FALSE(pipelineDescriptor->colorAttachments[0]->blendingEnabled);
    EXPECT_EQ(pipelineDescriptor->colorAttachments[0]->writeMask, Metal::kColorWriteMaskAll);
    // The descriptor NewPipeline filled was a local and is gone, so the stride of 20 has to come
    // from the state's own copy.
    EXPECT_EQ(pipelineDescriptor->vertexDescriptor->layouts[1]->stride, MetalTest::kVertexStride);
    Metal::Release(samplerState);
    Metal::Release(depthState);
}

// An encoder takes its attachments from the pass when it is created; what happens to the
// descriptor afterwards must not reach the record.
TEST_F(MetalFixture, ARenderPassRecordsItsAttachmentsAsTheyWereWhenItBegan)
{
    // Held in a local and not in a fixture member, so the test releases it itself at the end.
    Metal::Texture* depth = NewTexture(Metal::PixelFormat::Depth32Float, 4, 4);
    Metal::RenderPassDescriptor pass;
    Metal::RenderPassColorAttachmentDescriptor* color = Metal::ColorAttachment(&pass, 0);
    color->texture.Reset(target);
    color->loadAction = Metal::LoadAction::Clear;
    color->clearColor = Metal::ClearColor{0.25, 0.5, 0.75, 1.0};
    Metal::DepthAttachment(&pass)->texture.Reset(depth);
    Metal::DepthAttachment(&pass)->clearDepth = 0.5;
    Metal::DepthAttachment(&pass)->storeAction = Metal::StoreAction::DontCare;
    // Stored in the fixture's members, so TearDown releases both, even if a check fails.
    commandBuffer = Metal::NewCommandBuffer(queue);
    encoder = Metal::NewRenderCommandEncoder(commandBuffer, &pass);
    // Comes after the encoder has begun, so the record must go on saying Clear.
    color->loadAction = Metal::LoadAction::Load;

    // A reference into the buffer's list of encoders, used as a live view below. No second encoder
    // is begun while it is in use, as growing the list could move its elements.
    const Metal::RecordedEncoder& record = Metal::GetRecord(commandBuffer)->encoders[0];
    EXPECT_EQ(record.kind, Metal::EncoderKind::Render);
    EXPECT_EQ(record.colorAttachments[0].texture.Get(), target);
    EXPECT_EQ(record.colorAttachments[0].loadAction, Metal::LoadAction::Clear);
    // The colour store action was never set, so Store is the default; the depth attachment's
    // DontCare was set above and must come through.
    EXPECT_EQ(record.colorAttachments[0].storeAction, Metal::StoreAction::Store);
    EXPECT_DOUBLE_EQ(record.colorAttachments[0].clearColor.blue, 0.75);
    // A slot the pass left unset is recorded without a texture.
    EXPECT_EQ(record.colorAttachments[1].texture.Get(), nullptr);
    EXPECT_EQ(record.depthAttachment.texture.Get(), depth);
    EXPECT_EQ(record.depthAttachment.storeAction, Metal::StoreAction::DontCare);
    EXPECT_DOUBLE_EQ(record.depthAttachment.clearDepth, 0.5);
    EXPECT_FALSE(record.ended);

    Metal::SetViewport(encoder, Metal::Viewport{0, 0, 4, 4, 0, 1});
    Metal::SetCullMode(encoder, Metal::CullMode::Back);
    Metal::EndEncoding(encoder);
    // The same reference now reads true: ending the encoder updates the existing record instead of
    // adding another.
    EXPECT_TRUE(record.ended);
    EXPECT_EQ(Metal::CountCommands(Metal::GetRecord(commandBuffer), Metal::CommandKind::SetViewport), 1);
    // The viewport is command 0 and the cull mode command 1, in the order of the calls; ending the
    // encoder does not shift them. Enum states are kept as a number in value.
    EXPECT_EQ(record.commands[1].value, static_cast<uint32_t>(Metal::CullMode::Back));
    // The viewport's fields are kept in order, 0, 0, 4, 4, 0, 1, so entry 2 is the width, 4.
    EXPECT_DOUBLE_EQ(record.commands[0].numbers[2], 4.0);
    Metal::Release(depth);
}
} // namespace
