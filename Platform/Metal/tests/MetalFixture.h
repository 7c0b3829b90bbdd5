/*
 * Gives each test a fresh, complete scene for one valid draw and takes it apart again afterwards.
 * Begin, BindScene and EndAndCommit are meant to be called in that order, with the test's own draw
 * before the last; they work on the shared commandBuffer and encoder members. Tests may also fill
 * those two members themselves. On the way out an encoder left open is ended, held completions are
 * let go and waited for, and what the members still point to is released. The shader text, the
 * size constants and the pipeline's vertex layout describe the same bytes and must change
 * together.
 */
#pragma once
// A small scene for the Metal layer's tests: a device and queue, a 4x4 colour target, a library
// of one vertex and one fragment function, and the buffers a valid draw of them needs.

#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Device.h"
#include "Platform/Metal/Record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace MetalTest
{
// 80-byte uniforms (a float4x4 and a float4) and a vertex of a float4 and four colour bytes.
inline const char kSceneSource[] = R"(#include <metal_stdlib>
using namespace metal;

struct VertexInput
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(1)]];
};

struct VertexOutput
{
    float4 position [[position]];
    float4 color;
};

struct Uniforms
{
    float4x4 mvp;
    float4 tint;
};

/* the vertex stage: vertex VertexOutput notAnEntry(...) in a comment is no entry */
vertex VertexOutput sceneVertex(VertexInput in [[stage_in]], constant Uniforms& u [[buffer(0)]])
{
    VertexOutput out;
    out.position = u.mvp * in.position;
    out.color = in.color * u.tint;
    return out;
}

fragment float4 sceneFragment(VertexOutput in [[stage_in]], texture2d<float> tex [[texture(0)]],
                              sampler smp [[sampler(0)]])
{
    return in.color * tex.sample(smp, float2(0.0));
}
)";

// A float4x4 of 64 bytes and a float4 of 16. Must match Uniforms in the source above; tests also
// use it as the step between constant blocks.
constexpr size_t kUniformBytes = 80;
// 16 bytes of position and 4 of colour, which is why NewPipeline puts the colour attribute at
// offset 16.
constexpr size_t kVertexStride = 20;

// Holds one reference to each object its members point to. A test that releases a member early
// must set it to null, or TearDown would release it a second time.
class MetalFixture : public ::testing::Test
{
public:
    // The validation list is shared between tests, so it is emptied first to make counts start at
    // zero. If an ASSERT stops the setup, the later members stay null; the test body is skipped
    // but TearDown still runs and copes with the nulls.
    void SetUp() override
    {
        Metal::ClearValidationErrors();
        device = Metal::CreateSystemDefaultDevice();
        queue = Metal::NewCommandQueue(device);
        target = NewTexture(Metal::PixelFormat::RGBA8Unorm, 4, 4);
        Metal::SetLabel(target, "target");
        Metal::Error* error = nullptr;
        library = Metal::NewLibraryWithSource(device, kSceneSource, &error);
        ASSERT_NE(library, nullptr) << Metal::GetLocalizedFailureReason(error);
        vertexFunction = Metal::NewFunction(library, "sceneVertex");
        fragmentFunction = Metal::NewFunction(library, "sceneFragment");
        pipeline = NewPipeline(Metal::PixelFormat::RGBA8Unorm, Metal::PixelFormat::Invalid, 1);
        ASSERT_NE(pipeline, nullptr);
        // 3 * 20 = 60 bytes, each set to 7: enough for one triangle. The values themselves have no
        // meaning.
        const std::vector<unsigned char> vertices(3 * kVertexStride, 7);
        vertexBuffer = Metal::NewBufferWithBytes(device, vertices.data(), vertices.size(), 0);
        Metal::SetLabel(vertexBuffer, "vertices");
        // Room for four uniform blocks, 320 bytes, so that tests can give several frames in flight
        // a block of their own.
        constants = Metal::NewBuffer(device, 4 * kUniformBytes, 0);
        Metal::SetLabel(constants, "constants");
        // Two bytes per index, 6 in all, which suits draws with IndexType::UInt16.
        const uint16_t indices[3] = {0, 1, 2};
        indexBuffer = Metal::NewBufferWithBytes(device, indices, sizeof(indices), 0);
        Metal::SetLabel(indexBuffer, "indices");
    }

    void TearDown() override
    {
        // A test may stop between Begin and EndAndCommit. The check looks at the last recorded
        // encoder, so the encoder member must be the latest one begun on commandBuffer.
        if (encoder != nullptr && Metal::GetRecord(commandBuffer) != nullptr &&
            !Metal::GetRecord(commandBuffer)->encoders.back().ended)
            Metal::EndEncoding(encoder);
        // Buffers a test left held are let go and waited for here, before the objects they use are
        // released below.
        Metal::ReleaseCompletions();
        Metal::WaitUntilAllCompleted();
        // Users go before what they use, with the device last. The element type is spelled out
        // because the pointers have different types and no common one could be deduced from the
        // braces.
        for (Metal::Object* object : std::initializer_list<Metal::Object*>{
                 encoder, commandBuffer, indexBuffer, constants, vertexBuffer, pipeline, fragmentFunction,
                 vertexFunction, library, target, queue, device})
            Metal::Release(object);
        // Errors that a test provoked on purpose must not show up in a later test.
        Metal::ClearValidationErrors();
    }

    // The caller owns the texture and releases it. More than one sample overrides the type
    // argument with the multisample type.
    Metal::Texture* NewTexture(Metal::PixelFormat format, uint32_t width, uint32_t height, uint32_t levels = 1,
                               uint32_t samples = 1, Metal::TextureType type = Metal::TextureType::Type2D)
    {
        Metal::TextureDescriptor descriptor;
        descriptor.pixelFormat = format;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.mipmapLevelCount = levels;
        descriptor.sampleCount = samples;
        descriptor.textureType = samples > 1 ? Metal::TextureType::Type2DMultisample : type;
        return Metal::NewTexture(device, &descriptor);
    }

    // The scene's functions with the vertex layout of kVertexStride bytes at buffer index 1.
    Metal::RenderPipelineState* NewPipeline(Metal::PixelFormat color, Metal::PixelFormat depth, uint32_t samples,
                                            bool withColorAttribute = true, Metal::Error** error = nullptr)
    {
        Metal::RenderPipelineDescriptor descriptor;
        descriptor.vertexFunction.Reset(vertexFunction);
        descriptor.fragmentFunction.Reset(fragmentFunction);
        Metal::ColorAttachment(&descriptor, 0)->pixelFormat = color;
        descriptor.depthAttachmentPixelFormat = depth;
        descriptor.sampleCount = samples;
        descriptor.vertexDescriptor = Metal::Ref<Metal::VertexDescriptor>::Adopt(new Metal::VertexDescriptor);
        Metal::VertexDescriptor* vertex = descriptor.vertexDescriptor.Get();
        Metal::Attribute(vertex, 0)->format = Metal::VertexFormat::Float4;
        Metal::Attribute(vertex, 0)->bufferIndex = 1;
        // Leaving this out gives a layout without attribute 1, which sceneVertex declares as an
        // input.
        if (withColorAttribute)
        {
            // The shader sees a float4, so the four bytes are scaled to the range 0 to 1: the
            // fixture's 7 becomes 7 / 255, about 0.027.
            Metal::Attribute(vertex, 1)->format = Metal::VertexFormat::UChar4Normalized;
            Metal::Attribute(vertex, 1)->offset = 16;
            Metal::Attribute(vertex, 1)->bufferIndex = 1;
        }
        // The stride belongs to buffer index 1, where the vertices are bound; index 0 is taken by
        // the uniforms.
        Metal::Layout(vertex, 1)->stride = kVertexStride;
        return Metal::NewRenderPipelineState(device, &descriptor, error);
    }

    // A command buffer and a render encoder over the target (and more attachments when given).
    void Begin(Metal::LoadAction load = Metal::LoadAction::Load, Metal::Texture* depth = nullptr)
    {
        // Overwrites both members without releasing them, so a second Begin in one test needs the
        // first pair released beforehand.
        commandBuffer = Metal::NewCommandBuffer(queue);
        Metal::RenderPassDescriptor pass;
        Metal::ColorAttachment(&pass, 0)->texture.Reset(target);
        Metal::ColorAttachment(&pass, 0)->loadAction = load;
        if (depth != nullptr)
            Metal::DepthAttachment(&pass)->texture.Reset(depth);
        encoder = Metal::NewRenderCommandEncoder(commandBuffer, &pass);
    }

    // Everything a draw of the scene needs.
    void BindScene()
    {
        // These three calls are recorded as commands 0 to 2 of a fresh encoder; tests index the
        // commands they add after them, so a call added here shifts those indices.
        Metal::SetRenderPipelineState(encoder, pipeline);
        Metal::SetVertexBuffer(encoder, vertexBuffer, 0, 1);
        Metal::SetVertexBuffer(encoder, constants, 0, 0);
    }

    // The members stay set after the commit, so a test can still inspect the record; TearDown
    // drops them.
    void EndAndCommit()
    {
        Metal::EndEncoding(encoder);
        Metal::Commit(commandBuffer);
    }

    // One "rule: message" line for each listed error, meant to be streamed into a failing
    // expectation; empty when nothing was listed.
    std::string ValidationText() const
    {
        std::string text;
        for (const Metal::ValidationError& error : Metal::GetValidationErrors())
            text += std::string(Metal::GetValidationRuleName(error.rule)) + ": " + error.message + "\n";
        return text;
    }

    Metal::Device* device = nullptr;
    Metal::CommandQueue* queue = nullptr;
    Metal::Texture* target = nullptr;
    Metal::Library* library = nullptr;
    Metal::Function* vertexFunction = nullptr;
    Metal::Function* fragmentFunction = nullptr;
    Metal::RenderPipelineState* pipeline = nullptr;
    Metal::Buffer* vertexBuffer = nullptr;
    Metal::Buffer* constants = nullptr;
    Metal::Buffer* indexBuffer = nullptr;
    // This and the encoder stay null until Begin or the test itself sets them.
    Metal::CommandBuffer* commandBuffer = nullptr;
    Metal::RenderCommandEncoder* encoder = nullptr;
};
} // namespace MetalTest
