// Image files into and out of textures: LoadImage's decoding (formats, row order, transparency,
// 16-bit samples, interlacing, reuse of the buffer), the placeholder for what it cannot decode,
// compress on a DXT device, and EncodeTo's PNG and JPEG bytes and refusals. Fixtures are written
// with libpng and libjpeg themselves.

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The list lives in a function-local static because the log callback is a plain function with no
// object to write to. It outlasts a single test, so SetUp empties it, and tests that compare it
// for several cases empty it before each one.
std::vector<std::string>& ImageFileErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Keeps messages of the error type and drops the rest, so a warning or plain log line cannot upset
// tests that compare the whole list.
void RecordImageFileError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        ImageFileErrors().push_back(message);
}

// Describes a PNG for WritePNG; the defaults give 8-bit RGB without interlacing. The caller keeps
// the fields consistent: rows needs height entries, each holding as many packed bytes as width,
// colorType and bitDepth imply, because libpng reads that many through bare pointers.
struct PNGFixture
{
    int width = 0, height = 0, colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows; // file order: top row first
    std::vector<png_color> palette;
    std::vector<png_byte> transparency; // tRNS alpha per palette entry
    double gamma = 0.0;                  // a gAMA chunk when not 0
};

// libpng's write callback. The io pointer is the vector that WritePNG registered, so each piece
// libpng emits is appended in order and the file builds up in memory.
void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes the fixture in memory and returns the whole file. When libpng rejects something it jumps
// back to the setjmp branch, which marks the test as failed and returns an empty vector.
std::vector<uint8_t> WritePNG(const PNGFixture& fixture)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused the fixture";
        return {};
    }
    png_set_write_fn(png, &out, AppendPNGBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(fixture.width), png_uint_32(fixture.height), fixture.bitDepth,
                 fixture.colorType, fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette, transparency and gamma have to be set before png_write_info, which writes the
    // chunks that precede the pixels. The palette goes first because tRNS for a palette image is
    // checked against the number of palette entries.
    if (!fixture.palette.empty())
        png_set_PLTE(png, info, fixture.palette.data(), int(fixture.palette.size()));
    if (!fixture.transparency.empty())
        png_set_tRNS(png, info, fixture.transparency.data(), int(fixture.transparency.size()), nullptr);
    if (fixture.gamma != 0.0)
        png_set_gAMA(png, info, fixture.gamma);
    png_write_info(png, info);
    // png_write_image takes an array of row pointers and runs the Adam7 passes itself, so
    // interlaced fixtures need no loop here. The const_cast is there for libpng's non-const
    // parameter type; the rows are read, not changed.
    std::vector<png_bytep> rows;
    for (const std::vector<uint8_t>& row : fixture.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A w x h RGB image, file order, whose pixel (x, row) is (x * 30, row * 40, 7).
PNGFixture RGBFixture(int width, int height)
{
    PNGFixture fixture;
    fixture.width = width;
    fixture.height = height;
    for (int row = 0; row < height; ++row)
    {
        std::vector<uint8_t> bytes;
        // The casts wrap above 255, so larger images repeat values: x = 9 gives 270, stored as 14,
        // and row 8 gives 320, stored as 64. Tests that compare such pixels must apply the same
        // cast.
        for (int x = 0; x < width; ++x)
            bytes.insert(bytes.end(), {uint8_t(x * 30), uint8_t(row * 40), 7});
        fixture.rows.push_back(bytes);
    }
    return fixture;
}

// Encodes a picture of one flat colour, so decoded samples can be checked with a small tolerance
// despite the lossy format. The standard libjpeg error manager ends the process on a fatal error,
// which is why there is no failure path.
std::vector<uint8_t> WriteJPEG(int width, int height, const uint8_t rgb[3])
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null pointer and zero size tell jpeg_mem_dest to allocate the buffer itself. The final
    // pointer and size are stored here by jpeg_finish_compress, so they may be read after that
    // call and not before.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), rgb, rgb + 3);
    // The same row is handed over for each scanline; the library advances next_scanline as it
    // accepts them, which ends the loop.
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // libjpeg got this memory from malloc and leaves it to the caller; jpeg_destroy_compress does
    // not release it. The bytes were copied into the vector first.
    std::free(buffer);
    return out;
}

// The standard CRC of PNG chunks (type and data).
uint32_t PNGChunkCRC(const uint8_t* bytes, size_t size)
{
    // Bitwise form without a table: start from all ones, shift each byte out lowest bit first, and
    // invert at the end. A decoder compares this value with the one stored after the chunk, so a
    // patched header without it would be rejected for its checksum and not for its sizes.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// Writes the most significant byte first, as PNG stores its integers: 8000 is 0x1F40 and becomes
// 00 00 1F 40. The caller provides four writable bytes.
void PutBigEndian32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (24 - 8 * i));
}

// A PNG whose header claims other sizes (its CRC made right, so only the sizes are wrong).
std::vector<uint8_t> WithPNGSize(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    // signature (8), the IHDR chunk's length (4) and type (4), then width and height
    PutBigEndian32(png.data() + 16, width);
    PutBigEndian32(png.data() + 20, height);
    // The IHDR data is 13 bytes long and starts at 16, so its CRC sits at 16 + 13 = 29. The CRC
    // covers the type and the data but not the length field: 4 + 13 = 17 bytes from offset 12.
    PutBigEndian32(png.data() + 29, PNGChunkCRC(png.data() + 12, 17));
    return png;
}

// A JPEG whose frame header claims other sizes.
std::vector<uint8_t> WithJPEGSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height)
{
    // Starts behind the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header, byte by byte and without following segment lengths. The bound keeps i + 8
    // inside the vector. For 15623 x 2815 the bytes written are 0A FF for the height, then 3D 07
    // for the width.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
        {
            // marker, length (2), precision (1), height (2), width (2)
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    // Reached when no frame header was found. The test is marked as failed, since the unchanged
    // bytes would otherwise be taken for a file with false sizes.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// Owns one Texture2D for the length of a scope: the constructor produces and resets it, the
// destructor destroys it. Copying is deleted because two owners would destroy the same object
// twice.
class ImageFileTexture
{
public:
    ImageFileTexture()
    {
        // Comes first because the object is produced through its class ID, which relies on the
        // texture classes being set up.
        EnsureTextureTestClasses();
        m_Texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Texture->Reset();
    }
    ~ImageFileTexture() { DestroySingleObject(m_Texture); }
    ImageFileTexture(const ImageFileTexture&) = delete;
    ImageFileTexture& operator=(const ImageFileTexture&) = delete;
    Texture2D* operator->() const { return m_Texture; }
    Texture2D& operator*() const { return *m_Texture; }

private:
    Texture2D* m_Texture;
};

// Common ground for the texture tests: errors are captured between SetUp and TearDown, and a
// recording device receives the uploads. The device is a member while textures are locals of the
// test bodies, so the textures are gone before the device is.
class ImageFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ImageFileErrors().clear();
        SetLogCallback(&RecordImageFileError, false);
    }
    void TearDown() override { SetLogCallback(nullptr, false); }

    // Pixel (x, y) of level 0, y counted from the texture's first (bottom) row.
    static const uint8_t* Pixel(Texture2D& texture, int x, int y)
    {
        // Steps over y full rows and x pixels in the texture's current format: in a 5-wide ARGB32
        // texture, pixel (2, 1) is at (1 * 5 + 2) * 4 = 28. It needs CPU data to be present, and
        // the caller keeps x and y in range. Fetch the pointer again after another load, which may
        // replace the buffer.
        const SharedTextureData* data = texture.GetTextureData();
        return data->GetData() + (size_t(y) * size_t(data->GetWidth()) + size_t(x)) *
                                     size_t(TextureFormatBytesPerPixel(data->GetFormat()));
    }
    static bool Load(Texture2D& texture, const std::vector<uint8_t>& bytes)
    {
        // The two flags are compression and dropping the CPU copy. Both stay off here so that
        // Pixel can read the result; tests of those flags call LoadImage directly.
        return texture.LoadImage(bytes.data(), bytes.size(), false, false);
    }

    TextureRecordingGfxDevice m_Device;
};

// Checks size, format and two rows of the placeholder, enough to tell it from a decoded image or a
// cleared buffer. Row 0 is the bottom one: white, with red at x = 3 and 4, the dot of a question
// mark. A row is 8 * 3 = 24 bytes.
void ExpectPlaceholder(Texture2D& texture)
{
    ASSERT_NE(texture.GetTextureData(), nullptr);
    EXPECT_EQ(texture.GetDataWidth(), 8);
    EXPECT_EQ(texture.GetDataHeight(), 8);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
    const uint8_t* row0 = texture.GetTextureData()->GetData();
    for (int x = 0; x < 8; ++x)
    {
        const bool red = x == 3 || x == 4;
        EXPECT_EQ(row0[x * 3 + 0], 255) << x;
        EXPECT_EQ(row0[x * 3 + 1], red ? 0 : 255) << x;
        EXPECT_EQ(row0[x * 3 + 2], red ? 0 : 255) << x;
    }
    // the dot of the question mark sits apart from its curve: row 2 is white
    const uint8_t* row2 = row0 + 2 * 8 * 3;
    for (int x = 0; x < 24; ++x)
        EXPECT_EQ(row2[x], 255) << x;
}

// Holds a function and not the bytes themselves, so the fixture is built inside the running test,
// where a failure reported by WritePNG or WithJPEGSize belongs to that test. Lambdas used here
// must capture nothing, or they would not convert to the pointer.
struct UndecodableCase
{
    const char* name;
    std::vector<uint8_t> (*bytes)();
};

class LoadImageUndecodableTest : public ImageFilesTest, public testing::WithParamInterface<UndecodableCase>
{
};

TEST_P(LoadImageUndecodableTest, GivesThePlaceholderAndFalse)
{
    ImageFileTexture texture;
    // Starts from a size, format and mip setting that all differ from the placeholder's, so the
    // checks below fail if the old texture is left standing.
    ASSERT_TRUE(texture->InitTexture(32, 16, kTexFormatARGB32, kTextureCreateMipMaps, 1, 0));
    const std::vector<uint8_t> bytes = GetParam().bytes();
    EXPECT_FALSE(texture->LoadImage(bytes.empty() ? nullptr : bytes.data(), bytes.size(), false, false));
    ExpectPlaceholder(*texture);
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_TRUE(ImageFileErrors().empty()); // the libraries print their own texts; the engine adds none
    // the placeholder was uploaded like a decoded image
    ASSERT_FALSE(m_Device.m_Uploads.empty());
    EXPECT_EQ(m_Device.m_Uploads.back().width, 8);
}

// Headers that claim more pixels than their data can hold are refused before the texture (or the
// library) allocates for them: only the placeholder is made. The same bytes with their own sizes
// decode, and what they allocate shows on the same counter.
TEST_F(ImageFilesTest, HeadersClaimingMoreThanTheirDataAreRefusedBeforeAllocating)
{
    const uint8_t grey[3] = {128, 128, 128};
    // Each claim pairs a valid 16 x 16 file with the same file under false sizes. Decoding the
    // claims in full would take 15623 * 2815 * 3, about 132 million bytes, and 8000 * 8000 * 4 =
    // 256 million. The valid files need 768 bytes as RGB24 and 1024 as ARGB32.
    struct Claim
    {
        const char* name;
        std::vector<uint8_t> valid, claiming;
        size_t validBytes;
    } claims[] = {
        {"jpeg", WriteJPEG(16, 16, grey), WithJPEGSize(WriteJPEG(16, 16, grey), 15623, 2815), 16 * 16 * 3},
        {"png", WritePNG(RGBFixture(16, 16)), WithPNGSize(WritePNG(RGBFixture(16, 16)), 8000, 8000),
         16 * 16 * 4},
    };
    for (const Claim& claim : claims)
    {
        SCOPED_TRACE(claim.name);
        ImageFileTexture texture;
        {
            // The texture outlives this recorder, so its data is released inside the block to have
            // allocation and release counted by the same one. The limit leaves room for working
            // memory in proportion to the input plus the 8 * 8 * 3 = 192 byte placeholder.
            TextureLabelRecorder recorder;
            recorder.Mark();
            EXPECT_FALSE(Load(*texture, claim.claiming));
            EXPECT_LE(recorder.PeakRiseSinceMark(), claim.claiming.size() + 4096);
            texture->ReleaseData(); // the placeholder, under the recorder
        }
        {
            // The counterpart of the block above: a real decode must show on the counter. Without
            // it, the upper limit would also hold if the recorder saw no allocations at all.
            TextureLabelRecorder recorder;
            recorder.Mark();
            EXPECT_TRUE(Load(*texture, claim.valid));
            EXPECT_GE(recorder.PeakRiseSinceMark(), claim.validBytes);
            EXPECT_EQ(texture->GetDataWidth(), 16);
            texture->ReleaseData();
        }
    }
    EXPECT_TRUE(ImageFileErrors().empty()); // the libraries print their own texts; the engine adds none
}

// Sizes past the texture's limit that the bytes cannot hold either are refused early, and the
// engine says why as the texture itself would.
TEST_F(ImageFilesTest, HeadersClaimingSizesPastTheLimitLogTheTexturesRefusal)
{
    const uint8_t grey[3] = {128, 128, 128};
    // 20000 appears once as width and once as height for each file type, so both sides of the
    // limit are tested. The other side is 64 for the JPEGs and 4000 for the PNGs.
    struct Claim
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } claims[] = {
        {"claims-20000x64.jpg", WithJPEGSize(WriteJPEG(16, 16, grey), 20000, 64)},
        {"claims-64x20000.jpg", WithJPEGSize(WriteJPEG(16, 16, grey), 64, 20000)},
        {"claims-20000x4.png", WithPNGSize(WritePNG(RGBFixture(16, 16)), 20000, 4000)},
        {"claims-4x20000.png", WithPNGSize(WritePNG(RGBFixture(16, 16)), 4000, 20000)},
    };
    for (const Claim& claim : claims)
    {
        SCOPED_TRACE(claim.name);
        // With this variable set, the test also stores its inputs in the fuzzer's corpus
        // directory, under names starting with oom-. Going up two levels from this source file
        // leads out of tests and into fuzz. Ordinary runs write nothing.
        if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        {
            std::ofstream out(std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" /
                                  "ImageFileFuzzer" / (std::string("oom-") + claim.name),
                              std::ios::binary);
            out.write(reinterpret_cast<const char*>(claim.bytes.data()), std::streamsize(claim.bytes.size()));
        }
        ImageFileErrors().clear();
        ImageFileTexture texture;
        EXPECT_FALSE(Load(*texture, claim.bytes));
        ExpectPlaceholder(*texture);
        // Compares the whole list, so a second message fails the test just as a missing one does.
        EXPECT_EQ(ImageFileErrors(), std::vector<std::string>{"Texture has out of range width / height"});
    }
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LoadImageUndecodableTest,
    testing::Values(UndecodableCase{"Empty", [] { return std::vector<uint8_t>(); }},
                    UndecodableCase{"Gif",
                                    []
                                    {
                                        const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00"
                                                           "\x00!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01"
                                                           "\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
                                        // The length comes from sizeof because the data contains
                                        // zero bytes, at which a string function would stop. The 1
                                        // taken off is the literal's own terminator.
                                        return std::vector<uint8_t>(gif, gif + sizeof(gif) - 1);
                                    }},
                    UndecodableCase{"TruncatedPng",
                                    []
                                    {
                                        std::vector<uint8_t> png = WritePNG(RGBFixture(16, 16));
                                        // The second half is dropped, and the closing IEND chunk
                                        // with it, while the signature and IHDR stay valid.
                                        // Decoding therefore starts normally and fails later, when
                                        // the data runs out.
                                        png.resize(png.size() / 2);
                                        return png;
                                    }},
                    UndecodableCase{"PngSignatureOnly",
                                    []
                                    {
                                        std::vector<uint8_t> png = WritePNG(RGBFixture(4, 4));
                                        // A PNG signature is 8 bytes, so the format is recognised
                                        // but not even the first chunk follows.
                                        png.resize(8);
                                        return png;
                                    }},
                    UndecodableCase{"CorruptJpeg",
                                    []
                                    {
                                        std::vector<uint8_t> bytes(40, 0x5A);
                                        // A JPEG starts with FF D8. Here just the first of the two
                                        // bytes matches, as the second stays 5A.
                                        bytes[0] = 0xFF;
                                        return bytes;
                                    }},
                    UndecodableCase{"JpegCutAfterItsHeader",
                                    []
                                    {
                                        const uint8_t grey[3] = {128, 128, 128};
                                        std::vector<uint8_t> jpeg = WriteJPEG(16, 16, grey);
                                        // 20 bytes are the start marker (2) and the JFIF segment
                                        // libjpeg writes after it (18). The frame header with the
                                        // sizes comes later and is lost.
                                        jpeg.resize(20);
                                        return jpeg;
                                    }},
                    UndecodableCase{"JpegWithMoreBlocksThanItsBytesCode",
                                    []
                                    {
                                        const uint8_t grey[3] = {128, 128, 128};
                                        // With libjpeg's default chroma subsampling the encoded
                                        // picture is a single 16 x 16 unit, while the claimed size
                                        // needs 977 * 176 = 171952 of them, far more than the few
                                        // bytes present can code.
                                        return WithJPEGSize(WriteJPEG(16, 16, grey), 15623, 2815);
                                    }},
                    UndecodableCase{"PngLargerThanItsDataCanInflateTo",
                                    [] { return WithPNGSize(WritePNG(RGBFixture(16, 16)), 8000, 8000); }}),
    [](const testing::TestParamInfo<UndecodableCase>& info) { return std::string(info.param.name); });

// Uses two rows with distinct values, so a missing flip shows up: texture row 0 must hold the
// file's last row, 200 to 220. Bytes are in A, R, G, B order, with grey copied to the three
// colours and alpha 255.
TEST_F(ImageFilesTest, GreyPngBecomesOpaqueARGB32WithTheFileRowsTurnedOver)
{
    PNGFixture fixture;
    fixture.width = 3;
    fixture.height = 2;
    fixture.colorType = PNG_COLOR_TYPE_GRAY;
    fixture.rows = {{10, 20, 30}, {200, 210, 220}}; // top row first
    ImageFileTexture texture;
    ASSERT_TRUE(Load(*texture, WritePNG(fixture)));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(texture->GetDataWidth(), 3);
    EXPECT_EQ(texture->GetDataHeight(), 2);
    for (int x = 0; x < 3; ++x)
    {
        const uint8_t* bottom = Pixel(*texture, x, 0);
        const uint8_t* top = Pixel(*texture, x, 1);
        EXPECT_EQ(bottom[0], 255);
        EXPECT_EQ(bottom[1], 200 + 10 * x);
        EXPECT_EQ(bottom[2], bottom[1]);
        EXPECT_EQ(bottom[3], bottom[1]);
        EXPECT_EQ(top[0], 255);
        EXPECT_EQ(top[1], 10 + 10 * x);
        EXPECT_EQ(top[3], top[1]);
    }
}

TEST_F(ImageFilesTest, PalettePngTakesItsAlphaFromTRNS)
{
    PNGFixture fixture;
    fixture.width = 3;
    fixture.height = 1;
    fixture.colorType = PNG_COLOR_TYPE_PALETTE;
    fixture.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    fixture.transparency = {0, 128}; // the third entry has none: opaque
    fixture.rows = {{0, 1, 2}};
    ImageFileTexture texture;
    ASSERT_TRUE(Load(*texture, WritePNG(fixture)));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    // Listed as A, R, G, B. The first pixel keeps its red of 255 under alpha 0, so colours are not
    // multiplied by alpha.
    const uint8_t expected[3][4] = {{0, 255, 0, 0}, {128, 0, 255, 0}, {255, 0, 0, 255}};
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(std::memcmp(Pixel(*texture, x, 0), expected[x], 4), 0) << x;
}

TEST_F(ImageFilesTest, SixteenBitSamplesBecomeEightAndAlphaMovesInFront)
{
    PNGFixture fixture;
    fixture.width = 2;
    fixture.height = 1;
    fixture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    fixture.bitDepth = 16;
    // big-endian samples: the high byte survives
    fixture.rows = {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}};
    ImageFileTexture texture;
    ASSERT_TRUE(Load(*texture, WritePNG(fixture)));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    // The file stores R 1234, G 5678, B 9ABC, A DEF0 in hexadecimal. Keeping the high bytes and
    // putting alpha in front gives DE 12 56 9A.
    const uint8_t first[4] = {0xDE, 0x12, 0x56, 0x9A};
    const uint8_t second[4] = {0x07, 0x01, 0x03, 0x05};
    EXPECT_EQ(std::memcmp(Pixel(*texture, 0, 0), first, 4), 0);
    EXPECT_EQ(std::memcmp(Pixel(*texture, 1, 0), second, 4), 0);
}

TEST_F(ImageFilesTest, InterlacedAndLowBitDepthPngsDecodeWhole)
{
    // Adam7 over 9 x 9: every pass has pixels
    PNGFixture interlaced = RGBFixture(9, 9);
    interlaced.interlaced = true;
    ImageFileTexture texture;
    ASSERT_TRUE(Load(*texture, WritePNG(interlaced)));
    for (int row = 0; row < 9; ++row)
        for (int x = 0; x < 9; ++x)
        {
            // File rows count from the top and texture rows from the bottom, so file row 0 is
            // texture row 8. The expected values are cast like the fixture's, since row 8 wraps to
            // 64.
            const uint8_t* p = Pixel(*texture, x, 8 - row);
            ASSERT_EQ(p[1], uint8_t(x * 30)) << x << "," << row;
            ASSERT_EQ(p[2], uint8_t(row * 40)) << x << "," << row;
        }

    // 1-bit grey: 0 and 1 expand to 0 and 255
    PNGFixture bits;
    // Eight 1-bit pixels fill exactly one byte. The load goes into the texture that just held 9 x
    // 9 pixels, so it also covers a change of size.
    bits.width = 8;
    bits.height = 1;
    bits.colorType = PNG_COLOR_TYPE_GRAY;
    bits.bitDepth = 1;
    bits.rows = {{0xA0}}; // 1 0 1 0 0 0 0 0
    ASSERT_TRUE(Load(*texture, WritePNG(bits)));
    EXPECT_EQ(Pixel(*texture, 0, 0)[1], 255);
    EXPECT_EQ(Pixel(*texture, 1, 0)[1], 0);
    EXPECT_EQ(Pixel(*texture, 2, 0)[3], 255);
}

TEST_F(ImageFilesTest, OneByOneJpegIsRGB24AndASecondOfTheSameSizeReusesTheBuffer)
{
    const uint8_t orange[3] = {240, 130, 20};
    ImageFileTexture texture;
    ASSERT_TRUE(Load(*texture, WriteJPEG(1, 1, orange)));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(texture->GetDataWidth(), 1);
    EXPECT_EQ(texture->GetDataHeight(), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(Pixel(*texture, 0, 0)[c], orange[c], 4) << c;

    const SharedTextureData* first = texture->GetTextureData();
    const uint8_t blue[3] = {10, 20, 230};
    ASSERT_TRUE(Load(*texture, WriteJPEG(1, 1, blue)));
    // Same size and format, so the shared data object must be the same one. The blue check that
    // follows proves its contents were replaced: the first image had 20 there.
    EXPECT_EQ(texture->GetTextureData(), first);
    EXPECT_NEAR(Pixel(*texture, 0, 0)[2], 230, 4);
}

// The texture starts with another size and format, so its mip setting is what must survive the
// load. A 4 x 4 image has levels of 4, 2 and 1 pixels, hence three. All samples are 100, so the
// last level must be 100 however it is filtered.
TEST_F(ImageFilesTest, MipMappedTextureKeepsAndRebuildsItsMips)
{
    PNGFixture fixture;
    fixture.width = 4;
    fixture.height = 4;
    fixture.colorType = PNG_COLOR_TYPE_GRAY;
    fixture.rows.assign(4, std::vector<uint8_t>(4, 100));
    ImageFileTexture texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGB24, kTextureCreateMipMaps, 1, 0));
    ASSERT_TRUE(Load(*texture, WritePNG(fixture)));
    EXPECT_TRUE(texture->HasMipMap());
    ASSERT_EQ(texture->GetMipmapCount(), 3);
    ImageReference last;
    ASSERT_TRUE(texture->GetTextureData()->GetImageReference(&last, 0, 2));
    EXPECT_EQ(last.GetRowPtr(0)[0], 255);
    EXPECT_EQ(last.GetRowPtr(0)[1], 100);
}

TEST_F(ImageFilesTest, ATextureWithoutCPUDataOfTheSameSizeIsMadeAgain)
{
    // uploaded and not readable: the sizes stay, the CPU data is gone
    ImageFileTexture texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1, 0));
    // The second argument gives up the CPU copy after the upload. The next load meets a texture
    // whose size and format already match but which has no buffer to decode into, so matching
    // sizes alone must not lead to reuse.
    texture->Apply(false, true);
    ASSERT_EQ(texture->GetTextureData(), nullptr);
    ASSERT_TRUE(Load(*texture, WritePNG(RGBFixture(4, 4))));
    // uploaded, then dropped again: the upload holds the decoded pixels (file row 0 on top)
    ASSERT_FALSE(m_Device.m_Uploads.empty());
    const RecordedUpload& upload = m_Device.m_Uploads.back();
    ASSERT_GE(upload.data.size(), 64u);
    // The index is (row * 4 + x) * 4 + channel. Row 3 is the file's top row, where pixel 1 has
    // alpha 255 and red 30; row 0 is file row 3, where green is 3 * 40 = 120.
    EXPECT_EQ(upload.data[(3 * 4 + 1) * 4 + 0], 255);
    EXPECT_EQ(upload.data[(3 * 4 + 1) * 4 + 1], 30);
    EXPECT_EQ(upload.data[(0 * 4 + 1) * 4 + 2], 120);
}

TEST_F(ImageFilesTest, MakeNoLongerReadableDropsTheCPUCopy)
{
    ImageFileTexture texture;
    const std::vector<uint8_t> png = WritePNG(RGBFixture(2, 2));
    // The last flag asks for the CPU copy to be dropped after loading. Pixels can then be checked
    // through the recorded upload alone, which must still be ARGB32.
    ASSERT_TRUE(texture->LoadImage(png.data(), png.size(), false, true));
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_TRUE(texture->IsUnreloadable());
    ASSERT_FALSE(m_Device.m_Uploads.empty());
    EXPECT_EQ(m_Device.m_Uploads.back().format, kTexFormatARGB32);
}

TEST_F(ImageFilesTest, CompressOnADXTDeviceStillDecodesTheRealPixels)
{
    const bool saved = GetGraphicsCaps().hasS3TCCompression;
    // The capabilities are global to the process, so the old value is put back at the end of the
    // test. With DXT reported as available and compression requested, both loads must still end in
    // the plain formats, ARGB32 for PNG and RGB24 for JPEG.
    GetGraphicsCaps().hasS3TCCompression = true;
    ImageFileTexture texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatDXT5, 0, 1, 0));
    const std::vector<uint8_t> png = WritePNG(RGBFixture(4, 4));
    EXPECT_TRUE(texture->LoadImage(png.data(), png.size(), true, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(Pixel(*texture, 2, 0)[1], 60);
    EXPECT_EQ(Pixel(*texture, 2, 0)[2], 120);

    const uint8_t grey[3] = {90, 90, 90};
    const std::vector<uint8_t> jpeg = WriteJPEG(8, 8, grey);
    EXPECT_TRUE(texture->LoadImage(jpeg.data(), jpeg.size(), true, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    GetGraphicsCaps().hasS3TCCompression = saved;
}

TEST_F(ImageFilesTest, CompressingPreparationDecodesIntoAnRGBA32Temporary)
{
    ImageFileTexture texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGB24, kTextureCreateMipMaps, 1, 0));
    ImageReference image;
    uint8_t* temporary = nullptr;
    // For a compressed target the texture itself becomes DXT5, while image refers to a separate
    // RGBA32 buffer for the decoder to fill: 8 pixels * 4 bytes = 32 per row. The caller owns that
    // buffer and returns it with FreeDecodedImageTemporary.
    ASSERT_TRUE(PrepareTextureForDecodedImage(*texture, kTexFormatDXT5, 8, 4, true, image, temporary));
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(image.GetImageData(), temporary);
    EXPECT_EQ(image.GetFormat(), kTexFormatRGBA32);
    EXPECT_EQ(image.GetRowBytes(), 32);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatDXT5);
    EXPECT_TRUE(texture->HasMipMap());
    FreeDecodedImageTemporary(temporary);

    // a size the texture refuses: false, nothing to free
    EXPECT_FALSE(PrepareTextureForDecodedImage(*texture, kTexFormatARGB32, 20000, 4, false, image, temporary));
    EXPECT_EQ(temporary, nullptr);
}

TEST_F(ImageFilesTest, EncodeThenLoadKeepsTheRowOrder)
{
    ImageFileTexture source;
    ASSERT_TRUE(Load(*source, WritePNG(RGBFixture(5, 3))));
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(source->EncodeToPNG(png));
    ImageFileTexture back;
    ASSERT_TRUE(back->LoadImage(png.data(), png.size(), false, false));
    ASSERT_EQ(back->GetTextureFormat(), kTexFormatARGB32);
    // PNG is lossless, so all 5 * 3 * 4 = 60 bytes must match, alpha included. A row flip in just
    // one of the two directions would break this.
    EXPECT_EQ(std::memcmp(back->GetTextureData()->GetData(), source->GetTextureData()->GetData(), 5 * 3 * 4), 0);

    // JPEG is lossy: the top rows stay distinct from the bottom ones
    dynamic_array<uint8_t> jpeg;
    ASSERT_TRUE(source->EncodeToJPG(jpeg, 100));
    ASSERT_TRUE(back->LoadImage(jpeg.data(), jpeg.size(), false, false));
    ASSERT_EQ(back->GetTextureFormat(), kTexFormatRGB24);
    // Row 0 is file row 2 with green 2 * 40 = 80, and row 2 is file row 0 with green 0. The
    // tolerance of 12 absorbs JPEG loss but is far too small to hide swapped rows.
    EXPECT_NEAR(Pixel(*back, 0, 0)[1], 80, 12);
    EXPECT_NEAR(Pixel(*back, 0, 2)[1], 0, 12);
}

// Pairs a texture format with the colour type its PNG must declare: RGB with alpha for formats
// that have an alpha channel, plain RGB for the others.
struct ColourTypeCase
{
    const char* name;
    int format;
    int colorType;
};

class EncodeColourTypeTest : public ImageFilesTest, public testing::WithParamInterface<ColourTypeCase>
{
};

TEST_P(EncodeColourTypeTest, WritesTheTypeOfTheFormatsChannels)
{
    const ColourTypeCase& c = GetParam();
    ImageFileTexture texture;
    ASSERT_TRUE(texture->InitTexture(2, 1, c.format, 0, 1, 0));
    ImageReference level;
    ASSERT_TRUE(texture->GetWritableImageReference(&level, 0, 0));
    Image pixel(2, 1, kTexFormatRGBA32);
    const uint8_t rgba[8] = {255, 0, 0, 255, 0, 0, 255, 128};
    std::memcpy(pixel.GetImageData(), rgba, sizeof(rgba));
    // The blit converts from RGBA32 into the format under test, so one set of source pixels serves
    // all cases. Full red and full blue come through RGB565 unchanged, which allows exact
    // comparisons.
    level.BlitImage(pixel, kImageBlitCopy);

    dynamic_array<uint8_t> png;
    ASSERT_TRUE(texture->EncodeToPNG(png));
    // The colour type follows the signature (8), chunk length (4), type (4), width and height (8)
    // and bit depth (1), which puts it at offset 25.
    EXPECT_EQ(png[25], c.colorType);
    png_image decoded;
    // libpng's simplified reader requires a cleared structure with its version set. Asking for
    // RGBA output afterwards makes it supply alpha 255 where the file has none, so all cases are
    // read the same way.
    std::memset(&decoded, 0, sizeof(decoded));
    decoded.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&decoded, png.data(), png.size()));
    decoded.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(decoded));
    ASSERT_TRUE(png_image_finish_read(&decoded, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[6], 255);
    // The second pixel was given alpha 128. It must survive in files with an alpha channel and
    // read as opaque in the rest.
    EXPECT_EQ(pixels[7], c.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 128 : 255);
}

INSTANTIATE_TEST_SUITE_P(Formats, EncodeColourTypeTest,
                         testing::Values(ColourTypeCase{"ARGB32", kTexFormatARGB32, PNG_COLOR_TYPE_RGB_ALPHA},
                                         ColourTypeCase{"RGBA32", kTexFormatRGBA32, PNG_COLOR_TYPE_RGB_ALPHA},
                                         ColourTypeCase{"RGB24", kTexFormatRGB24, PNG_COLOR_TYPE_RGB},
                                         ColourTypeCase{"RGB565", kTexFormatRGB565, PNG_COLOR_TYPE_RGB}),
                         [](const testing::TestParamInfo<ColourTypeCase>& info) { return std::string(info.param.name); });

TEST_F(ImageFilesTest, EncodeToRefusesWhatItCannotEncode)
{
    struct RefusalCase
    {
        const char* name;
        int format; // 0: no CPU data
        int kind;
        const char* error;
    };
    const RefusalCase cases[] = {
        {"compressed", kTexFormatDXT5, 0,
         "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"},
        {"no data", 0, 0, "Unable to retrieve image reference"},
        {"unaddressable R16", kTexFormatR16, 0, "Unable to retrieve image reference"},
        {"unknown kind", kTexFormatRGB24, 7, "Failed to encode to JPG"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImageFileErrors().clear();
        ImageFileTexture texture;
        // Format 0 skips InitTexture and leaves the freshly reset texture without pixels, which is
        // the state the no data case needs.
        if (c.format != 0)
        {
            ASSERT_TRUE(texture->InitTexture(4, 4, c.format, 0, 1, 0));
        }
        dynamic_array<uint8_t> out;
        EXPECT_FALSE(texture->EncodeTo(out, c.kind, 75));
        // A refusal must leave the output empty and log exactly one message, the one that names
        // the cause.
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(ImageFileErrors(), std::vector<std::string>{c.error});
    }
    ImageFileTexture rgb;
    ASSERT_TRUE(rgb->InitTexture(4, 4, kTexFormatRGB24, 0, 1, 0));
    dynamic_array<uint8_t> out;
    // Quality 0 is accepted and still yields a JPEG, recognised by its start marker FF D8.
    EXPECT_TRUE(rgb->EncodeToJPG(out, 0));
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xD8);
}

// The first append fits the capacity exactly: 100. One more byte needs 101, but the capacity grows
// by half to 150, so a long run of small appends does not reallocate each time. Appending zero
// bytes from a null pointer succeeds and changes nothing.
TEST(AppendBytesTest, GrowsByAtLeastHalfAndKeepsWhatWasThere)
{
    dynamic_array<uint8_t> out;
    const uint8_t bytes[100] = {1, 2, 3};
    ASSERT_TRUE(AppendBytes(out, bytes, 100));
    EXPECT_EQ(out.capacity(), 100u);
    ASSERT_TRUE(AppendBytes(out, bytes, 1));
    EXPECT_EQ(out.capacity(), 150u);
    EXPECT_EQ(out.size(), 101u);
    EXPECT_EQ(out[100], 1);
    EXPECT_EQ(out[2], 3);
    ASSERT_TRUE(AppendBytes(out, nullptr, 0));
    EXPECT_EQ(out.size(), 101u);
}
} // namespace
