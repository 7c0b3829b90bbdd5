#pragma once
// The quads an Image draws, as plain functions over its rect, its drawn sprite's data and its
// settings: simple (with preserved aspect and packing padding), nine-sliced, tiled and filled
// (horizontal, vertical, radial 90, 180 and 360). Quads go into the caller's vertex list in the
// UI's corner order; the sliced and filled generators use four-point scratch arrays, so a list of
// enough capacity is filled without allocating. Main thread only (the scratch arrays are shared).

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector4.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct List;
}

namespace OrvexEngine
{
namespace UI
{
enum class ImageType : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
};

enum class ImageFillMethod : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};

// What the generators read of the drawn sprite (all zero without one). Pixels, except the UVs.
struct ImageSpriteData
{
    bool present = false;
    Vector2 size{0.0f, 0.0f};      // the sprite's rect
    Vector4 outerUV{0, 0, 0, 0};   // xMin, yMin, xMax, yMax
    Vector4 innerUV{0, 0, 0, 0};   // inside the borders
    Vector4 padding{0, 0, 0, 0};   // left, bottom, right, top, cut off by packing
    Vector4 border{0, 0, 0, 0};    // left, bottom, right, top

    bool HasBorder() const { return present && border.get_sqrMagnitude() > 0.0f; }
};

struct ImageMeshSettings
{
    Rect rect{0, 0, 0, 0};           // the graphic's pixel-adjusted rect
    Vector2 pivot{0.5f, 0.5f};       // the rect transform's
    Color32 color{255, 255, 255, 255};
    float pixelsPerUnit = 1.0f;      // sprite pixels per canvas unit
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    ImageFillMethod fillMethod = ImageFillMethod::Radial360;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    int32_t fillOrigin = 0;
};

struct ImageGeometry
{
    // The quads of `type` for a present sprite (the caller draws the plain quad without one).
    static void Generate(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                         Managed::List<UIVertex>* vbo);

    static void GenerateSimpleSprite(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                     Managed::List<UIVertex>* vbo, bool preserveAspect);
    static void GenerateSlicedSprite(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                     Managed::List<UIVertex>* vbo);
    static void GenerateTiledSprite(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                    Managed::List<UIVertex>* vbo);
    // A radial method with an origin outside 0 to 3 draws nothing: the cut has no such corner.
    static void GenerateFilledSprite(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                     Managed::List<UIVertex>* vbo, bool preserveAspect);

    // x0, y0, x1, y1 of the visible part of the sprite in the rect (padding inset; the aspect kept
    // and the quad placed by the pivot when asked).
    static Vector4 GetDrawingDimensions(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                        bool shouldPreserveAspect);
    // Borders of an axis that do not fit the rect together are scaled to meet.
    static Vector4 GetAdjustedBorders(Vector4 border, Rect rect);

    // Cuts the quad (xy, uv: four points each) to the part swept by `fill` about `corner` (0 to 3);
    // false when nothing is left.
    static bool RadialCut(Vector2* xy, Vector2* uv, float fill, bool invert, int32_t corner);
    // Moves the far corners of `xy` onto the edges the ray at the angle (cos, sin) crosses.
    static void RadialCut(Vector2* xy, float cos, float sin, bool invert, int32_t corner);

    static void AddQuad(Managed::List<UIVertex>* vbo, const UIVertex& v, Vector2 posMin, Vector2 posMax,
                        Vector2 uvMin, Vector2 uvMax);
    static void AddQuad(Managed::List<UIVertex>* vbo, const UIVertex& v, const Vector2* xy, const Vector2* uv);

    // The scratch arrays: sliced vertex and UV lines, filled positions and UVs.
    static Vector2 s_VertScratch[4];
    static Vector2 s_UVScratch[4];
    static Vector2 s_Xy[4];
    static Vector2 s_Uv[4];
};
} // namespace UI
} // namespace OrvexEngine
