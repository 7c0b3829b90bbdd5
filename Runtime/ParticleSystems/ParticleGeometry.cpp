/*
 * Expands particles into camera-dependent quads of four vertices each. ComputeParticleDrawParams
 * runs first, once per view, and gathers what does not vary by particle: size limit, quad axes,
 * normal terms and tile measures. WriteQuadVertices then builds the corners for the render mode in
 * view space and passes them through WriteFour to EmitVertex. ComputeSheetUV turns a sheet
 * position into the current tile, the next one and the blend between them. Positions stay in view
 * space, while normals are turned back by the inverse view matrix.
 */
#include "Runtime/ParticleSystems/ParticleGeometry.h"

#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRenderer.h"

#include <climits>
#include <cmath>

namespace
{
constexpr float kGeometryDegreesToRadians = 0.0174532924f;
constexpr float kGeometryQuarterPi = 0.785398185f;
constexpr float kGeometryHalfSqrt2 = 0.70710677f;
constexpr float kGeometryMinAxisLength = 0.00001f;
// Compared with a squared speed, so the threshold is a speed of about 0.003.
constexpr float kGeometryMinStretchSpeedSqr = 0.00001f;

Vector3f RotateByMatrix(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

Vector3f NormalizeAxisOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A vector too short to have a reliable direction gives zero instead of a division by almost
    // nothing.
    return length > kGeometryMinAxisLength ? v / length : Vector3f(0, 0, 0);
}

// Truncation toward zero that stays defined for every float: NaN gives 0, the ends saturate.
int32_t TruncateFrameSaturated(float a)
{
    // Only NaN differs from itself.
    if (!(a == a))
        return 0;
    // This is the largest float below 2^31. Converting a float outside the int32_t range is
    // undefined, so both ends are caught before the cast.
    if (a >= 2147483520.0f)
        return INT_MAX;
    if (a <= -2147483648.0f)
        return INT_MIN;
    return int32_t(a);
}

void FrameUV(const ParticleDrawParams& params, int32_t i, float& u0, float& u1, float& vBottom, float& vTop)
{
    const int32_t tilesX = params.tilesX > 0 ? params.tilesX : 1;
    // On 4 x 2 tiles, i = 5 is row 1, column 1: u runs from 0.25 to 0.5 and v from 0 to 0.5. Row 0
    // has the highest v. i is not wrapped: 8 gives row 2 with v from -0.5 to 0, exactly 1 below
    // row 0.
    const int32_t row = i / tilesX;
    const int32_t column = i - row * tilesX;
    u0 = float(column) * params.tileWidth;
    u1 = u0 + params.tileWidth;
    vBottom = (1.0f - params.tileHeight) - float(row) * params.tileHeight;
    vTop = vBottom + params.tileHeight;
}

// One corner before it becomes a vertex: view-space position, outward direction for the normal,
// and texture coordinates in the current and the next tile.
struct QuadCorner
{
    Vector3f position;
    Vector3f direction; // of the normal, view space
    float u, v, nextU, nextV;
};

void EmitVertex(const ParticleDrawParams& params, const QuadCorner& corner, ColorRGBA32 color, float blend,
                ParticleVertex& out)
{
    out.position = corner.position;
    // The bend term differs per corner and the facing term is shared; their mix is set by
    // normalDirection. The corner direction is in view space and is turned back here, while
    // facingNormal was turned back beforehand.
    out.normal = RotateByMatrix(params.inverseView, corner.direction * params.normalBend) + params.facingNormal;
    out.color = color;
    out.uv[0] = corner.u;
    out.uv[1] = corner.v;
    // The tangent carries no tangent here: it holds the next tile's coordinates and the blend
    // weight.
    out.tangent[0] = corner.nextU;
    out.tangent[1] = corner.nextV;
    out.tangent[2] = blend;
    out.tangent[3] = 0.0f;
}

float LimitedSize(const ParticleDrawParams& params, float size, float viewZ)
{
    // Points ahead of the camera have negative view z, so a negative slope lets the limit grow
    // with distance. With slope -0.05, z = -10 gives 0.5, and a size of 2 is cut to 0.5. Behind
    // the camera the limit is negative, which means no limit.
    const float limit = params.sizeLimitSlope * viewZ + params.sizeLimitOffset;
    return (limit >= 0.0f && limit < size) ? limit : size;
}

ParticleSheetUV SheetOf(const ParticleDrawParams& params, const ParticleRenderData& data, size_t i)
{
    // Without frames the quad shows the full texture, as both current and next tile, with blend 0.
    if (data.frames == nullptr)
        return ParticleSheetUV{0, 1, 0, 1, 0, 1, 0, 1, 0};
    return ComputeSheetUV(params, data.frames[i]);
}

void WriteFour(const ParticleDrawParams& params, const QuadCorner (&corners)[4], ColorRGBA32 color, float blend,
               ParticleVertex* out)
{
    for (int k = 0; k < 4; ++k)
        EmitVertex(params, corners[k], color, blend, out[k]);
}
} // namespace

ParticleSheetUV ComputeSheetUV(const ParticleDrawParams& params, float frame)
{
    ParticleSheetUV uv;
    if (!params.hasFrames)
        return ParticleSheetUV{0, 1, 0, 1, 0, 1, 0, 1, 0};
    // A particle of start lifetime 0 has a NaN frame: it reads as frame 0.
    const float a = (frame == frame) ? frame * params.frameCount : 0.0f;
    // A position of 0.3 on 8 tiles gives a = 2.4: tile 2 is current, tile 3 is next and the blend
    // is 0.4.
    const int32_t i = TruncateFrameSaturated(a);
    FrameUV(params, i, uv.u0, uv.u1, uv.vBottom, uv.vTop);
    // The saturated index is not advanced, since INT_MAX + 1 would overflow.
    FrameUV(params, i == INT_MAX ? i : i + 1, uv.nextU0, uv.nextU1, uv.nextVBottom, uv.nextVTop);
    uv.blend = a - float(i);
    return uv;
}

void ComputeParticleDrawParams(const ParticleQuadSettings& renderer, const Matrix4x4f& viewMatrix,
                               const ParticleCameraInfo& camera, int32_t tilesX, int32_t tilesY, bool hasFrames,
                               ParticleDrawParams& out)
{
    out.viewMatrix = viewMatrix;
    Matrix4x4f::InvertAffine(viewMatrix, out.inverseView);
    out.tilesX = tilesX > 0 ? tilesX : 1;
    out.tilesY = tilesY > 0 ? tilesY : 1;
    // stored counts may be huge: their product is taken wide, never as a 32-bit int
    out.frameCount = float(double(out.tilesX) * double(out.tilesY));
    out.tileWidth = 1.0f / float(out.tilesX);
    out.tileHeight = 1.0f / float(out.tilesY);
    out.hasFrames = hasFrames;

    // Without a camera there is no view width to limit against.
    if (!camera.valid)
    {
        // Slope 0 and offset -1 make the limit -1 at any depth, which LimitedSize reads as none.
        out.sizeLimitSlope = 0.0f;
        out.sizeLimitOffset = -1.0f;
    }
    else if (camera.orthographic)
    {
        // The visible width does not depend on depth here, so the limit is constant.
        out.sizeLimitSlope = 0.0f;
        out.sizeLimitOffset = camera.farPlaneWidth * renderer.maxParticleSize;
    }
    else
    {
        // The visible width shrinks in proportion to distance: with width 100 at far clip 1000 and
        // maxParticleSize 0.5, the slope is -0.05. The minus sign cancels the negative view z.
        out.sizeLimitSlope = -(camera.farPlaneWidth * renderer.maxParticleSize) / camera.farClip;
        out.sizeLimitOffset = 0.0f;
    }
    // Taken into view space because the stretched mode subtracts it from velocities already there.
    out.cameraVelocity = RotateByMatrix(viewMatrix, camera.velocity);

    Vector3f a(0, 0, 0);
    Vector3f b(0, 0, 0);
    const int mode = renderer.renderMode;
    if (mode == kParticleRenderHorizontalQuad)
    {
        a = Vector3f(-1.0f, 0.0f, 0.0f);
        b = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else
    {
        // The camera's forward axis flattened onto the ground, turned to the right.
        const Vector3f forward(-viewMatrix[2], 0.0f, -viewMatrix[10]);
        // Looking straight up or down leaves no horizontal part: flat is zero, and so are axisA
        // and the cross product below.
        const Vector3f flat = NormalizeAxisOrZero(forward);
        a = Vector3f(flat.z, 0.0f, -flat.x);
        b = Vector3f(0.0f, 1.0f, 0.0f);
    }
    out.axisA = RotateByMatrix(viewMatrix, a);
    out.axisB = RotateByMatrix(viewMatrix, b);

    // normalDirection 0 gives angle 0, so normals follow the corners outward; 1 gives 90 degrees,
    // so they follow the shared facing direction.
    const float angle = renderer.normalDirection * 90.0f * kGeometryDegreesToRadians;
    // The corner directions of camera-facing quads have length sqrt(2), those of the other modes
    // length 1; the factor brings both to the same bend.
    out.normalBend = (mode == kParticleRenderCameraFacing ? kGeometryHalfSqrt2 : 1.0f) * std::cos(angle);
    Vector3f facing(0.0f, 0.0f, 1.0f);
    if (mode == kParticleRenderHorizontalQuad || mode == kParticleRenderVerticalQuad)
        facing = NormalizeAxisOrZero(Cross(out.axisA, out.axisB));
    out.facingNormal = RotateByMatrix(out.inverseView, facing) * std::sin(angle);
}

// out receives 4 * count vertices from its own start, not from 4 * first, whereas the buffer and
// renderData arrays are indexed by the particle's absolute index. The range must lie within them.
void WriteQuadVertices(const ParticleDrawParams& params, const ParticleQuadSettings& renderer,
                       const Matrix4x4f& particleToView, const ParticleBuffer& buffer,
                       const ParticleRenderData& renderData, ParticleVertex* out, size_t first, size_t count)
{
    const int renderMode = renderer.renderMode;
    const size_t end = first + count;
    if (renderMode == kParticleRenderCameraFacing)
    {
        for (size_t i = first; i < end; ++i, out += 4)
        {
            const Vector3f p = particleToView.MultiplyPoint3(buffer.position[i]);
            const float h = LimitedSize(params, renderData.sizes[i], p.z) * 0.5f;
            const float s = std::sin(buffer.rotation[i]);
            const float c = std::cos(buffer.rotation[i]);
            // At rotation 0, e1 is (-1, 1) and e2 is (1, 1), the upper left and upper right
            // corners; their negatives are the opposite ones. Times half the size they give a
            // square with sides of that size, and a growing angle turns it clockwise with x right
            // and y up.
            const Vector3f e1(s - c, s + c, 0.0f);
            const Vector3f e2(s + c, c - s, 0.0f);
            const ParticleSheetUV uv = SheetOf(params, renderData, i);
            const QuadCorner corners[4] = {
                {p + e1 * h, e1, uv.u0, uv.vTop, uv.nextU0, uv.nextVTop},
                {p + e2 * h, e2, uv.u1, uv.vTop, uv.nextU1, uv.nextVTop},
                {p - e1 * h, -e1, uv.u1, uv.vBottom, uv.nextU1, uv.nextVBottom},
                {p - e2 * h, -e2, uv.u0, uv.vBottom, uv.nextU0, uv.nextVBottom},
            };
            WriteFour(params, corners, renderData.colors[i], uv.blend, out);
        }
    }
    else if (renderMode == kParticleRenderStretched)
    {
        const Vector3f cameraVelocity = params.cameraVelocity * renderer.cameraVelocityScale;
        for (size_t i = first; i < end; ++i, out += 4)
        {
            const Vector3f p = particleToView.MultiplyPoint3(buffer.position[i]);
            const float size = renderData.sizes[i];
            const float h = LimitedSize(params, size, p.z) * 0.5f;
            const Vector3f d =
                particleToView.MultiplyVector3(buffer.velocity[i] + buffer.animatedVelocity[i]) - cameraVelocity;
            // A particle too slow to have a direction keeps its tail on its head, so the quad has
            // width but no length.
            Vector3f t = p;
            Vector3f side(1.0f, 0.0f, 0.0f);
            const float speedSqr = SqrMagnitude(d);
            if (speedSqr > kGeometryMinStretchSpeedSqr)
            {
                const float speed = std::sqrt(speedSqr);
                // Times the speed, this is a tail length of speed * velocityScale + size *
                // lengthScale. Speed 4, scales 0.5 and 2, and size 1 give k = 1 and a tail 4 units
                // behind. The length uses the size before limiting; only the width is limited.
                const float k = renderer.velocityScale + renderer.lengthScale * size / speed;
                t = p - d * k;
                // The eye is the origin of view space, so this is perpendicular to the plane
                // through eye, head and tail. Its x and y give the direction that widens the
                // streak across the view.
                const Vector3f across = Cross(t, p);
                const float length = std::sqrt(across.x * across.x + across.y * across.y);
                // Head and tail in line with the eye: no side to widen along, keep the x axis.
                if (length > 0.0f)
                    side = Vector3f(across.x / length, across.y / length, 0.0f);
            }
            const ParticleSheetUV uv = SheetOf(params, renderData, i);
            const QuadCorner corners[4] = {
                {p + side * h, side, uv.u0, uv.vTop, uv.nextU0, uv.nextVTop},
                {t + side * h, side, uv.u1, uv.vTop, uv.nextU1, uv.nextVTop},
                {t - side * h, -side, uv.u1, uv.vBottom, uv.nextU1, uv.nextVBottom},
                {p - side * h, -side, uv.u0, uv.vBottom, uv.nextU0, uv.nextVBottom},
            };
            WriteFour(params, corners, renderData.colors[i], uv.blend, out);
        }
    }
    else
    {
        for (size_t i = first; i < end; ++i, out += 4)
        {
            const Vector3f p = particleToView.MultiplyPoint3(buffer.position[i]);
            const float h = LimitedSize(params, renderData.sizes[i], p.z) * 0.5f;
            // Corners lie on the diagonals, so an eighth of a turn is added: at rotation 0, d2
            // points midway between axisA and axisB, and d1 midway between axisB and -axisA.
            const float theta = buffer.rotation[i] + kGeometryQuarterPi;
            const float c = std::cos(theta);
            const float s = std::sin(theta);
            const Vector3f d2 = params.axisA * c + params.axisB * s;
            const Vector3f d1 = params.axisB * c - params.axisA * s;
            const ParticleSheetUV uv = SheetOf(params, renderData, i);
            const QuadCorner corners[4] = {
                {p + d2 * h, d2, uv.u0, uv.vTop, uv.nextU0, uv.nextVTop},
                {p + d1 * h, d1, uv.u1, uv.vTop, uv.nextU1, uv.nextVTop},
                {p - d2 * h, -d2, uv.u1, uv.vBottom, uv.nextU1, uv.nextVBottom},
                {p - d1 * h, -d1, uv.u0, uv.vBottom, uv.nextU0, uv.nextVBottom},
            };
            WriteFour(params, corners, renderData.colors[i], uv.blend, out);
        }
    }
}
