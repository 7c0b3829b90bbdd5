#pragma once
// Device-matrix helpers shared by cameras and everything that draws outside a camera's own set-up
// (blits, clears drawn as quads, full-screen passes, GUI drawing, immediate-mode scripts): pixel
// rounding of rectangles, the device's half-texel convention, orthographic projections over the
// unit square or a pixel rectangle, frustum planes of the device's matrices, and saving and
// restoring them.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>

struct Plane;
struct Rectf;
class GfxDevice;

// Integers of a float rectangle (x, y, width, height): x and y rounded half up (floor(v + 0.5)),
// width and height from the rounded far edges, so adjacent rectangles share their edge pixels.
void RoundRectToInt(const Rectf& rect, int32_t out[4]);

// What a pixel matrix is shifted by on a device that needs half-texel offsets: (0.5, 0.5) while a
// render texture is active, (0.5, -0.5) on the back buffer; (0, 0) on every other device.
Vector2f GetHalfTexelOffsets(const GfxDevice& device);
// Shifts the matrix's x and y translation by the offsets in its own scale (y negated with flip).
void ApplyHalfTexelOffsets(bool flip, Matrix4x4f& matrix, const GfxDevice& device);

// Orthographic over the rectangle: left x, right x + width, bottom y, top y + height, near -1,
// far 100.
void OrthoFromRect(const Rectf& rect, Matrix4x4f& out);
// Projection := OrthoFromRect with the half-texel offsets applied; view := identity with setView.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView, bool flip);

// Projection := orthographic over (0, 0)-(1, 1) with the given depth range, view := identity.
// Devices that need half-texel offsets shift it by half a viewport pixel unless noTexelOffset.
void LoadOrthoProjection(float zNear, float zFar, bool noTexelOffset, GfxDevice& device);

// The six planes of a projection (or projection x view) matrix, in the order left, right,
// bottom, top, near, far, each with a unit normal (a degenerate row stays as it is).
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);

// The planes of the device's projection x view, stored as its built-in world clip planes.
void UpdateDeviceFrustumPlanes(GfxDevice& device);

// The device's world, view and projection matrices, put back by Restore (which also updates the
// frustum planes).
class DeviceMatricesState
{
public:
    void Capture(GfxDevice& device);
    void Restore() const;

private:
    GfxDevice* m_Device = nullptr;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The same for the view and projection only.
class DeviceViewProjectionState
{
public:
    void Capture(GfxDevice& device);
    void Restore() const;

private:
    GfxDevice* m_Device = nullptr;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
