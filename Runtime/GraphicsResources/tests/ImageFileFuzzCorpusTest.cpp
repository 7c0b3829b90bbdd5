// Replays LoadImage's committed fuzz corpus through the fuzzer's own entry, under the sanitizers of
// the normal test build. With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the seeds: PNGs of
// several colour types (one interlaced, one with a palette and tRNS, one 16-bit) and JPEGs, whole
// and cut short.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/GraphicsResources/fuzz/ImageFileFuzzEntries.cpp"

#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::filesystem::path ImageFileCorpusDirectory()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "ImageFileFuzzer";
}

void AppendSeedBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A libpng-written seed of w x h with the given colour type and depth; pixel bytes cycle.
std::vector<uint8_t> LibpngSeed(int width, int height, int colorType, int bitDepth, bool interlaced)
{
    std::vector<uint8_t> out;
    // before setjmp: a long jump must not skip a destructor
    std::vector<uint8_t> row(size_t(width) * 8);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendSeedBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        const png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
        const png_byte alpha[2] = {0, 128};
        png_set_PLTE(png, info, palette, 4);
        png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    png_set_gAMA(png, info, 0.45455);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
        {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = uint8_t(colorType == PNG_COLOR_TYPE_PALETTE ? (i + size_t(y)) % 4 : i * 37 + size_t(y));
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void WriteImageFileSeeds()
{
    Image rgba(7, 5, kTexFormatRGBA32);
    for (size_t i = 0; i < rgba.GetImageDataSize(); ++i)
        rgba.GetImageData()[i] = uint8_t(i * 13);
    dynamic_array<uint8_t> png, jpeg;
    ASSERT_TRUE(EncodeImageToPNG(rgba, png));
    ASSERT_TRUE(EncodeImageToJPEG(rgba, jpeg, 60));
    struct Seed
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Seed seeds[] = {
        {"rgba", std::vector<uint8_t>(png.begin(), png.end())},
        {"jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.end())},
        {"grey-interlaced", LibpngSeed(9, 9, PNG_COLOR_TYPE_GRAY, 8, true)},
        {"grey-2bit", LibpngSeed(5, 3, PNG_COLOR_TYPE_GRAY, 2, false)},
        {"palette-trns", LibpngSeed(6, 2, PNG_COLOR_TYPE_PALETTE, 8, false)},
        {"rgb16", LibpngSeed(3, 3, PNG_COLOR_TYPE_RGB, 16, false)},
    };
    std::filesystem::create_directories(ImageFileCorpusDirectory());
    for (const Seed& seed : seeds)
    {
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        std::ofstream(ImageFileCorpusDirectory() / seed.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
        std::ofstream(ImageFileCorpusDirectory() / (std::string(seed.name) + "-cut"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size() * 2 / 3));
    }
}

TEST(ImageFileFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    InitializeImageFileFuzzing(false);
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteImageFileSeeds();
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(ImageFileCorpusDirectory()))
    {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.path().string());
        EXPECT_EQ(FuzzLoadImageOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}
} // namespace
