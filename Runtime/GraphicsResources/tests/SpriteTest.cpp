// Sprites: the quad and its UVs, tight meshes and their fall-backs, what mesh generation hands the
// outline tracer (crop, tolerance, extrude), failures that leave the outputs alone, the UV
// rectangles, the textures' reload notice and the stored form.
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Internal/SpriteOutlineTracer.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/SpriteMeshGeneration.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/SpriteOutline.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Built on first use, so the callback can rely on it. SetUp empties it for each test.
std::vector<std::string>& SpriteErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

void RecordSpriteError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        SpriteErrors().push_back(message);
}

// Owns one engine object for the length of a scope. Copying is forbidden because two holders would
// destroy the same object. The tests declare the texture's holder before the sprite's, so the
// sprite is destroyed first and its texture outlives it.
template <class T> class ObjectHolder
{
public:
    ObjectHolder()
    {
        EnsureTextureTestClasses();
        // The cast is unchecked: it relies on the class ID being registered for T, which the call
        // above it takes care of.
        m_Object = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Object->Reset();
    }
    ~ObjectHolder() { DestroySingleObject(m_Object); }
    ObjectHolder(const ObjectHolder&) = delete;
    ObjectHolder& operator=(const ObjectHolder&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    T* get() const { return m_Object; }

private:
    T* m_Object;
};

// What the last trace received.
struct TraceCall
{
    // A count of 0 tells a tracer that was not called from one that was called with zero
    // arguments.
    int calls = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    float tolerance = 0;
    unsigned alphaTolerance = 0;
    bool holes = false;
    int extrude = 0;
};
// Global because the trace function is a plain function; SetUp puts it back to its start values.
TraceCall g_Trace;

// Stands in for the real tracer. It leaves the generator untouched, so whoever called it finds no
// outlines, and the tests below depend on that.
void RecordTrace(SpriteOutlineGenerator&, const uint8_t* rgba32, int width, int height, float tolerance,
                 unsigned alphaTolerance, bool holes, int extrude, float, int)
{
    ++g_Trace.calls;
    g_Trace.width = width;
    g_Trace.height = height;
    // The pixels are copied because the buffer belongs to the caller. The size is computed as
    // size_t so that large sizes do not overflow an int.
    g_Trace.pixels.assign(rgba32, rgba32 + size_t(width) * height * 4);
    g_Trace.tolerance = tolerance;
    g_Trace.alphaTolerance = alphaTolerance;
    g_Trace.holes = holes;
    g_Trace.extrude = extrude;
}

class SpriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SpriteErrors().clear();
        SetLogCallback(&RecordSpriteError, false);
        g_Trace = TraceCall();
    }
    void TearDown() override
    {
        // Null ends the replacement, so tests that do not install RecordTrace get the real tracer.
        SetSpriteOutlineTraceFunction(nullptr);
        SetLogCallback(nullptr, false);
    }

    // An RGBA32 texture; pixel (x, y) gets red x, green y and the alpha the function gives.
    template <class Alpha> void Fill(Texture2D& texture, int width, int height, Alpha alpha)
    {
        // A failed assertion here returns from Fill only; the calling test goes on.
        ASSERT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* data = texture.GetTextureData()->GetData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows follow one another without gaps, four bytes to a pixel. Red and green hold
                // the position, so a test can tell from a copied pixel where it came from; this
                // works up to 256 in each direction, after which the bytes wrap.
                uint8_t* p = data + (size_t(y) * width + x) * 4;
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = 0;
                p[3] = alpha(x, y);
            }
    }
    static uint8_t Opaque(int, int) { return 255; }

    TextureRecordingGfxDevice m_Device;
};

void ExpectVertex(const SpriteVertex& v, float x, float y)
{
    EXPECT_NEAR(v.pos.x, x, 1e-6f);
    EXPECT_NEAR(v.pos.y, y, 1e-6f);
    EXPECT_EQ(v.pos.z, 0.0f);
}

// With the pivot in the middle, a 64 pixel side reaches 32 pixels each way, and at 100 pixels per
// unit that is 0.32. The vertices come as top left, top right, bottom left, bottom right.
TEST_F(SpriteTest, QuadOfACentredPivotAndItsUVs)
{
    ObjectHolder<Texture2D> texture;
    Fill(*texture, 128, 128, Opaque);
    ObjectHolder<Sprite> sprite;
    ASSERT_TRUE(sprite->Initialize(texture.get(), Rectf(32, 0, 64, 64), Vector2f(0.5f, 0.5f), 100, 0,
                                   kSpriteMeshFullRect, Vector4f(0, 0, 0, 0)));
    const SpriteRenderData& rd = sprite->GetRenderData();
    ASSERT_EQ(rd.vertices.size(), 4u);
    ExpectVertex(rd.vertices[0], -0.32f, 0.32f);
    ExpectVertex(rd.vertices[1], 0.32f, 0.32f);
    ExpectVertex(rd.vertices[2], -0.32f, -0.32f);
    ExpectVertex(rd.vertices[3], 0.32f, -0.32f);
    // Two triangles that share the edge between vertices 1 and 2.
    EXPECT_EQ(rd.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(rd.textureRect, Rectf(32, 0, 64, 64));
    EXPECT_EQ(rd.settingsRaw & kSpriteTightMesh, 0u);
    // Initialize leaves the UVs to be computed later by UpdateUVs. The reference rd sees that
    // change because it refers to the sprite's own data.
    EXPECT_TRUE(rd.uvsDirty);

    // The UVs land on the texture rectangle's corners.
    sprite->UpdateUVs(false);
    EXPECT_FALSE(rd.uvsDirty);
    // The rectangle covers x 32 to 96 and y 0 to 64 of a 128 x 128 texture, so u runs from 32 /
    // 128 = 0.25 to 0.75 and v from 0 to 0.5.
    EXPECT_NEAR(rd.vertices[0].uv.x, 0.25f, 1e-6f);
    EXPECT_NEAR(rd.vertices[0].uv.y, 0.5f, 1e-6f);
    EXPECT_NEAR(rd.vertices[3].uv.x, 0.75f, 1e-6f);
    EXPECT_NEAR(rd.vertices[3].uv.y, 0.0f, 1e-6f);

    const AABB bounds = sprite->GetBounds();
    EXPECT_NEAR(bounds.m_Extent.x, 0.32f, 1e-6f);
    EXPECT_EQ(bounds.m_Center.x, 0.0f);
}

TEST_F(SpriteTest, PivotAtTheCornerPutsTheCornerAtTheOrigin)
{
    ObjectHolder<Texture2D> texture;
    Fill(*texture, 64, 64, Opaque);
    ObjectHolder<Sprite> sprite;
    sprite->Initialize(texture.get(), Rectf(0, 0, 40, 20), Vector2f(0, 0), 10, 0, kSpriteMeshFullRect,
                       Vector4f(0, 0, 0, 0));
    // The offset is measured from the rectangle's centre in pixels: (0 - 0.5) x 40 = -20 and (0 -
    // 0.5) x 20 = -10.
    EXPECT_EQ(sprite->GetOffset().x, -20.0f);
    EXPECT_EQ(sprite->GetOffset().y, -10.0f);
    ExpectVertex(sprite->GetRenderData().vertices[2], 0, 0);
    // The top right corner at 10 pixels per unit: 40 / 10 = 4 and 20 / 10 = 2. The centre of the
    // bounds is therefore at x 2.
    ExpectVertex(sprite->GetRenderData().vertices[1], 4, 2);
    EXPECT_NEAR(sprite->GetBounds().m_Center.x, 2.0f, 1e-6f);
}

// A tight request that cannot be met still gets the quad, with the request recorded in bit 6.
struct QuadFallbackCase
{
    const char* name;
    Rectf rect;
    bool cpuPixels;
};

class SpriteQuadFallbackTest : public SpriteTest, public testing::WithParamInterface<QuadFallbackCase>
{
};

TEST_P(SpriteQuadFallbackTest, TightRequestGivesTheQuadWithBit6)
{
    const QuadFallbackCase& c = GetParam();
    SetSpriteOutlineTraceFunction(&RecordTrace);
    ObjectHolder<Texture2D> texture;
    Fill(*texture, 256, 256, Opaque);
    // The pixels have to be released before Initialize, which is the call that decides between the
    // tight mesh and the quad.
    if (!c.cpuPixels)
        texture->ReleaseData();
    ObjectHolder<Sprite> sprite;
    sprite->Initialize(texture.get(), c.rect, Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTight, Vector4f(0, 0, 0, 0));
    const SpriteRenderData& rd = sprite->GetRenderData();
    // The fall-back is chosen before any tracing; a quad made after a trace that found nothing
    // would fail here.
    EXPECT_EQ(g_Trace.calls, 0);
    EXPECT_EQ(rd.vertices.size(), 4u);
    EXPECT_EQ(rd.indices.size(), 6u);
    EXPECT_EQ(rd.textureRect, c.rect);
    EXPECT_NE(rd.settingsRaw & kSpriteTightMesh, 0u);
}

// The first rectangle fails through its width of 31 alone, although it is 200 high and has pixels.
// The second is big enough and fails only for want of pixels.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteQuadFallbackTest,
                         testing::Values(QuadFallbackCase{"Narrow", Rectf(0, 0, 31, 200), true},
                                         QuadFallbackCase{"WithoutCpuPixels", Rectf(0, 0, 64, 64), false}),
                         [](const testing::TestParamInfo<QuadFallbackCase>& info) { return info.param.name; });

// Uses the real tracer. At 1 pixel per unit with a centred pivot a position is the texel minus 32,
// so the block spans -16 to 16 in x and -24 to 8 in y. The limits below allow 3 pixels around
// that.
TEST_F(SpriteTest, TightMeshCoversTheOpaqueBlockWithReversedTriangles)
{
    ObjectHolder<Texture2D> texture;
    // Opaque only in x 16..47, y 8..39 of a 64 x 64 rectangle.
    Fill(*texture, 64, 64, [](int x, int y) { return uint8_t(x >= 16 && x < 48 && y >= 8 && y < 40 ? 255 : 0); });
    ObjectHolder<Sprite> sprite;
    sprite->Initialize(texture.get(), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 1, 0, kSpriteMeshTight,
                       Vector4f(0, 0, 0, 0));
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_NE(rd.settingsRaw & kSpriteTightMesh, 0u);
    ASSERT_GE(rd.vertices.size(), 3u);
    ASSERT_EQ(rd.indices.size() % 3, 0u);
    // Every vertex near the block (the tracer pushes outlines out by a pixel or two).
    for (const SpriteVertex& v : rd.vertices)
    {
        EXPECT_GE(v.pos.x, 16 - 32 - 3.0f);
        EXPECT_LE(v.pos.x, 48 - 32 + 3.0f);
        EXPECT_GE(v.pos.y, 8 - 32 - 3.0f);
        EXPECT_LE(v.pos.y, 40 - 32 + 3.0f);
    }
    // The texture rectangle has to shrink to the mesh: the block is 32 wide and starts at 16, so
    // with its margin it must stay under 40 and start past 10.
    EXPECT_LT(rd.textureRect.width, 40.0f);
    EXPECT_GT(rd.textureRect.x, 10.0f);
    EXPECT_EQ(rd.textureRectOffset.x, rd.textureRect.x);
    EXPECT_EQ(rd.uvTransform.y, 32.0f);

    // The triangulator's own order, reversed.
    std::vector<uint8_t> pixels(64 * 64 * 4);
    // The tracing is repeated on a copy of the texture's pixels, so the expected triangles come
    // from the same input.
    std::memcpy(pixels.data(), texture->GetTextureData()->GetData(), pixels.size());
    SpriteOutlineGenerator generator(kMemSprites);
    // These arguments have to agree with the ones Initialize hands to the tracer, or the triangle
    // lists would differ. The sprite asked for an extrude of 0, which reaches the tracer as 1.
    generator.Generate(pixels.data(), 64, 64, -1.0f, 0, true, 1, 1.0f, 1);
    dynamic_array<Vector2f> points(kMemSprites);
    dynamic_array<uint32_t> triangles(kMemSprites);
    TriangulateOutlines(generator, points, triangles);
    ASSERT_EQ(triangles.size(), rd.indices.size());
    // The list is reversed as a whole, so the last triangle comes first and each one turns its
    // winding: a, b, c becomes c, b, a.
    for (size_t i = 0; i < triangles.size(); ++i)
        EXPECT_EQ(rd.indices[i], triangles[triangles.size() - 1 - i]);
}

TEST_F(SpriteTest, CropOfAFractionalRectangle)
{
    SetSpriteOutlineTraceFunction(&RecordTrace);
    ObjectHolder<Texture2D> texture;
    Fill(*texture, 16, 16, Opaque);
    std::vector<std::vector<Vector2f>> outlines;
    // Starts at values that no result can have, so the check at the end proves that it was
    // written.
    Rectf covered(-1, -1, -1, -1);
    // The rectangle runs from 0.5 to 10.5. Its start is rounded down and its end up, so it touches
    // texels 0 to 10, which makes 11 in each direction.
    GenerateSpriteMesh(texture.get(), 1, Rectf(0.5f, 0.5f, 10, 10), Vector2f(0, 0), -1, 0, true, 0, 1, &outlines,
                       nullptr, nullptr, &covered, nullptr);
    ASSERT_EQ(g_Trace.calls, 1);
    EXPECT_EQ(g_Trace.width, 11);
    EXPECT_EQ(g_Trace.height, 11);
    // The last pixel of the crop is texel (10, 10).
    EXPECT_EQ(g_Trace.pixels[(10 * 11 + 10) * 4 + 0], 10);
    EXPECT_EQ(g_Trace.pixels[(10 * 11 + 10) * 4 + 1], 10);
    // Nothing traced: the whole crop is covered.
    EXPECT_TRUE(outlines.empty());
    EXPECT_EQ(covered, Rectf(0, 0, 11, 11));
}

// The detail and extrude a caller asks for, and the tolerance and extrude the tracer must get for
// them.
struct TracerArgumentCase
{
    const char* name;
    float detail;
    uint32_t extrude;
    float tolerance;
    int tracerExtrude;
};

class SpriteTracerArgumentTest : public SpriteTest, public testing::WithParamInterface<TracerArgumentCase>
{
};

TEST_P(SpriteTracerArgumentTest, DetailAndExtrudeReachTheTracer)
{
    const TracerArgumentCase& c = GetParam();
    SetSpriteOutlineTraceFunction(&RecordTrace);
    ObjectHolder<Texture2D> texture;
    Fill(*texture, 40, 40, Opaque);
    ObjectHolder<Sprite> sprite;
    // A full-rectangle mesh is built without the tracer, so the single call counted below comes
    // from GenerateOutline.
    sprite->Initialize(texture.get(), Rectf(0, 0, 40, 40), Vector2f(0.5f, 0.5f), 100, c.extrude, kSpriteMeshFullRect,
                       Vector4f(0, 0, 0, 0));
    std::vector<std::vector<Vector2f>> outlines;
    sprite->GenerateOutline(c.detail, 7, false, outlines, -1);
    ASSERT_EQ(g_Trace.calls, 1);
    EXPECT_FLOAT_EQ(g_Trace.tolerance, c.tolerance);
    EXPECT_EQ(g_Trace.extrude, c.tracerExtrude);
    EXPECT_EQ(g_Trace.alphaTolerance, 7u);
    EXPECT_FALSE(g_Trace.holes);
}

// The tolerance is 1 minus the detail, kept from going below 0: 0.25 gives 0.75, and 2.0 gives 0
// instead of -1. A detail of -1 is passed on unchanged as the request for an automatic one. The
// extrude is held between 1 and 32, so 100 becomes 32, 0 becomes 1 and 5 stays.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteTracerArgumentTest,
                         testing::Values(TracerArgumentCase{"ExtrudeAbove32", 0.25f, 100, 0.75f, 32},
                                         TracerArgumentCase{"ExtrudeZero", 2.0f, 0, 0.0f, 1},
                                         TracerArgumentCase{"AutomaticDetail", -1.0f, 5, -1.0f, 5}),
                         [](const testing::TestParamInfo<TracerArgumentCase>& info) { return info.param.name; });

// The opaque square runs from 16 to 48 around a pivot at 32, and 16 pixels at 32 per unit are 0.5,
// so its border lies at 0.5 on each side.
TEST_F(SpriteTest, OutlinesAreInSpriteUnitsAroundThePivot)
{
    ObjectHolder<Texture2D> texture;
    Fill(*texture, 64, 64, [](int x, int y) { return uint8_t(x >= 16 && x < 48 && y >= 16 && y < 48 ? 255 : 0); });
    ObjectHolder<Sprite> sprite;
    sprite->Initialize(texture.get(), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 32, 0, kSpriteMeshFullRect,
                       Vector4f(0, 0, 0, 0));
    std::vector<std::vector<Vector2f>> outlines;
    sprite->GenerateOutline(1.0f, 0, true, outlines, -1);
    ASSERT_EQ(outlines.size(), 1u);
    for (const Vector2f& p : outlines[0])
    {
        EXPECT_LE(std::abs(p.x), 0.6f);
        EXPECT_LE(std::abs(p.y), 0.6f);
        // The larger coordinate of a point on the border is about 0.5. The lower limit rejects
        // points inside the square, which the two checks above would let through.
        EXPECT_GE(std::max(std::abs(p.x), std::abs(p.y)), 0.45f);
    }
}

// Each failure leaves every output as it was.
TEST_F(SpriteTest, FailuresLeaveTheOutputsAlone)
{
    SetSpriteOutlineTraceFunction(&RecordTrace);
    ObjectHolder<Texture2D> texture;
    Fill(*texture, 16, 16, Opaque);
    // Filled with contents that no run would produce, so that an output which was cleared or
    // written shows up.
    std::vector<SpriteVertex> vertices(2);
    std::vector<uint16_t> indices{7};
    Rectf covered(1, 2, 3, 4);
    auto generate = [&](const Texture2D* source, const Rectf& rect) {
        GenerateSpriteMesh(source, 1, rect, Vector2f(0, 0), -1, 0, true, 0, 1, nullptr, &vertices, &indices, &covered,
                           nullptr);
    };
    // A missing texture is passed over in silence, like the rectangle after it; the error list is
    // checked after both.
    generate(nullptr, Rectf(0, 0, 8, 8));
    // Two pixels past the right edge: nothing, quietly; one past is still accepted.
    generate(texture.get(), Rectf(2, 0, 16, 8));
    // From x 2 a width of 16 ends at 18, two past the texture's 16, and is dropped without an
    // error. From x 1 it ends at 17, which is accepted, and the crop is cut at the edge to 16 - 1
    // = 15.
    EXPECT_TRUE(SpriteErrors().empty());
    EXPECT_EQ(g_Trace.calls, 0);
    generate(texture.get(), Rectf(1, 0, 16, 8));
    EXPECT_EQ(g_Trace.calls, 1);
    EXPECT_EQ(g_Trace.width, 15);

    // Done only now, because the accepted call above needs readable pixels. This is the one
    // failure of the three that logs.
    texture->SetIsReadable(false);
    generate(texture.get(), Rectf(0, 0, 8, 8));
    ASSERT_EQ(SpriteErrors().size(), 1u);
    EXPECT_EQ(SpriteErrors()[0], "Sprite outline generation failed - could not read texture pixel data. Did you "
                                 "forget to make the texture readable?");
    // These hold even though one call was accepted: its recorded trace gave no outlines, so no
    // mesh was written. That call may still have set the covered rectangle, which is why it is not
    // compared here.
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(indices, std::vector<uint16_t>{7});
}

TEST_F(SpriteTest, UVRectanglesAndPadding)
{
    ObjectHolder<Sprite> bare;
    // A sprite that was never initialized has no texture to divide by and must still give usable
    // values: 1 for the outer right edge and 0 for the inner left one.
    EXPECT_EQ(GetSpriteOuterUV(*bare).z, 1.0f);
    EXPECT_EQ(GetSpriteInnerUV(*bare).x, 0.0f);

    ObjectHolder<Texture2D> texture;
    Fill(*texture, 64, 32, Opaque);
    ObjectHolder<Sprite> sprite;
    sprite->Initialize(texture.get(), Rectf(16, 8, 32, 16), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshFullRect,
                       Vector4f(2, 3, 4, 5));
    // The rectangle's edges divided by the texture's size: 16 / 64 and 8 / 32 for the lower
    // corner, 48 / 64 and 24 / 32 for the upper one.
    const Vector4f outer = GetSpriteOuterUV(*sprite);
    EXPECT_FLOAT_EQ(outer.x, 0.25f);
    EXPECT_FLOAT_EQ(outer.y, 0.25f);
    EXPECT_FLOAT_EQ(outer.z, 0.75f);
    EXPECT_FLOAT_EQ(outer.w, 0.75f);
    // The border is given as left, bottom, right, top and moves each edge inwards: 16 + 2 = 18, 8
    // + 3 = 11, 48 - 4 = 44 and 24 - 5 = 19.
    const Vector4f inner = GetSpriteInnerUV(*sprite);
    EXPECT_FLOAT_EQ(inner.x, 18.0f / 64);
    EXPECT_FLOAT_EQ(inner.y, 11.0f / 32);
    EXPECT_FLOAT_EQ(inner.z, 44.0f / 64);
    EXPECT_FLOAT_EQ(inner.w, 19.0f / 32);
    // A full-rectangle mesh fills the sprite's rectangle, so nothing is left over at the sides.
    const Vector4f padding = GetSpritePadding(*sprite);
    EXPECT_EQ(padding.x, 0.0f);
    EXPECT_EQ(padding.z, 0.0f);
}

TEST_F(SpriteTest, TextureReloadsMarkTheUVsDirty)
{
    // Has to be installed before the reload, since it carries the reload to the sprites.
    Sprite::InstallTextureReloadNotice();
    ObjectHolder<Texture2D> texture;
    Fill(*texture, 64, 64, Opaque);
    ObjectHolder<Sprite> sprite;
    sprite->Initialize(texture.get(), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshFullRect,
                       Vector4f(0, 0, 0, 0));
    sprite->UpdateUVs(false);
    // Initialize itself leaves the UVs dirty. Without this check the last line could pass although
    // the reload did nothing.
    ASSERT_FALSE(sprite->GetRenderData().uvsDirty);
    Texture::ReloadAll(false, false, false, true);
    EXPECT_TRUE(sprite->GetRenderData().uvsDirty);
}

// The bytes are gathered from the writer's blocks after CompleteWriting, because the blocks and
// the length count only once writing is finished.
std::vector<uint8_t> WriteSprite(Sprite& sprite)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    sprite.TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Returns how many bytes were consumed, so the caller can check that the whole stored form was
// read, also when its contents are refused.
size_t ReadSprite(Sprite& sprite, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> copy(bytes);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    sprite.TransferStreamRead(transfer);
    return transfer.EndRead();
}

TEST_F(SpriteTest, StoredFormRoundTripsAndRefusesIndicesPastTheVertices)
{
    ObjectHolder<Texture2D> texture;
    Fill(*texture, 64, 64, Opaque);
    ObjectHolder<Sprite> source;
    source->Initialize(texture.get(), Rectf(4, 8, 32, 16), Vector2f(0.25f, 0.5f), 50, 3, kSpriteMeshFullRect,
                       Vector4f(1, 2, 3, 4));
    // The texture is a runtime object, so its reference is emptied and the stored form does not
    // depend on it.
    source->GetRenderData().texture = PPtr<Texture2D>();
    source->GetRenderData().settingsRaw |= 0x300u; // bits nobody reads survive
    const std::vector<uint8_t> bytes = WriteSprite(*source);
    {
        ObjectHolder<Sprite> target;
        EXPECT_EQ(ReadSprite(*target, bytes), bytes.size());
        EXPECT_EQ(target->GetRect(), Rectf(4, 8, 32, 16));
        // The pivot at 0.25 of a 32 pixel width: (0.25 - 0.5) x 32 = -8.
        EXPECT_EQ(target->GetOffset().x, -8.0f);
        EXPECT_EQ(target->GetBorder().w, 4.0f);
        EXPECT_EQ(target->GetPixelsToUnits(), 50.0f);
        EXPECT_EQ(target->GetExtrude(), 3u);
        EXPECT_EQ(target->GetRenderData().vertices.size(), 4u);
        EXPECT_EQ(target->GetRenderData().vertices[1].pos.x, source->GetRenderData().vertices[1].pos.x);
        EXPECT_EQ(target->GetRenderData().indices, source->GetRenderData().indices);
        // Exactly the two added bits: a full-rectangle sprite set none of its own, and the load
        // must neither drop nor add one.
        EXPECT_EQ(target->GetRenderData().settingsRaw, 0x300u);
        EXPECT_EQ(target->GetRenderData().uvTransform.y, source->GetRenderData().uvTransform.y);
        EXPECT_TRUE(SpriteErrors().empty());
    }

    // The index list 0, 1, 2, 2, 1, 3 with its last index pointing past the four vertices.
    std::vector<uint8_t> corrupt = bytes;
    const uint16_t list[6] = {0, 1, 2, 2, 1, 3};
    size_t at = 0;
    // The list is searched by its 12 bytes instead of a fixed offset, so the test does not break
    // when fields before it change. The loop stops at the first match.
    for (; at + sizeof(list) <= corrupt.size(); ++at)
        if (std::memcmp(corrupt.data() + at, list, sizeof(list)) == 0)
            break;
    // If nothing matched, at has moved past the last possible start and this fails before the
    // wrong byte is changed.
    ASSERT_LT(at + sizeof(list), corrupt.size());
    // The sixth index starts 5 x 2 = 10 bytes into the list. Its low byte changes from 3 to 9,
    // while only vertices 0 to 3 exist.
    corrupt[at + 10] = 9;
    ObjectHolder<Sprite> target;
    // The load still reads to the end, but it drops the vertices together with the indices, so no
    // half of the mesh remains, and it logs a single error.
    EXPECT_EQ(ReadSprite(*target, corrupt), corrupt.size());
    EXPECT_TRUE(target->GetRenderData().vertices.empty());
    EXPECT_TRUE(target->GetRenderData().indices.empty());
    ASSERT_EQ(SpriteErrors().size(), 1u);
    EXPECT_NE(SpriteErrors()[0].find("corrupt stored mesh data"), std::string::npos);
}
} // namespace
