#pragma once
// How a time outside a clip's range maps back into it. Stored in clips, Animation components and
// legacy states as an int32.

#include <cstdint>

enum WrapMode : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

// The time t wrapped into [start, stop] by the mode; an unknown mode leaves it unchanged. A range
// of length 0 maps every time to start for Loop and PingPong (no division by the length).
float WrapTime(float t, float start, float stop, int32_t mode);
