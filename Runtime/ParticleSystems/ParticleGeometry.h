#pragma once
// Particle geometry: the per-draw constants (size limit, camera velocity, quad axes, normal
// bending, sheet tiling) and the quad writers that turn particles into 4 view-space vertices each
// (camera-facing, stretched, horizontal and vertical quads). Pure functions over a particle
// store and its render data; the renderer owns the drawing.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;

// The renderer's settings the quads read.
struct ParticleQuadSettings
{
    int32_t renderMode = 0;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float normalDirection = 1.0f;
};

// Per draw: one colour, size and (when present) sheet frame per particle.
struct ParticleRenderData
{
    ColorRGBA32* colors = nullptr;
    float* sizes = nullptr;
    float* frames = nullptr; // null when no frames are drawn
    float* frameStorage = nullptr; // room for the frames, taken by the first system with a sheet
    size_t count = 0;
};

// The billboard vertex: position, normal, colour, uv, then the next sheet frame's uv, the blend
// factor and 0 in the tangent slot.
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
    float tangent[4];
};
static_assert(sizeof(ParticleVertex) == 52, "the particle vertex is 52 bytes");

// Channels of the billboard vertex: position, normal, colour, uv0, tangent.
constexpr uint32_t kParticleVertexChannels = 0x8F;

// What the draw reads of the current camera.
struct ParticleCameraInfo
{
    bool valid = false;         // without a camera nothing is limited
    float farPlaneWidth = 0.0f; // world width of the view at the far plane
    float farClip = 1.0f;
    bool orthographic = false;
    Vector3f velocity = Vector3f(0, 0, 0);
};

struct ParticleDrawParams
{
    Matrix4x4f viewMatrix;
    Vector3f cameraVelocity = Vector3f(0, 0, 0); // view space
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    float sizeLimitSlope = 0.0f;
    float sizeLimitOffset = -1.0f;
    float frameCount = 1.0f;
    float tileWidth = 1.0f;
    float tileHeight = 1.0f;
    Vector3f axisA = Vector3f(0, 0, 0); // view space
    Vector3f axisB = Vector3f(0, 0, 0);
    bool hasFrames = false;
    float normalBend = 0.0f;
    Vector3f facingNormal = Vector3f(0, 0, 0); // world space
    Matrix4x4f inverseView;                    // rotation part turns view-space normals to world space
};

// The per-draw constants of a renderer's settings, the view matrix V and the camera.
void ComputeParticleDrawParams(const ParticleQuadSettings& settings, const Matrix4x4f& viewMatrix,
                               const ParticleCameraInfo& camera, int32_t tilesX, int32_t tilesY, bool hasFrames,
                               ParticleDrawParams& out);

// The texture coordinates of a frame in 0..1: this frame's u0, u1, v bottom, v top, the next
// frame's four, and the blend. A NaN frame reads as frame 0.
struct ParticleSheetUV
{
    float u0, u1, vBottom, vTop;
    float nextU0, nextU1, nextVBottom, nextVTop;
    float blend;
};
ParticleSheetUV ComputeSheetUV(const ParticleDrawParams& params, float frame);

// 4 vertices (208 bytes) per particle for [first, first + count) into out, in particle order.
void WriteQuadVertices(const ParticleDrawParams& params, const ParticleQuadSettings& settings,
                       const Matrix4x4f& particleToView, const ParticleBuffer& buffer,
                       const ParticleRenderData& renderData, ParticleVertex* out, size_t first, size_t count);
