#pragma once
// Device-matrix helpers shared by everything that draws outside a camera's own set-up (blits,
// clears drawn as quads, full-screen passes, immediate-mode scripts): an orthographic projection
// over the unit square, frustum planes of the device's matrices, and saving and restoring them.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"

struct Plane;
class GfxDevice;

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
