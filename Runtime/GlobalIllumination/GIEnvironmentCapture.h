#pragma once
// The realtime GI environment: a small cube of linear RGB radiance (six faces +X, -X, +Y, -Y, +Z,
// -Z of resolution^2 RGBA floats) captured from the render settings' ambient: the skybox drawn
// into a temporary render texture, the three trilight colours, or one flat colour. Main thread.

#include <cstddef>

class ImageReference;

// False for a null buffer or a failed skybox render (the caller then clears the kit's environment).
bool CaptureGIEnvironment(int resolution, float* buffer);

struct GIEnvironmentTarget
{
    float* buffer;
    int resolution;
    float intensity;
};

// One square image (format 5: bytes A, R, G, B; format 6: floats in that order) into face `face`;
// any other format leaves the face untouched.
void CopyEnvironmentFace(const GIEnvironmentTarget& target, const ImageReference& image, int face);
