#pragma once
// The parameter of "OnAnimatorMoveBuiltin": the animator sends it after applying root motion; the
// first physics component that moves the body by it sets the applied byte, so no second one does.

#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

struct RootMotionData
{
    Vector3f deltaPosition{0.0f, 0.0f, 0.0f};
    Quaternionf targetRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float gravityWeight = 0.0f;
    uint8_t didApply = 0;
};
