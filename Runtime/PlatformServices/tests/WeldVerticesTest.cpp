/*
 * Tests welding, which merges vertices at equal positions and rewrites the indices to match. The
 * vertex and index arrays are changed in place and a remap array is filled, so the tests work on
 * copies and check all three arrays along with the returned flag. A small table covers the edge
 * cases, a larger mesh fills the hash chains, and an allocator that refuses shows the result when
 * no table can be had.
 */
#include "Runtime/PlatformServices/WeldVertices.h"

#include "Runtime/PlatformServices/Internal/VertexWelder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct WeldCase
{
    const char* name;
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    // The expected return value: true only if at least one vertex was merged away.
    bool merged;
    std::vector<Vector3f> weldedVertices;
    std::vector<uint16_t> weldedIndices;
    // One entry per original vertex, giving its place among the kept ones.
    std::vector<uint16_t> remap;
};

// Each welded index is the remap entry of the old index. In the last case the x values 2, 1, 2, 3,
// 1 keep 2, 1, 3 and give the remap 0, 1, 0, 2, 1, so the indices 4, 3, 2, 1, 0 turn into 1, 2, 0,
// 1, 0.
const WeldCase kWeldCases[] = {
    {"a repeated position", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 1, 2}, true, {{0, 0, 0}, {1, 0, 0}}, {0, 1, 0},
     {0, 1, 0}},
    {"all distinct", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {2, 1, 0}, false, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {2, 1, 0},
     {0, 1, 2}},
    {"empty", {}, {}, false, {}, {}, {}},
    {"negative zero merges, the first stays", {{-0.0f, 0, 0}, {0, -0.0f, 0}, {0, 0, -0.0f}, {5, 5, 5}},
     {3, 2, 1, 0}, true, {{-0.0f, 0, 0}, {5, 5, 5}}, {1, 0, 0, 0}, {0, 0, 0, 1}},
    {"NaN never merges", {{kNaN, 0, 0}, {kNaN, 0, 0}}, {0, 1}, false, {{kNaN, 0, 0}, {kNaN, 0, 0}}, {0, 1}, {0, 1}},
    {"kept vertices compact in first-occurrence order",
     {{2, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}},
     {4, 3, 2, 1, 0},
     true,
     {{2, 0, 0}, {1, 0, 0}, {3, 0, 0}},
     {1, 2, 0, 1, 0},
     {0, 1, 0, 2, 1}},
};

// Copies a constant table entry into an array that welding may modify; an empty vector gives an
// empty range.
dynamic_array<Vector3f> ToArray(const std::vector<Vector3f>& v)
{
    dynamic_array<Vector3f> out(kMemPhysics);
    out.assign(v.data(), v.data() + v.size());
    return out;
}
dynamic_array<uint16_t> ToArray(const std::vector<uint16_t>& v)
{
    dynamic_array<uint16_t> out(kMemPhysics);
    out.assign(v.data(), v.data() + v.size());
    return out;
}

// Bit patterns, so that -0.0 against 0.0 and NaN positions are told apart.
void ExpectSameBits(const std::vector<Vector3f>& expected, const dynamic_array<Vector3f>& actual)
{
    // Ends this helper on a size mismatch, before the loop could read past the shorter array.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < 3; ++c)
        {
            const float e = expected[i][c];
            const float a = actual[i][c];
            // -0.0 == 0.0 holds, so the sign is compared too; NaN equals nothing, itself included,
            // so two NaNs are accepted explicitly.
            EXPECT_TRUE((std::isnan(e) && std::isnan(a)) || (e == a && std::signbit(e) == std::signbit(a)))
                << "vertex " << i << " component " << c;
        }
}

TEST(WeldVerticesTest, MergesPositionsThatCompareEqual)
{
    for (const WeldCase& c : kWeldCases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> vertices = ToArray(c.vertices);
        dynamic_array<uint16_t> indices = ToArray(c.indices);
        dynamic_array<uint16_t> remap(kMemPhysics);
        EXPECT_EQ(c.merged, WeldVertices(vertices, indices, remap));
        ExpectSameBits(c.weldedVertices, vertices);
        EXPECT_EQ(c.weldedIndices, std::vector<uint16_t>(indices.begin(), indices.end()));
        EXPECT_EQ(c.remap, std::vector<uint16_t>(remap.begin(), remap.end()));
    }
}

TEST(WeldVerticesTest, ManyVerticesAcrossBucketsWeldToTheDistinctOnes)
{
    // 1000 distinct positions each given twice, interleaved: every bucket chain gets exercised.
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indexList;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 1000; ++i)
        {
            // The decimal digits of i become the coordinates, so 347 gives (7, 4, 3) and no two
            // values of i below 1000 collide. The second pass repeats them in the same order.
            positions.push_back(Vector3f(float(i % 10), float(i / 10 % 10), float(i / 100)));
            indexList.push_back(uint16_t(positions.size() - 1));
        }
    dynamic_array<Vector3f> vertices = ToArray(positions);
    dynamic_array<uint16_t> indices = ToArray(indexList);
    dynamic_array<uint16_t> remap(kMemPhysics);
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    ASSERT_EQ(1000u, vertices.size());
    for (size_t i = 0; i < indexList.size(); ++i)
    {
        // First occurrences fill places 0 to 999, so vertex 1347 must point to 347.
        EXPECT_EQ(i % 1000, indices[i]);
        EXPECT_EQ(positions[i], vertices[indices[i]]);
    }
}

// Allocation function that acts as if memory had run out.
void* RefuseTable(size_t)
{
    return nullptr;
}
// Passed as the matching free function; it must not be called when no table was obtained.
void NeverFree(void*)
{
    ADD_FAILURE() << "nothing was allocated";
}

TEST(WeldVerticesTest, AFailedTableAllocationWeldsNothing)
{
    // This case has a duplicate, so with a working table it would merge.
    const WeldCase& c = kWeldCases[0];
    dynamic_array<Vector3f> vertices = ToArray(c.vertices);
    dynamic_array<uint16_t> indices = ToArray(c.indices);
    dynamic_array<uint16_t> remap(kMemPhysics);
    EXPECT_FALSE(WeldVerticesWith(vertices, indices, remap, RefuseTable, NeverFree));
    ExpectSameBits(c.vertices, vertices);
    EXPECT_EQ(c.indices, std::vector<uint16_t>(indices.begin(), indices.end()));
    // Even on failure the remap is filled, with each vertex mapped to itself, so it still fits the
    // unchanged arrays.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), std::vector<uint16_t>(remap.begin(), remap.end()));
}
} // namespace
