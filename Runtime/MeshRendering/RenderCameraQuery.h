#pragma once
// What lines, trails and the billboard batch manager read of a camera: its world-to-camera and
// camera-to-world matrices and its culling mask. The camera layer sits above this folder, so the
// render manager installs the query at start-up (tests install their own). Main thread only.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>

class Camera;

struct RenderCameraMatrices
{
    Matrix4x4f worldToCamera = Matrix4x4f().SetIdentity();
    Matrix4x4f cameraToWorld = Matrix4x4f().SetIdentity();
    uint32_t cullingMask = 0xFFFFFFFFu;
};

struct RenderCameraQuery
{
    // The render manager's current camera; false when there is none.
    bool (*currentCamera)(RenderCameraMatrices& out) = nullptr;
    // The camera a camera callback receives.
    void (*camera)(Camera& camera, RenderCameraMatrices& out) = nullptr;
};

// Null entries answer "no camera" (current) and identity matrices with every layer (camera).
void SetRenderCameraQuery(const RenderCameraQuery& query);
const RenderCameraQuery& GetRenderCameraQuery();
bool GetCurrentRenderCameraMatrices(RenderCameraMatrices& out);
void GetRenderCameraMatrices(Camera& camera, RenderCameraMatrices& out);
