/*
 * Turns a polyline into a triangle strip that faces the camera, and draws it. DrawLineStrip reads
 * the current camera, takes a chunk of the device's dynamic vertex buffer and lends it to the
 * parameters as output while BuildLineStrip fills it. It then releases the chunk and draws with
 * the camera-to-world matrix, since the vertices are in camera space. LineStripPoints is storage a
 * caller can fill with points beforehand.
 */
#include "Runtime/MeshRendering/LineBuilder.h"

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/RenderCameraQuery.h"
#include "Runtime/MeshRendering/VertexFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

void LineBounds::Encapsulate(const Vector3f& p)
{
    min = Vector3f(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vector3f(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

// The inverted box lets the first Encapsulate set both corners to its point. Read before any point
// arrives it is still inverted, so an empty line needs its own case.
LineBounds LineBounds::Empty()
{
    const float inf = std::numeric_limits<float>::infinity();
    return LineBounds{Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)};
}

namespace
{
// One byte of c0 + ((c1 - c0) * f) >> 8, the shift rounding down (negative steps included).
inline uint8_t LineGradientByte(uint8_t c0, uint8_t c1, int f)
{
    // With f at most 255 the result stops just short of c1: 0 to 255 gives 254. Downwards, 200 to
    // 100 at f = 1 gives -100 >> 8 = -1, so 199.
    return uint8_t(int(c0) + ((int(c1) - int(c0)) * f >> 8));
}

ColorRGBA32 LineGradientColor(const ColorRGBA32* gradient, float t)
{
    // t is scaled to 18 bits: the top two pick one of four segments, the next eight are the
    // fraction. t = 1 gives segment 3 with f = 255, and t = 0.5 gives 131071, the end of segment
    // 1. t must not be negative.
    uint32_t k = uint32_t(t * 262143.0f);
    k = std::min(k, 262143u);
    const uint32_t j = k >> 16;
    const int f = int((k >> 8) & 255u);
    const ColorRGBA32& a = gradient[j];
    const ColorRGBA32& b = gradient[std::min(j + 1, 4u)];
    return ColorRGBA32(LineGradientByte(a.r, b.r, f), LineGradientByte(a.g, b.g, f),
                       LineGradientByte(a.b, b.b, f), LineGradientByte(a.a, b.a, f));
}
} // namespace

void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count)
{
    if (count < 2)
        return;
    const Matrix4x4f& m = parameters.cameraMatrix;
    const ColorRGBAf start = parameters.startColor.ToColorRGBAf();
    const ColorRGBAf end = parameters.endColor.ToColorRGBAf();
    const float last = float(count - 1);
    LineStripVertex* out = parameters.output;
    Vector3f current = m.MultiplyPoint3(points[0]);
    Vector3f next = m.MultiplyPoint3(points[1]);
    Vector3f delta = current - next;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            current = next;
            if (i < count - 1)
            {
                next = m.MultiplyPoint3(points[i + 1]);
                delta = current - next;
            }
        }
        const float t = float(i) / last;
        // The cross product of the point, seen from the camera at the origin, with the segment
        // direction is perpendicular to both. Its x and y are the sideways direction of the band.
        // The last point has no following segment and reuses the previous delta.
        float cx = current.y * delta.z - current.z * delta.y;
        float cy = current.z * delta.x - current.x * delta.z;
        const float length = std::sqrt(cx * cx + cy * cy);
        // A repeated point or a segment aimed straight at the camera has no sideways direction.
        // Both vertices then fall on the point instead of becoming NaN.
        if (length != 0.0f)
        {
            cx /= length;
            cy /= length;
        }
        else
        {
            cx = cy = 0.0f;
        }
        // Half the width goes to each side: widths 1 and 3 at t = 0.5 give h = 1.
        const float h = ((1.0f - t) * parameters.startWidth + t * parameters.endWidth) * 0.5f;
        const float ox = h * cx;
        const float oy = h * cy;
        ColorRGBA32 color;
        if (parameters.gradient == nullptr)
            color = ColorRGBA32::FromColorRGBAf(start * (1.0f - t) + end * t);
        else
            color = LineGradientColor(parameters.gradient, t);
        out[2 * i] = LineStripVertex{Vector3f(current.x - ox, current.y - oy, current.z), color, t, 1.0f};
        out[2 * i + 1] = LineStripVertex{Vector3f(current.x + ox, current.y + oy, current.z), color, t, 0.0f};
        if (parameters.bounds != nullptr)
            parameters.bounds->Encapsulate(points[i]);
    }
    if (parameters.bounds != nullptr)
        parameters.bounds->Encapsulate(points[count - 1]);
}

LineStripPoints::LineStripPoints(int count)
    : m_Points(count > kInlinePoints ? new Vector3f[size_t(count)] : m_Inline)
{
}

LineStripPoints::~LineStripPoints()
{
    // The pointer itself records ownership: only an array that is not the inline one came from
    // new[].
    if (m_Points != m_Inline)
        delete[] m_Points;
}

bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, LineBounds& bounds,
                   const MaterialPropertyBlock* block, const VertexChannelBindings& channels)
{
    if (count < 2)
        return false;
    RenderCameraMatrices camera;
    if (!GetCurrentRenderCameraMatrices(camera))
        return false;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    const uint32_t vertexCount = uint32_t(count) * 2u;
    if (vbo == nullptr ||
        !vbo->GetChunk(sizeof(LineStripVertex), vertexCount, 0, kPrimitiveTriangleStrip, &vertices, &indices))
        return false;
    // The chunk's memory may be written only until ReleaseChunk, so the borrowed pointers are
    // cleared again before the parameters go back to the caller.
    parameters.output = static_cast<LineStripVertex*>(vertices);
    parameters.bounds = &bounds;
    parameters.cameraMatrix = camera.worldToCamera;
    BuildLineStrip(parameters, points, count);
    parameters.output = nullptr;
    parameters.bounds = nullptr;
    vbo->ReleaseChunk(vertexCount, 0);
    device.SetWorldMatrix(camera.cameraToWorld);
    if (block != nullptr)
        device.SetMaterialProperties(*block);
    static VertexFormat::Lazy s_LineStripFormat{kLineStripChannelMask, nullptr};
    VertexFormat* format = VertexFormat::GetLazy(s_LineStripFormat);
    vbo->DrawChunk(channels,
                   format != nullptr ? format->GetVertexDeclaration(channels.channelMask, nullptr) : nullptr);
    return true;
}
