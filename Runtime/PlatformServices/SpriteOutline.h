#pragma once
// Turns the alpha of a sprite's pixel rectangle into closed polygons hugging the opaque pixels,
// simplified to a level of detail, optionally triangulated. Coordinates are in pixels of the
// rectangle: x along a row, y counting rows, the origin at the corner of the first pixel.
// Pipeline: alpha mask, dilation, corner grid, contour tracing (holes found by XOR filling),
// corner and straight-run selection, one-unit outward offset, area-driven simplification,
// clipping of outer outlines to their bounds, rounding.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>
#include <vector>

// A (width x height) bit grid, bit y * width + x, least significant bit first in 32-bit words.
// Bits outside the grid read as clear and cannot be changed.
class CornerGrid
{
public:
    explicit CornerGrid(MemLabelIdentifier label) : m_Bits(label) {}

    // False when the bits could not be allocated (the grid is then 0 x 0).
    bool Resize(int width, int height);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

    bool Get(int x, int y) const;
    void Set(int x, int y);
    void Clear(int x, int y);
    void Toggle(int x, int y);
    // The lowest set bit number not below `from`, or -1 when there is none.
    int64_t FindFirstSet(int64_t from = 0) const;

private:
    int m_Width = 0;
    int m_Height = 0;
    dynamic_array<uint32_t> m_Bits;
};

// One vertex of an outline.
struct OutlinePoint
{
    Vector2f position;
    Vector2f normal;       // unit length or zero
    int32_t convexity;     // +1 or -1
    float accumulatedCost; // removal costs handed on by removed neighbours
    float removalCost;     // -1: may not be removed
    float slideDistance;   // concave vertices: how far the neighbours slide along their normals
};

// One closed polygon: '+' an outer boundary, '-' a hole.
struct SpriteOutline
{
    explicit SpriteOutline(MemLabelIdentifier label)
        : points(label), referencePoints(label), reevaluate(label)
    {
    }

    dynamic_array<OutlinePoint> points;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t sign = '+';
    float area = 0.0f;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    dynamic_array<OutlinePoint> referencePoints; // the polygon as built, before simplification
    dynamic_array<int32_t> reevaluate;
};

class SpriteOutlineGenerator
{
public:
    // Every buffer of the generator is allocated under `label`.
    explicit SpriteOutlineGenerator(MemLabelIdentifier label);
    ~SpriteOutlineGenerator();
    SpriteOutlineGenerator(const SpriteOutlineGenerator&) = delete;
    SpriteOutlineGenerator& operator=(const SpriteOutlineGenerator&) = delete;

    // Fills the outlines from width x height RGBA32 pixels. tolerance: negative = automatic, else the
    // share of vertices to drop (0 keeps most, 1 fewest). A pixel is opaque when its alpha is above
    // alphaTolerance. extrude dilates the opaque area by that many pixels (city-block), offset moves
    // every vertex outward, mode 1 is the only simplification mode (others skip simplification and
    // clipping).
    void Generate(const uint8_t* pixels, int width, int height, float tolerance, unsigned alphaTolerance,
                  bool holeDetection, int extrude, float offset, int mode);

    size_t GetOutlineCount() const { return m_Outlines.size(); }
    const SpriteOutline& GetOutline(size_t index) const { return m_Outlines[index]; }
    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    // Puts the outline records under the generator's label too.
    template <typename T> struct LabelledAllocator
    {
        using value_type = T;
        MemLabelIdentifier label;
        explicit LabelledAllocator(MemLabelIdentifier inLabel) : label(inLabel) {}
        template <typename U> LabelledAllocator(const LabelledAllocator<U>& other) : label(other.label) {}
        T* allocate(size_t count);
        void deallocate(T* block, size_t) { FreeWithLabel(block, label); }
        template <typename U> bool operator==(const LabelledAllocator<U>& other) const
        {
            return label == other.label;
        }
    };

    MemLabelIdentifier m_Label;
    std::vector<SpriteOutline, LabelledAllocator<SpriteOutline>> m_Outlines;
    CornerGrid m_IntactGrid;
    CornerGrid m_WorkingGrid;
};

// A copy of outline `index` with its collinear points removed.
SpriteOutline CopyOutline(const SpriteOutlineGenerator& generator, int index);

// Removes every point within 0.0001 of the segment between its neighbours.
void RemoveCollinearPoints(dynamic_array<OutlinePoint>& points);

// Triangulates all outlines together (non-zero winding): positions, and three indices per
// triangle; vertices closer than 0.00001 in x and y are shared. Both arrays are cleared first.
void TriangulateOutlines(const SpriteOutlineGenerator& generator, dynamic_array<Vector2f>& vertices,
                         dynamic_array<uint32_t>& indices);

// The rectangle around all outlines' bounds; false (rect untouched) when there are none.
bool GetOutlinesBounds(const SpriteOutlineGenerator& generator, Rectf& rect);
