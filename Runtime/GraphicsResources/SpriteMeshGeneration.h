#pragma once
// Tight sprite meshes and outlines from a texture's alpha: the sprite's rectangle is cropped out
// of the texture's RGBA32 pixels, traced into closed outlines and, when asked, triangulated. All
// results are in sprite units (pixels from the pivot divided by pixels per unit).

#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstdint>
#include <vector>

class Texture2D;
struct SpriteVertex;

// Every output is optional (null: not wanted) and is left untouched on any failure. detail:
// negative = automatic, else 0 (coarse) to 1 (fine). extrude is clamped to 1..32.
void GenerateSpriteMesh(const Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& pivotOffset,
                        float detail, uint8_t alphaTolerance, bool holeDetection, uint32_t extrude, int mode,
                        std::vector<std::vector<Vector2f>>* outlines, std::vector<SpriteVertex>* vertices,
                        std::vector<uint16_t>* indices, Rectf* coveredRect, Vector4f* uvTransform);
