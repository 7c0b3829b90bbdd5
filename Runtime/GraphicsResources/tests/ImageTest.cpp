// PNG encoding read back by libpng's own reader and the all-or-nothing file write; and the
// conversions the screenshot writer relies on before it encodes. (Decoding into textures:
// ImageFilesTest.cpp.)

#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// A small image whose every pixel differs: (x * 40, y * 50, x + y, 200 - x).
Image MakePattern(int32_t width, int32_t height, int32_t format)
{
    // The pattern is always filled as RGBA32, so the byte offsets below suit one layout and the
    // other formats come out of the conversion at the end. The casts wrap at 256: x * 40 first
    // does so at x = 7 and y * 50 at y = 6, beyond the largest image used here (5 x 3).
    Image image(width, height, kTexFormatRGBA32);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = image.GetRowPtr(y) + x * 4;
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 50);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = static_cast<uint8_t>(200 - x);
        }
    // Same width and height, so this changes the format and nothing else. Going to RGB24 drops the
    // fourth channel, which is why the RGB24 cases later expect alpha 255 and not 200 - x.
    image.Resample(width, height, format, kImageBlitCopy);
    EXPECT_EQ(image.GetFormat(), format);
    EXPECT_TRUE(image.IsValid());
    return image;
}

// libpng's own reader, independent of our decoder: RGBA, the file's rows in file order.
bool ReadWithLibpng(const uint8_t* data, size_t size, png_image& decoded, std::vector<uint8_t>& pixels)
{
    // libpng's simplified reader wants the struct zeroed and its version set before the first
    // call; with leftover stack bytes it would refuse the read or follow a stray pointer.
    std::memset(&decoded, 0, sizeof(decoded));
    decoded.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&decoded, data, size))
        return false;
    // Set after the header was read, because that call stores the file's own format here. Asking
    // for RGBA makes libpng expand an RGB file with alpha 255, so callers compare four bytes per
    // pixel either way.
    decoded.format = PNG_FORMAT_RGBA;
    // The size depends on the format chosen above, so the order matters: a 5 x 3 image takes 5 * 3
    // * 4 = 60 bytes. A row stride of 0 in the next call means tightly packed rows.
    pixels.resize(PNG_IMAGE_SIZE(decoded));
    return png_image_finish_read(&decoded, nullptr, pixels.data(), 0, nullptr) != 0;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    // A folder that can't be opened gives the same empty list as an empty one. Names come in
    // readdir's order, which is unspecified, so sort them before comparing more than one.
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

class ImageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, hence the writable buffer. m_Folder is taken
        // from it afterwards, once it holds the real name.
        std::string pattern = ::testing::TempDir() + "orvex-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_Folder + "'").c_str()); }
    std::string m_Folder;
};
} // namespace

TEST(ImageTest, AllocatesBytesPerPixelAndRejectsWhatItCannotHold)
{
    // Rows carry no padding: 3 * 2 pixels give 24, 18 and 6 bytes at 4, 3 and 1 bytes per pixel. A
    // block-compressed format has no whole number of bytes per pixel, and it is refused like a
    // negative width.
    Image rgba(3, 2, kTexFormatRGBA32);
    for (size_t i = 0; i < rgba.GetImageDataSize(); ++i)
        EXPECT_EQ(rgba.GetImageData()[i], 0) << i; // zeroed, so a refused capture writes black
    EXPECT_TRUE(rgba.IsValid());
    EXPECT_EQ(rgba.GetImageDataSize(), 24u);
    EXPECT_EQ(Image(3, 2, kTexFormatRGB24).GetImageDataSize(), 18u);
    EXPECT_EQ(Image(3, 2, kTexFormatAlpha8).GetImageDataSize(), 6u);
    EXPECT_FALSE(Image(3, 2, kTexFormatDXT1).IsValid());
    EXPECT_FALSE(Image(-1, 2, kTexFormatRGBA32).IsValid());

    // The move must take the pixels and leave the source invalid; rgba is read again below to
    // check exactly that.
    Image moved(std::move(rgba));
    EXPECT_TRUE(moved.IsValid());
    EXPECT_FALSE(rgba.IsValid());
}

// One pixel before and after, as bytes in memory order. Formats under four bytes leave the rest of
// the array zero, and the test copies and compares no more bytes than the format has.
struct ReformatCase
{
    int32_t from;
    int32_t to;
    uint8_t source[4];
    uint8_t expected[4];
};

class ImageReformatTest : public ::testing::TestWithParam<ReformatCase>
{
};

TEST_P(ImageReformatTest, ConvertsChannelsByName)
{
    const ReformatCase& c = GetParam();
    Image image(1, 1, c.from);
    std::memcpy(image.GetImageData(), c.source, size_t(TextureFormatBytesPerPixel(c.from)));
    image.Resample(1, 1, c.to, kImageBlitCopy);
    EXPECT_EQ(image.GetFormat(), c.to);
    EXPECT_EQ(std::memcmp(image.GetImageData(), c.expected, size_t(TextureFormatBytesPerPixel(c.to))), 0);
}

// Channels move by meaning, not by position: ARGB32 {4, 1, 2, 3} has alpha first and becomes
// RGBA32 {1, 2, 3, 4}. A missing alpha is filled with 255, while missing colour, as from Alpha8,
// is filled with 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageReformatTest,
    ::testing::Values(ReformatCase{kTexFormatRGBA32, kTexFormatRGB24, {1, 2, 3, 4}, {1, 2, 3}},
                      ReformatCase{kTexFormatRGB24, kTexFormatRGBA32, {1, 2, 3}, {1, 2, 3, 255}},
                      ReformatCase{kTexFormatARGB32, kTexFormatRGBA32, {4, 1, 2, 3}, {1, 2, 3, 4}},
                      ReformatCase{kTexFormatBGRA32, kTexFormatRGB24, {3, 2, 1, 4}, {1, 2, 3}},
                      ReformatCase{kTexFormatAlpha8, kTexFormatRGBA32, {9}, {0, 0, 0, 9}},
                      ReformatCase{kTexFormatRGBA32, kTexFormatAlpha8, {1, 2, 3, 4}, {4}}));

TEST(ImageTest, ResampleScalesByNearestPixelAndHoldsNothingOfUnknownFormats)
{
    // Doubling the size halves the coordinates: x = 3 gives 3 * 2 / 4 = 1 and y = 2 gives 2 * 2 /
    // 4 = 1. The pattern there is 1 * 40, 1 * 50 and 1 + 1.
    Image image = MakePattern(2, 2, kTexFormatRGB24);
    image.Resample(4, 4, kTexFormatRGB24, kImageBlitNearest);
    // (3, 2) comes from source pixel (1, 1)
    const uint8_t* p = image.GetRowPtr(2) + 3 * 3;
    EXPECT_EQ(p[0], 40);
    EXPECT_EQ(p[1], 50);
    EXPECT_EQ(p[2], 2);

    // The refused format is still recorded, so GetFormat alone doesn't tell whether there are
    // pixels; IsValid does.
    image.Resample(4, 4, kTexFormatDXT5, kImageBlitCopy);
    EXPECT_EQ(image.GetFormat(), kTexFormatDXT5);
    EXPECT_FALSE(image.IsValid());
}

TEST(ImageTest, PNGReadsBackUprightThroughLibpng)
{
    for (int32_t format : {kTexFormatRGB24, kTexFormatRGBA32})
    {
        SCOPED_TRACE(format);
        const Image image = MakePattern(5, 3, format);
        dynamic_array<uint8_t> png;
        ASSERT_TRUE(EncodeImageToPNG(image, png));

        png_image decoded;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadWithLibpng(png.data(), png.size(), decoded, pixels));
        EXPECT_EQ(decoded.width, 5u);
        EXPECT_EQ(decoded.height, 3u);
        // The file's rows run from our last row (y = 2) to our first.
        Image expected = MakePattern(5, 3, format);
        // Brings the expected pixels to the layout libpng returns. For RGB24 both sides then hold
        // alpha 255; for RGBA32 the pattern's own alpha survives, 200 at x = 0. A row is 5 * 4 =
        // 20 bytes.
        expected.Resample(5, 3, kTexFormatRGBA32, kImageBlitCopy);
        for (int32_t y = 0; y < 3; ++y)
            EXPECT_EQ(std::memcmp(pixels.data() + size_t(y) * 20, expected.GetRowPtr(2 - y), 20), 0) << y;
        EXPECT_EQ(pixels[3], format == kTexFormatRGBA32 ? 200 : 255);
    }
}

TEST(ImageTest, EncoderRefusesAnEmptyImageAndConvertsOtherFormats)
{
    dynamic_array<uint8_t> out;
    const uint8_t one = 1;
    // A byte is put in first so that the empty check below proves the failed encode cleared the
    // output; on a fresh array it would pass anyway.
    ASSERT_TRUE(AppendBytes(out, &one, 1));
    EXPECT_FALSE(EncodeImageToPNG(Image(), out));
    EXPECT_TRUE(out.empty());

    // Alpha8 has alpha: converted to RGBA32 and written with colour type 6
    Image alpha(2, 2, kTexFormatAlpha8);
    std::memset(alpha.GetImageData(), 77, alpha.GetImageDataSize());
    ASSERT_TRUE(EncodeImageToPNG(alpha, out));
    png_image decoded;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadWithLibpng(out.data(), out.size(), decoded, pixels));
    // Offset 25 is 8 bytes of signature, 4 of chunk length, 4 of chunk type, 4 of width, 4 of
    // height and 1 of bit depth.
    EXPECT_EQ(out[25], PNG_COLOR_TYPE_RGB_ALPHA); // IHDR's colour type byte
    EXPECT_EQ(pixels[3], 77);
}

TEST_F(ImageFileTest, SavedFileReplacesTheOldOneAndLeavesNoTemporary)
{
    // The unnamed stream closes at the end of its statement, so the old file is complete on disk
    // before it is replaced.
    const std::string path = m_Folder + "/shot.png";
    std::ofstream(path) << "old contents";
    ASSERT_TRUE(WriteImageAsPNGFile(MakePattern(4, 4, kTexFormatRGB24), path));
    EXPECT_EQ(FolderEntries(m_Folder), std::vector<std::string>{"shot.png"});

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    png_image back;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadWithLibpng(bytes.data(), bytes.size(), back, pixels));
    EXPECT_EQ(back.width, 4u);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. The saved file must be readable by group and others, not
    // by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(ImageFileTest, FailedWriteLeavesNothingBehind)
{
    // a folder in the way: the final rename fails after the bytes were written
    const std::string blocked = m_Folder + "/shot.png";
    // A file can't be renamed over a directory, so the write gets as far as its last step.
    // Afterwards the folder must still be there, empty, with no temporary beside it.
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    EXPECT_FALSE(WriteImageAsPNGFile(MakePattern(4, 4, kTexFormatRGB24), blocked));
    EXPECT_EQ(FolderEntries(m_Folder), std::vector<std::string>{"shot.png"});
    EXPECT_TRUE(FolderEntries(blocked).empty());

    // Two earlier failures: a parent folder that doesn't exist and an image with nothing to
    // encode. The listing after them covers both.
    EXPECT_FALSE(WriteImageAsPNGFile(MakePattern(4, 4, kTexFormatRGB24), m_Folder + "/missing/shot.png"));
    EXPECT_FALSE(WriteImageAsPNGFile(Image(), m_Folder + "/empty.png"));
    EXPECT_EQ(FolderEntries(m_Folder), std::vector<std::string>{"shot.png"});
}
