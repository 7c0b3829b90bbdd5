/*
 * Checks the triangle stripper, the helpers that turn strips back into triangle lists, and the
 * radix sorter. Strips are judged in two ways: expanded again, they must hold the same triangles
 * with the same winding as the input list, and they must equal, index for index, the output of a
 * simpler builder written out here. That builder links faces across shared edges, grows a strip
 * both ways from a start face, keeps the longest of three tries, and leaves it to a separate step
 * to join the strips.
 */
#include "Runtime/PlatformServices/Math/TriangleStripper.h"
#include "Runtime/PlatformServices/Math/Internal/RadixSorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

namespace
{
using Triangle = std::array<uint32_t, 3>;

// Rotated so the smallest index comes first: equal exactly when the windings agree.
Triangle Canonical(Triangle t)
{
    const auto smallest = std::min_element(t.begin(), t.end()) - t.begin();
    // Rotation keeps the winding while a swap does not: {2, 0, 1} becomes {0, 1, 2}, but {1, 0, 2}
    // becomes {0, 2, 1}.
    std::rotate(t.begin(), t.begin() + smallest, t.end());
    return t;
}

// Runs the whole Init and Compute sequence and copies the indices while the stripper is still
// alive. The checks are EXPECT rather than ASSERT because a fatal assertion cannot be used in a
// function that returns a value.
std::vector<uint32_t> Stripify(const std::vector<uint32_t>& indices)
{
    TriangleStripper stripper;
    StripperInput input;
    input.faceCount = uint32_t(indices.size() / 3);
    input.indices32 = indices.data();
    EXPECT_TRUE(stripper.Init(input));
    StripperResult result;
    EXPECT_TRUE(stripper.Compute(result));
    EXPECT_EQ(result.stripCount, 1u);
    return std::vector<uint32_t>(result.stripIndices, result.stripIndices + result.stripLengths[0]);
}

// The real triangles of a strip, odd positions flipped back.
std::multiset<Triangle> StripTriangleSet(const std::vector<uint32_t>& strip)
{
    std::multiset<Triangle> out;
    // Written as i + 2 < size because size - 2 would wrap around for strips shorter than two
    // indices.
    for (size_t i = 0; i + 2 < strip.size(); ++i)
    {
        const uint32_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        // Triangles with a repeated index only join strips. They are skipped but still advance i,
        // so they count towards the parity of what follows.
        if (a == b || a == c || b == c)
            continue;
        out.insert(Canonical(i & 1 ? Triangle{b, a, c} : Triangle{a, b, c}));
    }
    return out;
}

// A multiset keeps duplicates, so a triangle that is emitted twice or lost makes the comparison
// fail.
std::multiset<Triangle> ListTriangleSet(const std::vector<uint32_t>& indices)
{
    std::multiset<Triangle> out;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        out.insert(Canonical(Triangle{indices[i], indices[i + 1], indices[i + 2]}));
    return out;
}

// A w x h grid of quads, two triangles each, all wound the same way.
std::vector<uint32_t> Grid(uint32_t w, uint32_t h)
{
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            // A row holds w + 1 vertices. In a 2 x 2 grid the first quad is {0, 3, 1, 1, 3, 4}:
            // its two triangles run along the shared edge in opposite directions, 3 to 1 and 1 to
            // 3, as agreeing windings must.
            const uint32_t v = y * (w + 1) + x;
            const uint32_t quad[6] = {v, v + w + 1, v + 1, v + 1, v + w + 1, v + w + 2};
            indices.insert(indices.end(), quad, quad + 6);
        }
    return indices;
}

TEST(TriangleStripperTest, OneTriangleKeepsItsWinding)
{
    // {2, 0, 1} is a rotation of {0, 1, 2}, so the winding is unchanged. The exact start matters
    // only because the output is pinned.
    EXPECT_EQ(Stripify({0, 1, 2}), (std::vector<uint32_t>{2, 0, 1}));
}

TEST(TriangleStripperTest, TwoTrianglesSharingAnEdge)
{
    // Position 0 is (3, 2, 1), a rotation of (2, 1, 3). Position 1 is (2, 1, 0), which flipped
    // gives (1, 2, 0), a rotation of (0, 1, 2).
    EXPECT_EQ(Stripify({0, 1, 2, 2, 1, 3}), (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(TriangleStripperTest, TwoByTwoGridJoinsTwoStripsIntoFourteenIndices)
{
    const std::vector<uint32_t> grid = Grid(2, 2);
    const std::vector<uint32_t> strip = Stripify(grid);
    // A strip has two more indices than triangles, so two strips over eight triangles take 8 + 2 *
    // 2 = 12, and the join adds 2.
    EXPECT_EQ(strip.size(), 14u);
    EXPECT_EQ(StripTriangleSet(strip), ListTriangleSet(grid));
}

TEST(TriangleStripperTest, SixteenBitInputIsUsedWhenGiven)
{
    const uint16_t indices16[] = {0, 1, 2, 2, 1, 3};
    // If these were read, the strip would contain 7s, so the result shows which array was used.
    const uint32_t unused32[] = {7, 7, 7, 7, 7, 7};
    TriangleStripper stripper;
    StripperInput input;
    input.faceCount = 2;
    input.indices16 = indices16;
    input.indices32 = unused32;
    ASSERT_TRUE(stripper.Init(input));
    StripperResult result;
    ASSERT_TRUE(stripper.Compute(result));
    EXPECT_EQ(std::vector<uint32_t>(result.stripIndices, result.stripIndices + result.stripLengths[0]),
              (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(TriangleStripperTest, AnEdgeOfThreeFacesFailsInit)
{
    // Edge 0-1 belongs to all three faces. Init must refuse it, and a Compute after the failed
    // Init must fail as well.
    const uint32_t fan[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    TriangleStripper stripper;
    StripperInput input;
    input.faceCount = 3;
    input.indices32 = fan;
    EXPECT_FALSE(stripper.Init(input));
    StripperResult result;
    EXPECT_FALSE(stripper.Compute(result));
}

struct MeshCase
{
    const char* name;
    std::vector<uint32_t> indices;
};

std::vector<MeshCase> Meshes()
{
    std::vector<MeshCase> meshes;
    meshes.push_back({"grid 7x5", Grid(7, 5)});
    meshes.push_back({"grid 1x9", Grid(1, 9)});
    std::vector<uint32_t> separate;
    // No two of these triangles share a vertex, so nothing can be continued and each one has to be
    // reached through a join.
    for (uint32_t f = 0; f < 17; ++f)
        separate.insert(separate.end(), {3 * f, 3 * f + 1, 3 * f + 2});
    meshes.push_back({"separate triangles", separate});
    // A grid with every third quad wound the other way: those faces cannot continue a strip.
    std::vector<uint32_t> mixed = Grid(6, 6);
    // t counts triangles, so triangles 0, 3, 6 and so on are reversed, by swapping their last two
    // indices.
    for (size_t t = 0; t < mixed.size() / 3; t += 3)
        std::swap(mixed[3 * t + 1], mixed[3 * t + 2]);
    meshes.push_back({"mixed winding", mixed});
    // A closed cube.
    meshes.push_back({"cube", {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                               1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7}});
    // Random shuffled grid faces.
    std::vector<uint32_t> shuffled = Grid(9, 4);
    std::vector<Triangle> faces;
    for (size_t i = 0; i < shuffled.size(); i += 3)
        faces.push_back({shuffled[i], shuffled[i + 1], shuffled[i + 2]});
    // Whole faces are moved, so the set of triangles and their windings stay the same while the
    // order in which they are visited changes.
    std::shuffle(faces.begin(), faces.end(), std::mt19937(3));
    shuffled.clear();
    for (const Triangle& t : faces)
        shuffled.insert(shuffled.end(), t.begin(), t.end());
    meshes.push_back({"shuffled grid", shuffled});
    return meshes;
}

TEST(TriangleStripperTest, EveryTriangleComesBackOnceWithItsWinding)
{
    for (const MeshCase& mesh : Meshes())
    {
        const std::vector<uint32_t> strip = Stripify(mesh.indices);
        EXPECT_EQ(StripTriangleSet(strip), ListTriangleSet(mesh.indices)) << mesh.name;
    }
}

// The builder as first described: every try copies the tags and refills its buffers. The real one
// undoes each try's tags instead; both must give the same strips.
class CopyingStripper
{
public:
    explicit CopyingStripper(const std::vector<uint32_t>& indices) : m_Indices(indices)
    {
        const size_t faces = indices.size() / 3;
        // -1 marks an edge without a neighbour.
        m_Links.assign(faces, {-1, -1, -1});
        std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<size_t, int>>> edges;
        for (size_t f = 0; f < faces; ++f)
            for (int e = 0; e < 3; ++e)
            {
                // Edge 0 joins corners 0 and 1, edge 1 corners 0 and 2, edge 2 corners 1 and 2.
                // Track uses the same numbering to look up a link, so the two must change
                // together.
                const uint32_t a = V(f, e == 2 ? 1 : 0), b = V(f, e == 0 ? 1 : 2);
                // The key is sorted, so both faces of an edge land in the same entry whichever way
                // they run along it.
                edges[{std::min(a, b), std::max(a, b)}].push_back({f, e});
            }
        for (const auto& [key, list] : edges)
            if (list.size() == 2)
            {
                // Each of the two faces stores the other under its own edge number. Edges with any
                // other number of faces stay at -1.
                m_Links[list[0].first][size_t(list[0].second)] = int64_t(list[1].first);
                m_Links[list[1].first][size_t(list[1].second)] = int64_t(list[0].first);
            }
        std::vector<size_t> order(faces);
        for (size_t f = 0; f < faces; ++f)
            order[f] = f;
        // Faces with the fewest neighbours start strips first. The sort must be stable: ties keep
        // the input order, and another order would give other strips than the ones compared.
        std::stable_sort(order.begin(), order.end(),
                         [this](size_t a, size_t b) { return Links(a) < Links(b); });
        m_Tags.assign(faces, 0);
        size_t done = 0;
        for (size_t f : order)
        {
            if (done == faces)
                break;
            // BestStrip returns how many faces it used, so done reaches the face count once all of
            // them are tagged.
            if (!m_Tags[f])
                done += BestStrip(f);
        }
    }

    std::vector<std::vector<int64_t>> m_Strips;

private:
    uint32_t V(size_t f, int i) const { return m_Indices[3 * f + size_t(i)]; }
    int Links(size_t f) const { return (m_Links[f][0] >= 0) + (m_Links[f][1] >= 0) + (m_Links[f][2] >= 0); }
    // True if the face's winding runs along the edge in this direction; its directed edges are 0
    // to 1, 1 to 2 and 2 to 0.
    bool Directed(size_t f, uint32_t from, uint32_t to) const
    {
        return (V(f, 0) == from && V(f, 1) == to) || (V(f, 2) == from && V(f, 0) == to) ||
               (V(f, 1) == from && V(f, 2) == to);
    }

    // Walks from face f, entered by the edge a-b, for as long as an untagged neighbour with a
    // fitting winding follows. It writes the indices and faces, tags what it visits, and returns
    // the index count, which is the face count plus 2. p is the parity of the position. The start
    // face's own tag is not tested, which lets BestStrip walk from it a second time.
    size_t Track(std::vector<uint8_t>& tags, size_t f, uint32_t a, uint32_t b, int p, int64_t* idx,
                 int64_t* faces)
    {
        idx[0] = a;
        idx[1] = b;
        size_t n = 2, nf = 0;
        for (;;)
        {
            // The corner that is neither a nor b. Corner 2 is the fallback for a face that has no
            // such corner.
            uint32_t c = V(f, 2);
            for (int i = 0; i < 3; ++i)
                if (V(f, i) != a && V(f, i) != b)
                {
                    c = V(f, i);
                    break;
                }
            idx[n++] = c;
            faces[nf++] = int64_t(f);
            tags[f] = 1;
            int e = -1;
            for (int k = 0; k < 3 && e < 0; ++k)
            {
                const uint32_t x = V(f, k == 2 ? 1 : 0), y = V(f, k == 0 ? 1 : 2);
                if ((x == b && y == c) || (x == c && y == b))
                    e = k;
            }
            // The walk goes on across the edge b-c. At even parity the current face runs from b to
            // c, so a neighbour of the same winding runs from c to b; at odd parity it is the
            // other way round.
            const int64_t next = m_Links[f][size_t(e)];
            if (next < 0 || tags[size_t(next)] ||
                !(p == 0 ? Directed(size_t(next), c, b) : Directed(size_t(next), b, c)))
                break;
            a = b;
            b = c;
            f = size_t(next);
            p = 1 - p;
        }
        return n;
    }

    size_t BestStrip(size_t s)
    {
        // The three directed edges of the start face, one per try. The order matters, because the
        // first of equally long tries wins.
        const uint32_t firsts[3][2] = {{V(s, 0), V(s, 1)}, {V(s, 2), V(s, 0)}, {V(s, 1), V(s, 2)}};
        std::vector<int64_t> best, bestFaces;
        size_t bestLength = 0, bestForward = 0;
        for (const auto& first : firsts)
        {
            // Each try works on its own copy, so faces tagged by a losing try stay free.
            std::vector<uint8_t> tags = m_Tags;
            std::vector<int64_t> idx(m_Tags.size() + 5, -1), faces(m_Tags.size() + 2, -1);
            const size_t l = Track(tags, s, first[0], first[1], 0, idx.data(), faces.data());
            // Turning the first half round puts the start triangle last, and the second walk then
            // extends the strip past it.
            std::reverse(idx.begin(), idx.begin() + int64_t(l));
            std::reverse(faces.begin(), faces.begin() + int64_t(l - 2));
            // Starts on the start triangle's own indices and rewrites them, hence the 3 taken off
            // the sum: 4 indices one way and 3 the other make a strip of 4.
            const size_t l2 = Track(tags, s, uint32_t(idx[l - 3]), uint32_t(idx[l - 2]), 1,
                                    idx.data() + l - 3, faces.data() + l - 3);
            if (l + l2 - 3 > bestLength)
            {
                bestLength = l + l2 - 3;
                bestForward = l;
                best = idx;
                bestFaces = faces;
            }
        }
        // Only now are the winner's faces claimed for good.
        for (size_t n = 0; n + 2 < bestLength; ++n)
            m_Tags[size_t(bestFaces[n])] = 1;
        std::vector<int64_t> strip(best.begin(), best.begin() + int64_t(bestLength));
        // The reversed half leaves the start triangle at position bestForward - 3. When that is
        // even, its reversed winding is not flipped back, so the strip has to be turned.
        if (bestForward & 1)
        {
            // For three or four indices, swapping the middle pair turns each triangle: {2, 1, 0}
            // becomes {2, 0, 1}.
            if (strip.size() <= 4)
                std::swap(strip[1], strip[2]);
            else
            {
                // Reversal turns the windings only when the length is odd. With an even length the
                // positions change parity too, which cancels the effect, so a doubled first index
                // shifts everything by one.
                std::reverse(strip.begin(), strip.end());
                if ((bestLength - bestForward) & 1)
                    strip.insert(strip.begin(), strip[0]);
            }
        }
        m_Strips.push_back(strip);
        // Counts faces, so the index that may have been doubled above is not included.
        return bestLength - 2;
    }

    std::vector<uint32_t> m_Indices;
    std::vector<std::array<int64_t, 3>> m_Links;
    std::vector<uint8_t> m_Tags;
};

// Joins strips by repeating the last index of one and the first of the next, which yields only
// degenerate triangles in between.
std::vector<uint32_t> Join(const std::vector<std::vector<int64_t>>& strips)
{
    std::vector<uint32_t> joined;
    for (size_t s = 0; s < strips.size(); ++s)
    {
        size_t start = 0;
        if (s > 0)
        {
            joined.push_back(uint32_t(strips[s - 1].back()));
            joined.push_back(uint32_t(strips[s][0]));
            // The next strip must begin at an even position or its windings flip. Two single
            // triangles give 3 + 2 = 5, so one more index is added and the second starts at 6.
            if (joined.size() & 1)
            {
                // The strip already starts with a doubled index, so dropping one copy corrects the
                // parity without making the result longer.
                if (strips[s].size() > 1 && strips[s][1] == strips[s][0])
                    start = 1;
                else
                    joined.push_back(uint32_t(strips[s][0]));
            }
        }
        for (size_t n = start; n < strips[s].size(); ++n)
            joined.push_back(uint32_t(strips[s][n]));
    }
    return joined;
}

TEST(TriangleStripperTest, UndoingEachTryGivesTheStripsOfCopyingTheTags)
{
    // Stricter than comparing triangles: the order of strips, their starting points and their
    // joins must agree too.
    for (const MeshCase& mesh : Meshes())
        EXPECT_EQ(Stripify(mesh.indices), Join(CopyingStripper(mesh.indices).m_Strips)) << mesh.name;
}

TEST(TriangleStripperTest, ListWrapperAnswersOneStripOrFalse)
{
    dynamic_array<uint32_t> out;
    const uint32_t two[] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(StripifyTriangleList(two, 6, out));
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), (std::vector<uint32_t>{3, 2, 1, 0}));
    // out still holds the previous strip here, so this also shows that a failed call clears it.
    EXPECT_FALSE(StripifyTriangleList(two, 0, out));
    EXPECT_TRUE(out.empty());
    const uint32_t fan[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(StripifyTriangleList(fan, 9, out));
}

TEST(StripToTrianglesTest, CountsAndExpandsSkippingDegenerates)
{
    const uint16_t strip[] = {0, 1, 2, 3, 3, 4};
    // Of the four positions, (0, 1, 2) and (1, 2, 3) are real; (2, 3, 3) and (3, 3, 4) repeat an
    // index.
    EXPECT_EQ(CountTrianglesInStrip(strip, 6), 2u);
    const uint16_t short2[] = {0, 1};
    EXPECT_EQ(CountTrianglesInStrip(short2, 2), 0u);
    EXPECT_EQ(CountTrianglesInStrip(short2, 0), 0u);

    const uint16_t four[] = {0, 1, 2, 3};
    uint16_t out16[6] = {};
    StripToTriangles(four, 4, out16);
    EXPECT_EQ(std::vector<uint16_t>(out16, out16 + 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    uint32_t out32[6] = {};
    StripToTriangles32(four, 4, out32);
    EXPECT_EQ(std::vector<uint32_t>(out32, out32 + 6), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));

    // The 9 shows that the call appends and does not replace.
    TempUInt16Vector list16 = {9};
    AppendStripAsTriangles16(strip, 6, list16);
    // Position 0 as is; position 1 flipped; positions 2 and 3 hold the doubled 3.
    EXPECT_EQ(std::vector<uint16_t>(list16.begin(), list16.end()),
              (std::vector<uint16_t>{9, 0, 1, 2, 2, 1, 3}));
    TempUInt32Vector list32;
    AppendStripAsTriangles32(four, 4, list32);
    EXPECT_EQ(std::vector<uint32_t>(list32.begin(), list32.end()), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));

    // Growing from 7 to 9 fills the new entries with zero; shrinking cuts the end off.
    StdVectorUInt16Resize(list16, 9);
    EXPECT_EQ(list16[8], 0);
    StdVectorUInt16Resize(list16, 2);
    EXPECT_EQ(list16.size(), 2u);
}

TEST(RadixSorterTest, StableChainedSortsAndSignedOrder)
{
    const uint32_t keys[] = {3, uint32_t(-1), 0, 3, uint32_t(-5), 0x80000000u, 7, 0};
    RadixSorter sorter;
    const uint32_t* ranks = sorter.Sort(keys, 8, true);
    // Ranks are positions in keys, not values. Signed order puts 0x80000000 first, then -5 and -1;
    // the equal pairs 0 and 3 keep their input order, 2 before 7 and 0 before 3.
    const uint32_t expectedSigned[] = {5, 4, 1, 2, 7, 0, 3, 6};
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 8),
              std::vector<uint32_t>(expectedSigned, expectedSigned + 8));

    RadixSorter unsignedSorter;
    ranks = unsignedSorter.Sort(keys, 8, false);
    // Read as unsigned, the same three keys are the largest and move to the end.
    const uint32_t expectedUnsigned[] = {2, 7, 0, 3, 6, 5, 4, 1};
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 8),
              std::vector<uint32_t>(expectedUnsigned, expectedUnsigned + 8));

    // Second key, then first key: ties of the first keep the second key's order.
    const uint32_t minor[] = {1, 0, 1, 0};
    const uint32_t major[] = {5, 5, 2, 2};
    RadixSorter chained;
    // The sorter keeps its ranks between calls: this gives 1, 3, 0, 2, and the next sort starts
    // from that order. Starting afresh, the second sort would give 2, 3, 0, 1.
    chained.Sort(minor, 4, false);
    ranks = chained.Sort(major, 4, false);
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 4), (std::vector<uint32_t>{3, 2, 1, 0}));
}
} // namespace
