/*
 * Tests the batching geometry helpers on their own and then through a recording device.
 * MakeVertices builds meshes whose values encode vertex, channel and component, so a misplaced
 * element shows up as a wrong number. The transform tests compare packed output with a plain
 * matrix product, and the index tests compare whole sequences with hand-written ones. The device
 * tests open a batch, append meshes or raw data, end it, and then inspect the recorded vertices,
 * indices and frame statistics.
 */
#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Interleaved test vertices: the channels of the mask in channel order, floats except the colour
// (four bytes); uvs have two components, the tangent four.
struct TestVertices
{
    std::vector<uint8_t> bytes;
    // data.data points into bytes. Moving the struct keeps that pointer good, because a moved
    // vector hands over its buffer; a copy would still point at the original's bytes.
    BatchVertexData data;
};

int Dimension(int channel)
{
    switch (channel)
    {
    case kShaderChannelVertex:
    case kShaderChannelNormal: return 3;
    case kShaderChannelColor:
    case kShaderChannelTangent: return 4;
    default: return 2;
    }
}

float Value(int vertex, int channel, int component)
{
    // Each triple gets its own number: vertex 2, channel 1, component 0 gives 20 + 1 + 0.25 =
    // 21.25. Components add at most 1.0, so they never reach the next channel's first value.
    // Multiples of a quarter are exact in a float, which lets copied values be compared with
    // EXPECT_EQ.
    return float(vertex) * 10.0f + float(channel) + 0.25f * float(component + 1);
}

// extraStream: the stream that holds colour and texture coordinates (0 = interleaved).
TestVertices MakeVertices(uint32_t mask, int vertexCount, int extraStream = 0)
{
    TestVertices t;
    uint32_t stride[2] = {0, 0};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(mask & (1u << c)))
            continue;
        // Position, normal and tangent stay in stream 0 whatever extraStream says; only the colour
        // to uv3 range moves.
        const int stream = (c >= kShaderChannelColor && c <= kShaderChannelTexCoord3) ? extraStream : 0;
        ChannelInfo& info = t.data.channels[c];
        info.stream = uint8_t(stream);
        // The stride so far is the channel's offset, so it is read before being increased. Mask
        // 0x0F gives offsets 0, 12, 24 and 28 and ends at a stride of 36.
        info.offset = uint8_t(stride[stream]);
        info.format = c == kShaderChannelColor ? 2 : 0;
        info.dimension = uint8_t(Dimension(c));
        stride[stream] += c == kShaderChannelColor ? 4u : 4u * info.dimension;
    }
    t.data.streams[0].stride = uint8_t(stride[0]);
    t.data.streams[1].stride = uint8_t(stride[1]);
    // Stream 1 starts after all of stream 0's vertices. For mask 0x1B split over four vertices
    // that is 24 * 4 = 96. When everything is interleaved its stride is 0 and no channel refers to
    // it.
    t.data.streams[1].offset = stride[0] * uint32_t(vertexCount);
    t.bytes.assign((stride[0] + stride[1]) * size_t(vertexCount), 0);
    for (int v = 0; v < vertexCount; ++v)
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& info = t.data.channels[c];
            // Channels outside the mask were never filled in above, and a dimension of 0 is what
            // identifies them here.
            if (!info.dimension)
                continue;
            const BatchVertexStream& s = t.data.streams[info.stream];
            uint8_t* p = t.bytes.data() + s.offset + size_t(v) * s.stride + info.offset;
            for (int k = 0; k < info.dimension; ++k)
            {
                // Colour components are single bytes, v * 4 + k, so vertex 2 holds 8, 9, 10, 11.
                if (c == kShaderChannelColor)
                    p[k] = uint8_t(v * 4 + k);
                else
                {
                    const float f = Value(v, c, k);
                    std::memcpy(p + 4 * k, &f, 4);
                }
            }
        }
    // Taken after assign, which is the call that allocates the storage.
    t.data.data = t.bytes.data();
    t.data.availableChannels = mask;
    t.data.vertexCount = vertexCount;
    return t;
}

// The matrix maps x onto y and y onto negative x with different scales, so swapped rows and
// columns or a missing translation change the result. The point (1, 1, 1) lands on (-3 + 5, 2 + 6,
// 4 + 7) = (2, 8, 11).
Matrix4x4f TestMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    // A rotation about z by 90 degrees, scaled by (2, 3, 4), moved by (5, 6, 7).
    m.Get(0, 0) = 0.0f;
    m.Get(1, 0) = 2.0f;
    m.Get(0, 1) = -3.0f;
    m.Get(1, 1) = 0.0f;
    m.Get(2, 2) = 4.0f;
    m.SetPosition(Vector3f(5.0f, 6.0f, 7.0f));
    return m;
}

float ReadFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

void ExpectDirection(const Matrix4x4f& m, const float in[3], const uint8_t* out, bool point)
{
    for (int r = 0; r < 3; ++r)
    {
        // A reference product written out per row. Only points add column 3; normals and tangents
        // must not pick up the translation. The tolerance leaves room for a different order of
        // operations in the code under test.
        const float expected =
            m.Get(r, 0) * in[0] + m.Get(r, 1) * in[1] + m.Get(r, 2) * in[2] + (point ? m.Get(r, 3) : 0.0f);
        EXPECT_NEAR(ReadFloat(out + 4 * r), expected, 1e-4f) << "row " << r;
    }
}

struct TransformCase
{
    const char* name;
    uint32_t mask;
    // Bytes per packed output vertex: mask 0x8B is 12 + 12 + 8 + 16 = 48.
    uint32_t expectedStride;
};

class TransformBatchVerticesTest : public ::testing::TestWithParam<TransformCase>
{
};

// Every vertex of the range lands packed: transformed position, normal and tangent, the extra
// block byte for byte, at the stride the layout promises.
TEST_P(TransformBatchVerticesTest, WritesPackedTransformedVertices)
{
    const TransformCase& c = GetParam();
    // Starting at vertex 2 checks that firstVertex is applied to the source but not to the output,
    // which starts at its first byte. The range 2 to 4 also ends exactly on the mesh's last
    // vertex.
    const int vertexCount = 5, firstVertex = 2, count = 3;
    const TestVertices t = MakeVertices(c.mask, vertexCount);
    VertexChannelLayout layout;
    const uint32_t stride = BuildBatchVertexLayout(t.data, c.mask, layout);
    ASSERT_EQ(stride, c.expectedStride);

    // The filler makes bytes that were never written stand out from real data.
    std::vector<uint8_t> out(stride * count, 0xCD);
    const Matrix4x4f m = TestMatrix();
    void* end = TransformBatchVertices(m, 0, out.data(), t.data, firstVertex, count, c.mask);
    // The return value is the position just after the last vertex, where a caller could go on
    // appending.
    EXPECT_EQ(static_cast<uint8_t*>(end), out.data() + out.size());

    for (int i = 0; i < count; ++i)
    {
        const int v = firstVertex + i;
        const uint8_t* o = out.data() + size_t(i) * stride;
        // Reading through stream 0 alone is enough, since MakeVertices interleaves everything when
        // extraStream is left at 0.
        const uint8_t* src = t.bytes.data() + size_t(v) * t.data.streams[0].stride;
        const float p[3] = {Value(v, 0, 0), Value(v, 0, 1), Value(v, 0, 2)};
        ExpectDirection(m, p, o + layout.channels[kShaderChannelVertex].offset, true);
        if (c.mask & kBatchChannelNormalBit)
        {
            const float n[3] = {Value(v, 1, 0), Value(v, 1, 1), Value(v, 1, 2)};
            ExpectDirection(m, n, o + layout.channels[kShaderChannelNormal].offset, false);
        }
        for (int ch = kShaderChannelColor; ch <= kShaderChannelTexCoord3; ++ch)
        {
            if (!(c.mask & (1u << ch)))
                continue;
            const ChannelInfo& in = t.data.channels[ch];
            // Format 2 packs its four components into 4 bytes; the float channels take 4 bytes
            // each, so a uv is 8.
            const uint32_t size = in.format == 2 ? 4 : 4u * in.dimension;
            EXPECT_EQ(layout.channels[ch].dimension, in.dimension);
            EXPECT_EQ(std::memcmp(o + layout.channels[ch].offset, src + in.offset, size), 0) << "channel " << ch;
        }
        if (c.mask & kBatchChannelTangentBit)
        {
            const float tg[3] = {Value(v, 7, 0), Value(v, 7, 1), Value(v, 7, 2)};
            const uint8_t* to = o + layout.channels[kShaderChannelTangent].offset;
            ExpectDirection(m, tg, to, false);
            // w is copied and not computed, so it is compared exactly, unlike the transformed x, y
            // and z.
            EXPECT_EQ(ReadFloat(to + 12), Value(v, 7, 3));
        }
    }
}

// 0x7F and 0xFF carry 36 extra bytes: past the packed kernels, through the strided routine.
const TransformCase kTransformCases[] = {
    {"Position", 0x01, 12},
    {"PositionNormal", 0x03, 24},
    {"PositionUV0", 0x09, 20},
    {"PositionNormalColorUV0", 0x0F, 36},
    {"PositionNormalUV0Tangent", 0x8B, 48},
    {"PositionTangentNoNormal", 0x81, 28},
    {"AllButTangent", 0x7F, 60},
    {"All", 0xFF, 76},
};
INSTANTIATE_TEST_SUITE_P(Masks, TransformBatchVerticesTest, ::testing::ValuesIn(kTransformCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Extra channels in a stream of their own are copied from there, with that stream's stride.
TEST(TransformBatchVerticesStreams, ExtraBlockFromItsOwnStream)
{
    const uint32_t mask = 0x1B; // position, normal, uv0, uv1
    const TestVertices interleaved = MakeVertices(mask, 4);
    const TestVertices split = MakeVertices(mask, 4, 1);
    VertexChannelLayout a, b;
    // The batched layout must not depend on how the source is split: both come to 12 + 12 + 8 + 8
    // = 40 bytes.
    ASSERT_EQ(BuildBatchVertexLayout(interleaved.data, mask, a), BuildBatchVertexLayout(split.data, mask, b));
    EXPECT_TRUE(a == b);
    std::vector<uint8_t> outA(40 * 3), outB(40 * 3);
    const Matrix4x4f m = TestMatrix();
    // Starting at vertex 1 makes the two streams step differently. In the split mesh its position
    // is at byte 24, while its uvs are at 96 + 16 = 112.
    TransformBatchVertices(m, 0, outA.data(), interleaved.data, 1, 3, mask);
    TransformBatchVertices(m, 0, outB.data(), split.data, 1, 3, mask);
    EXPECT_EQ(outA, outB);
}

// A block that is not whole words (three half floats) lands byte for byte between the normal and
// the tangent, with the transformed parts around it.
TEST(TransformBatchVerticesStreams, AnOddSizedBlockKeepsItsBytesAndTheTangentFollows)
{
    // Stream 0: position 0, normal 12, uv0 as three halves 24, two bytes of padding, tangent 32.
    const int vertexCount = 3, sourceStride = 48;
    std::vector<uint8_t> bytes(size_t(sourceStride) * vertexCount);
    // The pattern fills everything first, and the floats are then written over it. What remains of
    // it is the half-float uv, the padding and the tangent's w, which are the bytes that must
    // arrive unchanged.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    for (int v = 0; v < vertexCount; ++v)
        for (int k = 0; k < 3; ++k)
        {
            const float position = Value(v, 0, k), normal = Value(v, 1, k), tangent = Value(v, 7, k);
            std::memcpy(&bytes[size_t(v) * sourceStride + 4 * k], &position, 4);
            std::memcpy(&bytes[size_t(v) * sourceStride + 12 + 4 * k], &normal, 4);
            std::memcpy(&bytes[size_t(v) * sourceStride + 32 + 4 * k], &tangent, 4);
        }
    BatchVertexData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    data.channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
    // Three components of two bytes each take up bytes 24 to 29.
    data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, 1, 3};
    data.channels[kShaderChannelTangent] = ChannelInfo{0, 32, 0, 4};
    data.streams[0].stride = uint8_t(sourceStride);
    data.data = bytes.data();
    data.availableChannels = 0x8B;
    data.vertexCount = vertexCount;
    const uint32_t mask = 0x8B;
    VertexChannelLayout layout;
    const uint32_t stride = BuildBatchVertexLayout(data, mask, layout);
    // 12 + 12 + 6 + 16 = 46: the source's two padding bytes are not carried over. The tangent
    // therefore moves from 32 to 30, which is not a multiple of four.
    ASSERT_EQ(stride, 46u);
    EXPECT_EQ(layout.channels[kShaderChannelTexCoord0].offset, 24);
    EXPECT_EQ(layout.channels[kShaderChannelTangent].offset, 30);
    std::vector<uint8_t> out(stride * 2, 0xCD);
    const Matrix4x4f m = TestMatrix();
    EXPECT_EQ(TransformBatchVertices(m, 0, out.data(), data, 1, 2, mask), out.data() + out.size());
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const int v = 1 + i;
        const uint8_t* o = out.data() + size_t(i) * stride;
        const float p[3] = {Value(v, 0, 0), Value(v, 0, 1), Value(v, 0, 2)};
        const float n[3] = {Value(v, 1, 0), Value(v, 1, 1), Value(v, 1, 2)};
        const float t[3] = {Value(v, 7, 0), Value(v, 7, 1), Value(v, 7, 2)};
        ExpectDirection(m, p, o, true);
        ExpectDirection(m, n, o + 12, false);
        EXPECT_EQ(std::memcmp(o + 24, &bytes[size_t(v) * sourceStride + 24], 6), 0);
        ExpectDirection(m, t, o + 30, false);
        // w sits 12 bytes into the tangent, at 30 + 12 = 42 in the output and 32 + 12 = 44 in the
        // source. It holds pattern bytes and no chosen float, so it is compared as raw memory.
        EXPECT_EQ(std::memcmp(o + 42, &bytes[size_t(v) * sourceStride + 44], 4), 0) << "tangent w copied";
    }
}

// Non-uniform scale: with the renormalise flag a normal keeps its angle to the surface and unit
// length; without it the normal is scaled like a direction.
TEST(TransformBatchVerticesNormals, RenormaliseUsesTheInverseTranspose)
{
    TestVertices t = MakeVertices(0x03, 1);
    const float n[3] = {1.0f, 1.0f, 0.0f};
    // Replaces the generated normal of the only vertex, which follows the 12-byte position. The
    // buffer is edited in place, so t.data still points at it.
    std::memcpy(t.bytes.data() + 12, n, 12);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 1.0f, 1.0f));
    uint8_t out[24];
    TransformBatchVertices(scale, kBatchTransformRenormalize, out, t.data, 0, 1, 0x03);
    // The inverse transpose of the scale is (0.5, 1, 1), turning (1, 1, 0) into (0.5, 1, 0). Its
    // squared length is 1.25, hence the factor that brings it back to unit length.
    const float k = 1.0f / std::sqrt(1.25f);
    EXPECT_NEAR(ReadFloat(out + 12), 0.5f * k, 1e-6f);
    EXPECT_NEAR(ReadFloat(out + 16), 1.0f * k, 1e-6f);
    EXPECT_NEAR(ReadFloat(out + 20), 0.0f, 1e-6f);
    TransformBatchVertices(scale, 0, out, t.data, 0, 1, 0x03);
    EXPECT_EQ(ReadFloat(out + 12), 2.0f);
    EXPECT_EQ(ReadFloat(out + 16), 1.0f);
    // Mirrored in x: the normal mirrors with the surface instead of turning inwards.
    scale.SetScale(Vector3f(-2.0f, 1.0f, 1.0f));
    // The inverse transpose is now (-0.5, 1, 1). Its cofactors are 1, -2, -2 and the determinant
    // is -2, so dropping the determinant's sign would give (0.5, -1, 0) before normalising, the
    // opposite direction.
    TransformBatchVertices(scale, kBatchTransformRenormalize, out, t.data, 0, 1, 0x03);
    EXPECT_NEAR(ReadFloat(out + 12), -0.5f * k, 1e-6f);
    EXPECT_NEAR(ReadFloat(out + 16), 1.0f * k, 1e-6f);
}

struct StripCase
{
    const char* name;
    int count;
    // The vertex that becomes baseVertex in the output. Each index is written as index -
    // firstVertex + baseVertex, so with 4 and 10 a source index of 5 becomes 11.
    int firstVertex;
    int baseVertex;
    bool join;
    std::vector<uint16_t> expected; // what follows the previous index 99
    // When false, no index precedes the strip, so nothing is repeated from in front of it even if
    // join is set.
    bool afterIndex = true;
};

class AppendStripIndicesTest : public ::testing::TestWithParam<StripCase>
{
};

TEST_P(AppendStripIndicesTest, WritesJoinsAndRebasedIndices)
{
    const StripCase& c = GetParam();
    // Two padding indices in front: the byte offset skips them.
    const uint16_t source[] = {7, 7, 4, 5, 6, 7, 8};
    // The filler marks untouched slots. Slot 0 plays the last index of the previous strip, and the
    // call writes from slot 1, so a join has something to repeat just in front of its output.
    std::vector<uint16_t> dest(16, 0xEEEE);
    dest[0] = 99;
    const int written = AppendStripIndices(dest.data() + 1, source, 4, c.count, c.firstVertex, c.baseVertex,
                                           c.join, c.afterIndex);
    // A wrong count has to end the test here, because the checks below use it to form ranges.
    ASSERT_EQ(written, int(c.expected.size()));
    EXPECT_EQ(std::vector<uint16_t>(dest.begin() + 1, dest.begin() + 1 + written), c.expected);
    EXPECT_EQ(dest[1 + written], 0xEEEE) << "nothing written past the count";
}

// Triangles in a strip alternate their winding, so each case with join set writes an even count
// and the next strip starts on the same parity. Three joined indices take two to link (99 and the
// first index again) and a repeat of the last, 3 + 3 = 6. Four need only the link, 4 + 2 = 6.
const StripCase kStripCases[] = {
    {"FirstMeshEvenWritesN", 4, 4, 0, true, {0, 1, 2, 3}},
    {"FirstMeshOddRepeatsLast", 3, 4, 0, true, {0, 1, 2, 2}},
    {"JoinedOddWritesNPlus3", 3, 4, 10, true, {99, 10, 10, 11, 12, 12}},
    {"JoinedEvenWritesNPlus2", 4, 4, 10, true, {99, 10, 10, 11, 12, 13}},
    {"NoJoinRebasesOnly", 3, 4, 10, false, {10, 11, 12}},
    {"NegativeDelta", 2, 4, 1, true, {99, 1, 1, 2}},
    {"EmptyStripWritesNothing", 0, 4, 10, true, {}},
    {"VerticesButNoIndexBeforeJoinsNothing", 3, 4, 10, true, {10, 11, 12, 12}, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, AppendStripIndicesTest, ::testing::ValuesIn(kStripCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyRebasedIndices, PairsAndTailStayApart)
{
    // 0xFFFF + 1 wraps inside its own index; the neighbour is not carried into.
    const uint16_t source[] = {0xFFFF, 0, 5, 9, 3};
    uint16_t dest[5];
    CopyRebasedIndices(dest, source, 5, 1);
    EXPECT_EQ(std::vector<uint16_t>(dest, dest + 5), (std::vector<uint16_t>{0, 1, 6, 10, 4}));
    // A negative delta on an odd count: 5, 9, 3 become 2, 6, 0.
    CopyRebasedIndices(dest, source + 2, 3, -3);
    EXPECT_EQ(std::vector<uint16_t>(dest, dest + 3), (std::vector<uint16_t>{2, 6, 0}));
    // A delta of zero must leave every index as it is, 0xFFFF included.
    CopyRebasedIndices(dest, source, 5, 0);
    EXPECT_EQ(std::vector<uint16_t>(dest, dest + 5), (std::vector<uint16_t>(source, source + 5)));
}

struct GeometryCase
{
    const char* name;
    uint32_t mask;
    uint32_t stride;
    // Byte offset of the uv in an output vertex. The colour occupies the four bytes before it,
    // which is how the test finds both.
    int uvOffset;
};

class CopyTransformedGeometryTest : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(CopyTransformedGeometryTest, WritesVerticesAndOffsetIndices)
{
    const GeometryCase& c = GetParam();
    ASSERT_EQ(GetTransformedGeometryStride(c.mask), c.stride);
    // Each source vertex is 20 bytes: three position floats, then u and v.
    const float source[2][5] = {{1, 2, 3, 0.25f, 0.5f}, {4, 5, 6, 0.75f, 1.0f}};
    const uint16_t indices[3] = {0, 1, 1};
    std::vector<uint8_t> out(c.stride * 2);
    uint16_t outIndices[3];
    const Matrix4x4f m = TestMatrix();
    // The final 7 is added to every index, so 0, 1, 1 come out as 7, 8, 8.
    CopyTransformedGeometry(out.data(), outIndices, c.mask, m, source, 2, indices, 3, 0xA1B2C3D4u, 7);
    for (int v = 0; v < 2; ++v)
    {
        const uint8_t* o = out.data() + size_t(v) * c.stride;
        ExpectDirection(m, source[v], o, true);
        uint32_t color;
        std::memcpy(&color, o + c.uvOffset - 4, 4);
        EXPECT_EQ(color, 0xA1B2C3D4u);
        EXPECT_EQ(ReadFloat(o + c.uvOffset), source[v][3]);
        EXPECT_EQ(ReadFloat(o + c.uvOffset + 4), source[v][4]);
    }
    EXPECT_EQ(std::vector<uint16_t>(outIndices, outIndices + 3), (std::vector<uint16_t>{7, 8, 8}));
}

// Plain is 12 + 4 + 8 = 24 bytes, and a normal adds 12 in front of the colour. The tangent's 16
// bytes go after the uv, so uvOffset is 28 with or without it. Mask 0x8D has the tangent bit but
// no normal, and gives the plain layout.
const GeometryCase kGeometryCases[] = {
    {"Plain", 0x0D, 24, 16},
    {"TangentWithoutNormalIsPlain", 0x8D, 24, 16},
    {"Normal", 0x0F, 36, 28},
    {"NormalTangent", 0x8F, 52, 28},
};
INSTANTIATE_TEST_SUITE_P(Masks, CopyTransformedGeometryTest, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The base device's batching: what DynamicBatchMesh and DynamicBatchRawData leave in a granted chunk.
class DeviceDynamicBatchTest : public ::testing::Test
{
protected:
    // The capabilities are reset on both sides of a test, so neither earlier nor later tests share
    // what it leaves in them.
    void SetUp() override { ResetGraphicsCaps(); }
    void TearDown() override { ResetGraphicsCaps(); }

    bool Begin(uint32_t mask, GfxPrimitiveType topology, uint32_t maxVertices, uint32_t maxIndices)
    {
        VertexChannelLayout layout;
        // Only the stride is needed from the layout. It comes from m_Mesh, so a batch opened here
        // matches the meshes that Append sends.
        const uint32_t stride = BuildBatchVertexLayout(m_Mesh.data, mask, layout);
        return m_Device.BeginDynamicBatching(VertexChannelBindings(), mask, stride, nullptr, maxVertices, maxIndices,
                                             topology);
    }
    void Append(const uint16_t* indices, int count, int firstVertex = 0, int vertexCount = 3)
    {
        // An identity matrix keeps positions equal to the generated values, so they can be checked
        // directly against Value.
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device.DynamicBatchMesh(identity, &m_Mesh.data, firstVertex, vertexCount, indices, count, 0);
    }

    BatchRecordingGfxDevice m_Device;
    // Position and uv0, 20 bytes per vertex, four vertices.
    TestVertices m_Mesh = MakeVertices(0x09, 4);
};

TEST_F(DeviceDynamicBatchTest, StripsJoinThroughDegenerateIndices)
{
    // The index budget is exact: three plus a repeat to make the first strip even, then three plus
    // the two joining indices and another repeat, ten in all.
    ASSERT_TRUE(Begin(0x09, kPrimitiveTriangleStrip, 6, 3 + 1 + 3 + 3));
    const uint16_t strip[] = {1, 2, 3};
    Append(strip, 3, 1);
    Append(strip, 3, 1);
    m_Device.EndDynamicBatching(0);
    ASSERT_EQ(m_Device.m_Batches.size(), 1u);
    const RecordedBatch& b = m_Device.m_Batches[0];
    // Indices 1, 2, 3 are rebased to 0, 1, 2 and padded with 2. The second strip repeats that 2,
    // doubles its own first index 3, and goes on with 4, 5 and a final 5.
    EXPECT_EQ(b.indices, (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 5}));
    EXPECT_EQ(b.vertexCount(), 6u);
    EXPECT_EQ(b.itemCount, 2u);
    // Vertex 1 of the mesh is the batch's first vertex.
    EXPECT_EQ(ReadFloat(b.vertices.data()), Value(1, 0, 0));
    EXPECT_EQ(m_Device.GetFrameStats().m_Batches, 1);
    EXPECT_EQ(m_Device.GetFrameStats().m_BatchedItems, 2);
}

TEST_F(DeviceDynamicBatchTest, QuadsGoInAsTwoTriangles)
{
    // The limit of 8 counts quad indices, four per quad, although 12 triangle indices are produced
    // from them.
    ASSERT_TRUE(Begin(0x09, kPrimitiveQuads, 8, 8));
    const uint16_t quad[] = {0, 1, 2, 3};
    Append(quad, 4, 0, 4);
    Append(quad, 4, 0, 4);
    m_Device.EndDynamicBatching(0);
    ASSERT_EQ(m_Device.m_Batches.size(), 1u);
    // A quad a, b, c, d becomes a, b, c and a, c, d. The second quad is offset by the four
    // vertices already in the batch.
    EXPECT_EQ(m_Device.m_Batches[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // Primitives are counted after the conversion, two triangles for each quad.
    EXPECT_EQ(m_Device.GetFrameStats().m_BatchedPrimitives, 4);
    EXPECT_EQ(m_Device.GetFrameStats().m_BatchedVertices, 8);
}

// A mesh the chunk cannot hold, of another vertex layout or with a range past its own vertices
// is left out instead of overrunning anything.
TEST_F(DeviceDynamicBatchTest, RefusesWhatDoesNotFit)
{
    ASSERT_TRUE(Begin(0x09, kPrimitiveTriangles, 8, 12));
    const uint16_t tri[] = {0, 1, 2};
    Append(tri, 3, 0, 3);
    Append(tri, 3, 2, 3); // vertices 2 to 4 of a 4-vertex mesh
    // Accepted: it brings the batch from 3 to 7 vertices. The refused append before it must not
    // have used up space or moved the base.
    Append(tri, 3, 0, 4);
    Append(tri, 3, 0, 4); // 11 vertices > 8
    TestVertices other = MakeVertices(0x09, 3);
    other.data.channels[kShaderChannelTexCoord0].dimension = 3; // a 24-byte batched vertex
    Matrix4x4f identity;
    identity.SetIdentity();
    // One more vertex would still fit (7 + 1 = 8) and so would three indices (6 + 3 = 9 of 12), so
    // the different vertex size is what rules this mesh out.
    m_Device.DynamicBatchMesh(identity, &other.data, 0, 1, tri, 3, 0);
    m_Device.EndDynamicBatching(0);
    ASSERT_EQ(m_Device.m_Batches.size(), 1u);
    EXPECT_EQ(m_Device.m_Batches[0].itemCount, 2u);
    EXPECT_EQ(m_Device.m_Batches[0].vertexCount(), 7u);
    // The second accepted mesh starts at 3. It brought four vertices but only three indices, so
    // vertex 6 is counted above and not referenced here.
    EXPECT_EQ(m_Device.m_Batches[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(DeviceDynamicBatchTest, AppendsOutsideABatchAreIgnored)
{
    const uint16_t tri[] = {0, 1, 2};
    // No batch has been opened yet at this point.
    Append(tri, 3);
    // With chunks refused, Begin fails and the device must behave as if no batch were open, for
    // the append and for the closing call alike.
    m_Device.m_GrantChunks = false;
    EXPECT_FALSE(Begin(0x09, kPrimitiveTriangles, 4, 6));
    Append(tri, 3);
    m_Device.EndDynamicBatching(0);
    EXPECT_TRUE(m_Device.m_Batches.empty());
    EXPECT_EQ(m_Device.GetFrameStats().m_Batches, 0);
}

TEST_F(DeviceDynamicBatchTest, RawDataAppendsRebasedGeometry)
{
    // Position, colour and uv0 take 24 bytes. Four vertices and six indices are exactly what the
    // two appends below need, so the second one fills the chunk to its limit.
    ASSERT_TRUE(m_Device.BeginDynamicBatching(VertexChannelBindings(), 0x0D, 24, nullptr, 4, 6, kPrimitiveTriangles));
    const float quad[2][5] = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}};
    const uint16_t indices[3] = {0, 1, 0};
    BatchRawDataTransform raw;
    raw.matrix.SetTranslate(Vector3f(1, 2, 3));
    raw.color = 0x11223344u;
    m_Device.DynamicBatchRawData(&raw, quad, 2, indices, 3, 0);
    m_Device.DynamicBatchRawData(&raw, quad, 2, indices, 3, 0);
    m_Device.EndDynamicBatching(0);
    ASSERT_EQ(m_Device.m_Batches.size(), 1u);
    const RecordedBatch& b = m_Device.m_Batches[0];
    // The second append is rebased by the two vertices before it, turning 0, 1, 0 into 2, 3, 2.
    EXPECT_EQ(b.indices, (std::vector<uint16_t>{0, 1, 0, 2, 3, 2}));
    EXPECT_EQ(ReadFloat(b.vertices.data() + 24 * 3 + 4), 3.0f); // vertex 3's y: 1 + 2
}
} // namespace
