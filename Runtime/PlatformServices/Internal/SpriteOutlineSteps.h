#pragma once
// The steps of sprite outline generation after tracing: building an outline from a traced
// contour, the area-driven simplification, clipping to the bounds. Shared by the generator and
// its tests.

#include "Runtime/PlatformServices/SpriteOutline.h"

struct GridPoint
{
    int x;
    int y;
    bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
};

// Direction table entries (dx, dy), indexed 0..7.
extern const GridPoint kOutlineDirections[8];

// Direction code of the pair (a, b): the table entry one step after the direction from b to a;
// -1 for equal points.
int OutlineDirectionCode(float ax, float ay, float bx, float by);

// Corners, straight-run selection, normals with the outward offset, bounds, reference points.
void BuildSpriteOutline(SpriteOutline& outline, const GridPoint* contour, int count, int width, int height,
                        int sign, float area, float offset);

// Mode 1 simplification towards the share `tolerance` of vertices dropped (clamped to 0..1).
void SimplifySpriteOutline(SpriteOutline& outline, float tolerance);

// Clips the points against the outline's own bounds rectangle.
void ClipSpriteOutlineToBounds(SpriteOutline& outline);

// Normal of point `index` of a closed polygon from its two edges; zero when degenerate.
Vector2f OutlineNormalAt(const OutlinePoint* points, int count, int index);

// Whether segment a-b crosses an edge of the closed polygon (edges sharing an end are skipped).
bool SegmentCrossesOutline(const dynamic_array<OutlinePoint>& points, Vector2f a, Vector2f b);
