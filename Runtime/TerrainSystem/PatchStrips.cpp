/*
 * Builds the index list of a terrain patch for a given set of stitched edges and turns it into a
 * single strip. BuildPatchTriangleList lays down three groups that meet without overlap: runs
 * along the stitched edges, fans at the corners those edges touch, and plain two-triangle cells
 * for the rest. GetPatchIndexStrip passes that list to the stripper once per mask and serves later
 * calls from a static table.
 */
#include "Runtime/TerrainSystem/PatchStrips.h"

#include "Runtime/PlatformServices/Math/TriangleStripper.h"

#include <array>

namespace
{
struct Writer
{
    std::vector<uint16_t>& out;
    void Triangle(int i0, int j0, int i1, int j1, int i2, int j2)
    {
        out.push_back(uint16_t(i0 * kPatchVerticesPerSide + j0));
        out.push_back(uint16_t(i1 * kPatchVerticesPerSide + j1));
        out.push_back(uint16_t(i2 * kPatchVerticesPerSide + j2));
    }
};

struct CornerFan
{
    // Edge numbers as in the mask. Each row below is one triangle as three (i, j) pairs. One
    // stitched edge replaces the four triangles of two cells by three; two stitched edges replace
    // the six of three cells by four.
    int first, second;
    int both[4][6];
    int firstOnly[3][6];
    int secondOnly[3][6];
};

// Fans around each corner's inner vertex, by which of its two edges are stitched.
constexpr CornerFan kCorners[4] = {
    {0, 2,
     {{0, 14, 1, 15, 1, 14}, {1, 15, 2, 16, 2, 15}, {0, 16, 1, 15, 0, 14}, {2, 16, 1, 15, 0, 16}},
     {{1, 15, 1, 14, 0, 14}, {0, 16, 1, 15, 0, 14}, {1, 15, 0, 16, 1, 16}},
     {{0, 16, 1, 15, 0, 15}, {1, 15, 2, 16, 2, 15}, {2, 16, 1, 15, 0, 16}}},
    {1, 2,
     {{15, 15, 16, 14, 15, 14}, {14, 16, 15, 15, 14, 15}, {15, 15, 16, 16, 16, 14}, {15, 15, 14, 16, 16, 16}},
     {{15, 14, 15, 15, 16, 14}, {15, 15, 16, 16, 16, 14}, {16, 16, 15, 15, 15, 16}},
     {{15, 15, 16, 16, 16, 15}, {14, 16, 15, 15, 14, 15}, {15, 15, 14, 16, 16, 16}}},
    {0, 3,
     {{1, 1, 0, 2, 1, 2}, {2, 0, 1, 1, 2, 1}, {1, 1, 0, 0, 0, 2}, {1, 1, 2, 0, 0, 0}},
     {{1, 2, 1, 1, 0, 2}, {1, 1, 0, 0, 0, 2}, {0, 0, 1, 1, 1, 0}},
     {{1, 1, 0, 0, 0, 1}, {2, 0, 1, 1, 2, 1}, {1, 1, 2, 0, 0, 0}}},
    {1, 3,
     {{16, 2, 15, 1, 15, 2}, {15, 1, 14, 0, 14, 1}, {16, 0, 15, 1, 16, 2}, {14, 0, 15, 1, 16, 0}},
     {{15, 1, 15, 2, 16, 2}, {16, 0, 15, 1, 16, 2}, {15, 1, 16, 0, 15, 0}},
     {{16, 0, 15, 1, 16, 1}, {15, 1, 14, 0, 14, 1}, {14, 0, 15, 1, 16, 0}}},
};

struct StripEntry
{
    bool built = false;
    std::vector<uint16_t> indices;
};

std::array<StripEntry, 16>& StripCache()
{
    // An entry's vector is not changed once built, so pointers into it stay valid across later
    // calls.
    static std::array<StripEntry, 16> s_Cache;
    return s_Cache;
}
} // namespace

void BuildPatchTriangleList(int edgeMask, std::vector<uint16_t>& out)
{
    const int mask = edgeMask & 15;
    auto stitched = [mask](int edge) { return (mask & (1 << edge)) == 0; };
    out.clear();
    // Mask 15 is the largest case: 16 x 16 cells of two triangles.
    out.reserve(512 * 3);
    Writer w{out};

    for (int edge = 0; edge < 4; ++edge)
    {
        if (!stitched(edge))
            continue;
        // Each step fills two cells with three triangles, the middle one reaching from even vertex
        // to even vertex. For edge 0 and k = 2 it spans (0, 2) to (0, 4) and skips (0, 3), which
        // the coarser neighbour lacks; using it could open a crack. k ends at 12 because cells 0,
        // 1, 14 and 15 belong to the corner fans.
        for (int k = 2; k <= 12; k += 2)
        {
            switch (edge)
            {
            case 0:
                w.Triangle(1, k, 0, k, 1, k + 1);
                w.Triangle(0, k, 0, k + 2, 1, k + 1);
                w.Triangle(0, k + 2, 1, k + 2, 1, k + 1);
                break;
            case 1:
                w.Triangle(15, k, 15, k + 1, 16, k);
                w.Triangle(16, k, 15, k + 1, 16, k + 2);
                w.Triangle(16, k + 2, 15, k + 1, 15, k + 2);
                break;
            case 2:
                w.Triangle(k, 16, k + 1, 15, k, 15);
                w.Triangle(k + 1, 15, k, 16, k + 2, 16);
                w.Triangle(k + 2, 16, k + 2, 15, k + 1, 15);
                break;
            default:
                w.Triangle(k, 0, k, 1, k + 1, 1);
                w.Triangle(k + 1, 1, k + 2, 0, k, 0);
                w.Triangle(k + 2, 0, k + 1, 1, k + 2, 1);
                break;
            }
        }
    }

    for (const CornerFan& corner : kCorners)
    {
        const bool first = stitched(corner.first);
        const bool second = stitched(corner.second);
        auto emit = [&w](const int (*triangles)[6], int count) {
            for (int t = 0; t < count; ++t)
                w.Triangle(triangles[t][0], triangles[t][1], triangles[t][2], triangles[t][3], triangles[t][4],
                           triangles[t][5]);
        };
        // A corner between two full-resolution edges gets no fan; the grid below covers it.
        if (first && second)
            emit(corner.both, 4);
        else if (first)
            emit(corner.firstOnly, 3);
        else if (second)
            emit(corner.secondOnly, 3);
    }

    // The outer cells of a stitched side are already filled. With only edge 0 stitched the grid
    // gives 15 x 16 x 2 = 480 triangles, the run 18 and two fans 6, together 504.
    const int i0 = stitched(0) ? 1 : 0, i1 = stitched(1) ? 14 : 15;
    const int j0 = stitched(3) ? 1 : 0, j1 = stitched(2) ? 14 : 15;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
        {
            w.Triangle(i, j, i, j + 1, i + 1, j + 1);
            w.Triangle(i, j, i + 1, j + 1, i + 1, j);
        }
}

const uint16_t* GetPatchIndexStrip(int edgeMask, uint32_t& outCount)
{
    StripEntry& entry = StripCache()[size_t(edgeMask & 15)];
    if (!entry.built)
    {
        // Set before the attempt, so a failure is remembered too and not retried on every call.
        entry.built = true;
        std::vector<uint16_t> list;
        BuildPatchTriangleList(edgeMask, list);
        TriangleStripper stripper;
        StripperInput input;
        input.faceCount = uint32_t(list.size() / 3);
        input.indices16 = list.data();
        StripperResult result;
        // Callers receive one pointer and one count, so a result of several strips counts as
        // failure.
        if (stripper.Init(input) && stripper.Compute(result) && result.stripCount == 1)
            entry.indices.assign(result.stripIndices, result.stripIndices + result.stripLengths[0]);
    }
    outCount = uint32_t(entry.indices.size());
    return entry.indices.empty() ? nullptr : entry.indices.data();
}
