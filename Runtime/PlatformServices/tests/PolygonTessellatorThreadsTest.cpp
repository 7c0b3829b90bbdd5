// Separate tessellators share nothing but the default allocator record, so jobs on different
// threads give what one thread gives.

#include "Runtime/PlatformServices/PolygonTessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Holds copies of one run's output, compared exactly, floats included. A failed run leaves it
// empty with elementCount 0, which the check on the reference catches.
struct Result
{
    int elementCount = 0;
    std::vector<float> vertices;
    std::vector<int32_t> elements;
    bool operator==(const Result&) const = default;
};

Result TessellateStar(const std::vector<float>& star, const std::vector<float>& hole)
{
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    tess->AddContour(2, star.data(), 8, int(star.size() / 2));
    tess->AddContour(2, hole.data(), 8, int(hole.size() / 2));
    Result r;
    if (tess->Tessellate(kTessWindingOdd, kTessPolygons, 8, 2, nullptr))
    {
        r.elementCount = tess->GetElementCount();
        // Two floats per vertex and eight indices per element, matching the sizes passed to
        // Tessellate. The copies are made before Destroy ends the tessellator.
        r.vertices.assign(tess->GetVertices(), tess->GetVertices() + tess->GetVertexCount() * 2);
        r.elements.assign(tess->GetElements(), tess->GetElements() + r.elementCount * 8);
    }
    PolygonTessellator::Destroy(tess);
    return r;
}

TEST(PolygonTessellatorThreads, SeparateTessellatorsGiveTheSameResult)
{
    std::vector<float> star;
    for (int i = 0; i < 23; ++i)
    {
        // Steps of 9 around 23 points visit 0, 9, 18, 4 and so on; 9 and 23 share no factor, so
        // each point comes once and the edges cross.
        const double a = (i * 9 % 23) * 2.0 * 3.14159265358979 / 23.0;
        star.push_back(float(std::cos(a) * 10.0));
        star.push_back(float(std::sin(a) * 10.0));
    }
    const std::vector<float> hole = {-1, -1, -1, 1, 1, 1, 1, -1};
    const Result reference = TessellateStar(star, hole);
    ASSERT_GT(reference.elementCount, 0);

    // Sized before the threads start and not resized after. Thread t writes only slots t * 10 to t
    // * 10 + 9, so no lock is needed.
    std::vector<Result> results(4 * 10);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                results[size_t(t) * 10 + size_t(i)] = TessellateStar(star, hole);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const Result& r : results)
        EXPECT_EQ(r, reference);
}
} // namespace
