// CPU vertex transforms: the generic strided routine's normals and tangents, and the dispatcher's
// choice between the vector kernels and the generic routine with equal outputs.
#include "Runtime/GraphicsDevice/VertexTransforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Elements 0 and 12 hold the x scale and the x translation, so a point's x becomes sx * x + tx and
// y and z stay as they are.
Matrix4x4f ScaledTranslated(float sx, float tx)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.GetPtr()[0] = sx;
    m.GetPtr()[12] = tx;
    return m;
}

// A rotation-free but skewed matrix, so normals and positions exercise every element.
Matrix4x4f GeneralMatrix()
{
    Matrix4x4f m;
    // Each group of four is one column. The last group is the translation (3, -2, 1), and the
    // fourth elements 0, 0, 0, 1 keep the matrix affine.
    const float values[16] = {1.5f, 0.25f, -0.5f, 0, 0.125f, 2, 0.75f, 0, -0.25f, 0.5f, 1.25f, 0, 3, -2, 1, 1};
    std::memcpy(m.GetPtr(), values, sizeof(values));
    return m;
}

// The values repeat every 13 floats, from -2.25 to 2.25 in steps of 0.375, which floats hold
// exactly. No stride in the dispatch cases is a multiple of 13 floats, so neighbouring vertices
// differ.
std::vector<float> VertexFloats(int count, int floatsPerVertex)
{
    std::vector<float> v(size_t(count) * size_t(floatsPerVertex));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = float(int(i % 13) - 6) * 0.375f;
    return v;
}
} // namespace

TEST(VertexTransforms, InverseTransposeHalvesNormalXUnderXScaleAndTangentWIsCopied)
{
    // position, normal, tangent: 40 bytes.
    const float vertex[10] = {1, 2, 3, 1, 0, 0, 1, 0, 0, -1};
    const Matrix4x4f m = ScaledTranslated(2, 5);
    float out[10] = {};
    // Normal at byte 12, tangent at 24, stride 40, and no extra stream. The x scale of 2 turns the
    // normal (1, 0, 0) into 0.5 through the inverse transpose.
    TransformVerticesStrided(out, m, 1, vertex, 12, 24, 40, nullptr, 0, 0, kTransformNormalsInverseTranspose);
    EXPECT_FLOAT_EQ(out[0], 7); // 2 * 1 + 5
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    EXPECT_FLOAT_EQ(out[6], 2); // tangent by the plain 3x3
    EXPECT_FLOAT_EQ(out[9], -1);
    // Without the flag the normal follows the matrix, not renormalised.
    TransformVerticesStrided(out, m, 1, vertex, 12, 24, 40, nullptr, 0, 0, 0);
    EXPECT_FLOAT_EQ(out[3], 2);
}

struct DispatchCase
{
    // Bytes lying between the normal and the tangent in the source, handed over as a separate
    // stream with the same stride.
    int extraBytes;
    uint32_t flags;
    bool normal;
    bool tangent;
    int expectedKernel; // -1: the strided routine
};

class VertexTransformsDispatchTest : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(VertexTransformsDispatchTest, PicksItsPathAndMatchesTheStridedRoutine)
{
    const DispatchCase& c = GetParam();
    // Source vertex: position, normal, extra bytes, tangent.
    const int normalOffset = c.normal ? 12 : -1;
    const int extraOffset = 12 + (c.normal ? 12 : 0);
    const int tangentOffset = c.tangent ? extraOffset + c.extraBytes : -1;
    // With 20 extra bytes, a normal and a tangent, the extra data starts at 24, the tangent at 44,
    // and the stride is 60.
    const int stride = extraOffset + c.extraBytes + (c.tangent ? 16 : 0);
    // An odd count, so a kernel that works on vertices in groups of two or four also has a
    // remainder to handle.
    const int count = 37;
    const std::vector<float> source = VertexFloats(count, stride / 4);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
    const void* extra = c.extraBytes ? bytes + extraOffset : nullptr;
    EXPECT_EQ(ChooseTransformVerticesKernel(normalOffset, tangentOffset, stride, extra, stride, c.extraBytes, c.flags),
              c.expectedKernel);
    const Matrix4x4f m = GeneralMatrix();
    // Both buffers start with the same 0xCD fill and have four spare bytes, so a stray write just
    // past the last vertex by one path shows up in the comparison.
    std::vector<uint8_t> viaDispatch(size_t(count * stride) + 4, 0xCD), viaStrided(viaDispatch);
    TransformVerticesStridedDispatch(viaDispatch.data(), m, count, bytes, normalOffset, tangentOffset, stride, extra,
                                     stride, c.extraBytes, c.flags);
    TransformVerticesStrided(viaStrided.data(), m, count, bytes, normalOffset, tangentOffset, stride, extra, stride,
                             c.extraBytes, c.flags);
    // Compares bytes, not floats within a tolerance: both paths must round alike.
    EXPECT_EQ(viaDispatch, viaStrided);
}

// In the rows that expect a kernel, its number is extraBytes / 4, from 0 to 5. The others expect
// the strided routine: one has 24 extra bytes, two have flags 16.
INSTANTIATE_TEST_SUITE_P(Paths, VertexTransformsDispatchTest,
                         ::testing::Values(DispatchCase{0, 0, false, false, 0}, DispatchCase{4, 0, true, false, 1},
                                           DispatchCase{8, 0, true, true, 2}, DispatchCase{12, 0, false, false, 3},
                                           DispatchCase{16, 0, true, false, 4}, DispatchCase{20, 0, true, true, 5},
                                           DispatchCase{24, 0, true, false, -1}, DispatchCase{8, 16, true, false, -1},
                                           DispatchCase{0, 16, true, true, -1}));

TEST(VertexTransforms, PositionsDispatchWritesEachLayout)
{
    // Two 20-byte vertices {position, uv}.
    const float source[10] = {1, 0, 0, 0.5f, 0.25f, 0, 1, 0, 1, 1};
    const Matrix4x4f m = ScaledTranslated(2, 1);
    for (bool normal : {false, true})
    {
        // Room for two vertices of up to 52 bytes, enough for either round.
        std::vector<uint8_t> out(2 * 52);
        TransformPositionsDispatch(out.data(), m, sizeof(source), source, 0xFF00FF00u, normal, normal);
        float x;
        std::memcpy(&x, out.data(), 4);
        EXPECT_FLOAT_EQ(x, 3);
        uint32_t colour;
        // The colour follows the 12-byte position directly, or comes after a 12-byte normal as
        // well, at 24.
        std::memcpy(&colour, out.data() + (normal ? 24 : 12), 4);
        EXPECT_EQ(colour, 0xFF00FF00u);
    }
}
