/*
 * Turns the pixels under a sprite's rectangle into outlines, a triangle mesh and the area they
 * cover. The rectangle is widened to whole pixels, checked and clamped against the texture,
 * cropped out as RGBA32 and handed to a replaceable trace function. The traced points are in crop
 * pixels; the pivot and scale worked out afterwards convert them to sprite units. Each requested
 * output is then filled from the same generator.
 */
#include "Runtime/GraphicsResources/SpriteMeshGeneration.h"

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Internal/SpriteOutlineTracer.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
void DefaultTrace(SpriteOutlineGenerator& generator, const uint8_t* rgba32, int width, int height, float tolerance,
                  unsigned alphaTolerance, bool holeDetection, int extrude, float offset, int mode)
{
    generator.Generate(rgba32, width, height, tolerance, alphaTolerance, holeDetection, extrude, offset, mode);
}

// This pointer is never null: the setter puts DefaultTrace back when given null, so the call needs
// no check.
SpriteOutlineTraceFunction s_Trace = &DefaultTrace;

// Level 0 as RGBA32, bottom row first, at least the data's size (a compressed texture smaller
// than its format's block comes whole: the caller crops); false when the texture has no readable
// CPU pixels.
bool ReadPixels32(const Texture2D& texture, Image& out)
{
    const SharedTextureData* data = texture.GetTextureData();
    if (data == nullptr || !texture.IsReadable())
        return false;
    const int format = data->GetFormat();
    int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    if (IsCompressedTextureFormat(format))
    {
        // The buffer must hold at least one whole block. With a minimum of 4, a 2x2 texture is
        // read as 4x4, and the caller's crop drops the rest.
        width = std::max(width, TextureFormatMinimumMipSize(format));
        height = std::max(height, TextureFormatMinimumMipSize(format));
    }
    else
    {
        // GetPixels32 writes nothing for formats the image layer cannot address (R16): unreadable.
        ImageReference level;
        if (!data->GetImageReference(&level, 0, 0))
            return false;
    }
    out = Image(width, height, kTexFormatRGBA32);
    if (!out.IsValid())
        return false;
    return texture.GetPixels32(0, reinterpret_cast<ColorRGBA32*>(out.GetImageData()), width * height);
}
} // namespace

void SetSpriteOutlineTraceFunction(SpriteOutlineTraceFunction function)
{
    s_Trace = function != nullptr ? function : &DefaultTrace;
}

void GenerateSpriteMesh(const Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& pivotOffset,
                        float detail, uint8_t alphaTolerance, bool holeDetection, uint32_t extrude, int mode,
                        std::vector<std::vector<Vector2f>>* outlines, std::vector<SpriteVertex>* vertices,
                        std::vector<uint16_t>* indices, Rectf* coveredRect, Vector4f* uvTransform)
{
    if (texture == nullptr)
        return;
    const int width = texture->GetDataWidth();
    const int height = texture->GetDataHeight();
    // Rectangles come from stored data and scripts: compare in double so huge values cannot wrap.
    const double xminD = std::floor(double(rect.x)), yminD = std::floor(double(rect.y));
    const double xmaxD = std::ceil(double(rect.x) + rect.width), ymaxD = std::ceil(double(rect.y) + rect.height);
    // Written as a negated "all hold" so that NaN is refused as well, since a comparison with NaN
    // is false. One pixel beyond the edge is tolerated: on a 64-wide texture a right edge of 64.5
    // rounds up to 65, passes, and is clamped to 64 below.
    if (!(xminD >= 0 && yminD >= 0 && xmaxD <= width + 1 && ymaxD <= height + 1))
        return;
    // The conversion to int comes after the range check, so the values are known to fit.
    const int xmin = int(xminD), ymin = int(yminD);
    const int xmax = std::min(int(xmaxD), width), ymax = std::min(int(ymaxD), height);
    const int cropWidth = xmax - xmin, cropHeight = ymax - ymin;

    Image crop;
    {
        Image full;
        if (!ReadPixels32(*texture, full))
        {
            ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                        "make the texture readable?");
            return;
        }
        // Clamping can leave nothing: a rectangle at x 64 in a 64-wide texture passes the check
        // but has a crop width of 0.
        if (cropWidth <= 0 || cropHeight <= 0)
            return;
        crop = Image(cropWidth, cropHeight, kTexFormatRGBA32);
        if (!crop.IsValid())
            return;
        // Rows are copied one by one because the two images differ in width; each pixel takes 4
        // bytes.
        for (int y = 0; y < cropHeight; ++y)
            std::memcpy(crop.GetRowPtr(y), full.GetRowPtr(ymin + y) + size_t(xmin) * 4, size_t(cropWidth) * 4);
    } // the full copy goes before tracing

    // Detail and tolerance run in opposite directions: detail 0 gives 1, 0.25 gives 0.75, and 1 or
    // more gives 0. A negative value passes through unchanged as the automatic setting.
    const float tolerance = detail < 0.0f ? detail : 1.0f - std::min(detail, 1.0f);
    // The cap is applied while the value is still unsigned, so a huge extrude cannot turn negative
    // in the conversion. 0 becomes 1 and 100 becomes 32.
    const int tracerExtrude = extrude == 0 ? 1 : int(std::min<uint32_t>(extrude, 32));
    SpriteOutlineGenerator generator(kMemSprites);
    s_Trace(generator, crop.GetImageData(), cropWidth, cropHeight, tolerance, alphaTolerance, holeDetection,
            tracerExtrude, 1.0f, mode);

    // This is the pivot in crop pixels. For a 64-wide crop at a whole x, a pivotOffset.x of -32
    // gives px 0, the left edge.
    const float px = float(cropWidth) / 2.0f + pivotOffset.x - (rect.x - float(xmin));
    const float py = float(cropHeight) / 2.0f + pivotOffset.y - (rect.y - float(ymin));
    const float scale = pixelsToUnits;
    // Reverses the conversion used for the vertices: position * scale + px is a crop pixel, and
    // adding the rectangle's origin makes it a texture pixel.
    if (uvTransform != nullptr)
        *uvTransform = Vector4f(scale, px + rect.x, scale, py + rect.y);

    if (outlines != nullptr)
    {
        outlines->clear();
        for (size_t i = 0; i < generator.GetOutlineCount(); ++i)
        {
            const SpriteOutline& outline = generator.GetOutline(i);
            std::vector<Vector2f>& points = outlines->emplace_back();
            points.reserve(outline.points.size());
            for (const OutlinePoint& point : outline.points)
                points.emplace_back((point.position.x - px) / scale, (point.position.y - py) / scale);
        }
    }

    // The mesh is built only when both arrays are wanted, since neither is of use without the
    // other.
    if (vertices != nullptr && indices != nullptr)
    {
        dynamic_array<Vector2f> points(kMemSprites);
        dynamic_array<uint32_t> triangles(kMemSprites);
        TriangulateOutlines(generator, points, triangles);
        // 16-bit indices cannot address more points; such a mesh keeps the old one.
        if (!triangles.empty() && points.size() <= 65536)
        {
            vertices->clear();
            indices->clear();
            indices->reserve(triangles.size());
            // Walking backwards keeps the triples together but flips their winding: 0 1 2 3 4 5
            // becomes 5 4 3 2 1 0. The cast loses nothing, as the highest index is 65535.
            for (size_t i = triangles.size(); i-- > 0;)
                indices->push_back(uint16_t(triangles[i]));
            vertices->reserve(points.size());
            for (const Vector2f& point : points)
            {
                SpriteVertex vertex;
                // The uv stays zero here; Sprite::UpdateUVs fills it from the transform.
                vertex.pos = Vector3f((point.x - px) / scale, (point.y - py) / scale, 0.0f);
                vertices->push_back(vertex);
            }
        }
    }

    // The result is in crop pixels, not sprite units; Sprite::Initialize adds the rectangle's
    // origin. When there are no bounds, the whole crop counts as covered.
    if (coveredRect != nullptr)
    {
        Rectf bounds;
        *coveredRect = GetOutlinesBounds(generator, bounds) ? bounds : Rectf(0, 0, float(cropWidth), float(cropHeight));
    }
}
