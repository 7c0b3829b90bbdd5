#include "Runtime/PlatformServices/Math/Stripify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
struct StripifyCase
{
    const char* name;
    std::vector<uint32_t> triangles;
    bool succeeds;
    size_t stripLength; // no joins: a single strip needs none
};

const StripifyCase kCases[] = {
    {"one triangle", {4, 7, 9}, true, 3},
    {"two triangles sharing an edge", {0, 1, 2, 2, 1, 3}, true, 4},
    {"no indices", {}, false, 0},
    {"an edge shared by three faces", {0, 1, 2, 1, 0, 3, 0, 1, 4}, false, 0},
};

// Every triangle of the strip, each odd one flipped back, as a sorted list of rotations
// normalised to start at the smallest index; degenerate joins are skipped.
std::vector<std::vector<uint32_t>> StripTriangles(const std::vector<uint32_t>& strip)
{
    std::vector<std::vector<uint32_t>> out;
    for (size_t i = 0; i + 2 < strip.size(); ++i)
    {
        std::vector<uint32_t> t = {strip[i], strip[i + 1], strip[i + 2]};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        if (i % 2 == 1)
            std::swap(t[0], t[1]);
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::vector<uint32_t>> ListTriangles(const std::vector<uint32_t>& list)
{
    std::vector<std::vector<uint32_t>> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
    {
        std::vector<uint32_t> t(list.begin() + long(i), list.begin() + long(i) + 3);
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(StripifyTrianglesTest, OneStripKeepingEveryTriangleAndItsWinding)
{
    for (const StripifyCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Stale contents and spare capacity must not survive.
        std::vector<uint32_t> out(40, 77u);
        EXPECT_EQ(c.succeeds, StripifyTriangles(c.triangles.data(), c.triangles.size(), out));
        if (!c.succeeds)
        {
            EXPECT_TRUE(out.empty());
            continue;
        }
        EXPECT_EQ(c.stripLength, out.size());
        EXPECT_EQ(out.size(), out.capacity());
        EXPECT_EQ(ListTriangles(c.triangles), StripTriangles(out));
    }
}

} // namespace
