// Camera culling. Stand-in bodies until culling lands: nothing is culled and the results stay
// invalid, so Camera::Render draws nothing.

#include "Runtime/CameraRendering/Camera.h"

void Camera::Cull(CullResults& results)
{
    (void)results;
}

void Camera::Cull(const CameraCullingParameters& parameters, CullResults& results)
{
    (void)parameters;
    (void)results;
}

void Camera::CullWithReplacement(Shader* replacementShader, const std::string& replacementTag, CullResults& results)
{
    (void)replacementShader;
    (void)replacementTag;
    (void)results;
}

bool Camera::IsValidForRendering() const
{
    return false;
}

void CalculateCullingParameters(const Camera& camera, SceneCullingParameters& out)
{
    (void)camera;
    (void)out;
}

float GetShadowDistanceForCamera(const Camera& camera)
{
    return camera.GetFar();
}
