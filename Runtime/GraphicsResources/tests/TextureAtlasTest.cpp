/*
 * Checks how several textures are packed into one atlas and how the split tree behind it hands out
 * places. FakeTexture serves both as source and as atlas: it holds real pixel bytes and records
 * the calls made on it. The fixture's Pack presets the rectangles to -1 and runs PackTextureAtlas,
 * after which the tests compare rectangles, atlas bytes, recorded calls and the messages in
 * g_Errors. Graphics caps and the log callback are global, so the fixture sets them before each
 * test and resets them after it. The node tests at the end drive AtlasNode directly, without
 * textures.
 */
#include "Runtime/GraphicsResources/TextureAtlas.h"

#include "Runtime/GraphicsResources/Internal/AtlasNode.h"

#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Global because the log callback carries no context pointer. SetUp clears it, so tests can
// compare the whole list instead of searching it.
std::vector<std::string> g_Errors;

void RecordError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        g_Errors.push_back(message);
}

// Block formats are counted in 4 x 4 blocks rounded up, so a 2 x 2 or 1 x 1 DXT1 level still takes
// a full 8 bytes. Formats not named here count as 4 bytes a pixel; one of another size needs its
// own case both here and in RowBytes.
int BytesOfLevel(TextureFormat format, int width, int height)
{
    if (format == kTexFormatDXT1)
        return ((width + 3) / 4) * ((height + 3) / 4) * 8;
    if (format == kTexFormatDXT5)
        return ((width + 3) / 4) * ((height + 3) / 4) * 16;
    const int bpp = (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444) ? 2 : 4;
    return width * height * bpp;
}

// For block formats this is one row of blocks, which covers four texel rows: a 32 wide DXT1 level
// has 8 blocks, so 64 bytes. It has to agree with BytesOfLevel, since images are handed out with
// this stride over levels of that size.
int RowBytes(TextureFormat format, int width)
{
    if (format == kTexFormatDXT1)
        return ((width + 3) / 4) * 8;
    if (format == kTexFormatDXT5)
        return ((width + 3) / 4) * 16;
    return width * ((format == kTexFormatARGB4444 || format == kTexFormatRGBA4444) ? 2 : 4);
}

// A texture with a full mip chain (or one level) in one block, like the texture data record.
class FakeTexture : public AtlasTexture
{
public:
    // Leaves the texture without pixels or levels, the state of an atlas before InitTexture.
    FakeTexture() = default;
    // The fill byte goes into all bytes of all levels, so one byte found in the atlas tells which
    // source it came from.
    FakeTexture(std::string name, int width, int height, TextureFormat format, bool mips, uint8_t fill)
        : m_Name(std::move(name))
    {
        Allocate(width, height, format, mips);
        std::fill(m_Data.begin(), m_Data.end(), fill);
    }

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_Mips; }
    int GetMipmapCount() const override { return int(m_Offsets.size()); }
    TextureFormat GetTextureFormat() const override { return m_Format; }
    // data() of an empty vector need not be null, so the empty case is answered explicitly.
    uint8_t* GetRawImageData() override { return m_Data.empty() ? nullptr : m_Data.data(); }
    size_t GetRawImageDataSize() const override { return m_Data.size(); }
    const char* GetName() const override { return m_Name.c_str(); }

    // The arguments are recorded before the refusal, so a test can tell a refused call from no
    // call at all, which leaves -1. A refusal keeps the old size and pixels. Bit 0 of the flags
    // asks for the mip chain.
    bool InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t) override
    {
        m_InitFlags = flags;
        m_InitImages = imageCount;
        if (m_RefuseInit)
            return false;
        Allocate(width, height, TextureFormat(format), (flags & 1) != 0);
        std::fill(m_Data.begin(), m_Data.end(), uint8_t(0xCD)); // the packer must clear it
        return true;
    }
    void RebuildMipMap() override { ++m_Rebuilds; }
    void UnshareTextureData() override { ++m_Unshares; }
    // Refuses when the texture is marked unreadable, has no pixels, or lacks the face or level.
    // The image points straight into m_Data, so writes through it change this texture, and another
    // InitTexture may invalidate it.
    bool GetWritableImageReference(ImageReference& image, int face, int level) override
    {
        if (!m_Readable || m_Data.empty() || face != 0 || level >= GetMipmapCount())
            return false;
        const int width = std::max(1, m_Width >> level);
        image.Init(width, std::max(1, m_Height >> level), RowBytes(m_Format, width), m_Format,
                   m_Data.data() + m_Offsets[size_t(level)]);
        return true;
    }
    // Paints the whole target in one fixed colour and ignores the texture's own pixels, so
    // extracted texels can be told from copied ones. The ASSERT returns only from this method; the
    // packer carries on.
    void ExtractImage(const ImageReference& image, int) override
    {
        ++m_Extracts;
        ASSERT_EQ(image.GetFormat(), kTexFormatRGBA32);
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                std::memcpy(image.GetRowPtr(y) + x * 4, m_ExtractRgba, 4);
    }
    void MakeUnreadable() override { m_MadeUnreadable = true; }
    void AfterLoad(int mode) override { m_AfterLoadModes.push_back(mode); }

    uint8_t* Level(int level) { return m_Data.data() + m_Offsets[size_t(level)]; }

    std::string m_Name = "atlas";
    bool m_Readable = true;
    bool m_RefuseInit = false;
    // Four different values, so that swapped channels show up in the atlas.
    uint8_t m_ExtractRgba[4] = {10, 20, 30, 40};
    // -1 means that InitTexture was not called; 0 would be a real value for the flags.
    int m_InitFlags = -1;
    int m_InitImages = -1;
    int m_Rebuilds = 0;
    int m_Unshares = 0;
    int m_Extracts = 0;
    bool m_MadeUnreadable = false;
    // One entry per call, so an empty list means the atlas was not applied and {0} means it was
    // applied once with mode 0.
    std::vector<int> m_AfterLoadModes;
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    bool m_Mips = false;
    std::vector<uint8_t> m_Data;
    // Byte offset of each level in m_Data; its length is the mip count.
    std::vector<size_t> m_Offsets;

private:
    // Lays the levels end to end, noting each offset before adding the level's size. A 32 x 32
    // DXT1 chain takes 512, 128, 32, 8, 8 and 8 bytes, 696 in all, with offsets 0, 512, 640, 672,
    // 680 and 688. The shorter side of an oblong texture stays at 1 until the longer one gets
    // there too.
    void Allocate(int width, int height, TextureFormat format, bool mips)
    {
        m_Width = width;
        m_Height = height;
        m_Format = format;
        m_Mips = mips;
        m_Offsets.clear();
        size_t total = 0;
        for (int w = width, h = height;; w = std::max(1, w / 2), h = std::max(1, h / 2))
        {
            m_Offsets.push_back(total);
            total += size_t(BytesOfLevel(format, w, h));
            if (!mips || (w == 1 && h == 1))
                break;
        }
        m_Data.assign(total, 0);
    }
};

class TextureAtlasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCaps();
        // Above the 2048 that Pack passes by default, so the requested maximum decides unless a
        // test lowers this one.
        GetGraphicsCaps().maxTextureSize = 4096;
        g_Errors.clear();
        SetLogCallback(&RecordError, false);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        ResetGraphicsCaps();
    }

    bool Pack(std::vector<AtlasTexture*> textures, int maximumSize = 2048, int padding = 0, bool apply = true)
    {
        // No packed rectangle can be -1, so an entry that still holds it was not written.
        m_Rects.assign(textures.size(), Rectf(-1.0f, -1.0f, -1.0f, -1.0f));
        // The last argument, which makes the atlas unreadable, is fixed to false here; the test of
        // that option calls the packer itself.
        return PackTextureAtlas(m_Atlas, maximumSize, int(textures.size()), textures.data(), m_Rects.data(),
                                padding, apply, false);
    }

    FakeTexture m_Atlas;
    std::vector<Rectf> m_Rects;
};

TEST_F(TextureAtlasTest, OnlyNullEntriesSucceedWithEmptyRectanglesAndOnlyApplyTheAtlas)
{
    EXPECT_TRUE(Pack({nullptr, nullptr, nullptr}));
    for (const Rectf& rect : m_Rects)
        EXPECT_EQ(rect, Rectf(0, 0, 0, 0));
    EXPECT_EQ(m_Atlas.m_InitFlags, -1); // nothing packed
    EXPECT_EQ(m_Atlas.m_Rebuilds, 1);   // no pixel data: the mip maps are rebuilt
    EXPECT_EQ(m_Atlas.m_AfterLoadModes, std::vector<int>{0});
    EXPECT_TRUE(g_Errors.empty());
}

TEST_F(TextureAtlasTest, OneTextureFillsTheWholeAtlas)
{
    FakeTexture texture("a", 64, 64, kTexFormatARGB32, false, 0x5A);
    EXPECT_TRUE(Pack({&texture}));
    EXPECT_EQ(m_Rects[0], Rectf(0, 0, 1, 1));
    EXPECT_EQ(m_Atlas.GetDataWidth(), 64);
    EXPECT_EQ(m_Atlas.GetDataHeight(), 64);
    EXPECT_EQ(m_Atlas.GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(m_Atlas.m_InitFlags, 0);
    EXPECT_EQ(m_Atlas.m_InitImages, 1);
    EXPECT_EQ(m_Atlas.m_Unshares, 1);
    // Size, format and level count match, so the atlas must be a byte for byte copy of its only
    // source.
    EXPECT_EQ(m_Atlas.m_Data, texture.m_Data);
}

TEST_F(TextureAtlasTest, TwoTexturesSitSideBySideAndRepeatsShareTheirRectangle)
{
    FakeTexture a("a", 64, 64, kTexFormatARGB32, false, 0x11);
    FakeTexture b("b", 64, 64, kTexFormatARGB32, false, 0x22);
    // The atlas of 128 x 64 has room for two 64 x 64 textures only, so the repeated entry cannot
    // have been given a place of its own.
    EXPECT_TRUE(Pack({&a, nullptr, &b, &a}));
    EXPECT_EQ(m_Atlas.GetDataWidth(), 128);
    EXPECT_EQ(m_Atlas.GetDataHeight(), 64);
    const Rectf left(0, 0, 0.5f, 1), right(0.5f, 0, 0.5f, 1);
    // Which texture goes left is left open; both orders pass, and the checks below follow the one
    // found.
    EXPECT_TRUE((m_Rects[0] == left && m_Rects[2] == right) || (m_Rects[0] == right && m_Rects[2] == left));
    EXPECT_EQ(m_Rects[1], Rectf(0, 0, 0, 0));
    EXPECT_EQ(m_Rects[3], m_Rects[0]);

    // Each texture's texels landed in its half of every row.
    const int aColumn = m_Rects[0].x == 0 ? 0 : 64;
    // Visits rows 0, 21, 42 and 63, so both the first and the last row are covered.
    for (int y = 0; y < 64; y += 21)
    {
        EXPECT_EQ(m_Atlas.m_Data[size_t(y * 128 + aColumn) * 4], 0x11);
        // 64 - aColumn is the start of the other half. The +3 looks at the last byte of the texel,
        // where the line above looks at the first.
        EXPECT_EQ(m_Atlas.m_Data[size_t(y * 128 + (64 - aColumn)) * 4 + 3], 0x22);
    }
}

TEST_F(TextureAtlasTest, OversizedSideIsHalvedUntilItFitsAndScaledIn)
{
    FakeTexture wide("wide", 3000, 8, kTexFormatARGB32, false, 0);
    // Only the first row is written, and only its second byte, which is red in ARGB order. The
    // largest value is 2999 / 12 = 249, so the ramp does not wrap in a byte.
    for (int x = 0; x < 3000; ++x)
        wide.m_Data[size_t(x) * 4 + 1] = uint8_t(x / 12); // red rises along the row
    // 3000 becomes 1500 and then 750, the first width within 1024. The rectangle therefore covers
    // 750 of 1024 texels, and column 760 lies just past it.
    EXPECT_TRUE(Pack({&wide}, 1024));
    EXPECT_EQ(m_Atlas.GetDataWidth(), 1024);
    EXPECT_FLOAT_EQ(m_Rects[0].width, 750.0f / 1024.0f);
    EXPECT_EQ(m_Rects[0].x, 0.0f);
    // Scaled by 4: atlas texel x samples source texel 4x.
    EXPECT_EQ(m_Atlas.m_Data[size_t(100) * 4 + 1], uint8_t(400 / 12));
    EXPECT_EQ(m_Atlas.m_Data[size_t(760) * 4 + 1], 0); // beyond the texture the atlas stays clear
}

TEST_F(TextureAtlasTest, RefusedInitLogsAndLeavesRectanglesOfTexturesUnwritten)
{
    m_Atlas.m_RefuseInit = true;
    FakeTexture texture("a", 16, 16, kTexFormatARGB32, false, 1);
    // The null entry gets its empty rectangle although the call fails, while the real texture
    // keeps the preset -1. The atlas must not be applied either, even though Pack asks for it.
    EXPECT_FALSE(Pack({&texture, nullptr}));
    EXPECT_EQ(g_Errors, std::vector<std::string>{"Unable to init atlas texture"});
    EXPECT_EQ(m_Rects[0], Rectf(-1, -1, -1, -1));
    EXPECT_EQ(m_Rects[1], Rectf(0, 0, 0, 0));
    EXPECT_TRUE(m_Atlas.m_AfterLoadModes.empty());
}

// Formats of the sources decide the atlas format, its mip maps and the copying path.
struct FormatCase
{
    const char* name;
    std::vector<std::pair<TextureFormat, bool>> textures; // format, mip maps
    bool supportsARGB4444;
    bool supportsRGBA4444;
    TextureFormat expected;
    // 1 asks for mip maps, 0 for a single level.
    int expectedFlags;
};

class TextureAtlasFormatTest : public TextureAtlasTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(TextureAtlasFormatTest, ChoosesTheAtlasFormat)
{
    const FormatCase& c = GetParam();
    // Support has to be set before packing, as it takes part in the choice of format. TearDown
    // resets it for the next case.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatARGB4444] = c.supportsARGB4444;
    GetGraphicsCaps().supportsTextureFormat[kTexFormatRGBA4444] = c.supportsRGBA4444;
    std::vector<FakeTexture> textures;
    textures.reserve(c.textures.size());
    for (const auto& [format, mips] : c.textures)
        textures.emplace_back("t", 32, 32, format, mips, uint8_t(0x40 + textures.size()));
    std::vector<AtlasTexture*> pointers;
    // Addresses are collected only after the last texture is in place, since a growing vector may
    // move its elements.
    for (FakeTexture& texture : textures)
        pointers.push_back(&texture);
    ASSERT_TRUE(Pack(pointers));
    EXPECT_EQ(m_Atlas.GetTextureFormat(), c.expected);
    EXPECT_EQ(m_Atlas.m_InitFlags, c.expectedFlags);
    // Block-compressed atlases are uploaded as packed; others get their mip maps rebuilt.
    EXPECT_EQ(m_Atlas.m_Rebuilds, IsCompressedTextureFormat(c.expected) ? 0 : 1);
}

// One DXT5 source turns a DXT1 set into DXT5, whichever comes first. Compressed sources that
// disagree about mip maps fall back to ARGB32, and one source with mips is enough to give the
// atlas mips. 16-bit sources stay 16-bit only among themselves: without ARGB4444 support RGBA4444
// is taken, without either ARGB32, and a single ARGB32 source forces ARGB32 even where both are
// supported.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureAtlasFormatTest,
    ::testing::Values(
        FormatCase{"Dxt1PairWithMips",
                   {{kTexFormatDXT1, true}, {kTexFormatDXT1, true}},
                   false,
                   false,
                   kTexFormatDXT1,
                   1},
        FormatCase{"Dxt1WithDxt5",
                   {{kTexFormatDXT1, false}, {kTexFormatDXT5, false}},
                   false,
                   false,
                   kTexFormatDXT5,
                   0},
        FormatCase{"Dxt5ThenDxt1",
                   {{kTexFormatDXT5, false}, {kTexFormatDXT1, false}},
                   false,
                   false,
                   kTexFormatDXT5,
                   0},
        FormatCase{"MixedMipsFallBack",
                   {{kTexFormatDXT1, true}, {kTexFormatDXT1, false}},
                   false,
                   false,
                   kTexFormatARGB32,
                   1},
        FormatCase{"Dxt1WithArgb32",
                   {{kTexFormatDXT1, false}, {kTexFormatARGB32, false}},
                   false,
                   false,
                   kTexFormatARGB32,
                   0},
        FormatCase{"FourArgb4444",
                   {{kTexFormatARGB4444, false},
                    {kTexFormatARGB4444, false},
                    {kTexFormatARGB4444, false},
                    {kTexFormatARGB4444, false}},
                   true,
                   true,
                   kTexFormatARGB4444,
                   0},
        FormatCase{"SixteenBitWithoutArgb4444",
                   {{kTexFormatARGB4444, false}, {kTexFormatRGBA4444, false}},
                   false,
                   true,
                   kTexFormatRGBA4444,
                   0},
        FormatCase{"SixteenBitUnsupported", {{kTexFormatARGB4444, false}}, false, false, kTexFormatARGB32, 0},
        FormatCase{"SixteenBitWithArgb32",
                   {{kTexFormatARGB4444, false}, {kTexFormatARGB32, false}},
                   true,
                   true,
                   kTexFormatARGB32,
                   0}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(TextureAtlasTest, Dxt1BlocksInADxt5AtlasGetOpaqueAlphaHalves)
{
    FakeTexture dxt1("one", 32, 32, kTexFormatDXT1, false, 0);
    FakeTexture dxt5("five", 32, 32, kTexFormatDXT5, false, 0x77);
    // Rising bytes give neighbouring blocks different contents, so a block copied from the wrong
    // place is noticed.
    for (size_t i = 0; i < dxt1.m_Data.size(); ++i)
        dxt1.m_Data[i] = uint8_t(i);
    ASSERT_TRUE(Pack({&dxt1, &dxt5}));
    ASSERT_EQ(m_Atlas.GetTextureFormat(), kTexFormatDXT5);
    ASSERT_EQ(m_Atlas.GetDataWidth(), 64);
    // The rectangle is a fraction of the atlas: times 64 gives texels, and divided by 4 gives
    // blocks.
    const int blockX = int(m_Rects[0].x * 64) / 4;
    const int rowBytes = 16 * 16; // 16 blocks of 16 bytes per atlas block row
    // The 32 x 32 source has 8 x 8 blocks. Block rows 0 and 7 and block columns 0, 3 and 6 are
    // sampled.
    for (int by = 0; by < 8; by += 7)
        for (int bx = 0; bx < 8; bx += 3)
        {
            const uint8_t* block = m_Atlas.m_Data.data() + by * rowBytes + (blockX + bx) * 16;
            const uint8_t* colour = dxt1.m_Data.data() + (by * 8 + bx) * 8;
            // A DXT5 block starts with 8 bytes of alpha, followed by 8 bytes of colour laid out as
            // in DXT1. With both end points at 0xFF and all indices at 7, each texel decodes to
            // alpha 255.
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(block[i], 0xFF);
            EXPECT_EQ(std::memcmp(block + 8, colour, 8), 0);
        }
}

TEST_F(TextureAtlasTest, Dxt1MipLevelsAreCopiedBlockByBlock)
{
    FakeTexture a("a", 32, 32, kTexFormatDXT1, true, 0);
    FakeTexture b("b", 32, 32, kTexFormatDXT1, true, 0);
    for (int level = 0; level < a.GetMipmapCount(); ++level)
    {
        // The high digit names the texture and the low digit the level, so one byte shows where a
        // copied block came from. The count comes from BytesOfLevel because levels below 4 x 4
        // still fill a whole block.
        std::fill_n(a.Level(level),
                    BytesOfLevel(kTexFormatDXT1, std::max(1, 32 >> level), std::max(1, 32 >> level)),
                    uint8_t(0x10 + level));
        std::fill_n(b.Level(level),
                    BytesOfLevel(kTexFormatDXT1, std::max(1, 32 >> level), std::max(1, 32 >> level)),
                    uint8_t(0x20 + level));
    }
    ASSERT_TRUE(Pack({&a, &b}));
    ASSERT_EQ(m_Atlas.GetTextureFormat(), kTexFormatDXT1);
    ASSERT_EQ(m_Atlas.GetDataWidth(), 64);
    // The right-hand texture is the one to check, as its offset has to be halved with each level;
    // the left one starts at 0 on all of them.
    FakeTexture& right = m_Rects[0].x > 0 ? a : b;
    const uint8_t base = &right == &a ? 0x10 : 0x20;
    // Level 1 (32x16 atlas, 8x4 blocks): the right texture starts at x 16, block 4.
    EXPECT_EQ(m_Atlas.Level(1)[4 * 8], base + 1);
    // Level 2: x 8 is still on the grid but the node is 8 wide -> copied; level 3 (x 4) stops.
    EXPECT_EQ(m_Atlas.Level(2)[2 * 8], base + 2);
    // Zero rather than 0xCD also shows that the packer cleared the levels it does not fill.
    EXPECT_EQ(m_Atlas.Level(3)[1 * 8], 0);
}

TEST_F(TextureAtlasTest, UnreadableDxtTextureLogsAndLeavesItsBlocksZero)
{
    FakeTexture readable("fine", 32, 32, kTexFormatDXT1, false, 0x33);
    FakeTexture locked("locked", 32, 32, kTexFormatDXT1, false, 0x44);
    locked.m_Readable = false;
    // An unreadable source does not fail the pack: it logs an error and still gets its rectangle,
    // with zero blocks behind it.
    ASSERT_TRUE(Pack({&readable, &locked}));
    EXPECT_EQ(g_Errors,
              std::vector<std::string>{"Could not read texture data for texture 'locked'. Make sure that "
                                       "Read/Write access is enabled in the texture importer advanced "
                                       "settings\n"});
    // Block column of each texture in the first block row; times 8 bytes this is the index into
    // the DXT1 data.
    const int lockedBlock = int(m_Rects[1].x * 64) / 4;
    const int readableBlock = int(m_Rects[0].x * 64) / 4;
    EXPECT_EQ(m_Atlas.m_Data[size_t(lockedBlock) * 8], 0);
    EXPECT_EQ(m_Atlas.m_Data[size_t(readableBlock) * 8], 0x33);
}

TEST_F(TextureAtlasTest, UnreadableOrCompressedSourcesAreExtractedIntoAnUncompressedAtlas)
{
    FakeTexture locked("locked", 16, 16, kTexFormatARGB32, false, 0x44);
    locked.m_Readable = false;
    FakeTexture compressed("dxt", 16, 16, kTexFormatDXT1, false, 0x55);
    // Mixing in ARGB32 makes the atlas uncompressed. Both sources then go through ExtractImage,
    // the first because it hands out no image, the second because its blocks cannot be copied as
    // pixels.
    ASSERT_TRUE(Pack({&locked, &compressed}));
    ASSERT_EQ(m_Atlas.GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(locked.m_Extracts, 1);
    EXPECT_EQ(compressed.m_Extracts, 1);
    const int width = m_Atlas.GetDataWidth();
    const int lockedX = int(m_Rects[0].x * float(width));
    // The row is taken from the rectangle as well, so the check holds for textures placed side by
    // side or one above the other.
    const uint8_t* texel =
        m_Atlas.m_Data.data() + (width * int(m_Rects[0].y * m_Atlas.GetDataHeight()) + lockedX) * 4;
    // RGBA 10 20 30 40 written as ARGB.
    EXPECT_EQ(texel[0], 40);
    EXPECT_EQ(texel[1], 10);
    EXPECT_EQ(texel[3], 30);
}

TEST_F(TextureAtlasTest, ApplyCanDropReadability)
{
    FakeTexture texture("a", 8, 8, kTexFormatARGB32, false, 1);
    std::vector<AtlasTexture*> list{&texture};
    Rectf rect;
    EXPECT_TRUE(PackTextureAtlas(m_Atlas, 64, 1, list.data(), &rect, 0, true, true));
    EXPECT_TRUE(m_Atlas.m_MadeUnreadable);
    EXPECT_EQ(m_Atlas.m_AfterLoadModes, std::vector<int>{0});

    // The same request without applying: the atlas must stay readable, so dropping readability
    // depends on the apply step.
    FakeTexture second;
    EXPECT_TRUE(PackTextureAtlas(second, 64, 1, list.data(), &rect, 0, false, true));
    EXPECT_FALSE(second.m_MadeUnreadable);
    EXPECT_TRUE(second.m_AfterLoadModes.empty());
}

TEST_F(TextureAtlasTest, DeviceMaximumCapsTheAtlasAndShrinkingFitsTheRest)
{
    GetGraphicsCaps().maxTextureSize = 64;
    std::vector<FakeTexture> textures;
    textures.reserve(5);
    for (int i = 0; i < 5; ++i)
        textures.emplace_back("t", 64, 64, kTexFormatARGB32, false, uint8_t(i));
    std::vector<AtlasTexture*> pointers;
    for (FakeTexture& texture : textures)
        pointers.push_back(&texture);
    // The device limit of 64 overrides the 2048 asked for. Four textures of 32 x 32 already fill
    // 64 x 64, so five fit only if some shrink further; 0.5 is the width of 32 texels.
    ASSERT_TRUE(Pack(pointers, 2048));
    EXPECT_EQ(m_Atlas.GetDataWidth(), 64);
    EXPECT_EQ(m_Atlas.GetDataHeight(), 64);
    for (size_t i = 0; i < m_Rects.size(); ++i)
    {
        EXPECT_LE(m_Rects[i].width, 0.5f);
        EXPECT_LE(m_Rects[i].GetXMax(), 1.0f);
        EXPECT_LE(m_Rects[i].GetYMax(), 1.0f);
        // Two rectangles are apart when one ends at or before the start of the other on either
        // axis. Using >= lets neighbours share an edge.
        for (size_t j = 0; j < i; ++j) // no two rectangles overlap
            EXPECT_TRUE(m_Rects[i].x >= m_Rects[j].GetXMax() || m_Rects[j].x >= m_Rects[i].GetXMax() ||
                        m_Rects[i].y >= m_Rects[j].GetYMax() || m_Rects[j].y >= m_Rects[i].GetYMax());
    }
}

TEST_F(TextureAtlasTest, MaximumThatIsNotAPowerOfTwoStillEnds)
{
    // Starts at 64x32; doubling would step from 128 over 150 to 256 and never meet the maximum.
    FakeTexture a("a", 140, 10, kTexFormatARGB32, false, 1);
    // 140 is within 150, so the texture keeps its size and only the atlas width has to stop at the
    // maximum.
    ASSERT_TRUE(Pack({&a}, 150));
    EXPECT_EQ(m_Atlas.GetDataWidth(), 150);
    EXPECT_LE(m_Atlas.GetDataHeight(), 150);
    EXPECT_FLOAT_EQ(m_Rects[0].width, 140.0f / 150.0f);
}
// Where four 30x30 rectangles land in a 64x64 tree: block alignment and padding move the splits.
struct InsertCase
{
    const char* name;
    float padding;
    bool aligned;
    float second; // x of the second rectangle and y of the third
};

class AtlasNodeInsertTest : public ::testing::TestWithParam<InsertCase>
{
};

// Each insertion takes a free leaf and splits off what remains. The four corners are expected in
// the order top left, right, below, diagonal, so a change in the order in which leaves are
// searched fails here too.
TEST_P(AtlasNodeInsertTest, SplitsFreeLeaves)
{
    const InsertCase c = GetParam();
    AtlasNode root(0, 0, 64, 64);
    std::vector<std::pair<float, float>> corners;
    for (int i = 0; i < 4; ++i)
    {
        AtlasNode* node = root.Insert(30, 30, c.padding, c.aligned);
        ASSERT_NE(node, nullptr) << i;
        EXPECT_TRUE(node->taken);
        corners.push_back({node->x, node->y});
    }
    const std::vector<std::pair<float, float>> expected{
        {0, 0}, {c.second, 0}, {0, c.second}, {c.second, c.second}};
    EXPECT_EQ(corners, expected);
    // Nothing of 30 x 30 is left: unpadded, 64 - 60 leaves strips 4 wide, and at a step of 32 the
    // four places use up both sides.
    EXPECT_EQ(root.Insert(30, 30, c.padding, c.aligned), nullptr); // full
    // Reset has to drop the children and the taken mark together; the 64 x 64 insertion below
    // needs the root as one undivided free leaf.
    root.Reset();
    EXPECT_EQ(root.child[0], nullptr);
    EXPECT_FALSE(root.taken);
    EXPECT_NE(root.Insert(64, 64, 0, false), nullptr); // one free leaf again
}

// Unaligned places start at 30, right after the rectangle. Block alignment moves the start to 32,
// the next multiple of 4, and a padding of 2 gives 30 + 2 = 32 as well.
INSTANTIATE_TEST_SUITE_P(Cases, AtlasNodeInsertTest,
                         ::testing::Values(InsertCase{"Tight", 0, false, 30},
                                           InsertCase{"BlockAligned", 0, true, 32},
                                           InsertCase{"Padded", 2, false, 32}),
                         [](const ::testing::TestParamInfo<InsertCase>& info)
                         { return std::string(info.param.name); });
} // namespace
