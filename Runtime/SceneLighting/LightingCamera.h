#pragma once
// The narrow view of a camera that lighting reads. Lighting links below the camera target and never
// includes it: the camera implements this interface and lighting reads culling and shadow inputs
// through it. Main thread only (culling jobs get copies of what they need, never the camera).

#include <cstdint>

class Matrix4x4f;
struct Plane;
struct Rectf;
struct Vector3f;

class LightingCamera
{
public:
    // Clip plane distances as set on the camera.
    virtual float GetNear() const = 0;
    virtual float GetFar() const = 0;
    // The near and far distances of the projection matrix in use (a custom one included).
    virtual float GetProjectionNear() const = 0;
    virtual float GetProjectionFar() const = 0;
    virtual uint32_t GetCullingMask() const = 0;
    // In back-buffer coordinates (without the window origin).
    virtual Rectf ComputePixelRect() const = 0;
    virtual Vector3f GetPosition() const = 0;
    virtual const Matrix4x4f& GetWorldToClipMatrix() const = 0;
    virtual const Matrix4x4f& GetWorldToCameraMatrix() const = 0;
    virtual Matrix4x4f GetCameraToWorldMatrix() const = 0;
    // Degrees.
    virtual float GetFov() const = 0;
    virtual bool GetOrthographic() const = 0;
    // 32 distances, 0 for no limit on that layer.
    virtual const float* GetLayerCullDistances() const = 0;
    virtual bool GetLayerCullSpherical() const = 0;
    // The camera's own projection for another near and far.
    virtual void BuildProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const = 0;
    // The quality level's shadow distance, limited by the far clip plane.
    virtual float GetShadowDistanceForCamera() const = 0;
    // The six culling planes (left, right, bottom, top, near, far) of worldToClip with the far plane
    // at shadowDistance along the view direction; outFarPlaneOffset is the distance term of a far
    // plane at distance 0 (a far plane at distance D has the term D + outFarPlaneOffset).
    virtual void CalculateShadowCullPlanes(const Matrix4x4f& worldToClip, float shadowDistance, Plane outPlanes[6],
                                           float& outFarPlaneOffset) const = 0;
    // The world point at a viewport position (x, y in [0, 1]) and a distance z from the eye. The
    // default unprojects through the inverse world-to-clip matrix.
    virtual Vector3f ViewportToWorldPoint(const Vector3f& point) const;

protected:
    ~LightingCamera() = default;
};
