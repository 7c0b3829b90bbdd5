// What the layer's GPU does to memory: Clear loads, multisample resolves, blit copies, mip
// averaging, and texture regions in and out.

#include "Platform/Metal/tests/MetalFixture.h"

#include <cmath>

namespace
{
using MetalTest::MetalFixture;

// Helpers for tests that compare memory byte by byte. Read and Fill both use tightly packed rows
// of one level and slice, so what Fill writes can be compared directly with what Read returns.
class PassTest : public MetalFixture
{
public:
    // The buffer starts as 0xEE, so a byte that GetBytes leaves unwritten cannot pass for the
    // zeros many tests expect. The shift is clamped to 1 because a short side reaches zero first:
    // at level 2 a 4x2 texture gives 4 >> 2 = 1 wide and 2 >> 2 = 0, raised to 1 high.
    std::vector<unsigned char> Read(Metal::Texture* texture, uint32_t level = 0, uint32_t slice = 0)
    {
        const uint32_t width = std::max(1u, Metal::GetWidth(texture) >> level);
        const uint32_t height = std::max(1u, Metal::GetHeight(texture) >> level);
        const size_t rowBytes = Metal::GetRowBytes(Metal::GetPixelFormat(texture), width);
        std::vector<unsigned char> bytes(rowBytes * height, 0xEE);
        Metal::GetBytes(texture, bytes.data(), rowBytes, 0, Metal::MakeRegion(0, 0, width, height), level, slice);
        return bytes;
    }

    // One pass over the attachment, committed and waited for.
    void RunPass(const Metal::RenderPassDescriptor& pass)
    {
        // No draw is encoded, so the attachment's load and store actions are the whole work of the
        // pass. EndEncoding has to come before Commit, since committing with an open encoder is a
        // validation error, and the wait lets callers read the texture as soon as this returns.
        Metal::CommandBuffer* buffer = Metal::NewCommandBuffer(queue);
        Metal::RenderCommandEncoder* pass_encoder = Metal::NewRenderCommandEncoder(buffer, &pass);
        Metal::EndEncoding(pass_encoder);
        Metal::Commit(buffer);
        Metal::WaitUntilCompleted(buffer);
        Metal::Release(pass_encoder);
        Metal::Release(buffer);
    }

    // The mirror of Read. The vector must hold at least the packed row size times the height of
    // the chosen level, as its length is not passed on or checked here.
    void Fill(Metal::Texture* texture, const std::vector<unsigned char>& bytes, uint32_t level = 0, uint32_t slice = 0)
    {
        const uint32_t width = std::max(1u, Metal::GetWidth(texture) >> level);
        const uint32_t height = std::max(1u, Metal::GetHeight(texture) >> level);
        Metal::ReplaceRegion(texture, Metal::MakeRegion(0, 0, width, height), level, slice, bytes.data(),
                             Metal::GetRowBytes(Metal::GetPixelFormat(texture), width), 0);
    }
};

// One format and the bytes it should hold after the clear. The length of pixel also serves as the
// format's bytes per pixel when the test cuts the texture into pixels.
struct ClearCase
{
    Metal::PixelFormat format;
    std::vector<unsigned char> pixel; // the first pixel after a clear to (1, 0.5, 0, 0.25), depth 0.25, stencil 7
};

// Copies the object's bytes as they lie in memory, so float and half values are compared bit for
// bit and no tolerance applies.
std::vector<unsigned char> Bytes(const void* data, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(p, p + size);
}

class ClearLoadTest : public PassTest, public ::testing::WithParamInterface<ClearCase>
{
};

// Looks at the texture twice, once while the committed buffer is held back and once after it
// completes, to show that the clear happens at completion and not at encoding or commit.
TEST_P(ClearLoadTest, WritesTheClearValueWhenTheBufferCompletes)
{
    const ClearCase& c = GetParam();
    Metal::Texture* texture = NewTexture(c.format, 2, 2);
    ASSERT_NE(texture, nullptr);
    Metal::RenderPassDescriptor pass;
    // The format decides which attachment takes the texture. The depth and stencil branches set a
    // clear value but no loadAction, so their cases also depend on the descriptor's default load
    // action being a clear.
    if (c.format == Metal::PixelFormat::Depth32Float)
    {
        Metal::DepthAttachment(&pass)->texture.Reset(texture);
        Metal::DepthAttachment(&pass)->clearDepth = 0.25;
    }
    else if (c.format == Metal::PixelFormat::Stencil8)
    {
        Metal::StencilAttachment(&pass)->texture.Reset(texture);
        Metal::StencilAttachment(&pass)->clearStencil = 7;
    }
    else
    {
        Metal::ColorAttachment(&pass, 0)->texture.Reset(texture);
        Metal::ColorAttachment(&pass, 0)->loadAction = Metal::LoadAction::Clear;
        Metal::ColorAttachment(&pass, 0)->clearColor = Metal::ClearColor{1.0, 0.5, 0.0, 0.25};
    }

    // Must come before Commit. Otherwise the buffer could complete before the first read, and the
    // check for zeros would fail or depend on timing.
    Metal::HoldCompletions();
    Metal::CommandBuffer* buffer = Metal::NewCommandBuffer(queue);
    Metal::RenderCommandEncoder* clear = Metal::NewRenderCommandEncoder(buffer, &pass);
    Metal::EndEncoding(clear);
    Metal::Commit(buffer);
    // The GPU is behind: nothing is cleared yet.
    EXPECT_EQ(Read(texture), std::vector<unsigned char>(Read(texture).size(), 0));
    // Completions have to flow again before the wait, because this buffer cannot complete while
    // they are held.
    Metal::ReleaseCompletions();
    Metal::WaitUntilCompleted(buffer);

    const std::vector<unsigned char> bytes = Read(texture);
    // A 2x2 texture has four pixels, and each is compared on its own so that a failure names the
    // pixel. With 16-byte RGBA32Float pixels, pixel 3 covers bytes 48 to 63.
    for (size_t pixel = 0; pixel < 4; ++pixel)
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + pixel * c.pixel.size(),
                                             bytes.begin() + (pixel + 1) * c.pixel.size()),
                  c.pixel)
            << "pixel " << pixel;
    EXPECT_EQ(Metal::GetValidationErrorCount(), 0u) << ValidationText();
    Metal::Release(clear);
    Metal::Release(buffer);
    Metal::Release(texture);
}

const float kFloatClear[4] = {1.0f, 0.5f, 0.0f, 0.25f};
// The same four numbers as half floats: 0x3C00 is 1.0, 0x3800 is 0.5 and 0x3400 is 0.25.
const uint16_t kHalfClear[4] = {0x3C00, 0x3800, 0x0000, 0x3400};
const float kDepthClear = 0.25f;

// Unorm bytes are rounded to nearest: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75 gives 64.
// The BGRA case lists its bytes in memory order, blue first, and R8 keeps just the red channel.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClearLoadTest,
    ::testing::Values(ClearCase{Metal::PixelFormat::RGBA8Unorm, {255, 128, 0, 64}},
                      ClearCase{Metal::PixelFormat::BGRA8Unorm_sRGB, {0, 128, 255, 64}},
                      ClearCase{Metal::PixelFormat::R8Unorm, {255}},
                      ClearCase{Metal::PixelFormat::RGBA16Float, Bytes(kHalfClear, 8)},
                      ClearCase{Metal::PixelFormat::RGBA32Float, Bytes(kFloatClear, 16)},
                      ClearCase{Metal::PixelFormat::Depth32Float, Bytes(&kDepthClear, 4)},
                      ClearCase{Metal::PixelFormat::Stencil8, {7}}));

// Three levels of a 4x4 cube are 4x4, 2x2 and 1x1. Filling level 0 of the six faces and leaving
// the smaller levels at zero makes a write to a wrong face or level visible.
TEST_F(PassTest, LoadKeepsTheContentsAndAClearTouchesOnlyItsSliceAndLevel)
{
    Metal::Texture* cube = NewTexture(Metal::PixelFormat::RGBA8Unorm, 4, 4, 3, 1, Metal::TextureType::TypeCube);
    ASSERT_NE(cube, nullptr);
    const std::vector<unsigned char> pattern(4 * 4 * 4, 9);
    for (uint32_t face = 0; face < 6; ++face)
        Fill(cube, pattern, 0, face);

    Metal::RenderPassDescriptor load;
    Metal::ColorAttachment(&load, 0)->texture.Reset(cube);
    Metal::ColorAttachment(&load, 0)->loadAction = Metal::LoadAction::Load;
    RunPass(load);
    EXPECT_EQ(Read(cube, 0, 3), pattern);

    Metal::RenderPassDescriptor clear;
    Metal::ColorAttachment(&clear, 0)->texture.Reset(cube);
    Metal::ColorAttachment(&clear, 0)->loadAction = Metal::LoadAction::Clear;
    Metal::ColorAttachment(&clear, 0)->clearColor = Metal::ClearColor{0, 0, 1, 1};
    // Aims the clear at the 2x2 level 1 of face 3. The reads that follow check the same face at
    // another level, then the same level on another face, and last the image that was cleared.
    Metal::ColorAttachment(&clear, 0)->slice = 3;
    Metal::ColorAttachment(&clear, 0)->level = 1;
    RunPass(clear);
    EXPECT_EQ(Read(cube, 0, 3), pattern);
    EXPECT_EQ(Read(cube, 1, 2), std::vector<unsigned char>(2 * 2 * 4, 0));
    const std::vector<unsigned char> blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    EXPECT_EQ(Read(cube, 1, 3), blue);
    Metal::Release(cube);
}

// Clears a 4-sample texture to red under three store actions and looks at what arrives in the
// single-sample resolve texture.
TEST_F(PassTest, MultisampleResolveStoresIntoTheResolveTexture)
{
    // Plain Store is the control: the resolve texture is attached then too, but it must stay zero.
    // New textures are made in each round, so a resolve from an earlier round cannot leak into it.
    for (Metal::StoreAction store : {Metal::StoreAction::MultisampleResolve, Metal::StoreAction::StoreAndMultisampleResolve,
                                     Metal::StoreAction::Store})
    {
        Metal::Texture* multisampled = NewTexture(Metal::PixelFormat::BGRA8Unorm, 2, 2, 1, 4);
        Metal::Texture* resolved = NewTexture(Metal::PixelFormat::BGRA8Unorm, 2, 2);
        ASSERT_NE(multisampled, nullptr);
        EXPECT_EQ(Metal::GetTextureType(multisampled), Metal::TextureType::Type2DMultisample);
        Metal::RenderPassDescriptor pass;
        Metal::RenderPassColorAttachmentDescriptor* attachment = Metal::ColorAttachment(&pass, 0);
        // The attachment does not take over the test's references, which are given up at the end
        // of the round.
        attachment->texture.Reset(multisampled);
        attachment->resolveTexture.Reset(resolved);
        attachment->loadAction = Metal::LoadAction::Clear;
        attachment->storeAction = store;
        attachment->clearColor = Metal::ClearColor{1, 0, 0, 1};
        RunPass(pass);
        // Red in BGRA memory order: blue 0, green 0, red 255, alpha 255.
        const std::vector<unsigned char> red = {0, 0, 255, 255};
        const bool resolves = store != Metal::StoreAction::Store;
        const std::vector<unsigned char> bytes = Read(resolved);
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4), resolves ? red : std::vector<unsigned char>(4, 0))
            << static_cast<int>(store);
        Metal::Release(multisampled);
        Metal::Release(resolved);
    }
    EXPECT_EQ(Metal::GetValidationErrorCount(), 0u) << ValidationText();
}

TEST_F(PassTest, BlitCopiesARegionAfterThePassesBeforeIt)
{
    Metal::Texture* source = NewTexture(Metal::PixelFormat::RGBA8Unorm, 4, 4);
    Metal::Texture* destination = NewTexture(Metal::PixelFormat::RGBA8Unorm, 4, 4);
    std::vector<unsigned char> pattern(4 * 4 * 4);
    // The 64 bytes count from 0 to 63 without repeating, so the first byte of a pixel is four
    // times its index and tells which source pixel was copied.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>(i);
    Fill(source, pattern);

    Metal::CommandBuffer* buffer = Metal::NewCommandBuffer(queue);
    Metal::BlitCommandEncoder* blit = Metal::NewBlitCommandEncoder(buffer);
    // Rows 1..2, columns 0..1 of the source to (2, 0) of the destination.
    Metal::CopyFromTexture(blit, source, 0, 0, Metal::Origin{0, 1, 0}, Metal::Size{2, 2, 1}, destination, 0, 0,
                           Metal::Origin{2, 0, 0});
    Metal::EndEncoding(blit);
    Metal::Commit(buffer);
    Metal::WaitUntilCompleted(buffer);

    const std::vector<unsigned char> bytes = Read(destination);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
        {
            const bool copied = x >= 2 && y < 2;
            // Maps a destination pixel back to its source by undoing the move of two columns right
            // and one row up. For x = 3, y = 1 the source is column 1, row 2, so pixel 2 * 4 + 1 =
            // 9 and byte 36. Pixels outside the copied square keep the zeros of the new texture.
            const unsigned char expected = copied ? pattern[((y + 1) * 4 + (x - 2)) * 4] : 0;
            EXPECT_EQ(bytes[(y * 4 + x) * 4], expected) << x << ", " << y;
        }
    // The record belongs to the command buffer, so it is inspected before the release below. The
    // size is asserted first because the next lines index commands[0]. For a copy, second holds
    // the destination texture.
    const Metal::CommandBufferRecord* record = Metal::GetRecord(buffer);
    ASSERT_EQ(record->encoders[0].commands.size(), 1u);
    EXPECT_EQ(record->encoders[0].commands[0].second.Get(), destination);
    EXPECT_EQ(record->encoders[0].commands[0].destinationOrigin.x, 2u);
    EXPECT_EQ(Metal::GetValidationErrorCount(), 0u) << ValidationText();
    Metal::Release(blit);
    Metal::Release(buffer);
    Metal::Release(source);
    Metal::Release(destination);
}

TEST_F(PassTest, MipGenerationAveragesEachLevelFromTheOneAbove)
{
    // 4x2: level 1 is 2x1, level 2 is 1x1.
    Metal::Texture* bytesTexture = NewTexture(Metal::PixelFormat::RGBA8Unorm, 4, 2, 3);
    // The float texture runs through the same filter as the byte texture, but its averages are not
    // rounded to whole bytes.
    Metal::Texture* floatTexture = NewTexture(Metal::PixelFormat::R32Float, 4, 2, 3);
    ASSERT_NE(bytesTexture, nullptr);
    ASSERT_NE(floatTexture, nullptr);
    // Red is the channel that varies. Alpha is 255 throughout and must still be 255 after
    // averaging, and green and blue must stay 0.
    const std::vector<unsigned char> pixels = {
        0,  0, 0, 255, 100, 0, 0, 255, 200, 0, 0, 255, 40, 0, 0, 255,  // row 0
        20, 0, 0, 255, 80,  0, 0, 255, 0,   0, 0, 255, 0,  0, 0, 255}; // row 1
    Fill(bytesTexture, pixels);
    const float values[8] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    Fill(floatTexture, Bytes(values, sizeof(values)));

    // Held before the commit so that level 1 can be read while the mipmaps are encoded but not yet
    // made.
    Metal::HoldCompletions();
    Metal::CommandBuffer* buffer = Metal::NewCommandBuffer(queue);
    Metal::BlitCommandEncoder* blit = Metal::NewBlitCommandEncoder(buffer);
    Metal::GenerateMipmaps(blit, bytesTexture);
    Metal::GenerateMipmaps(blit, floatTexture);
    Metal::EndEncoding(blit);
    Metal::Commit(buffer);
    EXPECT_EQ(Read(bytesTexture, 1), std::vector<unsigned char>(8, 0)) << "mips before the GPU ran";
    Metal::ReleaseCompletions();
    Metal::WaitUntilCompleted(buffer);

    // (0 + 100 + 20 + 80) / 4 = 50, (200 + 40 + 0 + 0) / 4 = 60; then (50 + 60) / 2 = 55.
    EXPECT_EQ(Read(bytesTexture, 1), (std::vector<unsigned char>{50, 0, 0, 255, 60, 0, 0, 255}));
    EXPECT_EQ(Read(bytesTexture, 2), (std::vector<unsigned char>{55, 0, 0, 255}));
    // Level 0 holds 0 to 3 in its first row and 4 to 7 in its second, so level 1 is (0 + 1 + 4 +
    // 5) / 4 = 2.5 and (2 + 3 + 6 + 7) / 4 = 4.5. Level 1 is one row high, so level 2 averages two
    // values: (2.5 + 4.5) / 2 = 3.5. These are exact in binary, which makes the byte comparison
    // valid.
    const float level1[2] = {2.5f, 4.5f};
    const float level2 = 3.5f;
    EXPECT_EQ(Read(floatTexture, 1), Bytes(level1, sizeof(level1)));
    EXPECT_EQ(Read(floatTexture, 2), Bytes(&level2, sizeof(level2)));
    Metal::Release(blit);
    Metal::Release(buffer);
    Metal::Release(bytesTexture);
    Metal::Release(floatTexture);
}

TEST_F(PassTest, RegionsRoundTripWithRowPaddingSlicesAndBlocks)
{
    // Two rows of 3 RGBA8 pixels from rows padded to 16 bytes, into (1, 2) of a 4x4 texture.
    std::vector<unsigned char> padded(32, 0);
    // Row data is 1 to 12 and 101 to 112. Bytes 12 to 15 and 28 to 31 stay zero as padding, so a
    // copy that ignored the 16-byte stride would shift the second row.
    for (int i = 0; i < 12; ++i)
    {
        padded[static_cast<size_t>(i)] = static_cast<unsigned char>(1 + i);
        padded[static_cast<size_t>(16 + i)] = static_cast<unsigned char>(101 + i);
    }
    Metal::ReplaceRegion(target, Metal::MakeRegion(1, 2, 3, 2), 0, padded.data(), 16);
    const std::vector<unsigned char> bytes = Read(target);
    // Pixel (1, 2) starts with the first source byte. The last byte of pixel (3, 3) is the end of
    // the second row, 101 + 11 = 112. Pixel (0, 2), just left of the region, must be untouched.
    EXPECT_EQ(bytes[(2 * 4 + 1) * 4], 1);
    EXPECT_EQ(bytes[(3 * 4 + 3) * 4 + 3], 112);
    EXPECT_EQ(bytes[(2 * 4 + 0) * 4], 0);

    // PVRTC passes no byte counts: an 8x8 4-bit level is 32 bytes of 2x2 blocks.
    Metal::Texture* compressed = NewTexture(Metal::PixelFormat::PVRTC_RGBA_4BPP, 8, 8, 4);
    ASSERT_NE(compressed, nullptr);
    EXPECT_EQ(Metal::GetRowBytes(Metal::PixelFormat::PVRTC_RGBA_4BPP, 8), 16u);
    // The minimum of two blocks a side means that even the 1x1 level 3 takes 2 rows of 16 bytes.
    // That is why the same 32-byte array is used for level 0 and level 3 below.
    EXPECT_EQ(Metal::GetRowBytes(Metal::PixelFormat::PVRTC_RGBA_4BPP, 1), 16u); // two blocks at least
    std::vector<unsigned char> blocks(32);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<unsigned char>(200 - i);
    Metal::ReplaceRegion(compressed, Metal::MakeRegion(0, 0, 8, 8), 0, 0, blocks.data(), 0, 0);
    Metal::ReplaceRegion(compressed, Metal::MakeRegion(0, 0, 1, 1), 3, 0, blocks.data(), 0, 0);
    std::vector<unsigned char> back(32);
    Metal::GetBytes(compressed, back.data(), 0, 0, Metal::MakeRegion(0, 0, 8, 8), 0, 0);
    EXPECT_EQ(back, blocks);
    Metal::GetBytes(compressed, back.data(), 0, 0, Metal::MakeRegion(0, 0, 1, 1), 3, 0);
    EXPECT_EQ(back, blocks);

    // 3D textures take each z plane as its own region.
    Metal::TextureDescriptor volume;
    volume.textureType = Metal::TextureType::Type3D;
    volume.pixelFormat = Metal::PixelFormat::R8Unorm;
    volume.width = volume.height = 2;
    volume.depth = 4;
    // Three levels are possible because depth counts as well: the sides 2x2x4 shrink to 1x1x2 and
    // then 1x1x1.
    volume.mipmapLevelCount = 3;
    Metal::Texture* texture3D = Metal::NewTexture(device, &volume);
    ASSERT_NE(texture3D, nullptr);
    const unsigned char plane[4] = {1, 2, 3, 4};
    // Writes the plane at z = 2 alone, with 2 bytes per row and 4 bytes per plane.
    Metal::ReplaceRegion(texture3D, Metal::Region{{0, 0, 2}, {2, 2, 1}}, 0, 0, plane, 2, 4);
    unsigned char out[16] = {};
    // Reads the four planes in one call. Plane z starts at byte z * 4, so the written plane lands
    // in out[8] to out[11], and out[12] is the first byte of the untouched plane 3.
    Metal::GetBytes(texture3D, out, 2, 4, Metal::Region{{0, 0, 0}, {2, 2, 4}}, 0, 0);
    EXPECT_EQ(out[8], 1);
    EXPECT_EQ(out[11], 4);
    EXPECT_EQ(out[12], 0);
    EXPECT_EQ(Metal::GetValidationErrorCount(), 0u) << ValidationText();
    Metal::Release(compressed);
    Metal::Release(texture3D);
}

struct BadTextureCase
{
    const char* name;
    Metal::TextureDescriptor descriptor;
};

TEST_F(PassTest, TexturesThatCannotBeMadeAnswerNull)
{
    // Starts from a 4x4 descriptor and applies one change, so a null result can be put down to
    // that change. Adopt takes over the reference that new created, and the Ref gives it up when
    // it goes out of scope.
    auto with = [](auto change)
    {
        Metal::TextureDescriptor* descriptor = new Metal::TextureDescriptor;
        descriptor->width = descriptor->height = 4;
        change(*descriptor);
        return Metal::Ref<Metal::TextureDescriptor>::Adopt(descriptor);
    };
    // A 4x4 texture has at most three levels (4, 2, 1), so four are refused. The sampleCount case
    // leaves textureType at its default, and the cube case fails because its faces would be 4x2.
    const Metal::Ref<Metal::TextureDescriptor> cases[] = {
        with([](Metal::TextureDescriptor& d) { d.pixelFormat = Metal::PixelFormat::Invalid; }),
        with([](Metal::TextureDescriptor& d) { d.width = 0; }),
        with([](Metal::TextureDescriptor& d) { d.mipmapLevelCount = 4; }),
        with([](Metal::TextureDescriptor& d) { d.sampleCount = 4; }),
        with([](Metal::TextureDescriptor& d) { d.textureType = Metal::TextureType::TypeCube; d.height = 2; }),
        with([](Metal::TextureDescriptor& d) { d.width = Metal::kMaxTextureSize + 1; }),
    };
    EXPECT_EQ(Metal::NewBuffer(device, Metal::kMaxBufferLength + 1, 0), nullptr);
    for (const Metal::Ref<Metal::TextureDescriptor>& descriptor : cases)
        EXPECT_EQ(Metal::NewTexture(device, descriptor.Get()), nullptr);
    // The counterpart to the refusals: the same base descriptor with a full chain of three levels
    // must succeed, which shows that the base itself is acceptable.
    const Metal::Ref<Metal::TextureDescriptor> full = with([](Metal::TextureDescriptor& d) { d.mipmapLevelCount = 3; });
    Metal::Texture* texture = Metal::NewTexture(device, full.Get());
    EXPECT_EQ(Metal::GetMipmapLevelCount(texture), 3u);
    Metal::Release(texture);
}
} // namespace
