// The image records: what they hold, when they own memory, how views are clipped, and the layout
// descriptions of the texture formats.

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/PixelFormatDescription.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks the bookkeeping behind pixels rather than the pixels themselves: row step, block size,
// pointer and validity. An Image allocates its own block, while an ImageReference points into
// memory that someone else keeps alive. Clipping turns either into a narrower view of the same
// memory, so the tests compare addresses and not copies. Reformatting, copying, resampling and
// moving are followed through the block pointer, which shows when a block is kept, replaced or
// handed over. The last test compares the format descriptions field by field.
TEST(ImageRecordsTest, OwnedImageHasPackedRowsAndSixteenSpareBytes)
{
    const Image image(4, 4, kTexFormatRGBA32);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetRowBytes(), 16);
    // 4 rows of 16 bytes are 64, plus 16 spare bytes. The spare bytes count only in the allocated
    // size, not in the data size below.
    EXPECT_EQ(image.GetAllocatedSize(), 80u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
    EXPECT_EQ(image.GetImageDataSize(), 64u);

    // A zero or negative side or a block-compressed format gives an invalid image that holds no
    // pixels.
    EXPECT_FALSE(Image(0, 4, kTexFormatRGBA32).IsValid());
    EXPECT_FALSE(Image(4, -1, kTexFormatRGBA32).IsValid());
    EXPECT_FALSE(Image(4, 4, kTexFormatDXT5).IsValid());
    EXPECT_EQ(Image(3, 2, kTexFormatRGBAFloat).GetRowBytes(), 48);
}

TEST(ImageRecordsTest, ReferencesKeepDataOnlyForAddressableFormats)
{
    uint8_t pixels[64] = {};
    // Covers formats a reference cannot address pixel by pixel, and the numbers 0 and 60. The
    // pointer is dropped, but the format number is kept as given.
    for (int format : {int(kTexFormatR16), int(kTexFormatDXT1), int(kTexFormatUnnamed22), 0, 60})
    {
        SCOPED_TRACE(format);
        const ImageReference reference(2, 2, 8, format, pixels);
        EXPECT_EQ(reference.GetImageData(), nullptr);
        EXPECT_EQ(reference.GetFormat(), format);
    }
    for (int format : {int(kTexFormatAlpha8), int(kTexFormatBGR24), int(kTexFormatRGBA4444), int(kTexFormatYUY2)})
        EXPECT_EQ(ImageReference(2, 2, 8, format, pixels).GetImageData(), pixels) << format;
    // An empty side drops the pointer too, even for an addressable format.
    EXPECT_EQ(ImageReference(0, 2, 8, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
}

// The expected origin is in pixels of the source image and is used only to work out the address of
// a view that is not empty.
struct ClipCase
{
    const char* name;
    int32_t x, y, width, height;
    int32_t expectedX, expectedY, expectedWidth, expectedHeight;
};

class ImageClipTest : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(ImageClipTest, CutsToTheSource)
{
    const ClipCase& c = GetParam();
    Image image(10, 10, kTexFormatRGB24);
    const ImageReference clipped = image.ClipImage(c.x, c.y, c.width, c.height);
    EXPECT_EQ(clipped.GetWidth(), c.expectedWidth);
    EXPECT_EQ(clipped.GetHeight(), c.expectedHeight);
    // The row step stays that of the source, 10 * 3 bytes, even when the view comes out empty.
    EXPECT_EQ(clipped.GetRowBytes(), 30);
    if (c.expectedWidth > 0 && c.expectedHeight > 0)
        EXPECT_EQ(clipped.GetImageData(), image.GetImageData() + c.expectedX * 3 + c.expectedY * 30);
    else
        EXPECT_EQ(clipped.GetImageData(), nullptr);
}

// A negative origin moves to 0 and the width is not shortened for it: x -2 with width 5 gives 0 to
// 5, not 0 to 3. An origin past the end is pulled back to the edge with size 0, so y 12 becomes
// 10. In the last case 3 + 0x7fffffff would overflow 32 bits, so the size has to be limited
// without forming that sum; 10 - 3 = 7 remains.
INSTANTIATE_TEST_SUITE_P(Cases, ImageClipTest,
                         ::testing::Values(ClipCase{"NegativeOriginKeepsTheSize", -2, 3, 5, 20, 0, 3, 5, 7},
                                           ClipCase{"Inside", 1, 2, 3, 4, 1, 2, 3, 4},
                                           ClipCase{"AtTheRightEdge", 10, 0, 5, 5, 10, 0, 0, 5},
                                           ClipCase{"BelowTheBottom", 0, 12, 5, 5, 0, 10, 5, 0},
                                           ClipCase{"HugeSizeDoesNotWrap", 3, 3, 0x7fffffff, 0x7fffffff, 3, 3, 7, 7}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(ImageRecordsTest, ClippingNothingGivesAnEmptyRecordOfTheFormat)
{
    const ImageReference none(4, 4, 16, kTexFormatRGBA32, nullptr);
    // Without source pixels the row step becomes 0 as well, unlike an empty clip of a real image,
    // which keeps it.
    const ImageReference clipped = none.ClipImage(0, 0, 2, 2);
    EXPECT_EQ(clipped.GetFormat(), kTexFormatRGBA32);
    EXPECT_EQ(clipped.GetWidth(), 0);
    EXPECT_EQ(clipped.GetRowBytes(), 0);
    EXPECT_EQ(clipped.GetImageData(), nullptr);
}

TEST(ImageRecordsTest, ReformatKeepsASmallEnoughBlockAndNeverConverts)
{
    Image image(8, 8, kTexFormatRGBA32);
    std::memset(image.GetImageData(), 0x5A, image.GetImageDataSize());
    // Kept only to compare addresses; the image still owns the block and may release it in a later
    // reformat.
    uint8_t* block = image.GetImageData();

    // Needs 64 + 16 = 80 bytes and the block has 8 * 8 * 4 + 16 = 272, so with false as the last
    // argument the block stays and still reports its full size.
    image.ReformatImage(4, 4, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), block);
    EXPECT_EQ(image.GetAllocatedSize(), 272u);
    EXPECT_EQ(image.GetRowBytes(), 16);
    EXPECT_EQ(image.GetImageData()[0], 0x5A); // the old bytes, unconverted

    // With true a block of another size is not kept, even though it would be large enough: the new
    // one is 48 + 16 = 64 bytes.
    image.ReformatImage(4, 4, kTexFormatRGB24, true); // 48 + 3 differs from 64 + 4
    EXPECT_EQ(image.GetAllocatedSize(), 64u);
    EXPECT_EQ(image.GetRowBytes(), 12);

    image.ReformatImage(16, 16, kTexFormatRGB24, false); // larger: a new block
    EXPECT_EQ(image.GetAllocatedSize(), 16u * 16u * 3u + 16u);

    image.ReformatImage(4, 4, kTexFormatDXT1, false); // nothing addressable keeps no block
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetAllocatedSize(), 0u);
}

TEST(ImageRecordsTest, CopyAndResampleTakeTheSourceGeometry)
{
    Image source(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(source.GetImageData(), pixels, 8);

    uint8_t* block = source.GetImageData();
    // Copying an image onto itself must leave the block alone; releasing it first would destroy
    // the source.
    source.CopyImage(source);
    EXPECT_EQ(source.GetImageData(), block);

    Image copy;
    copy.CopyImage(source);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(std::memcmp(copy.GetImageData(), pixels, 8), 0);

    // onto itself: read before the old block goes
    copy.Resample(2, 1, kTexFormatRGB24, kImageBlitCopy);
    EXPECT_EQ(copy.GetFormat(), kTexFormatRGB24);
    // The alpha bytes 4 and 8 are dropped and the remaining bytes close up.
    const uint8_t rgb[6] = {1, 2, 3, 5, 6, 7};
    EXPECT_EQ(std::memcmp(copy.GetImageData(), rgb, 6), 0);

    copy.Resample(4, 1, kTexFormatRGB24, kImageBlitNearest);
    // Twice the width with nearest picks, so each source pixel appears two times.
    const uint8_t wide[12] = {1, 2, 3, 1, 2, 3, 5, 6, 7, 5, 6, 7};
    EXPECT_EQ(std::memcmp(copy.GetImageData(), wide, 12), 0);

    // The image takes on the compressed format but holds no pixels afterwards.
    copy.Resample(4, 1, kTexFormatDXT5, kImageBlitCopy);
    EXPECT_EQ(copy.GetFormat(), kTexFormatDXT5);
    EXPECT_FALSE(copy.IsValid());
}

// The address stays the same through construction and assignment, so no pixels are copied. The
// image moved from is read on purpose: it must report itself invalid, so that only one object owns
// the block. The size travels along, 3 * 2 * 4 + 16 = 40.
TEST(ImageRecordsTest, MovingHandsTheBlockOver)
{
    Image image(3, 2, kTexFormatRGBA32);
    uint8_t* block = image.GetImageData();
    Image moved(std::move(image));
    EXPECT_EQ(moved.GetImageData(), block);
    EXPECT_FALSE(image.IsValid());
    Image assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetImageData(), block);
    EXPECT_EQ(assigned.GetAllocatedSize(), 40u);
    EXPECT_FALSE(moved.IsValid());
}

TEST(ImageRecordsTest, DescriptionsOfTheTextureFormats)
{
    const PixelFormatDescription rgb565 = PixelFormatDescription::FromTextureFormat(kTexFormatRGB565);
    EXPECT_EQ(rgb565.bitsAndType, 16u | kPixelFormatInteger | kPixelFormatColor);
    EXPECT_EQ(rgb565.BytesPerPixel(), 2u);
    const uint8_t bits[4] = {5, 6, 5, 0};
    // Channels run from the lowest bits up: blue ends at bit 4, green at 10 and red at 15. The
    // missing alpha has 0 bits and is marked with 255 as its top bit.
    const uint8_t top[4] = {4, 10, 15, 255};
    EXPECT_EQ(std::memcmp(rgb565.channelBits, bits, 4), 0);
    EXPECT_EQ(std::memcmp(rgb565.channelTopBit, top, 4), 0);

    const PixelFormatDescription none = PixelFormatDescription::FromTextureFormat(kTexFormatDXT5);
    const uint8_t zero[sizeof(PixelFormatDescription)] = {};
    EXPECT_EQ(sizeof(PixelFormatDescription), 28u);
    // Compares every byte of the record, so a format without a description must give one that is
    // zero throughout.
    EXPECT_EQ(std::memcmp(&none, zero, sizeof(zero)), 0);

    const PixelFormatDescription alpha8 = PixelFormatDescription::FromTextureFormat(kTexFormatAlpha8);
    // The low part holds the bits per pixel, here 8; the high bits are type flags.
    EXPECT_EQ(alpha8.bitsAndType, 0x88000008u);
    EXPECT_EQ(alpha8.GreyMask(), 0u);
    EXPECT_EQ(alpha8.alphaMask, 0xffu);

    const PixelFormatDescription argbFloat = PixelFormatDescription::FromTextureFormat(kTexFormatARGBFloat);
    EXPECT_TRUE(argbFloat.IsFloat());
    EXPECT_EQ(argbFloat.BytesPerPixel(), 16u);
    // For float formats this field holds the position of the component: alpha comes first at 0 and
    // red follows at 1.
    EXPECT_EQ(argbFloat.channelTopBit[kPixelChannelAlpha], 0);
    EXPECT_EQ(argbFloat.channelTopBit[kPixelChannelRed], 1);
    EXPECT_EQ(PixelFormatDescription::FromTextureFormat(kTexFormatRGBAHalf).BytesPerPixel(), 8u);

    // equality ignores the derived channel bytes
    PixelFormatDescription changed = rgb565;
    changed.channelBits[0] = 9;
    EXPECT_TRUE(changed == rgb565);
    EXPECT_FALSE(rgb565 == PixelFormatDescription::FromTextureFormat(kTexFormatARGB4444));
}
