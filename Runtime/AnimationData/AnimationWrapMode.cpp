/*
 * Brings a time outside a clip's range back into it; the floor arithmetic handles times before
 * start as well as after stop.
 */
#include "Runtime/AnimationData/AnimationWrapMode.h"

#include <cmath>

float WrapTime(float t, float start, float stop, int32_t mode)
{
    if (t >= start && t < stop)
        return t;
    switch (mode)
    {
    case kWrapOnce:
    case kWrapClampForever:
        return t < start ? start : stop;
    case kWrapLoop:
    {
        const float length = stop - start;
        if (!(length > 0.0f))
            return start;
        const float x = t - start;
        return start + (x - length * std::floor(x / length));
    }
    case kWrapPingPong:
    {
        const float length = stop - start;
        if (!(length > 0.0f))
            return start;
        const float x = t - start;
        // r is the position in a there-and-back period: for start 0, stop 2, t 3, r is 3 and the
        // result 1.
        const float r = x - 2.0f * length * std::floor(x / (2.0f * length));
        return start + (length - std::fabs(r - length));
    }
    default:
        return t;
    }
}
