#include "Runtime/GraphicsResources/LightAttenuation.h"

float LightAttenuation(float d)
{
    // The constants are the curve's own, bit for bit: the texture and the lights must agree.
    const float kFadeStart = 0.64000005f;
    const float attenuation = 1.0f / (25.0f * d + 1.0f);
    if (d < kFadeStart)
        return attenuation;
    if (d > 1.0f)
        return 0.0f;
    return attenuation * ((d - kFadeStart) / -0.35999995f + 1.0f);
}
