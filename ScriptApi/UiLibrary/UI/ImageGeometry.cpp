/*
 * Turns an image's rect, sprite data and settings into textured quads appended to the caller's
 * vertex list. Generate picks one generator by image type; that generator works out position and
 * texture edges, and its quads go out through one of the two AddQuad overloads. Simple and filled
 * images share GetDrawingDimensions for the visible area, while sliced and tiled ones fit their
 * borders with GetAdjustedBorders. Partial radial fills also split the area into sections and let
 * RadialCut trim each one in the static scratch arrays before it is added. Those arrays are
 * rewritten before each use, so no result depends on an earlier call.
 */
#include "ScriptApi/UiLibrary/UI/ImageGeometry.h"

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Mathf.h"

namespace OrvexEngine
{
namespace UI
{
// Sliced grid lines, index 0 at the left and bottom through 3 at the right and top. The x of one
// entry is combined with the y of another, so an entry is not a corner by itself.
Vector2 ImageGeometry::s_VertScratch[4];
Vector2 ImageGeometry::s_UVScratch[4];
// Filled corners in the order bottom-left, top-left, top-right, bottom-right. RadialCut takes its
// corner numbers from this order and edits the entries in place, so they must be refilled before
// the next cut.
Vector2 ImageGeometry::s_Xy[4];
Vector2 ImageGeometry::s_Uv[4];

namespace
{
// Starts from the shared default vertex so that the fields the generators don't set keep its
// values; only the colour is set here, and AddQuad later overwrites position and uv0.
UIVertex VertexTemplate(const ImageMeshSettings& settings)
{
    UIVertex v = UIVertex::simpleVert;
    v.color = settings.color;
    return v;
}

float Axis(Vector2 v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
// Returns a reference so that GetAdjustedBorders can scale a component in place. With the order
// left, bottom, right, top, index `axis` and index `axis + 2` are the two opposite borders of one
// axis.
float& Axis(Vector4& v, int index)
{
    switch (index)
    {
    case 0:
        return v.x;
    case 1:
        return v.y;
    case 2:
        return v.z;
    default:
        return v.w;
    }
}

// The end of the tile from `start` (cut at `end`, with its far texture coordinate in proportion).
float TileEnd(float start, float tile, float end, float uvMin, float uvMax, float& clipped)
{
    // `clipped` is written only when the tile is cut, so the caller must hand it in holding the
    // full far coordinate. With start 80, tile 30, end 100 and texture range 0 to 1, the tile
    // would reach 110; it is cut to 100 and `clipped` becomes 20 / 30, about 0.67.
    float tileEnd = start + tile;
    if (tileEnd > end)
    {
        clipped = uvMin + (uvMax - uvMin) * (end - start) / (tileEnd - start);
        tileEnd = end;
    }
    return tileEnd;
}

// Whether a row or column goes on from `start` to `next`: below the end, and moving (a tile size
// that is not a number, or below the positions' precision, ends it).
bool GoesOn(float start, float next, float end)
{
    return next > start && next < end;
}
} // namespace

namespace
{
// Appends a quad's four vertices: in place while the list has room (a pooled list has 300), else
// through ListAdd, which grows it.
void AppendQuad(Managed::List<UIVertex>* vbo, const UIVertex* quad)
{
    // All four vertices go one way or the other: with 296 of 300 slots used they are written in
    // place, with 298 used all four go through ListAdd. Size and version move only after the
    // vertices are in the array.
    Managed::ArrayObject* items = vbo->m_Items;
    if (items != nullptr && vbo->m_Size + 4 <= items->m_Length)
    {
        auto* at = static_cast<UIVertex*>(items->ElementAddress(vbo->m_Size, int(sizeof(UIVertex))));
        for (int i = 0; i < 4; ++i)
            at[i] = quad[i];
        vbo->m_Size += 4;
        vbo->m_Version += 4;
        return;
    }
    for (int i = 0; i < 4; ++i)
        Managed::ListAdd(vbo, &quad[i]);
}
} // namespace

// Adds an axis-aligned quad from two opposite corners, in the order bottom-left, top-left,
// top-right, bottom-right. Both paths below must keep that same order, and `v` supplies everything
// except position and uv0.
void ImageGeometry::AddQuad(Managed::List<UIVertex>* vbo, const UIVertex& v, Vector2 posMin, Vector2 posMax,
                            Vector2 uvMin, Vector2 uvMax)
{
    // Written straight into the list while it has room: no quad on the side to copy.
    Managed::ArrayObject* items = vbo->m_Items;
    if (items != nullptr && vbo->m_Size + 4 <= items->m_Length)
    {
        auto* at = static_cast<UIVertex*>(items->ElementAddress(vbo->m_Size, int(sizeof(UIVertex))));
        const float xs[4] = {posMin.x, posMin.x, posMax.x, posMax.x};
        const float ys[4] = {posMin.y, posMax.y, posMax.y, posMin.y};
        const float us[4] = {uvMin.x, uvMin.x, uvMax.x, uvMax.x};
        const float vs[4] = {uvMin.y, uvMax.y, uvMax.y, uvMin.y};
        for (int i = 0; i < 4; ++i)
        {
            at[i] = v;
            at[i].position = Vector3(xs[i], ys[i], 0.0f);
            at[i].uv0 = Vector2(us[i], vs[i]);
        }
        vbo->m_Size += 4;
        vbo->m_Version += 4;
        return;
    }
    // Reached when the list has no array yet or fewer than four free slots.
    UIVertex quad[4] = {v, v, v, v};
    quad[0].position = Vector3(posMin.x, posMin.y, 0.0f);
    quad[0].uv0 = Vector2(uvMin.x, uvMin.y);
    quad[1].position = Vector3(posMin.x, posMax.y, 0.0f);
    quad[1].uv0 = Vector2(uvMin.x, uvMax.y);
    quad[2].position = Vector3(posMax.x, posMax.y, 0.0f);
    quad[2].uv0 = Vector2(uvMax.x, uvMax.y);
    quad[3].position = Vector3(posMax.x, posMin.y, 0.0f);
    quad[3].uv0 = Vector2(uvMax.x, uvMin.y);
    AppendQuad(vbo, quad);
}

// Takes four free corners instead of two extremes, because a radial cut leaves quads that are no
// longer rectangles. The points are used in the order given.
void ImageGeometry::AddQuad(Managed::List<UIVertex>* vbo, const UIVertex& v, const Vector2* xy, const Vector2* uv)
{
    UIVertex quad[4] = {v, v, v, v};
    for (int i = 0; i < 4; ++i)
    {
        quad[i].position = Vector3(xy[i].x, xy[i].y, 0.0f);
        quad[i].uv0 = uv[i];
    }
    AppendQuad(vbo, quad);
}

// A type outside the four cases adds nothing. The preserve-aspect setting reaches only the simple
// and filled generators; sliced and tiled images always cover their rect.
void ImageGeometry::Generate(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                             Managed::List<UIVertex>* vbo)
{
    switch (settings.type)
    {
    case ImageType::Simple:
        GenerateSimpleSprite(settings, sprite, vbo, settings.preserveAspect);
        break;
    case ImageType::Sliced:
        GenerateSlicedSprite(settings, sprite, vbo);
        break;
    case ImageType::Tiled:
        GenerateTiledSprite(settings, sprite, vbo);
        break;
    case ImageType::Filled:
        GenerateFilledSprite(settings, sprite, vbo, settings.preserveAspect);
        break;
    }
}

// Needs a present sprite whose rounded width and height are not zero, since the padding is divided
// by them. The padding becomes fractions of the sprite, which are then applied to the rect: a 100
// pixel wide sprite with 10 pixels of padding left and right gives 0.1 and 0.9, so a rect from 0
// to 200 is drawn from 20 to 180.
Vector4 ImageGeometry::GetDrawingDimensions(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                            bool shouldPreserveAspect)
{
    const Vector4 padding = sprite.present ? sprite.padding : Vector4(0, 0, 0, 0);
    const Vector2 size = sprite.present ? sprite.size : Vector2(0, 0);
    Rect r = settings.rect;
    const float spriteW = float(Mathf::RoundToInt(size.x));
    const float spriteH = float(Mathf::RoundToInt(size.y));
    const Vector4 f(padding.x / spriteW, padding.y / spriteH, (spriteW - padding.z) / spriteW,
                    (spriteH - padding.w) / spriteH);

    // The axis that has room to spare is shrunk, and the pivot decides how the freed space is
    // shared. A 100 by 50 sprite (ratio 2) in a 200 by 200 rect (ratio 1) gets height 100, and
    // with pivot.y at 0.5 its y moves up by 50. The old extent is saved first because the setter
    // overwrites it.
    if (shouldPreserveAspect && size.get_sqrMagnitude() > 0.0f)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.get_width() / r.get_height();
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = r.get_height();
            r.set_height(r.get_width() * (1.0f / spriteRatio));
            r.set_y(r.get_y() + (oldHeight - r.get_height()) * settings.pivot.y);
        }
        else
        {
            const float oldWidth = r.get_width();
            r.set_width(r.get_height() * spriteRatio);
            r.set_x(r.get_x() + (oldWidth - r.get_width()) * settings.pivot.x);
        }
    }
    return Vector4(r.get_x() + r.get_width() * f.x, r.get_y() + r.get_height() * f.y,
                   r.get_x() + r.get_width() * f.z, r.get_y() + r.get_height() * f.w);
}

// Works on its own copy of the border. Borders of 30 and 50 in a width of 40 get the ratio 0.5 and
// become 15 and 25, which leaves a middle of zero width instead of overlapping borders. Each axis
// is scaled separately, so corners can change proportion.
Vector4 ImageGeometry::GetAdjustedBorders(Vector4 border, Rect rect)
{
    for (int axis = 0; axis <= 1; ++axis)
    {
        const float size = Axis(rect.get_size(), axis);
        const float combined = Axis(border, axis) + Axis(border, axis + 2);
        // The test for zero guards the division when the rect has a negative size and the axis has
        // no borders.
        if (size < combined && combined != 0.0f)
        {
            const float ratio = size / combined;
            Axis(border, axis) *= ratio;
            Axis(border, axis + 2) *= ratio;
        }
    }
    return border;
}

void ImageGeometry::GenerateSimpleSprite(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                         Managed::List<UIVertex>* vbo, bool preserveAspect)
{
    const Vector4 v = GetDrawingDimensions(settings, sprite, preserveAspect);
    const Vector4 uv = sprite.present ? sprite.outerUV : Vector4(0, 0, 0, 0);
    AddQuad(vbo, VertexTemplate(settings), Vector2(v.x, v.y), Vector2(v.z, v.w), Vector2(uv.x, uv.y),
            Vector2(uv.z, uv.w));
}

void ImageGeometry::GenerateSlicedSprite(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                         Managed::List<UIVertex>* vbo)
{
    // Without borders there is nothing to slice, so the sprite is stretched over the rect; `false`
    // keeps the preserve-aspect setting out of it.
    if (!sprite.HasBorder())
    {
        GenerateSimpleSprite(settings, sprite, vbo, false);
        return;
    }
    const Vector4 outer = sprite.outerUV, inner = sprite.innerUV;
    const Rect rect = settings.rect;
    // Borders and padding are in sprite pixels and are divided by pixels per unit to match the
    // rect: 20 pixels at 2 per unit take up 10 units.
    const Vector4 border = GetAdjustedBorders(sprite.border / settings.pixelsPerUnit, rect);
    const Vector4 padding = sprite.padding / settings.pixelsPerUnit;

    // The lines are first measured from the rect's corner and then moved by its position. A rect
    // 100 wide at x -50, with borders 10 and 20 and left padding 2, gives 2, 10, 80, 100 and then
    // -48, -40, 30, 50. The outer lines use the padding and the inner ones the border, matching
    // the outer and inner UVs below.
    s_VertScratch[0] = Vector2(padding.x, padding.y);
    s_VertScratch[3] = Vector2(rect.get_width() - padding.z, rect.get_height() - padding.w);
    s_VertScratch[1] = Vector2(border.x, border.y);
    s_VertScratch[2] = Vector2(rect.get_width() - border.z, rect.get_height() - border.w);
    for (Vector2& line : s_VertScratch)
        line = line + rect.get_position();

    s_UVScratch[0] = Vector2(outer.x, outer.y);
    s_UVScratch[1] = Vector2(inner.x, inner.y);
    s_UVScratch[2] = Vector2(inner.z, inner.w);
    s_UVScratch[3] = Vector2(outer.z, outer.w);

    const UIVertex v = VertexTemplate(settings);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
        {
            // Cell (1, 1) is the middle one, so leaving it out gives a frame of eight quads.
            if (!settings.fillCenter && x == 1 && y == 1)
                continue;
            AddQuad(vbo, v, Vector2(s_VertScratch[x].x, s_VertScratch[y].y),
                    Vector2(s_VertScratch[x + 1].x, s_VertScratch[y + 1].y),
                    Vector2(s_UVScratch[x].x, s_UVScratch[y].y), Vector2(s_UVScratch[x + 1].x, s_UVScratch[y + 1].y));
        }
}

// Repeats the part of the sprite inside its borders over the centre, then repeats the edges along
// the sides and places the four corners once. All positions are measured from the rect's corner
// and shifted by `at` as they are added.
void ImageGeometry::GenerateTiledSprite(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                        Managed::List<UIVertex>* vbo)
{
    Vector4 outer(0, 0, 0, 0), inner(0, 0, 0, 0), border(0, 0, 0, 0);
    // Without a sprite, the tile is 100 by 100 sprite pixels and all texture coordinates are zero.
    Vector2 spriteSize(100.0f, 100.0f);
    if (sprite.present)
    {
        outer = sprite.outerUV;
        inner = sprite.innerUV;
        border = sprite.border;
        spriteSize = sprite.size;
    }
    const Rect rect = settings.rect;
    const float ppu = settings.pixelsPerUnit;
    // The tile size has to be taken before the next step replaces `border` with borders converted
    // to units and perhaps shrunk. A 64 pixel sprite with borders of 8 and 8 at 1 pixel per unit
    // gives tiles 48 wide, whatever the rect's size.
    float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
    float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
    border = GetAdjustedBorders(border / ppu, rect);

    const Vector2 uvMin(inner.x, inner.y), uvMax(inner.z, inner.w);
    const float xMin = border.x, xMax = rect.get_width() - border.z;
    const float yMin = border.y, yMax = rect.get_height() - border.w;
    // At most 100 tiles per axis; this also replaces tile sizes of 0 or less.
    if (xMax - xMin > tileWidth * 100.0f || yMax - yMin > tileHeight * 100.0f)
    {
        // Passing the limit on one axis resizes the tiles on both: a 500 by 50 centre with 4 by 50
        // tiles changes to tiles of 5 by 0.5.
        tileWidth = (xMax - xMin) / 100.0f;
        tileHeight = (yMax - yMin) / 100.0f;
    }

    const UIVertex v = VertexTemplate(settings);
    const Vector2 at = rect.get_position();
    Vector2 clipped = uvMax;
    if (settings.fillCenter)
    {
        // A centre 120 wide with tiles of 50 gets columns 0 to 50, 50 to 100 and 100 to 120, the
        // last showing only the first 40% of the tile's texture width. `clipped.y` is fixed per
        // row and shared by its columns.
        for (float y1 = yMin, y2; y1 < yMax; y1 = y2)
        {
            y2 = TileEnd(y1, tileHeight, yMax, uvMin.y, uvMax.y, clipped.y);
            // The last column of the previous row may have shortened `clipped.x`, and TileEnd
            // restores nothing. Without this reset, the whole tiles of the next row would be drawn
            // with the cut texture width.
            clipped.x = uvMax.x;
            for (float x1 = xMin, x2; x1 < xMax; x1 = x2)
            {
                x2 = TileEnd(x1, tileWidth, xMax, uvMin.x, uvMax.x, clipped.x);
                AddQuad(vbo, v, Vector2(x1, y1) + at, Vector2(x2, y2) + at, uvMin, clipped);
                // Tested after the quad is added, so even a tile that can't advance is drawn once.
                // The loop condition alone would repeat forever if x2 came out equal to x1.
                if (!GoesOn(x1, x2, xMax))
                    break;
            }
            if (!GoesOn(y1, y2, yMax))
                break;
        }
    }
    // A borderless sprite is finished here; if the centre is also turned off, nothing has been
    // drawn.
    if (!sprite.HasBorder())
        return;

    // The last centre row may have left `clipped.y` shortened, so the side columns start again
    // from the full coordinate.
    clipped = uvMax;
    // Left and right edges repeat upwards with the same steps as the centre rows, so their seams
    // line up. Across, each one stretches over the border's width, between the outer and inner
    // texture edges.
    for (float y1 = yMin, y2; y1 < yMax; y1 = y2)
    {
        y2 = TileEnd(y1, tileHeight, yMax, uvMin.y, uvMax.y, clipped.y);
        AddQuad(vbo, v, Vector2(0, y1) + at, Vector2(xMin, y2) + at, Vector2(outer.x, uvMin.y),
                Vector2(uvMin.x, clipped.y));
        AddQuad(vbo, v, Vector2(xMax, y1) + at, Vector2(rect.get_width(), y2) + at, Vector2(uvMax.x, uvMin.y),
                Vector2(outer.z, clipped.y));
        if (!GoesOn(y1, y2, yMax))
            break;
    }
    clipped = uvMax;
    // Bottom and top edges do the same along x, in step with the centre columns.
    for (float x1 = xMin, x2; x1 < xMax; x1 = x2)
    {
        x2 = TileEnd(x1, tileWidth, xMax, uvMin.x, uvMax.x, clipped.x);
        AddQuad(vbo, v, Vector2(x1, 0) + at, Vector2(x2, yMin) + at, Vector2(uvMin.x, outer.y),
                Vector2(clipped.x, uvMin.y));
        AddQuad(vbo, v, Vector2(x1, yMax) + at, Vector2(x2, rect.get_height()) + at, Vector2(uvMin.x, uvMax.y),
                Vector2(clipped.x, outer.w));
        if (!GoesOn(x1, x2, xMax))
            break;
    }

    // The corners are never repeated; they take whatever size the adjusted borders have.
    AddQuad(vbo, v, Vector2(0, 0) + at, Vector2(xMin, yMin) + at, Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
    AddQuad(vbo, v, Vector2(xMax, 0) + at, Vector2(rect.get_width(), yMin) + at, Vector2(uvMax.x, outer.y),
            Vector2(outer.z, uvMin.y));
    AddQuad(vbo, v, Vector2(0, yMax) + at, Vector2(xMin, rect.get_height()) + at, Vector2(outer.x, uvMax.y),
            Vector2(uvMin.x, outer.w));
    AddQuad(vbo, v, Vector2(xMax, yMax) + at, Vector2(rect.get_width(), rect.get_height()) + at,
            Vector2(uvMax.x, uvMax.y), Vector2(outer.z, outer.w));
}

void ImageGeometry::GenerateFilledSprite(const ImageMeshSettings& settings, const ImageSpriteData& sprite,
                                         Managed::List<UIVertex>* vbo, bool preserveAspect)
{
    const float amount = settings.fillAmount;
    if (amount < 0.001f)
        return;
    const ImageFillMethod method = settings.fillMethod;
    const int32_t origin = settings.fillOrigin;
    // Only the radial methods use the origin as a corner number. The horizontal and vertical ones
    // compare it with 1 and treat every other value as the left or bottom edge.
    const bool radial = method == ImageFillMethod::Radial90 || method == ImageFillMethod::Radial180 ||
                        method == ImageFillMethod::Radial360;
    if (radial && (origin < 0 || origin > 3))
        return;

    Vector4 v = GetDrawingDimensions(settings, sprite, preserveAspect);
    Vector4 outer = sprite.present ? sprite.outerUV : Vector4(0, 0, 0, 0);
    const UIVertex vertex = VertexTemplate(settings);
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

    // Position and texture are shortened by the same fraction so that the sprite is revealed, not
    // squeezed. With a rect from 0 to 200, a texture from 0 to 1 and amount 0.25, origin 1 draws
    // 150 to 200 with 0.75 to 1; any other origin draws 0 to 50 with 0 to 0.25.
    if (method == ImageFillMethod::Horizontal)
    {
        const float fill = (tx1 - tx0) * amount;
        if (origin == 1)
        {
            v.x = v.z - (v.z - v.x) * amount;
            tx0 = tx1 - fill;
        }
        else
        {
            v.z = v.x + (v.z - v.x) * amount;
            tx1 = tx0 + fill;
        }
    }
    else if (method == ImageFillMethod::Vertical)
    {
        const float fill = (ty1 - ty0) * amount;
        if (origin == 1)
        {
            v.y = v.w - (v.w - v.y) * amount;
            ty0 = ty1 - fill;
        }
        else
        {
            v.w = v.y + (v.w - v.y) * amount;
            ty1 = ty0 + fill;
        }
    }

    // The whole area as one quad. It is added as it stands for the horizontal and vertical methods
    // and for a full radial fill, and a partial Radial90 cuts it directly.
    s_Xy[0] = Vector2(v.x, v.y);
    s_Xy[1] = Vector2(v.x, v.w);
    s_Xy[2] = Vector2(v.z, v.w);
    s_Xy[3] = Vector2(v.z, v.y);
    s_Uv[0] = Vector2(tx0, ty0);
    s_Uv[1] = Vector2(tx0, ty1);
    s_Uv[2] = Vector2(tx1, ty1);
    s_Uv[3] = Vector2(tx1, ty0);

    if (amount < 1.0f && radial)
    {
        // One section of the rect, as fractions of it, into the scratch arrays.
        auto section = [&](float fx0, float fx1, float fy0, float fy1)
        {
            s_Xy[0] = Vector2(Mathf::Lerp(v.x, v.z, fx0), Mathf::Lerp(v.y, v.w, fy0));
            s_Xy[1] = Vector2(s_Xy[0].x, Mathf::Lerp(v.y, v.w, fy1));
            s_Xy[2] = Vector2(Mathf::Lerp(v.x, v.z, fx1), s_Xy[1].y);
            s_Xy[3] = Vector2(s_Xy[2].x, s_Xy[0].y);
            s_Uv[0] = Vector2(Mathf::Lerp(tx0, tx1, fx0), Mathf::Lerp(ty0, ty1, fy0));
            s_Uv[1] = Vector2(s_Uv[0].x, Mathf::Lerp(ty0, ty1, fy1));
            s_Uv[2] = Vector2(Mathf::Lerp(tx0, tx1, fx1), s_Uv[1].y);
            s_Uv[3] = Vector2(s_Uv[2].x, s_Uv[0].y);
        };
        const bool clockwise = settings.fillClockwise;
        if (method == ImageFillMethod::Radial90)
        {
            // The origin is itself the corner the sweep turns about, and the whole area is one
            // section.
            if (RadialCut(s_Xy, s_Uv, amount, clockwise, origin))
                AddQuad(vbo, vertex, s_Xy, s_Uv);
            return;
        }
        if (method == ImageFillMethod::Radial180)
        {
            // Each side is half of the area and covers half of the amount. Clockwise, side 0 fills
            // first: amount 0.75 gives 1.5, clamped to 1, for side 0 and 0.5 for side 1.
            // Counterclockwise, side 1 goes first.
            for (int side = 0; side < 2; ++side)
            {
                // Swaps the halves for origins 2 and 3, so that side 0 is still the first one met
                // going clockwise: the left half from the bottom, the top half from the left, the
                // right half from the top and the bottom half from the right.
                const int even = origin > 1 ? 1 : 0;
                float fx0, fx1, fy0, fy1;
                if (origin == 0 || origin == 2)
                {
                    fy0 = 0.0f;
                    fy1 = 1.0f;
                    fx0 = side == even ? 0.0f : 0.5f;
                    fx1 = side == even ? 0.5f : 1.0f;
                }
                else
                {
                    fx0 = 0.0f;
                    fx1 = 1.0f;
                    fy0 = side == even ? 0.5f : 0.0f;
                    fy1 = side == even ? 1.0f : 0.5f;
                }
                section(fx0, fx1, fy0, fy1);
                const float val = Mathf::Clamp01(clockwise ? amount * 2.0f - float(side)
                                                           : amount * 2.0f - float(1 - side));
                // Picks the corner of this half that lies at the middle of the origin's edge, so
                // both halves turn about one point. For origin 0, side 0 uses corner 3, the
                // bottom-right of the left half, and side 1 uses corner 0, the bottom-left of the
                // right half.
                if (RadialCut(s_Xy, s_Uv, val, clockwise, (side + origin + 3) % 4))
                    AddQuad(vbo, vertex, s_Xy, s_Uv);
            }
            return;
        }
        // Quarters run clockwise from the bottom-left, and `k` is a quarter's place in the
        // clockwise order from the origin. With origin 0 and amount 0.6, clockwise, the values are
        // 1, 1, 0.4 and 0, and the last quarter is skipped. Counterclockwise reverses the order.
        for (int corner = 0; corner < 4; ++corner)
        {
            const float fx0 = corner < 2 ? 0.0f : 0.5f, fx1 = corner < 2 ? 0.5f : 1.0f;
            const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
            const float fy1 = corner == 0 || corner == 3 ? 0.5f : 1.0f;
            section(fx0, fx1, fy0, fy1);
            const int k = (corner + origin) % 4;
            const float val = Mathf::Clamp01(clockwise ? amount * 4.0f - float(k) : amount * 4.0f - float(3 - k));
            // The corner opposite the quarter's own position is the centre of the area: for the
            // bottom-left quarter that is corner 2, its top-right.
            if (RadialCut(s_Xy, s_Uv, val, clockwise, (corner + 2) % 4))
                AddQuad(vbo, vertex, s_Xy, s_Uv);
        }
        return;
    }
    AddQuad(vbo, vertex, s_Xy, s_Uv);
}

// Callers pass clockwise as `invert`. Positions and texture coordinates are cut with the same
// cosine and sine, so the texture stays in place while the shape changes. Both arrays must hold
// uncut, axis-aligned corners on entry.
bool ImageGeometry::RadialCut(Vector2* xy, Vector2* uv, float fill, bool invert, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    // The angle is measured from the horizontal edge at the pivot corner. A clockwise sweep starts
    // at the vertical edge for corners 0 and 2 but at the horizontal edge for 1 and 3, so the
    // sense flips for odd corners.
    if ((corner & 1) == 1)
        invert = !invert;
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted cut keeps the part next to the vertical edge, so its ray stands at the remaining
    // angle: fill 0.25 puts the ray at 67.5 degrees, where the plain cut has it at 22.5.
    if (invert)
        angle = 1.0f - angle;
    angle *= 1.5707964f;
    const float cos = Mathf::Cos(angle), sin = Mathf::Sin(angle);
    RadialCut(xy, cos, sin, invert, corner);
    RadialCut(uv, cos, sin, invert, corner);
    return true;
}

void ImageGeometry::RadialCut(Vector2* xy, float cos, float sin, bool invert, int32_t corner)
{
    const int i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    // For odd corners i1 shares the pivot's horizontal edge and i3 its vertical one; for even
    // corners it is the other way round. The two branches mirror each other for that reason.
    if ((corner & 1) == 1)
    {
        if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                // The ray leaves through the far horizontal edge, so the inverted part ends there
                // and i2 is pulled back along that edge. Only its x changes, because the last step
                // of this branch still needs its original y.
                xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i2].x = xy[i1].x;
            }
        }
        else if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i3].y = xy[i2].y;
            }
        }
        else
        {
            // The ray runs exactly through the opposite corner, so i2 stays and the last step
            // moves one neighbour onto it.
            cos = 1.0f;
            sin = 1.0f;
        }
        // The neighbour on the side that is cut away moves to the point where the ray leaves. If
        // i2 was moved as well, the two now coincide and the quad is drawn as a triangle.
        if (!invert)
            xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        else
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
    }
    else
    {
        // Same cut for even corners. For corner 0, plain, at 22.5 degrees on a unit square, i1 and
        // i2 both end at (1, 0.41), which leaves the wedge between the bottom edge and the ray.
        if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i2].y = xy[i1].y;
            }
        }
        else if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i3].x = xy[i2].x;
            }
        }
        else
        {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (invert)
            xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        else
            xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
    }
}
} // namespace UI
} // namespace OrvexEngine
