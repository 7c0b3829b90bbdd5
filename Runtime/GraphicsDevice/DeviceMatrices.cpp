/*
 * Computes projection matrices and rectangles for drawing on the device, and derives the clip
 * planes that go with the device's matrices. The loaders build an orthographic matrix, shift it by
 * the half-texel convention and set it on the device. The frustum code goes the other way: it
 * reads projection and view back from the device, extracts six planes and writes them into the
 * built-in shader values. The two state classes save matrices in Capture, which has to come before
 * Restore, and Restore recomputes the planes from what it has put back.
 */
#include "Runtime/GraphicsDevice/DeviceMatrices.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <cassert>
#include <cmath>

void RoundRectToInt(const Rectf& rect, int32_t out[4])
{
    // Truncation that rounds negative sums down, as the near edges need.
    const auto toInt = [](float value) {
        return static_cast<int32_t>(value >= 0.0f ? value : value - 0.9999999f);
    };
    // The size is the difference of rounded edges, not a rounded width: x 10.4 and width 5.2 give
    // a near edge of 10, a far edge of 16 (15.6 + 0.5, truncated) and so a width of 6.
    out[0] = toInt(rect.x + 0.5f);
    out[1] = toInt(rect.y + 0.5f);
    out[2] = static_cast<int32_t>(rect.x + rect.width + 0.5f) - out[0];
    out[3] = static_cast<int32_t>(rect.y + rect.height + 0.5f) - out[1];
}

Vector2f GetHalfTexelOffsets(const GfxDevice& device)
{
    if (!device.UsesHalfTexelOffset())
        return Vector2f(0.0f, 0.0f);
    // the back buffer's rows run the other way
    return Vector2f(0.5f, device.GetActiveRenderTexture() != nullptr ? 0.5f : -0.5f);
}

void ApplyHalfTexelOffsets(bool flip, Matrix4x4f& matrix, const GfxDevice& device)
{
    Vector2f offsets = GetHalfTexelOffsets(device);
    if (flip)
        offsets.y = -offsets.y;
    // Scaling by the diagonal turns pixels into clip units. Over a rectangle 100 wide the x scale
    // is 2 / 100, so half a pixel moves the translation by 0.01. This suits orthographic matrices,
    // where clip w stays 1.
    matrix.Get(0, 3) -= offsets.x * matrix.Get(0, 0);
    matrix.Get(1, 3) -= offsets.y * matrix.Get(1, 1);
}

void OrthoFromRect(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView, bool flip)
{
    Matrix4x4f projection;
    OrthoFromRect(rect, projection);
    ApplyHalfTexelOffsets(flip, projection, device);
    device.SetProjectionMatrix(projection);
    if (setView)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
    }
}

void LoadOrthoProjection(float zNear, float zFar, bool noTexelOffset, GfxDevice& device)
{
    float dx = 0.0f;
    float dy = 0.0f;
    if (device.UsesHalfTexelOffset() && !noTexelOffset)
    {
        int32_t viewport[4];
        device.GetViewport(viewport);
        // Here the unit square spans the viewport, so half a pixel is 0.5 / size: a 200 pixel wide
        // viewport gives 0.0025. An empty viewport gets no shift instead of a division by zero.
        dx = viewport[2] != 0 ? 0.5f / float(viewport[2]) : 0.0f;
        dy = viewport[3] != 0 ? 0.5f / float(viewport[3]) : 0.0f;
        // the back buffer's rows run the other way
        if (device.GetActiveRenderTexture() == nullptr)
            dy = -dy;
    }
    Matrix4x4f projection;
    // Moving the window by +dx shifts the drawn content by -dx, the same direction as the
    // subtraction in ApplyHalfTexelOffsets.
    projection.SetOrtho(dx, 1.0f + dx, dy, 1.0f + dy, zNear, zFar);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
}

// A point is inside the clip volume when -w <= x, y, z <= w. Each inequality is one row added to
// or subtracted from row 3, giving a plane that is positive on the inside. With an identity matrix
// the first sum is (1, 0, 0, 1), meaning x + 1 >= 0, the left side.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    const Vector4f r0 = matrix.GetRow(0);
    const Vector4f r1 = matrix.GetRow(1);
    const Vector4f r2 = matrix.GetRow(2);
    const Vector4f r3 = matrix.GetRow(3);
    const Vector4f sums[6] = {
        Vector4f(r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w),
        Vector4f(r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w),
        Vector4f(r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w),
        Vector4f(r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w),
        Vector4f(r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w),
        Vector4f(r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w),
    };
    for (int i = 0; i < 6; ++i)
    {
        planes[i] = Plane(sums[i].x, sums[i].y, sums[i].z, sums[i].w);
        // a zero normal (a degenerate matrix) would turn the plane into NaNs
        const float length = std::sqrt(sums[i].x * sums[i].x + sums[i].y * sums[i].y + sums[i].z * sums[i].z);
        if (length > 0.0f)
            planes[i].NormalizeUnsafe();
    }
}

void UpdateDeviceFrustumPlanes(GfxDevice& device)
{
    // The world matrix is left out, so the planes are in world space.
    const Matrix4x4f viewProjection = device.GetProjectionMatrix() * device.GetViewMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        builtins.GetVector(kShaderVecCameraWorldClipPlanes0 + i) =
            Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].d);
}

void DeviceMatricesState::Capture(GfxDevice& device)
{
    // Only the pointer is kept, so the device must outlive this state; the matrices are held as
    // members.
    m_Device = &device;
    m_World = device.GetWorldMatrix();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

void DeviceMatricesState::Restore() const
{
    assert(m_Device && "Restore without Capture");
    m_Device->SetProjectionMatrix(m_Projection);
    m_Device->SetViewMatrix(m_View);
    m_Device->SetWorldMatrix(m_World);
    // Has to follow the setters, because it reads projection and view back from the device.
    UpdateDeviceFrustumPlanes(*m_Device);
}

void DeviceViewProjectionState::Capture(GfxDevice& device)
{
    m_Device = &device;
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

void DeviceViewProjectionState::Restore() const
{
    assert(m_Device && "Restore without Capture");
    m_Device->SetProjectionMatrix(m_Projection);
    m_Device->SetViewMatrix(m_View);
    UpdateDeviceFrustumPlanes(*m_Device);
}
