#include "Runtime/PlatformServices/ModuleRoutines.h"

float SafeReciprocal(float x)
{
    // Written as "greater than", so NaN falls to 1 as well.
    if (x > 0.00001f)
        return 1.0f / x;
    return 1.0f;
}

MonoBehaviour* GetUserAuthorizationDialog()
{
    return nullptr;
}
