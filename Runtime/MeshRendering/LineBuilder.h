#pragma once
// The camera-facing strip that lines and trails share: two vertices per point, in camera space,
// written straight into the dynamic vertex buffer. Width and colour run from the first point to
// the last (colours from the start/end pair, or from a five-colour gradient in 8-bit steps).

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

// 24 bytes, channels position, colour and first texture coordinate (mask 0x0d).
struct LineStripVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u;
    float v;
};
static_assert(sizeof(LineStripVertex) == 24);

constexpr uint32_t kLineStripChannelMask = 0x0D;

// A min/max box of the input points.
struct LineBounds
{
    Vector3f min;
    Vector3f max;
    void Encapsulate(const Vector3f& p);
    // +inf minimum, -inf maximum.
    static LineBounds Empty();
};

struct LineParameters
{
    LineStripVertex* output = nullptr;
    LineBounds* bounds = nullptr;
    const ColorRGBA32* gradient = nullptr; // five colours, or null for the start/end pair
    ColorRGBA32 startColor;
    ColorRGBA32 endColor;
    Matrix4x4f cameraMatrix = Matrix4x4f().SetIdentity();
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    static const char* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Writes 2 * count vertices to parameters.output and widens *parameters.bounds by the points
// (never by the width). count must be at least 2.
void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count);

// Points staged for a strip: in place up to 165 points, else on the heap.
class LineStripPoints
{
public:
    explicit LineStripPoints(int count);
    ~LineStripPoints();
    LineStripPoints(const LineStripPoints&) = delete;
    LineStripPoints& operator=(const LineStripPoints&) = delete;
    Vector3f* Data() { return m_Points; }

private:
    static constexpr int kInlinePoints = 165;
    Vector3f m_Inline[kInlinePoints];
    Vector3f* m_Points;
};

// Draws a strip of `count` staged world-space points from the current camera's view: asks the
// dynamic buffer for the chunk, builds it, sets the camera-to-world matrix, applies `block` when
// given and draws. False when there is no camera or no chunk (nothing drawn). `bounds` receives
// the points' box.
class MaterialPropertyBlock;
struct VertexChannelBindings;
bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, LineBounds& bounds,
                   const MaterialPropertyBlock* block, const VertexChannelBindings& channels);
