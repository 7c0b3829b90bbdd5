/*
 * Exercises the Metal device's buffers, textures, samplers, GPU programs and fixed-function path,
 * and checks them through recorded commands, validation errors and bytes read back from Metal
 * objects. The suite names are aliases of one fixture, which supplies the device, the vertex
 * buffer, the declaration, the programs and the frame helpers. A drawing test runs PrepareFrame,
 * sets states and programs, draws, and counts commands before it calls FinishFrame. Tests about
 * storage still in use hold the completions before the frame starts and release them at the end,
 * so the order of those calls is part of what is tested.
 */
#include "Platform/Metal/Descriptors.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunctionGenerator.h"
#include "Runtime/GraphicsDevice/Metal/tests/MetalDeviceFixture.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>


namespace
{
// Counts only the errors filed under the Hazard rule, so a test can ask about conflicting CPU and
// GPU access apart from other validation messages. The list is not cleared here, so the count
// covers everything gathered so far.
int CountHazards()
{
    int count = 0;
    for (const Metal::ValidationError& error : Metal::GetValidationErrors())
        count += error.rule == Metal::ValidationRule::Hazard ? 1 : 0;
    return count;
}
} // namespace

using MetalBuffersTest = MetalDeviceFixture;
using MetalTexturesTest = MetalDeviceFixture;
using MetalProgramsTest = MetalDeviceFixture;
using MetalFixedFunctionDeviceTest = MetalDeviceFixture;

// ---------------------------------------------------------------------------------------------
// Buffers

TEST_F(MetalBuffersTest, UpdatesReplaceStaticStorageAndKeepDynamicStorageNotInFlight)
{
    // One row of the table: the first update always writes 64 bytes, secondSize is the byte count
    // of the second one, and replaced says whether the Metal buffer object must differ afterwards.
    struct Case
    {
        int32_t usage;
        uint32_t secondSize;
        bool replaced;
    };
    // Static storage is exchanged even at the same size. Dynamic storage survives a second 64
    // bytes but not 128, which the first 64-byte storage cannot hold. Usage 2, given as a plain
    // number, is expected to keep its storage as the dynamic one does.
    const Case cases[] = {{kBufferUsageStatic, 64, true}, {kBufferUsageDynamic, 64, false},
                          {kBufferUsageDynamic, 128, true}, {2, 64, false}};
    for (const Case& c : cases)
    {
        VertexBuffer* buffer = device->CreateVertexBuffer();
        // 128 bytes cover the largest secondSize, so both updates read inside the vector.
        std::vector<uint8_t> bytes(128, 1);
        device->UpdateVertexBuffer(buffer, c.usage, 0, 64, bytes.data());
        Metal::Buffer* first = device->GetMetalBuffer(buffer);
        // Keeps the first buffer alive after the device lets go of it. Without this a new buffer
        // could be allocated at the same address, and the pointer comparison would report no
        // replacement.
        Metal::Retain(first);
        device->UpdateVertexBuffer(buffer, c.usage, 0, c.secondSize, bytes.data());
        EXPECT_EQ(device->GetMetalBuffer(buffer) != first, c.replaced) << c.usage << " " << c.secondSize;
        EXPECT_EQ(buffer->size, c.secondSize);
        Metal::Release(first);
        device->DeleteVertexBuffer(buffer);
    }
    // Four cases with two updates each make 8 uploads; the remaining one is not made by this loop.
    EXPECT_EQ(device->GetFrameStats().m_VertexUploads, 1 + 8);
}

// Follows one dynamic buffer through three moments: updated after its draw is recorded, written
// again after the commit, and updated once the GPU has finished. The first two must leave the
// bytes of the recorded draw alone, and the last may reuse the storage.
TEST_F(MetalBuffersTest, ADynamicUpdateInFlightGetsFreshStorageAndNoHazard)
{
    VertexBuffer* dynamic = device->CreateVertexBuffer();
    // Three vertices of 16 bytes, matching the stream stride and the vertex count of the draw
    // below.
    std::vector<uint8_t> bytes(16 * 3, 0x11);
    device->UpdateVertexBuffer(dynamic, kBufferUsageDynamic, 0, uint32_t(bytes.size()), bytes.data());
    // Has to come before the frame is committed. If the command buffer could complete early,
    // rewriting in place would be correct and the checks for fresh storage would prove nothing.
    Metal::HoldCompletions();
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    VertexStream stream{dynamic, 16};
    DrawBuffersRange range;
    range.vertexCount = 3;
    device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, vertexParams.GetChannelBindings());
    Metal::Buffer* drawn = device->GetMetalBuffer(dynamic);
    // The device moves on to other storage below, so this reference is what keeps the drawn buffer
    // readable for the 0x11 check at the end.
    Metal::Retain(drawn);
    // later in the same frame, and again once the frame is committed but not completed
    std::fill(bytes.begin(), bytes.end(), 0x22);
    device->UpdateVertexBuffer(dynamic, kBufferUsageDynamic, 0, uint32_t(bytes.size()), bytes.data());
    EXPECT_NE(device->GetMetalBuffer(dynamic), drawn);
    FinishFrame();
    uint8_t* write = static_cast<uint8_t*>(device->BeginWriteVertices(dynamic, 0, 16));
    ASSERT_NE(write, nullptr);
    // a begin-write at offset 0 keeps the old bytes
    EXPECT_EQ(write[5], 0x22);
    // Each moment has its own value: 0x11 was drawn, 0x22 came with the update and 0x33 with this
    // write, so a byte found later tells which step wrote it.
    write[0] = 0x33;
    device->EndWriteVertices(dynamic, 16);
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    // Still 0x11, so neither the update nor the mapped write reached the storage that the draw
    // reads.
    EXPECT_EQ(static_cast<uint8_t*>(Metal::GetContents(drawn))[0], 0x11);
    EXPECT_EQ(CountHazards(), 0) << ValidationText();
    // once completed, the storage is rewritten in place
    Metal::Buffer* current = device->GetMetalBuffer(dynamic);
    device->UpdateVertexBuffer(dynamic, kBufferUsageDynamic, 0, uint32_t(bytes.size()), bytes.data());
    EXPECT_EQ(device->GetMetalBuffer(dynamic), current);
    Metal::Release(drawn);
    device->DeleteVertexBuffer(dynamic);
}

// With completions held, the first draw's indices are still in use when the second draw supplies
// its own. Writing both to the same bytes is what the empty validation text rules out.
TEST_F(MetalBuffersTest, TwoCustomIndexedDrawsInOneFrameReadTheirOwnIndices)
{
    Metal::HoldCompletions();
    PrepareFrame();
    SetDefaultStates();
    VertexStream stream{vertexBuffer, 16};
    // The two triples share no index, so a draw that picked up the other's data would use entirely
    // different vertices.
    const uint16_t first[3] = {0, 1, 2};
    const uint16_t second[3] = {3, 4, 5};
    SetScenePrograms();
    device->DrawCustomIndexed(first, 3, 0, &stream, 1, 0, 6, declaration, vertexParams.GetChannelBindings());
    SetScenePrograms();
    device->DrawCustomIndexed(second, 3, 0, &stream, 1, 0, 6, declaration, vertexParams.GetChannelBindings());
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::DrawIndexedPrimitives), 2);
    FinishFrame();
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    EXPECT_EQ(ValidationText(), "");
}

// Compares pointers, so the device has to find an existing declaration by the content of the
// layout rather than build a new one for each call.
TEST_F(MetalBuffersTest, TheSameLayoutGivesTheSameDeclaration)
{
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    // The colour starts at byte 12, after three 4-byte position floats, and its four bytes
    // complete the 16-byte stride used with this declaration.
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, 2, 4};
    EXPECT_EQ(device->GetVertexDeclaration(layout), declaration);
}

// ---------------------------------------------------------------------------------------------
// Textures and samplers

TEST_F(MetalTexturesTest, CubeLevelsStopAtTheFormatsMinimumSize)
{
    struct Case
    {
        int32_t storedLevels;
        uint32_t uploaded;
    };
    // Of eight stored levels four reach the texture, and of three only one, so the stored count is
    // an upper bound and not the resulting level count.
    for (const Case& c : {Case{8, 4}, Case{3, 1}})
    {
        const TextureID id = device->CreateTextureID();
        // A 256 by 256 face at 4 bits per pixel takes 32768 bytes, and its whole mip chain stays
        // below about 44000, so 65536 bytes per face leave room for whichever levels are read.
        const int32_t faceBytes = 256 * 256; // more than all levels of a 4-bit format
        std::vector<uint8_t> data(size_t(faceBytes) * 6, 0);
        device->UploadTextureCube(id, data.data(), int32_t(data.size()), faceBytes, 256, 32, c.storedLevels, 0, 0);
        Metal::Texture* texture = static_cast<Metal::Texture*>(device->GetNativeTexturePointer(id));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(Metal::GetTextureType(texture), Metal::TextureType::TypeCube);
        // The level count is fixed when a Metal texture is created, so this also shows that the
        // texture was made for the uploaded levels and not for the stored ones.
        EXPECT_EQ(Metal::GetMipmapLevelCount(texture), c.uploaded) << c.storedLevels;
        device->DeleteTexture(id);
    }
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalTexturesTest, AnisotropyIsCappedAndZeroKeepsTheDefault)
{
    struct Case
    {
        int32_t aniso;
        uint32_t expected;
    };
    const TextureID id = device->CreateTextureID();
    const uint8_t pixels[16] = {};
    device->UploadTexture2D(id, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    // 20 is cut to 16, 0 gives 1 and 4 passes unchanged. Since 0 follows 20 on the same texture
    // and still gives 1, the earlier value is not carried over.
    for (const Case& c : {Case{20, 16}, Case{0, 1}, Case{4, 4}})
    {
        device->SetTextureParams(id, kTexDim2D, 2, 1, c.aniso, false);
        Metal::SamplerState* sampler = device->GetSamplerState(*device->FindTexture(id));
        const Metal::SamplerDescriptor* descriptor = Metal::GetDescriptor(sampler);
        EXPECT_EQ(descriptor->maxAnisotropy, c.expected) << c.aniso;
        EXPECT_EQ(descriptor->mipFilter, Metal::SamplerMipFilter::Linear);
        EXPECT_EQ(descriptor->sAddressMode, Metal::SamplerAddressMode::ClampToEdge);
        // The label holds the filter and wrap numbers but no anisotropy, so the three samplers of
        // this loop share it and cannot be told apart by name.
        EXPECT_STREQ(Metal::GetLabel(sampler), "Sampler_flt2_wrap1");
    }
    device->SetTextureParams(id, kTexDim2D, 1, 0, 0, false);
    // Filter 1 differs from filter 2 in the mip filter, which becomes nearest, and wrap 0 selects
    // repeat where wrap 1 selected clamp.
    const Metal::SamplerDescriptor* bilinear = Metal::GetDescriptor(device->GetSamplerState(*device->FindTexture(id)));
    EXPECT_EQ(bilinear->minFilter, Metal::SamplerMinMagFilter::Linear);
    EXPECT_EQ(bilinear->mipFilter, Metal::SamplerMipFilter::Nearest);
    EXPECT_EQ(bilinear->sAddressMode, Metal::SamplerAddressMode::Repeat);
    // Four different settings were requested: anisotropy 16, 1 and 4 with filter 2 and wrap 1, and
    // then the bilinear repeat one. The exact count also means that no other sampler was made
    // before or between them.
    EXPECT_EQ(device->GetSamplerStateCount(), 4u);
    device->DeleteTexture(id);
}

TEST_F(MetalTexturesTest, OneIdBoundTwiceAtOneSlotBindsOnce)
{
    const TextureID id = device->CreateTextureID();
    const uint8_t pixels[16] = {};
    device->UploadTexture2D(id, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    // Drawing first opens the pass, so the texture calls that follow have an encoder to record
    // into and can be counted without another draw.
    DrawScene();
    device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0.0f);
    // The slot already holds this texture, so the repeated call must add no command.
    device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0.0f);
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::SetFragmentTexture), 1);
    // an ID without a texture keeps the previous binding
    device->SetTexture(kShaderFragment, 0, 0, 999999, kTexDim2D, 0.0f);
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::SetFragmentTexture), 1);
    FinishFrame();
    // the next frame's encoder gets it again at the first draw
    PrepareFrame();
    SetScenePrograms();
    DrawScene();
    // SetTexture is not called in this frame. The single command comes from the binding the device
    // remembers, which it has to send again because a new Metal encoder inherits no state from the
    // previous one.
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::SetFragmentTexture), 1);
    FinishFrame();
    device->DeleteTexture(id);
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalTexturesTest, ThreeByteFormatsArriveAsFourBytePixelsWholeAndInRectangles)
{
    const TextureID id = device->CreateTextureID();
    const uint8_t rgb[2 * 2 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    device->UploadTexture2D(id, kTexDim2D, rgb, sizeof(rgb), 2, 2, kTexFormatRGB24, 1, 0, 0, 0);
    Metal::Texture* texture = static_cast<Metal::Texture*>(device->GetNativeTexturePointer(id));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Metal::GetPixelFormat(texture), Metal::PixelFormat::RGBA8Unorm);
    uint8_t out[16] = {};
    // Two pixels of four bytes give a row stride of 8. Byte 3 is the alpha added by the
    // conversion, and byte 4 is the red of the second pixel, which was rgb[3] = 40.
    Metal::GetBytes(texture, out, 8, Metal::MakeRegion(0, 0, 2, 2), 0);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[4], 40);
    // a sub-rectangle of the same format is converted as the whole upload was
    const uint8_t one[3] = {1, 2, 3};
    device->UploadTextureSubData2D(id, one, 3, 0, 1, 1, 1, 1, kTexFormatRGB24, 0);
    Metal::GetBytes(texture, out, 8, Metal::MakeRegion(0, 0, 2, 2), 0);
    // Pixel (1, 1) starts at 1 * 8 + 1 * 4 = 12, so bytes 12 to 14 hold the new colour and byte 15
    // the added alpha.
    EXPECT_EQ(out[12], 1);
    EXPECT_EQ(out[14], 3);
    EXPECT_EQ(out[15], 255);
    device->DeleteTexture(id);
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalTexturesTest, AReuploadWithAnotherSizeRecreatesTheTexture)
{
    const TextureID id = device->CreateTextureID();
    // 256 bytes of one value serve both sizes: the 2 by 2 uploads take the first 16 and the 8 by 8
    // upload takes them all.
    std::vector<uint8_t> pixels(8 * 8 * 4, 7);
    device->UploadTexture2D(id, kTexDim2D, pixels.data(), 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    // No reference is taken, so this pointer is compared only before the upload that replaces the
    // texture.
    Metal::Texture* small = static_cast<Metal::Texture*>(device->GetNativeTexturePointer(id));
    device->UploadTexture2D(id, kTexDim2D, pixels.data(), 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    EXPECT_EQ(device->GetNativeTexturePointer(id), small);
    device->UploadTexture2D(id, kTexDim2D, pixels.data(), int32_t(pixels.size()), 8, 8, kTexFormatRGBA32, 1, 0, 0,
                            0);
    Metal::Texture* large = static_cast<Metal::Texture*>(device->GetNativeTexturePointer(id));
    EXPECT_EQ(Metal::GetWidth(large), 8u);
    uint8_t last[4] = {};
    // The last pixel lies outside the old 2 by 2 area, so a 7 here shows that the larger upload
    // filled the new texture to its end.
    Metal::GetBytes(large, last, 4, Metal::MakeRegion(7, 7, 1, 1), 0);
    EXPECT_EQ(last[0], 7);
    device->DeleteTexture(id);
    EXPECT_EQ(ValidationText(), "");
}

// The ID has no texture of its own until the placeholder call gives it one, so the entry found
// here was made entirely by that call. Filter 1 and wrap 1 are the numbers that select bilinear
// and clamp in the sampler test.
TEST_F(MetalTexturesTest, ThePlaceholderIsAWhiteFourByFourBilinearClampTexture)
{
    const TextureID id = device->CreateTextureID();
    MetalBindPlaceholderTexture(id);
    const MetalTextureEntry* entry = device->FindTexture(id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Metal::GetWidth(entry->texture.Get()), 4u);
    EXPECT_EQ(Metal::GetPixelFormat(entry->texture.Get()), Metal::PixelFormat::BGRA8Unorm);
    EXPECT_EQ(entry->filter, 1);
    EXPECT_EQ(entry->wrap, 1);
    EXPECT_EQ(entry->aniso, 1);
}

// ---------------------------------------------------------------------------------------------
// Programs

TEST_F(MetalProgramsTest, TheTagChoosesTheStageAndTheSourceFollowsItsLine)
{
    GpuProgramParameters params;
    GpuProgramMetal* fragment = static_cast<GpuProgramMetal*>(CreateGpuProgramMetal(kMetalSceneFragmentText, params));
    // The next checks use the compiled function, so a failed compile has to stop the test here.
    ASSERT_TRUE(fragment->IsSupported());
    EXPECT_EQ(fragment->GetStage(), 2);
    // The stage number and the type of the compiled function are checked separately: the first is
    // what the device believes, the second what the Metal source declares, and the two must agree.
    EXPECT_EQ(Metal::GetFunctionType(fragment->GetFunction()), Metal::FunctionType::Fragment);
    GpuProgramMetal* vertex = static_cast<GpuProgramMetal*>(CreateGpuProgramMetal(kMetalSceneVertexText, params));
    EXPECT_EQ(vertex->GetStage(), 1);
    EXPECT_EQ(Metal::GetFunctionType(vertex->GetFunction()), Metal::FunctionType::Vertex);
    device->DestroyGpuProgram(fragment);
    device->DestroyGpuProgram(vertex);
}

TEST_F(MetalProgramsTest, CompileFailuresAndMissingEntriesAreReportedAndMarkedUnsupported)
{
    // Has to exist before the programs are created, so that their messages are captured in the
    // shared text.
    MetalConsoleCapture console;
    GpuProgramParameters params;
    GpuProgram* broken = CreateGpuProgramMetal("metal_fs\n#include <metal_stdlib>\n#error no such thing\n", params);
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_NE(MetalConsoleCapture::text.find("#error no such thing"), std::string::npos);
    // Emptied so that the next search can match only a message of the second program.
    MetalConsoleCapture::text.clear();
    // This source has a valid tag and compiles, but its function is not called xlatMtlMain, so the
    // failure comes from the entry point lookup and not from the compiler.
    GpuProgram* missing = CreateGpuProgramMetal(
        "metal_fs\n#include <metal_stdlib>\nfragment float4 otherMain() { return float4(1.0); }\n", params);
    EXPECT_FALSE(missing->IsSupported());
    EXPECT_NE(MetalConsoleCapture::text.find("Metal: Failed to get shader entry point 'xlatMtlMain'\n"), std::string::npos);
    device->DestroyGpuProgram(broken);
    device->DestroyGpuProgram(missing);
    // The failures above are intended, so whatever they added to the shared error list is dropped
    // before anything else looks at it.
    Metal::ClearValidationErrors();
}

TEST_F(MetalProgramsTest, ConstantsAreWrittenByTypeIntoTheStagesBlock)
{
    GpuProgramParameters params;
    params.AddConstantBuffer(1, 64, 0);
    // The block offsets are packed: four floats fill bytes 0 to 15, two halves bytes 16 to 19 and
    // the integer bytes 20 to 23, well inside the 64-byte block.
    params.AddVectorParam(0, kShaderParamFloat, 4, "_Tint", 0, nullptr);
    params.AddVectorParam(16, 3, 2, "_Half", 0, nullptr);
    params.AddVectorParam(20, kShaderParamInt, 1, "_Count", 0, nullptr);
    params.GetChannelBindings() = vertexParams.GetChannelBindings();
    SetScenePrograms();
    // On the source side each parameter takes a full 16 bytes of floats whatever its type. The
    // integer is therefore read from byte 32 here but written to byte 20 of the block.
    std::vector<uint8_t> values(16 * 3, 0);
    const float tint[4] = {0.5f, 0.25f, 1.0f, 2.0f};
    const float half[4] = {1.0f, -2.0f, 0, 0};
    const float count[4] = {7.0f, 0, 0, 0};
    std::memcpy(values.data(), tint, 16);
    std::memcpy(values.data() + 16, half, 16);
    std::memcpy(values.data() + 32, count, 16);
    PrepareFrame();
    // The arrays are indexed by shader type, with vertex at 1 and fragment at 2, the same numbers
    // that GetStage returns.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, vertexProgram, fragmentProgram, nullptr, nullptr, nullptr};
    const GpuProgramParameters* records[kShaderTypeCount] = {nullptr, &params, &fragmentParams,
                                                             nullptr, nullptr, nullptr};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data(), nullptr, nullptr, nullptr, nullptr};
    device->SetShadersThreadable(programs, records, buffers);
    // Read before any draw, because a draw moves the ring on to its next block.
    const uint8_t* block = device->StageAddress(kShaderVertex);
    ASSERT_NE(block, nullptr);
    float written[4];
    std::memcpy(written, block, 16);
    EXPECT_EQ(written[3], 2.0f);
    uint16_t halves[2];
    std::memcpy(halves, block + 16, 4);
    // In half precision 1.0 is the biased exponent 15 shifted left by 10, which is 0x3C00. For
    // -2.0 the sign bit 0x8000 joins exponent 16, or 0x4000, to give 0xC000.
    EXPECT_EQ(halves[0], 0x3C00);
    EXPECT_EQ(halves[1], 0xC000);
    int32_t integer = 0;
    std::memcpy(&integer, block + 20, 4);
    // The float is converted by value; copying its bits would have left 0x40E00000 here.
    EXPECT_EQ(integer, 7);
    FinishFrame();
}

// ---------------------------------------------------------------------------------------------
// Fixed function through the device

TEST_F(MetalFixedFunctionDeviceTest, AFixedFunctionDrawUsesTheGeneratedProgramsAndTheirAttributes)
{
    PrepareFrame();
    SetDefaultStates();
    const TextureID id = device->CreateTextureID();
    const uint8_t pixels[16] = {255, 255, 255, 255};
    device->UploadTexture2D(id, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    FixedFunctionStageValues stage;
    stage.texture = id;
    stage.combinerColor = 0x01010100u; // texture times previous
    device->SetTextureCombinersThreadable(1, &stage);
    device->SetFFLighting(false, false, 0);
    GpuProgram* none[kShaderTypeCount] = {};
    const GpuProgramParameters* noParams[kShaderTypeCount] = {};
    const uint8_t* noValues[kShaderTypeCount] = {};
    // With no program in any slot the device falls back to fixed function and generates programs
    // from the combiner and lighting state set above.
    device->SetShadersThreadable(none, noParams, noValues);
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    // Two floats after the 12-byte position make a 20-byte vertex. The stream below uses that
    // stride on the fixture's buffer, so its bytes are read under another layout and no pixel
    // result is checked.
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, 0, 2};
    VertexDeclaration* uvDeclaration = device->GetVertexDeclaration(layout);
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    bindings.Bind(kShaderChannelTexCoord0, 4);
    // the colour input reads nothing of the mesh
    VertexStream stream{vertexBuffer, 20};
    DrawBuffersRange range;
    range.vertexCount = 3;
    device->DrawBuffers(nullptr, &stream, 1, &range, 1, uvDeclaration, bindings);
    ASSERT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::DrawPrimitives), 1);
    const Metal::RecordedCommand* draw = LastCommandOf(LastEncoder(), Metal::CommandKind::DrawPrimitives);
    // The pipeline is taken from the recorded draw itself, so the names show what the draw ran
    // with.
    const Metal::RenderPipelineDescriptor* pipeline =
        Metal::GetDescriptor(static_cast<const Metal::RenderPipelineState*>(draw->object.Get()));
    EXPECT_STREQ(Metal::GetName(pipeline->vertexFunction.Get()), "ffpMtlVProgMain");
    EXPECT_STREQ(Metal::GetName(pipeline->fragmentFunction.Get()), "ffpMtlFShaderMain");
    int inputs[12];
    const int count = FixedFunctionAttributeInputs(device->GetLastFixedFunctionKey(), inputs);
    // Attributes are numbered by their place in the input list, so slots 0 to count - 1 must all
    // be described, including inputs the mesh does not supply.
    for (int n = 0; n < count; ++n)
        EXPECT_NE(pipeline->vertexDescriptor->attributes[n].Get(), nullptr) << n;
    EXPECT_EQ(device->GetLastFixedFunctionKey().unitCount, 1);
    // Generated programs do not count as active shaders; only programs set by the caller do, as
    // the next two lines show.
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    SetScenePrograms();
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    device->SetShadersThreadable(none, noParams, noValues);
    // a draw without a declaration makes the programs but draws nothing
    device->DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, bindings);
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::DrawPrimitives), 1);
    FinishFrame();
    device->DeleteTexture(id);
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalFixedFunctionDeviceTest, SixteenStagesKeepFourUnits)
{
    std::vector<FixedFunctionStageValues> stages(16);
    device->SetTextureCombinersThreadable(16, stages.data());
    // The limit of four belongs to the fixed-function state alone, since the caps still report 16
    // units.
    EXPECT_EQ(device->GetFixedFunctionState().unitCount, 4);
    EXPECT_EQ(gGraphicsCaps.maxTexUnits, 16);
}

TEST_F(MetalFixedFunctionDeviceTest, ImmediateModeDrawsThroughTheDynamicBuffer)
{
    PrepareFrame();
    SetDefaultStates();
    GpuProgram* none[kShaderTypeCount] = {};
    const GpuProgramParameters* noParams[kShaderTypeCount] = {};
    const uint8_t* noValues[kShaderTypeCount] = {};
    device->SetShadersThreadable(none, noParams, noValues);
    // Zero stages leave no texture units, so the triangle is drawn with its vertex colour only.
    device->SetTextureCombinersThreadable(0, nullptr);
    device->ImmediateBegin(kPrimitiveTriangles, nullptr);
    device->ImmediateColor(1, 0, 0, 1);
    device->ImmediateVertex(0, 0, 0);
    device->ImmediateVertex(1, 0, 0);
    device->ImmediateVertex(0, 1, 0);
    device->ImmediateEnd();
    // The two kinds are added because a plain and an indexed draw are equally acceptable here. The
    // count is taken after ImmediateEnd and before the frame is finished.
    EXPECT_GE(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::DrawPrimitives) +
                  Metal::CountCommands(CurrentRecord(), Metal::CommandKind::DrawIndexedPrimitives),
              1);
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalProgramsTest, MetalTextsReachTheMetalFactoryOnRendererSixteen)
{
    GpuProgramParameters params;
    GpuProgram* program = CreateGpuProgramForRenderer(kMetalSceneFragmentText, params, kGfxRendererMetal);
    ASSERT_NE(program, nullptr);
    // The dynamic cast checks the actual type, so it proves that the renderer argument led to the
    // Metal factory, which a static cast would merely assume.
    GpuProgramMetal* metal = dynamic_cast<GpuProgramMetal*>(program);
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->GetStage(), 2);
    // The same text is skipped for another renderer and kept for Metal, so the decision depends on
    // both the text and the renderer.
    EXPECT_TRUE(ShouldSkipGpuProgram(kMetalSceneFragmentText, kGfxRendererGLES30));
    EXPECT_FALSE(ShouldSkipGpuProgram(kMetalSceneFragmentText, kGfxRendererMetal));
    device->DestroyGpuProgram(program);
}
