/*
 * Traces the edges of opaque areas in an RGBA pixel rectangle and turns them into polygons and a
 * triangle list. Generate marks the corners of opaque pixels in two grids: the intact one stays as
 * filled and tells outer boundaries from holes, while the working one is used up contour by
 * contour as XorContour removes what was traced. Simplification waits until every contour is
 * known, because an automatic tolerance depends on them all, and rounding comes last.
 * TriangulateOutlines and GetOutlinesBounds read the stored outlines, so they need a Generate
 * before them.
 */
#include "Runtime/PlatformServices/SpriteOutline.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Internal/SpriteOutlineSteps.h"
#include "Runtime/PlatformServices/PolygonTessellator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace
{
// A width x height alpha mask, one bit per pixel.
class PixelMask
{
public:
    explicit PixelMask(MemLabelIdentifier label) : m_Bits(label) {}
    bool Build(const uint8_t* pixels, int width, int height, unsigned alphaTolerance)
    {
        m_Width = width;
        const size_t count = size_t(width) * size_t(height);
        if (!m_Bits.resize_initialized((count + 31) / 32, 0u))
            return false;
        for (size_t i = 0; i < count; ++i)
            if (pixels[i * 4 + 3] > alphaTolerance)
                m_Bits[i >> 5] |= 1u << (i & 31);
        return true;
    }
    bool Get(int x, int y) const
    {
        const size_t i = size_t(y) * size_t(m_Width) + size_t(x);
        return (m_Bits[i >> 5] >> (i & 31)) & 1u;
    }
    void Set(int x, int y)
    {
        const size_t i = size_t(y) * size_t(m_Width) + size_t(x);
        m_Bits[i >> 5] |= 1u << (i & 31);
    }

private:
    int m_Width = 0;
    dynamic_array<uint32_t> m_Bits;
};

// City-block distance to the nearest set pixel in two passes; every pixel within `extrude` is set.
void Dilate(PixelMask& mask, int width, int height, int extrude, MemLabelIdentifier label)
{
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4u;
    if (bytes > std::numeric_limits<uint32_t>::max())
        return;
    uint32_t* distance =
        static_cast<uint32_t*>(MallocWithLabel(size_t(bytes), 16, label, 1, __FILE__, __LINE__));
    if (!distance)
        return;
    // Two pixels are at most width + height - 2 steps apart, so this start value lies above any
    // real distance.
    const uint32_t far = uint32_t(width) + uint32_t(height);
    // First pass: distances come from the upper and left neighbours, which are already done. In a
    // single row with only x = 2 set, x = 2, 3, 4 get 0, 1, 2, while x = 0 and 1 stay at far.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint32_t& d = distance[size_t(y) * size_t(width) + size_t(x)];
            if (mask.Get(x, y))
            {
                d = 0;
                continue;
            }
            d = far;
            if (y > 0)
                d = std::min(d, distance[size_t(y - 1) * size_t(width) + size_t(x)] + 1);
            if (x > 0)
                d = std::min(d, distance[size_t(y) * size_t(width) + size_t(x - 1)] + 1);
        }
    // The pass back brings in distances from below and from the right; in the same row x = 1 now
    // gets 1 and x = 0 gets 2.
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x)
        {
            uint32_t& d = distance[size_t(y) * size_t(width) + size_t(x)];
            if (y + 1 < height)
                d = std::min(d, distance[size_t(y + 1) * size_t(width) + size_t(x)] + 1);
            if (x + 1 < width)
                d = std::min(d, distance[size_t(y) * size_t(width) + size_t(x + 1)] + 1);
        }
    // The mask changes only once all distances are known, so newly set pixels do not spread
    // further. The signed comparison lets a negative extrude match nothing; as an unsigned number
    // it would match every pixel.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (int64_t(distance[size_t(y) * size_t(width) + size_t(x)]) <= int64_t(extrude))
                mask.Set(x, y);
    FreeWithLabel(distance, label);
}

// Removes a traced contour from the working grid: each row crossing toggles the span between the
// first point's column and the crossing, which clears the inside and raises the holes in it.
void XorContour(CornerGrid& grid, const std::vector<GridPoint>& contour)
{
    const size_t n = contour.size();
    if (n == 0)
        return;
    // All spans start from one fixed column, so crossings of the same row cancel where they
    // overlap. With x0 = 2 and crossings at 5 and 8, columns 2 to 4 toggle twice and 5 to 7 once,
    // so only the stretch between the crossings changes.
    const int x0 = contour[0].x;
    int previousRow = contour[n - 1].y;
    auto toggleSpan = [&grid, x0](int row, int referenceX)
    {
        for (int x = std::min(x0, referenceX); x < std::max(x0, referenceX); ++x)
            grid.Toggle(x, row);
    };
    size_t i = 0;
    while (i < n)
    {
        const int row = contour[i].y;
        int referenceX = contour[i].x;
        // Neighbouring points on one row form a single run with one crossing column. referenceX
        // moves along the run only when the step direction fits the side from which the row was
        // entered.
        size_t j = i + 1;
        for (; j < n && contour[j].y == row; ++j)
        {
            const int code =
                OutlineDirectionCode(float(referenceX), float(row), float(contour[j].x), float(row));
            if ((code == 1 && previousRow < row) || (code == 5 && previousRow > row))
                referenceX = contour[j].x;
        }
        toggleSpan(row, referenceX);
        if (j < n && row != previousRow && contour[j].y == previousRow)
            toggleSpan(row, referenceX); // the contour turned back: not a crossing
        previousRow = row;
        i = j;
    }
    // The toggles leave contour corners in either state, so they are cleared outright; one left
    // set would be traced again.
    for (const GridPoint& point : contour)
        grid.Clear(point.x, point.y);
}

void* TessAlloc(void* userData, size_t size)
{
    return MallocWithLabel(size, 16, MemLabelIdentifier(reinterpret_cast<intptr_t>(userData)), 1, __FILE__,
                           __LINE__);
}
void* TessRealloc(void* userData, void* block, size_t size)
{
    return ReallocWithLabel(block, size, 16, MemLabelIdentifier(reinterpret_cast<intptr_t>(userData)), 1,
                            __FILE__, __LINE__);
}
void TessFree(void* userData, void* block)
{
    if (block)
        FreeWithLabel(block, MemLabelIdentifier(reinterpret_cast<intptr_t>(userData)));
}

// t is the projection of the point as a share of ab; outside 0 to 1 the nearer end counts. For a =
// (0,0), b = (4,0) and point (6,0), t is 1.5 and the result is 2. Equal ends are handled first, as
// they would divide by zero.
float DistanceToSegment(Vector2f point, Vector2f a, Vector2f b)
{
    const Vector2f ab = b - a;
    const float lengthSquared = SqrMagnitude(ab);
    if (lengthSquared <= 0.0f)
        return Magnitude(point - a);
    const float t = Dot(point - a, ab) / lengthSquared;
    if (t < 0.0f)
        return Magnitude(point - a);
    if (t > 1.0f)
        return Magnitude(point - b);
    return Magnitude(point - (a + t * ab));
}

constexpr float kCollinearDistance = 0.0001f;
constexpr float kSharedVertexDistance = 0.00001f;

// Answers what a search of the vertex list from its start would: the first vertex within the
// distance in x and in y. Cells as wide as the distance, so a match lies in one of nine cells.
class SharedVertexLookup
{
public:
    // Returns vertices.size() when nothing matches. Several vertices can be in reach, so the
    // lowest index is kept, whatever order the map yields them in.
    uint32_t Find(const dynamic_array<Vector2f>& vertices, Vector2f position) const
    {
        const int64_t cx = Cell(position.x), cy = Cell(position.y);
        uint32_t best = uint32_t(vertices.size());
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dx = -1; dx <= 1; ++dx)
            {
                const auto range = m_Cells.equal_range(Key(cx + dx, cy + dy));
                for (auto it = range.first; it != range.second; ++it)
                {
                    const Vector2f v = vertices[it->second];
                    if (it->second < best && std::fabs(v.x - position.x) <= kSharedVertexDistance &&
                        std::fabs(v.y - position.y) <= kSharedVertexDistance)
                        best = it->second;
                }
            }
        return best;
    }
    void Add(Vector2f position, uint32_t index)
    {
        m_Cells.emplace(Key(Cell(position.x), Cell(position.y)), index);
    }

private:
    static int64_t Cell(float v)
    {
        const double cell = std::floor(double(v) / double(kSharedVertexDistance));
        return cell == cell ? int64_t(std::clamp(cell, -1e15, 1e15)) : 0; // a NaN matches nothing anyway
    }
    // Different cells may share a key; Find compares real positions, so a collision costs only
    // time.
    static uint64_t Key(int64_t x, int64_t y) { return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y); }
    std::unordered_multimap<uint64_t, uint32_t> m_Cells;
};
} // namespace

// The dimensions stay 0 until the bits exist, so after a failed allocation each position counts as
// outside. An empty size succeeds, a negative one gives false.
bool CornerGrid::Resize(int width, int height)
{
    m_Width = 0;
    m_Height = 0;
    if (width <= 0 || height <= 0)
    {
        m_Bits.resize_uninitialized(0);
        return width >= 0 && height >= 0;
    }
    const size_t words = (size_t(width) * size_t(height) + 31) / 32;
    m_Bits.resize_uninitialized(0);
    if (!m_Bits.resize_initialized(words, 0u))
        return false;
    m_Width = width;
    m_Height = height;
    return true;
}

bool CornerGrid::Get(int x, int y) const
{
    // Tracing asks for neighbours beyond the edges. Without this test x = -1 would read the end of
    // the row above.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return false;
    const size_t i = size_t(y) * size_t(m_Width) + size_t(x);
    return (m_Bits[i >> 5] >> (i & 31)) & 1u;
}

void CornerGrid::Set(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t i = size_t(y) * size_t(m_Width) + size_t(x);
    m_Bits[i >> 5] |= 1u << (i & 31);
}

void CornerGrid::Clear(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t i = size_t(y) * size_t(m_Width) + size_t(x);
    m_Bits[i >> 5] &= ~(1u << (i & 31));
}

void CornerGrid::Toggle(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t i = size_t(y) * size_t(m_Width) + size_t(x);
    m_Bits[i >> 5] ^= 1u << (i & 31);
}

int64_t CornerGrid::FindFirstSet(int64_t from) const
{
    if (from < 0)
        from = 0;
    size_t w = size_t(from) / 32;
    if (w >= m_Bits.size())
        return -1;
    // Only the first word needs masking: from = 35 starts in word 1 without its bits 0 to 2.
    // Padding bits after the last corner are never found, since Set and Toggle refuse positions
    // outside the grid.
    uint32_t bits = m_Bits[w] & (~0u << (from % 32));
    for (;;)
    {
        // The test must come first, as __builtin_ctz is undefined for 0.
        if (bits)
            return int64_t(w) * 32 + __builtin_ctz(bits);
        if (++w == m_Bits.size())
            return -1;
        bits = m_Bits[w];
    }
}

template <typename T> T* SpriteOutlineGenerator::LabelledAllocator<T>::allocate(size_t count)
{
    // The container cannot take null; the memory manager reports a failure before it returns.
    return static_cast<T*>(
        MallocWithLabel(count * sizeof(T), kDefaultMemoryAlignment, label, 0, __FILE__, __LINE__));
}

SpriteOutlineGenerator::SpriteOutlineGenerator(MemLabelIdentifier label)
    : m_Label(label), m_Outlines(LabelledAllocator<SpriteOutline>(label)), m_IntactGrid(label),
      m_WorkingGrid(label)
{
}

SpriteOutlineGenerator::~SpriteOutlineGenerator() = default;

void SpriteOutlineGenerator::Generate(const uint8_t* pixels, int width, int height, float tolerance,
                                      unsigned alphaTolerance, bool holeDetection, int extrude, float offset,
                                      int mode)
{
    m_Outlines.clear();
    if (!pixels || width <= 0 || height <= 0)
        return;

    {
        PixelMask mask(m_Label);
        if (!mask.Build(pixels, width, height, alphaTolerance))
            return;
        if (extrude != 0)
            Dilate(mask, width, height, extrude, m_Label);
        if (!m_IntactGrid.Resize(width + 1, height + 1) || !m_WorkingGrid.Resize(width + 1, height + 1))
            return;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (mask.Get(x, y))
                    for (int c = 0; c < 4; ++c)
                    {
                        // c gives the corners (0,0), (1,0), (0,1) and (1,1), hence grids one
                        // larger than the image each way. Pixels that touch, even diagonally,
                        // share a corner bit and so join into one area.
                        m_IntactGrid.Set(x + (c & 1), y + (c >> 1));
                        m_WorkingGrid.Set(x + (c & 1), y + (c >> 1));
                    }
    }

    const int gridWidth = width + 1;
    // A contour visits a corner at most a few times; the cap only guards against a walk that
    // never returns to its start.
    const size_t stepLimit = size_t(gridWidth) * size_t(height + 1) * 4 + 8;
    std::vector<GridPoint> contour;
    float totalArea = 0.0f;
    // Tracing and the XOR step never set a bit before the start of the contour being traced (its
    // inside lies below its top row, and its top row right of its start), so the search resumes there.
    int64_t start = -1;
    while ((start = m_WorkingGrid.FindFirstSet(start + 1)) >= 0)
    {
        const GridPoint first{int(start % gridWidth), int(start / gridWidth)};
        // The search found nothing before first, so the corner to its left is clear or off the
        // grid; arriving from there gives the walk its starting direction.
        GridPoint previous{first.x - 1, first.y};
        GridPoint current = first;
        float area = 0.0f;
        // A corner raised by XorContour inside an earlier contour is clear in the intact grid,
        // which marks this contour as a hole.
        const int sign = m_IntactGrid.Get(first.x, first.y) ? '+' : '-';
        contour.clear();
        for (;;)
        {
            contour.push_back(current);
            const int code = OutlineDirectionCode(float(previous.x), float(previous.y), float(current.x),
                                                  float(current.y));
            if (code < 0 || contour.size() > stepLimit)
                break;
            bool found = false;
            GridPoint next{};
            // The first set neighbour wins, counted round from the direction of the last step.
            // That starting direction decides which side the walk hugs, so changing it would
            // change the contour.
            for (int i = 0; i < 8; ++i)
            {
                const GridPoint d = kOutlineDirections[(code + i) % 8];
                const GridPoint candidate{current.x + d.x, current.y + d.y};
                if (m_WorkingGrid.Get(candidate.x, candidate.y))
                {
                    next = candidate;
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
            // Shoelace sum, one edge at a time; the closing edge is added before the loop ends.
            // Corners (0,0), (2,0), (2,2), (0,2) give 0 + 2 + 2 + 0 = 4.
            area += 0.5f * (float(current.x) * float(next.y) - float(current.y) * float(next.x));
            if (next == first)
                break;
            previous = current;
            current = next;
        }
        // Needed for dropped contours as well: otherwise their corners would be traced again and
        // the holes inside them would not be raised.
        XorContour(m_WorkingGrid, contour);

        // A 2 x 2 pixel block has area 4 and stays; a 1 x 3 strip has area 3 and is dropped.
        if (std::fabs(area) < 4.0f)
            continue;
        // Outer contours end up with positive signed area and holes with negative. The opposite
        // turns let the non-zero winding in TriangulateOutlines add up to 0 inside a hole.
        if ((sign == '+' && area < 0.0f) || (sign == '-' && area > 0.0f))
            std::reverse(contour.begin(), contour.end());
        area = std::fabs(area);

        if (sign == '-' && !holeDetection)
            continue;
        // Under automatic tolerance a hole must cover at least a quarter of the rectangle, such as
        // 1024 of 64 x 64 pixels.
        if (sign == '-' && tolerance < 0.0f && area < float(width) * float(height) * 0.25f)
            continue;
        totalArea += sign == '+' ? area : -area;
        m_Outlines.emplace_back(m_Label);
        BuildSpriteOutline(m_Outlines.back(), contour.data(), int(contour.size()), width, height, sign, area,
                           offset);
    }
    m_IntactGrid.Resize(0, 0);
    m_WorkingGrid.Resize(0, 0);

    if (tolerance < 0.0f)
    {
        // Weighs the net area against the number of vertices. One outer outline with 42 points and
        // area 49152 has a budget of 40, so the tolerance is 1 - 20 / 40 = 0.5. More area per
        // vertex lowers the tolerance and so keeps more detail.
        float vertexBudget = 0.0f;
        for (const SpriteOutline& outline : m_Outlines)
            vertexBudget += outline.sign == '-' ? 2.0f : float(int(outline.points.size()) - 2);
        tolerance = vertexBudget > 0.0f ? 1.0f - (5.0f / 12288.0f) * totalArea / vertexBudget : 0.0f;
        tolerance = std::min(std::max(tolerance, 0.0f), 1.0f);
    }

    for (SpriteOutline& outline : m_Outlines)
    {
        if (mode == 1)
        {
            SimplifySpriteOutline(outline, tolerance);
            if (outline.sign == '+')
                ClipSpriteOutlineToBounds(outline);
        }
        // Halves round upward for either sign: 2.5 becomes 3 and -2.5 becomes -2. This runs in
        // every mode and changes positions only, so minX to maxY keep their values from before
        // rounding.
        for (OutlinePoint& point : outline.points)
            point.position =
                Vector2f(std::floor(point.position.x + 0.5f), std::floor(point.position.y + 0.5f));
    }
}

// The generator keeps its own points untouched. Rounding may have lined up points that were not
// collinear before. index must be below GetOutlineCount().
SpriteOutline CopyOutline(const SpriteOutlineGenerator& generator, int index)
{
    SpriteOutline copy = generator.GetOutline(size_t(index));
    RemoveCollinearPoints(copy.points);
    return copy;
}

void RemoveCollinearPoints(dynamic_array<OutlinePoint>& points)
{
    auto erase = [&points](size_t index)
    {
        std::memmove(static_cast<void*>(points.data() + index), points.data() + index + 1,
                     (points.size() - index - 1) * sizeof(OutlinePoint));
        points.pop_back();
    };
    size_t i = 0;
    while (i + 2 < points.size())
    {
        // After a removal i stays, so the point that moved up is tested from the same start:
        // (0,0), (1,0), (2,0), (2,2) loses (1,0), then keeps (2,0).
        if (DistanceToSegment(points[i + 1].position, points[i].position, points[i + 2].position) <=
            kCollinearDistance)
            erase(i + 1);
        else
            ++i;
    }
    // The loop never has the first or last point in the middle, so both are tested here across the
    // seam, each only while three points remain.
    if (points.size() >= 3 && DistanceToSegment(points[0].position, points.back().position,
                                                points[1].position) <= kCollinearDistance)
        erase(0);
    if (points.size() >= 3 && DistanceToSegment(points.back().position, points[points.size() - 2].position,
                                                points[0].position) <= kCollinearDistance)
        erase(points.size() - 1);
}

void TriangulateOutlines(const SpriteOutlineGenerator& generator, dynamic_array<Vector2f>& vertices,
                         dynamic_array<uint32_t>& indices)
{
    vertices.resize_uninitialized(0);
    indices.resize_uninitialized(0);
    if (generator.GetOutlineCount() == 0)
        return;

    TessAllocator allocator{};
    allocator.alloc = &TessAlloc;
    allocator.realloc = &TessRealloc;
    allocator.free = &TessFree;
    allocator.userData = reinterpret_cast<void*>(intptr_t(generator.GetLabel()));
    PolygonTessellator* tessellator = PolygonTessellator::Create(&allocator);
    if (!tessellator)
        return;
    for (size_t o = 0; o < generator.GetOutlineCount(); ++o)
    {
        const SpriteOutline copy = CopyOutline(generator, int(o));
        if (copy.points.empty())
            continue;
        // The stride of a whole OutlinePoint steps from position to position over the other
        // fields. The pointer is good only until copy ends with this turn of the loop.
        tessellator->AddContour(2, &copy.points.data()->position, int(sizeof(OutlinePoint)),
                                int(copy.points.size()));
    }
    // All contours go into one run, so that holes can cut into the outer outlines. If it fails,
    // both arrays stay empty.
    if (tessellator->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr))
    {
        SharedVertexLookup shared;
        const float* positions = tessellator->GetVertices();
        const int32_t* elements = tessellator->GetElements();
        const int vertexCount = tessellator->GetVertexCount();
        for (int e = 0; e < tessellator->GetElementCount(); ++e)
        {
            const int32_t* triangle = elements + e * 3;
            if (triangle[0] < 0 || triangle[1] < 0 || triangle[2] < 0 || triangle[0] >= vertexCount ||
                triangle[1] >= vertexCount || triangle[2] >= vertexCount)
                continue;
            for (int corner = 0; corner < 3; ++corner)
            {
                const Vector2f position(positions[triangle[corner] * 2], positions[triangle[corner] * 2 + 1]);
                // Without a match Find returns the current count, which is the very index
                // push_back gives the new vertex, so index is right either way.
                const uint32_t index = shared.Find(vertices, position);
                if (index == uint32_t(vertices.size()))
                {
                    vertices.push_back(position);
                    shared.Add(position, index);
                }
                indices.push_back(index);
            }
        }
    }
    PolygonTessellator::Destroy(tessellator);
}

bool GetOutlinesBounds(const SpriteOutlineGenerator& generator, Rectf& rect)
{
    if (generator.GetOutlineCount() == 0)
        return false;
    // Inverted start values let the first outline replace all four. The x ranges 2 to 10 and 5 to
    // 20 give x = 2 and width 18.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -std::numeric_limits<float>::max(), maxY = maxX;
    for (size_t i = 0; i < generator.GetOutlineCount(); ++i)
    {
        const SpriteOutline& outline = generator.GetOutline(i);
        minX = std::min(minX, outline.minX);
        minY = std::min(minY, outline.minY);
        maxX = std::max(maxX, outline.maxX);
        maxY = std::max(maxY, outline.maxY);
    }
    rect = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}
